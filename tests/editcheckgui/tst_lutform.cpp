/*
 * Checks the lookup table chooser in three layers: the grid on its own, the chooser on tables
 * parsed from text in memory, and the chooser fetching tables from a server process. The tables
 * belong to the study, so reloading it empties the grids that show them, and the setup of both
 * chooser tests uses that to start clean. Dialogs are driven in two ways: an answer is queued in
 * ModalSeam before the call that opens the dialog, or a zero timer acts on the open dialog from
 * inside its event loop. An answer still pending afterwards shows that the dialog never came up.
 */
#include "OstTest.h"

#include "../net/NetTestHelpers.h"

#include "editcheck/LutModel.h"
#include "editcheck/gui/LutForm.h"
#include "editcheck/gui/LutTable.h"
#include "model/LutMap.h"
#include "model/Study.h"
#include "net/DBEvent.h"
#include "util/LutSetting.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "widgets/ModalSeam.h"

#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {
// Parses the text as a table file and hands the table to the study's map. The returned pointer is
// only good until the next reloadLut(), which deletes the table. The text is taken by value
// because QTextStream needs a byte array it may write to.
LutData *addTable(Study &study, const QString &name, QByteArray text)
{
    auto *t = new LutData(name);
    QTextStream in(&text);
    t->load(in);
    study.lutMap.addLutData(t);
    return t;
}

// The "#N:" line names the columns and is not counted as a row, so rowsOf(3) gives a table of
// three rows with the keys K0, K1 and K2.
QByteArray rowsOf(int n)
{
    QByteArray text = "#N:Code|Name\n";
    for (int i = 0; i < n; ++i)
        text += "K" + QByteArray::number(i) + "|name " + QByteArray::number(i) + "\n";
    return text;
}

