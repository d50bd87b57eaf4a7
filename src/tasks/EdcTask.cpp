/*
 * Holds the task set as a tree of sites, patients, visits and plates, together with the mode,
 * level and edit-check rules it is worked under. Records enter through addTaskRecord or
 * setFaxTask, and queries first find the site node, then pass the question down to it. The select
 * mode gates nearly every query, since in all-records mode there is no set to ask, with the fax
 * task as the exception in some of them. Mode and level come from two sources: the set's own
 * values and the preferences made by edit checks, which count only while recordCount is zero and
 * the user has not chosen. The signals TaskChanged and TaskUpdated tell listeners about membership
 * and completion respectively.
 */
#include "tasks/EdcTask.h"

#include "editcheck/EcTaskSet.h"
#include "editcheck/EdcEC.h"
#include "expr/ExprEval.h"
#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "tasks/TaskData.h"
#include "tasks/TaskPlateLists.h"
#include "tasks/TaskWindows.h"
#include "views/core/ViewDataList.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The study's read-only mode, as the select-study reply set it.
bool readOnlyStudy(const Study *study)
{
    return study->studyReadOnly;
}

} // namespace

QString workModeLabel(int mode)
{
    // QT_TRANSLATE_NOOP only marks the words for translation; the lookup happens at the return
    // below, with the same context, so the language in use at the call decides. The order of the
    // labels is the numbering of the modes.
    static const char *const labels[] = { QT_TRANSLATE_NOOP("QCoreApplication", "View"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Edit"), QT_TRANSLATE_NOOP("QCoreApplication", "Modify"),
        QT_TRANSLATE_NOOP("QCoreApplication", "Validate"), QT_TRANSLATE_NOOP("QCoreApplication", "DDE") };
    if (mode < 0 || mode > 4)
        return QString();
    return QCoreApplication::translate("QCoreApplication", labels[mode]);
}

namespace {

// The task set as the interactive edit-check handler sees it.
class TaskSetOfChecks : public EcTaskSet
{
public:
    explicit TaskSetOfChecks(EdcTask *task)
        : task(task)
    { }
    int getWorkMode() const override { return task->getWorkMode(); }
    int signOffLevel() const override { return task->signOffLevel(); }
    bool runPendingPlateExitEC() const override { return task->runPendingPlateExitEC(); }
    bool isRecLockByOther() const override { return task->isRecLockByOther(); }
    QString get_vxtask_name(bool onlyTaskRecords, long long pid, int visit, int plate) const override
    {
        return task->get_vxtask_name(onlyTaskRecords, pid, visit, plate);
    }
    void setWorkingModePref(int mode, bool permanent) override
    {
        // Goes through setPrefWorkMode so that the user's rights are applied to the preference as
        // well. Clearing workModeChosen then lets the new preference win over a mode chosen
        // earlier, see getWorkMode.
        task->setPrefWorkMode(mode, permanent);
        task->workModeChosen = false;
    }
    void setSaveLevelPref(int level, bool permanent) override
    {
        task->prefSaveLevel = level;
        task->prefSaveLevelLocked = permanent;
        // Without this signOffLevel would keep answering the level chosen before the preference
        // came.
        task->signLevelChosen = false;
    }
    void setPendingPlateExitEC(const QString &value, bool currentRecord) override
    {
        // The record's value is kept apart from the session's because runPendingPlateExitEC asks
        // for the record's first.
        if (currentRecord)
            task->pendingExitEcRecord = value;
        else
            task->pendingExitEcSession = value;
    }

private:
    EdcTask *task;
};

} // namespace

// The edit-check handler sits a floor below the task set and asks it
// through EcTaskSet, which the set fills in here.
void EdcEC::setEdcTask(EdcTask *t)
{
    edcTask = t;
    taskSet.reset(t ? new TaskSetOfChecks(t) : nullptr);
}

EdcTask::EdcTask(Study *s)
    : QObject(nullptr)
    , study(s)
    , taskData(new TaskList)
    , faxTaskData(new FaxTaskList)
    , reportData(new ReportDataList)
    , viewData(new ViewDataList)
    , eventLoop(new VXeventLoop(this))
    , exprEval(new ExprEval)
    , windows(std::make_unique<TaskWindows>())
{
    // dataMap is only borrowed from plateLists, so the lists must be made first and must outlive
    // each use of the pointer.
    plateLists = TaskPlateLists::make(s, this);
    dataMap = plateLists->getDataMap();
    title = tr(" - All Records");
    eventLoop->setTimerInterval(300000);
    if (s)
        eventLoop->setDB(s->getDB());
    exprEval->setStudy(s);
    // The end of a request reaches the event loop as a signal, which is what ends the wait in it.
    connect(this, &EdcTask::RequestProcessed, eventLoop, &VXeventLoop::slotQuit);
    connect(this, &EdcTask::RequestError, this, &EdcTask::slotRequestError);
    if (DB *db = s ? s->getDB() : nullptr) {
        connect(db, &DB::lockLost, this, &EdcTask::slotLockLost);
        connect(db, &DB::lockTakenBack, this, &EdcTask::slotLockTakenBack);
        connect(db, &DB::lockTakenAgain, this, &EdcTask::slotLockTakenAgain);
    }
}

EdcTask::~EdcTask()
{
    // clear() empties only the list taskSites points to at the moment. The other of sitesA and
    // sitesB is emptied by the two clearSites calls at the end, where the list already cleared
    // costs nothing.
    clear();
    batchKeys.clear();
    plateLists.reset(); // and dataMap with it
    delete exprEval;
    delete eventLoop;
    delete faxTaskData;
    delete taskData;
    delete reportData;
    delete viewData;
    workSiteA.reset();
    workSiteB.reset();
    clearSites(sitesA);
    clearSites(sitesB);
}

void EdcTask::setWindows(std::unique_ptr<TaskWindows> w)
{
    // The e-mail form must be read before the old windows object is destroyed by the assignment.
    // It is handed on only when the new windows bring no form of their own.
    EmailForm *mail = windows->emailWin();
    // A null argument installs a plain TaskWindows, so the other methods can use the pointer
    // without a check.
    windows = w ? std::move(w) : std::make_unique<TaskWindows>();
    if (mail && !windows->emailWin())
        windows->setEmailWin(mail);
}

Study *EdcTask::getStudy() const
{
    return study;
}

void EdcTask::clearSites(QList<TaskSite *> &sites)
{
    // Each node is taken off the list before it is deleted, so the list never holds a dangling
    // pointer.
    while (!sites.isEmpty())
        delete sites.takeFirst();
}

void EdcTask::clearBuildState()
{
    buildErrorCount = 0;
    drfName.clear();
    requestBusy = false;
    pidRanges.clear();
    visitRanges.clear();
    plateRanges.clear();
}

// Returns the set to all records, but keeps the preferences and their locks: they belong to the
// session's edit checks, not to one set, and they seed the mode and level below.
void EdcTask::clear()
{
    exprListData = nullptr;
    exprPending = false;
    clearBuildState();
    taskStamp.clear();
    newTaskStamp.clear();
    printText.clear();
    listSpec.clear();
    newListSpec.clear();
    taskSpec.clear();
    taskViewName.clear();
    taskName.clear();
    hasInstructions = false;
    quietErrors = false;
    workModeChosen = false;
    signLevelChosen = false;
    recLockByOther = false;
    signLevel = prefSaveLevel >= 0 ? prefSaveLevel : 1;
    recordCount = 0;
    doEc = true;
    faxTask = false;
    mergeMode = false;
    const bool writable = study && !readOnlyStudy(study);
    // With write access a preference of 1 gives 1, and no preference (-1) gives 2, Modify. A
    // read-only study, or none, gives 0, View.
    workMode = writable ? (prefWorkMode >= 0 ? prefWorkMode : 2) : 0;
    selectMode = EDC_SELECT_ALL;
    title = tr(" - All Records");
    clearSites(*taskSites);
}

// ---- selection description ----------------------------------------------------

void EdcTask::setSelectMode(EDC_Select mode)
{
    // Modes other than the three below leave the title and the task name as they stand.
    // setBatchEditTask therefore fills in both itself.
    selectMode = mode;
    if (mode == EDC_SELECT_LIST) {
        title = tr(" - Task By List");
    } else if (mode == EDC_SELECT_IMPORT) {
        title = tr(" - Task By Import Data");
        taskName = QStringLiteral("Import Data");
    } else if (mode == EDC_SELECT_IMPORT_CRF) {
        title = tr(" - Task By Import Patient CRFs");
        taskName = QStringLiteral("Import Patient CRFs");
    }
}

void EdcTask::setTaskStamp()
{
    if (!study)
        return;
    const QString heading = tr("Ostrella Task Set for study");
    // Padding to the width of the heading lines up the colons of the three lines: the English
    // heading has 27 characters, so "by" gets 25 spaces before it. A translation longer than the
    // heading is not cut.
    const QString created = tr("created on").rightJustified(heading.size(), QLatin1Char(' '));
    const QString by = tr("by").rightJustified(heading.size(), QLatin1Char(' '));
    const DB *db = study->getDB();
    // Only the new stamp is written; callers copy it to taskStamp when the set really takes it
    // over.
    newTaskStamp = heading + QLatin1String(": ") + study->getName() + QLatin1Char('\n') + created + QLatin1String(": ")
        + study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) + QLatin1Char('\n') + by
        + QLatin1String(": ") + (db ? db->userName : QString()) + QLatin1Char('@') + (db ? db->host : QString());
}

