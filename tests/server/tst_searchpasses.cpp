#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerProcess.h"

#include <QSet>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

// The searches, counts and listings go through the pages a batch at a time
// by the keys asked. The store is given more pages than a batch holds, with
// queries and reasons on some, a patient of the error-monitor site and one
// whose number lies past the largest signed one, and every answer is set
// against what was put there.
class SearchPassesTest : public QObject
{
    Q_OBJECT
    VxServerProcess server;

    // 250 patients of site 1 (1100-1349), visits 101-110 of plate 2, more
    // pages than two batches of a pass hold: page i is patient 1100 + i / 10
    // at visit 101 + i % 10. Every third page has a query (status (i / 3) %
    // 6, problem i % 5 + 1, internal when i % 7 is 0, on the masked weight
    // when i is even and on the pain score otherwise), every fourth a reason
    // (status i % 3 + 1, on the hidden systolic pressure when i % 8 is 0 and
    // on the pain score otherwise).
    static constexpr int pages = 2500;
    // The rows of the demo's own pages, which a pass may read besides.
    qint64 demoRows = 0;
    static constexpr int bigPages = 2500;
    static bool hasQuery(int i) { return i % 3 == 0; }
    static int queryStatus(int i) { return (i / 3) % 6; }
    static bool internalQuery(int i) { return i % 7 == 0; }
    static bool hasReason(int i) { return i % 4 == 0; }
    static bool blindedQuery(int i) { return i % 2 == 0; }
    static bool blindedReason(int i) { return i % 8 == 0; }

