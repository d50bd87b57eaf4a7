/*
 * Turns mouse presses on a table's header into signals instead of selections. A press goes out as
 * AboutToSelect and is not passed on to QHeaderView; beyond the last section it does nothing. A
 * double click looks at the selection as it stands by then, and falls back on QHeaderView unless
 * it hits a selected row.
 */
#include "lists/gui/VXheaderView.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

VXheaderView::VXheaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void VXheaderView::mousePressEvent(QMouseEvent *event)
{
    // The header's own press would select and start a drag selection; the
    // table moves its current row itself, and may refuse.
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(orientation() == Qt::Vertical ? pos.y() : pos.x());
    if (section < 0)
        return;
    if (orientation() == Qt::Vertical)
        emit AboutToSelect(section, 0);
    else
        emit AboutToSelect(0, section);
}

void VXheaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (orientation() == Qt::Vertical) {
        const int section = logicalIndexAt(event->position().toPoint().y());
        QItemSelectionModel *selection = selectionModel();
        // Checking the selection keeps a row from being opened when the table refused to move to
        // it.
        if (section >= 0 && selection && selection->isRowSelected(section, rootIndex())) {
            emit RowDoubleClicked(section);
            return;
        }
    }
    QHeaderView::mouseDoubleClickEvent(event);
}
