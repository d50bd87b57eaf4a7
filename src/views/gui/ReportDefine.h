#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class EdcTask;
class QListWidget;
class ReportInfoList;
class Study;

// The report-list definer of the Reports tab. Until report-list definition
// is built it keeps what the tab hands it and closes at once, changing no
// list.
class ReportDefine : public QDialog
{
    Q_OBJECT
public:
    ReportDefine(QWidget *parent, bool definitionMode);

    void setStudy(Study *s, ReportInfoList *infos)
    {
        study = s;
        reportInfos = infos;
    }
    void setEdcTask(EdcTask *t) { task = t; }
    void setHistoryWidget(QListWidget *list) { history = list; }
    void setVXReports(const QStringList &names) { vxReports = names; }
    void setStudyReports(const QStringList &names) { studyReports = names; }
    QStringList getVXReports() const { return vxReports; }
    QStringList getStudyReports() const { return studyReports; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    ReportInfoList *reportInfos = nullptr;
    QPointer<QListWidget> history;
    QStringList vxReports;
    QStringList studyReports;
};
