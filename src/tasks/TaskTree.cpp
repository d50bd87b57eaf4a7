/*
 * Maintains a tree of one site's patients, their visits and their plates, and answers for each
 * level whether it holds task plates and whether they are done. Calls enter at any level and are
 * passed down by patient, visit and plate number; a node that is not found gives false or an empty
 * text. Adding a plate creates the patient and visit nodes on its way, with patients sorted by
 * number and plates placed by the study's visit map. The flags live in the plates alone, so the
 * upper levels work out their answers and counts afresh on each call.
 */
#include "tasks/TaskTree.h"

#include "model/Study.h"
#include "model/VisitMap.h"

namespace {

// The position of a visit in the visit map's visits in map order, counted
// over the map's spans without expanding them; -1 when the map has none.
qint64 visitPosition(const Study *study, int visit)
{
    // A negative visit is turned away before the casts below, which would make it a huge unsigned
    // number.
    if (!study || visit < 0)
        return -1;
    qint64 position = 0;
    for (const auto &span : study->visitMap.allVisits) {
        // Both ends of a span belong to it. With the spans 0~0 and 10~19, visit 12 is at 1 + 2 =
        // 3.
        if (unsigned(visit) >= span.first && unsigned(visit) <= span.second)
            return position + (unsigned(visit) - span.first);
        position += qint64(span.second) - span.first + 1;
    }
    return -1;
}

// Every plate counts, whether or not its task flag is set, and an empty list is done.
bool allDone(const QList<TaskPlate *> &plates)
{
    for (const TaskPlate *p : plates)
        if (!p->done)
            return false;
    return true;
}

} // namespace

void TaskPlate::updateTaskFlag(const QList<StatusLevel *> &list)
{
    // The flag starts from false so that nothing remains of an earlier list; an empty list thus
    // clears it. Status and level must match in the same entry.
    task = false;
    for (const StatusLevel *sl : list)
        if (sl && sl->status == status && sl->level == level)
            task = true;
}

// ---- visit ------------------------------------------------------------------

TaskPlate *TaskVisit::findPlate(int plate) const
{
    for (TaskPlate *p : plates)
        if (p->plate == plate)
            return p;
    return nullptr;
}

// False means no study or a plate already held, whose message, status and level then stay as they
// were.
bool TaskVisit::newTaskPlate(int plate, const QString &mesg, int status, int level)
{
    if (!study || findPlate(plate))
        return false;
    auto *node = new TaskPlate(plate, mesg, status, level);
    const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
    if (!entry) {
        plates.append(node);
        return true;
    }
    const QList<int> order = entry->getPlateAll();
    const qsizetype p = order.indexOf(plate);
    // A plate that the visit map does not name for this visit goes to the end.
    if (p < 0) {
        plates.append(node);
        return true;
    }
    if (p == 0) {
        plates.prepend(node);
        return true;
    }
    // Goes before the first plate that is later in the map's order or unknown to it, which keeps
    // unknown plates last. With the order 5, 3, 9 and plates 5 and 9 held, plate 3 has position 1
    // and lands before 9, at position 2.
    for (qsizetype i = 0; i < plates.size(); ++i) {
        const qsizetype q = order.indexOf(plates.at(i)->plate);
        if (q >= p || q < 0) {
            plates.insert(i, node);
            return true;
        }
    }
    plates.append(node);
    return true;
}

bool TaskVisit::isTaskVisit() const
{
    for (const TaskPlate *p : plates)
        if (p->task)
            return true;
    return false;
}

bool TaskVisit::isTaskPlate(int plate) const
{
    const TaskPlate *p = findPlate(plate);
    return p && p->task;
}

// Looks at all plates, not just those flagged as task, so it can be false although
// completedTaskCount() equals taskCount(). A visit without plates is completed.
bool TaskVisit::isTaskCompleted() const
{
    return allDone(plates);
}

bool TaskVisit::isTaskCompleted(int plate) const
{
    const TaskPlate *p = findPlate(plate);
    return p && p->done;
}

