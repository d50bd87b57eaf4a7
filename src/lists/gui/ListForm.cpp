// The List tab's window: its areas, the dialogs it makes once, the
// connections of its menus, tables, panes and buttons, the keyboard and
// focus handling of the save buttons and trees, and what it frees.

#include "lists/gui/ListForm.h"

#include "app/menus/ListMenu.h"
#include "dataview/canvas/CrfView.h"
#include "import/gui/ImpForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/ListTaskSet.h"
#include "lists/ModData.h"
#include "lists/ReqModData.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/ListSave.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaStack.h"
#include "net/EdcRequest.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/DrfForm.h"
#include "views/gui/ImpDefnView.h"
#include "views/gui/SasForm.h"
#include "views/gui/ViewDefine.h"
#include "views/gui/ViewSelect.h"
#include "widgets/DataView.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FocusKeys.h"
#include "widgets/VXtreeWidget.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace listform {

// One set of variables for the program, not one per window, shared through the listform namespace.
// pltNode and modNode are the current tree items and may be null; eventFilter uses them to tell
// which table to scroll.
QTreeWidgetItem *pltNode = nullptr;
QTreeWidgetItem *modNode = nullptr;
QString curr_view_name;
int curr_prefer = 0;
bool req_plt_in_progress = false;
bool req_mod_in_progress = false;
bool refresh_task_on_change = false;
bool first_open = false;
bool is_hd300_available = false;
// The value 2 is the one that makes eventFilter open and close the split as the mouse enters and
// leaves ctlBtn.
int auto_state = 0;
// In global screen coordinates, as hotArea returns it; filled on entering ctlBtn and compared with
// the cursor position on leaving.
QRect auto_rect;
bool state_open = false;
bool is_imgFm_visible = true;
// Set in the constructor from the primary screen; true also stands for having no screen to ask.
bool big_screen = true;

// Reads the number from column 1, which listTree hides from the user. A null item, an empty text
// or one that isn't a number gives 0, so callers can't tell these cases from a stored 0.
int itemNumber(const QTreeWidgetItem *item)
{
    return item ? item->text(1).toInt() : 0;
}

} // namespace listform

using namespace listform;

namespace {

// The task set as the record lists ask it; a task set that is gone holds
// no records.
class TaskOfListForm : public ListTaskSet
{
public:
    // Keeps a reference to the form's own pointer rather than a copy, so a task assigned or
    // dropped later is seen at the next question without making this object again. The pointer
    // referred to must therefore live as long as this object.
    explicit TaskOfListForm(const QPointer<EdcTask> &t)
        : task(t)
    { }
    bool isTaskRecord(long long patient, int visit, int plate) const override
    {
        return task && task->isTaskRecord(patient, visit, plate);
    }
    // Without a task the mode is 0, so callers needn't check for a task first.
    int getSelectMode() const override { return task ? int(task->getSelectMode()) : 0; }

private:
    const QPointer<EdcTask> &task;
};

QFrame *boxFrame(const QString &name, QWidget *parent, QFrame::Shadow shadow = QFrame::Plain)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(shadow);
    return f;
}

QPushButton *saveButton(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setMinimumWidth(110);
    b->setIconSize(QSize(24, 16));
    b->setMouseTracking(true);
    return b;
}

// Takes no keyboard focus, so a click leaves it with the table, tree or save button that had it,
// and drawSaveButtonIcon isn't set off by a focus change.
QToolButton *smallTool(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFixedSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Column 1 stays hidden because it carries the number itemNumber reads; the user sees column 0
// alone. Sorting is off, so the items keep the order they are given. The tree has no parent until
// pmStack takes it in buildPanes.
VXtreeWidget *listTree()
{
    auto *t = new VXtreeWidget(nullptr, false);
    t->setColumnCount(2);
    t->setColumnHidden(1, true);
    t->setRootIsDecorated(false);
    t->setSortingEnabled(false);
    t->header()->setSectionResizeMode(QHeaderView::Stretch);
    t->header()->setSectionsClickable(false);
    t->header()->hide();
    t->setFocusPolicy(Qt::ClickFocus);
    return t;
}

} // namespace

// Both limits must be met: 1920 by 1080 counts as big, 1280 by 1024 doesn't, because its height is
// one short of 1025, and a portrait 768 by 1366 fails on its width.
bool ListForm::isBigScreenSize(const QSize &size)
{
    return size.height() >= 1025 && size.width() >= 769;
}

