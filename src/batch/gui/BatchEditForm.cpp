/*
 * Runs the page on which a control file's batches are opened, edited, checked and saved, either on
 * this computer or on the study server. Row n of the batch list and widget n of the editor stack
 * describe the same batch, and adding, removing and moving keep the two in step. Edits live in the
 * editors until applyBatchList rebuilds the model, batchCtl, from them; verifyBatchList should
 * pass before that. Server requests are sent and then waited for in a nested loop, while event()
 * takes the reply, fills the shared reply fields and ends the wait. setStudy must come before work
 * with the server, as it supplies the connection, the folders and the runner.
 */
#include "batch/gui/BatchEditForm.h"

#include "app/menus/BatchMenu.h"
#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/gui/BatchEditor.h"
#include "batch/gui/BatchSave.h"
#include "batch/gui/BatchSelect.h"
#include "batch/gui/BatchTree.h"
#include "batch/gui/BatchView.h"
#include "batch/gui/BatchWidget.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "status/select/StatusSelect.h"
#include "tasks/DrfInfo.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/ScreenFonts.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXhtmlView.h"
#include "widgets/ZoomKeys.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Marks a control file that lives on the study server. The prefix is part of the name shown in the
// page, and saving looks at it to choose between server and disk; the server itself is given the
// name without it.
const QString serverPrefix = QStringLiteral("VX:");

void prepareXslBox(QComboBox *box)
{
    box->clear();
    box->setEditable(true);
    box->setDuplicatesEnabled(false);
    // The validator is owned by the box and goes with it. It refuses an empty name and characters
    // that have a meaning in markup, wildcards or paths, while a slash is still accepted.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[^&<>\"*?%:|#()]+$")), box));
    box->setInsertPolicy(QComboBox::InsertAtBottom);
    box->addItems({ QStringLiteral("batchlog.xsl"), QStringLiteral("byeditcheck.xsl") });
    box->setCurrentIndex(0);
}

// Gives true for the dialog result 1 alone; each other result counts as the cautious answer, so
// callers can put the discarding or replacing choice on yes. Callers escape file names and error
// texts before passing them in.
bool askQuestion(QWidget *parent, const QString &info, const QString &ask, const QString &yes, const QString &no)
{
    AskForm form(parent);
    form.setMesg(BatchEditForm::tr("Ostrella - Batch Edits"), info, ask, true);
    form.setButtonLabel(yes, no);
    form.resize(form.sizeHint() + QSize(20, 2));
    return form.exec() == 1;
}

void showError(QWidget *parent, const QString &title, const QString &text)
{
    MesgForm::critical(parent, title, text);
}

} // namespace

