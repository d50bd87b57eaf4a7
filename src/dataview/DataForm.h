#pragma once

#include "app/menus/ViewPage.h"
#include "dataview/EdcTraverse.h"
#include "dataview/LostForm.h"
#include "dataview/PageFormShared.h"
#include "dataview/RecordTree.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "editcheck/EcTrigger.h"
#include "entry/EdcLock.h"
#include "entry/EdcWork.h"
#include "media/gui/MediaManager.h"
#include "output/gui/EmailForm.h"
#include "qc/gui/QcDataPage.h"
#include "qc/gui/ReplyQuery.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/VXsqlite.h"

#include "ui_DataForm.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

class ApproveForm;
class CrfView;
class DataMenu;
class DataView;
class DdeForm;
class DispForm;
class EcNeed;
class FieldWidget;
class ImgView;
class KeyView;
class LabelPlace;
class MediaStack;
class QC_record;
class QLabel;
class QLineEdit;
class QToolButton;
class QcForm;
class QueryMenu;
class RSN_record;
class ReasonForm;
class Record;
class ReviewForm;
class Study;
class TaskKeyView;
struct qcedit_data;

// The Data tab: the record tree (or a key list in its place) beside the
// picked page drawn over its image, the page's query and reason panes, and
// the save buttons with the save-level label. A page opens under the user's
// rights and the task set's work mode and level, is entered and checked,
// signed and saved by status, runs the pages its checks triggered and moves
// on. One class over DataForm*.cpp: opening, modes and levels, saving,
// the trigger run, queries and reasons, navigation, view controls and lost
// pages.
class DataForm : public ViewPage, public Ui::DataForm, public QcDataPage
{
    Q_OBJECT
public:
    DataForm(DataMenu *menu, MediaManager *manager, QWidget *parent = nullptr);
    ~DataForm() override;

    // ---- binding a study and its companions ----
    void setStudy(Study *s, int preference, EdcTask *task, EcTrigger *trigger, const QString &drf);
    void setSqlDB(VXsqlite *db);
    void setEmailWin(EmailForm *win);
    void setQueryMenuPtr(QueryMenu *menu) override;
    void initTask();
    void setEnableImportDoc();
    void updateWindowTitle();
    void setCurrentView(int view) override;
    void runLongJob(bool on) { emit RunLongJob(on); }
    void updateEcMaskField();
    void changeDataEntryFont();
    void switchEcHandle();
    void setLockMode(EDC_Lock mode);
    int getTraverseMode() const { return traverse; }
    void setTraverseMode(int mode) { traverse = mode; }
    int getBinderState() const { return auto_state; }

    // ---- the open page ----
    bool isFieldMatch();
    // Whether the page's record holds as many fields as its plate asks.
    bool fitsPlate(RecordTreeItem *item) const;
    bool setCurrentRecord(const QString &position);
    QString currentRecord() const;
    bool isUnsavedRecord() const;
    bool getUnsavedPage(int *site, qint64 *patient, int *visit, int *plate) const;
    qint64 workingPatient() const;
    int workingSite() const;
    QIcon getPageIcon(int site, qint64 patient, int visit, int plate) const;
    QString getPageLevel(int site, qint64 patient, int visit, int plate) const;
    // "'label: n'" with the setup's label of the level, else "': n'".
    QString decodeLevelLabel(int level) const;
    void drawSaveButtonIcon();

