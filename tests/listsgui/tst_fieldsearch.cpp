/*
 * Tests the record search dialog FindField in its standalone and embedded forms, and the query
 * detail dialog QcSpecForm. Most tests feed fixed record lines into an offline study, set the
 * dialog's boxes directly, call its slots and then read the message label, the signals, the task
 * set or the filter marks on the records. The last class repeats the central searches on records
 * requested from a server process. Dialogs are answered through ModalSeam or LookForm, and an
 * answer must be set before the slot that opens the dialog is called. The test clock, the beep
 * handler and the dialog answers are shared by the whole process, so tests set and reset them.
 */
#include "ListFixture.h"
#include "LookFixture.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "entry/FieldData.h"
#include "lists/gui/FindField.h"
#include "lists/gui/SearchLookups.h"
#include "lists/gui/common/QcSpecForm.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/VXdateTime.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "util/gui/InputFilter.h"
#include "views/core/ViewDataList.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>

using modtest::OfflineStudy;

#include <algorithm>

namespace {

// The demo's enrolment page (plate 1) listed for three patients, one page
// of them lost, with the lost-records listing beside it.
struct Listing
{
    // Declared first and so destroyed last: the tables below go before the study and the lists
    // registered with it.
    OfflineStudy s;
    ListData *list = nullptr;
    ListData *lost = nullptr;
    VXtableView table;
    VXtableView lostTable;

    explicit Listing(const char *user = "monitor")
        : s(user)
    {
        // Three rows come of the four lines: 1001 in row 0, 1002 in row 1 and the lost 1003 in row
        // 2. The q line adds a query to 1001's initials, not a row. ABC and abcd are chosen so
        // that equality, containment and case can be told apart.
        list = new ListData(1);
        s.lists->addListData(list);
        listtest::feed(list, &ListData::buildRecords,
            "d|1|1|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n"
            "q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|Initials differ from the screening log|Internal "
            "check|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||2|\n"
            "d|2|2|0000/0000000|254|1|0|1002|abcd|01/02/1960|1|1|10:00|1|monitor 26/11/03 10:00:00|monitor 26/11/04 "
            "10:00:00|\n"
            "d|0|1|0000/0000000|254|1|0|1003|1|Missed|monitor 26/11/05 10:00:00|monitor 26/11/05 10:00:00|\n");
        // Plate 999 gathers lost pages of different plates, here plate 1 of patient 1003 and plate
        // 2 of patient 1001.
        lost = new ListData(999);
        s.lists->addListData(lost);
        listtest::feed(lost, &ListData::buildRecords,
            "d|0|1|0000/0000000|254|1|0|1003|1|Missed|monitor 26/11/05 10:00:00|monitor 26/11/05 10:00:00|\n"
            "d|0|1|0000/0000000|254|2|1|1001|2|Late|monitor 26/11/05 10:00:00|monitor 26/11/05 10:00:00|\n");
        table.setDataSource(list);
        lostTable.setDataSource(lost);
    }

    // The column of the record field with this index, -1 when none.
    int columnOf(int index) const
    {
        for (int c = 0; c < table.columnCount(); ++c)
            if (FieldData *fd = table.getFieldData(c); fd && fd->column == index)
                return c;
        return -1;
    }
};

} // namespace

