/*
 * Puts a ListMenu on a menu bar and checks its rows against the user's rights, the study's access
 * mode, the client and the view's own setters. The first class covers what the study decides:
 * setStudy sets the tool rows, and later setter calls can turn a row on only as far as the study
 * and client permit. The second class looks at the menus' contents, at the signals their rows
 * send, and at rows whose state depends on more than one call. Some states are brought up to date
 * only when the menu is about to show, so they are read after that step.
 */
#include "OstTest.h"
#include "ViewMenuTestKit.h"

#include "app/menus/ListMenu.h"
#include "app/menus/MenuLabels.h"
#include "widgets/VXeditMenu.h"

#include <QKeySequence>
#include <QSignalSpy>

using namespace menukit;

namespace {

// The rows that the study and the user's rights decide.
struct StudyRows
{
    // All six members are bool and rowsOf fills them by position, so a swapped pair would still
    // compile. Keep the order here, in rowsOf and in the rows column the same.
    bool sas, import, define, importViews, packages, odm;
};

StudyRows rowsOf(const ListMenu *m)
{
    return { enabled(m->fileMenu(), EDC_ListFileSas), enabled(m->fileMenu(), EDC_ListFileImport),
        enabled(m->selectMenu(), EDC_ListSelectDefineView), enabled(m->selectMenu(), EDC_ListSelectImportView),
        enabled(m->fileMenu(), EDC_ListFileCreatePackage), enabled(m->fileMenu(), EDC_ListFileOdmExport) };
}

} // namespace

