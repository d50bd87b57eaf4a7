#include "ModFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/ListPrompts.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "net/DBEvent.h"
#include "views/core/ViewDataList.h"

#include <QSignalSpy>

using namespace modtest;

namespace {

QByteArray queryOn(int pid, int visit, int lineField)
{
    return QStringLiteral("q|1|1|0000/0000000|254|12|%1|%2|%3|1||||Daily dose|5|3|1|Check it|n|a 26/11/02 10:00:00|"
                          "a 26/11/02 10:00:00||1|\n")
        .arg(visit)
        .arg(pid)
        .arg(lineField)
        .toUtf8();
}

} // namespace

// The rows of a module listing: one per instance of the module on a record,
// read from plate exports and record replies, in key order.
class ModExportTest : public QObject
{
    Q_OBJECT

private slots:
    void aPlateExportGivesOneRowPerInstanceInKeyOrder()
    {
        OfflineStudy s;
        QByteArray text = medLine(1002, 1, QStringLiteral("Ibuprofen|400||"));
        text += medLine(1001, 10, QStringLiteral("C|3|D|4"));
        text += medLine(1001, 9, QStringLiteral("Aspirin|100|Metformin|500"));
        // The query on the second dose belongs to the second instance; one on
        // the field after the module's fields belongs to no instance and is dropped.
        text += queryOn(1001, 9, 8);
        text += queryOn(1001, 9, 9);
        // A lost record, after "d|" or bare, adds no rows; a bare line with
        // another status is a record; a line with six "|" is skipped.
        text += medLine(1003, 1, QStringLiteral("L|1|L|1"), 0);
        text += "0|1|0000/0000000|254|12|1|1004|x|1|y|2|1|a|b|\n";
        text += "2|1|0000/0000000|254|12|1|1005|Bare|7|||1|a|b|\n";
        text += "d|1|1|0000/0000000|254|12|\n";
        QCOMPARE(s.load(ConMed, { { MedPlate, text } }), 8);
        QCOMPARE(rows(s.store()),
            QStringList(
                { "1001|9|12|1|Aspirin|100", "1001|9|12|2|Metformin|500", "1001|10|12|1|C|3", "1001|10|12|2|D|4",
                    "1002|1|12|1|Ibuprofen|400", "1002|1|12|2||", "1005|1|12|1|Bare|7", "1005|1|12|2||" }));
        const QList<MOD_record *> &list = *s.store()->getModRecList();
        QCOMPARE(list.at(0)->getQcList().size(), 0);
        QCOMPARE(list.at(1)->getQcList().size(), 1);
        QCOMPARE(list.at(1)->getModName(), QStringLiteral("CONMED"));
        QCOMPARE(list.at(1)->getField(8), QStringLiteral("5"));
        // Both instances carry the record's stamps; the second instance's
        // fields sit further on in the record line.
        QCOMPARE(list.at(1)->getField(12), QStringLiteral("monitor 26/11/03 09:00:00"));
        QCOMPARE(list.at(1)->getFieldNumber(10), list.at(0)->getFieldNumber(10) + 2);
        // A module of two fields gives rows of 2 + 12 positions that end with
        // the stamps, where the row's stamp readers find them.
        for (const MOD_record *r : list) {
            QCOMPARE(r->count(), 14);
            QCOMPARE(r->getRecordString().count(QLatin1Char('|')), 13);
        }
        QCOMPARE(list.at(1)->getCreated(), QStringLiteral("monitor 26/11/03 09:00:00"));
        QCOMPARE(list.at(1)->getModified(), QStringLiteral("monitor 26/11/03 09:00:00"));
        QCOMPARE(list.at(1)->getFieldNumber(13), 13);
        QCOMPARE(s.store()->getPlateList(), QList<int>({ MedPlate }));
        QCOMPARE(s.store()->getModRefCnt(MedPlate), 2);
    }

