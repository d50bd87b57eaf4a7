/*
 * Drives the main window through its life: the constructor builds the helper dialogs and the login
 * window, slotStudyReady replaces the login window with the study's tab pages, and removeEdcTab or
 * restartProgram ends the session. Opening a study compiles its edit checks, creates the tabs, and
 * then setStudy passes the study, the task object and the trigger to the pages. studySetting
 * carries the session between these steps and the local SQLite file, and it is filled from the
 * pages while they are still visible. The flags longJob, routerActive and logoutStarted decide
 * whether the idle timer may end the session. The page pointers come from tabForm, so methods that
 * use them test tabForm or studyShown() first.
 */
#include "app/DEdid.h"

#include "app/core/AppInfo.h"

#include "app/TabForm.h"
#include "app/core/Restart.h"
#include "app/core/StartOptions.h"
#include "app/menus/EdcMenu.h"
#include "batch/BatchEC.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"
#include "dataview/EcPageBridge.h"
#include "dataview/PatientForm.h"
#include "dataview/StudyForm.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "editcheck/gui/TraceForm.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "lists/gui/ListForm.h"
#include "login/EdcUserPerm.h"
#include "login/WebUsage.h"
#include "login/gui/InputForm.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "output/gui/SubmitForm.h"
#include "prefs/gui/PreferenceForm.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "router/RouterMain.h"
#include "status/HistoryForm.h"
#include "status/StatusForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/TaskGuiWindows.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "util/gui/InputFilter.h"
#include "util/gui/WindowPlacement.h"
#include "views/ReportForm.h"
#include "widgets/AskForm.h"
#include "widgets/DialogActivation.h"
#include "widgets/MesgForm.h"
#include "widgets/ScreenFit.h"
#include "widgets/VXtabBar.h"

#include "widgets/VXtreeWidget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmapCache>
#include <QProcess>
#include <QScreen>

#include <utility>

namespace {

// The edit-check handler's dialogs, one set for the process like the
// handler, on the main window that made them.
EcGuiWindows *ecWindows = nullptr;
// A QPointer turns null when the window it points to is destroyed. The destructor can therefore
// tell three cases apart: this window made the dialogs, their maker is already gone, or another
// living window still owns them. It deletes them in the first two cases.
QPointer<DEdid> ecWindowsOwner;
// Their page half, over the canvas and field editors that each call names.
EcPageBridge ecPage;
} // namespace

// Builds everything that outlives a single study. The order matters: makePath() opens sqlDB before
// the settings and the login window receive the pointer, and inputForm exists before the password
// prompt captures it. The tab pages are not made here but in createEdcTab, once a study has been
// chosen.
DEdid::DEdid(QWidget *parent, Qt::WindowFlags flags, const QString &login, const QString &password, const QString &,
    int loginOption, const QString &appName, const QString &shortName)
    : QMainWindow(parent, flags)
    , AutoLogoutSplash(this)
    , studySetting(QString(), QString(), QString(), 0)
    , imgSetting(QString(), QString())
{
    QCoreApplication::setApplicationName(appName);
    setMinimumSize(800, 600);

    // The largest point size up to the system's whose line stays below 18
    // pixels.
    QFont font = QApplication::font();
    // Read before the loop changes the font. Qt returns -1 here when the font was specified in
    // pixels, and the test after the loop depends on that.
    const int systemSize = font.pointSize();
    // The loop runs downwards, so the first size that fits is the largest. If none from 18 to 11
    // fits, 10 remains as the fallback.
    int size = 10;
    for (int n = 18; n >= 11; --n) {
        font.setPointSize(n);
        if (QFontMetrics(font).height() < 18) {
            size = n;
            break;
        }
    }
    // With a system size of 9 and a fitting size of 12 the result is 9; with a system size of 14
    // it is 12. For a font given in pixels the cap is skipped, and the font keeps the size the
    // loop tried last.
    if (systemSize > 0)
        font.setPointSize(qMin(systemSize, size));
    QApplication::setFont(font);

    // closeChildWindows() skips windows that carry this name, which keeps the main window open
    // while its dialogs are closed around it. An empty name would be skipped as well, but another
    // name set later has to stay different from those of the child windows.
    setObjectName(QStringLiteral("OstrellaMainWindow"));
    setWindowTitle(
        QStringLiteral("Ostrella - ") + QCoreApplication::translate("QCoreApplication", "Vessaro Data Management"));
    MenuXpm &look = getMenuXpm();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The screen's own colour depth counts only if the menu look asks for it and a screen exists;
    // otherwise 8 is used.
    look.depth = look.useDisplayDepth && screen ? screen->depth() : 8;
    menuBar()->clear();
    menuBar()->hide();
    // The "|" filter of every entry widget works once the user is signed in
    // (the login window made and hidden): a login name or password typed
    // into the login window may hold a "|", which never reaches a "|" line.
    auto *pipeFilter = new PipeFilter(this);
    // The lambda captures this window and reads loginForm at each call, because the login window
    // is created further down in this constructor.
    pipeFilter->setGate([this] { return loginForm && !loginForm->isVisible(); });
    qApp->installEventFilter(pipeFilter);
    // Qt calls the filter installed last first, so eventFilter() below sees an event before the
    // pipe filter does. An event that it consumes, such as the wheel over an unfocused scroll
    // area, does not reach the pipe filter.
    qApp->installEventFilter(this);

    // Must precede the setSqlDB calls. If the file cannot be opened, sqlDB is null, the program
    // still runs, and prefWarning holds the text that explains it.
    makePath();
    studySetting.setSqlDB(sqlDB);
    imgSetting.setSqlDB(sqlDB);

    // These windows are children of this one and are reused for the whole run. A window added here
    // also belongs in displayWindows(), which setStudy uses to hand out the e-mail form.
    auto display = [this](const char *suffix, bool landscape) {
        auto *win = new DispForm(this);
        win->setShowPrint(true, landscape);
        win->setWindowTitle(AppInfo::windowTitle(suffix));
        return win;
    };
    roleWin = display(" - Show Roles", false);
    pagePropWin = display(" - Field Properties", true);
    fieldPropWin = display(" - Field Properties", false);
    studyHelpWin = display(" - Study Help", false);
    plateHelpWin = display(" - Page Help", false);
    fieldHelpWin = display(" - Field Help", false);
    preferenceForm = new PreferenceForm(this);
    preferenceForm->setMinimumSize(preferenceForm->sizeHint());
    EDC::setPrefWin(preferenceForm);
    traceForm = new TraceForm(this);
    inputForm = new InputForm(nullptr, false);
    // A page that must be signed asks for the password even when the study
    // has no edit-check handler.
    EDC::setPasswordPrompt(
        [form = QPointer<InputForm>(inputForm)](const QString &text, bool, bool signMode, bool clearFirst) {
            // The prompt is stored process-wide and can outlive this window, whose destructor
            // deletes the form. The QPointer then yields null instead of a dangling pointer. The
            // unnamed bool of the callback is not passed on.
            return EcGuiWindows::askPassword(form, text, 0, signMode, clearFirst);
        });
    submitForm = new SubmitForm(this);
    emailForm = new EmailForm(this);
    odmForm = new OdmForm(this);
    odmForm->setWindowTitle(tr("Ostrella - CDISC ODM Export"));
    connect(submitForm, &SubmitForm::TransmitPDF, this, &DEdid::slotTransmitPDF, Qt::UniqueConnection);
    connect(odmForm, &OdmForm::OdmExportStart, this, &DEdid::slotOdmExportStart, Qt::UniqueConnection);

    centralFrame = new QFrame(this);
    centralFrame->setFrameShape(QFrame::Box);
    centralFrame->setFrameShadow(QFrame::Plain);
    centralFrame->setLineWidth(0);
    centralLayout = new QGridLayout(centralFrame);
    centralLayout->setContentsMargins(1, 1, 1, 1);
    centralLayout->setSpacing(0);
    setCentralWidget(centralFrame);

    loginForm = new LoginWindow(sqlDB, nullptr, loginOption, appName, shortName);
    loginForm->setWindowTitle(windowTitle());
    loginForm->resize(loginForm->sizeHint());
    inputForm->setLoginForm(loginForm);
    connect(inputForm, &InputForm::PasswordFailure, this, &DEdid::slotPasswordFailure);
    QPalette pal = palette();
    // While no study is open this window shares the login window's background. slotStudyReady
    // switches to the application's palette, and removeEdcTab puts this one back.
    pal.setBrush(QPalette::Window, loginForm->palette().brush(QPalette::Window));
    setPalette(pal);

    connect(preferenceForm, &PreferenceForm::PreferChanged, this, &DEdid::slotPreferChanged);
    connect(preferenceForm, &PreferenceForm::Prefer2Changed, this, &DEdid::slotPrefer2Changed);
    connect(preferenceForm, &PreferenceForm::PreferLockChanged, this, &DEdid::slotPreferLockChanged);
    connect(preferenceForm, &PreferenceForm::PreferBkgdChanged, this, &DEdid::slotPreferBkgdChanged);
    connect(preferenceForm, &PreferenceForm::AutoLogoutChanged, this, &DEdid::slotAutoLogoutChanged);
    connect(this, &DEdid::SessionTimeout, loginForm, &LoginWindow::slotSessionTimeout);
    connect(loginForm, &LoginWindow::StudyReady, this, &DEdid::slotStudyReady);
    connect(loginForm, &LoginWindow::LostConnection, this, &DEdid::slotLostConnection);
    connect(AccountedRun::events(), &AccountedRunEvents::lastEnded, this, &DEdid::slotAccountedRunsEnded);
    connect(loginForm, &LoginWindow::RunLongJob, this, &DEdid::slotSetLongJob);
    connect(loginForm, &LoginWindow::RouterReady, this, &DEdid::slotRouterReady);
    connect(&idleTimer, &QTimer::timeout, this, &DEdid::slotSaveSettingOnTimeOut);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DEdid::slotAboutToQuit);

    // The timer polls every 5 seconds while idleClock measures the time since the last activity. A
    // limit that runs out just after a tick is therefore noticed at the next one, about 5 seconds
    // later.
    idleTimer.start(5000);
    idleClock.start();
    // After every dialog the window under it takes the keys again, so the
    // view shortcuts answer without a click first.
    DialogActivation::install();
    // Every dialog and login window comes up wholly on its screen; this
    // window stands where the user left it.
    ScreenFit::keepPlaceOf(this);
    ScreenFit::install();

    if (isRoamClient()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = loginForm->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            loginForm->move(frame.topLeft());
        }
    }
    // The login window comes up alone; this window stays hidden until slotStudyReady shows it.
    loginForm->show();
    hide();
    loginForm->activateWindow();
    loginForm->raise();

    // The automatic sign-in needs both values. With a name but no password the fields are left
    // alone and the user signs in by hand.
    if (!login.isEmpty() && !password.isEmpty()) {
        loginForm->nameVal->setText(login);
        loginForm->passVal->setText(password);
        loginForm->slotLogin();
    }
}