// The List view's tools follow the rights that the roles' tab numbers give,
// and the rows that change data or definitions need a writable study.
class ListMenuRightsTest : public QObject
{
    Q_OBJECT
private slots:
    void studyRows_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("tools");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<bool>>("rows"); // VUrev, import, define, import views, packages, ODM
        using L = QList<bool>;
        QTest::newRow("every tool by tab") << "11,13,15,17,20,24"
                                           << ""
                                           << "RW" << L { 1, 1, 1, 1, 1, 1 };
        // Tool numbers in a role's tool list give none of these rows.
        QTest::newRow("tool list only") << "11"
                                        << "13-24"
                                        << "RW" << L { 0, 0, 0, 0, 0, 0 };
        // Tab 14 gives the packages row without any of the other tool tabs, so that row has more
        // than one way to come on.
        QTest::newRow("attached images give packages") << "11,14"
                                                       << ""
                                                       << "RW" << L { 0, 0, 0, 0, 1, 0 };
        // The same tabs as in the first row: import, define and import views change data or
        // definitions and go off, while VUrev, packages and ODM remain.
        QTest::newRow("read-only study") << "11,13,15,17,20,24"
                                         << ""
                                         << "RO" << L { 1, 0, 0, 0, 1, 1 };
    }
    void studyRows()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, tools);
        QFETCH(QString, mode);
        QFETCH(QList<bool>, rows);
        OnBar<ListMenu> m;
        auto study = studyWith(tabs, tools, mode);
        m->setStudy(study->get());
        const StudyRows got = rowsOf(m.set);
        // The extra parentheses are needed because QCOMPARE is a macro and would split its
        // arguments at the commas inside the braces.
        QCOMPARE((QList<bool> { got.sas, got.import, got.define, got.importViews, got.packages, got.odm }), rows);
    }

    void noStudyDisablesTheTools()
    {
        OnBar<ListMenu> m;
        auto study = studyWith(QStringLiteral("*"));
        m->setStudy(study->get());
        // Checking that a tool was on first shows that the next call really switches it off,
        // rather than finding it off from the start.
        QVERIFY(rowsOf(m.set).sas);
        m->setStudy(nullptr);
        const StudyRows got = rowsOf(m.set);
        QVERIFY(!got.sas && !got.import && !got.define && !got.importViews && !got.packages && !got.odm);
    }

    void webClientKeepsLocalFilesOut()
    {
        // The mode object is declared before the menu, so it is in place when the menu is built
        // and lasts until after the menu is gone.
        WebClientMode web(true);
        OnBar<ListMenu> m;
        auto study = studyWith(QStringLiteral("11,20,24"));
        m->setStudy(study->get());
        QVERIFY(!enabled(m->fileMenu(), EDC_ListFileImport));
        // Each of these two setters is meant for a pair of rows, and the web client gets just one
        // of the pair: selecting by view but not exporting a view, defining a view but not
        // importing one.
        m->setEnableSelectByView(true);
        QVERIFY(enabled(m->selectMenu(), EDC_ListSelectByView));
        QVERIFY(!enabled(m->selectMenu(), EDC_ListSelectExportView));
        m->setEnableSelectDefine(true);
        QVERIFY(enabled(m->selectMenu(), EDC_ListSelectDefineView));
        QVERIFY(!enabled(m->selectMenu(), EDC_ListSelectImportView));
    }

    void writableStudyGates_data()
    {
        QTest::addColumn<QString>("mode"); // empty: no study
        QTest::addColumn<bool>("allowed");
        QTest::newRow("writable") << "RW" << true;
        QTest::newRow("read-only") << "RO" << false;
        QTest::newRow("no study") << "" << false;
    }
    void writableStudyGates()
    {
        QFETCH(QString, mode);
        QFETCH(bool, allowed);
        OnBar<ListMenu> m;
        // An empty mode still builds a writable study, but the menu is then given a null pointer
        // in its place.
        auto study = studyWith(QStringLiteral("11"), QString(), mode.isEmpty() ? QStringLiteral("RW") : mode);
        m->setStudy(mode.isEmpty() ? nullptr : study->get());
        // All five calls ask for true. Four of the rows also need a writable study; Review does
        // not and comes on in every case, even without a study.
        m->setEnablePageFixKey(true);
        m->setEnablePageDelete(true);
        m->setEnableSelectLevel(true);
        m->setEnableImport(true);
        m->setEnablePageReview(true);
        QCOMPARE(enabled(m->pageMenu(), EDC_ListPageFixKey), allowed);
        QCOMPARE(enabled(m->pageMenu(), EDC_ListPageDelete), allowed);
        QCOMPARE(enabled(m->selectMenu(), EDC_ListSelectLevel), allowed);
        QCOMPARE(enabled(m->fileMenu(), EDC_ListFileImport), allowed);
        QVERIFY(enabled(m->pageMenu(), EDC_ListPageReview));

        // The signal has to report what took effect and not what was asked: with a read-only study
        // three true arguments come out as three false ones.
        QSignalSpy told(m.set, &ListMenu::PageSaveEnabled);
        m->setEnablePageSave(true, true, true);
        QCOMPARE(m->pageSaveMenu()->isEnabled(), allowed);
        for (QAction *row : m->pageSaveRows())
            QCOMPARE(row->isEnabled(), allowed);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0), (QList<QVariant> { allowed, allowed, allowed }));
    }

    void pageSaveOneKind()
    {
        OnBar<ListMenu> m;
        auto study = studyWith(QStringLiteral("11"));
        m->setStudy(study->get());
        // The second flag belongs to the Incomplete row. One permitted kind is enough to keep the
        // Save submenu open, and it closes only when all three are false.
        m->setEnablePageSave(false, true, false);
        QVERIFY(m->pageSaveMenu()->isEnabled());
        const QList<QAction *> &rows = m->pageSaveRows();
        QVERIFY(!rows.at(EDC_PageSaveFinal)->isEnabled());
        QVERIFY(rows.at(EDC_PageSaveIncomplete)->isEnabled());
        QVERIFY(!rows.at(EDC_PageSavePending)->isEnabled());
        m->setEnablePageSave(false, false, false);
        QVERIFY(!m->pageSaveMenu()->isEnabled());
    }
};

