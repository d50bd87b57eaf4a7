// The Faxes page as a whole: what it is built of, how it is laid out and
// wired, the study and companions the main window hands it, and what the
// main window asks of it.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "app/menus/FaxMenu.h"
#include "dataview/DataForm.h"
#include "dataview/canvas/CrfView.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EdcEC.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "qc/gui/QcForm.h"
#include "widgets/DataView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

// These are static, so they are shared by the whole class and outlive a form. setStudy() resets
// the switch flags, the resolution flag, both preference masks, first_open and in_req_next_set for
// each study.
bool FaxForm::switch_by_menu = false;
bool FaxForm::switch_by_btn = false;
bool FaxForm::is_hd300_available = false;
int FaxForm::curr_prefer = 0;
int FaxForm::curr_prefer2 = 0;
bool FaxForm::first_open = false;
bool FaxForm::in_req_next_set = false;
bool FaxForm::init_ec_start_rec = false;
bool FaxForm::is_imgFm_visible = false;

namespace {

// A one-line display whose text the user can select but not change.
void makeReadOnlyLine(QLineEdit *edit)
{
    // Each edit is taken back as soon as it is made. setText() clears the undo history, so text
    // that the code sets this way stays. The field is not disabled, so its text can still be
    // selected and copied.
    QObject::connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::undo);
}

QPixmap circleMark()
{
    // The circle runs from 1.5 to 14.5 and its 1.5-wide pen adds 0.75 on each side, so it ends at
    // 15.25 and is not cut off by the 16-pixel edge.
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it must be filled before the circle is painted; the
    // corners stay transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 120, 0), 1.5));
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(60, 40, 0), 2));
    // The line and the dot under it form an exclamation mark.
    p.drawLine(QPointF(8, 4.5), QPointF(8, 9.5));
    p.drawPoint(QPointF(8, 12));
    return pm;
}

} // namespace

QPixmap FaxForm::faxPixmap(FaxIcon which)
{
    switch (which) {
    case IconCircleX:
        return FaxPictures::pixmap(FaxPictures::CircleX);
    case IconCircleEm:
        return circleMark();
    case IconSaveNone:
        return QPixmap(QStringLiteral(":/recordtree/t_none_xpm"));
    case IconImage:
        return DataForm::viewIcon(DataForm::IconImage).pixmap(16, 16);
    case IconNone:
        return DataForm::viewIcon(DataForm::IconNone).pixmap(16, 16);
    case IconHD:
        // The resolution pictures are 18 wide, not 16 like the others.
        return DataForm::viewIcon(DataForm::IconHighRes).pixmap(18, 16);
    case IconHDUnavailable:
        return DataForm::viewIcon(DataForm::IconHighResUnavailable).pixmap(18, 16);
    case IconSD:
        return DataForm::viewIcon(DataForm::IconStandardRes).pixmap(18, 16);
    }
    // Reached for a value outside the enumeration; faxIcon() turns the null pixmap into an empty
    // icon.
    return QPixmap();
}

