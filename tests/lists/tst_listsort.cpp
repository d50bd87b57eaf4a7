/*
 * Checks the row order that ListData::sort leaves, on one column or two, in both directions. The
 * list tests fill a list with made-up records, sort it, and compare the shown rows' patient ids or
 * cell texts with an order worked out apart from the list, by hand or with std::stable_sort. Where
 * it is checked, getSortSpec tells which comparison the column got: 0 for text, 1 for numbers, 3
 * for 64-bit integers. The server, session and task are shared by the class, while the maps and
 * lists belong to a single test, so no order carries over between tests.
 */
#include "../model/ModelFixture.h"
#include "ListFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "model/Record.h"

#include <algorithm>
#include <random>

using namespace listtest;

namespace {

// A plate 2 record of a patient with status, systolic pressure and
// creation stamp.
QByteArray vitals(int pid, int status, const QString &systolic, const QString &created = QStringLiteral("26/01/01"))
{
    // Counted from the status as column 0, the patient id is column 6, the systolic pressure 9 and
    // the stamp 13; the x in column 14 is the last. The tests sort by these numbers, so a field
    // added here shifts them.
    return QStringLiteral("d|%1|1|0000/0000000|254|2|1|%2|05/11/2026|70|%3|35|0|1|%4|x|\n")
        .arg(status)
        .arg(pid)
        .arg(systolic, created)
        .toUtf8();
}

// The shown rows' patient ids as stored (the current row's cells show its
// edited values).
QStringList pids(const ListData *list)
{
    QStringList out;
    // numRows() counts the shown rows only, so with a filter or selection on this gives the view
    // and not the whole list.
    for (int r = 0; r < list->numRows(); ++r)
        out.append(list->getRecord(r)->getField(6));
    return out;
}

} // namespace

