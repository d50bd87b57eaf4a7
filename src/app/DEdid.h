#pragma once

#include "app/AutoLogoutSplash.h"
#include "login/gui/EdcLogin.h"
#include "util/ImgSetting.h"
#include "util/StudySetting.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class BatchEditForm;
class BookmarkForm;
class DB;
class DispForm;
class EcTrigger;
class EdcTask;
class EmailForm;
class InputForm;
class OdmForm;
class PreferenceForm;
class RouterMain;
class DataForm;
class SubmitForm;
class TraceForm;
class EdcMenu;
class EdcUserPerm;
class FaxForm;
class HistoryForm;
class ListForm;
class PatientForm;
class QFrame;
class QGridLayout;
class QueryForm;
class ReportForm;
class RsnForm;
class StatusForm;
class Study;
class StudyForm;
class TabForm;
class VXsqlite;
class WebUsage;

using LoginWindow = EdcLogin;

// The program's one main window: it keeps the local preference database and
// the login window, opens the study the login window loaded, hosts its view
// pages, moves between views, watches for inactivity and starts the program
// anew after an automatic logout or a lost connection.
class DEdid : public QMainWindow, public AutoLogoutSplash
{
    Q_OBJECT
public:
    DEdid(QWidget *parent, Qt::WindowFlags flags, const QString &login, const QString &password, const QString &server,
        int loginOption, const QString &appName, const QString &shortName);
    ~DEdid() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The options every restart passes on; main sets them.
    QStringList restartArgs;

    void createEdcTab();
    void setupEdcTabs();
    // False, leaving the study open, when save is set and a page keeps its
    // unsaved changes.
    bool removeEdcTab(bool save);
    void closeChildWindows();
    void setStudy(Study *study);
    void showEdcTab();

    bool hasViewPerm(int view) const;
    void setViewPerm(int view, bool visible);
    void checkTabPerm();

    void createRouter(DB *db);
    // The options of an unattended batch run; false for a name with a
    // character a shell or a file system could misread, or an unwritable
    // HTML file.
    bool setBatchOpt(const QString &ctlFile, const QString &names, const QString &listArg, const QString &htmlFile);

    bool makePath();
    bool createPrefTable();
    bool createSvrHistTable();
    bool createPrxHistTable();
    bool createLutPrefTable();
    bool createImgPrefTable();
    bool createRutPrefTable();
    // Writes the open study's OSTPREF row; false when it could not be saved.
    bool saveCurrentSetting();
    void resetClock();

    // Hands the usage store and its registered servers to the login window.
    void setWebDB(WebUsage *usage, const QStringList &servers);
    // The signed-in user's permissions in the open study; null without them.
    EdcUserPerm *userPerm() const;

