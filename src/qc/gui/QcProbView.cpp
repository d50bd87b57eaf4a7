/*
 * Shows problem codes with their counts and lets the user mark some of them. The view owns the
 * ProbDataList with the rows and points the model at it; most methods change rows directly and
 * must then tell the model through rowCountChanged or rowDataChanged. One event filter, installed
 * on the view, its viewport and the header's viewport, turns clicks and keys into marks, sorting
 * and signals. shiftRange holds the rows of the running shift-click range, and setCurrentCell
 * empties it, so a move to another cell by click starts afresh.
 */
#include "qc/gui/QcProbView.h"

#include "model/Study.h"
#include "qc/ProbDataList.h"
#include "qc/codes/QcProbMap.h"
#include "qc/gui/ProbHeaderView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

QcProbView::QcProbView(QWidget *parent)
    : QTableView(parent)
    , probModel(new ProbDataModel(this))
    , rows(new ProbDataList)
{
    setModel(probModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    probModel->setDataSource(rows);
    header = new ProbHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    header->setDefaultAlignment(Qt::AlignCenter);
    // The mark column is narrower than the style's smallest section.
    header->setMinimumSectionSize(16);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->hide();
    verticalHeader()->hide();
    connect(header, &ProbHeaderView::Toggled, this, &QcProbView::slotSetShowAll);
    resizeColumnsToContents();
    installEventFilter(this);
    viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
}

QcProbView::~QcProbView()
{
    // The model is a child object and outlives this body, so it has to let go of the rows before
    // they are deleted.
    probModel->setDataSource(nullptr);
    delete rows;
}

void QcProbView::setStudy(Study *s)
{
    study = s;
    if (!s)
        return;
    rows->setStudy(s);
    probModel->rowCountChanged();
    resizeColumnsToContents();
    resizeRowsToContents();
    setCurrentCell(0, 0);
}

void QcProbView::setCodeCounts(const QMap<int, int> &counts)
{
    // Codes are taken out of this copy as their rows are found, so what is left at the end are the
    // codes without a row. With rows 1, 2 and an undefined 900, and counts 2:5 and 901:3, row 1
    // gets 0, row 2 gets 5, row 900 goes and 901 gets a new row. Without a study, every row
    // lacking a count goes.
    QMap<int, int> left = counts;
    const bool wasShowAll = showAll;
    showAll = true;
    rows->setShowAll(true);
    QList<int> gone;
    for (ProbData *row : rows->allRows()) {
        if (left.contains(row->code)) {
            row->count = left.take(row->code);
        } else {
            row->count = 0;
            if (!study || !study->qcProbMap.isDefined(row->code))
                gone.append(row->code);
        }
    }
    // Removal waits until the loop is done, so the list doesn't change while it is walked.
    for (int code : std::as_const(gone))
        rows->remProbData(code);
    // From the highest code down, each put on top: they stand first in
    // ascending order.
    for (auto it = left.constEnd(); it != left.constBegin();) {
        --it;
        auto *row = new ProbData;
        row->code = it.key();
        row->label = QStringLiteral("%1 %2").arg(tr("QC Problem Code"), QString::number(it.key()));
        row->count = it.value();
        row->sortOrder = -1;
        rows->addProbData(0, row);
    }
    showAll = wasShowAll;
    rows->setShowAll(wasShowAll);
    probModel->rowCountChanged();
    // A row for an undefined code may bring a longer label.
    resizeColumnsToContents();
    resizeRowsToContents();
    setCurrentCell(0, 0);
}

QList<int> QcProbView::selectedCodes() const
{
    QList<int> out;
    for (int r = 0; r < rows->numRows(); ++r) {
        const ProbData *row = rows->getProbData(r);
        if (row->selected)
            out.append(row->code);
    }
    return out;
}

QString QcProbView::selectedCodeString() const
{
    QList<int> codes = selectedCodes();
    // The rows come in the table's current sort order, so the codes are sorted before they are
    // joined into ranges.
    std::sort(codes.begin(), codes.end());
    return QcProbMap::toRangeString(codes);
}

bool QcProbView::isAllSelected() const
{
    // Also true when there are no rows at all.
    return selectedCodes().size() == rows->numRows();
}

void QcProbView::selectCodes(const QList<int> &codes)
{
    // Rows whose code isn't in the list lose their mark. Unlike setAllMarks, this emits no
    // ProbCodeSelectionChanged.
    for (int r = 0; r < rows->numRows(); ++r) {
        ProbData *row = rows->getProbData(r);
        row->selected = codes.contains(row->code);
    }
    probModel->rowCountChanged();
}

void QcProbView::setAllMarks(bool on)
{
    bool changed = false;
    for (int r = 0; r < rows->numRows(); ++r) {
        ProbData *row = rows->getProbData(r);
        if (row->selected != on) {
            row->selected = on;
            changed = true;
        }
    }
    if (changed) {
        probModel->rowCountChanged();
        emit ProbCodeSelectionChanged();
    }
}

void QcProbView::slotSelectAll()
{
    setAllMarks(true);
}

void QcProbView::slotDeselectAll()
{
    setAllMarks(false);
}

void QcProbView::slotSetShowAll(bool on)
{
    showAll = on;
    header->showChecked(on);
    rows->setShowAll(on);
    probModel->rowCountChanged();
    resizeRowsToContents();
    emit AllQcToggled();
}

void QcProbView::slotSortByColumn(int column)
{
    if (rows->numRows() == 0)
        return;
    // The same column again reverses the direction, while another column keeps it. From the
    // initial column 2 ascending, a click on 2 gives descending, then 3 is sorted descending too,
    // and a second click on 3 gives ascending.
    sortDescending = (sortDescending && column != sortColumn) || (!sortDescending && column == sortColumn);
    sortColumn = column;
    const Qt::SortOrder order = sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const bool scrolling = hasAutoScroll();
    // Without this, a change of the current cell during the sort could scroll the view.
    setAutoScroll(false);
    // Equal counts are ordered by their labels.
    if (column == 4)
        probModel->sort(4, 3, order);
    else
        probModel->sort(column, order);
    setAutoScroll(scrolling);
}

void QcProbView::setDrawSpecial(bool on, bool checked)
{
    // Set before the columns are fitted, because resizeColumnsToContents reads it to make room for
    // the switch in column 3.
    drawSpecial = on;
    probModel->setDrawSpecial(on);
    header->setDrawSpecial(on, checked);
    if (on)
        resizeColumnsToContents();
    header->viewport()->update();
}

void QcProbView::applyRowMinHeight()
{
    if (rowMinHeight <= 0)
        return;
    // Each row gets exactly this height, even one that its contents made taller. A height of 0 or
    // less leaves the fitted heights.
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, rowMinHeight);
}