BatchEditForm::BatchEditForm(BatchMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    setupUi(this);
    zoomActual = QApplication::font().pointSize();

    ctlSelect = new BatchSelect(this, false);
    logSelect = new BatchSelect(this, true);
    logSelect->setWindowTitle(tr("Ostrella - Add Log Files"));
    logSelect->setLabels(tr("Add batch logs from my computer:"), tr("Add the selected logs from study server:"));
    newDialog = new BatchSave(this, true);
    newDialog->setWindowTitle(tr("Ostrella - New Control File"));
    newDialog->setFilter(tr("XML File (*.xml)"));
    saveDialog = new BatchSave(this, false);
    saveDialog->setWindowTitle(tr("Ostrella - Save Control File"));
    saveDialog->setFilter(tr("XML File (*.xml)"));
    logSaveDialog = new BatchSave(this, false);
    logSaveDialog->setWindowTitle(tr("Ostrella - Save Batch Log"));
    logSaveDialog->setFilter(tr("Log File (*.xml *.log)"));
    statusSelect = new StatusSelect(this);
    batchEditor = new BatchEditor(this);
    connect(batchEditor, qOverload<const QString &, bool>(&BatchEditor::ControlChanged), this,
        &BatchEditForm::slotControlChanged);

    // The boxes get their first state before their signals are connected, so none of the slots
    // below runs while the page is still half built.
    xml2htmlCk->setChecked(false);
    xml2htmlC2->setChecked(false);
    htmlBtn->setText(tr("Show XML"));
    prepareXslBox(xslBox);
    prepareXslBox(xslBo2);
    connect(xslBox, &QComboBox::currentTextChanged, this, &BatchEditForm::slotSetEditTex2);
    connect(xslBox, qOverload<int>(&QComboBox::activated), this, &BatchEditForm::slotSetXslInde2);
    connect(xslBo2, &QComboBox::currentTextChanged, this, &BatchEditForm::slotSetEditText);
    connect(xslBo2, qOverload<int>(&QComboBox::activated), this, &BatchEditForm::slotSetXslIndex);
    // The two boxes mirror each other. This does not loop, because toggled is emitted just on a
    // real change: the second box sets the first to the state it already has, and the exchange
    // ends there.
    connect(xml2htmlCk, &QCheckBox::toggled, xml2htmlC2, &QCheckBox::setChecked);
    connect(xml2htmlC2, &QCheckBox::toggled, xml2htmlCk, &QCheckBox::setChecked);
    // Connected to one box of the pair, so one click switches once, whichever box was clicked. It
    // comes after the mirroring connection, and Qt calls direct slots in the order of connection,
    // so both boxes agree when the slot runs.
    connect(xml2htmlCk, &QCheckBox::toggled, this, &BatchEditForm::slotSwitchHtml);

    emptyHtml = QStringLiteral("<HTML><BODY></BODY></HTML>");
    // The link's target is a word for this page and no real address. Clicking it arrives at
    // slotLinkClicked, since the view is told below not to open links itself.
    noHtml = QStringLiteral("<HTML><BODY>%1<br><br>%2</BODY></HTML>")
                 .arg(tr("HTML not available"),
                     tr("To transform XML log to HTML using the selected stylesheet, click <a "
                        "href=VXxml2html>Transform Now</a>"));
    auto *webLay = new QVBoxLayout(webFm);
    webLay->setContentsMargins(0, 0, 0, 0);
    webLay->setSpacing(0);
    // The server's HTML runs no script and loads nothing from outside; its
    // links come to the page.
    webView = new VXhtmlView(webFm);
    webView->setMouseTracking(true);
    webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    webView->setOpenLinks(false);
    webLay->addWidget(webView);
    webView->hide();
    setUpZoomButtons(this, zoomOBtn, zoomABtn, zoomIBtn);
    connect(htmlBtn, &QPushButton::clicked, this, &BatchEditForm::slotShowHtml);

    // The hidden record view, through which interactive checks reach the page.
    batchView = new BatchView(outFm);
    batchView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (outFm->layout())
        outFm->layout()->addWidget(batchView);
    batchView->hide();

    QPalette red = mesgLbl->palette();
    red.setColor(QPalette::All, QPalette::WindowText, Qt::red);
    mesgLbl->setPalette(red);
    QPalette grey = htmlMsg->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    grey.setColor(QPalette::Text, QColor(102, 102, 102));
    htmlMsg->setPalette(grey);
    // The name is display here and not typed in; setControlName puts it there, with the server
    // prefix where it applies.
    nameVal->setEnabled(false);
    batchOutput->setLineWrapMode(QTextEdit::NoWrap);
    batchOutput->setFont(courierOrFixedFont(font().pointSize()));
    batchOutput->setOpenLinks(false);

    // Has no parent, so the destructor deletes it. slotControlChanged may replace it by another
    // list, so no other object should hold on to this pointer.
    batchCtl = new BatchList;
    batchStack = new QStackedWidget(batchStackArea);
    batchStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    batchStackArea->setWidget(batchStack);
    // The stack keeps one editor even when the list has no batch. This one waits disabled, and
    // newBatch reuses it for the first row, so the stack can hold one widget more than the list
    // has rows.
    firstBatch = new BatchWidget(++batchNumber, QString(), batchStack);
    firstBatch->setEnabled(false);
    // The editors get the addresses of the page's name lists and not copies, so a reload of the
    // server lists reaches them without another call.
    firstBatch->svrLogList = &svrLogList;
    firstBatch->svrDrfList = &svrDrfList;
    batchStack->addWidget(firstBatch);
    connect(firstBatch, &BatchWidget::BatchNameChanged, this, &BatchEditForm::slotBatchNameChanged);
    fitEditorWidth();

    auto *listLay = new QVBoxLayout(batchListFm);
    listLay->setContentsMargins(0, 0, 0, 0);
    listLay->setSpacing(0);
    batchList = new QListWidget(batchListFm);
    // The view starts the drag, but the drop is taken over in eventFilter, which has to move the
    // editor along with the row.
    batchList->setDragDropMode(QAbstractItemView::InternalMove);
    batchList->setSelectionMode(QAbstractItemView::SingleSelection);
    batchList->setSelectionBehavior(QAbstractItemView::SelectRows);
    listLay->addWidget(batchList);
    showBtn->hide();
    // The casts give the braces one common element type; without them the list of different button
    // classes would not compile.
    for (QWidget *w : { static_cast<QWidget *>(resetBtn), static_cast<QWidget *>(removeBtn),
             static_cast<QWidget *>(runBtn), static_cast<QWidget *>(saveBtn), static_cast<QWidget *>(editBtn) })
        w->setEnabled(false);

    auto *treeLay = new QVBoxLayout(logListFm);
    treeLay->setContentsMargins(0, 0, 0, 0);
    treeLay->setSpacing(0);
    batchTree = new BatchTree(logListFm);
    treeLay->addWidget(batchTree);

    ctlMenu = new QMenu(this);
    newCtlAction = ctlMenu->addAction(tr("New Control File..."));
    openCtlAction = ctlMenu->addAction(tr("Open Control File..."));
    ctlMenu->addSeparator();
    closeCtlAction = ctlMenu->addAction(tr("Close Control File..."));
    closeCtlAction->setEnabled(false);
    logMenu = new QMenu(this);
    addLogAction = logMenu->addAction(tr("Add Log Files..."));
    logMenu->addSeparator();
    clearLogAction = logMenu->addAction(tr("Clear Log Files..."));
    clearLogAction->setEnabled(false);
    logOpenBtn->setMinimumWidth(nameBtn->sizeHint().width());
    connect(nameBtn, &QPushButton::clicked, this,
        [this] { ctlMenu->exec(nameBtn->mapToGlobal(QPoint(0, nameBtn->height()))); });
    connect(logOpenBtn, &QPushButton::clicked, this,
        [this] { logMenu->exec(logOpenBtn->mapToGlobal(QPoint(0, logOpenBtn->height()))); });

    connect(saveBtn, &QPushButton::clicked, this, &BatchEditForm::slotSave);
    connect(editBtn, &QPushButton::clicked, this, &BatchEditForm::slotEdit);
    connect(newCtlAction, &QAction::triggered, this, &BatchEditForm::slotNew);
    connect(openCtlAction, &QAction::triggered, this, &BatchEditForm::slotOpen);
    connect(closeCtlAction, &QAction::triggered, this, &BatchEditForm::slotClear);
    connect(hideBtn, &QPushButton::clicked, this, &BatchEditForm::slotHideBatch);
    connect(showBtn, &QPushButton::clicked, this, &BatchEditForm::slotShowBatch);
    connect(newBtn, &QPushButton::clicked, this, &BatchEditForm::slotNewBatch);
    connect(resetBtn, &QPushButton::clicked, this, &BatchEditForm::slotResetBatch);
    connect(removeBtn, &QPushButton::clicked, this, &BatchEditForm::slotRemoveBatch);
    connect(batchList, &QListWidget::currentRowChanged, this, &BatchEditForm::slotBatchSelected);
    connect(batchList, &QListWidget::itemChanged, this, &BatchEditForm::slotEnableButtons);
    connect(nameVal, &QLineEdit::textChanged, this, &BatchEditForm::slotEnableButtons);
    connect(runBtn, &QPushButton::clicked, this, &BatchEditForm::slotRun);
    connect(loadLogCk, &QCheckBox::toggled, this, &BatchEditForm::slotLoadLogs);
    connect(ctlToggle, &QToolButton::clicked, this, &BatchEditForm::slotSelectCtl);
    connect(logToggle, &QToolButton::clicked, this, &BatchEditForm::slotSelectLog);
    connect(addLogAction, &QAction::triggered, this, &BatchEditForm::slotOpenLogs);
    connect(clearLogAction, &QAction::triggered, this, &BatchEditForm::slotClearLogs);
    connect(ctlSelect, &BatchSelect::OpenLocalFile, this, &BatchEditForm::slotOpenLocalControl);
    connect(ctlSelect, &BatchSelect::OpenServerFile, this, &BatchEditForm::slotOpenServerControl);
    connect(ctlSelect, &BatchSelect::ReloadSvrBatchList, this, &BatchEditForm::slotReloadSvrBatchList);
    connect(logSelect, &BatchSelect::OpenLocalFile, this, &BatchEditForm::slotOpenLocalLogs);
    connect(logSelect, &BatchSelect::OpenServerFiles, this, &BatchEditForm::slotOpenServerLogs);
    connect(logSelect, &BatchSelect::ReloadSvrBatchList, this, &BatchEditForm::slotReloadSvrBatchList);
    connect(newDialog, qOverload<const QString &, bool>(&BatchSave::NewFile), this, &BatchEditForm::slotNewCtl);
    connect(saveDialog, &BatchSave::SaveLocalFile, this, &BatchEditForm::slotSaveLocalCtl);
    connect(saveDialog, &BatchSave::SaveServerFile, this, &BatchEditForm::slotSaveServerCtl);
    connect(batchTree, &BatchTree::BatchLogSelected, this, &BatchEditForm::slotBatchLogSelected);

    // A wait shows its dialog only after ten minutes.
    waitLoop = new VXeventLoop(this);
    waitLoop->setTimerInterval(600000);
    // Closes the circle of a server request: event() emits RequestProcessed with the status, and
    // the waiting loop in sendAndWait ends.
    connect(this, &BatchEditForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);

    // The page also works without a menu. The menu's commands go to the same slots as the buttons,
    // so the checks for unsaved changes and names apply to both ways in.
    if (menu) {
        connect(menu, &BatchMenu::FileReloadLut, this, &BatchEditForm::ReloadLut);
        connect(menu, &BatchMenu::FileReloadEc, this, &BatchEditForm::ReloadEc);
        connect(menu, &BatchMenu::FileReloadTraceEC, this, &BatchEditForm::TraceEditCheck);
        connect(menu, &BatchMenu::FileNewCtl, this, &BatchEditForm::slotNew);
        connect(menu, &BatchMenu::FileOpenCtl, this, &BatchEditForm::slotOpen);
        connect(menu, &BatchMenu::FileCloseCtl, this, &BatchEditForm::slotClear);
        connect(menu, &BatchMenu::FileSaveCtl, this, &BatchEditForm::slotSave);
        connect(menu, &BatchMenu::FileOpenLog, this, &BatchEditForm::slotOpenLogs);
        connect(menu, &BatchMenu::FileClearLog, this, &BatchEditForm::slotClearLogs);
        connect(menu, &BatchMenu::FileExportXML, this, &BatchEditForm::slotExportXML);
        connect(menu, &BatchMenu::FileExportHTML, this, &BatchEditForm::slotExportHTML);
        connect(menu, &BatchMenu::FileSaveLogPDF, this, &BatchEditForm::slotSaveLogPDF);
        connect(menu, &BatchMenu::FilePrintLog, this, &BatchEditForm::slotPrintLog);
        menu->setEnableClearLog(false);
        menu->setEnableCloseCtl(false);
        menu->setEnableSaveCtl(false);
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }

    // Drop events are delivered to the list's viewport and not to the list, so the filter has to
    // sit there. The other filters serve the zoom keys.
    batchList->viewport()->installEventFilter(this);
    batchOutput->installEventFilter(this);
    installEventFilter(this);
    webView->installEventFilter(this);
    connect(batchOutput, &QTextBrowser::anchorClicked, this, &BatchEditForm::slotLinkClicked);
    connect(webView, &QTextBrowser::anchorClicked, this, &BatchEditForm::slotLinkClicked);

    // The starting view is set last, because the slot touches the tree, the stack, the list and
    // the buttons, which must exist by then.
    slotSelectCtl();
    slotShowHtml();
}

