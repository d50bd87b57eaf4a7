#include "app/DEdid.h"

#include "app/EdcMenu.h"
#include "app/Restart.h"
#include "app/StartOptions.h"
#include "app/TabForm.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"
#include "dataview/PatientForm.h"
#include "dataview/StudyForm.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "lists/ListForm.h"
#include "login/EdcUserPerm.h"
#include "login/WebUsage.h"
#include "model/Study.h"
#include "net/DB.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "router/RouterMain.h"
#include "status/HistoryForm.h"
#include "status/StatusForm.h"
#include "util/ClientModes.h"
#include "util/KeyFilters.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "views/ReportForm.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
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
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmapCache>
#include <QProcess>
#include <QScreen>

namespace {
QString title(const char *suffix)
{
    return QStringLiteral("Ostrella") + QCoreApplication::translate("DEdid", suffix);
}
} // namespace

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
    const int systemSize = font.pointSize();
    int size = 10;
    for (int n = 18; n >= 11; --n) {
        font.setPointSize(n);
        if (QFontMetrics(font).height() < 18) {
            size = n;
            break;
        }
    }
    if (systemSize > 0)
        font.setPointSize(qMin(systemSize, size));
    QApplication::setFont(font);

    setObjectName(QStringLiteral("OstrellaMainWindow"));
    setWindowTitle(
        QStringLiteral("Ostrella - ") + QCoreApplication::translate("QCoreApplication", "Vessaro Data Management"));
    menuBar()->clear();
    menuBar()->hide();
    qApp->installEventFilter(this);

    makePath();
    studySetting.setSqlDB(sqlDB);
    imgSetting.setSqlDB(sqlDB);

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
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, loginForm->palette().brush(QPalette::Window));
    setPalette(pal);

    connect(this, &DEdid::SessionTimeout, loginForm, &LoginWindow::slotSessionTimeout);
    connect(loginForm, &LoginWindow::StudyReady, this, &DEdid::slotStudyReady);
    connect(loginForm, &LoginWindow::LostConnection, this, &DEdid::slotLostConnection);
    connect(loginForm, &LoginWindow::RunLongJob, this, &DEdid::slotSetLongJob);
    connect(loginForm, &LoginWindow::RouterReady, this, &DEdid::slotRouterReady);
    connect(&idleTimer, &QTimer::timeout, this, &DEdid::slotSaveSettingOnTimeOut);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DEdid::slotAboutToQuit);

    idleTimer.start(5000);
    idleClock.start();

    if (isRoamClient()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = loginForm->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            loginForm->move(frame.topLeft());
        }
    }
    loginForm->show();
    hide();
    loginForm->activateWindow();
    loginForm->raise();

    if (!login.isEmpty() && !password.isEmpty()) {
        loginForm->nameVal->setText(login);
        loginForm->passVal->setText(password);
        loginForm->slotLogin();
    }
}

DEdid::~DEdid()
{
    qApp->removeEventFilter(this);
    delete routerMain;
    if (loginForm) {
        loginForm->close();
        delete loginForm;
    }
    delete sqlDB;
}

EdcUserPerm *DEdid::userPerm() const
{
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
    return tabForm && tabForm->isVisible();
}

QList<ViewPage *> DEdid::pagesInOrder() const
{
    if (!tabForm)
        return {};
    return { studyForm, patientForm, dataForm, queryForm, rsnForm, faxForm, reportForm, statusForm, listForm,
        batchEditForm, historyForm };
}

// --- local preference database ---

