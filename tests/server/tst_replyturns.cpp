#include "OstTest.h"
#include "ReplyShares.h"
#include "WorkerPool.h"

#include <QObject>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

// The server's turns, as its objects keep them: a login's jobs of the pool
// run two at a time, and a build that waits for room is woken by whatever
// gives room back, a build that shrinks as much as a reply sent, of its own
// login or another's.
class VxServerReplyTurns : public QObject
{
    Q_OBJECT

private slots:
    // Four jobs of one login given at once: two run, the others wait for
    // them, and all four run in the end.
    void aLoginRunsTwoJobsAtOnce()
    {
        std::atomic<int> running { 0 };
        std::atomic<int> most { 0 };
        QSemaphore started;
        QSemaphore go;
        int done = 0;
        WorkerPool pool;
        // The jobs are let go however the test ends, before the pool waits
        // for them.
        const std::shared_ptr<void> letGo(nullptr, [&](void *) { go.release(4); });
        for (int i = 0; i < 4; ++i)
            pool.run(
                QStringLiteral("monitor"),
                [&]() {
                    const int now = ++running;
                    for (int seen = most; seen < now && !most.compare_exchange_weak(seen, now);) { }
                    started.release();
                    go.acquire();
                    --running;
                    return HttpReply::make("heartbeat");
                },
                [&](HttpReply, bool ran) { done += ran ? 1 : 0; });
        QVERIFY2(started.tryAcquire(2, 30000), "two jobs of the login did not start");
        // A third job of the login would have been handed to a thread with
        // the first two (the pool has more than two on any machine of four
        // cores).
        QVERIFY2(!started.tryAcquire(1, 1000), "a third job of the login ran beside two");
        go.release(4);
        QTRY_COMPARE_WITH_TIMEOUT(done, 4, 30000);
        QCOMPARE(most.load(), 2);
    }

    // Three bounded jobs of a login wait where two may: the one that stands
    // furthest behind gives way at once, answered with its own reply and
    // never run, though it came before the last; the others wait on.
    void theJobFurthestBehindGivesWay()
    {
        WorkerPool pool;
        QList<int> gaveWay;
        QList<int> statuses;
        const std::pair<qint64, quint64> behind[] = { { 1, 1 }, { 3, 2 }, { 2, 3 } };
        for (int i = 0; i < 3; ++i) {
            WorkerPool::Turn turn;
            turn.waitMs = 600000;
            turn.mostWaiting = 2;
            turn.behind = behind[i];
            turn.gaveWay = HttpReply::make("authorize", 503, "gave way " + QByteArray::number(i));
            pool.run(
                QStringLiteral("monitor"), [] { return HttpReply::make("authorize"); },
                [&gaveWay, &statuses, i](HttpReply reply, bool ran) {
                    if (!ran) {
                        gaveWay.append(i);
                        statuses.append(reply.status);
                    }
                },
                turn);
        }
        QTRY_COMPARE_WITH_TIMEOUT(gaveWay, QList<int> { 1 }, 5000);
        QCOMPARE(statuses, QList<int> { 503 });
    }

    // A build that waits at its login's share, or at the server's total,
    // is woken when another build gives room back by shrinking, though that
    // build goes on.
    void aShrinkingBuildWakesTheBuildsThatWait_data()
    {
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<int>("why");
        QTest::newRow("of the same login, at its share")
            << QStringLiteral("monitor") << int(ReplyShares::Grow::LoginFull);
        QTest::newRow("of another login, at the total")
            << QStringLiteral("reviewer") << int(ReplyShares::Grow::ServerFull);
    }

    void aShrinkingBuildWakesTheBuildsThatWait()
    {
        QFETCH(QString, waiter);
        QFETCH(int, why);
        ReplyShares shares;
        ReplyShares::Limits limits;
        limits.loginShare = 1024 * 1024;
        limits.total = 2 * 1024 * 1024;
        limits.smallBody = 16 * 1024;
        shares.setLimits(limits);
        const QString login = QStringLiteral("monitor");
        shares.buildBegins(login, 1);
        shares.charge(login, 0, 3 * 1024 * 1024);
        // The monitor's reply waiting to go keeps its younger build from
        // the oldest's turn, and a third login past its share keeps the
        // reviewer's from going past the total.
        shares.charge(login, 512 * 1024, 0);
        shares.charge(QStringLiteral("siteuser"), 1024 * 1024, 0);
        shares.buildBegins(waiter, 2);
        QObject context;
        int woken = 0;
        QCOMPARE(int(shares.mayGrow(waiter, 2, 64 * 1024, &context, [&] { ++woken; })), why);
        QCoreApplication::processEvents();
        QCOMPARE(woken, 0);
        shares.charge(login, 0, -3 * 1024 * 1024 + 64 * 1024);
        QTRY_COMPARE_WITH_TIMEOUT(woken, 1, 5000);
        shares.charge(QStringLiteral("siteuser"), -1024 * 1024, 0);
        shares.charge(login, -512 * 1024, 0);
        QCOMPARE(int(shares.mayGrow(waiter, 2, 64 * 1024, &context, [] { })), int(ReplyShares::Grow::Yes));
    }
};
OST_TEST(VxServerReplyTurns)

#include "tst_replyturns.moc"