    // The idle check's length of a minute and the countdown's seconds: the
    // defaults, shortened by tests.
    qint64 minuteMs = 60000;
    unsigned countdownSeconds = 10;

signals:
    void SessionTimeout();
    void EcLoaded(bool keep);

public slots:
    void slotReloadLut();
    void slotReloadEc(bool keep);
    void slotChangePassword();
    void slotOpenPreference();
    void slotStudyReady(Study *study);
    void slotCloseStudy();
    void slotEcCloseStudy();
    void slotAboutToQuit();
    void slotSaveSettingOnTimeOut();
    void slotEcLogoutSession();
    void slotPasswordFailure();
    void slotGotoEdcTab(int view);
    void setCurrentView(int view);
    void slotOpenDataPatient(int site, qint64 id);
    void slotOpenDataVisit(int site, qint64 id, int visit);
    void slotOpenDataQuery(int site, qint64 id);
    void slotOpenDataField(int site, qint64 id, int visit, int plate, int field, int code);
    void slotOpenDataField(int site, qint64 id, int visit, int plate, int field);
    void slotSwitchToDataPlate(const QString &image, int site, qint64 id, int visit, int plate, int field, int code);
    void slotSwitchToDataPlate(const QString &image, int site, qint64 id, int visit, int plate, int field);
    void slotSwitchToDataPlate(int site, qint64 id, int visit, int plate, int field, int code);
    void slotSwitchToDataPlate(int site, qint64 id, int visit, int plate, int field);
    void slotSwitchToFaxPage(qint64 id, int visit, int plate, int field, int code);
    void slotSwitchToFaxPage(qint64 id, int visit, int plate, int field);
    void slotLostConnection();
    // The connection was set up again without a lock its session held: told
    // in the server's words, the windows and their typed values kept.
    void slotResumeRefused(const QString &text);
    void slotAutoLogout(const QString &title, const QString &text);
    void slotNewLogin();
    void slotPreferChanged(int mask);
    void slotPrefer2Changed(int mask);
    void slotPreferLockChanged(int lock);
    void slotPreferBkgdChanged(const QString &name, bool notify);
    void slotSaveResolutionSetting(bool isHD);
    void slotAutoLogoutChanged(int minutes, bool store);
    void slotTraceEditCheck();
    void slotEnterFullScreen();
    void slotRouterReady(DB *db);
    void slotOpenVXrouter();
    void slotCloseRouter();
    void slotExitRouter();
    void slotExitFullScreen();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slotSetLongJob(bool on);
    void slotDrfPathChanged(const QString &path);

public:
    bool longJob = false;
    bool logoutStarted = false;
    bool clockWrong = false;
    QElapsedTimer idleClock;
    QTimer idleTimer;
    QPointer<Study> study;
    StudySetting studySetting;
    int lockMode = 1;
    ImgSetting imgSetting;
    EdcTask *edcTask = nullptr;
    EcTrigger *ecTrigger = nullptr;
    QString pendingFaxImage;
    qint64 pendingFaxId = -1;
    int pendingFaxVisit = -1;
    int pendingFaxPlate = -1;
    EdcMenu *edcMenu = nullptr;
    TabForm *tabForm = nullptr;
    StudyForm *studyForm = nullptr;
    PatientForm *patientForm = nullptr;
    DataForm *dataForm = nullptr;
    QueryForm *queryForm = nullptr;
    RsnForm *rsnForm = nullptr;
    FaxForm *faxForm = nullptr;
    ReportForm *reportForm = nullptr;
    StatusForm *statusForm = nullptr;
    ListForm *listForm = nullptr;
    HistoryForm *historyForm = nullptr;
    BatchEditForm *batchEditForm = nullptr;
    OdmForm *odmForm = nullptr;
    PreferenceForm *preferenceForm = nullptr;
    int autoLogoutMinutes = 10;
    QPointer<RouterMain> routerMain;
    bool routerActive = false;
    bool helpPageStale = false;
    bool batchHtmlOut = false;
    QString batchCtlFile;
    QString batchListArg;
    QString batchHtmlFile;
    QString batchOutDir;
    QStringList batchNames;
    LoginWindow *loginForm = nullptr;
    QFrame *centralFrame = nullptr;
    QGridLayout *centralLayout = nullptr;
    DispForm *roleWin = nullptr;
    QString roleSummaryHtml;
    DispForm *pagePropWin = nullptr;
    DispForm *fieldPropWin = nullptr;
    DispForm *studyHelpWin = nullptr;
    DispForm *plateHelpWin = nullptr;
    DispForm *fieldHelpWin = nullptr;
    TraceForm *traceForm = nullptr;
    InputForm *inputForm = nullptr;
    SubmitForm *submitForm = nullptr;
    EmailForm *emailForm = nullptr;
    BookmarkForm *bookmarkForm = nullptr;
    VXsqlite *sqlDB = nullptr;
    QString prefWarning;
    // An unattended package run: its options (none outside such a run) and
    // its end.
    BookmarkForm *packageOptions = nullptr;
    bool packageDone = false;

    // --- Property pages, help windows and role summary, patient packages and
    // ODM export, PDF submission and task-set output (DEdidReports.cpp,
    // DEdidExports.cpp).
public slots:
    void slotSaveTaskSet();
    void slotPrintTaskSet();
    void slotHelpContents();
    void slotHelpTask();
    void slotTaskInstruction();
    void slotHelpRole();
    void slotHelpStudy();
    void slotHelpPlate();
    void slotHelpField();
    void slotSetStudyHelp(const QString &text);
    void slotSetPlateHelp(const QString &text, const QString &name);
    void slotSetFieldHelp(const QString &text, const QString &name);
    void slotPageProperty(qint64 patientId, int visit, int plate);
    void slotFieldProperty(int plate, int field);
    void slotSubmitPDF();
    void slotTransmitPDF();
    void slotCreatePatientPackage();
    void slotStartCreatePackage();
    void slotOdmExport();
    void slotOdmExportStart();

    // --- end of the property, help and export block

private:
    // Whether a wheel event for the object goes to a scroll area without the
    // focus; only the focused area scrolls.
    static bool isUnfocusedScrollArea(QObject *watched);
    void logoutNow();
    // Starts the program anew with the passed-on options and the start
    // option, then ends this process with status 2.
    void restartProgram(const QString &startOption, bool quitFirst);
    // The connection was lost while a run that keeps an account
    // (AccountedRun) went on: the restart waits for the last to end.
    bool connectionLostInRun = false;
    void slotAccountedRunsEnded();
    QList<class ViewPage *> pagesInOrder() const;
    bool studyShown() const;
    bool loginInSession() const;
    void releaseStudyOnServer();
    void openDataField(int site, qint64 id, int visit, int plate, int field, int code, bool fromList);
    bool createTable(const QString &table);
    void handOverToEcHandler();
    void fillPackageDialog();
    QStringList siteLines() const;
    void firstView();
    bool offerResume();
    QList<class DispForm *> displayWindows() const;
    bool inCheck = false;
    bool saveFailureReported = false;
};
