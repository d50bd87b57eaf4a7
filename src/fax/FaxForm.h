#pragma once

#include "app/menus/ViewPage.h"
#include "dataview/EcPageBridge.h"
#include "dataview/PageFormShared.h"
#include "dataview/RecordTree.h"
#include "editcheck/EcTrigger.h"
#include "entry/EdcWork.h"
#include "media/gui/MediaManager.h"
#include "output/gui/EmailForm.h"
#include "qc/gui/ReplyQuery.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/VXsqlite.h"

#include "ui_FaxForm.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class CrfView;
class DataView;
class DispForm;
class FaxMenu;
class FaxTree;
class FaxTreeItem;
class FaxView;
class FieldWidget;
class MediaStack;
class QC_record;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QcForm;
class RSN_record;
class ReasonForm;
class Record;
class ReviewForm;
class Study;
struct qcedit_data;

// The Faxes tab: the list of new pages (faxed or scanned pages not yet filed
// into records) beside the chosen page drawn over its image with one editor
// per field, the page's query and reason panels, and the save buttons. A
// page is keyed and entered in "Validate" mode at the selection's sign-off
// level, checked, signed and saved by status; then the list moves on to its
// next page and, at its end, to the next set of new pages. One class over
// FaxForm*.cpp: opening (FaxFormOpen), saving and the trigger run
// (FaxFormSave), the edit checks' entry points and dialogs (FaxFormChecks),
// and the media pane, review and focus (FaxFormView).
class FaxForm : public ViewPage, public Ui::FaxForm, public EcFaxPage
{
    Q_OBJECT
public:
    FaxForm(FaxMenu *menu, MediaManager *manager, QWidget *parent = nullptr);
    ~FaxForm() override;

    // ---- what the main window hands over and asks ----
    void setStudy(Study *s, int preference, const QString &faxSettings);
    void setEdcTask(EdcTask *task, EcTrigger *trigger);
    void setSqlDB(VXsqlite *db);
    void setEmailWin(EmailForm *win);
    void setPreference2(int mask);
    bool openFaxPage(qint64 pid, int visit, int plate, int field, int code);
    bool openFaxPage(const QString &imageName, int field, int code);
    void openFaxSelection();
    void switchEcHandle();
    void clearSwitchFlag();
    static bool isSwitchByMenu();
    static bool isSwitchByBtn();
    bool isTaskPerformed() const;
    QString getFaxSettings() const;
    bool workingFax() const override;
    void updateWindowTitle();
    bool selectByDatabaseStatus(const QString &settings, int level, bool doEditChecks);
    bool saveOnExit() override;
    void discardOnExit() override;
    bool saveOnLeave();
    void runLongJob(bool on) override;
    int getCurrentProbCode() const;

    // ---- saving and advancing ----
    QString decodeLevelLabel(int level) const;
    void drawSaveButtonIcon();
    bool verifyPassword(const QString &text);
    void saveAndAdvance(SaveMode mode);
    void runTriggerQueue();
    void setPreference(int mask);
    void changeDataEntryFont();
    bool isFieldMatch();

    // ---- edit-check entry points ----
    bool ecAddQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1, int code2,
        const QString &note, const QString &builtin) override;
    bool ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1, int code2,
        const QString &note, const QString &builtin) override;
    bool ecModifyQuery(
        FieldWidget *field, Record *record, qcedit_data *options, const QString &builtin, bool ask) override;
    bool ecDeleteQuery(FieldWidget *field, int problem, Record *record, const QString &builtin, bool ask) override;
    QString ecAddReason(FieldWidget *field, Record *record, const QString &text, bool ask) override;
    void ecSetSignLevel(int level) override;
    void autoResolveQuery(FieldWidget *field, const QString &text, QC_ResolveMethod method) override;

    // ---- image, resolution and view controls ----
    void setResolution(bool hd);
    bool scrollFaxImage(bool top);
    void moveFocusFrom(QObject *button, bool forward);

    // The pictures of the page's buttons and status line.
    enum FaxIcon {
        IconCircleX, // circle_x_xpm: a refused or unusable page
        IconCircleEm, // circle_em_xpm: help available
        IconImage, // image_xpm: the page has media
        IconNone, // none_xpm: no media
        IconSaveNone, // t_none_xpm: a save button not drawn
        IconHD, // HD18_xpm: high resolution shown
        IconHDUnavailable, // HD18_xpm2: high resolution chosen, not available
        IconSD // SD18_xpm: standard resolution
    };
    static QIcon faxIcon(FaxIcon which);
    static QPixmap faxPixmap(FaxIcon which);

    // ---- process-wide state of the page ----
    static bool switch_by_menu;
    static bool switch_by_btn;
    static bool is_hd300_available;
    static int curr_prefer;
    static int curr_prefer2;
    static bool first_open;
    static bool in_req_next_set;
    static bool init_ec_start_rec;
    static bool is_imgFm_visible;

