#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using batchtest::lockable;
using batchtest::readFile;
using batchtest::writeFile;

// Three pages in key order: the vital signs of 1001, then the adverse
// events of 1001 and 3001. Nothing is applied; the log keeps every record.
const QByteArray control
    = "<?xml version=\"1.0\"?>\n"
      "<BATCHLIST version=\"1.0\">\n"
      " <BATCH name=\"pages\">\n"
      "  <ACTION>\n"
      "   <LOG which=\"data msg qc\" when=\"all\" file=\"pages.xml\" share=\"no\" mode=\"write\" "
      "history=\"no\"/>\n"
      "  </ACTION>\n"
      "  <CRITERIA sort=\"id;plate\">\n"
      "   <PLATE include=\"2,3\"/>\n"
      "   <EDIT>check_sysbp</EDIT>\n"
      "   <EDIT>default_ae_start</EDIT>\n"
      "  </CRITERIA>\n"
      " </BATCH>\n"
      " <BATCH name=\"applied\">\n"
      "  <ACTION>\n"
      "   <APPLY which=\"data\" when=\"changes\" level=\"1\"/>\n"
      "   <LOG which=\"data msg qc\" when=\"all\" file=\"applied.xml\" share=\"no\" mode=\"write\" "
      "history=\"no\"/>\n"
      "  </ACTION>\n"
      "  <CRITERIA sort=\"id\">\n"
      "   <PLATE include=\"3\"/>\n"
      "   <EDIT>default_ae_start</EDIT>\n"
      "  </CRITERIA>\n"
      " </BATCH>\n"
      " <BATCH name=\"bydrf\">\n"
      "  <ACTION>\n"
      "   <LOG which=\"data msg qc\" when=\"all\" file=\"bydrf.xml\" share=\"no\" mode=\"write\" "
      "history=\"no\"/>\n"
      "  </ACTION>\n"
      "  <CRITERIA>\n"
      "   <IDRF file=\"keys.drf\"/>\n"
      "   <EDIT>default_ae_start</EDIT>\n"
      "  </CRITERIA>\n"
      " </BATCH>\n"
      "</BATCHLIST>\n";

const QByteArray vitals1001 = "id=1001&visit=1&plate=2";
const QByteArray ae1001 = "id=1001&visit=1&plate=3";
const QByteArray ae3001 = "id=3001&visit=1&plate=3";

} // namespace

