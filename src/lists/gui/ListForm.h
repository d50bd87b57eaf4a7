#pragma once

#include "app/menus/ViewPage.h"
#include "dataview/PageSave.h"
#include "entry/FieldData.h"
#include "model/ModRecord.h"
#include "model/PageCopy.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/VXdateTime.h"
#include "output/gui/EmailForm.h"
#include "qc/QcDecode.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <memory>

class BookmarkForm;
class CrfView;
class DataForm;
class DataView;
class DispForm;
class DrfForm;
class EdcRequest;
class EdcTask;
class EmailForm;
class FieldData;
class FieldForm;
class FindField;
class FindMeta;
class ImpDefnView;
class ImpForm;
class LevelSelect;
class ListApprove;
class ListData;
class ListDataMap;
class ListKeyForm;
class ListMenu;
class ListSave;
class ListTaskSet;
class MediaManager;
class MediaStack;
class MOD_record;
class ModData;
class ModDataMap;
class ModFieldForm;
class ModFindField;
class ModTable;
class QC_record;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class Record;
class ReqModData;
class ReviewForm;
class RSN_record;
class SasForm;
class Study;
class ViewData;
class ViewDefine;
class ViewSelect;
class VXtableView;
class VXtreeWidget;

// The List tab: the open study listed a plate at a time (its records, or
// all queries, all reasons, the lost pages, the QC reports) or a module at a
// time, read-only, beside the current row's page image, queries and
// reasons. QC report pages (plate 501) are validated here: saved by status
// at a sign-off level, re-keyed, sent to another study or deleted. Every
// change goes to the server at once; the tab holds nothing unsaved between
// rows. One class over ListForm*.cpp: layout and wiring, plates, modules and
// views, the current record, the image pane, saving, and output.
class ListForm : public ViewPage
{
    Q_OBJECT
public:
    ListForm(ListMenu *menu, MediaManager *manager, QWidget *parent = nullptr);
    ~ListForm() override;

    // Wiring and layout.
    void setDataWin(DataForm *page) { dataWin = page; }
    void setEmailWin(EmailForm *window);
    void initTask();
    void drawSaveButtonIcon();
    void moveFocusFrom(QObject *from, bool forward);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Plates, modules and views.
    void setStudy(Study *study, int preference, EdcTask *task, const QString &drfFolder);
    void buildAllPlateList();
    void buildAllModuleList();
    void buildPlateList(bool taskOnly);
    void clearScreen();
    bool cancelView(ListData *list);
    bool cancelView(ModData *data);

    // The current record.
    QString decodeLevelLabel(int level) const;
    void updateQcDecode();
    void refreshCurrentRecord(long long id, int visit, int plate, int field, int code);
    void refreshCurrentModRecord(long long id, int visit, int plate, int field, int code);
    void updateWindowTitle(const QString &suffix);

    // Image pane and pane control.
    void setPreference(int word);
    void setResolution(bool high);
    bool scrollFaxImage(bool top);
    void windowSplit(bool force);
    int getBinderState() const;
    void setBinderState(int state);

    // Saving and page operations.
    bool saveRecord(int mode);
    bool saveOnLeave() { return true; }
    bool saveOnExit() override { return true; }
    void discardOnExit() override { }
    void approveOrReview(bool approve);

    // Output and views.
    void getViewList();
    bool openBookmark(const QString &pdfName);
    bool doPrint(bool pdf, const QString &pdfName);