void QcProbView::setRowMinHeight(int height)
{
    rowMinHeight = height;
    resizeRowsToContents();
}

void QcProbView::resizeRowsToContents()
{
    QTableView::resizeRowsToContents();
    applyRowMinHeight();
}

void QcProbView::resizeColumnsToContents()
{
    QTableView::resizeColumnsToContents();
    // The mark column has a fixed width, whatever its contents, and column 3 below is widened when
    // the header's switch wouldn't fit.
    if (probModel->columnCount() > 0)
        setColumnWidth(0, 22);
    if (drawSpecial && columnWidth(3) < header->switchWidth())
        setColumnWidth(3, header->switchWidth());
}

int QcProbView::getFullHeight() const
{
    // A hidden header counts with its size hint. The rows are taken to be as high as the first:
    // five rows of 20 under a header of 24 give 124. Without rows the result is the present height
    // in show-all mode, else the header alone.
    const int headerHeight = header->isVisible() ? header->height() : header->sizeHint().height();
    const int n = rowCount();
    if (n > 0)
        return rowHeight(0) * n + headerHeight;
    return showAll ? height() : headerHeight;
}

int QcProbView::getFullWidth() const
{
    int width = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
    }
    if (verticalScrollBar()->isVisible())
        width += verticalScrollBar()->width();
    return width;
}

