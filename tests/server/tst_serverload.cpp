#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

// The sign-ins of one login that wait at once: as many as the connections
// it may hold.
constexpr int mostWaiting = 16;

// The whole replies at the start of bytes read off a connection.
QList<VxReply> repliesIn(const QByteArray &bytes)
{
    QList<VxReply> out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n\r\n", at);
        if (end < 0)
            return out;
        VxReply r;
        qint64 length = 0;
        const QList<QByteArray> lines = bytes.mid(at, end - at).split('\n');
        r.status = lines.value(0).split(' ').value(1).toInt();
        for (const QByteArray &l : lines) {
            const qsizetype colon = l.indexOf(':');
            const QByteArray name = l.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = l.mid(colon + 1).trimmed().toLongLong();
            else if (name == "content-type")
                r.contentType = l.mid(colon + 1).trimmed();
        }
        if (bytes.size() < end + 4 + length)
            return out;
        r.body = bytes.mid(end + 4, length);
        r.received = true;
        out.append(r);
        at = end + 4 + length;
    }
}

// Connections that each send a wrong password of a login again as soon as
// the one before is answered, on the same connection or on a new one each
// time.
class WrongPasswordFlood
{
public:
    WrongPasswordFlood(quint16 port, const QString &login, int connections, bool newConnectionEachTime)
        : port(port)
        , target(authorizeTarget(login, QStringLiteral("not-it")))
        , renew(newConnectionEachTime)
        , wrongOf(connections, 0)
    {
        for (int i = 0; i < connections; ++i)
            conns.push_back(std::make_unique<VxHttpClient>(port));
    }

    bool start()
    {
        for (auto &c : conns) {
            if (!c->open(20000))
                return false;
            c->send("GET", target);
        }
        return true;
    }

    // Takes in the answers come since, sending each again at once. Empty,
    // else what went wrong: an answer that is neither a wrong password's
    // (403) nor one that gave way (503), a connection that cannot be opened.
    QByteArray pump()
    {
        for (std::size_t i = 0; i < conns.size(); ++i) {
            const VxReply r = conns[i]->read(1);
            if (!r.received)
                continue;
            if (r.status == 403)
                ++wrongOf[i];
            else if (r.status == 503)
                ++gaveWay;
            else
                return "the flood got " + QByteArray::number(r.status) + " " + r.reason;
            if (renew) {
                conns[i] = std::make_unique<VxHttpClient>(port);
                if (!conns[i]->open(20000))
                    return "a connection of the flood could not be opened";
            }
            conns[i]->send("GET", target);
        }
        return QByteArray();
    }

    // Whether each connection has had a wrong password refused, once at least.
    bool eachRefused() const
    {
        return std::all_of(wrongOf.begin(), wrongOf.end(), [](int n) { return n > 0; });
    }
    int refused() const { return std::accumulate(wrongOf.begin(), wrongOf.end(), 0); }
    int gaveWayCount() const { return gaveWay; }

private:
    quint16 port;
    QByteArray target;
    bool renew;
    std::vector<std::unique_ptr<VxHttpClient>> conns;
    std::vector<int> wrongOf;
    int gaveWay = 0;
};

// The answer to a request sent on c while the flood goes on, and the
// milliseconds it took; no answer after timeoutMs.
VxReply requestDuring(WrongPasswordFlood &flood, VxHttpClient &c, const QByteArray &target, int timeoutMs, qint64 &took,
    QByteArray &floodFault)
{
    QElapsedTimer t;
    t.start();
    c.send("GET", target);
    VxReply r;
    while (!r.received && t.elapsed() < timeoutMs && floodFault.isEmpty()) {
        floodFault = flood.pump();
        r = c.read(1);
    }
    took = t.elapsed();
    return r;
}

// The request log's lines of sign-ins of the login.
qsizetype signInsLogged(ost::VxServerProcess &server, const QString &login)
{
    const QByteArray mark = "cmd=authorize&username=" + VxHttpClient::encode(login) + "&";
    return server.requestLog().count(mark);
}

} // namespace

// What a flood of one login's sign-ins leaves the others. The server cannot
// tell the flood from the login's user (every connection is on loopback),
// so it may keep the login out while it lasts; but the server stays up,
// every other login signs in at once, and once the flood ends and its
// failures fade, the login signs in as on a fresh server. A delay of a
// minute makes any wait plain: an attempt answered within half of it
// waited none.
class VxServerSignInFlood : public VxServerTest
{
    Q_OBJECT

    static constexpr int undelayedMs = 30000;
    static constexpr int fadeMs = 1000;

    // Once the server has taken in no sign-in of the login for the fade,
    // its failures have faded. Empty then, else what went wrong.
    QByteArray awaitFaded(const QString &login)
    {
        if (!setLimits(server, "signinfade=" + QByteArray::number(fadeMs)))
            return "the fade could not be set";
        for (QDeadlineTimer deadline(240000); !deadline.hasExpired();) {
            if (!server.clearLog())
                return "the request log could not be cleared";
            QTest::qWait(fadeMs + 500);
            if (signInsLogged(server, login) == 0)
                return QByteArray();
        }
        return "sign-ins of " + login.toUtf8() + " kept coming";
    }

