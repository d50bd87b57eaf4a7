/*
 * Connects the shared import dialog to view records. What is read from the file is kept in an
 * import list owned here and shared with the embedded editor, and the study's own list is reached
 * through the task set whenever it is needed. The editor reports name changes and verification
 * results by signal, and DoVerify runs the other way to start a check. Study, task and the two
 * data maps are passed on to the editor by the setters.
 */
#include "views/gui/ImpDefnView.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "views/core/ViewDataList.h"
#include "views/gui/ViewDefine.h"

namespace {

// The order must match the fields of ImpDefnKind, as nothing here names them: 28 is shortest, 9 is
// createdField and 10 is modifiedField.
const ImpDefnKind kindView
    = { "Ostrella - Import Views", "View File", "Select view file to import", "View List", "Ostrella - Select Views",
          "# Views for study", 28, "It appears that the selected file is not a valid Vessaro view file.",
          "The selected file does not contain valid views.", "This view name already exists",
          "You are about to import the following views:", "This view has been imported", 9, 10 };

// The texts above are translated in this dialog's context.
[[maybe_unused]] const char *const texts[] = { QT_TRANSLATE_NOOP("ImpDefnView", "Ostrella - Import Views") };

// Reads through the pointer unchecked, so the caller must rule out null, as studyListNames does.
QStringList viewNames(const ViewDataList *list)
{
    QStringList names;
    for (const ViewData *v : list->getRecords())
        names << v->getName();
    return names;
}

} // namespace

// The base keeps only a reference to kindView, which works because that constant has static
// storage.
ImpDefnView::ImpDefnView(QWidget *parent)
    : ImpDefn(parent, kindView)
    , importList(std::make_unique<ViewDataList>())
{
    editor = new ViewDefine(this, true);
    editor->setImportList(importList.get());
    setEditor(editor);
    connect(editor, &ViewDefine::NameChanged, this, qOverload<const QString &>(&ImpDefn::slotNameChanged));
    connect(editor, &ViewDefine::Verified, this, qOverload<bool, const QString &>(&ImpDefn::slotVerified));
    connect(editor, &ViewDefine::VerifyRequired, this, &ImpDefn::slotVerifyRequired);
    connect(this, &ImpDefn::DoVerify, editor, &ViewDefine::slotVerify);
}

// Left to the QWidget base, the editor would be deleted only after importList had already been
// destroyed.
ImpDefnView::~ImpDefnView()
{
    // The editor looks into the import list until it goes.
    delete editor;
}

void ImpDefnView::setStudy(Study *s)
{
    study = s;
    editor->setStudy(s);
}

void ImpDefnView::setEdcTask(EdcTask *t)
{
    // The base holds the task in a QPointer, which turns null if the task is destroyed; hence the
    // check on task in each study operation.
    task = t;
    editor->setEdcTask(t);
}

void ImpDefnView::setListDataMap(ListDataMap *m)
{
    editor->setListDataMap(m);
}

void ImpDefnView::setModDataMap(ModDataMap *m)
{
    editor->setModDataMap(m);
}

void ImpDefnView::clearEditor()
{
    editor->slotClear();
}

void ImpDefnView::showInEditor(const QString &name)
{
    editor->populateView(name);
}

void ImpDefnView::verifyEditor()
{
    editor->slotVerify();
}

bool ImpDefnView::hasStudyList() const
{
    return task && task->getViewData();
}

QStringList ImpDefnView::studyListNames() const
{
    const ViewDataList *list = task ? task->getViewData() : nullptr;
    return list ? viewNames(list) : QStringList();
}

bool ImpDefnView::studyAdd(const QString &line)
{
    ViewDataList *list = task ? task->getViewData() : nullptr;
    if (!list)
        return false;
    auto record = std::make_unique<ViewData>(line);
    // Ownership moves only on success: a refused record is still held by the unique_ptr and is
    // freed on return.
    if (!list->addViewData(record.get()))
        return false;
    record.release();
    return true;
}

void ImpDefnView::studyRemove(const QString &name)
{
    if (ViewDataList *list = task ? task->getViewData() : nullptr)
        list->deleteViewData(name);
}

bool ImpDefnView::saveStudyList()
{
    // False covers both a missing task and a failed request.
    return task && task->requestSaveViews();
}

bool ImpDefnView::reloadStudyList()
{
    return task && task->requestViewData();
}

bool ImpDefnView::importAdd(const QString &line)
{
    auto record = std::make_unique<ViewData>(line);
    if (!importList->addViewData(record.get()))
        return false;
    record.release();
    return true;
}

QString ImpDefnView::importLine(const QString &name) const
{
    const ViewData *record = importList->getViewData(name);
    // Gives an empty string when no view has this name.
    return record ? record->getRecordString() : QString();
}

void ImpDefnView::importRemove(const QString &name)
{
    importList->deleteViewData(name);
}

void ImpDefnView::importClear()
{
    importList->clear();
}
