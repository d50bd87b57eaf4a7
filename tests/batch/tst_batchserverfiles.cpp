/*
 * Runs DEdavor against a live server process: the first class checks single requests one by one,
 * the second runs whole control files from start to stored log. Each class starts its own server
 * once, then judges a step by its return value, the exact text of getErrMesg and often the
 * server's request log or stored files. Faults set on the server make it refuse chosen requests,
 * and are cleared after each test. What the tests store on the server or in the shared folder
 * stays there for the tests after them, so their order counts.
 */
#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "FileSizeLimit.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "model/Study.h"
#include "net/DBEvent.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using batchtest::readFile;
using batchtest::sysbpQuery;
using batchtest::writeFile;

// Gives the bytes of a file in the demo study's seed. The path is joined at compile time from the
// OST_DEMO_SEED literal, so relative starts without a slash. The tests hold the server's answers
// against these bytes, which makes the seed both the server's data and the expected result.
QByteArray seed(const char *relative)
{
    return readFile(QStringLiteral(OST_DEMO_SEED "/studies/254/") + QLatin1String(relative));
}

// The keys of the page as a query string. In a stored log the same record reads <K i="1001" v="1"
// p="2"/>.
const QByteArray vitals = "id=1001&visit=1&plate=2";

// The vital signs page of 1001 with a systolic pressure out of range, so
// that the vitals batch adds its query there.
bool storeHighPressure(quint16 port)
{
    return batchtest::storePage(port, vitals, batchtest::highPressureLine);
}

// The adverse event page the retrieval file tests watch. Its start date is empty, so the stored
// line reads |Headache|1||0|; once the bydrf batch has run over it, it reads
// |Headache|1|05/11/2026|. The page alone thus tells whether the batch touched this record.
const QByteArray aeHeadache = "id=1001&visit=1&plate=3";
const QByteArray noStartDate = "d|1|1|0000/0000000|254|3|1|1001|Headache|1||0|14:15|GLU|1|*|*|\r\n";

} // namespace

