/*
 * Checks the menu sets that EdcMenu puts on a main window's menu bar: which shown view owns
 * Ctrl+N, which help and file signals reach EdcMenu, what closing the study disables, and how
 * rights change a shortcut and the batch file menu. Qt Test calls init and cleanup around each
 * test function and data row, so an enabled flag or a shown view does not carry over. The tests
 * switch views with setMenuVisible, trigger actions through a menu's row lookup, and read the
 * outcome from signal spies or from the action's state.
 */
#include "OstTest.h"
#include "ViewMenuTestKit.h"

#include "app/menus/BatchMenu.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/HistoryMenu.h"
#include "app/menus/ListMenu.h"
#include "app/menus/MenuLabels.h"
#include "app/menus/PatientMenu.h"
#include "app/menus/QueryMenu.h"
#include "app/menus/ReportMenu.h"
#include "app/menus/RsnMenu.h"
#include "app/menus/StatusMenu.h"
#include "app/menus/StudyMenu.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QSignalSpy>

using namespace menukit;

namespace {

// Appends depth first to the caller's list: a submenu's own action comes before the actions inside
// it. The list is not cleared here, which lets barActions gather several menus into one.
void collect(QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        out.append(a);
        if (a->menu())
            collect(a->menu(), out);
    }
}

// Every action of every menu on the bar, the sets' own Edit menus included.
QList<QAction *> barActions(QMenuBar *bar)
{
    // The bar's top-level actions are not listed themselves, just what lies under them.
    // QWidget::actions also returns invisible actions, so a key left on a hidden menu of the bar
    // would still be counted.
    QList<QAction *> out;
    for (QAction *a : bar->actions())
        if (a->menu())
            collect(a->menu(), out);
    return out;
}

} // namespace

// The nine sets of the views other than Data and Faxes, as the main
// window's EdcMenu holds them.
class ViewSetsOnBarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> window;
    // Set anew by init and not deleted by the test; it must not be used once cleanup has dropped
    // the window whose menu bar it was built on.
    EdcMenu *menus = nullptr;