// Sorting on one column or two by the column's comparison, keeping the
// current record and the filter view.
class ListSortTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared after the server and so destroyed before it: the session never outlives the server
    // it is connected to.
    Session monitor;
    FakeTask task;

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase skips the whole class, including the tests that need no server.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
        task.mode = 0;
    }

    void numbersBlanksAndTextBothWays()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords,
            vitals(1, 1, "10") + vitals(2, 1, "9") + vitals(3, 1, "") + vitals(4, 1, "N/A"));
        // Blanks come first, then text that is no number, then numbers by value. Compared as text,
        // 10 would come before 9.
        list->sort(9, Qt::AscendingOrder);
        QCOMPARE(column(list, 9), QStringList({ "", "N/A", "9", "10" }));
        QCOMPARE(list->getSortSpec(), 1);
        list->sort(9, Qt::DescendingOrder);
        QCOMPARE(column(list, 9), QStringList({ "10", "9", "N/A", "" }));
        // The patient id is a plate field: a 64-bit comparison.
        list->sort(6, Qt::AscendingOrder);
        // The descending sort left the patients as 1, 2, 4, 3, so this sort has to move rows to
        // pass.
        QCOMPARE(list->getSortSpec(), 3);
        QCOMPARE(pids(list), QStringList({ "1", "2", "3", "4" }));
        // A column past the last changes nothing.
        list->sort(15, Qt::DescendingOrder);
        QCOMPARE(pids(list), QStringList({ "1", "2", "3", "4" }));
    }

    void querySitesAndStampsSortByValue()
    {
        ListDataMap map(monitor.study.get(), &task);
        QByteArray body;
        const QList<std::pair<int, QString>> rows
            = { { 300, "zed 99/01/02 10:00:00" }, { 5, "abe 03/01/02 10:00:00" }, { 40, "abe 98/12/31 23:00:00" } };
        int pid = 1;
        for (const auto &[site, stamp] : rows)
            body += QStringLiteral("1|1|x|254|2|1|%1|5|%2||||n|v|1|1|q|n|%3|||1|\n")
                        .arg(pid++)
                        .arg(site)
                        .arg(stamp)
                        .toUtf8();
        ListData *q = addList(map, 511, &ListData::buildVXqcPlate, body);
        // By value the sites run 5, 40, 300; as text they would run 300, 40, 5.
        q->sort(8, Qt::AscendingOrder);
        QCOMPARE(column(q, 8), QStringList({ "5", "40", "300" }));
        // The study starts in 2026: 98 and 99 are 2098 and 2099, 03 is 2103;
        // the user names play no part.
        q->sort(18, Qt::AscendingOrder);
        QCOMPARE(column(q, 8), QStringList({ "40", "300", "5" }));
        q->sort(6, Qt::DescendingOrder);
        QCOMPARE(column(q, 6), QStringList({ "3", "2", "1" }));

        ListData *data = addList(map, 2, &ListData::buildRecords,
            vitals(1, 1, "1", "03/01/02 10:00:00") + vitals(2, 1, "1", "99/01/02 10:00:00"));
        // The same century rule holds for a data record's creation stamp: 99 is 2099 and 03 is
        // 2103, so patient 2 comes first, where a text comparison would put patient 1 first.
        data->sort(13, Qt::AscendingOrder);
        QCOMPARE(pids(data), QStringList({ "2", "1" }));
    }

    void labelsSortAsText()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords,
            vitals(1, 3, "1") + vitals(2, 1, "1") + vitals(3, 2, "1") + vitals(4, 7, "1"));
        list->sort(0, Qt::AscendingOrder);
        QCOMPARE(column(list, 0), QStringList({ "1", "2", "3", "7" }));
        // With this preference the column shows labels and sorts by them, not by the codes
        // beneath. Status 7 keeps its digit, which sorts before the letters.
        list->setPreference(0x80000);
        list->sort(0, Qt::AscendingOrder);
        QCOMPARE(column(list, 0), QStringList({ "7", "final", "incomplete", "pending" }));
        QCOMPARE(list->getSortSpec(), 0);
    }

    void twoColumnsInOneDirection()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2, &ListData::buildRecords,
            vitals(1, 2, "5") + vitals(2, 1, "7") + vitals(3, 2, "9") + vitals(4, 1, "3"));
        // The second column only settles ties in the first: status 1 holds patients 4 (3) and 2
        // (7), status 2 holds 1 (5) and 3 (9). Descending turns both columns round, giving the
        // exact reverse.
        list->sort(0, 9, Qt::AscendingOrder);
        QCOMPARE(pids(list), QStringList({ "4", "2", "1", "3" }));
        list->sort(0, 9, Qt::DescendingOrder);
        QCOMPARE(pids(list), QStringList({ "3", "1", "2", "4" }));
    }

    // A text column sorts as QString::compare orders its texts, equal texts
    // keeping their order, whatever their lengths and characters: shared
    // leads longer than eight units, U+0000, surrogates, the empty text.
    void textsSortByTheirUnits()
    {
        Study study;
        study.addDefaultStyles();
        study.setNumberName(254, QStringLiteral("Texts"));
        Plate *plate = fixture::plate(study, 7);
        fixture::place(fixture::keyModule(study), plate);
        Module *rest = fixture::module(study, QStringLiteral("REST"));
        fixture::moduleField(rest, QStringLiteral("T"), QStringLiteral("SimpleString"), 40);
        fixture::place(rest, plate, 200);
        ListDataMap map(&study, nullptr);
        auto *list = new ListData(7);
        map.addListData(list);

        // The surrogates are drawn singly, so a text may hold half a pair. 0xFFFF tells unit order
        // from code point order: the unit 0xD83D sorts below it, though the character the pair
        // makes lies above it.
        const QChar units[] = { QLatin1Char('a'), QLatin1Char('b'), QChar(0), QChar(0xE9), QChar(0xD83D), QChar(0xDE00),
            QChar(0xFFFF) };
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        std::mt19937 random(11);
        for (int pid = 1; pid <= 600; ++pid) {
            // Most texts share a lead of 6 to 10 units.
            QString text = QString(int(random() % 5) + 6, QLatin1Char('a'));
            if (random() % 6 == 0)
                text.clear();
            // Adds 0 to 5 units, also to a cleared text, so a text ends up empty only when both
            // draws agree, about 1 in 36.
            for (int k = int(random() % 6); k > 0; --k)
                text += units[random() % std::size(units)];
            const QByteArray line
                = "1|1|0000/0000000|254|7|1|" + QByteArray::number(pid) + "|x|1|26/11/02 10:00:00|26/11/02 10:00:00|";
            auto *r = new Record(LocalLine::ofFile(QByteArrayView(line)));
            r->setField(7u, text);
            list->addRecord(r);
        }
        QCOMPARE(list->numCols(), 11);

        std::vector<std::pair<QString, QString>> rows; // text, patient
        for (int r = 0; r < list->numRows(); ++r)
            rows.emplace_back(list->cell(r, 7), list->getRecord(r)->getField(6));
        for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
            auto expected = rows;
            // Descending swaps the test instead of reversing the ascending result, because equal
            // texts must keep their added order in both directions.
            std::stable_sort(expected.begin(), expected.end(), [order](const auto &a, const auto &b) {
                const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            QStringList expectedPids;
            for (const auto &row : expected)
                expectedPids.append(row.second);
            // Each sort starts from the order the records were added in.
            list->sort(6, Qt::AscendingOrder);
            // Patient ids were given out from 1 to 600 as the records were added, so the sort on
            // column 6 has just restored that order.
            list->sort(7, order);
            QCOMPARE(list->getSortSpec(), 0);
            QCOMPARE(pids(list), expectedPids);
        }
    }

    void theCurrentRecordAndTheFilterViewStay()
    {
        ListDataMap map(monitor.study.get(), &task);
        auto *list = new ListData(2);
        map.addListData(list);
        QVERIFY(list->requestRecords());
        feed(list, &ListData::buildRecords, vitals(5, 1, "200") + vitals(6, 1, "100"));
        // Patient 1001 (systolic 128) becomes current and is being edited.
        const int row = list->selectRecord(1001, 1);
        QCOMPARE(row, 2);
        list->getFieldDataByNumber(9)->initMemValue(QStringLiteral("999"));
        QCOMPARE(list->cell(row, 9), QStringLiteral("999"));
        // The stored values 100, 128 and 200 put 1001 in the middle; the edited 999 would put it
        // last. The current row must follow its record from 2 to 1.
        list->sort(9, Qt::AscendingOrder);
        // Sorted by the stored 128, not the edit.
        QCOMPARE(pids(list), QStringList({ "6", "1001", "5" }));
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->getCurrentRecord(), list->getRecord(1));

        list->getRecord(0)->inFilter = true;
        list->getRecord(1)->inFilter = true;
        list->showFilter();
        // Only patients 6 and 1001 are in the filter. The sort must reorder them (128, then 100)
        // without bringing back patient 5.
        list->sort(9, Qt::DescendingOrder);
        QVERIFY(list->isFilterOn());
        QCOMPARE(pids(list), QStringList({ "1001", "6" }));
        QCOMPARE(list->currentRow(), 0);
    }

    void theTaskSetRebuildsTheSelectedView()
    {
        FakeTask active;
        // The key reads patient, visit, plate, and so matches the second record only.
        active.keys = { QStringLiteral("2|1|2") };
        ListDataMap map(monitor.study.get(), &active);
        ListData *list = addList(map, 2, &ListData::buildRecords, vitals(1, 1, "9") + vitals(2, 1, "1"));
        list->setShowSelected(true);
        QCOMPARE(pids(list), QStringList({ "2" }));
        list->sort(9, Qt::AscendingOrder);
        QCOMPARE(pids(list), QStringList({ "2" }));
        // Shown rows are positions in the full list. The sort moves patient 2 from position 1 to
        // 0, so a view kept from before would show patient 1.
        QCOMPARE(list->getShownRows(), QList<int>({ 0 }));
        list->setShowSelected(false);
        QCOMPARE(pids(list), QStringList({ "2", "1" }));
    }

    void comparisonRules()
    {
        QCOMPARE(ListData::compNumber(QStringLiteral("10"), QStringLiteral("9")), 1);
        QCOMPARE(ListData::compNumber(QStringLiteral("N/A"), QStringLiteral("9")), -1);
        QCOMPARE(ListData::compNumber(QStringLiteral("b"), QStringLiteral("a")), 1);
        // As doubles these two would round to the same value and compare equal, which is why ids
        // need the 64-bit comparison.
        QCOMPARE(ListData::compInt64(QStringLiteral("9223372036854775807"), QStringLiteral("9223372036854775806")), 1);
        QCOMPARE(ListData::compInt64(QStringLiteral("1.5"), QStringLiteral("2")), -1);
    }
};

OST_TEST(ListSortTest)
#include "tst_listsort.moc"
