// The behaviour the record table and the module table share.

#include "lists/gui/common/VXgridView.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "lists/gui/common/VXheaderView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int AliasBit = 0x20000;
constexpr int NumberBit = 0x40000;
constexpr int LabelBit = 0x80000;
constexpr int ColourBit = 0x100000;
constexpr int ExpandBit = 0x200000;
constexpr int CalendarBit = 0x800000;
constexpr int JulianBit = 0x1000000;
constexpr int ImputeBit = 0x2000000;
constexpr int DisplayBits
    = AliasBit | NumberBit | LabelBit | ColourBit | ExpandBit | CalendarBit | JulianBit | ImputeBit;

} // namespace

VXgridView::VXgridView(QWidget *parent)
    : QTableView(parent)
{
    // Qt draws the selected row like any other; the table marks the current
    // row and cell itself.
    QPalette pal = palette();
    const QBrush base = pal.brush(QPalette::Base);
    const QBrush text = pal.brush(QPalette::Text);
    pal.setBrush(QPalette::Active, QPalette::Highlight, base);
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, base);
    pal.setBrush(QPalette::Active, QPalette::HighlightedText, text);
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, text);
    pal.setBrush(QPalette::Disabled, QPalette::HighlightedText, text);
    setPalette(pal);
}

void VXgridView::setUpGrid(QAbstractItemModel *model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setWordWrap(false);

    rowHeader = new VXheaderView(Qt::Vertical, this);
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setSectionsClickable(true);
    rowHeader->setFocusPolicy(Qt::NoFocus);
    rowHeader->setHighlightSections(true);
    setVerticalHeader(rowHeader);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);

    connect(rowHeader, &VXheaderView::RowDoubleClicked, this, &VXgridView::RowDoubleClicked);
    connect(rowHeader, &VXheaderView::AboutToSelect, this, &VXgridView::slotAboutToSelect);
    connect(this, &VXgridView::AboutToChange, this, qOverload<int, int>(&VXgridView::slotAboutToChange));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &VXgridView::slotSortByColumn);

    installEventFilter(this);
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
}

int VXgridView::displayBits(int word)
{
    int d = word & DisplayBits;
    if (d & CalendarBit)
        d &= ~JulianBit;
    return d;
}

bool VXgridView::widensColumns(int stored, int word)
{
    auto newlySet = [&](int bit) { return (word & bit) && !(stored & bit); };
    return stored != -1 && (newlySet(NumberBit) || newlySet(LabelBit) || (newlySet(AliasBit) && !(stored & NumberBit)));
}

int VXgridView::firstVisibleColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

void VXgridView::slotAboutToSelect(int row, int column)
{
    if (row != currentRow())
        slotAboutToChange(row, column);
}

bool VXgridView::selectNextCell()
{
    const int start = currentIndex().isValid() ? currentColumn() + 1 : 0;
    for (int c = start; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        slotAboutToChange(currentRow(), c);
        return currentColumn() == c;
    }
    return false;
}

bool VXgridView::selectPrevCell()
{
    if (!currentIndex().isValid())
        return false;
    for (int c = currentColumn() - 1; c >= 0; --c) {
        if (isColumnHidden(c))
            continue;
        slotAboutToChange(currentRow(), c);
        return currentColumn() == c;
    }
    return false;
}

bool VXgridView::moveToRow(int row, bool keepColumn)
{
    int c = keepColumn ? currentColumn() : firstVisibleColumn();
    if (c < 0)
        c = firstVisibleColumn();
    slotAboutToChange(row, c);
    return currentRow() == row;
}

bool VXgridView::selectNextRow(bool keepColumn)
{
    const int start = currentIndex().isValid() ? currentRow() + 1 : 0;
    for (int r = start; r < rowCount(); ++r) {
        if (!isRowHidden(r))
            return moveToRow(r, keepColumn);
    }
    return false;
}

bool VXgridView::selectPrevRow(bool keepColumn)
{
    if (!currentIndex().isValid())
        return false;
    for (int r = currentRow() - 1; r >= 0; --r) {
        if (!isRowHidden(r))
            return moveToRow(r, keepColumn);
    }
    return false;
}

void VXgridView::selectCell(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    if (index.row() != currentRow() || index.column() != currentColumn()) {
        emit AboutToChange(index.row(), index.column());
        return;
    }
    if (FieldData *fd = cellField(currentRow(), currentColumn()))
        emit EnsureRectVisible(fd->box);
}

void VXgridView::slotMoveToRow(int step)
{
    if (step < 0)
        selectPrevRow(true);
    else if (step > 0)
        selectNextRow(true);
}

