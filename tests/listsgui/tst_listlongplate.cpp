/*
 * Appends 12,000 generated plate-2 pages and four query and reason pairs to a server's records
 * file, restarts the server on them and opens one session that the tests share. Each test then
 * builds its own ListForm on that session, switches it to plate 2 and checks the ListData and the
 * model behind the table. The expected values come from the same constants and line builder that
 * wrote the file, so a change to the seed moves both sides together.
 */
#include "ListFixture.h"
#include "OstTest.h"

#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Record.h"
#include "tasks/EdcTask.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QSet>

using namespace listtest;

namespace {

// The seed takes patients 1100 to 1699. The tests tell seeded rows from the study's other rows by
// this range alone, so no other plate-2 page may fall in it.
constexpr int firstPatient = 1100;
constexpr int patients = 600;
constexpr int visits = 20;
const QByteArray stamp = "monitor 26/11/02 10:00:00";

// The vital-signs pages the seed adds: more than a megabyte of export, so
// the list reads it in parts. One page in the last part carries a value
// that is not plain ASCII.
QByteArray seededLines()
{
    QByteArray out;
    // Patient outside, visit inside gives the lines in key order, and each patient and visit pair
    // occurs once, so no two lines are equal.
    for (int p = 0; p < patients; ++p)
        for (int v = 1; v <= visits; ++v) {
            // "\xC2\xB1" is a plus-minus sign.
            const QByteArray pulse
                = p == patients - 3 && v == 7 ? QByteArray("\xC2\xB1\x37\x32") : QByteArray::number(60 + (p + v) % 40);
            // For p = 0 and v = 1 this gives
            // "d|2|1|0000/0000000|254|2|1|1100|05/11/2026|61|111|35|0|2|" and the two stamps. The
            // closing '|' matters to the row comparison, which adds one to the record's own text.
            out += "d|" + QByteArray::number(1 + (p + v) % 3) + "|1|0000/0000000|254|2|" + QByteArray::number(v) + '|'
                + QByteArray::number(firstPatient + p) + "|05/11/2026|" + pulse + '|' + QByteArray::number(110 + v)
                + "|35|0|2|" + stamp + '|' + stamp + "|\n";
        }
    return out;
}

// The query and the reason on each noted page, one in the part read first
// and the others in later parts.
const int notedPatients[] = { 0, 250, 420, patients - 1 };
constexpr int notedVisit = 3;

QByteArray seededNotes()
{
    QByteArray out;
    for (const int p : notedPatients) {
        // The query and the reason share these keys, which put both on one page: p = 250 gives
        // "|254|2|3|1350|".
        const QByteArray keys
            = "|254|2|" + QByteArray::number(notedVisit) + '|' + QByteArray::number(firstPatient + p) + '|';
        // The value field carries p itself, so a query that landed on another noted page would
        // show the wrong number.
        out += "q|1|1|0000/0000000" + keys + "6|1||||Pulse|" + QByteArray::number(p)
            + "|1|1|Please confirm the pulse|Note|" + stamp + '|' + stamp + "||1|\n";
        out += "r|1|1|0000/0000000" + keys + "7|OTH|Measured twice|" + stamp + '|' + stamp + "|\n";
    }
    return out;
}

} // namespace

