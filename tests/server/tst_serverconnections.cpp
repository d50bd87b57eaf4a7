#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerProcess.h"

#include <QElapsedTimer>
#include <QThread>

using ost::VxReply;
using ost::VxServerProcess;

// What one connection may hold of the server, and for how long: a body is
// read at the pace of a slow link but not of one that never ends.
class VxServerConnections : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }

    void cleanup() { QVERIFY(setLimits(server, "request=30000&bodywindow=60000&bodyrate=8192")); }

    // An attach sent at the pace of a slow link is read whole, however long
    // it takes; one that stalls for the request limit, or trickles below
    // the floor over a window, is answered 408 and stores nothing. The
    // limits are the defaults' shape, shortened: a 1 s request limit and a
    // 2 s window at 8 KiB/s.
    void bodiesAreHeldToAPaceNotATime_data()
    {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("stallAfter");
        QTest::addColumn<int>("status");
        // 400 KiB at 100 KiB/s: four seconds, twice the window and more than
        // the request limit and a second a MiB.
        QTest::newRow("slow link") << QByteArray("request=1000&bodywindow=2000") << QByteArray("2612%2F0097001")
                                   << 400 * 1024 << 10 * 1024 << 100 << -1 << 200;
        QTest::newRow("trickle") << QByteArray("request=1000&bodywindow=2000") << QByteArray("2612%2F0097002") << 4096
                                 << 1 << 250 << -1 << 408;
        QTest::newRow("stalled") << QByteArray("request=1000&bodywindow=60000") << QByteArray("2612%2F0097003") << 4096
                                 << 64 << 100 << 64 << 408;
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
        QVERIFY(setLimits(server, limits));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const DataState before = dataState(server);
        QByteArray body(size, '\0');
        for (int i = 0; i < size; ++i)
            body[i] = char('a' + i % 26);
        const QByteArray target = "/DEdid?cmd=attachsecondary&imageid=" + image + "&format=pdf&id=1001&visit=1&plate=2";
        monitor->sendRaw("POST " + target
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
            QTRY_VERIFY(!monitor->isOpen());
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
            return;
        }
        QCOMPARE(sent, size);
        QCOMPARE(monitor->get("/DEdid?cmd=getimage&imageid=" + image).body, body);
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
        site->sendRaw(requests);
        // The server has done what it will once its memory stands still for
        // a second. The test waits without an event loop: the client's
        // socket must take nothing off the wire meanwhile.
        QElapsedTimer t;
        t.start();
        qint64 last = -1;
        QElapsedTimer still;
        still.start();
        while (t.elapsed() < 30000 && still.elapsed() < 1000) {
            QThread::msleep(100);
            const qint64 now = peakKiB(pid, "VmRSS:");
            if (qAbs(now - last) > 256) {
                last = now;
                still.restart();
            }
        }
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
        const qint64 grownKiB = peakKiB(pid) - startKiB;
        QVERIFY2(grownKiB < 48 * 1024, qPrintable(QString::number(grownKiB)));
        for (int i = 0; i < count; ++i) {
            const VxReply r = site->read(10000);
            QVERIFY2(r.received && r.status == 200 && r.body == setup.body, qPrintable(QString::number(i)));
        }
        QCOMPARE(site->get("/DEdid?cmd=heartbeat").status, 200);
    }
};
OST_TEST(VxServerConnections)

#include "tst_serverconnections.moc"
