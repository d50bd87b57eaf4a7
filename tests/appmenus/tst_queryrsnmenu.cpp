/*
 * Checks the Queries and Reasons menu sets, above all the single integer in which each keeps its
 * show filter. A choice made in the menu, or a call to setShowMode(), stores that integer;
 * currentMode(), daysLessThan() and daysMoreThan() then derive the row and the days from it, and
 * aboutToShow redraws the marks from it. The Show signal names just the row, so the day count has
 * to be read back from the set. The other checks cover the setters that enable or hide rows, and
 * the File list that depends on the client mode.
 */
#include "OstTest.h"
#include "ViewMenuTestKit.h"

#include "app/menus/MenuLabels.h"
#include "app/menus/QueryMenu.h"
#include "app/menus/RsnMenu.h"

#include <QKeySequence>
#include <QSignalSpy>

using namespace menukit;

namespace {

// The checked entries of a menu and of its submenus.
QStringList checkedIn(const QMenu *menu)
{
    // Walks the menu in display order and puts a submenu's checked entries where the submenu
    // stands; the entry that opens the submenu is not itself reported. QMenu::actions() includes
    // hidden actions too, so a stale mark on a hidden row would show up in the result.
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->menu())
            out << checkedIn(a->menu());
        else if (a->isChecked())
            out << a->text();
    }
    return out;
}

} // namespace

// The show filter the Queries and Reasons views read back from their sets:
// a Show row below 100, a day count from 100 (in the past N days) and from
// 200 (more than N days ago).
class QueryShowModeTest : public QObject
{
    Q_OBJECT
private slots:
    // A value that is not valid falls back to the first one of its own band: 1 for plain rows, 100
    // for the past N days, 200 for more than N days ago. So 106 becomes 100, and 250 and even 999
    // become 200. Plain rows run up to 8 for Queries and 4 for Reasons. The row after that, 9 or
    // 5, is the past-days row, which is not a mode by itself because it says nothing about the
    // number of days.
    void setShowMode_data()
    {
        QTest::addColumn<bool>("reasons");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("kept");
        QTest::newRow("queries 0") << false << 0 << 1;
        QTest::newRow("queries 9") << false << 9 << 1;
        QTest::newRow("queries 8") << false << 8 << 8;
        QTest::newRow("queries 105") << false << 105 << 105;
        QTest::newRow("queries 106") << false << 106 << 100;
        QTest::newRow("queries 250") << false << 250 << 200;
        QTest::newRow("reasons 5") << true << 5 << 1;
        QTest::newRow("reasons 4") << true << 4 << 4;
        QTest::newRow("reasons 203") << true << 203 << 203;
        QTest::newRow("reasons 999") << true << 999 << 200;
    }
    void setShowMode()
    {
        QFETCH(bool, reasons);
        QFETCH(int, given);
        QFETCH(int, kept);
        if (reasons) {
            OnBar<RsnMenu> m;
            m->setShowMode(given);
            QCOMPARE(m->showModeValue(), kept);
        } else {
            OnBar<QueryMenu> m;
            m->setShowMode(given);
            QCOMPARE(m->showModeValue(), kept);
        }
    }

