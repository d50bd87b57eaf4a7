/*
 * Puts a fresh EdcMenu on the menu bar of a new main window for each test and checks how its view
 * sets share that bar. Views 0 to 10 have a set each, while 11 stands for the dashboard and has
 * none. A view row's trigger goes to its own set, which emits GotoEdcTab and records in a
 * process-wide flag whether the dashboard is meant. Help and file commands travel from a set to
 * EdcMenu, whose signals the spies watch.
 */
#include "OstTest.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/FaxMenu.h"
#include "app/menus/MenuLabels.h"
#include "util/ClientModes.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// Every action reachable from a menu, submenus included.
void collect(QMenu *menu, QList<QAction *> &out)
{
    // Depth first: a submenu's own action is listed before the actions inside it, so a shortcut on
    // either is found.
    for (QAction *a : menu->actions()) {
        out.append(a);
        if (a->menu())
            collect(a->menu(), out);
    }
}

// Hidden sets are searched too, which is what lets the shortcut test find a key left behind on a
// set that is not shown.
QList<QAction *> allActions(EdcMenu &menus)
{
    QList<QAction *> out;
    for (int view = 0; view <= 10; ++view)
        for (const ViewMenuSet::BarMenu *m : menus.menuSet(view)->barMenus())
            if (m->menu)
                collect(m->menu, out);
    return out;
}

// The views whose set shows at least one menu on the bar.
QList<int> shownSets(EdcMenu &menus)
{
    // The break lists a view once however many of its menus are visible, so the result can be
    // compared with a plain list of views.
    QList<int> out;
    for (int view = 0; view <= 10; ++view) {
        for (const ViewMenuSet::BarMenu *m : menus.menuSet(view)->barMenus()) {
            if (m->barAction->isVisible()) {
                out.append(view);
                break;
            }
        }
    }
    return out;
}

QAction *viewRow(ViewMenuSet *set, int row)
{
    // value() gives null for a row out of range, where at() would assert.
    return set->viewMenu()->rows.value(row);
}

} // namespace

// The eleven menu sets on one bar: one shown at a time, the view shortcuts
// with the shown one, the View menu's view changes and the commands that
// reach the main window.
class EdcMenuTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> window;
    // Not deleted here, and not valid once the window and its bar are gone; init() sets it anew
    // before each test.
    EdcMenu *menus = nullptr;