void VXgridView::slotAboutToChange(int step)
{
    bool moved = false;
    if (step > 0)
        moved = selectNextCell();
    else if (step < 0)
        moved = selectPrevCell();
    if (moved) {
        // An editable cell opens its viewer through the edit trigger.
        if (!(model()->flags(currentIndex()) & Qt::ItemIsEditable))
            setFocus(Qt::OtherFocusReason);
    } else if (step != 0) {
        setFocus(Qt::OtherFocusReason);
    }
}

void VXgridView::slotSortByColumn(int column)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers() | headerModifiers;
    headerModifiers = Qt::NoModifier;
    sortRows(column, (modifiers & Qt::ShiftModifier) != 0);
}

void VXgridView::sortRows(int column, bool shift)
{
    QHeaderView *header = horizontalHeader();
    const int n = columnKey(column);
    if (!hasSource() || rowCount() < 2 || n < 0) {
        // The header turned its indicator round on the click; put it back.
        if (hasSource())
            header->setSortIndicator(keyColumn(sortKey_), sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    int p = keyColumn(sortKey_);
    setAutoScroll(false);
    sortOrder_ = sortOrder_ != (n == sortKey_);
    const Qt::SortOrder order = sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (!shift || p < 0 || isColumnHidden(p) || p == column) {
        model()->sort(column, order);
        p = column;
    } else {
        // Within equal values of the sort column, by the clicked one.
        sortSource(p, column, order);
    }
    const int row = sourceRow();
    if (row >= 0 && setCurrentCell(row, sourceColumn()))
        emitUpdateTaskMessage(row);
    header->setSortIndicator(p, order);
    resizeColumnToContents(p);
    if (columnKey(p) >= 0)
        sortKey_ = columnKey(p);
    setAutoScroll(true);
    scrollTo(model()->index(currentRow(), column), QAbstractItemView::EnsureVisible);
}

void VXgridView::restoreSort(int key, bool descending)
{
    // A click on the sort key's column turns the order round, one on
    // another column keeps it: either way the rows end sorted by key in the
    // order they had.
    sortOrder_ = key == 6 ? !descending : descending;
    const int column = keyColumn(key);
    // A Shift key still held from an earlier click does not make a reload
    // sort by two columns.
    if (column >= 0)
        sortRows(column, false);
    else
        sortOrder_ = false;
}

void VXgridView::showNewSource(int pidColumn, bool sized)
{
    horizontalHeader()->setSortIndicator(pidColumn, Qt::AscendingOrder);
    updateVisibleColumns();
    if (!sized)
        resizeColumnsToContents();
    setRowHeights();
    setUpdatesEnabled(true);
    viewport()->update();
}

void VXgridView::resetSort()
{
    sortKey_ = 6;
    currentKey_ = 0;
    sortOrder_ = false;
}

void VXgridView::afterFilter()
{
    int row = sourceRow();
    int column = sourceColumn();
    if (row == -1) {
        if (rowCount() == 0) {
            clearSelection();
            emitNoRecord();
            return;
        }
        row = 0;
        column = firstVisibleColumn();
    }
    setUpdateRecord(true);
    slotAboutToChange(row, column);
    setUpdateRecord(false);
    resizeColumnsToContents();
}

void VXgridView::refreshCurrentRow()
{
    if (!hasSource())
        return;
    const int c = keyColumn(currentKey_);
    const int former = currentColumn();
    const int r = currentRow();
    if (former == c || r < 0)
        return;
    clearSelection();
    setUpdateRecord(true);
    if (c >= 0 && !isColumnHidden(c))
        slotAboutToChange(r, c);
    else
        slotAboutToChange(r, former);
    setUpdateRecord(false);
}

void VXgridView::updateVisibleColumns()
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, !columnShown(c));
    emit model()->layoutAboutToBeChanged();
    emit model()->layoutChanged();
    // The current column is the one that shows the current field now: a
    // reorder moves the field, and only a field that is hidden itself sends
    // the cursor to the first shown column (refreshCurrentRow then follows
    // the field).
    int current = currentColumn();
    if (current >= 0 && hasSource() && keyColumn(currentKey_) >= 0)
        current = keyColumn(currentKey_);
    if (current >= 0 && isColumnHidden(current))
        slotAboutToChange(currentRow(), firstVisibleColumn());
    if (hasSource()) {
        const int p = keyColumn(sortKey_);
        if (p >= 0 && p != horizontalHeader()->sortIndicatorSection()) {
            horizontalHeader()->setSortIndicator(p, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
            resizeColumnToContents(p);
            if (columnKey(p) >= 0)
                sortKey_ = columnKey(p);
        }
    }
    refreshCurrentRow();
}

void VXgridView::doScrollTo(int row, int column)
{
    scrollTo(model()->index(row, column), QAbstractItemView::EnsureVisible);
}

void VXgridView::doScrollTo(int row)
{
    const QRect area = viewport()->rect();
    auto inView = [&](int c) { return c >= 0 && area.contains(QPoint(columnViewportPosition(c), 10)); };
    int column = currentColumn();
    if (!inView(column)) {
        int found = -1;
        for (int c = 0; c < columnCount() && found < 0; ++c)
            if (!isColumnHidden(c) && inView(c))
                found = c;
        if (found >= 0)
            column = found;
    }
    scrollTo(model()->index(row, column), QAbstractItemView::EnsureVisible);
}

void VXgridView::setRowHeights()
{
    const int rows = rowCount();
    if (rows > 20000)
        return;
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, 25);
}

