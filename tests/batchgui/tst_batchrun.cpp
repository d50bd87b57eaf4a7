#include "DemoSession.h"
#include "FileSizeLimit.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchList.h"
#include "batch/DEdavor.h"
#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchFile.h"
#include "batch/gui/BatchTree.h"
#include "batch/gui/BatchWidget.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "editcheck/EcWindows.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "net/DBEvent.h"
#include "tasks/EdcTask.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QValidator>

namespace {

const QByteArray aeHeadache = "id=1001&visit=1&plate=3";
const QByteArray aeNausea = "id=3001&visit=1&plate=3";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

Batch *batchNamed(BatchEditForm &page, const QString &name)
{
    return page.batchCtl->getBatch(name);
}

// The password prompt of the interactive checks: counts, keeps the text and
// answers as told (1 verified, 0 refused).
struct PasswordPrompt : EcWindows
{
    int asks = 0;
    QString text;
    int answer = 1;
    void showReloadResult(const QString &, const QString &) override { }
    void showCompileError(const QString &, const QString &) override { }
    bool hasInputForm() override { return true; }
    int askPassword(const QString &message, int, bool, bool) override
    {
        ++asks;
        text = message;
        return answer;
    }
};

} // namespace

// Batch runs from the Batch Edits page against vxserver: the summary and
// the password, the progress dialog and its cancel, the log uploaded and
// shown as XML and as the server's HTML, failures reported, no lock left.
class BatchRunPageTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    PasswordPrompt prompt;
    int &passwordAsks = prompt.asks;
    QString &passwordText = prompt.text;
    int &passwordAnswer = prompt.answer;

    QString files(const QString &kind) const { return server.dataDir() + QStringLiteral("/studies/254/files/") + kind; }

    std::unique_ptr<ost::VxHttpClient> other()
    {
        auto c = std::make_unique<ost::VxHttpClient>(server.port());
        if (!c->open() || !c->signIn(QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
            || c->get("/DEdid?cmd=setstudy&study=254").status != 200)
            return nullptr;
        return c;
    }

    // Another session gets the page's lock and gives it back, once the
    // unlocks the run's session queued went out.
    bool lockable(const QByteArray &keys)
    {
        return QTest::qWaitFor(
            [&] {
                auto c = other();
                return c && c->get("/DEdid?cmd=lock&" + keys).status == 200
                    && c->get("/DEdid?cmd=unlock&" + keys).status == 200;
            },
            OST_WAIT_MS);
    }

    // The headache loses its start date, which ae_defaults fills again.
    bool clearStartDate()
    {
        auto c = other();
        // Once the unlocks the last run's session queued went out.
        if (!c || !QTest::qWaitFor([&] { return c->get("/DEdid?cmd=lock&" + aeHeadache).status == 200; }, OST_WAIT_MS))
            return false;
        const bool saved = c->post("/DEdid?cmd=putrecord&" + aeHeadache,
                                "d|1|1|0000/0000000|254|3|1|1001|Headache|1||0|14:15|GLU|1|*|*|\r\n")
                               .status
            == 200;
        return c->get("/DEdid?cmd=unlock&" + aeHeadache).status == 200 && saved;
    }

    // A page with the demo's nightly.ctl opened from the study server and
    // only ae_defaults ticked.
    std::unique_ptr<BatchEditForm> openNightly(EdcTask *task = nullptr)
    {
        auto page = std::make_unique<BatchEditForm>(nullptr);
        page->setStudy(session.study.get(), task, nullptr);
        page->slotOpenServerControl(QStringLiteral("nightly.ctl"));
        if (page->batchList->count() == 2)
            page->batchList->item(1)->setCheckState(Qt::Unchecked);
        return page;
    }

    // Runs the local control file from a page as the user does, traced to
    // the file when one is given, each message it shows kept as its reader
    // sees it.
    bool runLocalControl(const QString &ctl, QStringList *said, const QString &trace = QString(), bool overwrite = true)
    {
        said->clear();
        ModalSeam::clear();
        ModalSeam::setOnShown([said](const QString &dialog) {
            if (dialog == QLatin1String("MesgForm")) {
                QTextDocument shown;
                shown.setHtml(ModalSeam::lastText());
                *said << shown.toPlainText();
            }
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        FileDialogSeam::setNextAnswer({ ctl });
        page.slotOpenLocalControl();
        const bool ran = page.batchList->count() == 1 && (trace.isEmpty() || page.setTrace(1, trace, overwrite))
            && page.runBatchList(false, QString());
        if (!trace.isEmpty())
            page.closeTrace();
        ModalSeam::setOnShown(nullptr);
        return ran;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        buildECschema(session.study.get());
        QCOMPARE(compile_edcec(session.study->editChecks, nullptr), 0);
        EDC::setBatchEditMode(true);
        QVERIFY(EDC::getEcHandler());
        EDC::getEcHandler()->setWindows(&prompt);
    }

    void init()
    {
        ModalSeam::clear();
        passwordAsks = 0;
        passwordText.clear();
        passwordAnswer = 1;
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void cleanupTestCase()
    {
        if (EDC::getEcHandler())
            EDC::getEcHandler()->setWindows(nullptr);
        EDC::setBatchEditMode(false);
    }

    void runsAeDefaultsWithProgressAndUploadsItsFiles()
    {
        QVERIFY(clearStartDate());
        auto page = openNightly();
        QCOMPARE(page->batchList->count(), 2);
        QVERIFY2(page->runner, "no runner");
        QStringList labels;
        bool dialogShown = true;
        connect(page->runner, &DEdavor::BatchProgress, page.get(), [&](const QString &) {
            dialogShown = dialogShown && page->progress && page->progress->isVisible();
            if (page->progress)
                labels << page->progress->labelText();
        });
        QSignalSpy longJob(page.get(), &BatchEditForm::RunLongJob);

        QVERIFY2(page->runBatchList(false, QStringLiteral("batchlog.xsl")),
            qPrintable(ModalSeam::lastTitle() + ModalSeam::lastText()));

        // A batch that writes asks the password, with what it will do.
        QCOMPARE(passwordAsks, 1);
        QVERIFY2(passwordText.contains(QLatin1String("Applying changes to database requires password.")),
            qPrintable(passwordText));
        QVERIFY(passwordText.contains(QLatin1String("nightly.ctl (study server)")));
        QVERIFY(passwordText.contains(QLatin1String("<b>Batch Name:</b></td><td>&nbsp;&nbsp;ae_defaults</td>")));
        QVERIFY(!passwordText.contains(QLatin1String("vitals")));
        QVERIFY(passwordText.contains(
            QLatin1String("<b>Log File:</b></td><td>&nbsp;&nbsp;ae_defaults.xml (study server)")));

        QVERIFY(dialogShown);
        QVERIFY(!labels.isEmpty());
        QVERIFY(!page->progress);
        QCOMPARE(longJob.count(), 2);
        QCOMPARE(longJob.first().first().toBool(), true);
        QCOMPARE(longJob.last().first().toBool(), false);
        QVERIFY(!page->isRunning());
        QVERIFY(page->currentBatchName().isEmpty());

        // The record was changed and given back; log and output file went
        // to the study server.
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|0|"), server.storedPage(aeHeadache));
        QVERIFY(lockable(aeHeadache));
        QVERIFY(lockable(aeNausea));
        BatchActionLog *log = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY(log->logText.text().contains(QLatin1String("<BATCHLOG")));
        QCOMPARE(QString::fromUtf8(readFile(files(QStringLiteral("batchlog/ae_defaults.xml")))), log->logText.text());
        QVERIFY(readFile(files(QStringLiteral("drf/ae_defaults.drf"))).contains("1001|    1|    3|"));
        // The XML view shows the log.
        QVERIFY(!page->isShowHtmlMode());
        QCOMPARE(page->batchOutput->toPlainText(), log->logText.text());
    }

    void showsTheLogAsHtmlThroughTransformNow()
    {
        auto page = openNightly();
        QVERIFY(page->runBatchList(false, QString()));
        BatchActionLog *log = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY(log->htmlText.isEmpty());
        page->slotShowHtml();
        QVERIFY(page->isShowHtmlMode());
        QVERIFY(page->webView->toHtml().contains(QLatin1String("Transform Now")));
        QCOMPARE(page->htmlMsg->text(), QStringLiteral("toggle button [Show XML] to view XML log"));

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        page->slotLinkClicked(QUrl(QStringLiteral("VXxml2html")));
        QVERIFY2(ModalSeam::lastText().endsWith(QLatin1String(
                     "Do you want to transform XML log to HTML<br>using stylesheet <b>batchlog.xsl</b>?")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY2(log->htmlText.startsWith(QLatin1Char('<')), qPrintable(log->htmlText.left(200)));
        QCOMPARE(log->styleSheet, QStringLiteral("batchlog.xsl"));
        QVERIFY(!page->webView->toHtml().contains(QLatin1String("Transform Now")));
        // The copy of the HTML sits in the private temporary folder.
        QVERIFY(QFile::exists(log->tmpHtmlFile));

        // Same stylesheet: nothing asked again. Another one: asked first.
        ModalSeam::clear();
        QString error;
        QVERIFY(page->transformHTML(log, error));
        QCOMPARE(ModalSeam::lastText(), QString());
        page->setXslName(QStringLiteral("byeditcheck.xsl"));
        QCOMPARE(page->xslBo2->currentText(), QStringLiteral("byeditcheck.xsl"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(!page->transformHTML(log, error));
        QVERIFY(error.isEmpty());
        QVERIFY(
            ModalSeam::lastText().contains(QLatin1String("Do you want to retransform using <b>byeditcheck.xsl</b>?")));
    }

    void transformOnRunAndAServerRefusalShowsItsText()
    {
        auto page = openNightly();
        QVERIFY(page->runBatchList(true, QStringLiteral("batchlog.xsl")));
        BatchActionLog *log = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY(log->htmlText.startsWith(QLatin1Char('<')));
        QVERIFY(page->xml2htmlC2->isChecked());

        QVERIFY(server.faultStatus(QStringLiteral("getbatchhtml"), 500, QStringLiteral("stylesheet <missing>")));
        log->htmlText.clear();
        QVERIFY(!page->xml2html(log));
        // The server's words are shown as text, not as markup.
        QCOMPARE(log->htmlText, QStringLiteral("stylesheet &lt;missing&gt;"));
        QVERIFY(log->styleSheet.isEmpty());
    }

    void cancelStopsTheRunAndLeavesNoLock()
    {
        QVERIFY(clearStartDate());
        auto page = openNightly();
        page->batchList->item(1)->setCheckState(Qt::Checked);
        // The user presses the progress dialog's Cancel button.
        connect(page->runner, &DEdavor::BatchProgress, page.get(), [&] {
            if (page->progress)
                if (auto *cancel = page->progress->findChild<QPushButton *>())
                    cancel->click();
        });
        QVERIFY(page->runBatchList(false, QString()));
        BatchActionLog *ae = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY2(
            ae->logText.text().contains(QLatin1String("terminated by user action")), qPrintable(ae->logText.text()));
        // The cancelled batch's log still reaches the server; vitals never starts.
        QCOMPARE(QString::fromUtf8(readFile(files(QStringLiteral("batchlog/ae_defaults.xml")))), ae->logText.text());
        QCOMPARE(page->curBatch.data(), batchNamed(*page, QStringLiteral("ae_defaults")));
        QVERIFY(lockable(aeHeadache));
        QVERIFY(lockable(aeNausea));
    }

    void closingThePageDuringARunCancelsAndClosesAfterIt()
    {
        auto page = openNightly();
        page->show();
        bool stillShown = false;
        connect(page->runner, &DEdavor::BatchProgress, page.get(), [&] {
            if (!stillShown) {
                page->close();
                stillShown = page->isVisible();
            }
        });
        QVERIFY(page->runBatchList(false, QString()));
        QVERIFY(stillShown);
        QVERIFY(batchNamed(*page, QStringLiteral("ae_defaults"))
                    ->action->log->logText.text()
                    .contains(QLatin1String("terminated by user action")));
        QTRY_VERIFY(!page->isVisible());
        QVERIFY(lockable(aeHeadache));
        QVERIFY(lockable(aeNausea));
    }

    void refusalsRunNothing()
    {
        auto page = openNightly();
        QSignalSpy longJob(page.get(), &BatchEditForm::RunLongJob);
        passwordAnswer = 0;
        QVERIFY(!page->runBatchList(false, QString()));
        QCOMPARE(passwordAsks, 1);
        // A batch that writes nothing is confirmed, not passworded.
        page->batchList->item(0)->setCheckState(Qt::Unchecked);
        page->batchList->item(1)->setCheckState(Qt::Checked);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(!page->runBatchList(false, QString()));
        QCOMPARE(passwordAsks, 1);
        QVERIFY(ModalSeam::lastText().endsWith(QLatin1String("Continue to run this batch control?")));
        QCOMPARE(longJob.count(), 0);
    }

    void aFailedKeyRequestEndsTheWalkWithTheRunnersMessage()
    {
        auto page = openNightly();
        QVERIFY(server.faultStatus(QStringLiteral("taskbyfields"), 500, QStringLiteral("no keys today")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QSignalSpy longJob(page.get(), &BatchEditForm::RunLongJob);
        page->runBatchList(false, QString());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Edits"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("Unable to retrieve records")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(longJob.last().first().toBool(), false);
        QVERIFY(!page->isRunning());
        QVERIFY(lockable(aeHeadache));
    }

    // The run's log stays in the page, and the page's list of the study
    // server's logs keeps what the server holds: the unsaved run is not
    // listed as the log's last. The next run that reaches the server is.
    void aFailedLogUploadIsReportedAndTheLogKept()
    {
        auto page = openNightly();
        page->slotOpenServerLogs({ QStringLiteral("nightly.ctl|ae_defaults.xml|2026/12/17 02:00:00|monitor") });
        BatchActionLog *listed = nullptr;
        for (int i = 0; i < page->batchTree->topLevelItemCount() && !listed; ++i)
            if (BatchFile *file = static_cast<BatchTreeItem *>(page->batchTree->topLevelItem(i))->getBatchFile())
                listed = file->findLog(QStringLiteral("VX:ae_defaults.xml"));
        QVERIFY2(listed, "the server's log is listed");
        QVERIFY(server.faultStatus(QStringLiteral("putfile"), 500, QStringLiteral("disk <b>full</b>")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QVERIFY(page->runBatchList(false, QString()));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String(
                     "Unable to save batch log 'ae_defaults.xml' to study server: disk &lt;b&gt;full&lt;/b&gt;")),
            qPrintable(ModalSeam::lastText()));
        const BatchActionLog *run = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY(run->logText.text().contains(QLatin1String("<BATCHLOG")));
        QVERIFY(listed->logText.isEmpty());
        QCOMPARE(listed->runDateTime, QStringLiteral("2026/12/17 02:00:00"));

        QVERIFY(server.clearFaults());
        QVERIFY(page->runBatchList(false, QString()));
        const BatchActionLog *again = batchNamed(*page, QStringLiteral("ae_defaults"))->action->log;
        QVERIFY(again->logText.text().contains(QLatin1String("<BATCHLOG")));
        QCOMPARE(listed->logText.text(), again->logText.text());
        QCOMPARE(listed->runDateTime, again->runDateTime);
        QCOMPARE(QString::fromUtf8(readFile(files(QStringLiteral("batchlog/ae_defaults.xml")))), again->logText.text());
    }

    void theLogSavesAsPdfAndExportsAsHtml()
    {
        auto page = openNightly();
        QVERIFY(page->runBatchList(true, QStringLiteral("batchlog.xsl")));
        QTemporaryDir dir;
        for (const bool html : { false, true }) {
            if (page->isShowHtmlMode() != html)
                page->slotShowHtml();
            const QString pdf = dir.filePath(html ? QStringLiteral("log-html.pdf") : QStringLiteral("log-xml.pdf"));
            FileDialogSeam::setNextAnswer({ pdf });
            page->slotSaveLogPDF();
            QByteArray report;
            QVERIFY2(pdfChecks(pdf, &report), report.constData());
            QVERIFY(pdfPageCount(pdf) >= 1);
        }
        // A PDF that cannot be written is reported, nothing written.
        const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/log.pdf"));
        FileDialogSeam::setNextAnswer({ nowhere });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        page->slotSaveLogPDF();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Batch Log As PDF..."));
        QVERIFY2(
            ModalSeam::lastText().contains(QLatin1String("no/such/folder/log.pdf")), qPrintable(ModalSeam::lastText()));
        QVERIFY(!QFile::exists(nowhere));

        QString error;
        const QString html = dir.filePath(QStringLiteral("log.html"));
        QVERIFY2(page->exportHTML(html, error), qPrintable(error));
        QCOMPARE(
            QString::fromUtf8(readFile(html)), batchNamed(*page, QStringLiteral("ae_defaults"))->action->log->htmlText);
        QVERIFY(!page->exportHTML(dir.filePath(QStringLiteral("no/such/folder/log.html")), error));
        QVERIFY(error.startsWith(QLatin1String("unable to create HTML file")));
    }

    // Save Batch Log As XML on a disk that fills says why and leaves no
    // file; with room the file is the whole log, which xmllint reads.
    void theLogSavesAsXmlWholeOrNotAtAll()
    {
        auto page = openNightly();
        QVERIFY(page->runBatchList(false, QString()));
        QTemporaryDir dir;
        const QString xml = dir.filePath(QStringLiteral("log.xml"));
        FileDialogSeam::setNextAnswer({ xml });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        {
            FileSizeLimit full(0);
            QVERIFY(full.isActive());
            page->slotExportXML();
        }
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Batch Log As XML..."));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("unable to write XML to file '%1'.\nFile too large").arg(xml));
        QVERIFY(QDir(dir.path()).isEmpty());

        FileDialogSeam::setNextAnswer({ xml });
        ModalSeam::clear();
        page->slotExportXML();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(QString::fromUtf8(readFile(xml)),
            batchNamed(*page, QStringLiteral("ae_defaults"))->action->log->logText.text());
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStringLiteral("xmllint"), { QStringLiteral("--noout"), xml });
        QVERIFY(xmllint.waitForFinished(30000));
        QVERIFY2(xmllint.exitCode() == 0, xmllint.readAll().constData());
    }

    // A run of a local control file from the page, traced to a file as
    // the trace command asks, on a disk that fills at the run's first
    // write, its second, and so on: its log, output retrieval file and
    // trace are each whole or keep their old bytes (an appended trace is
    // cut back to them), and the page's message names each file it could
    // not write with the disk's cause. With room the same run writes them.
    void aRunsFilesAreWholeOrOldAndSaid_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("trace written anew") << true;
        QTest::newRow("trace appended to") << false;
    }

    void aRunsFilesAreWholeOrOldAndSaid()
    {
        QFETCH(bool, overwrite);
        QTemporaryDir dir;
        const QString ctl = dir.filePath(QStringLiteral("keys.ctl"));
        const QString trace = dir.filePath(QStringLiteral("keys.trace"));
        QVERIFY(writeFile(ctl, ost::keepingControl()));
        QStringList said;
        const auto run = [&] { return runLocalControl(ctl, &said, trace, overwrite); };
        QVERIFY2(run(), qPrintable(said.join(QLatin1Char('\n'))));
        const QByteArray keys = readFile(dir.filePath(QStringLiteral("keys.drf")));
        QVERIFY2(keys.contains("|    1|    2|"), keys);
        QList<ost::RunFile> files = ost::keepingRunFiles(dir.path(), keys);
        files << ost::batchTraceFile(trace, "the old trace\n");
        const QStringList names = ost::filesIn(dir.path());
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the run never ended");
            for (const ost::RunFile &f : files)
                QVERIFY(writeFile(f.path, f.old));
            OutputFile::failWriteForTests(n);
            const bool ran = run();
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            bool cut = false;
            const QString problem = ost::cutRunProblem(
                files, said.join(QLatin1Char('\n')), QStringLiteral("No space left on device"), &cut);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("write %1 failing: ").arg(n) + problem));
            QCOMPARE(ost::filesIn(dir.path()), names);
            QCOMPARE(cut, reached);
            if (!reached) {
                QVERIFY2(ran && said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
                break;
            }
        }
        ModalSeam::clear();
    }

    // A log or output retrieval file that names a file of another kind: the
    // run starts nothing, the file keeps its bytes, and the page's message
    // says which file and why. Once the file is moved away or is of its
    // kind, the same run writes it.
    void aFileOfAnotherKindIsKeptAndSaid_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("unable");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QByteArray>("ofItsKind");
        QTest::newRow("the log") << "keys.xml"
                                 << "unable to write to LOG file '%1'"
                                 << "'%1' is not a batch log" << QByteArray();
        QTest::newRow("the retrieval file")
            << "keys.drf"
            << "unable to open ODRF '%1'"
            << "'%1' is not a data retrieval file" << QByteArray("# an older retrieval file\r\n");
    }
    void aFileOfAnotherKindIsKeptAndSaid()
    {
        QFETCH(QString, target);
        QFETCH(QString, unable);
        QFETCH(QString, why);
        QFETCH(QByteArray, ofItsKind);
        QTemporaryDir dir;
        const QString ctl = dir.filePath(QStringLiteral("keys.ctl"));
        QVERIFY(writeFile(ctl, ost::keepingControl()));
        const QString file = dir.filePath(target);
        const QByteArray notes = "<?xml version=\"1.0\"?>\n<notes>the monitor's own notes</notes>\n";
        QVERIFY(writeFile(file, notes));
        QStringList said;
        const QByteArray before = server.requestLog();
        runLocalControl(ctl, &said);
        QVERIFY2(said.join(QLatin1Char('\n')).contains(unable.arg(file) + QLatin1Char('\n') + why.arg(file)),
            qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(readFile(file), notes);
        QVERIFY(!server.requestLog().mid(before.size()).contains("cmd=putrecord"));

        if (ofItsKind.isEmpty())
            QVERIFY(QFile::remove(file));
        else
            QVERIFY(writeFile(file, ofItsKind));
        QVERIFY2(runLocalControl(ctl, &said), qPrintable(said.join(QLatin1Char('\n'))));
        const QByteArray written = readFile(file);
        QVERIFY2(target.endsWith(QLatin1String(".xml")) ? written.trimmed().endsWith("</BATCHLOG>")
                                                        : written.contains("|    1|    2|"),
            written);
    }

    // The page's messages show a file's name as it is: the two blanks of a
    // folder that no batch file may lie in.
    void aNameInTheMessageIsShownAsItIs()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("two  blanks"));
        QVERIFY(QDir().mkpath(folder));
        const QString ctl = QDir(folder).filePath(QStringLiteral("keys.ctl"));
        QVERIFY(writeFile(ctl, ost::keepingControl()));
        QStringList said;
        QVERIFY(!runLocalControl(ctl, &said));
        QVERIFY2(said.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("- invalid LOG file name '%1'").arg(QDir(folder).filePath("keys.xml"))),
            qPrintable(said.join(QLatin1Char('\n'))));
    }

    void aWritingRunOffersItsRecordsAsATaskSet()
    {
        QVERIFY(clearStartDate());
        EdcTask task(session.study.get());
        auto page = openNightly(&task);
        page->taskCk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 0);
        QSignalSpy tabs(page.get(), &BatchEditForm::GotoEdcTab);
        QVERIFY(page->runBatchList(false, QString()));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("StatusSelect"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("Task set contains <b>1</b> records. Open Data View?")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(tabs.count(), 0);
    }

    // Earlier logs and input retrieval files of a control file on the
    // study server are fetched into temporary copies, a retrieval file anew
    // each time.
    void serverLogsAndRetrievalFilesAreFetchedIntoCopies()
    {
        auto page = openNightly();
        BatchActionLog *vitals = batchNamed(*page, QStringLiteral("vitals"))->action->log;
        QVERIFY(vitals->logText.isEmpty());
        page->loadLogCk->setChecked(true);
        QVERIFY2(
            vitals->logText.text().contains(QLatin1String("<BATCHLOG")), qPrintable(vitals->logText.text().left(100)));
        QVERIFY(QFile::exists(vitals->tmpLogFile));
        QVERIFY(!page->loadBatchActionLog(nullptr));

        QFile drf(files(QStringLiteral("drf/keys.drf")));
        QVERIFY(drf.open(QIODevice::WriteOnly));
        drf.write("1001|1|3\n");
        drf.close();
        BatchCriteria criteria;
        criteria.ctlDir = QStringLiteral("VX:");
        QVERIFY(criteria.setFile(QStringLiteral("keys.drf")));
        QVERIFY2(page->loadIdrf(&criteria), qPrintable(page->errorText));
        QCOMPARE(readFile(criteria.tmpIdrf), QByteArray("1001|1|3\n"));
        QVERIFY(drf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        drf.write("3001|1|3\n");
        drf.close();
        QVERIFY2(page->loadIdrf(&criteria), qPrintable(page->errorText));
        QCOMPARE(readFile(criteria.tmpIdrf), QByteArray("3001|1|3\n"));
        BatchCriteria local;
        local.idrf = QStringLiteral("keys.drf");
        QVERIFY(!page->loadIdrf(&local));
    }

    // A control file opened from the study server with the box already
    // ticked brings its batches' earlier logs, shown as a batch is selected.
    void serverLogsComeWithTheFileWhenTheBoxIsTicked()
    {
        auto page = std::make_unique<BatchEditForm>(nullptr);
        page->setStudy(session.study.get(), nullptr, nullptr);
        page->loadLogCk->setChecked(true);
        page->slotOpenServerControl(QStringLiteral("nightly.ctl"));
        BatchActionLog *vitals = batchNamed(*page, QStringLiteral("vitals"))->action->log;
        QVERIFY(vitals->logText.text().contains(QLatin1String("<BATCHLOG")));
        const int row = page->batchCtl->batches.indexOf(batchNamed(*page, QStringLiteral("vitals")));
        QVERIFY(row >= 0);
        page->batchList->setCurrentRow(row);
        page->showHtml(false, true);
        QCOMPARE(page->batchOutput->toPlainText(), vitals->logText.text());
    }

    // A batch made in the editor without an apply level saves a file the
    // user can open again, whatever levels the user may write.
    void aBatchWithoutALevelReopens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plain.xml"));
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        page.slotNewCtl(path, true);
        page.firstBatch->logFile->setText(dir.filePath(QStringLiteral("plain.log")));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QVERIFY2(page.save(path, true), qPrintable(page.batchCtl->errorText));
        QVERIFY(!readFile(path).contains("level=\"0\""));
        // Nor a sort it was not given.
        QVERIFY2(readFile(path).contains("<CRITERIA/>") && !readFile(path).contains("sort="), readFile(path));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY2(
            page.load(path, {}, QString(), false) && page.batchList->count() == 1, qPrintable(ModalSeam::lastText()));
    }

    // A run onto a history log that the study server does not give, for
    // any cause but that it has none, does not start: the message gives the
    // server's cause, no record is asked for and the stored log stays as it
    // is. Once the server gives it, the same run keeps the earlier runs. A
    // log the server no longer has starts afresh, not over the page's copy
    // of the run before.
    void aHistoryLogTheServerDoesNotGiveIsNotWrittenOver()
    {
        auto monitor = other();
        QVERIFY(monitor);
        const auto stored = [&] { return monitor->get("/DEdid?cmd=getfile&type=batchlog&name=nightly.log"); };
        const QByteArray before = stored().body;
        const QList<int> runs = ost::runLogRuns(before);
        QVERIFY2(runs.size() >= 2, before);
        auto page = openNightly();
        page->batchList->item(0)->setCheckState(Qt::Unchecked);
        page->batchList->item(1)->setCheckState(Qt::Checked);
        // Each run is confirmed once; a run that stops says why.
        const BatchActionLog *log = batchNamed(*page, QStringLiteral("vitals"))->action->log;
        const auto run = [&](bool stops) {
            ModalSeam::clear();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            if (stops)
                ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            const bool ran = page->runBatchList(false, QString());
            log = batchNamed(*page, QStringLiteral("vitals"))->action->log;
            return ran && ModalSeam::pending() == 0;
        };

        QVERIFY(server.faultStatus(QStringLiteral("getfile"), 500, QStringLiteral("Log store <unreadable>")));
        QVERIFY(server.clearLog());
        QVERIFY(!run(true));
        QCOMPARE(readFile(files(QStringLiteral("batchlog/nightly.log"))), before);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Edits"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String(
                     "Unable to read batch log 'nightly.log' from study server: Log store &lt;unreadable&gt;")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(!page->isRunning());
        const QByteArray asked = server.requestLog();
        QVERIFY2(asked.contains("cmd=getfile&type=batchlog"), asked);
        QVERIFY2(!asked.contains("cmd=taskbyfields") && !asked.contains("cmd=putfile"), asked);
        QVERIFY(server.clearFaults());
        QCOMPARE(stored().body, before);

        QVERIFY2(run(false), qPrintable(ModalSeam::lastText()));
        const QByteArray after = stored().body;
        QCOMPARE(QString::fromUtf8(after), log->logText.text());
        QCOMPARE(ost::runLogRuns(after), runs + QList<int> { int(runs.size()) + 1 });

        QCOMPARE(monitor->post("/DEdid?cmd=deletefile&type=batchlog", "nightly.log\r\n").status, 200);
        QCOMPARE(stored().status, 404);
        QVERIFY2(run(false), qPrintable(ModalSeam::lastText()));
        const QByteArray fresh = stored().body;
        QCOMPARE(QString::fromUtf8(fresh), log->logText.text());
        QCOMPARE(ost::runLogRuns(fresh), QList<int> { 1 });
        QVERIFY2(!fresh.contains("DEdavor_Log_History_Start"), fresh);
    }

    // A batch over a retrieval file on the study server runs only over the
    // file the server gives for that run: refused, nothing runs, whatever
    // local file bears its name, and the message gives the server's cause;
    // given, exactly its pages run; changed on the server, the next run
    // takes the change. A local control file's retrieval file runs from the
    // disk, whatever the server does.
    void aRetrievalFileTheServerDoesNotGiveIsNotReplaced()
    {
        QVERIFY(writeFile(files(QStringLiteral("batchctl/bydrf.ctl")), ost::retrievalFileControl("aes.drf")));
        QVERIFY(writeFile(files(QStringLiteral("drf/aes.drf")), "3001|1|3\n"));
        QVERIFY(clearStartDate());
        // A local file of the server file's name, naming the headache.
        QTemporaryDir here;
        const QString was = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(was); });
        QVERIFY(writeFile(QStringLiteral("aes.drf"), "1001|1|3\n"));
        auto monitor = other();
        QVERIFY(monitor);
        const auto storedLog = [&] { return monitor->get("/DEdid?cmd=getfile&type=batchlog&name=bydrf.xml").body; };
        const QByteArray logBefore = storedLog();

        EdcTask task(session.study.get());
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), &task, nullptr);
        page.getServerBatchList();
        const auto open = [&](const QString &name) {
            if (name.startsWith(QLatin1String("VX:")))
                page.slotOpenServerControl(name.mid(3));
            else
                page.load(name, {}, QString(), false);
            return page.batchList->count() == 1 && page.batchList->item(0)->checkState() == Qt::Checked;
        };
        // Each run asks the password once; a run that stops says why.
        const auto run = [&](bool stops) {
            ModalSeam::clear();
            passwordAsks = 0;
            if (stops)
                ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            const bool ran = page.runBatchList(false, QString());
            return ran && passwordAsks == 1 && ModalSeam::pending() == 0;
        };
        QVERIFY(open(QStringLiteral("VX:bydrf.ctl")));

        QVERIFY(server.faultStatus(QStringLiteral("getfile:drf"), 403, QStringLiteral("Retrieval files <locked>")));
        QVERIFY(server.clearLog());
        QVERIFY(!run(true));
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Edits"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String(
                     "Unable to read retrieval file 'aes.drf' from study server: Retrieval files &lt;locked&gt;")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(!page.isRunning());
        const QByteArray asked = server.requestLog();
        QVERIFY2(ost::runStoppedBeforeItBegan(asked, "drf"), asked);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1||0|"), server.storedPage(aeHeadache));
        QCOMPARE(storedLog(), logBefore);

        QVERIFY(writeFile(QStringLiteral("local.ctl"), ost::retrievalFileControl("aes.drf")));
        QVERIFY(open(here.filePath(QStringLiteral("local.ctl"))));
        QVERIFY2(run(false), qPrintable(ModalSeam::lastText()));
        QVERIFY2(readFile(QStringLiteral("bydrf.xml")).contains("i=\"1001\""), readFile(QStringLiteral("bydrf.xml")));
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|"), server.storedPage(aeHeadache));
        QVERIFY(clearStartDate());

        QVERIFY(server.clearFaults());
        QVERIFY(open(QStringLiteral("VX:bydrf.ctl")));
        QVERIFY2(run(false), qPrintable(ModalSeam::lastText()));
        QByteArray log = storedLog();
        QVERIFY2(log.contains("i=\"3001\"") && !log.contains("i=\"1001\""), log);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1||0|"), server.storedPage(aeHeadache));

        QVERIFY(writeFile(files(QStringLiteral("drf/aes.drf")), "1001|1|3\n"));
        QVERIFY2(run(false), qPrintable(ModalSeam::lastText()));
        log = storedLog();
        QVERIFY2(log.contains("i=\"1001\"") && !log.contains("i=\"3001\""), log);
        QVERIFY2(server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|"), server.storedPage(aeHeadache));
    }

    // Last: the session's connection is lost in it.
    void aLostConnectionEndsTheWalkSayingWhere()
    {
        QVERIFY(clearStartDate());
        auto page = openNightly();
        page->batchList->item(1)->setCheckState(Qt::Checked);
        QSignalSpy keyCounts(page->runner, &DEdavor::BatchKeyCount);
        connect(page->runner, &DEdavor::BatchProgress, page.get(), [&] { session.db->connected = false; });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        page->runBatchList(false, QString());
        session.db->connected = true;
        // The first batch stops at its first record; the second never
        // runs. One message says where, and that its log is not on the
        // study server.
        QCOMPARE(keyCounts.count(), 1);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Edits"));
        const QString text = ModalSeam::lastText();
        QVERIFY2(text.contains(QLatin1String("Batch process was stopped at record [1001, 1, 3]: Not connected")),
            qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Unable to save batch log 'ae_defaults.xml' to study server")),
            qPrintable(text));
        QVERIFY(batchNamed(*page, QStringLiteral("ae_defaults"))
                    ->action->log->logText.text()
                    .contains(QLatin1String("batch process was stopped at this record")));
        QVERIFY(!page->isRunning());
        QVERIFY(!server.storedPage(aeHeadache).contains("|Headache|1|05/11/2026|"));
        QVERIFY(lockable(aeHeadache));
    }
};

