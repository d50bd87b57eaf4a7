#include "OstTest.h"
#include "TestSupport.h"

#include "AppWinsFixture.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "app/core/Restart.h"
#include "app/menus/ViewMenuSet.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "login/EdcUserPerm.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "qc/gui/QueryForm.h"
#include "router/RouterMain.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

// The main window on a study opened with stand-in pages: its local
// database, its tabs and view rights, its saved settings and its restarts.
class MainWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Arguments of the last restart, as the starter set in initTestCase() received them.
    QStringList started;
    int startCount = 0;
    // Exit status handed to Restart's ender; -1 means that nothing asked the program to end.
    int endedWith = -1;
    // What the recorded starter returns; false plays a new program that could not be started.
    bool startSucceeds = true;
    // db is declared before study, so the study is destroyed first and the connection outlives it.
    // Tests set rights through perm, which init() sets up anew, so a right given in one test does
    // not reach the next.
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;
    EdcUserPerm *perm = nullptr;

    // The login and password are empty, so the window waits at its login form. The three restart
    // arguments are recognisable words: the restart tests expect them back in this order with the
    // -start reason added at the end.
    std::unique_ptr<DEdid> makeWindow()
    {
        auto w = std::make_unique<DEdid>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
            QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w->restartArgs = { QStringLiteral("-web"), QStringLiteral("-debug"), QStringLiteral("word") };
        return w;
    }

    // Enters where a finished sign-in would, so no server is needed. The window keeps working with
    // the fixture's study, which stays owned by this class.
    void openStudy(DEdid *w) { w->slotStudyReady(study.get()); }

    // Reads the row back from the window's database instead of looking at w->studySetting, so a
    // value found here was really written. The server, user, study and number form the row's key
    // and must match the opened study, or another row is read. Called before openStudy(), it also
    // serves to plant a row for a later window.
    std::unique_ptr<StudySetting> savedRow(DEdid *w)
    {
        auto row = std::make_unique<StudySetting>(
            QStringLiteral("localhost:4443"), QStringLiteral("anna"), QStringLiteral("Demo"), 254);
        row->setSqlDB(w->sqlDB);
        row->read();
        return row;
    }