public slots:
    // ---- page opening and tab switching ----
    void slotFaxSelected(FaxTreeItem *item, bool lockedByOther);
    void slotNeedPassword(bool on);
    void slotSetEcMode(bool on);
    void slotFileExit();
    void slotCloseStudy();
    void slotGotoEdcTab(int view) override;
    void slotSwitchToDataView();

    // ---- saving and advancing ----
    void slotValueChanged(Record *record, int illegal, int unresolved, int required, int rejected, bool changed);
    void slotPageSaveEnabled(bool final, bool incomplete, bool pending);
    void slotSaveLevelMessage(const QString &text);
    void slotSaveFinal();
    void slotSaveIncomplete();
    void slotSavePending();
    void slotSaveChange(int mode);
    void slotPageRevert();
    void slotImageReviewed(bool changed);
    void slotFaxNextSetEnabled(bool on);
    void slotFaxPrevSetEnabled(bool on);
    void slotFaxNextSet();
    void slotFaxPrevSet();

    // ---- queries, reasons and the message panel ----
    void slotAddQuery(FieldWidget *field, Record *record);
    void slotEditQuery(FieldWidget *field, Record *record);
    void slotDeleteQuery(FieldWidget *field, Record *record);
    void slotReplyToQuery(FieldWidget *field, Record *record);
    void slotReplyToQuery();
    void slotExplainValue(FieldWidget *field, Record *record);
    void slotExplainValue();
    void slotDeleteReason(FieldWidget *field, Record *record);
    void slotNewQuery(QC_record *query);
    void slotReasonChanged(RSN_record *reason);
    void slotAddReasonEnabled(bool enabled, bool permitted);
    void slotReplyQueryEnabled(bool enabled, bool permitted);
    void slotMarkMissingEnabled(bool on);
    void slotMissingBtn();
    void slotHelpMessage(const QString &text) override;
    void slotShowZAzura();
    void slotQueryMessage(const QString &text, const QString &reply = QString());
    void slotQueryList(const QStringList &texts, const QList<int> &codes);
    void slotReasonMessage(const QString &text);
    void slotMissingMessage(const QString &text);
    void slotFormatMessage(const QString &text);
    void slotTaskMessage(const QString &text);
    void slotRecordStatusMessage(const QString &text, const QPixmap &icon);
    void slotClearMessages();
    void slotShowProblem();

    // ---- image, resolution, review and view controls ----
    void slotFullScreen();
    void slotEnterFullScreen();
    void slotExitFullScreen();
    void slotSwitchResolution();
    void slotChangeHDIcon(bool available);
    void slotRefreshCRF(const QString &name);
    void slotChangeImageIcon(bool available);
    void slotImgBtn();
    void slotShowReviewNewFax();
    void slotPageReview();
    void slotReviewOnLoaded();
    void slotOpenNewPageOnKeyChange(FaxTreeItem *item, const QString &imageName);
    // The page, changed by another session while its lock was lost, opens
    // as the server holds it; a new page keeps what was typed and has its
    // keys checked again against the page now stored under them.
    void slotReopenPageAsStored();
    void slotImageKeyChanged(const QString &imageName, qint64 pid, int visit, int plate, bool primary);
    void slotImagesDeleted(const QStringList &names);
    void slotPageProperty();
    void slotFieldProperty();
    void slotFocusNextSetButton();
    void slotFocusPrevSetButton();
    void slotFocusOutFirstField();
    void slotFocusOutLastField();

signals:
    void PlateHelp(const QString &help, const QString &description);
    void FieldHelp(const QString &help, const QString &description);
    void ResolutionChanged(bool high);
    void ReloadEc(bool trace);
    void TraceEditCheck();
    void ReloadLut();
    void FocusInFirstField();
    void FocusInLastField();
    void SwitchToDataPlate(const QString &image, int site, qint64 pid, int visit, int plate, int field, int code);
    void PageProperty(qint64 pid, int visit, int plate);
    void FieldProperty(int plate, int field);
    void ExitFullScreen();
    void EnterFullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