int QcProbView::rowCount() const
{
    return rows ? rows->numRows() : 0;
}

int QcProbView::columnCount() const
{
    return rows ? rows->numCols() : 0;
}

ProbData *QcProbView::getProbData(int row) const
{
    return rows ? rows->getProbData(row) : nullptr;
}

int QcProbView::getCodeCount(int row) const
{
    const ProbData *d = getProbData(row);
    return d ? d->count : 0;
}

QString QcProbView::getCodeLabel(int row) const
{
    const ProbData *d = getProbData(row);
    return d ? d->label : QString();
}

QString QcProbView::text(int row, int column) const
{
    return rows ? rows->cell(row, column) : QString();
}

QString QcProbView::columnHeader(int column) const
{
    return probModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void QcProbView::setCurrentCell(int row, int column)
{
    setCurrentIndex(probModel->index(row, column));
    shiftRange.clear();
}

int QcProbView::currentRow() const
{
    const QModelIndex at = currentIndex();
    // A current index beyond the last row counts as none and gives -1.
    return at.isValid() && at.row() < rowCount() ? at.row() : -1;
}

int QcProbView::currentColumn() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() && at.row() < rowCount() ? at.column() : -1;
}

void QcProbView::reset()
{
    // Also reached while the base class takes the model, before the header
    // exists.
    if (!rows || !header)
        return;
    probModel->reset();
    shiftRange.clear();
    header->setSortIndicatorShown(false);
}

void QcProbView::clear()
{
    probModel->clear();
    shiftRange.clear();
    header->setSortIndicatorShown(false);
}

void QcProbView::selectCell(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return;
    // A click on the cell that is already current leaves shiftRange alone and only flips the mark.
    if (at.row() != currentRow() || at.column() != currentColumn())
        setCurrentCell(at.row(), at.column());
    ProbData *row = getProbData(at.row());
    if (!row)
        return;
    row->selected = !row->selected;
    probModel->rowCountChanged();
    emit ProbCodeSelectionChanged();
}

// Sets the marks of the listed rows and tells the model once, with the span from the lowest to the
// highest row that really changed. For rows 4, 2 and 7 with 4 already marked, that is 2 to 7. If
// nothing changed, there is no signal.
void QcProbView::selectByList(const QList<int> &list, bool on)
{
    int first = -1;
    int last = -1;
    for (int r : list) {
        ProbData *row = getProbData(r);
        if (!row || row->selected == on)
            continue;
        row->selected = on;
        first = first < 0 ? r : std::min(first, r);
        last = std::max(last, r);
    }
    if (first < 0)
        return;
    probModel->rowDataChanged(first, last);
    emit ProbCodeSelectionChanged();
}

