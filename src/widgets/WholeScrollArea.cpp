/*
 * Derives the area's size hint from the full size of the widget it holds, and calls updateGeometry
 * when that may have changed, so the parent layout asks again.
 */
#include "widgets/WholeScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

QSize WholeScrollArea::sizeHint() const
{
    const QWidget *held = widget();
    if (!held)
        return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    // A resizable widget follows the viewport, so its hint counts rather than its current size; a
    // frame of 1 adds 2 each way.
    QSize size = (widgetResizable() ? held->sizeHint() : held->size()) + QSize(f, f);
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rheight() += horizontalScrollBar()->sizeHint().height();
    return size;
}

void WholeScrollArea::measureAgain()
{
    if (!widget())
        return;
    for (QWidget *w : widget()->findChildren<QWidget *>())
        w->updateGeometry();
    // Layouts cache their hints, so nested ones too are invalidated before the area announces a
    // new size.
    for (QLayout *l : widget()->findChildren<QLayout *>())
        l->invalidate();
    widget()->updateGeometry();
    updateGeometry();
}

bool WholeScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // What it holds laid out anew (a part shown or hidden): the window asks
    // again how much room it wants.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
