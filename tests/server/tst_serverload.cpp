#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

// The sign-ins of one login that wait at once: as many as the connections
// it may hold.
constexpr int mostWaiting = 16;

// Connections opened and not signed in, each a client of its own.
std::vector<std::unique_ptr<VxHttpClient>> openConnections(quint16 port, int count)
{
    std::vector<std::unique_ptr<VxHttpClient>> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(std::make_unique<VxHttpClient>(port));
        if (!out.back()->open(20000))
            return {};
    }
    return out;
}

QByteArray authorize(const QString &login, const QString &password)
{
    return "/DEdid?cmd=authorize&username=" + VxHttpClient::encode(login)
        + "&password=" + VxHttpClient::encode(password) + "&prog=Ost";
}

} // namespace

// A flood of one login's sign-ins waits behind itself: the login's attempts
// waiting at once are bounded, the oldest giving way to each newer one, so
// the user's own sign-in after the flood waits its delay and a few hashes,
// not the whole flood's.
class VxServerSignInFlood : public VxServerTest
{
    Q_OBJECT

private slots:
    void init()
    {
        // The flood's connections are all opened before any sends.
        QVERIFY(setLimits(server, "signindelay=50&guestidle=60000"));
    }
    void cleanup() { QVERIFY(setLimits(server, "signindelay=1000&guestidle=10000")); }

    // 400 connections each send a wrong password of the monitor, then the
    // monitor signs in. Past the first attempts every one waits the longest
    // delay (64 x 50 ms), so all but the newest 16 give way at once (503)
    // and are never hashed; the right password is served after its own
    // delay and at most those hashes. The time a hash takes on this machine
    // is measured first, beside it.
    void aFloodWaitsBehindItselfNotTheUser()
    {
        constexpr int flood = 400;
        constexpr int longestMs = 64 * 50;
        VxHttpClient own(server.port());
        QVERIFY(own.open());
        QElapsedTimer t;
        t.start();
        QVERIFY(!own.signIn(QStringLiteral("nosuchlogin"), QStringLiteral("wrong")));
        const qint64 oneHash = t.elapsed();

        auto side = openConnections(server.port(), flood);
        QCOMPARE(int(side.size()), flood);
        for (auto &c : side)
            c->send("GET", authorize(QStringLiteral("monitor"), QStringLiteral("not-it")));
        // The flood is read by the server before the user's attempt comes.
        QCOMPARE(side.front()->read(10000).status, 403);
        t.start();
        own.send("GET", authorize(QStringLiteral("monitor"), monitorPassword));
        const VxReply signedIn = own.read(60000);
        const qint64 took = t.elapsed();
        QCOMPARE(signedIn.status, 200);

        int gaveWay = 0;
        int hashed = 1;
        for (std::size_t i = 1; i < side.size(); ++i) {
            const VxReply r = side[i]->read(60000);
            QVERIFY2(r.received, qPrintable(QStringLiteral("attempt %1 had no answer").arg(i)));
            if (r.status == 503) {
                QVERIFY2(r.reason.contains("sign-ins of this login are waiting"), r.reason.constData());
                ++gaveWay;
            } else {
                QCOMPARE(r.status, 403);
                ++hashed;
            }
        }
        QVERIFY2(took < longestMs + 1500 + 20 * oneHash,
            qPrintable(QStringLiteral("%1 ms, a hash %2 ms").arg(took).arg(oneHash)));
        // The first attempts wait less than the longest delay (none for the
        // first five, then 50 ms doubled, its sum past the longest at the
        // eleventh): they may have been hashed before the flood was all in.
        QVERIFY2(gaveWay >= flood - mostWaiting - 12,
            qPrintable(QStringLiteral("%1 gave way, %2 hashed").arg(gaveWay).arg(hashed)));
    }

    // A login's own clients signing in side by side, each delayed by
    // failures before, as many as it may hold connections: none gives way,
    // every one is signed in.
    void aLoginsOwnSignInsSideBySideAllPass()
    {
        VxHttpClient first(server.port());
        QVERIFY(first.open());
        for (int i = 0; i < 5; ++i)
            QVERIFY(!first.signIn(QStringLiteral("siteuser"), QStringLiteral("wrong")));
        auto side = openConnections(server.port(), mostWaiting);
        QVERIFY(!side.empty());
        for (auto &c : side)
            c->send("GET", authorize(QStringLiteral("siteuser"), sitePassword));
        for (auto &c : side) {
            const VxReply r = c->read(60000);
            QVERIFY2(r.status == 200, r.reason.constData());
        }
        // And one after another on one connection, as a client signing in
        // again does.
        for (int i = 0; i < 3; ++i)
            QVERIFY(first.signIn(QStringLiteral("reviewer"), reviewerPassword));
    }
};
OST_TEST(VxServerSignInFlood)

// One plate's queries are read by the plate, in a store made before the
// index as well: a search of a plate's queries passes over no other
// plate's.
class VxServerPlateQueries : public VxServerTest
{
    Q_OBJECT

    QByteArray indexColumns()
    {
        QByteArray columns;
        return onStore(server, "SELECT group_concat(name) FROM pragma_index_info('queries_plate')", &columns)
            ? columns
            : QByteArray("unreadable");
    }

private slots:
    void aPlatesQueriesAreReadByThePlate()
    {
        server.stop();
        QCOMPARE(indexColumns(), QByteArray("study,plate,pid,visit"));
        // A store from before the index.
        QVERIFY(onStore(server, "DROP INDEX queries_plate"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        server.stop();
        QCOMPARE(indexColumns(), QByteArray("study,plate,pid,visit"));
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply all = monitor->post("/DEdid?cmd=taskbyfields", "type qcs\n");
        QCOMPARE(all.status, 200);
        QByteArray ofPlateThree;
        for (const QByteArray &l : all.body.split('\n'))
            if (l.split('|').value(2) == "3")
                ofPlateThree += l + '\n';
        QVERIFY(ofPlateThree.count('\n') > 1);
        QCOMPARE(monitor->post("/DEdid?cmd=taskbyfields", "type qcs\nplates 3\n").body, ofPlateThree);
        QCOMPARE(monitor->post("/DEdid?cmd=taskbyfields", "type qcs\nplates 4\n").status, 404);
    }
};
OST_TEST(VxServerPlateQueries)

#include "tst_serverload.moc"