    // What tests and the main window read.
    VXtableView *recordTable() const { return dataTable; }
    BookmarkForm *bookmarkDialog() const { return bookmarkForm; }
    ModTable *moduleTable() const { return modTable; }
    ReviewForm *imageReview() const { return reviewForm; }
    VXtreeWidget *plateTree() const { return pltTree; }
    VXtreeWidget *moduleTree() const { return modTree; }
    ModFindField *moduleSearch() const { return modFind; }
    FindField *fieldSearch() const { return findField; }
    FindMeta *querySearch() const { return findQc; }
    ListKeyForm *keyDialog() const { return keyForm; }
    // The page as the list read it under its lock, which a write of it
    // names (none where the list holds no lock of its keys).
    PageCopy openedCopy(const Record *page) const;
    LevelSelect *levelDialog() const { return levelForm; }
    ListApprove *approveDialog() const { return listApprove; }
    ViewSelect *viewChooser() const { return viewSelect; }
    FieldForm *fieldChooser() const { return fieldForm; }
    DataView *queryPane() const { return qcView; }
    DataView *reasonPane() const { return rsnView; }
    QLineEdit *missingLine() const { return missingVal; }
    QLabel *taskLabel() const { return taskLbl; }
    EdcRequest *recordRequester() const { return edcRequest; }
    ListDataMap *listDataMap() const { return listMap; }
    bool isModuleMode() const { return moduleMode; }
    int workMode() const { return work_mode; }
    int saveLevel() const { return save_level; }
    bool isBigScreen() const;
    QString currentViewName() const;
    QTreeWidgetItem *currentPlateItem() const;
    QTreeWidgetItem *currentModuleItem() const;
    Record *currentRecord() const { return currRecord; }
    // The tree entries of a plate and of a module, or null.
    QTreeWidgetItem *plateItem(int plate) const { return findPlateItem(plate); }
    QTreeWidgetItem *moduleItem(int id) const;

    // The Designer form's widgets.
    QGridLayout *gridLayout;
    QSplitter *mainSplitter;
    QSplitter *recQryRsnSplitter;
    QFrame *taskFm;
    QFrame *recFm;
    QFrame *queryFm;
    QFrame *reasonFm;
    QSplitter *imgSplitter;
    QFrame *imgFm;
    QFrame *crfFm;
    QFrame *btnFm;
    QLabel *saveLvl;
    QPushButton *finalBtn;
    QPushButton *incompleteBtn;
    QPushButton *pendingBtn;
    QLabel *statusIcon;
    QLabel *statusMesg;
    QToolButton *rvwBtn;
    QToolButton *hdBtn;
    QToolButton *imgBtn;
    QLabel *formatMesg;
    QLabel *helpIcon;
    QLineEdit *helpMesg;
    QToolButton *ctlBtn;

    // What the main window reads back: the study's task set, the preference
    // word last handed in, the resolution shown and the retrieval-file folder.
    QPointer<EdcTask> edcTask;
    int pref = 0;
    bool highRes = false;
    QString drfPath;

    // The screen test of the pane control: small screens get it.
    static bool isBigScreenSize(const QSize &size);

public slots:
    // Plates, modules and views.
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotAboutToChangeModule(QTreeWidgetItem *item);
    void slotTogglePlate();
    void slotToggleModule();
    void slotAllSelection();
    void slotDataSelection();
    void slotTaskChanged();
    void slotReloadPlate();
    void slotReloadModule();
    void slotReloadImportPlate(int plate, bool taskCreated);
    void slotSwitchToListPage(
        qint64 id, int visit, int plate, int field, int code, bool refreshRecord, bool askRefresh);
    void slotSwitchToListModule(
        qint64 id, int visit, int plate, int field, int code, bool refreshRecord, bool askRefresh);
    void slotFilterByView(const QString &text);
    void slotFilterModuleByView(ViewData *view);
    void slotCancelView();
    void slotViewCancelled();

    // The current record and the messages.
    void slotRecordSelected(Record *record);
    void slotRecordSelected(QC_record *record);
    void slotRecordSelected(RSN_record *record);
    void slotModRecordSelected(MOD_record *record);
    void slotUpdateTaskMessage(Record *record);
    void slotUpdateTaskMessage(QC_record *record);
    void slotUpdateTaskMessage(RSN_record *record);
    void slotUpdateTaskMessage(MOD_record *record);
    void slotFieldSelected(FieldData *data);
    void slotModFieldSelected(int row, int column);
    void slotTaskMessage(const QString &text);
    void slotFormatMessage(const QString &text);
    void slotReasonMessage(const QString &text);
    void slotQueryMessage(const QString &text, const QString &detail);
    void slotQueryMessage(const QString &text);
    void slotQueryList(const QStringList &messages, const QList<int> &problems);
    void slotMissingMessage(const QString &text);
    void slotHelpMessage(const QString &text);
    void slotRecordStatusMessage(const QString &text, const QPixmap &picture);
    void slotClearMessages();
    void slotShowAllRecord();
    void slotShowSelectedRecord();
    void slotResetMenuShowRecord();
    void slotClearEdcTask();
    void slotApplyFilter();
    void slotTaskCreated(bool show);
    void slotFieldSelection();
    void slotSearchValue();
    void slotSearchModValue();
    void slotChangeLevel();
    void slotGotoEdcTab(int tab) override;
    void slotCloseStudy();
    void slotFileExit();