public:
    // ---- the page's pieces and state (the opening, saving, check and view
    // code shares them) ----
    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QPointer<EcTrigger> ecTrigger;
    QPointer<EmailForm> emailWin;
    QPointer<VXsqlite> sqlDB;
    QPointer<MediaManager> mediaManager;
    FaxMenu *faxMenu = nullptr;
    QcForm *qcForm = nullptr;
    ReasonForm *reasonForm = nullptr;
    ReviewForm *reviewForm = nullptr;
    DispForm *helpWin = nullptr;
    DispForm *problemWin = nullptr;
    FaxTreeItem *currentItem = nullptr;

    FaxTree *faxTree = nullptr;
    QFrame *faxSetFm = nullptr;
    QToolButton *prevSetBtn = nullptr;
    QToolButton *nextSetBtn = nullptr;
    QToolButton *switchDataViewBtn = nullptr;
    QLabel *taskMesg = nullptr;
    FaxView *faxView = nullptr;
    MediaStack *mediaStack = nullptr;
    CrfView *crfView = nullptr;
    DataView *queryView = nullptr;
    DataView *reasonView = nullptr;
    QLineEdit *missingValue = nullptr;
    QToolButton *missingBtn = nullptr;

    bool viewOnly = false;
    int illegalValues = 0;
    int requiredValues = 0;
    int unresolvedQueries = 0;
    int rejectedReasons = 0;
    bool canWriteLevel = false;
    bool canWriteSaveLevel = false;
    qint64 permPid = -1;
    int permVisit = -1;
    int permPlate = -1;
    QList<int> imgSplitterSizes;
    // The blinded rectangles covered on a secondary image shown by itself;
    // the media pane draws from this list for as long as it shows the image.
    QList<QRect> imageBlinded;
    bool reviewOnLoaded = false;
    bool needPassword = false;
    bool plateReqSignature = false;
    bool plateSigWhenFinal = true;
    bool signThisSave = false;

    // The queued pages of the last trigger run that could not be opened,
    // unmarked or saved, one line each (empty when every page was handled).
    QStringList triggerProblems;

private:
    // The checks' window, reason dialog and site look-up become this page's.
    void pointChecksHere();
    // Full screen switched, asked for or left, and the main window told.
    void fullScreen(bool toggle, bool enter);
    // The resolution button with this page's icons, drawn once with the
    // page: every switch and every page told of the high resolution uses them.
    const PageFormShared::ResolutionButton &resolutionButton() const { return resolution; }
    PageFormShared::ResolutionButton resolution {};
    // The first enabled save button, or null.
    QPushButton *saveFocusTarget() const;
    // The image review dialog of the study (made by setStudy).
    void makeReviewForm();
    // The steps of a save between leaving the field and writing the page:
    // the plate-exit and field-exit checks, a stay request and a refused
    // Final. False when the save stops there (the trigger queue is emptied
    // on the way, except for an edit check's close-study request).
    bool runExitChecks(SaveMode mode);
    // Reopens the saved page from the server (after a save or at the end of
    // the list), giving "Next Set" the focus when the set frame shows (true
    // then).
    bool reopenCurrentPage();
    // Whether the image review follows this save.
    bool reviewAfterSave() const;
    // Empties the trigger queue.
    void clearTriggerQueue();
    // Shows the open page's image with the page's blinded rectangles.
    void showPageImage();
    // Shows the named image of the open page, its blinded rectangles covered
    // exactly when the page's own fields hide them.
    void viewPageImage(const QString &name);
    // The page's fields changed their blinded access: the image follows.
    void slotBlindedAccessChanged(bool shown);
    // What the page image was last shown with.
    bool imageShowsBlinded = false;
    // Closes the open page, then releases and empties the list.
    void releaseAll();

    // Field checks, messages and view controls
    // The sign-off level of the list's selection, at which the page works.
    int faxSignLevel() const;
    // An edit check's query dialog: the local database, the page's slot for
    // its new query, "Validate" at the sign-off level.
    void prepareEcQueryForm(QcForm &form);
    // The open page's image name when it names a received page, else empty.
    QString shownFaxImage() const;
    // Fills imgSplitterSizes with two equal halves of the panes.
    void fillImgSplitterSizes();
};
