/*
 * Holds the selected task set as a tree: a site lists patients, a patient visits, a visit plates,
 * and the plate at the bottom carries the message and the done and task flags. Most questions and
 * changes are declared again at several levels, with one key fewer on the way down from pid over
 * visit to plate. Site, patient and visit nodes keep a plain pointer to the Study they were made
 * for, which must stay valid while they are in use.
 */
#pragma once

#include <QList>
#include <QString>

class Study;

// How a task set was selected.
enum EDC_Select {
    EDC_SELECT_ALL = 0,
    EDC_SELECT_FIELDS = 1,
    EDC_SELECT_DRF = 2,
    EDC_SELECT_TASK = 3,
    EDC_SELECT_STATUS = 4,
    EDC_SELECT_LIST = 5,
    EDC_SELECT_IMPORT = 6,
    EDC_SELECT_IMPORT_CRF = 7,
};

// A record status and validation level that keeps a plate a task plate.
struct StatusLevel
{
    int status = -1;
    int level = -1;
};

// The four levels of the task tree: site, patient, visit and page. Each node
// owns its children. Sites and patients are kept ascending by number; visits
// in visit-map order, plates in the visit's plate order (the nodes ask the
// study they were made for).

class TaskPlate
{
public:
    TaskPlate(int plateNumber, const QString &message, int recStatus, int recLevel)
        : plate(plateNumber)
        , status(recStatus)
        , level(recLevel)
        , mesg(message)
    { }
    void updateTaskFlag(const QList<StatusLevel *> &list);

    int plate;
    int status;
    int level;
    QString mesg;
    // Separate from the task flag below, so a plate can be finished and still belong to the tasks.
    // Both start from these defaults, as the constructor takes neither.
    bool done = false;
    bool task = true;
};

class TaskVisit
{
public:
    TaskVisit(const Study *s, int visitNumber)
        : visit(visitNumber)
        , study(s)
    { }
    ~TaskVisit() { clear(); }
    // A copy would hold the same child pointers, and both destructors would then release them.
    TaskVisit(const TaskVisit &) = delete;
    TaskVisit &operator=(const TaskVisit &) = delete;

    bool newTaskPlate(int plate, const QString &mesg, int status, int level);
    TaskPlate *findPlate(int plate) const;
    bool isTaskVisit() const;
    bool isTaskPlate(int plate) const;
    bool isTaskCompleted() const;
    bool isTaskCompleted(int plate) const;
    void setTaskCompleted(int plate, bool done);
    int taskCount() const;
    int completedTaskCount() const;
    QString getTaskMesg(int plate) const;
    QList<int> getTaskPlates() const;
    void updateTaskFlag(const QList<StatusLevel *> &list);
    void clear();

    // The list holds the visit's own plates: code that takes an entry out of it also takes over
    // deleting that plate.
    QList<TaskPlate *> plates;
    int visit;

private:
    const Study *study;
};

class TaskPatient
{
public:
    TaskPatient(const Study *s, long long id)
        : pid(id)
        , study(s)
    { }
    ~TaskPatient() { clear(); }
    TaskPatient(const TaskPatient &) = delete;
    TaskPatient &operator=(const TaskPatient &) = delete;

    void newTaskVisit(int visit);
    bool newTaskPlate(int visit, int plate, const QString &mesg, int status, int level);
    TaskVisit *findVisit(int visit) const;
    bool isTaskPatient() const;
    bool isTaskVisit(int visit) const;
    bool isTaskPlate(int visit, int plate) const;
    bool isTaskCompleted() const;
    bool isTaskCompleted(int visit) const;
    bool isTaskCompleted(int visit, int plate) const;
    void setTaskCompleted(int visit, int plate, bool done);
    int taskCount() const;
    int completedTaskCount() const;
    QString getTaskMesg(int visit, int plate) const;
    void updateTaskFlag(const QList<StatusLevel *> &list);
    void clear();

    QList<TaskVisit *> visits;
    long long pid;

private:
    const Study *study;
};

class TaskSite
{
public:
    TaskSite(const Study *s, EDC_Select mode, int siteNumber)
        : selectMode(mode)
        , site(siteNumber)
        , study(s)
    { }
    ~TaskSite() { clear(); }
    TaskSite(const TaskSite &) = delete;
    TaskSite &operator=(const TaskSite &) = delete;

    TaskPatient *newTaskPatient(long long pid);
    void newTaskVisit(long long pid, int visit);
    bool newTaskPlate(long long pid, int visit, int plate, const QString &mesg, int status, int level);
    TaskPatient *findPatient(long long pid) const;
    bool isTaskSite() const;
    bool isTaskPatient(long long pid) const;
    bool isTaskVisit(long long pid, int visit) const;
    bool isTaskPlate(long long pid, int visit, int plate) const;
    bool isTaskCompleted(long long pid) const;
    bool isTaskCompleted(long long pid, int visit) const;
    bool isTaskCompleted(long long pid, int visit, int plate) const;
    void setTaskCompleted(long long pid, int visit, int plate, bool done);
    int taskCount() const;
    int completedTaskCount() const;
    QString getTaskMesg(long long pid, int visit, int plate) const;
    void updateTaskFlag(const QList<StatusLevel *> &list);
    // Hands out the site's own list by reference, not a copy: it follows later changes of the
    // site, and the patients in it remain the site's to delete.
    const QList<TaskPatient *> &getTaskPatients() const { return patients; }
    int numPids() const { return int(patients.size()); }
    // Gives nullptr for a site without patients, since value(0) of an empty list returns a default
    // pointer where first() would need at least one entry.
    TaskPatient *getFirstPatient() const { return patients.value(0); }
    void clear();

    EDC_Select selectMode;
    int site;
    QList<TaskPatient *> patients;

private:
    const Study *study;
};