// The log area without a server: zoom limits, the twin stylesheet boxes.
class BatchLogViewTest : public QObject
{
    Q_OBJECT

private slots:
    void zoomStaysWithinItsLimits()
    {
        BatchEditForm page(nullptr);
        page.show();
        QVERIFY(!page.isShowHtmlMode());
        const int base = page.zoomActual;
        for (int i = 0; i < 8; ++i)
            page.slotZoomIn();
        QCOMPARE(page.batchOutput->font().pointSize(), base + 5);
        QVERIFY(!page.zoomIBtn->isEnabled() && page.zoomABtn->isEnabled());
        page.slotZoomActual();
        QCOMPARE(page.batchOutput->font().pointSize(), base);
        QVERIFY(!page.zoomABtn->isEnabled());
        for (int i = 0; i < 8; ++i)
            page.slotZoomOut();
        QCOMPARE(page.batchOutput->font().pointSize(), base - 5);
        QVERIFY(!page.zoomOBtn->isEnabled() && page.zoomIBtn->isEnabled());

        page.slotShowHtml();
        QVERIFY(page.isShowHtmlMode());
        for (int i = 0; i < 15; ++i)
            page.slotZoomIn();
        QVERIFY(page.webZoomFactor >= 2.0 - 1e-9 && page.webZoomFactor < 2.05);
        QVERIFY(!page.zoomIBtn->isEnabled() && page.zoomABtn->isEnabled());
        for (int i = 0; i < 20; ++i)
            page.slotZoomOut();
        QVERIFY(page.webZoomFactor <= 0.5 + 1e-9 && page.webZoomFactor > 0.45);
        QVERIFY(!page.zoomOBtn->isEnabled());
    }