    // Four wrong passwords of the login on c and the right one, each
    // answered without a wait, as on a fresh server. Empty then, else what
    // went wrong.
    static QByteArray signsInAsOnAFreshServer(VxHttpClient &c, const QString &login, const QString &password)
    {
        for (int i = 0; i < 5; ++i) {
            c.send("GET", authorizeTarget(login, i < 4 ? QStringLiteral("wrong") : password));
            const VxReply r = c.read(undelayedMs);
            if (r.status != (i < 4 ? 403 : 200))
                return "attempt " + QByteArray::number(i + 1) + ": "
                    + (r.received ? QByteArray(QByteArray::number(r.status) + " " + r.reason)
                                  : QByteArray("no answer without a wait"));
        }
        return QByteArray();
    }

private slots:
    void init()
    {
        // A fresh table of failures; the flood's connections are all
        // opened before any sends.
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QCOMPARE(c.get("/control/signinplaces?count=65536&token=" + server.token()).status, 200);
        QVERIFY(setLimits(server, "signindelay=60000&guestidle=60000"));
    }
    void cleanup() { QVERIFY(setLimits(server, "signindelay=1000&guestidle=10000&handshake=10000&signinfade=900000")); }

    // 400 connections each send a wrong password of the monitor at once.
    // The first five wait no delay and are hashed (403); each attempt after
    // them waits ten minutes and more. So sixteen attempts wait, those five
    // among them while they wait for their hash, and every further one
    // gives way at once (503) and is never hashed, whatever the machine's
    // pace; a session signed in before is served meanwhile. The server
    // takes in every attempt before the answers are counted, and each is
    // waited for as long as the suite runs.
    void theServerAnswersAFloodOfALoginsSignIns()
    {
        constexpr int flood = 400;
        constexpr int hashedFirst = 5;
        // However long the 400 take to open on a busy machine, no handshake
        // is cut and no connection has idled out before it sends.
        QVERIFY(setLimits(server, "signindelay=600000&guestidle=3600000&handshake=600000"));
        auto before = session(server, QStringLiteral("reviewer"));
        QVERIFY(before);
        auto side = openConnections(server.port(), flood);
        QCOMPARE(int(side.size()), flood);
        QVERIFY(server.clearLog());
        for (auto &c : side)
            c->send("GET", authorizeTarget(QStringLiteral("monitor"), QStringLiteral("not-it")));
        for (QDeadlineTimer deadline(240000); signInsLogged(server, QStringLiteral("monitor")) < flood;) {
            QVERIFY2(server.isRunning(), "vxserver ended");
            QVERIFY2(!deadline.hasExpired(),
                qPrintable(QStringLiteral("%1 of the flood's attempts were taken in")
                               .arg(signInsLogged(server, QStringLiteral("monitor")))));
            QTest::qWait(20);
        }

        int gaveWay = 0;
        int hashed = 0;
        for (QDeadlineTimer deadline(240000); hashed < hashedFirst || gaveWay + hashed < flood - mostWaiting;) {
            QVERIFY2(
                !deadline.hasExpired(), qPrintable(QStringLiteral("%1 gave way, %2 hashed").arg(gaveWay).arg(hashed)));
            for (auto &c : side) {
                const VxReply r = c->read(1);
                if (!r.received)
                    continue;
                if (r.status == 503) {
                    QVERIFY2(r.reason.contains("sign-ins of this login are waiting"), r.reason.constData());
                    ++gaveWay;
                } else {
                    QCOMPARE(r.status, 403);
                    ++hashed;
                }
            }
        }
        QCOMPARE(hashed, hashedFirst);
        QVERIFY2(gaveWay >= flood - mostWaiting - hashedFirst && gaveWay <= flood - mostWaiting,
            qPrintable(QStringLiteral("%1 gave way").arg(gaveWay)));
        QCOMPARE(before->get("/DEdid?cmd=heartbeat").status, 200);
        QVERIFY2(server.isRunning(), "vxserver ended");
    }

    // A login's own clients signing in side by side, each delayed by
    // failures before, as many as it may hold connections: none gives way,
    // every one is signed in.
    void aLoginsOwnSignInsSideBySideAllPass()
    {
        QVERIFY(setLimits(server, "signindelay=50"));
        VxHttpClient first(server.port());
        QVERIFY(first.open());
        for (int i = 0; i < 5; ++i)
            QVERIFY(!first.signIn(QStringLiteral("siteuser"), QStringLiteral("wrong")));
        auto side = openConnections(server.port(), mostWaiting);
        QVERIFY(!side.empty());
        for (auto &c : side)
            c->send("GET", authorizeTarget(QStringLiteral("siteuser"), sitePassword));
        for (auto &c : side) {
            const VxReply r = c->read(240000);
            QVERIFY2(r.status == 200, r.reason.constData());
        }
        // And one after another on one connection, as a client signing in
        // again does.
        for (int i = 0; i < 3; ++i)
            QVERIFY(first.signIn(QStringLiteral("reviewer"), reviewerPassword));
    }

    void whileAFloodLastsTheServerAndEveryOtherLoginServeOn_data()
    {
        QTest::addColumn<bool>("newConnectionEachTime");
        QTest::newRow("again on its connections") << false;
        QTest::newRow("a new connection each time") << true;
    }