QIcon FaxForm::faxIcon(FaxIcon which)
{
    const QPixmap pm = faxPixmap(which);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

FaxForm::FaxForm(FaxMenu *menu, MediaManager *manager, QWidget *parent)
    : ViewPage(menu, parent)
    , mediaManager(manager)
    , faxMenu(menu)
{
    // This must come first: the frames, splitters and buttons used below, such as imgFm, recFm and
    // finalBtn, are created by it.
    setupUi(this);
    // Gives the menu its way back to this page, which currentProbCode() uses to read the code
    // shown in the query panel.
    if (faxMenu)
        faxMenu->setFaxWin(this);

    // EDC keeps its study, record and field for the whole program, so anything set by an earlier
    // page is cleared before the views are built.
    EDC::setStudy(nullptr);
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    statusMesg->clear();
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);

    // The page view over the page image, and the media beside it.
    auto *imgLayout = new QVBoxLayout(imgFm);
    imgLayout->setContentsMargins(1, 1, 1, 1);
    imgLayout->setSpacing(1);
    faxView = new FaxView(imgFm);
    imgLayout->addWidget(faxView);
    auto *crfLayout = new QVBoxLayout(crfFm);
    crfLayout->setContentsMargins(1, 1, 1, 1);
    crfLayout->setSpacing(1);
    mediaStack = new MediaStack(manager, crfFm);
    crfLayout->addWidget(mediaStack);
    // The media stack creates this view and the form just borrows it. It has to be fetched before
    // the connections below, which use it as sender and receiver.
    crfView = mediaStack->crfView();

    // The task and set line above the list.
    auto *taskLayout = new QGridLayout(taskFm);
    taskLayout->setContentsMargins(1, 1, 1, 1);
    taskLayout->setSpacing(0);
    taskMesg = new QLabel(taskFm);
    taskMesg->setMinimumSize(60, 18);
    taskMesg->setTextFormat(Qt::PlainText);
    taskLayout->addWidget(taskMesg, 0, 0);

    // The list of new pages, its set buttons and the switch to the Data tab.
    auto *recLayout = new QVBoxLayout(recFm);
    recLayout->setContentsMargins(1, 1, 1, 1);
    recLayout->setSpacing(2);
    faxTree = new FaxTree(recFm);
    faxTree->setMouseTracking(true);
    faxTree->setFocusPolicy(Qt::StrongFocus);
    faxTree->setContextMenuPolicy(Qt::CustomContextMenu);
    recLayout->addWidget(faxTree);
    faxSetFm = new QFrame(recFm);
    faxSetFm->setObjectName(QStringLiteral("faxSetFm"));
    faxSetFm->setFrameShape(QFrame::Box);
    faxSetFm->setFrameShadow(QFrame::Plain);
    faxSetFm->setLineWidth(0);
    auto *setLayout = new QHBoxLayout(faxSetFm);
    setLayout->setContentsMargins(0, 0, 0, 0);
    setLayout->setSpacing(1);
    nextSetBtn = new QToolButton(faxSetFm);
    nextSetBtn->setText(tr("Next Set"));
    nextSetBtn->setFocusPolicy(Qt::StrongFocus);
    prevSetBtn = new QToolButton(faxSetFm);
    prevSetBtn->setText(tr("Previous Set"));
    prevSetBtn->setFocusPolicy(Qt::StrongFocus);
    for (QToolButton *b : { nextSetBtn, prevSetBtn }) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setLayout->addWidget(b);
    }
    recLayout->addWidget(faxSetFm);
    switchDataViewBtn = new QToolButton(recFm);
    switchDataViewBtn->setText(tr("Switch to Data View"));
    // Without a focus policy a click does not take the keyboard focus from the field being edited.
    // The missing-value line and its button are set the same way.
    switchDataViewBtn->setFocusPolicy(Qt::NoFocus);
    switchDataViewBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recLayout->addWidget(switchDataViewBtn);

    // The query panel.
    auto *qryLayout = new QVBoxLayout(queryFm);
    qryLayout->setContentsMargins(1, 1, 1, 1);
    qryLayout->setSpacing(1);
    queryView = new DataView(queryFm);
    queryView->setNavigate(true);
    queryView->setDataName(tr("Query"));
    queryView->setReplyToolTip(tr("Reply to query"), QPixmap());
    qryLayout->addWidget(queryView);

    // The reason panel and the field's missing-value code below it.
    auto *rsnLayout = new QVBoxLayout(reasonFm);
    rsnLayout->setContentsMargins(1, 1, 1, 1);
    rsnLayout->setSpacing(1);
    reasonView = new DataView(reasonFm);
    reasonView->setDataName(tr("Reason for Data Value"));
    reasonView->setReplyToolTip(tr("Add reason for data value"), QPixmap());
    rsnLayout->addWidget(reasonView);
    auto *missingBox = new QFrame(reasonFm);
    missingBox->setFrameShape(QFrame::Box);
    missingBox->setFrameShadow(QFrame::Sunken);
    auto *missingRow = new QHBoxLayout(missingBox);
    missingRow->setContentsMargins(1, 1, 1, 1);
    missingRow->setSpacing(2);
    missingRow->addWidget(new QLabel(tr("Missing Value"), missingBox));
    missingValue = new QLineEdit(missingBox);
    missingValue->setMinimumHeight(22);
    missingValue->setFocusPolicy(Qt::NoFocus);
    missingRow->addWidget(missingValue, 1);
    missingBtn = new QToolButton(missingBox);
    missingBtn->setObjectName(QStringLiteral("missingBtn"));
    missingBtn->setText(QStringLiteral("..."));
    missingBtn->setFixedSize(22, 22);
    missingBtn->setFocusPolicy(Qt::NoFocus);
    missingBtn->setToolTip(tr("Mark field missing"));
    missingRow->addWidget(missingBtn);
    rsnLayout->addWidget(missingBox);

    problemWin = new DispForm(this);
    faxView->setFaxMenu(faxMenu);

    // The list.
    connect(crfView, &CrfView::HD300Available, this, &FaxForm::slotChangeHDIcon);
    connect(faxTree, &FaxTree::FaxNextSetEnabled, this, &FaxForm::slotFaxNextSetEnabled);
    connect(faxTree, &FaxTree::FaxSelected, this, &FaxForm::slotFaxSelected);
    // Signal to signal: once the first page is opened, FocusInFirstField is emitted, and its own
    // connection further down makes the page view put the cursor in the first field.
    connect(faxTree, &FaxTree::FirstFaxPageOpened, this, &FaxForm::FocusInFirstField);
    connect(faxTree, &FaxTree::TaskMessage, this, &FaxForm::slotTaskMessage);
    connect(faxTree, &FaxTree::RecordStatusMessage, this, &FaxForm::slotRecordStatusMessage);
    connect(faxTree, &FaxTree::SaveChange, this, &FaxForm::slotSaveChange);
    connect(faxTree, &FaxTree::RunLongJob, this, &ViewPage::RunLongJob);
    connect(faxTree, &FaxTree::NeedPassword, this, &FaxForm::slotNeedPassword);

    // The page view.
    connect(faxView, &FaxView::FieldHelp, this, &FaxForm::FieldHelp);
    connect(faxView, &FaxView::RecordStatusMessage, this, &FaxForm::slotRecordStatusMessage);
    connect(faxView, &FaxView::BlindedAccessChanged, this, &FaxForm::slotBlindedAccessChanged);
    // The page view drives the image: its scroll bar values are passed on so that the image behind
    // the fields moves along with them.
    connect(faxView->horizontalScrollBar(), &QScrollBar::valueChanged, crfView, &CrfView::slotScrollHorizontal);
    connect(faxView->verticalScrollBar(), &QScrollBar::valueChanged, crfView, &CrfView::slotScrollVertical);
    connect(faxView, &FaxView::EnsureRectVisible, crfView, &CrfView::slotEnsureRectVisible);
    connect(faxView, &FaxView::BackgroundChanged, crfView, &CrfView::slotBackgroundChanged);
    connect(faxView, &FaxView::HelpMessage, this, &FaxForm::slotHelpMessage);
    connect(faxView, &FaxView::QueryMessage, this, &FaxForm::slotQueryMessage);
    connect(faxView, &FaxView::QueryList, this, &FaxForm::slotQueryList);
    connect(faxView, &FaxView::ReasonMessage, this, &FaxForm::slotReasonMessage);
    connect(faxView, &FaxView::MissingMessage, this, &FaxForm::slotMissingMessage);
    connect(faxView, &FaxView::FormatMessage, this, &FaxForm::slotFormatMessage);
    connect(faxView, &FaxView::SaveLevelMessage, this, &FaxForm::slotSaveLevelMessage);
    connect(faxView, &FaxView::ValueChanged, this, &FaxForm::slotValueChanged);
    connect(faxView, &FaxView::FocusOutFirstField, this, &FaxForm::slotFocusOutFirstField);
    connect(faxView, &FaxView::FocusOutLastField, this, &FaxForm::slotFocusOutLastField);
    connect(faxView, &FaxView::OpenNewPageOnKeyChange, this, &FaxForm::slotOpenNewPageOnKeyChange);
    // Once the save that asked has returned.
    connect(faxView, &FaxView::ReopenPageAsStored, this, &FaxForm::slotReopenPageAsStored, Qt::QueuedConnection);
    connect(this, &FaxForm::FocusInFirstField, faxView, &FaxView::slotFocusInFirstField);
    connect(this, &FaxForm::FocusInLastField, faxView, &FaxView::slotFocusInLastField);
    connect(faxView, &FaxView::LastFaxProcessed, this, &FaxForm::slotFocusNextSetButton);
    connect(faxView, &FaxView::ShowReviewNewFax, this, &FaxForm::slotShowReviewNewFax);
    connect(faxView, &FaxView::ReviewOnLoaded, this, &FaxForm::slotReviewOnLoaded);
    connect(faxView, &FaxView::RefreshCRF, this, &FaxForm::slotRefreshCRF);
    // Both lines are set up after they exist: helpMesg comes from setupUi(), missingValue was made
    // above.
    makeReadOnlyLine(helpMesg);
    makeReadOnlyLine(missingValue);
    connect(mediaStack, &MediaStack::MediaIsAvailable, this, &FaxForm::slotChangeImageIcon);
    connect(mediaStack, &MediaStack::FullScreen, this, &FaxForm::slotFullScreen);

    // The menus. Close and the View rows reach the page through its base;
    // its Exit row and Close come here first, to let go of the pages.
    if (faxMenu) {
        // The base constructor has already joined these two signals straight to the page's own.
        // Left connected, they would close the study or log out before saveChange() could refuse
        // and before the claimed pages were released.
        disconnect(faxMenu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
        disconnect(faxMenu, &ViewMenuSet::CloseStudy, this, &ViewPage::CloseStudy);
        connect(faxMenu, &FaxMenu::FileReloadLut, this, &FaxForm::ReloadLut);
        connect(faxMenu, &FaxMenu::FileReloadEc, this, &FaxForm::ReloadEc);
        connect(faxMenu, &FaxMenu::FileReloadTraceEC, this, &FaxForm::TraceEditCheck);
        // slotCloseStudy() and slotFileExit() emit the page's own signal themselves, after saving
        // and releasing.
        connect(faxMenu, &ViewMenuSet::CloseStudy, this, &FaxForm::slotCloseStudy);
        connect(faxMenu, &ViewMenuSet::LogoutTool, this, &FaxForm::slotFileExit);
        // The menu follows the code of the query being shown, so its field actions fit that query.
        connect(queryView, &DataView::CodeChanged, faxMenu, &FaxMenu::slotQcProbChanged);
        connect(faxMenu, &FaxMenu::PageSaveEnabled, this, &FaxForm::slotPageSaveEnabled);
        connect(faxMenu, &FaxMenu::PageSaveFinal, this, &FaxForm::slotSaveFinal);
        connect(faxMenu, &FaxMenu::PageSaveIncomplete, this, &FaxForm::slotSaveIncomplete);
        connect(faxMenu, &FaxMenu::PageSavePending, this, &FaxForm::slotSavePending);
        connect(faxMenu, &FaxMenu::PageListProblem, this, &FaxForm::slotShowProblem);
        connect(faxMenu, &FaxMenu::PageReview, this, &FaxForm::slotPageReview);
        connect(faxMenu, &FaxMenu::PageRevert, this, &FaxForm::slotPageRevert);
        // The slot has two overloads. The menu's signal names the field and record, so that form
        // is chosen; the reason panel's request, connected below, carries no arguments and takes
        // the other.
        connect(
            faxMenu, &FaxMenu::FieldAddReason, this, qOverload<FieldWidget *, Record *>(&FaxForm::slotExplainValue));
        connect(faxMenu, &FaxMenu::FieldDeleteReason, this, &FaxForm::slotDeleteReason);
        connect(
            faxMenu, &FaxMenu::FieldReplyQuery, this, qOverload<FieldWidget *, Record *>(&FaxForm::slotReplyToQuery));
        connect(faxMenu, &FaxMenu::FieldAddQuery, this, &FaxForm::slotAddQuery);
        connect(faxMenu, &FaxMenu::FieldEditQuery, this, &FaxForm::slotEditQuery);
        connect(faxMenu, &FaxMenu::FieldDeleteQuery, this, &FaxForm::slotDeleteQuery);
        connect(faxMenu, &FaxMenu::MarkMissingEnabled, this, &FaxForm::slotMarkMissingEnabled);
        connect(faxMenu, &FaxMenu::ReplyQueryEnabled, this, &FaxForm::slotReplyQueryEnabled);
        connect(faxMenu, &FaxMenu::AddReasonEnabled, this, &FaxForm::slotAddReasonEnabled);
        connect(faxMenu, &FaxMenu::PageProperty, this, &FaxForm::slotPageProperty);
        connect(faxMenu, &FaxMenu::FieldProperty, this, &FaxForm::slotFieldProperty);
    }

    // The panels and the page's own buttons.
    connect(queryView, &DataView::ReplyRequest, this, qOverload<>(&FaxForm::slotReplyToQuery));
    connect(reasonView, &DataView::ReplyRequest, this, qOverload<>(&FaxForm::slotExplainValue));
    connect(missingBtn, &QToolButton::clicked, this, &FaxForm::slotMissingBtn);
    connect(finalBtn, &QPushButton::clicked, this, &FaxForm::slotSaveFinal);
    connect(incompleteBtn, &QPushButton::clicked, this, &FaxForm::slotSaveIncomplete);
    connect(pendingBtn, &QPushButton::clicked, this, &FaxForm::slotSavePending);
    connect(rvwBtn, &QToolButton::clicked, this, &FaxForm::slotPageReview);
    connect(imgBtn, &QToolButton::clicked, this, &FaxForm::slotImgBtn);
    connect(hdBtn, &QToolButton::clicked, this, &FaxForm::slotSwitchResolution);
    connect(prevSetBtn, &QToolButton::clicked, this, &FaxForm::slotFaxPrevSet);
    connect(nextSetBtn, &QToolButton::clicked, this, &FaxForm::slotFaxNextSet);
    connect(switchDataViewBtn, &QToolButton::clicked, this, &FaxForm::slotSwitchToDataView);
    connect(helpIcon, &QToolButton::clicked, this, &FaxForm::slotShowZAzura);

    // Only the proportions count: a quarter for the list, and the list
    // over the query and reason panels as 60 : 18 : 22.
    const int w = width();
    const int h = height();
    mainSplitter->setSizes({ h / 4, h * 75 / 100 });
    recQryRsnSplitter->setSizes({ w * 60 / 100, w * 18 / 100, w * 22 / 100 });

    rvwBtn->setFocusPolicy(Qt::NoFocus);
    rvwBtn->setAutoRaise(true);
    // Hidden at first, with a count of 0 as its text.
    rvwBtn->hide();
    rvwBtn->setText(QStringLiteral("0"));
    imgBtn->setFocusPolicy(Qt::NoFocus);
    imgBtn->setAutoRaise(true);
    imgBtn->setChecked(false);
    imgBtn->setIcon(faxIcon(IconImage));
    imgBtn->setIconSize(QSize(16, 16));
    {
        // Mid takes the Button colour in the three colour groups, so whatever the style paints
        // with Mid on this button blends into its face.
        QPalette pal = imgBtn->palette();
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            pal.setBrush(g, QPalette::Mid, pal.brush(g, QPalette::Button));
        imgBtn->setPalette(pal);
    }
    // The media pane waits for a page with media (the preferences decide
    // the first layout).
    crfFm->hide();
    // The slot that MediaIsAvailable is connected to is called by hand, so that the page starts in
    // the state of having no media.
    slotChangeImageIcon(false);
    // The address of the flag is handed over, not its value, so a later change, such as the reset
    // in setStudy(), is seen through it. The icons have to be filled in before the next line reads
    // one.
    resolution = { hdBtn, faxIcon(IconHD), faxIcon(IconHDUnavailable), faxIcon(IconSD), &is_hd300_available };
    hdBtn->setIcon(resolution.standard);

    // The casts give the list a single element type, which the loop needs since the widgets are of
    // different classes. Events of these widgets then pass through this form's eventFilter()
    // first.
    for (QObject *o : { static_cast<QObject *>(finalBtn), static_cast<QObject *>(pendingBtn),
             static_cast<QObject *>(incompleteBtn), static_cast<QObject *>(faxTree), static_cast<QObject *>(nextSetBtn),
             static_cast<QObject *>(prevSetBtn), static_cast<QObject *>(statusMesg) })
        o->installEventFilter(this);
    // QSplitter keeps handle 0 hidden; handle 1 is the one between the first two panes. The count
    // check keeps the index in range.
    for (int i = 0; i < 2 && i < imgSplitter->count(); ++i)
        if (QSplitterHandle *handle = imgSplitter->handle(i))
            handle->installEventFilter(this);

    // The three save buttons start with the same mark, as no record is open yet.
    for (QPushButton *b : { finalBtn, incompleteBtn, pendingBtn })
        b->setIcon(faxIcon(IconSaveNone));
    incompleteBtn->setMaximumWidth(148);
    {
        QPalette pal = helpMesg->palette();
        // With the window's colour as its base, the help line looks like part of the page and not
        // like an input field.
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
        helpMesg->setPalette(pal);
    }
    helpMesg->setFocusPolicy(Qt::NoFocus);
    helpIcon->setIcon(faxIcon(IconCircleEm));
    helpIcon->setAutoRaise(false);
    hboxLayout2->setSpacing(14);
    btnFm->setMaximumHeight(50);
    ctlBtn->setMaximumWidth(14);
    statusIcon->setMinimumHeight(16);
    statusMesg->setMinimumHeight(16);
    ctlBtn->hide();
}

