// Runs below the main window whose connection is lost part way, driven as
// the user runs them in the main window signed in to vxserver: the Data
// view's Save As PDF, Print to File and bookmarked PDF, the List view's
// bookmarked PDF and import, a batch run of the Batch Edits view, the
// Data view's batch validate, its batch sign and its import of patient CRFs,
// and the Faxes view's move of a page to another study.
// Before the program starts itself again for a new connection each run has
// said its failure with the cause, a file it did not write whole has left
// the old one as it was with nothing beside it, and a run's own log is
// written; once the fault is gone the same run on a new sign-in writes its
// file.

#include "AttachSteps.h"
#include "DocFixture.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "SignedDemo.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/core/Restart.h"
#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/FaxMenu.h"
#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchSign.h"
#include "dataview/KeyForm.h"
#include "dataview/PrintForm.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "import/gui/DocData.h"
#include "import/gui/DocForm.h"
#include "import/gui/DocTable.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/common/VXtableView.h"
#include "login/gui/InputForm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkFormUi.h"
#include "tasks/gui/BatchForm.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

class RunLostLinkTest : public MainWindowRoadTest
{
    Q_OBJECT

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

    // The view's File menu command, the dialog it opens answered by
    // `answer`, which returns once it has clicked the dialog's button;
    // `asks` questions answered OK.
    template <class Dialog>
    bool viewCommand(DEdid &w, int view, const QString &command, int asks, const std::function<void(Dialog *)> &answer)
    {
        if (!showView(w, view))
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
        return viewCommand<PrintForm>(w, 2, toPrinter ? QStringLiteral("&Print...") : QStringLiteral("&Save As PDF..."),
            toPrinter ? 0 : 1, [&](PrintForm *d) {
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

    // File > Save As Bookmarked PDF of the pages with their data and page
    // images: in the Data view the open patient's, in the List view the
    // listed rows'. Its result window is closed.
    bool bookmarkedPdf(DEdid &w, int view, const QString &file)
    {
        // The two views name the command with mnemonics of their own.
        const QString command
            = view == 9 ? QStringLiteral("Save As Bookmarked PDF...") : QStringLiteral("Save As &Bookmarked PDF...");
        return viewCommand<BookmarkForm>(w, view, command, 1, [&](BookmarkForm *d) {
            if (view == 9)
                d->rptAllCk->setChecked(true);
            else
                d->allChk->setChecked(true);
            d->fileName->setText(file);
            d->rawCk->setChecked(true);
            d->imgCk->setChecked(true);
            d->imagePrimCk->setChecked(true);
            d->createBtn->click();
        });
    }

    // The List view showing the listing of queries, the rows whose pages a
    // bookmarked PDF is made of; `dropAt` gets a key of the last row's page
    // that the first row's, which the view itself reads, does not have.
    static bool listQueries(DEdid &w, QString *dropAt)
    {
        if (!showView(w, 9) || !w.listForm->plateItem(501))
            return false;
        w.listForm->slotAboutToChange(w.listForm->plateItem(501));
        const VXtableView *rows = w.listForm->recordTable();
        const Record *first = rows->rowCount() >= 2 ? rows->getRecord(0) : nullptr;
        const Record *last = first ? rows->getRecord(rows->rowCount() - 1) : nullptr;
        if (!last)
            return false;
        if (last->getPatientID() != first->getPatientID())
            *dropAt = QStringLiteral("id=%1").arg(last->getPatientID());
        else if (last->getPlateNumber() != first->getPlateNumber())
            *dropAt = QStringLiteral("plate=%1").arg(last->getPlateNumber());
        else if (last->getVisitNumber() != first->getVisitNumber())
            *dropAt = QStringLiteral("visit=%1").arg(last->getVisitNumber());
        return !dropAt->isEmpty();
    }

    // The List view's File > Import Data of the rows into plate 2, the
    // columns mapped in order, saved to the database in mode New with the
    // log to a file; the closing message closed. Null when the wizard did
    // not come.
    ImpForm *importRows(DEdid &w, const QString &rows, const QString &log)
    {
        ImpForm *form = attachsteps::importUpToSave(w, home.filePath(QStringLiteral("rows.dat")), rows.toUtf8(), log);
        if (!form)
            return nullptr;
        noteDialogs(0);
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        UnansweredDialogs unanswered;
        form->slotSaveDataBase();
        ModalSeam::setOnShown(nullptr);
        if (!unanswered.none())
            steps << unanswered.text();
        return unanswered.none() ? form : nullptr;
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

    // The next signature password prompt answered with the monitor's.
    static void answerSignaturePassword()
    {
        whenModal<InputForm>([](InputForm *prompt) {
            if (prompt->nameVal->isVisible())
                prompt->nameVal->setText(QStringLiteral("monitor"));
            prompt->inputVal->setText(QStringLiteral("Monitor254!"));
            prompt->okBtn->click();
        });
    }

    // Runs the command, `answered` as its dialog left it: noted in the steps
    // as `otherwise` when false.
    bool ranCommand(QAction *action, const bool &answered, const QString &otherwise)
    {
        action->trigger();
        ModalSeam::setOnShown(nullptr);
        if (!answered)
            steps << otherwise;
        return answered;
    }

    // The Data view's menu command, its dialogs noted from here; null when
    // the view or the command is not there.
    QAction *dataViewCommand(DEdid &w, const QString &command)
    {
        QAction *action = showView(w, 2) ? shownMenuAction(w, command) : nullptr;
        if (action)
            noteDialogs(0);
        return action;
    }

    // The Data view's Select > Batch Validate of the open patient's open
    // pages to the last level offered, the signature password answered;
    // the level chosen, or -1 when the dialog did not come.
    int validateOpenPages(DEdid &w)
    {
        QAction *action = dataViewCommand(w, QStringLiteral("&Batch Validate..."));
        if (!action)
            return -1;
        int level = -1;
        whenModal<BatchForm>([&](BatchForm *d) {
            d->allChk->setChecked(true);
            d->levelBox->setCurrentIndex(d->levelBox->count() - 1);
            level = d->getSignLevel();
            answerSignaturePassword();
            d->okBtn->click();
        });
        action->trigger();
        ModalSeam::setOnShown(nullptr);
        return level;
    }

    // The Data view's Select > Batch Sign of the open patient's signable
    // pages, the levels kept, the signature password answered; false when
    // the dialog did not come.
    bool signOpenPages(DEdid &w)
    {
        QAction *action = dataViewCommand(w, QStringLiteral("Batch Sign..."));
        if (!action)
            return false;
        bool answered = false;
        whenModal<BatchSign>([&](BatchSign *d) {
            answered = d->batchKeys().size() >= 2;
            if (!answered)
                steps << QStringLiteral("fewer than two pages to sign");
            d->pidCk->setChecked(true);
            d->levelBox->setCurrentIndex(0);
            answerSignaturePassword();
            d->signBtn->click();
        });
        return ranCommand(action, answered, QStringLiteral("no batch sign dialog"));
    }

    // The Data view's Patient > Import Patient CRFs of the PDF, read as the
    // dialog reads it, its pages imported as the worksheets they identify
    // once all are selected and `selected` has run, the password answered;
    // false when the dialog did not come or its pages were not all
    // selected.
    bool importCrfs(DEdid &w, const QString &pdf, const std::function<bool()> &selected)
    {
        QAction *action = dataViewCommand(w, QStringLiteral("&Import Patient CRFs..."));
        if (!action)
            return false;
        FileDialogSeam::setNextAnswer({ pdf });
        bool ready = false;
        whenModal<DocForm>([&](DocForm *d) {
            d->taskBox->setCurrentIndex(2);
            d->slotSelectAll();
            ready = d->table() && d->table()->numChecked() == d->grid()->rowCount() && d->grid()->rowCount() > 0
                && selected();
            if (!ready)
                return;
            answerSignaturePassword();
            d->importBtn->click();
        });
        return ranCommand(action, ready, QStringLiteral("the CRF import dialog was not made ready"));
    }

    // The Faxes view with the new pages taken from the selection dialog and
    // the page open: a row of the new queue, or with `filed` the filed page
    // of that line listed alone, as a listing of filed pages shows it; null
    // when the page did not open.
    static FaxTreeItem *openFax(DEdid &w, const QString &name, const QString &filed)
    {
        FaxForm *form = faxesWithNewPages(w, 3);
        if (!form)
            return nullptr;
        FaxTree *tree = form->faxTree;
        if (!filed.isEmpty()) {
            tree->unlockAll();
            tree->deleteAllFax();
            QString line = filed;
            QTextStream stream(&line);
            tree->buildFaxList(stream);
        }
        FaxTreeItem *item = nullptr;
        for (int i = 0; i < tree->faxCount(); ++i)
            if (FaxTree::getFaxName(tree->faxItem(i)) == name)
                item = tree->faxItem(i);
        if (!item)
            return nullptr;
        if (!filed.isEmpty())
            item->setFaxStatus(FAX_FINAL, true);
        tree->slotAboutToChange(item);
        return form->faxView->getFaxItem() == item ? item : nullptr;
    }

    // A page's key dialog, shown by `change`, moved to study 255 and OK
    // pressed; the `asks` questions that follow answered OK, and the
    // signature password given where the page's view asks it (`signs`).
    // False when the key dialog did not come.
    template <class Dialog> bool answerMoveTo255(int asks, bool signs, const std::function<void()> &change)
    {
        noteDialogs(asks);
        bool answered = false;
        whenModal<Dialog>([&](Dialog *d) {
            d->studyCk->setChecked(true);
            d->newSnum->setText(QStringLiteral("255"));
            answered = d->okBtn->isEnabled();
            if (signs)
                answerSignaturePassword();
            d->okBtn->click();
        });
        change();
        ModalSeam::setOnShown(nullptr);
        if (!answered)
            steps << QStringLiteral("no key dialog to move the page");
        return answered;
    }

    // The Faxes view's Page > Fix Keys of the open page to study 255.
    bool moveToStudy255(DEdid &w)
    {
        auto *form = static_cast<FaxForm *>(w.tabForm->widgetAt(6));
        return form && form->faxMenu
            && answerMoveTo255<FaxKeyForm>(1, false, [form] { form->faxMenu->slotPageFixKey(); });
    }

    // The Data view's Page > Change Keys of the open page to study 255.
    bool moveDataPageToStudy255(DEdid &w)
    {
        return showView(w, 2) && answerMoveTo255<KeyForm>(2, true, [&w] {
            static_cast<DataMenu *>(w.edcMenu->menuSet(2))->slotPageFixKey();
        });
    }

    // The List view's Page > Fix Keys of the row in view to study 255.
    bool moveListPageToStudy255(DEdid &w)
    {
        return showView(w, 9) && answerMoveTo255<ListKeyForm>(2, true, [&w] { w.listForm->slotPageFixKey(); });
    }

    // The List view on the row of the page, as a user picks it from the
    // plate's listing; false when the row is not there.
    static bool openListRow(DEdid &w, qint64 id, int visit, int plate)
    {
        if (!showView(w, 9) || !w.listForm->plateItem(plate))
            return false;
        w.listForm->slotAboutToChange(w.listForm->plateItem(plate));
        return w.listForm->recordTable()->selectRecord(id, visit, plate, 0, 0) && w.listForm->currentRecord()
            && w.listForm->currentRecord()->getPatientID() == id;
    }

    // The router's queue as vxserver holds it: its page names.
    QStringList routerPages() const
    {
        QStringList names;
        const QString text = QString::fromUtf8(ost::fileBytes(server.dataDir() + QStringLiteral("/router/pages")));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char('|'), 0, 0);
        return names;
    }

    // Steps up to the restart, joined for a message.
    QString said() const { return steps.join(QLatin1Char('\n')); }

    // In a new sign-in made ready by `prepare` the fault is set and the run
    // driven; false unless the run drove and the program asked to start
    // again.
    bool runUntilRestart(const QString &folder, const std::function<bool(DEdid &)> &prepare,
        const std::function<bool()> &fault, const std::function<bool(DEdid &)> &drive)
    {
        watchRestart(folder);
        auto w = signIn();
        if (!w || !prepare(*w) || !fault()) {
            steps << QStringLiteral("the run's window was not made ready");
            return false;
        }
        steps.clear();
        if (!drive(*w)) {
            steps << QStringLiteral("the run lost its way");
            return false;
        }
        sessionLost = QTest::qWaitFor([this] { return endedWith == 2; }, OST_WAIT_MS);
        if (!sessionLost)
            steps << QStringLiteral("no restart");
        return sessionLost;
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
    void cleanup()
    {
        MainWindowRoadTest::cleanup();
        FileDialogSeam::clearAnswers();
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
        server.clearFaults();
    }

    // The server drops the connection at a page after the first: the run
    // says it failed with the cause, and the old file stands alone as it
    // was, before the restart. On a new sign-in, the fault gone, the same
    // run writes the whole PDF.
    void aPdfWhoseLinkIsLostSaysWhyBeforeTheRestart_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("dropAt");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("failure");
        const QString noFile = QStringLiteral("No PDF file was written:");
        const QString noBookmarks = QStringLiteral("Error in creating PDF file:");
        QTest::newRow("Data, Save As PDF") << 0 << QStringLiteral("plate=3") << QStringLiteral("MesgForm") << noFile;
        QTest::newRow("Data, Print to File") << 1 << QStringLiteral("plate=3") << QStringLiteral("MesgForm") << noFile;
        QTest::newRow("Data, Save As Bookmarked PDF")
            << 2 << QStringLiteral("plate=3") << QStringLiteral("DisplayForm") << noBookmarks;
        QTest::newRow("List, Save As Bookmarked PDF") << 3 << QString() << QStringLiteral("DisplayForm") << noBookmarks;
    }

    void aPdfWhoseLinkIsLostSaysWhyBeforeTheRestart()
    {
        QFETCH(int, road);
        QFETCH(QString, dropAt);
        QFETCH(QString, dialog);
        QFETCH(QString, failure);
        const QString folder = freshFolder(QStringLiteral("pdf"));
        const QString name = QStringLiteral("3001.pdf");
        const QString file = QDir(folder).filePath(name);
        QVERIFY(ost::writeFileBytes(file, oldBytes(name)));
        // The List view's rows say where its run is cut.
        const auto prepare = [&](DEdid &w) {
            return road == 3 ? listQueries(w, &dropAt) : openFromTree(w.dataForm, 3, 3001, 0, 1) != nullptr;
        };
        const auto drive = [&](DEdid &w) {
            return road >= 2 ? bookmarkedPdf(w, road == 3 ? 9 : 2, file) : printPages(w, file, road == 1);
        };
        const bool lost = runUntilRestart(
            folder, prepare,
            [&] {
                // Where no page is named, the first getrecord drops.
                return dropAt.isEmpty()
                    ? server.faultDrop(QStringLiteral("getrecord"))
                    : server.faultDropWhere(QStringLiteral("getrecord"), dropAt.section(QLatin1Char('='), 0, 0),
                        dropAt.section(QLatin1Char('='), 1));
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
        QVERIFY(prepare(*again));
        steps.clear();
        QVERIFY2(drive(*again), qPrintable(said()));
        QVERIFY2(pdfChecks(file), qPrintable(said()));
        QVERIFY2(pdfPageCount(file) >= 2, qPrintable(said()));
        QCOMPARE(ost::filesIn(folder), QStringList { name });
    }

    // An import of two new pages whose connection the server drops at the
    // second: before the restart the run's log is written whole, with the
    // page imported, the one that failed and its cause, and the closing
    // message names it; the server holds the first page only. On a new
    // sign-in, the fault gone, the same rows import the second page.
    void anImportWhoseLinkIsLostWritesItsLogBeforeTheRestart()
    {
        const QString folder = freshFolder(QStringLiteral("import"));
        const QString log = QDir(folder).filePath(QStringLiteral("import.log"));
        const QString rows = QStringLiteral("1|1|0000/0000000|254|2|4|1002||70.5|120|||\n"
                                            "1|1|0000/0000000|254|2|4|1003||71.0|121|||\n");
        const bool lost = runUntilRestart(
            folder, [](DEdid &) { return true; },
            [this] {
                return server.faultDropWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("1003"));
            },
            [&](DEdid &w) { return importRows(w, rows, log) != nullptr; });
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString message = saidLastBeforeRestart();
        QVERIFY2(message.startsWith(QStringLiteral("MesgForm: ")) && message.contains(log), qPrintable(said()));
        QCOMPARE(atRestart, QStringList { QStringLiteral("import.log") });
        const QString written = QString::fromUtf8(ost::fileBytes(log));
        QVERIFY2(written.contains(QStringLiteral("The remote host closed the connection")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("End of Import: ")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("         1 imported")), qPrintable(written));
        const QByteArray imported = server.storedPage("id=1002&visit=4&plate=2");
        QVERIFY2(imported.contains("|1002||070.5|120|"), imported);
        const QByteArray failed = server.storedPage("id=1003&visit=4&plate=2");
        QVERIFY2(!failed.contains("|1003|"), failed);

        auto again = signIn();
        QVERIFY(again);
        steps.clear();
        QVERIFY2(importRows(*again, rows, log), qPrintable(said()));
        const QByteArray second = server.storedPage("id=1003&visit=4&plate=2");
        QVERIFY2(second.contains("|1003||071.0|121|"), second);
        QCOMPARE(ost::filesIn(folder), QStringList { QStringLiteral("import.log") });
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
            folder, [](DEdid &) { return true; }, [this] { return server.faultDrop(QStringLiteral("getrecord")); },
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

    // A batch validate of patient 1001's open pages whose connection the
    // server drops at the second page: before the restart its closing
    // message says where it stopped, with the cause, and counts the page
    // changed and the one not run; the server holds the first at the new
    // level and the second as it was.
    void aBatchValidateWhoseLinkIsLostSaysWhereItStoppedBeforeTheRestart()
    {
        const QByteArray stoppedPage = "id=1001&visit=1&plate=3";
        int level = -1;
        QByteArray before;
        const bool lost = runUntilRestart(
            home.path(), [](DEdid &w) { return openFromTree(w.dataForm, 1, 1001, 1, 2) != nullptr; },
            [&] {
                before = server.storedPage(stoppedPage);
                return server.faultDropWhere(QStringLiteral("getrecord"), QStringLiteral("plate"), QStringLiteral("3"));
            },
            [&](DEdid &w) { return (level = validateOpenPages(w)) > 0; });
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString message = saidLastBeforeRestart();
        QVERIFY2(message.startsWith(QStringLiteral("MesgForm: Ostrella - Batch Validate: Batch validate stopped at "
                                                   "record [1001, 1, 3]: the connection to the server is lost (The "
                                                   "remote host closed the connection).")),
            qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("<b>1</b> records changed to level <b>%1</b>").arg(level)),
            qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("<b>1</b> not run: the connection was lost")), qPrintable(said()));
        const QByteArray changed = server.storedPage("id=1001&visit=1&plate=2");
        // The page's line: "d|" then its status and level.
        QVERIFY2(changed.split('|').value(2) == QByteArray::number(level), changed);
        QCOMPARE(server.storedPage(stoppedPage), before);
    }

    // The demo's barcoded CRFs of patient 1001 (visit 4's vital signs and
    // adverse event pages) imported from the Data view, the connection
    // dropped at the second page: before the restart the import's log says
    // where it stopped and why, counts the page imported and the one not
    // run, and rejects none; the server holds the first page alone. On a
    // new sign-in, the fault gone, the same import stores both.
    void aCrfImportWhoseLinkIsLostLogsWhereItStoppedBeforeTheRestart()
    {
        QTemporaryDir dir;
        const docfixture::DemoCrfs crfs(dir);
        if (!crfs.ready())
            QSKIP("no page renderer or no demo document writer");
        const QByteArray first = "id=1001&visit=4&plate=2";
        const QByteArray second = "id=1001&visit=4&plate=3";
        QVERIFY(!server.storedPage(first).contains("d|"));
        QVERIFY(!server.storedPage(second).contains("d|"));
        const auto openPatient = [](DEdid &w) { return openFromTree(w.dataForm, 1, 1001, 1, 2) != nullptr; };
        const bool lost = runUntilRestart(
            home.path(), openPatient, [] { return true; },
            [&](DEdid &w) {
                return importCrfs(w, crfs.pdf, [this] {
                    return server.faultDropWhere(
                        QStringLiteral("getrecord"), QStringLiteral("plate"), QStringLiteral("3"));
                });
            });
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString log = saidLastBeforeRestart();
        QVERIFY2(log.startsWith(QStringLiteral("DisplayForm: Ostrella - Import Patient CRFs: ")), qPrintable(said()));
        const QString cause
            = QStringLiteral("the connection to the server is lost (The remote host closed the connection)");
        QVERIFY2(log.contains(QStringLiteral("Import was stopped at page 2 [1001, 4, 3]: ") + cause + QLatin1Char('.')),
            qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("       1  pages imported")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("       1  pages not run: the connection was lost")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("1001               |4    |3    |            |stopped: ") + cause),
            qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("rejected")), qPrintable(log));
        // The page imported is the server's, under the image the log names.
        const QByteArray stored = server.storedPage(first);
        const QString image = QString::fromUtf8(stored.split('|').value(3));
        QVERIFY2(stored.startsWith("d|") && !image.isEmpty(), stored);
        QVERIFY2(
            log.contains(QStringLiteral("1001               |4    |2    |%1|imported as primary image").arg(image)),
            qPrintable(log));
        QVERIFY(!server.storedPage(second).contains("d|"));

        auto again = signIn();
        QVERIFY(again);
        QVERIFY(openPatient(*again));
        steps.clear();
        QVERIFY2(importCrfs(*again, crfs.pdf, [] { return true; }), qPrintable(said()));
        QTRY_VERIFY2_WITH_TIMEOUT(server.storedPage(second).startsWith("d|"), qPrintable(said()), OST_WAIT_MS);
        QVERIFY(server.storedPage(first).startsWith("d|"));
        const QString whole = steps.value(steps.size() - 1);
        QVERIFY2(
            whole.contains(QStringLiteral("       2  pages imported")) && !whole.contains(QStringLiteral("not run")),
            qPrintable(said()));
    }

    // A page moved to another study whose connection the server drops part
    // way: on the Data view at the page's image; on the Faxes view at a
    // filed page's own image, after its png secondary went, or at a new
    // page's removal from the new pages, after its image went; on the List
    // view at the page's image. Before the restart the move says where it stopped and
    // why and counts the images sent and those not sent, and vxserver's
    // router holds those sent alone, the page as it was. On a new sign-in,
    // the fault gone, the same move goes through.
    void aPageMoveWhoseLinkIsLostSaysWhereItStoppedBeforeTheRestart_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("filed");
        QTest::addColumn<QString>("dropAt");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QStringList>("routed");
        QTest::addColumn<QString>("said");
        const QString stoppedAt = QStringLiteral(
            "Sending the page to the router for study 255 stopped at image <b>%1</b>: the connection to the server is "
            "lost (The remote host closed the connection).<br><br>%2 images sent to the router, %3 not sent; the "
            "page stays in this study.");
        QTest::newRow("Data page, its image") << "data" << QString() << QString() << "newrouterimage"
                                              << "2612.0001002|Moved from study 254|254|3001|0|1" << QStringList()
                                              << stoppedAt.arg(QStringLiteral("2612/0001002")).arg(0).arg(1);
        QTest::newRow("List tab, its image") << "list" << QString() << QString() << "newrouterimage"
                                             << "2612.0001002|Moved from study 254|254|3001|0|1" << QStringList()
                                             << stoppedAt.arg(QStringLiteral("2612/0001002")).arg(0).arg(1);
        QTest::newRow("Faxes, a filed page's own image")
            << "faxes"
            << "2612/0004001"
            << "0|0|2612/0004001|254|3|1|3001|"
            << "newrouterimage"
            << "2612.0004001|Moved from study 254|254|3001|1|3" << QStringList { "2612.0004002" }
            << stoppedAt.arg(QStringLiteral("2612/0004001")).arg(1).arg(1);
        QTest::newRow("Faxes, a new page's removal")
            << "faxes"
            << "2612/0016001" << QString() << "newrecordop" << QString() << QStringList { "2612.0016001" }
            << "The page <b>2612/0016001</b> was sent to the router for study 255, but it could not be taken off "
               "the new pages: the connection to the server is lost (The remote host closed the connection).<br><br>1 "
               "images sent to the router.";
    }

