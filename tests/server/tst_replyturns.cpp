#include "OstTest.h"
#include "ReplyShares.h"
#include "WorkerPool.h"

#include <QObject>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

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

    // Many logins each build a large reply and read nothing, under small
    // bounds, by the turns the server's connections keep: asked before
    // each step, a waiting build asked again only once woken, a reply made
    // whole handed on as a connection hands it. At no step do the replies
    // hold more than the total, one step and the small beginning of each
    // build, and the two replies let past; those two are made while every
    // other build waits; and as the clients take their replies, the builds
    // that wait are woken and go on, until every reply is made and taken.
    void manyLoginsHoldTheTotalAndTwoReplies_data()
    {
        QTest::addColumn<int>("logins");
        QTest::addColumn<int>("buildsEach");
        QTest::newRow("16 logins") << 16 << 1;
        QTest::newRow("32 logins of 3 connections") << 32 << 3;
    }

    void manyLoginsHoldTheTotalAndTwoReplies()
    {
        QFETCH(int, logins);
        QFETCH(int, buildsEach);
        constexpr qint64 step = 4 * 1024;
        constexpr qint64 reply = 1024 * 1024;
        ReplyShares shares;
        ReplyShares::Limits limits;
        limits.loginShare = 128 * 1024;
        limits.total = 256 * 1024;
        limits.smallBody = 8 * 1024;
        shares.setLimits(limits);
        struct Build
        {
            QString login;
            quint64 serial = 0;
            qint64 body = 0;
            bool made = false;
            bool taken = false;
        };
        std::vector<Build> builds;
        for (int l = 0; l < logins; ++l)
            for (int b = 0; b < buildsEach; ++b) {
                builds.push_back({ QStringLiteral("reader%1").arg(l), builds.size() + 1 });
                shares.buildBegins(builds.back().login, builds.back().serial);
            }
        const qint64 promise = limits.total + step + qint64(builds.size()) * (limits.smallBody + step) + 2 * reply;
        QObject context;
        QList<int> ready;
        for (int i = 0; i < int(builds.size()); ++i)
            ready.append(i);
        // Steps the builds that may go on until every one is made or waits
        // with no wake due; the most the replies held meanwhile.
        const auto run = [&] {
            qint64 most = shares.held();
            for (int quiet = 0; quiet < 5;) {
                if (ready.isEmpty()) {
                    QTest::qWait(1);
                    ++quiet;
                    continue;
                }
                quiet = 0;
                const int i = ready.takeFirst();
                Build &b = builds[size_t(i)];
                if (shares.mayGrow(b.login, b.serial, b.body, &context, [&ready, i] { ready.append(i); })
                    != ReplyShares::Grow::Yes)
                    continue;
                const qint64 grown = qMin(step, reply - b.body);
                shares.charge(b.login, 0, grown);
                b.body += grown;
                most = qMax(most, shares.held());
                if (b.body < reply) {
                    ready.append(i);
                    continue;
                }
                shares.charge(b.login, 0, -reply);
                shares.buildEnds(b.login, b.serial);
                shares.charge(b.login, reply, 0);
                b.made = true;
            }
            return most;
        };
        const auto made
            = [&] { return int(std::count_if(builds.begin(), builds.end(), [](const Build &b) { return b.made; })); };

        qint64 most = run();
        QVERIFY2(most <= promise,
            qPrintable(QStringLiteral("%1 logins' unread replies held %2 bytes, past the %3 promised")
                           .arg(logins)
                           .arg(most)
                           .arg(promise)));
        QCOMPARE(made(), 2);
        QCOMPARE(shares.waitingBuilds(), int(builds.size()) - 2);

        for (int round = 0; made() < int(builds.size()); ++round) {
            QVERIFY2(round < int(builds.size()),
                qPrintable(QStringLiteral("%1 of %2 replies made: the builds that wait did not go on")
                               .arg(made())
                               .arg(builds.size())));
            for (Build &b : builds)
                if (b.made && !std::exchange(b.taken, true))
                    shares.charge(b.login, -reply, 0);
            most = qMax(most, run());
        }
        QVERIFY2(most <= promise, qPrintable(QStringLiteral("the replies held %1 bytes as they were taken").arg(most)));
        for (Build &b : builds)
            if (!std::exchange(b.taken, true))
                shares.charge(b.login, -reply, 0);
        QCOMPARE(shares.held(), qint64(0));
        QCOMPARE(shares.builds(), 0);
    }
};
OST_TEST(VxServerReplyTurns)

#include "tst_replyturns.moc"