    void rowAndDays_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("queryRow");
        QTest::addColumn<int>("reasonRow");
        QTest::addColumn<int>("less");
        QTest::addColumn<int>("more");
        // The offset within the band selects the days, and each pair here fits 5 * (offset + 1):
        // 103 - 100 = 3 gives 20, 205 - 200 = 5 gives 30, and 200 gives 5. The getter of the other
        // band returns 0, and a plain row gives 0 from both. The same mode maps to different row
        // numbers in the two sets, because Queries has four more plain rows ahead of the day rows.
        QTest::newRow("past 20 days") << 103 << 9 << 5 << 20 << 0;
        QTest::newRow("more than 30 days") << 205 << 10 << 6 << 0 << 30;
        QTest::newRow("more than 5 days") << 200 << 10 << 6 << 0 << 5;
        QTest::newRow("a plain row") << 2 << 2 << 2 << 0 << 0;
    }
    void rowAndDays()
    {
        QFETCH(int, mode);
        QFETCH(int, queryRow);
        QFETCH(int, reasonRow);
        QFETCH(int, less);
        QFETCH(int, more);
        OnBar<QueryMenu> q;
        q->setShowMode(mode);
        QCOMPARE(q->currentMode(), queryRow);
        QCOMPARE(q->daysLessThan(), less);
        QCOMPARE(q->daysMoreThan(), more);
        OnBar<RsnMenu> r;
        r->setShowMode(mode);
        QCOMPARE(r->currentMode(), reasonRow);
        QCOMPARE(r->daysLessThan(), less);
        QCOMPARE(r->daysMoreThan(), more);
    }

    void startModes()
    {
        OnBar<QueryMenu> q;
        OnBar<RsnMenu> r;
        // Both sets return a plain int from currentMode(), and QCOMPARE wants the same type on
        // both sides, hence the casts.
        QCOMPARE(q->currentMode(), int(EDC_QueryShowOutstanding));
        QCOMPARE(r->currentMode(), int(EDC_RsnShowAll));
    }

    void dayChoiceSetsModeAndTellsItsRow()
    {
        OnBar<QueryMenu> m;
        QSignalSpy shown(m.set, &QueryMenu::ShowQuery);
        // The position in the list is the offset in the mode: index 2 gives 102, which reads back
        // as 15 days. Below, index 5 of the older list gives 205.
        m->pastDaysActions().at(2)->trigger();
        QCOMPARE(m->showModeValue(), 102);
        QCOMPARE(m->daysLessThan(), 15);
        m->olderDaysActions().at(5)->trigger();
        QCOMPARE(m->showModeValue(), 205);
        // An action that is not a day row still tells the view, and keeps
        // the mode.
        QAction stranger(QStringLiteral("x"));
        m->slotShowCreatedLess(&stranger);
        QCOMPARE(m->showModeValue(), 205);
        // Two day choices and the direct slot call make three signals. The last one names the
        // past-days row while the mode is still 205 from the other band, so the signal's row and
        // the kept mode can differ.
        QCOMPARE(shown.count(), 3);
        QCOMPARE(shown.at(0).at(0).value<EDC_QueryShowMenu>(), EDC_QueryShowCreatedLess);
        QCOMPARE(shown.at(1).at(0).value<EDC_QueryShowMenu>(), EDC_QueryShowCreatedMore);
        QCOMPARE(shown.at(2).at(0).value<EDC_QueryShowMenu>(), EDC_QueryShowCreatedLess);
    }

    void showRowsSetTheirMode()
    {
        OnBar<QueryMenu> m;
        QSignalSpy shown(m.set, &QueryMenu::ShowQuery);
        m->showMenu()->row(EDC_QueryShowOverdue)->trigger();
        // For a plain row the mode is the row's own number, so no offset is involved: Overdue
        // gives 5 here and Rejected gives 3 below.
        QCOMPARE(m->showModeValue(), 5);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<EDC_QueryShowMenu>(), EDC_QueryShowOverdue);

        OnBar<RsnMenu> r;
        QSignalSpy rsn(r.set, &RsnMenu::ShowRsn);
        r->showMenu()->row(EDC_RsnShowRejected)->trigger();
        QCOMPARE(r->showModeValue(), 3);
        QCOMPARE(rsn.at(0).at(0).value<EDC_RsnShowMenu>(), EDC_RsnShowRejected);
    }

    void openingMarksTheModeOnly()
    {
        OnBar<QueryMenu> m;
        m->setShowSelected(true);
        m->showMenu()->row(EDC_QueryShowAll)->trigger();
        m->pastDaysActions().at(0)->trigger();
        // The two triggers above leave marks behind on All Queries and on a past-days entry.
        // Opening the menu has to remove both and mark the entry for 203, offset 3 in the older
        // list, hence "20 days ago". The Task mark stays, as it belongs to a switch and not to the
        // mode.
        m->setShowMode(203);
        emit m->showMenu()->menu->aboutToShow();
        QCOMPARE(checkedIn(m->showMenu()->menu), (QStringList { "Task Queries", "20 days ago" }));

        // Going from a day mode to a plain row must also clear the mark inside the submenu, which
        // checkedIn() would otherwise report.
        m->setShowMode(4);
        emit m->showMenu()->menu->aboutToShow();
        QCOMPARE(checkedIn(m->showMenu()->menu), (QStringList { "Task Queries", "&Pending Queries" }));
    }

    void taskRowIsASwitch()
    {
        OnBar<RsnMenu> m;
        QSignalSpy selected(m.set, &RsnMenu::ShowSelected);
        QAction *task = m->showMenu()->row(EDC_RsnShowTask);
        task->trigger();
        task->trigger();
        // The signal carries the new state of the switch, on and then off. The show mode is
        // untouched by either press, so the task switch combines with whichever filter is current.
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(0).at(0).toBool(), true);
        QCOMPARE(selected.at(1).at(0).toBool(), false);
        QCOMPARE(m->showModeValue(), int(EDC_RsnShowAll));
    }

    void reasonsOfferNoDayChoice()
    {
        OnBar<RsnMenu> m;
        QCOMPARE(entries(m->showMenu()->menu),
            (QStringList { "Task Reasons", "-", "A&ll Reasons", "-", "&Approved Reasons", "&Rejected Reasons",
                "&Pending Reasons", "-", "&Search Reasons..." }));
        // The two day rows are missing from the list above, yet they still exist in rows. That
        // keeps each row's index equal to its enum value, so lookups by enum stay valid.
        QCOMPARE(m->showMenu()->rows.count(), int(EDC_RsnShowMenu_COUNT));
        QSignalSpy shown(m.set, &RsnMenu::ShowRsn);
        // The row itself is not a day choice, so the view is told but the mode keeps its starting
        // value.
        m->slotShowCreatedMore(m->showMenu()->row(EDC_RsnShowCreatedMore));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<EDC_RsnShowMenu>(), EDC_RsnShowCreatedMore);
        QCOMPARE(m->showModeValue(), int(EDC_RsnShowAll));
    }
};