// Gives the editor column its full width where the page has room, and less with a scroll bar where
// it has not. Say the editor needs 400, so 420 is whole. A page 900 wide with 530 taken beside it
// and a frame of 1 leaves 900 - 530 - 2 = 368, which is used; at 1000 wide 468 is left, and 420 is
// used.
void BatchEditForm::fitEditorWidth()
{
    const int editorWidth = firstBatch->minimumSizeHint().width();
    batchStack->setMaximumWidth(editorWidth);
    // The editor and its vertical scroll bar, where the page leaves that
    // much beside the selector and what the output column needs. A column
    // held wider than the page gives it would be squeezed by the layout
    // all the same, and its right side cut with no scroll bar to reach it.
    const int whole = editorWidth + 20;
    // Without the layouts there is nothing to measure, and the full width is taken.
    int room = whole;
    if (layout() && batchFm->layout()) {
        const QMargins page = layout()->contentsMargins();
        const QMargins frame = batchFm->layout()->contentsMargins();
        const int beside = selFm->minimumSizeHint().width() + outFm->minimumSizeHint().width() + 2 * layout()->spacing()
            + page.left() + page.right();
        room = width() - beside - 2 * batchFm->frameWidth() - frame.left() - frame.right();
    }
    // A page narrower than its other columns makes the room negative; the bound turns that into 0,
    // as a widget's width cannot be below it.
    batchStackArea->setFixedWidth(qBound(0, room, whole));
}

void BatchEditForm::resizeEvent(QResizeEvent *e)
{
    ViewPage::resizeEvent(e);
    fitEditorWidth();
}

BatchEditForm::~BatchEditForm()
{
    // A page going away mid-run stops the runner before its model goes.
    if (running)
        slotBatchCmdCanceled();
    delete runner;
    runner = nullptr;
    // EDC keeps the dialog globally, while this page owns it. The pointer is withdrawn before the
    // dialog dies with the page, but just if it is still this page's: another page may have set
    // its own in the meantime.
    if (rsnForm && EDC::getReasonDialog() == rsnForm)
        EDC::setReasonDialog(nullptr);
    delete runLog.data();
    delete htmlWindow;
    delete batchCtl;
}

BatchMenu *BatchEditForm::batchMenu() const
{
    return static_cast<BatchMenu *>(menuSet());
}

// Passes the study to each part of the page and renews what belongs to one study: the reason
// dialog and the runner. A null study is handed on as well, which takes the database from the wait
// loop and sets the tree to study 0; the rest is then skipped.
void BatchEditForm::setStudy(Study *s, EdcTask *task, EcTrigger *trigger)
{
    ViewPage::setStudy(s);
    edcTask = task;
    ecTrigger = trigger;
    // The reason dialog made for an earlier study is not used again.
    if (rsnForm && EDC::getReasonDialog() == rsnForm)
        EDC::setReasonDialog(nullptr);
    delete rsnForm;
    rsnForm = nullptr;
    if (s) {
        rsnForm = new ReasonForm(s, this);
        // The dialog is new for each study, so a database set earlier has to be given to it again.
        if (sqlDB)
            rsnForm->setSqlDB(sqlDB);
        connect(rsnForm, &ReasonForm::ReasonChanged, this, &BatchEditForm::slotReasonChanged);
        EDC::setReasonDialog(rsnForm);
        // EDC's state is global and may still point at a record or field of the page used before,
        // so it is emptied before checks run here.
        EDC::setDdeDialog(nullptr);
        EDC::setRecord(nullptr, nullptr, true);
        EDC::resetField();
    }
    if (BatchMenu *menu = batchMenu())
        menu->setStudy(s);
    statusSelect->setStudy(s, task);
    batchView->setStudy(s);
    waitLoop->setDB(s ? s->getDB() : nullptr);
    batchTree->setStudy(s ? int(s->getNumber()) : 0);
    if (!s)
        return;
    if (EdcUserPerm *perm = s->getUserPerm())
        batchCtl->setWriteLevels(perm->signOffLevels());
    batchCtl->batchDir = s->studyDir + QStringLiteral("/batch/");
    batchCtl->drfDir = s->studyDir + QStringLiteral("/drf/");
    firstBatch->setStudy(s);
    fitEditorWidth();

    // A runner for each study; without its rights or checks it stays
    // unconnected and a run reports why.
    delete runner;
    runner = new DEdavor(false, this);
    if (!runner->fromStudy(s))
        return;
    // Reached just when the runner accepted the study. The first two connections bring its
    // progress to the page; the third carries a cancel back to it.
    connect(runner, &DEdavor::BatchKeyCount, this, &BatchEditForm::slotBatchCmdKeyCount);
    connect(runner, &DEdavor::BatchProgress, this, &BatchEditForm::slotBatchCmdProgress);
    connect(this, &BatchEditForm::BatchCmdCanceled, runner, &DEdavor::slotBatchCanceled);
}

// ---- views ---------------------------------------------------------------

void BatchEditForm::slotSelectCtl()
{
    batchTree->closeLog(true);
    logToggle->setChecked(false);
    ctlToggle->setChecked(true);
    viewerStack->setCurrentIndex(0);
    // Brings the editor column back if it was open when the log view was entered. The button is
    // clicked and not the slot called, so this takes the same way as a user's click.
    if (batchWidgetVisible && batchFm->isHidden())
        showBtn->click();
    // Selects the current row again, although it has not changed, so the page shows that batch
    // after the time in the log view.
    slotBatchSelected(batchList->currentRow());
    if (BatchMenu *set = batchMenu())
        set->setShowLogMenu(false);
}

void BatchEditForm::slotSelectLog()
{
    // Must be read before hideBtn is clicked below, since afterwards the column is hidden in
    // either case and slotSelectCtl could not tell whether to bring it back.
    batchWidgetVisible = !batchFm->isHidden();
    logToggle->setChecked(true);
    ctlToggle->setChecked(false);
    viewerStack->setCurrentIndex(1);
    if (batchWidgetVisible)
        hideBtn->click();
    batchTree->openLog(true);
    if (BatchMenu *set = batchMenu())
        set->setShowLogMenu(true);
}

void BatchEditForm::slotHideBatch()
{
    // isHidden tells whether the column itself was hidden, even while the whole page is not on
    // screen; isVisible would be false then and mislead both this slot and its counterpart.
    if (batchFm->isHidden())
        return;
    batchFm->hide();
    hideBtn->hide();
    showBtn->show();
    showBtn->setFocus();
}

void BatchEditForm::slotShowBatch()
{
    if (!batchFm->isHidden())
        return;
    batchFm->show();
    showBtn->hide();
    hideBtn->show();
    hideBtn->setFocus();
}

// Climbs the parents to the main window and does nothing if the page sits in none. An empty text
// stands for the page's plain title.
void BatchEditForm::updateWindowTitle(const QString &text)
{
    QWidget *w = parentWidget();
    while (w && !qobject_cast<QMainWindow *>(w))
        w = w->parentWidget();
    if (!w)
        return;
    w->setWindowTitle(getMainWindowTitle() + (text.isEmpty() ? tr(" - Batch Edits") : text));
}

// ---- unsaved changes -----------------------------------------------------