    void aPageMoveWhoseLinkIsLostSaysWhereItStoppedBeforeTheRestart()
    {
        QFETCH(QString, view);
        QFETCH(QString, page);
        QFETCH(QString, filed);
        QFETCH(QString, dropAt);
        QFETCH(QString, match);
        QFETCH(QStringList, routed);
        QFETCH(QString, said);
        if (view == QLatin1String("list")) {
            // The Data page's row moved the page: the demo study is made
            // anew, the page in it again.
            server.stop();
            QString why;
            QVERIFY2(server.start(&why), qPrintable(why));
            sessionLost = false;
        }
        const QStringList routerBefore = routerPages();
        const bool faxes = view == QLatin1String("faxes");
        const QByteArray keys = faxes ? "id=3001&visit=1&plate=3" : "id=3001&visit=0&plate=1";
        const QByteArray storedBefore = server.storedPage(keys);
        const auto open = [&](DEdid &w) {
            if (view == QLatin1String("list"))
                return openListRow(w, 3001, 0, 1);
            return faxes ? openFax(w, page, filed) != nullptr : openFromTree(w.dataForm, 3, 3001, 0, 1) != nullptr;
        };
        const auto move = [&](DEdid &w) {
            if (view == QLatin1String("list"))
                return moveListPageToStudy255(w);
            return faxes ? moveToStudy255(w) : moveDataPageToStudy255(w);
        };
        const bool lost = runUntilRestart(
            home.path(), open,
            [&] {
                return match.isEmpty() ? server.faultDrop(dropAt)
                                       : server.faultDropWhere(dropAt, QStringLiteral("info"), match);
            },
            move);
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(this->said()));
        QCOMPARE(saidLastBeforeRestart(), QStringLiteral("MesgForm: Ostrella - Error: ") + said);
        QCOMPARE(routerPages(), routerBefore + routed);
        QCOMPARE(server.storedPage(keys), storedBefore);