// The runner's exchanges with the server's batch files: server edit checks,
// the file lists, fetching and storing files, and a log made HTML with the
// study's stylesheets.
class BatchServerFilesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Members go in reverse order of declaration: the runner first, then the session, then the
    // server they both talk to. Keep this order when adding members.
    std::unique_ptr<DemoSession> session;
    std::unique_ptr<DEdavor> runner;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // The runner's start gives back an error text, empty when all went well. The port is known
        // only once the server is up, so this comes after the start macro.
        const QString failed = batchtest::startRunner(server.port(), session, runner, QByteArray(), false);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // Qt Test calls this after each test function and each data row, also when a QVERIFY left the
    // function early, so a fault set in one test cannot spoil the next.
    void cleanup() { server.clearFaults(); }
    void cleanupTestCase() { runner.reset(); }

    void serverEditCheckGivesItsLines()
    {
        const QString canned = QString::fromUtf8(seed("ecruns/visit_review")).trimmed();
        // Four line ends after trimming mean five lines. This keeps the comparison below from
        // passing on two empty texts should the seed file be unreadable.
        QCOMPARE(canned.count(QLatin1Char('\n')), 4);
        QCOMPARE(runner->reqRunEditCheck(QStringLiteral("visit_review"), QStringLiteral("1001")), canned);
        // An unknown check gives an empty text, and only the message tells why.
        QVERIFY(runner->reqRunEditCheck(QStringLiteral("no_such_check"), QString()).isEmpty());
        QCOMPARE(runner->getErrMesg(), QStringLiteral("No output for this program"));
    }

    // The lists are compared whole and in order, so this has to run before filesComeAndGo, which
    // stores two more .drf files on the server. Qt Test runs the slots in the order they are
    // declared.
    void listsKeepTheFileNames()
    {
        // The batch list names the control file too ("C|"): only logs stay.
        QVERIFY(runner->reqGetServerBatchLogList());
        QCOMPARE(runner->serverBatchLogList(), QStringList { QStringLiteral("nightly.log") });
        QVERIFY(runner->reqGetServerDrfList());
        QCOMPARE(
            runner->serverDrfList(), (QStringList { QStringLiteral("baseline.drf"), QStringLiteral("visit1.drf") }));
    }

    void filesComeAndGo()
    {
        QVERIFY(runner->reqGetBatchCtlFile(QStringLiteral("nightly.ctl")));
        QCOMPARE(runner->fileBuffer(), seed("files/batchctl/nightly.ctl"));
        QVERIFY(runner->reqGetDrf(QStringLiteral("visit1.drf")));
        QCOMPARE(runner->fileBuffer(), seed("files/drf/visit1.drf"));
        // The line starting with the number sign and the last line end must come back too: the
        // file is stored and fetched byte for byte.
        const QByteArray keys = "#26/12/01|new keys\n1001|1|2|\n";
        QVERIFY2(runner->reqPutOdrf(QStringLiteral("new.drf"), keys), qPrintable(runner->getErrMesg()));
        QVERIFY(runner->reqGetDrf(QStringLiteral("new.drf")));
        QCOMPARE(runner->fileBuffer(), keys);
        // An empty file is a file, not an unreadable reply.
        QVERIFY(runner->reqPutOdrf(QStringLiteral("empty.drf"), QByteArray()));
        QVERIFY2(runner->reqGetDrf(QStringLiteral("empty.drf")), qPrintable(runner->getErrMesg()));
        QVERIFY(runner->fileBuffer().isEmpty());
        QVERIFY(!runner->reqGetBatchLogFile(QStringLiteral("none.log")));
        QCOMPARE(runner->getErrMesg(), QStringLiteral("No such file"));
        QVERIFY(runner->fileBuffer().isEmpty());
    }

    // A fetched file whose compressed body does not inflate, or is cut
    // before its head is whole, ends its request as a failure with its
    // cause, as on the Batch Edits page; a body that says it is empty is an
    // empty file.
    void anUnreadableFileIsAFailedFetch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The lengths are given because the bodies hold zero bytes: without them QByteArray would
        // stop at the first one and each body would be empty. Here four bytes of head and the
        // eight of "not zlib" make 12. The status column is what RequestProcessed must report; the
        // reply itself carries 200 in each row.
        QTest::newRow("not zlib") << QByteArray("\x00\x00\x10\x00not zlib", 12) << 500;
        QTest::newRow("cut head") << QByteArray("\x00\x00\x10", 3) << 500;
        QTest::newRow("empty file") << QByteArray(4, '\0') << 200;
    }
    void anUnreadableFileIsAFailedFetch()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // This runner is separate from the shared one. The reply is built by hand and handed to it
        // as an event, so the broken bodies need no help from the server.
        DEdavor d(false);
        QSignalSpy ended(&d, &DEdavor::RequestProcessed);
        DBEvent reply(&d, QStringLiteral("/DEdid?cmd=getfile&type=batchlog&name=nightly.log&compress"));
        reply.contentType = QStringLiteral("vessaro/getfile");
        reply.status = 200;
        reply.body.write(body);
        // sendEvent delivers before it returns, so the reply may live on the stack and the spy
        // already holds its signal on the next line. A posted event would need the heap and a
        // running event loop.
        QCoreApplication::sendEvent(&d, &reply);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), status);
        QCOMPARE(d.getErrMesg(), status == 200 ? QString() : QStringLiteral("The file could not be read."));
        QVERIFY(d.fileBuffer().isEmpty());
    }

    void aFailedStoreIsAFailure()
    {
        // The server answers the store with this status and text, and the text must come through
        // unchanged as the runner's message.
        QVERIFY(server.faultStatus(QStringLiteral("putfile"), 403, QStringLiteral("Disk full")));
        QVERIFY(!runner->reqPutBatchLogFile(QStringLiteral("x.log"), "<BATCHLOG/>"));
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Disk full"));
    }

    void namesWithFoldersAreNeverSent_data()
    {
        // The rows cover a path upwards, a folder below, the bare parent name without any
        // separator, the backslash as separator, and no name at all.
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../setup.json";
        QTest::newRow("folder") << "batchctl/nightly.ctl";
        QTest::newRow("dots") << "..";
        QTest::newRow("backslash") << "a\\b.drf";
        QTest::newRow("empty") << "";
    }

    void namesWithFoldersAreNeverSent()
    {
        QFETCH(QString, name);
        // Earlier tests did fetch and store files. Without clearing the log their requests would
        // still be in it and the last check would fail.
        QVERIFY(server.clearLog());
        QVERIFY(!runner->reqGetBatchCtlFile(name));
        QVERIFY(!runner->reqGetDrf(name));
        QVERIFY(!runner->reqPutBatchLogFile(name, "x"));
        // The message is the one left by the last call, the store; the two fetches before it are
        // judged by their return value and by the request log.
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Invalid file name '%1'.").arg(name));
        const QByteArray log = server.requestLog();
        QVERIFY2(!log.contains("getfile") && !log.contains("putfile"), log);
    }

    void logsBecomeHtml_data()
    {
        // The mark is a piece of HTML expected from that stylesheet, so each row shows that the
        // sheet asked for was the one applied. The systolic query must show in both renderings.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("by record") << "batchlog.xsl" << QByteArray("<title>Batch vitals</title>");
        QTest::newRow("by edit check") << "byeditcheck.xsl" << QByteArray("<h3>check_sysbp</h3>");
    }

    void logsBecomeHtml()
    {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, mark);
        // The stylesheet is chosen here, not in xml2html, which takes it from the runner's options
        // and writes its name into the log once the HTML is made.
        QVERIFY(runner->setBatchOpt(QStringLiteral("nightly.ctl"), QString(), sheet, QString()));
        BatchActionLog log;
        log.logText = QString::fromUtf8(seed("files/batchlog/nightly.log"));
        QVERIFY2(runner->xml2html(&log), qPrintable(log.htmlText));
        QVERIFY2(log.htmlText.startsWith(QLatin1String("<!DOCTYPE")), qPrintable(log.htmlText));
        QVERIFY2(log.htmlText.toUtf8().contains(mark), qPrintable(log.htmlText));
        QVERIFY(log.htmlText.toUtf8().contains(sysbpQuery));
        QCOMPARE(log.styleSheet, sheet);
    }

    void aRunThatAppliedNothingSavedNothing()
    {
        // A run that applied nothing, logged by a program that still marked
        // its queries done: the study's stylesheet goes by the apply flags.
        QByteArray xml = seed("files/batchlog/nightly.log");
        // The seed must hold a query that was not applied, or the checks below would say nothing
        // about the apply flags.
        QVERIFY(xml.contains("<NQ apply=\"0\""));
        // This turns each c="0" into c="1" throughout the log while the apply flags stay at 0, so
        // the two marks now disagree and the HTML shows which one the stylesheet follows.
        xml.replace("c=\"0\"", "c=\"1\"");
        QVERIFY(
            runner->setBatchOpt(QStringLiteral("nightly.ctl"), QString(), QStringLiteral("batchlog.xsl"), QString()));
        BatchActionLog log;
        log.logText = QString::fromUtf8(xml);
        QVERIFY2(runner->xml2html(&log), qPrintable(log.htmlText));
        QVERIFY(log.htmlText.toUtf8().contains(sysbpQuery));
        QVERIFY2(!log.htmlText.contains(QLatin1String("(saved)")), qPrintable(log.htmlText));
        QVERIFY(!log.htmlText.contains(QLatin1String("written")));
        QVERIFY(log.htmlText.contains(QLatin1String("queries not applied")));
        QVERIFY(log.htmlText.contains(QLatin1String("data changes not applied")));
    }

    void refusedRenderingsKeepNoHtml_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown stylesheet")
            << "nosuch.xsl" << seed("files/batchlog/nightly.log") << "No such stylesheet: nosuch.xsl";
        // The second log opens two elements and closes neither, so it is not well-formed XML.
        QTest::newRow("not a log") << "batchlog.xsl" << QByteArray("<BATCHLOG><R>")
                                   << "The log could not be transformed: it is not a readable batch log";
    }

    void refusedRenderingsKeepNoHtml()
    {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        QVERIFY(runner->setBatchOpt(QStringLiteral("nightly.ctl"), QString(), sheet, QString()));
        BatchActionLog log;
        // The name is filled in beforehand so that the last check proves a failed rendering clears
        // it, not merely that it was never set.
        log.styleSheet = QStringLiteral("batchlog.xsl");
        log.logText = QString::fromUtf8(xml);
        QVERIFY(!runner->xml2html(&log));
        // The server's text stands where the HTML would: no stylesheet is
        // recorded for it.
        QCOMPARE(log.htmlText, text);
        QVERIFY(log.styleSheet.isEmpty());
    }

    void aStylesheetOutsideTheStudyIsNeverAsked()
    {
        // The refusal outlasts this call: xml2html below fails with the same text, put where the
        // HTML would stand, and sends no getbatchhtml request.
        QVERIFY(!runner->setBatchOpt(QStringLiteral("nightly.ctl"), QString(), QStringLiteral("../setup.json"), {}));
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Invalid stylesheet name '../setup.json'."));
        QVERIFY(server.clearLog());
        BatchActionLog log;
        log.logText = QString::fromUtf8(seed("files/batchlog/nightly.log"));
        QVERIFY(!runner->xml2html(&log));
        QCOMPARE(log.htmlText, QStringLiteral("Invalid stylesheet name '../setup.json'."));
        QVERIFY(!server.requestLog().contains("getbatchhtml"));
    }

    void options_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("number sign") << "nightly.ctl"
                                     << "/tmp/a#b.html" << false
                                     << "File name '/tmp/a#b.html' contains illegal characters.";
        QTest::newRow("bar in control") << "a|b.ctl"
                                        << "" << false << "File name 'a|b.ctl' contains illegal characters.";
        // Nothing can be created under /proc on Linux, whatever the user's rights, so this row
        // needs no folder with special permissions.
        QTest::newRow("unwritable") << "nightly.ctl"
                                    << "/proc/none/out.html" << false
                                    << "Unable to write to file '/proc/none/out.html'.";
    }

    void options()
    {
        QFETCH(QString, control);
        QFETCH(QString, output);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QCOMPARE(runner->setBatchOpt(control, QString(), QString(), output), ok);
        QCOMPARE(runner->getErrMesg(), message);
    }

    void optionsKeepNamesFoldersAndDefaults()
    {
        QTemporaryDir dir;
        // Batch names are split at runs of blanks, and blanks at the ends are dropped: the text
        // here gives exactly vitals and ae_defaults. No stylesheet means batchlog.xsl. An output
        // that is an existing folder is kept as the output directory, and the output path then
        // stays empty.
        QVERIFY(runner->setBatchOpt(
            QStringLiteral("nightly.ctl"), QStringLiteral("  vitals  ae_defaults "), {}, dir.path()));
        QCOMPARE(
            runner->selectedBatchNames(), (QStringList { QStringLiteral("vitals"), QStringLiteral("ae_defaults") }));
        QCOMPARE(runner->styleSheetName(), QStringLiteral("batchlog.xsl"));
        QCOMPARE(runner->outputDirectory(), dir.path());
        QVERIFY(runner->outputPath().isEmpty());
    }
};

