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
        QTest::addColumn<int>("taken");
        QTest::addColumn<QByteArray>("second");

        // The link is gone before the second record is locked, or the
        // server closes it on the second record's lock: that record is the
        // run's last, as not connected.
        QTest::newRow("gone before the lock") << QString() << 2 << QByteArray("Not connected");
        QTest::newRow("dropped by the lock") << QStringLiteral("lock") << 2 << QByteArray("Not connected");
        // Closed on the second record's read: that record is not read, and
        // the third's lock finds the link gone.
        QTest::newRow("dropped by the read")
            << QStringLiteral("getrecord") << 3 << QByteArray("This record does not exist or no permission.");
    }

    void lostConnectionEndsTheRun()
    {
        QFETCH(QString, command);
        QFETCH(int, taken);
        QFETCH(QByteArray, second);
        QByteArray log;
        QCOMPARE(run(QStringLiteral("pages"), &log), 3);
        QVERIFY2(log.contains("<K i=\"3001\""), log);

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
        QCOMPARE(progress, taken);
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Not connected"));
        // The run ends at the first record found not connected; no record
        // after it is taken up or logged, and the log is closed.
        QCOMPARE(log.count("Not connected"), 1);
        const QByteArray secondEntry
            = "<K i=\"1001\" v=\"1\" p=\"3\"/>\n  <M fr=\"1\" sv=\"e\" t=\"s\"><![CDATA[" + second;
        QVERIFY2(log.contains(secondEntry), log);
        QCOMPARE(log.contains("<K i=\"3001\""), taken == 3);
        QVERIFY2(log.contains("</BATCHLOG>"), log);
        QVERIFY(runner->getBatchKeyList()->isEmpty());
        server.clearFaults();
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

    // Last: the server is started again afterwards.
    void serverGoneDuringARequest()
    {
        // The server ends while it holds back the second record's lock: the
        // wait ends, and the run ends at that record.
        int progress = 0;
        connect(runner.get(), &DEdavor::BatchProgress, runner.get(), [&] {
            if (++progress != 2)
                return;
            server.faultStall(QStringLiteral("lock"), 20000);
            QTimer::singleShot(500, runner.get(), [&] { server.stop(); });
        });
        QByteArray log;
        const int n = run(QStringLiteral("pages"), &log);
        QString why;
        const bool restarted = server.restart(&why);
        QCOMPARE(n, 1);
        QCOMPARE(progress, 2);
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Not connected"));
        QVERIFY2(log.contains("<K i=\"1001\" v=\"1\" p=\"3\"/>\n  <M fr=\"1\" sv=\"e\" t=\"s\"><![CDATA[Not connected"),
            log);
        QVERIFY2(!log.contains("<K i=\"3001\"") && log.contains("</BATCHLOG>"), log);
        QVERIFY2(restarted, qPrintable(why));
    }
};

OST_TEST(BatchRunStopsTest)
#include "tst_batchrunstops.moc"