QString EdcTask::getTitleInfo() const
{
    // A set selected by list keeps the general list title until a view name is known.
    if (selectMode == EDC_SELECT_LIST && !taskViewName.isEmpty())
        return tr(" - Task By View: ") + taskViewName;
    return title;
}

void EdcTask::addListSpec(const QString &text)
{
    // The first text starts a new description and stamps it. Later ones are added on lines of
    // their own, so "a" then "b" gives two lines under the stamp of "a".
    if (listSpec.isEmpty()) {
        setTaskStamp();
        taskStamp = newTaskStamp;
        listSpec = text;
    } else {
        listSpec += QLatin1Char('\n') + text;
    }
}

void EdcTask::setBatchEditTask(const QString &batch, const QString &spec)
{
    selectMode = EDC_SELECT_TASK;
    setTaskStamp();
    taskStamp = newTaskStamp;
    listSpec = spec;
    taskName = QStringLiteral("Batch Edits: %1").arg(batch);
    title = tr(" - Task By Batch Edits: %1").arg(batch);
}

QString EdcTask::get_vxtask_name(bool onlyTaskRecords, long long pid, int visit, int plate) const
{
    // With onlyTaskRecords a record outside the set gets no name, even though the set itself has
    // one.
    if (onlyTaskRecords && !isTaskRecord(pid, visit, plate))
        return QString();
    switch (selectMode) {
    case EDC_SELECT_LIST:
        return taskViewName;
    case EDC_SELECT_TASK:
    case EDC_SELECT_IMPORT:
    case EDC_SELECT_IMPORT_CRF:
        return taskName;
    default:
        return QString();
    }
}

