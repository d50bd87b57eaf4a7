#pragma once

#include "batch/BatchKeys.h"
#include "batch/RecKeyList.h"
#include "model/RangeList.h"
#include "tasks/DrfInfo.h"
#include "tasks/TaskTree.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class DB;
class EmailForm;
class ExprEval;
class FaxTaskList;
class ListData;
class ListDataMap;
class QTextStream;
class ReportDataList;
class Study;
class TaskList;
class TaskPlateLists;
class TaskWindows;
class ViewDataList;
class VXeventLoop;

// The labels of the work modes 0 View to 4 DDE.
QString workModeLabel(int mode);

// The task set of the open study: the records (site, patient, visit, plate)
// the user works through as a tree with a done mark and a message per page,
// how the set was selected, the work mode, sign-off level and edit-check
// switch it is worked under, the preferences edit checks set for mode and
// level, and the study's saved task, fax-task, report and view lists. Select
// mode 0 means all records: there is no task set.
class EdcTask : public QObject
{
    Q_OBJECT
public:
    explicit EdcTask(Study *study);
    ~EdcTask() override;

    // The windows the set's dialogs are shown in; without them every box
    // answers its default. The task set owns them.
    void setWindows(std::unique_ptr<TaskWindows> windows);
    TaskWindows *getWindows() const { return windows.get(); }

    void clear();

    // Accessors.
    const QList<TaskSite *> &getTaskSites() const { return *taskSites; }
    TaskList *getTaskData() const { return taskData; }
    FaxTaskList *getFaxTaskData() const { return faxTaskData; }
    ReportDataList *getReportData() const { return reportData; }
    ViewDataList *getViewData() const { return viewData; }
    ListDataMap *getDataMap() const { return dataMap; }
    DrfInfoList *getServerDrfList() { return &serverDrfList; }
    bool isRecLockByOther() const { return recLockByOther; }
    void setRecLockByOther(bool on) { recLockByOther = on; }
    Study *getStudy() const;
    EmailForm *getEmailWin() const;

    // Selection description.
    void setSelectMode(EDC_Select mode);
    EDC_Select getSelectMode() const { return selectMode; }
    void addTaskSpec(const QString &spec) { taskSpec = spec; }
    void setTaskViewName(const QString &name) { taskViewName = name; }
    void setTaskStamp();
    QString getTitleInfo() const;
    void addListSpec(const QString &text);
    void setBatchEditTask(const QString &batch, const QString &spec);
    QString get_vxtask_name(bool onlyTaskRecords, long long pid, int visit, int plate) const;
    void taskChanged();
    void showTaskInstruction();
    // The shared e-mail dialog goes to the windows, which guard it.
    void setEmailWin(EmailForm *win);

    // Tree building.
    TaskSite *newTaskSite(int site);
    TaskSite *newTaskPatient(long long pid);
    bool addTaskRecord(long long pid, int visit, int plate, bool done, bool emitChanged);
    void setFaxTask(int site, long long pid, int visit, int plate);

    // Membership, completion and counts.
    bool isTaskSetAvailable() const;
    bool isTaskSite(int site) const;
    bool isTaskPatient(int site, long long pid) const;
    bool isTaskPlate(int site, long long pid, int visit, int plate, int = 0, int = 0) const;
    bool isTaskRecord(long long pid, int visit, int plate) const;
    bool isTaskCompleted(int site, long long pid, int visit, int plate) const;
    bool isTaskCompleted(int site, long long pid, int visit) const;
    bool isTaskCompleted(int site, long long pid) const;
    void setTaskCompleted(int site, long long pid, int visit, int plate, bool done);
    int taskCount() const;
    int completedTaskCount() const;
    bool getFirstPatient(int *site, long long *pid) const;
    TaskSite *findTaskSite(int site) const;
    QString getTaskMesg(int site, long long pid, int visit, int plate) const;
    QList<int> getPlateList(bool taskOnly) const;
    void updateTaskFlag(const QList<StatusLevel *> &list);

    // Mode, level and preferences (0 View, 1 Edit, 2 Modify, 3 Validate,
    // 4 DDE).
    int getWorkMode() const;
    void setWorkMode(int mode);
    int signOffLevel() const;
    bool isDoEc() const;
    int getPrefWorkMode() const;
    void setPrefWorkMode(int mode, bool locked);
    int getPrefSaveLevel() const { return prefSaveLevel < 0 ? 1 : prefSaveLevel; }
    bool isPrefWorkModeLocked() const { return prefWorkMode >= 0 && prefWorkModeLocked; }
    bool isPrefSaveLevelLocked() const { return prefSaveLevel >= 0 && prefSaveLevelLocked; }
    bool isPrefModeLevelLocked() const;
    bool runPendingPlateExitEC() const;

