#pragma once

#include "views/gui/ImpDefn.h"

#include <memory>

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
    IMPDEFN_KIND_OPERATIONS

private:
    ReportDefine *editor = nullptr;
    std::unique_ptr<ReportDataList> importList;
};