        auto again = signIn();
        QVERIFY(again);
        FaxTreeItem *item = nullptr;
        QVERIFY(!faxes ? open(*again) : (item = openFax(*again, page, filed)) != nullptr);
        steps.clear();
        QVERIFY2(move(*again), qPrintable(this->said()));
        QVERIFY2(!this->said().contains(QStringLiteral("Error")), qPrintable(this->said()));
        if (item)
            QCOMPARE(item->getFaxStatus(), FAX_DONE);
        if (!filed.isEmpty() || !faxes)
            QVERIFY2(!server.storedPage(keys).contains("d|"), server.storedPage(keys));
    }

    // Last of the class, as it reseeds the server's demo study for signing
    // (the vital signs pages of patient 1001 at visits 3, 90 and 99 final).
    // A batch sign of patient 1001's pages whose connection the server drops
    // at visit 90's page: before the restart its report says where it stopped, with
    // the cause, and counts the pages signed and those not run; the server
    // holds the signed pages signed and the stopped one as it was.
    void aBatchSignWhoseLinkIsLostSaysWhereItStoppedBeforeTheRestart()
    {
        const QByteArray stoppedPage = "id=1001&visit=90&plate=2";
        QByteArray before, signedBefore;
        QList<BatchKey> keys;
        QString why;
        QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        // The new store knows no session a lost connection ended.
        sessionLost = false;
        const auto pages = [](DEdid &w) {
            Study *study = EDC::currentStudy();
            if (!study)
                return false;
            EdcRequest request(study->getDB());
            request.study = study;
            for (unsigned visit : { 3u, 90u, 99u })
                if (!putVitals(request, vitals(1001, visit, 1, 1)))
                    return false;
            return openFromTree(w.dataForm, 1, 1001, 1, 2) != nullptr;
        };
        const bool lost = runUntilRestart(
            home.path(), pages,
            [&] {
                before = server.storedPage(stoppedPage);
                signedBefore = server.storedPage("id=1001&visit=3&plate=2");
                return server.faultDropWhere(
                    QStringLiteral("getrecord"), QStringLiteral("visit"), QStringLiteral("90"));
            },
            [&](DEdid &w) {
                const bool ran = signOpenPages(w);
                if (w.dataForm && w.dataForm->findChild<BatchSign *>())
                    keys = w.dataForm->findChild<BatchSign *>()->batchKeys();
                return ran;
            });
        QVERIFY(server.clearFaults());
        QVERIFY2(lost, qPrintable(said()));

        const QString message = saidLastBeforeRestart();
        QVERIFY2(message.startsWith(QStringLiteral("DisplayForm: Ostrella - Batch Sign: Start: ")), qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("Batch sign stopped at record [1001, 90, 2]: the connection to the "
                                                 "server is lost (The remote host closed the connection).")),
            qPrintable(said()));
        qsizetype at = 0;
        while (at < keys.size() && !(keys.at(at).visit == 90 && keys.at(at).plate == 2))
            ++at;
        QVERIFY2(at > 0 && at < keys.size(), qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("%1 records successfully signed.").arg(at)), qPrintable(said()));
        QVERIFY2(message.contains(QStringLiteral("%1 records not run: the connection was lost.").arg(keys.size() - at)),
            qPrintable(said()));
        QVERIFY2(!message.contains(QStringLiteral("not eligible")) && !message.contains(QStringLiteral("in use")),
            qPrintable(said()));
        const QByteArray signedPage = server.storedPage("id=1001&visit=3&plate=2");
        QVERIFY2(signedPage != signedBefore && signedPage.contains("Mona Monitor"), signedPage);
        QCOMPARE(server.storedPage(stoppedPage), before);
    }
};
OST_TEST(RunLostLinkTest)

#include "tst_runlostlink.moc"
