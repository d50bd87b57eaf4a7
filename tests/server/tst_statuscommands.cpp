#include "OstTest.h"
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