// The field search: its check, its value lines, Find, the filter, the
// task set and saved views.
class FieldSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ModalSeam::clear();
        // The word today in a date criterion is expanded from this clock, so the expected text in
        // the table of criteria can be a constant.
        VXdateTime::setClockForTests(QDateTime(QDate(2009, 3, 9), QTime(12, 0)));
    }
    void cleanup()
    {
        // Runs after each test, also one that stopped at a failed comparison. The beep handler may
        // hold a reference to a counter local to the test, which no longer exists by now.
        VXdateTime::setClockForTests(QDateTime());
        setBeepHandler(nullptr);
    }

    void theCheckListsEveryProblem_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("criteria"); // site, patient, visit, page, level, fields, creation
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("line");
        // Takes the columns in the order declared above. A row fills either errors and focus or
        // line, since the test reads line only when no error is expected.
        auto row = [](const char *name, bool lost, const QStringList &c, const QString &errors, const QString &focus,
                       const QString &line) { QTest::newRow(name) << lost << c << errors << focus << line; };
        // This row and the next stand on both sides of the limit: 21460 is the last site accepted
        // and 21461 the first refused. The visit, lost page and level rows test their limits in
        // the same way.
        row("site 21460", false, { "21460", "", "", "", "", "", "" }, "", "", "    sites=21460\n");
        row("site 21461", false, { "21461", "", "", "", "", "", "" },
            "<br>- site is out of range; valid range is 0~21460", "sidVal", "");
        row("visit 65535", false, { "", "", "65535", "", "", "", "" }, "", "", "    visits=65535\n");
        row("visit 65536", false, { "", "", "65536", "", "", "", "" },
            "<br>- assessment is out of range; valid range is 0~65535", "vstVal", "");
        row("lost page 0", true, { "", "", "", "0", "", "", "" }, "<br>- page is out of range; valid range is 1~501",
            "pltVal", "");
        row("lost page 502", true, { "", "", "", "502", "", "", "" },
            "<br>- page is out of range; valid range is 1~501", "pltVal", "");
        row("lost pages 1~501", true, { "", "", "", "1~501", "", "", "" }, "", "", "    plates=1~501\n");
        row("level 7", false, { "", "", "", "", "7", "", "" }, "", "", "    levels=7\n");
        row("level 8", false, { "", "", "", "", "8", "", "" }, "<br>- level is out of range; valid range is 0~7",
            "lvlVal", "");
        // Each criterion is valid by itself; only the pair is refused, and the focus goes to the
        // site box.
        row("site with patient", false, { "1~3", "1001", "", "", "", "", "" },
            "<br>- specify at most one of 'Site' or 'Patient ID'", "sidVal", "");
        row("today", false, { "", "", "", "", "", "", "today" }, "", "", "    creation=09/03/09\n");
        row("Today", false, { "", "", "", "", "", "", "Today" }, "<br>- invalid creation specified", "crtVal", "");
        // The text has the right shape, so the refusal has to come from the calendar. The next row
        // is the opposite case, a real day whose month and day lack their leading zeros.
        row("no 30 February", false, { "", "", "", "", "", "", "09/02/30" }, "<br>- invalid creation specified",
            "crtVal", "");
        row("short date", false, { "", "", "", "", "", "", "09/3/1" }, "<br>- invalid creation specified", "crtVal",
            "");
        row("a month", false, { "", "", "", "", "", "", "09/03/01~09/03/31" }, "", "",
            "    creation=09/03/01~09/03/31\n");
        // With two faults both are listed, the visit before the field list, and the focus goes to
        // the first one listed.
        row("field list and visit", false, { "", "", "x", "", "", "5,", "" },
            "<br>- invalid assessment specified<br>- invalid field list specified", "vstVal", "");
    }

    void theCheckListsEveryProblem()
    {
        QFETCH(bool, lost);
        QFETCH(QStringList, criteria);
        QFETCH(QString, errors);
        QFETCH(QString, focus);
        QFETCH(QString, line);
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, lost ? &l.lostTable : &l.table);
        find.show();
        QCOMPARE(find.isLostMode(), lost);
        // The order must follow the criteria column: site, patient, visit, page, level, fields,
        // creation. The loop reads one criterion for each box, so a data row needs seven texts.
        const QList<QLineEdit *> boxes
            = { find.sidVal, find.pidVal, find.vstVal, find.pltVal, find.lvlVal, find.listVal, find.crtVal };
        for (int i = 0; i < boxes.size(); ++i)
            boxes.at(i)->setText(criteria.at(i));
        // Set for every row, though only a refused one uses it; an accepted row checks further
        // down that no dialog was opened at all.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QCOMPARE(find.verifySpec(true), errors.isEmpty());
        if (errors.isEmpty()) {
            // On failure the whole text is printed, as contains() alone would not show what came
            // instead.
            QVERIFY2(find.getRecordSpec().contains(line), qPrintable(find.getRecordSpec()));
            // The listing's plate is named only beside a criterion.
            QCOMPARE(find.getRecordSpec().contains(QLatin1String("    plate=1\n")), !lost);
            QCOMPARE(ModalSeam::lastDialog(), QString());
            return;
        }
        const QString text = QStringLiteral("Error found in the selection criteria: ") + errors;
        QCOMPARE(find.getErrorText(), text);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(), text);
        // QWidget::focusWidget() names the child that last asked for the focus within the window,
        // so the check does not depend on the test window being active.
        QVERIFY(find.focusWidget());
        QCOMPARE(find.focusWidget()->objectName(), focus);
    }

    // Takes one form from the data listing to the lost listing and back. What was entered for one
    // mode stays in its hidden widgets but must not count in the other, so the later steps build
    // on values left by the earlier ones.
    void modesAndEmptyCriteria()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        find.anyCk->setChecked(true);
        find.findVal->setText(QStringLiteral("ABC"));
        QCOMPARE(find.getSearchAlg(), 0x2);
        find.setTable(&l.s.study, &l.lostTable);
        find.show();
        // The field tests left in the hidden group do not apply to lost pages.
        QCOMPARE(find.getSearchAlg(), 0);
        QCOMPARE(find.getValueSpec(), QString());
        QCOMPARE(find.dataFm->title(), QStringLiteral("Lost Records"));
        QVERIFY(find.fieldFm->isHidden() && find.dfCk->isHidden() && !find.pltVal->isHidden());
        // Hidden widgets count for nothing in lost mode.
        find.listVal->setText(QStringLiteral("x"));
        find.dfCk->setChecked(true);
        QCOMPARE(find.getFldList(), QStringLiteral("*"));
        QCOMPARE(find.getStaList(), QStringLiteral("*"));
        // The x in the field list would be an invalid criterion; it passes because that box is
        // hidden in lost mode.
        QVERIFY(find.verifySpec(false));
        QCOMPARE(find.getRecordSpec(), QString());

        find.setTable(&l.s.study, &l.table);
        find.show();
        // The mask is 0x2 again without a new tick: the mode change hid anyCk and left its state
        // alone.
        QCOMPARE(find.getSearchAlg(), 0x2);
        find.anyCk->setChecked(false);
        QCOMPARE(find.dataFm->title(), QStringLiteral("Data Records"));
        QVERIFY(!find.fieldFm->isHidden() && find.pltVal->isHidden());
        // dfCk is still ticked from the lost part, so these three complete the four statuses. All
        // four together restrict nothing, hence the * and the empty mask.
        for (QCheckBox *box : { find.dlCk, find.diCk, find.dpCk })
            box->setChecked(true);
        QCOMPARE(find.getStaList(), QStringLiteral("*"));
        QCOMPARE(find.getRecAlg(), 0);
        // Leaves 0, 1 and 3, so the box unticked here stands for status 2. A true subset also sets
        // bit 0x1 in the record mask.
        find.diCk->setChecked(false);
        QCOMPARE(find.getStaList(), QStringLiteral("0,1,3"));
        QCOMPARE(find.getRecAlg(), 0x1);
        // The x typed in lost mode counts again now that the box is back, and would fail the
        // check.
        find.listVal->clear();
        QVERIFY(find.verifySpec(false));
        QVERIFY(find.getRecordSpec().contains(QLatin1String("    status=")));
        QVERIFY(find.validateSpec(false));
        // By Program needs the filter; the filter off turns it off.
        find.filterCk->setChecked(false);
        // The coupling works both ways: ticking the program group turns the filter on, and turning
        // the filter off unticks the group. The caption of the button follows the filter box.
        find.progBox->setChecked(true);
        QVERIFY(find.filterCk->isChecked());
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Filter"));
        find.filterCk->setChecked(false);
        QVERIFY(!find.progBox->isChecked());
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find"));
    }

    // The second constructor argument decides between the two forms: true gives the standalone
    // search, false the part embedded in a view definition, without its buttons and with a program
    // group that cannot be unticked.
    void theEmbeddedFormReportsEveryChange()
    {
        Listing l;
        FindField embedded(nullptr, false, nullptr);
        embedded.setTable(&l.s.study, &l.table);
        embedded.setListData(l.list, 0);
        QVERIFY(embedded.miscFm->isHidden() && embedded.btnFm->isHidden() && !embedded.progBox->isCheckable());
        QSignalSpy changed(&embedded, &FindField::SpecChanged);
        embedded.vmCk->setChecked(true);
        // One signal is expected per edit, here a tick and two texts, which makes three.
        embedded.sidVal->setText(QStringLiteral("1"));
        embedded.listVal->setText(QStringLiteral("8"));
        QCOMPARE(changed.size(), 3);
        // The program always counts in a view.
        embedded.progVal->setText(QStringLiteral("ecprog"));
        QCOMPARE(embedded.getProgName(), QStringLiteral("ecprog"));
        // Checked twice on purpose: the first call must not leave the form in a state that makes
        // the second one fail.
        QVERIFY(embedded.validateSpec(false));
        QVERIFY(embedded.validateSpec(false));
        embedded.clearSpec();
        // The program text, the two checks and the clearing add one signal between them, so
        // clearing several criteria is not reported box by box.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(embedded.getSidList(), QStringLiteral("*"));
        QCOMPARE(embedded.progVal->text(), QStringLiteral("ecprog"));

        // The same edits on the standalone form stay silent, as only the embedded one has to tell
        // its surroundings that a view changed.
        FindField standalone(nullptr, true, nullptr);
        QSignalSpy quiet(&standalone, &FindField::SpecChanged);
        standalone.vmCk->setChecked(true);
        standalone.sidVal->setText(QStringLiteral("1"));
        QCOMPARE(quiet.size(), 0);
        QCOMPARE(standalone.getProgName(), QString());
    }

    void thePagesOfPlate501HaveNoSite()
    {
        OfflineStudy s;
        auto *list = new ListData(501);
        s.lists->addListData(list);
        VXtableView table;
        table.setDataSource(list);
        EdcTask task(&s.study);
        FindField find(nullptr, true, nullptr);
        find.setTable(&s.study, &table);
        find.setEdcTask(&task);
        find.sidVal->setText(QStringLiteral("1"));
        // Before the form is shown the typed site still counts and sets bit 0x2. Showing it is
        // what fits the form to plate 501: the site row is hidden, its text removed and the bit
        // dropped.
        QCOMPARE(find.getRecAlg(), 0x2);
        find.show();
        QVERIFY(find.sidVal->isHidden() && find.sidLbl->isHidden());
        QCOMPARE(find.sidVal->text(), QString());
        QCOMPARE(find.getRecAlg(), 0);
        QVERIFY(!find.newTaskBtn->isEnabled() && !find.addTaskBtn->isEnabled());
        // Another plate: the site row is back and a task set may be made; a
        // task set in force may be added to.
        Listing l;
        find.setTable(&l.s.study, &l.table);
        find.show();
        QVERIFY(!find.sidVal->isHidden() && find.newTaskBtn->isEnabled() && !find.addTaskBtn->isEnabled());
        task.setSelectMode(EDC_Select(5));
        // Adding needs a task set in force, so the button is looked at again once the task has a
        // select mode. Making a new set was possible without one.
        find.setEnableMergeTask();
        QVERIFY(find.addTaskBtn->isEnabled());
    }

    void theValueLines()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.fldCk->setChecked(true);
        find.vmCk->setChecked(true);
        find.findVal->setText(QStringLiteral("abc"));
        // Next to another value test the text is put in quotes to keep the two apart; alone, as in
        // the next check, it is written plain.
        QCOMPARE(find.getValueSpec(), QStringLiteral("    value=missing, 'abc'\n"));
        find.vmCk->setChecked(false);
        QCOMPARE(find.getValueSpec(), QStringLiteral("    value=abc\n"));
        QCOMPARE(find.getSearchAlg(), 0x1);
        // The outstanding box is ticked before the pending one, but the line lists pending first:
        // the text follows the order of the statuses, not of the clicks. Outstanding stands for
        // three status numbers, 1, 2 and 6.
        find.qoCk->setChecked(true);
        find.qpCk->setChecked(true);
        find.rrCk->setChecked(true);
        QCOMPARE(find.getValueSpec(),
            QStringLiteral(
                "    value=abc\n    qc status=pending(0), outstanding(1,2,6)\n    reason status=rejected(2)\n"));
    }

    void findIgnoresCaseUnlessAsked()
    {
        Listing l;
        // Counts the beeps through the handler: a hit stays silent and a search without result
        // gives one.
        int beeps = 0;
        setBeepHandler([&beeps] { ++beeps; });
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        find.fldCk->setChecked(true);
        find.findVal->setText(QStringLiteral("abc"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1001,0,1] at field: INITIALS"));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find Next"));
        QVERIFY(!find.isNewSearch());
        QCOMPARE(beeps, 0);
        // With Match case "ABC" is no longer equal, and "abcd" is longer.
        find.caseChk->setChecked(true);
        // QLineEdit sends textChanged only for a different text. Setting abc over abc would go
        // unnoticed, so the box is emptied first to make this an edit.
        find.findVal->clear();
        find.findVal->setText(QStringLiteral("abc"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No records match the search criteria."));
        QVERIFY(!find.findBtn->isEnabled());
        QCOMPARE(beeps, 1);
        // Contains with nothing to look for is refused.
        find.fldCk->setChecked(false);
        find.anyCk->setChecked(true);
        // Blanks alone count as nothing to look for. The button is then expected off, and making a
        // task set meets the same refusal as Find.
        find.findVal->setText(QStringLiteral("  "));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Please specify field value to search."));
        QVERIFY(!find.findBtn->isEnabled());
        find.slotNewTask();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Please specify field value to search."));
    }

    void aLostRecordMatchesOnlyByItsText()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        // Patient 1003 has just the lost page in this listing, so the search can only stop on that
        // record.
        find.pidVal->setText(QStringLiteral("1003"));
        for (QCheckBox *box : { find.viCk, find.vmCk, find.vbCk })
            box->setChecked(true);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No records match the search criteria."));
        find.anyCk->setChecked(true);
        // Contains test: 100 is part of 1003, so the patient cell itself is the match.
        find.findVal->setText(QStringLiteral("100"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1003,0,1] at field: PID"));
        // With only record criteria Find goes row by row and names no field.
        for (QCheckBox *box : { find.viCk, find.vmCk, find.vbCk, find.anyCk })
            box->setChecked(false);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1003,0,1]"));
    }

    void upStartsAtTheLastVisibleCell()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        // Leaves 13 as the last shown column. An upward search starts in the bottom right corner
        // of what is shown, here row 2 and column 13.
        l.table.setColumnHidden(14, true);
        find.upChk->setChecked(true);
        find.anyCk->setChecked(true);
        find.findVal->setText(QStringLiteral("monitor"));
        int row = -1;
        int col = -1;
        QVERIFY(find.currCell(&row, &col));
        QCOMPARE(row, 2);
        QCOMPARE(col, 13);
        // On past the hidden column to the row above, and nothing above the first.
        QVERIFY(find.nextCell(2, 0, &row, &col));
        QCOMPARE(row, 1);
        QCOMPARE(col, 13);
        // At the first cell an upward search has nowhere to go, and the false return is what ends
        // it.
        QVERIFY(!find.nextCell(0, 0, &row, &col));
        l.table.setRowHidden(2, true);
        QVERIFY(find.currCell(&row, &col));
        QCOMPARE(row, 1);
        // With row 2 hidden the search begins in row 1, column 13, and that very cell contains
        // monitor. The start cell itself is therefore tested, not only the ones after it.
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1002,0,1] at field: VXCREATE"));
        // Record criteria alone walk rows and keep the column.
        find.anyCk->setChecked(false);
        find.vstVal->setText(QStringLiteral("0"));
        // With no field test left, moving up from row 1, column 4 gives row 0, column 4 rather
        // than column 3 of the same row.
        QVERIFY(find.nextCell(1, 4, &row, &col));
        QCOMPARE(row, 0);
        QCOMPARE(col, 4);
    }

    // Record criteria alone test rows: a hidden first column must not pass
    // over the first shown row's record.
    void recordCriteriaStartAtTheFirstRowPastAHiddenColumn()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        // Patient 1001 has only row 0 in this listing, so a start in the next row would miss the
        // one record asked for.
        l.table.setColumnHidden(0, true);
        find.pidVal->setText(QStringLiteral("1001"));
        int row = -1;
        int col = -1;
        QVERIFY(find.currCell(&row, &col));
        QCOMPARE(row, 0);
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1001,0,1]"));
    }

    // The edit menu acts on the criteria editor clicked, the program name too.
    void theEditMenuTakesTheProgramName()
    {
        Listing l;
        FindField find(nullptr, false, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.progVal->setFocus();
        // The timer has to be started before the slot is called. The menu runs its own event loop
        // inside the slot, and it is from there that the timer closes the popup and lets the slot
        // return.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        find.slotCustomContextMenuRequested();
        const QList<VXeditMenu *> menus = find.findChildren<VXeditMenu *>();
        QVERIFY(std::any_of(menus.begin(), menus.end(), [&](VXeditMenu *m) { return m->attached() == find.progVal; }));
    }

    void aFilterWithoutMatchRestoresTheMarks()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.show();
        QSignalSpy applied(&find, &FindField::ApplyFilter);
        find.filterCk->setChecked(true);
        find.pidVal->setText(QStringLiteral("1001,1003"));
        // The records are kept by pointer because the rows may stand for other records once the
        // filter is shown, while the test goes on reading the marks of all three.
        QList<Record *> records;
        for (int r = 0; r < l.table.rowCount(); ++r)
            records.append(l.table.getRecord(r));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotFind();
        QCOMPARE(applied.size(), 1);
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("<b>2</b> records found.")));
        l.list->showFilter();
        QVERIFY(records.at(0)->inFilter && !records.at(1)->inFilter && records.at(2)->inFilter);
        // A filter that finds nothing puts back the marks in force.
        find.show();
        // Patient 1002 is in the listing but filtered out of it. The search looks at the rows
        // still shown, finds nothing and must not touch the marks of 1001 and 1003.
        find.pidVal->setText(QStringLiteral("1002"));
        find.slotFind();
        QCOMPARE(applied.size(), 1);
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No records match the search criteria."));
        QVERIFY(records.at(0)->inFilter && !records.at(1)->inFilter && records.at(2)->inFilter);
        // Declined: the same.
        find.pidVal->setText(QStringLiteral("1001"));
        // Patient 1001 does match this time, so the search gets as far as the question. Answering
        // 0 has to undo any new marks: 1003 is expected still marked although it fits neither of
        // the last two searches.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        find.slotFind();
        QCOMPARE(applied.size(), 1);
        QVERIFY(records.at(0)->inFilter && !records.at(1)->inFilter && records.at(2)->inFilter);
    }

    void blindedAndMaskedFieldsNeverMatch_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("found");
        QTest::newRow("monitor") << "monitor" << true;
        QTest::newRow("site user") << "siteuser" << false;
    }

    void blindedAndMaskedFieldsNeverMatch()
    {
        QFETCH(QString, user);
        QFETCH(bool, found);
        OfflineStudy s(qPrintable(user));
        auto *list = new ListData(2);
        s.lists->addListData(list);
        // The q line puts a query on the weight and the r line a reason on the pressure, so each
        // of the two columns has a value and a text attached to it to search for.
        listtest::feed(list, &ListData::buildRecords,
            "d|1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n"
            "q|1|1|0000/0000000|254|2|1|1001|6|1||||Weight (kg)|72.5|3|1|Please confirm the weight|Scale was "
            "recalibrated|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|\n"
            "r|3|1|0000/0000000|254|2|1|1001|7|OTH|Measured twice, value confirmed|siteuser 26/11/05 "
            "11:00:00|siteuser 26/11/05 11:00:00|\n");
        VXtableView table;
        table.setDataSource(list);
        FindField find(nullptr, true, nullptr);
        find.setTable(&s.study, &table);
        find.show();
        find.fldCk->setChecked(true);
        // Table columns count from 0, so these are the fields shown as numbers 9 and 10.
        const int weight = 8;
        const int pressure = 9;
        // Value, query and reason tests alike.
        find.findVal->setText(QStringLiteral("72.5"));
        QCOMPARE(find.searchData(0, weight), found);
        find.findVal->setText(QStringLiteral("128"));
        QCOMPARE(find.searchData(0, pressure), found);
        find.fldCk->setChecked(false);
        find.qcVal->setText(QStringLiteral("confirm"));
        QCOMPARE(find.searchMeta(0, weight), found);
        // Emptied so that only the reason test is left for the pressure column.
        find.qcVal->clear();
        find.rsnVal->setText(QStringLiteral("twice"));
        QCOMPARE(find.searchMeta(0, pressure), found);
        // The same rule through the whole search instead of single cells. The reason text twice is
        // still set, so the site user's filter finds no record and the answer prepared here goes
        // unused.
        find.filterCk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotFind();
        QCOMPARE(list->getRecord(0)->inFilter, found);
    }

    // The pickers beside the criteria: a site pick fills the site box, the
    // field picker numbers columns by record position and offers a hidden
    // field only to a user with blinded access.
    void thePickersFillTheCriteria_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("offered");
        QTest::newRow("monitor") << "monitor" << true;
        QTest::newRow("site user") << "siteuser" << false;
    }

    void thePickersFillTheCriteria()
    {
        QFETCH(QString, user);
        QFETCH(bool, offered);
        OfflineStudy s(qPrintable(user));
        // The site picker lists the study's centers, so they are loaded from the demo file before
        // it is opened. QTextStream reads from the string it is given, which therefore has to stay
        // alive during the load.
        QString centers = QString::fromUtf8(modtest::demoFile(QStringLiteral("centers")));
        QTextStream c(&centers);
        s.study.centers.load(c);
        auto *list = new ListData(2);
        s.lists->addListData(list);
        listtest::feed(list, &ListData::buildRecords,
            "d|1|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n");
        VXtableView table;
        table.setDataSource(list);
        FindField find(nullptr, true, nullptr);
        find.setTable(&s.study, &table);
        find.show();

        // The picker comes back at once with this answer. The rows are then picked and applied on
        // the same widget, which the form keeps.
        LookForm::setNextAnswer(0);
        find.slotSiteLookup();
        LookForm *sites = find.lookups()->picker(SearchLookups::Site);
        QVERIFY(sites);
        QCOMPARE(sites->windowTitle(), QStringLiteral("Ostrella - Sites..."));
        QVERIFY(sites->lookList->rowCount() > 0);
        // The last row is taken from the picker itself, so the test does not depend on which sites
        // the demo file holds.
        const QString site = sites->lookList->item(sites->lookList->rowCount() - 1, 0)->text().trimmed();
        listtest::pick(sites, { site });
        sites->slotApply();
        QCOMPARE(find.sidVal->text(), site);
        // Built once: the second use shows the same picker.
        LookForm::setNextAnswer(0);
        find.slotSiteLookup();
        QCOMPARE(find.lookups()->picker(SearchLookups::Site), sites);

        LookForm::setNextAnswer(0);
        find.slotFieldLookup();
        QStringList rows;
        for (int r = 0; r < find.fieldLookup()->lookList->rowCount(); ++r)
            rows.append(find.fieldLookup()->lookList->item(r, 0)->text().trimmed());
        // The hidden column is looked up in the table rather than assumed. The check that one was
        // found matters, as without it the comparison below would look for number 0 and prove
        // nothing.
        int hidden = -1;
        for (int c = 0; c < table.columnCount(); ++c)
            if (const FieldData *fd = table.getFieldData(c);
                fd && fd->field && fd->field->getHidden() == Field::HIDDEN_YES)
                hidden = c;
        QVERIFY(hidden >= 0);
        // The picker counts from 1, so the field in table column 9 is offered as 10.
        QCOMPARE(rows.contains(QString::number(hidden + 1)), offered);
        QVERIFY2(rows.contains(QStringLiteral("8")), qPrintable(rows.join(QLatin1Char(','))));
        // The permissions are passed in because the list of offered fields depends on them.
        // Numbers are padded to three characters, which gives the two blanks before the 8.
        const QStringList values = SearchLookups::tableFieldValues(&table, s.study.getUserPerm());
        QVERIFY(std::any_of(values.begin(), values.end(), [](const QString &v) { return v.startsWith("  8 - "); }));
        listtest::pick(find.fieldLookup(), { QStringLiteral("8") });
        find.fieldLookup()->slotApply();
        QCOMPARE(find.listVal->text(), QStringLiteral("8"));

        // In the view definition the picker offers the view's list data,
        // the hidden field again only with blinded access.
        FindField embedded(nullptr, false, nullptr);
        // Without a table the fields can only come from the list data set on the next line.
        // Numbers then follow the position in getAllFieldData(), again plus one.
        embedded.setTable(&s.study, nullptr);
        embedded.setListData(list, 0);
        LookForm::setNextAnswer(0);
        embedded.slotFieldLookup();
        rows.clear();
        for (int r = 0; r < embedded.fieldLookup()->lookList->rowCount(); ++r)
            rows.append(embedded.fieldLookup()->lookList->item(r, 0)->text().trimmed());
        int hiddenAt = -1;
        for (int i = 0; i < list->getAllFieldData().size(); ++i)
            if (const FieldData *fd = list->getAllFieldData().at(i);
                fd && fd->field && fd->field->getHidden() == Field::HIDDEN_YES)
                hiddenAt = i;
        QVERIFY(hiddenAt >= 0);
        QVERIFY(rows.contains(QStringLiteral("8")));
        QCOMPARE(rows.contains(QString::number(hiddenAt + 1)), offered);
    }

    void taskSetsAndTheirDescription()
    {
        Listing l;
        EdcTask task(&l.s.study);
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.setEdcTask(&task);
        find.show();
        QSignalSpy created(&find, &FindField::TaskCreated);
        // The text ABC is in both ABC and abcd since case is ignored, and the patient range leaves
        // out 1003: two records are expected.
        find.anyCk->setChecked(true);
        find.findVal->setText(QStringLiteral("ABC"));
        find.pidVal->setText(QStringLiteral("1001~1002"));
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotNewTask();
        QCOMPARE(created.size(), 1);
        // False marks a task set made from the search dialog; one made from a view sends true.
        QCOMPARE(created.at(0).at(0).toBool(), false);
        QCOMPARE(task.taskCount(), 2);
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("New task set created with 2 records"));
        QCOMPARE(task.listSpec.section(QLatin1Char('\n'), -8),
            QStringLiteral("  by data list:\n   data fields:\n    field~'ABC'\n   data records:\n"
                           "    patients=1001~1002\n    plate=1\n"));
        // A key is patient, visit and plate, listed in the order in which the search met the
        // records.
        QCOMPARE(find.lastTaskKeys(), QStringList({ "1001|0|1", "1002|0|1" }));
        QVERIFY(find.addTaskBtn->isEnabled());
        // The same records again: nothing new, nothing said.
        find.mesgLbl->clear();
        // The description is kept to show that adding two records already in the set changes
        // neither it nor the number of signals, although the question still speaks of two matches.
        const QString spec = task.listSpec;
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotAddTask();
        QCOMPARE(ModalSeam::lastText().left(40), QStringLiteral("2 data records match the search criteria"));
        QCOMPARE(created.size(), 1);
        QCOMPARE(task.listSpec, spec);
        QCOMPARE(find.mesgLbl->text(), QString());
        // Up: the last row's key first; an added record is a " +" block.
        find.pidVal->clear();
        find.anyCk->setChecked(false);
        find.upChk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotAddTask();
        QCOMPARE(find.lastTaskKeys(), QStringList({ "1003|0|1", "1002|0|1", "1001|0|1" }));
        QCOMPARE(created.size(), 2);
        QCOMPARE(task.taskCount(), 3);
        QVERIFY(task.listSpec.endsWith(QLatin1String("\n +by data list:\n   plate=1\n")));
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Merged to task set, now task set contains 3 records"));
    }

    void viewsKeepTheCriteria()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        // Some texts are entered with extra blanks to show what is saved: outer blanks go, double
        // ones become single, and the single blanks inside 7 - 9 stay.
        find.listVal->setText(QStringLiteral(" 7 - 9 "));
        find.fldCk->setChecked(true);
        find.findVal->setText(QStringLiteral(" ABC "));
        find.qoCk->setChecked(true);
        find.qcVal->setText(QStringLiteral("log"));
        find.raCk->setChecked(true);
        find.rsnVal->setText(QStringLiteral("twice"));
        for (QCheckBox *box : { find.dlCk, find.dfCk, find.dpCk })
            box->setChecked(true);
        find.vstVal->setText(QStringLiteral("0"));
        find.lvlVal->setText(QStringLiteral("1  2"));
        find.crtVal->setText(QStringLiteral("26/11/01~26/11/30"));
        find.mdfVal->setText(QStringLiteral("today"));
        find.expVal->setText(QStringLiteral("SEX == 2"));
        find.progVal->setText(QStringLiteral("ecprog"));
        ViewData view;
        view.fields[0] = QStringLiteral("Enrolment");
        // A view holding only a name counts as changed here, because the form has criteria that
        // the view lacks.
        QVERIFY(find.isViewDataChanged(&view));
        QVERIFY(find.updateViewData(&view));
        const QStringList &f = view.fields;
        QCOMPARE(f.at(13), QStringLiteral("ecprog"));
        QCOMPARE(f.at(14), QStringLiteral("0,1,3"));
        QCOMPARE(f.at(15), QString());
        QCOMPARE(f.at(17), QStringLiteral("0"));
        QCOMPARE(f.at(18), QStringLiteral("1 2"));
        QCOMPARE(f.at(19), QStringLiteral("26/11/01~26/11/30"));
        // The word is saved as typed and not as the day it stands for, so the view keeps its
        // meaning when it is used later.
        QCOMPARE(f.at(20), QStringLiteral("today"));
        QCOMPARE(f.at(21), QStringLiteral("7 - 9"));
        // Five tests are set above, the value, the query status, the query text, the reason status
        // and the reason text, and the mask has five bits for them: 1 + 64 + 1024 + 8192 + 16384 =
        // 25665. The view stores the whole mask three times, as M25665 in field 22 and as 25665 in
        // fields 24 and 26.
        const int mask = 0x1 | 0x40 | 0x400 | 0x2000 | 0x4000;
        QCOMPARE(find.getSearchAlg(), mask);
        QCOMPARE(f.at(22), QStringLiteral("M%1").arg(mask));
        QCOMPARE(f.at(23), QStringLiteral("ABC"));
        QCOMPARE(f.at(24), QString::number(mask));
        QCOMPARE(f.at(25), QStringLiteral("log"));
        QCOMPARE(f.at(26), QString::number(mask));
        QCOMPARE(f.at(27), QStringLiteral("twice"));
        QCOMPARE(f.at(28), QStringLiteral("SEX == 2"));
        // No difference is expected right after saving, even though the texts were typed with
        // extra blanks that the view does not keep.
        QVERIFY(!find.isViewDataChanged(&view));
        find.lvlVal->setText(QStringLiteral("3"));
        QVERIFY(find.isViewDataChanged(&view));

        // Read back by the view definition's copy, which says nothing.
        FindField other(nullptr, false, nullptr);
        other.setTable(&l.s.study, &l.table);
        QSignalSpy changed(&other, &FindField::SpecChanged);
        view.fields[11] = QStringLiteral("1");
        // Loading a view sets many boxes but must not send a signal, or the definition would look
        // edited as soon as it was opened. The one edit at the end shows that signals still work
        // after a load.
        QVERIFY(other.populateViewData(&view));
        QCOMPARE(changed.size(), 0);
        QVERIFY(other.caseChk->isChecked() && other.filterCk->isChecked());
        QVERIFY(
            other.dlCk->isChecked() && other.dfCk->isChecked() && !other.diCk->isChecked() && other.dpCk->isChecked());
        QVERIFY(other.qoCk->isChecked() && !other.qpCk->isChecked() && other.raCk->isChecked());
        QCOMPARE(other.getSearchAlg(), mask);
        QCOMPARE(other.lvlVal->text(), QStringLiteral("1 2"));
        QVERIFY(!other.isViewDataChanged(&view));
        other.vstVal->setText(QStringLiteral("1"));
        QCOMPARE(changed.size(), 1);
    }

    void aViewUnderPatientCriteriaComparesUnchanged()
    {
        Listing l;
        EdcTask task(&l.s.study);
        FindField find(nullptr, false, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.setEdcTask(&task);
        ViewData view;
        view.fields[0] = QStringLiteral("Women");
        view.criteria = QStringLiteral("VX_CRITERIA=ANY|1||||9|2|2");
        // Switches the form to patients chosen by criteria: the patient box is locked and shows a
        // notice instead of ids.
        QVERIFY(find.checkPidCriteria(&view));
        QVERIFY(find.usesCriteriaPids());
        QVERIFY(!find.pidVal->isEnabled());
        QCOMPARE(find.pidVal->text(), QStringLiteral("use patients from criteria"));
        ViewData saved;
        QVERIFY(find.updateViewData(&saved));
        // The notice in the patient box is not a list of ids and must not be saved as one; the
        // criteria text is saved in its own member instead.
        QCOMPARE(saved.fields.at(16), QString());
        QCOMPARE(saved.criteria, view.criteria);
        QVERIFY(!find.isViewDataChanged(&saved));
        // Each dialog keeps its own: the List tab's search still types ids.
        FindField search(nullptr, true, nullptr);
        search.setTable(&l.s.study, &l.table);
        QVERIFY(!search.usesCriteriaPids());
        QVERIFY(find.usesCriteriaPids());
    }

    void viewsApplyAsFilterOrTaskSet_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("ec");
        // The mode text carries level, work mode and a flag: 150 is expected as 1, 5 and false,
        // 211 as 2, 1 and true. The short 7 ends as level 1 with work mode 0.
        QTest::newRow("150") << "150" << 1 << 5 << false;
        QTest::newRow("211") << "211" << 2 << 1 << true;
        QTest::newRow("7") << "7" << 1 << 0 << false;
        // The -1 is no real level. It tells the test that this view filters and makes no task set.
        QTest::newRow("filter") << "0" << -1 << -1 << false;
    }

    void viewsApplyAsFilterOrTaskSet()
    {
        QFETCH(QString, mode);
        QFETCH(int, level);
        QFETCH(int, work);
        QFETCH(bool, ec);
        Listing l;
        EdcTask task(&l.s.study);
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.setEdcTask(&task);
        ViewData view;
        view.fields[0] = QStringLiteral("Women");
        view.fields[1] = QStringLiteral("by sex");
        view.fields[12] = mode;
        // Field number 10 must equal 2. Counted after the leading d, the tenth piece is 2 for
        // patient 1001 and 1 for patient 1002, so just one record is selected.
        view.fields[21] = QStringLiteral("10");
        view.fields[23] = QStringLiteral("2");
        view.set_DV_spec(0x1);
        QSignalSpy applied(&find, &FindField::ApplyFilter);
        QSignalSpy created(&find, &FindField::TaskCreated);
        QVERIFY(find.checkPidCriteria(&view));
        QVERIFY(find.filterByView(&view));
        // Applying a view asks nothing, unlike Find with the filter on, which wants its count
        // confirmed first.
        QCOMPARE(ModalSeam::lastDialog(), QString());
        if (level < 0) {
            QCOMPARE(applied.size(), 1);
            QVERIFY(l.table.getRecord(0)->inFilter && !l.table.getRecord(1)->inFilter);
            return;
        }
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), true);
        QCOMPARE(find.viewTaskLevel(), level);
        QCOMPARE(find.viewTaskMode(), work);
        QCOMPARE(find.viewTaskEc(), ec);
        QCOMPARE(task.signLevel, level);
        QCOMPARE(task.doEc, ec);
        QCOMPARE(task.taskCount(), 1);
        // The task set's description names the view with its name and description in place of the
        // words by data list.
        QVERIFY(task.listSpec.contains(QLatin1String("  by view: Women - by sex\n   data fields:\n")));
        QCOMPARE(task.taskViewName, QStringLiteral("Women"));
    }

    void aViewsLevelIsHeldToTheUsersLevels()
    {
        Listing l("siteuser");
        EdcTask task(&l.s.study);
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        find.setEdcTask(&task);
        const QList<int> levels = l.s.study.getUserPerm()->signOffLevels();
        // std::max_element on an empty list returns end(), which must not be dereferenced below.
        QVERIFY(!levels.isEmpty());
        ViewData view;
        view.fields[0] = QStringLiteral("All");
        view.fields[12] = QStringLiteral("700");
        view.fields[17] = QStringLiteral("0");
        QVERIFY(find.filterByView(&view));
        // The level comes from the user's own sign-off levels, the highest of them, and not simply
        // from the mode text of the view.
        QCOMPARE(find.viewTaskLevel(), *std::max_element(levels.begin(), levels.end()));
        // No record: the view is cancelled and said so.
        QSignalSpy cancelled(&find, &FindField::ViewCancelled);
        // No record has visit 9. The view must then return false, send its signal once and show a
        // message, for which the answer is set on the next line.
        view.fields[17] = QStringLiteral("9");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!find.filterByView(&view));
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Select By View"));
    }

    void resetClearsAllButTheProgram()
    {
        Listing l;
        FindField find(nullptr, true, nullptr);
        find.setTable(&l.s.study, &l.table);
        QSignalSpy all(&find, &FindField::ShowAllRecord);
        find.progVal->setText(QStringLiteral("ecprog"));
        find.vstVal->setText(QStringLiteral("1"));
        find.vmCk->setChecked(true);
        // Answering 0 must leave everything alone, so the visit is read back before the same reset
        // is confirmed with 1.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        find.slotReset();
        QCOMPARE(all.size(), 0);
        QCOMPARE(find.vstVal->text(), QStringLiteral("1"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotReset();
        QCOMPARE(all.size(), 1);
        QCOMPARE(find.getVstList(), QStringLiteral("*"));
        QVERIFY(!find.vmCk->isChecked());
        QCOMPARE(find.progVal->text(), QStringLiteral("ecprog"));
    }

    void onlyTheExpressionTakesAPipe()
    {
        PipeFilter *filter = new PipeFilter(qApp);
        // Installed on the application, the filter sees the events of every widget. It is taken
        // off at the end of the test so that later tests type without it.
        qApp->installEventFilter(filter);
        FindField find(nullptr, true, nullptr);
        find.show();
        find.anyCk->setChecked(true);
        find.progBox->setChecked(true);
        for (QLineEdit *box : { find.listVal, find.findVal, find.qcVal, find.rsnVal, find.sidVal, find.pidVal,
                 find.vstVal, find.lvlVal, find.crtVal, find.mdfVal, find.progVal }) {
            // Only the pipe is dropped and typing goes on behind it, which turns 1|2 into 12. The
            // pipe is also what separates the pieces of the record lines fed above.
            QTest::keyClicks(box, QStringLiteral("1|2"));
            QCOMPARE(box->text(), QStringLiteral("12"));
        }
        QTest::keyClicks(find.expVal, QStringLiteral("1|2"));
        QCOMPARE(find.expVal->text(), QStringLiteral("1|2"));
        qApp->removeEventFilter(filter);
        delete filter;
    }
};
OST_TEST(FieldSearchTest)

// The query detail dialog of the task definition and the record selection.
class QcSpecFormTest : public QObject
{
    Q_OBJECT

private slots:
    void criteriaInAndOut()
    {
        QcSpecForm q;
        QCOMPARE(q.windowTitle(), QStringLiteral("Ostrella - Query Detail"));
        QCOMPARE(q.size(), QSize(510, 430));
        // The arguments are usage, type, status, problem codes, report date, query, note and
        // reply. Usage 12 ticks both usage boxes, and since both together exclude nothing the
        // usage reads back empty. Status 10 is read digit by digit and comes back sorted as 0,1.
        q.setCriteria(QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("1,3~5"),
            QStringLiteral("today"), QStringLiteral("  two   words "), QString(), QString());
        QVERIFY(q.uexCk->isChecked() && q.uinCk->isChecked());
        QCOMPARE(q.getQcUsage(), QString());
        QVERIFY(!q.tqaCk->isChecked() && q.trfCk->isChecked());
        QCOMPARE(q.getQcType(), QStringLiteral("2"));
        QVERIFY(q.speCk->isChecked() && q.snewCk->isChecked() && !q.snsCk->isChecked());
        QCOMPARE(q.getQcStatus(), QStringLiteral("0,1"));
        QCOMPARE(q.getQcQuery(), QStringLiteral("two words"));
        QSignalSpy changed(&q, &QcSpecForm::QcDetailChanged);
        q.slotDone();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QCOMPARE(q.getQcReport(), QStringLiteral("today"));
        // All seven statuses are no restriction, yet a criterion.
        q.setCriteria(QString(), QString(), QStringLiteral("0,1,2,3,4,5,6"), QString(), QString(), QString(), QString(),
            QString());
        // An empty status text alone therefore does not mean that nothing was asked for;
        // isSpecified() tells the two cases apart.
        QCOMPARE(q.getQcStatus(), QString());
        QVERIFY(q.isSpecified());
        q.slotClear();
        QVERIFY(!q.isSpecified());
    }

    void badEntriesKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("prob");
        QTest::addColumn<QString>("message");
        // A ~ range has to ascend. A plain list need not, which is why 5,3 passes below.
        QTest::newRow("end below start") << ""
                                         << "3~1"
                                         << "Problem Code: invalid list specified.";
        QTest::newRow("two commas") << ""
                                    << "1,,2"
                                    << "Problem Code: invalid list specified.";
        QTest::newRow("ends in a sign") << ""
                                        << "1~"
                                        << "Problem Code: invalid list specified.";
        QTest::newRow("codes pass") << ""
                                    << "5,3"
                                    << "";
        QTest::newRow("every code") << ""
                                    << "*"
                                    << "";
        QTest::newRow("short date") << "09/3/1"
                                    << ""
                                    << "Last Report: invalid date specified";
        // Both entries are wrong but only the date is reported: it is checked first and the check
        // stops there.
        QTest::newRow("date first") << "x9/03/01"
                                    << "3~1"
                                    << "Last Report: invalid date specified";
        QTest::newRow("a range") << "09/03/01~09/03/31"
                                 << ""
                                 << "";
    }

    void badEntriesKeepTheDialogOpen()
    {
        QFETCH(QString, report);
        QFETCH(QString, prob);
        QFETCH(QString, message);
        QcSpecForm q;
        q.setCriteria(QString(), QString(), QString(), prob, report, QString(), QString(), QString());
        QSignalSpy changed(&q, &QcSpecForm::QcDetailChanged);
        q.slotDone();
        QCOMPARE(q.msgLbl->text(), message);
        // The signal is what hands the criteria on, so a refused entry must send none.
        QCOMPARE(changed.size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty()) {
            // The message goes with the next edit.
            q.probVal->setText(QStringLiteral("1"));
            QCOMPARE(q.msgLbl->text(), QString());
        }
    }

    void noPipeInAnyText()
    {
        int beeps = 0;
        setBeepHandler([&beeps] { ++beeps; });
        QcSpecForm q;
        q.show();
        for (QLineEdit *box : { q.probVal, q.lastVal, q.queryVal, q.noteVal, q.replyVal }) {
            box->setFocus();
            // No application filter is installed in this test, so the dialog itself has to refuse
            // the pipe. Each of the five boxes gets one, which makes the five beeps counted below.
            QTest::keyClicks(box, QStringLiteral("a|b"));
            QCOMPARE(box->text(), QStringLiteral("ab"));
        }
        QCOMPARE(beeps, 5);
        // This class has no cleanup(), so the handler, which refers to the local counter, is
        // removed here before the counter goes out of scope.
        setBeepHandler(nullptr);
    }

    void aSavedQueryTaskFillsTheDialog()
    {
        QcSpecForm q;
        QSignalSpy changed(&q, &QcSpecForm::QcDetailChanged);
        TaskData data;
        // Only a task of kind q concerns this dialog. One of kind d and a null pointer are both
        // passed over without a signal.
        data.fields[12] = QStringLiteral("d");
        q.setTaskData(&data);
        q.setTaskData(nullptr);
        QCOMPARE(changed.size(), 0);
        data.fields[12] = QStringLiteral("q");
        data.fields[13] = QStringLiteral("0,6");
        data.fields[25] = QStringLiteral("2");
        data.fields[27] = QStringLiteral("21~23");
        data.fields[31] = QStringLiteral("ok");
        q.setTaskData(&data);
        // Five fields are filled from the task but reported as one change.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(q.getQcStatus(), QStringLiteral("0,6"));
        QCOMPARE(q.getQcUsage(), QStringLiteral("2"));
        QCOMPARE(q.getQcProb(), QStringLiteral("21~23"));
        QCOMPARE(q.getQcReply(), QStringLiteral("ok"));
    }

    void theProblemCodeLookupIsMadeOnce()
    {
        QcSpecForm q;
        // Called before any codes are set, to show that the lookup copes with having no list yet.
        q.slotQcProbLookup();
        // Three codes but two names: rows are made for complete pairs only, so two are expected.
        // The second list further down changes nothing because the picker already exists.
        q.setProbList({ 1, 2, 3 }, { "Missing", "Illegal" });
        LookForm *look = q.problemLookup();
        QVERIFY(look);
        QCOMPARE(look->windowTitle(), QStringLiteral("Ostrella - QC Problem Codes..."));
        QCOMPARE(look->lookList->rowCount(), 2);
        q.setProbList({ 9 }, { "Other" });
        QCOMPARE(q.problemLookup(), look);
        QCOMPARE(look->lookList->rowCount(), 2);
        q.slotQcProbSelected(QString());
        q.slotQcProbSelected(QStringLiteral("1,2"));
        QCOMPARE(q.probVal->text(), QStringLiteral("1,2"));
    }
};
OST_TEST(QcSpecFormTest)