FaxForm::~FaxForm()
{
    // The page view lets go of the page's records while the list that owns
    // them is still there (the list goes first with the widget tree).
    disconnect(faxTree, nullptr, this, nullptr);
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    // The list drops its pointer before the view is deleted, so it cannot call a dead view while
    // it is being destroyed itself.
    faxTree->setFaxView(nullptr);
    delete faxView;
    faxView = nullptr;
    // The reason dialog is registered for the whole program and another page may have put its own
    // there, so it is cleared just when it is this form's. This must come before the delete below.
    if (EDC::getReasonDialog() == reasonForm)
        EDC::setReasonDialog(nullptr);
    // The edit-check handler is not owned by the form, so its pointer to this window has to be
    // cleared here.
    if (EdcEC *ec = EDC::getEcHandler())
        ec->setFaxWindow(nullptr);
    // Either dialog may still be null if no study was ever set; deleting null does nothing.
    delete qcForm;
    qcForm = nullptr;
    delete reasonForm;
    reasonForm = nullptr;
}

// ---- what the main window hands over ----

void FaxForm::setStudy(Study *s, int preference, const QString &faxSettings)
{
    // Hands the study to the menu, the views and the list, rebuilds the dialogs that belong to a
    // study, resets the flags and ends with an empty page. It runs again for each study, so what
    // the last one left must be dropped here.
    ViewPage::setStudy(s);
    study = s;
    if (faxMenu)
        faxMenu->setStudy(s);
    faxView->setStudy(s);
    crfView->setStudy(s);
    faxTree->setStudy(s);
    faxTree->setFaxMenu(faxMenu);
    // The list and the page view are tied both ways: the list gets the view here, and the view
    // gets the list two lines further on.
    faxTree->setFaxView(faxView);
    faxTree->setFaxSettings(faxSettings);
    faxView->faxTree = faxTree;
    mediaStack->setStudy(s);

    // The dialogs made for an earlier study are not used again.
    if (EDC::getReasonDialog() == reasonForm)
        EDC::setReasonDialog(nullptr);
    // The reason dialog was taken out of EDC just above, so nothing reaches it through EDC once it
    // is deleted.
    delete qcForm;
    delete reasonForm;
    delete reviewForm;
    // These two are remade near the end of the method, and setPreference() runs before that, so
    // their pointers must not dangle meanwhile. The query dialog is replaced on the spot.
    reasonForm = nullptr;
    reviewForm = nullptr;
    qcForm = new QcForm(s, this);
    // The database may have been handed over before this dialog existed; setSqlDB() covers the
    // other order.
    if (sqlDB)
        qcForm->setSqlDB(sqlDB);

    faxSetFm->hide();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    if (faxMenu) {
        faxMenu->setEnablePrevNextSet(false);
        // Without a user permission object the action is off.
        faxMenu->setEnableTaskDefine(perm && perm->fax_task_define);
    }
    // Shown when the program is not the DEdavor client and the user may open the Data tab; with no
    // permissions it stays hidden.
    switchDataViewBtn->setVisible(!isDEdavorClient() && perm && perm->data_tab);

    switch_by_menu = false;
    switch_by_btn = false;
    is_hd300_available = false;
    // The item belonged to the former study's list, so it must not be used again.
    currentItem = nullptr;
    curr_prefer = 0;
    curr_prefer2 = 0;
    // Kept false while setPreference() runs and turned true right after it, so the order of these
    // lines matters.
    first_open = false;
    // Taken by reference, so that the two assignments change the shared colour settings and not a
    // copy.
    EdcColor &colours = fieldColor();
    colours.background_mode = 0;
    colours.black_background = false;
    setPreference(preference);
    first_open = true;
    in_req_next_set = false;
    reviewOnLoaded = false;
    needPassword = false;
    // The view keeps its own copy of the password flag; slotNeedPassword() likewise sets both.
    faxView->needPassword = false;

    // Must be made before pointChecksHere(), which registers it as the program's reason dialog.
    reasonForm = new ReasonForm(s, this);
    if (sqlDB)
        reasonForm->setSqlDB(sqlDB);
    connect(reasonForm, &ReasonForm::ReasonChanged, this, &FaxForm::slotReasonChanged);
    makeReviewForm();

    // The page view may still hold a page of the study left.
    pointChecksHere();
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    connect(qcForm, &QcForm::NewQuery, this, &FaxForm::slotNewQuery);

    // Plate 0 with no record leaves the view without a page of the former study.
    faxView->drawPlate(0, nullptr, false, false, true);
    // The cast selects the overload that takes a record; the next line makes the same empty call
    // on the one that takes a string.
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    mediaStack->viewMedia(QString(), nullptr);
    slotClearMessages();
    statusMesg->clear();
    statusMesg->setToolTip(QString());
    statusIcon->clear();
}