    void stylesheetBoxesAgree()
    {
        BatchEditForm page(nullptr);
        QCOMPARE(page.getXslName(), QStringLiteral("batchlog.xsl"));
        // A name typed into the log view's box is added to both.
        page.xslBo2->addItem(QStringLiteral("mine.xsl"));
        page.xslBo2->setCurrentIndex(2);
        QCOMPARE(page.xslBox->itemText(2), QStringLiteral("mine.xsl"));
        QCOMPARE(page.getXslName(), QStringLiteral("mine.xsl"));
        page.setXslName(QStringLiteral("batchlog.xsl"));
        QCOMPARE(page.xslBo2->currentText(), QStringLiteral("batchlog.xsl"));
        int at = 0;
        QString typed = QStringLiteral("a:b.xsl");
        QCOMPARE(page.xslBox->validator()->validate(typed, at), QValidator::Invalid);
        typed = QStringLiteral("a#b");
        QCOMPARE(page.xslBo2->validator()->validate(typed, at), QValidator::Invalid);
        typed = QStringLiteral("plain.xsl");
        QCOMPARE(page.xslBo2->validator()->validate(typed, at), QValidator::Acceptable);
    }

    // A file whose compressed body does not inflate ends its request as a
    // failure with a cause, never as an empty file a run could start over.
    void anUnreadableFileIsAFailedFetch()
    {
        BatchEditForm page(nullptr);
        QSignalSpy ended(&page, &BatchEditForm::RequestProcessed);
        DBEvent reply(&page, QStringLiteral("/DEdid?cmd=getfile&type=batchlog&name=nightly.log&compress"));
        reply.contentType = QStringLiteral("vessaro/getfile");
        reply.status = 200;
        reply.body.write(QByteArray("\x00\x00\x10\x00not zlib", 12));
        QCoreApplication::sendEvent(&page, &reply);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), 500);
        QCOMPARE(page.errorText, QStringLiteral("The file could not be read."));
        QVERIFY(page.replyData.isEmpty());
    }

    // The server's HTML may link anywhere: the view opens nothing itself,
    // and only the page's "Transform Now" link does anything.
    void serverLinksStayInThePage()
    {
        BatchEditForm page(nullptr);
        QVERIFY(!page.webView->openLinks());
        QVERIFY(!page.webView->opensOutsideLinks());
        QVERIFY(!page.batchOutput->openLinks());
        ModalSeam::clear();
        page.slotLinkClicked(QUrl(QStringLiteral("https://example.com/x")));
        page.slotLinkClicked(QUrl(QStringLiteral("VXxml2html")));
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }
};

