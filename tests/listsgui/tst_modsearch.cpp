/*
 * Drives the module table, its field chooser, its expressions and the module search dialog against
 * a few medication rows held in memory, without a server. Apart from the date and form tests, each
 * test builds its own MedTable, so rows, sort order and cursor start out alike. The tests act
 * through slots or mouse and key events, then read back cells, cursor, signals and the task set. A
 * modal dialog gets its answer queued in ModalSeam before the slot that opens it runs. That state
 * and the beep handler are shared by the whole process, so they are reset between uses.
 */
#include "ModFixture.h"
#include "OstTest.h"
#include "TableClicks.h"

#include "lists/ModExprEval.h"
#include "lists/gui/ModFieldForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXheaderView.h"
#include "model/ModRecord.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "views/core/ViewDataList.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using namespace modtest;
using namespace tabletest;

namespace {

// The demo's medication page of patient 1001 (two instances) and of 1002,
// listed in a module table; the first page counts as loaded, so moving
// between its two rows needs no server.
struct MedTable
{
    // Declared before the table so that it outlives it: the table is given pointers into this
    // study, and members are destroyed in reverse order.
    OfflineStudy s;
    ModTable table;
    ModData *data = nullptr;

    MedTable()
    {
        data = s.modData(ConMed);
        // Each line is one page and gives two rows, one per instance of name and dose: Aspirin
        // 100, Metformin 500, Ibuprofen 400 and an empty one. The expected lists in the tests
        // follow this order.
        QByteArray text = medLine(1001, 1, QStringLiteral("Aspirin|100|Metformin|500"))
            + medLine(1002, 1, QStringLiteral("Ibuprofen|400||"), 2);
        s.load(ConMed, { { MedPlate, text } });
        table.setStudy(&s.study);
        table.setDataSource(data);
        // Comes before the first cursor move, which would otherwise find the page of row 0 not
        // loaded.
        data->loadFieldData(0);
        table.slotAboutToChange(0, 0);
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < table.rowCount(); ++r)
            out.append(table.text(r, c));
        return out;
    }
};

} // namespace