    // ---- saving, signing and advancing ----
    bool verifyPassword(const QString &message);
    bool saveAndAdvance(SaveMode mode);
    // Every save of the open page: a lock the page is worked under that the
    // session lost is taken again first (retakeLostLock).
    bool savePage(SaveMode mode, const std::function<void()> &step = {});
    // A lock the open page is worked under that the session lost is taken
    // again, and while the server refuses it nothing is saved and the user
    // is told its words. The page, left open through the loss or read while
    // the lock was not held, is then read anew and compared with the copy it
    // was opened from (PageAnew): where another session changed it, or it
    // cannot be told, nothing is saved, what was typed stays, and the user
    // is told who changed it and when and, where reopen allows, may open the
    // page as it now stands. True when the save may go on.
    bool retakeLostLock(SaveMode mode, bool reopen);
    // A write of the page's save the connection refused (another session
    // changed the page while a lock covering it was lost): told as
    // retakeLostLock tells it, what was typed kept. The page opens as it now
    // stands only under savePage, once the save is over.
    void pageWriteRefused(const QString &why);
    bool refusalReopens = false;
    RecordTreeItem *reopenAfterRefusal = nullptr;
    bool saveOnExit() override;
    bool saveOnLeave();
    void discardOnExit() override;
    bool approveOrReview(Record *record, bool approve);

    // ---- deleting and lost pages ----
    bool mark_unmark_page_lost(Record *record, LostForm::LostMode mode);
    bool saveToLost(SaveMode mode);

    // ---- queries and reasons asked by edit checks ----
    bool ecAddQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use, const QString &note,
        const QString &title);
    bool ecReplyQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use, const QString &note,
        const QString &title);
    bool ecModifyQuery(FieldWidget *w, Record *r, qcedit_data *options, const QString &title, bool interactive);
    bool ecDeleteQuery(FieldWidget *w, int code, Record *r, const QString &title, bool interactive);
    QString ecAddReason(FieldWidget *w, Record *r, const QString &text, bool interactive);
    void ecSetSignLevel(int level);
    void autoResolveQuery(FieldWidget *w, const QString &value, QC_ResolveMethod method);
    // The query problem code chosen in the query pane.
    int getCurrentProbCode() const override;
    // Announce the current page to the Queries or Reasons view (QcLoaded,
    // RsnLoaded), unless it was opened view-only or the tree waits for the
    // server.
    void populateQuery() override;
    void populateReason() override;

    // ---- navigation ----
    bool gotoQuery(int site, qint64 id);
    bool gotoField(int site, qint64 id, int visit, int plate, int field, int code, bool create);
    bool gotoPlate(int site, qint64 id, int visit, int plate);
    bool gotoVisit(int site, qint64 id, int visit);
    bool gotoPatient(int site, qint64 id);
    void openReturnPage();
    void clearReturnPage();
    bool closeSite() override;
    bool closeSite(int site) override;
    bool openSite(int site) override;
    void gotoFirstQcField(int which, int code);
    void gotoFirstRsnField(int status);
    bool openFirstTaskRecord(bool force);
    void selectAllRecords();
    void selectByList();
    void selectByDatabaseStatus();
    void autoSelectAll(EDC_Work mode);
    void ensureFocusVisible();
    void setListViewRecord(int plate, const QString &keys);
    void setReturnToListView(bool on);
    void moveFocusFrom(QObject *button, bool forward);
    // The buttons that bring the user back to the list a field was opened
    // from.
    void showReturnToQueryView(bool on) override;
    void showReturnToRsnView(bool on) override;
    bool isReturnToQueryShown() const { return returnToQuery; }
    bool isReturnToRsnShown() const { return returnToRsn; }

    // ---- view controls and preferences ----
    void setPreference(int preference);
    void setResolution(bool high);
    void windowSplit(bool show);
    void setBinderState(int state);
    void setShowKeyView(bool show);
    void setEnableKeyView(bool on);
    bool scrollFaxImage(bool top);
    void setFaxPageInUse(qint64 id, int visit, int plate);
    void setSwitchFaxViewBtnVisible(bool on);
    void updateDrfPath(const QString &path);

    // ---- the trigger queue ----
    RecordTreeItem *runTriggerQueue();

    // ---- companions ----
    RecordTree *recordTree() const { return tree; }
    ImgView *imageView() const { return imgView; }
    CrfView *crfView() const { return crfViewPtr; }
    MediaStack *mediaStack() const { return mediaStackPtr; }
    KeyView *keyView() const { return keyViewPtr; }
    TaskKeyView *taskKeyView() const { return taskKeyViewPtr; }
    DataView *queryPanel() const { return qryView; }
    DataView *reasonPanel() const { return rsnView; }
    QcForm *queryDialog() const { return qcForm; }
    ApproveForm *approvePanel() const { return approveForm; }
    ReviewForm *reviewWindow() const { return reviewForm; }
    ReasonForm *reasonDialog() const { return reasonForm; }
    DdeForm *ddeDialog() const { return ddeForm; }
    DispForm *displayDialog() const { return dispForm; }
    RecordTreeItem *openPage() const { return curItem; }
    // The task label above the tree and the missing-value display.
    QLabel *taskLabel() const { return taskLbl; }
    QLineEdit *missingValueDisplay() const { return missingEdit; }
    QToolButton *keyViewButton() const { return keyViewBtn; }
    QToolButton *patientBinderButton() const { return binderBtn; }
    QToolButton *returnToRsnButton() const { return rsnReturnBtn; }
    QToolButton *returnToQryButton() const { return qryReturnBtn; }
    QToolButton *returnToFaxButton() const { return faxReturnBtn; }
    QToolButton *switchToListButton() const { return listSwitchBtn; }
    QToolButton *missingButton() const { return missingBtn; }

    // ---- process-wide state of the data page ----
    static bool big_screen;
    static int auto_state;
    static QRect auto_rect;
    static bool state_open;
    static bool advance_record;
    static bool init_ec_start_rec;
    static bool is_reload_rec;
    static bool first_open;
    static int curr_prefer;
    static bool is_hd300_available;

