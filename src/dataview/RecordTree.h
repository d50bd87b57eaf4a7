#pragma once

#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"

#include "app/menus/DataMenu.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EdcLock.h"
#include "entry/EdcWork.h"
#include "net/LockHandle.h"
#include "net/RequestPath.h"
#include "widgets/VXtreeWidget.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class AllSelect;
class AskForm;
class BatchForm;
class BatchSign;
class BookmarkForm;
class DataMenu;
class EdcUserPerm;
class DataSelect;
class DispForm;
class DocForm;
class DrfForm;
class DrfSelect;
class EcNeed;
class EdcTask;
class EmailForm;
class ImgView;
class ImpDefnTask;
class MediaForm;
class QTextStream;
class Record;
class Study;
class TaskDefine;
class TaskSelect;
class VXeventLoop;
class VisitForm;
struct NeedData;

// The node status kept in a tree item's "Used" column.
enum NodeStatus {
    NodeNone = 0,
    NodeMissing = 1,
    NodeFinal = 2,
    NodeIncomplete = 3,
    NodePending = 4,
    NodeLost = 5,
};

// The result of a lock step of the tree.
enum LockState {
    LOCK_STATE_NONE = 0,
    LOCK_STATE_REFUSED = 1,
    LOCK_STATE_VIEW_ONLY = 2,
    LOCK_STATE_OK = 4,
};

// What a walk visits: every visible item (0), or the task set's (any other).
enum TravSpec {
    TRAV_ALL = 0,
    TRAV_TASK = 2,
    TRAV_INCOMPLETE = 3,
};

// The mode of a page save.
enum SaveMode {
    SAVE_CANCEL = 0,
    SAVE_FINAL = 1,
    SAVE_INCOMPLETE = 2,
    SAVE_PENDING = 3,
    SAVE_DISCARD = 4,
    SAVE_LOST = 5,
    SAVE_UNLOST = 6,
    SAVE_DELETE = 7,
};

// The record tree of the Data view: sites, their patients, each patient's
// visits (assessments) and each visit's pages (plates). It fills itself from
// the server as nodes open, takes and releases record locks at the study's
// lock level, fetches the picked page's record and hands the item to the
// data page, and walks every page or the task set's pages. The class is
// spread over RecordTree*.cpp by topic (building, locks and the page record,
// labels, icons, traversal, page changes, menus, printing, history, batch
// work, updates). A lock the tree still holds goes back when it is
// destroyed.
class RecordTree : public VXtreeWidget
{
    Q_OBJECT
public:
    enum IconType { ICON_STATUS = 0, ICON_LOCKED_BY_OTHER = 1, ICON_LOCKED = 2 };

    enum Column { COL_LABEL = 0, COL_TASK = 1, COL_DONE = 2, COL_ID = 3, COL_INDEX = 4, COL_USED = 5, COL_FLAG = 6 };

    explicit RecordTree(QWidget *parent = nullptr);
    ~RecordTree() override;

    // Binding.
    int setStudy(Study *study, EdcTask *task, const QString &folder);
    Study *getStudy() const { return study.data(); }
    EdcTask *getTask() const { return task.data(); }
    void setDataMenu(DataMenu *menu);
    void setEmailWin(EmailForm *w);
    void initTask();
    void setImageView(ImgView *view) { imageView = view; }
    void setLockMode(EDC_Lock mode) { lockMode = mode; }
    EDC_Lock getLockMode() const { return lockMode; }
    void setPreference(int preference);
    int getPreference() const { return preference; }
    void setValueChanged(bool on) { valueChanged = on; }
    bool isValueChanged() const { return valueChanged; }
    // The level of documents attached to the open page, as the Data page
    // decided it when the page opened.
    void setAttachLevel(int level) { attachLevel = level; }
    int getAttachLevel() const { return attachLevel; }
    void updateProblemCount(bool a, bool b, bool c, int p1, int p2, int p3, int p4);
    void setKeyViewMode(bool on) { keyViewMode = on; }
    void buildKeyView() { emit KeyListChanged(!keyViewMode); }
    void updateKeyView()
    {
        if (keyViewMode)
            emit KeyListValueChanged();
    }