    void aReloadRefreshesBlanksAndNeverDuplicates()
    {
        OfflineStudy s;
        QCOMPARE(s.load(ConMed, { { MedPlate, medLine(1001, 1, QStringLiteral("A|1|B|2")) } }), 2);
        // Reloaded at no position: the listed rows are refreshed in place.
        QVERIFY(s.reload(1001, 1, 12, medLine(1001, 1, QStringLiteral("A2|11|B2|22")), -1));
        QCOMPARE(rows(s.store()), QStringList({ "1001|1|12|1|A2|11", "1001|1|12|2|B2|22" }));
        // A record that was not listed yet is added at the end.
        QVERIFY(s.reload(900, 1, 12, medLine(900, 1, QStringLiteral("N|5|M|6")), -1));
        QCOMPARE(rows(s.store()).size(), 4);
        QCOMPARE(rows(s.store()).at(2), QStringLiteral("900|1|12|1|N|5"));
        // Lost now: only study, plate, visit, patient and the module's keys stay.
        QVERIFY(s.reload(1001, 1, 12, medLine(1001, 1, QStringLiteral("A|1|B|2"), 0), 0));
        const MOD_record *lost = s.store()->getModRecList()->at(0);
        QCOMPARE(lost->getField(0), QString());
        QCOMPARE(lost->getField(10), QString());
        QCOMPARE(lost->getField(12), QString());
        QCOMPARE(lost->getField(6), QStringLiteral("1001"));
        QCOMPARE(lost->getField(9), QStringLiteral("1"));
        QCOMPARE(lost->getField(3), QStringLiteral("254"));
        // A reply without the record blanks its rows the same way.
        QVERIFY(s.reload(900, 1, 12, QByteArray("r|nothing|here|at|all|0|0|0|\n"), 2));
        QCOMPARE(s.store()->getModRecList()->at(2)->getField(10), QString());
        QCOMPARE(s.store()->getModRecList()->at(3)->getField(10), QString());
        QCOMPARE(s.store()->getModRecList()->at(3)->getField(6), QStringLiteral("900"));
        // A plate the module is not on reads nothing.
        QVERIFY(!s.reload(1001, 1, 2, medLine(1001, 1, QStringLiteral("A|1|B|2")), -1));
    }

    void programAndContextReplies()
    {
        OfflineStudy s;
        QVERIFY(s.store()->setExpModule(ConMed, true));
        QByteArray drf("1001|1|12|x\n1002||12|x\n1003|2|2|not this module\n#1|2|12\n 2001 | 3 | 12 |\n");
        QTextStream in(&drf, QIODevice::ReadOnly);
        s.request.buildDrfList(in);
        QCOMPARE(s.request.getProgKeys(), QStringList({ "1001|1|12", "2001|3|12" }));
        QVERIFY(s.request.findProgKey(1001, 1, 12));
        QVERIFY(!s.request.findProgKey(1001, 1, 2));

        QVERIFY(!s.request.reqExpContext(QStringLiteral("2612/0001002")));
        QCOMPARE(s.request.contextText, QStringLiteral("Unable to determine context for this page."));
        QByteArray receipt("old|line|x\n\"fax<b>\"|26/11/02 09:00|3\n");
        QTextStream rin(&receipt, QIODevice::ReadOnly);
        s.request.buildContext(rin);
        QCOMPARE(s.request.contextText,
            QStringLiteral("<b>Fax Name:</b> 2612/0001002<br><b>Page:</b> 2 of 3<br><b>Sender ID:</b> fax&lt;b&gt;"
                           "<br><b>Received On:</b> 26/11/02 09:00"));
        QByteArray two("a|b\n");
        QTextStream tin(&two, QIODevice::ReadOnly);
        s.request.buildContext(tin);
        QCOMPARE(s.request.contextText, QString());
    }

    void errorsOfAnExport()
    {
        OfflineStudy s;
        QVERIFY(!s.store()->setExpModule(77, true));
        QCOMPARE(s.store()->errorText, QStringLiteral("Module 77 does not exist."));
        QVERIFY(!s.request.reqExpModule(QStringLiteral("NOPE")));
        QCOMPARE(s.request.errorText, QStringLiteral("Module NOPE does not exist."));
        ExpModData lone(nullptr);
        QVERIFY(!lone.setExpModule(1, true));
        QCOMPARE(lone.errorText, QStringLiteral("Study not set yet."));
        QCOMPARE(s.store()->loadPlate(4, QStringLiteral("/no/such/file")), -1);
        QCOMPARE(s.store()->errorText, QStringLiteral("Error: unable to open file /no/such/file."));
    }

