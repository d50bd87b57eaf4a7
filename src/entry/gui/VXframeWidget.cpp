/*
 * Paints a frame two pixels wide in frame_color over a plain background. The frame is painted at
 * all times: erasing it means giving it the background colour, and the slots ask for a repaint
 * after a change.
 */
#include "entry/gui/VXframeWidget.h"

#include "entry/gui/EdcColor.h"

#include <QPainter>

namespace {
void setBackground(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setBrush(QPalette::All, QPalette::Window, c);
    pal.setBrush(QPalette::All, QPalette::Base, c);
    w->setPalette(pal);
}
} // namespace

VXframeWidget::VXframeWidget(QWidget *parent, const QString &name)
    : QWidget(parent)
{
    setObjectName(name);
    const QColor bg = fieldColor().backgroundColor();
    setBackground(this, bg);
    setAutoFillBackground(true);
    frame_color = bg;
    setFocusPolicy(Qt::NoFocus);
}

void VXframeWidget::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(frame_color, 1));
    // Outlines whose edges lie on (0, 0)-(w-2, h-2) and one pixel inside.
    p.drawRect(0, 0, width() - 2, height() - 2);
    p.drawRect(1, 1, width() - 4, height() - 4);
}

void VXframeWidget::slotDrawFrame(const QColor &c)
{
    if (frame_color != c) {
        frame_color = c;
        update();
    }
}

void VXframeWidget::slotEraseFrame()
{
    // Taken from the palette, so it follows a background set by slotChangeBackgroundColor.
    const QColor bg = palette().color(QPalette::Window);
    if (frame_color != bg) {
        frame_color = bg;
        update();
    }
}

void VXframeWidget::slotChangeBackgroundColor(const QColor &c, bool repaintNow)
{
    setBackground(this, c);
    // The frame takes the new background too and stays invisible until slotDrawFrame gives it
    // another colour.
    frame_color = c;
    if (repaintNow)
        repaint();
    else
        update();
}