public slots:
    // ---- opening a page, modes and levels ----
    void slotPlateSelected(RecordTreeItem *item, bool viewOnly);
    void slotRecordStatusChanged(int level);
    void slotApprovalSaved();
    void slotChangeLockIcon(LockState state);

    // ---- saving ----
    void slotSaveFinal();
    void slotSaveIncomplete();
    void slotSavePending();
    void slotSaveLost();
    void slotSaveChange(SaveMode mode);
    void slotSaveReset();
    void slotValueChanged(Record *record, int illegal, int queries, int required, int rejected, bool changed);
    void slotPageReview();
    void slotReview(Record *record);
    void slotApprove(Record *record);
    void slotImageReviewed(bool changed);

    // ---- deleting and lost pages ----
    void slotPageDelete();
    void slotMarkLost();
    void slotUnmarkLost();
    void slotPageDeleted(RecordTreeItem *item);

    // ---- queries and reasons ----
    void slotAddQuery(FieldWidget *w, Record *r);
    void slotEditQuery(FieldWidget *w, Record *r);
    void slotResolveQuery(FieldWidget *w, Record *r);
    void slotDeleteQuery(FieldWidget *w, Record *r);
    void slotReplyToQuery(FieldWidget *w, Record *r);
    void slotReplyToQuery();
    void slotExplainValue(FieldWidget *w, Record *r);
    void slotExplainValue();
    void slotDeleteReason(FieldWidget *w, Record *r);
    void slotFieldRevert(FieldWidget *w, Record *r);
    void slotShowDDE();
    void slotShowProblem();
    void slotNewQuery(QC_record *q);
    void slotQueryApproved(QC_record *q);
    void slotReasonChanged(RSN_record *r);
    void slotReasonApproved(RSN_record *r);
    void slotValueReverted(int field);
    void slotRevertField(int field);
    void slotOldValueSelected(FieldWidget *w, Record *r);
    void slotQcUpdated(RecordTreeItem *item, QC_record *q);
    void slotRsnUpdated(RecordTreeItem *item, RSN_record *r);
    void slotAddReasonEnabled(bool enable, bool allowed);
    void slotReplyQueryEnabled(bool enable, bool allowed);

    // ---- navigation and messages ----
    void slotGotoNextIncompletePlate();
    void slotGotoNextIncompleteVisit();
    void slotGotoNextIncompletePatient();
    void slotFocusOutFirstField();
    void slotFocusOutLastField();
    void slotFieldSelected(int field);
    void slotFieldIndexSelected(int index);
    void slotKeysChanged(RecordTreeItem *item, int site, qint64 id, int visit, int plate, bool openNew);
    void slotOpenNewPageOnKeyChange(int site, qint64 id, int visit, int plate, const QString &image);
    void slotNewPatientID(int site, qint64 id);
    void slotAddNewKeysToTask(qint64 id, int visit, int plate);
    void slotTaskCompleted(int site, qint64 id, int visit, int plate);
    void slotUpdateT_Message();
    void slotTaskMessage(const QString &text);
    void slotFormatMessage(const QString &text);
    void slotQueryMessage(const QString &text, const QString &reply);
    void slotReasonMessage(const QString &text, const QString &reply);
    void slotQueryList(const QStringList &texts, const QList<int> &codes);
    void slotMissingMessage(const QString &text);
    void slotHelpMessage(const QString &text);
    void slotRecordStatusMessage(const QString &text, const QPixmap &icon);
    void slotClearMessages();
    void slotShowZAzura();
    void slotShowAllPatient();
    void slotShowPotentialPatient();
    void slotShowEnrollPatient();
    void slotShowCompletePatient();
    void slotShowIncompletePatient();
    // Every view's File > Exit: ends the program unless the open page's
    // changes are kept.
    void slotFileExit();
    void slotCloseStudy();
    void slotFieldProperty();
    void slotPageProperty();

    // ---- view controls ----
    void slotImgBtn();
    void slotChangeImageIcon(bool available);
    void slotFullScreen();
    void slotSwitchResolution();
    void slotChangeHDIcon(bool available);
    void slotAutoShow();
    void slotMissingBtn();
    void slotSetRetainPosition(bool on);
    void slotSetEcMode(bool keep);
    void slotPageSaveEnabled(bool final, bool incomplete, bool pending);
    void slotMarkMissingEnabled(bool on);

    // ---- the trigger queue ----
    void slotRunTriggerQueue();