// Takes things apart in order of dependence: event filters first, then the objects that
// process-wide pointers refer to, then the login window, and sqlDB last because the objects before
// it were given that pointer. The process-wide pointers are cleared only where they still refer to
// something of this window, so that another window's registration survives.
DEdid::~DEdid()
{
    qApp->removeEventFilter(this);
    // The "|" filter asks the login window, which goes below: it goes
    // first, before the windows whose destruction still sends events.
    qDeleteAll(findChildren<PipeFilter *>(Qt::FindDirectChildrenOnly));
    if (EDC::getPrefWin() == preferenceForm)
        EDC::setPrefWin(nullptr);
    delete inputForm;
    delete routerMain;
    delete edcTask;
    edcTask = nullptr;
    delete ecTrigger;
    ecTrigger = nullptr;
    // The handlers made by the compile are this window's children: the
    // process-wide pointers must not outlive them.
    if (edcec_handler && edcec_handler->parent() == this) {
        // The handler is known through two separate pointers, the global one and the one
        // registered in EDC. Both are cleared with the delete, since getEcHandler() would
        // otherwise return a deleted object.
        delete edcec_handler;
        edcec_handler = nullptr;
        EDC::setEcHandler(nullptr);
    }
    // The Batch Edits page's runner lets go of the batch handler first.
    if (batchEditForm)
        batchEditForm->dropRunner();
    if (batch_handler && batch_handler->parent() == this) {
        delete batch_handler;
        batch_handler = nullptr;
        BATCH::setBatchHandler(nullptr);
    }
    if (ecWindows && (ecWindowsOwner == this || !ecWindowsOwner)) {
        // A handler that is still alive at this point belongs to another parent. It has to let go
        // of the dialogs before they are deleted.
        if (edcec_handler)
            edcec_handler->setWindows(nullptr);
        delete ecWindows;
        ecWindows = nullptr;
    }
    if (loginForm) {
        loginForm->close();
        delete loginForm;
        loginForm = nullptr;
    }
    delete sqlDB;
}

EdcUserPerm *DEdid::userPerm() const
{
    // Null without a study. Callers read null differently: checkTabPerm() grants no view, while
    // fillPackageDialog() leaves no plate out on account of permissions. Test the result before
    // using it.
    return study ? study->getUserPerm() : nullptr;
}

void DEdid::setWebDB(WebUsage *usage, const QStringList &servers)
{
    if (loginForm)
        loginForm->setWebDB(usage, servers);
}

// Signed in: the study list has arrived (it is empty until then).
bool DEdid::loginInSession() const
{
    return loginForm && loginForm->studyList() && loginForm->studyList()->topLevelItemCount() > 0;
}

void DEdid::slotChangePassword()
{
    if (loginForm)
        loginForm->changePassword(tr("Please indicate new password:"), true);
}

bool DEdid::studyShown() const
{
    // isVisible() is true only when the parents are shown too, so this is false while the main
    // window is hidden behind the login window or the router, even though tabForm still exists. A
    // minimised window counts as visible in Qt.
    return tabForm && tabForm->isVisible();
}

QList<ViewPage *> DEdid::pagesInOrder() const
{
    if (!tabForm)
        return {};
    // This order differs from the tab indexes: position 5 here is the fax page, whereas view 5 is
    // the history page. Use the list for loops over the pages and tabForm->widgetAt() to go from a
    // view number to its page. Without tabs the list is empty and such loops do nothing.
    return { studyForm, patientForm, dataForm, queryForm, rsnForm, faxForm, reportForm, statusForm, listForm,
        batchEditForm, historyForm };
}

// --- local preference database ---

bool DEdid::makePath()
{
    // The result tells only whether the folder exists. A database file that fails to open still
    // returns true; that failure shows in the null sqlDB and in prefWarning.
    const QString dir = PreferenceDb::folder();
    prefWarning.clear();
    const bool folderOk = QDir().mkpath(dir);
    if (!folderOk) {
        prefWarning = tr("Warning: unable to make path:<br>%1<br>").arg(dir);
    } else {
        const QString file = PreferenceDb::filePath();
        sqlDB = new VXsqlite(file);
        if (sqlDB->openDB()) {
            // Each call looks for its own table first, so an existing file that lacks one of them
            // gains it at the next start while the other tables keep their rows.
            createPrefTable();
            createSvrHistTable();
            createPrxHistTable();
            createLutPrefTable();
            createImgPrefTable();
            createRutPrefTable();
        } else {
            delete sqlDB;
            sqlDB = nullptr;
            prefWarning = tr("Warning: unable to create preference file:<br>%1<br>").arg(file);
        }
    }
    if (!prefWarning.isEmpty())
        prefWarning += tr("<br>You may continue to run Ostrella, but your preference settings will not be saved.");
    return folderOk;
}

// A table that exists is used as it is, whatever its columns.
bool DEdid::createTable(const QString &table)
{
    if (!sqlDB)
        return false;
    // The stored name is put in upper case before the comparison, so the argument must be upper
    // case itself, as with OSTPREF. A lower-case argument would match nothing, and the create
    // statement would run even though the table exists.
    const QString exists
        = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND upper(name)='%1'").arg(table);
    if (!sqlDB->execSQL(exists))
        return false;
    QByteArray data;
    bool isBlob = false;
    // A positive result means that the query found a row, hence the table is there and nothing is
    // created.
    if (sqlDB->getRowData(data, isBlob) > 0)
        return true;
    return sqlDB->execSQL(PreferenceDb::createStatement(table));
}

bool DEdid::createPrefTable()
{
    return createTable(QStringLiteral("OSTPREF"));
}

bool DEdid::createSvrHistTable()
{
    return createTable(QStringLiteral("SVRHISTORY"));
}

bool DEdid::createPrxHistTable()
{
    return createTable(QStringLiteral("PRXHISTORY"));
}

bool DEdid::createLutPrefTable()
{
    return createTable(QStringLiteral("LUTPREF"));
}

bool DEdid::createImgPrefTable()
{
    return createTable(QStringLiteral("IMGPREF"));
}

bool DEdid::createRutPrefTable()
{
    return createTable(QStringLiteral("ROUTERPREF"));
}

bool DEdid::saveCurrentSetting()
{
    // Collects the session's state from the preference form and the pages, then writes it. Nothing
    // is saved once the tabs are hidden, so callers save before removeEdcTab() hides them. The
    // logout field is not set here: a caller that wants to mark how the session ended sets it
    // beforehand.
    if (!studyShown())
        return false;
    StudySetting &s = studySetting;
    s.preference = preferenceForm->preference();
    s.preference2 = preferenceForm->preference2();
    s.preferLock = preferenceForm->preferLock();
    s.timeout = preferenceForm->timeOut();
    s.sessionDays = preferenceForm->sessionDays();
    // Stamped at each save, not just at a logout. The time that offerResume() shows is therefore
    // that of the last save.
    s.logoutTime = QDateTime::currentDateTime().toString(Qt::TextDate);
    s.window = tabForm->currentIndex();
    const QRect place = windowPlace(this);
    s.xpos = place.x();
    s.ypos = place.y();
    s.width = place.width();
    s.height = place.height();
    // The record is a text with "|" between its parts, which offerResume() splits again. The
    // uncommitted flag beside it makes the next session offer this page instead of the last view.
    s.record = dataForm->currentRecord();
    s.uncommitted = dataForm->isUnsavedRecord() ? 1 : 0;
    s.query = queryForm->getShowMode();
    s.querySite = queryForm->getWorkingSite();
    s.reason = rsnForm->getShowMode();
    s.reasonSite = rsnForm->getWorkingSite();
    s.traverse = dataForm->getTraverseMode();
    s.faxSelect = faxForm->getFaxSettings();
    s.lastReport = reportForm->getLastReport();
    s.reportFont = reportForm->getPreferFont();
    s.binderState = dataForm->getBinderState();
    s.reviewSplit = getReviewSplitMode();
    s.bkgdType = preferenceForm->getBkgdType(false);
    const bool saved = s.save();
    // A settings row that cannot be written is told once per session, not
    // at every save.
    if (!saved && sqlDB && !s.server.isEmpty() && !s.login.isEmpty() && !saveFailureReported) {
        // Set before the message opens, so that another save made while it is on the screen cannot
        // raise a second one. A save without a database, server or login fails without a message.
        saveFailureReported = true;
        MesgForm::warning(this, AppInfo::windowTitle(" - Warning"),
            tr("Your settings could not be saved in the local preference file:<br>%1")
                .arg(sqlDB->getErrMsg().toHtmlEscaped()));
    }
    return saved;
}

// --- study lifecycle ---

void DEdid::createEdcTab()
{
    // The tabs are made anew for each study. Deleting the old TabForm takes its pages along, and
    // setupEdcTabs() then fills the page members from the new one, so no page member may be used
    // between the two.
    if (tabForm) {
        centralLayout->removeWidget(tabForm);
        delete tabForm;
        tabForm = nullptr;
    }
    // The menu is made once and reused by later tab areas. Its connections sit inside this test
    // because those without UniqueConnection would otherwise be doubled with the second study.
    if (!edcMenu) {
        edcMenu = new EdcMenu(menuBar(), this);
        connect(edcMenu, &EdcMenu::FilePreference, this, &DEdid::slotOpenPreference);
        connect(edcMenu, &EdcMenu::NewLogin, this, &DEdid::slotNewLogin);
        connect(edcMenu, &EdcMenu::ChangePassword, this, &DEdid::slotChangePassword);
        connect(edcMenu, &EdcMenu::HelpAbout, loginForm, &LoginWindow::slotHelpAbout);
        connect(edcMenu, &EdcMenu::FileSaveTask, this, &DEdid::slotSaveTaskSet, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::FilePrintTask, this, &DEdid::slotPrintTaskSet, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpContent, this, &DEdid::slotHelpContents, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpColor, loginForm, &LoginWindow::slotHelpColor, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpTask, this, &DEdid::slotHelpTask, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpRole, this, &DEdid::slotHelpRole, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpStudy, this, &DEdid::slotHelpStudy, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpPlate, this, &DEdid::slotHelpPlate, Qt::UniqueConnection);
        connect(edcMenu, &EdcMenu::HelpField, this, &DEdid::slotHelpField, Qt::UniqueConnection);
    }
    tabForm = new TabForm(edcMenu, centralFrame);
    tabForm->hide();
    centralLayout->addWidget(tabForm, 1, 0);
    setupEdcTabs();
    // The tab bar takes the menu look's colours; an empty or unknown name
    // leaves the style's own, so the bar never turns black.
    const MenuXpm &look = getMenuXpm();
    QPalette tabPalette = tabForm->getTabBar()->palette();
    if (QColor::isValidColorName(look.backgroundColor))
        tabPalette.setBrush(QPalette::Window, QBrush(QColor::fromString(look.backgroundColor), Qt::SolidPattern));
    if (QColor::isValidColorName(look.textColor))
        tabPalette.setColor(QPalette::WindowText, QColor::fromString(look.textColor));
    tabForm->getTabBar()->setPalette(tabPalette);
    tabForm->getTabBar()->hide();
    // A provisional choice: setStudy has not yet set the rights on the new pages. showEdcTab()
    // settles the real first view through firstView() or offerResume().
    slotGotoEdcTab(2);
}

