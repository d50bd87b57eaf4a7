/*
 * Checks how entries move between two tables, a source built with true and a target built with
 * false, by calling acceptsDrag and dropFrom directly instead of dragging with the mouse. Each
 * test fills column 0, selects rows, drops at a point inside a cell and compares column 0 of the
 * tables afterwards. A move empties the old cell and keeps its row, so row numbers stay the same
 * throughout. The last test is about WinEvent and the event loop.
 */
#include "OstTest.h"

#include "widgets/DndTableWidget.h"
#include "widgets/WinEvent.h"

#include <QSignalSpy>
#include <QTimer>

namespace {
// setItem hands the new item to the table, which deletes the one it replaces, so item pointers
// taken before a refill are no longer valid.
void fill(DndTableWidget &table, const QStringList &texts)
{
    table.setColumnCount(2);
    table.setRowCount(int(texts.size()));
    for (int r = 0; r < texts.size(); ++r) {
        table.setItem(r, 0, new QTableWidgetItem(texts.at(r)));
        table.setItem(r, 1, new QTableWidgetItem(QStringLiteral("col1 %1").arg(r)));
    }
}

QStringList column0(const DndTableWidget &table)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r)
        out << table.item(r, 0)->text();
    return out;
}

// Gives the middle of a cell in viewport coordinates. The cell must have an item, which fill
// provides for both columns.
QPoint cellPoint(const DndTableWidget &table, int row, int column)
{
    return table.visualItemRect(table.item(row, column)).center();
}

// Selects in column 0 only, after dropping the old selection, so entries of an earlier step do not
// travel along.
void selectRows(DndTableWidget &table, int first, int last)
{
    table.clearSelection();
    table.setRangeSelected(QTableWidgetSelectionRange(first, 0, last, 0), true);
}
} // namespace

class DndTableTest : public QObject
{
    Q_OBJECT
private slots:
    void dropsFillEmptyCellsBelowTheDropRow()
    {
        DndTableWidget source(true);
        DndTableWidget target(false);
        fill(source, { "1-Age", "2-Sex", "3-Weight", "4-Height" });
        fill(target, { "", "x", "", "", "y" });
        source.show();
        target.show();
        target.setCurrentCell(0, 0);
        selectRows(source, 0, 2);
        QCOMPARE(source.getDndItems().size(), 3);

        QVERIFY(!target.acceptsDrag(&source, cellPoint(target, 1, 0))); // filled
        QVERIFY(!target.acceptsDrag(&source, cellPoint(target, 0, 1))); // not the drag column
        QVERIFY(!target.acceptsDrag(this, cellPoint(target, 0, 0))); // not a table of ours
        QVERIFY(target.acceptsDrag(&source, cellPoint(target, 0, 0)));
        QVERIFY(!target.dropFrom(&source, cellPoint(target, 1, 0)));

        QSignalSpy accepted(&target, &DndTableWidget::DropAccepted);
        // Three entries start at row 0: "1-Age" goes there, row 1 is filled and passed over, and
        // the others take rows 2 and 3. The last row filled becomes the current one.
        QVERIFY(target.dropFrom(&source, cellPoint(target, 0, 0)));
        QCOMPARE(column0(target), QStringList({ "1-Age", "x", "2-Sex", "3-Weight", "y" }));
        QCOMPARE(column0(source), QStringList({ "", "", "", "4-Height" }));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.at(0).at(0).toInt(), 3);
        QCOMPARE(target.currentRow(), 3);
        QVERIFY(source.selectedItems().isEmpty());

        // Fewer empty cells than entries: the rest stay in the source.
        fill(target, { "x", "", "y" });
        target.setCurrentCell(0, 0);
        fill(source, { "1-Age", "2-Sex" });
        selectRows(source, 0, 1);
        // Row 1 is the single empty cell, so "1-Age" takes it and "2-Sex" keeps its place and text
        // in the source.
        QVERIFY(target.dropFrom(&source, cellPoint(target, 1, 0)));
        QCOMPARE(column0(target), QStringList({ "x", "1-Age", "y" }));
        QCOMPARE(column0(source), QStringList({ "", "2-Sex" }));
    }

    void entriesGoHomeInTheSource()
    {
        DndTableWidget source(true);
        DndTableWidget target(false);
        fill(source, { "", "", "", "Other" });
        source.item(3, 0)->setText(QString());
        fill(target, { "3-Weight", "Visit date", "1-Age" });
        source.show();
        target.show();
        source.setCurrentCell(0, 0);
        selectRows(target, 0, 2);
        QVERIFY(!source.acceptsDrag(&source, cellPoint(source, 0, 0))); // refuses itself
        // The number before the dash picks the row, whatever the drop point: "3-Weight" goes to
        // row 2 and "1-Age" to row 0. "Visit date" has no number and lands in the empty row 1.
        QVERIFY(source.dropFrom(&target, cellPoint(source, 1, 0)));
        QCOMPARE(column0(source), QStringList({ "1-Age", "Visit date", "3-Weight", "" }));
        QCOMPARE(column0(target), QStringList({ "", "", "" }));
    }

    void targetReordersItself()
    {
        DndTableWidget target(false);
        fill(target, { "a", "", "b", "" });
        target.show();
        target.setCurrentCell(0, 0);
        selectRows(target, 0, 0);
        // Unlike the source, a target accepts a drop from itself: "a" moves from row 0 to row 3
        // and nothing else shifts.
        QVERIFY(target.dropFrom(&target, cellPoint(target, 3, 0)));
        QCOMPARE(column0(target), QStringList({ "", "", "b", "a" }));
    }

    void dndItemsAndSwaps()
    {
        DndTableWidget table(false);
        fill(table, { "a", "", "c" });
        // Six cells are selected, but only "a" and "c" count: column 1 is left out, and so is the
        // empty cell.
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 1), true);
        QCOMPARE(table.getDndItems().size(), 2); // drag column, with text
        table.setRowCount(0);
        QVERIFY(table.getDndItems().isEmpty());
        fill(table, { "a", "b" });
        table.swapItem(0, 1, 0);
        QCOMPARE(column0(table), QStringList({ "b", "a" }));
        // Row 2 and column 5 do not exist, so these swaps change nothing.
        table.swapItem(0, 2, 0);
        table.swapItem(0, 1, 5);
        QCOMPARE(column0(table), QStringList({ "b", "a" }));
        // Both cells of column 0 hold text, so there is no empty one to offer.
        QCOMPARE(table.nextDropItem(0), nullptr);
    }

    void winEventStartsNothing()
    {
        WinEvent pump;
        bool ran = false;
        // A timer of 0 fires only once events are processed, so the flag shows whether start or
        // stop ran the event loop.
        QTimer::singleShot(0, [&ran] { ran = true; });
        pump.start(5000);
        pump.stop();
        QVERIFY(!ran);
        pump.processEvents();
        QVERIFY(ran);
    }
};

OST_TEST(DndTableTest)
#include "tst_dndtable.moc"
