#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMap>

#include <memory>
#include <vector>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

// The sign-ins of one login that may wait at once.
constexpr int mostWaiting = 16;

// Waits until the server's request log holds count sign-ins of the login:
// the server has taken each of them in, in the order they were sent. Empty
// then, else what went wrong.
QByteArray awaitSignIns(ost::VxServerProcess &server, const QString &login, int count)
{
    const QByteArray mark = "cmd=authorize&username=" + VxHttpClient::encode(login) + "&";
    qsizetype seen = 0;
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(5)) {
        if (!server.isRunning())
            return "vxserver ended";
        if ((seen = server.requestLog().count(mark)) >= count)
            return QByteArray();
    }
    return QByteArray::number(seen) + " of " + QByteArray::number(count) + " sign-ins of " + login.toUtf8()
        + " were taken in";
}

} // namespace

// A login's sign-ins waiting for their delay stand in one queue of the
// server's pool: whatever a hostile client does to it (closing some of
// them, sending more than may wait), each is answered as the rules say and
// the server serves on.
class VxServerSignInWaits : public VxServerTest
{
    Q_OBJECT

    // Five wrong passwords of the login in a row on the connection (a new
    // one when none is given): its next attempts wait.
    bool failFiveTimes(const QString &login, VxHttpClient *on = nullptr)
    {
        VxHttpClient own(server.port());
        VxHttpClient &c = on ? *on : own;
        if (!c.isOpen() && !c.open())
            return false;
        for (int i = 0; i < 5; ++i)
            if (c.signIn(login, QStringLiteral("wrong")))
                return false;
        return true;
    }

    // The sign-ins of the connections that have an answer within ms, by
    // their index, each with its status.
    static QMap<int, int> answered(std::vector<std::unique_ptr<VxHttpClient>> &conns, int ms)
    {
        QMap<int, int> out;
        for (QDeadlineTimer deadline(ms); !deadline.hasExpired();)
            for (std::size_t i = 0; i < conns.size(); ++i)
                if (const VxReply r = conns[i]->read(1); r.received)
                    out.insert(int(i), r.status);
        return out;
    }

private slots:
    void init() { QVERIFY(setLimits(server, "signindelay=10000&guestidle=60000")); }
    void cleanup() { QVERIFY(setLimits(server, "signindelay=1000&guestidle=10000")); }

    // Two made-up logins fail five times each; then one attempt of the
    // first waits, one of the second behind it, fifteen more of the first;
    // the second's connection closes, and one more of the first comes, past
    // the sixteen of it that may wait. One of the first's gives way at once,
    // the rest wait on, and the monitor signs in beside them.
    void aClosedAttemptAmongTheWaitingLeavesTheRestWhole()
    {
        const QString first = QStringLiteral("nosuchuser-waits-a");
        const QString second = QStringLiteral("nosuchuser-waits-b");
        auto ofFirst = openConnections(server.port(), mostWaiting + 1);
        auto ofSecond = openConnections(server.port(), 1);
        QVERIFY(!ofFirst.empty() && !ofSecond.empty());
        QVERIFY(failFiveTimes(second));
        QVERIFY(failFiveTimes(first));

        ofFirst[0]->send("GET", authorizeTarget(first, QStringLiteral("wrong")));
        QByteArray taken = awaitSignIns(server, first, 5 + 1);
        QVERIFY2(taken.isEmpty(), taken.constData());
        ofSecond[0]->send("GET", authorizeTarget(second, QStringLiteral("wrong")));
        taken = awaitSignIns(server, second, 5 + 1);
        QVERIFY2(taken.isEmpty(), taken.constData());
        for (int i = 1; i < mostWaiting; ++i)
            ofFirst[i]->send("GET", authorizeTarget(first, QStringLiteral("wrong")));
        taken = awaitSignIns(server, first, 5 + mostWaiting);
        QVERIFY2(taken.isEmpty(), taken.constData());
        ofSecond[0]->close();
        // The server sees the connection end before the next attempt comes.
        QTest::qWait(300);
        ofFirst[mostWaiting]->send("GET", authorizeTarget(first, QStringLiteral("wrong")));
        taken = awaitSignIns(server, first, 5 + mostWaiting + 1);
        QVERIFY2(taken.isEmpty(), taken.constData());

        // Answered at once, well before any delay is out.
        int gaveWay = 0;
        for (QDeadlineTimer deadline(1500); !deadline.hasExpired();) {
            for (auto &c : ofFirst) {
                const VxReply r = c->read(1);
                if (!r.received)
                    continue;
                QCOMPARE(r.status, 503);
                QVERIFY2(r.reason.contains("sign-ins of this login are waiting"), r.reason.constData());
                ++gaveWay;
            }
        }
        QVERIFY2(server.isRunning(), "vxserver ended");
        QCOMPARE(gaveWay, 1);
        VxHttpClient monitor(server.port());
        QVERIFY(monitor.open());
        QVERIFY(monitor.signIn(QStringLiteral("monitor"), monitorPassword));
        QCOMPARE(monitor.get("/DEdid?cmd=heartbeat").status, 200);
    }

    // Sixteen sign-ins of a login wait at once, and no more: the
    // seventeenth makes one of them give way at once, the one that stands
    // furthest behind. The connection opened first has sent the login's
    // five wrong passwords, and sends its attempt second: it gives way, not
    // the oldest attempt nor the newest connection's.
    void atMostSixteenSignInsOfALoginWait()
    {
        const QString login = QStringLiteral("nosuchuser-sixteen");
        auto conns = openConnections(server.port(), mostWaiting + 1);
        QVERIFY(!conns.empty());
        QVERIFY(failFiveTimes(login, conns[0].get()));
        const QList<int> order = { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
        for (int i : order) {
            conns[i]->send("GET", authorizeTarget(login, QStringLiteral("wrong")));
            const QByteArray taken = awaitSignIns(server, login, 5 + 1 + order.indexOf(i));
            QVERIFY2(taken.isEmpty(), taken.constData());
        }
        const QMap<int, int> early = answered(conns, 500);
        QVERIFY2(early.isEmpty(), qPrintable(QStringLiteral("%1 of 16 waiting were answered").arg(early.size())));
        conns[mostWaiting]->send("GET", authorizeTarget(login, QStringLiteral("wrong")));
        const QMap<int, int> gaveWay = answered(conns, 1500);
        QVERIFY2(!gaveWay.isEmpty(), "none of 17 waiting sign-ins of a login gave way");
        QCOMPARE(gaveWay, (QMap<int, int> { { 0, 503 } }));
    }
};
OST_TEST(VxServerSignInWaits)

#include "tst_signinwaits.moc"