bool BatchEditForm::isUnsavedChange() const
{
    // Without a name no control file is open, so nothing can be lost. This comes before the flags
    // below, which then do not count.
    if (!batchCtl || nameVal->text().trimmed().isEmpty())
        return false;
    // Both flags stand for changes that a comparison can no longer find, because the model already
    // holds them: a text taken over from the editor without saving, and edits applied just before
    // the editor opened.
    if (reqSaveEditor || saveBeforeEdit)
        return true;
    const QString reason = rsnVal->toPlainText().trimmed();
    if (batchCtl->control) {
        // With a control in the model the page is compared with it. Without one, the defaults that
        // clear() sets count as unchanged: 20 and an empty reason.
        if (batchCtl->control->moveTo != moveToVal->value() || batchCtl->control->reason != reason)
            return true;
    } else if (moveToVal->value() != 20 || !reason.isEmpty()) {
        return true;
    }
    // The smaller count is taken because the stack keeps its one idle editor when the list is
    // empty; that editor is not asked.
    const int n = qMin(batchList->count(), batchStack->count());
    for (int i = 0; i < n; ++i) {
        if (static_cast<BatchWidget *>(batchStack->widget(i))->isChanged())
            return true;
    }
    return false;
}

// True means stop: there are changes and the user wants to keep them. Callers return at once on
// true, before anything is cleared.
bool BatchEditForm::checkUnsavedChange()
{
    if (isUnsavedChange()
        && !askQuestion(this, tr("There are unsaved changes to current control file."),
            tr("Continue - discard changes?"), tr("Discard"), tr("Cancel")))
        return true;
    reqSaveEditor = false;
    return false;
}

// ---- server requests -----------------------------------------------------

bool BatchEditForm::sendAndWait(const std::function<quint16(DB *)> &send)
{
    // Sends one request and blocks until its answer. The reply comes as an event to this page,
    // where event() fills errorText or replyData and emits RequestProcessed, which ends the loop
    // with the status. A status of 200 alone counts as success; without a connection nothing is
    // sent.
    Study *s = study();
    DB *db = s ? s->getDB() : nullptr;
    // Set before sending, so the status of an earlier request cannot be taken for this one's.
    replyStatus = -1;
    if (!db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    send(db);
    // Clicks and keys stay out while waiting, so the user cannot start a second request that would
    // share the same reply fields.
    replyStatus = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    return replyStatus == 200;
}

// Fills nothing itself: the reply reaches buildServerBatchList through event() while this call
// waits. After a failure the two selectors stay empty, with their headers set.
bool BatchEditForm::reqServerBatchList()
{
    ctlSelect->clear();
    logSelect->clear();
    ctlSelect->setHeader({ tr("Control File") });
    logSelect->setHeader({ tr("Contorl File"), tr("Log File"), tr("Last Started"), tr("Performed by") });
    return sendAndWait([this](DB *db) { return db->getBatchFileList(this); });
}

bool BatchEditForm::reqGetBatchCtlFile(const QString &name)
{
    // Emptied first, so that a failed fetch cannot leave the bytes of an earlier file to be read
    // as this one. The log and drf requests do the same.
    replyData.clear();
    return sendAndWait([this, name](DB *db) { return db->getBatchCtlFile(this, name); });
}

bool BatchEditForm::reqGetBatchLogFile(const QString &name)
{
    replyData.clear();
    return sendAndWait([this, name](DB *db) { return db->getBatchLogFile(this, name); });
}

bool BatchEditForm::reqGetDrf(const QString &name)
{
    replyData.clear();
    return sendAndWait([this, name](DB *db) { return db->getDrfFile(this, name); });
}

bool BatchEditForm::reqPutBatchCtlFile(const QString &name, const QByteArray &bytes)
{
    return sendAndWait([this, name, bytes](DB *db) { return db->putBatchCtlFile(this, name, bytes); });
}

bool BatchEditForm::reqPutBatchLogFile(const QString &name, const QByteArray &bytes)
{
    return sendAndWait([this, name, bytes](DB *db) { return db->putBatchLogFile(this, name, bytes); });
}

bool BatchEditForm::reqPutOdrf(const QString &name, const QByteArray &bytes)
{
    return sendAndWait([this, name, bytes](DB *db) { return db->putDrfFile(this, name, bytes); });
}

// Reads one file per line: C| before a control file, L| before a log. From "L|a.xml|a.log|..." the
// selector gets the row "a.xml|a.log|...", and section 2, "a.log", goes to the list of log names,
// section 0 being the letter. Lines with another start are skipped.
void BatchEditForm::buildServerBatchList(QTextStream &stream)
{
    ctlSelect->clear();
    logSelect->clear();
    svrCtlList.clear();
    svrLogList.clear();
    QStringList ctlRows, logRows;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1String("C|"))) {
            ctlRows << line.mid(2);
            svrCtlList << line.mid(2);
        } else if (line.startsWith(QLatin1String("L|"))) {
            logRows << line.mid(2);
            svrLogList << line.section(QLatin1Char('|'), 2, 2);
        }
    }
    // The rows are sorted for display. The name lists keep the server's order, which does not
    // matter, as they are searched by name.
    ctlRows.sort();
    logRows.sort();
    if (!ctlRows.isEmpty())
        ctlSelect->addValueList(ctlRows);
    if (!logRows.isEmpty())
        logSelect->addValueList(logRows);
}

void BatchEditForm::slotReloadSvrBatchList()
{
    reqServerBatchList();
    // The drf names are replaced after a successful request; without a task or after a failure the
    // earlier names stay.
    if (edcTask && edcTask->requestServerDrfList()) {
        svrDrfList.clear();
        for (const DrfInfo *drf : edcTask->getServerDrfList()->getEntries())
            svrDrfList << drf->name;
    }
}

void BatchEditForm::getServerBatchList()
{
    note(QStringLiteral("getServerBatchList"));
    // Fetches on first need and keeps the result; slotReloadSvrBatchList is the way to fresh
    // lists. A server without files leaves both lists empty, so it is asked again at the next
    // call.
    if (svrCtlList.isEmpty() && svrLogList.isEmpty())
        slotReloadSvrBatchList();
}

bool BatchEditForm::event(QEvent *e)
{
    // Database replies are sorted by content type here; other events go to the base class. A reply
    // handled below ends in RequestProcessed, without which sendAndWait would go on waiting.
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    // Cleared for each reply, so a text found after a request belongs to that request.
    errorText.clear();
    const int status = reply->status;
    const QString type = reply->contentType;
    // A failure without a content type. A 404 leaves the text empty, so the caller sees a failed
    // status with no message to show.
    if (type.isEmpty() && status != 200) {
        if (status != 404)
            errorText = reply->message;
        emit RequestProcessed(status);
        return true;
    }
    if (type == QLatin1String("vessaro/getbatchhtml")) {
        if (status == 200) {
            Study *s = study();
            if (heartbeat && s && s->getDB() && s->getDB()->connected)
                s->getDB()->do_heartbeat();
            // applyBatchList sets the log pointer to null but finds the current batch again, so
            // the log is looked up through the batch.
            if (!curBatchLog && curBatch && curBatch->action)
                curBatchLog = curBatch->action->log;
            if (curBatchLog)
                curBatchLog->htmlText = QString::fromUtf8(reply->uncompressedBody());
        } else {
            errorText = reply->message;
        }
    } else if (type == QLatin1String("vessaro/enumerate")) {
        if (status == 200) {
            QByteArray body = reply->bodyBytes();
            // The stream reads straight from this local array, which therefore has to live until
            // the list is built.
            QTextStream stream(&body, QIODevice::ReadOnly);
            buildServerBatchList(stream);
        } else {
            errorText = reply->message;
        }
    } else if (type == QLatin1String("vessaro/getfile")) {
        if (status != 200) {
            errorText = reply->message;
        } else if (!reply->uncompressedBody(replyData)) {
            // A body that does not inflate is a failed fetch, not an empty
            // file: a history run over it would write the stored log over.
            errorText = tr("The file could not be read.");
            // Sent in place of the reply's own 200, which sendAndWait would take for success.
            emit RequestProcessed(500);
            return true;
        }
    } else if (type == QLatin1String("vessaro/putfile") || type == QLatin1String("vessaro/recordsaved")
        || type == QLatin1String("vessaro/lock") || type == QLatin1String("vessaro/record")) {
        // A 404 for a record is a plain answer and no error: no text is set, though the status is
        // still passed on.
        if (status != 200 && !(status == 404 && type == QLatin1String("vessaro/record")))
            errorText = reply->message;
    } else {
        return false;
    }
    emit RequestProcessed(status);
    return true;
}