    // 24 connections send wrong passwords of the monitor, each again as
    // soon as it is answered, on the same connection or a new one. The
    // user's connection was opened before them and sent one wrong password
    // of the monitor (so that the flood may keep it out). While the flood
    // goes on, a session signed in before is served and the site user and
    // the reviewer sign in without a wait. Once it has ended and its
    // failures have faded, the user's connection signs in as on a fresh
    // server.
    void whileAFloodLastsTheServerAndEveryOtherLoginServeOn()
    {
        QFETCH(bool, newConnectionEachTime);
        auto before = session(server, QStringLiteral("siteuser"));
        QVERIFY(before);
        VxHttpClient user(server.port());
        QVERIFY(user.open());
        QVERIFY(!user.signIn(QStringLiteral("monitor"), QStringLiteral("wrong")));

        auto flood
            = std::make_unique<WrongPasswordFlood>(server.port(), QStringLiteral("monitor"), 24, newConnectionEachTime);
        QVERIFY(flood->start());
        QByteArray fault;
        // Under way: the flood's attempts wait their delays, and those past
        // the sixteen that may wait give way and are sent again.
        for (QDeadlineTimer deadline(240000); flood->gaveWayCount() < 48;) {
            QVERIFY2(!deadline.hasExpired(), "the flood's attempts did not give way");
            fault = flood->pump();
            QVERIFY2(fault.isEmpty(), fault.constData());
        }
        qint64 took = 0;
        const VxReply beat = requestDuring(*flood, *before, "/DEdid?cmd=heartbeat", 240000, took, fault);
        QVERIFY2(fault.isEmpty(), fault.constData());
        QCOMPARE(beat.status, 200);
        for (const QString &login : { QStringLiteral("siteuser"), QStringLiteral("reviewer") }) {
            VxHttpClient other(server.port());
            QVERIFY(other.open(240000));
            const VxReply r
                = requestDuring(*flood, other, authorizeTarget(login, passwordOf(login)), undelayedMs, took, fault);
            QVERIFY2(fault.isEmpty(), fault.constData());
            QVERIFY2(r.status == 200,
                qPrintable(QStringLiteral("%1: %2 \"%3\" after %4 ms")
                               .arg(login)
                               .arg(r.status)
                               .arg(QString::fromUtf8(r.reason))
                               .arg(took)));
        }
        QVERIFY2(server.isRunning(), "vxserver ended");
        QVERIFY(flood->refused() > 0);

        flood.reset();
        const QByteArray faded = awaitFaded(QStringLiteral("monitor"));
        QVERIFY2(faded.isEmpty(), faded.constData());
        const QByteArray fresh = signsInAsOnAFreshServer(user, QStringLiteral("monitor"), monitorPassword);
        QVERIFY2(fresh.isEmpty(), fresh.constData());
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

namespace {

// A connection read byte by byte as the test likes: Qt holds no more of
// it than 16 KiB, the rest waits in the network.
struct SlowReader
{
    QSslSocket socket;
    QByteArray got;
    // smallWindow: the connection's receive buffer is set small before it
    // connects, so that the network holds little of what the server sends
    // it either, and what the client leaves unread stays with the server.
    bool open(quint16 port, bool smallWindow = false)
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setCaCertificates(QSslCertificate::fromPath(ost::VxServerProcess::caFile()));
        socket.setSslConfiguration(conf);
        socket.setReadBufferSize(16 * 1024);
        if (!smallWindow) {
            socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
            return socket.waitForEncrypted(5000);
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int room = 4096;
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0
            || !socket.setSocketDescriptor(fd)) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        socket.setPeerVerifyName(QStringLiteral("localhost"));
        socket.startClientEncryption();
        return socket.waitForEncrypted(5000);
    }
    void send(const QByteArray &target, const QByteArray &headers = QByteArray())
    {
        socket.write("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n");
        socket.flush();
    }
    // Reads until count replies are whole; false when they do not come
    // within ms.
    bool readReplies(int count, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (repliesIn(got).size() < count && !deadline.hasExpired()
            && socket.state() == QAbstractSocket::ConnectedState) {
            socket.waitForReadyRead(100);
            got += socket.readAll();
        }
        return repliesIn(got).size() >= count;
    }
    // Reads for ms milliseconds, at most bytesPerSecond.
    void readFor(int ms, qint64 bytesPerSecond)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            socket.waitForReadyRead(50);
            const qint64 allowed = bytesPerSecond * t.elapsed() / 1000 - got.size();
            if (allowed > 0)
                got += socket.read(allowed);
        }
    }
};

// A connection of the login on study 254 that reads the replies of its
// sign-in, asks, and then takes nothing of what comes.
// (With a small window: see SlowReader::open.)
std::unique_ptr<SlowReader> unreading(
    quint16 port, const QString &login, const QByteArray &ask, bool smallWindow = false)
{
    auto c = std::make_unique<SlowReader>();
    if (!c->open(port, smallWindow))
        return nullptr;
    c->send(authorizeTarget(login, passwordOf(login)));
    c->send("/DEdid?cmd=setstudy&study=254");
    if (!c->readReplies(2, 30000) || repliesIn(c->got).at(1).status != 200)
        return nullptr;
    c->send(ask);
    return c;
}

} // namespace

// Large replies go out a piece at a time and are let go once sent: the
// connections that took one hold nothing of it, in request order on a
// keep-alive connection with requests pipelined, and a client that reads
// slowly gets it whole. A stored file goes from disk as it is taken, and
// the replies a login's connections leave unread hold its share of the
// server and one reply more, however many ask.
class VxServerLargeReplies : public VxServerTest
{
    Q_OBJECT

    static constexpr int pages = 150000;
    // What a login's replies hold before its large ones wait.
    static constexpr qint64 loginShare = 16 * 1024 * 1024;
    // A sanitizer keeps freed memory back, so the server's peak tells
    // nothing of what it holds in the sanitizer build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool peakTells = false;
#else
    static constexpr bool peakTells = true;
#endif
    // A SAS job file of many MiB, of lines as a job's.
    static constexpr int jobLines = 400000;
    const QByteArray bigJob = "/DEdid?cmd=getfile&type=sas&name=big.sas";

    QByteArray jobFile() const
    {
        QByteArray job;
        for (int i = 0; i < jobLines; ++i)
            job += "data vitals" + QByteArray::number(i) + "; set study.plate2; keep pid visit weight sysbp; run;\n";
        return job;
    }

