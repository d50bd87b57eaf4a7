// Runs below the main window whose connection is lost part way, driven as
// the user runs them in the main window signed in to vxserver: the Data
// view's Save As PDF and Print to File, its bookmarked PDF, and a batch run
// of the Batch Edits view. Before the program starts itself again for a new
// connection each run has said its failure with the cause, a file it did
// not write whole has left the old one as it was with nothing beside it, and
// a batch run's own log is written; once the fault is gone the same run on
// a new sign-in writes its file.

#include "MainWindowSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/core/Restart.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/PrintForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkFormUi.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

class RunLostLinkTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir home;
    // What the run showed, in order (each dialog's class, title and text),
    // then the restart as "restart: " with its arguments.
    QStringList steps;
    // The run's folder, hidden files too, as it stood when the restart was
    // asked for.
    QStringList atRestart;
    int endedWith = -1;
    // The last session ended with its connection lost: the next sign-in
    // offers to resume it.
    bool sessionLost = false;

    static QByteArray oldBytes(const QString &name) { return "the old " + name.toUtf8() + '\n'; }

    QString freshFolder(const QString &name)
    {
        const QString folder = home.filePath(name);
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) ? folder : QString();
    }

    // The restart asked for is noted, with the folder as it stood then.
    void watchRestart(const QString &folder)
    {
        endedWith = -1;
        Restart::setStarter([this, folder](const QString &, const QStringList &args) {
            steps << QStringLiteral("restart: ") + args.join(QLatin1Char(' '));
            atRestart = ost::filesIn(folder);
            return true;
        });
        Restart::setEnder([this](int status) { endedWith = status; });
    }

    // Signs a new main window in as the monitor and shows the Data view,
    // the offer to resume a session a lost connection ended declined; a
    // dialog the sign-in runs that the test did not answer fails it by name.
    std::unique_ptr<DEdid> signIn()
    {
        auto w = makeMainWindow();
        ModalSeam::clear();
        if (sessionLost)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        UnansweredDialogs unanswered;
        const bool in = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!unanswered.none())
            qWarning("%s", qPrintable(unanswered.text()));
        const bool offered
            = !sessionLost || ModalSeam::lastText().contains(QStringLiteral("terminated due to communication problem"));
        sessionLost = false;
        if (!in || !unanswered.none() || !offered || ModalSeam::pending() != 0)
            return nullptr;
        return w;
    }

    // Notes every dialog the seam answers; `asks` questions are answered
    // OK, and a message the road did not expect is closed and noted.
    void noteDialogs(int asks)
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        ModalSeam::setOnShown([this](const QString &dialogClass) {
            steps << dialogClass + QStringLiteral(": ") + ModalSeam::lastTitle() + QStringLiteral(": ")
                    + ModalSeam::lastText();
        });
        for (int i = 0; i < asks; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
    }

    // The Data view's File menu command run on the open patient, the
    // dialog it opens answered by `answer`, which returns once it has
    // clicked the dialog's button; `asks` questions answered OK.
    template <class Dialog>
    bool dataViewCommand(DEdid &w, const QString &command, int asks, const std::function<void(Dialog *)> &answer)
    {
        if (!showView(w, 2))
            return false;
        QAction *action = shownMenuAction(w, command);
        if (!action)
            return false;
        noteDialogs(asks);
        bool answered = false;
        whenModal<Dialog>([&](Dialog *d) {
            answered = true;
            answer(d);
        });
        action->trigger();
        ModalSeam::setOnShown(nullptr);
        return answered;
    }

    // File > Save As PDF (or Print, answered Print to File) of the open
    // patient's completed pages and page images.
    bool printPages(DEdid &w, const QString &file, bool toPrinter)
    {
        return dataViewCommand<PrintForm>(w,
            toPrinter ? QStringLiteral("&Print...") : QStringLiteral("&Save As PDF..."), toPrinter ? 0 : 1,
            [&](PrintForm *d) {
                d->allChk->setChecked(true);
                d->dataCk->setChecked(true);
                d->blankCk->setChecked(false);
                d->imageCk->setChecked(true);
                d->imagePrimCk->setChecked(true);
                if (toPrinter)
                    PrintDialogSeam::setNextAnswer(true, file);
                else
                    d->fileName->setText(file);
                d->okBtn->click();
            });
    }

    // File > Save As Bookmarked PDF of the open patient's pages with their
    // data, its result window closed.
    bool bookmarkedPdf(DEdid &w, const QString &file)
    {
        return dataViewCommand<BookmarkForm>(w, QStringLiteral("Save As &Bookmarked PDF..."), 1, [&](BookmarkForm *d) {
            d->allChk->setChecked(true);
            d->fileName->setText(file);
            d->rawCk->setChecked(true);
            d->imgCk->setChecked(true);
            d->imagePrimCk->setChecked(true);
            d->createBtn->click();
        });
    }

    // The Batch Edits view's local control file opened through its file
    // dialog and run with the Run button, the summary answered Run.
    bool runBatch(DEdid &w, const QString &control)
    {
        if (!showView(w, 10))
            return false;
        auto *page = static_cast<BatchEditForm *>(w.tabForm->widgetAt(10));
        noteDialogs(1);
        FileDialogSeam::setNextAnswer({ control });
        page->slotOpenLocalControl();
        if (page->batchList->count() != 1 || !page->runBtn->isEnabled())
            return false;
        page->runBtn->click();
        ModalSeam::setOnShown(nullptr);
        return true;
    }

    // Steps up to the restart, joined for a message.
    QString said() const { return steps.join(QLatin1Char('\n')); }

    // In a new sign-in (patient 3001's first page opened when `openPage`)
    // the fault is set and the run driven; false unless the run drove and
    // the program asked to start again.
    bool runUntilRestart(const QString &folder, bool openPage, const std::function<bool()> &fault,
        const std::function<bool(DEdid &)> &drive)
    {
        watchRestart(folder);
        auto w = signIn();
        if (!w || (openPage && !openFromTree(w->dataForm, 3, 3001, 0, 1)) || !fault())
            return false;
        steps.clear();
        const bool driven = drive(*w);
        const bool restarted = QTest::qWaitFor([this] { return endedWith == 2; }, OST_WAIT_MS);
        sessionLost = restarted;
        return driven && restarted;
    }

    // The dialog shown just before the restart, which came last; empty
    // when it did not.
    QString saidLastBeforeRestart() const
    {
        if (steps.size() < 2 || steps.last() != QLatin1String("restart: -start=NoConnection"))
            return QString();
        return steps.at(steps.size() - 2);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
    }

    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
        server.clearFaults();
    }

    // The server drops the connection at the patient's second page: the
    // run says it failed with the cause, and the old file stands alone as it
    // was, before the restart. On a new sign-in, the fault gone, the same
    // run writes the whole PDF.
    void aPdfWhoseLinkIsLostSaysWhyBeforeTheRestart_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("failure");
        const QString noFile = QStringLiteral("No PDF file was written:");
        QTest::newRow("Save As PDF") << 0 << QStringLiteral("MesgForm") << noFile;
        QTest::newRow("Print to File") << 1 << QStringLiteral("MesgForm") << noFile;
        QTest::newRow("Save As Bookmarked PDF")
            << 2 << QStringLiteral("DisplayForm") << QStringLiteral("Error in creating PDF file:");
    }

    void aPdfWhoseLinkIsLostSaysWhyBeforeTheRestart()
    {
        QFETCH(int, road);
        QFETCH(QString, dialog);
        QFETCH(QString, failure);
        const QString folder = freshFolder(QStringLiteral("pdf"));
        const QString name = QStringLiteral("3001.pdf");
        const QString file = QDir(folder).filePath(name);
        QVERIFY(ost::writeFileBytes(file, oldBytes(name)));
        const auto drive
            = [&](DEdid &w) { return road == 2 ? bookmarkedPdf(w, file) : printPages(w, file, road == 1); };
        const bool lost = runUntilRestart(
            folder, true,
            [this] {
                return server.faultDropWhere(QStringLiteral("getrecord"), QStringLiteral("plate"), QStringLiteral("3"));
            },
            drive);
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString message = saidLastBeforeRestart();
        QVERIFY2(message.startsWith(dialog + QStringLiteral(": ")), qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("The remote host closed the connection")), qPrintable(said()));
        QVERIFY2(message.contains(failure), qPrintable(said()));
        QCOMPARE(atRestart, QStringList { name });
        QCOMPARE(ost::filesIn(folder), QStringList { name });
        QCOMPARE(ost::fileBytes(file), oldBytes(name));

        auto again = signIn();
        QVERIFY(again);
        QVERIFY(openFromTree(again->dataForm, 3, 3001, 0, 1));
        steps.clear();
        QVERIFY2(drive(*again), qPrintable(said()));
        QVERIFY2(pdfChecks(file), qPrintable(said()));
        QVERIFY2(pdfPageCount(file) >= 2, qPrintable(said()));
        QCOMPARE(ost::filesIn(folder), QStringList { name });
    }

    // A batch run of a local control file, its log on the disk, whose
    // connection the server drops at the first record: before the restart
    // the run's closing message says where it stopped and why, and its log
    // is written whole saying so, with nothing beside it. The same run on a
    // new sign-in, the fault gone, logs the records it ran.
    void aBatchRunWhoseLinkIsLostWritesItsLogBeforeTheRestart()
    {
        const QString folder = freshFolder(QStringLiteral("batch"));
        const QString control = home.filePath(QStringLiteral("weights.xml"));
        const QString log = QDir(folder).filePath(QStringLiteral("weights.log"));
        QVERIFY(ost::writeFileBytes(control,
            QStringLiteral("<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n <BATCH name=\"weights\">\n"
                           "  <ACTION>\n"
                           "   <LOG which=\"data qc msg\" when=\"all\" file=\"%1\" share=\"no\" mode=\"write\" "
                           "history=\"no\"/>\n"
                           "  </ACTION>\n  <CRITERIA>\n   <PLATE include=\"3\"/>\n"
                           "   <EDIT>check_adverse_event</EDIT>\n  </CRITERIA>\n </BATCH>\n</BATCHLIST>\n")
                .arg(log)
                .toUtf8()));
        const bool lost = runUntilRestart(
            folder, false, [this] { return server.faultDrop(QStringLiteral("getrecord")); },
            [&](DEdid &w) { return runBatch(w, control); });
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString message = saidLastBeforeRestart();
        QVERIFY2(message.startsWith(QStringLiteral("MesgForm: Ostrella - Batch Edits: ")), qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("Lost server connection.")), qPrintable(said()));
        QCOMPARE(atRestart, QStringList { QStringLiteral("weights.log") });
        QCOMPARE(ost::filesIn(folder), atRestart);
        const QByteArray stopped = ost::fileBytes(log);
        QVERIFY2(stopped.contains("batch process was stopped at this record"), stopped);
        QVERIFY2(stopped.trimmed().endsWith("</BATCHLOG>"), stopped);

        auto again = signIn();
        QVERIFY(again);
        steps.clear();
        QVERIFY2(runBatch(*again, control), qPrintable(said()));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !static_cast<BatchEditForm *>(again->tabForm->widgetAt(10))->isRunning(), qPrintable(said()), OST_WAIT_MS);
        const QByteArray ran = ost::fileBytes(log);
        QVERIFY2(!ran.contains("stopped") && ran.contains("i=\"1001\""), ran);
        QCOMPARE(ost::filesIn(folder), atRestart);
    }
};
OST_TEST(RunLostLinkTest)

#include "tst_runlostlink.moc"