// ---- control files -------------------------------------------------------

void BatchEditForm::setControlName(const QString &name)
{
    // Blocks the signal that would run slotEnableButtons. Callers set names in the middle of a
    // change, when list and model do not match yet, and refresh the buttons when they are done.
    const QSignalBlocker quiet(nameVal);
    nameVal->setText(name);
    nameVal->setToolTip(name);
}

void BatchEditForm::slotNew()
{
    if (checkUnsavedChange())
        return;
    // The dialog reports the chosen name through slotNewCtl while it is still open, so the new
    // file is already set up when this call returns.
    newDialog->exec();
    activateWindow();
    rsnVal->setFocus();
}

void BatchEditForm::slotNewCtl(const QString &name, bool local)
{
    if (name.isEmpty())
        return;
    if (!local) {
        // A refused replacement returns before accept, which leaves the dialog open for another
        // name.
        if (isSvrFileExists(name, QStringLiteral("ctl")))
            return;
        newDialog->accept();
    }
    clear();
    setControlName(local ? name : serverPrefix + name);
    // The name has to be set by now: with an empty one slotNewBatch would turn back to slotNew and
    // ask for it again.
    slotNewBatch();
}

// True means the name is taken and the user does not want to replace the file. An unused name, an
// unknown type and an agreed replacement all give false. The answer rests on the lists last
// fetched, not on a new question to the server.
bool BatchEditForm::isSvrFileExists(const QString &name, const QString &type)
{
    const QStringList *list = nullptr;
    if (type == QLatin1String("ctl"))
        list = &svrCtlList;
    else if (type == QLatin1String("log"))
        list = &svrLogList;
    else if (type == QLatin1String("drf"))
        list = &svrDrfList;
    if (!list || !list->contains(name))
        return false;
    return !askQuestion(this, tr("File name '%1' already exists.").arg(name.toHtmlEscaped()),
        tr("Do you want ro replace it?"), tr("Replace"), tr("Cancel"));
}

void BatchEditForm::slotOpen()
{
    if (checkUnsavedChange())
        return;
    // The page is emptied before the choice, so cancelling the selector leaves no control file
    // open.
    clear();
    ctlSelect->exec();
    activateWindow();
    rsnVal->setFocus();
}

void BatchEditForm::slotOpenLocalControl()
{
    const QString path = getOpenFileName(this, tr("Ostrella - Select XML"), QString(), tr("XML File (*.xml)"));
    if (!path.isEmpty())
        load(path, QStringList(), QString(), loadLogCk->isChecked());
}

void BatchEditForm::slotOpenServerControl(const QString &name)
{
    replyData.clear();
    if (reqGetBatchCtlFile(name) && !replyData.isEmpty())
        load(name, replyData, QStringList(), QString(), loadLogCk->isChecked());
}

// True says that the file could be read from disk. A text that does not parse is reported to the
// user by the other overload, whose result is not passed on.
bool BatchEditForm::load(const QString &path, const QStringList &names, const QString &outDir, bool loadLogs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errorText = tr("Unable to open '%1'").arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    load(path, bytes, names, outDir, loadLogs);
    return true;
}

bool BatchEditForm::load(
    const QString &name, const QByteArray &data, const QStringList &names, const QString &outDir, bool loadLogs)
{
    clear();
    if (BatchMenu *menu = batchMenu()) {
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }
    if (!batchCtl->read(name, data, names, outDir, loadLogs)) {
        // The error and the text are copied before clear() empties the list that holds them. The
        // text is kept just when a batch list was found in it, since otherwise there is nothing
        // worth opening in the editor.
        const QString error = batchCtl->errorText;
        const QString xml = batchCtl->hasBatchList ? batchCtl->xmlText : QString();
        batchCtl->clear();
        if (!xml.isEmpty()) {
            if (askQuestion(this, tr("Error: %1").arg(error.toHtmlEscaped()),
                    tr("Do you want to open control file editor?"), tr("Yes"), tr("No"))) {
                QString shown = name;
                // A name with neither prefix nor slash came from the server: "nightly.xml" is
                // shown as "VX:nightly.xml", while "/data/nightly.xml" stays as it is. Saving from
                // the editor relies on this to reach the right place.
                if (!shown.startsWith(serverPrefix) && !shown.contains(QLatin1Char('/'))
                    && !shown.contains(QLatin1Char('\\')))
                    shown = serverPrefix + shown;
                setControlName(shown);
                batchEditor->setControl(xml, false);
                batchEditor->setEnableSave(false);
                // Accepting means slotControlChanged has already loaded the corrected text into
                // the page. After any other end the name set above is taken away again.
                if (batchEditor->exec() != QDialog::Accepted)
                    clear();
            }
        } else {
            showError(this, tr("Batch Edits"), tr("Error: %1").arg(error));
        }
        return false;
    }
    setControlName(batchCtl->getCtlFileName());
    if (batchCtl->control) {
        moveToVal->setValue(batchCtl->control->moveTo);
        rsnVal->setPlainText(batchCtl->control->reason);
    }
    listBatches();
    // Needed although newBatch refreshes the buttons too: a file without batches adds no row, and
    // setting the name sends no signal.
    slotEnableButtons();
    // With the box ticked, the earlier logs come with the file: a study
    // server's logs are fetched here, as ticking the box would.
    slotLoadLogs();
    return true;
}

void BatchEditForm::listBatches()
{
    for (Batch *b : std::as_const(batchCtl->batches))
        newBatch(b, b->selected);
    // newBatch makes each row it adds the current one, so the last would stay selected without
    // this.
    if (batchList->count() > 0)
        batchList->setCurrentRow(0);
}

void BatchEditForm::slotClear()
{
    if (checkUnsavedChange())
        return;
    clear();
    activateWindow();
    rsnVal->setFocus();
}

// Brings the page back to having no control file: name, reason, model and pointers first, then the
// rows with their editors. It does not ask about unsaved changes; callers do that with
// checkUnsavedChange.
void BatchEditForm::clear()
{
    rsnVal->clear();
    setControlName(QString());
    moveToVal->setValue(20);
    batchCtl->clear();
    mesgLbl->clear();
    mesgLbl->hide();
    saveBeforeEdit = false;
    reqSaveEditor = false;
    // Both pointers lead into the model's batches and must not outlive them.
    curBatchLog = nullptr;
    curBatch = nullptr;
    if (BatchMenu *menu = batchMenu()) {
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }
    batchOutput->setFont(courierOrFixedFont(batchOutput->font().pointSize()));
    batchOutput->clear();
    // The half-emptied list is not checked for names.
    checkUniqueName = true;
    // Rows go one at a time through removeBatch, so that the last one empties its editor instead
    // of deleting it and the stack keeps the widget that newBatch will reuse.
    while (batchList->count() > 0) {
        batchList->setCurrentRow(0);
        removeBatch(0);
    }
    checkUniqueName = false;
    slotEnableButtons();
    showLog();
}

