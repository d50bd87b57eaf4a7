#include "OstTest.h"

#include "NetTestHelpers.h"

#include "model/Record.h"
#include "net/EdcRequest.h"
#include "net/NetPrompts.h"
#include "net/VXeventLoop.h"

#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace nettest;

// The connection against the stand-in server on a free loopback port.
class DBServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    QStringList logLines() { return requestLines(server); }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(trustServer());
    }

    void cleanup()
    {
        server.clearFaults();
        NetPrompts::setWaitDialogFactory(nullptr);
        VXeventLoop::setTimeDivisor(1);
    }

    void requestsOnTheWire()
    {
        DB db;
        Collector c;
        QVERIFY(server.clearLog());
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        // The set-up answers without a reply header.
        QCOMPARE(c.got.at(0).path, QStringLiteral("Connecting"));
        QCOMPARE(c.got.at(0).status, 200);
        QCOMPARE(c.got.at(0).contentType, QString());
        QCOMPARE(c.got.at(1).contentType, QStringLiteral("vessaro/authorization"));
        QVERIFY(!c.got.at(1).path.contains(monitorPassword));

        const QString odd = QStringLiteral("a&b=c+d%e#f g\u00e9");
        db.resetPassword(&c, odd, QStringLiteral("x@y.org"));
        db.changePassword(&c, QStringLiteral("nobody"), odd, 0);
        db.do_heartbeat();
        db.getSeqs(&c, 1001, 2);
        db.lock(&c, 1001, 1, 2);
        db.unlock(&c, 1001, 1, 2);
        db.lock(&c, 1001, 1);
        db.unlock(&c, 1001, 1);
        db.lock(&c, 1001);
        db.unlock(&c, 1001);
        db.getRecord(&c, 1001, 2, 1);
        db.getSequenceNumber(&c);
        db.getKeysForPatient(&c, 1001);
        db.changeKeys(&c, 9999, 1, 2, QStringLiteral("9998|1|2"), odd, true, true, {});
        db.runEditCheck(&c, QStringLiteral("check"), QString(), false);
        db.sendMail(&c, QStringLiteral("a@b.org"), QStringLiteral("c@d.org"), QStringLiteral("s"), QStringLiteral("t"));
        db.getMetaStatus(&c, QStringLiteral("1001"), {}, {}, QStringLiteral("qc"), {}, {}, {});
        db.attachSecondary(&c, QStringLiteral("2026/0001"), QStringLiteral("png"), 9999, 2, 1, QByteArray("x"), PageCopy());
        db.putRecord(&c, 9999, 2, 1, QString(), PageCopy());
        const int expected = 3 + 18;
        QVERIFY(c.waitFor(expected));
        QCOMPARE(int(c.got.size()), expected);

        const QString e = QStringLiteral("a%26b%3Dc%2Bd%25e%23f%20g%C3%A9");
        const QStringList want = {
            "GET /DEdid?cmd=authorize&username=monitor&password=***&prog=Ostrella&protocol=2016.0.1&heartbeat=3",
            "GET /DEdid?cmd=setstudy&study=254",
            "GET /DEdid?cmd=resetpass&username=" + e + "&email=x%40y.org",
            "GET /DEdid?cmd=chpass&username=nobody&password=***&validity=0",
            "GET /DEdid?cmd=heartbeat",
            "GET /DEdid?cmd=getseqs&id=1001&plate=2",
            "GET /DEdid?cmd=lock&id=1001&visit=1&plate=2",
            "GET /DEdid?cmd=unlock&id=1001&visit=1&plate=2",
            "GET /DEdid?cmd=lock&id=1001&visit=1",
            "GET /DEdid?cmd=unlock&id=1001&visit=1",
            "GET /DEdid?cmd=lock&id=1001",
            "GET /DEdid?cmd=unlock&id=1001",
            "GET /DEdid?cmd=getrecord&id=1001&visit=1&plate=2",
            "GET /DEdid?cmd=sequence",
            "GET /DEdid?cmd=reclist&id=1001",
            "POST /DEdid?cmd=changekeys&id=9999&visit=1&plate=2&reason=" + e + "&movemeta&becomesecondary",
            "GET /DEdid?cmd=run&type=ec&name=check&param=",
            "POST /DEdid?cmd=mail&send_to=a%40b.org&reply_to=c%40d.org",
            "POST /DEdid?cmd=metastatus",
            "POST /DEdid?cmd=attachsecondary&imageid=2026%2F0001&format=png&id=9999&visit=1&plate=2",
            "POST /DEdid?cmd=putrecord&id=9999&visit=1&plate=2",
        };
        QCOMPARE(logLines(), want);
        // The heartbeat's reply went nowhere; the others came back in order.
        QCOMPARE(c.got.at(5).path, QStringLiteral("/DEdid?cmd=getseqs&id=1001&plate=2"));
        QCOMPARE(c.got.at(5).contentType, QStringLiteral("vessaro/seqs"));
        QCOMPARE(c.got.at(6).contentType, QStringLiteral("vessaro/lock"));
        QCOMPARE(c.got.at(6).status, 200);
        QCOMPARE(c.got.at(12).contentType, QStringLiteral("vessaro/record"));
    }

    void serverChangedBeforeAnyAnswer()
    {
        DB db;
        Collector c;
        db.setServer(&c, QStringLiteral("localhost:1"));
        db.getSequenceNumber(&c);
        // The login window points the connection elsewhere: the first
        // server's requests are never answered.
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        QTest::qWait(100);
        QCOMPARE(int(c.got.size()), 3);
        QCOMPARE(c.got.at(0).path, QStringLiteral("Connecting"));
    }

    void eventsInOrderToTheirReceivers()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        Collector a, b;
        Collector::arrivals.clear();
        QList<QPair<const Collector *, quint16>> sent;
        sent << qMakePair(&a, db.getRecord(&a, 1001, 2, 1));
        sent << qMakePair(&b, db.getSequenceNumber(&b));
        sent << qMakePair(&a, db.getRecord(&a, 1001, 2, 9));
        sent << qMakePair(&b, db.lock(&b, 1002, 0, 1));
        sent << qMakePair(&a, db.getKeysForPatient(&a, 1001));
        sent << qMakePair(&b, db.unlock(&b, 1002, 0, 1));
        QVERIFY(a.waitFor(3));
        QVERIFY(b.waitFor(3));
        QCOMPARE(Collector::arrivals, sent);
        QCOMPARE(a.got.at(0).contentType, QStringLiteral("vessaro/record"));
        QCOMPARE(a.got.at(0).status, 200);
        QCOMPARE(a.got.at(1).status, 404);
        QCOMPARE(a.got.at(2).contentType, QStringLiteral("vessaro/recordlist"));
        QCOMPARE(b.got.at(0).contentType, QStringLiteral("vessaro/sequence"));
        QCOMPARE(b.got.at(1).status, 200);

        // A cancelled receiver hears nothing more, even of requests already
        // on the wire.
        Collector gone;
        db.getRecord(&gone, 1001, 2, 1);
        db.getSequenceNumber(&gone);
        const quint16 last = db.getSequenceNumber(&a);
        db.cancel_request(&gone);
        QVERIFY(a.waitFor(4));
        QCOMPARE(a.got.last().id, last);
        QVERIFY(gone.got.isEmpty());
    }

    // Each request is told gone once, when its last byte has gone to the
    // link and before its answer comes: a GET, and a POST whose body goes
    // to the link in many pieces.
    void eachRequestIsToldGoneOnceBeforeItsAnswer()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        QList<quint16> gone;
        QList<int> answeredWhenGone;
        // How much of the POST's body the link had acknowledged when it was
        // told gone, of how much.
        qint64 taken = 0, total = -1, takenWhenGone = -1;
        connect(&db, &DB::uploadProgress, &c, [&](quint16, qint64 sent, qint64 of) {
            taken = sent;
            total = of;
        });
        connect(&db, &DB::requestSent, &c, [&](quint16 id) {
            gone.append(id);
            answeredWhenGone.append(int(c.got.size()));
            takenWhenGone = taken;
        });
        const int before = int(c.got.size());
        const quint16 get = db.getRecord(&c, 1001, 2, 1);
        const QString text(600 * 1024, QLatin1Char('x'));
        const quint16 post
            = db.sendMail(&c, QStringLiteral("a@b.org"), QStringLiteral("c@d.org"), QStringLiteral("s"), text);
        QVERIFY(c.waitFor(before + 2));
        QCOMPARE(c.got.at(before).status, 200);
        QCOMPARE(c.got.at(before + 1).id, post);
        QCOMPARE(gone, (QList<quint16> { get, post }));
        QCOMPARE(answeredWhenGone, (QList<int> { before, before + 1 }));
        QVERIFY(total > 64 * 1024);
        // Gone from here is not yet taken by the link: the count tells only
        // what the link acknowledged, the whole of it by the answer.
        QVERIFY(takenWhenGone > 0 && takenWhenGone <= total);
        QCOMPARE(taken, total);
    }

    void lockHeldByAnotherUser()
    {
        DB first, second;
        Collector c1, c2;
        QVERIFY(signIn(first, c1, server, monitor, monitorPassword));
        QVERIFY(signIn(second, c2, server, monitor, monitorPassword));
        EdcRequest r1(&first), r2(&second);
        QVERIFY(r1.lock(1001, 1, 2));
        QVERIFY(!r2.lock(1001, 1, 2));
        QVERIFY(!r2.message.isEmpty());
        // A visit lock covers the page; the patient lock too.
        QVERIFY(!r2.lock(1001, 1));
        QVERIFY(!r2.lock(1001));
        Collector raw;
        second.lock(&raw, 1001, 1, 2);
        QVERIFY(raw.waitFor(1));
        QCOMPARE(raw.got.at(0).status, 409);
        QCOMPARE(raw.got.at(0).contentType, QStringLiteral("vessaro/lock"));
        QCOMPARE(raw.got.at(0).message, r2.message);
        QVERIFY(r1.unlock(1001, 1, 2));
        QVERIFY(r2.lock(1001, 1, 2));
        QVERIFY(r2.unlock(1001, 1, 2));
    }

    void wholeRecord()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        int level = -1;
        QVERIFY(r.getDbRecord(1001, 2, 1, level));
        QVERIFY(r.message.isEmpty());
        QCOMPARE(level, 1);
        QVERIFY(r.record);
        QCOMPARE(r.record->getPatientID(), 1001LL);
        QCOMPARE(r.record->getPlateNumber(), 2u);
        QCOMPARE(r.record->getVisitNumber(), 1u);
        QCOMPARE(r.record->getField(8), QStringLiteral("72.5"));
        QCOMPARE(r.record->getQcList().size(), 1);
        QCOMPARE(r.record->reasons.size(), 1);
        QString image;
        const QString info = r.getDbRecordInfo(nullptr, QString(), image);
        QVERIFY2(
            info.contains(QStringLiteral("<br><b>Status:</b>&nbsp;&nbsp;&nbsp;&nbsp; incomplete")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("<br><b>Reasons:</b> 1 pending")), qPrintable(info));

        // No such page: false, and the record held before is gone.
        QVERIFY(!r.getDbRecord(1001, 2, 9, level));
        QVERIFY(!r.record);
    }

    void blockingReads()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        // The weight query sits on field 8 and its reason on field 9.
        QVERIFY(r.isQcExist(1001, 2, 1, 8));
        QCOMPARE(r.qcMap.size(), 1);
        QCOMPARE(r.getQcAttrValues(14), QStringLiteral("3"));
        QVERIFY(r.getQcRecordString(false, 0).startsWith(QStringLiteral("1|1|")));
        QVERIFY(!r.isQcExist(1001, 2, 1, 9));
        QVERIFY(r.isRsnExist(1001, 2, 1, 9));
        QVERIFY(r.result.startsWith(QStringLiteral("3|1|")));
        QVERIFY(!r.isRsnExist(1001, 2, 1, 8));
        QVERIFY(r.isKeyExist(1001, 2, 1));
        QVERIFY(r.result.startsWith(QStringLiteral("2|1|")));
        QVERIFY(!r.isKeyExist(1001, 2, 7));
        QVERIFY(r.isKey2Exist(1001, 2, 1));
        QVERIFY(!r.isKey2Exist(1001, 77, 1));
        QVERIFY(r.reqSequence());
        QVERIFY(!r.sequence.isEmpty());
        const QString seqs = r.getSeqList(1001, 2);
        QVERIFY(!seqs.startsWith(QLatin1Char(',')) && !seqs.endsWith(QLatin1Char(',')));
    }

    // A failed read is no "nothing there": every read answers yes with the
    // server's message and nothing read, so no caller takes it for a free
    // place. Only 404 is "no record"; without a connection nothing is asked.
    void failuresAreFailures()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        const QString fire = QStringLiteral("Disk on fire");
        int level = -1;
        // A good read first: its lines must not outlive the failures.
        QVERIFY(r.isRsnExist(1001, 2, 1, 9));
        QVERIFY(!r.result.isEmpty());
        QVERIFY(r.getDbRecord(1001, 2, 1, level));
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, fire));
        QVERIFY(r.isQcExist(1001, 2, 1, 8));
        QCOMPARE(r.message, fire);
        QVERIFY(r.qcMap.isEmpty());
        QVERIFY(r.isRsnExist(1001, 2, 1, 9));
        QCOMPARE(r.message, fire);
        QVERIFY(r.result.isEmpty());
        QVERIFY(r.isKeyExist(1001, 2, 1));
        QCOMPARE(r.message, fire);
        QVERIFY(r.result.isEmpty());
        level = -1;
        QVERIFY(r.getDbRecord(1001, 2, 1, level));
        QCOMPARE(r.message, fire);
        QVERIFY(!r.record);
        QCOMPARE(level, -1);
        QVERIFY(server.faultStatus(QStringLiteral("reclist"), 500, fire));
        QVERIFY(r.isKey2Exist(1001, 2, 1));
        QCOMPARE(r.message, fire);
        QVERIFY(r.result.isEmpty());
        QVERIFY(server.clearFaults());

        // 404 is the only "no record".
        QVERIFY(!r.isKeyExist(1001, 2, 7));
        QVERIFY(!r.getDbRecord(1001, 2, 9, level));
        QVERIFY(!r.isKey2Exist(1001, 77, 1));
        QVERIFY(!r.isQcExist(1001, 2, 1, 9));
        QVERIFY(!r.isRsnExist(1001, 2, 1, 8));

        db.connected = false;
        // The server gave the session's locks back with its connection:
        // every unlock succeeds at once and tells nothing.
        r.message = fire;
        QVERIFY(r.unlock(1001, 1, 2));
        QVERIFY(r.message.isEmpty());
        r.message = fire;
        QVERIFY(r.unlock(1001, 1));
        QVERIFY(r.message.isEmpty());
        r.message = fire;
        QVERIFY(r.unlock(1001));
        QVERIFY(r.message.isEmpty());
        QVERIFY(!r.lock(1001));
        QCOMPARE(r.message, QStringLiteral("Not connected"));
        for (const auto &read : QList<std::function<bool()>> {
                 [&] { return r.isQcExist(1001, 2, 1, 8); },
                 [&] { return r.isRsnExist(1001, 2, 1, 9); },
                 [&] { return r.isKeyExist(1001, 2, 1); },
                 [&] { return r.isKey2Exist(1001, 2, 1); },
                 [&] { return r.getDbRecord(1001, 2, 1, level); },
             }) {
            QVERIFY(!read());
            QCOMPARE(r.message, QStringLiteral("Not connected"));
        }
    }

    // A connection lost while the read waits: a failure with a message and
    // no line left from the read before.
    void readCutOffIsAFailure()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        QVERIFY(r.isKeyExist(1001, 2, 1));
        QVERIFY(!r.result.isEmpty());
        QVERIFY(server.faultDrop(QStringLiteral("getrecord")));
        QVERIFY(r.isKeyExist(1001, 2, 1));
        QVERIFY(server.clearFaults());
        QCOMPARE(r.loop->lastStatus(), 602);
        QVERIFY(!r.message.isEmpty());
        QVERIFY(r.result.isEmpty());
    }

    // The loss told before the request's own reply, which then never comes
    // (a busy machine): the wait leaves the message as it was, and the cause
    // the runs give is the one the connection kept of its loss, not "Not
    // connected".
    void aLossToldBeforeTheReplyKeepsItsCause()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        QVERIFY(server.faultStall(QStringLiteral("getrecord"), 2000));
        const QString cause = QStringLiteral("The remote host closed the connection");
        QTimer::singleShot(50, &db, [&db, cause] {
            db.connected = false;
            db.lossCause = cause;
            emit db.disconnected();
        });
        int level = -1;
        r.getDbRecord(1001, 2, 1, level);
        server.clearFaults();
        QVERIFY(!r.record);
        QCOMPARE(r.lastStatus, 602);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(r.lostCause(), cause);
    }

    // The cause told of a loss: the words of the reply that ended with it
    // come first, the transport's only where that reply said none, and "Not
    // connected" where neither did.
    void aLossIsToldByTheReplysWordsBeforeTheTransports()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        QVERIFY(server.faultDrop(QStringLiteral("getrecord")));
        int level = -1;
        r.getDbRecord(1001, 2, 1, level);
        server.clearFaults();
        QVERIFY(!db.connected);
        const QString transport = db.lossCause;
        QVERIFY2(!transport.isEmpty(), "the transport gave no words for the connection it lost");
        const QString reply = QStringLiteral("The store is busy");
        QVERIFY(transport != reply);
        QCOMPARE(DB::causeOfLoss(&db, reply), reply);
        QCOMPARE(DB::causeOfLoss(&db), transport);
        r.message = reply;
        QCOMPARE(r.lostCause(), reply);
        r.message.clear();
        QCOMPARE(r.lostCause(), transport);
        db.lossCause.clear();
        QCOMPARE(DB::causeOfLoss(&db), QStringLiteral("Not connected"));
        QCOMPARE(DB::causeOfLoss(nullptr, reply), reply);
        QCOMPARE(DB::causeOfLoss(nullptr), QStringLiteral("Not connected"));
    }

    void hiddenPage()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, siteUser, siteUserPassword));
        EdcRequest r(&db);
        const QString refused = QStringLiteral("No permission on this page [1002,0,1].");
        int level = -1;
        QVERIFY(r.getDbRecord(1002, 1, 0, level));
        QCOMPARE(r.message, refused);
        QCOMPARE(level, 4);
        QVERIFY(r.isKeyExist(1002, 1, 0));
        QCOMPARE(r.message, refused);
        QVERIFY(r.isKey2Exist(1002, 1, 0));
        QCOMPARE(r.message, refused);
        QVERIFY(r.isKeyExist(1001, 1, 0));
        QVERIFY(r.message.isEmpty());
    }

    void lockWithoutAnswerIsReleased()
    {
        DB first, second;
        Collector c1, c2;
        QVERIFY(signIn(first, c1, server, monitor, monitorPassword));
        QVERIFY(signIn(second, c2, server, monitor, monitorPassword));
        EdcRequest r1(&first), r2(&second);
        QVERIFY(server.faultStall(QStringLiteral("lock"), 300));
        // The wait gives up before the server has answered.
        QTimer::singleShot(50, r1.loop, [&r1] { r1.loop->slotQuit(0); });
        QVERIFY(!r1.lock(1003, 1, 1));
        server.clearFaults();
        // The lock the server took meanwhile is given back at once.
        QVERIFY(QTest::qWaitFor([&] { return r2.lock(1003, 1, 1); }, OST_WAIT_MS));
        QVERIFY(r2.unlock(1003, 1, 1));
    }

    void droppedConnectionEndsEveryWait()
    {
        DB db, other;
        Collector c, co;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        QVERIFY(signIn(other, co, server, monitor, monitorPassword));
        QSignalSpy lost(&db, &DB::disconnected);
        QVERIFY(server.faultDrop(QStringLiteral("getseqs")));

        // Two waits, the second nested in the first, each for its own reply.
        EdcRequest outer(&db), inner(&db);
        int innerStatus = 0;
        QString innerMessage = QStringLiteral("unset");
        Collector late;
        QTimer::singleShot(0, this, [&] {
            db.getRecord(&late, 1001, 2, 1);
            inner.isKeyExist(1001, 2, 1);
            innerStatus = inner.loop->lastStatus();
            innerMessage = inner.message;
        });
        const QString seqs = outer.getSeqList(1001, 2);
        QCOMPARE(outer.loop->lastStatus(), 602);
        QCOMPARE(innerStatus, 602);
        // No reply came to the inner wait: the lost connection is told by the
        // connection, and the wait leaves the message as it was.
        QVERIFY2(innerMessage.isEmpty(), qPrintable(innerMessage));
        QVERIFY(seqs.isEmpty());
        QCOMPARE(lost.count(), 1);
        QVERIFY(!db.connected);
        QTest::qWait(200);
        QVERIFY(late.got.isEmpty());
        // Waiting again on the lost connection ends at once.
        QVERIFY(!outer.lock(1001));

        // The other connection goes on.
        server.clearFaults();
        other.getSequenceNumber(&co);
        QVERIFY(co.waitFor(4));
        QCOMPARE(co.got.last().status, 200);
    }

    void heartbeatAfterIdle()
    {
        DB quiet;
        Collector cq;
        quiet.setServer(&cq, serverName(server));
        QVERIFY(cq.waitFor(1));
        DB db;
        Collector c;
        db.setServer(&c, serverName(server));
        db.login(&c, monitor, monitorPassword, QStringLiteral("Ostrella"), 3, QStringLiteral("2016.0.1"));
        // Shortened from 45 s before the sign-in reply restarts the timer.
        db.heartbeatInterval = 150;
        QVERIFY(c.waitFor(2));
        QVERIFY(server.clearLog());
        QTest::qWait(1000);
        const QStringList log = logLines();
        // Several beats from the signed-in connection, none from the other.
        QVERIFY2(log.count(QStringLiteral("GET /DEdid?cmd=heartbeat")) >= 2, qPrintable(log.join(',')));
        QCOMPARE(log.count(), log.count(QStringLiteral("GET /DEdid?cmd=heartbeat")));
        QCOMPARE(int(c.got.size()), 2);
        QVERIFY(!quiet.heartbeat.isActive());
    }

    void waitDialogWhileTheServerIsSlow()
    {
        struct Dialog : VXwaitDialog
        {
            QStringList *shown;
            bool open = false;
            QString text;
            explicit Dialog(QStringList *s)
                : shown(s)
            { }
            void setMesg(const QString &, const QString &m, const QString &, bool) override
            {
                text = m;
                if (open)
                    *shown << m;
            }
            void setButtonLabel(const QString &, const QString &) override { }
            void setDefaultButton(int) override { }
            bool isVisible() const override { return open; }
            void exec() override
            {
                open = true;
                *shown << text;
                QEventLoop l;
                connect(this, &VXwaitDialog::rejected, &l, &QEventLoop::quit);
                l.exec();
            }
            void close() override
            {
                if (!open)
                    return;
                open = false;
                emit rejected();
            }
        };
        QStringList shown;
        NetPrompts::setWaitDialogFactory([&shown] { return new Dialog(&shown); });
        VXeventLoop::setTimeDivisor(100);
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        EdcRequest r(&db);
        QVERIFY(server.faultStall(QStringLiteral("sequence"), 1000));
        QVERIFY(r.reqSequence());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(
            shown.first(), QStringLiteral("Waiting for server to complete.<br>Elapsed time: 1 minutes 0 seconds..."));
        if (shown.size() > 1)
            QCOMPARE(
                shown.at(1), QStringLiteral("Waiting for server to complete.<br>Elapsed time: 1 minutes 5 seconds..."));
        QVERIFY(!r.loop->waitDialog()->isVisible());
    }
};

OST_TEST(DBServerTest)
#include "tst_dbserver.moc"