void TaskVisit::setTaskCompleted(int plate, bool done)
{
    if (TaskPlate *p = findPlate(plate))
        p->done = done;
}

int TaskVisit::taskCount() const
{
    int n = 0;
    for (const TaskPlate *p : plates)
        n += p->task ? 1 : 0;
    return n;
}

// Counts only plates that are both flagged and done, so it never exceeds taskCount().
int TaskVisit::completedTaskCount() const
{
    int n = 0;
    for (const TaskPlate *p : plates)
        n += p->task && p->done ? 1 : 0;
    return n;
}

QString TaskVisit::getTaskMesg(int plate) const
{
    const TaskPlate *p = findPlate(plate);
    return p ? p->mesg : QString();
}

QList<int> TaskVisit::getTaskPlates() const
{
    QList<int> out;
    for (const TaskPlate *p : plates)
        if (p->task)
            out.append(p->plate);
    return out;
}

void TaskVisit::updateTaskFlag(const QList<StatusLevel *> &list)
{
    for (TaskPlate *p : plates)
        p->updateTaskFlag(list);
}

// Each plate leaves the list before it is deleted, so the list never holds a dangling pointer.
void TaskVisit::clear()
{
    while (!plates.isEmpty())
        delete plates.takeFirst();
}

// ---- patient ----------------------------------------------------------------

TaskVisit *TaskPatient::findVisit(int visit) const
{
    for (TaskVisit *v : visits)
        if (v->visit == visit)
            return v;
    return nullptr;
}

// A new visit goes to the end; the placing by visit map is done in newTaskPlate() only.
void TaskPatient::newTaskVisit(int visit)
{
    if (!findVisit(visit))
        visits.append(new TaskVisit(study, visit));
}

bool TaskPatient::newTaskPlate(int visit, int plate, const QString &mesg, int status, int level)
{
    TaskVisit *node = findVisit(visit);
    if (!node) {
        node = new TaskVisit(study, visit);
        // A visit outside the visit map gives -1 and stays at the end, the default position.
        const qint64 p = visitPosition(study, visit);
        qsizetype at = visits.size();
        if (p == 0) {
            at = 0;
        } else if (p > 0) {
            for (qsizetype i = 0; i < visits.size(); ++i) {
                const qint64 q = visitPosition(study, visits.at(i)->visit);
                // Stops at the first visit that is later in the map or not in it, the same rule as
                // for plates within a visit.
                if (q >= p || q < 0) {
                    at = i;
                    break;
                }
            }
        }
        visits.insert(at, node);
    }
    // A visit node created above stays in the tree even if the plate is refused here.
    return node->newTaskPlate(plate, mesg, status, level);
}

bool TaskPatient::isTaskPatient() const
{
    for (const TaskVisit *v : visits)
        if (v->isTaskVisit())
            return true;
    return false;
}

bool TaskPatient::isTaskVisit(int visit) const
{
    const TaskVisit *v = findVisit(visit);
    return v && v->isTaskVisit();
}

bool TaskPatient::isTaskPlate(int visit, int plate) const
{
    const TaskVisit *v = findVisit(visit);
    return v && v->isTaskPlate(plate);
}

// A patient without visits is completed, whereas asking for a single visit that is not held gives
// false.
bool TaskPatient::isTaskCompleted() const
{
    for (const TaskVisit *v : visits)
        if (!v->isTaskCompleted())
            return false;
    return true;
}

bool TaskPatient::isTaskCompleted(int visit) const
{
    const TaskVisit *v = findVisit(visit);
    return v && v->isTaskCompleted();
}

bool TaskPatient::isTaskCompleted(int visit, int plate) const
{
    const TaskVisit *v = findVisit(visit);
    return v && v->isTaskCompleted(plate);
}

// A visit or plate that is not held is passed over without creating a node.
void TaskPatient::setTaskCompleted(int visit, int plate, bool done)
{
    for (TaskVisit *v : visits)
        if (v->visit == visit)
            v->setTaskCompleted(plate, done);
}

int TaskPatient::taskCount() const
{
    int n = 0;
    for (const TaskVisit *v : visits)
        n += v->taskCount();
    return n;
}