// The order of the steps matters: setupForm makes the frames and buttons, then come the dialogs,
// then buildPanes fills the frames with tables and trees, and the connections and event filters
// follow once their objects exist. The menu may be null, which connectMenus and disableListMenus
// also allow for.
ListForm::ListForm(ListMenu *menu, MediaManager *manager, QWidget *parent)
    : ViewPage(menu, parent)
    , listMenu(menu)
    , dataTable(nullptr)
    , pltTree(nullptr)
{
    hideTimer.setSingleShot(true);
    scrollTimer.setSingleShot(true);
    setupForm();
    setAutoFillBackground(true);

    listTask = std::make_unique<TaskOfListForm>(edcTask);
    // buildPanes passes this on to MediaStack, so it has to be set before that call.
    mediaManager = manager;

    impDefnView = new ImpDefnView(this);
    // The dialogs made with nullptr as parent have no Qt owner, so the destructor must delete them
    // by hand; a new one of this kind needs a line there too.
    findQc = new FindMeta(nullptr, true, nullptr);
    findRsn = new FindMeta(nullptr, true, nullptr);
    findField = new FindField(nullptr, true, nullptr);
    modFind = new ModFindField(nullptr, true, nullptr);
    drfForm = new DrfForm(this);
    listSave = new ListSave(this);
    keyForm = new ListKeyForm(this);
    levelForm = new LevelSelect(this);
    sasForm = new SasForm(nullptr);
    impForm = new ImpForm(nullptr);
    viewDefine = new ViewDefine(this, false);
    viewSelect = new ViewSelect(this);
    // findQc and findRsn are two objects of one class; the type, 0 or 1, is what sets them apart.
    findQc->setMetaType(0, true);
    findRsn->setMetaType(1, true);
    // The casts give the braced list a single element type, without which the loop couldn't deduce
    // it.
    for (QWidget *w :
        { static_cast<QWidget *>(findQc), static_cast<QWidget *>(findRsn), static_cast<QWidget *>(findField),
            static_cast<QWidget *>(modFind), static_cast<QWidget *>(sasForm), static_cast<QWidget *>(impForm) }) {
        // Cleared flags drop the dialog type; having no parent, each is still a window of its own.
        w->setWindowFlags(Qt::WindowFlags());
        // Without this, closing one of them as the last visible window could end the program.
        w->setAttribute(Qt::WA_QuitOnClose, false);
    }

    modRequest = new ReqModData(this);
    bookmarkForm = new BookmarkForm(this, true, false);
    dispForm = new DispForm(this);
    dispForm->setWindowTitle(tr("Ostrella - Save As Bookmarked PDF"));
    dispForm->setModal(true);
    dispForm->resize(550, 450);

    if (layout()) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }
    hdBtn->setIcon(QPixmap(QStringLiteral(":/listform/SD18_xpm")));
    if (listMenu) {
        listMenu->pageSelectMode = 0;
        listMenu->setEnableSelectData(false);
        listMenu->setShowSelectEnabled(false);
    }

    connect(viewSelect, &ViewSelect::ViewSelected, this, &ListForm::slotFilterByView);
    connect(modFind, &ModFindField::ApplyFilter, this, &ListForm::slotApplyFilter);
    connect(findField, &FindField::ApplyFilter, this, &ListForm::slotApplyFilter);
    connect(findRsn, &FindMeta::ApplyFilter, this, &ListForm::slotApplyFilter);
    connect(findQc, &FindMeta::ApplyFilter, this, &ListForm::slotApplyFilter);
    connect(findField, &FindField::ShowAllRecord, this, &ListForm::slotResetMenuShowRecord);
    connect(findRsn, &FindMeta::ShowAllRecord, this, &ListForm::slotResetMenuShowRecord);
    connect(findQc, &FindMeta::ShowAllRecord, this, &ListForm::slotResetMenuShowRecord);
    connect(modFind, &ModFindField::TaskCreated, this, &ListForm::slotTaskCreated);
    connect(findField, &FindField::TaskCreated, this, &ListForm::slotTaskCreated);
    connect(findRsn, &FindMeta::TaskCreated, this, &ListForm::slotTaskCreated);
    connect(findQc, &FindMeta::TaskCreated, this, &ListForm::slotTaskCreated);
    connect(impForm, &ImpForm::TaskCreated, this, &ListForm::slotTaskCreated);
    connect(impForm, &ImpForm::RunLongJob, this, &ListForm::RunLongJob);
    connect(impForm, &ImpForm::ImportCompleted, this, &ListForm::slotReloadImportPlate);
    connect(findField, &FindField::ViewCancelled, this, &ListForm::slotViewCancelled);
    connect(findRsn, &FindMeta::ViewCancelled, this, &ListForm::slotViewCancelled);
    connect(findQc, &FindMeta::ViewCancelled, this, &ListForm::slotViewCancelled);
    // A module search whose view's filter was dropped ends the view too.
    connect(modFind, &ModFindField::ViewCancelled, this, &ListForm::slotViewCancelled);
    connect(bookmarkForm, &BookmarkForm::CreateBookmark, this, &ListForm::slotCreateBookmark);
    // Connected first, so that any PageSaveEnabled signal sent while the entries are being
    // disabled already reaches slotPageSaveEnabled.
    connectMenus();
    disableListMenus();

    // The connections below need the tables, trees and media widgets as senders or receivers, so
    // they can't move above this call.
    buildPanes();

    connect(dataTable, &VXtableView::RowDoubleClicked, this, &ListForm::slotSwitchToDataView);
    connect(dataTable, &VXtableView::CellDoubleClicked, this, &ListForm::slotSwitchToDataView);
    connect(modTable, &ModTable::RowDoubleClicked, this, &ListForm::slotSwitchToDataView);
    connect(modTable, &ModTable::CellDoubleClicked, this, &ListForm::slotSwitchToDataView);
    // Signal and slot have one overload per record type, so qOverload has to name the same type on
    // both sides, here and in the five connections that follow.
    connect(dataTable, qOverload<Record *>(&VXtableView::UpdateTaskMessage), this,
        qOverload<Record *>(&ListForm::slotUpdateTaskMessage));
    connect(dataTable, qOverload<QC_record *>(&VXtableView::UpdateTaskMessage), this,
        qOverload<QC_record *>(&ListForm::slotUpdateTaskMessage));
    connect(dataTable, qOverload<RSN_record *>(&VXtableView::UpdateTaskMessage), this,
        qOverload<RSN_record *>(&ListForm::slotUpdateTaskMessage));
    connect(dataTable, qOverload<Record *>(&VXtableView::RecordSelected), this,
        qOverload<Record *>(&ListForm::slotRecordSelected));
    connect(dataTable, qOverload<QC_record *>(&VXtableView::RecordSelected), this,
        qOverload<QC_record *>(&ListForm::slotRecordSelected));
    connect(dataTable, qOverload<RSN_record *>(&VXtableView::RecordSelected), this,
        qOverload<RSN_record *>(&ListForm::slotRecordSelected));
    connect(dataTable, &VXtableView::FieldSelected, this, &ListForm::slotFieldSelected);
    connect(modTable, &ModTable::UpdateTaskMessage, this, qOverload<MOD_record *>(&ListForm::slotUpdateTaskMessage));
    connect(modTable, &ModTable::ModRecordSelected, this, &ListForm::slotModRecordSelected);
    connect(modTable, &ModTable::ModFieldSelected, this, &ListForm::slotModFieldSelected);
    connect(crfView, &CrfView::HD300Available, this, &ListForm::slotChangeHDIcon);
    connect(dataTable, &VXtableView::EnsureRectVisible, crfView, &CrfView::slotEnsureRectVisible);
    connect(modTable, &ModTable::EnsureRectVisible, crfView, &CrfView::slotEnsureRectVisible);
    connect(pToggle, &QToolButton::clicked, this, &ListForm::slotTogglePlate);
    connect(mToggle, &QToolButton::clicked, this, &ListForm::slotToggleModule);
    connect(pltTree, &VXtreeWidget::AboutToChange, this, &ListForm::slotAboutToChange);
    connect(modTree, &VXtreeWidget::AboutToChange, this, &ListForm::slotAboutToChangeModule);
    // Both lines are read-only for the user: every edit is undone at once,
    // while text the program sets (which clears the undo history) stays.
    connect(helpMesg, &QLineEdit::textChanged, helpMesg, &QLineEdit::undo);
    connect(missingVal, &QLineEdit::textChanged, missingVal, &QLineEdit::undo);
    connect(mediaStack, &MediaStack::MediaIsAvailable, this, &ListForm::slotChangeImageIcon);
    connect(mediaStack, &MediaStack::FullScreen, this, &ListForm::slotFullScreen);
    connect(&hideTimer, &QTimer::timeout, this, &ListForm::slotHideCrfWindow);
    connect(&scrollTimer, &QTimer::timeout, this, &ListForm::slotScrollToField);
    connect(rvwBtn, &QToolButton::clicked, this, &ListForm::slotPageReview);
    connect(imgBtn, &QToolButton::clicked, this, &ListForm::slotImgBtn);
    connect(hdBtn, &QToolButton::clicked, this, &ListForm::slotSwitchResolution);
    connect(dataViewBtn, &QToolButton::clicked, this, &ListForm::slotSwitchToDataView);
    // These buttons and the menu's page save entries, joined in connectMenus, end in the same
    // three slots, so a change to one of the slots affects both ways of saving.
    connect(finalBtn, &QPushButton::clicked, this, &ListForm::slotSaveFinal);
    connect(incompleteBtn, &QPushButton::clicked, this, &ListForm::slotSaveIncomplete);
    connect(pendingBtn, &QPushButton::clicked, this, &ListForm::slotSavePending);

    const int h = height();
    const int w = width();
    // QSplitter scales these figures to the space it has, so their ratio is what matters. With the
    // size set in setupForm, the height of 702 gives 175 and 526, about one to three, and the
    // width of 801 gives 480, 144 and 176 for the three panes on the left.
    mainSplitter->setSizes({ h / 4, h * 75 / 100 });
    recQryRsnSplitter->setSizes({ w * 60 / 100, w * 18 / 100, w * 22 / 100 });

    const QPixmap none(QStringLiteral(":/listform/t_none_xpm"));
    for (QPushButton *b : { finalBtn, incompleteBtn, pendingBtn })
        b->setIcon(none);
    hdBtn->setAutoRaise(true);
    hdBtn->setIconSize(QSize(18, 16));
    imgBtn->setIcon(QPixmap(QStringLiteral(":/listform/image_xpm")));
    imgBtn->setIconSize(QSize(16, 16));
    imgBtn->setAutoRaise(true);
    imgBtn->setChecked(false);
    // Changes a copy, so nothing shows until setPalette hands it back to the button.
    QPalette pal = imgBtn->palette();
    pal.setBrush(QPalette::Mid, pal.brush(QPalette::Button));
    imgBtn->setPalette(pal);
    rvwBtn->setAutoRaise(true);
    rvwBtn->hide();
    slotChangeImageIcon(false);

    // eventFilter tells these objects apart by address. An object added here needs its own branch
    // there, or its events fall through to the code meant for the save buttons.
    for (QObject *o :
        { static_cast<QObject *>(finalBtn), static_cast<QObject *>(pendingBtn), static_cast<QObject *>(incompleteBtn),
            static_cast<QObject *>(pltTree), static_cast<QObject *>(modTree), static_cast<QObject *>(crfFm) })
        o->installEventFilter(this);
    // Two panes give imgSplitter the handles 0 and 1. QSplitter keeps handle 0 hidden, so the
    // drags come from handle 1; eventFilter accepts both.
    for (int i = 0; i < 2; ++i)
        if (QSplitterHandle *handle = imgSplitter->handle(i))
            handle->installEventFilter(this);

    QScreen *screen = QGuiApplication::primaryScreen();
    // No screen at all counts as big. On a small screen ctlBtn is shown and wired; on a big one it
    // gets neither the click connection nor the filter, so the ctlBtn branch of eventFilter stays
    // idle.
    big_screen = !screen || isBigScreenSize(screen->geometry().size());
    ctlBtn->setVisible(!big_screen);
    if (!big_screen) {
        connect(ctlBtn, &QToolButton::clicked, this, &ListForm::slotAutoShow);
        ctlBtn->installEventFilter(this);
    }
}