void FaxForm::setEdcTask(EdcTask *task, EcTrigger *trigger)
{
    // Both pointers are kept here, but just the task is passed on to the list.
    edcTask = task;
    ecTrigger = trigger;
    if (faxTree)
        faxTree->setEdcTask(task);
}

void FaxForm::setSqlDB(VXsqlite *db)
{
    // Stored even when no dialog exists yet, because setStudy() passes it to the dialogs it
    // creates. The call may thus come before or after setStudy().
    sqlDB = db;
    if (qcForm)
        qcForm->setSqlDB(db);
    if (reasonForm)
        reasonForm->setSqlDB(db);
}

void FaxForm::setEmailWin(EmailForm *win)
{
    ViewPage::setEmailWin(win);
    emailWin = win;
    faxView->setEmailWin(win);
    faxTree->setEmailWin(win);
    problemWin->setEmailWin(win);
    // Unlike the problem window, which the constructor makes, the help window may not exist yet.
    if (helpWin)
        helpWin->setEmailWin(win);
}

void FaxForm::setPreference2(int mask)
{
    curr_prefer2 = mask;
}

void FaxForm::switchEcHandle()
{
    note(QStringLiteral("switchEcHandle"));
    // This comes first, so that the checks taken back below already find this window and its
    // reason dialog.
    pointChecksHere();
    // Another page may have been the checks' page meanwhile (the Data page
    // showed a page of its own): the checks run on this page's fields again.
    if (Record *shown = faxView->getRecord())
        if (DataWidget *page = faxView->getDataWidget())
            page->takeChecksBack(shown);
}