int TaskPatient::completedTaskCount() const
{
    int n = 0;
    for (const TaskVisit *v : visits)
        n += v->completedTaskCount();
    return n;
}

QString TaskPatient::getTaskMesg(int visit, int plate) const
{
    const TaskVisit *v = findVisit(visit);
    return v ? v->getTaskMesg(plate) : QString();
}

void TaskPatient::updateTaskFlag(const QList<StatusLevel *> &list)
{
    for (TaskVisit *v : visits)
        v->updateTaskFlag(list);
}

void TaskPatient::clear()
{
    while (!visits.isEmpty())
        delete visits.takeFirst();
}

// ---- site -------------------------------------------------------------------

TaskPatient *TaskSite::findPatient(long long pid) const
{
    // Relies on the ascending order that newTaskPatient() keeps: the first number not below pid is
    // either the patient or proof that there is none.
    for (TaskPatient *p : patients) {
        if (p->pid < pid)
            continue;
        return p->pid == pid ? p : nullptr;
    }
    return nullptr;
}

// Returns the node already held or inserts one before the first larger number. With 3 and 8 held,
// 5 goes between them, and 9 runs through the loop and is appended.
TaskPatient *TaskSite::newTaskPatient(long long pid)
{
    qsizetype at = 0;
    for (; at < patients.size(); ++at) {
        TaskPatient *p = patients.at(at);
        if (p->pid == pid)
            return p;
        if (p->pid > pid)
            break;
    }
    auto *node = new TaskPatient(study, pid);
    patients.insert(at, node);
    return node;
}

void TaskSite::newTaskVisit(long long pid, int visit)
{
    newTaskPatient(pid)->newTaskVisit(visit);
}

// The patient node is created first and stays even when the plate is refused.
bool TaskSite::newTaskPlate(long long pid, int visit, int plate, const QString &mesg, int status, int level)
{
    return newTaskPatient(pid)->newTaskPlate(visit, plate, mesg, status, level);
}

bool TaskSite::isTaskSite() const
{
    for (const TaskPatient *p : patients)
        if (p->isTaskPatient())
            return true;
    return false;
}

bool TaskSite::isTaskPatient(long long pid) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskPatient();
}

bool TaskSite::isTaskVisit(long long pid, int visit) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskVisit(visit);
}

bool TaskSite::isTaskPlate(long long pid, int visit, int plate) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskPlate(visit, plate);
}

// A patient who is not held is not completed, unlike one held without visits.
bool TaskSite::isTaskCompleted(long long pid) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskCompleted();
}

bool TaskSite::isTaskCompleted(long long pid, int visit) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskCompleted(visit);
}

bool TaskSite::isTaskCompleted(long long pid, int visit, int plate) const
{
    const TaskPatient *p = findPatient(pid);
    return p && p->isTaskCompleted(visit, plate);
}

void TaskSite::setTaskCompleted(long long pid, int visit, int plate, bool done)
{
    if (TaskPatient *p = findPatient(pid))
        p->setTaskCompleted(visit, plate, done);
}

int TaskSite::taskCount() const
{
    int n = 0;
    for (const TaskPatient *p : patients)
        n += p->taskCount();
    return n;
}

int TaskSite::completedTaskCount() const
{
    int n = 0;
    for (const TaskPatient *p : patients)
        n += p->completedTaskCount();
    return n;
}

QString TaskSite::getTaskMesg(long long pid, int visit, int plate) const
{
    const TaskPatient *p = findPatient(pid);
    return p ? p->getTaskMesg(visit, plate) : QString();
}

// Reaches only the plates now in the tree; plates added later are not covered by this call.
void TaskSite::updateTaskFlag(const QList<StatusLevel *> &list)
{
    for (TaskPatient *p : patients)
        p->updateTaskFlag(list);
}

// Pointers returned earlier by findPatient() or newTaskPatient() are invalid after this.
void TaskSite::clear()
{
    while (!patients.isEmpty())
        delete patients.takeFirst();
}