// The File, Query and Help rows of the two sets and their setters.
class QueryMenuRowsTest : public QObject
{
    Q_OBJECT
private slots:
    void barOrder()
    {
        OnBar<QueryMenu> q;
        QCOMPARE(barTitles(q.bar.get()), (QStringList { " &File ", " &View ", " &Show ", " &Query ", " &Help " }));
        OnBar<RsnMenu> r;
        QCOMPARE(barTitles(r.bar.get()), (QStringList { " &File ", " &View ", " &Show ", " &Reason ", " &Help " }));
        QCOMPARE(q->queryPopupMenu(), nullptr);
        QCOMPARE(r->rsnPopupMenu(), nullptr);
    }

    void fileMenuByClientMode()
    {
        const QStringList desktop { "&Save As PDF...", "Save Task Set...", "-", "&Print...", "Print Task Set...", "-",
            "P&references...", "Change Pass&word...", "&New Study...", "-", "&Close Study", "-", "E&xit" };
        // The web list adds Email and drops the save, print and task set rows as well as New
        // Study.
        const QStringList web { "&Email...", "-", "P&references...", "Change Pass&word...", "-", "&Close Study", "-",
            "E&xit" };
        {
            OnBar<QueryMenu> q;
            OnBar<RsnMenu> r;
            QCOMPARE(entries(q->fileMenu()->menu), desktop);
            QCOMPARE(entries(r->fileMenu()->menu), desktop);
        }
        // The desktop sets are gone by the time the mode switches, and the web lists are read from
        // sets built under the new mode.
        WebClientMode mode(true);
        OnBar<QueryMenu> q;
        OnBar<RsnMenu> r;
        QCOMPARE(entries(q->fileMenu()->menu), web);
        QCOMPARE(entries(r->fileMenu()->menu), web);
    }

    void emailFollowsTheLastSetter()
    {
        OnBar<QueryMenu> m;
        const ViewMenuSet::BarMenu *file = m->fileMenu();
        // Email is missing from the desktop list, and a hidden QAction reports itself as disabled.
        // Its own state is therefore asked through enabledWhenShown().
        QVERIFY(!enabledWhenShown(file, EDC_StatusFileEmail));
        m->setEnableSave(true);
        m->setEnablePrint(false);
        QVERIFY(!enabledWhenShown(file, EDC_StatusFileEmail));
        QVERIFY(enabled(file, EDC_StatusFileSave));
        // A task set turns on its two rows and Email together. From then on setEnablePrint(false)
        // no longer takes Email away; losing the task set does. The Status view behaves
        // differently: there Email goes with Print.
        m->setTaskAvailable(true);
        for (int row : { EDC_StatusFileSaveTask, EDC_StatusFilePrintTask, EDC_StatusFileEmail })
            QVERIFY(enabledWhenShown(file, row));
        m->setEnablePrint(false);
        QVERIFY(enabledWhenShown(file, EDC_StatusFileEmail));
        m->setTaskAvailable(false);
        QVERIFY(!enabledWhenShown(file, EDC_StatusFileEmail));
    }