    // Keys and look-ups.
    static int siteKey(const QTreeWidgetItem *item);
    static qint64 patientKey(const QTreeWidgetItem *item);
    static int numberKey(const QTreeWidgetItem *item);
    static int columnNumber(const QTreeWidgetItem *item, int column);
    static void setColumnNumber(QTreeWidgetItem *item, int column, int value);
    RecordTreeItem *findSite(int site) const;
    RecordTreeItem *findPatient(RecordTreeItem *site, qint64 id) const;
    bool isNewPatient(RecordTreeItem *site, qint64 id) const;
    RecordTreeItem *findVisit(RecordTreeItem *patient, int visit) const;
    RecordTreeItem *findPlate(RecordTreeItem *visit, int plate) const;
    RecordTreeItem *findPlate(int site, qint64 id, int visit, int plate) const;
    int workingSite() const;
    qint64 workingPatient() const;
    RecordTreeItem *workingPlate() const { return plateItem; }
    RecordTreeItem *workingSiteItem() const { return siteItem; }
    RecordTreeItem *workingPatientItem() const { return patientItem; }
    static int getNodeStatus(const QTreeWidgetItem *item);
    static void setNodeStatus(QTreeWidgetItem *item, NodeStatus status);
    // Whether Import Patient CRFs may run in the work mode.
    static bool patientImportAllowed(const EdcUserPerm *perm, int workMode);

    // Population.
    int buildSiteTree();
    RecordTreeItem *newSiteItemNP(int site, const QString &name);
    RecordTreeItem *newSiteItem(int site, const QString &name);
    RecordTreeItem *newPatientItem(RecordTreeItem *site, qint64 id);
    RecordTreeItem *newPatientItem(int site, qint64 id);
    void newPlateItemsForPatient(RecordTreeItem *patient);
    RecordTreeItem *newVisitItem(RecordTreeItem *patient, int visit, int index);
    RecordTreeItem *newVisitItem(int site, qint64 id, int visit);
    RecordTreeItem *newVisitItemForPatient(RecordTreeItem *patient, int visit, bool needed, int index);
    RecordTreeItem *newPlateItem(RecordTreeItem *visit, int plate, int status, int level);
    RecordTreeItem *newPlateItem(RecordTreeItem *patient, int visit, int plate, int status, int level);
    RecordTreeItem *newPlateItem(int site, qint64 id, int visit, int plate, int status, int level);
    void newOrderPlateItems(RecordTreeItem *visit, bool pin);
    void indexPlateForPatient(RecordTreeItem *patient);
    Record *newRecord(qint64 id, int plate, int visit, int status, int level) const;
    bool requestIDsForCenter(RecordTreeItem *site);
    void buildIDsForCenter(QTextStream &stream, RecordTreeItem *site);
    bool requestKeysForPatient(RecordTreeItem *patient);
    void buildKeysForPatient(QTextStream &stream, RecordTreeItem *patient);
    void showPatients(RecordTreeItem *site);
    void deleteIDsForCenter(RecordTreeItem *site);
    void deleteKeysForPatient(RecordTreeItem *patient);
    void showVisits(RecordTreeItem *patient);
    void showPlates(RecordTreeItem *visit);
    bool openAllVisits(QTreeWidgetItem *patient, TravSpec spec);
    void openTriggerVisit(QTreeWidgetItem *visit);
    const QList<qint64> &startedPatients() const { return newPatientIds; }