void DEdid::setupEdcTabs()
{
    // The index given to widgetAt() is also the view number used by slotGotoEdcTab() and
    // hasViewPerm(). static_cast checks nothing at run time, so a page moved within TabForm must
    // be moved here too; otherwise a pointer of the wrong type results.
    studyForm = static_cast<StudyForm *>(tabForm->widgetAt(0));
    patientForm = static_cast<PatientForm *>(tabForm->widgetAt(1));
    dataForm = static_cast<DataForm *>(tabForm->widgetAt(2));
    queryForm = static_cast<QueryForm *>(tabForm->widgetAt(3));
    rsnForm = static_cast<RsnForm *>(tabForm->widgetAt(4));
    historyForm = static_cast<HistoryForm *>(tabForm->widgetAt(5));
    faxForm = static_cast<FaxForm *>(tabForm->widgetAt(6));
    reportForm = static_cast<ReportForm *>(tabForm->widgetAt(7));
    statusForm = static_cast<StatusForm *>(tabForm->widgetAt(8));
    listForm = static_cast<ListForm *>(tabForm->widgetAt(9));
    batchEditForm = static_cast<BatchEditForm *>(tabForm->widgetAt(10));
    // The stored resolution is applied before ResolutionChanged is connected, so setting it here
    // cannot lead straight back into slotSaveResolutionSetting() and write the setting again.
    const bool hd = imgSetting.isHD != 0;
    dataForm->setResolution(hd);
    listForm->setResolution(hd);
    faxForm->setResolution(hd);

    connect(dataForm, &DataForm::ResolutionChanged, this, &DEdid::slotSaveResolutionSetting);
    connect(listForm, &ListForm::ResolutionChanged, this, &DEdid::slotSaveResolutionSetting);
    connect(faxForm, &FaxForm::ResolutionChanged, this, &DEdid::slotSaveResolutionSetting);
    // A braced list needs a single element type, hence the casts to the common base ViewPage,
    // where these signals are declared.
    for (ViewPage *page : { static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(reportForm),
             static_cast<ViewPage *>(listForm), static_cast<ViewPage *>(faxForm), static_cast<ViewPage *>(queryForm),
             static_cast<ViewPage *>(rsnForm), static_cast<ViewPage *>(batchEditForm) })
        connect(page, &ViewPage::RunLongJob, this, &DEdid::slotSetLongJob);
    // The fax view sends its image name first and reaches the overload that remembers the image
    // and can offer the way back. The list view sends no image, and its overload goes through
    // openDataField(), which marks the return to the list.
    connect(faxForm, &FaxForm::SwitchToDataPlate, this,
        qOverload<const QString &, int, qint64, int, int, int, int>(&DEdid::slotSwitchToDataPlate));
    connect(
        dataForm, &DataForm::SwitchToFaxPage, this, qOverload<qint64, int, int, int, int>(&DEdid::slotSwitchToFaxPage));
    connect(dataForm, &DataForm::SwitchToListPage, listForm, &ListForm::slotSwitchToListPage);
    connect(listForm, &ListForm::SwitchToDataPlate, this,
        qOverload<int, qint64, int, int, int, int>(&DEdid::slotSwitchToDataPlate));
    connect(dataForm, &DataForm::ReloadLut, this, &DEdid::slotReloadLut);
    connect(faxForm, &FaxForm::ReloadLut, this, &DEdid::slotReloadLut);
    connect(batchEditForm, &BatchEditForm::ReloadLut, this, &DEdid::slotReloadLut);
    connect(dataForm, &DataForm::ReloadEc, this, &DEdid::slotReloadEc);
    connect(faxForm, &FaxForm::ReloadEc, this, &DEdid::slotReloadEc);
    connect(batchEditForm, &BatchEditForm::ReloadEc, this, &DEdid::slotReloadEc);
    connect(dataForm, &DataForm::TraceEditCheck, this, &DEdid::slotTraceEditCheck);
    connect(faxForm, &FaxForm::TraceEditCheck, this, &DEdid::slotTraceEditCheck);
    connect(batchEditForm, &BatchEditForm::TraceEditCheck, this, &DEdid::slotTraceEditCheck);
    // Emitted once the edit checks are compiled, both when a study opens and when the checks are
    // reloaded, so the three pages that run checks learn of either event.
    connect(this, &DEdid::EcLoaded, dataForm, &DataForm::slotSetEcMode);
    connect(this, &DEdid::EcLoaded, faxForm, &FaxForm::slotSetEcMode);
    connect(this, &DEdid::EcLoaded, batchEditForm, &BatchEditForm::slotSetEcMode);
    for (ViewPage *page : { static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(studyForm),
             static_cast<ViewPage *>(queryForm), static_cast<ViewPage *>(rsnForm), static_cast<ViewPage *>(faxForm),
             static_cast<ViewPage *>(patientForm), static_cast<ViewPage *>(historyForm),
             static_cast<ViewPage *>(reportForm), static_cast<ViewPage *>(statusForm),
             static_cast<ViewPage *>(listForm), static_cast<ViewPage *>(batchEditForm) })
        connect(page, &ViewPage::CloseStudy, this, &DEdid::slotCloseStudy);
    // The data page is absent from this list because its own slotFileExit is the target: a logout
    // asked for on another page takes the data page's exit path.
    for (ViewPage *page : { static_cast<ViewPage *>(studyForm), static_cast<ViewPage *>(queryForm),
             static_cast<ViewPage *>(rsnForm), static_cast<ViewPage *>(faxForm), static_cast<ViewPage *>(patientForm),
             static_cast<ViewPage *>(historyForm), static_cast<ViewPage *>(reportForm),
             static_cast<ViewPage *>(statusForm), static_cast<ViewPage *>(listForm),
             static_cast<ViewPage *>(batchEditForm) })
        connect(page, &ViewPage::LogoutTool, dataForm, &DataForm::slotFileExit);
    connect(dataForm, &DataForm::QcLoaded, queryForm, qOverload<RecordTreeItem *>(&QueryForm::slotUpdateQc));
    connect(dataForm, &DataForm::RsnLoaded, rsnForm, qOverload<RecordTreeItem *>(&RsnForm::slotUpdateRsn));
    connect(dataForm, &DataForm::QcReloaded, queryForm, &QueryForm::slotReloadQc);
    connect(dataForm, &DataForm::RsnReloaded, rsnForm, &RsnForm::slotReloadRsn);
    connect(queryForm, &QueryForm::OpenDataField, this,
        qOverload<int, qint64, int, int, int, int>(&DEdid::slotOpenDataField));
    connect(rsnForm, &RsnForm::OpenDataField, this, qOverload<int, qint64, int, int, int>(&DEdid::slotOpenDataField));
    connect(dataForm, &DataForm::DrfPathChanged, this, &DEdid::slotDrfPathChanged);
    connect(listForm, &ListForm::DrfPathChanged, this, &DEdid::slotDrfPathChanged);
    connect(dataForm, &DataForm::PageProperty, this, &DEdid::slotPageProperty, Qt::UniqueConnection);
    connect(dataForm, &DataForm::FieldProperty, this, &DEdid::slotFieldProperty, Qt::UniqueConnection);
    connect(dataForm, &DataForm::SubmitPDF, this, &DEdid::slotSubmitPDF, Qt::UniqueConnection);
    connect(faxForm, &FaxForm::PageProperty, this, &DEdid::slotPageProperty, Qt::UniqueConnection);
    connect(faxForm, &FaxForm::FieldProperty, this, &DEdid::slotFieldProperty, Qt::UniqueConnection);
    connect(dataForm, &DataForm::FieldHelp, this, &DEdid::slotSetFieldHelp, Qt::UniqueConnection);
    connect(dataForm, &DataForm::PlateHelp, this, &DEdid::slotSetPlateHelp, Qt::UniqueConnection);
    connect(faxForm, &FaxForm::FieldHelp, this, &DEdid::slotSetFieldHelp, Qt::UniqueConnection);
    connect(faxForm, &FaxForm::PlateHelp, this, &DEdid::slotSetPlateHelp, Qt::UniqueConnection);
    connect(listForm, &ListForm::FieldHelp, this, &DEdid::slotSetFieldHelp, Qt::UniqueConnection);
    connect(listForm, &ListForm::PlateHelp, this, &DEdid::slotSetPlateHelp, Qt::UniqueConnection);
    connect(listForm, &ListForm::CreatePatientPackage, this, &DEdid::slotCreatePatientPackage, Qt::UniqueConnection);
    connect(dataForm, &DataForm::CreatePatientPackage, this, &DEdid::slotCreatePatientPackage, Qt::UniqueConnection);
    connect(listForm, &ListForm::OdmExport, this, &DEdid::slotOdmExport, Qt::UniqueConnection);
    connect(dataForm, &DataForm::OdmExport, this, &DEdid::slotOdmExport, Qt::UniqueConnection);

    // The other pages act on the data page through these pointers. All the pages belong to the
    // same TabForm, so the links are renewed together whenever the tabs are rebuilt.
    queryForm->dataWin = dataForm;
    rsnForm->dataWin = dataForm;
    patientForm->setDataWin(dataForm);
    historyForm->setDataWin(dataForm);
    studyForm->setDataWin(dataForm);
    reportForm->setDataWin(dataForm);
    statusForm->setDataWin(dataForm);
    statusForm->setFaxWin(faxForm);
    statusForm->setRsnWin(rsnForm);
    statusForm->setQueryWin(queryForm);
    listForm->setDataWin(dataForm);
    batchEditForm->setDataWin(dataForm);

    for (ViewPage *page : { static_cast<ViewPage *>(studyForm), static_cast<ViewPage *>(patientForm),
             static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(queryForm), static_cast<ViewPage *>(rsnForm),
             static_cast<ViewPage *>(faxForm), static_cast<ViewPage *>(historyForm),
             static_cast<ViewPage *>(reportForm), static_cast<ViewPage *>(statusForm),
             static_cast<ViewPage *>(listForm), static_cast<ViewPage *>(batchEditForm) })
        connect(page, &ViewPage::GotoEdcTab, this, &DEdid::slotGotoEdcTab);
    connect(statusForm, &StatusForm::OpenVXrouter, this, &DEdid::slotOpenVXrouter);
    connect(dataForm, &DataForm::ExitFullScreen, this, &DEdid::slotExitFullScreen);
    connect(dataForm, &DataForm::EnterFullScreen, this, &DEdid::slotEnterFullScreen);
    connect(faxForm, &FaxForm::ExitFullScreen, this, &DEdid::slotExitFullScreen);
    connect(faxForm, &FaxForm::EnterFullScreen, this, &DEdid::slotEnterFullScreen);
    connect(listForm, &ListForm::ExitFullScreen, this, &DEdid::slotExitFullScreen);
    connect(listForm, &ListForm::EnterFullScreen, this, &DEdid::slotEnterFullScreen);
}

