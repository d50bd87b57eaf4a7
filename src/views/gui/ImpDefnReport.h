#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class EdcTask;
class ReportInfoList;
class Study;

// The report-list import of the Reports tab. Until the import of report-list
// files is built it keeps what the tab hands it and closes at once, adding
// no list.
class ImpDefnReport : public QDialog
{
    Q_OBJECT
public:
    explicit ImpDefnReport(QWidget *parent = nullptr);

    void setStudy(Study *s, ReportInfoList *infos)
    {
        study = s;
        reportInfos = infos;
    }
    void setEdcTask(EdcTask *t) { task = t; }
    void setVXReports(const QStringList &names) { vxReports = names; }
    void setStudyReports(const QStringList &names) { studyReports = names; }
    QStringList getVXReports() const { return vxReports; }
    QStringList getStudyReports() const { return studyReports; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ReportInfoList *reportInfos = nullptr;
    QStringList vxReports;
    QStringList studyReports;
};