// Marks a column of the field table as searched, as a click on its box does.
void mark(LutForm &form, int column, bool on)
{
    // The field table is turned on its side: each column of the lookup table is a row there, with
    // its check box in cell 0. That is why the column number is passed as the row.
    form.selTbl->item(column, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
} // namespace

// The grid of one lookup table.
class LutTableTest : public QObject
{
    Q_OBJECT
private slots:
    void withoutADataSource()
    {
        Study study;
        LutTable grid;
        // Shared by the states before a table is set and after it is deleted. A failing QCOMPARE
        // leaves only this lambda, so the test function itself runs on, although the failure is
        // recorded.
        const auto empty = [&] {
            QCOMPARE(grid.rowCount(), 0);
            QCOMPARE(grid.columnCount(), 0);
            QCOMPARE(grid.text(0, 0), QString());
            QCOMPARE(grid.getHeader(0), QString());
            QVERIFY(!grid.lutModel()->headerData(0, Qt::Horizontal).isValid());
            QCOMPARE(grid.currentRow(), 0);
            QCOMPARE(grid.currentColumn(), 0);
        };
        empty();
        // The study deletes its tables on a reload: the grid behaves as without one.
        grid.setDataSource(addTable(study, "labs", "#N:Code|Name\nGLU|Glucose\nNA|Sodium\n"));
        // Moves off cell (0, 0), so that the zeros expected after the reload can't be left over
        // from the start.
        grid.setCurrentCell(1, 1);
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.lutModel()->headerData(1, Qt::Vertical).toInt(), 2); // rows count from 1
        // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
        QCOMPARE(grid.lutModel()->data(grid.lutModel()->index(0, 1), Qt::TextAlignmentRole).toInt(), 129);
        study.reloadLut();
        QVERIFY(!grid.dataSource());
        empty();
    }

    void currentRowAndSizes()
    {
        Study study;
        LutTable grid;
        // The spy is attached before the first table is set, so the signals sent by setDataSource
        // itself are counted.
        QSignalSpy rows(&grid, &LutTable::CurrentRowChanged);
        grid.setDataSource(addTable(study, "none", "#N:Code|Name\n"));
        // A table with column names but no rows has no row to make current: no signal goes out and
        // nothing is selected.
        QCOMPARE(rows.count(), 0);
        QVERIFY(!grid.selectionModel()->hasSelection());
        // 1999 generated rows and one more make exactly 2000, the largest size here whose row
        // heights are still set. The longest key is in the last row, so a width taken from the
        // first rows alone would be too small.
        LutData *big = addTable(study, "big", rowsOf(1999) + "LONGESTKEY12|x\n"); // 2000 rows
        grid.setDataSource(big);
        QVERIFY(rows.count() > 0);
        QVERIFY(grid.selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(grid.rowHeight(5), 22);
        grid.resizeColumnsToContents();
        // The key has 12 characters, at 6 pixels each plus 20: 92 pixels.
        QCOMPARE(grid.columnWidth(0), 12 * 6 + 20); // from the longest key
        // Above 2000 rows the heights are left as they are.
        LutTable large;
        // 31 differs from the height of 22 seen above, so it shows whether the grid changed the
        // rows.
        large.verticalHeader()->setDefaultSectionSize(31);
        large.setDataSource(addTable(study, "large", rowsOf(2001)));
        QCOMPARE(large.rowHeight(5), 31);
        // One column: the key column is not sized.
        LutTable single;
        // Without a "#N:" line both lines are data, and without a bar each holds a single cell.
        single.setDataSource(addTable(study, "single", "alpha\nbeta\n"));
        const int before = single.columnWidth(0);
        single.resizeColumnToContents(0);
        QCOMPARE(single.columnWidth(0), before);
    }
};
OST_TEST(LutTableTest)

// The chooser on tables the study already holds.
class LutFormTest : public QObject
{
    Q_OBJECT
    Study study;

private slots:
    void init()
    {
        // The study is a member and outlives each test function, so the tables added by the one
        // before are dropped first. Unused dialog answers go as well, or a later pick could take
        // them.
        study.reloadLut();
        ModalSeam::clear();
        // The row order matters to the searches: "ab" is found first inside "zab" in row 1, while
        // "abc" is found only in row 2. The row reached therefore tells which text was searched
        // for.
        addTable(study, "codes", "#N:Code|Text\nx1|first\nzab|second\nabc|third\n");
    }

    void searchTextsByLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<int>("row");
        // A positive length cuts the text before it is quoted: "abc" with length 2 becomes 'ab',
        // which stops at "zab" in row 1. Length -1 quotes the whole text, and 0 leaves it uncut
        // and unquoted.
        QTest::newRow("first two") << 2 << "'ab'" << 1;
        QTest::newRow("whole text") << -1 << "'abc'" << 2;
        QTest::newRow("as typed") << 0 << "abc" << 2;
    }
    void searchTextsByLength()
    {
        QFETCH(int, length);
        LutForm form;
        form.setStudy(&study);
        // Has to be queued before searchValue, which returns only when its dialog has been
        // answered. 1 accepts the pick and 0 cancels it.
        ModalSeam::setNextAnswer("LutForm", 1);
        const QString picked = form.searchValue("codes", "abc", length);
        QCOMPARE(picked, form.grid()->text(form.grid()->currentRow(), 1)); // column 1 of the chosen row
        QTEST(form.findVal->text(), "terms");
        QTEST(form.grid()->currentRow(), "row");
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - VXlookup: codes"));
        // The button keeps the full text the caller passed, even when only its first two
        // characters were searched for. A click puts that text back in the search field.
        QCOMPARE(form.refreshBtn->toolTip(), QStringLiteral("abc"));
        form.findVal->clear();
        form.refreshBtn->click();
        QCOMPARE(form.findVal->text(), QStringLiteral("abc"));
    }

    void picksAndLookups()
    {
        LutForm form;
        form.setStudy(&study);
        // An empty text and length -1: the first row, nothing in the search field.
        ModalSeam::setNextAnswer("LutForm", 1);
        QCOMPARE(form.searchValue("codes", QString(), -1), QStringLiteral("first"));
        QCOMPARE(form.findVal->text(), QString());
        // A cancelled pick returns an empty string, although the first row was current just as in
        // the accepted pick above.
        ModalSeam::setNextAnswer("LutForm", 0);
        QCOMPARE(form.searchValue("codes", QString(), -1), QString());
        // Return columns 4 and 3 give the chosen row's cells 3 and 2.
        addTable(study, "drugs", "#N:Code|Name|Class|Route\n#F:1-2|4,3\nN02|Paracetamol|Analgesic|Oral\n");
        ModalSeam::setNextAnswer("LutForm", 1);
        // The values are joined with a bar in the order the "#F:" line lists them, not in table
        // order: column 4 gives "Oral" and column 3 "Analgesic". getExactValue builds its result
        // in the same way without a dialog.
        QCOMPARE(form.searchValue("drugs", QString(), -1), QStringLiteral("Oral|Analgesic"));
        QCOMPARE(form.getExactValue("drugs", "N02", "d"), QStringLiteral("Oral|Analgesic"));
        // Keys and values match with their letter case: another case of a
        // key is no key and gives the default.
        QCOMPARE(form.getExactValue("drugs", "n02", "d"), QStringLiteral("d"));
        QCOMPARE(form.getExactValue("codes", "zab", "d"), QStringLiteral("second"));
        QCOMPARE(form.getExactValue("codes", "ZAB", "d"), QStringLiteral("d"));
        QCOMPARE(form.getExactValue("codes", "zz", "d"), QStringLiteral("d"));
        QCOMPARE(form.getExactValue("codes", "", "d"), QStringLiteral("d"));
        // The lookup in reverse, from the value to the key of its row: "third" stands beside
        // "abc". Without a match the result is empty, as there is no default to pass.
        QCOMPARE(form.searchKey("codes", "third"), QStringLiteral("abc"));
        QCOMPARE(form.searchKey("codes", "Third"), QString());
        addTable(study, "one", "alpha\nbeta\n");
        // "beta" is in the table, but a single column holds no value beside the key, so the
        // reverse lookup finds nothing.
        QCOMPARE(form.searchKey("one", "beta"), QString());
        // A single column is searched without the field table.
        QCOMPARE(form.load("one"), 2);
        QVERIFY(form.selTbl->isHidden());
        QVERIFY(form.allBtn->isHidden());
        QCOMPARE(form.searchColumns(), QList<int> { 0 });
        ModalSeam::setNextAnswer("LutForm", 1);
        QCOMPARE(form.searchValue("one", QString(), -1), QStringLiteral("alpha"));
        // A table the study lacks: nothing shown, nothing known.
        QCOMPARE(form.searchValue("nosuch", "x", 1), QString());
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(!form.isLutExists("nosuch"));
        QVERIFY(form.isLutExists("codes"));
        // load returns the number of rows, and 0 also stands for a table that could not be had.
        QCOMPARE(form.load("nosuch"), 0);
        QVERIFY(form.grid()->horizontalHeader()->isHidden());
        QCOMPARE(form.selTbl->rowCount(), 0);
    }

    void matchModes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("found");
        QTest::newRow("all terms") << "red wine" << 0 << "Red house wine" << true;
        QTest::newRow("all terms, one missing") << "red beer" << 0 << "Red house wine" << false;
        // A quoted phrase has to appear as one piece, and here "house" stands between the two
        // words. The same words without quotes match in the first case.
        QTest::newRow("quoted phrase") << "'red wine'" << 0 << "Red house wine" << false;
        QTest::newRow("any term") << "red beer" << 1 << "Red house wine" << true;
        QTest::newRow("only: two terms") << "red wine" << 2 << "Red house wine" << false;
        // The "only" mode compares the search text with the whole cell and ignores letter case, so
        // "WINE" equals "wine" but not "wine list".
        QTest::newRow("only: whole cell") << "WINE" << 2 << "wine" << true;
        QTest::newRow("only: part of cell") << "WINE" << 2 << "wine list" << false;
    }
    void matchModes()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, cell);
        // The cell under test is in row 1, below a row that matches none of the searches. Starting
        // from row 0, the current row becomes 1 only if the cell matched.
        addTable(study, "drinks", "#N:Code|Drink\nK0|none\nK1|" + cell.toUtf8() + "\n");
        LutForm form;
        form.setStudy(&study);
        QCOMPARE(form.load("drinks"), 2);
        mark(form, 1, true);
        // The key column is searched without being marked, so marking column 1 gives both.
        QCOMPARE(form.searchColumns(), (QList<int> { 0, 1 }));
        (mode == 0 ? form.findAllCB : mode == 1 ? form.findAnyCB : form.onlyCk)->setChecked(true);
        form.grid()->setCurrentCell(0, 0);
        form.doSearch(text, 0, 0, false);
        QFETCH(bool, found);
        QCOMPARE(form.grid()->currentRow() == 1, found);
    }

    void findAndWrap()
    {
        addTable(study, "fruit", "#N:Code|Name\napple|1\nbanana|2\ncherry|3\ndate|4\n");
        LutForm form;
        form.setStudy(&study);
        form.load("fruit");
        form.findVal->setText(QStringLiteral("apple"));
        QVERIFY(form.findBtn->isEnabled());
        // From the last row "Find" starts at the top at once.
        form.grid()->setCurrentCell(3, 0);
        // No question is expected here. The answer is queued so that it can be seen unused
        // afterwards.
        ModalSeam::setNextAnswer("AskForm", 0);
        form.slotFind();
        QCOMPARE(form.grid()->currentRow(), 0);
        QCOMPARE(ModalSeam::pending(), 1); // not asked
        ModalSeam::clear();
        // A match only in the current row: asked to wrap, and found again.
        form.grid()->setCurrentCell(1, 0);
        form.findVal->setText(QStringLiteral("banana"));
        // Find starts below the current row: rows 2 and 3 hold no "banana", so it asks. The answer
        // 1 lets it go on from the top, where it comes back to row 1.
        ModalSeam::setNextAnswer("AskForm", 1);
        form.slotFind();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Searching reached the end of the lookup table.")));
        QCOMPARE(form.grid()->currentRow(), 1);
        // Backwards from the first row asks to go on from the end.
        form.grid()->setCurrentCell(0, 0);
        form.findVal->setText(QStringLiteral("date"));
        form.slotFindNext();
        QCOMPARE(form.grid()->currentRow(), 3); // starts at the last row, no question
        // The answer outlasts the first call, which finds "cherry" in row 2 on the way up from row
        // 3 and asks nothing. The second call finds no match in rows 1 and 0, asks, and is told
        // no, so row 2 stays current.
        ModalSeam::setNextAnswer("AskForm", 0);
        form.findVal->setText(QStringLiteral("cherry"));
        form.slotFindNext();
        QCOMPARE(form.grid()->currentRow(), 2);
        form.slotFindNext();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Search reached the beginning of the lookup table.")));
        QCOMPARE(form.grid()->currentRow(), 2);
        // Nothing anywhere.
        form.grid()->setCurrentCell(3, 0);
        form.findVal->setText(QStringLiteral("kiwi"));
        // Only the message needs an answer: from the last row the search begins at the top at
        // once, so there is no question about wrapping before it gives up.
        ModalSeam::setNextAnswer("MesgForm", 1);
        form.slotFind();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Search pattern not found."));
        // Blanks are no search.
        form.findVal->setText(QStringLiteral("   "));
        QVERIFY(!form.findBtn->isEnabled());
        QVERIFY(!form.nextBtn->isEnabled());
    }

    void filterNarrowsAndResets()
    {
        addTable(study, "menu", "#N:Code|Dish\nA|Red house wine\nB|Red beer\nC|White wine\nD|Red wine sauce\n");
        LutForm form;
        form.setStudy(&study);
        form.load("menu");
        mark(form, 1, true);
        form.findAllCB->setChecked(true);
        form.findVal->setText(QStringLiteral("red"));
        form.slotDoFilter();
        QCOMPARE(form.filterLbl->text(), QStringLiteral("3 match"));
        // The second filter works on the rows the first one left. "red" keeps A, B and D, and
        // "wine" then keeps A and D. A filter on the full table would also have matched C and
        // counted 3.
        form.findVal->setText(QStringLiteral("wine"));
        form.slotDoFilter();
        QCOMPARE(form.filterLbl->text(), QStringLiteral("2 match"));
        QCOMPARE(form.grid()->rowCount(), 2);
        // Rows are numbered within the filtered view: row 1 is now D, which is row 3 of the table.
        QCOMPARE(form.grid()->text(1, 1), QStringLiteral("Red wine sauce"));
        QVERIFY(form.okBtn->isEnabled());
        // The field table shows the current row; marks last once saved.
        form.grid()->selectRow(1);
        QCOMPARE(form.selTbl->item(1, 2)->text(), QStringLiteral("Red wine sauce"));
        QCOMPARE(form.selTbl->item(1, 0)->checkState(), Qt::Checked);
        form.slotResetFilter();
        QCOMPARE(form.grid()->rowCount(), 4);
        QCOMPARE(form.grid()->currentRow(), 0);
        QCOMPARE(form.filterLbl->text(), QString());
        // A filter that leaves nothing turns OK off, and it stays off in the
        // next pick, although the pick removed the filter, until a filter
        // with rows or Reset turns it on.
        bool okOff = false;
        // searchValue blocks in the dialog's event loop, so the timer has to be set before the
        // call and fires once that loop runs. The lambda must end with a click that closes the
        // dialog, or the call would not return. Results go into flags, because a failing check in
        // here would leave before that click.
        QTimer::singleShot(0, [&] {
            form.findVal->setText(QStringLiteral("tea"));
            form.filterBtn->click();
            okOff = form.filterLbl->text() == QStringLiteral("0 match") && !form.okBtn->isEnabled();
            form.cancelBtn->click();
        });
        QCOMPARE(form.searchValue("menu", QString(), -1), QString());
        QVERIFY(okOff);
        bool stillOff = false;
        bool onAfterReset = false;
        QTimer::singleShot(0, [&] {
            // Four rows show that the old filter is gone, while the OK button still carries its
            // state from the pick before.
            stillOff = form.grid()->rowCount() == 4 && !form.okBtn->isEnabled();
            form.resetBtn->click();
            onAfterReset = form.okBtn->isEnabled();
            form.cancelBtn->click();
        });
        form.searchValue("menu", QString(), -1);
        QVERIFY(stillOff);
        QVERIFY(onAfterReset);
        QVERIFY(form.okBtn->isEnabled());
        QCOMPARE(form.grid()->rowCount(), 4); // the pick removed the filter
        // An empty search field removes the filter.
        form.findVal->setText(QStringLiteral("beer"));
        form.slotDoFilter();
        QCOMPARE(form.grid()->rowCount(), 1);
        form.findVal->clear();
        form.slotDoFilter();
        QCOMPARE(form.grid()->rowCount(), 4);
        QCOMPARE(form.filterLbl->text(), QString());
    }

    void marksBeyondThirtyTwoColumnsAreNotKept()
    {
        // Builds one row of 40 columns, C0 to C39, so that there are columns on both sides of the
        // limit of 32.
        QByteArray header = "#N:C0", row = "k";
        for (int i = 1; i < 40; ++i) {
            header += "|C" + QByteArray::number(i);
            row += "|v" + QByteArray::number(i);
        }
        addTable(study, "wide", header + "\n" + row + "\n");
        LutForm form;
        form.setStudy(&study);
        form.load("wide");
        QVERIFY(!form.allBtn->isHidden());
        // Nothing saved yet: only the key column, whatever the table's defaults.
        QCOMPARE(form.searchColumns(), QList<int> { 0 });
        mark(form, 5, true);
        mark(form, 33, true);
        form.slotSaveSelTableState();
        // Sets the marks again from the saved state. Column 5 comes back, but column 33 was not
        // saved and loses its mark.
        form.slotUpdateSelTable();
        QCOMPARE(form.searchColumns(), (QList<int> { 0, 5 }));
        // Fixes the width so that the share can be worked out: 800 / 40 is 20 pixels for each
        // column, raised to the header's minimum section size where that is larger.
        form.grid()->resize(800, 200);
        form.slotShowAllFields();
        // The share of the width is below the key column's width: every column gets it.
        QCOMPARE(form.grid()->columnWidth(0), qMax(800 / 40, form.grid()->horizontalHeader()->minimumSectionSize()));
        QCOMPARE(form.grid()->columnWidth(5), form.grid()->columnWidth(0));
    }

    // A request that failed on its way: an empty table stands in until the
    // study reloads its tables, and the user is told.
    void transportFailure()
    {
        LutForm form;
        form.setStudy(&study);
        QCOMPARE(form.load("QCNOTE"), 0); // not connected: nothing asked
        QSignalSpy processed(&form, &LutForm::RequestProcessed);
        DBEvent failed(&form, QStringLiteral("/DEdid?cmd=getlut&name=QCNOTE&key=&compress"));
        // With no content type and a status of 601 the event stands for a request that brought
        // back no reply from a server.
        failed.contentType.clear();
        failed.status = 601;
        ModalSeam::setNextAnswer("MesgForm", 1);
        // sendEvent delivers the event before it returns, so the signal and the message can be
        // checked right after it. The answer to the message must already be queued.
        QVERIFY(QCoreApplication::sendEvent(&form, &failed));
        QCOMPARE(processed.count(), 1);
        QCOMPARE(processed.first().first().toInt(), 601);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - VXlookup"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral(
                "Unable to load lookup table 'QCNOTE':<br>Pre-defined values in this table will not be available."));
        QVERIFY(study.lutMap.getLutData("QCNOTE"));
        // A 404 without content type is no error.
        DBEvent missing(&form, QString());
        missing.contentType.clear();
        missing.status = 404;
        QVERIFY(QCoreApplication::sendEvent(&form, &missing));
        // The signal goes out for the 404 too, so whoever waits for the request learns that it has
        // ended.
        QCOMPARE(processed.count(), 2);
        QCOMPARE(ModalSeam::pending(), 0);
        // An unreadable body is a failure; an empty table is none.
        DBEvent garbled(&form, QString());
        garbled.contentType = QStringLiteral("vessaro/getlut");
        garbled.body.buffer() = "not compressed at all";
        // The event carries no request text, so the name in the message comes from this load.
        // Without it the message would not speak of 'QC'.
        form.load("QC");
        ModalSeam::setNextAnswer("MesgForm", 1);
        QVERIFY(QCoreApplication::sendEvent(&form, &garbled));
        QCOMPARE(processed.last().first().toInt(), 500);
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Unable to load lookup table 'QC':")));
        // Unlike the failed request above, an unreadable body leaves no empty table behind in the
        // study.
        QVERIFY(!study.lutMap.getLutData("QC"));
        DBEvent empty(&form, QString());
        empty.contentType = QStringLiteral("vessaro/getlut");
        // Compressing nothing still gives a body that unpacks without an error, which sets an
        // empty table apart from a garbled one.
        empty.body.buffer() = qCompress(QByteArray());
        ModalSeam::setNextAnswer("MesgForm", 1);
        QVERIFY(QCoreApplication::sendEvent(&form, &empty));
        QCOMPARE(processed.last().first().toInt(), 200);
        // The queued answer is still there, so no message was shown.
        QCOMPARE(ModalSeam::pending(), 1);
        QVERIFY(study.lutMap.getLutData("QC"));
    }

    void matchModeIsKeptOnlyWhenAccepted()
    {
        QTemporaryDir dir;
        VXsqlite db(dir.filePath("Ostrella.db"));
        QVERIFY(db.openDB());
        QVERIFY(PreferenceDb::createMissingTables(&db));
        DB connection;
        connection.userName = QStringLiteral("monitor%");
        Study withUser(&connection);
        addTable(withUser, "codes", "#N:Code|Text\nx1|first\nzab|second\n");
        LutForm form;
        form.setStudy(&withUser);
        form.setSqlDB(&db);
        // Reads the setting afresh from the database for the same user name, so it tells what was
        // saved and not what the form has checked. The values seen below are 0 for all terms, 1
        // for any term and 2 for only.
        const auto stored = [&] {
            LutSetting s(QStringLiteral("monitor%"));
            s.setSqlDB(&db);
            s.read();
            return s.matchAny;
        };
        bool shownAll = false;
        QTimer::singleShot(0, [&] {
            shownAll = form.findAllCB->isChecked(); // nothing stored: ALL
            form.onlyCk->setChecked(true);
            form.cancelBtn->click();
        });
        QCOMPARE(form.searchValue("codes", QString(), -1), QString());
        QVERIFY(shownAll);
        QCOMPARE(stored(), 0);
        // A double click on a row saves the changed mode and picks the row.
        QTimer::singleShot(0, [&] {
            // All terms is checked again, so the mode chosen before the cancel was forgotten by
            // the form as well as left unsaved.
            shownAll = form.findAllCB->isChecked();
            form.onlyCk->setChecked(true);
            form.grid()->setCurrentCell(1, 0);
            // visualRect is in viewport coordinates, and an item view takes its mouse events
            // through the viewport, so the double click is sent there. The key press further down
            // goes to the grid itself.
            const QPoint at = form.grid()->visualRect(form.grid()->lutModel()->index(1, 1)).center();
            QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
        QCOMPARE(form.searchValue("codes", QString(), -1), QStringLiteral("second"));
        QVERIFY(shownAll);
        QCOMPARE(stored(), 2);
        // Space in the grid accepts as well.
        QTimer::singleShot(0, [&] {
            // The flag now stands for the "only" mode, which the double click saved and this pick
            // has to show at the start.
            shownAll = form.onlyCk->isChecked();
            form.findAnyCB->setChecked(true);
            QTest::keyClick(form.grid(), Qt::Key_Space);
        });
        QCOMPARE(form.searchValue("codes", QString(), -1), QStringLiteral("first"));
        QVERIFY(shownAll);
        QCOMPARE(stored(), 1);
    }
};
OST_TEST(LutFormTest)

// The chooser fetching the demo study's tables from the stand-in server.
class LutFetchTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DB db;
    Collector c;
    // Created only after signing in, from the connected db. As the last member it is destroyed
    // first, while the connection it points to still exists.
    std::unique_ptr<Study> study;

    // Counts the requests in the server's log since it was last cleared. init() clears it, so the
    // numbers are per test function.
    int fetches() { return int(QString::fromUtf8(server.requestLog()).count(QStringLiteral("cmd=getlut"))); }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase skips the whole class, so its tests do not fail where the server
        // can't be started.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(nettest::trustServer());
        QVERIFY(nettest::signIn(db, c, server, nettest::monitor, nettest::monitorPassword));
        study = std::make_unique<Study>(&db);
    }
    void init()
    {
        // All tests here share one study, and a table cached by one would hide the fetch another
        // expects. Faults set on the server are cleared for the same reason.
        study->reloadLut();
        QVERIFY(server.clearLog());
        QVERIFY(server.clearFaults());
        ModalSeam::clear();
    }

    void aTableIsFetchedOncePerStudy()
    {
        LutForm a, b;
        a.setStudy(study.get());
        b.setStudy(study.get());
        QSignalSpy busy(&a, &LutForm::RunLongJob);
        QCOMPARE(a.load("REASON"), 5);
        QCOMPARE(fetches(), 1);
        QVERIFY(
            QString::fromUtf8(server.requestLog()).contains(QStringLiteral("cmd=getlut&name=REASON&key=&compress")));
        // The signal brackets the fetch: true when it begins and false when it is over. Signals in
        // between are allowed, so only the first and the last are checked.
        QVERIFY(busy.count() >= 2);
        QCOMPARE(busy.first().first().toBool(), true);
        QCOMPARE(busy.last().first().toBool(), false);
        LutTable *grid = a.grid();
        // The second chooser finds the table that the first one put into the study, so the count
        // of fetches is still 1 below.
        QCOMPARE(
            b.getExactValue("REASON", "SRC", QString()), QStringLiteral("Value confirmed against the source document"));
        QCOMPARE(a.load("REASON"), 5);
        QCOMPARE(fetches(), 1);
        QCOMPARE(a.grid(), grid);
        // After a reload the next use fetches again and the old grid shows it.
        study->reloadLut();
        // The reload empties the grid at once. It fills again only when one of the choosers next
        // needs the table.
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(a.getExactValue("REASON", "LAB", QString()), QStringLiteral("Corrected from the laboratory report"));
        QCOMPARE(fetches(), 2);
        QCOMPARE(a.grid(), grid);
        QCOMPARE(grid->rowCount(), 5);
        // Fetched again by the other chooser, the table reaches this one's grid too.
        study->reloadLut();
        // This is the third fetch. The pick in the first chooser then adds none and shows the new
        // rows, since both choosers read the study's table.
        QCOMPARE(b.load("REASON"), 5);
        ModalSeam::setNextAnswer("LutForm", 1);
        QCOMPARE(a.searchValue("REASON", QString(), -1), QStringLiteral("Transcription error corrected"));
        QCOMPARE(fetches(), 3);
    }

    void aMissingTableIsNotCachedOrReported()
    {
        LutForm form;
        form.setStudy(study.get());
        ModalSeam::setNextAnswer("MesgForm", 1);
        QCOMPARE(form.getExactValue("nosuch", "x", "def"), QStringLiteral("def"));
        QCOMPARE(form.searchValue("nosuch", "x", 1), QString());
        QCOMPARE(ModalSeam::pending(), 1); // no message, no dialog
        QVERIFY(!study->lutMap.getLutData("nosuch"));
        QVERIFY(!form.isLutExists("nosuch"));
        // The lookup and the pick made one request each. isLutExists made none: it answers from
        // what is already known.
        QCOMPARE(fetches(), 2); // asked each time
    }

    void failuresAreShown()
    {
        LutForm form;
        form.setStudy(study.get());
        // A server error: its message, nothing cached.
        QVERIFY(server.faultStatus("getlut", 500, "Table store offline"));
        ModalSeam::setNextAnswer("MesgForm", 1);
        QCOMPARE(form.load("QC"), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - VXlookup"));
        // The server's own text is shown here, not the general sentence used when a request fails
        // on its way.
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Table store offline"));
        QVERIFY(!study->lutMap.getLutData("QC"));
    }

    // A table that was empty at its first use is known once a reload brings rows.
    void knownStateIsTakenAgainAfterAReload()
    {
        // The server process reads its tables from files named after them, so writing one here
        // adds a table to the study being served.
        const QString file = server.dataDir() + "/studies/254/lut/LATE";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Column names without rows: the table is fetched and cached, yet it counts as not
        // existing until it has a row.
        f.write("#N:Code|Text\n");
        f.close();
        LutForm form;
        form.setStudy(study.get());
        QCOMPARE(form.getExactValue("LATE", "a", "d"), QStringLiteral("d"));
        QVERIFY(!form.isLutExists("LATE"));
        // Adds a row on the server's side only. The study keeps its cached table, so the next
        // lookup still gives the default, and the row shows up after the reload.
        QVERIFY(f.open(QIODevice::Append));
        f.write("a|arrived\n");
        f.close();
        QCOMPARE(form.getExactValue("LATE", "a", "d"), QStringLiteral("d")); // still cached empty
        study->reloadLut();
        QCOMPARE(form.getExactValue("LATE", "a", "d"), QStringLiteral("arrived"));
        QVERIFY(form.isLutExists("LATE"));
    }
};
OST_TEST(LutFetchTest)

#include "tst_lutform.moc"