// The module table, its field chooser and its expressions.
class ModTableTest : public QObject
{
    Q_OBJECT

private slots:
    void headersAndCells()
    {
        MedTable t;
        QCOMPARE(t.table.rowCount(), 4);
        QCOMPARE(t.table.columnHeader(6), QStringLiteral("VXPID"));
        // This preference puts the column number, counted from 1, in front of the name, so column
        // index 6 reads 7:VXPID.
        t.table.setPreference(0x40000);
        QCOMPARE(t.table.columnHeader(6), QStringLiteral("7:VXPID"));
        QCOMPARE(t.table.modModel()->flags(t.table.modModel()->index(0, 10)),
            Qt::ItemFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QCOMPARE(t.table.text(1, 10), QStringLiteral("Metformin"));
        QCOMPARE(t.table.currentRow(), 0);
        QSignalSpy field(&t.table, &ModTable::ModFieldSelected);
        // Row 1 is the second instance of the page in row 0, so the move stays within the loaded
        // page. The spy was made after the fixture's own cursor move and counts this one alone.
        t.table.slotAboutToChange(1, 11);
        QCOMPARE(t.table.currentRow(), 1);
        QCOMPARE(field.size(), 1);
    }

    // Header clicks sort as in the record table: the sort column turns
    // round, another column sorts in the order in force, Shift-click sorts
    // within equal values of the sort column; the cursor keeps its row.
    void headerClicksSortAsTheRecordTableDoes()
    {
        MedTable t;
        t.table.resize(1200, 400);
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QHeaderView *h = t.table.horizontalHeader();
        QCOMPARE(h->sortIndicatorSection(), 6);
        QCOMPARE(t.table.sortKey(), 6);

        // Within 1001 Aspirin already stands before Metformin; within 1002 the empty name moves
        // ahead of Ibuprofen. The patient id stays the main key, so indicator and sort key both
        // still say 6.
        clickHeader(t.table, 10, Qt::ShiftModifier);
        QCOMPARE(t.column(10), QStringList({ "Aspirin", "Metformin", "", "Ibuprofen" }));
        QCOMPARE(h->sortIndicatorSection(), 6);
        QCOMPARE(t.table.sortKey(), 6);

        // Made after the Shift-click, so the count of 1 below belongs to the plain click on column
        // 6.
        QSignalSpy told(&t.table, &ModTable::UpdateTaskMessage);
        clickHeader(t.table, 6);
        QCOMPARE(t.column(6), QStringList({ "1002", "1002", "1001", "1001" }));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        // The cursor is checked by content because its row number changes: the Aspirin row was row
        // 0 and now lies below the two rows of 1002.
        QCOMPARE(t.table.text(t.table.currentRow(), 10), QStringLiteral("Aspirin"));
        QCOMPARE(told.size(), 1);
        QVERIFY(told.at(0).at(0).value<MOD_record *>() == t.table.getModRecord(t.table.currentRow()));

        clickHeader(t.table, 10);
        QVERIFY(t.table.sortDescending());
        QCOMPARE(h->sortIndicatorSection(), 10);
        // The sort key is a field number, not a column index, so the expected value is looked up
        // in the module data. For column 6 the two happen to be equal.
        QCOMPARE(t.table.sortKey(), t.data->getFieldNumber(10));
        // An empty name sorts below any text: last in descending order, first in ascending order.
        QCOMPARE(t.column(10), QStringList({ "Metformin", "Ibuprofen", "Aspirin", "" }));
        clickHeader(t.table, 10);
        QVERIFY(!t.table.sortDescending());
        QCOMPARE(t.column(10), QStringList({ "", "Aspirin", "Ibuprofen", "Metformin" }));
    }

    // Keys and the mouse move the cursor as in the record table, without
    // wrapping; no cell opens an editor; double clicks ask to open the page.
    void keysAndMouseMoveAsInTheRecordTable()
    {
        MedTable t;
        t.table.resize(1200, 400);
        t.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        auto at = [&] { return qMakePair(t.table.currentRow(), t.table.currentColumn()); };
        QCOMPARE(at(), qMakePair(0, 0));
        key(t.table, Qt::Key_Left);
        QCOMPARE(at(), qMakePair(0, 0));
        key(t.table, Qt::Key_Right);
        QCOMPARE(at(), qMakePair(0, 1));
        key(t.table, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(at(), qMakePair(0, 0));
        key(t.table, Qt::Key_Down);
        QCOMPARE(at(), qMakePair(1, 0));
        // Two more rows lie below row 1, so it is the last argument of this key event, not the end
        // of the table, that keeps the cursor in place.
        key(t.table, Qt::Key_Down, Qt::NoModifier, true);
        QCOMPARE(at(), qMakePair(1, 0));
        key(t.table, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(at(), qMakePair(0, 0));
        // Up in the top row must not wrap to the bottom, and End must not jump to the last column
        // or row.
        key(t.table, Qt::Key_Up);
        key(t.table, Qt::Key_End);
        QCOMPARE(at(), qMakePair(0, 0));

        QSignalSpy records(&t.table, &ModTable::ModRecordSelected);
        QSignalSpy fields(&t.table, &ModTable::ModFieldSelected);
        clickCell(t.table, 1, 10);
        QCOMPARE(at(), qMakePair(1, 10));
        QCOMPARE(records.size(), 1);
        QCOMPARE(fields.size(), 1);

        // The row header selects whole rows through the module data.
        QHeaderView *rows = t.table.verticalHeader();
        QVERIFY(qobject_cast<VXheaderView *>(rows));
        const QPoint row0(rows->width() / 2, rows->sectionViewportPosition(0) + 5);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row0);
        QCOMPARE(t.table.currentRow(), 0);
        QSignalSpy rowOpen(&t.table, &ModTable::RowDoubleClicked);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row0);
        QCOMPARE(rowOpen.size(), 1);
        QCOMPARE(rowOpen.at(0).at(0).toInt(), 0);

        QSignalSpy cellOpen(&t.table, &ModTable::CellDoubleClicked);
        const QPoint cell = t.table.visualRect(t.table.model()->index(0, 10)).center();
        QTest::mouseDClick(t.table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QCOMPARE(cellOpen.size(), 1);
        // An open editor would be a child widget of the viewport, so an empty list shows that the
        // double click started no editing.
        QVERIFY(t.table.viewport()->findChildren<QWidget *>().isEmpty());

        // The current row is painted as in the record table, the others not.
        const QImage img = t.table.viewport()->grab().toImage();
        // Column 11 is not the cell that was double-clicked, so its colour shows that the
        // highlight covers more than that cell.
        QCOMPARE(cellPixel(img, t.table, 0, 11), QColor(206, 246, 246));
        QVERIFY(cellPixel(img, t.table, 1, 11) != QColor(206, 246, 246));
    }

    void theChooserWritesColumnNumbersAsAFieldList()
    {
        MedTable t;
        ModFieldForm chooser(nullptr, true);
        QVERIFY(chooser.populateViewFields(t.data, QStringLiteral("11,12,1")));
        QCOMPARE(chooser.fldTbl->rowCount(), 14);
        // The listed fields come first in the order given, so 11 is in row 0, and row 3 is the
        // first one that was not listed and is therefore unchecked.
        QCOMPARE(chooser.fldTbl->item(0, 1)->text(), QStringLiteral("11"));
        QCOMPARE(chooser.fldTbl->item(3, 0)->checkState(), Qt::Unchecked);
        chooser.slotOk();
        // Neighbouring numbers fold into a range but the order is kept: 11,12,1 comes back as
        // 11-12,1 and not as 1,11-12.
        QCOMPARE(chooser.getViewFields(), QStringLiteral("11-12,1"));
        // 15 is one past the module's 14 columns, so the list is refused.
        QVERIFY(!chooser.populateViewFields(t.data, QStringLiteral("15")));
        QCOMPARE(chooser.pltLbl->text(), QStringLiteral("Module: CONMED - Concomitant medication"));

        // In the listing, Apply hides the unchecked column.
        ModFieldForm listing(nullptr, false);
        listing.setModuleTable(&t.table);
        listing.populate();
        // Rows of the form count from 0 as the table's columns do: unchecking row 2 hides column
        // 2, both in the module data and in the view.
        listing.fldTbl->item(2, 0)->setCheckState(Qt::Unchecked);
        listing.slotOk();
        QVERIFY(t.data->isColumnHidden(2));
        QVERIFY(t.table.isColumnHidden(2));
    }

    // The matches column has one entry per table row, in the order Aspirin 100, Metformin 500,
    // Ibuprofen 400, empty. The checks column tells whether the expression is to pass the syntax
    // check.
    void expressionsMatchRows_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<QList<bool>>("matches");
        // A constant does not depend on the row: zero matches none of them, written as integer or
        // real, while the text below matches all four.
        QTest::newRow("integer 0") << "0" << true << QList<bool>({ false, false, false, false });
        QTest::newRow("real 0.0") << "0.0" << true << QList<bool>({ false, false, false, false });
        QTest::newRow("text") << "\"abc\"" << true << QList<bool>({ true, true, true, true });
        // The limit itself counts, so 400 and 500 match; 100 is too low, and the empty dose is no
        // match either.
        QTest::newRow("dose") << "$(MEDDOSE) >= 400" << true << QList<bool>({ false, true, true, false });
        QTest::newRow("name") << "$(MEDNAME) ~ \"in\"" << true << QList<bool>({ true, true, false, false });
        QTest::newRow("error") << "$(MEDDOSE) ==" << false << QList<bool>({ false, false, false, false });
        // Field names are case-sensitive. The field is MEDNAME, so the lower-case name already
        // fails the check instead of passing it and matching nothing.
        QTest::newRow("case") << "$(medname) == 1" << false << QList<bool>({ false, false, false, false });
    }

    void expressionsMatchRows()
    {
        QFETCH(QString, expression);
        QFETCH(bool, checks);
        QFETCH(QList<bool>, matches);
        MedTable t;
        ModExprEval eval;
        // The table has to be set before the check, because field names are looked up in it.
        eval.setTable(&t.table);
        QCOMPARE(eval.checkSyntax(expression), checks);
        QCOMPARE(eval.errorString.isEmpty(), checks);
        QList<bool> got;
        // Runs after a failed check too: a broken expression must match no row.
        for (int r = 0; r < t.table.rowCount(); ++r)
            got.append(eval.isMatch(r));
        QCOMPARE(got, matches);
        if (expression.startsWith(QLatin1String("$(medname")))
            QCOMPARE(eval.errorString, QStringLiteral("Field not found: '$(medname)'"));
    }
};
OST_TEST(ModTableTest)

// The module search dialog: its checks, Find, the task set and views.
class ModSearchTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows, so dialog texts left
    // by one are not taken for those of the next.
    void init() { ModalSeam::clear(); }

