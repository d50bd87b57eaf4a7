#pragma once

#include "app/menus/ViewPage.h"
#include "model/RangeList.h"
#include "status/StatusFormUi.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class DataForm;
class EdcRequest;
class EdcTask;
class FaxForm;
class LookForm;
class PrintedFile;

class QChartView;
class QGridLayout;
class QTextStream;
class QueryForm;
class RsnForm;
class StatusMatrix;
class StatusMenu;
class StatusSelect;
class StatusWidget;
class Study;
class SubjectForm;
class TaskSelect;
class VXeditMenu;
class VXeventLoop;

// The Status tab (view 8) with its two faces: the database status view
// (page counts, criteria and the counts by level and status) and the
// dashboard (links, a summary of the study's counts, charts and the query
// problem codes). Every request goes one at a time and waits for its reply;
// a count opens its records as a task set in the Data, Queries or Reasons
// tab. One class over StatusForm*.cpp; its form is built in code
// (StatusFormUi.h).
class StatusForm : public ViewPage, public Ui::StatusForm
{
    Q_OBJECT
public:
    StatusForm(StatusMenu *menu, QWidget *parent = nullptr);
    ~StatusForm() override;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void setStudy(Study *study, EdcTask *task);
    void setDataWin(DataForm *form) { dataWin = form; }
    void setFaxWin(FaxForm *form) { faxWin = form; }
    void setQueryWin(QueryForm *form) { queryWin = form; }
    void setRsnWin(RsnForm *form) { rsnWin = form; }
    void requestStatusOnOpen() { slotUpdate(); }

    bool requestRouterCount();
    bool requestNewRecordCount();
    bool requestQcProblem();
    bool requestMatrix();
    bool requestStudyUsers();
    void buildRouterCount(QTextStream &stream);
    void buildNewRecordCount(QTextStream &stream);
    void buildQcProblem(QTextStream &stream);
    void buildMatrix(QTextStream &stream);
    void buildStudyUsers(QTextStream &stream);
    void updateSumTable(const QStringList &values);

    void showStatus(bool statusView);
    void showDashView() { showStatus(false); }
    void showStatusView() { showStatus(true); }
    void updateCharts(StatusMatrix *matrix) { updatePieCharts(matrix); }
    // The three pie charts of the dashboard, built anew from the counts.
    void updatePieCharts(StatusMatrix *matrix);

    // Criteria.
    QString getSiteList() const;
    QString getPatientList() const;
    QString getVisitList() const;
    QString getPlateList() const;
    bool verifySpec(QString &sites, QString &patients, QString &plates, QString &visits, QString &taskName);
    bool isSpecChanged() const;
    bool reqSubjects(const QString &sites, const QString &patients, const QString &visits, const QString &plates);
    void buildSubjects(QTextStream &reply);

    // Opening views from counts.
    void launchDataView(
        const QString &level, const QString &status, const QString &problems, const QString &kind, int count);
    void launchFaxView(int count);
    void launchRouter();
    // The selection description of a launch (what the task set keeps).
    QString launchSpec(const QString &level, const QString &status, const QString &problems, const QString &kind) const;

    QPointer<Study> study;
    QPointer<EdcTask> task;
    QueryForm *queryWin = nullptr;
    RsnForm *rsnWin = nullptr;
    DataForm *dataWin = nullptr;
    FaxForm *faxWin = nullptr;
    StatusMenu *statusMenu;
    StatusSelect *statusSelect = nullptr;
    StatusWidget *statusWidget = nullptr;
    QPointer<VXeditMenu> editMenu;
    VXeventLoop *eventLoop = nullptr;
    EdcRequest *dashRequest = nullptr;
    QGridLayout *chartLayout = nullptr;
    QChartView *recordChartView = nullptr;
    QChartView *queryChartView = nullptr;
    QChartView *reasonChartView = nullptr;
    LookForm *plateLookup = nullptr;
    LookForm *visitLookup = nullptr;
    LookForm *siteLookup = nullptr;
    TaskSelect *taskPicker = nullptr;
    SubjectForm *subjectForm = nullptr;
    bool printEnabled = false;
    QList<unsigned long long> subjectIds;
    QString pidSpec = QStringLiteral("*");
    QString siteSpec = QStringLiteral("*");
    QString plateSpec = QStringLiteral("*");
    QString visitSpec = QStringLiteral("*");
    Q_UINT64RangeList idRanges;
    Q_UINT32RangeList plateRanges;
    Q_UINT32RangeList visitRanges;
    int routerCount = 0;
    int newRecordCount = 0;
    int pagesInUse = 0;
    QString lastUpdate;
    QString criteriaSpec;
    QString criteria;
    QString criteriaPids = QStringLiteral("*");

    // The status view (not the dashboard) is the face shown.
    bool has_mgr_perm = true;
    // The user holds the dashboard right.
    bool has_dash_perm = false;
    // Patient criteria are in force: requests send criteriaPids.
    bool use_criteria_pids = false;

public slots:
    void slotUpdate();
    void slotReset();
    void slotRequestError(const QString &text);
    void slotAllQcToggled();
    void slotCustomContextMenuRequested();
    void slotSiteLookup();
    void slotPatientLookup();
    void slotVisitLookup();
    void slotPlateLookup();
    void slotTaskLookup();
    void slotSiteValueSelected(const QString &value);
    void slotVisitValueSelected(const QString &value);
    void slotPlateValueSelected(const QString &value);
    void slotTaskValueSelected(const QString &value);
    void slotStatusSelected(
        const QString &level, const QString &status, const QString &problems, const QString &kind, int count);
    void slotComponentSelected(int row, int column);
    void slotQcProbCodeSelected(int code);
    void slotSaveAsPDF();
    void slotPrint();
    void slotEmail();

public:
    // Printing and PDF of the face shown (the report or the dashboard page).
    bool doPrint(bool pdf, const QString &fileName);
    bool doPrintDash(bool pdf, const QString &fileName);
    // A page that could not be written to its file, said with its cause.
    void showNotWritten(const PrintedFile &file);
    // The report's line of the last update's selection criteria.
    QString printCriteria() const;

protected slots:
    void slotGotoEdcTab(int view) override;
    void slotDataMarkerClicked();
    void slotQcMarkerClicked();
    void slotRsnMarkerClicked();

signals:
    void RequestProcessed(int status);
    void RequestError(const QString &text);
    void OpenVXrouter();

private:
    int waitReply(quint16 id);
    bool connectionUp() const;
    void fitProblemView();
    void fitHelpText(bool afterToggle);
    LookForm *makeLookup(const QStringList &entries, const QString &suffix);
    void runLookup(LookForm *lookup, QWidget *at);
    bool faxSelect(const QString &settings, int level, bool doEc);
    bool linkPressed(QObject *watched);
    bool isLink(QObject *watched) const;
    void paintDashFrame();
    void markerClicked(QChartView *view, int markers, const char *const *statuses, const QString &kind);
};