    // The open page's record. meanwhile, where given, is called once the
    // request has gone to the server, while the server finds the record; it
    // is not called where the request never went.
    bool requestRecord(RecordTreeItem *plate, const std::function<void()> &meanwhile = {});
    bool reload(RecordTreeItem *plate) { return requestRecord(plate); }
    bool isRecordNeedReload(RecordTreeItem *) const { return true; }
    void buildRecord(QTextStream &reply, RecordTreeItem *plate);
    // A page reply read into the page's item (stamped as sent at readAt):
    // a record line of another page leaves the page as the tree held it
    // before, unread, and opening it shows no page to save.
    void readRecordReply(QTextStream &reply, RecordTreeItem *plate, quint64 readAt);
    // The page as a listing gives it: a record of its keys alone with that
    // status and level (not stored: no page), whether it opens (fits), and
    // its icons and label made anew.
    void showPageAsListed(RecordTreeItem *plate, int status, int level, bool stored, bool fits);
    RecordTreeItem *getPlateItem(int site, Record *record) const;
    void clear();
    void clearScreen();
    bool openDataField(QTreeWidgetItem *plate, int field);

    // Labels.
    QString siteLabel(int site, int mode) const;
    void updateSiteLabels(int mode);
    void updateVisitPlateLabels(int visitMode, int pageMode);
    void updatePlateLabel(RecordTreeItem *plate);
    void updateWindowTitle();

    // Locks.
    bool lockPlate(RecordTreeItem *plate, QString &owner);
    bool lockVisit(RecordTreeItem *visit, QString &owner);
    bool lockPatient(RecordTreeItem *patient, QString &owner);
    LockState __lockPlate(QTreeWidgetItem *plate);
    LockState __lockVisit(QTreeWidgetItem *visit);
    LockState __lockPatient(QTreeWidgetItem *patient);
    // The tree lets go of the lock of its node: at once, whatever the
    // server holds (a lock lost is not the server's to hear of).
    void __unlockPlate();
    void __unlockVisit();
    void __unlockPatient();
    void unlock();
    bool inRequest() const { return !pendingRequests.isEmpty(); }
    // The tree holds the lock of the node it works under, through its
    // handle: from the grant until it lets go, lost or not.
    bool isLockHeld() const { return treeLock.isLive(); }
    // The server holds that lock for the session now (not lost).
    bool lockHeldOnServer() const { return treeLock.isHeld(); }
    // Before a save: a lock the open page is worked under that the session
    // lost (not taken back when the connection was set up again) is taken
    // again. False while the server refuses it, with its words in refusal:
    // nothing may be saved under a lock another session holds. The page,
    // left open through the loss, is then one to read anew before it is
    // saved (RecordTreeItem::readAnew).
    bool retakeLock(QString &refusal);
    // Before the open page is written (a save, a key change, a document
    // made its image): its lock, when the session lost it, is taken again
    // (retakeLock), and the page, read while the lock was not held or left
    // open through the loss, read anew and compared with the copy it was
    // opened from (PageAnew). The one rule every writer of the Data page
    // asks. Not MayWrite, with why in the user's words (rich text), while
    // the lock is refused, or the page changed or cannot be compared.
    enum WriteCheck { MayWrite, LockRefused, ReadAnew };
    WriteCheck checkLostLock(RecordTreeItem *page, QString &why);
    bool isViewOnly() const { return viewOnly; }
    RecordTreeItem *lockedPlateItem() const { return lockedPlate; }
    RecordTreeItem *lockedNodeItem() const { return lockedNode; }

    // Icons.
    void updatePlateIcon(QTreeWidgetItem *plate, IconType type);
    void updateVisitIcon(QTreeWidgetItem *visit, IconType type);
    void updatePatientIcon(QTreeWidgetItem *patient, IconType type);
    void updateSiteTaskCount(QTreeWidgetItem *site);
    void updateItemColor(RecordTreeItem *plate, bool, bool);
    void showTaskCount(QTreeWidgetItem *patient);
    QIcon getSaveIcon(RecordTreeItem *plate, SaveMode mode) const;
    QIcon getPageIcon(int site, qint64 pid, int visit, int plate) const;
    QString getPageLevel(int site, qint64 pid, int visit, int plate) const;
    // The status image's name for a kind ('r', 'o', 'u'), a state letter and
    // the task variant (0 plain, 1 task not done, 2 task done).
    static QString statusIconName(char kind, char state, int variant);
    static QString patientIconName(char state, int variant);
    static char stateLetter(int status);
    // Combines the children's statuses into their parent's.
    static int combineStatus(const QList<int> &statuses);
    static QIcon treeIcon(const QString &name);
    static QString iconNameOf(const QTreeWidgetItem *item)
    {
        return item ? item->data(COL_LABEL, Qt::UserRole + 1).toString() : QString();
    }