// The rows of the List view's menus, their client-mode rows, the show
// switches and the rows that several setters share.
class ListMenuRowsTest : public QObject
{
    Q_OBJECT
private slots:
    void barOrder()
    {
        OnBar<ListMenu> m;
        QCOMPARE(barTitles(m.bar.get()),
            (QStringList {
                " &File ", " &Edit ", " &View ", " Selec&t ", " &Show ", " Pa&ge ", " Fie&ld ", " &Help " }));
        QCOMPARE(m->editMenu()->menu()->title(), QStringLiteral(" &Edit "));
        QCOMPARE(entries(m->pageMenu()->menu).first(), QStringLiteral("&Save"));
        QCOMPARE(m->pageSaveMenu()->title(), QStringLiteral("&Save"));
    }

    void fileMenuByClientMode()
    {
        {
            // The inner block ends the life of the desktop menu before the web client mode is
            // switched on, so each menu is built and read in one mode.
            OnBar<ListMenu> m;
            QCOMPARE(entries(m->fileMenu()->menu),
                (QStringList { "VUrev...", "-", "Import Data...", "-", "Save Data &File...",
                    "Save &Data Retrieval File...", "&Save As PDF...", "Save As Bookmarked PDF...", "Save Task Set...",
                    "-", "&Print...", "Print Task Set...", "-", "Create Patient Packages...", "-",
                    "CDISC ODM Export...", "-", "P&references...", "Change Pass&word...", "&New Study...", "-",
                    "&Close Study", "-", "E&xit" }));
        }
        WebClientMode web(true);
        OnBar<ListMenu> m;
        // The three dashes in a row are separators: the rows that stand between them on the
        // desktop are absent here, but the separators are still listed one by one.
        QCOMPARE(entries(m->fileMenu()->menu),
            (QStringList { "&Email...", "-", "-", "-", "P&references...", "Change Pass&word...", "-", "&Close Study",
                "-", "E&xit" }));
    }

    void emailFollowsTheLastSetter()
    {
        OnBar<ListMenu> m;
        QVERIFY(!enabledWhenShown(m->fileMenu(), EDC_ListFileEmail));
        m->setEnableSavePDF(true);
        QVERIFY(enabledWhenShown(m->fileMenu(), EDC_ListFileEmail));
        // Email is shared by several setters and the last call wins: turning printing off also
        // turns Email off, although saving as PDF was enabled just before.
        m->setEnablePrint(false);
        QVERIFY(!enabledWhenShown(m->fileMenu(), EDC_ListFileEmail));
        // An available task keeps Email on by itself. The same setEnablePrint(false) call that
        // turned it off above no longer does so below.
        m->setTaskAvailable(true);
        for (int row : { EDC_ListFileSaveTask, EDC_ListFilePrintTask, EDC_ListFileEmail })
            QVERIFY(enabledWhenShown(m->fileMenu(), row));
        m->setEnablePrint(false);
        QVERIFY(enabledWhenShown(m->fileMenu(), EDC_ListFileEmail));
    }

    void showMarksFollowTheView()
    {
        OnBar<ListMenu> m;
        const QList<QAction *> &rows = m->showMenu()->rows;
        QSignalSpy task(m.set, &ListMenu::ShowSelectedRecord);
        // Triggering the row both sends its signal and changes the current mode to 3, so a mark
        // for the task records may be left behind for the next step to clear.
        rows.at(EDC_ListShowTaskRecords)->trigger();
        QCOMPARE(task.count(), 1);
        QCOMPARE(m->currentShowMode(), 3);
        m->setShowMode(2);
        m->pageSelectMode = 1;
        // The marks are refreshed when the menu is about to show. Pages and records are separate
        // pairs: page mode 1 checks the task pages, and show mode 2 checks all records.
        emit m->showMenu()->menu->aboutToShow();
        QVERIFY(!rows.at(EDC_ListShowAllPages)->isChecked());
        QVERIFY(rows.at(EDC_ListShowTaskPages)->isChecked());
        QVERIFY(rows.at(EDC_ListShowAllRecords)->isChecked());
        QVERIFY(!rows.at(EDC_ListShowTaskRecords)->isChecked());
    }

