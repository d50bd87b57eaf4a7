/*
 * Builds a FaxMenu on a bare menu bar, gives it a study made from tab numbers and an access mode,
 * and reads back which rows are shown, enabled, checked or labelled. State reaches the menu in
 * three ways: the client mode, which outlives a single test, the study passed to setStudy, and the
 * setters the view calls. Some rows settle only when their menu is about to show, so those tests
 * emit that signal by hand. The task instruction test goes through EdcMenu instead, to see what
 * passes between it and its fax menu.
 */
#include "OstTest.h"

#include "MenuFixture.h"
#include "app/menus/EdcMenu.h"
#include "app/menus/FaxMenu.h"
#include "app/menus/MenuLabels.h"
#include "util/ClientModes.h"

#include <QMenuBar>
#include <QSignalSpy>

using namespace menufixture;

// The Faxes view's menus: the web client's File rows, the ways of fetching
// pages by the user's rights, the task rows and the page rows' own labels.
class FaxMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, so a row that switched to
    // the web client cannot change the menus of the next one.
    void cleanup() { setWebClient(false); }

    void barOrder()
    {
        QMenuBar bar;
        FaxMenu menu(&bar);
        QStringList titles;
        for (QAction *a : bar.actions())
            titles << a->text();
        // The comparison is exact: the padding spaces, the mnemonic letters and the order of the
        // titles all count.
        QCOMPARE(
            titles, QStringList({ " &File ", " &Edit ", " &View ", " &Select ", " Pa&ge ", " Fie&ld ", " &Help " }));
    }

    void fileRowsByClient_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QStringList>("shown");
        const QStringList tail = { "P&references...", "Change Pass&word...", "&Close Study", "E&xit" };
        // The two web rows differ in tab 18 alone, and that tab puts Reload at the top. Email
        // heads the list without it.
        QTest::newRow("web") << true << "7" << (QStringList { "&Email..." } + tail);
        QTest::newRow("web, reload right") << true << "7,18" << (QStringList { "Re&load", "&Email..." } + tail);
        QTest::newRow("desktop") << false << "7"
                                 << QStringList { "&Save As PDF...", "Save Task Set...", "&Print...",
                                        "Print Task Set...", "P&references...", "Change Pass&word...", "&New Study...",
                                        "&Close Study", "E&xit" };
    }

    void fileRowsByClient()
    {
        QFETCH(bool, web);
        QFETCH(QString, tabs);
        QFETCH(QStringList, shown);
        // The mode is set before the menu is constructed, so the constructor and the later calls
        // see the same client.
        setWebClient(web);
        QMenuBar bar;
        FaxMenu menu(&bar);
        auto s = study(tabs);
        menu.setStudy(s->get());
        menu.setMenuVisible(true);
        QCOMPARE(shownLabels(menu.fileMenu()->menu), shown);
    }

    void retrievalByRights_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("enabled");
        const QStringList both = { "&Automatic Retrieval...", "&Manual Retrieval..." };
        QTest::newRow("fax tab") << "7"
                                 << "RW" << both;
        QTest::newRow("router options") << "21"
                                        << "RW" << both;
        QTest::newRow("raw entry") << "22"
                                   << "RW" << (both + QStringList { "&Raw Data Entry..." });
        // Tab 22 again, now with a read-only study: Raw Data Entry drops out while the two
        // retrieval rows stay on.
        QTest::newRow("raw entry, read-only") << "22"
                                              << "RO" << both;
        QTest::newRow("no fax right") << "3"
                                      << "RW" << QStringList();
    }

    void retrievalByRights()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, mode);
        QFETCH(QStringList, enabled);
        QMenuBar bar;
        FaxMenu menu(&bar);
        auto s = study(tabs, mode);
        menu.setStudy(s->get());
        // The first three rows are the retrieval ones; mid(0, 3) keeps the rows after them out of
        // the comparison.
        QCOMPARE(enabledLabels(menu.selectMenu()->rows.mid(0, 3)), enabled);
        // The same menu then loses its study, which has to switch off what the earlier setStudy
        // call enabled.
        menu.setStudy(nullptr);
        QCOMPARE(enabledLabels(menu.selectMenu()->rows.mid(0, 3)), QStringList());
    }

    void webClientNeverOffersTaskFiles()
    {
        setWebClient(true);
        QMenuBar bar;
        FaxMenu menu(&bar);
        auto s = study("*");
        menu.setStudy(s->get());
        menu.setEnableTaskSelection(true);
        menu.setEnableTaskDefine(true);
        // Nothing opens the menu here, so the signal is emitted by hand to run the update tied to
        // it. Export and import must still be off afterwards, although both task setters were
        // called with true.
        emit menu.selectMenu()->menu->aboutToShow();
        const auto &rows = menu.selectMenu()->rows;
        QVERIFY(rows.at(EDC_FaxSelectTask)->isEnabled());
        QVERIFY(rows.at(EDC_FaxSelectTaskDefine)->isEnabled());
        QVERIFY(!rows.at(EDC_FaxSelectTaskExport)->isEnabled());
        QVERIFY(!rows.at(EDC_FaxSelectTaskImport)->isEnabled());
    }

    void selectChecksHowPagesCame_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("checked");
        QTest::newRow("automatic") << 0 << 0;
        QTest::newRow("manual") << 1 << 1;
        QTest::newRow("raw") << 2 << 2;
        QTest::newRow("by task") << 3 << 3;
        // A mode with no row of its own falls back to the first row: 7 checks row 0.
        QTest::newRow("unknown") << 7 << 0;
    }

    void selectChecksHowPagesCame()
    {
        QFETCH(int, mode);
        QFETCH(int, checked);
        QMenuBar bar;
        FaxMenu menu(&bar);
        // A mark is left on row 2 first, so the update has to clear an old mark as well as set the
        // new one. With mode 0, row 2 must go off and row 0 come on.
        menu.selectMenu()->rows.at(2)->setChecked(true);
        menu.selectMode = mode;
        emit menu.selectMenu()->menu->aboutToShow();
        // Comparing all four rows proves that exactly one of them is checked.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(menu.selectMenu()->rows.at(row)->isChecked(), row == checked);
        // Without a study nothing may define or import fax tasks.
        QVERIFY(!menu.selectMenu()->rows.at(EDC_FaxSelectTaskDefine)->isEnabled());
        QVERIFY(!menu.selectMenu()->rows.at(EDC_FaxSelectTaskImport)->isEnabled());
    }

    void pageRowsTakeTheViewsLabels()
    {
        QMenuBar bar;
        FaxMenu menu(&bar);
        auto s = study("7");
        menu.setStudy(s->get());
        QAction *revert = menu.pageMenu()->row(EDC_FaxPageRevert);
        // An empty text stands for the default label here, so the row reads "&Revert" and not a
        // blank.
        menu.setEnablePageRevert(true, QString());
        QVERIFY(revert->isEnabled());
        QCOMPARE(revert->text(), QStringLiteral("&Revert"));
        menu.setEnablePageRevert(true, QStringLiteral("&Revert Keys"));
        QCOMPARE(revert->text(), QStringLiteral("&Revert Keys"));
        QAction *fixKey = menu.pageMenu()->row(EDC_FaxPageFixKey);
        menu.setEnablePageFixKey(QStringLiteral("Change &Keys..."), true);
        QVERIFY(fixKey->isEnabled());
        QCOMPARE(fixKey->text(), QStringLiteral("Change &Keys..."));
        // The label is the text given, an empty one too (unlike Revert's).
        menu.setEnablePageFixKey(QString(), false);
        QVERIFY(!fixKey->isEnabled());
        QCOMPARE(fixKey->text(), QString());
        menu.setEnablePageFixKey(QStringLiteral("&Change Barcode..."), true);

        // The setters below still ask for true, but a read-only study overrules them for Revert,
        // Delete and the Save submenu.
        auto ro = study("7", "RO");
        menu.setStudy(ro->get());
        menu.setEnablePageRevert(true, QString());
        menu.setEnablePageDelete(true);
        // The spy is created just before the save call, so its single entry belongs to that call.
        // The signal carries the state that took effect: false, although true was passed.
        QSignalSpy spy(&menu, &FaxMenu::PageSaveEnabled);
        menu.setEnablePageSave(true, true, false);
        QVERIFY(!revert->isEnabled());
        QVERIFY(!menu.pageMenu()->row(EDC_FaxPageDelete)->isEnabled());
        QVERIFY(!menu.saveSubmenu()->isEnabled());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toBool(), false);
    }

    void taskInstructionsStayWithTheFaxView()
    {
        QMenuBar bar;
        EdcMenu menus(&bar);
        FaxMenu *fax = menus.faxMenu();
        QAction *task = fax->helpMenu()->rows.at(EDC_HelpTask);
        // The call on the whole menu set must leave the fax menu's row alone; that row answers to
        // the fax menu's own setter.
        menus.setEnableTaskInstruction(true);
        QVERIFY(!task->isEnabled());
        fax->setEnableTaskInstruction(true);
        QSignalSpy own(fax, &ViewMenuSet::HelpTask);
        QSignalSpy forwarded(&menus, &EdcMenu::HelpTask);
        task->trigger();
        QCOMPARE(own.count(), 1);
        // The fax menu's HelpTask signal is not passed on by EdcMenu, so a listener on the set
        // alone would miss it.
        QCOMPARE(forwarded.count(), 0);
        // Resetting the study does not switch the row off again.
        menus.resetStudy();
        QVERIFY(task->isEnabled());
    }

    void missingValues()
    {
        QMenuBar bar;
        FaxMenu menu(&bar);
        auto s = study("7");
        s->study->missingMap.map.insert(QStringLiteral("*"), QStringLiteral("Not done"));
        menu.setStudy(s->get());
        // The map's entry comes first under its label, then a separator, then the reset row.
        // Choosing an entry sends the label "Not done", not its key "*".
        QCOMPARE(shownRows(menu.missingSubmenu()), (QStringList { "Not done", "-", "No Code (reset)" }));
        QSignalSpy spy(&menu, &FaxMenu::FieldMarkMissing);
        menu.missingSubmenu()->actions().first()->trigger();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Not done"));
    }
};

OST_TEST(FaxMenuTest)
#include "tst_faxmenu.moc"