void DEdid::slotStudyReady(Study *s)
{
    // Opens a study in a fixed order: read the image settings, initialise the edit-check handler,
    // make the tabs, compile the checks, join handler and dialogs, and only then call setStudy,
    // which hands the handler its data. showEdcTab() comes late because it runs dialogs and may
    // close the study again.
    setClinicalQC(false);
    if (DB *db = s ? s->getDB() : nullptr) {
        imgSetting.login = db->userName;
        imgSetting.server = db->host;
        // Told after the connection's own handling of the refusal is done.
        connect(db, &DB::resumeRefused, this, &DEdid::slotResumeRefused,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    // Read after login and server are filled in and before createEdcTab(), since setupEdcTabs()
    // applies imgSetting.isHD to the new pages.
    imgSetting.read();
    if (s) {
        s->applyFieldStyle();
        buildECschema(s);
    }
    delete routerMain;
    // Cleared for the new study; setStudy sets it again if the server rejects this computer's
    // clock.
    clockWrong = false;
    routerActive = false;
    init_ec_global_handler();
    createEdcTab();
    if (s)
        compile_edcec(s->editChecks, this);
    if (edcec_handler) {
        if (!ecWindows) {
            ecWindows = new EcGuiWindows(this);
            ecWindowsOwner = this;
        }
        // The dialog set survives from one study to the next, but the pages do not. Study and page
        // pointers are therefore renewed at each opening, even when ecWindows already existed.
        ecWindows->setStudy(s);
        ecWindows->setPageWindows(dataForm, faxForm);
        ecWindows->setBatchWindow(batchEditForm,
            [form = QPointer<BatchEditForm>(batchEditForm)] { return form ? form->currentBatchName() : QString(); });
        ecWindows->setPage(&ecPage);
        ecPage.setDataPage(dataForm);
        ecPage.setFaxPage(faxForm);
        edcec_handler->setWindows(ecWindows);
    }
    setStudy(s);
    if (loginForm)
        loginForm->hide();
    show();
    // The window takes the keyboard from the login window it replaces, as the
    // login window takes it back when the study closes.
    activateWindow();
    setPalette(QApplication::palette());
    // Evaluated before showEdcTab(), which closes a study whose setup does not match. A missing
    // study and an empty setup both count as usable.
    const bool setupUsable = !s || s->setupVersionCurrent || s->setupEmpty;
    showEdcTab();
    // The study may have been closed inside showEdcTab(), because of its setup version or by what
    // ran in its dialogs. The rest would then act on a study that is no longer open.
    if (!studyShown())
        return;
    if (!clockWrong && setupUsable)
        show_compile_mesg(false);
    emit EcLoaded(false);
    // One message covers both conditions, and the wrong clock wins if both hold, since the user
    // can correct that one and sign in again.
    if (clockWrong || (s && s->studyReadOnly)) {
        MesgForm form(this);
        form.setWindowTitle(tr("Ostrella - Warning"));
        form.setIcon(QMessageBox::Warning);
        form.setMesg(clockWrong
                ? tr("It appears that your computer's date and time are incorrect. Ostrella has been set to "
                     "view only mode until the date and time are fixed and login again.")
                : tr("<b>This study is in Read-Only mode.</b><br><br>You may view but not change "
                     "study:<br>data, queries, reasons or images."),
            true);
        form.setMinimumSize(form.sizeHint() + QSize(20, 20));
        form.exec();
    }
    if (dataForm)
        dataForm->setEnableImportDoc();
}

void DEdid::handOverToEcHandler()
{
    // Called from setStudy after edcTask and ecTrigger have been replaced; without it the handler
    // would keep pointers to the deleted ones. The same handler can pass through here for several
    // studies, so the connections are unique.
    EdcEC *handler = EDC::getEcHandler();
    if (!handler)
        return;
    handler->setSqlDB(sqlDB);
    handler->setEdcTask(edcTask);
    handler->setEmailWin(emailForm);
    handler->setEcTrigger(ecTrigger);
    handler->setInputForm(inputForm);
    handler->setStudy(study);
    handler->setUserPerm(userPerm());
    connect(handler, &EdcEC::EcCloseStudy, this, &DEdid::slotEcCloseStudy, Qt::UniqueConnection);
    connect(handler, &EdcEC::EcLogoutSession, this, &DEdid::slotEcLogoutSession, Qt::UniqueConnection);
}

// The study's sites as the site lookups list them: number, " - ", name.
QStringList DEdid::siteLines() const
{
    QStringList sites;
    if (!study)
        return sites;
    for (const Center *center : study->centers.getCenterList()) {
        if (!center)
            continue;
        QString line = QString::number(center->getNumber()) + QStringLiteral(" - ") + center->getName();
        if (center->isErrorMonitor())
            line += tr(" (Error Monitor)");
        sites.append(line);
    }
    return sites;
}

// The patient-package dialog lists the sites, the plates the user may see
// (never plate 501) and the visit map's ranges.
void DEdid::fillPackageDialog()
{
    EdcUserPerm *perm = userPerm();
    bookmarkForm->setSiteList(siteLines());
    QStringList plates;
    for (const Plate *plate : study->plates) {
        if (!plate || plate->getNumber() == 501 || (perm && !perm->isPlateVisible(plate->getNumber())))
            continue;
        // The number is padded to three digits, so plate 7 becomes "007 - " and sorts before "012
        // - ". The plain text sort below thus gives numeric order for numbers up to 999.
        plates.append(QString::asprintf("%03d - ", plate->getNumber()) + plate->description);
    }
    plates.sort();
    bookmarkForm->setPlateList(plates);
    bookmarkForm->setVisitList(study->visitMap.getRangeLabels());
}

void DEdid::setStudy(Study *s)
{
    // Assigned first because userPerm() reads the member, not the argument. A null study is
    // accepted: the code below then works with empty names, no trigger and a timeout of 10
    // minutes.
    study = s;
    delete edcTask;
    edcTask = new EdcTask(s);
    edcTask->setWindows(std::make_unique<TaskGuiWindows>());
    edcTask->setEmailWin(emailForm);
    inputForm->askUserName = true;
    delete ecTrigger;
    ecTrigger = nullptr;
    EdcUserPerm *perm = userPerm();
    DB *db = s ? s->getDB() : nullptr;
    if (s)
        ecTrigger = new EcTrigger(s, db, perm);
    handOverToEcHandler();

    // A computer clock the server disagrees with, or no level to sign off,
    // opens the study view-only.
    if (perm && db && !db->clockOk) {
        perm->setDBReadOnly(true);
        clockWrong = true;
    }
    // Like the clock test above, this has to run before lockMode is worked out, which asks the
    // permissions whether they are read-only.
    if (perm && perm->signOffLevels().isEmpty())
        perm->setDBReadOnly(true);

    delete bookmarkForm;
    bookmarkForm = nullptr;
    // The package dialog is made only for a desktop user with the data or list tab, at least one
    // of the three output rights, and a study that has sites. In other cases bookmarkForm stays
    // null, so it must be tested before use.
    if (s && perm && !isWebClient() && (perm->data_tab || perm->list_tab)) {
        const bool atMods = perm->hasReportPerm(QStringLiteral("VX_ATmods"), false);
        if ((perm->bookmark_pdf || perm->print_image || atMods) && !s->centers.getCenterList().isEmpty()) {
            bookmarkForm = new BookmarkForm(this, false, true);
            bookmarkForm->setPdfPerm(perm->bookmark_pdf, perm->print_image, atMods);
            fillPackageDialog();
            connect(bookmarkForm, &BookmarkForm::CreatePatientPackage, this, &DEdid::slotStartCreatePackage,
                Qt::UniqueConnection);
        }
    }
    if (perm && (perm->data_tab || perm->status_tab || perm->dashboard_tab))
        edcTask->loadTaskData();
    if (perm && perm->fax_tab)
        edcTask->loadFaxTaskData();

    // Serves as an index into the texts below: 0 is view only, 1 is lock patient. The remaining
    // entries are not chosen here.
    lockMode = (perm && perm->isDBReadOnly()) ? 0 : 1;
    connect(edcTask, &EdcTask::TaskChanged, this, &DEdid::slotTaskInstruction, Qt::UniqueConnection);
    if (edcMenu) {
        static const char *const modes[] = { QT_TR_NOOP("Database Mode: view only"),
            QT_TR_NOOP("Database Mode: lock patient"), QT_TR_NOOP("Database Mode: lock assessment"),
            QT_TR_NOOP("Database Mode: lock page"), QT_TR_NOOP("Database Mode: offline") };
        // QT_TR_NOOP only marks the texts for the translators; the translation itself happens in
        // this tr() call, in the language active now.
        edcMenu->setDBMode(tr(modes[lockMode]), QIcon());
    }
    const QString loginName = db ? db->userName : QString();
    const QString server = db ? db->host : QString();
    const QString studyName = s ? s->getName() : QString();
    saveMainWindowTitle(
        QStringLiteral("Ostrella [") + loginName + QLatin1Char('@') + server + QStringLiteral("] ") + studyName);
    setWindowTitle(getMainWindowTitle());

    studySetting.server = server;
    studySetting.login = loginName;
    studySetting.studyName = studyName;
    studySetting.study = s ? int(s->getNumber()) : 0;
    // Follows the assignment of server, login and study, which say whose settings are wanted.
    // Afterwards studySetting holds the stored session, including the logout mark that
    // showEdcTab() checks.
    studySetting.read();
    // Locks stored by an earlier session are dropped. New ones can arrive during this session
    // through slotPreferLockChanged().
    studySetting.preferLock = 0;
    setReviewSplitMode(studySetting.reviewSplit);
    dataForm->setLockMode(EDC_Lock(lockMode));
    emailForm->setMailTo(db ? db->userEmail : QString());

    // The study answers with its roles' limits where they set any.
    const int defaultMinutes = s ? s->getAutoLogoutDefault() : 10;
    const int maxMinutes = s ? s->getAutoLogoutMax() : 10;
    // With a default of 10 and a maximum of 30, a stored 0 becomes 10, 45 becomes 30 and 20 stays.
    // This runs before the value reaches autoLogoutMinutes and the preference form.
    if (studySetting.timeout <= 0)
        studySetting.timeout = defaultMinutes;
    else if (studySetting.timeout > maxMinutes)
        studySetting.timeout = maxMinutes;
    autoLogoutMinutes = studySetting.timeout;

    QStringList types { tr("Default") };
    if (s) {
        for (const QString &file : s->crfTypeMap.map)
            if (!file.isEmpty())
                types.append(file);
        s->switchResolution(imgSetting.isHD != 0, QString());
    }
    preferenceForm->setStudy(s);
    preferenceForm->setBkgdTypes(types);
    preferenceForm->setMaxTimeout(maxMinutes);
    preferenceForm->populate(studyName, loginName, studySetting.preference, studySetting.preference2,
        studySetting.preferLock, studySetting.timeout, studySetting.sessionDays, studySetting.bkgdType);
    if (s)
        s->setCRFType(s->crfTypeMap.getType(studySetting.bkgdType), false);

    // A reference, not a copy: a change that a preference signal makes to studySetting while the
    // form is being populated is seen by the calls below.
    const StudySetting &st = studySetting;
    studyForm->setStudy(s);
    patientForm->setStudy(s);
    faxForm->setEdcTask(edcTask, ecTrigger);
    faxForm->setStudy(s, st.preference, st.faxSelect);
    faxForm->setEmailWin(emailForm);
    faxForm->setSqlDB(sqlDB);
    faxForm->setPreference2(st.preference2);
    dataForm->setStudy(s, st.preference, edcTask, ecTrigger, st.drfPath);
    dataForm->setEmailWin(emailForm);
    dataForm->setSqlDB(sqlDB);
    // Bit 22 of the lock mask turns the key view off. slotPreferLockChanged() makes the same test
    // when the lock changes later, so the two must agree.
    dataForm->setEnableKeyView(!(st.preferLock & (1 << 22)));
    dataForm->setBinderState(st.binderState);
    queryForm->setStudy(s, edcTask);
    queryForm->setEmailWin(emailForm);
    queryForm->setPreference(st.preference);
    rsnForm->setStudy(s, edcTask);
    rsnForm->setEmailWin(emailForm);
    rsnForm->setPreference(st.preference);
    reportForm->setStudy(s, edcTask);
    reportForm->setEmailWin(emailForm);
    reportForm->setPreferFont(st.reportFont);
    statusForm->setStudy(s, edcTask);
    statusForm->setEmailWin(emailForm);
    listForm->setStudy(s, st.preference, edcTask, st.drfPath);
    listForm->setEmailWin(emailForm);
    historyForm->setStudy(s);
    submitForm->destination = server;
    batchEditForm->setStudy(s, edcTask, ecTrigger);
    odmForm->setStudy(s);
    // The export dialog's site lookup follows every study opened, whether
    // or not the user may build packages.
    odmForm->setSiteList(siteLines());
    for (DispForm *win : displayWindows())
        win->setEmailWin(emailForm);

    // Sets the view rights on the pages. firstView() and offerResume() rely on them when they look
    // for a view the user may open.
    checkTabPerm();
    longJob = false;
    roleSummaryHtml.clear();
    setWindowTitle(getMainWindowTitle());
    slotSetStudyHelp(s ? s->studyHelp : QString());
}

QList<DispForm *> DEdid::displayWindows() const
{
    // Holds the six windows that the constructor's display helper makes. A window missing here
    // would not receive the e-mail form in setStudy.
    return { roleWin, pagePropWin, fieldPropWin, studyHelpWin, plateHelpWin, fieldHelpWin };
}

void DEdid::showEdcTab()
{
    if (!isWebClient() && !isRoamClient()) {
        if (QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // A window saved on a larger screen is cut to the space available: a stored width of
            // 2560 becomes 1920 where only 1920 pixels are free.
            studySetting.width = qMin(studySetting.width, area.width());
            studySetting.height = qMin(studySetting.height, area.height());
            if (studySetting.ypos == 0)
                studySetting.ypos = 22;
            // The place saved is the window's own area (windowPlace), and
            // it comes back as that.
            const QRect wanted(studySetting.xpos, studySetting.ypos, studySetting.width, studySetting.height);
            // If the saved place cannot be restored, the window keeps its limited size and moves
            // to the top left of the available area.
            if (!restoreWindowPlace(this, wanted)) {
                resize(wanted.size());
                move(area.topLeft());
            }
        }
    }
    menuBar()->show();
    tabForm->show();
    menuBar()->clearFocus();
    if (isWebClient() || isRoamClient())
        showMaximized();

    // A setup older or newer than the program supports is announced and the study closed, before
    // any study-open check has run. An empty setup is let through.
    if (study && !study->setupVersionCurrent && !study->setupEmpty) {
        MesgForm form(this);
        form.setWindowTitle(tr("Ostrella - Warning"));
        form.setIcon(QMessageBox::Warning);
        form.setMesg(study->setupVersionNewer
                ? tr("<b>WARNING - newer study setup</b><br><br>The study setup is not compatible with the "
                     "current<br>version of Vessaro.")
                : tr("<b>WARNING - old study setup</b><br><br>The study setup is older than the current "
                     "version<br>of Vessaro. It needs to be migrated by a Vessaro<br>administrator using "
                     "VXmigrate before continuing."),
            false);
        form.setMinimumSize(form.sizeHint() + QSize(20, 20));
        form.exec();
        // The message ran its own event loop, in which the study may already have been closed, so
        // this is tested again.
        if (studyShown())
            slotCloseStudy();
        return;
    }

    // The flag holds off the idle logout while the study-open checks run. The clock restarts
    // afterwards, so their duration is not counted as the user's idle time.
    longJob = true;
    if (EdcEC *handler = EDC::getEcHandler())
        handler->execOpenStudy(true);
    if (dataForm && edcTask)
        dataForm->autoSelectAll(EDC_Work(edcTask->getPrefWorkMode()));
    longJob = false;
    idleClock.restart();

    // logoutNow() stores 1 and slotLostConnection() stores 3. Other endings leave 0 and lead
    // straight to firstView(), as does a declined offer.
    if ((studySetting.logout == 1 || studySetting.logout == 3) && offerResume())
        return;
    firstView();
}

void DEdid::firstView()
{
    // Picks the opening view. Number 11 stands for the dashboard, which has no tab of its own: it
    // shares page 8 with the status view, and setShowDashView() says which of the two that page
    // shows. The start is the data view, or the dashboard if bit 8 of preference2 asks for it and
    // the user may see it.
    setShowDashView(false);
    int view = 2;
    if (hasViewPerm(11) && (studySetting.preference2 & 8)) {
        view = 8;
        setShowDashView(true);
    }
    if (!hasViewPerm(view)) {
        setShowDashView(false);
        if (view == 8 && hasViewPerm(2)) {
            view = 2;
        } else if (view == 2 && hasViewPerm(11)) {
            view = 8;
            setShowDashView(true);
        } else {
            // Reached when neither the data view nor the dashboard is open to the user; the first
            // permitted view in this order wins. If none is permitted, view keeps its value and
            // slotGotoEdcTab() ignores the request.
            for (int v : { 6, 3, 4, 7, 8, 9, 10, 0, 1, 5 }) {
                if (hasViewPerm(v)) {
                    view = v;
                    break;
                }
            }
        }
    }
    slotGotoEdcTab(view);
    const int p = preferenceForm->preference();
    faxForm->setPreference(p);
    faxForm->setPreference2(preferenceForm->preference2());
    dataForm->setPreference(p);
    dataForm->setBinderState(studySetting.binderState);
    queryForm->setShowMode(studySetting.query);
    queryForm->setPreference(p);
    rsnForm->setShowMode(studySetting.reason);
    rsnForm->setPreference(p);
    listForm->setPreference(p);
    // Cleared and saved at once, so a resume offer that was declined is not repeated at the next
    // opening.
    studySetting.logout = 0;
    saveCurrentSetting();
}

// True when the user took the offer and the session is back where it was.
bool DEdid::offerResume()
{
    AskForm ask(this);
    if (hasViewPerm(11) && (studySetting.preference2 & 8)) {
        setShowDashView(true);
        slotGotoEdcTab(8);
    }
    QString text = studySetting.logout == 1
        ? tr("You were automatically logged out of your previous session at<br>%1")
        : tr("Your previous session was terminated due to communication problem at<br>%1");
    // The time is filled in before the record's parts are appended. A percent sign followed by a
    // digit in the stored record can therefore not be taken for a placeholder.
    text = text.arg(studySetting.logoutTime.toHtmlEscaped());
    QString question;
    if (studySetting.uncommitted) {
        // A record "12|1001|3|20" is shown as site 12, patient 1001, assessment 3 and page 20. A
        // missing part gives an empty text.
        const QString rec = studySetting.record;
        text += tr("<br><b>Site: %1").arg(rec.section(QLatin1Char('|'), 0, 0).toHtmlEscaped())
            + tr(", Patient: %1").arg(rec.section(QLatin1Char('|'), 1, 1).toHtmlEscaped())
            + tr(", Assessment: %1").arg(rec.section(QLatin1Char('|'), 2, 2).toHtmlEscaped())
            + tr(", Page: %1").arg(rec.section(QLatin1Char('|'), 3, 3).toHtmlEscaped())
            + tr("</b><br>The changes on this page have been lost.");
        question = tr("Do you want to return to this page?");
    } else {
        question = tr("Do you want to resume the previous session?");
    }
    ask.setMesg(
        studySetting.logout == 1 ? AppInfo::windowTitle(" - Auto Logout") : AppInfo::windowTitle(" - Information"),
        text, question, true);
    ask.setMinimumSize(ask.sizeHint());
    // Anything but 1 declines, including a dialog that closeChildWindows() rejects. The logout
    // mark is still set then, and firstView() clears it.
    if (ask.exec() != 1)
        return false;

    setShowDashView(false);
    // Unsaved changes lead back to their page in the data view, whatever tab was open; otherwise
    // the last tab is used.
    int view = studySetting.uncommitted ? 2 : studySetting.window;
    if (view == 8 && hasViewPerm(11))
        setShowDashView(true);
    if (!hasViewPerm(view)) {
        setShowDashView(false);
        // Rights may have been withdrawn since the last session. The dashboard is tried first, and
        // its number 11 is turned into page 8, the only form that slotGotoEdcTab() accepts.
        for (int v : { 11, 6, 2, 3, 4, 7, 8, 9, 10, 0, 1, 5 }) {
            if (hasViewPerm(v)) {
                view = v == 11 ? 8 : v;
                setShowDashView(v == 11);
                break;
            }
        }
    }
    const int p = preferenceForm->preference();
    // The stored record is opened before the switch to the data view, and not at all when another
    // view is resumed.
    if (view == 2 && dataForm->setCurrentRecord(studySetting.record))
        dataForm->setPreference(p);
    if (view == 7)
        reportForm->setLastReport(studySetting.lastReport);
    slotGotoEdcTab(view);
    dataForm->setTraverseMode(studySetting.traverse);
    dataForm->setBinderState(studySetting.binderState);
    queryForm->setShowMode(studySetting.query);
    queryForm->setPreference(p);
    rsnForm->setShowMode(studySetting.reason);
    rsnForm->setPreference(p);
    faxForm->setPreference(p);
    faxForm->setPreference2(preferenceForm->preference2());
    if (view == 3)
        queryForm->setWorkingSite(studySetting.querySite);
    if (view == 4)
        rsnForm->setWorkingSite(studySetting.reasonSite);
    studySetting.logout = 0;
    saveCurrentSetting();
    return true;
}

void DEdid::releaseStudyOnServer()
{
    // Events are processed below, and the connection may be deleted meanwhile. The QPointer lets
    // the loop notice that.
    QPointer<DB> db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return;
    db->releaseStudy(loginForm);
    // What follows (a new sign-in, the end of the process) may drop the
    // connection: the release goes out first.
    QElapsedTimer wait;
    wait.start();
    // Ends when nothing is pending, when the connection is gone, or after 5 seconds, so a silent
    // server cannot hold up the closing for good. User input is left out because the study is half
    // closed at this point.
    while (db && !db->pending.isEmpty() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

bool DEdid::removeEdcTab(bool save)
{
    // Returns false only if save is true and a page refuses to let go; the menus, the tasks and
    // the windows are then untouched. With save false, pending work is discarded without asking.
    // Otherwise it ends with the login window in front, even when there were no tabs.
    const QString plainTitle
        = QStringLiteral("Ostrella - ") + QCoreApplication::translate("QCoreApplication", "Vessaro Data Management");
    if (tabForm) {
        if (save) {
            if (!dataForm->saveOnExit() || !faxForm->saveOnExit())
                return false;
        } else {
            dataForm->discardOnExit();
            faxForm->discardOnExit();
        }
        if (edcMenu) {
            edcMenu->resetStudy();
            edcMenu->setMenuVisible(-1);
        }
        menuBar()->hide();
        delete ecTrigger;
        ecTrigger = nullptr;
        if (edcTask) {
            delete edcTask;
            edcTask = nullptr;
            // The pages are only hidden here and live on until createEdcTab() replaces them. Their
            // own references to the task object are therefore dropped together with it.
            dataForm->initTask();
            listForm->initTask();
            faxForm->setEdcTask(nullptr, nullptr);
            reportForm->edcTask = nullptr;
            batchEditForm->initTask();
        }
        if (!routerActive && study) {
            study->clearCache();
            // A lost connection skips the release silently.
            releaseStudyOnServer();
        }
        if (isRoamClient())
            showNormal();
        tabForm->deleteMedia();
        tabForm->hide();
        hide();
        if (loginForm) {
            QPalette pal = palette();
            pal.setBrush(QPalette::Window, loginForm->palette().brush(QPalette::Window));
            setPalette(pal);
            loginForm->show();
        }
        setWindowTitle(plainTitle);
        QPixmapCache::clear();
    }
    if (loginForm) {
        loginForm->setWindowTitle(plainTitle);
        loginForm->slotLogin(true);
        if (isRoamClient()) {
            loginForm->resize(loginForm->sizeHint());
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                QRect frame = loginForm->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                loginForm->move(frame.topLeft());
            }
        }
        loginForm->raise();
        loginForm->activateWindow();
    }
    return true;
}

void DEdid::closeChildWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isWindow() || w->objectName().isEmpty() || w == loginForm)
            continue;
        if (w->objectName() == objectName() || w->objectName() == QLatin1String("EdcHelpWindow"))
            continue;
        // Rejecting a modal dialog makes its exec() return 0, so code waiting on it that tests for
        // 1 takes the cancel path. Other windows are simply closed.
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    }
}