    // A reply that cannot be read ends the wait as a failure with its
    // message: an untyped 200 and a compressed body that does not inflate,
    // to an export and to a history alike; an empty body is an empty answer.
    void unreadableRepliesFail_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QString>("error");
        const QString unreadable = QStringLiteral("The server's reply could not be read.");
        const QByteArray garbage("\0\0\0\x09garbage", 11);
        QTest::newRow("untyped 200") << QString() << 200 << QByteArray() << 500 << unreadable;
        QTest::newRow("untyped 404") << QString() << 404 << QByteArray() << 404 << QString();
        QTest::newRow("export") << "vessaro/exportplate" << 200 << garbage << 500 << unreadable;
        QTest::newRow("empty export") << "vessaro/exportplate" << 200 << QByteArray() << 200 << QString();
        QTest::newRow("history") << "vessaro/runreport" << 200 << garbage << 500 << unreadable;
    }
    void unreadableRepliesFail()
    {
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, ended);
        QFETCH(QString, error);
        OfflineStudy s;
        QVERIFY(s.store()->setExpModule(ConMed, true));
        QSignalSpy processed(&s.request, &ReqModData::RequestProcessed);
        DBEvent ev(&s.request, QStringLiteral("/DEdid"));
        ev.contentType = type;
        ev.status = status;
        ev.message = QStringLiteral("down");
        ev.body.write(body);
        QVERIFY(QCoreApplication::sendEvent(&s.request, &ev));
        QCOMPARE(processed.size(), 1);
        QCOMPARE(processed.at(0).at(0).toInt(), ended);
        QCOMPARE(s.request.errorText, error);
        QCOMPARE(s.store()->getModRecList()->size(), 0);
    }
};
OST_TEST(ModExportTest)