private slots:
    void init()
    {
        window = std::make_unique<QMainWindow>();
        menus = new EdcMenu(window->menuBar());
        // Triggering a view row writes this flag, and it outlives the window, so it is reset on
        // both sides of each test.
        setShowDashView(false);
    }

    void cleanup()
    {
        window.reset();
        setShowDashView(false);
    }

    void noBarNoSets()
    {
        // With a null bar no set is made. Each lookup gives null and the calls below must do
        // nothing; they pass if they return without a crash.
        EdcMenu bare(nullptr);
        for (int view = -1; view <= 11; ++view)
            QVERIFY(!bare.menuSet(view));
        bare.setMenuVisible(2);
        bare.resetStudy();
        bare.setEnableTaskInstruction(true);
        bare.setDBMode(QStringLiteral("x"), QIcon());
        bare.slotShowDBMode();
    }

    void setsGoWithTheBar()
    {
        QObject owner;
        auto *bar = new QMenuBar;
        // The separate owner keeps the EdcMenu alive after its bar is deleted, so its behaviour
        // without sets can be tested.
        auto *own = new EdcMenu(bar, &owner);
        QPointer<ViewMenuSet> data = own->menuSet(2);
        QVERIFY(data);
        delete bar;
        QVERIFY(!data);
        // The lookup has to answer null and not the old address, and the calls after it have to
        // cope with missing sets in the same way.
        QVERIFY(!own->menuSet(2));
        own->setMenuVisible(2);
        own->resetStudy();
        own->setEnableStudyHelp(true);
    }

    void oneSetShown_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QList<int>>("shown");
        for (int view = 0; view <= 10; ++view)
            QTest::addRow("view %d", view) << view << QList<int> { view };
        QTest::newRow("dashboard index") << 11 << QList<int>();
        QTest::newRow("none") << -1 << QList<int>();
    }

    void oneSetShown()
    {
        QFETCH(int, view);
        QFETCH(QList<int>, shown);
        // Before the first tab change every set is on the bar.
        QCOMPARE(shownSets(*menus).count(), 11);
        // View 2 is shown first, so each case starts from a shown set: 11 and -1 have to hide it,
        // and the case for 2 asks for the same view twice.
        menus->setMenuVisible(2);
        menus->setMenuVisible(view);
        QCOMPARE(shownSets(*menus), shown);
        for (int v = 0; v <= 10; ++v)
            QCOMPARE(menus->menuSet(v)->isMenuVisible(), v == view);
    }

    void shortcutsFollowTheShownSet()
    {
        menus->setMenuVisible(3);
        // Collected after the view change. The QAction objects stay the same and their shortcuts
        // are read in the loop.
        const QList<QAction *> actions = allActions(*menus);
        for (int row = 0; row < EDC_ViewMenu_COUNT; ++row) {
            const QString key = QString::fromLatin1(EDC_ViewMenu_KEY[row]);
            if (key.isEmpty())
                continue;
            QList<QAction *> owners;
            for (QAction *a : actions)
                if (a->shortcut() == QKeySequence(key))
                    owners.append(a);
            // One owner among all sets: Qt treats a key held by two enabled actions in the same
            // window as ambiguous and triggers neither.
            QCOMPARE(owners.count(), 1);
            QCOMPARE(owners.first(), viewRow(menus->menuSet(3), row));
        }
        for (int view = 0; view <= 10; ++view) {
            // This row has no key even in the shown set 3, so it is checked for every view, unlike
            // the other rows.
            QVERIFY(viewRow(menus->menuSet(view), EDC_ViewBatchEdits)->shortcut().isEmpty());
            if (view != 3)
                for (QAction *row : menus->menuSet(view)->viewMenu()->rows)
                    QVERIFY(row->shortcut().isEmpty());
        }
    }

    void shortcutAsksForItsView()
    {
        window->show();
        window->activateWindow();
        // Shortcuts are delivered only in an active window, so the key clicks have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        menus->setMenuVisible(6);
        QSignalSpy fax(menus->menuSet(6), &ViewMenuSet::GotoEdcTab);
        QSignalSpy data(menus->menuSet(2), &ViewMenuSet::GotoEdcTab);
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
        // Ctrl+D asks for the Data view, 2, but the request comes from the shown set 6. The set of
        // the view asked for stays silent.
        QCOMPARE(fax.count(), 1);
        QCOMPARE(fax.first().first().toInt(), 2);
        QCOMPARE(data.count(), 0);
    }

    void hiddenViewsStayClosed()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        for (int v = 0; v <= 10; ++v) {
            // A view is hidden in each set separately; hiding it in one would leave its row and
            // key in the others.
            menus->menuSet(v)->setViewVisible(6, false);
            menus->menuSet(v)->setViewVisible(11, false);
        }
        menus->setMenuVisible(2);
        ViewMenuSet *data = menus->menuSet(2);
        QSignalSpy spy(data, &ViewMenuSet::GotoEdcTab);
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        viewRow(data, EDC_ViewFax)->trigger();
        QAction stranger(QStringLiteral("x"));
        // An unknown action counts as a request for the dashboard, so with view 11 hidden it must
        // neither emit nor set the dashboard flag.
        data->slotViewMenu(&stranger);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!isShowDashView());
        // A visible view still answers its key, which shows that the silence before was not caused
        // by lost focus. View 8 works although the dashboard, which uses the same tab, is hidden.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 8);
    }

    void viewRowsAskForViews_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("dashboard");
        // Indexed by menu row. Rows 0 and 9 both give tab 8: the dashboard and the status view
        // share it, and only the flag tells them apart. A new menu row needs an entry here too.
        const int views[] = { 8, 0, 1, 6, 2, 3, 4, 7, 5, 8, 9, 10 };
        for (int row = 0; row < EDC_ViewMenu_COUNT; ++row)
            QTest::addRow("%s", EDC_ViewMenu_LABEL[row]) << row << views[row] << (row == 0);
    }

    void viewRowsAskForViews()
    {
        QFETCH(int, row);
        QFETCH(int, view);
        QFETCH(bool, dashboard);
        for (int v : { 0, 2, 6, 10 }) {
            ViewMenuSet *set = menus->menuSet(v);
            // The flag starts at the opposite value, so the check below holds only if the trigger
            // has written it.
            setShowDashView(!dashboard);
            QSignalSpy spy(set, &ViewMenuSet::GotoEdcTab);
            viewRow(set, row)->trigger();
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.first().first().toInt(), view);
            QCOMPARE(isShowDashView(), dashboard);
            for (int r = 0; r < EDC_ViewMenu_COUNT; ++r)
                QCOMPARE(viewRow(set, r)->isChecked(), r == row);
        }
    }

    void foreignActionIsTheDashboard()
    {
        ViewMenuSet *set = menus->menuSet(2);
        QSignalSpy spy(set, &ViewMenuSet::GotoEdcTab);
        QAction stranger(QStringLiteral("x"));
        set->slotViewMenu(&stranger);
        set->slotViewMenu(nullptr);
        // Two calls but one signal: the unknown action opens the dashboard on tab 8, the null one
        // is ignored.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 8);
        QVERIFY(isShowDashView());
    }

    // An index without a row of its own falls back to the info row: this holds for 40 and also for
    // 11, though the View menu does have a dashboard row.
    void currentViewMark_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("row");
        QTest::newRow("info") << 0 << int(EDC_ViewInfo);
        QTest::newRow("dashboard") << 11 << int(EDC_ViewInfo);
        QTest::newRow("out of range") << 40 << int(EDC_ViewInfo);
        QTest::newRow("faxes") << 6 << int(EDC_ViewFax);
        QTest::newRow("history") << 5 << int(EDC_ViewHistory);
        QTest::newRow("status") << 8 << int(EDC_ViewStatus);
    }

    void currentViewMark()
    {
        QFETCH(int, view);
        QFETCH(int, row);
        for (ViewMenuSet *set :
            { static_cast<ViewMenuSet *>(menus->dataMenu()), static_cast<ViewMenuSet *>(menus->faxMenu()) }) {
            // The mark is moved to view 2 first, so it has to move again in each case and can't
            // pass by being there already.
            set->setCurrentView(2);
            set->setCurrentView(view);
            for (int r = 0; r < EDC_ViewMenu_COUNT; ++r)
                QCOMPARE(viewRow(set, r)->isChecked(), r == row);
        }
    }

    void viewRights()
    {
        ViewMenuSet *set = menus->menuSet(2);
        set->setViewVisible(11, false);
        QVERIFY(!viewRow(set, EDC_ViewDashboard)->isVisible());
        QVERIFY(!set->isViewVisible(11));
        set->setViewVisible(6, false);
        QVERIFY(!viewRow(set, EDC_ViewFax)->isVisible());
        QVERIFY(set->isViewVisible(2));
        // Indexes outside 0 to 11 change nothing, so only the two rows hidden above are missing
        // from the count. Asked about such an index, isViewVisible() answers false.
        set->setViewVisible(12, false);
        set->setViewVisible(-1, false);
        int visible = 0;
        for (QAction *row : set->viewMenu()->rows)
            visible += row->isVisible();
        QCOMPARE(visible, EDC_ViewMenu_COUNT - 2);
        QVERIFY(!set->isViewVisible(12));
        QVERIFY(!set->isViewVisible(-1));
    }

    void helpRowSetters()
    {
        auto help = [](ViewMenuSet *set, int row) { return set->helpMenu()->rows.at(row)->isEnabled(); };
        FaxMenu *fax = menus->faxMenu();
        DataMenu *data = menus->dataMenu();
        QVERIFY(!help(fax, EDC_HelpTask));
        QVERIFY(!help(data, EDC_HelpTask));
        // The shared setter skips the fax set, which has its own switch for this row. It works
        // both ways: the shared "off" below leaves the fax row on.
        menus->setEnableTaskInstruction(true);
        QVERIFY(!help(fax, EDC_HelpTask));
        QVERIFY(help(data, EDC_HelpTask));
        QVERIFY(help(menus->menuSet(0), EDC_HelpTask));
        fax->setEnableTaskInstruction(true);
        menus->setEnableTaskInstruction(false);
        QVERIFY(help(fax, EDC_HelpTask));

        QVERIFY(!help(data, EDC_HelpStudy) && !help(data, EDC_HelpPage) && !help(data, EDC_HelpField));
        // These three setters have no such exception and reach the fax set like the others.
        menus->setEnableStudyHelp(true);
        menus->setEnablePlateHelp(true);
        menus->setEnableFieldHelp(true);
        for (ViewMenuSet *set : { static_cast<ViewMenuSet *>(data), static_cast<ViewMenuSet *>(fax) })
            QVERIFY(help(set, EDC_HelpStudy) && help(set, EDC_HelpPage) && help(set, EDC_HelpField));
    }

    void forwardedCommands_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("helpRow");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("data field help") << 2 << int(EDC_HelpField) << true;
        QTest::newRow("fax page help") << 6 << int(EDC_HelpPage) << true;
        QTest::newRow("fax task instructions stay with the fax view") << 6 << int(EDC_HelpTask) << false;
        QTest::newRow("data about") << 2 << int(EDC_HelpAbout) << true;
    }

    void forwardedCommands()
    {
        QFETCH(int, view);
        QFETCH(int, helpRow);
        QFETCH(bool, forwarded);
        QSignalSpy field(menus, &EdcMenu::HelpField);
        QSignalSpy page(menus, &EdcMenu::HelpPlate);
        QSignalSpy task(menus, &EdcMenu::HelpTask);
        QSignalSpy about(menus, &EdcMenu::HelpAbout);
        QAction *row = menus->menuSet(view)->helpMenu()->rows.at(helpRow);
        // Enabled by hand, because trigger() may do nothing on a disabled action and the test is
        // about forwarding, not about rights.
        row->setEnabled(true);
        row->trigger();
        // The sum over all four signals also catches a command that is sent twice or under a
        // second name.
        QCOMPARE(field.count() + page.count() + task.count() + about.count(), forwarded ? 1 : 0);
    }

    void dataFileCommandsReachTheMainWindow()
    {
        QSignalSpy saveTask(menus, &EdcMenu::FileSaveTask);
        QSignalSpy newLogin(menus, &EdcMenu::NewLogin);
        QSignalSpy preference(menus, &EdcMenu::FilePreference);
        DataMenu *data = menus->dataMenu();
        // Comes before the trigger so that the save row is not left off for want of a task.
        data->setTaskAvailable(true);
        data->fileMenu()->row(EDC_DataFileSaveTask)->trigger();
        data->fileMenu()->row(EDC_DataFileNewStudy)->trigger();
        data->fileMenu()->row(EDC_DataFilePreference)->trigger();
        QCOMPARE(saveTask.count(), 1);
        // The new study row reaches the main window as NewLogin; the signal has a different name
        // from the row.
        QCOMPARE(newLogin.count(), 1);
        QCOMPARE(preference.count(), 1);
    }

    void databaseModeIndicatorIsInert()
    {
        const int before = window->menuBar()->actions().count();
        menus->setDBMode(QStringLiteral("Production"), QIcon());
        menus->slotShowDBMode();
        // Both calls are accepted but add nothing to the bar, so the action count has to stay the
        // same.
        QCOMPARE(window->menuBar()->actions().count(), before);
    }
};

OST_TEST(EdcMenuTest)
#include "tst_edcmenu.moc"