void FaxForm::pointChecksHere()
{
    // Aims the program-wide edit-check state at this page: the handler's window, the site, the
    // reason dialog and the double-entry dialog. setStudy() and switchEcHandle() both use it, so a
    // new global target belongs here.
    if (EdcEC *ec = EDC::getEcHandler())
        ec->setFaxWindow(this);
    // Every role look-up finds the site from the patient id.
    if (study)
        if (EdcUserPerm *perm = study->getUserPerm())
            perm->currentSite = -1;
    EDC::setReasonDialog(reasonForm);
    // Double-entry checks do not run on this page.
    EDC::setDdeDialog(nullptr);
}

// ---- what the main window asks ----

void FaxForm::clearSwitchFlag()
{
    // Both marks go, together with the list's own task flag, so that an earlier switch is not
    // taken for a new one.
    switch_by_btn = false;
    switch_by_menu = false;
    if (faxTree)
        faxTree->clearTaskFlag();
}

bool FaxForm::isSwitchByMenu()
{
    return switch_by_menu;
}

bool FaxForm::isSwitchByBtn()
{
    return switch_by_btn;
}

bool FaxForm::isTaskPerformed() const
{
    return faxTree && faxTree->listActive;
}

QString FaxForm::getFaxSettings() const
{
    return faxTree ? faxTree->getFaxSettings() : QString();
}