// The current row c is the fixed end of the range and r the clicked end; shiftRange holds the rows
// between them in ascending order. With c = 3, a click on 6 marks 3 to 6, then one on 5 unmarks 6,
// then one on 1 unmarks 4 and 5 and marks 1 to 3. Rows that leave the range lose their mark even
// if they had it before the range began.
void QcProbView::shiftSelectCell(const QPoint &pos)
{
    const int c = currentRow();
    const int r = indexAt(pos).row();
    if (c < 0 || r < 0)
        return;
    const ProbData *current = getProbData(c);
    if (!current)
        return;
    const bool mark = !current->selected;
    // A shift-click on the current row itself flips just that row, or, when a longer range is
    // running, gives the whole range the opposite of the current row's mark and ends it.
    if (r == c) {
        if (shiftRange.size() <= 1) {
            selectCell(pos);
        } else {
            selectByList(shiftRange, mark);
            shiftRange.clear();
        }
        return;
    }
    if (r > c) {
        const int p = int(shiftRange.indexOf(c));
        // Rows above the current one stem from an earlier click on the other side and are dropped
        // before the range grows downwards.
        if (p > 0) {
            const QList<int> dropped = shiftRange.mid(0, p);
            shiftRange.remove(0, p);
            selectByList(dropped, false);
        }
        const bool empty = shiftRange.isEmpty();
        const int last = empty ? c : shiftRange.last();
        if (r > last) {
            for (int i = empty ? c : last + 1; i <= r; ++i)
                shiftRange.append(i);
            selectByList(shiftRange, true);
        } else if (r < last) {
            QList<int> dropped;
            while (!shiftRange.isEmpty() && shiftRange.last() > r)
                dropped.append(shiftRange.takeLast());
            selectByList(dropped, false);
        }
        return;
    }
    if (!shiftRange.isEmpty()) {
        QList<int> dropped;
        const int p = int(shiftRange.indexOf(r));
        if (p > 0) {
            dropped += shiftRange.mid(0, p);
            shiftRange.remove(0, p);
        }
        const int at = int(shiftRange.indexOf(c));
        if (at >= 0) {
            dropped += shiftRange.mid(at + 1);
            shiftRange.resize(at + 1);
        } else {
            // The keyboard can move the current row without setCurrentCell, so the old range may
            // not contain it; then all of it is dropped and a new range starts at c.
            dropped += shiftRange;
            shiftRange.clear();
        }
        selectByList(dropped, false);
    }
    for (int i = shiftRange.isEmpty() ? c : shiftRange.first() - 1; i >= r; --i)
        shiftRange.prepend(i);
    selectByList(shiftRange, true);
}

bool QcProbView::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnabled())
        return QTableView::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == header->viewport()) {
        // Over a section border the header shows a resize cursor, and a press there must resize
        // the column rather than sort.
        if (type == QEvent::MouseButtonPress && header->viewport()->cursor().shape() == Qt::ArrowCursor) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            const int section = header->logicalIndexAt(pos);
            const bool onSwitch
                = section == 3 && drawSpecial && header->iconRect().isValid() && header->iconRect().contains(pos);
            // Shift sorts by column 2 whichever section is clicked. A press on the switch in
            // column 3 doesn't sort.
            if (!onSwitch && section >= 0)
                slotSortByColumn(mouse->modifiers() & Qt::ShiftModifier ? 2 : section);
        }
        return QTableView::eventFilter(watched, event);
    }
    if (watched != this && watched != viewport())
        return QTableView::eventFilter(watched, event);

    switch (type) {
    case QEvent::MouseButtonPress: {
        // With the mark column hidden there is nothing to mark, and the press is left to the
        // table.
        if (isColumnHidden(0) || watched != viewport())
            break;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->modifiers() & Qt::ShiftModifier)
            shiftSelectCell(mouse->position().toPoint());
        else
            selectCell(mouse->position().toPoint());
        // The press stops here, so the table doesn't also apply its own selection handling.
        return true;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Repeats of a held key are ignored, or the mark would keep flipping.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && !isColumnHidden(0)) {
            if (ProbData *row = getProbData(currentRow())) {
                row->selected = !row->selected;
                probModel->rowCountChanged();
            }
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->modifiers() & Qt::ShiftModifier)
            return true;
        // The first press of a double click has already gone through selectCell, so the row's mark
        // is flipped once before its code is reported.
        if (watched == viewport() && rowCount() > 0) {
            const int r = indexAt(mouse->position().toPoint()).row();
            if (const ProbData *row = getProbData(r)) {
                emit ProbCodeSelected(row->code);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseMove:
        // Moves with a button down are swallowed to keep the table from changing its selection by
        // dragging.
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            return true;
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void QcProbView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (showAll || rowCount() > 0)
        return;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(252, 247, 242));
    QFont f = font();
    // Rounds the point size down to an even number and adds 6, so 9 gives 14 and 10 gives 16. A
    // font sized in pixels reports -1 and stays as it is.
    if (f.pointSize() > 0)
        f.setPointSize((f.pointSize() / 2) * 2 + 6);
    p.setFont(f);
    p.setPen(Qt::gray);
    p.drawText(viewport()->rect(), Qt::AlignCenter, tr("No QC problems"));
}
