#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <thread>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// A TCP connection to the server begun and left as it is: it never starts
// a handshake. -1 when no socket was made.
int rawConnection(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return fd;
}

int openFiles(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// What a connection may hold of the server, and for how long: a body is
// read at the pace of a slow link but not of one that never ends, replies
// left unread hold its next requests back, and connections that never sign
// in, however many, keep no client out.
class VxServerConnections : public VxServerTest
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(setLimits(server, "request=30000&bodywindow=60000&bodyrate=8192&guestidle=10000")); }

    // An attach sent at the pace of a slow link is read whole, however long
    // it takes; one that stalls for the request limit, or trickles below
    // the floor over a window, is answered 408 and stores nothing. The
    // trickle is answered as the window ends and its rest passed over: the
    // connection and its session's locks stay, and its next request is
    // served. The stalled one closes. Both are listed in the request log
    // with their answer, a password-like parameter masked as the log masks
    // it. The limits are the defaults' shape, shortened: a 1 s request
    // limit and a 2 s window at 8 KiB/s.
    void bodiesAreHeldToAPaceNotATime_data()
    {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("stallAfter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("extra");
        // 400 KiB at 100 KiB/s: four seconds, twice the window and more than
        // the request limit and a second a MiB.
        QTest::newRow("slow link") << QByteArray("request=1000&bodywindow=2000") << QByteArray("2612%2F0097001")
                                   << 400 * 1024 << 10 * 1024 << 100 << -1 << 200 << QByteArray();
        QTest::newRow("trickle") << QByteArray("request=1000&bodywindow=2000") << QByteArray("2612%2F0097002") << 4096
                                 << 1 << 250 << -1 << 408 << QByteArray("&password=Hidden254");
        QTest::newRow("stalled") << QByteArray("request=1000&bodywindow=60000") << QByteArray("2612%2F0097003") << 4096
                                 << 64 << 100 << 64 << 408 << QByteArray();
    }
    void bodiesAreHeldToAPaceNotATime()
    {
        QFETCH(QByteArray, limits);
        QFETCH(QByteArray, image);
        QFETCH(int, size);
        QFETCH(int, chunk);
        QFETCH(int, everyMs);
        QFETCH(int, stallAfter);
        QFETCH(int, status);
        QFETCH(QByteArray, extra);
        QVERIFY(setLimits(server, limits));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        auto other = session(server, QStringLiteral("monitor"));
        QVERIFY(other);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        QCOMPARE(monitor->get("/DEdid?cmd=lock&" + keys).status, 200);
        const DataState before = dataState(server);
        QByteArray body(size, '\0');
        for (int i = 0; i < size; ++i)
            body[i] = char('a' + i % 26);
        const QByteArray target = "/DEdid?cmd=attachsecondary&imageid=" + image + "&format=pdf&id=1001&visit=1&plate=2";
        QVERIFY(server.clearLog());
        monitor->sendRaw("POST " + target + extra
            + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n");
        VxReply r;
        QElapsedTimer t;
        t.start();
        int sent = 0;
        while (!r.received && t.elapsed() < 15000) {
            if (sent < size && (stallAfter < 0 || sent < stallAfter)) {
                monitor->sendRaw(body.mid(sent, chunk));
                sent += qMin(chunk, size - sent);
            }
            r = monitor->read(sent < size ? everyMs : 5000);
        }
        QVERIFY(r.received);
        QCOMPARE(r.status, status);
        if (status != 200) {
            const QByteArray log = server.requestLog();
            const QByteArray shown = extra.isEmpty() ? QByteArray() : QByteArray("&password=***");
            const QByteArray listed = "POST " + target + shown + "\n  cut 408 The request took too long";
            QVERIFY2(log.contains(listed) && !log.contains("Hidden254"), log.constData());
        }
        if (status != 200 && stallAfter >= 0) {
            QTRY_VERIFY(!monitor->isOpen());
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
            // Its session's lock went with it.
            QTRY_COMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 200);
            QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
            return;
        }
        if (status != 200) {
            QVERIFY(sent < size);
            QVERIFY(monitor->isOpen());
            QVERIFY(other->get("/DEdid?cmd=lock&" + keys).status != 200);
            monitor->sendRaw(body.mid(sent));
            QVERIFY(monitor->get("/DEdid?cmd=getimage&imageid=" + image).body != body);
            QCOMPARE(monitor->get("/DEdid?cmd=unlock&" + keys).status, 200);
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
            return;
        }
        QCOMPARE(sent, size);
        QCOMPARE(monitor->get("/DEdid?cmd=getimage&imageid=" + image).body, body);
        QCOMPARE(monitor->get("/DEdid?cmd=unlock&" + keys).status, 200);
    }

    // A client that pipelines requests and reads none of the replies holds
    // a few MiB of the server, not a reply a request: its next requests
    // wait unread while its replies do. Another session is served the
    // while, and once the client reads, every reply comes, in order.
    void unreadRepliesHoldBackTheRequests()
    {
        auto site = session(server, QStringLiteral("siteuser"));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(site && monitor);
        const VxReply setup = site->get("/DEdid?cmd=studyinfo&info=setup");
        QCOMPARE(setup.status, 200);
        const qint64 pid = server.processId();
        const qint64 startKiB = peakKiB(pid, "VmRSS:");
        QVERIFY(resetPeak(pid));
        const int count = 4000;
        QByteArray requests;
        for (int i = 0; i < count; ++i)
            requests += "GET /DEdid?cmd=studyinfo&info=setup HTTP/1.1\r\nHost: localhost\r\n\r\n";
        QVERIFY(server.clearLog());
        site->sendRaw(requests);
        // The server has done what it will once it has served some of the
        // requests and then none for a second. The test waits without an
        // event loop: the client's socket must take nothing off the wire
        // meanwhile.
        QElapsedTimer t;
        t.start();
        qsizetype served = 0;
        QElapsedTimer still;
        still.start();
        while (t.elapsed() < 30000 && (served == 0 || still.elapsed() < 1000)) {
            QThread::msleep(100);
            const qsizetype now = server.requestLog().count("info=setup");
            if (now != served) {
                served = now;
                still.restart();
            }
        }
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
        const qint64 grownKiB = peakKiB(pid) - startKiB;
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps the replies' freed memory in its quarantine.
        const qint64 boundKiB = 128 * 1024;
#else
        const qint64 boundKiB = 48 * 1024;
#endif
        QVERIFY2(grownKiB < boundKiB, qPrintable(QString::number(grownKiB)));
        for (int i = 0; i < count; ++i) {
            const VxReply r = site->read(10000);
            QVERIFY2(r.received && r.status == 200 && r.body == setup.body, qPrintable(QString::number(i)));
        }
        QCOMPARE(site->get("/DEdid?cmd=heartbeat").status, 200);
    }

    // A connection that asks nothing goes after the short idle limit, and
    // one trickling its header before sign-in is answered 408 as soon. A
    // signed-in connection idle as long stays, and so does one that asked
    // for the login page and waits on its user: it signs in after.
    void connectionsThatNeverSignInGoSoon()
    {
        QVERIFY(setLimits(server, "guestidle=500"));
        auto monitor = session(server, QStringLiteral("monitor"));
        VxHttpClient silent(server.port());
        VxHttpClient half(server.port());
        VxHttpClient login(server.port());
        QVERIFY(monitor && silent.open() && half.open() && login.open());
        QCOMPARE(login.get("/DEdid?cmd=getbroadcast&type=login_html").status, 200);
        half.sendRaw("GET /DEdid?cmd=heart");
        const VxReply cut = half.read(5000);
        QVERIFY(cut.received);
        QCOMPARE(cut.status, 408);
        QTRY_VERIFY_WITH_TIMEOUT(!silent.isOpen(), 5000);
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
        QTest::qWait(1000);
        QVERIFY(login.isOpen());
        QVERIFY(login.signIn(QStringLiteral("monitor"), monitorPassword));
    }

    // Under a file limit of 256, more connections that never sign in than
    // the limit allows (raw ones that never begin a handshake, idle TLS
    // ones) lock nobody out: each new one is accepted, the oldest giving
    // way, a signed-in client is served, a new client signs in, and the
    // server keeps files to spare.
    void connectionsNotSignedInLeaveRoomForClients()
    {
        VxServerProcess small;
        small.setChildSetup([] {
            const rlimit files { 256, 256 };
            setrlimit(RLIMIT_NOFILE, &files);
        });
        QString error;
        QVERIFY2(small.start(&error), qPrintable(error));
        auto monitor = session(small, QStringLiteral("monitor"));
        QVERIFY(monitor);
        std::vector<int> raw;
        for (int i = 0; i < 300; ++i)
            raw.push_back(rawConnection(small.port()));
        std::vector<std::unique_ptr<VxHttpClient>> idle;
        for (int i = 0; i < 150; ++i) {
            idle.push_back(std::make_unique<VxHttpClient>(small.port()));
            if (!idle.back()->open(3000))
                break;
        }
        const bool allOpened = idle.size() == 150 && idle.back()->isOpen();
        const VxReply served = monitor->get("/DEdid?cmd=heartbeat");
        auto late = session(small, QStringLiteral("siteuser"));
        const int files = openFiles(small.processId());
        for (int fd : raw)
            ::close(fd);
        QVERIFY(allOpened);
        QCOMPARE(served.status, 200);
        QVERIFY(late);
        QCOMPARE(late->get("/DEdid?cmd=heartbeat").status, 200);
        QVERIFY2(files < 192, qPrintable(QString::number(files)));
    }

    // A page image covered for its reader is covered off the server's
    // thread: while the reviewer's 5,700 x 5,700 vital signs pages are
    // covered on four connections, the monitor's heartbeat is answered
    // before any of them, each connection's replies go in the order asked
    // (the image, then a heartbeat sent behind it), and every image comes
    // with its weight box covered.
    void aCoverHoldsUpNoOtherConnection()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QImage page(5700, 5700, QImage::Format_RGB32);
        page.fill(Qt::black);
        QByteArray png;
        QBuffer out(&png);
        QVERIFY(out.open(QIODevice::WriteOnly) && page.save(&out, "PNG"));
        const QByteArray name = ost::sequencePrefix(*monitor, false) + "001";
        QCOMPARE(monitor->post("/DEdid?cmd=putimage&format=png&imageid=" + name, png).status, 200);
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&id=1001&visit=7&plate=2",
                        "d|1|1|" + name + "|254|2|7|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n")
                     .status,
            200);
        std::vector<std::unique_ptr<VxHttpClient>> readers;
        for (int i = 0; i < 4; ++i) {
            readers.push_back(session(server, QStringLiteral("reviewer")));
            QVERIFY(readers.back());
        }
        for (auto &r : readers) {
            r->send("GET", "/DEdid?cmd=getimage&imageid=" + name);
            r->send("GET", "/DEdid?cmd=heartbeat");
        }
        QTest::qWait(50);
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
        for (auto &r : readers)
            QVERIFY(!r->read(0).received);
        // The weight's box (380, 380, 70 x 32 on the 850 x 1100 plate),
        // scaled to the page.
        const QPoint weightBox(int(415 * 5700 / 850), int(396 * 5700 / 1100));
        for (auto &r : readers) {
            const VxReply image = r->read(60000);
            QCOMPARE(image.status, 200);
            QCOMPARE(image.contentType, QByteArray("image/png"));
            const QImage shown = QImage::fromData(image.body);
            QCOMPARE(shown.size(), page.size());
            QCOMPARE(shown.pixel(weightBox), qRgb(255, 255, 255));
            QCOMPARE(shown.pixel(10, 10), qRgb(0, 0, 0));
            const VxReply beat = r->read(5000);
            QVERIFY(beat.received);
            QCOMPARE(beat.contentType, QByteArray("vessaro/heartbeat"));
        }
    }

    // Bodies being read are bounded by what they will hold, per login and in
    // all (here 2 MiB a login and 3 MiB in all: the defaults, 256 MiB and
    // 1 GiB, scaled down by the server's options). The site user's 8
    // uploads of 1.5 MiB held short of their end leave one being read: the
    // others are answered 503 at once, nothing stored, and their
    // connections serve on. The monitor's upload at a slow link's pace is
    // read whole meanwhile, its second one past the server's budget is 503,
    // and once the uploads under way are in, the site user uploads again.
    void bodiesInFlightAreBounded()
    {
        VxServerProcess small;
        small.setOptions({ QStringLiteral("--login-body-budget"), QStringLiteral("2048"),
            QStringLiteral("--body-budget"), QStringLiteral("3072") });
        QString error;
        QVERIFY2(small.start(&error), qPrintable(error));
        std::vector<std::unique_ptr<VxHttpClient>> site;
        for (int i = 0; i < 8; ++i) {
            site.push_back(session(small, QStringLiteral("siteuser")));
            QVERIFY(site.back());
        }
        auto monitor = session(small, QStringLiteral("monitor"));
        auto second = session(small, QStringLiteral("monitor"));
        QVERIFY(monitor && second);
        const QByteArray sitePrefix = ost::sequencePrefix(*site.front(), false);
        const QByteArray monitorPrefix = ost::sequencePrefix(*monitor, false);
        auto upload = [](VxHttpClient &c, const QByteArray &name, int size) {
            c.sendRaw("POST /DEdid?cmd=putimage&format=png&imageid=" + name
                + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n");
        };
        const int large = 1536 * 1024;
        const QByteArray body(large, 'v');
        const DataState before = dataState(small);
        for (size_t i = 0; i < site.size(); ++i) {
            upload(*site[i], sitePrefix + QByteArray::number(int(i) + 1).rightJustified(3, '0'), large);
            site[i]->sendRaw(body.left(1024 * 1024));
        }
        QVERIFY(!site.front()->read(500).received);
        for (size_t i = 1; i < site.size(); ++i) {
            const VxReply r = site[i]->read(5000);
            QCOMPARE(r.status, 503);
            QVERIFY2(r.reason.contains("uploads of this login"), r.reason.constData());
        }
        QCOMPARE(changes(before, dataState(small)), QString());
        site[1]->sendRaw(body.mid(1024 * 1024));
        QCOMPARE(site[1]->get("/DEdid?cmd=heartbeat").status, 200);

        // 512 KiB at 100 KiB/s, while the site user's upload stays open.
        const QByteArray slow(512 * 1024, 's');
        upload(*monitor, monitorPrefix + "001", int(slow.size()));
        bool refusedInAll = false;
        for (qsizetype sent = 0; sent < slow.size(); sent += 10 * 1024) {
            monitor->sendRaw(slow.mid(sent, 10 * 1024));
            QTest::qWait(100);
            if (sent == 100 * 1024) {
                upload(*second, monitorPrefix + "002", large);
                const VxReply r = second->read(5000);
                refusedInAll = r.status == 503 && r.reason.contains("as many uploads as it holds");
            }
        }
        const VxReply slowOne = monitor->read(5000);
        QCOMPARE(slowOne.status, 200);
        QVERIFY(refusedInAll);
        QCOMPARE(dataFile(small, QStringLiteral("studies/254/images/") + monitorPrefix + "001.png"), slow);

        site.front()->sendRaw(body.mid(1024 * 1024));
        QCOMPARE(site.front()->read(5000).status, 200);
        QCOMPARE(site[1]->post("/DEdid?cmd=putimage&format=png&imageid=" + sitePrefix + "002", body).status, 200);
        QCOMPARE(dataFile(small, QStringLiteral("studies/254/images/") + sitePrefix + "002.png"), body);
    }

    // One login holds a few signed-in connections, not every file of the
    // server: under a file limit of 256 the site user's 16 connections sign
    // in and are served, each further sign-in of the login is refused with
    // nothing stored, the monitor signs in meanwhile, a held connection
    // signs in again as before, and once one of them closes the login signs
    // in on another.
    void aLoginHoldsAFewConnectionsNotAll()
    {
        VxServerProcess small;
        small.setChildSetup([] {
            const rlimit files { 256, 256 };
            setrlimit(RLIMIT_NOFILE, &files);
        });
        QString error;
        QVERIFY2(small.start(&error), qPrintable(error));
        std::vector<std::unique_ptr<VxHttpClient>> held;
        std::vector<std::unique_ptr<VxHttpClient>> refused;
        const DataState before = dataState(small);
        VxReply refusal;
        for (int i = 0; i < 40; ++i) {
            auto c = std::make_unique<VxHttpClient>(small.port());
            QVERIFY(c->open());
            const VxReply r = c->get("/DEdid?cmd=authorize&username=siteuser&password="
                + VxHttpClient::encode(sitePassword) + "&prog=Ost&protocol=2016.0.1&heartbeat=3");
            if (r.status == 200) {
                held.push_back(std::move(c));
            } else {
                refusal = r;
                refused.push_back(std::move(c));
            }
        }
        QCOMPARE(int(held.size()), 16);
        QCOMPARE(refusal.status, 403);
        QVERIFY2(refusal.reason.contains("signed in on 16 connections"), refusal.reason.constData());
        QCOMPARE(changes(before, dataState(small)), QString());
        auto monitor = session(small, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
        for (auto &c : held)
            QCOMPARE(c->get("/DEdid?cmd=setstudy&study=254").status, 200);
        QVERIFY(held.back()->signIn(QStringLiteral("siteuser"), sitePassword));
        QVERIFY(!refused.front()->signIn(QStringLiteral("siteuser"), sitePassword));
        held.front()->close();
        QTRY_VERIFY(refused.front()->signIn(QStringLiteral("siteuser"), sitePassword));
        QCOMPARE(refused.front()->get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    // Two threads opening raw connections as fast as they can, some 400
    // open at a time, hold up no signed-in client: its heartbeats are
    // answered throughout, and a new client signs in after.
    void aFloodOfConnectionsHoldsUpNoClient()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        std::atomic<bool> stop { false };
        const quint16 port = server.port();
        auto flood = [&stop, port] {
            std::deque<int> open;
            QElapsedTimer t;
            t.start();
            while (!stop && t.elapsed() < 10000) {
                open.push_back(rawConnection(port));
                if (open.size() > 200) {
                    ::close(open.front());
                    open.pop_front();
                }
            }
            for (int fd : open)
                ::close(fd);
        };
        std::thread first(flood);
        std::thread second(flood);
        QElapsedTimer t;
        t.start();
        int answered = 0;
        VxReply r;
        while (t.elapsed() < 2000) {
            r = monitor->get("/DEdid?cmd=heartbeat");
            if (r.status != 200)
                break;
            ++answered;
        }
        stop = true;
        first.join();
        second.join();
        QVERIFY2(r.status == 200, qPrintable(QString::number(answered)));
        auto late = session(server, QStringLiteral("siteuser"));
        QVERIFY(late);
    }
};
OST_TEST(VxServerConnections)

#include "tst_serverconnections.moc"
