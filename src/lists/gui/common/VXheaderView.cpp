/*
 * Turns mouse presses on a table header into signals instead of selections. The press handler
 * works out the section under the pointer and emits it, and the current index moves only if a
 * receiver moves it, for instance through setSelected. The header keeps no selection state of its
 * own, since isSelected reads the selection model's current index each time.
 */
#include "lists/gui/common/VXheaderView.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

VXheaderView::VXheaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool VXheaderView::isSelected(int section) const
{
    const QItemSelectionModel *selection = selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    if (!current.isValid())
        return false;
    return (orientation() == Qt::Vertical ? current.row() : current.column()) == section;
}

void VXheaderView::setSelected(int section)
{
    QItemSelectionModel *selection = selectionModel();
    if (!selection || !model())
        return;
    const bool vertical = orientation() == Qt::Vertical;
    const QModelIndex index
        = vertical ? model()->index(section, 0, rootIndex()) : model()->index(0, section, rootIndex());
    // ClearAndSelect drops the previous selection, and the Rows or Columns flag widens the single
    // index to its whole row or column.
    selection->setCurrentIndex(index,
        QItemSelectionModel::ClearAndSelect | (vertical ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
}

void VXheaderView::mousePressEvent(QMouseEvent *event)
{
    // The header's own press would select and start a drag selection; the
    // table moves its current row itself, and may refuse.
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(orientation() == Qt::Vertical ? pos.y() : pos.x());
    if (orientation() == Qt::Vertical)
        emit AboutToSelect(section, 0);
    else
        emit AboutToSelect(0, section);
}

void VXheaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (orientation() == Qt::Vertical) {
        const int section = logicalIndexAt(event->position().toPoint().y());
        // The first press of the pair has already asked for this row. If the move was refused, the
        // row is not current and the base class gets the event.
        if (section >= 0 && isSelected(section)) {
            emit RowDoubleClicked(section);
            return;
        }
    }
    QHeaderView::mouseDoubleClickEvent(event);
}
