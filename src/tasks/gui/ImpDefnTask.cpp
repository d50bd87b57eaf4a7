/*
 * Fits the general import dialog ImpDefn to data tasks by supplying its hooks. Two task lists are
 * involved: the dialog's own importList, filled line by line through importAdd, and the study's
 * list, reached through the EdcTask. The TaskDefine editor shows and checks a task and reports
 * back to the base by signals. Until setEdcTask has supplied a task set, the study hooks answer
 * false or an empty list.
 */
#include "views/gui/ImpDefnTask.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "tasks/gui/TaskDefine.h"

namespace {

// Filled by position: the texts share one type, so two swapped entries would still compile and
// show up in the wrong place.
const ImpDefnKind kindTask = { "Ostrella - Import Data Tasks", "Data Task File", "Select data task file to import",
    "Data Task List", "Ostrella - Select Data Task", "# Data tasks for study", 32,
    "It appears that the selected file is not a valid Vessaro data task file.",
    "The selected file does not contain valid data tasks.", "This task name already exists",
    "You are about to import the following data tasks:", "This task has been imported", 7, 8 };

// The texts above are translated in this dialog's context.
[[maybe_unused]] const char *const texts[] = { QT_TRANSLATE_NOOP("ImpDefnTask", "Ostrella - Import Data Tasks") };

} // namespace

ImpDefnTask::ImpDefnTask(QWidget *parent)
    : ImpDefn(parent, kindTask)
    , importList(std::make_unique<TaskList>())
{
    editor = new TaskDefine(this, true);
    // The editor gets a bare pointer; importList stays the owner and must outlive the editor.
    editor->setImportList(importList.get());
    setEditor(editor);
    connect(editor, &TaskDefine::NameChanged, this, qOverload<const QString &>(&ImpDefn::slotNameChanged));
    connect(editor, &TaskDefine::Verified, this, qOverload<bool, const QString &>(&ImpDefn::slotVerified));
    connect(editor, &TaskDefine::VerifyRequired, this, &ImpDefn::slotVerifyRequired);
    connect(this, &ImpDefn::DoVerify, editor, &TaskDefine::slotVerify);
}

// Members are destroyed before the QObject base deletes its children, so without this explicit
// delete the list would go first and the editor would be left with a dangling pointer.
ImpDefnTask::~ImpDefnTask()
{
    // The editor looks into the import list until it goes.
    delete editor;
}

void ImpDefnTask::setStudy(Study *s)
{
    study = s;
    editor->setStudy(s);
}

void ImpDefnTask::setEdcTask(EdcTask *t)
{
    task = t;
    editor->setEdcTask(t);
}

void ImpDefnTask::clearEditor()
{
    editor->slotClearBtn();
}

void ImpDefnTask::showInEditor(const QString &name)
{
    editor->populateTask(name);
}

void ImpDefnTask::verifyEditor()
{
    editor->slotVerify();
}

bool ImpDefnTask::hasStudyList() const
{
    return task && task->getTaskData();
}

QStringList ImpDefnTask::studyListNames() const
{
    const TaskList *list = task ? task->getTaskData() : nullptr;
    return list ? list->names() : QStringList();
}

bool ImpDefnTask::studyAdd(const QString &line)
{
    TaskList *list = task ? task->getTaskData() : nullptr;
    if (!list)
        return false;
    auto record = std::make_unique<TaskData>(line);
    if (!list->addTaskData(record.get()))
        return false;
    // The list takes the record over only when addTaskData returns true; after a refusal the
    // unique_ptr still owns it and frees it.
    record.release();
    return true;
}

void ImpDefnTask::studyRemove(const QString &name)
{
    if (TaskList *list = task ? task->getTaskData() : nullptr)
        list->deleteTaskData(name);
}

bool ImpDefnTask::saveStudyList()
{
    return task && task->requestSaveTasks();
}

bool ImpDefnTask::reloadStudyList()
{
    return task && task->requestTaskData();
}

bool ImpDefnTask::importAdd(const QString &line)
{
    auto record = std::make_unique<TaskData>(line);
    if (!importList->addTaskData(record.get()))
        return false;
    record.release();
    return true;
}

// An empty string means that the import list has no task of this name.
QString ImpDefnTask::importLine(const QString &name) const
{
    const TaskData *record = importList->getTaskData(name);
    return record ? record->getRecordString() : QString();
}

void ImpDefnTask::importRemove(const QString &name)
{
    importList->deleteTaskData(name);
}

// Empties the list but keeps the TaskList object, because the editor still points to it.
void ImpDefnTask::importClear()
{
    importList->clear();
}