ListForm::~ListForm()
{
    // The lists release the locks they hold on their way out.
    delete edcRequest;
    // Cleared at once, so code that runs during the later deletes finds null rather than a freed
    // object; listMap and modMap are treated the same way.
    edcRequest = nullptr;
    delete listMap;
    listMap = nullptr;
    // These six dialogs are the ones made without a parent, the same six whose window flags the
    // constructor clears.
    delete sasForm;
    delete impForm;
    delete findQc;
    delete findRsn;
    delete findField;
    delete modFind;
    delete modMap;
    modMap = nullptr;
    // Both are namespace variables and outlive this window, whose trees go with it. Left set, they
    // would point at freed items when the next ListForm filters its first resize.
    pltNode = nullptr;
    modNode = nullptr;
}

// Builds the empty skeleton that buildPanes fills later. ctlBtn takes the left column of the grid
// and mainSplitter the rest. On the left of mainSplitter is a vertical splitter with three panes:
// taskFm and recFm together, then queryFm, then reasonFm. On its right, imgSplitter, with imgFm
// over crfFm, stands above the button bar btnFm.
void ListForm::setupForm()
{
    setObjectName(QStringLiteral("ListForm"));
    setWindowTitle(QStringLiteral("ListForm"));
    resize(801, 702);
    setMinimumSize(500, 400);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ctlBtn = new QToolButton(this);
    ctlBtn->setObjectName(QStringLiteral("ctlBtn"));
    ctlBtn->setArrowType(Qt::RightArrow);
    ctlBtn->setAutoRaise(true);
    ctlBtn->setFocusPolicy(Qt::NoFocus);
    ctlBtn->setMaximumWidth(14);
    ctlBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    gridLayout->addWidget(ctlBtn, 0, 0);

    mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout->addWidget(mainSplitter, 0, 1);

    recQryRsnSplitter = new QSplitter(Qt::Vertical, mainSplitter);
    recQryRsnSplitter->setObjectName(QStringLiteral("recQryRsnSplitter"));
    // A plain widget wraps taskFm and recFm so that they form a single splitter pane; the three
    // sizes the constructor sets for recQryRsnSplitter rely on that count.
    auto *leftTop = new QWidget(recQryRsnSplitter);
    auto *leftBox = new QVBoxLayout(leftTop);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(1);
    taskFm = boxFrame(QStringLiteral("taskFm"), leftTop);
    recFm = boxFrame(QStringLiteral("recFm"), leftTop);
    leftBox->addWidget(taskFm);
    leftBox->addWidget(recFm, 1);
    queryFm = boxFrame(QStringLiteral("queryFm"), recQryRsnSplitter);
    reasonFm = boxFrame(QStringLiteral("reasonFm"), recQryRsnSplitter);

    auto *right = new QWidget(mainSplitter);
    auto *rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(1);
    imgSplitter = new QSplitter(Qt::Vertical, right);
    imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    imgFm = boxFrame(QStringLiteral("imgFm"), imgSplitter);
    crfFm = boxFrame(QStringLiteral("crfFm"), imgSplitter);
    for (QFrame *f : { imgFm, crfFm })
        f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightBox->addWidget(imgSplitter, 1);
    // The button bar sits outside imgSplitter, so dragging the handle shares space between imgFm
    // and crfFm and leaves the bar's height alone.
    btnFm = boxFrame(QStringLiteral("btnFm"), right, QFrame::Sunken);
    btnFm->setMaximumHeight(50);
    rightBox->addWidget(btnFm);
    // Stops the user from dragging a pane down to nothing; code can still hide one.
    for (QSplitter *s : { mainSplitter, recQryRsnSplitter, imgSplitter })
        s->setChildrenCollapsible(false);

    auto *gridLayout1 = new QGridLayout(btnFm);
    gridLayout1->setObjectName(QStringLiteral("gridLayout1"));
    gridLayout1->setSpacing(1);
    gridLayout1->setContentsMargins(1, 1, 1, 1);
    auto *row1 = new QHBoxLayout;
    saveLvl = new QLabel(tr("Save"), btnFm);
    saveLvl->setObjectName(QStringLiteral("saveLvl"));
    saveLvl->setMinimumWidth(96);
    finalBtn = saveButton(QStringLiteral("finalBtn"), btnFm);
    finalBtn->setText(tr("Fi&nal"));
    finalBtn->setToolTip(tr("No more outstanding problems<br>Save this page to Final status"));
    incompleteBtn = saveButton(QStringLiteral("incompleteBtn"), btnFm);
    incompleteBtn->setText(tr("&Incomplete"));
    incompleteBtn->setToolTip(tr("Save this page to Incomplete status"));
    incompleteBtn->setMaximumWidth(148);
    pendingBtn = saveButton(QStringLiteral("pendingBtn"), btnFm);
    pendingBtn->setText(tr("Pen&ding"));
    pendingBtn->setToolTip(tr("Save this page to Pending status"));
    statusIcon = new QLabel(tr("icon"), btnFm);
    statusIcon->setObjectName(QStringLiteral("statusIcon"));
    statusIcon->setFixedSize(20, 20);
    // Lowers just the minimum that setFixedSize set, so the icon is 20 pixels wide and between 16
    // and 20 high.
    statusIcon->setMinimumHeight(16);
    // The status message gives way before the save buttons do: at the
    // window's narrowest it shows its start and an ellipsis (its whole text
    // is the tool tip), so the buttons keep their text and their spacing.
    statusMesg = new ElidedLabel(tr("status"), btnFm);
    statusMesg->setObjectName(QStringLiteral("statusMesg"));
    statusMesg->setMinimumWidth(1);
    statusMesg->setMinimumHeight(16);
    statusMesg->setFrameShape(QFrame::Box);
    statusMesg->setFrameShadow(QFrame::Sunken);
    statusMesg->setLineWidth(0);
    statusMesg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rvwBtn = smallTool(QStringLiteral("rvwBtn"), btnFm);
    rvwBtn->setText(QStringLiteral("0"));
    rvwBtn->setToolTip(tr("Review fax images"));
    hdBtn = smallTool(QStringLiteral("hdBtn"), btnFm);
    hdBtn->setCheckable(true);
    hdBtn->setToolTip(tr("Switch image resolution"));
    imgBtn = smallTool(QStringLiteral("imgBtn"), btnFm);
    imgBtn->setCheckable(true);
    imgBtn->setText(QStringLiteral("i"));
    imgBtn->setToolTip(tr("Toggle fax image window"));
    auto *vline = new QFrame(btnFm);
    vline->setFrameShape(QFrame::VLine);
    vline->setFrameShadow(QFrame::Sunken);
    row1->addWidget(saveLvl);
    row1->addWidget(finalBtn);
    row1->addSpacing(14);
    row1->addWidget(incompleteBtn);
    row1->addSpacing(14);
    row1->addWidget(pendingBtn);
    // Takes up spare width, which keeps the save buttons at the left and the status and tool
    // buttons at the right.
    row1->addStretch(1);
    row1->addWidget(statusIcon);
    row1->addWidget(statusMesg);
    row1->addSpacing(4);
    row1->addWidget(vline);
    row1->addWidget(rvwBtn);
    row1->addWidget(hdBtn);
    row1->addWidget(imgBtn);
    gridLayout1->addLayout(row1, 0, 0);
    auto *hline = new QFrame(btnFm);
    hline->setFrameShape(QFrame::HLine);
    hline->setFrameShadow(QFrame::Sunken);
    gridLayout1->addWidget(hline, 1, 0);
    auto *row3 = new QHBoxLayout;
    formatMesg = new QLabel(btnFm);
    formatMesg->setObjectName(QStringLiteral("formatMesg"));
    formatMesg->setMinimumSize(286, 22);
    auto *vline2 = new QFrame(btnFm);
    vline2->setFrameShape(QFrame::VLine);
    vline2->setFrameShadow(QFrame::Sunken);
    helpIcon = new QLabel(btnFm);
    helpIcon->setObjectName(QStringLiteral("helpIcon"));
    helpIcon->setFixedSize(18, 22);
    helpIcon->hide();
    // A line edit dressed as a label: no frame, no focus and, below, the window's colour as its
    // background. The undo connection in the constructor reverts what the user can still change,
    // for instance by dropping text on it.
    helpMesg = new QLineEdit(btnFm);
    helpMesg->setObjectName(QStringLiteral("helpMesg"));
    helpMesg->setMinimumHeight(22);
    helpMesg->setFrame(false);
    helpMesg->setFocusPolicy(Qt::NoFocus);
    QPalette hp = helpMesg->palette();
    hp.setBrush(QPalette::Base, hp.brush(QPalette::Window));
    helpMesg->setPalette(hp);
    row3->addWidget(formatMesg);
    row3->addWidget(vline2);
    row3->addWidget(helpIcon);
    row3->addWidget(helpMesg, 1);
    gridLayout1->addLayout(row3, 2, 0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
}

// Fills the frames that setupForm left empty, so it has to run after it, and once only: a frame
// takes one layout, and the members are overwritten without freeing what they pointed to.
void ListForm::buildPanes()
{
    dataTable = new VXtableView(nullptr);
    modTable = new ModTable(nullptr);
    for (QWidget *t : { static_cast<QWidget *>(dataTable), static_cast<QWidget *>(modTable) })
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *imgBox = new QVBoxLayout(imgFm);
    imgBox->setContentsMargins(1, 1, 1, 1);
    imgBox->setSpacing(1);
    imgFm->setLineWidth(0);
    tbStack = new QStackedWidget(imgFm);
    tbStack->setObjectName(QStringLiteral("tbStack"));
    // Page 0 goes with the plates and page 1 with the modules. pmStack below uses the same order
    // for the trees, so one index fits both stacks; keep them alike when adding a page.
    tbStack->addWidget(dataTable);
    tbStack->addWidget(modTable);
    imgBox->addWidget(tbStack);

    auto *crfBox = new QVBoxLayout(crfFm);
    crfBox->setContentsMargins(1, 1, 1, 1);
    crfBox->setSpacing(1);
    crfFm->setLineWidth(0);
    mediaStack = new MediaStack(mediaManager, crfFm);
    mediaStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    crfBox->addWidget(mediaStack);
    // crfView comes from mediaStack and is neither created nor deleted here. The constructor
    // connects the EnsureRectVisible signals of both tables to it.
    crfView = mediaStack->crfView();

    auto *taskBox = new QVBoxLayout(taskFm);
    taskBox->setContentsMargins(1, 1, 1, 1);
    taskBox->setSpacing(1);
    taskFm->setFrameShape(QFrame::Box);
    taskFm->setFrameShadow(QFrame::Sunken);
    taskFm->setLineWidth(1);
    auto *pmTogLyt = new QHBoxLayout;
    pmTogLyt->setObjectName(QStringLiteral("pmTogLyt"));
    pmTogLyt->setSpacing(0);
    pToggle = new QToolButton(taskFm);
    pToggle->setObjectName(QStringLiteral("pToggle"));
    // The doubled ampersand shows as a single one; a lone one would be read as a mnemonic mark.
    pToggle->setText(tr("Plates && Metadata"));
    mToggle = new QToolButton(taskFm);
    mToggle->setObjectName(QStringLiteral("mToggle"));
    mToggle->setText(tr("Modules"));
    for (QToolButton *b : { pToggle, mToggle }) {
        b->setCheckable(true);
        b->setMinimumSize(60, 20);
        b->setMaximumHeight(20);
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pmTogLyt->addWidget(b);
    }
    // Matches page 0, which a QStackedWidget shows once its first page is added. The two buttons
    // are in no exclusive group, so checking one doesn't uncheck the other, and code that switches
    // between them has to set both.
    pToggle->setChecked(true);
    taskBox->addLayout(pmTogLyt);
    auto *taskLn = new QFrame(taskFm);
    taskLn->setObjectName(QStringLiteral("taskLn"));
    taskLn->setFrameShape(QFrame::HLine);
    taskLn->setFrameShadow(QFrame::Sunken);
    taskLn->setMinimumSize(16, 4);
    taskBox->addWidget(taskLn);
    taskLbl = new QLabel(taskFm);
    taskLbl->setObjectName(QStringLiteral("taskLbl"));
    taskLbl->setMinimumSize(120, 20);
    taskBox->addWidget(taskLbl);

    auto *recBox = new QVBoxLayout(recFm);
    recBox->setContentsMargins(1, 1, 1, 1);
    recBox->setSpacing(2);
    recFm->setLineWidth(0);
    pmStack = new QStackedWidget(recFm);
    pmStack->setObjectName(QStringLiteral("pmStack"));
    pltTree = listTree();
    // The object names plateTree and moduleTree differ from the member names, which matters to
    // anything that looks the trees up by name.
    pltTree->setObjectName(QStringLiteral("plateTree"));
    modTree = listTree();
    modTree->setObjectName(QStringLiteral("moduleTree"));
    pmStack->addWidget(pltTree);
    pmStack->addWidget(modTree);
    recBox->addWidget(pmStack, 1);
    dataViewBtn = new QToolButton(recFm);
    dataViewBtn->setObjectName(QStringLiteral("dataViewBtn"));
    dataViewBtn->setText(tr("Switch to Data View"));
    dataViewBtn->setFocusPolicy(Qt::NoFocus);
    dataViewBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recBox->addWidget(dataViewBtn);

    auto *qBox = new QVBoxLayout(queryFm);
    qBox->setContentsMargins(1, 1, 1, 1);
    qBox->setSpacing(1);
    queryFm->setLineWidth(0);
    qcView = new DataView(queryFm);
    qcView->setNavigate(true);
    qcView->setDataName(tr("Query"));
    qcView->setReplyToolTip(tr("Reply to query"), QPixmap());
    qBox->addWidget(qcView);

    auto *rBox = new QVBoxLayout(reasonFm);
    rBox->setContentsMargins(1, 1, 1, 1);
    rBox->setSpacing(1);
    reasonFm->setLineWidth(0);
    rsnView = new DataView(reasonFm);
    rsnView->setDataName(tr("Reason for Data Value"));
    rsnView->setReplyToolTip(tr("Add reason for data value"), QPixmap());
    // The stretch goes to the reasons, so the missing value row below keeps its own height as the
    // pane grows.
    rBox->addWidget(rsnView, 1);
    auto *missFm = new QFrame(reasonFm);
    missFm->setFrameShape(QFrame::Box);
    missFm->setFrameShadow(QFrame::Sunken);
    auto *missBox = new QHBoxLayout(missFm);
    missBox->setContentsMargins(1, 1, 1, 1);
    missBox->setSpacing(2);
    missBox->addWidget(new QLabel(tr("Missing Value"), missFm));
    missingVal = new QLineEdit(missFm);
    missingVal->setObjectName(QStringLiteral("missingVal"));
    missingVal->setMinimumHeight(22);
    missingVal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    missingVal->setFocusPolicy(Qt::NoFocus);
    missBox->addWidget(missingVal, 1);
    missingBtn = smallTool(QStringLiteral("missingBtn"), missFm);
    missingBtn->setText(QStringLiteral("..."));
    missingBtn->setToolTip(tr("Mark field missing"));
    missBox->addWidget(missingBtn);
    rBox->addWidget(missFm);
}

// Must run once per menu: Qt doesn't merge equal connections, so a second call would make each
// menu choice run its slot twice.
void ListForm::connectMenus()
{
    ListMenu *menu = listMenu;
    if (!menu)
        return;
    connect(menu, &ListMenu::FileSas, this, &ListForm::slotSas);
    connect(menu, &ListMenu::FileImport, this, &ListForm::slotImport);
    connect(menu, &ListMenu::FileSave, this, &ListForm::slotSave);
    connect(menu, &ListMenu::FileSaveDRF, this, &ListForm::slotSaveDRF);
    connect(menu, &ListMenu::FileSavePDF, this, &ListForm::slotSavePDF);
    connect(menu, &ListMenu::FilePrint, this, &ListForm::slotPrint);
    connect(menu, &ListMenu::FileEmail, this, &ListForm::slotEmail);
    connect(menu, &ListMenu::CreatePatientPackage, this, &ListForm::CreatePatientPackage);
    connect(menu, &ListMenu::OdmExport, this, &ListForm::OdmExport);
    connect(menu, &ListMenu::FileBookmark, this, &ListForm::slotOpenBookmark);
    connect(menu, &ListMenu::AllSelection, this, &ListForm::slotAllSelection);
    connect(menu, &ListMenu::DataSelection, this, &ListForm::slotDataSelection);
    connect(menu, &ListMenu::FieldSelection, this, &ListForm::slotFieldSelection);
    connect(menu, &ListMenu::ChangeLevel, this, &ListForm::slotChangeLevel);
    connect(menu, &ListMenu::SearchValue, this, &ListForm::slotSearchValue);
    connect(menu, &ListMenu::SelectByView, this, &ListForm::slotSelectView);
    connect(menu, &ListMenu::SelectCancelView, this, &ListForm::slotCancelView);
    connect(menu, &ListMenu::SelectDefineView, this, &ListForm::slotDefineView);
    connect(menu, &ListMenu::SelectExportView, this, &ListForm::slotExportView);
    connect(menu, &ListMenu::SelectImportView, this, &ListForm::slotImportView);
    connect(menu, &ListMenu::ReloadPlate, this, &ListForm::slotReloadPlate);
    connect(menu, &ListMenu::ClearEdcTask, this, &ListForm::slotClearEdcTask);
    connect(menu, &ListMenu::ShowAllRecord, this, &ListForm::slotShowAllRecord);
    connect(menu, &ListMenu::ShowSelectedRecord, this, &ListForm::slotShowSelectedRecord);
    connect(menu, &ListMenu::PageSaveFinal, this, &ListForm::slotSaveFinal);
    connect(menu, &ListMenu::PageSaveIncomplete, this, &ListForm::slotSaveIncomplete);
    connect(menu, &ListMenu::PageSavePending, this, &ListForm::slotSavePending);
    connect(menu, &ListMenu::PageReview, this, &ListForm::slotPageReview);
    connect(menu, &ListMenu::PageFixKey, this, &ListForm::slotPageFixKey);
    connect(menu, &ListMenu::PageDelete, this, &ListForm::slotPageDelete);
    connect(menu, &ListMenu::PageContext, this, &ListForm::slotPageContext);
    connect(menu, &ListMenu::PageHistory, this, &ListForm::slotPageHistory);
    connect(menu, &ListMenu::FieldApprove, this, &ListForm::slotApprove);
    connect(menu, &ListMenu::FieldReview, this, &ListForm::slotReview);
    connect(menu, &ListMenu::PageSaveEnabled, this, &ListForm::slotPageSaveEnabled);
}

void ListForm::disableListMenus()
{
    if (listMenu) {
        listMenu->setEnableSave(false);
        listMenu->setEnableSaveDRF(false);
        listMenu->setEnableSavePDF(false);
        listMenu->setEnableBookmark(false);
        listMenu->setEnablePrint(false);
        listMenu->setEnableSelectField(false);
        listMenu->setEnableSelectLevel(false);
        listMenu->setEnableSelectSearch(false);
        listMenu->setEnableSelectByView(false);
        listMenu->setEnableSelectCancelView(false);
        listMenu->setEnableSelectDefine(false);
        listMenu->setEnablePageSave(false, false, false);
        listMenu->setEnableApprove(false);
        listMenu->setEnableReview(false);
    } else {
        // Without a menu no PageSaveEnabled signal can arrive, so the slot is called directly with
        // the same three refusals.
        slotPageSaveEnabled(false, false, false);
    }
    // Reset in either case, as these flags belong to the form and not to the menu; otherwise they
    // could still say yes while the print and PDF entries are off.
    printAllowed = pdfAllowed = false;
}

// Each holder gets the window separately, and this one call keeps them in step. A dialog of this
// form that comes to need the window has to be added here.
void ListForm::setEmailWin(EmailForm *window)
{
    ViewPage::setEmailWin(window);
    emailWin = window;
    dispForm->setEmailWin(window);
    if (findQc)
        findQc->setEmailWin(window);
}

// Drops the task without deleting it. listTask reads edcTask by reference, so from here on it
// answers as it does for no task, while viewDefine is handed a pointer of its own and has to be
// told.
void ListForm::initTask()
{
    edcTask = nullptr;
    viewDefine->setEdcTask(nullptr);
}

bool ListForm::isBigScreen() const
{
    return big_screen;
}

QString ListForm::currentViewName() const
{
    return curr_view_name;
}

// Null when no plate is current; itemNumber accepts that and gives 0. The same holds for the
// module item below.
QTreeWidgetItem *ListForm::currentPlateItem() const
{
    return pltNode;
}

QTreeWidgetItem *ListForm::currentModuleItem() const
{
    return modNode;
}

// Serves the objects the constructor registered. The branches for the image frame, ctlBtn, the
// splitter handles and the trees each return on their own, so of those objects only the save
// buttons reach the end. Returning true swallows an event; otherwise the base class decides.
bool ListForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == crfFm) {
        if (type == QEvent::Resize) {
            // Repeats the scroll to the current cell at the new size. pltNode is asked first, so
            // the plate table wins if both nodes are set, and nothing happens if neither is.
            if (pltNode)
                dataTable->doScrollTo(dataTable->currentRow(), dataTable->currentColumn());
            else if (modNode)
                modTable->doScrollTo(modTable->currentRow(), modTable->currentColumn());
        }
        return ViewPage::eventFilter(watched, event);
    }
    if (watched == ctlBtn) {
        if (auto_state == 2) {
            if (type == QEvent::Leave) {
                // Leaving the button isn't enough to close the split: auto_rect reaches beyond the
                // button, and while the cursor is still inside it the split stays as it is.
                if (!auto_rect.contains(QCursor::pos()))
                    windowSplit(false);
            } else if (type == QEvent::Enter) {
                windowSplit(true);
                // Measured after windowSplit, so that it fits the layout as it is now and not as
                // it was before.
                auto_rect = hotArea();
            }
        }
        return ViewPage::eventFilter(watched, event);
    }
    if (watched == imgSplitter->handle(0) || watched == imgSplitter->handle(1)) {
        // Remembers the sizes when a drag ends, not at each step of it.
        if (type == QEvent::MouseButtonRelease)
            imgSplitSizes = imgSplitter->sizes();
        return ViewPage::eventFilter(watched, event);
    }
    if (watched == pltTree || watched == modTree) {
        if (type == QEvent::KeyPress) {
            // A single press, for which isAutoRepeat is false, still reaches the tree, and other
            // keys repeat as usual.
            auto *key = static_cast<QKeyEvent *>(event);
            // Holding an arrow key must not race through the plates.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->isAutoRepeat())
                return true;
        }
        return ViewPage::eventFilter(watched, event);
    }
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // The same call serves gain and loss of focus, since drawSaveButtonIcon asks the buttons
        // which of them has it rather than being told.
        drawSaveButtonIcon();
    } else if (type == QEvent::KeyPress && (watched == finalBtn || watched == incompleteBtn || watched == pendingBtn)) {
        // A step of 0 means the key isn't one for moving, and the event goes on to the button, so
        // its own keys still work. Above 0 moves forward, below 0 back; the key is then swallowed,
        // so the button doesn't act on it as well.
        if (const int step = focusStep(static_cast<QKeyEvent *>(event))) {
            moveFocusFrom(watched, step > 0);
            return true;
        }
    }
    return ViewPage::eventFilter(watched, event);
}