    // Image pane and pane control.
    void slotImgBtn();
    void slotChangeImageIcon(bool available);
    void slotChangeHDIcon(bool available);
    void slotSwitchResolution();
    void slotHideCrfWindow();
    void slotFullScreen();
    void slotEnterFullScreen();
    void slotExitFullScreen();
    void slotAutoShow();
    void slotScrollToField();

    // Saving and page operations.
    void slotSaveFinal();
    void slotSaveIncomplete();
    void slotSavePending();
    void slotSaveChange(int mode);
    void slotPageSaveEnabled(bool final, bool incomplete, bool pending);
    void slotPageReview();
    void slotPageFixKey();
    void slotPageDelete();
    void slotPageContext();
    void slotPageHistory();
    void slotApprove();
    void slotReview();
    void slotImageReviewed(bool refresh);
    void slotSwitchToDataView();
    void slotMissingBtn() { }

    // Output and views.
    void slotSas();
    void slotImport();
    void slotSave();
    void slotSaveDRF();
    void slotSavePDF();
    void slotPrint();
    void slotEmail();
    void slotOpenBookmark();
    void slotCreateBookmark();
    void slotSelectView();
    void slotDefineView();
    void slotExportView();
    void slotImportView();

signals:
    void PlateHelp(const QString &help, const QString &description);
    void FieldHelp(const QString &help, const QString &description);
    void ResolutionChanged(bool high);
    void SwitchToDataPlate(int site, qint64 id, int visit, int plate, int field, int code);
    void DrfPathChanged(const QString &folder);
    void CreatePatientPackage();
    void OdmExport();
    void ExitFullScreen();
    void EnterFullScreen();

protected:
    bool event(QEvent *event) override;

private:
    void setupForm();
    void buildPanes();
    void connectMenus();
    void disableListMenus();
    void setOutputMenus(int plate, bool rows);
    ListData *currentList() const;
    int currentPlateNumber() const;
    int currentModuleNumber() const;
    QTreeWidgetItem *findPlateItem(int plate) const;
    QTreeWidgetItem *findOrMakePlateItem(int plate);
    void closeSearches();
    void showPageImage(const QString &image, int plate);
    void showRecordMedia(Record *record);
    void warnInvalidViewFields(const QString &fields);
    void viewFiltered(bool filtered, const QString &name);
    void clearSearchExpressions();
    void clearCurrent();
    QString hotStatusText() const;
    QString lostMessage(Record *record, ListData *list) const;
    QString reasonText(RSN_record *reason) const;
    template <class Note> void noteSelected(Note *record);
    bool leaveCurrentList(QTreeWidgetItem *item);
    void focusListItem(VXtreeWidget *tree, QTreeWidgetItem *&node, QTreeWidgetItem *item);
    void clearForNewList();
    void offerNoListOutputs(bool reload);
    bool offerListRefresh(void (ListForm::*reload)());
    void showViewOrTaskAgain();
    template <class Table>
    void showRowMessage(Table *table, const QString &stamp, VXdateTime::DT_Type stampType, const QString &gone,
        long long id, unsigned visit, unsigned plate, const QString &filteredText, const QString &taskText);
    void clearRowMessage();
    template <class Note>
    void showNoteMessage(const Note *note, int deleted, VXdateTime::DT_Type stampType, const QString &goneText,
        const QString &filteredText, const QString &taskText);
    template <class Table, class Data>
    bool cancelViewIn(Table *table, Data *data);
    void showLoadedRows(int rows, int plate);
    QString taskPosition(long long id, unsigned visit, unsigned plate, int row, int rows, bool filtered,
        const QString &filteredText, const QString &taskText) const;
    QRect hotArea() const;
    void clearKeyChangeState();
    void normaliseKeys(Record *copy, int plate) const;
    QString dataLine(Record *copy) const;
    void beginPageSave();
    // Whether the current row's page may be moved to another study now:
    // false, with why shown, where a lock covering it was lost and the page
    // read anew is not the one the row was read as, or cannot be told.
    bool mayMovePage(ListData *list);

