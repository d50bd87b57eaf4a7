/*
 * Checks the Status, Reports and Batch Edits menu sets: how their File rows depend on the client
 * mode, the study and the setters, and which View row is marked for a view index. Some state lies
 * outside the sets, namely the web client mode and the dashboard switch, so a check sets it before
 * the step that reads it. Batch Edits decides on its Reload entry each time the menu is shown,
 * which makes the order of setStudy() and setMenuVisible() matter.
 */
#include "OstTest.h"
#include "ViewMenuTestKit.h"

#include "app/menus/BatchMenu.h"
#include "app/menus/MenuLabels.h"
#include "app/menus/ReportMenu.h"
#include "app/menus/StatusMenu.h"
#include "widgets/VXeditMenu.h"

#include <QKeySequence>
#include <QSignalSpy>

using namespace menukit;

namespace {

// Gives the index of the one marked View row, -1 when none is marked and -2 when several are. A
// comparison with a real row therefore also fails if an old mark was left behind.
int checkedViewRow(const ViewMenuSet *set)
{
    const QList<QAction *> &rows = set->viewMenu()->rows;
    int found = -1;
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.at(i)->isChecked()) {
            if (found >= 0)
                return -2; // more than one
            found = i;
        }
    }
    return found;
}

} // namespace

// The Status and Reports views' File rows and the report list choices.
class StatusReportMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void barOrder()
    {
        OnBar<StatusMenu> s;
        QCOMPARE(barTitles(s.bar.get()), (QStringList { " &File ", " &Edit ", " &View ", " &Help " }));
        // The Edit menu is reached through a menu() call on its own object, not through the menu
        // member that the BarMenu entries have.
        QCOMPARE(s->editMenu()->menu()->title(), QStringLiteral(" &Edit "));
        OnBar<ReportMenu> r;
        QCOMPARE(barTitles(r.bar.get()), (QStringList { " &File ", " &Edit ", " &View ", " &Select ", " &Help " }));
    }

    void statusPrintTakesEmailAlong()
    {
        WebClientMode web(true);
        OnBar<StatusMenu> m;
        const ViewMenuSet::BarMenu *file = m->fileMenu();
        QVERIFY(enabled(file, EDC_StatusFileEmail));
        // One setter switches Print and Email together. A task set that arrives later enables its
        // own two rows but does not bring Email back, the reverse of the Queries view, where the
        // task set turns Email on.
        m->setEnablePrint(false);
        QVERIFY(!enabledWhenShown(file, EDC_StatusFilePrint));
        QVERIFY(!enabled(file, EDC_StatusFileEmail));
        m->setTaskAvailable(true);
        QVERIFY(!enabled(file, EDC_StatusFileEmail));
        QVERIFY(enabledWhenShown(file, EDC_StatusFileSaveTask));
        QVERIFY(enabledWhenShown(file, EDC_StatusFilePrintTask));
        // Email is disabled by now but still listed: the setters grey rows, and the client mode
        // decides which are present.
        QCOMPARE(entries(file->menu),
            (QStringList {
                "&Email...", "-", "P&references...", "Change Pass&word...", "-", "&Close Study", "-", "E&xit" }));
    }

    void dashboardIsTheStatusViewsRow()
    {
        OnBar<StatusMenu> m;
        // This switch is a free function and not part of the set, so its value outlives the set;
        // the last line puts it back to false for whatever runs next.
        setShowDashView(true);
        m->setCurrentView(8);
        QCOMPARE(checkedViewRow(m.set), int(EDC_ViewDashboard));
        setShowDashView(false);
        // The same index 8 now gives the Status row, so the switch is read at each call and not
        // once at construction. The Dashboard mark must go as well, or the helper would return -2.
        m->setCurrentView(8);
        QCOMPARE(checkedViewRow(m.set), int(EDC_ViewStatus));
        // Through the base pointer the pages hold.
        ViewMenuSet *base = m.set;
        setShowDashView(true);
        // Status is the marked row at this point, so finding Dashboard afterwards proves that the
        // call through the base type reached the dashboard handling.
        base->setCurrentView(8);
        QCOMPARE(checkedViewRow(m.set), int(EDC_ViewDashboard));
        setShowDashView(false);
    }

    void reportSaveRowsGoTogether()
    {
        WebClientMode web(true);
        OnBar<ReportMenu> m;
        // One flag drives five rows here, Print and Email included. Save Task Set is not among
        // them and stays off even after the flag turns true below.
        m->setEnableSave(false);
        for (int row : { EDC_ReportFileSave, EDC_ReportFileSaveAsHTML, EDC_ReportFileSaveAsText, EDC_ReportFilePrint,
                 EDC_ReportFileEmail })
            QVERIFY(!enabledWhenShown(m->fileMenu(), row));
        m->setEnableSave(true);
        QVERIFY(enabled(m->fileMenu(), EDC_ReportFileEmail));
        QVERIFY(enabledWhenShown(m->fileMenu(), EDC_ReportFileSaveAsText));
        QVERIFY(!enabledWhenShown(m->fileMenu(), EDC_ReportFileSaveTask));
    }

    void reportFileMenuByClientMode()
    {
        {
            OnBar<ReportMenu> m;
            // The desktop Reports list has two rows more than the Status and Queries style of File
            // menu, Save As HTML and Save As Text. In the web client none of the save rows remain.
            QCOMPARE(entries(m->fileMenu()->menu),
                (QStringList { "&Save As PDF...", "Save As &HTML...", "Save As &Text...", "Save Task Set...", "-",
                    "&Print...", "Print Task Set...", "-", "P&references...", "Change Pass&word...", "&New Study...",
                    "-", "&Close Study", "-", "E&xit" }));
        }
        WebClientMode web(true);
        OnBar<ReportMenu> m;
        QCOMPARE(entries(m->fileMenu()->menu),
            (QStringList {
                "&Email...", "-", "P&references...", "Change Pass&word...", "-", "&Close Study", "-", "E&xit" }));
    }

    void reportDefine_data()
    {
        QTest::addColumn<QString>("mode"); // empty: no study
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("define");
        QTest::addColumn<bool>("import");
        // Define needs a study that is open for writing. Import needs that too, and in addition
        // the desktop client, so the last case has Define on and Import off.
        QTest::newRow("writable") << "RW" << false << true << true;
        QTest::newRow("read-only") << "RO" << false << false << false;
        QTest::newRow("no study") << "" << false << false << false;
        QTest::newRow("web client, writable") << "RW" << true << true << false;
    }
    void reportDefine()
    {
        QFETCH(QString, mode);
        QFETCH(bool, web);
        QFETCH(bool, define);
        QFETCH(bool, import);
        WebClientMode client(web);
        OnBar<ReportMenu> m;
        // With an empty mode a writable study is still built, but null is passed to the set. That
        // case therefore fails for want of a study and not because of a read-only one.
        auto study = studyWith(QStringLiteral("9,19"), QString(), mode.isEmpty() ? QStringLiteral("RW") : mode);
        m->setStudy(mode.isEmpty() ? nullptr : study->get());
        // The flag passed is true in each case, so a row that ends up disabled was held back by
        // the study or by the client mode.
        m->setEnableReportDefine(true);
        QCOMPARE(enabled(m->selectMenu(), EDC_ReportSelectDefine), define);
        QCOMPARE(enabled(m->selectMenu(), EDC_ReportSelectImport), import);
    }

    void reportSelectInTheWebClient()
    {
        WebClientMode web(true);
        OnBar<ReportMenu> m;
        // Switching off first makes sure that Run is enabled by the second call and not left on
        // from construction. Export stays off in the web client even when the flag is true.
        m->setEnableReportSelect(false);
        m->setEnableReportSelect(true);
        QVERIFY(enabled(m->selectMenu(), EDC_ReportSelectRun));
        QVERIFY(!enabled(m->selectMenu(), EDC_ReportSelectExport));
    }

    void newStudyKeyOnlyWhileShown()
    {
        OnBar<StatusMenu> s;
        OnBar<ReportMenu> r;
        QAction *statusNew = s->fileMenu()->row(EDC_StatusFileNewLogin);
        QAction *reportNew = r->fileMenu()->row(EDC_ReportFileNewLogin);
        // Both sets exist at once, and the key moves with the one that is shown. If both kept
        // Ctrl+N in one window, Qt would find the key ambiguous and run neither row.
        s->setMenuVisible(true);
        r->setMenuVisible(false);
        QCOMPARE(statusNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QVERIFY(reportNew->shortcut().isEmpty());
        s->setMenuVisible(false);
        r->setMenuVisible(true);
        QVERIFY(statusNew->shortcut().isEmpty());
        QCOMPARE(reportNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    }

    void selectRowsEmit()
    {
        OnBar<ReportMenu> m;
        using Signal = void (ReportMenu::*)();
        // The table is indexed by the Select enum: Run, Define, Export, Import. A new row needs
        // its signal at the same position.
        const Signal sent[] = { &ReportMenu::SelectRunReport, &ReportMenu::SelectDefineReport,
            &ReportMenu::SelectExportReport, &ReportMenu::SelectImportReport };
        for (int row = 0; row < EDC_ReportSelectMenu_COUNT; ++row) {
            QSignalSpy spy(m.set, sent[row]);
            m->selectMenu()->row(row)->trigger();
            QCOMPARE(spy.count(), 1);
        }
    }
};

// The Batch Edits view's File menu: control-file or log rows, and Reload
// only for users with the reload right.
class BatchMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void reloadFollowsTheRightAtEachShowing()
    {
        OnBar<BatchMenu> m;
        // A new set without a study lists Reload, so this full list is the reference for the later
        // comparisons.
        const QStringList all = entries(m->fileMenu()->menu);
        QCOMPARE(all.mid(0, 3), (QStringList { "Re&load", "-", "New Control File..." }));

        auto without = studyWith(QStringLiteral("29"));
        m->setStudy(without->get());
        m->setMenuVisible(true);
        // Dropping the first two entries removes Reload together with its separator, so the
        // shorter list starts at New Control File.
        QStringList expected = all.mid(2);
        QCOMPARE(entries(m->fileMenu()->menu), expected);

        auto with = studyWith(QStringLiteral("18,29"));
        m->setStudy(with->get());
        // Neither the new study nor hiding the menu refreshes the rows: the list is still the
        // short one. Showing the menu again is what brings Reload back.
        m->setMenuVisible(false);
        QCOMPARE(entries(m->fileMenu()->menu), expected);
        m->setMenuVisible(true);
        QCOMPARE(entries(m->fileMenu()->menu), all);

        // Without a study Reload stays as it was.
        m->setStudy(without->get());
        // Showing the menu with this study hides Reload before the study is dropped. The last
        // comparison can then tell "left as it was" from a return to the starting state, in which
        // Reload is listed.
        m->setMenuVisible(true);
        m->dropStudy();
        m->setMenuVisible(true);
        QCOMPARE(entries(m->fileMenu()->menu), expected);
    }

    void logAndControlFileRows()
    {
        OnBar<BatchMenu> m;
        m->setShowLogMenu(true);
        const ViewMenuSet::BarMenu *file = m->fileMenu();
        // Both loops rely on the enum order: the control-file rows are consecutive from New to
        // Save, and the log rows from Open to Print.
        for (int row = EDC_BatchFileNewCtl; row <= EDC_BatchFileSaveCtl; ++row)
            QVERIFY(!visible(file, row));
        for (int row = EDC_BatchFileOpenLog; row <= EDC_BatchFilePrintLog; ++row)
            QVERIFY(visible(file, row));
        m->setShowLogMenu(false);
        for (int row = EDC_BatchFileNewCtl; row <= EDC_BatchFileSaveCtl; ++row)
            QVERIFY(visible(file, row));
        QVERIFY(!visible(file, EDC_BatchFileOpenLog));
        QVERIFY(!visible(file, EDC_BatchFileClearLog));
        // Leaving log mode hides Open and Clear but not the XML export, so the two modes are not
        // exact opposites.
        QVERIFY(visible(file, EDC_BatchFileExportXML));

        // The two flags act on separate rows: XML then HTML in this call, and Save As PDF then
        // Print in the next. Each call passes opposite values so that swapped arguments would be
        // noticed.
        m->setEnableExportLog(true, false);
        m->setEnablePrintLog(false, true);
        QVERIFY(enabled(file, EDC_BatchFileExportXML));
        QVERIFY(!enabled(file, EDC_BatchFileExportHTML));
        QVERIFY(!enabled(file, EDC_BatchFileSaveLogPDF));
        QVERIFY(enabled(file, EDC_BatchFilePrintLog));
    }

    void reloadRowsEmit()
    {
        OnBar<BatchMenu> m;
        QCOMPARE(m->reloadMenu()->title(), QStringLiteral("Re&load"));
        QSignalSpy lut(m.set, &BatchMenu::FileReloadLut);
        QSignalSpy ec(m.set, &BatchMenu::FileReloadEc);
        QSignalSpy trace(m.set, &BatchMenu::FileReloadTraceEC);
        // Reload is a submenu with rows of its own. Triggering each row once must give one signal
        // of each kind, so a row wired to a neighbour's signal would show as a count of 2 or 0.
        for (QAction *row : m->reloadRows())
            row->trigger();
        QCOMPARE(lut.count(), 1);
        QCOMPARE(ec.count(), 1);
        // The Ec signal carries a bool, which is false when the row is chosen from the menu.
        QCOMPARE(ec.at(0).at(0).toBool(), false);
        QCOMPARE(trace.count(), 1);
        m->setReloadMode(EDC_BatchReloadTraceEc);
        QCOMPARE(m->currentReloadMode(), EDC_BatchReloadTraceEc);
    }

    // The first three cases are view indexes with a row of their own. Index 11 and -1 have none
    // here, and Batch Edits is the marked row for both.
    void currentView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("row");
        QTest::newRow("info") << 0 << int(EDC_ViewInfo);
        QTest::newRow("list") << 9 << int(EDC_ViewList);
        QTest::newRow("batch edits") << 10 << int(EDC_ViewBatchEdits);
        QTest::newRow("dashboard index") << 11 << int(EDC_ViewBatchEdits);
        QTest::newRow("out of range") << -1 << int(EDC_ViewBatchEdits);
    }
    void currentView()
    {
        QFETCH(int, view);
        QFETCH(int, row);
        OnBar<BatchMenu> m;
        // The cast makes the call through the base type, so the check covers what a caller holding
        // a plain ViewMenuSet pointer gets.
        static_cast<ViewMenuSet *>(m.set)->setCurrentView(view);
        QCOMPARE(checkedViewRow(m.set), row);
    }

    void helpHasStudyHelpOnly()
    {
        OnBar<BatchMenu> m;
        QCOMPARE(barTitles(m.bar.get()), (QStringList { " &File ", " &View ", " &Help " }));
        QVERIFY(!visible(m->helpMenu(), EDC_HelpPage));
        QVERIFY(!visible(m->helpMenu(), EDC_HelpField));
        // Study help is turned on before the row is triggered, and the signal belongs to
        // ViewMenuSet, so the spy names the base class while watching the derived set.
        m->setEnableStudyHelp(true);
        QSignalSpy study(m.set, &ViewMenuSet::HelpStudy);
        m->helpMenu()->row(EDC_HelpStudy)->trigger();
        QCOMPARE(study.count(), 1);
    }
};

OST_TEST(StatusReportMenuTest)
OST_TEST(BatchMenuTest)
#include "tst_statusreportbatchmenu.moc"
