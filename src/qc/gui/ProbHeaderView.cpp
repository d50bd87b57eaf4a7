/*
 * Paints a two-part title with a check box over section 3 of a horizontal header and turns presses
 * on that box into the Toggled signal. paintEvent stores the box's rectangle and mousePressEvent
 * tests against it, so the switch answers only after it has been painted. showChecked changes the
 * state silently, so a listener can use it to mirror the table without setting off another
 * Toggled.
 */
#include "qc/gui/ProbHeaderView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

ProbHeaderView::ProbHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{ }

void ProbHeaderView::setDrawSpecial(bool on, bool on2)
{
    drawSpecial = on;
    // Only a ticked box with on2 false is changed, and listeners are told; on2 true does not tick
    // an unticked box.
    if (on && checked && !on2) {
        checked = false;
        viewport()->update();
        emit Toggled(false);
    }
}

void ProbHeaderView::showChecked(bool on)
{
    if (checked == on)
        return;
    checked = on;
    viewport()->update();
}

int ProbHeaderView::switchWidth() const
{
    const QFontMetrics fm = fontMetrics();
    // Each half holds its text with a little room; the right half also the box.
    const int half = std::max(fm.horizontalAdvance(tr("QC Problem")) + 6, 24 + fm.horizontalAdvance(tr("All")) + 6);
    // paintEvent splits the section in the middle, so both halves need the wider one's width:
    // parts of 70 and 50 pixels ask for 140.
    return 2 * half;
}

QPixmap ProbHeaderView::checkBoxImage(bool isChecked)
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient shade(QPointF(2, 2), QPointF(14, 14));
    shade.setColorAt(0, QColor(0xdc, 0xdc, 0xd7));
    shade.setColorAt(1, Qt::white);
    p.fillRect(QRect(2, 2, 12, 12), shade);
    p.setPen(QColor(0x1c, 0x51, 0x80));
    p.drawRect(QRect(1, 1, 13, 13));
    if (isChecked) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen tick(QColor(0x00, 0x8a, 0x00), 2);
        p.setPen(tick);
        const QPointF points[3] = { QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5) };
        p.drawPolyline(points, 3);
    }
    return image;
}

void ProbHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // The title belongs to section 3, which exists only from four sections on.
    if (!drawSpecial || orientation() != Qt::Horizontal || count() <= 3)
        return;
    const int x = sectionViewportPosition(3);
    const int w = sectionSize(3);
    const int h = sizeHint().height();
    const int half = w / 2;
    QPainter p(viewport());
    QStyle *s = style();
    s->drawItemText(
        &p, QRect(x, 0, half, h), int(Qt::AlignRight | Qt::AlignVCenter), palette(), true, tr("QC Problem"));
    boxRect = QRect(x + half, 0, 24, h);
    s->drawItemPixmap(&p, boxRect, Qt::AlignCenter, checkBoxImage(checked));
    s->drawItemText(
        &p, QRect(x + half + 24, 0, half - 24, h), int(Qt::AlignLeft | Qt::AlignVCenter), palette(), true, tr("All"));
}

void ProbHeaderView::mousePressEvent(QMouseEvent *event)
{
    // A press on the box is not passed to the base class, so it does not also act as a press on
    // the section.
    if (drawSpecial && boxRect.isValid() && boxRect.contains(event->position().toPoint())) {
        checked = !checked;
        viewport()->update();
        emit Toggled(checked);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}