void EdcTask::taskChanged()
{
    // Instructions belong to a saved task alone, so any other selection wipes the text, the window
    // and the flag. This is done before the signal, so that listeners find the new state.
    if (selectMode != EDC_SELECT_TASK) {
        instructionTitle = tr("Ostrella - Task Instructions");
        instructionText.clear();
        windows->clearInstructions(instructionTitle);
        hasInstructions = false;
    }
    emit TaskChanged();
}

void EdcTask::showTaskInstruction()
{
    if (selectMode == EDC_SELECT_TASK)
        windows->showInstructions();
}

void EdcTask::setEmailWin(EmailForm *win)
{
    windows->setEmailWin(win);
}

EmailForm *EdcTask::getEmailWin() const
{
    return windows->emailWin();
}

// ---- tree building ------------------------------------------------------------

TaskSite *EdcTask::newTaskSite(int site)
{
    // Keeps the list in ascending site order without duplicates, which findTaskSite relies on.
    // With sites 3 and 7 present, asking for 5 stops at index 1 and inserts there; asking for 7
    // returns the node already in the list.
    qsizetype at = 0;
    for (; at < taskSites->size(); ++at) {
        TaskSite *s = taskSites->at(at);
        if (s->site == site)
            return s;
        if (s->site > site)
            break;
    }
    auto *node = new TaskSite(study, selectMode, site);
    taskSites->insert(at, node);
    return node;
}

TaskSite *EdcTask::newTaskPatient(long long pid)
{
    if (!study)
        return nullptr;
    const unsigned site = study->centers.FindCenter((unsigned long long)pid);
    // A patient whose centre the study does not know gets no node; callers must expect null.
    if (!study->centers.getCenter(site))
        return nullptr;
    TaskSite *node = newTaskSite(int(site));
    node->newTaskPatient(pid);
    return node;
}

TaskSite *EdcTask::findTaskSite(int site) const
{
    for (TaskSite *s : *taskSites) {
        // Because the sites are sorted, the first one not below the number settles the search: it
        // is either the site itself or proof that it is absent.
        if (s->site < site)
            continue;
        return s->site == site ? s : nullptr;
    }
    return nullptr;
}

