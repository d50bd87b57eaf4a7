#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// A login's failures are counted in a table of places that every name
// shares by its hash, known or made up. Here the table is made one place,
// so that every name shares it: a good sign-in takes back the login's own
// failures and leaves it no wait of another name's, yet leaves the other
// name's; and a place forgets its failures once it has had none for the
// fade. An attempt waits a delay of a minute at least once five failed, so
// one answered within half of that waited none.
class VxServerSignInFades : public VxServerTest
{
    Q_OBJECT

    static constexpr int undelayedMs = 30000;

    bool makePlaces(int count)
    {
        VxHttpClient c(server.port());
        return c.open()
            && c.get("/control/signinplaces?count=" + QByteArray::number(count) + "&token=" + server.token()).status
            == 200;
    }

    // The status of a sign-in answered before any delay could be out; 0
    // when none came by then.
    static int undelayed(VxHttpClient &c, const QString &login, const QString &password)
    {
        c.send("GET", authorizeTarget(login, password));
        const VxReply r = c.read(undelayedMs);
        return r.received ? r.status : 0;
    }

    // Twelve wrong passwords of the name with a delay of a millisecond,
    // then the delay of a minute: the place holds twelve failures, and the
    // next failure in it makes the attempts after it wait the longest delay.
    bool failTwelveTimes(VxHttpClient &c, const QString &name)
    {
        if (!setLimits(server, "signindelay=1"))
            return false;
        for (int i = 0; i < 12; ++i)
            if (c.signIn(name, QStringLiteral("wrong")))
                return false;
        return setLimits(server, "signindelay=60000");
    }

private slots:
    void init()
    {
        QVERIFY(makePlaces(1));
        QVERIFY(setLimits(server, "signindelay=60000"));
    }
    void cleanup()
    {
        QVERIFY(makePlaces(65536));
        QVERIFY(setLimits(server, "signindelay=1000&signinfade=900000"));
    }

    void aGoodSignInTakesBackItsOwnFailuresOnly()
    {
        const QString madeUp = QStringLiteral("nosuchuser-shares");
        VxHttpClient own(server.port());
        VxHttpClient other(server.port());
        QVERIFY(own.open() && other.open());

        // Four wrong passwords of the monitor and the right one: the five
        // are its own, and go. A made-up name then fails five times in a
        // row as on a fresh server (the fifth would wait else).
        for (int i = 0; i < 4; ++i)
            QCOMPARE(undelayed(own, QStringLiteral("monitor"), QStringLiteral("wrong")), 403);
        QCOMPARE(undelayed(own, QStringLiteral("monitor"), monitorPassword), 200);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(undelayed(other, madeUp, QStringLiteral("wrong")) == 403, qPrintable(QString::number(i)));

        // The made-up name's failures come to twelve; the monitor signs in
        // (its sign-in counts as a failure of the place until its hash is
        // in, and the place's next attempts wait the longest delay), and
        // signs in again straight after as on a fresh server: the made-up
        // name's failures put no wait on it. Yet they stay the made-up
        // name's: its next attempt waits.
        QVERIFY(makePlaces(1));
        QVERIFY(failTwelveTimes(other, madeUp));
        QCOMPARE(undelayed(own, QStringLiteral("monitor"), monitorPassword), 200);
        QElapsedTimer t;
        t.start();
        QCOMPARE(undelayed(own, QStringLiteral("monitor"), monitorPassword), 200);
        const qint64 unheld = t.elapsed();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(undelayed(own, QStringLiteral("monitor"), QStringLiteral("wrong")), 403);
        QCOMPARE(undelayed(own, QStringLiteral("monitor"), monitorPassword), 200);
        other.send("GET", authorizeTarget(madeUp, QStringLiteral("wrong")));
        const VxReply held = other.read(int(qMax<qint64>(2000, 10 * unheld)));
        QVERIFY2(!held.received,
            qPrintable(QStringLiteral("the made-up name's attempt was answered %1 at once").arg(held.status)));
    }

    // The monitor's failures of a round that faded are no longer its own
    // in the place: when five failures of a made-up name have begun a new
    // round, the monitor's good sign-in takes back only its own attempt of
    // that round, and the made-up name's count stays: its next failure
    // makes the attempt after it wait.
    void aGoodSignInAfterAFadeLeavesTheOthersCount()
    {
        const QString madeUp = QStringLiteral("nosuchuser-rounds");
        VxHttpClient own(server.port());
        VxHttpClient other(server.port());
        QVERIFY(own.open() && other.open());
        QVERIFY(setLimits(server, "signindelay=1&signinfade=1000"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(undelayed(own, QStringLiteral("monitor"), QStringLiteral("wrong")), 403);
        QTest::qWait(1500);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(undelayed(other, madeUp, QStringLiteral("wrong")) == 403, qPrintable(QString::number(i)));
        QVERIFY(setLimits(server, "signinfade=900000"));
        QCOMPARE(undelayed(own, QStringLiteral("monitor"), monitorPassword), 200);
        QVERIFY(setLimits(server, "signindelay=60000"));
        QCOMPARE(undelayed(other, madeUp, QStringLiteral("wrong")), 403);
        other.send("GET", authorizeTarget(madeUp, QStringLiteral("wrong")));
        const VxReply held = other.read(2000);
        QVERIFY2(!held.received,
            qPrintable(QStringLiteral("the made-up name's seventh failure was answered %1 at once").arg(held.status)));
    }

    // Twelve failures of a made-up name: while they last, another made-up
    // name's attempt in their place waits. Once the place has had none for
    // the fade, every name signs in as on a fresh server, the made-up
    // name's five wrong passwords in a row waiting none, and so does a
    // login of the store that shares the place.
    void aPlaceForgetsItsFailuresOnceTheyFade()
    {
        const QString madeUp = QStringLiteral("nosuchuser-fades");
        VxHttpClient c(server.port());
        VxHttpClient probe(server.port());
        QVERIFY(c.open() && probe.open());
        QVERIFY(failTwelveTimes(c, madeUp));
        QCOMPARE(undelayed(probe, QStringLiteral("nosuchuser-probe"), QStringLiteral("wrong")), 403);
        probe.send("GET", authorizeTarget(QStringLiteral("nosuchuser-probe"), QStringLiteral("wrong")));
        QVERIFY2(!probe.read(2000).received, "an attempt in the place of twelve failures waited none");
        const QByteArray taken = awaitSignIns(server, QStringLiteral("nosuchuser-probe"), 2);
        QVERIFY2(taken.isEmpty(), taken.constData());
        probe.close();

        // The fade counts from the last failure's arrival, which came
        // before the waiting attempt was closed.
        QVERIFY(setLimits(server, "signinfade=1000"));
        QTest::qWait(1500);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(undelayed(c, madeUp, QStringLiteral("wrong")) == 403, qPrintable(QString::number(i)));
        QVERIFY(makePlaces(1));
        QVERIFY(failTwelveTimes(c, madeUp));
        QTest::qWait(1500);
        VxHttpClient reviewer(server.port());
        QVERIFY(reviewer.open());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(undelayed(reviewer, QStringLiteral("reviewer"), QStringLiteral("wrong")), 403);
        QCOMPARE(undelayed(reviewer, QStringLiteral("reviewer"), reviewerPassword), 200);
    }
};
OST_TEST(VxServerSignInFades)

#include "tst_signinwaits.moc"
