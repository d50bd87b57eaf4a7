// The Data page as a whole: what it is built of, how it is laid out and
// wired, the study and companions it is handed, and its events.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "app/menus/QueryMenu.h"
#include "dataview/ImgView.h"
#include "dataview/KeyView.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "editcheck/gui/DdeForm.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaStack.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "qc/gui/ApproveForm.h"
#include "qc/gui/QcForm.h"
#include "tasks/EdcTask.h"
#include "widgets/DataView.h"
#include "widgets/FocusKeys.h"
#include "widgets/LabelPlace.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// These members are static, so their values are shared by whatever Data pages exist and outlive
// each of them. setStudy puts several back to their start values.
bool DataForm::big_screen = true;
// With the value 2 the side pane opens and folds with the mouse pointer, see event and
// eventFilter; other values switch that off.
int DataForm::auto_state = 0;
// Held in global screen coordinates, as it is compared with QCursor::pos(). It is set when the
// pointer enters ctlBtn.
QRect DataForm::auto_rect;
bool DataForm::state_open = false;
bool DataForm::advance_record = false;
bool DataForm::init_ec_start_rec = false;
bool DataForm::is_reload_rec = false;
// False while setStudy applies the preference of a new study and true from then on, so code run by
// setPreference can tell that first pass from a later change.
bool DataForm::first_open = false;
int DataForm::curr_prefer = 0;
// The address of this flag is stored in resolution, so it has to live at least as long as the
// page.
bool DataForm::is_hd300_available = false;

namespace {

// The buttons take no keyboard focus, so a click on one leaves the focus in the field or list the
// user was working in.
QToolButton *smallButton(QWidget *parent, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// The width of a "Last Save" line of a stamp by the user at the widest date
// the locale writes (each month, each weekday).
int lastSaveWidth(const LabelPlace *line, const QString &user)
{
    const QFontMetrics fm = line->label()->fontMetrics();
    const QLocale locale = QLocale::system();
    QString widest;
    // Starting at -1 makes the first date win even if its measured width were 0, so widest is
    // never left empty by the loop.
    int widestWidth = -1;
    for (int month = 1; month <= 12; ++month) {
        // The days 22 to 28 are seven in a row, so each weekday comes up once. They exist in
        // February too and have two digits, the wider case. With twelve months this measures 84
        // dates.
        for (int day = 22; day <= 28; ++day) {
            const QString date = locale.toString(QDate(2026, month, day), QLocale::LongFormat);
            const int width = fm.horizontalAdvance(date);
            if (width > widestWidth) {
                widest = date;
                widestWidth = width;
            }
        }
    }
    const QString stamp = user.isEmpty() ? widest : user + QLatin1Char(' ') + widest;
    // The zeros stand for a time of day, so the measured line has the shape label, user, date,
    // time; without a user the date follows the label directly.
    return line->measure(DataForm::tr("Last Save: ") + stamp + QStringLiteral(" 00:00:00")).width();
}

// A one-line display whose text the user can select but not change.
void makeReadOnlyLine(QLineEdit *edit)
{
    // An edit by the user emits textChanged and is undone at once. Text set by the program stays,
    // because QLineEdit::setText clears the undo history and undo then finds nothing to take back.
    // The same holds for the signal that the undo itself sends.
    QObject::connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::undo);
}

} // namespace