// The order is Final, Incomplete, Pending, without wrapping round. Disabled buttons are skipped:
// forward from Final with Incomplete disabled lands on Pending. If no enabled button lies in that
// direction, as when going back from Final, the focus is dropped rather than kept.
void ListForm::moveFocusFrom(QObject *from, bool forward)
{
    QPushButton *to = nullptr;
    QPushButton *had = nullptr;
    if (from == finalBtn) {
        had = finalBtn;
        if (forward)
            to = incompleteBtn->isEnabled() ? incompleteBtn : (pendingBtn->isEnabled() ? pendingBtn : nullptr);
    } else if (from == incompleteBtn) {
        had = incompleteBtn;
        to = forward ? (pendingBtn->isEnabled() ? pendingBtn : nullptr) : (finalBtn->isEnabled() ? finalBtn : nullptr);
    } else if (from == pendingBtn) {
        had = pendingBtn;
        if (!forward)
            to = incompleteBtn->isEnabled() ? incompleteBtn : (finalBtn->isEnabled() ? finalBtn : nullptr);
    } else {
        // Leaves before had is used, which is still null for any other object.
        return;
    }
    // Either call raises focus events that come back through eventFilter, so the help line needs
    // no update here.
    if (to)
        to->setFocus(Qt::OtherFocusReason);
    else
        had->clearFocus();
}

