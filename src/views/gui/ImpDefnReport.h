#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

class EdcTask;
class ReportInfoList;
class ReportDefine;
class ReportDataList;
class Study;

// The import of report lists from a file of their export command, for
// the Reports tab, which holds the list's lock while it runs.
class ImpDefnReport : public ImpDefn
{
    Q_OBJECT
public:
    explicit ImpDefnReport(QWidget *parent = nullptr);
    ~ImpDefnReport() override;

    void setStudy(Study *s, ReportInfoList *infos);
    void setEdcTask(EdcTask *t);
    void setVXReports(const QStringList &names);
    void setStudyReports(const QStringList &names);
    ReportDefine *getEditor() const { return editor; }
    ReportDataList *getImportList() const { return importList.get(); }

protected:
    Study *currentStudy() const override { return study; }
    void clearEditor() override;
    void showInEditor(const QString &name) override;
    void verifyEditor() override;
    bool hasStudyList() const override;
    QStringList studyListNames() const override;
    bool studyAdd(const QString &line) override;
    void studyRemove(const QString &name) override;
    bool saveStudyList() override;
    bool reloadStudyList() override;
    bool importAdd(const QString &line) override;
    QString importLine(const QString &name) const override;
    void importRemove(const QString &name) override;
    void importClear() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ReportDefine *editor = nullptr;
    std::unique_ptr<ReportDataList> importList;
};