private slots:
    void init()
    {
        window = std::make_unique<QMainWindow>();
        menus = new EdcMenu(window->menuBar());
    }

    void cleanup() { window.reset(); }

    // Only the shown set's "&New Study..." carries the key, so it never
    // belongs to two actions.
    void newStudyKeyBelongsToTheShownSet_data()
    {
        QTest::addColumn<int>("view");
        // How many actions may carry Ctrl+N while the view is shown: one for a set with a New
        // Study action on that key, none for the others.
        QTest::addColumn<int>("owners");
        QTest::newRow("queries") << 3 << 1;
        QTest::newRow("reasons") << 4 << 1;
        QTest::newRow("reports") << 7 << 1;
        QTest::newRow("status") << 8 << 1;
        QTest::newRow("list") << 9 << 1;
        QTest::newRow("info") << 0 << 0;
        QTest::newRow("patients") << 1 << 0;
        QTest::newRow("history") << 5 << 0;
        QTest::newRow("batch edits") << 10 << 0;
    }
    void newStudyKeyBelongsToTheShownSet()
    {
        QFETCH(int, view);
        QFETCH(int, owners);
        // No row uses view 2, so the second call is a real change of view in each row and the key
        // has to be settled anew.
        menus->setMenuVisible(2);
        menus->setMenuVisible(view);
        QList<QAction *> found;
        for (QAction *a : barActions(window->menuBar()))
            if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+N")))
                found.append(a);
        // Two owners in one window would make the key ambiguous to Qt, which then triggers
        // neither. The rows that expect 0 rest on this count alone, as the loop below has nothing
        // to visit.
        QCOMPARE(found.count(), owners);
        for (QAction *a : std::as_const(found))
            QCOMPARE(a->text(), QStringLiteral("&New Study..."));
    }

    void forwardedToTheMainWindow()
    {
        QSignalSpy task(menus, &EdcMenu::HelpTask);
        QSignalSpy role(menus, &EdcMenu::HelpRole);
        QSignalSpy study(menus, &EdcMenu::HelpStudy);
        QSignalSpy plate(menus, &EdcMenu::HelpPlate);
        QSignalSpy saveTask(menus, &EdcMenu::FileSaveTask);
        QSignalSpy newLogin(menus, &EdcMenu::NewLogin);
        QSignalSpy preference(menus, &EdcMenu::FilePreference);

        menus->setEnableTaskInstruction(true);
        HistoryMenu *history = menus->historyMenu();
        history->helpMenu()->row(EDC_HelpTask)->trigger();
        history->helpMenu()->row(EDC_HelpRole)->trigger();
        // Study help is still off for the history and patient sets, so study stays at 0 below.
        // EDC_HelpField has no spy and is triggered without being counted.
        for (int row : { EDC_HelpStudy, EDC_HelpPage, EDC_HelpField })
            history->helpMenu()->row(row)->trigger();
        menus->patientMenu()->helpMenu()->row(EDC_HelpStudy)->trigger();
        QCOMPARE(task.count(), 1);
        QCOMPARE(role.count(), 1);
        QCOMPARE(study.count(), 0);

        // Turned on for the batch set alone, while plate help below is turned on through EdcMenu
        // and then triggered from the list set.
        menus->batchMenu()->setEnableStudyHelp(true);
        menus->batchMenu()->helpMenu()->row(EDC_HelpStudy)->trigger();
        QCOMPARE(study.count(), 1);
        menus->setEnablePlateHelp(true);
        menus->listMenu()->helpMenu()->row(EDC_HelpPage)->trigger();
        QCOMPARE(plate.count(), 1);

        // The three file signals come from three different sets. Row constants are shared between
        // sets: the query menu answers to EDC_StatusFileSaveTask and the study menu to
        // EDC_PatientFilePreference.
        menus->queryMenu()->setTaskAvailable(true);
        menus->queryMenu()->fileMenu()->row(EDC_StatusFileSaveTask)->trigger();
        menus->reportMenu()->fileMenu()->row(EDC_ReportFileNewLogin)->trigger();
        menus->studyMenu()->fileMenu()->row(EDC_PatientFilePreference)->trigger();
        QCOMPARE(saveTask.count(), 1);
        QCOMPARE(newLogin.count(), 1);
        QCOMPARE(preference.count(), 1);
    }

    void taskInstructionsAndStudyClose()
    {
        // The sets receive the raw pointer, so study has to outlive their use of it, up to
        // resetStudy below.
        auto study = studyWith(QStringLiteral("*"));
        ListMenu *list = menus->listMenu();
        list->setStudy(study->get());
        // The casts give the braced list one element type, which a range-for needs; the menus' own
        // pointer types differ.
        for (ViewMenuSet *set :
            { static_cast<ViewMenuSet *>(menus->queryMenu()), static_cast<ViewMenuSet *>(menus->reportMenu()),
                static_cast<ViewMenuSet *>(menus->statusMenu()), static_cast<ViewMenuSet *>(menus->batchMenu()) })
            set->setStudy(study->get());
        menus->setEnableTaskInstruction(true);
        menus->setTaskAvailable(true);
        // Shows the rows enabled first, so that finding them disabled after resetStudy is a change
        // made by that call.
        QVERIFY(enabled(menus->patientMenu()->helpMenu(), EDC_HelpTask));
        QVERIFY(enabled(menus->historyMenu()->helpMenu(), EDC_HelpTask));
        QVERIFY(enabled(list->fileMenu(), EDC_ListFileSas));
        QVERIFY(enabledWhenShown(menus->queryMenu()->fileMenu(), EDC_StatusFileSaveTask));

        menus->resetStudy();
        QVERIFY(!enabled(menus->patientMenu()->helpMenu(), EDC_HelpTask));
        QVERIFY(!enabled(menus->historyMenu()->helpMenu(), EDC_HelpTask));
        QVERIFY(!enabled(list->fileMenu(), EDC_ListFileSas));
        QVERIFY(!enabled(list->selectMenu(), EDC_ListSelectDefineView));
        QVERIFY(!enabledWhenShown(menus->queryMenu()->fileMenu(), EDC_StatusFileSaveTask));
        QVERIFY(!enabledWhenShown(list->fileMenu(), EDC_ListFilePrintTask));
        for (ViewMenuSet *set : { static_cast<ViewMenuSet *>(menus->queryMenu()),
                 static_cast<ViewMenuSet *>(menus->reportMenu()), static_cast<ViewMenuSet *>(menus->statusMenu()),
                 static_cast<ViewMenuSet *>(menus->batchMenu()), static_cast<ViewMenuSet *>(list) })
            QVERIFY(!set->study());
    }

    // A view the user has no right to is not reached by its shortcut
    // either: its View row is hidden, and a hidden row takes no key.
    void viewWithoutRightTakesNoKey()
    {
        // Qt matches shortcuts in the active window. Without the wait, the first key press could
        // give 0 just because the window was not active yet.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        menus->setMenuVisible(3);
        QueryMenu *query = menus->queryMenu();
        QSignalSpy asked(query, &ViewMenuSet::GotoEdcTab);
        query->setViewVisible(9, false);
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(asked.count(), 0);
        // The counterpart of the press above: the same key now asks for view 9, so the earlier 0
        // came from the hidden row and not from a missing shortcut.
        query->setViewVisible(9, true);
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toInt(), 9);
    }

    // The Batch Edits view asks the study's rights each time its menus show.
    void batchReloadOnViewChange()
    {
        auto study = studyWith(QStringLiteral("29"));
        BatchMenu *batch = menus->batchMenu();
        batch->setStudy(study->get());
        menus->setMenuVisible(10);
        QVERIFY(!entries(batch->fileMenu()->menu).contains(QStringLiteral("Re&load")));
        // Leaves the batch view so that showing it again below is a change of view; the new study
        // is set while another view is shown.
        menus->setMenuVisible(3);
        auto reloader = studyWith(QStringLiteral("18,29"));
        batch->setStudy(reloader->get());
        menus->setMenuVisible(10);
        // With 29 alone the entry was absent; with 18 added it is there, and stands first in the
        // menu.
        QCOMPARE(entries(batch->fileMenu()->menu).first(), QStringLiteral("Re&load"));
    }
};

OST_TEST(ViewSetsOnBarTest)
#include "tst_viewsetsonbar.moc"