// Builds the page in a fixed order: the widgets of the form, the panes filled by hand, the start
// sizes, then the connections, and last the menu's, which are skipped when menu is null. No study
// is known yet; setStudy brings it and makes the dialogs that depend on it.
DataForm::DataForm(DataMenu *menu, MediaManager *manager, QWidget *parent)
    : ViewPage(menu, parent)
    , mediaManager(manager)
    , dataMenu(menu)
{
    setupUi(this);
    btnFm->setMaximumHeight(50);
    // The save level and the last save change with every page: in rooms of
    // their own a new text redraws the label alone, and the buttons beside
    // them stay in place. The last save keeps the width of a stamp; the save
    // level widens to a level that needs more than its minimum. The status
    // message, which most pages leave empty, widens its row as before.
    savedSpacing = qMax(0, saveLayout->spacing());
    saveLvlPlace = new LabelPlace(saveLvl, true);
    formatMesgPlace = new LabelPlace(formatMesg, true);
    // No user is known yet, so the width is that of a stamp without a name; setStudy measures
    // again with the login name.
    formatMesgPlace->setKeptWidth(lastSaveWidth(formatMesgPlace, QString()));
    // The status message takes the room the buttons and the last save
    // leave, so that it reads whole wherever the window has room; with no
    // message it shows no empty box.
    statusMesg->setSizePolicy(QSizePolicy::Expanding, statusMesg->sizePolicy().verticalPolicy());
    saveLayout->setStretchFactor(statusMesg, 1);
    statusMesg->clear();
    statusMesg->setFrameShape(QFrame::NoFrame);
    // Resizes of the button bar reach eventFilter this way, which then fits the status message to
    // the new width.
    btnFm->installEventFilter(this);
    lostBtn->hide();
    tLine->hide();
    tMesg->hide();
    tMesg->clear();
    rvwBtn->hide();
    prevTaskBtn->hide();
    nextTaskBtn->hide();
    // The task arrows step from the open page: none is open yet.
    prevTaskBtn->setEnabled(false);
    nextTaskBtn->setEnabled(false);
    ctlBtn->hide();

    // The task label and the key-view switch above the tree.
    taskFm->setMinimumHeight(24);
    auto *taskLayout = new QGridLayout(taskFm);
    taskLayout->setContentsMargins(1, 1, 1, 1);
    taskLayout->setSpacing(0);
    taskLbl = new QLabel(taskFm);
    taskLbl->setMinimumSize(100, 18);
    // Plain text keeps a task name with characters such as < or & from being read as markup.
    taskLbl->setTextFormat(Qt::PlainText);
    keyViewBtn = smallButton(taskFm, QString());
    keyViewBtn->setObjectName(QStringLiteral("keyViewBtn"));
    keyViewBtn->setFixedSize(20, 20);
    keyViewBtn->setIconSize(QSize(16, 16));
    keyViewBtn->setIcon(viewIcon(IconKeyView));
    taskLayout->addWidget(taskLbl, 0, 0);
    taskLayout->addWidget(keyViewBtn, 0, 1);
    // The label fills the pane's width whatever its text.
    new LabelPlace(taskLbl, false);

    // The tree, or a key list in its place, and the return buttons below.
    recFm->setLineWidth(0);
    auto *recLayout = new QVBoxLayout(recFm);
    recLayout->setContentsMargins(1, 1, 1, 1);
    recLayout->setSpacing(2);
    auto *browse = new QHBoxLayout();
    browse->setObjectName(QStringLiteral("br_hb_lyt"));
    browse->setSpacing(0);
    // The tree and the two key lists share one row of the layout. The key lists are hidden at the
    // end of this constructor, and as hidden widgets take no room, the tree starts out filling the
    // row.
    tree = new RecordTree(recFm);
    keyViewPtr = new KeyView(recFm);
    taskKeyViewPtr = new TaskKeyView(recFm);
    for (QWidget *w :
        { static_cast<QWidget *>(tree), static_cast<QWidget *>(keyViewPtr), static_cast<QWidget *>(taskKeyViewPtr) }) {
        w->setFocusPolicy(Qt::WheelFocus);
        // With this policy a right click arrives as the signal customContextMenuRequested instead
        // of a context menu event, so the menu can be put together by whoever connects to it.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        w->setMouseTracking(true);
        browse->addWidget(w);
    }
    recLayout->addLayout(browse);
    auto *returnRow = new QHBoxLayout();
    returnRow->setSpacing(0);
    binderBtn = smallButton(recFm, tr("Show All Records of the Patient"));
    binderBtn->setCheckable(true);
    binderBtn->setChecked(false);
    rsnReturnBtn = smallButton(recFm, tr("Return to Reason View"));
    qryReturnBtn = smallButton(recFm, tr("Return to Query View"));
    faxReturnBtn = smallButton(recFm, tr("Return to Fax View"));
    listSwitchBtn = smallButton(recFm, tr("Switch to List View"));
    binderBtn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    rsnReturnBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    qryReturnBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    faxReturnBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    listSwitchBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    // The buttons fill the panel's plain background themselves: one that
    // changes (the List View switch, enabled by the page an empty page gives
    // way to) redraws itself alone, not the frames and splitters behind it.
    for (QToolButton *b : { binderBtn, rsnReturnBtn, qryReturnBtn, faxReturnBtn, listSwitchBtn }) {
        b->setBackgroundRole(recFm->backgroundRole());
        b->setAutoFillBackground(true);
        returnRow->addWidget(b);
    }
    returnRow->addStretch();
    recLayout->addLayout(returnRow);

    // The query pane.
    auto *qryLayout = new QVBoxLayout(queryFm);
    qryLayout->setContentsMargins(1, 1, 1, 1);
    qryView = new DataView(queryFm);
    qryView->setNavigate(true);
    qryView->setDataName(tr("Query"));
    qryView->setReplyToolTip(tr("Reply to query"), QPixmap());
    qryLayout->addWidget(qryView);

    // The reason pane and the field's missing-value code.
    auto *rsnLayout = new QVBoxLayout(reasonFm);
    rsnLayout->setContentsMargins(1, 1, 1, 1);
    rsnLayout->setSpacing(1);
    rsnView = new DataView(reasonFm);
    rsnView->setDataName(tr("Reason for Data Value"));
    rsnView->setReplyToolTip(tr("Add reason for data value"), QPixmap());
    rsnLayout->addWidget(rsnView);
    auto *missingBox = new QFrame(reasonFm);
    missingBox->setFrameShape(QFrame::Box);
    missingBox->setFrameShadow(QFrame::Sunken);
    auto *missingRow = new QHBoxLayout(missingBox);
    missingRow->setContentsMargins(2, 1, 2, 1);
    missingRow->addWidget(new QLabel(tr("Missing Value"), missingBox));
    missingEdit = new QLineEdit(missingBox);
    // The line can't be reached with Tab or a click, so the display of the missing-value code
    // never interrupts the way through the fields.
    missingEdit->setFocusPolicy(Qt::NoFocus);
    makeReadOnlyLine(missingEdit);
    missingRow->addWidget(missingEdit, 1);
    missingBtn = smallButton(missingBox, tr("Mark field missing"));
    missingBtn->setObjectName(QStringLiteral("missingBtn"));
    missingBtn->setText(QStringLiteral("..."));
    missingBtn->setFixedSize(22, 22);
    missingBtn->setAutoRaise(false);
    missingRow->addWidget(missingBtn);
    rsnLayout->addWidget(missingBox);

    // The page view over the page image, and the media beside it.
    imgFm->setLineWidth(0);
    crfFm->setLineWidth(0);
    auto *imgLayout = new QVBoxLayout(imgFm);
    imgLayout->setContentsMargins(1, 1, 1, 1);
    imgLayout->setSpacing(1);
    imgView = new ImgView(imgFm);
    // The view's own saves (a key change, a study move) take a lost lock
    // again and read the page anew as the page's saves do; the page is not
    // opened again under the view's step.
    imgView->lostLockStep = [this](SaveMode mode) { return retakeLostLock(mode, false); };
    // A write that the view itself had refused is reported by the page, in the same way as a
    // refusal the page meets.
    imgView->writeRefusedStep = [this](const QString &why) { pageWriteRefused(why); };
    imgLayout->addWidget(imgView);
    auto *crfLayout = new QVBoxLayout(crfFm);
    crfLayout->setContentsMargins(1, 1, 1, 1);
    crfLayout->setSpacing(1);
    mediaStackPtr = new MediaStack(manager, crfFm);
    crfLayout->addWidget(mediaStackPtr);
    // The page view that shows the image comes from the media stack, so the stack must exist
    // before this line and before the connections below that use crfViewPtr.
    crfViewPtr = mediaStackPtr->crfView();

    dispForm = new DispForm(this);

    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    hdBtn->setAutoRaise(true);
    hdBtn->setIconSize(QSize(18, 16));
    // The last member is the address of the flag, not its value, so whoever reads resolution later
    // sees whether the high resolution is available at that moment.
    resolution = { hdBtn, viewIcon(IconHighRes), viewIcon(IconHighResUnavailable), viewIcon(IconStandardRes),
        &is_hd300_available };
    hdBtn->setIcon(resolution.standard);
    imgBtn->setAutoRaise(true);
    imgBtn->setIconSize(QSize(16, 16));
    imgBtn->setIcon(viewIcon(IconImage));
    {
        // The Mid colour is made equal to the button's own in all three colour groups, so parts a
        // style paints with Mid don't stand out from the button.
        QPalette pal = imgBtn->palette();
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            pal.setBrush(g, QPalette::Mid, pal.brush(g, QPalette::Button));
        imgBtn->setPalette(pal);
    }
    // Until a page shows media the button loses its picture.
    slotChangeImageIcon(false);
    {
        // With the window's colour as its base the help line looks like a label, though it stays a
        // line edit whose text can be selected and copied.
        QPalette pal = helpMesg->palette();
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
        helpMesg->setPalette(pal);
    }
    makeReadOnlyLine(helpMesg);
    helpIcon->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    helpIcon->setAutoRaise(false);
    prevTaskBtn->setIconSize(QSize(16, 16));
    nextTaskBtn->setIconSize(QSize(16, 16));
    prevTaskBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    nextTaskBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // The save buttons start without a picture. drawSaveButtonIcon is called from eventFilter
    // whenever one of them gains or loses the focus.
    for (QPushButton *b : { finalBtn, incompleteBtn, pendingBtn })
        b->setIcon(QIcon());

    // Initial sizes, and the collapsible pane of small screens.
    const int w = width();
    const int h = height();
    // The sizes are proportions of the form's present size: a width of 1000 gives 250 for the left
    // pane and 750 for the page, a height of 800 gives 480, 144 and 176. The splitter scales them
    // to the room it really has.
    mainSplitter->setSizes({ w / 4, w * 75 / 100 });
    recQryRsnSplitter->setSizes({ h * 60 / 100, h * 18 / 100, h * 22 / 100 });
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen to ask, 1280 by 1024 is assumed, which counts as big.
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
    // Both sides must be larger than the limit: 1280 by 800 is big, while 1024 by 768 and 1366 by
    // 768 are not.
    big_screen = desk.width() > 1024 && desk.height() > 768;
    if (!big_screen) {
        // The button that folds the side pane is shown and wired here for small screens; its event
        // filter handles the opening by hovering.
        ctlBtn->show();
        connect(ctlBtn, &QToolButton::clicked, this, &DataForm::slotAutoShow);
        ctlBtn->installEventFilter(this);
    }

    // Each start of the timer leads to one call of slotHideCrfWindow and not to a repeated one.
    hideTimer.setSingleShot(true);

    // The record tree.
    connect(tree, &RecordTree::PlateSelected, this, &DataForm::slotPlateSelected);
    connect(tree, &RecordTree::LockModeChanged, this, &DataForm::slotLockModeChanged);
    connect(tree, &RecordTree::ModeLevelChanged, this, &DataForm::slotModeLevelChanged);
    connect(tree, &RecordTree::CurrentPageLevelChanged, this, &DataForm::slotCurrentPageLevelChanged);
    connect(tree, &RecordTree::TypedPageKept, this, &DataForm::slotTypedPageKept);
    connect(tree, &RecordTree::LockStatusChanged, this, &DataForm::slotChangeLockIcon);
    connect(tree, &RecordTree::SaveChange, this, &DataForm::slotSaveChange);
    connect(tree, &RecordTree::RunTriggerQueue, this, &DataForm::slotRunTriggerQueue);
    connect(tree, &RecordTree::CurrentPageImported, this, &DataForm::slotImageReviewed);
    connect(tree, &RecordTree::FieldSelected, this, &DataForm::slotFieldSelected);
    connect(tree, &RecordTree::FieldIndexSelected, this, &DataForm::slotFieldIndexSelected);
    connect(tree, &RecordTree::SetRetainPosition, this, &DataForm::slotSetRetainPosition);
    connect(tree, &RecordTree::TaskMessage, this, &DataForm::slotTaskMessage);
    connect(tree, &RecordTree::RecordStatusMessage, this, &DataForm::slotRecordStatusMessage);
    connect(tree, &RecordTree::HelpMessage, this, &DataForm::slotHelpMessage);
    connect(tree, &RecordTree::PatientBinderOpened, this, &DataForm::slotPatientBinderOpened);
    connect(tree, &RecordTree::UpdatePatientBinderBtn, this, &DataForm::slotUpdatePatientBinderBtn);
    connect(tree, &RecordTree::NewPatientID, this, &DataForm::NewPatientID);
    connect(tree, &RecordTree::RunLongJob, this, &ViewPage::RunLongJob);
    connect(tree, &RecordTree::DrfPathChanged, this, &DataForm::DrfPathChanged);
    // Changes of the key list go from the tree straight to the key view; the page takes no part in
    // them.
    connect(tree, &RecordTree::KeyListChanged, keyViewPtr, &KeyView::slotBuildKeyList);
    connect(tree, &RecordTree::KeyListValueChanged, keyViewPtr, &KeyView::slotUpdateKeyListValue);

    // The page view.
    connect(imgView, &ImgView::ValueChanged, this, &DataForm::slotValueChanged);
    connect(imgView, &ImgView::HelpMessage, this, &DataForm::slotHelpMessage);
    connect(imgView, &ImgView::QueryMessage, this, &DataForm::slotQueryMessage);
    connect(imgView, &ImgView::QueryList, this, &DataForm::slotQueryList);
    connect(imgView, &ImgView::ReasonMessage, this, &DataForm::slotReasonMessage);
    connect(imgView, &ImgView::MissingMessage, this, &DataForm::slotMissingMessage);
    connect(imgView, &ImgView::KeysChanged, this, &DataForm::slotKeysChanged);
    connect(imgView, &ImgView::OpenNewPageOnKeyChange, this, &DataForm::slotOpenNewPageOnKeyChange);
    connect(imgView, &ImgView::TaskCompleted, this, &DataForm::slotTaskCompleted);
    connect(imgView, &ImgView::AddNewKeysToTask, this, &DataForm::slotAddNewKeysToTask);
    connect(imgView, &ImgView::PageDeleted, this, &DataForm::slotPageDeleted);
    connect(imgView, &ImgView::FocusOutFirstField, this, &DataForm::slotFocusOutFirstField);
    connect(imgView, &ImgView::FocusOutLastField, this, &DataForm::slotFocusOutLastField);
    connect(imgView, &ImgView::NewQuery, this, &DataForm::slotQcUpdated);
    connect(imgView, &ImgView::NewReason, this, &DataForm::slotRsnUpdated);
    connect(imgView, &ImgView::FieldHelp, this, &DataForm::FieldHelp);
    // The next four connections keep the page image in step with the fields drawn over it. They
    // run one way: scrolling the field view moves the image, and nothing here moves the fields
    // when the image is scrolled.
    connect(imgView, &ImgView::EnsureRectVisible, crfViewPtr, &CrfView::slotEnsureRectVisible);
    connect(imgView, &ImgView::BackgroundChanged, crfViewPtr, &CrfView::slotBackgroundChanged);
    connect(imgView->horizontalScrollBar(), &QScrollBar::valueChanged, crfViewPtr, &CrfView::slotScrollHorizontal);
    connect(imgView->verticalScrollBar(), &QScrollBar::valueChanged, crfViewPtr, &CrfView::slotScrollVertical);
    connect(crfViewPtr, &CrfView::HD300Available, this, &DataForm::slotChangeHDIcon);
    connect(mediaStackPtr, &MediaStack::MediaIsAvailable, this, &DataForm::slotChangeImageIcon);
    connect(mediaStackPtr, &MediaStack::FullScreen, this, &DataForm::slotFullScreen);
    // The counterpart of FocusOutFirstField and FocusOutLastField above: those tell the page that
    // the focus has left the fields at either end, and with these two signals the page sends it
    // back in.
    connect(this, &DataForm::FocusInFirstField, imgView, &ImgView::slotFocusInFirstField);
    connect(this, &DataForm::FocusInLastField, imgView, &ImgView::slotFocusInLastField);
    connect(&hideTimer, &QTimer::timeout, this, &DataForm::slotHideCrfWindow);

    // The page's own buttons.
    connect(rvwBtn, &QToolButton::clicked, this, &DataForm::slotPageReview);
    connect(imgBtn, &QToolButton::clicked, this, &DataForm::slotImgBtn);
    connect(hdBtn, &QToolButton::clicked, this, &DataForm::slotSwitchResolution);
    connect(lostBtn, &QPushButton::clicked, this, &DataForm::slotSaveLost);
    connect(finalBtn, &QPushButton::clicked, this, &DataForm::slotSaveFinal);
    connect(incompleteBtn, &QPushButton::clicked, this, &DataForm::slotSaveIncomplete);
    connect(pendingBtn, &QPushButton::clicked, this, &DataForm::slotSavePending);
    connect(helpIcon, &QToolButton::clicked, this, &DataForm::slotShowZAzura);
    // slotReplyToQuery and slotExplainValue exist in two forms. The panes' buttons carry no field,
    // so the form without arguments is picked here; the menus use the one that takes a field and a
    // record.
    connect(qryView, &DataView::ReplyRequest, this, qOverload<>(&DataForm::slotReplyToQuery));
    connect(rsnView, &DataView::ReplyRequest, this, qOverload<>(&DataForm::slotExplainValue));
    connect(keyViewBtn, &QToolButton::clicked, this, &DataForm::slotSwitchKeyRecView);
    connect(binderBtn, &QToolButton::clicked, this, &DataForm::slotShowPatientBinder);
    connect(rsnReturnBtn, &QToolButton::clicked, this, &DataForm::slotSwitchToRsnView);
    connect(qryReturnBtn, &QToolButton::clicked, this, &DataForm::slotSwitchToQryView);
    connect(faxReturnBtn, &QToolButton::clicked, this, &DataForm::slotSwitchToFaxView);
    connect(listSwitchBtn, &QToolButton::clicked, this, &DataForm::slotSwitchToListView);
    connect(missingBtn, &QToolButton::clicked, this, &DataForm::slotMissingBtn);
    // The arrows act on the tree directly. The page gets the result through the tree's own
    // signals, as with a record chosen by hand.
    connect(prevTaskBtn, &QToolButton::clicked, tree, &RecordTree::slotPrevTaskRecord);
    connect(nextTaskBtn, &QToolButton::clicked, tree, &RecordTree::slotNextTaskRecord);

    // The filter serves two groups: on the save buttons it follows the focus and the keys that
    // move it, on the tree and the key lists it turns Tab into a jump to the current field.
    for (QObject *o : { static_cast<QObject *>(finalBtn), static_cast<QObject *>(incompleteBtn),
             static_cast<QObject *>(pendingBtn), static_cast<QObject *>(lostBtn), static_cast<QObject *>(tree),
             static_cast<QObject *>(keyViewPtr), static_cast<QObject *>(taskKeyViewPtr) })
        o->installEventFilter(this);
    // Both handles: the preference may put either frame first.
    for (int i = 0; i < imgSplitter->count(); ++i)
        imgSplitter->handle(i)->installEventFilter(this);

    if (menu) {
        // Close and the View rows reach the page through its base; its own
        // Exit row comes here, like the other views' (the main window routes
        // them).
        disconnect(menu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
        connect(menu, &ViewMenuSet::LogoutTool, this, &DataForm::slotFileExit);
        // Gives the menu its way back to the page; DataMenu::currentProbCode reads the page
        // through it.
        menu->setDataWin(this);
        connect(qryView, &DataView::CodeChanged, menu, &DataMenu::slotQcProbChanged);
        connect(menu, &DataMenu::DataPatientNext, this, &DataForm::slotGotoNextIncompletePatient);
        connect(menu, &DataMenu::AssessmentNext, this, &DataForm::slotGotoNextIncompleteVisit);
        connect(menu, &DataMenu::PageNext, this, &DataForm::slotGotoNextIncompletePlate);
        connect(menu, &DataMenu::ShowAllPatient, this, &DataForm::slotShowAllPatient);
        connect(menu, &DataMenu::ShowPotential, this, &DataForm::slotShowPotentialPatient);
        connect(menu, &DataMenu::ShowEnroll, this, &DataForm::slotShowEnrollPatient);
        connect(menu, &DataMenu::ShowComplete, this, &DataForm::slotShowCompletePatient);
        connect(menu, &DataMenu::ShowIncomplete, this, &DataForm::slotShowIncompletePatient);
        connect(menu, &DataMenu::PageSaveFinal, this, &DataForm::slotSaveFinal);
        connect(menu, &DataMenu::PageSaveIncomplete, this, &DataForm::slotSaveIncomplete);
        connect(menu, &DataMenu::PageSavePending, this, &DataForm::slotSavePending);
        connect(menu, &DataMenu::PageRevert, this, &DataForm::slotSaveReset);
        connect(menu, &DataMenu::PageReview, this, &DataForm::slotPageReview);
        connect(menu, &DataMenu::PageDelete, this, &DataForm::slotPageDelete);
        connect(menu, &DataMenu::PageMarkLost, this, &DataForm::slotMarkLost);
        connect(menu, &DataMenu::PageUnmarkLost, this, &DataForm::slotUnmarkLost);
        connect(menu, &DataMenu::PageListProblem, this, &DataForm::slotShowProblem);
        connect(menu, &DataMenu::PageDDE, this, &DataForm::slotShowDDE);
        connect(menu, &DataMenu::PageProperty, this, &DataForm::slotPageProperty);
        connect(menu, &DataMenu::FieldProperty, this, &DataForm::slotFieldProperty);
        connect(menu, &DataMenu::FieldApprove, this, &DataForm::slotApprove);
        connect(menu, &DataMenu::FieldReview, this, &DataForm::slotReview);
        connect(menu, &DataMenu::FieldRevert, this, &DataForm::slotFieldRevert);
        connect(menu, &DataMenu::FieldAddReason, this, qOverload<FieldWidget *, Record *>(&DataForm::slotExplainValue));
        connect(menu, &DataMenu::FieldDeleteReason, this, &DataForm::slotDeleteReason);
        connect(
            menu, &DataMenu::FieldReplyQuery, this, qOverload<FieldWidget *, Record *>(&DataForm::slotReplyToQuery));
        connect(menu, &DataMenu::FieldAddQuery, this, &DataForm::slotAddQuery);
        connect(menu, &DataMenu::FieldEditQuery, this, &DataForm::slotEditQuery);
        connect(menu, &DataMenu::FieldResolveQuery, this, &DataForm::slotResolveQuery);
        connect(menu, &DataMenu::FieldDeleteQuery, this, &DataForm::slotDeleteQuery);
        // In these four the menu reports a change of what is allowed, so that the page's own
        // buttons can follow the state of the menu rows.
        connect(menu, &DataMenu::PageSaveEnabled, this, &DataForm::slotPageSaveEnabled);
        connect(menu, &DataMenu::MarkMissingEnabled, this, &DataForm::slotMarkMissingEnabled);
        connect(menu, &DataMenu::ReplyQueryEnabled, this, &DataForm::slotReplyQueryEnabled);
        connect(menu, &DataMenu::AddReasonEnabled, this, &DataForm::slotAddReasonEnabled);
        // The main window answers these rows through the page's own signals.
        connect(menu, &DataMenu::FileReloadLut, this, &DataForm::ReloadLut);
        connect(menu, &DataMenu::FileReloadEc, this, &DataForm::ReloadEc);
        connect(menu, &DataMenu::FileReloadTraceEC, this, &DataForm::TraceEditCheck);
        connect(menu, &DataMenu::CreatePatientPackage, this, &DataForm::CreatePatientPackage);
        connect(menu, &DataMenu::OdmExport, this, &DataForm::OdmExport);
        connect(menu, &DataMenu::FileSubmitPDF, this, &DataForm::SubmitPDF);
    }

    imgView->setDataMenu(menu);
    tree->setImageView(imgView);
    // EDC holds the current study, record and field in one place for the whole program, and
    // eventFilter reads the current field from it. Clearing it here keeps the new page from
    // starting on what another page left there.
    EDC::setStudy(nullptr);
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    keyViewPtr->hide();
    taskKeyViewPtr->hide();
}

DataForm::~DataForm()
{
    // The approval panel has no parent widget.
    delete approveForm;
}

void DataForm::releaseStudyDialogs()
{
    // The dialogs made for the study before are not used again.
    if (EDC::getReasonDialog() == reasonForm)
        EDC::setReasonDialog(nullptr);
    // The dialog is taken out of EDC before it is deleted, or EDC would go on holding a dangling
    // pointer. The comparison leaves a dialog alone that someone else has set.
    if (EDC::getDdeDialog() == ddeForm)
        EDC::setDdeDialog(nullptr);
    // The first call comes before any dialog was made; deleting a null pointer does nothing, so it
    // needs no test.
    delete qcForm;
    delete approveForm;
    delete reasonForm;
    delete ddeForm;
    delete reviewForm;
    // The pointers are cleared as setSqlDB and updateEcMaskField test them before use and the
    // destructor deletes approveForm.
    qcForm = nullptr;
    approveForm = nullptr;
    reasonForm = nullptr;
    ddeForm = nullptr;
    reviewForm = nullptr;
}

// Moves the page to another study. What belongs to the study left is dropped, the parts of the
// page get the new one, the dialogs are deleted and made again, and at the end an empty page is
// drawn. The task and the user's permissions may be missing: without a task its signals are not
// connected, and without permissions the List View switch stays hidden.
void DataForm::setStudy(Study *s, int preference, EdcTask *task, EcTrigger *trigger, const QString &drf)
{
    ViewPage::setStudy(s);
    edcTask = task;
    ecTrigger = trigger;
    drfPath = drf;
    // The item belongs to the tree of the study left. It is dropped before the tree is given the
    // new study, and with no page open the task arrows have nothing to step from.
    curItem = nullptr;
    prevTaskBtn->setEnabled(false);
    nextTaskBtn->setEnabled(false);
    note(QStringLiteral("setStudy"));

    keyViewPtr->setEdcTask(task);
    keyViewPtr->setRecTree(tree);
    taskKeyViewPtr->setEdcTask(this, task);
    // The page goes back to the tree, and the tree is told so as well, whatever list the study
    // before was shown in.
    setShowKeyView(false);
    keyViewBtn->setEnabled(true);
    tree->setKeyViewMode(false);

    if (dataMenu)
        dataMenu->setStudy(s);
    imgView->setStudy(s);
    crfViewPtr->setStudy(s);
    mediaStackPtr->setStudy(s);
    tree->setStudy(s, task, drf);
    tree->setDataMenu(dataMenu);
    tree->setImageView(imgView);
    tree->setEmailWin(mailWin);
    tree->setLockMode(lockMode);

    EdcEC *ec = EDC::getEcHandler();
    // Without an edit check handler ecNeed is null, so code that uses it has to test it first.
    ecNeed = ec ? ec->getEcNeed() : nullptr;
    clearReturnPage();
    // -1 stands for no patient to return to.
    returnPatient = -1;

    // A study starts with the three ordinary save buttons and without the one for lost pages.
    lostBtn->hide();
    finalBtn->show();
    incompleteBtn->show();
    pendingBtn->show();

    // This has to come before the dialogs below are made: their pointers are overwritten there,
    // and the old dialogs could then no longer be reached to delete them.
    releaseStudyDialogs();
    qcForm = new QcForm(s, this);
    // setSqlDB may have been called before this dialog existed, in which case it could only store
    // the database. The same is done for reasonForm below.
    if (sqlDB)
        qcForm->setSqlDB(sqlDB);

    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    listSwitchBtn->setVisible(!isDEdavorClient() && perm && perm->list_tab);
    // The switch is shown by the user's rights, but stays disabled as long as no page is open.
    listSwitchBtn->setEnabled(false);
    rsnReturnBtn->hide();
    qryReturnBtn->hide();
    faxReturnBtn->hide();
    returnToQuery = false;
    returnToRsn = false;

    saveLvl->setToolTip(QString());
    // With data_select the save level gets a fixed minimum of 96 pixels; otherwise the minimum is
    // what its present text needs plus 4 pixels.
    if (perm && perm->data_select)
        saveLvlPlace->setMinimumWidth(96);
    else
        saveLvlPlace->setMinimumWidth(saveLvl->sizeHint().width() + 4);
    formatMesgPlace->setKeptWidth(lastSaveWidth(formatMesgPlace, perm ? perm->getLoginName() : QString()));

    illegalCount = requiredCount = queryCount = rejectedCount = 0;
    keepLevel = saveToTarget = false;
    // A fax page is named by three numbers, and -1 in each means that none is in use.
    faxPageInUse = { -1, -1, -1 };
    listPlate = 0;
    listKeys.clear();
    returnToList = false;
    // auto_state, state_open and the flags below are static, so without this the new study would
    // take over the pane state and the resolution of the one before.
    auto_state = 0;
    state_open = false;
    is_hd300_available = false;
    curr_prefer = 0;
    first_open = false;

    // The order matters: setPreference runs while first_open is still false, and the flag is
    // raised right after it.
    setPreference(preference);
    first_open = true;
    advance_record = false;
    binderTaskOnly = false;
    binderBtn->hide();
    binderBtn->setEnabled(false);

    if (task) {
        // The same task may be handed over again with another study. UniqueConnection keeps its
        // signals from being connected twice, which would run the slots twice per change.
        connect(task, &EdcTask::TaskChanged, this, &DataForm::slotPatientBinderBtnVisible, Qt::UniqueConnection);
        connect(task, &EdcTask::TaskChanged, this, &DataForm::slotUpdateT_Message, Qt::UniqueConnection);
        connect(task, &EdcTask::TaskUpdated, this, &DataForm::slotUpdateT_Message, Qt::UniqueConnection);
    }

    // Made without a parent, the approval panel is a window of its own and isn't deleted along
    // with the page's children; releaseStudyDialogs and the destructor delete it.
    approveForm = new ApproveForm(s, nullptr, true);
    connect(approveForm, &ApproveForm::FieldSelected, this, &DataForm::slotFieldSelected);
    connect(approveForm, &ApproveForm::ReasonApproved, this, &DataForm::slotReasonApproved);
    connect(approveForm, &ApproveForm::QueryApproved, this, &DataForm::slotQueryApproved);
    connect(approveForm, &ApproveForm::RevertField, this, &DataForm::slotRevertField);
    connect(approveForm, &ApproveForm::RecordStatusChanged, this, &DataForm::slotRecordStatusChanged);
    connect(approveForm, &ApproveForm::LinesSaved, this, &DataForm::slotApprovalSaved);
    // imgView outlives the panel. Qt drops the connection when the panel is deleted, so connecting
    // anew with each study doesn't add up.
    connect(imgView, &ImgView::SyncApproveField, approveForm, &ApproveForm::slotSetCurrentField);

    reasonForm = new ReasonForm(s, this);
    if (sqlDB)
        reasonForm->setSqlDB(sqlDB);
    connect(reasonForm, &ReasonForm::ReasonChanged, this, &DataForm::slotReasonChanged);
    connect(reasonForm, &ReasonForm::ValueReverted, this, &DataForm::slotValueReverted);
    connect(reasonForm, &ReasonForm::ReasonDeleted, this, &DataForm::ReasonDeleted);
    ddeForm = new DdeForm(this);
    connect(ddeForm, &DdeForm::OldValueSelected, this, &DataForm::slotOldValueSelected);
    reviewForm = new ReviewForm(mediaManager, this);
    reviewForm->setStudy(s);
    connect(reviewForm, &ReviewForm::ImageReviewed, this, &DataForm::slotImageReviewed);

    // The page view may still hold a page of the study left.
    pointChecksHere();
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();

    connect(qcForm, &QcForm::NewQuery, this, &DataForm::slotNewQuery);

    // Plate 0 without a record draws an empty page, and the null arguments in the next line
    // likewise leave the media stack with nothing to show.
    imgView->drawPlate(0, nullptr, false, false, true);
    mediaStackPtr->viewMedia(nullptr, nullptr);
    // The messages are cleared last, so whatever the steps above have shown does not remain beside
    // the empty page.
    slotClearMessages();
    slotRecordStatusMessage(QString(), QPixmap());
}

void DataForm::setSqlDB(VXsqlite *db)
{
    // The pointer is kept as well as passed on, as setStudy makes new dialogs with each study and
    // gives them this database.
    sqlDB = db;
    if (qcForm)
        qcForm->setSqlDB(db);
    if (reasonForm)
        reasonForm->setSqlDB(db);
}

void DataForm::setEmailWin(EmailForm *win)
{
    ViewPage::setEmailWin(win);
    // The window is stored for setStudy, which passes it to the tree again. The tests below skip
    // parts that have not been made, as helpDispForm isn't made in the constructor.
    mailWin = win;
    if (tree)
        tree->setEmailWin(win);
    if (imgView)
        imgView->setEmailWin(win);
    if (dispForm)
        dispForm->setEmailWin(win);
    if (helpDispForm)
        helpDispForm->setEmailWin(win);
}

void DataForm::setQueryMenuPtr(QueryMenu *menu)
{
    // A null menu changes nothing: the view keeps the menu it was given before.
    if (!menu)
        return;
    if (imgView)
        imgView->setQueryMenu(menu);
    // Called again with each study; one connection each is enough.
    connect(menu, &QueryMenu::QueryReplyQuery, this, qOverload<FieldWidget *, Record *>(&DataForm::slotReplyToQuery),
        Qt::UniqueConnection);
    // UniqueConnection can recognise these repeats because the slots are member functions; it
    // would not work with a lambda.
    connect(menu, &QueryMenu::QueryEditQuery, this, &DataForm::slotEditQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryResolveQuery, this, &DataForm::slotResolveQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryDeleteQuery, this, &DataForm::slotDeleteQuery, Qt::UniqueConnection);
}

// Takes the task away without changing the study. The tree and both key lists hold the task
// themselves, so each of them is told, or one would go on using a task the page has given up.
void DataForm::initTask()
{
    edcTask = nullptr;
    ecTrigger = nullptr;
    if (tree)
        tree->initTask();
    keyViewPtr->setEdcTask(nullptr);
    taskKeyViewPtr->setEdcTask(this, nullptr);
}

void DataForm::setEnableImportDoc()
{
    note(QStringLiteral("setEnableImportDoc"));
    // With no menu, task or study there is nothing to decide by, and the menu row keeps its state.
    // Otherwise it depends on the user's permissions together with the work mode of the task.
    if (!dataMenu || !edcTask || !study())
        return;
    dataMenu->setEnablePatientImport(RecordTree::patientImportAllowed(study()->getUserPerm(), edcTask->getWorkMode()));
}

void DataForm::updateWindowTitle()
{
    note(QStringLiteral("updateWindowTitle"));
    if (tree)
        tree->updateWindowTitle();
}

void DataForm::setCurrentView(int view)
{
    ViewPage::setCurrentView(view);
}

void DataForm::updateEcMaskField()
{
    if (approveForm)
        approveForm->updateEcMaskField();
}

void DataForm::changeDataEntryFont()
{
    note(QStringLiteral("changeDataEntryFont"));
    if (imgView)
        imgView->changeDataEntryFont();
}

// Folds the side pane once the pointer has left it. The Leave event of ctlBtn can't do this when
// the pointer went from the button into the pane, so any later event of the page is used to look
// at the pointer again. Paint events are left out, since folding changes the layout in the middle
// of drawing. With state_open set the pane stays.
bool DataForm::event(QEvent *e)
{
    if (e->type() != QEvent::Paint && !state_open && auto_state == 2 && !auto_rect.contains(QCursor::pos()))
        windowSplit(false);
    return ViewPage::event(e);
}

void DataForm::fitStatusMessage()
{
    // The message asks for its whole text, but never for more than the
    // others leave at their least: the last save gives way to it, and the
    // buttons stay whole.
    // Measured in its box: the frame takes room of its own.
    showStatusBox(!statusMesg->text().isEmpty());
    // An empty message asks for one pixel and the bar's own spacing; so does any message while the
    // bar has not been laid out and its geometry is still invalid.
    int wanted = 1;
    int spacing = savedSpacing;
    const QRect row = saveLayout->geometry();
    if (!statusMesg->text().isEmpty() && row.isValid()) {
        int others = 0;
        int shown = 0;
        for (int i = 0; i < saveLayout->count(); ++i) {
            QLayoutItem *item = saveLayout->itemAt(i);
            // Hidden buttons count as empty items: they take neither width nor a gap, so they must
            // not be counted in shown.
            if (item->isEmpty())
                continue;
            ++shown;
            // The message itself is counted in shown, because it has a gap beside it, but its
            // width is left out of others, as that width is what is being worked out.
            if (item->widget() != statusMesg)
                others += item->minimumSize().width();
        }
        const QMargins m = saveLayout->contentsMargins();
        const int gaps = qMax(0, shown - 1);
        // Can be negative in a very narrow window; the bounds below take care of that.
        const int free = row.width() - m.left() - m.right() - others;
        // Where the bar at its own spacing leaves the message less than its
        // text, the gaps between the buttons narrow first, down to a few
        // pixels, so that a narrow window still reads the message's start.
        const int text = statusMesg->sizeHint().width();
        // With free 200, five gaps of 6 and a text of 180, only 170 would be left, so the gaps
        // become (200 - 180) / 5 = 4, if leastSpacing allows it, and the message gets its 180.
        // When the text is wider than free, the quotient is not positive and qBound returns
        // leastSpacing.
        if (gaps > 0 && free - savedSpacing * gaps < text)
            spacing = qBound(leastSpacing, (free - text) / gaps, savedSpacing);
        // The result lies between one pixel and the width of the text. The inner qMax keeps the
        // upper bound from falling below the lower one when free is used up by the gaps.
        wanted = qBound(1, text, qMax(1, free - spacing * gaps));
    }
    // The spacing and the minimum width are written only when they differ. Each write makes the
    // layout run again, and a resize of the bar that comes of it leads back into this method.
    if (saveLayout->spacing() != spacing)
        saveLayout->setSpacing(spacing);
    if (statusMesg->minimumWidth() != wanted)
        statusMesg->setMinimumWidth(wanted);
    // Where not even the message's first letter and an ellipsis fit, the
    // box goes rather than showing empty; the icon beside it and the
    // message's own tool tip keep its whole text.
    if (!statusMesg->text().isEmpty() && row.isValid() && wanted < statusMesg->leastReadableWidth())
        showStatusBox(false);
}

// Returning false lets the watched widget handle the event as usual, returning true swallows it.
// The branches go by widget, and what none of them decides goes to QObject.
bool DataForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == btnFm) {
        // The bar's layout has taken its new width by the time the filter
        // sees the resize.
        if (e->type() == QEvent::Resize)
            fitStatusMessage();
        return false;
    }
    // Hovering counts only while auto_state is 2; in other states the button reacts to clicks
    // alone.
    if (watched == ctlBtn) {
        if (auto_state == 2) {
            if (e->type() == QEvent::Enter) {
                windowSplit(true);
                // The area in which the pane stays open starts at the button's top left corner,
                // has the button's width and reaches 10 pixels below the splitter's height: a
                // button 20 high over a splitter of 400 gives 430. It is measured after the pane
                // was opened, so that the height is that of the open pane.
                auto_rect = QRect(ctlBtn->mapToGlobal(QPoint(0, 0)),
                    QSize(ctlBtn->width(), ctlBtn->height() + recQryRsnSplitter->height() + 10));
            } else if (e->type() == QEvent::Leave && !auto_rect.contains(QCursor::pos())) {
                // A pointer that left the button but is still inside auto_rect has gone into the
                // pane, so the pane stays; event folds it later.
                windowSplit(false);
            }
        }
        return false;
    }
    for (int i = 0; i < imgSplitter->count(); ++i) {
        if (watched == imgSplitter->handle(i)) {
            // The sizes are remembered when the mouse button is released, so the stored split is
            // the one the user settled on and not a step of the drag.
            if (e->type() == QEvent::MouseButtonRelease)
                imgSplitterSizes = imgSplitter->sizes();
            return false;
        }
    }
    if (watched == tree || watched == keyViewPtr || watched == taskKeyViewPtr) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // With the page view hidden there is no field to go to. Tab is swallowed so that
                // the focus stays in the list instead of wandering to some other widget.
                if (!imgView->isVisible())
                    return true;
                // Both Tab and Backtab go to the editor of the current field, not to the next
                // widget in the tab order. Without a current field the key is left to its normal
                // handling.
                if (FieldWidget *f = EDC::currentField()) {
                    // A choice field gives up its focus first.
                    if (int(f->getType()) == 5)
                        f->clearFocus();
                    if (QWidget *editor = f->widget())
                        editor->setFocus(Qt::OtherFocusReason);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, e);
    }
    if (watched == finalBtn || watched == incompleteBtn || watched == pendingBtn || watched == lostBtn) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // The event is not swallowed: the button still has to process its own change of focus.
            drawSaveButtonIcon();
            return false;
        }
        if (e->type() == QEvent::KeyPress) {
            // focusStep returns 0 for keys that don't move the focus; these fall through, so that
            // the button still answers them. Otherwise the sign gives the direction, forward when
            // positive, and the key is swallowed so that the focus doesn't move twice.
            if (const int step = focusStep(static_cast<QKeyEvent *>(e))) {
                moveFocusFrom(watched, step > 0);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, e);
}

// The Data menus sit a floor below the page they serve: the two of their
// members that hold and read the page are written with it.
void DataMenu::setDataWin(DataForm *form)
{
    // Called by the page's constructor with itself. The menu keeps the bare pointer and does not
    // own the page.
    dataWin = form;
}

int DataMenu::currentProbCode() const
{
    // Without a page the code is 0, so callers need no test of their own.
    return dataWin ? dataWin->getCurrentProbCode() : 0;
}