// Batch runs over vxserver that end early or never start: a connection
// lost in the middle of a run, and input retrieval files that name no
// record. Each closes its log, and no lock is left behind.
class BatchRunStopsTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    bool keysAsked() { return server.requestLog().contains("taskbyfields"); }

    int run(const QString &name, QByteArray *log)
    {
        Batch *b = list.getBatch(name);
        if (!b)
            return -9;
        BatchLog bl;
        bl.setQcProbMap(&session->study->qcProbMap);
        // A run that never ends fails here rather than hanging the suite.
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, runner.get(), [&] {
            stuck = true;
            runner->slotQuit(-99);
        });
        watchdog.start(60000);
        const int n = runner->runBatch(b, &list, &bl, false);
        watchdog.stop();
        *log = readFile(dir.filePath(name + QStringLiteral(".xml")));
        return stuck ? -99 : n;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QString ctl = dir.filePath(QStringLiteral("stops.ctl"));
        QVERIFY(writeFile(ctl, control));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("keys.drf")), "1001|1|3\n"));
        // The monitor signs off level 1.
        list.setWriteLevels({ 0, 1 });
        QVERIFY2(list.read(ctl, {}, dir.path(), false), qPrintable(list.errorText));
    }

    // Each test on a session of its own: a lost connection stays lost.
    void init()
    {
        runner.reset();
        session = std::make_unique<DemoSession>();
        QVERIFY(session->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        Study *study = session->study.get();
        buildECschema(study);
        QCOMPARE(compile_edcec(study->editChecks, nullptr), 0);
        EDC::setBatchEditMode(true);
        runner = std::make_unique<DEdavor>(false);
        QVERIFY2(runner->fromStudy(study), qPrintable(runner->getErrMesg()));
    }

    void cleanup()
    {
        server.clearFaults();
        runner.reset();
        session.reset();
        EDC::setBatchEditMode(false);
    }

    void lostConnectionEndsTheRun_data()
    {
        QTest::addColumn<QString>("command");

        // The link is gone before the second record is locked, or the
        // server closes it on the second record's lock or read: the run
        // stops at that record.
        QTest::newRow("gone before the lock") << QString();
        QTest::newRow("dropped by the lock") << QStringLiteral("lock");
        QTest::newRow("dropped by the read") << QStringLiteral("getrecord");
    }

    void lostConnectionEndsTheRun()
    {
        QFETCH(QString, command);
        QByteArray log;
        QCOMPARE(run(QStringLiteral("pages"), &log), 3);
        QVERIFY2(log.contains("<K i=\"3001\""), log);
        QVERIFY(!runner->runStopped());

        int progress = 0;
        connect(runner.get(), &DEdavor::BatchProgress, runner.get(), [&] {
            if (++progress != 2)
                return;
            if (command.isEmpty())
                session->db->connected = false;
            else
                server.faultDrop(command);
        });
        QCOMPARE(run(QStringLiteral("pages"), &log), 1);
        QCOMPARE(progress, 2);
        QVERIFY(runner->runStopped());
        QVERIFY2(runner->getErrMesg().startsWith(QLatin1String("Batch process was stopped at record [1001, 1, 3]: ")),
            qPrintable(runner->getErrMesg()));
        // The run ends at the first record found not connected; no record
        // after it is taken up or logged, and the log is closed.
        QCOMPARE(log.count("batch process was stopped"), 1);
        const QByteArray secondEntry = "<K i=\"1001\" v=\"1\" p=\"3\"/>\n  <M fr=\"1\" sv=\"e\" t=\"s\"><![CDATA["
                                       "Error: batch process was stopped at this record: ";
        QVERIFY2(log.contains(secondEntry), log);
        QVERIFY2(!log.contains("<K i=\"3001\""), log);
        QVERIFY2(log.contains("</BATCHLOG>"), log);
        QVERIFY(runner->getBatchKeyList()->isEmpty());
        server.clearFaults();
        // The run's lock goes with its handle, whatever the connection: no
        // run tells of a lock it kept.
        QVERIFY2(!log.contains("could not be given back"), log);
        QVERIFY(lockable(server.port(), vitals1001));
        QVERIFY(lockable(server.port(), ae1001));
        QVERIFY(lockable(server.port(), ae3001));
    }

    void lostConnectionInASave()
    {
        // The headache's start date is empty, so the run saves that page
        // first; the server closes the link on the save. The run ends after
        // that record: the next one is neither taken up nor logged.
        auto c = ost::studySession(server.port());
        QVERIFY(c);
        QCOMPARE(c->get("/DEdid?cmd=lock&" + ae1001).status, 200);
        QCOMPARE(c->post("/DEdid?cmd=putrecord&" + ae1001,
                      "d|1|1|0000/0000000|254|3|1|1001|Headache|1||0|14:15|GLU|1|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(c->get("/DEdid?cmd=unlock&" + ae1001).status, 200);
        QVERIFY(server.faultDrop(QStringLiteral("putrecord")));
        int progress = 0;
        connect(runner.get(), &DEdavor::BatchProgress, runner.get(), [&] { ++progress; });
        QByteArray log;
        QCOMPARE(run(QStringLiteral("applied"), &log), 0);
        QCOMPARE(progress, 1);
        QVERIFY2(log.contains("<K i=\"1001\" v=\"1\" p=\"3\"/>"), log);
        QVERIFY2(!log.contains("<K i=\"3001\""), log);
        QVERIFY2(log.contains("</BATCHLOG>"), log);
        server.clearFaults();
        QVERIFY(!server.storedPage(ae1001).contains("|Headache|1|05/11/2026|"));
        QVERIFY(lockable(server.port(), ae1001));
        QVERIFY(lockable(server.port(), ae3001));
    }

    void retrievalFileWithoutKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");

        QTest::newRow("missing") << QByteArray() << -1;
        QTest::newRow("keyless") << QByteArray("# keys of the AE review\n\n1001|1\n1001|x|3\n|2|3\n   \n") << -1;
        // The one whole key among the others selects its page only.
        QTest::newRow("one key") << QByteArray("# keys\n1001|1|3\n3001|1.5|3\n3001|1\n") << 1;
    }

    void retrievalFileWithoutKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        const QString drf = dir.filePath(QStringLiteral("keys.drf"));
        QFile::remove(drf);
        if (!file.isNull())
            QVERIFY(writeFile(drf, file));
        QVERIFY(server.clearLog());
        QSignalSpy counts(runner.get(), &DEdavor::BatchKeyCount);
        QByteArray log;
        QCOMPARE(run(QStringLiteral("bydrf"), &log), result);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), result < 0 ? -1 : result);
        if (result < 0) {
            // Refused before any request, with the file's name.
            QCOMPARE(runner->getErrMesg(), QStringLiteral("Unable to retrieve records by DRF '%1'.").arg(drf));
            QVERIFY(!keysAsked());
            QVERIFY2(log.contains("</BATCHLOG>"), log);
            QVERIFY2(!log.contains("<K "), log);
        } else {
            QVERIFY(keysAsked());
            QVERIFY2(log.contains("<K i=\"1001\"") && !log.contains("<K i=\"3001\""), log);
        }
        QVERIFY(lockable(server.port(), ae1001));
    }

    void serverGoneDuringARequest_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stoppedAt");

        // The server is killed while it holds back a request of the run's
        // first record: the key request, its lock, its read, or the release
        // of its lock after it was processed. The release is not waited
        // for: the run stops at the next record's lock, queued behind it.
        QTest::newRow("keys") << QStringLiteral("taskbyfields") << -1 << QString();
        QTest::newRow("lock") << QStringLiteral("lock") << 0 << QStringLiteral("1001, 1, 2");
        QTest::newRow("read") << QStringLiteral("getrecord") << 0 << QStringLiteral("1001, 1, 2");
        QTest::newRow("release") << QStringLiteral("unlock") << 1 << QStringLiteral("1001, 1, 3");
        // Another window's request holds the connection: the run's key
        // request waits behind it, and is never sent.
        QTest::newRow("behind another request") << QStringLiteral("sequence") << -1 << QString();
    }

    // Each row ends with the server started again.
    void serverGoneDuringARequest()
    {
        QFETCH(QString, command);
        QFETCH(int, result);
        QFETCH(QString, stoppedAt);
        QVERIFY(server.faultStall(command, 30000));
        QObject otherWindow;
        if (command == QLatin1String("sequence"))
            session->db->getSequenceNumber(&otherWindow);
        QTimer::singleShot(300, runner.get(), [&] { server.stop(); });
        QByteArray log;
        const int n = run(QStringLiteral("pages"), &log);
        QString why;
        const bool restarted = server.restart(&why);
        // The wait ended with the connection, and so did the run.
        QCOMPARE(n, result);
        QVERIFY2(log.contains("</BATCHLOG>"), log);
        QVERIFY2(!log.contains("<K i=\"3001\""), log);
        if (result < 0) {
            QVERIFY2(runner->getErrMesg().startsWith(QLatin1String("Unable to retrieve records: ")),
                qPrintable(runner->getErrMesg()));
        } else {
            QVERIFY(runner->runStopped());
            const QString text = runner->getErrMesg();
            QVERIFY2(text.startsWith(QStringLiteral("Batch process was stopped at record [%1]: ").arg(stoppedAt)),
                qPrintable(text));
            const QStringList keys = stoppedAt.split(QStringLiteral(", "));
            const QByteArray entry = QStringLiteral("<K i=\"%1\" v=\"%2\" p=\"%3\"/>\n  <M fr=\"1\" sv=\"e\" t=\"s\">"
                                                    "<![CDATA[Error: batch process was stopped at this record: ")
                                         .arg(keys.value(0), keys.value(1), keys.value(2))
                                         .toUtf8();
            QVERIFY2(log.contains(entry), log);
            // The run's lock goes with its handle: the session set up again
            // gives back what the server kept; no run tells of a lock kept.
            QVERIFY2(!log.contains("could not be given back"), log);
            QVERIFY2(!text.contains(QLatin1String("could not be given back")), qPrintable(text));
        }
        QVERIFY2(restarted, qPrintable(why));
    }
};

OST_TEST(BatchRunStopsTest)
#include "tst_batchrunstops.moc"