    void queryRowsCarryTheKeptRecord()
    {
        OnBar<QueryMenu> m;
        const ViewMenuSet::BarMenu *query = m->queryMenu();
        // The loop relies on the rows from Reply to Delete being consecutive in the enum. Go To
        // Field lies outside that range and is visible from the start.
        for (int row = EDC_QueryReplyQuery; row <= EDC_QueryDeleteQuery; ++row)
            QVERIFY(!visible(query, row));
        QVERIFY(visible(query, EDC_QueryGoToField));

        // The record stays the test's own: the set is merely lent the pointer, and the test
        // deletes it further down while the set is still alive.
        auto *record = new Record(LocalLine::ofFile(QStringLiteral("1|1|x|254|3|1|1001|")));
        m->setFieldWidget(nullptr, record);
        QSignalSpy reply(m.set, &QueryMenu::QueryReplyQuery);
        QSignalSpy remove(m.set, &QueryMenu::QueryDeleteQuery);
        query->row(EDC_QueryReplyQuery)->trigger();
        // The record travels as the signal's second argument. This comparison comes before the
        // delete, while the pointer still refers to a live object.
        QCOMPARE(reply.at(0).at(1).value<Record *>(), record);
        // The set never keeps a record that is gone.
        delete record;
        query->row(EDC_QueryDeleteQuery)->trigger();
        QCOMPARE(remove.at(0).at(1).value<Record *>(), nullptr);
    }

    void queryRowsFollowTheSelectedQuery()
    {
        OnBar<QueryMenu> m;
        const ViewMenuSet::BarMenu *query = m->queryMenu();
        m->setEnableQueryMenu(false);
        // The call before this one puts the rows off, so what is on afterwards comes from this
        // call. With three arguments, true, false, false enables Reply but none of Edit, Resolve,
        // Delete or Go To Field; the single-argument form further down switches the whole menu.
        m->setEnableQueryMenu(true, false, false);
        QVERIFY(enabledWhenShown(query, EDC_QueryReplyQuery));
        QVERIFY(!enabled(query, EDC_QueryGoToField));
        for (int row : { EDC_QueryEditQuery, EDC_QueryResolveQuery, EDC_QueryDeleteQuery })
            QVERIFY(!enabledWhenShown(query, row));
        m->setEnableQueryMenu(true);
        for (int row = 0; row < EDC_QueryQueryMenu_COUNT; ++row)
            QVERIFY(enabledWhenShown(query, row));

        // A set built without a bar has no rows to drive.
        QueryMenu bare(nullptr);
        // queryMenu() is null on such a set, so the setter has to check for that before it touches
        // a row.
        bare.setEnableQueryMenu(true, true, true);
        QVERIFY(!bare.queryMenu());
    }

    void showSetters()
    {
        OnBar<QueryMenu> m;
        m->setEnableSearch(false);
        // Disabling and hiding are separate: this call greys the Task row but leaves it in the
        // list, while setQuerySelectVisible(false) below takes it out.
        m->setShowSelectEnabled(false);
        QVERIFY(!enabled(m->showMenu(), EDC_QueryShowSearch));
        QVERIFY(!enabled(m->showMenu(), EDC_QueryShowTask));
        m->setQuerySelectVisible(false);
        // The separator after the Task row has to go with it. If it stayed, the first entry would
        // be "-" instead.
        QCOMPARE(entries(m->showMenu()->menu).first(), QStringLiteral("&All Queries"));
        OnBar<RsnMenu> r;
        r->setRsnSelectVisible(false);
        QCOMPARE(entries(r->showMenu()->menu).first(), QStringLiteral("A&ll Reasons"));
        r->setEnableRsnMenu(false);
        QVERIFY(!enabled(r->rsnMenu(), EDC_RsnGoToField));
    }

    void helpHasStudyHelpOnly()
    {
        OnBar<QueryMenu> m;
        const ViewMenuSet::BarMenu *help = m->helpMenu();
        // Unlike the Patients, History and Info sets, which show Page and Field help without any
        // effect, these are hidden here. Study help is a working row that starts disabled until
        // setEnableStudyHelp() turns it on.
        QVERIFY(!visible(help, EDC_HelpPage));
        QVERIFY(!visible(help, EDC_HelpField));
        QVERIFY(!enabled(help, EDC_HelpStudy));
        QVERIFY(!enabled(help, EDC_HelpTask));
        m->setEnableStudyHelp(true);
        QSignalSpy study(m.set, &ViewMenuSet::HelpStudy);
        help->row(EDC_HelpStudy)->trigger();
        QCOMPARE(study.count(), 1);
    }

    void newStudyKeyOnlyWhileShown()
    {
        OnBar<RsnMenu> m;
        QAction *newStudy = m->fileMenu()->row(EDC_StatusFileNewLogin);
        // Qt treats a key held by two enabled actions in one window as ambiguous and triggers
        // neither. Several sets have a New Study row, so each holds Ctrl+N just while its menu is
        // shown.
        QVERIFY(newStudy->shortcut().isEmpty());
        m->setMenuVisible(true);
        QCOMPARE(newStudy->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        m->setMenuVisible(false);
        QVERIFY(newStudy->shortcut().isEmpty());
    }
};

OST_TEST(QueryShowModeTest)
OST_TEST(QueryMenuRowsTest)
#include "tst_queryrsnmenu.moc"