bool FaxForm::workingFax() const
{
    return faxTree && faxTree->workingFax();
}

void FaxForm::updateWindowTitle()
{
    note(QStringLiteral("updateWindowTitle"));
    if (faxTree)
        faxTree->updateWindowTitle();
}

bool FaxForm::selectByDatabaseStatus(const QString &settings, int level, bool doEditChecks)
{
    // False also when there is no list to select into.
    return faxTree && faxTree->selectByDatabaseStatus(settings, level, doEditChecks);
}

bool FaxForm::saveOnExit()
{
    // With no list there is nothing to save or release, so leaving may go on.
    if (!faxTree)
        return true;
    // A false answer stops the exit with the claimed pages still held, so the user can go on
    // working on them.
    if (!faxTree->saveChange())
        return false;
    releaseAll();
    return true;
}

// Does not test faxTree itself; saveOnExit(), slotFileExit() and slotCloseStudy() check it before
// they call.
void FaxForm::releaseAll()
{
    // The list deletes its pages: the page view lets go of the open one
    // first.
    if (currentItem || faxView->getFaxItem())
        slotFaxSelected(nullptr, true);
    faxTree->unlockAll();
}

void FaxForm::discardOnExit()
{
    note(QStringLiteral("discardOnExit"));
    if (!faxTree)
        return;
    // Unlike saveOnExit(), nothing is saved and the answer cannot be no: the locks are given up
    // and unsaved changes are not asked about.
    faxTree->unlock();
    faxTree->unlockFax();
}