protected slots:
    void slotEnterFullScreen();
    void slotExitFullScreen();
    void slotShowPatientBinder();
    void slotPatientBinderBtnVisible();
    void slotPatientBinderOpened(bool on);
    void slotUpdatePatientBinderBtn(bool on);
    void slotSwitchToRsnView();
    void slotSwitchToQryView();
    void slotSwitchToFaxView();
    void slotSwitchToListView();
    void slotGotoEdcTab(int view);
    void slotLockModeChanged(EDC_Lock mode);
    void slotModeLevelChanged(EDC_Work mode, int level);
    void slotCurrentPageLevelChanged(int level);
    // A batch stored the open page under values typed on it and kept over
    // it: where the next save would store a lower level than the page now
    // holds, the user says whether to keep them.
    void slotTypedPageKept(const QString &by);
    void slotHideCrfWindow();
    void slotSwitchKeyRecView();

signals:
    void PlateHelp(const QString &help, const QString &description);
    void FieldHelp(const QString &help, const QString &description);
    void LockModeChanged(EDC_Lock mode);
    void NewPatientID(int site, qint64 patient);
    void ReloadEc(bool keep);
    void ReloadLut();
    void TraceEditCheck();
    void CreatePatientPackage();
    void OdmExport();
    void SubmitPDF();
    void DrfPathChanged(const QString &path);
    void ReasonDeleted(qint64 patient, int visit, int plate, int field);
    void QcLoaded(RecordTreeItem *item);
    void RsnLoaded(RecordTreeItem *item);
    void QcReloaded(RecordTreeItem *item);
    void RsnReloaded(RecordTreeItem *item);
    void UpdateKeys(
        int oldSite, qint64 oldPatient, int oldVisit, int oldPlate, int site, qint64 patient, int visit, int plate);
    void FocusInFirstField();
    void FocusInLastField();
    void SwitchToFaxPage(qint64 id, int visit, int plate, int field, int code);
    void SwitchToListPage(qint64 id, int visit, int plate, int field, int code, bool returnToList, bool leftRecord);
    void PageProperty(qint64 patient, int visit, int plate);
    void FieldProperty(int plate, int field);
    void ResolutionChanged(bool high);
    void EnterFullScreen();
    void ExitFullScreen();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The checks' window and dialogs become this page's.
    void pointChecksHere();
    // The keys of a tree item and its ancestors (absent levels -1).
    static void itemKeys(RecordTreeItem *item, int &site, qint64 &patient, int &visit, int &plate);
    // Save-level label and tool tip of a freshly opened page.
    void composeSaveLevel(Record *record, bool readOnly, int currentLevel);
    // The label for a new current level of the open page.
    void fixSaveLevel(int level);
    // The level the open page saves at, given at once to all that saves for
    // it: the page view, the approve panel's lines and the attach dialog.
    void setSaveLevel(int level);
    // Writes the label from its kind, mode letter and levels.
    void showSaveLevel();
    // The tool tip of the mode whose letter is given (none: view mode).
    QString modeToolTip(const QString &letter, int current, int saveTo) const;
    // The record's level, or its lost marker's for a lost page.
    static int pageLevel(Record *record);
    // The task label of the open page.
    void setTaskLabel(RecordTreeItem *item, qint64 patient);
    // Empties the help line, the messages and both panels, and turns the
    // save buttons and rows off; without fieldMenu the Field menu and the
    // panels' reply buttons are left for the page drawn next to decide.
    void clearMessages(bool fieldMenu);

    // Opening a page (slotPlateSelected) runs these steps in order over one
    // PageOpening, which carries what each step decides to the steps after
    // it; a step reads only what the steps before it set. They are written
    // in DataFormOpen.cpp.
    struct PageOpening;
    void openForgetPage(PageOpening &o);
    void openShowEmptyPage(PageOpening &o);
    void openReadKeys(PageOpening &o);
    void openReadRecord(PageOpening &o);
    void openTakeTaskMode(PageOpening &o);
    void openDecideReadOnly(PageOpening &o);
    void openDecideSaving(PageOpening &o);
    void openSetBlinding(PageOpening &o);
    bool openDrawPage(PageOpening &o);
    void openDescribePage(PageOpening &o);
    void openPageMessages(PageOpening &o);
    // The status message's box, drawn only around a message.
    void showStatusBox(bool shown);
    // The least width of the status message: its text, within the room the
    // rest of the save bar leaves at its least.
    void fitStatusMessage();
    void openFinish(PageOpening &o);
    void openShowBar(PageOpening &o);
    void openPageSteps(PageOpening &o);
    // The open under way, null between opens: what it holds back until it
    // ends (the save buttons' states, the task label) is its own.
    PageOpening *opening = nullptr;
    void showSaveButtons(bool lost);
    // Enables the save buttons, or notes their states while a page opens.
    void enableSaveButtons(bool final, bool incomplete, bool pending);
    // The task label was given the open page's text: an open under way
    // leaves it standing.
    void taskLabelSet();
    void showPatients(int mode, const QString &call);
    void releaseStudyDialogs();