private slots:
    // A page that must be signed asks for the password through the main
    // window's signature prompt even before any edit-check handler exists.
    void signaturePromptAsksWithoutEditChecks()
    {
        // verifyPassword() blocks in the prompt, so the timer is started first and fires inside
        // the prompt's event loop. It notes that the form is showing and cancels it, without which
        // the test would hang.
        auto w = makeWindow();
        QVERIFY(!EDC::getEcHandler());
        bool shown = false;
        QTimer::singleShot(0, w.get(), [&] {
            shown = w->inputForm->isVisible();
            w->inputForm->slotCancel();
        });
        // A cancelled prompt counts as a failed check and leaves the signature mode at none, so
        // nothing passes as signed.
        QVERIFY(!EDC::verifyPassword(QStringLiteral("Sign the page"), false, false, true));
        QVERIFY(shown);
        QCOMPARE(EDC::getESigMode(), EDC_SIGN_NONE);
    }

    // A lock the session set up again could not take back is told in the
    // server's words as the server wrote them (its quotes and ampersands as
    // such), in a message as large as its whole text: its last words are on
    // it.
    void aLockNotTakenBackIsToldWhole()
    {
        auto w = makeWindow();
        const QString text = QStringLiteral(
            "The lock of patient 1002 could not be taken back after the connection to the server was set up again; "
            "the server says: \"Locked by another user: monitor & co\". Another session of the login \"monitor\" "
            "(another window or program signed in as \"monitor\") holds it. What was waiting to be sent was not "
            "sent. An open page keeps what was typed: save it again once the lock is free.");
        QString shown;
        bool whole = false;
        // Registered before slotResumeRefused(), which does not return until the message is
        // closed; accept() at the end of the handler closes it.
        whenModal<MesgForm>([&](MesgForm *box) {
            const QLabel *label = box->mesgLbl;
            // Follows QLabel's own choice: AutoText is drawn as rich text when the string looks
            // like markup. Rich text is turned back to plain before comparing, so escaped quotes
            // and ampersands match the server's words as the user sees them.
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            QTextDocument html;
            html.setHtml(label->text());
            shown = rich ? html.toPlainText() : label->text();
            // The text is whole when the height it needs at the label's present width fits the
            // label, and the box itself is no taller than the usable screen; a box running off the
            // screen would hide the last words too.
            whole = label->heightForWidth(label->width()) <= label->height()
                && box->frameGeometry().height() <= box->screen()->availableGeometry().height();
            box->accept();
        });
        w->slotResumeRefused(text);
        QCOMPARE(shown, text);
        QVERIFY(whole);
    }

    void initTestCase()
    {
        // The settings path must be moved into the temporary directory before the first window is
        // built, or the tests would read and write the user's own settings.
        QVERIFY(home.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        // Recording in place of restarting lets a test go on after the window has asked for a new
        // program and its own end.
        Restart::setStarter([this](const QString &, const QStringList &args) {
            started = args;
            ++startCount;
            return startSucceeds;
        });
        Restart::setEnder([this](int status) { endedWith = status; });
    }

    void cleanupTestCase()
    {
        // Both lambdas capture this object, so they are taken out before it goes away.
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
    }

    void init()
    {
        // Each test and each data row starts with no preference file, so a saved view, timeout or
        // logout reason cannot steer the next window.
        QFile::remove(PreferenceDb::filePath());
        started.clear();
        startCount = 0;
        endedWith = -1;
        startSucceeds = true;
        // Queued answers, the leave-field answer and the dashboard switch are shared by the whole
        // process. They are reset here because a test that fails halfway returns before its own
        // clean-up.
        ModalSeam::clear();
        EDC::setLeaveFieldAnswer(nullptr);
        setShowDashView(false);
        appwins::resetDemoStudy(db, study, perm);
    }

    void startsWithTheLocalDatabaseAndTheLoginWindow()
    {
        auto w = makeWindow();
        QVERIFY(w->sqlDB);
        QVERIFY(w->prefWarning.isEmpty());
        QVERIFY(QFile::exists(PreferenceDb::filePath()));
        QList<G_Record *> rows;
        // Asks SQLite's own catalogue for the tables; sorting by name makes the comparison
        // independent of the order in which they were created.
        QVERIFY(PreferenceDb::select(w->sqlDB,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"), G_Record(), rows));
        QStringList names;
        for (G_Record *r : rows)
            names.append(r->at(0).toString());
        // select() fills the list with records that the caller must delete.
        qDeleteAll(rows);
        QCOMPARE(names, QStringList({ "IMGPREF", "LUTPREF", "OSTPREF", "PRXHISTORY", "ROUTERPREF", "SVRHISTORY" }));
        // The login form shows by itself; the main window stays hidden until a study is ready.
        QVERIFY(w->loginForm->isVisible());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("OstrellaMainWindow"));
    }

    void givenLoginAndPasswordPressLogin()
    {
        DEdid both(nullptr, {}, QStringLiteral("anna"), QStringLiteral("secret"), QString(), 0,
            QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QCOMPARE(both.loginForm->nameVal->text(), QStringLiteral("anna"));
        QCOMPARE(both.loginForm->passVal->text(), QStringLiteral("secret"));
        // A name without a password is not filled in: the field stays empty, so half a login
        // neither shows nor is tried.
        DEdid one(nullptr, {}, QStringLiteral("anna"), QString(), QString(), 0, QStringLiteral("Ostrella"),
            QStringLiteral("Ost"));
        QVERIFY(one.loginForm->nameVal->text().isEmpty());
    }

    void tabsStandInViewOrder()
    {
        auto w = makeWindow();
        openStudy(w.get());
        QVERIFY(w->tabForm && w->tabForm->isVisible());
        QCOMPARE(w->tabForm->tabCount(), 11);
        const QStringList classes = { "StudyForm", "PatientForm", "DataForm", "QueryForm", "RsnForm", "HistoryForm",
            "FaxForm", "ReportForm", "StatusForm", "ListForm", "BatchEditForm" };
        // The tab index doubles as the view number used by slotGotoEdcTab() and hasViewPerm(), so
        // a changed order would send users to the wrong view. Index 2, for example, must be the
        // DataForm.
        for (int i = 0; i < classes.count(); ++i)
            QCOMPARE(QString::fromLatin1(w->tabForm->widgetAt(i)->metaObject()->className()), classes.at(i));
        QCOMPARE(w->tabForm->currentIndex(), 2);
        // The Data view names the records it walks after the study.
        QCOMPARE(w->windowTitle(), QStringLiteral("Ostrella [anna@localhost:4443] Demo - All Records"));

        // Queries opens on the data view's site; an index past the tabs does nothing.
        w->slotGotoEdcTab(3);
        QCOMPARE(w->tabForm->currentIndex(), 3);
        // The Data view has no site open: the Queries view opens none.
        QCOMPARE(w->queryForm->getWorkingSite(), -1);
        // Eleven tabs give the indexes 0 to 10, so 11 is the first one past the end and leaves
        // Queries in front.
        w->tabForm->setCurrentIndex(11);
        QCOMPARE(w->tabForm->currentIndex(), 3);
    }

    // File > Exit of a view, found by its label in the set's File menu.
    static QAction *exitRow(ViewPage *page)
    {
        // Looks in the first menu of the view's set. It returns null when there are no menus or no
        // such row, which lets the caller's QVERIFY report it instead of crashing; the text is
        // matched with its mnemonic mark.
        const auto &menus = page->menuSet()->barMenus();
        if (menus.isEmpty())
            return nullptr;
        for (QAction *row : menus.first()->rows)
            if (row->text() == QLatin1String("E&xit"))
                return row;
        return nullptr;
    }

    // Every view's File > Exit ends the program: the main window closes,
    // unless the Data page (or, from the Faxes view, the Faxes page) keeps
    // changes the user will not let go.
    void exitRowClosesTheWindow_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("Data") << 2;
        QTest::newRow("Queries") << 3;
        QTest::newRow("Faxes") << 6;
        QTest::newRow("List") << 9;
        QTest::newRow("Batch Edits") << 10;
    }

    void exitRowClosesTheWindow()
    {
        QFETCH(int, view);
        // The Faxes, List and Batch Edits rows need these rights, given before the study opens.
        perm->batch_tab = perm->fax_tab = perm->list_tab = true;
        auto w = makeWindow();
        openStudy(w.get());
        QVERIFY(w->isVisible());
        QAction *exit = exitRow(static_cast<ViewPage *>(w->tabForm->widgetAt(view)));
        QVERIFY(exit);
        // The same action is triggered twice: while the Data page keeps its changes the window
        // stays, and once it lets go the window closes. The login form must not come back, since
        // this is an exit and not a logout.
        w->dataForm->keepChanges = true;
        exit->trigger();
        QVERIFY(w->isVisible());
        w->dataForm->keepChanges = false;
        exit->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->loginForm->isVisible());
    }

    void viewRightsHoldInNavigation()
    {
        perm->batch_tab = true;
        // Read-only is set together with the batch right to show that it wins over it.
        perm->setDBReadOnly(true);
        auto w = makeWindow();
        openStudy(w.get());
        QVERIFY(w->hasViewPerm(2));
        QVERIFY(w->hasViewPerm(3));
        QVERIFY(!w->hasViewPerm(0));
        QVERIFY(!w->hasViewPerm(6));
        QVERIFY(!w->hasViewPerm(10)); // read-only study: no batch edits
        // Status and dashboard answer alike; the dashboard row itself stays hidden.
        QVERIFY(w->hasViewPerm(8));
        // View 11 is the dashboard, which has no tab of its own and shares the answer of Status
        // (8). 12 and -1 lie outside the views and are refused.
        QVERIFY(w->hasViewPerm(11));
        QVERIFY(!w->dataForm->isViewVisible(11));
        QVERIFY(!w->hasViewPerm(12));
        QVERIFY(!w->hasViewPerm(-1));

        // A view without the right is never shown, whatever asks for it.
        w->slotGotoEdcTab(6);
        QCOMPARE(w->tabForm->currentIndex(), 2);
        // Asks through the signal of the Queries page, so the check holds for a request from a
        // view as well as for a direct call.
        emit static_cast<ViewPage *>(w->tabForm->widgetAt(3))->GotoEdcTab(0);
        QCOMPARE(w->tabForm->currentIndex(), 2);

        // Leaving the data view needs the current field to let go.
        EDC::setLeaveFieldAnswer([] { return false; });
        // The same request is made twice: it is dropped while the field refuses to let go, and
        // goes through to view 4 once the answer is removed.
        w->slotGotoEdcTab(4);
        QCOMPARE(w->tabForm->currentIndex(), 2);
        EDC::setLeaveFieldAnswer(nullptr);
        w->slotGotoEdcTab(4);
        QCOMPARE(w->tabForm->currentIndex(), 4);
    }

    void opensAFieldInTheDataView()
    {
        auto w = makeWindow();
        openStudy(w.get());
        w->slotGotoEdcTab(3);
        // 2^31 + 1001 is 2147484649, more than a signed 32-bit number holds; a patient number
        // narrowed to int on the way would arrive changed.
        const qint64 big = (qint64(1) << 31) + 1001;
        w->slotOpenDataField(1, big, 2, 3, 7, 4);
        QCOMPARE(w->tabForm->currentIndex(), 2);
        // The six arguments arrive in order, followed by a 0 that the caller did not give.
        QCOMPARE(w->dataForm->lastGoto, QList<qint64>({ 1, big, 2, 3, 7, 4, 0 }));
        QVERIFY(!w->dataForm->returnToList);
        // This way in marks the Data view to return to the list, which slotOpenDataField() does
        // not.
        w->slotSwitchToDataPlate(1, big, 2, 3, 7);
        QVERIFY(w->dataForm->returnToList);
    }

    void faxPageRoundTrip()
    {
        perm->fax_tab = true;
        auto w = makeWindow();
        openStudy(w.get());
        // Keys without a visit cannot open in the data view: the user goes back.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        // Visit -1 stands for no visit and is shown as "(none)". The queued answer 1 takes the
        // user back to the Faxes view, which reopens the image with the last two arguments, 0 and
        // 5.
        w->slotSwitchToDataPlate(QStringLiteral("fax0001.tif"), 1, 1001, -1, 3, 0, 5);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 1001")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Visit:</b> (none)")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Plate:</b> 3")));
        QCOMPARE(w->tabForm->currentIndex(), 6);
        QCOMPARE(w->faxForm->calls.last(), QStringLiteral("openFaxPage fax0001.tif 0 5"));
        // The fax view has the page again: none is in use in the data view.
        QCOMPARE(w->dataForm->faxPageInUse, QList<qint64>({ -1, -1, 0 }));

        // Back from the data view: the same fax page by its image, then nothing pending.
        w->slotSwitchToFaxPage(1001, -1, 3, 0, 9);
        QCOMPARE(w->faxForm->calls.last(), QStringLiteral("openFaxPage fax0001.tif -1 9"));
        w->slotSwitchToFaxPage(1001, -1, 3, 0, 9);
        QCOMPARE(w->faxForm->calls.last(), QStringLiteral("openFaxPage -1,-1,-1 -1 -1"));
    }

    void wrongComputerClockOpensViewOnly()
    {
        // Must be set before the study opens, as the clock is checked then; the message it brings
        // up needs its answer queued beforehand as well.
        db->clockOk = false;
        auto w = makeWindow();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        openStudy(w.get());
        QVERIFY(w->clockWrong);
        // The window writes the restriction into the study's rights themselves, so whatever asks
        // perm later also sees a read-only study.
        QVERIFY(perm->isDBReadOnly());
        QCOMPARE(w->lockMode, 0);
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("computer's date and time are incorrect")));
    }

    void firstViewFollowsTheRights()
    {
        // With Data and Status taken away and Faxes given, the window opens on 6 instead of its
        // usual 2.
        perm->data_tab = false;
        perm->status_tab = false;
        perm->fax_tab = true;
        auto w = makeWindow();
        openStudy(w.get());
        QCOMPARE(w->tabForm->currentIndex(), 6);
    }

    void savesTheSettingsRow()
    {
        auto w = makeWindow();
        openStudy(w.get());
        // Moves off the opening view first, so the 4 in the row can come only from the save.
        w->slotGotoEdcTab(4);
        QVERIFY(w->saveCurrentSetting());
        const auto row = savedRow(w.get());
        QCOMPARE(row->window, 4);
        QCOMPARE(row->record, w->dataForm->currentRecord());
        QCOMPARE(row->uncommitted, w->dataForm->isUnsavedRecord() ? 1 : 0);
        QCOMPARE(row->timeout, 10); // no saved time: the study's default
        QCOMPARE(row->logout, 0);
    }

    void savedTimeoutIsCutToTheStudyMaximum()
    {
        {
            // The first window exists to create the database and plant a timeout of 500. The scope
            // destroys it before the second window opens the same file.
            auto w = makeWindow();
            auto row = savedRow(w.get());
            row->timeout = 500;
            QVERIFY(row->save());
        }
        auto w = makeWindow();
        openStudy(w.get());
        // 500 is cut to 60 both in the running window and in the saved row, so the next start does
        // not meet the excess again.
        QCOMPARE(w->autoLogoutMinutes, 60);
        QCOMPARE(savedRow(w.get())->timeout, 60);
    }

    void idleCountdownRestartsWithAutoLogout()
    {
        auto w = makeWindow();
        openStudy(w.get());
        w->activateWindow();
        // Shrinks the default of 10 minutes to 10 ms, with a countdown of one second and a check
        // every 20 ms, so the real timer path runs from idle to restart within the test's wait.
        w->minuteMs = 1; // ten "minutes" of 1 ms
        w->countdownSeconds = 1;
        w->idleTimer.setInterval(20);
        QTRY_COMPARE_WITH_TIMEOUT(endedWith, 2, OST_WAIT_MS);
        // The window's own arguments are kept and the reason is added last. The row's logout value
        // 1 records the same reason for the next start.
        QCOMPARE(started, QStringList({ "-web", "-debug", "word", "-start=AutoLogout" }));
        QVERIFY(w->logoutStarted);
        QCOMPARE(savedRow(w.get())->logout, 1);
    }

    void loginScreenTimesOutOnlyWithAPassword()
    {
        auto w = makeWindow();
        w->minuteMs = 1;
        // Calls the timeout slot directly instead of waiting for the timer. With a minute of 1 ms,
        // each wait of 5 ms counts as about five idle minutes.
        w->slotSaveSettingOnTimeOut();
        QSignalSpy timeouts(w.get(), &DEdid::SessionTimeout);
        QTest::qWait(5);
        w->slotSaveSettingOnTimeOut();
        QCOMPARE(timeouts.count(), 0);
        w->loginForm->passVal->setText(QStringLiteral("secret"));
        // Restarts the idle time as the password is set, so the timeout is measured from there.
        // The slot then signals once and clears the password but starts no new program, as no
        // session is open.
        w->idleClock.restart();
        QTest::qWait(5);
        w->slotSaveSettingOnTimeOut();
        QCOMPARE(timeouts.count(), 1);
        QVERIFY(w->loginForm->passVal->text().isEmpty());
        QCOMPARE(startCount, 0);
    }

    void longJobHoldsTheCountdown()
    {
        auto w = makeWindow();
        openStudy(w.get());
        w->minuteMs = 1;
        // Zero seconds leave no time to click, so a countdown that did begin would go straight on
        // to a restart.
        w->countdownSeconds = 0;
        w->longJob = true;
        w->slotSaveSettingOnTimeOut();
        QCOMPARE(startCount, 0);
    }

    void lostConnectionRestartsWithNoConnection()
    {
        auto w = makeWindow();
        openStudy(w.get());
        // The signal comes from the login form that the handler itself gets rid of; the pointer
        // must read null afterwards. Logout value 3 marks a lost connection, where 1 marks an idle
        // logout.
        emit w->loginForm->LostConnection();
        QCOMPARE(endedWith, 2);
        QCOMPARE(started, QStringList({ "-web", "-debug", "word", "-start=NoConnection" }));
        QVERIFY(!w->loginForm);
        QCOMPARE(savedRow(w.get())->logout, 3);
    }

    void lostConnectionInRouterModeIsIgnored()
    {
        auto w = makeWindow();
        w->routerActive = true;
        w->slotLostConnection();
        QCOMPARE(startCount, 0);
    }

    void failedRestartIsReported()
    {
        startSucceeds = false;
        auto w = makeWindow();
        openStudy(w.get());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // The failure is told in a message, yet the program still ends with status 2: a failed
        // start does not keep the old session open.
        w->slotEcLogoutSession();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(endedWith, 2);
    }

    void resumeOfferAfterAnAutomaticLogout()
    {
        {
            auto w = makeWindow();
            openStudy(w.get());
            w->slotGotoEdcTab(3);
            // Leaves a row saying that the session on view 3 was logged out automatically, which
            // is what the next window finds.
            w->studySetting.logout = 1;
            QVERIFY(w->saveCurrentSetting());
        }
        auto w = makeWindow();
        // Answer 1 accepts the offer, so view 3 opens instead of 2. The logout value goes back to
        // 0, so the offer is not made again at the next start.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        w->slotStudyReady(study.get());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Auto Logout"));
        QCOMPARE(w->tabForm->currentIndex(), 3);
        QCOMPARE(savedRow(w.get())->logout, 0);
    }

    void pipeRefusedOnceTheLoginWindowIsHidden()
    {
        // The line edits have no parent, so the filter must watch the whole application and not
        // just the window's own widgets. The pipe separates fields in stored records, so typed
        // into a field it would shift those after it; here "a|b" becomes "ab".
        auto w = makeWindow();
        QLineEdit login; // typed while the login window shows: not this filter's business
        login.show();
        QTest::keyClicks(&login, QStringLiteral("a|b"));
        QCOMPARE(login.text(), QStringLiteral("a|b"));

        openStudy(w.get());
        QVERIFY(!w->loginForm->isVisible());
        QLineEdit field;
        field.show();
        QTest::keyClicks(&field, QStringLiteral("a|b"));
        QCOMPARE(field.text(), QStringLiteral("ab"));
        QLineEdit allowed;
        // A field opts out of the filter through this property.
        allowed.setProperty("VX_allow_pipe", true);
        allowed.show();
        QTest::keyClicks(&allowed, QStringLiteral("a|b"));
        QCOMPARE(allowed.text(), QStringLiteral("a|b"));
    }

    void clickKeepsTheSession()
    {
        auto w = makeWindow();
        QString shown;
        // splashAutoLogout() blocks while it counts, so the click is timed to land inside it: 200
        // ms is well within the 5 seconds.
        QTimer::singleShot(200, w.get(), [&] {
            shown = w->splashScreen->message();
            QTest::mouseClick(w->splashScreen, Qt::LeftButton);
        });
        // False means that the user kept the session; the call with 0 seconds returns true, as the
        // time ran out without a click.
        QVERIFY(!w->splashAutoLogout(nullptr, 5));
        QCOMPARE(shown, QStringLiteral("Ostrella will auto logout in 5 seconds\n\nClick here to keep it alive."));
        QVERIFY(!w->splashScreen->isVisible());
        QVERIFY(w->splashAutoLogout(nullptr, 0));
    }

    void routerHosting_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("start");
        QTest::newRow("idle") << "Ostrella - Auto Logout"
                              << "-start=AutoLogout";
        QTest::newRow("network") << "Ostrella - Network Error"
                                 << "-start=NoConnection";
    }
    void routerHosting()
    {
        QFETCH(QString, topic);
        DB offline; // never signed in: the router sends nothing
        auto w = makeWindow();
        w->createRouter(&offline);
        // A QPointer turns null when its object is deleted, which shows that the second
        // createRouter() removed the first router instead of leaving two running.
        QPointer<RouterMain> first = w->routerMain;
        w->createRouter(&offline);
        QVERIFY(!first);
        QVERIFY(w->routerMain && w->routerMain->isVisible());
        QVERIFY(w->routerMain->windowTitle().startsWith(QStringLiteral("Ostrella - Fax Router[")));
        QVERIFY(!w->loginForm->isVisible());
        w->slotLostConnection(); // the router's own concern
        QCOMPARE(startCount, 0);

        // Closing the router leads back to the login form, not to the main window, since no study
        // was opened.
        emit w->routerMain->closeRouter();
        QVERIFY(w->loginForm->isVisible());
        QVERIFY(!w->isVisible());

        w->createRouter(&offline);
        // The router reports its logout by title alone; the window turns that title into the
        // matching -start reason for the restart.
        emit w->routerMain->autoLogout(topic, QString());
        QTEST(started.last(), "start");
        QCOMPARE(endedWith, 2);
        QCOMPARE(ModalSeam::pending(), 0);
    }

    // Without a connection the router says so and builds nothing more.
    void routerWithoutConnection()
    {
        auto w = makeWindow();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->createRouter(nullptr);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("VXRouter"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Invalid Server Connection!(DB)"));
        QVERIFY(w->routerMain);
        // The router object exists but has no list. It can still be closed, which brings the login
        // form back.
        QVERIFY(!w->routerMain->list());
        emit w->routerMain->closeRouter();
        QVERIFY(w->loginForm->isVisible());
    }

    // The view shortcuts answer on the views that show the dashboard's "Press
    // Ctrl+1", the Info and the Queries view, also when a dialog over the
    // window has just closed: the window takes the keys back from it.
    void viewShortcutsAnswerAfterADialog_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("dashboard");
        // Ctrl+1 and Ctrl+S both end on tab 8, so the tab cannot tell them apart: the dashboard
        // column does, true for the first and false for the second.
        QTest::newRow("Ctrl+1 from Status") << 8 << int(Qt::Key_1) << 8 << true;
        QTest::newRow("Ctrl+I from Queries") << 3 << int(Qt::Key_I) << 0 << false;
        QTest::newRow("Ctrl+P from Queries") << 3 << int(Qt::Key_P) << 1 << false;
        QTest::newRow("Ctrl+P from Info") << 0 << int(Qt::Key_P) << 1 << false;
        QTest::newRow("Ctrl+S from Info") << 0 << int(Qt::Key_S) << 8 << false;
        QTest::newRow("Ctrl+I from Status") << 8 << int(Qt::Key_I) << 0 << false;
    }

    void viewShortcutsAnswerAfterADialog()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        perm->info_tab = perm->patient_tab = perm->dashboard_tab = true;
        auto w = makeWindow();
        openStudy(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->slotGotoEdcTab(from);
        QCOMPARE(w->tabForm->currentIndex(), from);
        // Cleared after the move, so a true at the end comes from the shortcut alone.
        setShowDashView(false);
        {
            AskForm ask(w.get());
            ask.setMesg(QStringLiteral("Ostrella"), QStringLiteral("Go on?"), QString(), false);
            // Answered once it has the keys, as a user answers it.
            QTimer answer;
            // Polls every 10 ms and accepts once the dialog is active. Accepting earlier would
            // close it before it took the keys from the window, and the handing back would go
            // untested.
            connect(&answer, &QTimer::timeout, &ask, [&ask] {
                if (ask.isActiveWindow())
                    ask.accept();
            });
            answer.start(10);
            ask.exec();
        }
        (void)QTest::qWaitFor([&] { return w->isActiveWindow(); }, 1000);
        // Keys go to the widget that holds the focus, as real typing does, or to the window itself
        // when none does.
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(keys, Qt::Key(key), Qt::ControlModifier);
        QTEST(w->tabForm->currentIndex(), "to");
        QTEST(isShowDashView(), "dashboard");
    }

    void closingTheWindowWaitsForUnsavedChanges()
    {
        auto w = makeWindow();
        openStudy(w.get());
        w->dataForm->keepChanges = true;
        // close() returns false when the window refuses, and the window must then still be
        // showing.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        w->dataForm->keepChanges = false;
        QVERIFY(w->close());
    }
};
OST_TEST(MainWindowTest)

#include "tst_mainwindow.moc"