bool EdcTask::addTaskRecord(long long pid, int visit, int plate, bool done, bool emitChanged)
{
    if (selectMode == EDC_SELECT_ALL || !study)
        return false;
    const int site = int(study->centers.FindCenter((unsigned long long)pid));
    TaskSite *node = findTaskSite(site);
    // A record already in the set is refused before anything is created, so recordCount does not
    // count it twice.
    if (node && node->isTaskPlate(pid, visit, plate))
        return false;
    if (!node)
        node = newTaskSite(site);
    if (!node->newTaskPatient(pid)->newTaskPlate(visit, plate, QString(), -1, -1))
        return false;
    ++recordCount;
    if (done)
        node->setTaskCompleted(pid, visit, plate, true);
    // A caller adding many records can pass false and announce the change once at the end.
    if (emitChanged)
        emit TaskChanged();
    return true;
}

void EdcTask::setFaxTask(int site, long long pid, int visit, int plate)
{
    TaskSite *node = newTaskSite(site);
    // The select mode is not touched. This flag is what lets the membership tests and getPlateList
    // look into the tree while the mode still says all records.
    faxTask = true;
    node->newTaskPatient(pid)->newTaskPlate(visit, plate, QString(), -1, -1);
    // A non-zero count also makes getWorkMode and signOffLevel use the set's own values instead of
    // the preferences.
    recordCount = 1;
}

// ---- membership, completion and counts ------------------------------------------

bool EdcTask::isTaskSetAvailable() const
{
    // The count is taken from the tree, not from recordCount, and a fax task does not pass for a
    // task set.
    return selectMode != EDC_SELECT_ALL && !faxTask && currentTaskCount() > 0;
}

int EdcTask::currentTaskCount() const
{
    int n = 0;
    for (const TaskSite *s : *taskSites)
        n += s->taskCount();
    return n;
}

bool EdcTask::isTaskSite(int site) const
{
    if (selectMode == EDC_SELECT_ALL && !faxTask)
        return false;
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskSite();
}

bool EdcTask::isTaskPatient(int site, long long pid) const
{
    if (selectMode == EDC_SELECT_ALL && !faxTask)
        return false;
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskSite() && s->isTaskPatient(pid);
}

bool EdcTask::isTaskPlate(int site, long long pid, int visit, int plate, int, int) const
{
    if (selectMode == EDC_SELECT_ALL && !faxTask)
        return false;
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskSite() && s->isTaskPlate(pid, visit, plate);
}

bool EdcTask::isTaskRecord(long long pid, int visit, int plate) const
{
    // Stricter than isTaskPlate: in all-records mode the answer is false even for a fax task's
    // page.
    if (selectMode == EDC_SELECT_ALL || !study)
        return false;
    return isTaskPlate(int(study->centers.FindCenter((unsigned long long)pid)), pid, visit, plate);
}

bool EdcTask::isTaskCompleted(int site, long long pid, int visit, int plate) const
{
    if (selectMode == EDC_SELECT_ALL)
        return false;
    // A negative site means the caller does not know it; the patient's centre is looked up
    // instead.
    if (site < 0 && study)
        site = int(study->centers.FindCenter((unsigned long long)pid));
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskCompleted(pid, visit, plate);
}

bool EdcTask::isTaskCompleted(int site, long long pid, int visit) const
{
    if (selectMode == EDC_SELECT_ALL)
        return false;
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskCompleted(pid, visit);
}

bool EdcTask::isTaskCompleted(int site, long long pid) const
{
    if (selectMode == EDC_SELECT_ALL)
        return false;
    const TaskSite *s = findTaskSite(site);
    return s && s->isTaskCompleted(pid);
}

void EdcTask::setTaskCompleted(int site, long long pid, int visit, int plate, bool done)
{
    if (selectMode == EDC_SELECT_ALL)
        return;
    TaskSite *s = findTaskSite(site);
    if (!s)
        return;
    s->setTaskCompleted(pid, visit, plate, done);
    // The membership is unchanged, so TaskUpdated is sent and not TaskChanged. A site outside the
    // set is ignored without a signal.
    emit TaskUpdated();
}

int EdcTask::taskCount() const
{
    return currentTaskCount();
}

int EdcTask::completedTaskCount() const
{
    int n = 0;
    for (const TaskSite *s : *taskSites)
        n += s->completedTaskCount();
    return n;
}

bool EdcTask::getFirstPatient(int *site, long long *pid) const
{
    if (selectMode == EDC_SELECT_ALL || taskSites->isEmpty())
        return false;
    // Only the first site is asked; when it has no patient the answer is false, even if later
    // sites have some. Either output pointer may be null, and both targets stay untouched on
    // false.
    const TaskSite *s = taskSites->first();
    const TaskPatient *p = s->getFirstPatient();
    if (!p)
        return false;
    if (site)
        *site = s->site;
    if (pid)
        *pid = p->pid;
    return true;
}