void VXgridView::resizeRowsToContents()
{
    setRowHeights();
}

void VXgridView::resizeColumnsToContents()
{
    const int half = viewport()->width() / 2;
    QTableView::resizeColumnsToContents();
    for (int c = 0; c < columnCount(); ++c)
        if (columnWidth(c) > half)
            setColumnWidth(c, half);
}

void VXgridView::resizeColumnToContents(int column)
{
    // Cell contents are not measured: a list may hold many thousand rows.
    const int half = viewport()->width() / 2;
    const int width = columnWidth(column);
    const int hint = horizontalHeader()->sectionSizeHint(column);
    if (width > half)
        setColumnWidth(column, half);
    else if (width < hint)
        setColumnWidth(column, hint);
}

void VXgridView::clearSelection()
{
    QTableView::clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool VXgridView::keyPress(QKeyEvent *ke)
{
    const bool shift = ke->modifiers() & Qt::ShiftModifier;
    switch (ke->key()) {
    case Qt::Key_Tab:
        shift ? selectPrevCell() : selectNextCell();
        break;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
        selectPrevCell();
        break;
    case Qt::Key_Right:
        selectNextCell();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ke->isAutoRepeat())
            shift ? selectPrevRow(true) : selectNextRow(true);
        break;
    case Qt::Key_Up:
        if (!ke->isAutoRepeat())
            selectPrevRow(true);
        break;
    case Qt::Key_Down:
        if (!ke->isAutoRepeat())
            selectNextRow(true);
        break;
    case Qt::Key_Bar:
        QApplication::beep();
        break;
    default:
        break;
    }
    // Typing never starts an edit, and no other key moves the cursor.
    return true;
}

bool VXgridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            headerModifiers = static_cast<QMouseEvent *>(event)->modifiers();
        return false;
    }
    if (watched != this && watched != viewport())
        return QTableView::eventFilter(watched, event);
    auto viewportPos = [&](QMouseEvent *me) {
        const QPoint pos = me->position().toPoint();
        return watched == viewport() ? pos : viewport()->mapFrom(this, pos);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        selectCell(viewportPos(static_cast<QMouseEvent *>(event)));
        return true;
    case QEvent::MouseButtonRelease:
        return false;
    case QEvent::MouseButtonDblClick:
        if (rowCount() > 0 && indexAt(viewportPos(static_cast<QMouseEvent *>(event))).isValid())
            emit CellDoubleClicked();
        return false;
    case QEvent::MouseMove:
        // No drag selection.
        return static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    default:
        return QTableView::eventFilter(watched, event);
    }
}

void VXgridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const int rows = rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    int first = 0;
    int last = rows - 1;
    if (rows > 50) {
        // Only the rows in view, with one row of margin.
        first = rowAt(1);
        if (first < 0)
            first = 0;
        else if (first > 0)
            --first;
        const int bottom = rowAt(viewport()->height() - 8);
        if (bottom >= 0)
            last = bottom < rows - 1 ? bottom + 1 : bottom;
    }
    for (int r = first; r <= last; ++r) {
        const int y = rowViewportPosition(r);
        const int h = rowHeight(r);
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c))
                continue;
            const QRect rect(columnViewportPosition(c), y, columnWidth(c), h);
            if (rect.intersects(event->rect()))
                paintCell(&painter, r, c, rect);
        }
    }
}

void VXgridView::paintCellFace(QPainter *painter, const QRect &rect, int code, const QString &text)
{
    painter->fillRect(rect.adjusted(1, 1, -2, -2), code != 0 ? fieldColor().color(code) : QColor(206, 246, 246));
    painter->drawText(rect.translated(3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void VXgridView::paintMask(QPainter *painter, const QRect &rect)
{
    painter->fillRect(rect.adjusted(1, 1, -2, -2), ecMaskBrush);
}

void VXgridView::paintGray(QPainter *painter, const QRect &rect)
{
    painter->fillRect(rect.adjusted(1, 1, -2, -2), QColor(235, 235, 235));
}

void VXgridView::paintFrame(QPainter *painter, const QRect &rect)
{
    painter->drawRect(rect.adjusted(0, 0, -2, -2));
    painter->drawRect(rect.adjusted(1, 1, -3, -3));
}