    // An empty messages column means that the criteria are accepted. The site limit is tried on
    // both sides: 21460 passes and 21461 is refused.
    void verificationReportsEveryProblemAtOnce_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("messages");
        QTest::newRow("site limit") << "21460"
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("site 21461") << "21461"
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "<br>- site is out of range; valid range is 0~21460";
        // Two wrong values give one message with both lines, page before level.
        QTest::newRow("page and level") << ""
                                        << ""
                                        << "502"
                                        << "8"
                                        << ""
                                        << "<br>- page is out of range; valid range is 1~501"
                                           "<br>- level is out of range; valid range is 0~7";
        QTest::newRow("page 0") << ""
                                << ""
                                << "0"
                                << ""
                                << ""
                                << "<br>- page is out of range; valid range is 1~501";
        QTest::newRow("site with patient") << "1"
                                           << "1001"
                                           << ""
                                           << ""
                                           << ""
                                           << "<br>- specify at most one of 'Site' or 'Patient ID'";
        // Site 21461 and page 502 are each out of range as well, yet the message names the field
        // list alone: an unreadable list is reported without the range errors.
        QTest::newRow("bad field list") << "21461"
                                        << ""
                                        << "502"
                                        << ""
                                        << "x"
                                        << "<br>- invalid field list specified";
    }

    void verificationReportsEveryProblemAtOnce()
    {
        QFETCH(QString, site);
        QFETCH(QString, patient);
        QFETCH(QString, page);
        QFETCH(QString, level);
        QFETCH(QString, fields);
        QFETCH(QString, messages);
        MedTable t;
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.sidVal->setText(site);
        find.pidVal->setText(patient);
        find.pltVal->setText(page);
        find.lvlVal->setText(level);
        find.listVal->setText(fields);
        // Queued before the call because verifySpec, when passed true, shows its message in a
        // modal dialog.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QCOMPARE(find.verifySpec(true), messages.isEmpty());
        if (messages.isEmpty()) {
            // The specification names the module although the user entered nothing but a site; it
            // follows from the table that was set.
            QVERIFY(find.getRecordSpec().contains(QLatin1String("    module=5\n")));
            return;
        }
        const QString text = QStringLiteral("Error found in the selection criteria: ") + messages;
        QCOMPARE(find.errorText, text);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(), text);
    }

    void findWalksDownAndUpAndStartsAgain()
    {
        MedTable t;
        int beeps = 0;
        // The handler counts through a reference to a local variable, so it is valid just while
        // this method runs and is taken off again at the end.
        setBeepHandler([&beeps] { ++beeps; });
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.show();
        find.anyCk->setChecked(true);
        // Without match case, IN is found in Aspirin and Metformin. The patient id keeps the
        // search to rows 0 and 1.
        find.findVal->setText(QStringLiteral("IN"));
        find.pidVal->setText(QStringLiteral("1001"));
        find.slotFind();
        // The cursor stood in row 0 already, so it is this message and not the row number that
        // proves the hit.
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Found record [1001,1,12] at field: MEDNAME"));
        QCOMPARE(t.table.currentRow(), 0);
        QCOMPARE(find.findBtn->text(), QStringLiteral("&Find Next"));
        find.slotFind();
        QCOMPARE(t.table.currentRow(), 1);
        // No row after row 1 fits both criteria. The search does not wrap silently: it beeps once
        // and turns the button into OK, and the next click starts over at row 0.
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("Finished searching. OK to search from the beginning?"));
        QCOMPARE(find.findBtn->text(), QStringLiteral("&OK"));
        QCOMPARE(beeps, 1);
        find.slotFind();
        QCOMPARE(t.table.currentRow(), 0);
        // Up starts at the last row.
        find.upChk->setChecked(true);
        find.findVal->setText(QStringLiteral("in"));
        find.slotFind();
        // Rows 2 and 3 belong to 1002 and fail the patient id, so the first hit from the bottom is
        // row 1.
        QCOMPARE(t.table.currentRow(), 1);
        // Match case: the upper-case value no longer matches.
        find.caseChk->setChecked(true);
        find.findVal->setText(QStringLiteral("IN"));
        find.slotFind();
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("No records match the search criteria."));
        // With no match at all there is nothing to step to, so the button is disabled rather than
        // renamed.
        QVERIFY(!find.findBtn->isEnabled());
        setBeepHandler(nullptr);
    }

    // Record criteria alone test rows: a hidden first column must not pass
    // over the first shown row's record.
    void recordCriteriaStartAtTheFirstRowPastAHiddenColumn()
    {
        MedTable t;
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.show();
        t.table.setColumnHidden(0, true);
        find.pidVal->setText(QStringLiteral("1001"));
        int row = -1;
        int col = -1;
        // Gives the place where the search starts. It has to be row 0, not row 1, although the
        // cell in column 0 cannot be visited.
        QVERIFY(find.currCell(&row, &col));
        QCOMPARE(row, 0);
        find.slotFind();
        QCOMPARE(t.table.currentRow(), 0);
    }

    // The edit menu acts on the criteria editor clicked, the program name of
    // a view definition too.
    void theEditMenuTakesTheProgramName()
    {
        MedTable t;
        ModFindField find(nullptr, false, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.progVal->setFocus();
        // Set before the slot is called, so that the timer fires in the menu's own event loop and
        // closes it; without it the test would wait for a user.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        find.slotCustomContextMenuRequested();
        // The menu is a child of the dialog and still exists after closing, so its target can be
        // read here.
        const QList<VXeditMenu *> menus = find.findChildren<VXeditMenu *>();
        QVERIFY(std::any_of(menus.begin(), menus.end(), [&](VXeditMenu *m) { return m->attached() == find.progVal; }));
    }

    // The creation and modification criteria read the stamps at the end of
    // each module row: 1001 was made on 26/11/03 and changed on 26/11/05,
    // 1002 made and changed on 26/11/04.
    void dateCriteriaMatchTheRowsStamps_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QStringList>("found");
        // Each id appears twice because a page has two instances, and the stamps of its line count
        // for both.
        const QStringList first { "1001", "1001" };
        const QStringList second { "1002", "1002" };
        // Stamps as bare server times, and as the server keeps them with the
        // saving login in front.
        for (const QString &login : { QString(), QStringLiteral("monitor ") }) {
            const QByteArray form = login.isEmpty() ? "bare: " : "login: ";
            QTest::newRow(QByteArray(form + "created on a day").constData()) << login << "26/11/03"
                                                                             << "" << first;
            // Both ends of a range are included: 1001 was made on the first day and 1002 on the
            // last.
            QTest::newRow(QByteArray(form + "created in a range").constData()) << login << "26/11/03~26/11/04"
                                                                               << "" << first + second;
            QTest::newRow(QByteArray(form + "modified on a day").constData()) << login << ""
                                                                              << "26/11/05" << first;
            // The range is written with a hyphen here and with a tilde above; both forms are
            // accepted.
            QTest::newRow(QByteArray(form + "modified in a range").constData())
                << login << ""
                << "26/11/04-26/11/05" << first + second;
            // Both criteria must hold. 1002 was made and changed on 26/11/04, while 1001 fits
            // neither.
            QTest::newRow(QByteArray(form + "created and modified").constData()) << login << "26/11/04"
                                                                                 << "26/11/04" << second;
            // Each day has a match by itself, 1001 by its creation and 1002 by its modification,
            // but no row has both.
            QTest::newRow(QByteArray(form + "no such day").constData()) << login << "26/11/03"
                                                                        << "26/11/04" << QStringList();
        }
    }
    void dateCriteriaMatchTheRowsStamps()
    {
        QFETCH(QString, login);
        QFETCH(QString, created);
        QFETCH(QString, modified);
        OfflineStudy s;
        ModTable table;
        ModData *data = s.modData(ConMed);
        const QByteArray who = login.toUtf8();
        // The last two fields of a line are the creation and the modification stamp, each with the
        // login, if there is one, directly in front, as in "monitor 26/11/03 09:00:00".
        const QByteArray text = "d|1|1|0000/0000000|254|12|1|1001|Aspirin|100|Metformin|500|1|" + who
            + "26/11/03 09:00:00|" + who + "26/11/05 10:00:00|\n"
            + "d|1|1|0000/0000000|254|12|1|1002|Ibuprofen|400|||1|" + who + "26/11/04 08:00:00|" + who
            + "26/11/04 08:30:00|\n";
        QCOMPARE(s.load(ConMed, { { MedPlate, text } }), 4);
        table.setStudy(&s.study);
        table.setDataSource(data);
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&s.study, &table);
        find.crtVal->setText(created);
        find.mdfVal->setText(modified);
        QVERIFY2(find.verifySpec(false), qPrintable(find.errorText));
        QStringList got;
        for (int row = 0; row < table.rowCount(); ++row)
            if (find.searchData(row))
                got.append(QString::number(table.getModRecord(row)->getPatientID()));
        // Compares with the found column of the current data row. The ids are gathered from the
        // top row down, so the order counts too.
        QTEST(got, "found");
    }

    void aTaskSetAndAnAddThatAddsNothing()
    {
        MedTable t;
        EdcTask task(&t.s.study);
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.setEdcTask(&task);
        find.show();
        find.viCk->setChecked(false);
        // Selects two rows of a single page. That is why the prompt speaks of 2 data records while
        // the set gets 1: a task record stands for a page, not for an instance.
        find.pidVal->setText(QStringLiteral("1001"));
        QSignalSpy created(&find, &ModFindField::TaskCreated);
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotNewTask();
        QCOMPARE(created.size(), 1);
        QCOMPARE(task.taskCount(), 1);
        QCOMPARE(find.mesgLbl->text(), QStringLiteral("New task set created with 1 records"));
        QVERIFY(ModalSeam::lastText().startsWith(QLatin1String("2 data records match the search criteria.")));
        // The same records again: nothing is added and nothing is said.
        find.mesgLbl->clear();
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        find.slotAddTask();
        // Still the 1 from the first set: an add that brings nothing new does not emit the signal,
        // and the label emptied beforehand stays empty.
        QCOMPARE(created.size(), 1);
        QCOMPARE(find.mesgLbl->text(), QString());
        QCOMPARE(task.taskCount(), 1);
    }

    // Level -1 is the test's own mark for a view that filters the table and makes no task set;
    // mode and ec are not looked at for it.
    void viewsApplyAsFilterOrTaskSet_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ec");
        // 211 and 210 give the same level and mode and differ in the ec flag alone.
        QTest::newRow("211") << "211" << 2 << 1 << true;
        QTest::newRow("210") << "210" << 2 << 1 << false;
        QTest::newRow("5") << "5" << 1 << 0 << false;
        QTest::newRow("0") << "0" << -1 << -1 << false;
    }

    void viewsApplyAsFilterOrTaskSet()
    {
        QFETCH(QString, code);
        QFETCH(int, level);
        QFETCH(int, mode);
        QFETCH(bool, ec);
        MedTable t;
        EdcTask task(&t.s.study);
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.setEdcTask(&task);
        ViewData view;
        view.fields[0] = QStringLiteral("Meds");
        view.setModID(ConMed);
        view.fields[12] = code;
        view.fields[14] = QStringLiteral("1");
        view.set_DV_spec(0);
        QSignalSpy filtered(&find, &ModFindField::ApplyFilter);
        QSignalSpy created(&find, &ModFindField::TaskCreated);
        QVERIFY(find.checkPidCriteria(&view));
        QVERIFY(find.filterByView(&view));
        QVERIFY(find.dfCk->isChecked());
        if (level < 0) {
            QCOMPARE(filtered.size(), 1);
            QCOMPARE(created.size(), 0);
            return;
        }
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), true);
        QCOMPARE(find.viewTaskLevel(), level);
        QCOMPARE(find.viewTaskMode(), mode);
        QCOMPARE(find.viewTaskEc(), ec);
        // The level and the ec flag taken from the code have to reach the task itself, not just
        // the dialog's own getters.
        QCOMPARE(task.signLevel, level);
        QCOMPARE(task.doEc, ec);
        QCOMPARE(task.taskCount(), 1);
    }

    void criteriaRoundTripThroughAView()
    {
        MedTable t;
        ModFindField find(nullptr, true, nullptr);
        find.setTable(&t.s.study, &t.table);
        find.fldCk->setChecked(true);
        find.findVal->setText(QStringLiteral("Aspirin"));
        find.qoCk->setChecked(true);
        find.dfCk->setChecked(true);
        // The outer blanks are dropped when the view is written and the inner ones kept, so field
        // 18 becomes "1 - 2".
        find.lvlVal->setText(QStringLiteral(" 1 - 2 "));
        ViewData view;
        view.setModID(ConMed);
        QVERIFY(find.isViewDataChanged(&view));
        QVERIFY(find.updateViewData(&view));
        // The search options are stored as a decimal number after the letter M: 65 is 0x41, the
        // value the second dialog reports at the end.
        QCOMPARE(view.fields.at(22), QStringLiteral("M65"));
        QCOMPARE(view.fields.at(18), QStringLiteral("1 - 2"));
        // The same criteria read again right after the update must not count as a change, in spite
        // of the blanks typed around the level.
        QVERIFY(!find.isViewDataChanged(&view));
        // Gets neither study nor table, so what it shows can come from the view alone.
        ModFindField other(nullptr, false, nullptr);
        QVERIFY(other.populateViewData(&view));
        QCOMPARE(other.findVal->text(), QStringLiteral("Aspirin"));
        QVERIFY(other.qoCk->isChecked());
        QVERIFY(other.dfCk->isChecked() && !other.diCk->isChecked());
        QCOMPARE(other.pltVal->text(), QString());
        QCOMPARE(other.getSearchAlg(), 0x41);
    }

    // Sets the form up on a bare QDialog, so the sizes, texts and check marks tested are those of
    // the form and not ones set later by the search dialog.
    void theFormIsTheFieldSearchForm()
    {
        QDialog dialog;
        Ui::FindField form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.objectName(), QStringLiteral("FindField"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search Fields"));
        QCOMPARE(dialog.size(), QSize(614, 642));
        QCOMPARE(dialog.minimumSize(), QSize(500, 560));
        QCOMPARE(dialog.maximumHeight(), 660);
        QVERIFY(form.downChk->isChecked() && !form.upChk->isChecked());
        QVERIFY(form.progBox->isCheckable() && form.progBox->isChecked());
        QCOMPARE(form.dpCk->text(), QStringLiteral("pending "));
        QCOMPARE(form.vstLbl->text(), QStringLiteral(" Assessment"));
        QCOMPARE(form.listBtn->focusPolicy(), Qt::NoFocus);
        // The tab chain runs from the field list to Done, past the lookups.
        auto next = [](QWidget *w) {
            // The focus chain also holds widgets that the Tab key skips, so the walk goes on until
            // one accepts Tab focus. The chain is a ring, so it ends at the latest on the starting
            // widget if that one accepts it.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        QCOMPARE(next(form.listVal), form.viCk);
        QCOMPARE(next(form.mdfVal), form.expVal);
        QCOMPARE(next(form.expVal), form.progVal);
        QCOMPARE(next(form.resetBtn), form.cancelBtn);
    }
};
OST_TEST(ModSearchTest)

#include "tst_modsearch.moc"