    static QList<QByteArray> lines(const QByteArray &body)
    {
        QList<QByteArray> out = body.split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    static bool ours(const QList<QByteArray> &f, int pidAt)
    {
        const quint64 pid = f.value(pidAt).toULongLong();
        return pid >= 1100 && pid <= 1349;
    }

    // The lines of a listing that are of the seeded patients.
    static int oursIn(const QByteArray &body, int pidAt)
    {
        int n = 0;
        for (const QByteArray &l : lines(body))
            n += ours(l.split('|'), pidAt);
        return n;
    }

    // The sums of the status reply's query (4-6) and reason (7-9) columns
    // over every level, and its incomplete records (2).
    static QList<int> statusSums(const QByteArray &body)
    {
        QList<int> sums(10, 0);
        for (const QByteArray &l : lines(body)) {
            const QList<QByteArray> f = l.split('|');
            for (int col = 0; col < 10; ++col)
                sums[col] += f.value(col).toInt();
        }
        return sums;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.stop();
        QByteArray seedRows;
        QVERIFY(onStore(server,
            "SELECT (SELECT count(*) FROM records) + (SELECT count(*) FROM lost) + (SELECT count(*) FROM queries)"
            " + (SELECT count(*) FROM reasons)",
            &seedRows));
        demoRows = seedRows.toLongLong();
        QVERIFY(demoRows > 0 && demoRows < 1000);
        const QByteArray stamp = "monitor 26/11/02 10:00:00";
        const QByteArray seed = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + QByteArray::number(pages - 1)
            + ") INSERT INTO records(study, pid, visit, plate, line, image)"
              " SELECT 254, 1100 + i / 10, 101 + i % 10, 2, '2|1|0000/0000000|254|2|' || (101 + i % 10) || '|'"
              " || (1100 + i / 10) || '|05/11/2026|72|128|35|0|2|"
            + stamp + "|" + stamp
            + "|', '0000/0000000' FROM n;"
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 3 FROM n WHERE i + 3 < "
            + QByteArray::number(pages)
            + ") INSERT INTO queries SELECT 254, 1100 + i / 10, 101 + i % 10, 2, 8 + 2 * (i % 2), i % 5 + 1,"
              " ((i / 3) % 6) || '|1|0000/0000000|254|2|' || (101 + i % 10) || '|' || (1100 + i / 10)"
              " || CASE WHEN i % 2 = 0 THEN '|6|1||||Weight (kg)|72|' ELSE '|8|1||||Pain score|35|' END"
              " || (i % 5 + 1) || '|1|Please confirm|Note|"
            + stamp + "|" + stamp
            + "||' || CASE WHEN i % 7 = 0 THEN 2 ELSE 1 END || '|' FROM n;"
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 4 FROM n WHERE i + 4 < "
            + QByteArray::number(pages)
            + ") INSERT INTO reasons SELECT 254, 1100 + i / 10, 101 + i % 10, 2,"
              " CASE WHEN i % 8 = 0 THEN 9 ELSE 10 END,"
              " (i % 3 + 1) || '|1|0000/0000000|254|2|' || (101 + i % 10) || '|' || (1100 + i / 10)"
              " || CASE WHEN i % 8 = 0 THEN '|7' ELSE '|8' END || '|OTH|Checked|"
            + stamp + "|" + stamp
            + "|' FROM n;"
              // 40 MB of plate 3 pages at site 2, for the memory a search
              // holds: 2,500 lines of 16,000 characters.
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + QByteArray::number(bigPages - 1)
            + ") INSERT INTO records(study, pid, visit, plate, line, image)"
              " SELECT 254, 2100 + i / 10, 1 + i % 10, 3, '1|1|0000/0000000|254|3|' || (1 + i % 10) || '|'"
              " || (2100 + i / 10) || '|' || hex(zeroblob(8000)) || '|', '0000/0000000' FROM n;"
              // A patient of no site's ranges (the error monitor's), and one
              // past the largest signed number, which the store keeps as -1.
              "INSERT INTO records(study, pid, visit, plate, line, image) VALUES"
              " (254, 5000, 1, 2, '2|1|0000/0000000|254|2|1|5000|05/11/2026|72|128|35|0|2|"
            + stamp + "|" + stamp
            + "|', '0000/0000000'),"
              " (254, -1, 1, 2, '2|1|0000/0000000|254|2|1|18446744073709551615|05/11/2026|72|128|35|0|2|"
            + stamp + "|" + stamp + "|', '0000/0000000');";
        QVERIFY(onStore(server, seed));
        QVERIFY2(server.restart(&error), qPrintable(error));
    }

    // The counts add up every query and reason of the pages asked, as the
    // user may see them, over pages read in many batches.
    void statusCountsEveryBatch_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("monitor sees internal queries and blinded fields") << QStringLiteral("monitor");
        QTest::newRow("site user does not") << QStringLiteral("siteuser");
    }
    void statusCountsEveryBatch()
    {
        QFETCH(QString, login);
        const bool all = login == QLatin1String("monitor");
        QList<int> want(10, 0);
        QMap<int, int> problems;
        for (int i = 0; i < pages; ++i) {
            ++want[2];
            if (hasQuery(i) && (all || (!internalQuery(i) && !blindedQuery(i)))) {
                const int st = queryStatus(i);
                ++want[st == 0 ? 4 : st <= 2 ? 5 : 6];
                ++problems[i % 5 + 1];
            }
            if (hasReason(i) && (all || !blindedReason(i)))
                ++want[i % 3 == 2 ? 7 : i % 3 == 1 ? 8 : 9];
        }
        auto c = session(server, login);
        QVERIFY(c);
        const QByteArray criteria = "centers 1\r\npids 1100-1349\r\nvisits \r\nplates \r\n";
        const VxReply status = c->post("/DEdid?cmd=status", criteria);
        QCOMPARE(status.status, 200);
        QCOMPARE(statusSums(status.body), want);
        const VxReply byProblem = c->post("/DEdid?cmd=qcproblem", criteria);
        QCOMPARE(byProblem.status, 200);
        QByteArray wantProblems;
        for (auto it = problems.cbegin(); it != problems.cend(); ++it)
            wantProblems += QByteArray::number(it.key()) + '|' + QByteArray::number(it.value()) + "|\n";
        QCOMPARE(byProblem.body, wantProblems);
        // After more patients without pages, each a span of its own, than a
        // read passes over at once, the seeded ones count the same.
        QByteArray spans = "centers \r\npids ";
        for (int pid = 2; pid < 1000; pid += 2)
            spans += QByteArray::number(pid) + ',';
        QCOMPARE(statusSums(c->post("/DEdid?cmd=status", spans + "1100-1349\r\nvisits \r\nplates \r\n").body), want);
        // One plate alone (read by the plate) counts the same.
        QCOMPARE(statusSums(c->post("/DEdid?cmd=status", "centers \r\npids 1100-1349\r\nvisits \r\nplates 2\r\n").body),
            want);
    }