void DEdid::slotCloseStudy()
{
    // Unsaved fax work is dropped here, so what removeEdcTab(true) still asks about is mainly the
    // data page. The settings are saved in between, while the tabs are visible; the study stays
    // open if the data page refuses.
    if (tabForm && faxForm)
        faxForm->discardOnExit();
    longJob = false;
    idleClock.restart();
    saveCurrentSetting();
    closeChildWindows();
    removeEdcTab(true);
}

void DEdid::slotEcCloseStudy()
{
    // The way out for an edit check that closes the study: unlike slotCloseStudy() it discards
    // changes on both pages and cannot be refused. It does nothing once a logout is under way.
    if (logoutStarted || !tabForm)
        return;
    longJob = false;
    idleClock.restart();
    studySetting.logout = 0;
    saveCurrentSetting();
    closeChildWindows();
    QCoreApplication::processEvents();
    removeEdcTab(false);
    // Removes one override cursor, and only if it is the wait cursor, so a cursor set for another
    // purpose is kept.
    if (QCursor *cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor)
        QApplication::restoreOverrideCursor();
}

void DEdid::slotAboutToQuit()
{
    if (studySetting.study > 0)
        saveCurrentSetting();
}

void DEdid::closeEvent(QCloseEvent *event)
{
    // Batches that run are cancelled first; the window closes after them.
    if (batchEditForm && batchEditForm->cancelRunAndClose(this)) {
        event->ignore();
        return;
    }
    if (tabForm) {
        // The data page is asked before the fax page. Either one can keep the window open, and
        // then neither the countdown is cancelled nor the settings saved.
        for (ViewPage *page : { static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(faxForm) }) {
            if (!page->saveOnExit()) {
                event->ignore();
                return;
            }
        }
    }
    cancelAutoLogout();
    saveCurrentSetting();
    event->accept();
}

