/*
 * Drives the Batch Edits page, BatchEditForm, through its slots and widgets, first with no server
 * and then against a live vxserver with a signed-in study session. Many checks compare two
 * structures that must stay in step: the rows of batchList and the editors of batchStack, with
 * firstBatch at index 0 even when the list is empty. Dialogs are answered through ModalSeam, so a
 * test queues its answers before the call that asks. The server tests share one server and one
 * session, and rely on control files that initTestCase writes into the server's data folder.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchList.h"
#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchEditor.h"
#include "batch/gui/BatchSelect.h"
#include "batch/gui/BatchWidget.h"
#include "widgets/DisplayForm.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Gathers the row texts in list order, so a single comparison with a QStringList checks count,
// names and order together.
QStringList rowNames(const BatchEditForm &page)
{
    QStringList names;
    for (int i = 0; i < page.batchList->count(); ++i)
        names << page.batchList->item(i)->text();
    return names;
}

// The cast is unchecked: it relies on batchStack holding BatchWidget pages. An index outside the
// stack gives a null pointer, as QStackedWidget::widget does.
BatchWidget *editorAt(const BatchEditForm &page, int i)
{
    return static_cast<BatchWidget *>(page.batchStack->widget(i));
}

} // namespace

// The Batch Edits page without a server: its views, its batch list with
// names, moves and removals, and the button states that follow them.
class BatchPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Two separate reasons hide the editors: the log view, which gives them back when it is left,
    // and the user's own Hide, which must outlast a trip to the log view and back.
    void viewsHideAndRestoreTheEditors()
    {
        BatchEditForm page(nullptr);
        // The page has to be shown because the last check uses isVisible, which is false for any
        // child of an unshown window. The isHidden checks read a child's own hidden state and do
        // not depend on this.
        page.show();
        QVERIFY(page.ctlToggle->isChecked() && !page.logToggle->isChecked());
        QVERIFY(!page.batchFm->isHidden());
        page.slotSelectLog();
        QCOMPARE(page.viewerStack->currentIndex(), 1);
        QVERIFY(page.batchFm->isHidden());
        page.slotSelectCtl();
        QVERIFY(!page.batchFm->isHidden());
        page.slotHideBatch();
        page.slotSelectLog();
        page.slotSelectCtl();
        QVERIFY(page.batchFm->isHidden());
        QVERIFY(page.showBtn->isVisible() && !page.hideBtn->isVisible());
    }

    void newBatchesTakeTheFirstFreeName()
    {
        BatchEditForm page(nullptr);
        // Before a file is open there is already one editor, disabled and without a row. The first
        // batch takes over this same widget, and its id moves from 65536 to 65537, instead of a
        // second editor being added.
        QCOMPARE(page.firstBatch->batchId, 65536);
        QVERIFY(!page.firstBatch->isEnabled());
        page.slotNewCtl(QStringLiteral("/tmp/new.xml"), true);
        QCOMPARE(page.nameVal->text(), QStringLiteral("/tmp/new.xml"));
        QCOMPARE(rowNames(page), QStringList({ "New_Batch" }));
        QCOMPARE(editorAt(page, 0), page.firstBatch);
        QVERIFY(page.firstBatch->isEnabled());
        QCOMPARE(page.firstBatch->batchId, 65537);
        page.slotNewBatch();
        page.slotNewBatch();
        QCOMPARE(rowNames(page), QStringList({ "New_Batch", "New_Batch1", "New_Batch2" }));
        QCOMPARE(page.batchStack->count(), 3);
        page.batchList->setCurrentRow(1);
        editorAt(page, 1)->setBatchName(QStringLiteral("renamed"));
        QCOMPARE(page.batchList->item(1)->text(), QStringLiteral("renamed"));
        // The rename above freed New_Batch1 while New_Batch and New_Batch2 are still taken. The
        // search starts from the lowest name again, so the fourth batch becomes New_Batch1 and not
        // New_Batch3.
        page.slotNewBatch();
        QCOMPARE(page.batchList->item(3)->text(), QStringLiteral("New_Batch1"));
    }

    // An empty message stands for an accepted name. Names are compared after blanks are
    // simplified, so " A " collides with "A" and three blanks count as no name, but case matters,
    // so "a" may stand beside "A".
    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate") << "A"
                                   << "Duplicate name 'A'";
        QTest::newRow("duplicate after simplifying") << " A "
                                                     << "Duplicate name 'A'";
        QTest::newRow("parenthesis") << "B(1)"
                                     << "BATCH name contains invalid character";
        QTest::newRow("blanks only") << "   "
                                     << "BATCH name is required";
        QTest::newRow("other case") << "a"
                                    << "";
    }

    void namesAreChecked()
    {
        QFETCH(QString, second);
        QFETCH(QString, message);
        BatchEditForm page(nullptr);
        page.slotNewCtl(QStringLiteral("/tmp/n.xml"), true);
        page.slotNewBatch();
        // Row 0 is named first, while row 1 still reads New_Batch1, so the message checked below
        // can come only from the second name.
        page.batchList->item(0)->setText(QStringLiteral("A"));
        page.batchList->item(1)->setText(second);
        QCOMPARE(page.mesgLbl->text(), message);
        // One bad name blocks saving, editing and running alike, so the expected state of all
        // three buttons follows from whether a message is expected.
        QCOMPARE(page.saveBtn->isEnabled(), message.isEmpty());
        QCOMPARE(page.editBtn->isEnabled(), message.isEmpty());
        QCOMPARE(page.runBtn->isEnabled(), message.isEmpty());
    }

    void runAndTaskFollowTheTicks()
    {
        BatchEditForm page(nullptr);
        page.slotNewCtl(QStringLiteral("/tmp/t.xml"), true);
        page.slotNewBatch();
        page.slotNewBatch();
        // New batches start ticked, so three are ticked here: Run is open but the task box is not.
        // With one left ticked both are open, and with none left Run closes while the task box
        // stays open. Saving does not depend on the ticks.
        QVERIFY(page.runBtn->isEnabled() && !page.taskCk->isEnabled());
        page.batchList->item(0)->setCheckState(Qt::Unchecked);
        page.batchList->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(page.runBtn->isEnabled() && page.taskCk->isEnabled());
        page.batchList->item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(!page.runBtn->isEnabled() && page.taskCk->isEnabled());
        QVERIFY(page.saveBtn->isEnabled());
    }

    void removingAndMovingKeepEditorsWithTheirRows()
    {
        BatchEditForm page(nullptr);
        page.slotNewCtl(QStringLiteral("/tmp/m.xml"), true);
        page.slotNewBatch();
        page.slotNewBatch();
        BatchWidget *first = editorAt(page, 0);
        BatchWidget *third = editorAt(page, 2);
        // Moving row 0 to row 2 turns New_Batch, New_Batch1, New_Batch2 into New_Batch1,
        // New_Batch2, New_Batch. The moved editor must travel with its row and stay current, and
        // firstBatch must be pointed at the editor that is now at index 0.
        page.moveBatchIndex(0, 2);
        QCOMPARE(rowNames(page), QStringList({ "New_Batch1", "New_Batch2", "New_Batch" }));
        QCOMPARE(editorAt(page, 2), first);
        QCOMPARE(page.batchStack->currentWidget(), first);
        QCOMPARE(page.firstBatch, editorAt(page, 0));

        // Removing the last row selects the one before it, row 1, whose editor is the one that
        // began as third. Removing row 0 after that leaves the selection on the new row 0.
        page.removeBatch(2);
        QCOMPARE(page.batchList->currentRow(), 1);
        QCOMPARE(editorAt(page, 1), third);
        page.removeBatch(0);
        QCOMPARE(page.batchList->currentRow(), 0);
        QCOMPARE(rowNames(page), QStringList({ "New_Batch2" }));
        page.removeBatch(0);
        QCOMPARE(page.batchList->count(), 0);
        // The stack does not go empty with the list: one editor stays behind, cleared and
        // disabled, so firstBatch still points at a widget. The next new batch uses that editor
        // again.
        QCOMPARE(page.batchStack->count(), 1);
        QVERIFY(!page.firstBatch->isEnabled());
        QVERIFY(page.firstBatch->getBatchName().isEmpty());
        QVERIFY(!page.removeBtn->isEnabled() && !page.resetBtn->isEnabled());
        page.slotNewBatch();
        QCOMPARE(editorAt(page, 0), page.firstBatch);
        QVERIFY(page.firstBatch->isEnabled());
    }

    // The HTML log window shows no log of a batch that is gone.
    void removingABatchClosesTheHtmlLogWindow()
    {
        BatchEditForm page(nullptr);
        page.slotNewCtl(QStringLiteral("/tmp/m.xml"), true);
        page.slotNewBatch();
        page.htmlWindow = new DisplayForm(nullptr);
        page.htmlWindow->setText(QStringLiteral("<p>the removed batch's log</p>"), false);
        page.htmlWindow->show();
        page.removeBatch(0);
        QVERIFY(!page.htmlWindow->isVisible());
        DisplayForm *w = page.htmlWindow;
        // The window shows its text in one of two widgets depending on its mode, so the check
        // reads the one in use. Trimming lets a document that holds only blank space count as
        // empty.
        QVERIFY((w->isWebMode() ? w->htmlView()->toPlainText() : w->dispText->toPlainText()).trimmed().isEmpty());
        QCOMPARE(page.batchList->count(), 1);
    }

    void verificationCountsRowsFromZero()
    {
        BatchEditForm page(nullptr);
        page.slotNewCtl(QStringLiteral("/tmp/v.xml"), true);
        page.slotNewBatch();
        page.batchList->item(0)->setText(QString());
        // Row 1 gets a valid name, so the empty row 0 is the only bad name and its error must come
        // first. The index in the message is the list row, 0, not a count from 1.
        page.batchList->item(1)->setText(QStringLiteral("x"));
        QString errors;
        bool criteria = true;
        QVERIFY(!page.verifyBatchList(errors, criteria, false));
        QVERIFY2(errors.startsWith(QLatin1String("- invalid batch 0:  name is empty")), qPrintable(errors));
    }

    void unsavedChangesNeedAnOpenFile()
    {
        BatchEditForm page(nullptr);
        page.moveToVal->setValue(3);
        page.rsnVal->setPlainText(QStringLiteral("why"));
        // Edits made with no file open have nothing to be saved to and do not count. The same
        // value 3 set again after slotNewCtl does count, which shows that opening a file is what
        // starts the tracking.
        QVERIFY(!page.isUnsavedChange());
        page.slotNewCtl(QStringLiteral("/tmp/u.xml"), true);
        QVERIFY(!page.isUnsavedChange());
        page.moveToVal->setValue(3);
        QVERIFY(page.isUnsavedChange());
        // Answer 0 to the question lets checkUnsavedChange return true, so the caller may go on
        // although the change was not saved.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(page.checkUnsavedChange());
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("There are unsaved changes to current control file.")));
        ModalSeam::clear();
    }

    void requestsWithoutAStudySendNothing()
    {
        BatchEditForm page(nullptr);
        // Stale bytes are planted so that the check below proves a refused request empties
        // replyData. Otherwise a caller could take an earlier reply for the file it asked for.
        page.replyData = "old";
        QVERIFY(!page.reqGetBatchCtlFile(QStringLiteral("nightly.ctl")));
        QCOMPARE(page.errorText, QStringLiteral("Not connected"));
        QVERIFY(page.replyData.isEmpty());
        QVERIFY(!page.load(QStringLiteral("/no/such/file.xml"), {}, QString(), false));
        QCOMPARE(page.errorText, QStringLiteral("Unable to open '/no/such/file.xml'"));
    }
};

// The page against vxserver and the demo study: the server's file list,
// opening nightly.ctl, the editor's refusals and saving both ways.
class BatchPageServerTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    // Declared after the server and therefore destroyed before it, so the session ends while the
    // server object still exists.
    DemoSession session;

    // The folder on disk where the server keeps the control files of study 254. Tests use it to
    // plant files and to read what was stored without going through the page.
    QString ctlFolder() const { return server.dataDir() + QStringLiteral("/studies/254/files/batchctl"); }

private slots:
    void initTestCase()
    {
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // The monitor may write levels 1 to 7: nightly.ctl applies at level
        // 1; a copy that applies at level 0 is one the monitor cannot open.
        QFile demo(ctlFolder() + QStringLiteral("/nightly.ctl"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const QByteArray text = demo.readAll();
        // Guards the replacement below: if the text were missing, nightly0.ctl would be a plain
        // copy and the refusal test would have nothing to refuse.
        QVERIFY(text.contains("level=\"1\""));
        QFile copy(ctlFolder() + QStringLiteral("/nightly1.ctl"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text);
        QFile level0(ctlFolder() + QStringLiteral("/nightly0.ctl"));
        QVERIFY(level0.open(QIODevice::WriteOnly));
        level0.write(QByteArray(text).replace("level=\"1\"", "level=\"0\""));
    }

    void aControlFileTheUserMayNotApplyOffersTheEditor()
    {
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        ModalSeam::clear();
        // Answer 0 declines the editor, so the page must be left as if nothing had been opened: no
        // name and no rows.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        page.slotOpenServerControl(QStringLiteral("nightly0.ctl"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Error: Line 7: APPLY level: invalid level or no permission '0'\n"
                           "Do you want to open control file editor?"));
        QVERIFY(page.nameVal->text().isEmpty());
        QCOMPARE(page.batchList->count(), 0);
        ModalSeam::clear();
    }

    void theLevelChoiceKeepsItsWholeTextOnceTheStudyFillsIt()
    {
        // The study's level labels reach the editor after it was measured:
        // the editor column must grow to them, not cut "0 - Unvalidated".
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        page.resize(1280, 760);
        page.show();
        // Widths mean little until the window has been laid out on screen, so the measurements
        // wait for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        BatchWidget *editor = editorAt(page, 0);
        // Shows that the study's labels really arrived. An empty box could pass the width check
        // below without proving anything.
        QVERIFY(editor->appLevelBox->count() > 0);
        QVERIFY(editor->appLevelBox->currentText().contains(QLatin1String(" - ")));
        QVERIFY2(editor->appLevelBox->width() >= editor->appLevelBox->sizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2")
                           .arg(editor->appLevelBox->width())
                           .arg(editor->appLevelBox->sizeHint().width())));
        QVERIFY(!editor->lvl_info->text().isEmpty());
        QVERIFY(editor->lvl_info->width() >= editor->lvl_info->sizeHint().width());
        QVERIFY(editor->width() >= editor->minimumSizeHint().width());
    }

    // At the main window's narrowest the three columns need more than the
    // page has: the editor column gives way and scrolls sideways, so no
    // editor is cut off out of reach; where there is room it takes the
    // editor's whole width.
    void theEditorColumnScrollsWhereThePageIsNarrow_data()
    {
        QTest::addColumn<int>("width");
        // Tells whether the editor's whole width is expected to fit at that window width.
        QTest::addColumn<bool>("whole");
        QTest::newRow("800") << 800 << false;
        QTest::newRow("1280") << 1280 << true;
    }

    void theEditorColumnScrollsWhereThePageIsNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        // The page in a window that sets its own minimum, as the main
        // window does, first wide and then narrowed.
        QWidget window;
        // Without an explicit minimum the layout would impose the page's own minimum size on the
        // window, and the later resize to 800 could stop short of it.
        window.setMinimumSize(1, 1);
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        // Created on the heap because adding it to the layout makes the window its parent, and the
        // window deletes it.
        auto *owned = new BatchEditForm(nullptr);
        BatchEditForm &page = *owned;
        lay->addWidget(owned);
        page.setStudy(session.study.get(), nullptr, nullptr);
        window.resize(1600, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(width, 640);
        // One layout pass can post further layout events, so a few rounds are run before anything
        // is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(page.width(), width);
        BatchWidget *editor = editorAt(page, 0);
        const int editorWidth = editor->minimumSizeHint().width();
        // Both rectangles are mapped to page coordinates, because the scroll area lies inside
        // batchFm and its own geometry would be relative to another parent.
        const QRect area(page.batchStackArea->mapTo(&page, QPoint(0, 0)), page.batchStackArea->size());
        const QRect column(page.batchFm->mapTo(&page, QPoint(0, 0)), page.batchFm->size());
        QVERIFY2(column.contains(area),
            qPrintable(QStringLiteral("%1 px wide in %2").arg(area.width()).arg(column.width())));
        QVERIFY(page.outFm->geometry().left() > column.right());
        QVERIFY(page.outFm->geometry().right() < page.width());
        QScrollBar *sideways = page.batchStackArea->horizontalScrollBar();
        if (whole) {
            QCOMPARE(area.width(), editorWidth + 20);
            QVERIFY(!sideways->isVisible());
        } else {
            QVERIFY(area.width() < editorWidth);
            QVERIFY(sideways->isVisible());
            // The whole editor is reachable: scrolled to the end, its right
            // edge shows.
            QVERIFY(sideways->maximum() >= editorWidth - page.batchStackArea->viewport()->width());
        }
    }

    void opensEditsAndSavesNightly()
    {
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        page.getServerBatchList();
        QVERIFY2(page.svrCtlList.contains(QStringLiteral("nightly.ctl")), qPrintable(page.svrCtlList.join(',')));
        QVERIFY(page.svrLogList.contains(QStringLiteral("nightly.log")));
        QVERIFY(page.ctlSelect->count() >= 1);
        QCOMPARE(page.logSelect->lookList->columnCount(), 4);

        // Nothing is asked: the file reads.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        page.slotOpenServerControl(QStringLiteral("nightly1.ctl"));
        // The two queued answers serve as a tripwire: both still pending means that neither an
        // AskForm nor a MesgForm used one up while the file was opened.
        QVERIFY2(ModalSeam::pending() == 2, qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
        QCOMPARE(page.nameVal->text(), QStringLiteral("VX:nightly1.ctl"));
        QCOMPARE(rowNames(page), QStringList({ "ae_defaults", "vitals" }));
        QCOMPARE(page.batchStack->count(), 2);
        QCOMPARE(editorAt(page, 1)->getBatchName(), QStringLiteral("vitals"));
        QVERIFY(!page.isUnsavedChange());

        // A text that does not read is refused in the editor; the file stays.
        page.slotControlChanged(QStringLiteral("<BATCHLIST><BATCH name="), false);
        QVERIFY2(page.batchEditor->msgLbl->text().startsWith(QLatin1String("Error: ")),
            qPrintable(page.batchEditor->msgLbl->text()));
        QCOMPARE(rowNames(page), QStringList({ "ae_defaults", "vitals" }));

        // Saved to the server, the file is the page's XML.
        page.batchList->setCurrentRow(1);
        editorAt(page, 1)->batchTitle->setText(QStringLiteral("Vitals, edited"));
        QVERIFY(page.isUnsavedChange());
        // With false as second argument the file goes to the study server, with true, as further
        // down, to a local path. A successful save also clears the unsaved state.
        QVERIFY2(page.save(QStringLiteral("nightly-copy.ctl"), false), qPrintable(page.errorText));
        QFile stored(ctlFolder() + QStringLiteral("/nightly-copy.ctl"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray body = stored.readAll();
        QVERIFY(body.contains("Vitals, edited"));
        // Comparing with toXmlString alone would pass even if the edited title never reached the
        // batch list, which is why the title is looked for first.
        QCOMPARE(QString::fromUtf8(body), page.batchCtl->toXmlString());
        QVERIFY(!page.isUnsavedChange());

        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("nightly.xml"));
        QVERIFY(page.save(local, true));
        QFile saved(local);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("ae_defaults"));
    }

    void aMissingServerFileChangesNothing()
    {
        BatchEditForm page(nullptr);
        page.setStudy(session.study.get(), nullptr, nullptr);
        page.slotOpenServerControl(QStringLiteral("nightly1.ctl"));
        page.slotOpenServerControl(QStringLiteral("absent.ctl"));
        // A fetch that fails leaves the open file in place.
        QCOMPARE(page.nameVal->text(), QStringLiteral("VX:nightly1.ctl"));
        // A failed fetch must also leave no bytes behind, so that the server's error reply cannot
        // be read as a control file.
        QVERIFY(!page.reqGetBatchCtlFile(QStringLiteral("absent.ctl")));
        QVERIFY(page.replyData.isEmpty());
    }
};

OST_TEST(BatchPageTest)
OST_TEST(BatchPageServerTest)
#include "tst_batchpage.moc"