    // The server's peak above its size at the start, once it has done what
    // it will with the asks: read when the peak has held for a second.
    qint64 settledGrowthKiB(qint64 startKiB)
    {
        const qint64 pid = server.processId();
        qint64 last = -1;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            QTest::qWait(1000);
            const qint64 now = peakKiB(pid);
            if (now == last)
                break;
            last = now;
        }
        return last - startKiB;
    }

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(putDataFile(server, QStringLiteral("studies/254/files/sas/big.sas"), jobFile()));
        server.stop();
        QVERIFY(onStore(server,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(pages)
                + ") INSERT INTO records(study, pid, visit, plate, line, image) SELECT 254, 500000 + i, 1, 2, "
                  "'2|1|0000/0000000|254|2|1|' || (500000 + i) || '|05/11/2026|72.5|128|35|0|2|"
                  "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|', '0000/0000000' FROM n"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
    }

    // Three connections take the plate's export of some MB, each between
    // two heartbeats sent with it at once, and the export again compressed,
    // as the List tab asks it: each reply comes whole and in its place, and
    // once they are read the server holds less than one export more than
    // before, the connections still open.
    void aSentReplyIsNotKept()
    {
        std::vector<std::unique_ptr<VxHttpClient>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(session(server, QStringLiteral("monitor")));
            QVERIFY(clients.back());
        }
        const QByteArray plate = "/DEdid?cmd=exportplate&plate=2";
        const VxReply first = clients.back()->get(plate);
        QCOMPARE(first.status, 200);
        QVERIFY(first.body.count('\n') >= pages);
        clients.pop_back();
        const qint64 pid = server.processId();
        const qint64 before = peakKiB(pid, "VmRSS:");
        for (auto &c : clients) {
            c->send("GET", "/DEdid?cmd=heartbeat");
            c->send("GET", plate);
            c->send("GET", "/DEdid?cmd=heartbeat");
            c->send("GET", plate + "&compress");
            QCOMPARE(c->read(30000).status, 200);
            const VxReply exported = c->read(60000);
            QCOMPARE(exported.status, 200);
            QVERIFY(exported.body == first.body);
            const VxReply beat = c->read(30000);
            QCOMPARE(beat.status, 200);
            QCOMPARE(beat.contentType, QByteArray("vessaro/heartbeat"));
            QVERIFY(qUncompress(c->read(60000).body) == first.body);
        }
        const qint64 grown = peakKiB(pid, "VmRSS:") - before;
        QVERIFY2(grown * 1024 < first.body.size(),
            qPrintable(
                QStringLiteral("%1 KiB held after an export of %2 KiB").arg(grown).arg(first.body.size() / 1024)));
    }

    // A client reading at 5 KiB/s is served on while it reads, though the
    // idle limit is short, and gets the export whole, then its next
    // request's answer; one that closes before reading lets it go.
    void aSlowReaderGetsItWhole()
    {
        QVERIFY(setLimits(server, "idle=5000"));
        SlowReader slow;
        QVERIFY(slow.open(server.port()));
        slow.send("/DEdid?cmd=authorize&username=monitor&password=Monitor254%21&prog=Ost");
        slow.send("/DEdid?cmd=setstudy&study=254");
        slow.send("/DEdid?cmd=exportplate&plate=2");
        slow.send(bigJob);
        slow.send("/DEdid?cmd=heartbeat");
        slow.readFor(4000, 5 * 1024);
        QVERIFY(slow.socket.state() == QAbstractSocket::ConnectedState);
        const qint64 slowPart = slow.got.size();
        slow.socket.setReadBufferSize(0);
        QList<VxReply> replies;
        QElapsedTimer t;
        t.start();
        while (replies.size() < 5 && t.elapsed() < 60000 && slow.socket.state() == QAbstractSocket::ConnectedState) {
            slow.socket.waitForReadyRead(100);
            slow.got += slow.socket.readAll();
            replies = repliesIn(slow.got);
        }
        QVERIFY(setLimits(server, "idle=600000"));
        QVERIFY2(slowPart < 64 * 1024, qPrintable(QString::number(slowPart)));
        QCOMPARE(replies.size(), 5);
        QCOMPARE(replies.at(2).contentType, QByteArray("vessaro/exportplate"));
        QVERIFY(replies.at(2).body.count('\n') >= pages);
        QVERIFY(replies.at(3).body == jobFile());
        QCOMPARE(replies.at(4).contentType, QByteArray("vessaro/heartbeat"));
    }

    // An export of many pieces asked with "Connection: close": the client
    // gets every byte of it, then the close, however slowly it reads.
    void aClosingRequestGetsItsWholeReplyFirst()
    {
        SlowReader reader;
        QVERIFY(reader.open(server.port()));
        reader.send("/DEdid?cmd=authorize&username=monitor&password=Monitor254%21&prog=Ost");
        reader.send("/DEdid?cmd=setstudy&study=254");
        reader.send("/DEdid?cmd=exportplate&plate=2", "Connection: close\r\n");
        // A slow start, so that the server has pieces left when it would
        // close; then all the rest as it comes.
        reader.readFor(1000, 256 * 1024);
        reader.socket.setReadBufferSize(0);
        QDeadlineTimer deadline(60000);
        while (reader.socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            reader.socket.waitForReadyRead(100);
            reader.got += reader.socket.readAll();
        }
        reader.got += reader.socket.readAll();
        if (reader.socket.state() == QAbstractSocket::ConnectedState)
            QFAIL("the server kept the connection open after the reply to a Connection: close request");
        const QList<VxReply> replies = repliesIn(reader.got);
        const qsizetype head = reader.got.indexOf("vessaro/exportplate");
        QVERIFY2(replies.size() == 3,
            qPrintable(QStringLiteral("the connection closed after %1 bytes of the export's reply, %2 replies whole")
                           .arg(head < 0 ? 0 : reader.got.size() - head)
                           .arg(replies.size())));
        QCOMPARE(replies.at(2).contentType, QByteArray("vessaro/exportplate"));
        QVERIFY(replies.at(2).body.size() > 512 * 1024);
        QVERIFY(replies.at(2).body.count('\n') >= pages);
        QVERIFY(replies.at(2).body.endsWith('\n'));
    }

    // The server's open files that are the stored file of that name.
    int filesOpenAs(const QString &name) const
    {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(server.processId());
        int n = 0;
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            n += QFileInfo(fds + QLatin1Char('/') + fd).symLinkTarget().endsWith(QLatin1Char('/') + name) ? 1 : 0;
        return n;
    }

    // A connection that pipelines six asks for a stored file of 2 MiB and
    // reads nothing holds that file open once, however many it asked (its
    // next requests wait while a file goes out), and once it reads gets
    // every copy whole and its heartbeat after them.
    void aConnectionHoldsOneStoredFileOpen()
    {
        QByteArray job;
        while (job.size() < 2 * 1024 * 1024)
            job += "data vitals; set study.plate2; keep pid visit weight sysbp; run;\n";
        QVERIFY(putDataFile(server, QStringLiteral("studies/254/files/sas/mid.sas"), job));
        auto reader
            = unreading(server.port(), QStringLiteral("reviewer"), "/DEdid?cmd=getfile&type=sas&name=mid.sas", true);
        QVERIFY(reader);
        for (int i = 0; i < 5; ++i)
            reader->send("/DEdid?cmd=getfile&type=sas&name=mid.sas");
        reader->send("/DEdid?cmd=heartbeat");
        int most = 0;
        for (int look = 0; look < 10; ++look) {
            QTest::qWait(100);
            most = qMax(most, filesOpenAs(QStringLiteral("mid.sas")));
        }
        QVERIFY2(most == 1, qPrintable(QStringLiteral("the stored file was open %1 times at once").arg(most)));
        reader->socket.setReadBufferSize(0);
        QVERIFY(reader->readReplies(2 + 7, 60000));
        const QList<VxReply> replies = repliesIn(reader->got);
        for (int i = 2; i < 8; ++i)
            QVERIFY2(replies.at(i).body == job, qPrintable(QStringLiteral("copy %1 came otherwise").arg(i - 1)));
        QCOMPARE(replies.at(8).contentType, QByteArray("vessaro/heartbeat"));
    }

    // A stored file appended to while it goes out: its reply is the file
    // as it stood when asked, exactly its Content-Length, and the next
    // reply follows it in place.
    void aFileAppendedWhileSentGoesAsItStood()
    {
        QByteArray job;
        while (job.size() < 12 * 1024 * 1024)
            job += "data vitals; set study.plate2; keep pid visit weight sysbp; run;\n";
        const QString relative = QStringLiteral("studies/254/files/sas/grown.sas");
        QVERIFY(putDataFile(server, relative, job));
        auto reader
            = unreading(server.port(), QStringLiteral("reviewer"), "/DEdid?cmd=getfile&type=sas&name=grown.sas", true);
        QVERIFY(reader);
        reader->send("/DEdid?cmd=heartbeat");
        QTRY_VERIFY_WITH_TIMEOUT(filesOpenAs(QStringLiteral("grown.sas")) == 1, 30000);
        QFile stored(server.dataDir() + QLatin1Char('/') + relative);
        QVERIFY(stored.open(QIODevice::Append));
        QVERIFY(stored.write(QByteArray(1024 * 1024, 'X')) == 1024 * 1024);
        stored.close();
        reader->socket.setReadBufferSize(0);
        QVERIFY2(reader->readReplies(4, 60000), "the file's reply and the heartbeat after it did not come whole");
        const QList<VxReply> replies = repliesIn(reader->got);
        QVERIFY2(replies.at(2).body == job,
            qPrintable(QStringLiteral("%1 bytes of a file of %2").arg(replies.at(2).body.size()).arg(job.size())));
        QCOMPARE(replies.at(3).contentType, QByteArray("vessaro/heartbeat"));
    }

    // Eight connections of the reviewer each ask for a SAS job of many MiB
    // and read nothing: the server holds a piece of each, not the file.
    // Meanwhile another reviewer connection gets the file whole, plain and
    // compressed, and the monitor a document of some MiB stored with a
    // page, as stored, and the plate's export.
    void unreadFilesHoldAPieceOfEach()
    {
        const QByteArray job = jobFile();
        const qint64 pid = server.processId();
        QVERIFY(resetPeak(pid));
        const qint64 start = peakKiB(pid, "VmRSS:");
        std::vector<std::unique_ptr<SlowReader>> idle;
        for (int i = 0; i < 8; ++i) {
            idle.push_back(unreading(server.port(), QStringLiteral("reviewer"), bigJob));
            QVERIFY2(idle.back(), "a reviewer connection could not sign in");
        }
        const qint64 grown = settledGrowthKiB(start);
        QVERIFY2(!peakTells || grown * 1024 < job.size(),
            qPrintable(
                QStringLiteral("%1 KiB grown with 8 unread asks of a %2 KiB file").arg(grown).arg(job.size() / 1024)));

        auto reader = session(server, QStringLiteral("reviewer"));
        QVERIFY(reader);
        reader->send("GET", bigJob);
        const VxReply plain = reader->read(60000);
        QVERIFY2(plain.received && plain.body == job,
            qPrintable(QStringLiteral("%1 bytes of the job's %2").arg(plain.body.size()).arg(job.size())));
        reader->send("GET", bigJob + "&compress");
        QVERIFY(qUncompress(reader->read(60000).body) == job);

        auto mon = session(server, QStringLiteral("monitor"));
        QVERIFY(mon);
        QByteArray document = "%PDF-1.4\n";
        while (document.size() < 3 * 1024 * 1024)
            document += "% a page of the patient's own records, scanned and kept with the visit\n";
        const QByteArray name = ost::sequencePrefix(*mon) + "001";
        QCOMPARE(mon->post("/DEdid?cmd=attachsecondary&format=pdf&id=500001&visit=1&plate=2&imageid=" + name, document)
                     .status,
            200);
        mon->send("GET", "/DEdid?cmd=getimage&imageid=" + name);
        const VxReply stored = mon->read(60000);
        QCOMPARE(stored.contentType, QByteArray("image/pdf"));
        QVERIFY(stored.body == document);
        mon->send("GET", "/DEdid?cmd=exportplate&plate=2");
        QVERIFY(mon->read(60000).body.count('\n') >= pages);
    }

    // Six connections of the monitor ask for the plate's export at once and
    // read: each gets it whole, in turn. Then fourteen each ask for it and
    // read nothing: the exports they leave unread hold the monitor's
    // share of the server and an export or two more. Meanwhile another
    // connection of the monitor reads its records and its site's patients,
    // and the reviewer pipelines exports and a heartbeat and gets every reply
    // whole and in order. The monitor's own export waits for its share: a
    // save to a page it has gone by is not in it, one to a page ahead is,
    // and it comes whole once the unread connections close.
    void unreadExportsHoldTheirLoginsShare()
    {
        const QByteArray plate = "/DEdid?cmd=exportplate&plate=2";
        // Six connections that ask at once, whose exports together pass the
        // share, and read: each gets its export whole.
        std::vector<std::unique_ptr<VxHttpClient>> readers;
        for (int i = 0; i < 6; ++i) {
            readers.push_back(session(server, QStringLiteral("monitor")));
            QVERIFY(readers.back());
            readers.back()->send("GET", plate);
        }
        QList<VxReply> wholes;
        for (auto &r : readers) {
            wholes.append(r->read(30000));
            QVERIFY2(wholes.last().received,
                qPrintable(QStringLiteral("export %1 of six asked at once did not come").arg(wholes.size())));
        }
        const VxReply whole = wholes.first();
        QCOMPARE(whole.status, 200);
        for (int i = 0; i < wholes.size(); ++i)
            QVERIFY2(wholes.at(i).body == whole.body, qPrintable(QStringLiteral("export %1 came short").arg(i + 1)));
        for (std::size_t i = 2; i < readers.size(); ++i)
            readers[i]->close();
        readers.resize(2);
        VxHttpClient *mon = readers.at(0).get();
        VxHttpClient *writer = readers.at(1).get();
        const qint64 pid = server.processId();
        QVERIFY(resetPeak(pid));
        const qint64 start = peakKiB(pid, "VmRSS:");
        std::vector<std::unique_ptr<SlowReader>> idle;
        for (int i = 0; i < 14; ++i) {
            idle.push_back(unreading(server.port(), QStringLiteral("monitor"), plate));
            QVERIFY2(idle.back(), "a monitor connection could not sign in");
        }
        const qint64 grown = settledGrowthKiB(start);
        QVERIFY2(!peakTells || grown * 1024 < loginShare + 3 * whole.body.size(),
            qPrintable(QStringLiteral("%1 KiB grown with 14 unread exports of %2 KiB")
                           .arg(grown)
                           .arg(whole.body.size() / 1024)));

        QCOMPARE(mon->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 200);
        QCOMPARE(mon->get("/DEdid?cmd=ptlist&site=1").status, 200);
        auto rev = session(server, QStringLiteral("reviewer"));
        QVERIFY(rev);
        for (const QByteArray &ask : { plate, QByteArray("/DEdid?cmd=heartbeat"), QByteArray(plate + "&compress") })
            rev->send("GET", ask);
        const VxReply first = rev->read(60000);
        const VxReply beat = rev->read(60000);
        const VxReply packed = rev->read(60000);
        QVERIFY2(first.received && beat.received && packed.received, "a reply of the reviewer's did not come");
        QCOMPARE(first.contentType, QByteArray("vessaro/exportplate"));
        QVERIFY(first.body.count('\n') >= pages);
        QCOMPARE(beat.contentType, QByteArray("vessaro/heartbeat"));
        QVERIFY(qUncompress(packed.body) == first.body);

        mon->send("GET", plate);
        QTest::qWait(1000);
        const auto save = [&](int patient) {
            const QByteArray id = QByteArray::number(patient);
            return writer
                ->post("/DEdid?cmd=putrecord&id=" + id + "&visit=1&plate=2",
                    "d|2|1|0000/0000000|254|2|1|" + id + "|05/11/2026|99.9|128|35|0|2|monitor 26/11/02 10:00:00|*|\r\n")
                .status;
        };
        const QByteArray behind = "|500001|05/11/2026|99.9|";
        const QByteArray ahead = "|" + QByteArray::number(500000 + pages) + "|05/11/2026|99.9|";
        QCOMPARE(save(500001), 200);
        QCOMPARE(save(500000 + pages), 200);
        QVERIFY2(!mon->read(1000).received, "the monitor's export came while its share was full");
        idle.clear();
        const VxReply waited = mon->read(30000);
        QVERIFY2(waited.received, "the monitor's export did not come once its unread connections closed");
        QVERIFY(waited.body.count('\n') >= pages);
        QVERIFY(!waited.body.contains(behind));
        QVERIFY(waited.body.contains(ahead));
        mon->send("GET", plate);
        const VxReply next = mon->read(30000);
        QVERIFY(next.body.contains(behind) && next.body.contains(ahead));
    }
};
OST_TEST(VxServerLargeReplies)