void DEdid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
}

void DEdid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void DEdid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

// --- view rights ---

bool DEdid::hasViewPerm(int view) const
{
    if (!tabForm)
        return false;
    // The status view and the dashboard share page 8, so the right to either one opens both
    // numbers. The page itself is asked only when there are no permissions to consult.
    if (view == 8 || view == 11) {
        if (const EdcUserPerm *perm = userPerm())
            return perm->dashboard_tab || perm->status_tab;
        return statusForm->isViewVisible(view);
    }
    // Keeps widgetAt() within the eleven tabs, 0 to 10; the result is used without a null test.
    if (view < 0 || view > 10)
        return false;
    return static_cast<ViewPage *>(tabForm->widgetAt(view))->isViewVisible(view);
}

void DEdid::setViewPerm(int view, bool visible)
{
    // Each page is told about each view, not just its own, so hasViewPerm() can ask the page at
    // the view's index and every page knows the whole set.
    for (ViewPage *page : pagesInOrder())
        page->setViewVisible(view, visible);
}

void DEdid::checkTabPerm()
{
    // Without the study's permissions no view is granted.
    const EdcUserPerm *p = userPerm();
    setViewPerm(0, p && p->info_tab);
    setViewPerm(1, p && p->patient_tab);
    setViewPerm(2, p && p->data_tab);
    setViewPerm(6, p && p->fax_tab);
    setViewPerm(3, p && p->query_tab);
    setViewPerm(4, p && p->reason_tab);
    setViewPerm(7, p && p->report_tab);
    setViewPerm(8, p && p->status_tab);
    setViewPerm(11, p && p->dashboard_tab);
    setViewPerm(9, p && p->list_tab);
    setViewPerm(10, p && p->batchTab());
    setViewPerm(5, p && p->history_tab);
}

// --- navigation ---

void DEdid::slotGotoEdcTab(int view)
{
    // Leaves the current view, switches, and then brings titles, menus, pages and the edit-check
    // handler in line with the new one. The data view can refuse to be left, in which case the
    // method stops early and nothing of the new view is started.
    if (!tabForm)
        return;
    // A view the user has no right to is never shown, whoever asks for it:
    // nothing below runs for it.
    if (!hasViewPerm(view) || view < 0 || view >= tabForm->tabCount())
        return;
    int current = tabForm->currentIndex();
    EDC::setBatchEditMode(view == 10);
    bool changed = true;
    // Leaving the fax view after a switch made by button, with a task done, tells the data view
    // what to select: the preferred work mode if the menu was used, otherwise editing.
    if (current == 6) {
        if (faxForm->isSwitchByBtn() && faxForm->isTaskPerformed()) {
            if (faxForm->isSwitchByMenu()) {
                dataForm->autoSelectAll(EDC_Work(edcTask ? edcTask->getPrefWorkMode() : 0));
                faxForm->clearSwitchFlag();
            } else {
                dataForm->autoSelectAll(EDC_WORK_EDIT);
            }
        }
    } else if (current == 2) {
        // Asking for the Data view while it is current finishes its field
        // too, with the field's exit check.
        changed = EDC::leaveFieldWithExitCheck();
    }
    if (changed) {
        tabForm->setCurrentIndex(view);
        current = view;
    }
    if (isMinimized())
        showNormal();
    // The data view kept its field: the menus, the marks and the refreshes
    // stay with it.
    if (!changed) {
        // Only the data view can refuse, so it is still current here and the batch mode set above
        // for the requested view is taken back.
        EDC::setBatchEditMode(false);
        return;
    }

    const QString main = getMainWindowTitle();
    switch (view) {
    case 2:
        // edcTask can be null: createEdcTab() asks for view 2 before setStudy has made the task
        // object.
        if (edcTask)
            dataForm->updateWindowTitle();
        break;
    case 3:
        if (edcTask)
            dataForm->updateWindowTitle();
        queryForm->slotShowQuery(queryForm->currentMode());
        break;
    case 4:
        if (edcTask)
            dataForm->updateWindowTitle();
        rsnForm->slotShowRsn(rsnForm->currentMode());
        break;
    case 6:
        if (edcTask)
            faxForm->updateWindowTitle();
        break;
    case 7:
        setWindowTitle(main + tr(" - Reports"));
        break;
    case 8:
        if (isShowDashView()) {
            setWindowTitle(main + tr(" - Dashboard"));
            statusForm->showDashView();
        } else {
            setWindowTitle(main + tr(" - Status"));
            statusForm->showStatusView();
        }
        statusForm->requestStatusOnOpen();
        break;
    case 9:
        listForm->updateWindowTitle(QString());
        break;
    case 10:
        setWindowTitle(main + tr(" - Batch Edits"));
        break;
    default:
        setWindowTitle(main);
        break;
    }
    if (edcMenu)
        edcMenu->setMenuVisible(current);
    for (ViewPage *page : pagesInOrder())
        page->setCurrentView(current);

    // Points the edit-check handler at the page that is about to be used. The fax and batch pages
    // take it for themselves; for the other views it goes to the data page, provided the user may
    // open that.
    if (view == 6) {
        dataForm->setFaxPageInUse(-1, -1, 0);
        faxForm->switchEcHandle();
        faxForm->openFaxSelection();
    } else if (view == 10) {
        batchEditForm->switchEcHandle();
    } else if (hasViewPerm(2)) {
        dataForm->switchEcHandle();
    }

    if (view == 2) {
        dataForm->openReturnPage();
    } else if (view == 9) {
        listForm->refreshCurrentRecord(-1, -1, -1, -1, -1);
        listForm->getViewList();
    } else if (view == 7) {
        reportForm->getReportList();
    }
    // Cleared on each completed switch. openDataField() therefore sets its return mark after
    // calling this method, not before.
    dataForm->setReturnToListView(false);
    EDC::setBatchEditMode(view == 10);
    if (view == 10)
        batchEditForm->getServerBatchList();
}

void DEdid::setCurrentView(int view)
{
    slotGotoEdcTab(view);
}

void DEdid::slotOpenDataPatient(int site, qint64 id)
{
    // The tab changes only if the patient could be opened; otherwise the user stays on the current
    // view. The visit and query versions below work the same way.
    if (dataForm && dataForm->gotoPatient(site, id))
        slotGotoEdcTab(2);
}

void DEdid::slotOpenDataVisit(int site, qint64 id, int visit)
{
    if (dataForm && dataForm->gotoVisit(site, id, visit))
        slotGotoEdcTab(2);
}

void DEdid::slotOpenDataQuery(int site, qint64 id)
{
    if (dataForm && dataForm->gotoQuery(site, id))
        slotGotoEdcTab(2);
}

// Common end of the jumps from queries, reasons and lists. Unlike the patient, visit and query
// jumps above, it shows the data view first and then looks for the page. fromList decides whether
// the data view offers the way back to the list.
void DEdid::openDataField(int site, qint64 id, int visit, int plate, int field, int code, bool fromList)
{
    if (!dataForm)
        return;
    EDC::setEcDirection(0);
    EDC::changeField(id, unsigned(visit), unsigned(plate), field);
    // Must come before the switch, since slotGotoEdcTab(2) calls openReturnPage() and would act on
    // a page kept from an earlier jump.
    dataForm->clearReturnPage();
    slotGotoEdcTab(2);
    // The data view stays where it is when it cannot open the page.
    dataForm->gotoField(site, id, visit, plate, field, code, false);
    dataForm->ensureFocusVisible();
    EDC::setDoEc(true);
    if (fromList)
        dataForm->setReturnToListView(true);
}

void DEdid::slotOpenDataField(int site, qint64 id, int visit, int plate, int field, int code)
{
    openDataField(site, id, visit, plate, field, code, false);
}

void DEdid::slotOpenDataField(int site, qint64 id, int visit, int plate, int field)
{
    openDataField(site, id, visit, plate, field, 0, false);
}

void DEdid::slotSwitchToDataPlate(int site, qint64 id, int visit, int plate, int field, int code)
{
    openDataField(site, id, visit, plate, field, code, true);
}

void DEdid::slotSwitchToDataPlate(int site, qint64 id, int visit, int plate, int field)
{
    openDataField(site, id, visit, plate, field, 0, true);
}

void DEdid::slotSwitchToDataPlate(const QString &image, int site, qint64 id, int visit, int plate, int field, int code)
{
    if (!dataForm)
        return;
    // Remembers the fax page being left, so that slotSwitchToFaxPage() can open it again on the
    // way back.
    pendingFaxImage = image;
    pendingFaxId = id;
    pendingFaxVisit = visit;
    pendingFaxPlate = plate;
    dataForm->setFaxPageInUse(id, visit, plate);
    // Negative numbers, or a plate of 0, mark a page that is not identified; it is not looked up,
    // and the question below follows at once.
    if (site >= 0 && id >= 0 && visit >= 0 && plate > 0
        && dataForm->gotoField(site, id, visit, plate, field, code, true))
        return;
    if (!tabForm)
        return;
    // Shows -1 as "(none)" and 0 as "0".
    auto number = [this](qint64 n) { return n < 0 ? tr("(none)") : QString::number(n); };
    AskForm ask(this);
    ask.setMesg(AppInfo::windowTitle(" - Switch to Data View"),
        tr("Unable to open this page in Data View:") + tr("<br><b>Patient:</b> %1").arg(number(id))
            + tr(", <b>Visit:</b> %1").arg(number(visit)) + tr(", <b>Plate:</b> %1").arg(number(plate)),
        tr("Do you wish to switch back to Fax View?"), true);
    ask.setButtonLabel(tr("Yes"), tr("No"));
    ask.setMinimumSize(ask.sizeHint());
    // On yes the open site is closed and the same image shown again in the fax view; any other
    // answer leaves the view as it is.
    if (ask.exec() == 1) {
        dataForm->closeSite();
        dataForm->setSwitchFaxViewBtnVisible(false);
        slotGotoEdcTab(6);
        faxForm->openFaxPage(image, 0, code);
    }
}