    // Selection by data fields (24 texts, in this order).
    bool requestTaskByIDs(const QString &sites, const QString &pids, const QString &visits, const QString &plates,
        const QString &levels, const QString &statuses, const QString &fields, const QString &creations,
        const QString &modifications, const QString &pattern, const QString &resolutions, const QString &creators,
        const QString &modifiers, const QString &resolvers, const QString &qcUsage, const QString &qcTypes,
        const QString &qcProblems, const QString &lastReports, const QString &queryText, const QString &noteText,
        const QString &replyText, const QString &type, const QString &task, const QString &expression);
    bool requestIDsByField(QString &result, unsigned plate, unsigned fieldId, const QString &visits,
        const QString &levels, const QString &statuses, unsigned opcode, const QString &value);
    void setMergeAccepted(bool accept);
    // The "taskbyfields" body of a selection (the same 24 texts but task
    // and expression, which the body does not carry).
    static QByteArray taskByFieldsBody(const QStringList &values);

    // Task sets from retrieval files, programs and batch keys.
    bool requestTaskByDrf(const QString &path);
    bool requestServerDrf(const QString &name);
    bool requestServerDrfList();
    bool requestTaskByProg(const QString &program, const QString &task);
    bool requestKeysByBatch(const QString &pids, const QString &visits, const QString &plates, const QString &levels,
        const QString &statuses, const QString &creations, const QString &modifications, const QStringList &ecNames,
        const QString &sites);
    bool isEcExists(int plate);
    bool loadEditCheck(bool);

    // Saved lists on the server and study roles.
    bool requestTaskData();
    bool requestFaxTaskData();
    bool requestReportData();
    bool requestViewData();
    void loadTaskData() { requestTaskData(); }
    void loadFaxTaskData() { requestFaxTaskData(); }
    void loadReportData() { requestReportData(); }
    void loadViewData() { requestViewData(); }
    bool requestLockTasks();
    bool requestLockFaxTasks();
    bool requestLockReports();
    bool requestLockViews();
    bool requestSaveTasks();
    bool requestSaveFaxTasks();
    bool requestSaveReports();
    bool requestSaveViews();
    bool requestUnlockTasks();
    bool requestUnlockFaxTasks();
    bool requestUnlockReports();
    bool requestUnlockViews();
    bool buildTaskData(QTextStream &stream);
    bool buildFaxTaskData(QTextStream &stream);
    bool buildReportData(QTextStream &stream);
    bool buildViewData(QTextStream &stream);
    bool requestStudyRoles();
    QStringList getStudyRoles() const;
    // The saved-list text sent to the server: a header line and one line
    // per record.
    QByteArray savedListText(const char *headerWord, const QStringList &lines) const;

    // Listing, printing and PDF.
    bool getKeys();
    bool doPrintTaskSet(const QString &fileName, QString *cause = nullptr);
    bool printTaskSet();
    bool saveTaskSet();
    bool requestSubmitPDF(const QByteArray &pdf, const QString &senderInfo);

    bool event(QEvent *e) override;

    // Members as the task set's users read and set them.
    QString requestErrorText;
    int recordCount = 0;
    // Set by the Status view before it builds a set of queries or reasons:
    // 1 pending, 2 outstanding, 3 resolved, 0 any other set.
    int statusCategory = 0;
    bool buildOk = true;
    int workMode = 2;
    int signLevel = 1;
    bool doEc = true;
    bool recLockByOther = false;
    int prefSaveLevel = -1;
    bool prefSaveLevelLocked = false;
    bool workModeChosen = false;
    bool signLevelChosen = false;
    QString pendingExitEcSession;
    QString pendingExitEcRecord;
    bool faxTask = false;
    QString title;
    QString listLockOwner;
    bool hasInstructions = false;
    QString taskStamp;
    QString newTaskStamp;
    QString printText;
    QString listSpec;
    QString newListSpec;
    QString taskSpec;
    QString taskViewName;
    QString taskName;
    QString drfName;
    QString buildErrors;
    int buildErrorCount = 0;
    QString idsByFieldText;
    RecKeyList batchKeys;
    // The plates that carry the batch's edit checks.
    BatchKeyFilter batchFilter;
    QList<qint64> batchPids;
    // The instructions window's title and text (set by a saved task's build).
    QString instructionTitle;
    QString instructionText;

public slots:
    void slotRequestError(const QString &text);
    // The session no longer holds the lock of that path: a saved list's
    // lock among them is taken again before the list is saved.
    void slotLockLost(const QString &lockPath);
    // The session holds the lock of that path again, but it was free
    // meanwhile (taken back when the session was set up again): a saved
    // list's lock among them keeps its hold, and the list is read anew
    // before it is saved.
    void slotLockTakenBack(const QString &lockPath);
    // A lost lock taken again by the connection: held again, it is not
    // asked for once more.
    void slotLockTakenAgain(const QString &lockPath);

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    void TaskChanged();
    void TaskUpdated();

private:
    int waitRequest(quint16 id);
    bool connectedDB() const;
    void clearBuildState();
    void resetBuild();
    QString buildTitle(QString &instructions, QString &description) const;
    void takeTaskInstructions(const QString &description, QString instructions);
    void finishSpec();
    int currentTaskCount() const;
    void switchSites();
    static void clearSites(QList<TaskSite *> &sites);
    TaskSite *workSite(std::unique_ptr<TaskSite> &site);
    void prepareFill();
    void dropBuiltList();
    void endMerge(bool accept);
    void showNoRecords(const QString &titleText, const QString &instructions, bool fromFields);
    void startKeyBuild(const QString &task);
    void restoreAfterBuild(
        bool kept, const QString &oldTaskSpec, const QString &oldListSpec, const QString &oldTaskName);