// The confirmation's summary: one row per item, the APPLY choice in words,
// server files marked, names escaped.
class BatchRunSummaryTest : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("apply");
        QTest::addColumn<QString>("levelRow");
        QTest::newRow("none") << 0 << 3 << "no"
                              << "";
        QTest::newRow("msg") << 2 << 3 << "no"
                             << "";
        QTest::newRow("data") << 1 << 3 << "data &amp; qc"
                              << "3";
        QTest::newRow("all") << 7 << 0 << "data &amp; qc"
                             << "no change";
        QTest::newRow("qc") << 4 << 2 << "qc only"
                            << "2";
        QTest::newRow("qc msg") << 6 << 0 << "qc only"
                                << "no change";
    }

    void rows()
    {
        QFETCH(int, which);
        QFETCH(int, level);
        QFETCH(QString, apply);
        QFETCH(QString, levelRow);
        BatchEditForm page(nullptr);
        auto *b = new Batch(1);
        b->name = QStringLiteral("b1");
        b->selected = true;
        auto *a = new BatchAction;
        a->apply = new BatchActionApply;
        a->apply->which = which;
        a->apply->level = level;
        a->log = new BatchActionLog;
        b->setAction(a);
        page.batchCtl->addBatch(b);
        auto *skipped = new Batch(2);
        skipped->name = QStringLiteral("b2");
        skipped->selected = false;
        page.batchCtl->addBatch(skipped);

        const QString html = page.runSummary(QStringLiteral("VX:a&b.ctl"));
        const auto row = [](const QString &label, const QString &value) {
            return QStringLiteral("<tr><td align=right><b>%1:</b></td><td>&nbsp;&nbsp;%2</td></tr>\n")
                .arg(label, value);
        };
        QVERIFY(html.startsWith(QLatin1String("<table border=0>")));
        QVERIFY(html.contains(row(QStringLiteral("Control Name"), QStringLiteral("a&amp;b.ctl (study server)"))));
        QVERIFY(html.contains(row(QStringLiteral("Batch Name"), QStringLiteral("b1"))));
        QVERIFY(!html.contains(QLatin1String("b2")));
        QVERIFY(html.contains(row(QStringLiteral("Apply Changes"), apply)));
        QCOMPARE(html.contains(QLatin1String("Change to Level")), !levelRow.isEmpty());
        if (!levelRow.isEmpty())
            QVERIFY(html.contains(row(QStringLiteral("Change to Level"), levelRow)));
        QVERIFY(html.contains(row(QStringLiteral("Log File"), QStringLiteral("no log"))));
    }
};

OST_TEST(BatchRunPageTest)
OST_TEST(BatchRunSummaryTest)
OST_TEST(BatchLogViewTest)
#include "tst_batchrun.moc"