void DEdid::slotSwitchToDataPlate(const QString &image, int site, qint64 id, int visit, int plate, int field)
{
    slotSwitchToDataPlate(image, site, id, visit, plate, field, 0);
}

void DEdid::slotSwitchToFaxPage(qint64 id, int visit, int plate, int, int code)
{
    if (!faxForm)
        return;
    // The code is passed on only if the page now left is the one that was opened from the fax
    // view. If patient 1001, visit 3, plate 20 was remembered and the user returns from plate 21,
    // the remembered image still opens, but with -1 as the code.
    const int c = (id == pendingFaxId && visit == pendingFaxVisit && plate == pendingFaxPlate) ? code : -1;
    if (!pendingFaxImage.isEmpty())
        faxForm->openFaxPage(pendingFaxImage, -1, c);
    else
        faxForm->openFaxPage(pendingFaxId, pendingFaxVisit, pendingFaxPlate, -1, c);
    // What was remembered serves one return; a later switch starts from empty values.
    pendingFaxImage.clear();
    pendingFaxId = -1;
    pendingFaxVisit = -1;
    pendingFaxPlate = -1;
}

void DEdid::slotSwitchToFaxPage(qint64 id, int visit, int plate, int field)
{
    slotSwitchToFaxPage(id, visit, plate, field, 0);
}

// --- inactivity and restarts ---

void DEdid::resetClock()
{
    // During a long job in an open study user activity does not restart the clock;
    // slotSetLongJob(false) does so at the end. With the login window or the router in use,
    // activity counts regardless of longJob.
    if (!tabForm || routerActive || !longJob)
        idleClock.restart();
}

void DEdid::slotSetLongJob(bool on)
{
    longJob = on;
    if (!on)
        idleClock.restart();
}

// With a maximum of 30, a request for 45 sets 30, and 0 or less changes nothing. store also puts
// the value into studySetting; without it just the running session is affected.
void DEdid::slotAutoLogoutChanged(int minutes, bool store)
{
    // An edit check's time never exceeds what the user's roles allow.
    if (study && minutes > study->getAutoLogoutMax())
        minutes = study->getAutoLogoutMax();
    if (minutes < 1)
        return;
    autoLogoutMinutes = minutes;
    if (store)
        studySetting.timeout = minutes;
    resetClock();
}

// A scroll area takes its wheel through its viewport, so the viewport
// stands for the area. The area counts as focused when the focus is on it or
// on a widget inside it (a field being typed on the page it shows).
bool DEdid::isUnfocusedScrollArea(QObject *watched)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(watched);
    if (!area && watched && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        auto *parent = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        // Covers the viewport itself but not widgets placed deeper inside it. For those the result
        // is false and the wheel goes on to them.
        if (parent && parent->viewport() == w)
            area = parent;
    }
    if (!area)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    return !focus || (focus != area && !area->isAncestorOf(focus));
}