// Checks the rows through their editors and collects the messages one per line, so the user sees
// them together. With run set, unchecked rows are skipped. hasCriteria is lowered and not raised,
// so callers pass it in as true. It also sets needPassword and taskText; an empty list passes.
bool BatchEditForm::verifyBatchList(QString &errors, bool &hasCriteria, bool run)
{
    errors.clear();
    taskText.clear();
    needPassword = false;
    const int n = batchList->count();
    if (n == 0 || n != batchStack->count())
        return true;
    QStringList seen;
    const auto add = [&errors](const QString &text) {
        if (!errors.isEmpty())
            errors += QLatin1Char('\n');
        errors += text;
    };
    for (int i = 0; i < n; ++i) {
        const QListWidgetItem *row = batchList->item(i);
        const bool checked = row->checkState() == Qt::Checked;
        if (run && !checked)
            continue;
        const QString name = row->text();
        // A batch without a name, or with one already seen, gets that single message; its content
        // is not checked as well.
        if (name.isEmpty()) {
            add(tr("- invalid batch %1:  name is empty").arg(i));
            continue;
        }
        if (seen.contains(name)) {
            add(tr("- invalid batch %1: duplicate name").arg(i));
            continue;
        }
        seen << name;
        auto *editor = static_cast<BatchWidget *>(batchStack->widget(i));
        QString message, summary;
        bool applies = false;
        if (!editor->verifyBatch(message, summary, applies))
            add(message);
        if (applies)
            needPassword = true;
        if (!editor->criteriaGiven)
            hasCriteria = false;
        // The summary of the last checked row remains, which is the one wanted when a single batch
        // is checked.
        if (checked)
            taskText = summary;
    }
    return errors.isEmpty();
}

// Rebuilds the model from the editors. The batches come out new, so results that no editor holds,
// such as log texts, temporary files and run data, are carried over from the old batch of the same
// id. Callers run verifyBatchList first.
void BatchEditForm::applyBatchList()
{
    // Taken before the pointer is dropped. The id survives the rebuild, while the batch object
    // does not.
    const int currentId = curBatch ? curBatch->id : 0;
    QList<Batch *> old = batchCtl->batches;
    // The old batches are taken out of the model first, so that its clear() below does not reach
    // them while their results are still needed.
    batchCtl->batches.clear();
    curBatchLog = nullptr;
    curBatch = nullptr;
    batchCtl->clear();
    auto *control = new BatchControl;
    control->moveTo = moveToVal->value();
    control->reason = rsnVal->toPlainText().trimmed();
    batchCtl->setControl(control);
    const int n = qMin(batchList->count(), batchStack->count());
    for (int i = 0; i < n; ++i) {
        auto *editor = static_cast<BatchWidget *>(batchStack->widget(i));
        Batch *b = editor->getBatch();
        editor->setCtlPath(nameVal->text().trimmed());
        for (Batch *was : std::as_const(old)) {
            if (was->id != b->id)
                continue;
            // Results follow the file they belong to. If the user changed the log from a.log to
            // b.log, the old log's text and date are not carried over; the same rule holds for the
            // input and output drf.
            if (b->criteria && was->criteria && b->criteria->idrf == was->criteria->idrf) {
                b->criteria->ctlDir = was->criteria->ctlDir;
                b->criteria->tmpIdrf = was->criteria->tmpIdrf;
                // The temporary name moves and is not copied: cleared here, it is held by one
                // batch when the old ones are deleted at the end. The names below are handled
                // alike.
                was->criteria->tmpIdrf.clear();
            }
            BatchActionOdrf *odrf = b->action ? b->action->odrf : nullptr;
            BatchActionOdrf *wasOdrf = was->action ? was->action->odrf : nullptr;
            if (odrf && wasOdrf && odrf->file == wasOdrf->file) {
                odrf->folder = wasOdrf->folder;
                odrf->shortName = wasOdrf->shortName;
                odrf->tmpOdrfFile = wasOdrf->tmpOdrfFile;
                wasOdrf->tmpOdrfFile.clear();
            }
            BatchActionLog *log = b->action ? b->action->log : nullptr;
            BatchActionLog *wasLog = was->action ? was->action->log : nullptr;
            if (log && wasLog && log->file == wasLog->file) {
                log->logText = wasLog->logText;
                log->htmlFile = wasLog->htmlFile;
                log->htmlText = wasLog->htmlText;
                log->styleSheet = wasLog->styleSheet;
                log->runDateTime = wasLog->runDateTime;
                log->user = wasLog->user;
                log->tmpHtmlFile = wasLog->tmpHtmlFile;
                log->tmpLogFile = wasLog->tmpLogFile;
                log->ctlPath = wasLog->ctlPath;
                log->ctlShortName = wasLog->ctlShortName;
                wasLog->tmpHtmlFile.clear();
                wasLog->tmpLogFile.clear();
            }
            break;
        }
        b->selected = batchList->item(i)->checkState() == Qt::Checked;
        batchCtl->addBatch(b);
        // Points the page at the rebuilt batch. The log pointer stays null and is found again
        // through this batch when it is needed.
        if (b->id == currentId)
            curBatch = b;
    }
    qDeleteAll(old);
}

// Ties each editor to the model's batch of its name. It belongs after applyBatchList, which has
// deleted the earlier batches, and relies on verifyBatchList having refused duplicate names.
void BatchEditForm::updateBatchPtr()
{
    const int n = qMin(batchList->count(), batchStack->count());
    for (int i = 0; i < n; ++i) {
        auto *editor = static_cast<BatchWidget *>(batchStack->widget(i));
        if (Batch *b = batchCtl->getBatch(editor->getBatchName()))
            editor->setBatchPtr(b);
    }
}

void BatchEditForm::slotSave()
{
    const QString name = nameVal->text().trimmed();
    // The prefix selects the side of the dialog and is cut off for the server: "VX:nightly.xml" is
    // offered as "nightly.xml".
    if (name.startsWith(serverPrefix))
        saveDialog->setServerFile(name.mid(serverPrefix.size()));
    else
        saveDialog->setLocalFile(name);
    saveDialog->exec();
}

void BatchEditForm::slotSaveLocalCtl(const QString &path)
{
    // The shown name is filled in when there was none. Saving under another name writes a copy,
    // and the page keeps the name it has.
    if (!path.isEmpty() && save(path, true) && nameVal->text().isEmpty())
        setControlName(path);
    batchList->setFocus();
    activateWindow();
    saveDialog->accept();
}

void BatchEditForm::slotSaveServerCtl(const QString &name)
{
    if (!name.isEmpty() && save(name, false) && nameVal->text().isEmpty())
        setControlName(name.startsWith(serverPrefix) ? name : serverPrefix + name);
    batchList->setFocus();
    activateWindow();
    saveDialog->accept();
}

// Checks, asks about missing criteria, rebuilds the model and then writes it. The name comes
// without the server prefix. After a failed check or a declined question neither model nor file
// has changed.
bool BatchEditForm::save(const QString &name, bool local)
{
    QString errors;
    bool hasCriteria = true;
    if (!verifyBatchList(errors, hasCriteria, false)) {
        // The message box is for a page on screen; a hidden page just returns false.
        if (isVisible())
            showError(this, tr("Batch Edits"), tr("Error:\n") + errors);
        return false;
    }
    if (!hasCriteria && !noCriteriaAsked) {
        AskForm form(this);
        form.setOptionVisible(true, tr("Do not show this message again"));
        form.setMesg(tr("Ostrella - Batch Edits"),
            tr("No criteria specified. All data and metadata are qualified.<br><br>OK to continue?"), QString(), true);
        const bool yes = form.exec() == 1;
        noCriteriaAsked = form.isOptionSelected();
        if (!yes)
            return false;
    }
    applyBatchList();
    bool ok;
    if (local) {
        ok = batchCtl->save(name);
    } else {
        ok = reqPutBatchCtlFile(name, batchCtl->toXmlString().toUtf8());
        // Puts the server's error where a failed local save leaves its own, so callers read one
        // place for both.
        if (!ok)
            batchCtl->errorText = errorText;
    }
    if (ok) {
        updateBatchPtr();
        // The flags fall after a successful write alone, so a failed one still counts as unsaved.
        reqSaveEditor = false;
        saveBeforeEdit = false;
    }
    return ok;
}

