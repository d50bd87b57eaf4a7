/*
 * Checks the text that a list gives for its cells, from short lines written in the tests instead
 * of server replies. Apart from the last test, each builds a ListDataMap over the study of the
 * monitor or site session and has addList fill a list through the matching build method. It then
 * sets display flags or edits a record and compares cells by row and column. The two sessions
 * differ in rights, so one line can give different cells. The sessions are shared by the tests, so
 * a change to a study has to be undone.
 */
#include "ListFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "model/Record.h"

using namespace listtest;

namespace {

// Column numbers count from 0 after the leading "d": 0 is the status 1, 5 the visit 1, 6 the
// patient 1001, 7 the date, 8 and 9 are 72.5 and 128, 12 is 2, and 13 and 14 are the stamps. The
// last valid column is therefore 14.
const QByteArray vitals = "d|1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|1|2|monitor 26/11/02 10:00:00|"
                          "monitor 26/11/03 10:00:00|\n";

} // namespace

// What every cell shows: codes or labels, dates, blinded fields, deleted
// queries and reasons, lost pages; the level tooltip and the key lists.
class ListCellsTest : public QObject, DemoLists
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the test slots.
    void initTestCase() { OST_OPEN_LIST_DEMO(); }

    void dataCellsShowCodesLabelsAndDates()
    {
        ListDataMap map(monitor.study.get(), &task);
        // The second row differs where it matters: its date is not in the full dd/mm/yyyy form,
        // and column 12 holds 9, a code without a label.
        ListData *list = addList(
            map, 2, &ListData::buildRecords, vitals + "d|1|1|0000/0000000|254|2|2|1001|5/11/26|1|2|3|0|9|a|b|\n");
        QCOMPARE(list->cell(0, 0), QStringLiteral("1"));
        QCOMPARE(list->cell(0, 7), QStringLiteral("05/11/2026"));
        // 0x80000 switches coded columns from the stored code to its label, so status 1 becomes
        // "final".
        list->setPreference(0x80000);
        QCOMPARE(list->cell(0, 0), QStringLiteral("final"));
        QCOMPARE(list->cell(0, 12), QStringLiteral("incomplete"));
        // A number column without a coding label keeps its number; a code
        // outside the status table shows itself.
        QCOMPARE(list->cell(0, 9), QStringLiteral("128"));
        QCOMPARE(list->cell(1, 12), QStringLiteral("9"));

        // The expected day number comes from the study's own conversion, so the test holds no
        // fixed number that depends on the calendar's starting day.
        const int day = monitor.study->dateTime.toVXjulian(QStringLiteral("05/11/2026"), QStringLiteral("dd/mm/yyyy"));
        QVERIFY(day > 0);
        // 0x1000000 shows dates as day numbers. Row 1 keeps its text, because "5/11/26" does not
        // fit the column's format.
        list->setPreference(0x1000000);
        QCOMPARE(list->cell(0, 7), QString::number(day));
        QCOMPARE(list->cell(1, 7), QStringLiteral("5/11/26"));
        // With 0x800000 set as well, the full date appears again instead of the day number.
        list->setPreference(0x800000 | 0x1000000);
        QCOMPARE(list->cell(0, 7), QStringLiteral("05/11/2026"));
        QCOMPARE(list->cell(1, 7), QStringLiteral("5/11/26"));

        // Out of range: empty.
        for (const auto &[row, col] : { std::pair(-1, 0), std::pair(2, 0), std::pair(0, -1), std::pair(0, 15) })
            QCOMPARE(list->cell(row, col), QString());

        // With the filter view on, row 0 is the first marked record.
        list->getRecord(1)->inFilter = true;
        // Only the second record is marked, so row 0 now shows its visit, 2, and row 1 is past the
        // end.
        list->showFilter();
        QCOMPARE(list->numRows(), 1);
        QCOMPARE(list->cell(0, 5), QStringLiteral("2"));
        QCOMPARE(list->cell(1, 5), QString());
    }

    void blindedFieldsStayEmptyWithoutTheRight()
    {
        // The same line goes into one list per session, so a difference between the cells can only
        // come from the rights of the study's user.
        ListDataMap mapM(monitor.study.get(), &task);
        ListDataMap mapS(site.study.get(), &task);
        ListData *mon = addList(mapM, 2, &ListData::buildRecords, vitals);
        ListData *sit = addList(mapS, 2, &ListData::buildRecords, vitals);
        QCOMPARE(mon->cell(0, 8), QStringLiteral("72.5"));
        QCOMPARE(mon->cell(0, 9), QStringLiteral("128"));
        // Masked weight and hidden systolic pressure.
        QCOMPARE(sit->cell(0, 8), QString());
        QCOMPARE(sit->cell(0, 9), QString());
        QCOMPARE(sit->cell(0, 10), QStringLiteral("35"));
        QVERIFY(!sit->hasAccessMasked(0));
        QVERIFY(mon->hasAccessMasked(0));
        QVERIFY(sit->hasAccessMasked(5));
    }

    void lostPagesShowTheirKeys()
    {
        ListDataMap map(monitor.study.get(), &task);
        const QByteArray line = "d|0|1|0000/0000000|254|2|2|1001|1|Missed|a|b|\n";
        // Status 0 makes this a lost page. The line does carry values from column 7 on, which
        // shows that the list drops them and not that they were absent.
        ListData *data = addList(map, 2, &ListData::buildRecords, "d|0|1|0000/0000000|254|2|2|1001|x|y|z|w|v|0|a|b|\n");
        ListData *lost = addList(map, 999, &ListData::buildRecords, line);
        data->setPreference(0x80000);
        QCOMPARE(column(data, 0), QStringList({ "lost" }));
        for (int c = 1; c <= 6; ++c)
            QVERIFY(!data->cell(0, c).isEmpty());
        for (int c = 7; c < 15; ++c)
            QCOMPARE(data->cell(0, c), QString());
        lost->setPreference(0x80000);
        QCOMPARE(lost->cell(0, 0), QStringLiteral("lost"));
        // Reason code 1 appears as its label because of 0x80000; the free text beside it is shown
        // as it came.
        QCOMPARE(lost->cell(0, 7), QStringLiteral("Patient missed visit"));
        QCOMPARE(lost->cell(0, 8), QStringLiteral("Missed"));
        QCOMPARE(lost->cell(0, 10), QStringLiteral("b"));
    }

    void queryAndReasonCells()
    {
        ListDataMap map(monitor.study.get(), &task);
        // Query lines have no leading "d", so the first value is already column 0. Usage is the
        // last value, column 21.
        ListData *q = addList(map, 511, &ListData::buildVXqcPlate,
            "1|1|0000/0000000|254|2|1|1001|6|40||||Weight|72|30|2|Check|Note|a 26/11/02 10:00:00|||0|\n"
            "8|2|0000/0000000|254|2|1|1002|6|300||||Weight|72|31|1|Check|Note|a|||1|\n");
        QCOMPARE(q->numRows(), 2);
        QCOMPARE(q->cell(0, 2), QStringLiteral("0000/0000000"));
        QCOMPARE(q->cell(0, 7), QStringLiteral("6"));
        // The line says usage 0, but the cell gives 2, the code labelled "internal".
        QCOMPARE(q->cell(0, 21), QStringLiteral("2"));
        q->setPreference(0x80000);
        QCOMPARE(q->cell(0, 21), QStringLiteral("internal"));
        QCOMPARE(q->cell(0, 15), QStringLiteral("yes"));
        QCOMPARE(q->cell(0, 14), monitor.study->qcProbMap.getLabel(30));
        // Status 8 has no label, so the code itself appears even with labels on.
        QCOMPARE(q->cell(1, 0), QStringLiteral("8"));
        QCOMPARE(q->cell(0, 0), QStringLiteral("new, not in QC report"));

        // A deleted query blanks its status, level, site, problem, refax
        // and usage, and keeps the rest.
        q->getQcRecord(0)->status = 7;
        q->setPreference(0);
        for (int c : { 0, 1, 8, 14, 15, 21 })
            QCOMPARE(q->cell(0, c), QString());
        QCOMPARE(q->cell(0, 16), QStringLiteral("Check"));
        QCOMPARE(q->toolTip(0, 1), QString());

        ListData *r = addList(map, 510, &ListData::buildVXrsnPlate,
            "0|1|0000/0000000|254|2|1|1001|6|OTH|a|x|y|\n9|2|0000/0000000|254|2|1|1002|6|OTH|b|x|y|\n");
        // Statuses 0 and 9 both come out as 3, which is labelled "pending".
        QCOMPARE(column(r, 0), QStringList({ "3", "3" }));
        r->setPreference(0x80000);
        QCOMPARE(r->cell(0, 0), QStringLiteral("pending"));
        // Status 4 blanks a reason's status and level, while its text and raster stay.
        r->getRsnRecord(1)->status = 4;
        QCOMPARE(r->cell(1, 0), QString());
        QCOMPARE(r->cell(1, 1), QString());
        QCOMPARE(r->cell(1, 9), QStringLiteral("b"));
        QCOMPARE(r->cell(1, 2), QStringLiteral("0000/0000000"));
    }

    void levelTooltip()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords, vitals);
        const QString label = monitor.study->levelLabels.value(1);
        // The tooltip joins the level's label and its number; other columns, such as the status,
        // have none. Without a label only ": 1" is left.
        QCOMPARE(list->toolTip(0, 1), label + QStringLiteral(": 1"));
        QCOMPARE(list->toolTip(0, 0), QString());
        monitor.study->levelLabels.remove(1);
        QCOMPARE(list->toolTip(0, 1), QStringLiteral(": 1"));
        // Puts the label back, since later tests use the same study.
        monitor.study->levelLabels.insert(1, label);
    }

    void keyListsWidenYearsAndPadReports()
    {
        // Without a study the start year is 1990.
        ListData q(511);
        for (const char *line :
            { "1|1|x|254|2|1|1001|6|1|7||||v|1|1|||zed 89/01/02 10:00:00|||1|",
                "1|1|x|254|2|1|1002|6|1|080101||||v|1|1|||abe 90/01/02 10:00:00|||1|",
                "1|1|x|254|2|1|1003|6|1|950101||||v|1|1|||abe|||1|", "1|1|x|254|2|1|1004|6|1|1234567||||v|1|1|||||1|" })
            q.addQcRecord(new QC_record(QString::fromLatin1(line)));
        QStringList stamps;
        // Column 18 holds the creation stamp. The user name is cut off and the year widened into
        // the hundred years from 1990, so 89 becomes 2089 and 90 becomes 1990. A stamp without a
        // time, or an empty one, still adds an empty entry, which keeps one entry for each record.
        q.buildTimestamps(stamps, 18);
        QCOMPARE(stamps, QStringList({ "2089/01/02 10:00:00", "1990/01/02 10:00:00", "", "" }));
        QStringList reports;
        // Column 9 holds the report. 7 is padded to six digits but gets no century; the six-digit
        // 080101 and 950101 become 20080101 and 19950101; seven digits stay as they are.
        q.buildUserDates(reports, 9);
        QCOMPARE(reports, QStringList({ "000007", "20080101", "19950101", "1234567" }));
        QStringList none;
        // Column 17 is the note, not a stamp, so nothing is added, not even empty entries.
        q.buildTimestamps(none, 17);
        QVERIFY(none.isEmpty());
    }
};

OST_TEST(ListCellsTest)
#include "tst_listcells.moc"