// The replies connections leave unread, with small bounds set: a login's
// hold its share and one reply more, however many of its connections ask;
// all logins' hold the server's total and the replies two logins build past
// their shares, however many logins ask; and a large reply that finds no
// room waits for it a bounded time, then is answered 503 with its cause,
// while small replies and other logins are served.
class VxServerReplyShares : public VxServerTest
{
    Q_OBJECT

    static constexpr qint64 loginShare = 64 * 1024;
    static constexpr qint64 total = 128 * 1024;
    static constexpr qint64 smallReply = 16 * 1024;
    static constexpr int readers = 16;
    const QByteArray plate = "/DEdid?cmd=exportplate&plate=2";
    // Each login's export, and the largest.
    QHash<QString, qint64> exports;
    qint64 exportSize = 0;

    // What the server's replies hold now: held, the peak since the last ask,
    // builds under way and waiting for room.
    QHash<QByteArray, qint64> replies()
    {
        VxHttpClient c(server.port());
        QHash<QByteArray, qint64> out;
        if (!c.open())
            return out;
        for (const QByteArray &line : c.get("/control/replies?token=" + server.token()).body.split('\n'))
            if (!line.isEmpty())
                out.insert(line.split(' ').value(0), line.split(' ').value(1).toLongLong());
        return out;
    }