    // Traversal primitives.
    RecordTreeItem *getFirstPlate(QTreeWidgetItem *visit, TravSpec spec) const;
    RecordTreeItem *getLastPlate(QTreeWidgetItem *visit, TravSpec spec) const;
    RecordTreeItem *getNextPlate(QTreeWidgetItem *plate, TravSpec spec) const;
    RecordTreeItem *getPrevPlate(QTreeWidgetItem *plate, TravSpec spec) const;
    RecordTreeItem *getFirstVisit(QTreeWidgetItem *patient, TravSpec spec) const;
    RecordTreeItem *getLastVisit(QTreeWidgetItem *patient, TravSpec spec) const;
    RecordTreeItem *getNextVisit(QTreeWidgetItem *visit, TravSpec spec) const;
    RecordTreeItem *getPrevVisit(QTreeWidgetItem *visit, TravSpec spec) const;
    bool isFirstVisit(QTreeWidgetItem *visit, TravSpec spec) const;
    bool isLastVisit(QTreeWidgetItem *visit, TravSpec spec) const;
    RecordTreeItem *getFirstPatient(TravSpec spec) const;
    RecordTreeItem *getLastPatient(TravSpec spec) const;
    RecordTreeItem *getNextPatient(QTreeWidgetItem *patient, TravSpec spec) const;
    RecordTreeItem *getPrevPatient(QTreeWidgetItem *patient, TravSpec spec) const;
    bool isFirstPatient(QTreeWidgetItem *patient, TravSpec spec) const;
    bool isLastPatient(QTreeWidgetItem *patient, TravSpec spec) const;
    int getFirstTaskSite() const;
    int getLastTaskSite() const;
    int getNextTaskSite(QTreeWidgetItem *site) const;
    int getPrevTaskSite(QTreeWidgetItem *site) const;
    bool isTaskPlate(const QTreeWidgetItem *item) const;
    bool isTaskVisit(const QTreeWidgetItem *item) const;
    bool isTaskPatient(const QTreeWidgetItem *item) const;
    bool isTaskSite(const QTreeWidgetItem *item) const;
    bool isPlateTaskDone(const QTreeWidgetItem *item) const;
    bool isVisitTaskDone(const QTreeWidgetItem *item) const;
    bool isPatientTaskDone(const QTreeWidgetItem *item) const;
    bool isSiteTaskDone(const QTreeWidgetItem *item) const;
    void markTaskPlate(QTreeWidgetItem *plate, bool mark);
    void markTaskDone(QTreeWidgetItem *plate);
    // The one step of the tree's done marks: the page's "Done" column and
    // the done counts of its visit, patient and site.
    void countTaskDone(QTreeWidgetItem *plate, bool done);
    bool checkRetainPosition(QTreeWidgetItem *plate);
    void gotoFirstQcField(int which, int &problem);
    void gotoFirstRsnField(int status);