// The listing over the rows: columns, cells, the current row, sorting.
class ModDataTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndHeaders()
    {
        OfflineStudy s;
        ModData *d = s.modData(ConMed);
        QCOMPARE(d->numCols(), 14);
        QCOMPARE(d->getHeader(6, true), QStringLiteral("7:VXPID"));
        QCOMPARE(
            d->getAllHeaders(false).mid(9, 5), QStringList({ "VXMREF", "MEDNAME", "MEDDOSE", "VXCREATE", "VXMODIFY" }));
        QCOMPARE(d->getFieldType(10), EDC_TYPE_STRING);
        QCOMPARE(d->getFieldType(11), EDC_TYPE_NUMBER);
        QCOMPARE(d->getPlates(), QList<int>({ MedPlate }));
        QVERIFY(s.lists->getListData(MedPlate));
        // One entry short changes nothing.
        QVERIFY(!d->setFieldDataOrder(QList<int>(13, 0)));
        QList<int> order = d->getDisplayOrder();
        std::swap(order[0], order[6]);
        QVERIFY(d->setFieldDataOrder(order));
        QCOMPARE(d->getHeader(0, true), QStringLiteral("7:VXPID"));
        QVERIFY(d->resetFieldDataOrder());
        // The key module is on every page of the study.
        QCOMPARE(s.modData(1)->getPlates(), QList<int>({ 1, 2, 3, 12 }));
    }

    void cellsOfAnInstanceRowAndItsTooltips()
    {
        OfflineStudy s;
        ModData *d = s.modData(ConMed);
        QCOMPARE(s.load(ConMed, { { MedPlate, medLine(1001, 1, QStringLiteral("Aspirin|100|Metformin|500")) } }), 2);
        QCOMPARE(d->numRows(), 2);
        QCOMPARE(d->cell(1, 10), QStringLiteral("Metformin"));
        QCOMPARE(d->cell(1, 9), QStringLiteral("2"));
        QCOMPARE(d->toolTip(0, 1), QStringLiteral("Entered: 1"));
        s.study.levelLabels.remove(1);
        QCOMPARE(d->toolTip(0, 1), QStringLiteral(": 1"));
        QVERIFY(d->getFieldData(0, 10));
        QVERIFY(d->fieldInPlate(0, 10));
        QCOMPARE(d->cell(5, 10), QString());
    }

    void blindedValuesNeverShow()
    {
        const QByteArray vitals("d|2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|a 26/11/02 10:00:00|"
                                "a 26/11/02 10:00:00|\n");
        OfflineStudy monitor;
        ModData *m = monitor.modData(3);
        monitor.load(3, { { 2, vitals } });
        QCOMPARE(m->cell(0, 11), QStringLiteral("72.5"));
        QCOMPARE(m->cell(0, 12), QStringLiteral("128"));
        // The site user may not see the masked weight or the hidden
        // pressure: the cells are empty, and sort as empty texts; nor may
        // the user see the medication page at all.
        OfflineStudy site("siteuser");
        ModData *d = site.modData(3);
        site.load(3, { { 2, vitals } });
        QCOMPARE(d->cell(0, 10), QStringLiteral("05/11/2026"));
        QCOMPARE(d->cell(0, 11), QString());
        QCOMPARE(d->cell(0, 12), QString());
        QVERIFY(!d->hasAccessMasked(0));
        // Nor does the table colour them.
        QVERIFY(d->isBlinded(0, 11));
        QVERIFY(d->isBlinded(0, 12));
        QVERIFY(!d->isBlinded(0, 10));
        QVERIFY(!m->isBlinded(0, 12));
        QCOMPARE(site.modData(1)->getPlates(), QList<int>({ 1, 2, 3 }));
        QVERIFY(site.modData(ConMed)->getPlates().isEmpty());
        QVERIFY(!site.store()->setExpModule(ConMed, true));
        QCOMPARE(site.store()->errorText, QString());
    }

    void movingWithinAPageSendsNoRequest()
    {
        // No server: a row of another page cannot load, one of the same page
        // becomes current without a request.
        OfflineStudy s;
        ModData *d = s.modData(ConMed);
        QByteArray text = medLine(1001, 1, QStringLiteral("A|1|B|2")) + medLine(1002, 1, QStringLiteral("C|3|D|4"));
        QCOMPARE(s.load(ConMed, { { MedPlate, text } }), 4);
        QVERIFY(!d->setCurrentCell(0, 10));
        QCOMPARE(d->currentRow(), -1);
        // Pretend row 0 was loaded.
        d->setShowSelected(false);
        QVERIFY(!d->loadFieldData(0));
        QVERIFY(d->getCurrentRecord());
        QVERIFY(d->setCurrentCell(1, 11));
        QCOMPARE(d->currentRow(), 1);
        QCOMPARE(d->currentColumn(), 11);
        QVERIFY(!d->setCurrentCell(2, 10));
        QCOMPARE(d->currentRow(), 1);
        QCOMPARE(d->selectModRecord(4242, 1, 12, ConMed, 1), -1);
        QCOMPARE(d->currentRow(), -1);
    }

    void sortingNumbersAndStamps_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // The second instances have no dose: five empty texts in all.
        const QStringList empties(5, QString());
        QTest::newRow("ascending") << false << empties + QStringList({ "x", "2", "10" });
        QTest::newRow("descending") << true << QStringList({ "10", "2", "x" }) + empties;
    }

    void sortingNumbersAndStamps()
    {
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        OfflineStudy s;
        ModData *d = s.modData(ConMed);
        QByteArray text;
        const QStringList doses { "10", "2", "", "x" };
        for (int i = 0; i < doses.size(); ++i)
            text += medLine(1000 + i, 1, QStringLiteral("m|%1||").arg(doses.at(i)));
        s.load(ConMed, { { MedPlate, text } });
        d->sort(11, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QStringList got;
        for (int r = 0; r < d->numRows(); ++r)
            got.append(d->cell(r, 11));
        QCOMPARE(got, expected);
    }

    void stampsSortByCenturyFromTheStartYear()
    {
        OfflineStudy s;
        s.study.startYear = 1995;
        ModData *d = s.modData(ConMed);
        QByteArray text = medLine(1001, 1, QStringLiteral("a|1||"), 1, QStringLiteral("03/01/01 10:00:00"))
            + medLine(1002, 1, QStringLiteral("b|1||"), 1, QStringLiteral("98/12/31 10:00:00"));
        s.load(ConMed, { { MedPlate, text } });
        d->sort(12, Qt::AscendingOrder);
        QCOMPARE(d->cell(0, 12), QStringLiteral("98/12/31 10:00:00"));
        QCOMPARE(d->cell(2, 12), QStringLiteral("03/01/01 10:00:00"));
    }

    void datesSortByDayWhateverTheyShowAs_data()
    {
        QTest::addColumn<int>("preference");
        QTest::newRow("stored") << 0;
        QTest::newRow("calendar") << 0x800000;
        QTest::newRow("day numbers") << 0x1000000;
    }

    void datesSortByDayWhateverTheyShowAs()
    {
        // A visit date kept as yy/mm/dd: shown as dd/mm/yyyy the texts would
        // order by day of the month, and as day numbers by their digits.
        QFETCH(int, preference);
        OfflineStudy s;
        ModData *d = s.modData(3);
        QByteArray text;
        const QStringList dates { "26/03/15", "98/01/20", "99/01/02", "98/12/31", "" };
        for (int i = 0; i < dates.size(); ++i)
            text += QStringLiteral("d|2|1|0000/0000000|254|2|1|%1|%2|72.5|128|35|0|2|a 26/11/02 10:00:00|"
                                   "a 26/11/02 10:00:00|\n")
                        .arg(1001 + i)
                        .arg(dates.at(i))
                        .toUtf8();
        QCOMPARE(s.load(3, { { 2, text } }), dates.size());
        FieldData *visit = d->getFieldData(0, 10);
        QVERIFY(visit && visit->field);
        visit->field->setFormat(QStringLiteral("yy/mm/dd"));
        visit->field->setPropertyValue(Field::PROP_CUTOFF_YEAR, 1990);
        visit->format = QStringLiteral("yy/mm/dd");
        d->setPreference(preference);
        d->sort(10, Qt::AscendingOrder);
        QStringList pids;
        for (int r = 0; r < d->numRows(); ++r)
            pids.append(d->cell(r, 6));
        QCOMPARE(pids, QStringList({ "1005", "1002", "1004", "1003", "1001" }));
        if (preference == 0x800000)
            QCOMPARE(d->cell(1, 10), QStringLiteral("20/01/1998"));
    }

    void filterAndTaskRows()
    {
        OfflineStudy s;
        ModData *d = s.modData(ConMed);
        s.load(ConMed,
            { { MedPlate, medLine(1001, 1, QStringLiteral("A|1|B|2")) + medLine(1002, 1, QStringLiteral("C|3||")) } });
        QList<MOD_record *> &list = *s.store()->getModRecList();
        list.at(2)->matched = true;
        d->showFilter();
        QCOMPARE(d->numRows(), 1);
        QCOMPARE(d->getModRecord(0), list.at(2));
        // A new search that matched nothing gets the marks back.
        d->resetFilter();
        QVERIFY(!list.at(2)->matched);
        d->revertFilter();
        QVERIFY(list.at(2)->matched);
        // Showing the task rows drops the filter's rows.
        list.at(0)->inTask = true;
        d->setShowSelected(true);
        QCOMPARE(d->numRows(), 1);
        QCOMPARE(d->getModRecord(0), list.at(0));
        QVERIFY(!d->isFilterShown());
        d->setShowSelected(false);
        QCOMPARE(d->numRows(), 4);
    }
};
OST_TEST(ModDataTest)

