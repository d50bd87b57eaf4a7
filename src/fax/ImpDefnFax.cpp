/*
 * Supplies the fax-task side of an import dialog: the base ImpDefn is given the texts and an
 * editor, and small overrides route its requests to one of two task lists. The import list belongs
 * to this dialog, while the study's list is looked up through the task on each call, so it follows
 * whatever setEdcTask last stored. Records enter either list from a text line, and the editor
 * shows a task by name. With no task set, the study-side calls answer false or empty, or do
 * nothing.
 */
#include "views/gui/ImpDefnFax.h"

#include "fax/FaxTaskDefine.h"
#include "fax/core/FaxTaskList.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

namespace {

const ImpDefnKind kindFax = { "Ostrella - Import Fax Tasks", "Fax Task File", "Select fax task file to import",
    "Fax Task List", "Ostrella - Select Fax Task", "# Fax tasks for study", 16,
    "It appears that the selected file is not a valid Vessaro fax task file.",
    "The selected file does not contain valid fax tasks.", "This task name already exists",
    "You are about to import the following fax tasks:", "This task has been imported", 7, 8 };

// The texts above are translated in this dialog's context.
[[maybe_unused]] const char *const texts[] = { QT_TRANSLATE_NOOP("ImpDefnFax", "Ostrella - Import Fax Tasks") };

} // namespace

ImpDefnFax::ImpDefnFax(QWidget *parent)
    : ImpDefn(parent, kindFax)
    , importList(std::make_unique<FaxTaskList>())
{
    // The editor gets a bare pointer to importList, which the initializer list has already
    // created. Signals run both ways: the editor reports name changes and verification results to
    // the base's slots, and the base's DoVerify comes back to the editor.
    editor = new FaxTaskDefine(this, true);
    editor->setImportList(importList.get());
    setEditor(editor);
    connect(editor, &FaxTaskDefine::NameChanged, this, qOverload<const QString &>(&ImpDefn::slotNameChanged));
    connect(editor, &FaxTaskDefine::Verified, this, qOverload<bool, const QString &>(&ImpDefn::slotVerified));
    connect(editor, &FaxTaskDefine::VerifyRequired, this, &ImpDefn::slotVerifyRequired);
    connect(this, &ImpDefn::DoVerify, editor, &FaxTaskDefine::slotVerify);
}

ImpDefnFax::~ImpDefnFax()
{
    // The editor looks into the import list until it goes.
    delete editor;
}

void ImpDefnFax::setStudy(Study *s)
{
    study = s;
    editor->setStudy(s);
}

void ImpDefnFax::setEdcTask(EdcTask *t)
{
    task = t;
    editor->setEdcTask(t);
}

void ImpDefnFax::clearEditor()
{
    editor->slotClearBtn();
}

void ImpDefnFax::showInEditor(const QString &name)
{
    editor->populateTask(name);
}

void ImpDefnFax::verifyEditor()
{
    editor->slotVerify();
}

bool ImpDefnFax::hasStudyList() const
{
    return task && task->getFaxTaskData();
}

QStringList ImpDefnFax::studyListNames() const
{
    const FaxTaskList *list = task ? task->getFaxTaskData() : nullptr;
    return list ? list->names() : QStringList();
}

bool ImpDefnFax::studyAdd(const QString &line)
{
    FaxTaskList *list = task ? task->getFaxTaskData() : nullptr;
    if (!list)
        return false;
    // The unique_ptr owns the record until the list accepts it. A refusal frees it on return;
    // after success the list holds the pointer, so release() has to follow or the record would be
    // deleted under the list.
    auto record = std::make_unique<FaxTaskData>(line);
    if (!list->addTaskData(record.get()))
        return false;
    record.release();
    return true;
}

void ImpDefnFax::studyRemove(const QString &name)
{
    if (FaxTaskList *list = task ? task->getFaxTaskData() : nullptr)
        list->deleteTaskData(name);
}

bool ImpDefnFax::saveStudyList()
{
    return task && task->requestSaveFaxTasks();
}

bool ImpDefnFax::reloadStudyList()
{
    return task && task->requestFaxTaskData();
}

bool ImpDefnFax::importAdd(const QString &line)
{
    auto record = std::make_unique<FaxTaskData>(line);
    if (!importList->addTaskData(record.get()))
        return false;
    record.release();
    return true;
}

QString ImpDefnFax::importLine(const QString &name) const
{
    // An unknown name gives an empty string, not an error.
    const FaxTaskData *record = importList->getTaskData(name);
    return record ? record->getRecordString() : QString();
}

void ImpDefnFax::importRemove(const QString &name)
{
    importList->deleteTaskData(name);
}

void ImpDefnFax::importClear()
{
    importList->clear();
}