    // Waits until the builds under way are count and each waits for room,
    // and the replies hold least, as two looks a moment apart find, while
    // they stay below most; false (with the peak they reached) if they
    // never are.
    bool settled(int count, qint64 most, qint64 &peak, qint64 least = 0)
    {
        int seen = 0;
        peak = 0;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && seen < 2 && peak < most;) {
            QTest::qWait(200);
            const auto r = replies();
            peak = qMax(peak, r.value("peak"));
            seen = r.value("builds") == count && r.value("waiting") == count && r.value("held") >= least ? seen + 1 : 0;
        }
        return seen == 2 && peak < most;
    }

    // The export asked on c, the share wait cut to a second, is answered 503
    // with a reason that begins as given, and the heartbeat asked behind it
    // is served; the wait is put back before the replies are checked.
    void refusedAfterAShareWait(ost::VxHttpClient &c, const char *reason)
    {
        QVERIFY(setLimits(server, "sharewait=1000"));
        c.send("GET", plate);
        c.send("GET", "/DEdid?cmd=heartbeat");
        const VxReply refused = c.read(60000);
        QVERIFY(setLimits(server, "sharewait=600000"));
        QCOMPARE(refused.status, 503);
        QVERIFY2(refused.reason.startsWith(reason), refused.reason);
        QCOMPARE(c.read(30000).contentType, QByteArray("vessaro/heartbeat"));
    }

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        server.stop();
        // Pages of site 1 that each login reads: an export of some MB, more
        // than the network holds of a connection, and many times the bounds
        // set.
        QVERIFY(onStore(server,
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 71927) INSERT INTO "
            "records(study, pid, visit, plate, line, image) SELECT 254, 1001 + i / 72, 11 + i % 72, 2, "
            "'2|1|0000/0000000|254|2|' || (11 + i % 72) || '|' || (1001 + i / 72) || '|05/11/2026|72.5|128|35|0|2|"
            "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|', '0000/0000000' FROM n"));
        // Logins reader0 .. reader15, each as the reviewer (its password and
        // rights), as a seed that listed them would leave them.
        QVERIFY(onStore(server,
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                + QByteArray::number(readers - 1)
                + ") INSERT INTO users SELECT 'reader' || i, fullname, email, salt, hash, iterations, expiry, router, "
                  "sysadmin, studyadmins FROM users, n WHERE login = 'reviewer'"));
        const QByteArray reviewerPerms = seedFile(QStringLiteral("studies/254/perms/reviewer.xml"));
        for (int i = 0; i < readers; ++i)
            QVERIFY(putDataFile(server, QStringLiteral("studies/254/perms/reader%1.xml").arg(i),
                QByteArray(reviewerPerms)
                    .replace("<USER>reviewer</USER>", QByteArray("<USER>reader" + QByteArray::number(i) + "</USER>"))));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        for (const QString login : { "monitor", "reviewer", "siteuser" }) {
            auto c = session(server, login);
            QVERIFY(c);
            const VxReply exported = c->get(plate);
            QCOMPARE(exported.status, 200);
            QVERIFY2(exported.body.size() > 3 * total, qPrintable(login));
            exports.insert(login, exported.body.size());
            exportSize = qMax(exportSize, exported.body.size());
        }
        QVERIFY(setLimits(server, "smallreply=16&loginreplyshare=64&replyshare=128&sharewait=600000"));
    }

    // Six connections of the monitor ask for the export and read nothing:
    // one export is made, the others wait at the share, and the replies
    // held never pass the share and that one export. A seventh connection
    // that reads is served its record, and its export waits the share wait
    // and is answered 503 for the login's unread replies, its next request
    // served; once the unread connections close, its export comes whole.
    void aLoginsUnreadRepliesHoldItsShareAndOneMore()
    {
        replies();
        std::vector<std::unique_ptr<SlowReader>> idle;
        for (int i = 0; i < 6; ++i) {
            idle.push_back(unreading(server.port(), QStringLiteral("monitor"), plate, true));
            QVERIFY2(idle.back(), "a monitor connection could not sign in");
        }
        qint64 peak = 0;
        const bool stood
            = settled(5, loginShare + exportSize + exportSize / 2, peak, exports.value(QStringLiteral("monitor")));
        QVERIFY2(stood,
            qPrintable(QStringLiteral("six unread exports of %1 bytes held %2 bytes, the share being %3, and did "
                                      "not stand five waiting for the share")
                           .arg(exportSize)
                           .arg(peak)
                           .arg(loginShare)));

        auto mon = session(server, QStringLiteral("monitor"));
        QVERIFY(mon);
        QCOMPARE(mon->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 200);
        refusedAfterAShareWait(*mon, "The replies this login has not read fill its share");
        if (QTest::currentTestFailed())
            return;
        mon->send("GET", plate);
        idle.clear();
        const VxReply waited = mon->read(60000);
        QCOMPARE(waited.status, 200);
        QCOMPARE(waited.body.size(), exports.value(QStringLiteral("monitor")));
    }

    // The monitor leaves an export unread: the reviewer still gets its own
    // whole. Once the reviewer leaves one unread too, the site user's export
    // finds the server's replies full: it waits the share wait and is 503,
    // its heartbeat served, and the replies held never pass the total and
    // those two exports. When the reviewer's unread connection closes, the
    // monitor's still open, the site user's export that waits comes whole.
    void allLoginsUnreadRepliesHoldTheTotalAndTwoMore()
    {
        replies();
        const auto mon = unreading(server.port(), QStringLiteral("monitor"), plate, true);
        QVERIFY(mon);
        qint64 peak = 0;
        QVERIFY2(settled(0, 2 * exportSize, peak, exports.value(QStringLiteral("monitor"))),
            "the monitor's unread export was not made");
        auto rev = session(server, QStringLiteral("reviewer"));
        QVERIFY(rev);
        const VxReply reviewed = rev->get(plate);
        QCOMPARE(reviewed.status, 200);
        QCOMPARE(reviewed.body.size(), exports.value(QStringLiteral("reviewer")));
        auto revIdle = unreading(server.port(), QStringLiteral("reviewer"), plate, true);
        QVERIFY(revIdle);
        QVERIFY2(settled(0, 3 * exportSize, peak,
                     exports.value(QStringLiteral("monitor")) + exports.value(QStringLiteral("reviewer"))),
            "the reviewer's unread export was not made");

        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        refusedAfterAShareWait(*site, "The replies other logins have not read fill the server");
        if (QTest::currentTestFailed())
            return;
        peak = qMax(peak, replies().value("peak"));
        QVERIFY2(peak < total + 2 * exportSize + exportSize / 2,
            qPrintable(QStringLiteral("two logins' unread exports of about %1 bytes held %2 bytes at most, the "
                                      "total being %3")
                           .arg(exportSize)
                           .arg(peak)
                           .arg(total)));

        site->send("GET", plate);
        QVERIFY2(settled(1, 3 * exportSize, peak), "the site user's export did not wait for room");
        revIdle.reset();
        const VxReply waited = site->read(60000);
        QCOMPARE(waited.status, 200);
        QCOMPARE(waited.body.size(), exports.value(QStringLiteral("siteuser")));
    }

    // Sixteen logins each ask for the export and read nothing, under shares
    // and a total many times less than the export: two exports are made,
    // the other builds wait at the total however little their logins hold,
    // and the replies held never pass the total, the small beginning of
    // each build and those two exports. Then every client reads: each gets
    // its whole export, byte for byte, as the builds that waited go on.
    void manyLoginsUnreadRepliesHoldTheTotalAndTwoMore()
    {
        const auto first = ost::studySession(server.port(), QStringLiteral("reader0"), reviewerPassword);
        QVERIFY(first);
        const VxReply expected = first->get(plate);
        QCOMPARE(expected.status, 200);
        const qint64 size = expected.body.size();
        // A login's share large enough that logins waiting at it, were
        // they not held to the total, would hold many MiB more.
        constexpr qint64 wideShare = 1024 * 1024;
        constexpr qint64 wideTotal = 2 * wideShare;
        QVERIFY(setLimits(server, "loginreplyshare=1024&replyshare=2048"));
        replies();
        std::vector<std::unique_ptr<SlowReader>> idle;
        for (int i = 0; i < readers; ++i) {
            idle.push_back(unreading(server.port(), QStringLiteral("reader%1").arg(i), plate, true));
            QVERIFY2(idle.back(), qPrintable(QStringLiteral("reader%1 could not sign in").arg(i)));
        }
        // A build's steps are a few milliseconds' work: a quarter of the
        // export is room enough for one step, and much less than what the
        // logins at their shares would hold.
        const qint64 promise = wideTotal + readers * smallReply + 2 * size + size / 4;
        QVERIFY2(readers * wideShare > wideTotal + readers * smallReply + size / 2, "the export is too large here");
        qint64 peak = 0;
        const bool stood = settled(readers - 2, promise, peak, 2 * size);
        QVERIFY2(stood,
            qPrintable(QStringLiteral("%1 logins' unread exports of %2 bytes held %3 bytes, the total being %4, "
                                      "and did not stand all but two waiting")
                           .arg(readers)
                           .arg(size)
                           .arg(peak)
                           .arg(wideTotal)));

        // Every client reads at once, as its bytes come.
        for (auto &c : idle) {
            c->socket.setReadBufferSize(0);
            c->got += c->socket.readAll();
            connect(&c->socket, &QSslSocket::readyRead, this, [r = c.get()] { r->got += r->socket.readAll(); });
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(),
                                     [size](const std::unique_ptr<SlowReader> &c) { return c->got.size() > size; }),
            120000);
        for (auto &c : idle)
            QVERIFY2(c->readReplies(3, 30000), "an export did not come whole");
        peak = qMax(peak, replies().value("peak"));
        QVERIFY(setLimits(server, "loginreplyshare=64&replyshare=128"));
        for (size_t i = 0; i < idle.size(); ++i) {
            const QList<VxReply> got = repliesIn(idle[i]->got);
            QVERIFY2(got.size() == 3 && got.at(2).status == 200 && got.at(2).body == expected.body,
                qPrintable(QStringLiteral("reader%1 got %2 bytes of its export of %3")
                               .arg(i)
                               .arg(got.size() == 3 ? got.at(2).body.size() : 0)
                               .arg(size)));
        }
        QVERIFY2(peak < promise,
            qPrintable(QStringLiteral("the replies held %1 bytes as they were read, past the %2 promised")
                           .arg(peak)
                           .arg(promise)));
    }
};
OST_TEST(VxServerReplyShares)

#include "tst_serverload.moc"
