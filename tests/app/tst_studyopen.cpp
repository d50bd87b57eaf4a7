/*
 * Drives the main window through opening, using and closing a study, and checks what reaches its
 * pages, its dialogs and its saved row. Three test classes each hold a StudyFixture whose reset()
 * runs before each test; window() then builds a window and slotStudyReady() hands it the study.
 * Where a test needs stored values, a first window saves them through row() and is destroyed
 * before a second one reads them. Answers to dialogs are queued in ModalSeam ahead of the call
 * that opens them. Pages note what is asked of them in their calls list, which tests clear to look
 * at one step alone.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "AppWinsFixture.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "app/core/Restart.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/gui/TraceForm.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "lists/gui/ListForm.h"
#include "login/EdcUserPerm.h"
#include "login/gui/InputForm.h"
#include "model/CenterList.h"
#include "model/Study.h"
#include "net/DB.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/EmailForm.h"
#include "prefs/gui/PreferenceForm.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "status/StatusForm.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"
#include "views/ReportForm.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// A study with stand-in pages on a connection that never connects, and the
// saved row of its login, server and study.
struct StudyFixture
{
    // Members are destroyed in reverse order: the study goes before its connection, and the
    // directory outlives both.
    QTemporaryDir home;
    std::unique_ptr<DB> db;
    std::unique_ptr<Study> study;
    EdcUserPerm *perm = nullptr;

    // setPath() affects only QSettings objects made after it, so it runs in the constructor, ahead
    // of reset() and of any window.
    StudyFixture() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("ini")); }

    // Undoes what outlives a single test: the database file, the queued dialog answers, the
    // leave-field answer and the dashboard switch are not members of a window, so a new window
    // alone would not clear them. State that is not listed here, such as exec_data.trace and the
    // batch edit mode, has to be put back by the test that changes it.
    void reset()
    {
        QFile::remove(PreferenceDb::filePath());
        ModalSeam::clear();
        EDC::setLeaveFieldAnswer(nullptr);
        setShowDashView(false);
        appwins::resetDemoStudy(db, study, perm);
        // Set after resetDemoStudy(), because db is still null before the first call of it. The
        // open-study test expects this address in the e-mail form.
        db->userEmail = QStringLiteral("anna@example.org");
    }

    // The caller owns the window. A test that calls this twice lets the first window go before it
    // makes the second.
    std::unique_ptr<DEdid> window()
    {
        auto w = std::make_unique<DEdid>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
            QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w->restartArgs = { QStringLiteral("-debug") };
        return w;
    }

    // Reads the stored row into a new object, so a test sees what was really saved and not the
    // studySetting the window holds in memory. It works on the window's own database connection,
    // so w has to be alive while the row is read or saved. The server, login and study given here
    // must match those of the demo study, or the window would look at another row.
    std::unique_ptr<StudySetting> row(DEdid *w)
    {
        auto r = std::make_unique<StudySetting>(
            QStringLiteral("localhost:4443"), QStringLiteral("anna"), QStringLiteral("Demo"), 254);
        r->setSqlDB(w->sqlDB);
        r->read();
        return r;
    }
};

} // namespace

// Opening a study: what every page, the task set, the trigger queue and the
// session windows are handed, the resume offer and the saved geometry.
class StudyOpenTest : public QObject
{
    Q_OBJECT
    StudyFixture f;

private slots:
    void init() { f.reset(); }

    void handsThePagesTheSession()
    {
        {
            // This window is gone at the end of the block, so what the next window shows must have
            // come through the saved row.
            auto w = f.window();
            auto r = f.row(w.get());
            r->drfPath = QStringLiteral("/tmp/last.drf");
            r->preference2 = 5;
            // Bit 22 switches the key view off when it arrives through slotPreferLockChanged(). It
            // is stored here so that the keyViewEnabled check below can tell that opening a study
            // does not apply it.
            r->preferLock = 1 << 22;
            r->faxSelect = QStringLiteral("faxtask Weekly");
            r->binderState = 2;
            QVERIFY(r->save());
        }
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        QVERIFY(w->edcTask && w->ecTrigger);
        QCOMPARE(w->dataForm->edcTask, w->edcTask);
        QCOMPARE(w->dataForm->ecTrigger, w->ecTrigger);
        QCOMPARE(w->faxForm->edcTask.data(), w->edcTask);
        QCOMPARE(w->batchEditForm->ecTrigger, w->ecTrigger);
        QCOMPARE(w->listForm->edcTask.data(), w->edcTask);
        QCOMPARE(w->reportForm->edcTask, w->edcTask);
        QCOMPARE(w->dataForm->drfPath, QStringLiteral("/tmp/last.drf"));
        QCOMPARE(w->listForm->drfPath, QStringLiteral("/tmp/last.drf"));
        QCOMPARE(w->faxForm->getFaxSettings(), QStringLiteral("faxtask Weekly"));
        // A static member, so it is read through the class; the 5 is the preference2 saved above.
        QCOMPARE(FaxForm::curr_prefer2, 5);
        QCOMPARE(w->dataForm->getBinderState(), 2);
        // The lock mask is not kept from the saved row.
        QVERIFY(w->dataForm->keyViewEnabled);
        QCOMPARE(w->dataForm->emailWin(), w->emailForm);
        QCOMPARE(w->queryForm->emailWin(), w->emailForm);
        QCOMPARE(w->emailForm->mailTo, QStringLiteral("anna@example.org"));
        QVERIFY(w->inputForm->askUserName);
        // The row was saved without setting a timeout, so the form shows 10 minutes. Later tests
        // count on the same starting value.
        QCOMPARE(w->preferenceForm->timeOut(), 10);
        QCOMPARE(w->queryForm->dataWin, w->dataForm);
        QCOMPARE(w->statusForm->faxWin, w->faxForm);
        // The open-study step selects the records in the preferred work
        // mode; the data view then offers document import.
        QVERIFY(w->dataForm->calls.contains(QStringLiteral("autoSelectAll 2")));
        QCOMPARE(w->dataForm->calls.last(), QStringLiteral("setEnableImportDoc"));
        QVERIFY(w->dataForm->ecMode == false);
        QVERIFY(!w->longJob);
    }

    void packageDialogListsTheSites()
    {
        // Site 3 is appended before site 1 and the lookups are expected in that order, so they
        // follow the study's list and do not sort by number. An entry joins the two texts with " -
        // " and adds a suffix for errorMonitor: "3" and "Oslo" become "3 - Oslo (Error Monitor)".
        auto *site = new Center(3);
        site->texts = { QStringLiteral("3"), QStringLiteral("Oslo") };
        site->errorMonitor = true;
        f.study->centers.centers.append(site);
        auto *other = new Center(1);
        other->texts = { QStringLiteral("1"), QStringLiteral("Bergen") };
        f.study->centers.centers.append(other);
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        QVERIFY(!w->bookmarkForm); // no right to packages
        // The ODM export's lookup lists them all the same.
        QCOMPARE(w->odmForm->getSiteList(), QStringList({ "3 - Oslo (Error Monitor)", "1 - Bergen" }));
        // The right is granted while the window already exists; opening the study again on the
        // same window is what creates the package dialog.
        f.perm->bookmark_pdf = true;
        w->slotStudyReady(f.study.get());
        QVERIFY(w->bookmarkForm);
        QCOMPARE(w->bookmarkForm->getSiteList(), QStringList({ "3 - Oslo (Error Monitor)", "1 - Bergen" }));
        QCOMPARE(w->odmForm->getSiteList(), w->bookmarkForm->getSiteList());
        // A study opened next with other sites: both lookups offer those.
        delete f.study->centers.centers.takeFirst();
        // The window is reused without closing the study first, so the lookups have to be filled
        // anew. Had they only been added to, the site deleted above would still be listed.
        w->slotStudyReady(f.study.get());
        QCOMPARE(w->odmForm->getSiteList(), QStringList({ "1 - Bergen" }));
        QCOMPARE(w->bookmarkForm->getSiteList(), w->odmForm->getSiteList());
        QVERIFY(w->bookmarkForm->rawCk->isEnabled()); // the data right
    }

    void resumeReturnsToTheUncommittedPage()
    {
        {
            auto w = f.window();
            auto r = f.row(w.get());
            // The mark of the last logout together with uncommitted leads to the offer. The record
            // reads site, patient, assessment and page, so 2|1001|3|4 must show as Site: 2,
            // Patient: 1001, Assessment: 3 and Page: 4. The saved view is 7, but accepting is
            // expected to end on view 2, where the uncommitted page is.
            r->logout = 3;
            r->uncommitted = 1;
            r->window = 7;
            r->record = QStringLiteral("2|1001|3|4");
            r->logoutTime = QStringLiteral("Thu Dec 17 10:00:00 2026");
            QVERIFY(r->save());
        }
        auto w = f.window();
        // Queued first, since the question is asked and answered inside slotStudyReady().
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        w->slotStudyReady(f.study.get());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Information"));
        const QString text = ModalSeam::lastText();
        QVERIFY(text.contains(QStringLiteral("communication problem")));
        QVERIFY(text.indexOf(QStringLiteral("Site: 2")) < text.indexOf(QStringLiteral("Patient: 1001")));
        QVERIFY(text.indexOf(QStringLiteral("Patient: 1001")) < text.indexOf(QStringLiteral("Assessment: 3")));
        QVERIFY(text.indexOf(QStringLiteral("Assessment: 3")) < text.indexOf(QStringLiteral("Page: 4")));
        QCOMPARE(w->tabForm->currentIndex(), 2);
        // The Data view was asked for the page (it needs the server to get there).
        QVERIFY(w->dataForm->calls.contains(QStringLiteral("setCurrentRecord 2|1001|3|4")));
        // Read back from the database: the mark has to be cleared there and not just in memory, or
        // the next start would find it again.
        QCOMPARE(f.row(w.get())->logout, 0);
    }

    void declinedResumeOpensTheFirstView()
    {
        {
            auto w = f.window();
            auto r = f.row(w.get());
            // A logout of 1 gives the title "Auto Logout", while the 3 of the test before gives
            // "Information".
            r->logout = 1;
            r->window = 4;
            QVERIFY(r->save());
        }
        // The right to the dashboard does not by itself make it the first view: no preference for
        // it is saved here, so view 2 opens.
        f.perm->dashboard_tab = true;
        auto w = f.window();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        w->slotStudyReady(f.study.get());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Auto Logout"));
        QCOMPARE(w->tabForm->currentIndex(), 2);
        // Declining clears the mark just as accepting does.
        QCOMPARE(f.row(w.get())->logout, 0);
    }

    void dashboardFirstWhenPreferred()
    {
        {
            auto w = f.window();
            auto r = f.row(w.get());
            // This saved value, together with the right granted below, brings the dashboard up
            // first; the test before has the right without the value and ends on view 2.
            r->preference2 = 8;
            QVERIFY(r->save());
        }
        f.perm->dashboard_tab = true;
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        QCOMPARE(w->tabForm->currentIndex(), 8);
        QVERIFY(!w->statusForm->has_mgr_perm);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - Dashboard")));
    }

    void savedGeometryIsClampedAndPlaced()
    {
        {
            auto w = f.window();
            auto r = f.row(w.get());
            r->xpos = 0;
            r->ypos = 0;
            // Meant to be wider than the screen, so that the width is cut to the available area.
            // The check relies on a test screen narrower than 3000.
            r->width = 3000;
            r->height = 300;
            QVERIFY(r->save());
        }
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        const QRect area = w->screen()->availableGeometry();
        QCOMPARE(w->width(), area.width());
        // The place is the window's own area, without the frame.
        QCOMPARE(w->geometry().topLeft(), QPoint(0, 22));
        // The corrected place is written back as well: the row was saved with a ypos of 0 and now
        // holds 22.
        QCOMPARE(f.row(w.get())->ypos, 22);

        // A window that cannot land where it was goes to the top left.
        {
            auto r = f.row(w.get());
            // Leaves only 10 pixels of the area for the window: with an area 1280 wide, xpos
            // becomes 1270.
            r->xpos = area.width() - 10;
            QVERIFY(r->save());
        }
        // Destroys the old window first. The assignment alone would build the new one while the
        // old one still exists.
        w.reset();
        w = f.window();
        w->slotStudyReady(f.study.get());
        QCOMPARE(w->pos(), area.topLeft());
    }

    void oldSetupClosesTheStudyAgain()
    {
        // The test never calls slotCloseStudy(). The message is answered within slotStudyReady(),
        // which must then leave things as after a close: pages hidden, login window shown, no task
        // set and no trigger queue.
        f.study->setupVersionCurrent = false;
        auto w = f.window();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotStudyReady(f.study.get());
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("old study setup")));
        QVERIFY(!w->tabForm->isVisible());
        QVERIFY(!w->isVisible());
        QVERIFY(w->loginForm->isVisible());
        QVERIFY(!w->edcTask && !w->ecTrigger);
    }

    void closingTwiceKeepsTheWindowsRight()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        w->slotCloseStudy();
        // The Data page must let go of its pointer too, or it would go on using a task set the
        // window no longer has.
        QVERIFY(!w->edcTask && !w->ecTrigger && !w->dataForm->edcTask);
        QVERIFY(w->loginForm->isVisible());
        // Now there is no study left to close, so this call meets null task and trigger pointers
        // and must still leave both titles right.
        w->slotCloseStudy();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Ostrella - Vessaro Data Management"));
        QCOMPARE(w->loginForm->windowTitle(), QStringLiteral("Ostrella - Vessaro Data Management"));
    }

    void closeChildWindowsKeepsHelpAndUnnamedDialogs()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // None of these three has a parent, so closeChildWindows() must look through the top-level
        // windows of the application and not just the children of w. The object name decides:
        // "EdcHelpWindow" and an empty name are spared, another name is closed, and the main
        // window itself stays.
        QWidget help;
        help.setObjectName(QStringLiteral("EdcHelpWindow"));
        help.show();
        QDialog unnamed;
        unnamed.show();
        QDialog named;
        named.setObjectName(QStringLiteral("Named"));
        named.show();
        w->closeChildWindows();
        QVERIFY(help.isVisible());
        QVERIFY(unnamed.isVisible());
        QVERIFY(!named.isVisible());
        QVERIFY(w->isVisible());
    }

    void checkCloseAfterLogoutDoesNothing()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // While this flag is set, the close asked for by an edit check is ignored. The same call
        // after it is cleared does close the study, which shows that the flag made the difference.
        w->logoutStarted = true;
        w->slotEcCloseStudy();
        QVERIFY(w->tabForm->isVisible());
        w->logoutStarted = false;
        w->dataForm->keepChanges = true; // dropped, not asked
        w->slotEcCloseStudy();
        QVERIFY(!w->tabForm->isVisible());
        QVERIFY(w->dataForm->calls.contains(QStringLiteral("discardOnExit")));
    }
};
OST_TEST(StudyOpenTest)

// The preferences dialog and the slots that carry preference changes, the
// retrieval path, the trace dialog and the local tables.
class PreferenceSlotsTest : public QObject
{
    Q_OBJECT
    StudyFixture f;

private slots:
    void init() { f.reset(); }

    void acceptedDialogSavesAndApplies()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // Set in memory so that the 0 expected in the row below shows that accepting the dialog
        // resets it.
        w->studySetting.logout = 1;
        // findChild() without a name returns the first spin box it finds, so this relies on that
        // being the one for the timeout.
        w->preferenceForm->findChild<QSpinBox *>()->setValue(25);
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 1);
        // Cleared so that the setPreference found below can only come from the dialog and not from
        // opening the study.
        w->dataForm->calls.clear();
        w->slotOpenPreference();
        QCOMPARE(w->autoLogoutMinutes, 25);
        const auto r = f.row(w.get());
        QCOMPARE(r->timeout, 25);
        QCOMPARE(r->logout, 0);
        QVERIFY(w->dataForm->calls.contains(QStringLiteral("setPreference")));
    }

    void cancelledDialogShowsTheSavedValuesAgain()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // Typed but never accepted: the form has to go back to the 10 it showed before, and the
        // idle limit must not move.
        w->preferenceForm->findChild<QSpinBox *>()->setValue(33);
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 0);
        w->slotOpenPreference();
        QCOMPARE(w->preferenceForm->timeOut(), 10);
        QCOMPARE(w->autoLogoutMinutes, 10);
    }

    void lockBit22SwitchesTheKeyView()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        w->slotPreferLockChanged(1 << 22);
        QVERIFY(!w->dataForm->keyViewEnabled);
        QCOMPARE(w->studySetting.preferLock, 1 << 22);
        // The neighbouring bit is set and bit 22 is not, so the key view returns. This shows that
        // the one bit is tested, not whether the mask is zero.
        w->slotPreferLockChanged(1 << 21);
        QVERIFY(w->dataForm->keyViewEnabled);
    }

    void preferenceMasksReachThePages()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // 0x42 has bits 1 and 6 set. Each page must receive the whole mask unchanged, whichever
        // bits it uses itself.
        w->slotPreferChanged(0x42);
        QCOMPARE(w->dataForm->pref, 0x42);
        QCOMPARE(FaxForm::curr_prefer, 0x42);
        QCOMPARE(w->listForm->pref, 0x42);
        QCOMPARE(w->queryForm->preference(), 0x42);
        QCOMPARE(w->rsnForm->preference(), 0x42);
        w->slotPrefer2Changed(9);
        QCOMPARE(FaxForm::curr_prefer2, 9);
    }

    void retrievalPathIsShared()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        emit w->listForm->DrfPathChanged(QStringLiteral("/data/a.drf"));
        QCOMPARE(w->dataForm->drfPath, QStringLiteral("/data/a.drf"));
        QCOMPARE(w->studySetting.drfPath, QStringLiteral("/data/a.drf"));
        // The same path again changes nothing.
        w->dataForm->drfPath = QStringLiteral("kept");
        // The window already holds this path, so it must not hand it on. If it did, the "kept" put
        // into the Data page by hand would be overwritten.
        emit w->listForm->DrfPathChanged(QStringLiteral("/data/a.drf"));
        QCOMPARE(w->dataForm->drfPath, QStringLiteral("kept"));
        // The other direction: a path chosen on the Data page reaches the list page.
        emit w->dataForm->DrfPathChanged(QStringLiteral("/data/b.drf"));
        QCOMPARE(w->listForm->drfPath, QStringLiteral("/data/b.drf"));
    }

    void resolutionGoesToThePagesAndTheRow()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        emit w->faxForm->ResolutionChanged(true);
        QVERIFY(w->dataForm->highRes && w->listForm->highRes && w->faxForm->hdBtn->isChecked());
        QCOMPARE(w->imgSetting.isHD, 1);
    }

    void traceGoesToTheViewThatRunsTheChecks()
    {
        f.perm->batch_tab = true;
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        // A user with levels to sign off in a writable study.
        f.perm->setDBReadOnly(false);
        // The read-only state was changed after the study had opened, so the window is told to
        // look at the rights again.
        w->checkTabPerm();
        w->traceForm->lvl3->setChecked(true);
        w->traceForm->winCk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("TraceForm"), 1);
        // With the Data view in front, the chosen level goes into the global exec_data, and the
        // batch page is only told to close its trace.
        emit w->dataForm->TraceEditCheck();
        QCOMPARE(exec_data.trace, 3);
        QCOMPARE(w->batchEditForm->calls, QStringList({ "closeTrace" }));

        w->slotGotoEdcTab(10);
        QVERIFY(EDC::isBatchEditMode());
        w->batchEditForm->calls.clear();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("t.log"));
        w->traceForm->lvl2->setChecked(true);
        w->traceForm->writeCk->setChecked(true);
        w->traceForm->fileVal->setText(file);
        ModalSeam::setNextAnswer(QStringLiteral("TraceForm"), 1);
        emit w->batchEditForm->TraceEditCheck();
        // In batch edit mode the batch page receives the trace itself: the old one is closed
        // first, then level 2 and the file are handed over.
        QCOMPARE(w->batchEditForm->calls, QStringList({ "closeTrace", QStringLiteral("setTrace 2 %1 1").arg(file) }));

        // A cancelled dialog changes nothing.
        w->batchEditForm->calls.clear();
        ModalSeam::setNextAnswer(QStringLiteral("TraceForm"), 0);
        emit w->batchEditForm->TraceEditCheck();
        QVERIFY(w->batchEditForm->calls.isEmpty());
        // The batch edit mode and exec_data are shared by the whole program and reset() does not
        // touch them, so the test puts both back for those that follow.
        w->slotGotoEdcTab(2);
        exec_data.trace = 0;
    }

    void existingTablesAreLeftAsTheyAre()
    {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(PreferenceDb::folder());
        {
            VXsqlite db(PreferenceDb::filePath());
            QVERIFY(db.openDB());
            // A table with a column of its own serves as a marker. It is made before the first
            // window exists, so that createPrefTable() meets a table it did not make.
            QVERIFY(db.execSQL(QStringLiteral("CREATE TABLE ostpref (Only TEXT)")));
        }
        auto w = f.window();
        QVERIFY(w->createPrefTable());
        // sqlite_master keeps the text of the CREATE statement, so finding "(Only TEXT)" in it
        // proves the table was not replaced.
        QVERIFY(w->sqlDB->execSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='ostpref'")));
        QByteArray rows;
        bool blob = false;
        QCOMPARE(w->sqlDB->getRowData(rows, blob), 1);
        QVERIFY(rows.contains("(Only TEXT)"));
        // The other five were made.
        QVERIFY(w->sqlDB->execSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")));
        rows.clear();
        w->sqlDB->getRowData(rows, blob);
        QVERIFY(rows.startsWith("6"));
    }

    void ecPreferencesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("error");
        // Names and values are accepted in any case: the next rows write the same attribute as
        // AdvanceField.
        QTest::newRow("ok") << "advancefield"
                            << "yes" << 0 << "";
        QTest::newRow("empty") << "AdvanceField"
                               << "" << 0 << "Preference attribute and value are required.";
        QTest::newRow("scope") << "AdvanceField"
                               << "Yes" << 3 << "Invalid preference scope specified.";
        QTest::newRow("name") << "Colour"
                              << "Yes" << 0 << "Invalid preference attribute: Colour";
        QTest::newRow("value") << "ScreenSplit"
                               << "Left" << 1 << "Invalid preference ScreenSplit: Left";
        // Minutes are cut to whole numbers, as 3.7 becomes 3 in the test below, so 0.5 would leave
        // none.
        QTest::newRow("minutes") << "AutoLogout"
                                 << "0.5" << 0 << "Invalid preference AutoLogout: 0.5";
    }

    void ecPreferencesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, duration);
        QFETCH(QString, error);
        PreferenceForm form;
        // The error column also gives the expected result: an empty text means the call must
        // succeed.
        QCOMPARE(form.setEcPref(name, value, duration), error.isEmpty());
        QCOMPARE(form.getErrorString(), error);
    }

    void ecAutoLogoutReachesTheIdleClock()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        QVERIFY(w->preferenceForm->setEcPref(QStringLiteral("AutoLogout"), QStringLiteral("3.7"), 0));
        QCOMPARE(w->autoLogoutMinutes, 3);
        QCOMPARE(w->preferenceForm->getEcPref(QStringLiteral("autologout")), QStringLiteral("3"));
        // Dropping the edit check's value brings back the user's own 10 minutes.
        w->preferenceForm->clearEcPref();
        QCOMPARE(w->autoLogoutMinutes, 10);
        // Never beyond the roles' maximum.
        QVERIFY(w->preferenceForm->setEcPref(QStringLiteral("AutoLogout"), QStringLiteral("500"), 1));
        QCOMPARE(w->autoLogoutMinutes, 60);
    }
};
OST_TEST(PreferenceSlotsTest)

// What a change of view asks of the pages: titles, the edit-check handler's
// view and the refreshes.
class ViewChangeTest : public QObject
{
    Q_OBJECT
    StudyFixture f;

private slots:
    void init() { f.reset(); }

    void eachViewGetsItsRefresh()
    {
        f.perm->fax_tab = f.perm->list_tab = f.perm->report_tab = f.perm->batch_tab = true;
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        f.perm->setDBReadOnly(false);
        w->checkTabPerm();
        // The casts give the list one element type, which the loop needs. Clearing the calls lets
        // the checks below compare whole lists, order included.
        for (ViewPage *page : { static_cast<ViewPage *>(w->dataForm), static_cast<ViewPage *>(w->faxForm),
                 static_cast<ViewPage *>(w->listForm), static_cast<ViewPage *>(w->reportForm),
                 static_cast<ViewPage *>(w->queryForm), static_cast<ViewPage *>(w->batchEditForm) })
            page->calls.clear();

        w->slotGotoEdcTab(6);
        QCOMPARE(w->dataForm->faxPageInUse, QList<qint64>({ -1, -1, 0 }));
        QCOMPARE(w->faxForm->calls, QStringList({ "updateWindowTitle", "switchEcHandle", "openFaxSelection" }));
        // The fax page has taken over the edit-check handler, so the Data page must not be given
        // it as well.
        QVERIFY(!w->dataForm->calls.contains(QStringLiteral("switchEcHandle")));

        w->slotGotoEdcTab(9);
        QCOMPARE(w->listForm->calls, QStringList({ "updateWindowTitle", "refreshCurrentRecord", "getViewList" }));
        // The list page has no handler of its own here, so the Data page gets it back. Its calls
        // were not cleared since the loop above, so this exact match also shows that the change to
        // view 6 noted nothing on it.
        QCOMPARE(w->dataForm->calls, QStringList({ "switchEcHandle" }));

        w->slotGotoEdcTab(7);
        QCOMPARE(w->reportForm->calls, QStringList({ "getReportList" }));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - Reports")));

        // Set before the change of view, which must not put the mode back.
        w->queryForm->setShowMode(4);
        w->slotGotoEdcTab(3);
        QCOMPARE(w->queryForm->getShowMode(), 4);
        QCOMPARE(w->queryForm->messageLabel()->text(), QStringLiteral("No active site"));

        w->dataForm->calls.clear();
        w->slotGotoEdcTab(2);
        QCOMPARE(w->dataForm->calls, QStringList({ "updateWindowTitle", "switchEcHandle", "openReturnPage" }));
        QCOMPARE(w->windowTitle(), QStringLiteral("Ostrella [anna@localhost:4443] Demo - All Records"));

        w->slotGotoEdcTab(10);
        QVERIFY(EDC::isBatchEditMode());
        QCOMPARE(w->batchEditForm->calls, QStringList({ "switchEcHandle", "getServerBatchList" }));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - Batch Edits")));
        // Leaving the batch view ends the batch edit mode, which would otherwise carry over into
        // later tests.
        w->slotGotoEdcTab(2);
        QVERIFY(!EDC::isBatchEditMode());
    }

    void refusedFieldKeepsEverythingOnData()
    {
        f.perm->list_tab = true;
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        w->listForm->calls.clear();
        w->dataForm->calls.clear();
        // Plays a field that refuses to be left. The change of view must then stop before any page
        // hears of it, so both lists stay empty and view 2 with its menu remains.
        EDC::setLeaveFieldAnswer([] { return false; });
        w->slotGotoEdcTab(9);
        QCOMPARE(w->tabForm->currentIndex(), 2);
        QVERIFY(w->listForm->calls.isEmpty());
        QVERIFY(w->dataForm->calls.isEmpty());
        QVERIFY(w->dataForm->menuSet()->isMenuVisible());
        EDC::setLeaveFieldAnswer(nullptr);
    }

    void leavingFaxesAfterATaskSelectsAll()
    {
        f.perm->fax_tab = true;
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        w->slotGotoEdcTab(6);
        w->dataForm->calls.clear();
        // Both are needed to look like a task chosen on the fax page. The number after
        // autoSelectAll tells the roads apart: 1 after the button, 2 after the menu.
        FaxForm::switch_by_btn = w->faxForm->faxTree->listActive = true;
        w->slotGotoEdcTab(2);
        QCOMPARE(w->dataForm->calls.first(), QStringLiteral("autoSelectAll 1"));
        QVERIFY(FaxForm::isSwitchByBtn()); // only the menu's switch is cleared

        w->slotGotoEdcTab(6);
        w->dataForm->calls.clear();
        FaxForm::switch_by_menu = true;
        w->slotGotoEdcTab(2);
        QCOMPARE(w->dataForm->calls.first(), QStringLiteral("autoSelectAll 2"));
        // After the menu's road both flags are down; they are static and would otherwise reach the
        // next window.
        QVERIFY(!FaxForm::isSwitchByBtn() && !FaxForm::isSwitchByMenu());
    }

    void escapeLeavesFullScreen()
    {
        auto w = f.window();
        w->slotStudyReady(f.study.get());
        w->slotEnterFullScreen();
        QVERIFY(w->isFullScreen());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the Data page and not to the window, as a key press would arrive while the page
        // has the focus. sendEvent() returns only when the event has been handled, so the state
        // can be checked at once.
        QCoreApplication::sendEvent(w->dataForm, &escape);
        QVERIFY(!w->isFullScreen());
        w->slotExitFullScreen(); // not full screen: nothing
        QVERIFY(!w->isFullScreen());
    }
};
OST_TEST(ViewChangeTest)

#include "tst_studyopen.moc"