bool FaxForm::saveOnLeave()
{
    // With no list the answer is false, where saveOnExit() says true.
    return faxTree && faxTree->saveOnLeave();
}

void FaxForm::runLongJob(bool on)
{
    // Lets other classes raise the same signal that the list's RunLongJob is forwarded to.
    emit RunLongJob(on);
}

int FaxForm::getCurrentProbCode() const
{
    // 0 stands for no code when the panel is missing.
    return queryView ? queryView->getCurrentCode() : 0;
}

// ---- the list's and the menus' requests ----

void FaxForm::slotNeedPassword(bool on)
{
    // Both copies must change together, as the form and the page view each read their own.
    needPassword = on;
    faxView->needPassword = on;
}

void FaxForm::slotSetEcMode(bool on)
{
    if (!faxMenu)
        return;
    EdcEC *ec = EDC::getEcHandler();
    // Mode 1 needs the request, a handler and checks that are switched on. With on set but no
    // handler, for example, the menu gets mode 0.
    faxMenu->setReloadMode(on && ec && ec->isEcEnabled() ? EDC_FaxFileReloadMenu(1) : EDC_FaxFileReloadMenu(0));
}

void FaxForm::slotFileExit()
{
    // The order is save, release, then signal. If saveChange() refuses, the method ends here with
    // no page released and no logout.
    if (faxTree && !faxTree->saveChange())
        return;
    if (faxTree)
        releaseAll();
    emit LogoutTool();
}

void FaxForm::slotCloseStudy()
{
    if (faxTree && !faxTree->saveChange())
        return;
    // Pages are given back while the study is still open, since the release needs its connection;
    // the signal that closes it comes last.
    if (faxTree)
        releaseAll();
    emit CloseStudy();
}

// The Faxes menus sit a floor below the page they serve: the two of their
// members that hold and read the page are written with it.
void FaxMenu::setFaxWin(FaxForm *form)
{
    // Called by the FaxForm constructor with itself; the menu does not own the page.
    faxWin = form;
}

int FaxMenu::currentProbCode() const
{
    // Before a page is set the code is 0, the same value the page gives when it has no query
    // panel.
    return faxWin ? faxWin->getCurrentProbCode() : 0;
}
