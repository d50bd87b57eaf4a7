#include "ListFixture.h"
#include "OstTest.h"

#include "model/Record.h"
#include "net/DBEvent.h"

#include <QSignalSpy>

using namespace listtest;

namespace {

QByteArray dataLine(quint64 pid, int visit, int plate, const QString &tail = QStringLiteral("x|"))
{
    return QStringLiteral("d|1|1|0000/0000000|254|%1|%2|%3|").arg(plate).arg(visit).arg(pid).toUtf8() + tail.toUtf8()
        + '\n';
}

// A query line: plate, visit, patient, field number, problem, status, usage.
QByteArray queryLine(int plate, int visit, int pid, int field, int problem, int status = 1, int usage = 1)
{
    return QStringLiteral("%1|1|0000/0000000|254|%2|%3|%4|%5|1||||Name|v|%6|1|query|note|a 26/11/02 10:00:00|"
                          "a 26/11/02 10:00:00||%7|")
        .arg(status)
        .arg(plate)
        .arg(visit)
        .arg(pid)
        .arg(field)
        .arg(problem)
        .arg(usage)
        .toUtf8();
}

} // namespace

// A list loads its rows from the server, or from a reply's lines, in key
// order, with the rights filter, progress and failures.
class ListLoadTest : public QObject, DemoLists
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OST_OPEN_LIST_DEMO();
        task.keys = { QStringLiteral("1001|1|2") };
    }

    void theDemoLoadsIntoEveryKindOfList()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *plate1 = addList(map, 1);
        ListData *plate2 = addList(map, 2);
        ListData *queries = addList(map, 511);
        ListData *reasons = addList(map, 510);
        ListData *lost = addList(map, 999);
        server.clearLog();
        for (ListData *l : { plate1, plate2, queries, reasons, lost })
            QVERIFY(l->requestRecords());
        const QString log = QString::fromUtf8(server.requestLog());
        for (const char *path : { "cmd=exportplate&plate=1&all_status=&compress", "cmd=qcs&site=all&compress",
                 "cmd=reasons&site=all&compress", "cmd=exportlost&compress" })
            QVERIFY2(log.contains(QLatin1String(path)), path);

        QCOMPARE(keys(plate1), QStringList({ "1001|0|1|0|0", "1002|0|1|0|0", "2001|0|1|0|0", "3001|0|1|0|0" }));
        // The internal query of patient 1001 came with its record.
        QCOMPARE(plate1->getRecord(0)->getQcList().size(), 1);
        QCOMPARE(plate2->numRows(), 1);
        QCOMPARE(plate2->getRecord(0)->getQcList().size(), 1);
        QCOMPARE(plate2->getRecord(0)->reasons.size(), 1);
        QVERIFY(plate2->getRecord(0)->inTask);
        // Site 1's adverse event page and 1002's date of birth carry five
        // more, a QC report page of plate 501 one, and the medication page's
        // second dose two (a third on it is deleted and not listed).
        QCOMPARE(queries->numRows(), 10);
        QCOMPARE(queries->getQcRecord(0)->plate, 1u);
        QVERIFY(!queries->getQcRecord(0)->inTask);
        QCOMPARE(reasons->numRows(), 4);
        QVERIFY(reasons->getRsnRecord(0)->inTask);
        QCOMPARE(lost->numRows(), 2);
        QCOMPARE(lost->cell(0, 8), QStringLiteral("Patient missed the visit"));
        QVERIFY(prompts.errors.isEmpty());

        // Loaded for an expression: no queries, reasons or task flags.
        plate2->setDataViewFlag(true);
        QVERIFY(plate2->requestRecords());
        QCOMPARE(plate2->getRecord(0)->getQcList().size(), 0);
        QCOMPARE(plate2->getRecord(0)->reasons.size(), 0);
        QVERIFY(!plate2->getRecord(0)->inTask);

        // The site user sees neither the internal query nor the one on the
        // masked weight nor 1002's (above its levels): only the four of the
        // adverse event page.
        ListDataMap siteMap(site.study.get(), &task);
        ListData *siteQueries = addList(siteMap, 511);
        QVERIFY(siteQueries->requestRecords());
        QCOMPARE(siteQueries->numRows(), 4);
        for (int i = 0; i < siteQueries->numRows(); ++i)
            QCOMPARE(siteQueries->getQcRecord(i)->plate, 3u);
    }

    void aPlateWithoutRecordsIsAnEmptySuccess()
    {
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *none = addList(map, 9);
        QVERIFY(none->requestRecords());
        QCOMPARE(none->numRows(), 0);
        QVERIFY(prompts.errors.isEmpty());
        // Without a connection nothing is sent.
        ListData offline(1);
        QVERIFY(!offline.requestRecords());
    }

    void rowsKeepKeyOrder()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2);
        feed(list, &ListData::buildRecords,
            dataLine(30, 2, 2, "first|") + dataLine(18446744073709551615ULL, 0, 2) + dataLine(4, 1, 2)
                + dataLine(30, 1, 2) + dataLine(30, 2, 2, "second|") + dataLine(900, 0, 2));
        // Patient ids order as unsigned 64-bit numbers.
        QCOMPARE(keys(list),
            QStringList({ "4|1|2|0|0", "30|1|2|0|0", "30|2|2|0|0", "30|2|2|0|0", "900|0|2|0|0",
                "18446744073709551615|0|2|0|0" }));
        // A new row goes before its equals.
        QCOMPARE(list->getRecord(2)->getField(7), QStringLiteral("second"));

        // Queries of one field order by their problem code's place in the
        // study's list; a code outside it (below 1000) comes first.
        ListData *queries = addList(map, 511);
        const QList<int> codes = monitor.study->qcProbMap.getSortedCodeList(true);
        QByteArray body;
        for (int problem : { codes.at(1), 50, codes.at(0) })
            body += queryLine(2, 1, 1001, 6, problem) + '\n';
        body += queryLine(2, 1, 1001, 5, codes.at(0)) + '\n';
        feed(queries, &ListData::buildVXqcPlate, body);
        QCOMPARE(keys(queries), QStringList({ "1001|1|2|7|0", "1001|1|2|8|-950", "1001|1|2|8|0", "1001|1|2|8|1" }));
    }

    void exportLinesAttachToTheirRecord()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2);
        // Seven "|" are too few; eight make a query.
        feed(list, &ListData::buildRecords,
            dataLine(1001, 1, 2) + "q|1|1|0000/0000000|254|2|1|1001|\n" + "q|1|1|0000/0000000|254|2|1|1001|6|\n" + "q|"
                + queryLine(3, 1, 1001, 6, 2) + '\n' + "q|" + queryLine(2, 5, 1001, 6, 3) + '\n'
                + "r|3|1|0000/0000000|254|2|1|1001|7|OTH|text|a|a|\n" + "x|junk\n" + "\xc4\x80|wide\n");
        Record *r = list->getRecord(0);
        QCOMPARE(r->getQcList().size(), 1);
        QCOMPARE(r->reasons.size(), 1);

        // The lost-page list takes every plate's lines.
        ListData *lost = addList(map, 999);
        feed(lost, &ListData::buildRecords,
            "d|0|1|0000/0000000|254|2|2|1001|1|Missed|a|a|\n"
            "q|" + queryLine(3, 2, 1001, 6, 2)
                + '\n');
        QCOMPARE(lost->getRecord(0)->getQcList().size(), 1);
        QCOMPARE(lost->getRecord(0)->getField(8), QStringLiteral("Missed"));
        QVERIFY(!lost->getRecord(0)->getLOST(true));

        // In a data list a lost page keeps its keys and carries a marker.
        ListData *plate1 = addList(map, 1);
        feed(plate1, &ListData::buildRecords, "d|0|1|0000/0000000|254|1|0|1001|ABC|x|y|z|a|b|c|d|\n");
        Record *lostPage = plate1->getRecord(0);
        QCOMPARE(lostPage->getField(6), QStringLiteral("1001"));
        QCOMPARE(lostPage->getField(7), QString());
        QVERIFY(lostPage->getLOST(true));
    }

    void queriesAndReasonsPassTheRightsFilter()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListDataMap siteMap(site.study.get(), &task);
        ListData *mon = addList(map, 511);
        ListData *siteQ = addList(siteMap, 511);
        // Deleted, internal (new and resolved), on the hidden systolic
        // pressure, on an undefined plate, and an ordinary one.
        const QByteArray body = queryLine(2, 1, 1001, 6, 1, 7) + '\n' + queryLine(1, 0, 1001, 5, 1, 1, 2) + '\n'
            + queryLine(1, 0, 1001, 6, 1, 3, 2) + '\n' + queryLine(2, 1, 1001, 7, 1) + '\n'
            + queryLine(9, 1, 1001, 6, 1) + '\n' + queryLine(2, 1, 1001, 5, 1) + '\n';
        feed(mon, &ListData::buildVXqcPlate, body);
        feed(siteQ, &ListData::buildVXqcPlate, body);
        const QString o = QString::number(mon->getQcProbOrder(1));
        QCOMPARE(
            keys(mon), QStringList({ "1001|0|1|7|" + o, "1001|0|1|8|" + o, "1001|1|2|7|" + o, "1001|1|2|9|" + o }));
        QCOMPARE(keys(siteQ), QStringList({ "1001|1|2|7|" + o }));

        ListData *rsn = addList(map, 510);
        feed(rsn, &ListData::buildVXrsnPlate,
            "7|1|0000/0000000|254|2|1|1001|7|OTH|gone|a|a|\n1|1|0000/0000000|254|2|1|1001|6|OTH|kept|a|a|\n");
        QCOMPARE(rsn->numRows(), 1);
        QCOMPARE(rsn->cell(0, 9), QStringLiteral("kept"));
    }

    // Queries of one field list in the study's problem order, the
    // page-level codes among the others where that order puts them, not
    // ahead of them.
    void queriesOfAFieldFollowTheProblemOrder()
    {
        ListDataMap map(monitor.study.get(), &task);
        ListData *queries = addList(map, 511);
        feed(queries, &ListData::buildVXqcPlate,
            queryLine(2, 1, 1001, 7, 23) + '\n' + queryLine(2, 1, 1001, 7, 3) + '\n' + queryLine(2, 1, 1001, 7, 21)
                + '\n' + queryLine(2, 1, 1001, 7, 1) + '\n');
        QList<int> problems;
        for (int row = 0; row < queries->numRows(); ++row)
            problems.append(queries->getQcRecord(row)->getProblemID());
        QList<int> expected;
        for (int code : monitor.study->qcProbMap.getSortedCodeList(true))
            if (code == 1 || code == 3 || code == 21 || code == 23)
                expected.append(code);
        QCOMPARE(expected.size(), 4);
        QCOMPARE(problems, expected);
    }

    void progressPointsAndCancel()
    {
        ListDataMap map(monitor.study.get(), &task);
        QByteArray body;
        for (int i = 1; i <= 6000; ++i)
            body += dataLine(i, 1, 2);
        {
            Prompts prompts;
            prompts.install();
            ListData *list = addList(map, 2);
            feed(list, &ListData::buildRecords, body);
            QCOMPARE(list->numRows(), 6000);
            QStringList counts;
            for (const QString &l : std::as_const(prompts.labels))
                counts.append(l.section(QStringLiteral("<br><br>"), 1).section(QLatin1Char(' '), 0, 0));
            QCOMPARE(counts.first(), QStringLiteral("1100"));
            QVERIFY(counts.contains("5000") && counts.contains("5100") && counts.contains("6000"));
            QVERIFY(!counts.contains("1000") && !counts.contains("5200"));
            QCOMPARE(counts.size(), 42);
        }
        Prompts cancel;
        cancel.install();
        cancel.cancelAfter = 1;
        auto *list = new ListData(3);
        map.addListData(list);
        // A plate's listing makes rows of its own plate's lines alone.
        QByteArray plate3;
        for (int i = 1; i <= 6000; ++i)
            plate3 += dataLine(i, 1, 3);
        feed(list, &ListData::buildRecords, plate3);
        QCOMPARE(list->numRows(), 1100);
    }

    void failuresReachTheUser_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QString>("error");
        QTest::newRow("untyped 200") << QString() << 200 << QByteArray() << 500
                                     << "The server's reply could not be read.";
        QTest::newRow("untyped 404") << QString() << 404 << QByteArray() << 404 << QString();
        QTest::newRow("untyped 409") << QString() << 409 << QByteArray() << 409 << QString();
        QTest::newRow("untyped 500") << QString() << 500 << QByteArray() << 500 << "<b>down</b>";
        QTest::newRow("unreadable body") << "vessaro/exportplate" << 200 << QByteArray("\0\0\0\x09garbage", 11) << 500
                                         << "The server's reply could not be read.";
        QTest::newRow("refused") << "vessaro/qcs" << 403 << QByteArray() << 403 << "<b>down</b>";
        QTest::newRow("router") << "vessaro/newrouterimage" << 404 << QByteArray() << 404
                                << "<b>down</b> (error code = 404)";
        QTest::newRow("lock") << "vessaro/lock" << 409 << QByteArray() << 409 << QString();
    }

    void failuresReachTheUser()
    {
        QFETCH(QString, type);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, ended);
        QFETCH(QString, error);
        Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &task);
        ListData *list = addList(map, 2);
        QSignalSpy processed(list, &ListData::RequestProcessed);
        DBEvent ev(list, QStringLiteral("/DEdid"));
        ev.contentType = type;
        ev.status = status;
        ev.message = QStringLiteral("<b>down</b>");
        ev.body.write(body);
        QVERIFY(QCoreApplication::sendEvent(list, &ev));
        QCOMPARE(processed.size(), 1);
        QCOMPARE(processed.at(0).at(0).toInt(), ended);
        // Server texts are shown as text, never as markup.
        QCOMPARE(prompts.errors, error.isEmpty() ? QStringList() : QStringList({ error.toHtmlEscaped() }));
        QCOMPARE(list->numRows(), 0);
    }
};

OST_TEST(ListLoadTest)
#include "tst_listload.moc"