void BatchEditForm::slotEdit()
{
    const bool unnamed = nameVal->text().isEmpty();
    QString errors;
    bool hasCriteria = true;
    if (verifyBatchList(errors, hasCriteria, false)) {
        // Has to be asked before the apply: afterwards model and page are equal, and the
        // comparison would find no change although nothing was saved.
        saveBeforeEdit = isUnsavedChange();
        applyBatchList();
        updateBatchPtr();
        batchEditor->setControl(batchCtl->toXmlString(), unnamed);
        if (!nameVal->text().isEmpty())
            batchEditor->setEnableSave(true);
        batchEditor->exec();
    } else {
        showError(this, tr("Batch Edits"), tr("Error:\n") + errors);
    }
    rsnVal->setFocus();
    activateWindow();
}

// Takes over the text from the control file editor. It is parsed into a second list, so the open
// one stays usable until the text proves readable; warnings hold it back just as errors do. Then
// the page is cleared, the lists are swapped and the rows are built anew.
void BatchEditForm::slotControlChanged(const QString &text, bool saveIt)
{
    auto *fresh = new BatchList;
    // The new list starts without what setStudy gave the old one, so rights, folders and name are
    // set before parsing.
    if (Study *s = study()) {
        if (EdcUserPerm *perm = s->getUserPerm())
            fresh->setWriteLevels(perm->signOffLevels());
    }
    fresh->batchDir = batchCtl->batchDir;
    fresh->drfDir = batchCtl->drfDir;
    fresh->updateControlName(nameVal->text().trimmed());
    fresh->parseXmlString(text, true, QString(), loadLogCk->isChecked());
    QString message;
    if (!fresh->errorText.isEmpty())
        message = tr("Error: %1").arg(fresh->errorText.toHtmlEscaped());
    if (!fresh->messages.isEmpty()) {
        message = message.isEmpty() ? tr("Warning: %2").arg(fresh->messages.toHtmlEscaped())
                                    : tr("%1<br>Warning: %2").arg(message, fresh->messages.toHtmlEscaped());
    }
    if (!message.isEmpty()) {
        // A text that does not read keeps the open control file.
        batchEditor->setMessage(message);
        delete fresh;
        return;
    }
    // Read before clear() wipes it. clear() itself still works on the old list, which is why that
    // is deleted afterwards.
    const QString name = nameVal->text().trimmed();
    clear();
    delete batchCtl;
    batchCtl = fresh;
    setControlName(name.isEmpty() ? batchCtl->getCtlFileName() : name);
    if (batchCtl->control) {
        moveToVal->setValue(batchCtl->control->moveTo);
        rsnVal->setPlainText(batchCtl->control->reason);
    }
    listBatches();
    if (BatchMenu *menu = batchMenu()) {
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }
    if (!saveIt) {
        batchEditor->accept();
        // Set after clear(), which resets it. The page now matches its model, and this flag alone
        // remembers that the text is not yet saved.
        reqSaveEditor = true;
        return;
    }
    const QString shown = nameVal->text().trimmed();
    if (!shown.isEmpty()) {
        const bool local = !shown.startsWith(serverPrefix);
        if (save(local ? shown : shown.mid(serverPrefix.size()), local)) {
            batchEditor->setEnableSave(false);
            reqSaveEditor = false;
            saveBeforeEdit = false;
        } else {
            showError(this, tr("Ostrella - Save XML"), batchCtl->errorText);
            batchEditor->setEnableSave(true);
        }
        return;
    }
    // Without a name there is no target, so the save dialog asks for one. If the name is still
    // empty after it, nothing was saved and the editor keeps its save button.
    slotSave();
    if (nameVal->text().isEmpty())
        batchEditor->setEnableSave(true);
}

bool BatchEditForm::exportXML(const QString &path, QString &error)
{
    // The log pointer is null after an apply, so it is found again through the current batch.
    // Without a log or its text nothing is written and the error says so.
    if (!curBatchLog && curBatch && curBatch->action)
        curBatchLog = curBatch->action->log;
    if (!curBatchLog || curBatchLog->logText.isEmpty()) {
        error = tr("XML batch log is not available.");
        return false;
    }
    return writeLogText(path, curBatchLog->logText.text(), tr("unable to create XML file '%1'.").arg(path),
        tr("unable to write XML to file '%1'.").arg(path), error);
}

bool BatchEditForm::writeLogText(
    const QString &path, const QString &text, const QString &cannotCreate, const QString &cannotWrite, QString &error)
{
    // Written whole or not at all: a disk that fills leaves no cut log.
    OutputFile f(path);
    if (!f.open()) {
        error = cannotCreate + QLatin1Char('\n') + f.errorString();
        return false;
    }
    // Commit is part of the test because the file takes its place there; a write that went well is
    // not yet a saved log. The text is stored as UTF-8.
    if (!f.write(text.toUtf8()) || !f.commit()) {
        error = cannotWrite + QLatin1Char('\n') + f.errorString();
        return false;
    }
    return true;
}

void BatchEditForm::slotExportXML()
{
    const QString title = tr("Ostrella - Save Batch Log As XML...");
    const QString path = getSaveFileName(this, title, QString(), tr("XML File (*.xml)"));
    if (path.isEmpty())
        return;
    QString error;
    // A failed export is reported; the log in the page stays as it is.
    if (!exportXML(path, error))
        showError(this, title, error);
}

// ---- the batch list ------------------------------------------------------

void BatchEditForm::slotNewBatch()
{
    // Without an open control file the user is asked for a name first; slotNewCtl then comes back
    // here with the name set and the batch is made.
    if (nameVal->text().isEmpty()) {
        slotNew();
        return;
    }
    const auto taken = [this](const QString &name) {
        for (int i = 0; i < batchList->count(); ++i) {
            if (batchList->item(i)->text() == name)
                return true;
        }
        return false;
    };
    QString name = tr("New_Batch");
    // Tries the plain name, then numbers from 1. With New_Batch and New_Batch1 in the list, the
    // result is New_Batch2.
    for (int k = 1; taken(name); ++k)
        name = tr("New_Batch%1").arg(k);
    auto *b = new Batch(++batchNumber);
    b->name = name;
    const QString folder = study() ? study()->studyDir : QString();
    b->batchDir = folder + QStringLiteral("/batch/");
    b->drfDir = folder + QStringLiteral("/drf/");
    // The editors own what they build; the model takes the batch at the
    // next apply.
    b->setParent(this);
    newBatch(b, true);
}

// Adds the row and its editor at the same index n. The first batch takes the idle editor already
// in the stack; later ones get a new editor, which has to be given the study, the name lists and
// the signal connection that the first one already has.
void BatchEditForm::newBatch(Batch *batch, bool selected)
{
    if (!batch)
        return;
    const int n = batchList->count();
    {
        // The new row would otherwise announce itself before its editor exists, and the slots
        // would look for a batch that is not there.
        const QSignalBlocker quiet(batchList);
        auto *row = new QListWidgetItem(batch->name, batchList);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        row->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        row->setSizeHint(QSize(row->sizeHint().width(), 22));
    }
    BatchWidget *editor;
    if (n > 0) {
        editor = new BatchWidget(batch->id, batch->name, batchStack);
        editor->setStudy(study());
        editor->setBatch(batch);
        editor->setCtlPath(nameVal->text().trimmed());
        editor->svrLogList = &svrLogList;
        editor->svrDrfList = &svrDrfList;
        batchStack->insertWidget(n, editor);
        connect(editor, &BatchWidget::BatchNameChanged, this, &BatchEditForm::slotBatchNameChanged);
    } else {
        editor = firstBatch;
        editor->setEnabled(true);
        editor->setBatch(batch);
        editor->setCtlPath(nameVal->text().trimmed());
        editor->svrLogList = &svrLogList;
        editor->svrDrfList = &svrDrfList;
    }
    // Comes after the editor is in place, because the selection slot this triggers needs both.
    batchList->setCurrentRow(n);
    resetBtn->setEnabled(batchList->currentRow() >= 0);
    removeBtn->setEnabled(batchList->currentRow() >= 0);
    slotEnableButtons();
}