    void rowsEmitTheirSignals()
    {
        OnBar<ListMenu> m;
        using Signal = void (ListMenu::*)();
        // A row number means something only within its own list, so every case holds the list, the
        // number and the expected signal together. The name appears in the message of a failed
        // check.
        struct Case
        {
            const char *name;
            QList<QAction *> rows;
            int row;
            Signal signal;
        };
        const QList<QAction *> file = m->fileMenu()->rows, select = m->selectMenu()->rows, show = m->showMenu()->rows,
                               page = m->pageMenu()->rows, field = m->fieldMenu()->rows, save = m->pageSaveRows();
        const Case cases[] = {
            { "VUrev", file, EDC_ListFileSas, &ListMenu::FileSas },
            { "packages", file, EDC_ListFileCreatePackage, &ListMenu::CreatePatientPackage },
            { "bookmark", file, EDC_ListFileBookmark, &ListMenu::FileBookmark },
            { "save task", file, EDC_ListFileSaveTask, &ListMenu::FileSaveTask },
            { "exit", file, EDC_ListFileExit, &ListMenu::LogoutTool },
            { "all records", select, EDC_ListSelectAll, &ListMenu::ClearEdcTask },
            { "refresh", select, EDC_ListSelectReload, &ListMenu::ReloadPlate },
            { "mode and level", select, EDC_ListSelectLevel, &ListMenu::ChangeLevel },
            { "task pages", show, EDC_ListShowTaskPages, &ListMenu::DataSelection },
            { "history", page, EDC_ListPageHistory, &ListMenu::PageHistory },
            { "change keys", page, EDC_ListPageFixKey, &ListMenu::PageFixKey },
            { "review", field, EDC_ListFieldReview, &ListMenu::FieldReview },
            { "pending", save, EDC_PageSavePending, &ListMenu::PageSavePending },
        };
        for (const Case &c : cases) {
            // A new spy for every case keeps the counts apart, so a count of 1 belongs to this
            // row's trigger.
            QSignalSpy spy(m.set, c.signal);
            // A disabled QAction ignores trigger(), and many of these rows are off without a
            // study, so the row is enabled first.
            c.rows.at(c.row)->setEnabled(true);
            c.rows.at(c.row)->trigger();
            QVERIFY2(spy.count() == 1, c.name);
        }
    }

    void newStudyKeyOnlyWhileShown()
    {
        OnBar<ListMenu> m;
        QAction *newStudy = m->fileMenu()->row(EDC_ListFileNewLogin);
        m->setMenuVisible(true);
        QCOMPARE(newStudy->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // Qt treats a key held by two active actions in one window as ambiguous and triggers
        // neither, so a hidden menu set has to give up its Ctrl+N.
        m->setMenuVisible(false);
        QVERIFY(newStudy->shortcut().isEmpty());
    }

    void helpRowsWaitForHelpTexts()
    {
        OnBar<ListMenu> m;
        for (int row : { EDC_HelpTask, EDC_HelpStudy, EDC_HelpPage, EDC_HelpField })
            QVERIFY(!enabled(m->helpMenu(), row));
        m->setEnablePlateHelp(true);
        QSignalSpy plate(m.set, &ViewMenuSet::HelpPlate);
        // The plate's help text belongs to the Page row. A disabled row would send nothing, so the
        // count of 1 also proves that the setter enabled it.
        m->helpMenu()->row(EDC_HelpPage)->trigger();
        QCOMPARE(plate.count(), 1);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the generated moc code has to be included here,
// after their definitions.
OST_TEST(ListMenuRightsTest)
OST_TEST(ListMenuRowsTest)
#include "tst_listmenu.moc"