// The field search over the demo study's enrolment listing from vxserver:
// Find moves the table's cursor, and the program criterion selects records.
class FieldSearchServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared after the server and so destroyed before it, while the server object still exists.
    listtest::Session monitor;
    listtest::FakeTask keys;

private slots:
    void initTestCase()
    {
        QString why;
        // A server that cannot be started skips the whole class, since QSKIP in initTestCase()
        // applies to all its tests. A demo study that fails to open on a running server is a
        // failure.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(listtest::openDemo(server, monitor));
    }
    void init() { ModalSeam::clear(); }

    void findMovesTheCursorAndStartsAgain()
    {
        listtest::Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &keys);
        auto *list = new ListData(1);
        map.addListData(list);
        QVERIFY(list->requestRecords());
        VXtableView table;
        table.resize(1000, 300);
        table.setDataSource(list);
        FindField find(nullptr, true, nullptr);
        find.setTable(monitor.study.get(), &table);
        find.show();
        // Only the pages of level 1.
        find.lvlVal->setText(QStringLiteral("1"));
        find.anyCk->setChecked(true);
        find.findVal->setText(QStringLiteral("hi"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [2001,0,1] at field: INITIALS"));
        // Column 6 holds the patient and column 7 the initials, so the cursor has to stand on the
        // cell that the message names.
        QCOMPARE(table.text(table.currentRow(), 6).toInt(), 2001);
        QCOMPARE(table.currentColumn(), 7);
        // A new text begins a new search from the top: the next hit is patient 1001 and not a
        // later cell of 2001. The 0 is first met in column 2.
        find.findVal->setText(QStringLiteral("0"));
        find.slotFind();
        const int first = table.currentRow();
        QCOMPARE(table.text(first, 6).toInt(), 1001);
        QCOMPARE(table.currentColumn(), 2);
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find Next"));
        int steps = 0;
        // The changed caption marks the end of the search. The limit of 100 keeps the test from
        // running forever should that never come.
        while (find.findBtn->text() == QLatin1String("&Find Next") && steps < 100) {
            find.slotFind();
            ++steps;
        }
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Finished searching. OK to search from the beginning?"));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        // Level 4 (patient 1002) is never visited.
        QVERIFY(steps > 2);
        // At the end the button reads OK, and pressing it begins again at the same first hit.
        find.slotFind();
        QCOMPARE(table.currentRow(), first);
        QCOMPARE(table.currentColumn(), 2);
    }

    void theProgramSelectsTheRecords()
    {
        listtest::Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &keys);
        auto *list = new ListData(1);
        map.addListData(list);
        QVERIFY(list->requestRecords());
        VXtableView table;
        table.setDataSource(list);
        EdcTask task(monitor.study.get());
        FindField find(nullptr, true, nullptr);
        find.setTable(monitor.study.get(), &table);
        find.setEdcTask(&task);
        find.show();
        find.progBox->setChecked(true);
        QVERIFY(find.filterCk->isChecked());
        find.progVal->setText(QStringLiteral("visit_review"));
        // A program name is enough to search with; no other criterion is filled in.
        QVERIFY(find.findBtn->isEnabled());
        QSignalSpy applied(&find, &FindField::ApplyFilter);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        find.slotFind();
        QCOMPARE(applied.size(), 1);
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("<b>1</b> records found.")));
        // Tests each row both ways, so a record marked by mistake fails as surely as one left out.
        for (int r = 0; r < table.rowCount(); ++r)
            QCOMPARE(table.getRecord(r)->inFilter, table.text(r, 6).toInt() == 1001);
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotNewTask();
        // The task set is chosen by the same program and so holds the one record that the filter
        // found.
        QCOMPARE(find.lastTaskKeys(), QStringList({ "1001|0|1" }));
        QVERIFY(task.listSpec.endsWith(QLatin1String("   data records:\n    plate=1\n    program=visit_review\n")));
        // A program the server does not know selects nothing.
        find.progVal->setText(QStringLiteral("no_such_check"));
        // With nothing selected the filter is not applied again: the count of signals stays at 1.
        find.slotFind();
        QCOMPARE(applied.size(), 1);
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No records match the search criteria."));
    }

    void aViewsPatientCriteriaSelectThePatients()
    {
        listtest::Prompts prompts;
        prompts.install();
        ListDataMap map(monitor.study.get(), &keys);
        auto *list = new ListData(1);
        map.addListData(list);
        QVERIFY(list->requestRecords());
        VXtableView table;
        table.setDataSource(list);
        EdcTask task(monitor.study.get());
        FindField find(nullptr, true, nullptr);
        find.setTable(monitor.study.get(), &table);
        find.setEdcTask(&task);
        ViewData view;
        view.fields[0] = QStringLiteral("Women");
        view.criteria = QStringLiteral("VX_CRITERIA=ANY|1||||9|2|2");
        QVERIFY(find.checkPidCriteria(&view));
        QVERIFY(find.usesCriteriaPids());
        // With a server to ask, the box shows how many patients the criteria select. The offline
        // test above gets a notice without a number.
        QCOMPARE(find.pidVal->text(), QStringLiteral("2 patients from criteria"));
        QVERIFY(!find.criteriaLbl->isHidden());
        QSignalSpy applied(&find, &FindField::ApplyFilter);
        QVERIFY(find.filterByView(&view));
        QCOMPARE(applied.size(), 1);
        // Column 9 counts from 0 and is field number 10, the one the other view test compares with
        // 2.
        for (int r = 0; r < table.rowCount(); ++r)
            QCOMPARE(table.getRecord(r)->inFilter, table.text(r, 9) == QLatin1String("2"));
        // Saved again, the view keeps its criteria and no typed patients.
        ViewData saved;
        find.updateViewData(&saved);
        QCOMPARE(saved.criteria, view.criteria);
        QCOMPARE(saved.fields.at(16), QString());
    }
};
// The last of three test classes registered here; a single moc include below covers them all, as
// moc writes one output for each source file.
OST_TEST(FieldSearchServerTest)

#include "tst_fieldsearch.moc"
