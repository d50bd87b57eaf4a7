#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using batchtest::lockable;

const QByteArray aeHeadache = "id=1001&visit=1&plate=3";
const QByteArray aeNausea = "id=3001&visit=1&plate=3";

} // namespace

// The demo's adverse-event batch run over vxserver: the start dates filled
// and stored, the warnings logged, every lock given back, and the records
// held elsewhere, missing or left by a cancel.
class BatchRunTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    int run(QByteArray *log, const QString &name = QStringLiteral("ae_defaults"))
    {
        return batchtest::runLogged(*runner, list, *session->study, name, log);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // The headache has no start date yet: the batch fills it from the
        // visit date of the same visit.
        QVERIFY(batchtest::storePage(
            server.port(), aeHeadache, "d|1|1|0000/0000000|254|3|1|1001|Headache|1||0|14:15|GLU|1|*|*|\r\n"));

        const QString failed = batchtest::startRunner(server.port(), session, runner);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString unread = batchtest::readNightlyControl(list, *session->study, dir);
        QVERIFY2(unread.isEmpty(), qPrintable(unread));
    }

    void cleanup() { server.clearFaults(); }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    void aeBatchStoresTheStartDate()
    {
        QByteArray log;
        QCOMPARE(run(&log), 2);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|0|"), server.storedPage(aeHeadache));
        QVERIFY2(log.contains("05/11/2026"), log);
        QVERIFY(lockable(server.port(), aeHeadache));
        QVERIFY(lockable(server.port(), aeNausea));
        QVERIFY(runner->getBatchKeyList()->isEmpty());
        // The changed record is offered as a task key.
        QVERIFY(!runner->getTaskKeyList()->isEmpty());
        // A second run finds nothing to change: both processed, nothing new.
        QCOMPARE(run(&log), 2);
    }

    void heldElsewhereIsLoggedAndSkipped()
    {
        auto holder = ost::studySession(server.port());
        QVERIFY(holder);
        // Once the last run's unlocks went out.
        QVERIFY(QTest::qWaitFor([&] { return holder->get("/DEdid?cmd=lock&" + aeNausea).status == 200; }, OST_WAIT_MS));
        QByteArray log;
        QCOMPARE(run(&log), 1);
        QVERIFY2(log.contains("This record is locked by another user."), log);
        QCOMPARE(holder->get("/DEdid?cmd=unlock&" + aeNausea).status, 200);
        QVERIFY(lockable(server.port(), aeHeadache));
    }

    void missingRecordsAreLogged()
    {
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 404, QStringLiteral("No such record")));
        QByteArray log;
        QCOMPARE(run(&log), 0);
        QCOMPARE(log.count("This record does not exist or no permission."), 2);
        server.clearFaults();
        QVERIFY(lockable(server.port(), aeHeadache));
        QVERIFY(lockable(server.port(), aeNausea));
    }

    void cancelStopsBeforeTheNextRecord()
    {
        QMetaObject::Connection c
            = connect(runner.get(), &DEdavor::BatchProgress, runner.get(), &DEdavor::slotBatchCanceled);
        QByteArray log;
        QCOMPARE(run(&log), 1);
        disconnect(c);
        QCOMPARE(log.count("terminated by user action"), 1);
        QVERIFY(lockable(server.port(), aeHeadache));
        QVERIFY(lockable(server.port(), aeNausea));
    }

    // Records that match but carry none of the batch's checks: an empty run.
    void noMatchIsAnEmptyRun()
    {
        Batch *b = list.getBatch(QStringLiteral("ae_defaults"));
        QVERIFY(b && b->criteria);
        const QString plates = b->criteria->plates;
        b->criteria->plates = QStringLiteral("2");
        QSignalSpy counts(runner.get(), &DEdavor::BatchKeyCount);
        QByteArray log;
        QCOMPARE(run(&log), 0);
        b->criteria->plates = plates;
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), 0);
        // The log is still written, with its summary.
        QVERIFY(!log.isEmpty());
    }

    // A server that finds no record (404) fails the key request with its
    // message; the log still gets its summary and end.
    void noRecordOnTheServerIsAFailure()
    {
        Batch *b = list.getBatch(QStringLiteral("ae_defaults"));
        QVERIFY(b && b->criteria);
        const QString plates = b->criteria->plates;
        b->criteria->plates = QStringLiteral("77");
        QSignalSpy counts(runner.get(), &DEdavor::BatchKeyCount);
        QByteArray log;
        QCOMPARE(run(&log), -1);
        b->criteria->plates = plates;
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), -1);
        // The server's own text, in the runner's sentence.
        QCOMPARE(
            runner->getErrMesg(), QStringLiteral("Unable to retrieve records: No records match the search criteria.."));
        QVERIFY(runner->getBatchKeyList()->isEmpty());
        QVERIFY2(log.contains("</BATCHLOG>"), log);
    }

    void vitalsBatchLogsItsQueries()
    {
        // A systolic pressure out of range: the check adds a query, which
        // the batch logs; applying nothing, it writes nothing.
        const QByteArray vitals = "id=1001&visit=1&plate=2";
        QVERIFY(batchtest::storePage(server.port(), vitals, batchtest::highPressureLine));
        Batch *b = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(b && b->criteria);
        // Held to the vital signs plate, so the run is short.
        b->criteria->useCriteria = true;
        b->criteria->plates = QStringLiteral("2");
        QByteArray log;
        QVERIFY(run(&log, QStringLiteral("vitals")) >= 1);
        QVERIFY2(log.contains("The systolic pressure lies outside 60-250 mmHg"), log);
        // Logged as not done: the server never got it.
        QVERIFY2(log.contains("pr=\"30\" u=\"1\" f=\"1\" st=\"1\" c=\"0\""), log);
        QVERIFY(!server.storedPage(vitals).contains("The systolic pressure"));
        QVERIFY(lockable(server.port(), vitals));
    }

    void vitalsBatchWritesItsQueries()
    {
        // Applying queries, the check's query is saved with the page, at the
        // page's own level; a second run finds it there and adds no other.
        const QByteArray vitals = "id=1001&visit=1&plate=2";
        Batch *b = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(b && b->action && b->criteria);
        b->criteria->useCriteria = true;
        b->criteria->plates = QStringLiteral("2");
        b->action->apply = new BatchActionApply;
        b->action->apply->which = 4;
        QByteArray log;
        QVERIFY(run(&log, QStringLiteral("vitals")) >= 1);
        const QByteArray page = server.storedPage(vitals);
        QVERIFY2(page.count("The systolic pressure lies outside 60-250 mmHg") == 1, page);
        QVERIFY2(page.contains("q|1|1|0000/0000000|254|2|1|1001|7|1||||Systolic blood pressure|300|30|1|"
                               "The systolic pressure lies outside 60-250 mmHg||"),
            page);
        QVERIFY(run(&log, QStringLiteral("vitals")) >= 1);
        QCOMPARE(server.storedPage(vitals).count("The systolic pressure lies outside 60-250 mmHg"), 1);
        delete b->action->apply;
        b->action->apply = nullptr;
        QVERIFY(lockable(server.port(), vitals));
    }

    // 1005's adverse event has no start date, and the batch's check reads
    // the visit date of 1005/1/2, whose getrecord is answered with
    // 1002/1/2's line dated 02/02/2002: the check finds no visit date, the
    // store keeps the event without the other page's date, and the run log
    // names the page and why. Answered with its own line, the next run
    // fills the date from 1005's visit.
    void aLineOfAnotherPageLendsTheCheckNothing()
    {
        const QByteArray vitals = "id=1005&visit=1&plate=2";
        const QByteArray ae = "id=1005&visit=1&plate=3";
        QVERIFY(batchtest::storePage(
            server.port(), vitals, "d|2|1|0000/0000000|254|2|1|1005|05/11/2026|72.5|128|35|0|2|*|*|\r\n"));
        QVERIFY(batchtest::storePage(
            server.port(), ae, "d|1|1|0000/0000000|254|3|1|1005|Headache|1||0|14:15|GLU|1|*|*|\r\n"));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            "d|2|1|0000/0000000|254|2|1|1002|02/02/2002|070.0|120|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n",
            QStringLiteral("id=1005;visit=1;plate=2")));
        QByteArray log;
        run(&log);
        server.clearFaults();
        QByteArray page = server.storedPage(ae);
        QVERIFY2(page.contains("|1005|Headache|1||0|") && !page.contains("02/02/2002"), page.constData());
        QVERIFY2(!log.contains("02/02/2002"), log.constData());
        QVERIFY2(log.contains("Record [1005,1,2] was not read: the server sent a record line of page [1002,1,2] for "
                              "page [1005,1,2]."),
            log.constData());
        QVERIFY(lockable(server.port(), ae));

        run(&log);
        page = server.storedPage(ae);
        QVERIFY2(page.contains("|1005|Headache|1|05/11/2026|0|"), page.constData());
    }
};

OST_TEST(BatchRunTest)
#include "tst_batchrun.moc"