bool DEdid::makePath()
{
    const QString dir = PreferenceDb::folder();
    prefWarning.clear();
    const bool folderOk = QDir().mkpath(dir);
    if (!folderOk) {
        prefWarning = tr("Warning: unable to make path:<br>%1<br>").arg(dir);
    } else {
        const QString file = PreferenceDb::filePath();
        sqlDB = new VXsqlite(file);
        if (sqlDB->openDB()) {
            PreferenceDb::createMissingTables(sqlDB);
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

bool DEdid::saveCurrentSetting()
{
    if (!studyShown())
        return false;
    StudySetting &s = studySetting;
    s.logoutTime = QDateTime::currentDateTime().toString(Qt::TextDate);
    s.window = tabForm->currentIndex();
    s.xpos = x();
    s.ypos = y();
    s.width = width();
    s.height = height();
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
    const bool saved = s.save();
    // A settings row that cannot be written is told once per session, not
    // at every save.
    if (!saved && sqlDB && !s.server.isEmpty() && !s.login.isEmpty() && !saveFailureReported) {
        saveFailureReported = true;
        MesgForm::warning(this, title(" - Warning"),
            tr("Your settings could not be saved in the local preference file:<br>%1")
                .arg(sqlDB->getErrMsg().toHtmlEscaped()));
    }
    return saved;
}

// --- study lifecycle ---

void DEdid::createEdcTab()
{
    if (tabForm) {
        centralLayout->removeWidget(tabForm);
        delete tabForm;
        tabForm = nullptr;
    }
    if (!edcMenu) {
        edcMenu = new EdcMenu(menuBar(), this);
        connect(edcMenu, &EdcMenu::NewLogin, this, &DEdid::slotNewLogin);
        connect(edcMenu, &EdcMenu::ChangePassword, this, &DEdid::slotChangePassword);
        connect(edcMenu, &EdcMenu::HelpAbout, loginForm, &LoginWindow::slotHelpAbout);
    }
    tabForm = new TabForm(edcMenu, centralFrame);
    tabForm->hide();
    centralLayout->addWidget(tabForm, 1, 0);
    setupEdcTabs();
    tabForm->getTabBar()->hide();
    slotGotoEdcTab(2);
}

void DEdid::setupEdcTabs()
{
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
    for (ViewPage *page : { static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(reportForm),
             static_cast<ViewPage *>(listForm), static_cast<ViewPage *>(faxForm), static_cast<ViewPage *>(queryForm),
             static_cast<ViewPage *>(rsnForm), static_cast<ViewPage *>(batchEditForm) })
        connect(page, &ViewPage::RunLongJob, this, &DEdid::slotSetLongJob);
    for (ViewPage *page : pagesInOrder()) {
        connect(page, &ViewPage::CloseStudy, this, &DEdid::slotCloseStudy);
        connect(page, &ViewPage::GotoEdcTab, this, &DEdid::slotGotoEdcTab);
    }
}

void DEdid::slotStudyReady(Study *s)
{
    setClinicalQC(false);
    if (DB *db = s ? s->getDB() : nullptr) {
        imgSetting.login = db->userName;
        imgSetting.server = db->host;
    }
    imgSetting.read();
    if (s)
        s->applyFieldStyle();
    delete routerMain;
    clockWrong = false;
    routerActive = false;
    createEdcTab();
    setStudy(s);
    if (loginForm)
        loginForm->hide();
    show();
    setPalette(QApplication::palette());
    showEdcTab();
    if (studyShown()) {
        emit EcLoaded(false);
        if (clockWrong || (s && s->studyReadOnly)) {
            MesgForm form(this);
            form.setWindowTitle(title(" - Warning"));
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
    }
}

void DEdid::setStudy(Study *s)
{
    study = s;
    EdcUserPerm *perm = userPerm();
    DB *db = s ? s->getDB() : nullptr;
    // A computer clock the server disagrees with, or no level to sign off,
    // opens the study view-only.
    if (perm && db && !db->clockOk) {
        perm->setDBReadOnly(true);
        clockWrong = true;
    }
    if (perm && perm->signOffLevels().isEmpty())
        perm->setDBReadOnly(true);
    lockMode = (perm && perm->isDBReadOnly()) ? 0 : 1;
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
    studySetting.read();
    studySetting.preferLock = 0;
    setReviewSplitMode(studySetting.reviewSplit);

    // The study answers with its roles' limits where they set any.
    const int defaultMinutes = s ? s->getAutoLogoutDefault() : 10;
    const int maxMinutes = s ? s->getAutoLogoutMax() : 10;
    if (studySetting.timeout <= 0)
        studySetting.timeout = defaultMinutes;
    else if (studySetting.timeout > maxMinutes)
        studySetting.timeout = maxMinutes;
    autoLogoutMinutes = studySetting.timeout;

    for (ViewPage *page : pagesInOrder())
        page->setStudy(s);
    reportForm->setPreferFont(studySetting.reportFont);
    checkTabPerm();
    longJob = false;
    setWindowTitle(getMainWindowTitle());
}

void DEdid::showEdcTab()
{
    if (!isWebClient() && !isRoamClient()) {
        if (QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            resize(qMin(studySetting.width, area.width()), qMin(studySetting.height, area.height()));
            if (studySetting.ypos == 0)
                studySetting.ypos = 22;
            move(studySetting.xpos, studySetting.ypos);
            if (pos() != QPoint(studySetting.xpos, studySetting.ypos))
                move(area.topLeft());
        }
    }
    menuBar()->show();
    tabForm->show();
    if (isWebClient() || isRoamClient())
        showMaximized();

    if (study && !study->setupVersionCurrent && !study->setupEmpty) {
        MesgForm form(this);
        form.setWindowTitle(title(" - Warning"));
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
        if (studyShown()) {
            longJob = false;
            idleClock.restart();
            saveCurrentSetting();
            closeChildWindows();
            removeEdcTab(true);
        }
        return;
    }
    idleClock.restart();

    const bool dashFirst = hasViewPerm(11) && (studySetting.preference2 & 8);
    if (studySetting.logout == 1 || studySetting.logout == 3) {
        AskForm ask(this);
        if (dashFirst) {
            setShowDashView(true);
            slotGotoEdcTab(8);
        }
        QString text = studySetting.logout == 1
            ? tr("You were automatically logged out of your previous session at<br>%1")
            : tr("Your previous session was terminated due to communication problem at<br>%1");
        text = text.arg(studySetting.logoutTime.toHtmlEscaped());
        QString question;
        if (studySetting.uncommitted) {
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
        ask.setMesg(studySetting.logout == 1 ? title(" - Auto Logout") : title(" - Information"), text, question, true);
        ask.setMinimumSize(ask.sizeHint());
        if (ask.exec() == 1) {
            setShowDashView(false);
            int view = studySetting.uncommitted ? 2 : studySetting.window;
            if (view == 8 && hasViewPerm(11))
                setShowDashView(true);
            if (!hasViewPerm(view)) {
                setShowDashView(false);
                for (int v : { 11, 6, 2, 3, 4, 7, 8, 9, 10, 0, 1, 5 }) {
                    if (hasViewPerm(v)) {
                        view = v == 11 ? 8 : v;
                        setShowDashView(v == 11);
                        break;
                    }
                }
            }
            if (view == 7)
                reportForm->setLastReport(studySetting.lastReport);
            slotGotoEdcTab(view);
            queryForm->setShowMode(studySetting.query);
            rsnForm->setShowMode(studySetting.reason);
            if (view == 3)
                queryForm->setWorkingSite(studySetting.querySite);
            if (view == 4)
                rsnForm->setWorkingSite(studySetting.reasonSite);
            studySetting.logout = 0;
            saveCurrentSetting();
            return;
        }
    }

    setShowDashView(false);
    int view = 2;
    if (dashFirst) {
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
            for (int v : { 6, 3, 4, 7, 8, 9, 10, 0, 1, 5 }) {
                if (hasViewPerm(v)) {
                    view = v;
                    break;
                }
            }
        }
    }
    slotGotoEdcTab(view);
    queryForm->setShowMode(studySetting.query);
    rsnForm->setShowMode(studySetting.reason);
    studySetting.logout = 0;
    saveCurrentSetting();
}

void DEdid::releaseStudyOnServer()
{
    QPointer<DB> db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return;
    db->releaseStudy(loginForm);
    // What follows (a new sign-in, the end of the process) may drop the
    // connection: the release goes out first.
    QElapsedTimer wait;
    wait.start();
    while (db && !db->pending.isEmpty() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

bool DEdid::removeEdcTab(bool save)
{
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
        if (edcMenu)
            edcMenu->setMenuVisible(-1);
        menuBar()->hide();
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
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    }
}

void DEdid::slotCloseStudy()
{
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
    if (logoutStarted || !tabForm)
        return;
    longJob = false;
    idleClock.restart();
    studySetting.logout = 0;
    saveCurrentSetting();
    closeChildWindows();
    QCoreApplication::processEvents();
    removeEdcTab(false);
    if (QCursor *cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor)
        QApplication::restoreOverrideCursor();
}

void DEdid::slotAboutToQuit()
{
    saveCurrentSetting();
}

void DEdid::closeEvent(QCloseEvent *event)
{
    if (studyShown()) {
        for (ViewPage *page : { static_cast<ViewPage *>(dataForm), static_cast<ViewPage *>(faxForm) }) {
            if (!page->saveOnExit()) {
                event->ignore();
                return;
            }
        }
    }
    saveCurrentSetting();
    event->accept();
}

// --- view rights ---

bool DEdid::hasViewPerm(int view) const
{
    if (!tabForm)
        return false;
    if (view == 8 || view == 11) {
        if (const EdcUserPerm *perm = userPerm())
            return perm->dashboard_tab || perm->status_tab;
        return statusForm->isViewVisible(view);
    }
    if (view < 0 || view > 10)
        return false;
    return static_cast<ViewPage *>(tabForm->widgetAt(view))->isViewVisible(view);
}

void DEdid::setViewPerm(int view, bool visible)
{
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
    if (!tabForm)
        return;
    int current = tabForm->currentIndex();
    EDC::setBatchEditMode(view == 10);
    // A view the user has no right to is never shown, whoever asks for it.
    const bool allowed = hasViewPerm(view);
    if (allowed && view >= 0 && view < tabForm->tabCount()) {
        if (current == 2 && view != 2) {
            if (EDC::leaveField(true, true, true)) {
                tabForm->setCurrentIndex(view);
                current = view;
            }
        } else {
            tabForm->setCurrentIndex(view);
            current = view;
        }
    }
    if (isMinimized())
        showNormal();
    const QString main = getMainWindowTitle();
    switch (current) {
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
    case 10:
        setWindowTitle(main + tr(" - Batch Edits"));
        break;
    default:
        if (!main.isEmpty())
            setWindowTitle(main);
        break;
    }
    if (current >= 0) {
        if (edcMenu)
            edcMenu->setMenuVisible(current);
        for (ViewPage *page : pagesInOrder())
            page->setCurrentView(current);
    }
    EDC::setBatchEditMode(current == 10);
}

void DEdid::setCurrentView(int view)
{
    slotGotoEdcTab(view);
}

void DEdid::slotOpenDataPatient(int site, qint64 id)
{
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

void DEdid::openDataField(int site, qint64 id, int visit, int plate, int field, int code, bool fromList)
{
    if (!dataForm)
        return;
    EDC::setEcDirection(0);
    EDC::changeField(id, unsigned(visit), unsigned(plate), field);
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
    pendingFaxImage = image;
    pendingFaxId = id;
    pendingFaxVisit = visit;
    pendingFaxPlate = plate;
    dataForm->setFaxPageInUse(id, visit, plate);
    if (site >= 0 && id >= 0 && visit >= 0 && plate > 0
        && dataForm->gotoField(site, id, visit, plate, field, code, true))
        return;
    if (!tabForm)
        return;
    auto number = [this](qint64 n) { return n < 0 ? tr("(none)") : QString::number(n); };
    AskForm ask(this);
    ask.setMesg(title(" - Switch to Data View"),
        tr("Unable to open this page in Data View:") + tr("<br><b>Patient:</b> %1").arg(number(id))
            + tr(", <b>Visit:</b> %1").arg(number(visit)) + tr(", <b>Plate:</b> %1").arg(number(plate)),
        tr("Do you wish to switch back to Fax View?"), true);
    ask.setButtonLabel(tr("Yes"), tr("No"));
    ask.setMinimumSize(ask.sizeHint());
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
    const int c = (id == pendingFaxId && visit == pendingFaxVisit && plate == pendingFaxPlate) ? code : -1;
    if (!pendingFaxImage.isEmpty())
        faxForm->openFaxPage(pendingFaxImage, -1, c);
    else
        faxForm->openFaxPage(pendingFaxId, pendingFaxVisit, pendingFaxPlate, -1, c);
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
    if (!tabForm || routerActive || !longJob)
        idleClock.restart();
}

void DEdid::slotSetLongJob(bool on)
{
    longJob = on;
    if (!on)
        idleClock.restart();
}

void DEdid::slotAutoLogoutChanged(int minutes, bool store)
{
    autoLogoutMinutes = minutes;
    if (store)
        studySetting.timeout = minutes;
    resetClock();
}

bool DEdid::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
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
        if (qobject_cast<QAbstractScrollArea *>(watched) && watched != QApplication::focusWidget()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        resetClock();
        auto *key = static_cast<QKeyEvent *>(event);
        if (loginForm && !loginForm->isVisible() && !isValidUtfKey(key, !isAllowPipe(watched)))
            return true;
        if (studyShown() && (key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_N) {
            slotNewLogin();
            return true;
        }
        if (studyShown() && key->key() == Qt::Key_Escape && isFullScreen())
            slotExitFullScreen();
        break;
    }
    case QEvent::InputMethod: {
        resetClock();
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (loginForm && !loginForm->isVisible() && !isValidUtfPaste(im->commitString(), !isAllowPipe(watched)))
            return true;
        break;
    }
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
    if (routerActive || logoutStarted || longJob)
        return;
    if (studyShown()) {
        if (elapsed <= qint64(autoLogoutMinutes) * minuteMs)
            return;
        inCheck = true;
        QWidget *active = QApplication::activeWindow();
        if (!active) {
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
        if (active && !splashAutoLogout(active, countdownSeconds)) {
            inCheck = false;
            return;
        }
        inCheck = false;
        logoutStarted = true;
        studySetting.logout = 1;
        saveCurrentSetting();
        closeChildWindows();
        QCoreApplication::processEvents();
        tabForm->deleteMedia();
        restartProgram(QStringLiteral("-start=AutoLogout"), true);
        return;
    }
    if (loginForm && (loginInSession() || loginForm->passEntered())) {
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
    slotEcLogoutSession();
}

void DEdid::slotLostConnection()
{
    if (logoutStarted || routerActive)
        return;
    if (studyShown()) {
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

void DEdid::slotAutoLogout(const QString &topic, const QString &)
{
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

void DEdid::restartProgram(const QString &startOption, bool quitFirst)
{
    // The study's locks on the server go with the session that ends here.
    if (studyShown() && !routerActive) {
        dataForm->discardOnExit();
        faxForm->discardOnExit();
        releaseStudyOnServer();
    }
    const QStringList args = restartArguments(restartArgs, startOption);
    if (!Restart::startDetached(args)) {
        // The user must know the program will not come back by itself.
        MesgForm::critical(
            nullptr, title(" - Error"), tr("Ostrella could not be started again. Please start it yourself."));
    }
    if (quitFirst) {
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
    proc->start(QCoreApplication::applicationFilePath(), { QStringLiteral("-start=NewWindow") }, QIODevice::ReadWrite);
    if (proc->waitForStarted(30000)) {
        proc->write(newWindowLine(loginForm->nameVal->text(), loginForm->passVal->text()));
        proc->closeWriteChannel();
    } else {
        qDebug("Failed to Load New Window.");
        delete proc;
    }
}

// --- preferences ---

void DEdid::slotSaveResolutionSetting(bool isHD)
{
    imgSetting.isHD = isHD ? 1 : 0;
    imgSetting.save();
}

void DEdid::slotDrfPathChanged(const QString &path)
{
    if (path == studySetting.drfPath)
        return;
    studySetting.drfPath = path;
}

void DEdid::slotReloadLut()
{
    if (study)
        study->reloadLut();
}

// --- full screen ---

void DEdid::slotEnterFullScreen()
{
    if (isFullScreen()) {
        slotExitFullScreen();
        return;
    }
    centralLayout->setContentsMargins(0, 0, 0, 0);
    showFullScreen();
}

void DEdid::slotExitFullScreen()
{
    if (!isFullScreen())
        return;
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
    routerActive = true;
    helpPageStale = true;
    auto *router = new RouterMain(db, nullptr, {});
    routerMain = router;
    router->setSqlDB(sqlDB);
    router->setWindowTitle(QStringLiteral("Ostrella") + tr(" - Fax Router") + QLatin1Char('[')
        + (db ? db->userName : QString()) + QLatin1Char('@') + (db ? db->host : QString()) + QLatin1Char(']'));
    connect(router, &RouterMain::NewLogin, this, &DEdid::slotNewLogin);
    connect(router, &RouterMain::closeRouter, this, &DEdid::slotCloseRouter);
    connect(router, &RouterMain::exitRouter, this, &DEdid::slotExitRouter);
    connect(router, &RouterMain::autoLogout, this, &DEdid::slotAutoLogout);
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
    if (loginForm)
        loginForm->setAutoOpenVXrouter(true);
}

void DEdid::slotCloseRouter()
{
    routerActive = false;
    helpPageStale = true;
    show();
    if (routerMain)
        routerMain->close();
    if (loginForm) {
        hide();
        loginForm->show();
        loginForm->slotLogin(true);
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
    for (const QString &part : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            batchNames.append(part.trimmed());
    if (batchHtmlOut) {
        const QFileInfo info(htmlFile);
        if (info.isDir()) {
            batchOutDir = htmlFile;
            batchHtmlFile.clear();
        } else {
            QFile probe(htmlFile);
            const bool existed = probe.exists();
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