QString EdcTask::getTaskMesg(int site, long long pid, int visit, int plate) const
{
    if (selectMode == EDC_SELECT_ALL)
        return QString();
    const TaskSite *s = findTaskSite(site);
    return s ? s->getTaskMesg(pid, visit, plate) : QString();
}

QList<int> EdcTask::getPlateList(bool taskOnly) const
{
    QList<int> out;
    // Asking for the task's plates when there is neither a set nor a fax task falls through to the
    // study's plates below.
    if (taskOnly && (selectMode != EDC_SELECT_ALL || faxTask)) {
        for (const TaskSite *s : *taskSites)
            for (const TaskPatient *p : s->patients)
                for (const TaskVisit *v : p->visits)
                    for (int plate : v->getTaskPlates())
                        if (!out.contains(plate))
                            out.append(plate);
    } else if (study) {
        const EdcUserPerm *perm = study->getUserPerm();
        for (const Plate *p : study->plates) {
            const unsigned n = p->getNumber();
            // Plates 510 and 511 are left out of the study's list, and without a permission object
            // nothing is visible.
            if (n != 510 && n != 511 && perm && perm->isPlateVisible(n) && !out.contains(int(n)))
                out.append(int(n));
        }
    }
    // The tree yields plates in visit order, so the list must be sorted for callers to get
    // ascending numbers in both cases.
    std::sort(out.begin(), out.end());
    return out;
}

void EdcTask::updateTaskFlag(const QList<StatusLevel *> &list)
{
    for (TaskSite *s : *taskSites)
        s->updateTaskFlag(list);
    title = tr(" - Task By Database Status");
}

// ---- mode, level and preferences --------------------------------------------------

int EdcTask::getWorkMode() const
{
    if (!study || readOnlyStudy(study))
        return 0;
    // Once the set has records its own mode stands, and View is never raised by a preference.
    // Otherwise an unchosen preference wins: with no records, workMode 2 and preference 1 the
    // answer is 1, but 2 once workModeChosen is set.
    if (recordCount > 0 || workMode == 0)
        return workMode;
    if (prefWorkMode >= 0 && !workModeChosen)
        return prefWorkMode;
    return workMode;
}

void EdcTask::setWorkMode(int mode)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // Every mode but View needs at least one sign-off level, since without one the user could not
    // save a record at any level. The request is then turned into View without an error.
    if (!study || readOnlyStudy(study) || (mode != 0 && (!perm || perm->signOffLevels().isEmpty())))
        workMode = 0;
    else
        workMode = mode;
}

int EdcTask::signOffLevel() const
{
    // Follows the rule of getWorkMode: the preference counts only for a set without records,
    // outside View, and until the user has chosen a level.
    if (recordCount == 0 && workMode != 0 && prefSaveLevel >= 0 && !signLevelChosen)
        return prefSaveLevel;
    return signLevel;
}

bool EdcTask::isDoEc() const
{
    // What is left after this test is the case where View comes from the preference alone: no
    // records, no mode chosen, workMode not View, but prefWorkMode 0. doEc was not set for viewing
    // then, so the study's own switch for View decides.
    if (recordCount > 0 || workModeChosen || workMode == 0 || prefWorkMode != 0)
        return doEc;
    return study && study->viewModeEc;
}

int EdcTask::getPrefWorkMode() const
{
    if (!study || readOnlyStudy(study))
        return 0;
    // The same default as in clear(): no preference means Modify.
    return prefWorkMode < 0 ? 2 : prefWorkMode;
}

void EdcTask::setPrefWorkMode(int mode, bool locked)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // Without a sign-off level the preference drops to View, but the lock is still stored as
    // given. With no study there are no rights to test, so the mode is kept as it came.
    if (mode != 0 && study && (!perm || perm->signOffLevels().isEmpty()))
        mode = 0;
    prefWorkMode = mode;
    prefWorkModeLocked = locked;
}

bool EdcTask::isPrefModeLevelLocked() const
{
    // Both locks are needed, and only while the preferences count at all, that is without records
    // and outside View.
    return recordCount == 0 && workMode != 0 && prefWorkModeLocked && prefSaveLevelLocked;
}

bool EdcTask::runPendingPlateExitEC() const
{
    // Any record value overrides the session's: "On" for the record gives true even if the session
    // says "Off". Only the exact word "Off" switches the checks off, so with both values empty
    // they run.
    if (!pendingExitEcRecord.isEmpty())
        return pendingExitEcRecord != QLatin1String("Off");
    return pendingExitEcSession != QLatin1String("Off");
}
