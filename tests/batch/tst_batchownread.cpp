// The unattended batch run over vxserver writes each page from its own read
// of it, made under the page's lock the run took: at the first run and
// again at the next, after the connection ended and was set up again, and
// where another session changed the page between the runs, each write goes
// after that one read and no other, and what the other session stored
// stands beside what the run filled in. Where the connection ends while the
// run holds the page, the write goes only after the page is read anew.

#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "PatientLockTaker.h"
#include "UploadBehindLock.h"
#include "VxServerProcess.h"

#include "batch/BatchList.h"
#include "batch/DEdavor.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

namespace {

const QByteArray aeHeadache = "id=1001&visit=1&plate=3";

// The adverse event with no start date, for the batch to fill from the
// visit date; under the term given.
QByteArray withoutStartDate(const QByteArray &term)
{
    return "d|1|1|0000/0000000|254|3|1|1001|" + term + "|1||0|14:15|GLU|1|*|*|\r\n";
}

// The log's getrecord requests of the page between its lock and each
// putrecord of it: one count per putrecord.
QList<int> readsBeforeEachWrite(const QByteArray &log, const QByteArray &keys)
{
    QList<int> out;
    int reads = -1;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains(QByteArray("cmd=lock&" + keys)))
            reads = 0;
        else if (line.contains(QByteArray("cmd=getrecord&" + keys)) && reads >= 0)
            ++reads;
        else if (line.contains(QByteArray("cmd=putrecord&" + keys)))
            out << reads;
    }
    return out;
}

} // namespace

class BatchOwnReadTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    enum Between { NothingElse, ConnectionEnded, ChangedByAnotherSession };

    // Another session holds the page a document is sent for, so that the
    // server refuses the document before reading it and the connection
    // ends: null where it could not take the page.
    std::unique_ptr<ost::VxHttpClient> holdTheUploadsPage()
    {
        auto holder = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        if (!holder || holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=3").status != 200)
            return nullptr;
        return holder;
    }

    // A document sent on the run's connection, as a window of the client
    // sends one, for the page holdTheUploadsPage() holds.
    void sendTheRefusedUpload(QObject *receiver)
    {
        session->study->getDB()->attachSecondary(receiver, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1002,
            3, 1, QByteArray(64 << 20, 'x'), PageCopy());
    }

    // The connection ends as a refused upload ends it (to a page another
    // session holds) and is set up again: true once the session set up
    // again has chosen the study anew.
    bool loseTheConnection()
    {
        DB *db = session->study->getDB();
        const auto holder = holdTheUploadsPage();
        if (!holder || !server.clearLog())
            return false;
        QObject attach;
        sendTheRefusedUpload(&attach);
        const bool back = QTest::qWaitFor(
            [&] { return server.requestLog().contains("setstudy") && db->connected && !db->lostConnection; },
            OST_WAIT_MS);
        if (!back)
            qWarning("the session was not set up again");
        return back;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QString failed = batchtest::startRunner(server.port(), session, runner);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString unread = batchtest::readNightlyControl(list, *session->study, dir);
        QVERIFY2(unread.isEmpty(), qPrintable(unread));
    }

    void cleanup() { server.clearFaults(); }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    void eachRunWritesFromItsOwnRead_data()
    {
        QTest::addColumn<int>("between");
        QTest::newRow("nothing else") << int(NothingElse);
        QTest::newRow("the connection ended and was set up again") << int(ConnectionEnded);
        QTest::newRow("another session changed the page") << int(ChangedByAnotherSession);
    }

    // The demo's adverse-event batch fills the headache's start date; the
    // start date is emptied again between the runs by another session.
    void eachRunWritesFromItsOwnRead()
    {
        QFETCH(int, between);
        QVERIFY(batchtest::storePage(server.port(), aeHeadache, withoutStartDate("Headache")));
        QByteArray log;
        for (int run = 1; run <= 2; ++run) {
            QVERIFY(server.clearLog());
            QCOMPARE(batchtest::runLogged(*runner, list, *session->study, QStringLiteral("ae_defaults"), &log), 2);
            const QByteArray page = server.storedPage(aeHeadache);
            const QByteArray term = run == 2 && between == ChangedByAnotherSession ? "Migraine" : "Headache";
            QVERIFY2(page.contains(QByteArray("|" + term + "|1|05/11/2026|0|")), page.constData());
            const QByteArray requests = server.requestLog();
            QCOMPARE(readsBeforeEachWrite(requests, aeHeadache), QList<int> { 1 });
            QVERIFY(batchtest::lockable(server.port(), aeHeadache));
            if (run == 2)
                break;
            if (between == ConnectionEnded)
                QVERIFY(loseTheConnection());
            QVERIFY(batchtest::storePage(server.port(), aeHeadache,
                withoutStartDate(between == ChangedByAnotherSession ? "Migraine" : "Headache")));
        }
    }

    // The connection ends while the run holds the headache's page, between
    // its read of the page and its write: a document sent on the same
    // connection (as a window of the client sends one while the run waits)
    // is refused. Where the session set up again takes the page's lock back
    // with nothing changed, the run's write goes from its own read, once the
    // page is read anew, and is stored at its first try. Where another
    // session took the patient while the lock was free and changed the page,
    // the write is refused, the run's log gives the cause, and the store
    // holds that session's page byte for byte.
    void aLossWhileThePageIsInHandIsMetByAReadAnew_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("taken back, nothing changed") << false;
        QTest::newRow("another session changed the page meanwhile") << true;
    }
    void aLossWhileThePageIsInHandIsMetByAReadAnew()
    {
        QFETCH(bool, changed);
        QVERIFY(batchtest::storePage(server.port(), aeHeadache, withoutStartDate("Headache")));
        const auto holder = holdTheUploadsPage();
        QVERIFY(holder);
        const QByteArray theirs = withoutStartDate("Migraine");

        // The run's read of the page is held at the server while the other
        // session signs in and comes to ask for the patient; the document
        // goes behind the read, so the connection ends once the read is
        // answered.
        QVERIFY(server.faultStall(QStringLiteral("getrecord"), changed ? 5000 : 1000));
        QVERIFY(server.clearLog());
        std::unique_ptr<ost::PatientLockTaker> taker;
        QObject attach;
        int step = 0;
        bool stored = false;
        QByteArray held;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (step == 0 && server.requestLog().contains(QByteArray("cmd=getrecord&" + aeHeadache))) {
                step = 1;
                server.clearFaults();
                if (changed)
                    taker = std::make_unique<ost::PatientLockTaker>(server.port(), "1001");
            } else if (step == 1 && (!taker || taker->asking())) {
                step = 2;
                sendTheRefusedUpload(&attach);
            } else if (step == 2 && taker && taker->state() == 1) {
                step = 3;
                stored = taker->storedAndReleased(aeHeadache, theirs);
                held = server.storedPage(aeHeadache);
            }
        });
        poll.start();
        QByteArray log;
        const int processed = batchtest::runLogged(*runner, list, *session->study, QStringLiteral("ae_defaults"), &log);
        poll.stop();
        server.clearFaults();
        const QByteArray requests = server.requestLog();
        QVERIFY2(step == (changed ? 3 : 2), requests.constData());
        QVERIFY2(requests.contains("cmd=setstudy"), requests.constData());
        const QByteArray page = server.storedPage(aeHeadache);
        if (changed) {
            QVERIFY(stored && held.contains("|Migraine|"));
            // The other session's save alone.
            QVERIFY2(requests.count(QByteArray("cmd=putrecord&" + aeHeadache)) == 1, requests.constData());
            QCOMPARE(page, held);
            QVERIFY2(log.contains("another session changed it") && !log.contains("Check if Vessaro server is running"),
                log.constData());
            return;
        }
        QCOMPARE(processed, 2);
        QVERIFY2(page.contains("|Headache|1|05/11/2026|0|"), page.constData());
        // One read under the lock taken back: the read anew.
        QCOMPARE(readsBeforeEachWrite(requests, aeHeadache), QList<int> { 1 });
        QVERIFY(batchtest::lockable(server.port(), aeHeadache));
    }

    // The run's read of the page is queued while the run holds the page's
    // lock, behind a document the server refuses: the connection ends with
    // the read still waiting, and the session set up again takes the lock
    // back (a new hold) before the read goes. The read was asked under the
    // hold that ended, however late its reply comes (another part's read
    // queued meanwhile moves the session's clock on): the write reads the
    // page anew first, and stores.
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        QVERIFY(batchtest::storePage(server.port(), aeHeadache, withoutStartDate("Headache")));
        const auto holder = holdTheUploadsPage();
        QVERIFY(holder);
        UploadBehindLock upload(server, session->study->getDB(), aeHeadache, 1002, 1, 3);
        QVERIFY(upload.arm());
        QByteArray log;
        const int processed = batchtest::runLogged(*runner, list, *session->study, QStringLiteral("ae_defaults"), &log);
        const QByteArray requests = server.requestLog();
        QVERIFY2(upload.tookTheLockBack(), requests.constData());
        QCOMPARE(processed, 2);
        const QByteArray page = server.storedPage(aeHeadache);
        QVERIFY2(page.contains("|Headache|1|05/11/2026|0|"), page.constData());
        // The run's own read and the read anew, both after the take-back.
        const QByteArray resumed = requests.mid(requests.indexOf("cmd=setstudy"));
        QVERIFY2(readsBeforeEachWrite(resumed, aeHeadache) == QList<int> { 2 }, requests.constData());
        QVERIFY(batchtest::lockable(server.port(), aeHeadache));
    }
};
OST_TEST(BatchOwnReadTest)

#include "tst_batchownread.moc"