// The List tab on a plate of many thousand pages: the first rows reach the
// table while the rest is read, and the whole list is then the server's.
class ListLongPlateTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared after the server so that it is destroyed before it.
    Session monitor;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QFile records(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
        const QByteArray lines = seededLines() + seededNotes();
        QVERIFY(records.open(QIODevice::Append));
        QCOMPARE(records.write(lines), lines.size());
        // Closing flushes the lines to disk before the server starts again. The store file goes
        // too, so that the restart cannot answer from what it held before the append.
        records.close();
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
        QVERIFY2(server.restart(&why), qPrintable(why));
        QVERIFY(openDemo(server, monitor));
    }

    void firstRowsShowBeforeTheRestAndTheListIsTheServers()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.resize(1200, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        VXtableView *table = tab.recordTable();

        // The rows the table was told of at each reset of its model, against
        // the rows the list held then.
        QList<QPair<int, int>> resets;
        // Connected before the plate is chosen, or the resets of the loading itself would be
        // missed.
        connect(table->model(), &QAbstractItemModel::modelReset, this, [&] {
            const ListData *list = table->dataSource();
            resets.append({ table->model()->rowCount(), list ? list->numRecords() : 0 });
        });
        tab.slotAboutToChange(tab.plateItem(2));

        const ListData *list = table->dataSource();
        QVERIFY(list);
        // Read with no wait in between: the whole list has to be in by the time slotAboutToChange
        // returns.
        const int total = list->numRecords();
        QVERIFY(total >= patients * visits);
        QCOMPARE(table->model()->rowCount(), total);
        bool early = false;
        // A reset counts as early with 1 to 11,999 rows shown, and no more than the list held at
        // that moment. A reset to an empty table does not count.
        for (const auto &[shown, held] : std::as_const(resets))
            early = early || (shown > 0 && shown < patients * visits && shown <= held);
        QVERIFY2(early, "the first rows reached the table only with the rest");

        // Every seeded page is a row with the values the server holds, each
        // once, in key order.
        QSet<QByteArray> expected;
        // The final newline leaves an empty last piece, which is skipped; mid(2) drops the leading
        // "d|".
        for (const QByteArray &line : seededLines().split('\n'))
            if (!line.isEmpty())
                expected.insert(line.mid(2));
        QSet<QByteArray> seen;
        long long lastPatient = 0;
        unsigned lastVisit = 0;
        for (int row = 0; row < total; ++row) {
            const Record *r = list->getRecord(row);
            QVERIFY(r);
            const long long patient = r->getPatientID();
            // Strictly rising keys also rule out duplicates: visit 20 of patient 1100 may be
            // followed by visit 1 of 1101, but not by visit 20 again.
            QVERIFY(patient > lastPatient || (patient == lastPatient && r->getVisitNumber() > lastVisit));
            lastPatient = patient;
            lastVisit = r->getVisitNumber();
            if (patient < firstPatient || patient >= firstPatient + patients)
                continue;
            const QByteArray text = r->getRecordString().toUtf8() + '|';
            QVERIFY2(expected.contains(text), text.constData());
            seen.insert(text);
        }
        // Each text in seen was found in expected, so equal sizes mean that no seeded page is
        // missing.
        QCOMPARE(seen.size(), expected.size());
    }

    void columnsSizedAtTheFirstRowsFitTheWholeList()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.resize(1200, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        VXtableView *table = tab.recordTable();
        tab.slotAboutToChange(tab.plateItem(2));
        QVERIFY(table->dataSource());
        QList<int> loaded;
        // Copied now because the resize below overwrites the widths the load left.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            loaded.append(table->columnWidth(c));
        // Measured again, cell by cell, with the whole list in.
        table->resizeColumnsToContents();
        QList<int> measured;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            measured.append(table->columnWidth(c));
        QVERIFY(loaded.size() > 8);
        QCOMPARE(loaded, measured);
    }

    void queriesAndReasonsOfTheLaterPartsStayOnTheirPages()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.resize(1200, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.slotAboutToChange(tab.plateItem(2));
        const ListData *list = tab.recordTable()->dataSource();
        QVERIFY(list);
        QSet<long long> noted;
        for (const int p : notedPatients)
            noted.insert(firstPatient + p);
        int queries = 0;
        int reasons = 0;
        for (int row = 0; row < list->numRecords(); ++row) {
            const Record *r = list->getRecord(row);
            const long long patient = r->getPatientID();
            if (patient < firstPatient || patient >= firstPatient + patients)
                continue;
            const bool onPage = noted.contains(patient) && r->getVisitNumber() == notedVisit;
            const QList<QC_record *> qcs = r->getQcList();
            QList<RSN_record *> rsns;
            r->getAllRSNs(rsns);
            // Checked on every seeded page, so a note attached to the wrong row fails there as
            // well as on the page that lacks it.
            QCOMPARE(qcs.size(), onPage ? 1 : 0);
            QCOMPARE(rsns.size(), onPage ? 1 : 0);
            if (!onPage)
                continue;
            QCOMPARE(qcs.at(0)->query, QStringLiteral("Please confirm the pulse"));
            QCOMPARE(qcs.at(0)->value, QString::number(patient - firstPatient));
            QCOMPARE(rsns.at(0)->text, QStringLiteral("Measured twice"));
            ++queries;
            ++reasons;
        }
        // Without these totals the test would pass if no noted page were in the list at all.
        QCOMPARE(queries, int(noted.size()));
        QCOMPARE(reasons, int(noted.size()));
    }
};

OST_TEST(ListLongPlateTest)
#include "tst_listlongplate.moc"
