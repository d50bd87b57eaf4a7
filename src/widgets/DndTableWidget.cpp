/*
 * Moves table items between two tables, or within one, when the user drags them. The selection
 * fills dndItems with the entries that can travel; the receiving table reads that list from the
 * dragging one and fills its own empty cells. Items change places with the empty items they land
 * on, so no cell is left without one. Dragging asks acceptsDrag(), and dropping runs dropFrom(),
 * which repeats the tests before it moves anything. dndSource decides where entries land: by the
 * number in their text in a source table, from the drop row down in a target.
 */
#include "widgets/DndTableWidget.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPainter>

DndTableWidget::DndTableWidget(bool source, QWidget *parent)
    : QTableWidget(parent)
    , dndSource(source)
    , dndColumn(0)
{
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    // Neighbouring cells can be selected together, so one drag may carry several entries.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(true);
    connect(this, &QTableWidget::itemSelectionChanged, this, &DndTableWidget::slotUpdateDndItems);
}

QList<QTableWidgetItem *> DndTableWidget::getDndItems()
{
    // Without rows or columns there are no items left, and the pointers noted earlier must not be
    // handed out.
    if (rowCount() < 1 || columnCount() < 1)
        dndItems.clear();
    return dndItems;
}

// Keeps only selected items of the drag column that have text; empty cells are places to drop on,
// not entries. The table still owns the items, the list just points at them.
void DndTableWidget::slotUpdateDndItems()
{
    dndItems.clear();
    const QList<QTableWidgetItem *> selected = selectedItems();
    for (QTableWidgetItem *item : selected)
        if (!item->text().isEmpty() && column(item) == dndColumn)
            dndItems.append(item);
}

void DndTableWidget::clear()
{
    // The base clear() deletes the items these pointers refer to.
    dndItems.clear();
    QTableWidget::clear();
}

void DndTableWidget::resizeRowsToContents()
{
    QTableWidget::resizeRowsToContents();
}

void DndTableWidget::setCurrentCell(int row, int column)
{
    clearSelection();
    QTableWidget::setCurrentCell(row, column, QItemSelectionModel::Select);
    // Called directly because itemSelectionChanged does not arrive while signals are blocked, as
    // they are in dropFrom().
    slotUpdateDndItems();
}

void DndTableWidget::setCurrentItem(QTableWidgetItem *item)
{
    clearSelection();
    QTableWidget::setCurrentItem(item, QItemSelectionModel::Select);
    slotUpdateDndItems();
}

// Finds the first empty cell of the drag column from row down, a negative row counting as 0. The
// cell must hold an item without text; one with no item at all is passed over. Null when the
// column is full.
QTableWidgetItem *DndTableWidget::nextDropItem(int row) const
{
    for (int r = qMax(0, row); r < rowCount(); ++r) {
        QTableWidgetItem *candidate = item(r, dndColumn);
        if (isEmptyCell(candidate))
            return candidate;
    }
    return nullptr;
}

void DndTableWidget::swapItem(int rowA, int rowB, int column)
{
    if (rowA == rowB || rowA < 0 || rowB < 0 || rowA >= rowCount() || rowB >= rowCount() || column < 0
        || column >= columnCount())
        return;
    // Both items are taken out before either is put back: setItem() deletes whatever item it finds
    // in the cell.
    QTableWidgetItem *a = takeItem(rowA, column);
    QTableWidgetItem *b = takeItem(rowB, column);
    setItem(rowA, column, b);
    setItem(rowB, column, a);
}

bool DndTableWidget::acceptsDrag(QObject *source, const QPoint &pos) const
{
    if (rowCount() < 1 || columnCount() < 1)
        return false;
    const int row = rowAt(pos.y());
    if (row < 0 || columnAt(pos.x()) != dndColumn)
        return false;
    if (!isEmptyCell(item(row, dndColumn)))
        return false;
    // Only another DndTableWidget may deliver. A source table refuses its own entries, while a
    // target lets them move to another empty cell.
    auto *from = qobject_cast<DndTableWidget *>(source);
    return from && !(dndSource && from == this);
}

void DndTableWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event->source(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

bool DndTableWidget::dropFrom(QObject *source, const QPoint &pos)
{
    if (rowCount() < 1 || columnCount() < 1 || currentRow() < 0)
        return false;
    const int dropRow = rowAt(pos.y());
    if (dropRow < 0 || columnAt(pos.x()) != dndColumn)
        return false;
    auto *from = qobject_cast<DndTableWidget *>(source);
    if (!from || (dndSource && from == this) || !isEmptyCell(item(dropRow, dndColumn)))
        return false;

    // A copy of the list, so changes to the dragging table's selection do not disturb the loop.
    const QList<QTableWidgetItem *> entries = from->getDndItems();
    const bool wasBlocked = signalsBlocked();
    // Keeps listeners from seeing half-done moves. A block set by the caller stays in force, then
    // and afterwards.
    if (!wasBlocked)
        blockSignals(true);
    int targetRow = dropRow;
    bool moved = false;
    for (QTableWidgetItem *entry : entries) {
        // A source table takes any free cell first and sorts the entry into its row below. A
        // target goes on from the last filled row: two entries dropped on row 2, with rows 2 and 4
        // empty, land in 2 and 4.
        QTableWidgetItem *slot = nextDropItem(dndSource ? 0 : targetRow);
        if (!slot)
            continue;
        const int sr = from->row(entry);
        const int sc = from->column(entry);
        const int tr = row(slot);
        const int tc = column(slot);
        if (sr < 0 || sc < 0)
            continue;
        targetRow = tr;
        if (from == this) {
            swapItem(tr, sr, tc);
        } else {
            // Both items leave their tables first, since a table refuses an item that still
            // belongs to another.
            QTableWidgetItem *taken = from->takeItem(sr, sc);
            QTableWidgetItem *empty = takeItem(tr, tc);
            from->setItem(sr, sc, empty);
            setItem(tr, tc, taken);
            if (dndSource) {
                bool ok = false;
                // "3-abc" gives n = 3 and belongs in row 2; if it landed in row 0, rows 0 and 2
                // are swapped. Text with no leading number stays where it landed.
                const int n = taken->text().section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
                if (ok && n - 1 >= 0 && tr != n - 1) {
                    swapItem(tr, n - 1, tc);
                    targetRow = n - 1;
                }
            }
        }
        moved = true;
    }

    if (!moved) {
        if (!wasBlocked)
            blockSignals(false);
        return false;
    }
    setCurrentCell(targetRow, dndColumn);
    viewport()->update();
    if (!wasBlocked)
        blockSignals(false);
    // Sent after unblocking, and once for the whole drop, with the row of the last entry moved.
    emit DropAccepted(targetRow, dndColumn);
    scrollToItem(item(targetRow, dndColumn));
    if (from != this) {
        setFocus();
        from->clearSelection();
        from->viewport()->update();
        if (!dndSource)
            resizeColumnToContents(dndColumn);
    }
    return true;
}

void DndTableWidget::dropEvent(QDropEvent *event)
{
    if (dropFrom(event->source(), event->position().toPoint())) {
        // A copy, so the dragging table removes nothing itself.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DndTableWidget::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    QTableWidgetItem *current = currentItem();
    // The selection colour hides an item's own background, so the current cell is painted over
    // with it, 2 pixels inside the edge, and its text drawn again in white. Items without a
    // background keep the normal look.
    if (!current || current->background().style() == Qt::NoBrush)
        return;
    const QRect cell = visualItemRect(current);
    QPainter painter(viewport());
    painter.fillRect(cell.adjusted(2, 2, -2, -2), current->background());
    painter.setPen(Qt::white);
    painter.drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, current->text());
}