// Installed on the application, so events for any widget pass through here. That makes it the one
// place where activity is noticed; returning true stops the event from reaching its target.
bool DEdid::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Releasing a mouse button also ends a logout countdown in progress. The other events only
        // restart the clock.
        cancelAutoLogout();
        resetClock();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
        resetClock();
        break;
    case QEvent::Wheel:
        resetClock();
        if (isUnfocusedScrollArea(watched)) {
            // The event is accepted as well as filtered out; otherwise Qt would offer the wheel to
            // the parent widget next.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        resetClock();
        // The "|" rule is the pipe filter's: it asks the widget the key is
        // for, not the window the key passes through first, which never
        // allows a "|".
        auto *key = static_cast<QKeyEvent *>(event);
        // The shortcuts below use the page pointers, which are good only while a study is shown.
        if (!studyShown())
            break;
        // The key is not consumed: after full screen has been left, Escape still goes to the
        // widget it was meant for.
        if (key->key() == Qt::Key_Escape && isFullScreen()) {
            if (dataForm->isVisible())
                dataForm->slotFullScreen();
            if (listForm->isVisible())
                listForm->slotFullScreen();
            if (faxForm->isVisible())
                faxForm->slotFullScreen();
        }
        // Tests for the presence of Ctrl, so the shortcuts also answer when another modifier such
        // as Shift is held.
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_T || key->key() == Qt::Key_B) {
                const bool top = key->key() == Qt::Key_T;
                // The visible page's image scrolls; the key goes on when none did.
                if ((faxForm->isVisible() && faxForm->scrollFaxImage(top))
                    || (dataForm->isVisible() && dataForm->scrollFaxImage(top))
                    || (listForm->isVisible() && listForm->scrollFaxImage(top)))
                    return true;
            } else if (key->key() == Qt::Key_N) {
                slotNewLogin();
                return true;
            }
        }
        break;
    }
    case QEvent::InputMethod:
        resetClock();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void DEdid::slotSaveSettingOnTimeOut()
{
    // A tick that falls inside the countdown of an earlier tick is dropped.
    if (inCheck)
        return;
    const qint64 elapsed = idleClock.elapsed();
    // No logout while the router runs, while one has already begun, or during a long job. The
    // router reports its own logout through slotAutoLogout().
    if (routerActive || logoutStarted || longJob)
        return;
    if (studyShown()) {
        // The multiplication is done in 64 bits. Exactly at the limit the user stays signed in;
        // the logout begins beyond it.
        if (elapsed <= qint64(autoLogoutMinutes) * minuteMs)
            return;
        inCheck = true;
        QWidget *active = QApplication::activeWindow();
        if (!active) {
            // With no window of the program active, a countdown would go unseen. The task bar
            // entry is flashed and up to countdownSeconds are allowed for the user to return; if
            // nobody does, the countdown is skipped and the logout goes ahead.
            QApplication::alert(this, 10000);
            QElapsedTimer wait;
            wait.start();
            while (!QApplication::activeWindow() && wait.elapsed() < qint64(countdownSeconds) * 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            active = QApplication::activeWindow();
            if (active && elapsed <= qint64(autoLogoutMinutes) * minuteMs) {
                inCheck = false;
                return;
            }
        }
        // A false result means that the countdown was stopped, so the session goes on.
        if (active && !splashAutoLogout(active, countdownSeconds)) {
            inCheck = false;
            return;
        }
        inCheck = false;
        // Set before logoutNow() because that processes events: a lost connection or an edit
        // check's logout arriving then finds the flag and returns.
        logoutStarted = true;
        logoutNow();
        return;
    }
    if (loginForm && (loginInSession() || loginForm->passEntered())) {
        // The login window has its own limit once a password is entered or the study list has
        // arrived: one minute, or ten while its help is open for reading.
        const qint64 limit = (loginForm->isHelpVisible() ? 10 : 1) * minuteMs;
        if (elapsed > limit) {
            closeChildWindows();
            emit SessionTimeout();
            loginForm->resize(loginForm->sizeHint());
        }
    }
}

void DEdid::slotEcLogoutSession()
{
    if (logoutStarted || !tabForm)
        return;
    logoutNow();
}

// The session ends as an automatic logout: the settings kept with the
// logout marked, the windows closed and the program started again.
void DEdid::logoutNow()
{
    // The value 1 makes the next opening of the study offer to resume this session. It is saved
    // first, while the tabs are still visible; after that saveCurrentSetting() would write
    // nothing.
    studySetting.logout = 1;
    saveCurrentSetting();
    closeChildWindows();
    QCoreApplication::processEvents();
    tabForm->deleteMedia();
    restartProgram(QStringLiteral("-start=AutoLogout"), true);
}

void DEdid::slotPasswordFailure()
{
    MesgForm form(nullptr);
    form.setIcon(QMessageBox::Warning);
    form.setWindowTitle(QStringLiteral("Ostrella - vxlogout"));
    form.setMesg(tr("Your current session will be closed due to too many authentication failures."), true);
    form.setMinimumSize(form.sizeHint() + QSize(20, 20));
    form.exec();
    // Ends as an automatic logout, so the user is offered the session again after a successful
    // sign-in.
    slotEcLogoutSession();
}

void DEdid::slotLostConnection()
{
    if (logoutStarted || routerActive)
        return;
    if (AccountedRun::inProgress()) {
        // A restart now would cut off the accounted run. The loss is only noted, and
        // slotAccountedRunsEnded() calls this slot again after the last run has ended.
        connectionLostInRun = true;
        return;
    }
    if (studyShown()) {
        // Tells the next opening that the connection failed, so offerResume() words its message
        // accordingly. Without a visible study there is nothing to mark.
        studySetting.logout = 3;
        saveCurrentSetting();
    }
    closeChildWindows();
    if (loginForm) {
        loginForm->close();
        loginForm->deleteLater();
        loginForm = nullptr;
    }
    if (tabForm)
        tabForm->deleteMedia();
    restartProgram(QStringLiteral("-start=NoConnection"), false);
}

void DEdid::slotResumeRefused(const QString &text)
{
    if (logoutStarted)
        return;
    MesgForm form(this);
    form.setIcon(QMessageBox::Warning);
    form.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Server Lock"));
    // The server's words as they are: escaped once, and shown as the rich
    // text they then are.
    form.mesgLbl->setTextFormat(Qt::RichText);
    form.setMesg(text.toHtmlEscaped(), true);
    form.fitToText();
    form.exec();
}

void DEdid::slotAutoLogout(const QString &topic, const QString &)
{
    // If the tabs exist and the router is not the active part, the router alone is removed and the
    // study stays open. Otherwise the whole program restarts.
    if (tabForm && !routerActive) {
        delete routerMain;
        return;
    }
    closeChildWindows();
    if (loginForm) {
        loginForm->close();
        loginForm->deleteLater();
        loginForm = nullptr;
    }
    QCoreApplication::processEvents();
    if (tabForm)
        tabForm->deleteMedia();
    restartProgram(
        topic.contains(tr("Auto Logout")) ? QStringLiteral("-start=AutoLogout") : QStringLiteral("-start=NoConnection"),
        true);
}

void DEdid::slotAccountedRunsEnded()
{
    if (!connectionLostInRun)
        return;
    // Cleared before the call, because slotLostConnection() sets it again if another run has begun
    // in the meantime.
    connectionLostInRun = false;
    slotLostConnection();
}

void DEdid::restartProgram(const QString &startOption, bool quitFirst)
{
    // The study's locks on the server go with the session that ends here.
    if (studyShown() && !routerActive) {
        // Discarding comes before the release, so the pages give up their pending work while the
        // study is still held on the server. On a lost connection releaseStudyOnServer() returns
        // at once.
        dataForm->discardOnExit();
        faxForm->discardOnExit();
        releaseStudyOnServer();
    }
    const QStringList args = restartArguments(restartArgs, startOption);
    // The new process is started before this one ends, since afterwards nothing could start it. If
    // that fails the user is told, and this process ends all the same.
    if (!Restart::startDetached(args)) {
        // The user must know the program will not come back by itself.
        MesgForm::critical(nullptr, AppInfo::windowTitle(" - Error"),
            tr("Ostrella could not be started again. Please start it yourself."));
    }
    if (quitFirst) {
        // Asks the application to quit and handles the events that this sets off, before the
        // process is ended outright below.
        QCoreApplication::quit();
        QCoreApplication::processEvents();
    }
    Restart::endProcess(2);
}

void DEdid::slotNewLogin()
{
    if (isWebClient() || !loginForm)
        return;
    auto *proc = new QProcess;
    // Only the start option stands on the command line, where other programs could read it. The
    // name and password follow through the new process's standard input.
    proc->start(QCoreApplication::applicationFilePath(), { QStringLiteral("-start=NewWindow") }, QIODevice::ReadWrite);
    if (proc->waitForStarted(30000)) {
        proc->write(newWindowLine(loginForm->nameVal->text(), loginForm->passVal->text()));
        // Closing the channel lets the new process see the end of its input. The QProcess object
        // is not deleted on this path, because its destructor would kill the running program.
        proc->closeWriteChannel();
    } else {
        qDebug("Failed to Load New Window.");
        delete proc;
    }
}

// --- preferences ---

void DEdid::slotOpenPreference()
{
    if (!study || !preferenceForm || !tabForm)
        return;
    const QString studyName = study->getName();
    DB *db = study->getDB();
    const QString loginName = db ? db->userName : QString();
    // Kept from before the dialog, so that the entry fields are rebuilt only if the font really
    // changed.
    const QFont font = preferenceForm->dataEntryFont();
    if (preferenceForm->exec() == 1) {
        QString type = preferenceForm->getBkgdType(false);
        if (!type.isEmpty())
            type = study->crfTypeMap.getType(type);
        studySetting.logout = 0;
        // Saving also copies the form's values into studySetting. The timeout in the next line is
        // therefore the new one, and the two must not be swapped.
        saveCurrentSetting();
        autoLogoutMinutes = studySetting.timeout;
        study->setCRFType(type, true);
        const int p = preferenceForm->preference();
        dataForm->setPreference(p);
        faxForm->setPreference(p);
        faxForm->setPreference2(preferenceForm->preference2());
        listForm->setPreference(p);
        queryForm->setPreference(p);
        rsnForm->setPreference(p);
        if (preferenceForm->dataEntryFont() != font) {
            dataForm->changeDataEntryFont();
            faxForm->changeDataEntryFont();
        }
    } else {
        // Cancelled: the form is filled again from studySetting, so it does not reopen with the
        // entries that were given up.
        const StudySetting &st = studySetting;
        preferenceForm->populate(studyName, loginName, st.preference, st.preference2, st.preferLock, st.timeout,
            st.sessionDays, st.bkgdType);
    }
}

// Applies the mask to the five pages at once and copies the form's values to studySetting in
// memory. The local file gets them at the next saveCurrentSetting().
void DEdid::slotPreferChanged(int mask)
{
    if (!study || !tabForm)
        return;
    dataForm->setPreference(mask);
    faxForm->setPreference(mask);
    listForm->setPreference(mask);
    queryForm->setPreference(mask);
    rsnForm->setPreference(mask);
    studySetting.preference = preferenceForm->preference();
    studySetting.preference2 = preferenceForm->preference2();
    studySetting.preferLock = preferenceForm->preferLock();
    preferenceForm->updatePreference(true);
}

void DEdid::slotPrefer2Changed(int mask)
{
    if (!study || !tabForm)
        return;
    faxForm->setPreference2(mask);
    studySetting.preference2 = preferenceForm->preference2();
    studySetting.preferLock = preferenceForm->preferLock();
    preferenceForm->updatePreference(true);
}

void DEdid::slotPreferLockChanged(int lock)
{
    if (!study || !tabForm)
        return;
    studySetting.preferLock = lock;
    dataForm->setEnableKeyView(!(lock & (1 << 22)));
}

void DEdid::slotPreferBkgdChanged(const QString &name, bool notify)
{
    if (!study || !tabForm)
        return;
    study->setCRFType(study->crfTypeMap.getType(name), notify);
    studySetting.bkgdType = preferenceForm->getBkgdType(false);
    preferenceForm->updatePreference(true);
}

// Resolution is shared: a change made in one view is stored at once and applied to the data, list
// and fax views alike. Without tabs it is still stored.
void DEdid::slotSaveResolutionSetting(bool isHD)
{
    imgSetting.isHD = isHD ? 1 : 0;
    imgSetting.save();
    if (!tabForm)
        return;
    dataForm->setResolution(isHD);
    listForm->setResolution(isHD);
    faxForm->setResolution(isHD);
}

void DEdid::slotDrfPathChanged(const QString &path)
{
    if (path == studySetting.drfPath)
        return;
    studySetting.drfPath = path;
    // The data and list views share the last retrieval file.
    if (listForm && sender() == listForm)
        dataForm->updateDrfPath(path);
    else if (dataForm && sender() == dataForm)
        listForm->drfPath = path;
}

void DEdid::slotReloadLut()
{
    if (study)
        study->reloadLut();
}

void DEdid::slotTraceEditCheck()
{
    if (!traceForm || traceForm->exec() != 1)
        return;
    const int level = traceForm->getTraceLevel();
    bool overwrite = false;
    const QString output = traceForm->getTraceOutput(overwrite);
    EdcEC *handler = EDC::getEcHandler();
    // Both traces are closed before a new one starts, so at most one of the two writes. The mode
    // decides which: the batch page in batch edit mode, otherwise the study's handler.
    if (handler)
        handler->closeTrace();
    if (batchEditForm)
        batchEditForm->closeTrace();
    if (EDC::isBatchEditMode()) {
        if (batchEditForm)
            batchEditForm->setTrace(level, output, overwrite);
    } else if (handler) {
        handler->setTrace(level, output, overwrite);
    }
}

void DEdid::slotReloadEc(bool keep)
{
    if (edcTask) {
        // Loads the checks anew and compiles them only if that succeeded. The pages are notified
        // and the study-open checks run in either case, with whatever handler is registered then.
        const bool ok = edcTask->loadEditCheck(keep);
        setClinicalQC(false);
        // Holds off the idle logout during the compile and its messages; the clock restarts at the
        // end so that this time does not count against the user.
        longJob = true;
        if (ok && study) {
            compile_edcec(study->editChecks, this);
            show_compile_mesg(true);
        }
    } else {
        setClinicalQC(false);
        longJob = true;
    }
    emit EcLoaded(keep);
    if (EdcEC *handler = EDC::getEcHandler())
        handler->execOpenStudy(false);
    longJob = false;
    idleClock.restart();
}

// --- full screen ---

void DEdid::slotEnterFullScreen()
{
    // Works as a toggle: asking for full screen while already in it leaves it.
    if (isFullScreen()) {
        slotExitFullScreen();
        return;
    }
    // The one-pixel margin would show as a frame around the full screen. slotExitFullScreen()
    // restores the same margins that the constructor set.
    centralLayout->setContentsMargins(0, 0, 0, 0);
    showFullScreen();
}

void DEdid::slotExitFullScreen()
{
    if (!isFullScreen())
        return;
    // The web client's window is normally maximised, as in showEdcTab(), so it returns to that
    // rather than to a free size.
    if (isWebClient())
        showMaximized();
    else
        showNormal();
    centralLayout->setContentsMargins(1, 1, 1, 1);
}

// --- fax router ---

void DEdid::createRouter(DB *db)
{
    delete routerMain;
    // While this is set, the idle timer and slotLostConnection() do nothing here, and the study is
    // not released on the server: the router looks after its own session.
    routerActive = true;
    helpPageStale = true;
    if (emailForm)
        emailForm->setMailTo(db ? db->userEmail : QString());
    auto *router = new RouterMain(db, nullptr, {});
    routerMain = router;
    router->setSqlDB(sqlDB);
    router->setEmailWin(emailForm);
    router->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Fax Router") + QLatin1Char('[')
        + (db ? db->userName : QString()) + QLatin1Char('@') + (db ? db->host : QString()) + QLatin1Char(']'));
    connect(router, &RouterMain::NewLogin, this, &DEdid::slotNewLogin);
    connect(router, &RouterMain::closeRouter, this, &DEdid::slotCloseRouter);
    connect(router, &RouterMain::exitRouter, this, &DEdid::slotExitRouter);
    connect(router, &RouterMain::autoLogout, this, &DEdid::slotAutoLogout);
    if (loginForm)
        connect(router, &RouterMain::HelpAbout, loginForm, &LoginWindow::slotHelpAbout);
    connect(router, &RouterMain::HelpContents, this, &DEdid::slotHelpContents, Qt::UniqueConnection);
    hide();
    if (loginForm)
        loginForm->hide();
    router->restoreSetting();
}

void DEdid::slotRouterReady(DB *db)
{
    createRouter(db);
}

void DEdid::slotOpenVXrouter()
{
    // Only notes the wish with the login window. The router itself is made when that window sends
    // RouterReady.
    if (loginForm)
        loginForm->setAutoOpenVXrouter(true);
}

void DEdid::slotCloseRouter()
{
    routerActive = false;
    helpPageStale = true;
    // Shown before the router closes, since Qt by default quits when the last visible window is
    // closed. It is hidden again below when the login window can take its place.
    show();
    if (routerMain)
        routerMain->close();
    if (loginForm) {
        hide();
        loginForm->show();
        loginForm->slotLogin(true);
        loginForm->setHelpHomePage(true);
        loginForm->activateWindow();
        loginForm->raise();
    }
}

void DEdid::slotExitRouter()
{
    QCoreApplication::quit();
}

bool DEdid::setBatchOpt(const QString &ctlFile, const QString &names, const QString &listArg, const QString &htmlFile)
{
    // Checks the three file arguments before any member changes, so an illegal character leaves
    // the earlier options in force. The test whether the HTML file can be written comes after the
    // members are set.
    static const QString illegal = QStringLiteral("&<>\"*?%|#");
    for (const QString &name : { ctlFile, listArg, htmlFile }) {
        for (QChar c : name) {
            if (illegal.contains(c)) {
                logCmdMsg("Error: file name '%s' contains illegal characters.\n", name.toUtf8().constData());
                return false;
            }
        }
    }
    batchCtlFile = ctlFile;
    batchListArg = listArg;
    batchHtmlFile = htmlFile;
    batchHtmlOut = !htmlFile.isEmpty();
    batchNames.clear();
    // Names are separated by blanks, and repeated blanks give no empty entries: "ae1  lab2 "
    // yields ae1 and lab2. A part made of other white space, such as a lone tab, is dropped too.
    for (const QString &part : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            batchNames.append(part.trimmed());
    if (batchHtmlOut) {
        const QFileInfo info(htmlFile);
        // An existing directory is taken as the place for the output, and the file name is left
        // empty.
        if (info.isDir()) {
            batchOutDir = htmlFile;
            batchHtmlFile.clear();
        } else {
            QFile probe(htmlFile);
            const bool existed = probe.exists();
            // Opening for append proves that the file can be written without emptying one that
            // exists. It creates a missing file, so that one is removed again below and the test
            // leaves no trace.
            if (!probe.open(QIODevice::Append)) {
                logCmdMsg("Error: unable to write to file '%s'.\n", htmlFile.toUtf8().constData());
                return false;
            }
            probe.close();
            if (!existed)
                probe.remove();
        }
    }
    return true;
}