void BatchEditForm::slotRemoveBatch()
{
    if (batchList->currentRow() >= 0)
        removeBatch(batchList->currentRow());
}

// Removes a row together with its editor, except that the last editor is emptied and disabled and
// stays for the next batch. Another row is then selected, or, with none left, the output is
// emptied.
void BatchEditForm::removeBatch(int row)
{
    if (row < 0 || row >= batchList->count())
        return;
    const bool only = batchList->count() == 1;
    {
        // Taking the row moves the selection while the editor is still in the stack; a slot
        // running now would pair rows with the wrong editors.
        const QSignalBlocker quiet(batchList);
        delete batchList->takeItem(row);
    }
    if (only) {
        auto *editor = static_cast<BatchWidget *>(batchStack->widget(0));
        // Emptying the editor must not report its empty name back as a change made by the user.
        const QSignalBlocker quiet(editor);
        editor->slotClear();
        editor->setBatchName(QString());
        editor->setEnabled(false);
    } else if (QWidget *editor = batchStack->widget(row)) {
        // Taking a widget out of the stack does not delete it, so that follows separately.
        batchStack->removeWidget(editor);
        delete editor;
    }
    // The widget it pointed to may be the one just deleted. The layout measures through this
    // pointer, so it must name a living editor.
    firstBatch = static_cast<BatchWidget *>(batchStack->widget(0));
    if (batchList->count() > 0) {
        // The row that moved up is selected, or the new last one: removing row 2 of three leaves
        // two, and min(2, 1) selects row 1.
        batchList->setCurrentRow(qMin(row, batchList->count() - 1));
        // Called directly as well, since the list sends no signal when the current row number is
        // the same as before, though another batch now has it.
        slotBatchSelected(batchList->currentRow());
    } else {
        if (BatchMenu *menu = batchMenu()) {
            menu->setEnableExportLog(false, false);
            menu->setEnablePrintLog(false, false);
        }
        curBatch = nullptr;
        curBatchLog = nullptr;
        showLog();
    }
    resetBtn->setEnabled(batchList->currentRow() >= 0);
    removeBtn->setEnabled(batchList->currentRow() >= 0);
    slotEnableButtons();
    // The HTML log window may show the removed batch's log.
    if (htmlWindow) {
        htmlWindow->close();
        htmlWindow->clear();
    }
}

void BatchEditForm::slotResetBatch()
{
    if (batchList->currentRow() >= 0)
        if (auto *editor = static_cast<BatchWidget *>(batchStack->currentWidget()))
            editor->slotClear();
}

// Moves row and editor together. With A, B, C, moving 0 to 2 takes A out, leaving B, C, and
// inserts it at 2: B, C, A. A from of -1, when no row is current, is refused.
void BatchEditForm::moveBatchIndex(int from, int to)
{
    if (from < 0 || to < 0 || !batchStack->widget(from))
        return;
    {
        // Between the two moves the list and the stack disagree, so the selection slot must not
        // run until both are done.
        const QSignalBlocker quiet(batchList);
        QListWidgetItem *row = batchList->takeItem(from);
        batchList->insertItem(to, row);
        QWidget *editor = batchStack->widget(from);
        batchStack->removeWidget(editor);
        batchStack->insertWidget(to, editor);
        firstBatch = static_cast<BatchWidget *>(batchStack->widget(0));
    }
    batchList->setCurrentRow(to);
    slotBatchSelected(to);
}

// The name comes from the visible editor, so it belongs to the current row. Setting the row's text
// sends itemChanged, which refreshes the buttons; an equal name is left alone to spare that.
bool BatchEditForm::slotBatchNameChanged(const QString &name)
{
    QListWidgetItem *row = batchList->currentItem();
    if (row && row->text() != name)
        row->setText(name);
    return isUniqueBatchName();
}

bool BatchEditForm::isUniqueBatchName()
{
    // Despite its name, the flag set to true turns the check off. clear() sets it while it removes
    // the rows.
    if (checkUniqueName)
        return true;
    static const QRegularExpression refused(QStringLiteral("[&<>\"*?%:|#()]"));
    QStringList names;
    // Spaces are trimmed and runs of them joined before comparing, so "A  B" and "A B" count as
    // duplicates.
    for (int i = 0; i < batchList->count(); ++i)
        names << batchList->item(i)->text().simplified();
    for (const QString &name : std::as_const(names)) {
        QString problem;
        if (name.isEmpty())
            problem = tr("BATCH name is required");
        else if (name.contains(refused))
            problem = tr("BATCH name contains invalid character");
        else if (names.count(name) > 1)
            problem = tr("Duplicate name '%1'").arg(name);
        // The first problem found is shown and blocks saving, editing and running until a later
        // call finds none; slotEnableButtons then gives the buttons back.
        if (problem.isEmpty())
            continue;
        mesgLbl->setText(problem);
        mesgLbl->show();
        if (BatchMenu *menu = batchMenu())
            menu->setEnableSaveCtl(false);
        saveBtn->setEnabled(false);
        editBtn->setEnabled(false);
        runBtn->setEnabled(false);
        return false;
    }
    mesgLbl->clear();
    mesgLbl->hide();
    return true;
}

// Turns everything off and then back on as the rows allow, so the early return on a bad name
// leaves the buttons off. A named row allows saving and editing, and a checked one allows running.
void BatchEditForm::slotEnableButtons()
{
    runBtn->setEnabled(false);
    taskCk->setEnabled(false);
    saveBtn->setEnabled(false);
    editBtn->setEnabled(false);
    const bool open = !nameVal->text().isEmpty();
    closeCtlAction->setEnabled(open);
    BatchMenu *menu = batchMenu();
    if (menu) {
        menu->setEnableCloseCtl(open);
        menu->setEnableSaveCtl(false);
        menu->setEnableExportLog(false, false);
        menu->setEnablePrintLog(false, false);
    }
    if (!isUniqueBatchName())
        return;
    int checked = 0;
    // Two checked rows settle the last question, so counting stops there. With two or more batches
    // checked the task box stays off; with one or none it can be used.
    for (int i = 0; i < batchList->count() && checked < 2; ++i) {
        const QListWidgetItem *row = batchList->item(i);
        if (!row->text().isEmpty()) {
            if (menu)
                menu->setEnableSaveCtl(true);
            saveBtn->setEnabled(true);
            editBtn->setEnabled(true);
        }
        if (row->checkState() == Qt::Checked) {
            runBtn->setEnabled(true);
            ++checked;
        }
    }
    taskCk->setEnabled(checked < 2);
}

bool BatchEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == webView || watched == this || watched == batchOutput) && zoomByKey(event, this))
        return true;
    if (event->type() == QEvent::Drop && watched == batchList->viewport()) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QModelIndex target = batchList->indexAt(drop->position().toPoint());
        if (!target.isValid()) {
            // A drop below the last row has no target and is refused, which leaves the order as it
            // was.
            drop->setDropAction(Qt::IgnoreAction);
            return true;
        }
        // Reported as a copy because the view deletes the dragged row after a drag that ends as a
        // move, and moveBatchIndex has already moved it. Returning true keeps the view's own drop
        // handling from inserting it a second time.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        moveBatchIndex(batchList->currentRow(), target.row());
        return true;
    }
    return ViewPage::eventFilter(watched, event);
}