    // Walking pages.
    bool nextPlate(TravSpec spec);
    bool prevPlate(TravSpec spec);
    RecordTreeItem *getNextPlate(TravSpec spec);
    RecordTreeItem *getPrevPlate(TravSpec spec);
    RecordTreeItem *getFirstPlate(TravSpec spec);
    RecordTreeItem *getLastPlate(TravSpec spec);
    bool isFirstPlate(QTreeWidgetItem *plate, TravSpec spec);
    bool isLastPlate(QTreeWidgetItem *plate, TravSpec spec);
    RecordTreeItem *openFirstPlate(QTreeWidgetItem *patient, TravSpec spec);
    RecordTreeItem *openLastPlate(QTreeWidgetItem *patient, TravSpec spec);
    bool gotoNextIncompletePlate();
    bool gotoNextIncompleteVisit();
    bool gotoNextIncompletePatient();
    bool openFirstTaskRecord(bool force);
    bool openSite(int site) { return openDataSite(site) != nullptr; }
    RecordTreeItem *openDataSite(int site);
    RecordTreeItem *openDataPatient(QTreeWidgetItem *patient);
    RecordTreeItem *openDataPatient(RecordTreeItem *site, qint64 id);
    RecordTreeItem *openDataPatient(int site, qint64 id);
    RecordTreeItem *openDataVisit(QTreeWidgetItem *visit);
    RecordTreeItem *openDataVisit(QTreeWidgetItem *patient, int visit);
    RecordTreeItem *openDataVisit(int site, qint64 id, int visit);
    RecordTreeItem *openDataPlate(QTreeWidgetItem *plate);
    RecordTreeItem *openDataPlate(QTreeWidgetItem *visit, int plate);
    RecordTreeItem *openDataPlate(int site, qint64 id, int visit, int plate);
    bool openDataField(int site, qint64 id, int visit, int plate, int field);
    bool gotoPatient(int site, qint64 id) { return openDataPatient(site, id) != nullptr; }
    bool gotoVisit(int site, qint64 id, int visit) { return openDataVisit(site, id, visit) != nullptr; }
    bool gotoPlate(int site, qint64 id, int visit, int plate) { return openDataPlate(site, id, visit, plate); }
    bool gotoQuery(int site, qint64 id);
    bool gotoField(int site, qint64 id, int visit, int plate, int field, bool create);
    bool openTaskSite(int site);

    // Needs of the edit checks.
    void ecHidePlate(RecordTreeItem *plate);
    void ecTrimPlate(RecordTreeItem *plate);
    void ecHideVisit(RecordTreeItem *visit);
    void ecTrimVisit(RecordTreeItem *visit);
    void applyEcNeed(QTreeWidgetItem *patient);
    int checkEcNeed(int visit, int plate, bool &required, bool &optional, bool &hide, bool &trim) const;
    bool isReqPlate(int visit, int plate) const;
    void createEcNeedItems(RecordTreeItem *patient, QList<NeedData *> *needs);
    EcNeed *getEcNeed() const { return ecNeed; }
    void setEcNeed(EcNeed *need) { ecNeed = need; }

    // Printing and saving as PDF: the pages around the open node, the task
    // set or blank CRF books.
    bool doPrint(bool saveToPdf, const QString &pdfName);
    bool doPrintBlankCrfs(bool saveToPdf, const QString &pdfName);
    // The number of blank pages printed; 0 when none met the ranges (the
    // caller asks again), -1 without a study or when the user stopped.
    int printBlankCrfs(const QString &pdfName, const QString &ids, const QString &visits, const QString &pages,
        bool printVisitNumbers, bool optionalVisits, bool optionalPlates);

    // Page history and page context.
    bool requestHistory(RecordTreeItem *item, int field);
    void buildHistory(QTextStream &reply, RecordTreeItem *item);
    bool requestPageContext(RecordTreeItem *item);
    void buildPageContext(QTextStream &reply, RecordTreeItem *item);
    QString getContextText() const { return contextText; }
    // The last history request named a field (true) or the whole page.
    static inline bool req_field_hist = false;

    // Menus and files.
    void setEnableMenu();
    bool openBookmark(const QString &fileName);
    void showDRFmesg();
    bool isPrintEnabled() const { return printEnabled; }
    bool isBookmarkEnabled() const { return bookmarkEnabled; }
    QString getDrfFolder() const { return drfFolder; }
    void setDrfFolder(const QString &folder) { drfFolder = folder; }