public:
    // ---- the page's state (the save, query, navigation and trigger code
    // shares it) ----
    QPointer<EdcTask> edcTask;
    QPointer<EcTrigger> ecTrigger;
    QPointer<EmailForm> mailWin;
    QPointer<VXsqlite> sqlDB;
    QPointer<MediaManager> mediaManager;
    DataMenu *dataMenu = nullptr;
    RecordTree *tree = nullptr;
    ImgView *imgView = nullptr;
    CrfView *crfViewPtr = nullptr;
    MediaStack *mediaStackPtr = nullptr;
    KeyView *keyViewPtr = nullptr;
    TaskKeyView *taskKeyViewPtr = nullptr;
    DataView *qryView = nullptr;
    DataView *rsnView = nullptr;
    QcForm *qcForm = nullptr;
    ApproveForm *approveForm = nullptr;
    ReviewForm *reviewForm = nullptr;
    ReasonForm *reasonForm = nullptr;
    DdeForm *ddeForm = nullptr;
    DispForm *dispForm = nullptr;
    DispForm *helpDispForm = nullptr;
    EcNeed *ecNeed = nullptr;
    RecordTreeItem *curItem = nullptr;

    QLabel *taskLbl = nullptr;
    // The rooms of the labels that change with every page (LabelPlace): the
    // save level's, whose minimum width follows the user's rights, and the
    // last save's, kept as wide as a stamp of the signed-in user.
    LabelPlace *saveLvlPlace = nullptr;
    // The save row's spacing as the form sets it, and the least it narrows
    // to while a status message needs the room.
    int savedSpacing = 14;
    static constexpr int leastSpacing = 4;
    LabelPlace *formatMesgPlace = nullptr;
    QToolButton *keyViewBtn = nullptr;
    QToolButton *binderBtn = nullptr;
    QToolButton *rsnReturnBtn = nullptr;
    QToolButton *qryReturnBtn = nullptr;
    QToolButton *faxReturnBtn = nullptr;
    QToolButton *listSwitchBtn = nullptr;
    QLineEdit *missingEdit = nullptr;
    QToolButton *missingBtn = nullptr;

    bool openedViewOnly = true;
    bool shownViewOnly = false;
    EDC_Lock lockMode = EDC_LOCK_VIEW;
    int traverse = 0;
    int showChoice = 2;
    EDC_Work workMode = EDC_WORK_VIEW;
    int signLevel = 1;
    int selectMode = 0;
    // Problems of the open page: illegal values, missing required values,
    // unresolved queries, rejected reasons.
    int illegalCount = 0;
    int requiredCount = 0;
    int queryCount = 0;
    int rejectedCount = 0;
    // May save keeping the current level; may save to the target level.
    bool keepLevel = false;
    bool saveToTarget = false;
    bool passwordRequired = false;
    bool signatureEligible = false;
    bool signWhenFinal = true;
    bool signThisSave = false;
    // The page the Fax view holds: patient, visit, plate.
    QList<qint64> faxPageInUse = { -1, -1, -1 };
    // The page to come back to after a tab switch.
    int returnSite = -1;
    qint64 returnPatient = -1;
    int returnVisit = -1;
    int returnPlate = -1;
    int listPlate = 0;
    QString listKeys;
    bool listLeftRecord = false;
    bool returnToList = false;
    bool returnToQuery = false;
    bool returnToRsn = false;
    QList<int> imgSplitterSizes;
    QTimer hideTimer;
    bool binderTaskOnly = false;
    bool keyViewShown = false;
    bool taskKeyViewShown = false;
    bool keyViewEnabled = true;
    int binderState = 0;
    int pref = 0;
    bool highRes = false;
    bool ecMode = false;
    bool runChecks = false;
    // The decisions of the last page open that other commands read.
    bool readOnly = false;
    bool lostRight = false;
    bool mayUnmark = false;
    bool ddeEnabled = false;
    int currentLevel = 0;
    QString drfPath;
    // What the save-level label shows: "Save", "Save [current]" or
    // "Save <letter>[current->save-to]".
    enum SaveLabelKind { LabelPlain = 0, LabelCurrent = 1, LabelLevels = 2 };
    SaveLabelKind labelKind = LabelPlain;
    QString labelLetter;
    int labelCurrent = 0;
    int labelSaveTo = 0;

    // ---- what the main window's tests read while the views it reaches are
    // still being built ----
    // The keys of the last go-to-field request (site, patient, visit, plate,
    // field, problem code, create).
    QList<qint64> lastGoto;
    // A page whose changes the user keeps: the study stays open.
    bool keepChanges = false;
    int currentProbCode = 0;

    // Members added by the save, query, navigation and trigger code go
    // below.

    // ---- queries and reasons ----
    // The page's query dialog in a mode (QcMode) on a field.
    void runQueryDialog(FieldWidget *w, Record *r, int mode);
    // An edit check's query dialog: the local database, the page's slot for
    // its new query, the page's work mode and level.
    void prepareEcQueryForm(QcForm &form);
    // Takes the field's queries and reason out of the record's working copy,
    // announcing the reason's deletion.
    void dropFieldQueriesAndReason(Record *r, int field);
    // The display dialog with one of the page's lists.
    void showPageList(const QString &topic, const QString &html);
    // The field with the entry focus holds a change, unless it is a key.
    void markFocusedFieldChanged();

    // ---- navigation ----
    // A view the user may be shown (the View rows carry the view rights).
    bool isViewGranted(int view) const;
    // The record position of the field that has the entry focus, 0 without
    // one.
    static int focusedFieldNumber();
    // The save button the focus goes to from the page's fields, or none.
    QPushButton *saveFocusTarget() const;
    // Forgets the field the focus leaves, keeping the edit checks' move
    // direction.
    void hideReturnButtons();
    // The binder button's two states: showing only the task records, or all.
    void setBinderButton(bool taskOnly);
    // Shows the query of a problem code in the query pane; when the page
    // view fills the pane for that field only later, the code is shown
    // then.
    void showQueryCode(int field, int code);
    int pendingQueryField = -1;
    int pendingQueryCode = 0;
    // The field last asked for by the tree or another view.
    int selectedField = -1;

