/*
 * Serves the base dialog's operations from two lists: the study's, fetched from the task set anew
 * at each call, and an import list of its own, which the embedded editor is also given. Records
 * arrive as text lines, become ReportData objects and pass into a list, while lookups and removals
 * go by name. Name changes and verification results come back from the editor as signals. Without
 * a task the study side answers false or empty.
 */
#include "views/gui/ImpDefnReport.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "views/core/ReportData.h"
#include "views/gui/ReportDefine.h"

namespace {

// Filled by position, so the values must keep the order of the fields in ImpDefnKind: 8 lands in
// shortest, 6 and 7 in createdField and modifiedField.
const ImpDefnKind kindReport = { "Ostrella - Import Report List", "Report List File",
    "Select report list file to import", "Report List", "Ostrella - Select Report List", "# Report list for study", 8,
    "It appears that the selected file is not a valid Vessaro report list file.",
    "The selected file does not contain valid report lists.", "This list name already exists",
    "You are about to import the following report list:", "This report list has been imported", 6, 7 };

// The texts above are translated in this dialog's context.
[[maybe_unused]] const char *const texts[] = { QT_TRANSLATE_NOOP("ImpDefnReport", "Ostrella - Import Report List") };

} // namespace

ImpDefnReport::ImpDefnReport(QWidget *parent)
    : ImpDefn(parent, kindReport)
    , importList(std::make_unique<ReportDataList>())
{
    editor = new ReportDefine(this, true);
    // The editor gets a plain pointer; ownership stays with importList.
    editor->setImportList(importList.get());
    setEditor(editor);
    // Both slots also have overloads that take a row, so qOverload has to name the ones without
    // it.
    connect(editor, &ReportDefine::NameChanged, this, qOverload<const QString &>(&ImpDefn::slotNameChanged));
    connect(editor, &ReportDefine::Verified, this, qOverload<bool, const QString &>(&ImpDefn::slotVerified));
    connect(editor, &ReportDefine::VerifyRequired, this, &ImpDefn::slotVerifyRequired);
    connect(this, &ImpDefn::DoVerify, editor, &ReportDefine::slotVerify);
}

// Members are destroyed before the QWidget base deletes its children, so an editor left to its
// parent would outlive the list.
ImpDefnReport::~ImpDefnReport()
{
    // The editor looks into the import list until it goes.
    delete editor;
}

void ImpDefnReport::setStudy(Study *s, ReportInfoList *infos)
{
    study = s;
    editor->setStudy(s, infos);
}

void ImpDefnReport::setEdcTask(EdcTask *t)
{
    task = t;
    editor->setEdcTask(t);
}

void ImpDefnReport::setVXReports(const QStringList &names)
{
    editor->setVXReports(names);
}

void ImpDefnReport::setStudyReports(const QStringList &names)
{
    editor->setStudyReports(names);
}

void ImpDefnReport::clearEditor()
{
    editor->slotClear();
}

void ImpDefnReport::showInEditor(const QString &name)
{
    editor->populateReport(name);
}

void ImpDefnReport::verifyEditor()
{
    editor->slotVerify();
}

bool ImpDefnReport::hasStudyList() const
{
    // Tells a missing list from an empty one, which studyListNames cannot do.
    return task && task->getReportData();
}

QStringList ImpDefnReport::studyListNames() const
{
    const ReportDataList *list = task ? task->getReportData() : nullptr;
    return list ? list->names() : QStringList();
}

bool ImpDefnReport::studyAdd(const QString &line)
{
    ReportDataList *list = task ? task->getReportData() : nullptr;
    if (!list)
        return false;
    auto record = std::make_unique<ReportData>(line);
    // The record is released only once the list has accepted it; on refusal the unique_ptr still
    // owns and frees it.
    if (!list->addReportData(record.get()))
        return false;
    record.release();
    return true;
}

void ImpDefnReport::studyRemove(const QString &name)
{
    if (ReportDataList *list = task ? task->getReportData() : nullptr)
        list->deleteReportData(name);
}

bool ImpDefnReport::saveStudyList()
{
    return task && task->requestSaveReports();
}

bool ImpDefnReport::reloadStudyList()
{
    return task && task->requestReportData();
}

bool ImpDefnReport::importAdd(const QString &line)
{
    auto record = std::make_unique<ReportData>(line);
    if (!importList->addReportData(record.get()))
        return false;
    record.release();
    return true;
}

QString ImpDefnReport::importLine(const QString &name) const
{
    const ReportData *record = importList->getReportData(name);
    // An unknown name gives an empty string.
    return record ? record->getRecordString() : QString();
}

void ImpDefnReport::importRemove(const QString &name)
{
    importList->deleteReportData(name);
}

void ImpDefnReport::importClear()
{
    importList->clear();
}
