#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerProcess.h"

#include <QFile>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

// The replies the Status tab reads: the counts by level and status, the
// counts by problem code, the router's waiting pages, the users signed in to
// the study and the records of chosen sites.
class StatusCommandsTest : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    std::unique_ptr<VxHttpClient> monitor;

    static QList<QByteArray> lines(const QByteArray &body)
    {
        QList<QByteArray> out = body.split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        monitor = std::make_unique<VxHttpClient>(server.port());
        QVERIFY(monitor->open() && monitor->signIn(QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QCOMPARE(monitor->get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    void statusCountsByLevel()
    {
        const VxReply r = monitor->post("/DEdid?cmd=status", "centers \r\npids \r\nvisits \r\nplates \r\n");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/status"));
        const QList<QByteArray> l = lines(r.body);
        QCOMPARE(l.size(), 8);
        int queries[3] = {};
        int reasons[3] = {};
        for (const QByteArray &line : l) {
            const QList<QByteArray> f = line.split('|');
            QVERIFY(f.size() >= 10);
            for (int i = 0; i < 3; ++i) {
                queries[i] += f.at(4 + i).toInt();
                reasons[i] += f.at(7 + i).toInt();
            }
        }
        // The demo's queries: one pending, six open (1 and 2), three
        // resolved (3, 4, 5), and a deleted one counted nowhere; its reasons
        // one each of approved and pending, and two rejected.
        QCOMPARE(queries[0], 1);
        QCOMPARE(queries[1], 6);
        QCOMPARE(queries[2], 3);
        QCOMPARE(reasons[0], 1);
        QCOMPARE(reasons[1], 2);
        QCOMPARE(reasons[2], 1);
        QCOMPARE(monitor->post("/DEdid?cmd=status", "centers \r\n").status, 500);
    }

    void problemCodes()
    {
        const VxReply r = monitor->post("/DEdid?cmd=qcproblem", "centers \r\npids \r\nvisits \r\nplates \r\n");
        QCOMPARE(r.status, 200);
        int total = 0;
        for (const QByteArray &line : lines(r.body)) {
            const QList<QByteArray> f = line.split('|');
            QCOMPARE(f.size(), 3);
            total += f.at(1).toInt();
        }
        QCOMPARE(total, 10);
    }

    void routerWaitingPages()
    {
        const VxReply r = monitor->get("/DEdid?cmd=getrouterids&genid=0");
        QCOMPARE(r.status, 200);
        QFile seed(QStringLiteral(OST_SERVER_SEED "/router/pages"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const int pages = int(lines(seed.readAll()).size());
        const QList<QByteArray> l = lines(r.body);
        QVERIFY(l.size() >= 2);
        QCOMPARE(l.at(1).toInt(), pages);
        QCOMPARE(l.size(), 2 + pages);
    }

    void usersSignedInToTheStudy()
    {
        VxHttpClient other(server.port());
        QVERIFY(other.open() && other.signIn(QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // Signed in but in no study yet: not listed.
        VxReply r = monitor->get("/DEdid?cmd=studyusers");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/study-users"));
        QCOMPARE(lines(r.body).size(), 1);
        QCOMPARE(other.get("/DEdid?cmd=setstudy&study=254").status, 200);
        r = monitor->get("/DEdid?cmd=studyusers");
        const QList<QByteArray> l = lines(r.body);
        QCOMPARE(l.size(), 2);
        const QList<QByteArray> f = l.at(0).split('|');
        QCOMPARE(f.size(), 5);
        QCOMPARE(f.at(0), QByteArray("monitor"));
        QVERIFY(!f.at(1).isEmpty());
        QVERIFY(f.at(2).toLongLong() > 0);
        QCOMPARE(f.at(3), QByteArray("Ost"));
        other.close();
        QTRY_COMPARE(lines(monitor->get("/DEdid?cmd=studyusers").body).size(), 1);
    }

    // Every count the server answers a reader is of the entries its list
    // gives the same reader: the status counts' query, reason and record
    // columns, the problem codes, metastatus, a patient's status in ptlist
    // and the new-page count. The site user and the reviewer lack the
    // blinded right and internal queries, and the site user levels above 3
    // (1002's page) and every other site; no count tells them of what
    // their lists leave out.
    void everyCountIsOfWhatItsListShows_data()
    {
        QTest::addColumn<QString>("login");
        for (const char *login : { "siteuser", "reviewer", "monitor" })
            QTest::newRow(login) << QString::fromLatin1(login);
    }
    void everyCountIsOfWhatItsListShows()
    {
        QFETCH(QString, login);
        auto c = session(server, login);
        QVERIFY(c);
        const auto listed = [&](const QByteArray &verb, const QByteArray &target, const QByteArray &body = {}) {
            const VxReply r = c->request(verb, "/DEdid?cmd=" + target, body);
            return r.status == 200 ? lines(r.body) : QList<QByteArray>();
        };
        const auto field = [](const QByteArray &line, int at) { return line.split('|').value(at).toInt(); };
        // Query columns 4 pending, 5 unresolved, 6 resolved; reasons 7
        // pending, 8 rejected, 9 approved; records 0 pending, 2 incomplete,
        // 3 final.
        const auto queryColumn = [](int st) {
            return st == 0 ? 4 : st == 1 || st == 2 || st == 6 ? 5 : st < 6 ? 6 : -1;
        };
        const auto reasonColumn = [](int st) { return st == 3 ? 7 : st == 2 ? 8 : st == 1 ? 9 : -1; };
        const auto recordColumn = [](int st) { return st == 3 ? 0 : st == 2 ? 2 : st == 1 ? 3 : -1; };
        const QList<QByteArray> queries = listed("GET", "qcs&site=all");
        const QList<QByteArray> reasons = listed("GET", "reasons&site=all");
        const QList<QByteArray> records = listed("POST", "taskbyfields", "type data\n");
        const QList<QByteArray> queryHits = listed("POST", "taskbyfields", "type qcs\n");
        QVERIFY(!queries.isEmpty() && !records.isEmpty());
        QCOMPARE(queryHits.size(), queries.size());
        // Without the blinded right the lists hold nothing of the masked
        // weight and the hidden pressure (fields 6 and 7 of plate 2): the
        // query an edit check raised on the weight is none of the reader's.
        if (login != QLatin1String("monitor"))
            for (const QByteArray &l : queries + reasons)
                QVERIFY2(field(l, 4) != 2 || (field(l, 7) != 6 && field(l, 7) != 7), l.constData());

        QList<int> fromLists(10, 0);
        QMap<int, int> byProblem;
        for (const QByteArray &q : queries)
            if (queryColumn(field(q, 0)) >= 0) {
                ++fromLists[queryColumn(field(q, 0))];
                ++byProblem[field(q, 14)];
            }
        for (const QByteArray &r : reasons)
            if (reasonColumn(field(r, 0)) >= 0)
                ++fromLists[reasonColumn(field(r, 0))];
        for (const QByteArray &d : records)
            if (recordColumn(field(d, 3)) >= 0)
                ++fromLists[recordColumn(field(d, 3))];
        fromLists[1] = int(listed("GET", "exportlost").size());
        const QByteArray all = "centers \r\npids \r\nvisits \r\nplates \r\n";
        QList<int> counted(10, 0);
        for (const QByteArray &l : listed("POST", "status", all))
            for (int col = 0; col < 10; ++col)
                counted[col] += l.split('|').value(col).toInt();
        QCOMPARE(counted, fromLists);
        QMap<int, int> problems;
        for (const QByteArray &l : listed("POST", "qcproblem", all))
            problems[field(l, 0)] = field(l, 1);
        QCOMPARE(problems, byProblem);

        // metastatus, by status, of queries, reasons and pages.
        for (int st = 0; st <= 7; ++st) {
            const auto meta = [&](const char *type) {
                const QByteArray body = "<REQUEST><HEADER>metastatus</HEADER><PIDS></PIDS><TYPE>" + QByteArray(type)
                    + "</TYPE><STATUSES>" + QByteArray::number(st) + "</STATUSES></REQUEST>";
                return listed("POST", "metastatus", body).value(0).toInt();
            };
            const auto of = [&](const QList<QByteArray> &list, int at) {
                return int(
                    std::count_if(list.cbegin(), list.cend(), [&](const QByteArray &l) { return field(l, at) == st; }));
            };
            QCOMPARE(meta("qc"), of(queries, 0));
            QCOMPARE(meta("reason"), of(reasons, 0));
            QCOMPARE(meta("data"), of(records, 3));
        }

        // A patient's status is the least finished of the pages its record
        // list shows (status 9: a page above the reader's levels).
        for (int site : { 1, 2, 3, 99 })
            for (const QByteArray &p : listed("GET", "ptlist&site=" + QByteArray::number(site))) {
                int worst = 0;
                for (const QByteArray &d : listed("GET", "reclist&id=" + p.split('|').value(0))) {
                    const int st = field(d, 3);
                    if (st >= 1 && st <= 3)
                        worst = std::max(worst, st);
                }
                QVERIFY2(field(p, 1) == worst, p.constData());
            }

        // The new pages: the count is of the pages its listing gives.
        int newPages = 0;
        for (const QByteArray &l : listed("GET", "newrecordcount"))
            newPages += l.split(' ').value(1).toInt();
        const QList<QByteArray> newList = listed(
            "GET", "newrecords&last_raster=0000/0000000&plates=%2A&visits=%2A&count=1000&ascending&by_record&manual=1");
        QCOMPARE(newPages, int(newList.size()));
    }

    void recordsOfChosenSites()
    {
        const VxReply r = monitor->post("/DEdid?cmd=taskbyfields", "centers 1\r\ntype data\r\n");
        QCOMPARE(r.status, 200);
        const QList<QByteArray> l = lines(r.body);
        QVERIFY(!l.isEmpty());
        for (const QByteArray &line : l)
            QVERIFY(line.split('|').size() >= 4);
    }
};

OST_TEST(StatusCommandsTest)
#include "tst_statuscommands.moc"