    QPointer<EmailForm> emailWin;
    ListMenu *listMenu;
    VXtableView *dataTable;
    CrfView *crfView = nullptr;
    VXtreeWidget *pltTree;
    ListDataMap *listMap = nullptr;
    std::unique_ptr<ListTaskSet> listTask;
    ListKeyForm *keyForm = nullptr;
    LevelSelect *levelForm = nullptr;
    EdcRequest *edcRequest = nullptr;
    DataView *qcView = nullptr;
    DataView *rsnView = nullptr;
    DataForm *dataWin = nullptr;
    ReviewForm *reviewForm = nullptr;
    FieldForm *fieldForm = nullptr;
    FindField *findField = nullptr;
    FindMeta *findRsn = nullptr;
    FindMeta *findQc = nullptr;
    SasForm *sasForm = nullptr;
    ImpForm *impForm = nullptr;
    ListApprove *listApprove = nullptr;
    ViewDefine *viewDefine = nullptr;
    ViewSelect *viewSelect = nullptr;
    ImpDefnView *impDefnView = nullptr;
    DispForm *dispForm = nullptr;
    BookmarkForm *bookmarkForm = nullptr;
    QPointer<MediaManager> mediaManager;
    MediaStack *mediaStack = nullptr;
    QLineEdit *missingVal = nullptr;
    QToolButton *missingBtn = nullptr;
    QToolButton *dataViewBtn = nullptr;
    QLabel *taskLbl = nullptr;
    Record *currRecord = nullptr;
    QC_record *currQc = nullptr;
    RSN_record *currRsn = nullptr;
    MOD_record *currMod = nullptr;
    FieldData *currField = nullptr;
    bool printAllowed = false;
    bool pdfAllowed = false;
    bool bookmarkFlag = false;
    int work_mode = 0;
    int save_level = 1;
    QTimer hideTimer;
    QTimer scrollTimer;
    int illegalCount = 0;
    int requiredCount = 0;
    int rejectedCount = 0;
    int unresolvedCount = 0;

    // The keys and options of a key change or a save in progress.
    int newSite = 0;
    long long newPid = 0;
    int newVisit = 0;
    int newPlate = 0;
    long long oldPid = 0;
    int oldVisit = 0;
    int oldPlate = 0;
    QString changeMesg;
    bool keyChangePending = false;
    bool keyExists = false;
    bool keepExistingRecord = false;
    bool routeToStudy = false;
    bool openNewPage = false;
    bool pageCompatible = true;
    // The save of the current row's page, from the step that starts it to
    // its end: a stop puts the row back as it was.
    PageSave pageSave;

    QList<int> imgSplitSizes;
    // The blinded rectangles covered on the page image shown; the media pane
    // draws from this list for as long as it shows the image.
    QList<QRect> imageBlinded;
    ListSave *listSave = nullptr;
    DrfForm *drfForm = nullptr;
    bool rptModifyRight = false;
    bool rptDeleteRight = false;
    bool viewListFlag = false;
    QToolButton *pToggle = nullptr;
    QToolButton *mToggle = nullptr;
    QStackedWidget *pmStack = nullptr;
    QStackedWidget *tbStack = nullptr;
    VXtreeWidget *modTree = nullptr;
    ModTable *modTable = nullptr;
    ModFieldForm *modFieldForm = nullptr;
    ModFindField *modFind = nullptr;
    ReqModData *modRequest = nullptr;
    ModDataMap *modMap = nullptr;
    bool moduleMode = false;
    QcDecode qcDecode;
};