    // Page changes.
    bool isSaveChange(QTreeWidgetItem *plate);
    bool saveChange();
    bool closeSite();
    bool closeSite(int site);
    bool showPatientBinder(bool on);
    bool lastStepSucceeded() const { return stepOk; }

    // Updates.
    int updateItemOnSave(RecordTreeItem *plate);
    bool updateKeys(RecordTreeItem *plate, int site, qint64 id, int visit, int plate2, bool keepClosed);
    bool openNewPageOnKeyChange(int site, qint64 id, int visit, int plate);
    RecordTreeItem *openTriggerPlate(qint64 id, int visit, int plate);
    bool checkMissPlate(RecordTreeItem *visit);
    // A task page is done in the tree while its record is final. Every road
    // that changes a page's record ends here: updateItemOnSave (saves, the
    // approve panel, lost marks, deletes, trigger pages), key changes and
    // documents attached or imported.
    void updateTaskItem(RecordTreeItem *plate);

    // Selections and show modes.
    bool showPatient(EDC_DataShowMenu mode);
    EDC_DataShowMenu getShowMode() const { return showMode; }
    bool isTaskView() const { return taskView; }
    void autoSelectAll(EDC_Work work);
    void showVisitItem(RecordTreeItem *visit, bool showNext, bool reindex);
    void showVisitItems(RecordTreeItem *patient, int visit);

    // The dialogs the tree owns.
    AllSelect *allSelect() const { return allSelectDlg; }
    TaskSelect *taskSelect() const { return taskSelectDlg; }
    TaskDefine *taskDefine() const { return taskDefineDlg; }
    DataSelect *dataSelect() const { return dataSelectDlg; }
    DrfSelect *drfSelect() const { return drfSelectDlg; }
    BookmarkForm *bookmarkForm() const { return bookmarkDlg; }
    DispForm *bookmarkResult() const { return bookmarkResultDialog; }
    DispForm *displayForm() const { return dispDlg; }
    AskForm *askForm() const { return askDlg; }
    VisitForm *visitForm() const { return visitDlg; }
    DrfForm *drfForm() const { return drfDlg; }
    DocForm *docForm() const { return docDlg; }
    VXeventLoop *getWaitLoop() const { return waitLoop; }

    // Text shown as the owner of a lock held by someone else.
    static QString otherOwnerText();
    // The lock handed to the batch dialogs: the id of the patient whose lock
    // the tree holds in patient-lock mode, all bits set otherwise.
    quint64 batchTreeLock() const;
    BatchForm *batchForm() const { return batchDlg; }
    BatchSign *batchSignForm() const { return batchSignDlg; }