// The view record: 29 fields, trailers, and the plate list and search code
// of field 22.
class ViewDataTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAndTrailers()
    {
        ViewData empty;
        QCOMPARE(empty.getRecordString(), QString(28, QLatin1Char('|')));
        empty.setPltList(QStringLiteral("1-5"));
        QCOMPARE(empty.fields.at(22), QStringLiteral("1-5M"));
        empty.set_DV_spec(12);
        QCOMPARE(empty.fields.at(22), QStringLiteral("1-5M12"));
        QCOMPARE(empty.getPltList(), QStringLiteral("1-5"));
        QCOMPARE(empty.get_DV_spec(), 12);

        ViewData v;
        v.fields[0] = QStringLiteral("Meds");
        v.setModID(5);
        v.criteria = QStringLiteral("VX_CRITERIA=abc|");
        v.mqc = 2;
        const ViewData back(v.getRecordString());
        QCOMPARE(back.fields, v.fields);
        QCOMPARE(back.criteria, v.criteria);
        QCOMPARE(back.mqc, 2);
        QVERIFY(back.isModViewData());
        QCOMPARE(back.getModID(), 5);
        QStringList parts;
        for (int i = 0; i < 31; ++i)
            parts.append(QString::number(i));
        QCOMPARE(ViewData(parts.join(QLatin1Char('|'))).fields.at(28), QStringLiteral("28|29|30"));
    }
};
OST_TEST(ViewDataTest)

#include "tst_moddata.moc"