// Names the counts above zero, in a fixed order: 2 illegal values, no required ones and 1
// unresolved query give "2 illegal values, 1 unresolved queries". If no count is above zero the
// text is empty, and showing it blanks the help line.
QString ListForm::hotStatusText() const
{
    QStringList parts;
    if (illegalCount > 0)
        parts << tr("%1 illegal values").arg(illegalCount);
    if (requiredCount > 0)
        parts << tr("%1 required values").arg(requiredCount);
    if (unresolvedCount > 0)
        parts << tr("%1 unresolved queries").arg(unresolvedCount);
    if (rejectedCount > 0)
        parts << tr("%1 rejected reasons").arg(rejectedCount);
    return parts.join(QStringLiteral(", "));
}

// Runs on a focus change of any save button and resets all three icons, whichever has the focus.
// It writes to the query and reason panes, so buildPanes must have run; the constructor installs
// the event filter after that.
void ListForm::drawSaveButtonIcon()
{
    const QPixmap none(QStringLiteral(":/listform/t_none_xpm"));
    for (QPushButton *b : { finalBtn, incompleteBtn, pendingBtn })
        b->setIcon(none);
    // Final gets an empty text even when there are counts to report; Incomplete and Pending list
    // them.
    const QString text = (pendingBtn->hasFocus() || incompleteBtn->hasFocus()) ? hotStatusText() : QString();
    // With the focus gone from all three, the help line and the panes are left alone, so that what
    // they show for the newly focused widget isn't wiped.
    if (!finalBtn->hasFocus() && !pendingBtn->hasFocus() && !incompleteBtn->hasFocus())
        return;
    slotHelpMessage(text);
    // From here on the details of a single field are emptied, since a save button acts on the page
    // as a whole.
    missingVal->setText(QString());
    missingVal->setToolTip(QString());
    qcView->setData(QString(), QString());
    slotReasonMessage(QString());
    // Comes after slotReasonMessage, so the pane ends up refusing replies whatever that slot did
    // with it.
    rsnView->setReplyEnabled(false);
}

// Uses global coordinates, to be compared with QCursor::pos(). The area is as wide as the button
// but reaches below it by the splitter's height and 10 pixels more: a button of 14 by 600 at (100,
// 50) with a splitter 600 high gives a height of 1210, so x runs from 100 to 113 and y from 50 to
// 1259.
QRect ListForm::hotArea() const
{
    const QPoint corner = ctlBtn->mapToGlobal(QPoint(0, 0));
    return QRect(corner.x(), corner.y(), ctlBtn->width(), ctlBtn->height() + recQryRsnSplitter->height() + 10);
}