    // Shared by all trees of the process: the label modes now shown, the
    // arrow-key mark of a retained position, batch availability, the binder
    // button and the size of the lost-visit summary.
    static inline int sitePrefer = 0;
    static inline int visitPrefer = 0;
    static inline int platePrefer = 0;
    static inline bool checkRetainPos = false;
    static inline bool isBatchAvail = false;
    static inline bool isBinderBtnOn = false;
    static inline QSize dSize = QSize(300, 400);

public slots:
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotAboutToExpand(QTreeWidgetItem *item);
    void slotAboutToCollapse(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);
    void slotOpenAllVisit();
    bool slotCloseAllVisit();
    void slotTaskChanged();
    void slotContextMenuRequested();
    void slotRequestError(const QString &text);
    void slotOpenBookmark() { openBookmark(QString()); }
    void slotCreateBookmark();
    void slotSaveDRF();
    void slotTaskExport();
    void slotTaskImport();
    void slotTaskDefine();
    bool slotNextTaskRecord();
    bool slotPrevTaskRecord();
    void slotShowSelected(bool on);
    void slotAllSelection();
    void slotTaskSelection();
    void slotDataSelection();
    void slotDrfSelection();
    void slotListSelection();
    void slotStatusSelection();
    void slotShowSelectedByImpDoc(bool created);
    void slotSetModeLevel();
    void slotAddPatient();
    void slotNewPatientID2(RecordTreeItem *site, qint64 id);
    void slotNewPatientID(int site, qint64 id);
    void slotAddAssessment();
    void slotMarkAssessmentLost() { mark_unmark_assessment_lost(0); }
    void slotUnmarkAssessmentLost() { mark_unmark_assessment_lost(1); }
    void slotDocImported(const QStringList &keys);
    void slotDocAttached(bool imported);
    void slotSave();
    void slotPrint();
    void slotEmail();
    void slotPageContext();
    void slotPageHistory();
    void slotFieldHistory();
    void slotBatchValidate();
    void slotBatchSign();
    void slotImportDoc();
    void slotAttachDoc();
    // The session no longer holds the lock of that path: the tree keeps its
    // handle, and the open page it covers is read anew before it is written.
    void slotLockLost(const QString &lockPath);
    // A lock the session set up again took back: it was free meanwhile, so
    // the open page it covers is read anew before it is written, though the
    // lock is held.
    void slotLockTakenBack(const QString &lockPath);

signals:
    void RunLongJob(bool on);
    void DrfPathChanged(QString path);
    void LockModeChanged(EDC_Lock mode);
    void LockStatusChanged(LockState state);
    void ModeLevelChanged(EDC_Work mode, int level);
    void CurrentPageLevelChanged(int level);
    // A batch (its name given) stored the open page while values typed on
    // it were not saved: the page took what the server now holds, with
    // what was typed kept over it.
    void TypedPageKept(const QString &by);
    void CurrentPageImported(bool imported);
    void SetRetainPosition(bool on);
    void PlateSelected(RecordTreeItem *item, bool viewOnly);
    void FieldIndexSelected(int index);
    void FieldSelected(int field);
    void TaskMessage(QString text);
    void RecordStatusMessage(QString text, QPixmap picture);
    void HelpMessage(QString text);
    void PatientLoaded(RecordTree *tree);
    void SaveChange(SaveMode mode);
    void NewPatientID(int site, qint64 id);
    void RequestProcessed(int status);
    void RequestError(QString message);
    void PatientBinderOpened(bool on);
    void UpdatePatientBinderBtn(bool on);
    void RunTriggerQueue();
    void KeyListChanged(bool rebuild);
    void KeyListValueChanged();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Re-reads the open page after an attachment or import, keeping the
    // user's unsaved edits when it had data.
    void refreshOpenPage(bool hadData, bool imported);
    // After a batch (its name given) that stored the open page: the page
    // opened anew by `reopen`, or with values typed on it kept.
    void takeBatchedPage(const QString &by, const std::function<void()> &reopen);
    quint16 sendAndWait(quint16 id, RecordTreeItem *item, int *status);
    bool connectionReady() const;
    // Takes the lock of the path for the node the tree works under, into
    // its handle; a lost one is taken anew, its old handle ending after.
    // False where refused, `owner` naming another user who holds it.
    bool takeTreeLock(RecordTreeItem *item, const RequestPath &path, QString &owner);
    // Ends the tree's handle.
    void releaseLock();
    // An assessment or patient lock in its lock mode: taken, refused, or
    // (another user holding it and the question agreeing) view only.
    LockState lockNode(QTreeWidgetItem *it, int depth, EDC_Lock mode,
        bool (RecordTree::*take)(RecordTreeItem *, QString &),
        void (RecordTree::*updateIcon)(QTreeWidgetItem *, IconType), bool clearsPage,
        const std::function<bool(RecordTreeItem *)> &askView);
    // Gives an assessment or patient lock back.
    void unlockNode(EDC_Lock mode, void (RecordTree::*updateIcon)(QTreeWidgetItem *, IconType));
    bool __openSite(QTreeWidgetItem *site);
    bool __openPatient(QTreeWidgetItem *patient);
    bool __openVisit(QTreeWidgetItem *visit);
    bool __closeSite(QTreeWidgetItem *site);
    bool __closePatient(QTreeWidgetItem *patient);
    bool __closeVisit(QTreeWidgetItem *visit);
    bool openFirstPageOf(QTreeWidgetItem *item, TravSpec spec);
    void mark_unmark_assessment_lost(int mode);
    void setIcon(QTreeWidgetItem *item, const QString &name);
    void setItemColor(QTreeWidgetItem *item, int mode);
    QString plateLabelText(int plate, int visit, const Record *record, bool showValues, QString *tip) const;
    QString visitLabelText(int visit, QString *tip) const;
    int needType(int visit, int plate) const;
    bool plateKinds(int visit, int plate, bool &required, bool &optional) const;
    void refreshTaskEntries();
    bool askNextMesg(qint64 pid, const QString &title, const QString &mesg, const QString &top, const QString &next,
        bool nextEnabled, int &mode);
    void finishSelection(int checked, bool openFirst, bool touchBookmark, bool touchImport);
    bool canUseBookmark() const;
    QList<int> visitOrderPositionInsert(RecordTreeItem *patient, int visit, int &position) const;
    int insertPositionFor(RecordTreeItem *patient, int visit) const;