    // The reply's rows are of the kind ("data", "qcs", "reasons") its
    // search was sent with.
    void buildTaskByIDs(const QByteArray &reply, const QString &rowKind);
    void fillTaskByIDs(const QByteArray &reply, const QString &rowKind);
    int evaluateExpression(const QByteArray &reply, const QString &rowKind);
    void buildTaskByExpression();
    void buildIDsByField(QTextStream &stream);
    void buildTaskByDrf(QTextStream &stream);
    void buildServerDrfList(QTextStream &stream);
    bool myRequestByIDs();
    void myBuildByIDs(const QByteArray &reply, const QString &rowKind);
    // Sends a search by data fields whose rows are of the kind and waits
    // for it.
    int waitSearch(const QByteArray &body, const QString &rowKind);
    void buildStudyRoles(QTextStream &stream);
    bool listRequest(quint16 id, bool successOn404);
    bool lockRequest(quint16 id);
    // Takes the saved list's lock (`command` the lock command, `send` its
    // request); the reason of a refusal is in listLockOwner.
    bool takeListLock(const char *command, quint16 (DB::*send)(QObject *, unsigned));
    // Before a saved list is sent: its lock, when the session lost it, is
    // taken again. False, the user told the server's words, while that is
    // refused: a list is never sent under a lock another session holds. A
    // list whose lock was lost is then read anew (`load` its request) and
    // compared with the list as this session read or stored it: false, the
    // user told who changed it and when, where another session changed it
    // meanwhile or it cannot be told, so that nothing is stored over it.
    bool retakeLostListLock(
        const char *command, quint16 (DB::*send)(QObject *, unsigned), quint16 (DB::*load)(QObject *));
    // The server's copy of a saved list, read without taking it into the
    // list kept; false where it could not be read.
    bool readListCopy(quint16 (DB::*load)(QObject *), QByteArray &copy);
    // The lock commands of the saved lists whose lock the session lost.
    QSet<QString> lostListLocks;
    // The saved lists as this session last read or stored them, by their
    // kind ("tasks", "faxtasks", "reportlists", "viewlists"), and those
    // whose lock the session lost since: read anew before they are saved.
    QHash<QString, QByteArray> listsAsRead;
    QSet<QString> listsToReadAnew;
    // A list's copy is being read: its reply is kept here, not built.
    bool readingListCopy = false;
    QByteArray listCopy;
    // Sends the list of the kind whole; once stored, it is the list as read.
    bool saveRequest(
        DB *db, quint16 (DB::*send)(QObject *, const QByteArray &), const QString &kind, const QByteArray &text);

    QPointer<Study> study;
    QList<TaskSite *> sitesA;
    QList<TaskSite *> sitesB;
    QList<TaskSite *> *taskSites = &sitesA;
    TaskList *taskData;
    FaxTaskList *faxTaskData;
    ReportDataList *reportData;
    ViewDataList *viewData;
    VXeventLoop *eventLoop;
    EDC_Select selectMode = EDC_SELECT_ALL;
    // The map of plate lists and the calls made of its lists; it owns dataMap.
    std::unique_ptr<TaskPlateLists> plateLists;
    ListDataMap *dataMap;
    ExprEval *exprEval;
    ListData *exprListData = nullptr;
    bool exprPending = false;
    bool mergeMode = false;
    int prefWorkMode = -1;
    bool prefWorkModeLocked = false;
    QStringList studyRoles;
    std::unique_ptr<TaskSite> workSiteA;
    std::unique_ptr<TaskSite> workSiteB;
    Q_UINT64RangeList pidRanges;
    Q_UINT32RangeList visitRanges;
    Q_UINT32RangeList plateRanges;
    bool requestBusy = false;
    // The kind of rows each search by data fields not yet answered was sent
    // with, by its request: a reply is read by its own search's kind, never
    // by the one another search left.
    QHash<quint16, QString> searchKinds;
    DrfInfoList serverDrfList;
    bool quietErrors = false;
    bool drfUnreadable = false;
    std::unique_ptr<TaskWindows> windows;

    friend class EdcTaskTest;
};