private:
    // Full screen switched, asked for or left, and the main window told
    // (DataFormView.cpp).
    void fullScreen(bool toggle, bool enter);
    // The resolution button with this page's icons, drawn once with the
    // page: every switch and every page told of the high resolution uses them.
    const PageFormShared::ResolutionButton &resolutionButton() const { return resolution; }
    PageFormShared::ResolutionButton resolution {};

    // ---- saving and the trigger run ----
private:
    // What a lost save changes on the working copy, kept to put back when
    // the save does not go through.
    struct LostCopy
    {
        LostCopy() = default;
        LostCopy(const LostCopy &) = delete;
        LostCopy &operator=(const LostCopy &) = delete;
        ~LostCopy();
        QPointer<Record> working;
        LOST_record *marker = nullptr;
        QString status;
        bool taken = false;
    };
    // Gives the working copy of a lost page a copy of the page's lost
    // marker; false when the page is not lost or has no working copy.
    bool attachLostMarker(LostCopy &before);
    void restoreLostMarker(LostCopy &before);
    // The page-exit checks and the refusals before a save (a field the
    // checks keep the focus on, a final save with problems, a study being
    // closed); false when the save stops there.
    bool runPageExitChecks(SaveMode mode);
    // Empties the trigger queue (releasing its locks) and drops the need
    // declarations made on exit.
    void dropTriggerWork();
    void applyExitNeeds();
    // Notes when the saved page is no longer the record the List tab opened.
    void checkListRecord();
    void reopenSavedPage(RecordTreeItem *item);

public:
    // The failures of the last trigger run, one line per page (empty when
    // every queued page was handled).
    QStringList triggerProblems;

    // ---- view controls, deleting and lost pages ----
    // The tool buttons' pictures.
    enum ViewIcon {
        IconImage,
        IconNone,
        IconHighRes,
        IconHighResUnavailable,
        IconStandardRes,
        IconBinderView,
        IconKeyView
    };
    static QIcon viewIcon(ViewIcon which);
    // The data-entry frame was shown when the page image went full screen.
    static bool img_fm_visible;
    // Two equal sizes of the image splitter for the preference's split.
    void fillImgSplitterSizes(int preference);
    // The record pane's arrow, size and auto-show rectangle for its state.
    void showAutoState();
    bool mayReturnToFaxView() const;
};