    QPointer<Study> study;
    QPointer<EdcTask> task;
    QPointer<EmailForm> emailWin;
    DataMenu *dataMenu = nullptr;
    ImgView *imageView = nullptr;
    EcNeed *ecNeed = nullptr;

    RecordTreeItem *siteItem = nullptr;
    RecordTreeItem *patientItem = nullptr;
    RecordTreeItem *plateItem = nullptr;
    RecordTreeItem *lockedNode = nullptr;
    RecordTreeItem *lockedPlate = nullptr;
    RecordTreeItem *viewOnlyVisit = nullptr;
    RecordTreeItem *prevPlNode = nullptr;
    // The lock of the node the tree works under (patient, assessment or
    // page, as its lock mode says); empty in view mode.
    LockHandle treeLock;
    // What the server said when it last refused a lock.
    QString lockRefusal;
    RecordTreeItem *lockedItem() const;
    // A page read now is read without the lock its save needs: the tree
    // works under a lock it does not hold.
    bool readWithoutLock() const;
    bool viewOnly = false;
    bool stepOk = false;
    EDC_Lock lockMode = EDC_LOCK_VIEW;
    int preference = 0;
    bool requestPatients = true;
    bool clearSiteCounts = true;
    EDC_DataShowMenu showMode = EDC_DataShowAllPatient;
    bool taskView = false;
    bool valueChanged = false;
    int attachLevel = 0;
    bool saveFlags[3] = { false, false, false };
    int problemCounts[4] = { 0, 0, 0, 0 };
    QList<qint64> newPatientIds;
    QList<int> visitOrder;
    QHash<quint16, RecordTreeItem *> pendingRequests;
    VXeventLoop *waitLoop = nullptr;
    bool keyViewMode = false;
    bool pageContextRequest = false;
    QString contextText;
    bool printEnabled = false;
    bool bookmarkEnabled = false;
    bool bookmarkCreated = false;
    bool hasInterim = false;
    bool inSelectingPlate = false;
    bool isTrigNode = false;
    bool selOpenPid = false;
    QString drfFolder;

    AllSelect *allSelectDlg = nullptr;
    TaskSelect *taskSelectDlg = nullptr;
    TaskDefine *taskDefineDlg = nullptr;
    DataSelect *dataSelectDlg = nullptr;
    DrfSelect *drfSelectDlg = nullptr;
    BatchForm *batchDlg = nullptr;
    BatchSign *batchSignDlg = nullptr;
    VisitForm *visitDlg = nullptr;
    BookmarkForm *bookmarkDlg = nullptr;
    DrfForm *drfDlg = nullptr;
    DispForm *dispDlg = nullptr;
    DispForm *bookmarkResultDialog = nullptr;
    AskForm *askDlg = nullptr;
    DocForm *docDlg = nullptr;
    ImpDefnTask *impDefnTaskDlg = nullptr;
    MediaForm *mediaDlg = nullptr;
};