    // The listings give each page's lines once, in key order, each query
    // and reason after its own record.
    void listingsKeepEveryPageInOrder()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply plate = monitor->get("/DEdid?cmd=exportplate&plate=2&all_status=1");
        QCOMPARE(plate.status, 200);
        int records = 0;
        int queries = 0;
        int reasons = 0;
        QByteArray keys;
        QSet<QByteArray> seen;
        for (const QByteArray &l : lines(plate.body)) {
            const QList<QByteArray> f = l.mid(2).split('|');
            const QByteArray at = f.value(6) + '/' + f.value(5);
            if (l.startsWith("d|")) {
                QVERIFY2(!seen.contains(at), at.constData());
                seen.insert(at);
                keys = at;
                records += ours(f, 6);
                continue;
            }
            QCOMPARE(at, keys);
            (l.startsWith("q|") ? queries : reasons) += ours(f, 6);
        }
        QCOMPARE(records, pages);
        QCOMPARE(queries, (pages + 2) / 3);
        QCOMPARE(reasons, pages / 4);
        QVERIFY(seen.contains("5000/1") && seen.contains("18446744073709551615/1"));

        // The site's query listing: the site user's leaves out the internal
        // queries and those on the masked weight, its reasons those on the
        // hidden pressure.
        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply qcs = site->get("/DEdid?cmd=qcs&site=1");
        QCOMPARE(qcs.status, 200);
        QList<int> listed;
        for (const QByteArray &l : lines(qcs.body)) {
            const QList<QByteArray> f = l.split('|');
            if (!ours(f, 6))
                continue;
            listed.append(int(f.at(6).toInt() - 1100) * 10 + f.at(5).toInt() - 101);
            QCOMPARE(f.value(13), QByteArray("35"));
        }
        QList<int> want;
        int reasonsShown = 0;
        for (int i = 0; i < pages; ++i) {
            if (hasQuery(i) && !internalQuery(i) && !blindedQuery(i))
                want.append(i);
            reasonsShown += hasReason(i) && !blindedReason(i);
        }
        QCOMPARE(listed, want);
        const VxReply why = site->get("/DEdid?cmd=reasons&site=1");
        QCOMPARE(why.status, 200);
        QCOMPARE(oursIn(why.body, 6), reasonsShown);
    }

    // A search of one patient, and the patients of the error-monitor site
    // (every pid no site's ranges hold), as far as the largest pid.
    void narrowedReadsFindThePagesAsked()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply one = monitor->post("/DEdid?cmd=taskbyfields", "type data\npids 1105\n");
        QCOMPARE(one.status, 200);
        QByteArray want;
        for (unsigned v = 101; v <= 110; ++v)
            want += "1105|" + QByteArray::number(v) + "|2|2|1|\n";
        QCOMPARE(one.body, want);
        const VxReply monitorSite = monitor->get("/DEdid?cmd=ptlist&site=99");
        QCOMPARE(monitorSite.status, 200);
        QVERIFY2(monitorSite.body.startsWith("5000|2|\n") && monitorSite.body.endsWith("\n18446744073709551615|2|\n"),
            monitorSite.body.constData());
        const VxReply counted = monitor->post(
            "/DEdid?cmd=status", "centers 99\r\npids 5000,18446744073709551615\r\nvisits \r\nplates \r\n");
        QCOMPARE(statusSums(counted.body).at(2), 2);
        const VxReply high
            = monitor->post("/DEdid?cmd=taskbyfields", "type data\npids 9223372036854775808-18446744073709551615\n");
        QCOMPARE(high.body, QByteArray("18446744073709551615|1|2|2|1|\n"));
        const VxReply sitePatients = monitor->get("/DEdid?cmd=ptlist&site=1");
        QCOMPARE(sitePatients.status, 200);
        QCOMPARE(oursIn(sitePatients.body, 0), pages / 10);
    }

    // The rows the passes have read since last asked.
    qint64 scanned()
    {
        VxHttpClient c(server.port());
        return c.open() ? c.get("/control/scanned?token=" + server.token()).body.toLongLong() : -1;
    }

    // A pass reads the pages its keys name and no more: a patient's search
    // that patient's pages, a plate's export that plate's, and a listing,
    // search or count of queries or reasons the pages that hold them and
    // their lines. Each is held to what it needs, the demo's own pages
    // besides; reading every page would be twice that or more.
    void eachPassReadsWhatItsKeysName_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("most");
        const int withQueries = (pages + 2) / 3;
        const int withReasons = pages / 4;
        const QByteArray all = "centers \r\npids \r\nvisits \r\nplates \r\n";
        QTest::newRow("one patient's search") << QByteArray("POST") << QByteArray("taskbyfields")
                                              << QByteArray("type data\npids 1105\n") << 10;
        QTest::newRow("one patient's counts")
            << QByteArray("POST") << QByteArray("status")
            << QByteArray("centers \r\npids 1105\r\nvisits \r\nplates \r\n") << 10 + 4 + 3;
        QTest::newRow("a plate's export") << QByteArray("GET") << QByteArray("exportplate&plate=3") << QByteArray()
                                          << bigPages;
        QTest::newRow("the study's queries")
            << QByteArray("GET") << QByteArray("qcs&site=all") << QByteArray() << 2 * withQueries;
        QTest::newRow("the study's reasons")
            << QByteArray("GET") << QByteArray("reasons&site=all") << QByteArray() << 2 * withReasons;
        QTest::newRow("queries of a plate without them")
            << QByteArray("POST") << QByteArray("taskbyfields") << QByteArray("type qcs\nplates 3\n") << 0;
        QTest::newRow("a search of reasons") << QByteArray("POST") << QByteArray("taskbyfields")
                                             << QByteArray("type reasons\n") << 2 * withReasons;
        QTest::newRow("queries by problem")
            << QByteArray("POST") << QByteArray("qcproblem") << all << 2 * withQueries;
        QTest::newRow("a count of queries")
            << QByteArray("POST") << QByteArray("metastatus")
            << QByteArray("<REQUEST><HEADER>metastatus</HEADER><PIDS></PIDS><TYPE>qc</TYPE></REQUEST>")
            << 2 * withQueries;
    }
    void eachPassReadsWhatItsKeysName()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, most);
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QVERIFY(scanned() >= 0);
        const VxReply r = monitor->request(verb, "/DEdid?cmd=" + target, body);
        QVERIFY2(r.status == 200 || r.status == 404, r.reason.constData());
        const qint64 read = scanned();
        QVERIFY2(read >= 0 && read <= most + demoRows,
            qPrintable(QStringLiteral("read %1 rows, at most %2 asked").arg(read).arg(most + demoRows)));
    }

    // Searches of the whole study at once hold a batch each, not a copy of
    // the store: four of them over 40 MB of pages grow the server by less
    // than the pages.
    void searchesHoldNoCopyOfTheStore()
    {
        const qint64 pid = server.processId();
        std::vector<std::unique_ptr<VxHttpClient>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(session(server, QStringLiteral("monitor")));
            QVERIFY(clients.back());
        }
        QVERIFY(resetPeak(pid));
        const qint64 start = peakKiB(pid, "VmRSS:");
        for (auto &c : clients)
            c->send("POST", "/DEdid?cmd=status", "centers \r\npids \r\nvisits \r\nplates \r\n");
        for (auto &c : clients) {
            const VxReply r = c->read(30000);
            QCOMPARE(r.status, 200);
            QCOMPARE(statusSums(r.body).at(3) >= bigPages, true);
        }
        const qint64 grown = peakKiB(pid) - start;
        QVERIFY2(grown < 40 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(grown)));
    }

    // More searches of one login than run at once all get their answers,
    // those of closed connections too, and leave the login its turns.
    void searchesBeyondTheBoundAllAnswer()
    {
        const QByteArray criteria = "centers \r\npids \r\nvisits \r\nplates \r\n";
        auto reference = session(server, QStringLiteral("monitor"));
        QVERIFY(reference);
        const QByteArray want = reference->post("/DEdid?cmd=status", criteria).body;
        for (int round = 0; round < 2; ++round) {
            std::vector<std::unique_ptr<VxHttpClient>> clients;
            for (int i = 0; i < 10; ++i) {
                clients.push_back(session(server, QStringLiteral("monitor")));
                QVERIFY(clients.back());
                clients.back()->send("POST", "/DEdid?cmd=status", criteria);
            }
            // Half go away with their searches under way or waiting.
            for (int i = 0; i < 10; i += 2)
                clients[size_t(i)]->close();
            for (int i = 1; i < 10; i += 2) {
                const VxReply r = clients[size_t(i)]->read(20000);
                QCOMPARE(r.status, 200);
                QCOMPARE(r.body, want);
            }
        }
    }
};

OST_TEST(SearchPassesTest)
#include "tst_searchpasses.moc"