// Whole control files run without a window: a local one in a temporary
// folder and the study server's own, their logs stored and made HTML.
class BatchDriverTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<DemoSession> session;
    // One folder serves all tests of the class, so files from earlier tests are still there for
    // later ones. No test may create none.ctl in it, as aMissingControlFileIsSaid relies on its
    // absence.
    QTemporaryDir dir;

    // Each run gets a runner of its own, so no options or messages carry over from one run to the
    // next. The tests check the pointer before using it.
    std::unique_ptr<DEdavor> driver() { return batchtest::unattendedRunner(*session->study); }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // The high pressure has to be stored before any vitals batch runs; the query the later
        // tests look for comes from it.
        QVERIFY(storeHighPressure(server.port()));
        session = std::make_unique<DemoSession>();
        QVERIFY(session->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // The mode is set through a static call and so is not tied to one runner. cleanupTestCase
        // turns it off again, so that code run afterwards in the same process does not inherit it.
        EDC::setBatchEditMode(true);
    }

    void cleanup() { server.clearFaults(); }
    void cleanupTestCase() { EDC::setBatchEditMode(false); }

    void localControlFileRunsWithItsHtml()
    {
        // A control file given with its full path is read from the disk, while a bare name is
        // asked of the study server. For a local one the log is written next to it, which is why
        // nightly.log is looked for in the same folder.
        const QString ctl = dir.filePath(QStringLiteral("nightly.ctl"));
        QVERIFY(writeFile(ctl, seed("files/batchctl/nightly.ctl")));
        const QString html = dir.filePath(QStringLiteral("vitals.html"));
        auto d = driver();
        QVERIFY(d);
        QVERIFY(d->setBatchOpt(ctl, QStringLiteral("vitals"), QString(), html));
        QVERIFY2(d->runBatchList(), qPrintable(d->getErrMesg()));
        const QByteArray log = readFile(dir.filePath(QStringLiteral("nightly.log")));
        QVERIFY2(log.contains(sysbpQuery), log);
        const QByteArray page = readFile(html);
        QVERIFY2(page.startsWith("<!DOCTYPE"), page);
        QVERIFY2(page.contains(sysbpQuery), page);
        // Only the batch asked for ran.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("ae_defaults.xml"))));
    }

    void serverControlFileStoresItsLog()
    {
        const QString html = dir.filePath(QStringLiteral("server.html"));
        auto d = driver();
        QVERIFY(d);
        QVERIFY(d->setBatchOpt(
            QStringLiteral("nightly.ctl"), QStringLiteral("vitals"), QStringLiteral("byeditcheck.xsl"), html));
        QVERIFY2(d->runBatchList(), qPrintable(d->getErrMesg()));
        // The stored log is read through a session of its own, so it shows what the server holds
        // and not what the runner still has in memory.
        auto c = ost::studySession(server.port());
        QVERIFY(c);
        const ost::VxReply stored = c->get("/DEdid?cmd=getfile&type=batchlog&name=nightly.log");
        QCOMPARE(stored.status, 200);
        // This run's log, with the earlier runs kept as its history.
        QVERIFY2(stored.body.count("<HN ") >= 3, stored.body);
        QVERIFY2(stored.body.contains("<K i=\"1001\" v=\"1\" p=\"2\"/>"), stored.body);
        QVERIFY2(readFile(html).contains("<h3>check_sysbp</h3>"), readFile(html));
    }

    void aLogTheServerRefusesFailsTheRun()
    {
        auto d = driver();
        QVERIFY(d);
        QVERIFY(d->setBatchOpt(QStringLiteral("nightly.ctl"), QStringLiteral("vitals"), QString(), QString()));
        // The batch itself may run; it is storing its log that is refused, and that alone must
        // make the whole run fail.
        QVERIFY(server.faultStatus(QStringLiteral("putfile"), 500, QStringLiteral("Disk full")));
        QVERIFY(!d->runBatchList());
    }

    void aFailingCheckRunsNoBatch()
    {
        // The second batch's log may only be created, and exists: neither
        // batch runs.
        const QString ctl = dir.filePath(QStringLiteral("create.ctl"));
        // The seed's log entry is changed from mode write to mode create and given the name of a
        // file that already exists. Should the seed's wording change, nothing would be replaced,
        // and the message check below, which names kept.log, would show it.
        QByteArray text = seed("files/batchctl/nightly.ctl");
        text.replace(
            "file=\"nightly.log\" share=\"no\" mode=\"write\"", "file=\"kept.log\" share=\"no\" mode=\"create\"");
        QVERIFY(writeFile(ctl, text));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("kept.log")), "earlier"));
        auto d = driver();
        QVERIFY(d);
        QVERIFY(d->setBatchOpt(ctl, QString(), QString(), QString()));
        // Cleared so that the absence of cmd=lock below speaks of this run only. No lock asked for
        // means that not even the first batch took a record, although its own log was in order.
        QVERIFY(server.clearLog());
        QVERIFY(!d->runBatchList());
        QCOMPARE(d->getErrMesg(),
            QStringLiteral("unable to open LOG file '%1' for mode 'create'").arg(dir.filePath("kept.log")));
        QVERIFY(!server.requestLog().contains("cmd=lock"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("kept.log"))), QByteArray("earlier"));
    }

    // The two halves differ only in how the name is given: the bare one is reported as missing on
    // the study server, the full path as a file that cannot be opened.
    void aMissingControlFileIsSaid()
    {
        auto d = driver();
        QVERIFY(d);
        QVERIFY(d->setBatchOpt(QStringLiteral("none.ctl"), QString(), QString(), QString()));
        QVERIFY(!d->runBatchList());
        QCOMPARE(d->getErrMesg(), QStringLiteral("Unable to loading 'none.ctl' from study server."));
        QVERIFY(d->setBatchOpt(dir.filePath(QStringLiteral("none.ctl")), QString(), QString(), QString()));
        QVERIFY(!d->runBatchList());
        QCOMPARE(d->getErrMesg(), QStringLiteral("Unable to open '%1'").arg(dir.filePath(QStringLiteral("none.ctl"))));
    }

    // A history log the study server does not give, for any cause but
    // that it has none, keeps the run from starting, with the server's
    // cause: no record is asked for and the stored log keeps its earlier
    // runs. Once the server gives it, the same run keeps them.
    void aHistoryLogTheServerDoesNotGiveIsNotWrittenOver()
    {
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        const QByteArray target = "/DEdid?cmd=getfile&type=batchlog&name=nightly.log";
        const QByteArray before = monitor->get(target).body;
        // At least two runs must be there already, or a run that lost its history would be hard to
        // tell from one that kept it.
        const QList<int> runs = ost::runLogRuns(before);
        QVERIFY2(runs.size() >= 2, before);
        QString why;
        // Each call makes a fresh runner, which is gone when the call returns, so its message is
        // copied to why first. The short-circuit keeps a null runner from being used.
        const auto run = [&] {
            auto d = driver();
            const bool ran = d
                && d->setBatchOpt(QStringLiteral("nightly.ctl"), QStringLiteral("vitals"), QString(), QString())
                && d->runBatchList();
            why = d ? d->getErrMesg() : QStringLiteral("no runner");
            return ran;
        };

        // The fault is limited to files of type batchlog, so the control file can still be fetched
        // and the run gets as far as its history. The angle brackets check that the server's text
        // reaches the message as it is, neither escaped nor taken for markup.
        QVERIFY(server.faultStatus(QStringLiteral("getfile:batchlog"), 403, QStringLiteral("Log store <locked>")));
        QVERIFY(server.clearLog());
        QVERIFY(!run());
        QCOMPARE(why, QStringLiteral("Unable to read batch log 'nightly.log' from study server: Log store <locked>"));
        const QByteArray asked = server.requestLog();
        QVERIFY2(asked.contains("cmd=getfile&type=batchlog"), asked);
        QVERIFY2(!asked.contains("cmd=taskbyfields") && !asked.contains("cmd=putfile"), asked);
        // The monitor's own fetch is the same request the fault refuses, so the fault has to go
        // before the stored log can be compared.
        QVERIFY(server.clearFaults());
        QCOMPARE(monitor->get(target).body, before);

        QVERIFY2(run(), qPrintable(why));
        // The new run is added behind the earlier ones with the next number: a log with runs 1, 2
        // and 3 must now give 1, 2, 3 and 4.
        QCOMPARE(ost::runLogRuns(monitor->get(target).body), runs + QList<int> { int(runs.size()) + 1 });
    }

    // A file the server gives for a run whose copy cannot be written here
    // (a full disk) is no file for the run: the run does not start, says
    // why, asks for no record and leaves the stored log as it was. With
    // room the same run starts.
    void aRunCopyNeverWrittenIsNoCopy_data()
    {
        QTest::addColumn<QString>("ctl");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("unable");
        QTest::newRow("history log") << QStringLiteral("nightly.ctl") << QStringLiteral("vitals")
                                     << QStringLiteral("Unable to read batch log 'nightly.log' from study server: ");
        QTest::newRow("retrieval file") << QStringLiteral("bydrf.ctl") << QStringLiteral("bydrf")
                                        << QStringLiteral(
                                               "Unable to read retrieval file 'aes.drf' from study server: ");
    }

    void aRunCopyNeverWrittenIsNoCopy()
    {
        QFETCH(QString, ctl);
        QFETCH(QString, batch);
        QFETCH(QString, unable);
        // The control and retrieval files are written straight into the server's data folder, past
        // the runner, so that both rows find them whatever ran before.
        const QString files = server.dataDir() + QStringLiteral("/studies/254/files/");
        QVERIFY(writeFile(files + QStringLiteral("batchctl/bydrf.ctl"), ost::retrievalFileControl("aes.drf")));
        QVERIFY(writeFile(files + QStringLiteral("drf/aes.drf"), "3001|1|3\n"));
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        // The two logs are joined and compared as one value, so that each row also shows the other
        // row's log untouched.
        const QByteArray logs = monitor->get("/DEdid?cmd=getfile&type=batchlog&name=nightly.log").body
            + monitor->get("/DEdid?cmd=getfile&type=batchlog&name=bydrf.xml").body;
        QString why;
        const auto run = [&](bool room) {
            auto d = driver();
            // The limit of zero bytes is set only after the runner is made, and lasts until the
            // lambda returns. Being declared after the runner it is lifted before the runner is
            // destroyed, and the writes that follow are free of it.
            std::unique_ptr<FileSizeLimit> full;
            if (!room)
                full = std::make_unique<FileSizeLimit>(0);
            const bool ran = d && d->setBatchOpt(ctl, batch, QString(), QString()) && d->runBatchList();
            why = d ? d->getErrMesg() : QStringLiteral("no runner");
            return ran;
        };
        QVERIFY(server.clearLog());
        QVERIFY(!run(false));
        // Only the start of the message is compared, because the path of the copy that follows it
        // is not fixed.
        QVERIFY2(why.startsWith(unable + QStringLiteral("its copy could not be written to '")), qPrintable(why));
        const QByteArray asked = server.requestLog();
        QVERIFY2(!asked.contains("cmd=taskbyfields") && !asked.contains("cmd=putfile"), asked);
        QCOMPARE(monitor->get("/DEdid?cmd=getfile&type=batchlog&name=nightly.log").body
                + monitor->get("/DEdid?cmd=getfile&type=batchlog&name=bydrf.xml").body,
            logs);

        QVERIFY2(run(true), qPrintable(why));
    }

    // A batch over a retrieval file on the study server runs only over the
    // file the server gives for that run. Not given, for any cause, nothing
    // runs, whatever local file bears its name, and the server's cause is
    // said; given, exactly its pages run; changed on the server, the next
    // run takes the change. A local control file's retrieval file is read
    // from the disk, whatever the server does.
    void aRetrievalFileTheServerDoesNotGiveIsNotReplaced_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cause");
        QTest::newRow("refused") << 403 << QStringLiteral("Retrieval files <locked>");
        QTest::newRow("server error") << 500 << QStringLiteral("Disk unreadable");
        // This row sets no fault: the file is really absent and the cause is the server's own
        // answer. In the other two rows the file is there but the server refuses it or fails.
        QTest::newRow("not there") << 404 << QStringLiteral("No such file");
    }

    void aRetrievalFileTheServerDoesNotGiveIsNotReplaced()
    {
        QFETCH(int, status);
        QFETCH(QString, cause);
        const QString files = server.dataDir() + QStringLiteral("/studies/254/files/");
        QVERIFY(writeFile(files + QStringLiteral("batchctl/bydrf.ctl"), ost::retrievalFileControl("aes.drf")));
        QFile::remove(files + QStringLiteral("drf/aes.drf"));
        if (status != 404)
            QVERIFY(writeFile(files + QStringLiteral("drf/aes.drf"), "3001|1|3\n"));
        // Each row starts again from the empty start date, since the last run of the row before
        // has filled it in.
        QVERIFY(batchtest::storePage(server.port(), aeHeadache, noStartDate));
        // A local file of the server file's name, naming the headache.
        QTemporaryDir here;
        const QString was = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        // The guard goes back to the old folder even when a check leaves the function early. It is
        // declared after the temporary folder and so runs first: the process has left that folder
        // before it is removed.
        const auto back = qScopeGuard([&] { QDir::setCurrent(was); });
        // The two files share a name but not a record: this one names 1001, the server's names
        // 3001. The record in the log therefore tells which file was read.
        QVERIFY(writeFile(QStringLiteral("aes.drf"), "1001|1|3\n"));
        QString why;
        const auto run = [&](const QString &ctl) {
            auto d = driver();
            const bool ran
                = d && d->setBatchOpt(ctl, QStringLiteral("bydrf"), QString(), QString()) && d->runBatchList();
            why = d ? d->getErrMesg() : QStringLiteral("no runner");
            return ran;
        };
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        const auto storedLog = [&] { return monitor->get("/DEdid?cmd=getfile&type=batchlog&name=bydrf.xml").body; };
        const QByteArray logBefore = storedLog();

        // The fault covers the drf type alone, so bydrf.xml, a batchlog, can still be read by
        // storedLog while it is in force.
        if (status != 404)
            QVERIFY(server.faultStatus(QStringLiteral("getfile:drf"), status, cause));
        QVERIFY(server.clearLog());
        QVERIFY(!run(QStringLiteral("bydrf.ctl")));
        QCOMPARE(why, QStringLiteral("Unable to read retrieval file 'aes.drf' from study server: %1").arg(cause));
        const QByteArray asked = server.requestLog();
        QVERIFY2(ost::runStoppedBeforeItBegan(asked, "drf"), asked);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1||0|"), server.storedPage(aeHeadache));
        QCOMPARE(storedLog(), logBefore);

        // A local control file's own retrieval file still runs.
        QVERIFY(writeFile(QStringLiteral("local.ctl"), ost::retrievalFileControl("aes.drf")));
        // The drf fault is still set here, so a run that succeeds cannot have needed the server's
        // copy. It fills in the start date, which is why the page is stored afresh before the next
        // part.
        QVERIFY2(run(here.filePath(QStringLiteral("local.ctl"))), qPrintable(why));
        QVERIFY2(readFile(QStringLiteral("bydrf.xml")).contains("i=\"1001\""), readFile(QStringLiteral("bydrf.xml")));
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|"), server.storedPage(aeHeadache));
        QVERIFY(batchtest::storePage(server.port(), aeHeadache, noStartDate));

        QVERIFY(server.clearFaults());
        QVERIFY(writeFile(files + QStringLiteral("drf/aes.drf"), "3001|1|3\n"));
        QVERIFY2(run(QStringLiteral("bydrf.ctl")), qPrintable(why));
        QByteArray log = storedLog();
        // The local aes.drf with 1001 still lies in the current folder, so its absence from the
        // log shows that the server's file was the one used.
        QVERIFY2(log.contains("i=\"3001\"") && !log.contains("i=\"1001\""), log);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1||0|"), server.storedPage(aeHeadache));

        // The server's file now names the other record. A runner that reused the copy of the last
        // run would log 3001 again and leave the headache without its date.
        QVERIFY(writeFile(files + QStringLiteral("drf/aes.drf"), "1001|1|3\n"));
        QVERIFY2(run(QStringLiteral("bydrf.ctl")), qPrintable(why));
        log = storedLog();
        QVERIFY2(log.contains("i=\"1001\"") && !log.contains("i=\"3001\""), log);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|"), server.storedPage(aeHeadache));
    }
};

// The classes carry Q_OBJECT in a .cpp file, so the generated moc source has to be included here,
// after both of them are fully declared.
OST_TEST(BatchServerFilesTest)
OST_TEST(BatchDriverTest)
#include "tst_batchserverfiles.moc"
