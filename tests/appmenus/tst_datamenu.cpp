/*
 * Builds a DataMenu on an offscreen menu bar and checks row visibility, enabled states, check
 * marks and emitted signals. Each test declares the bar before the menu, so the menu is destroyed
 * first, while its bar still exists. Rights reach the menu through setStudy(), fed by a study
 * whose tab list the test gives, and setMenuVisible(true) follows where the visible rows or bar
 * entries matter. The client mode set by setWebClient() is shared by all tests, so it has to be
 * put back after each one.
 */
#include "OstTest.h"

#include "MenuFixture.h"
#include "app/menus/DataMenu.h"
#include "app/menus/MenuLabels.h"
#include "model/Record.h"
#include "util/ClientModes.h"

#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>

using namespace menufixture;

// The Data view's menus: what the web client hides, the rows that a
// read-only study or a missing right keeps off, the key-list mode and the
// missing-value submenu.
class DataMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // Signal spies keep arguments as QVariant, so a pointer type has to be registered before a
    // signal that carries it is recorded.
    void initTestCase() { qRegisterMetaType<Record *>(); }
    // Runs after every data row, also when a QCOMPARE has returned early, so a web-mode test can't
    // change the rows the next one sees.
    void cleanup() { setWebClient(false); }

    void barOrder()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        QStringList titles;
        for (QAction *a : bar.actions())
            titles << a->text();
        // The comparison is exact: padding blanks and the & of the mnemonic are part of each
        // title, and "&Assessment" alone has no blanks around it.
        QCOMPARE(titles,
            QStringList({ " &File ", " &Edit ", " &View ", " Selec&t ", " &Show ", " &Patient ", "&Assessment",
                " Pa&ge ", " Fie&ld ", " &Help " }));
    }

    // Menus built again keep one Edit menu on the bar: the one built
    // before goes, with everything it holds.
    void editMenuBuiltAgainReplacesTheOld()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        // A QPointer turns null when its menu is deleted, so the old menu can be asked about after
        // the rebuild without touching a dangling pointer.
        QPointer<QMenu> first = menu.editBarMenu()->menu;
        QVERIFY(first);
        menu.setupMenus();
        // No event loop runs between the rebuild and this check, so the old menu has to be deleted
        // at once and not by deleteLater().
        QVERIFY(first.isNull());
        QVERIFY(menu.editBarMenu()->menu);
        int edits = 0;
        for (QAction *a : bar.actions())
            edits += a->text() == QLatin1String(" &Edit ");
        QCOMPARE(edits, 1);
        int ownMenus = 0;
        // One entry of barMenus() has owned unset. If the rebuild kept the old entry beside the
        // new one, this count would be 2.
        for (const ViewMenuSet::BarMenu *m : menu.barMenus())
            ownMenus += !m->owned;
        QCOMPARE(ownMenus, 1);
    }

    // Tab 18 is what adds the reload row on the web. The desktop row has the same tab "3" as the
    // first web row, so the difference between these two lists comes from the client mode alone.
    void fileRowsByClient_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QStringList>("shown");
        const QStringList tail = { "P&references...", "Change Pass&word...", "&Close Study", "E&xit" };
        QTest::newRow("web, no reload right") << true << "3" << (QStringList { "&Email..." } + tail);
        QTest::newRow("web, reload right") << true << "3,18" << (QStringList { "Re&load", "&Email..." } + tail);
        QTest::newRow("desktop") << false << "3"
                                 << QStringList { "Submit PDF...", "Save &Data Retrieval File...", "&Save As PDF...",
                                        "Save As &Bookmarked PDF...", "Save Task Set...", "&Print...",
                                        "Print Task Set...", "Create Patient Packages...", "CDISC ODM Export...",
                                        "P&references...", "Change Pass&word...", "&New Study...", "&Close Study",
                                        "E&xit" };
    }

    void fileRowsByClient()
    {
        QFETCH(bool, web);
        QFETCH(QString, tabs);
        QFETCH(QStringList, shown);
        // The mode is set before the menu is built, so both the building and the later setStudy()
        // run under it.
        setWebClient(web);
        QMenuBar bar;
        DataMenu menu(&bar);
        auto s = study(tabs);
        menu.setStudy(s->get());
        menu.setMenuVisible(true);
        // Only visibility is compared here. With tab "3" the desktop list includes the patient
        // package and ODM export rows, although packageAndExportFollowTheRights() finds them
        // disabled for the same right.
        QCOMPARE(shownLabels(menu.fileMenu()->menu), shown);
        // The web client never leaves two separators in a row at the top.
        if (web)
            QVERIFY(!shownRows(menu.fileMenu()->menu).join('|').contains(QStringLiteral("-|-|-|-")));
    }

    void readOnlyStudyKeepsRowsOff_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("writable");
        QTest::newRow("read-write") << "RW" << true;
        QTest::newRow("read-only") << "RO" << false;
    }

    void readOnlyStudyKeepsRowsOff()
    {
        QFETCH(QString, mode);
        QFETCH(bool, writable);
        QMenuBar bar;
        DataMenu menu(&bar);
        // "*" grants every tab, so a row that is off below is off because of the study mode and
        // not for want of a right.
        auto s = study("*", mode);
        menu.setStudy(s->get());
        menu.setMenuVisible(true);
        // This row follows the study without a setter call; the rows below are first asked to turn
        // on and then compared.
        QCOMPARE(menu.fileMenu()->row(EDC_DataFileSubmitPDF)->isEnabled(), writable);

        // Each setter asks for "on". The menu combines that wish with the study's mode, so callers
        // may pass true for a read-only study and the row still stays off.
        menu.setEnableSelectM_L(true);
        menu.setEnableBatchSelection(true);
        menu.setEnableBatchSign(true);
        menu.setEnablePatientMenu(true, true, true);
        menu.setEnableAssessmentNew(true);
        menu.setEnableAssessmentMenu(true, true, true);
        menu.setEnablePageMenu(true);
        menu.setEnablePageFixKey(true);
        menu.setEnablePageDelete(true);
        menu.setEnablePageMark(true);
        menu.setEnablePageUnmark(true);
        // The spy has to exist before the call, since a signal emitted earlier would not be
        // counted.
        QSignalSpy saveSpy(&menu, &DataMenu::PageSaveEnabled);
        menu.setEnablePageSave(true, true, true, false);

        const auto &sel = menu.selectMenu()->rows;
        for (int row : { 7, 8, 9 })
            QCOMPARE(sel.at(row)->isEnabled(), writable);
        QCOMPARE(menu.patientMenu()->row(EDC_DataPatientAdd)->isEnabled(), writable);
        // Opening all patients changes no data, so this row is on in both modes.
        QVERIFY(menu.patientMenu()->row(EDC_DataPatientOpenAll)->isEnabled());
        for (int row : { 0, 1, 2 })
            QCOMPARE(menu.assessMenu()->row(row)->isEnabled(), writable);
        for (int row : { 3, 4, 5, 6 })
            QCOMPARE(menu.pageMenu()->row(row)->isEnabled(), writable);
        QCOMPARE(menu.saveSubmenu()->isEnabled(), writable);
        QCOMPARE(menu.pageMenu()->row(EDC_DataPageRevert)->isEnabled(), writable);
        // The rows of the save submenu are checked one by one as well, because they can be
        // triggered apart from the submenu that holds them.
        for (QAction *a : menu.saveRows())
            QCOMPARE(a->isEnabled(), writable);
        // The signal is sent once even when saving is refused, and its first argument is the
        // resulting state, not the requested one: for "RO" the call passes true and the signal
        // carries false.
        QCOMPARE(saveSpy.count(), 1);
        QCOMPARE(saveSpy.first().at(0).toBool(), writable);
        // setEnablePageMenu keeps the page query, history and double-entry rows off.
        for (int row : { 7, 11, 12 })
            QVERIFY(!menu.pageMenu()->row(row)->isEnabled());
    }

    void noStudyKeepsForcedRowsOff()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        // Without a study there is nothing to write to, so a request for "on" leaves these rows
        // off just as a read-only study does.
        menu.setEnablePageDelete(true);
        menu.setEnableSubmitPDF(true);
        QVERIFY(!menu.pageMenu()->row(EDC_DataPageDelete)->isEnabled());
        QVERIFY(!menu.fileMenu()->row(EDC_DataFileSubmitPDF)->isEnabled());
        menu.setEnablePageSave(true, false, false, false);
        QVERIFY(!menu.pageMenu()->row(EDC_DataPageRevert)->isEnabled());
    }

    // Separators are part of the expected lists. Without tab 8 the menu ends at "By &Task...", so
    // the separators that would follow the hidden groups must be hidden too.
    void selectRowsFollowTheRight_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("without the data-field selection")
            << "3" << QStringList { "&All Records...", "-", "By &Task..." };
        QTest::newRow("with it") << "3,8"
                                 << QStringList { "&All Records...", "-", "By &Task...", "By Data &Fields...",
                                        "By Data &Retrieval File...", "-", "&Define Tasks...",
                                        "Export Tasks to Local File...", "Import Tasks from Local File...", "-",
                                        "Change &Mode && Level...", "&Batch Validate...", "Batch Sign..." };
    }

    void selectRowsFollowTheRight()
    {
        QFETCH(QString, tabs);
        QFETCH(QStringList, shown);
        QMenuBar bar;
        DataMenu menu(&bar);
        auto s = study(tabs);
        menu.setStudy(s->get());
        menu.setMenuVisible(true);
        QCOMPARE(shownRows(menu.selectMenu()->menu), shown);
    }

    void selectChecksTheModeInUse()
    {
        setWebClient(true);
        QMenuBar bar;
        DataMenu menu(&bar);
        auto s = study("*", "RO");
        menu.setStudy(s->get());
        // The mode is written straight to the field, so no row has been clicked and the check
        // marks are still to be brought up to date.
        menu.selectMode = 3;
        // Emitting aboutToShow by hand runs the refresh that opening the menu would run, without a
        // popup that would need closing.
        emit menu.selectMenu()->menu->aboutToShow();
        const auto &rows = menu.selectMenu()->rows;
        // Rows 0 to 3 stand for the selection modes and exactly one is checked: with selectMode 3
        // that is row 3.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(rows.at(row)->isChecked(), row == 3);
        // Web client and read-only study together keep these rows off, even though the study has
        // all tabs.
        for (int row : { 4, 5, 6 })
            QVERIFY(!rows.at(row)->isEnabled());
    }

    void keyListHidesTheTreeMenus()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        // The lambda holds the menu by reference and reads the bar anew at each call, so one
        // helper serves every step below.
        auto shown = [&menu] {
            return QList<bool> { menu.showMenu()->barAction->isVisible(), menu.patientMenu()->barAction->isVisible(),
                menu.assessMenu()->barAction->isVisible() };
        };
        menu.setMenuVisible(true);
        QCOMPARE(shown(), QList<bool>({ true, true, true }));
        menu.setKeyViewMode(true, true);
        QCOMPARE(shown(), QList<bool>({ false, false, false }));
        // Hiding and showing the whole set must not bring the three menus back while the key list
        // is on.
        menu.setMenuVisible(false);
        menu.setMenuVisible(true);
        QCOMPARE(shown(), QList<bool>({ false, false, false }));
        QVERIFY(menu.pageMenu()->barAction->isVisible());
        // With false as second argument, leaving the mode does not touch the bar yet: the three
        // menus stay hidden until the call with true below.
        menu.setKeyViewMode(false, false);
        QCOMPARE(shown(), QList<bool>({ false, false, false }));
        menu.setKeyViewMode(false, true);
        QCOMPARE(shown(), QList<bool>({ true, true, true }));
    }

    // The codes are a flat list of code and label in turn, so the second case holds two pairs, "*"
    // with "Not done" and "-9" with "Unknown". The menu shows the labels, not the codes.
    void missingValueSubmenu_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no codes") << QStringList() << QStringList { "-", "No Code (reset)" };
        QTest::newRow("two codes") << QStringList { "*", "Not done", "-9", "Unknown" }
                                   << QStringList { "Not done", "Unknown", "-", "No Code (reset)" };
    }

    void missingValueSubmenu()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, shown);
        QMenuBar bar;
        DataMenu menu(&bar);
        // Before a study is set the submenu holds one placeholder row, and triggering it must not
        // send a missing-value request.
        QCOMPARE(shownRows(menu.missingSubmenu()), QStringList { "(none)" });
        QSignalSpy spy(&menu, &DataMenu::FieldMarkMissing);
        menu.missingSubmenu()->actions().first()->trigger();
        QCOMPARE(spy.count(), 0);

        auto s = study("3");
        // Steps over pairs: four strings give i = 0 and 2. An empty list gives no pass, as i + 1
        // is already past the end.
        for (int i = 0; i + 1 < codes.count(); i += 2)
            s->study->missingMap.map.insert(codes.at(i), codes.at(i + 1));
        // The study is set twice on purpose: the submenu has to be cleared before it is filled, or
        // the second call would double its rows.
        menu.setStudy(s->get());
        menu.setStudy(s->get());
        QCOMPARE(shownRows(menu.missingSubmenu()), shown);
        // The reset row comes last, after the separator, and sends its own label as the signal's
        // argument, so a receiver tells a reset from a code by that text.
        menu.missingSubmenu()->actions().last()->trigger();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("No Code (reset)"));
        QCOMPARE(menu.missingPopupMenu(), menu.missingSubmenu());
        // The popup is the submenu itself and not a copy. Disabling it makes missingPopupMenu()
        // return null, so callers must check the result before using it.
        menu.missingSubmenu()->setEnabled(false);
        QVERIFY(!menu.missingPopupMenu());
    }

    // Either of tabs 13 and 14 is enough for patient packages, while the ODM export hangs on tab
    // 15 alone.
    void packageAndExportFollowTheRights_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<bool>("packages");
        QTest::addColumn<bool>("odm");
        QTest::newRow("none") << "3" << false << false;
        QTest::newRow("bookmarked PDF") << "3,13" << true << false;
        QTest::newRow("page images") << "3,14" << true << false;
        QTest::newRow("list output") << "3,15" << false << true;
    }

    void packageAndExportFollowTheRights()
    {
        QFETCH(QString, tabs);
        QFETCH(bool, packages);
        QFETCH(bool, odm);
        QMenuBar bar;
        DataMenu menu(&bar);
        auto s = study(tabs);
        // setStudy() alone settles these enabled states; the menu need not be shown first.
        menu.setStudy(s->get());
        QCOMPARE(menu.fileMenu()->row(EDC_DataFilePackage)->isEnabled(), packages);
        QCOMPARE(menu.fileMenu()->row(EDC_DataFileOdmExport)->isEnabled(), odm);
    }

    void recordScope()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        QSignalSpy spy(&menu, &DataMenu::ShowSelected);
        menu.showMenu()->row(EDC_DataShowSelected)->trigger();
        QCOMPARE(spy.count(), 1);
        QVERIFY(menu.showSelected);
        // Taking the choice away falls back to all records and moves the check mark, but silently:
        // the count stays at 1, so a caller has to refresh its own list.
        menu.setShowSelectEnabled(false);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!menu.showSelected);
        QVERIFY(menu.showMenu()->row(EDC_DataShowAllRecord)->isChecked());
        QVERIFY(!menu.showMenu()->row(EDC_DataShowSelected)->isChecked());
        QVERIFY(!menu.showMenu()->row(EDC_DataShowSelected)->isEnabled());

        menu.showMenu()->row(EDC_DataShowComplete)->trigger();
        QCOMPARE(menu.showMode, int(EDC_DataShowComplete));
        emit menu.showMenu()->menu->aboutToShow();
        // Rows from 2 on mark the show mode, one at a time. The loop leaves out the first two
        // rows, whose marks don't follow showMode.
        for (int row = 2; row < EDC_DataShowMenu_COUNT; ++row)
            QCOMPARE(menu.showMenu()->row(row)->isChecked(), row == EDC_DataShowComplete);
    }

    void rowsEmitTheirSignals()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        QSignalSpy ec(&menu, &DataMenu::FileReloadEc);
        QSignalSpy save(&menu, &DataMenu::PageSaveIncomplete);
        QSignalSpy review(&menu, &DataMenu::FieldReview);
        QSignalSpy close(&menu, &DataMenu::CloseStudy);
        // The batch reload and page save rows are indexed by enums of their own, not by the row
        // numbers of the menu they appear in.
        menu.reloadRows().at(EDC_BatchReloadEc)->trigger();
        menu.saveRows().at(EDC_PageSaveIncomplete)->trigger();
        menu.fieldMenu()->row(EDC_DataFieldReview)->trigger();
        menu.fileMenu()->row(EDC_DataFileCloseStudy)->trigger();
        // Hidden rows that nothing is connected to stay silent.
        menu.fieldMenu()->row(EDC_DataFieldResolveQuery)->trigger();
        QCOMPARE(ec.count(), 1);
        // The reload signal carries a flag, which is false for this row.
        QCOMPARE(ec.first().first().toBool(), false);
        QCOMPARE(save.count(), 1);
        QCOMPARE(review.count(), 1);
        QCOMPARE(close.count(), 1);
        QVERIFY(!menu.fieldMenu()->row(EDC_DataFieldResolveQuery)->isVisible());
    }

    // Rows set while a hold stands keep their states until the outermost
    // hold ends, and then change once, to the last state each was given;
    // what the set answers about a row meanwhile is that last state. A row
    // deleted meanwhile is passed over.
    void heldRowsChangeOnceAtTheEnd()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        const ViewMenuSet::BarMenu *page = menu.pageMenu();
        const ViewMenuSet::BarMenu *field = menu.fieldMenu();
        QAction *save = page->row(EDC_DataPageSave);
        QAction *reason = field->row(EDC_DataFieldAddReason);
        // Both menus start from a known "off" before the spies are attached, so each change
        // counted later comes from the held calls.
        menu.setEnablePageMenu(false);
        menu.setEnableFieldMenu(false);
        QSignalSpy saveChanged(save, &QAction::enabledChanged);
        QSignalSpy reasonChanged(reason, &QAction::enabledChanged);
        auto *gone = new QAction(QStringLiteral("gone"), &menu);
        {
            // While the holds stand, save is asked for on, off, on and ends on: one change. Reason
            // is asked for on, then off, which is where it began: no change at all.
            const ViewMenuSet::EnableHold outer;
            {
                const ViewMenuSet::EnableHold inner;
                menu.setEnablePageMenu(true);
                menu.setEnableFieldMenu(true);
                // Queues a change for an action that is deleted before the outer hold ends, so a
                // plain stored pointer would dangle when the changes are applied.
                ViewMenuSet::enableRow(gone, false);
            }
            // The inner hold is over, but the outer one still stands. The answer is already the
            // pending "on" while the action itself has not changed.
            QVERIFY(menu.isAddReasonEnabled());
            menu.setEnablePageMenu(false);
            menu.setEnablePageMenu(true);
            ViewMenuSet::enableRow(reason, false);
            QVERIFY(!menu.isAddReasonEnabled());
            delete gone;
            QVERIFY(!save->isEnabled());
            QCOMPARE(saveChanged.count(), 0);
            QCOMPARE(reasonChanged.count(), 0);
        }
        QVERIFY(save->isEnabled());
        QCOMPARE(saveChanged.count(), 1);
        QVERIFY(!reason->isEnabled());
        QCOMPARE(reasonChanged.count(), 0);
        // The field menu's other rows keep the "on" they were given; the later enableRow() call on
        // reason overrides that one row only.
        QVERIFY(field->row(EDC_DataFieldRevert)->isEnabled());
        // With no hold a row changes at once.
        ViewMenuSet::enableRow(save, false);
        QVERIFY(!save->isEnabled());
        QCOMPARE(saveChanged.count(), 2);
        // A whole menu is held as a row is: turned off and on again under a
        // hold, it never changes.
        QMenu sub;
        // A QMenu passes its enabled state on to its menuAction(), so changes of the menu can be
        // counted there.
        QSignalSpy subChanged(sub.menuAction(), &QAction::enabledChanged);
        {
            const ViewMenuSet::EnableHold hold;
            ViewMenuSet::enableMenu(&sub, false);
            QVERIFY(sub.isEnabled());
            ViewMenuSet::enableMenu(&sub, true);
        }
        QVERIFY(sub.isEnabled());
        QCOMPARE(subChanged.count(), 0);
        {
            const ViewMenuSet::EnableHold hold;
            // A single "off" under a hold does go through at the end, as exactly one change, so
            // the hold delays a real change and doesn't lose it.
            ViewMenuSet::enableMenu(&sub, false);
        }
        QVERIFY(!sub.isEnabled());
        QCOMPARE(subChanged.count(), 1);
    }

    void newStudyShortcutOnlyWhileShown()
    {
        QMenuBar bar;
        DataMenu menu(&bar);
        QAction *row = menu.fileMenu()->row(EDC_DataFileNewStudy);
        menu.setMenuVisible(true);
        // The shortcut comes with showing the set and is removed with hiding it; a key left on a
        // hidden set could clash with the same key in the shown one.
        QCOMPARE(row->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        menu.setMenuVisible(false);
        QVERIFY(row->shortcut().isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included below; without it the test
// slots would not be found and the program would not link.
OST_TEST(DataMenuTest)
#include "tst_datamenu.moc"
