/*
 * Draws the focus rectangle as a plain outline in the option's text colour and sets both
 * focus-frame margins to 0; other primitives and metrics go to QProxyStyle unchanged.
 */
#include "entry/gui/VXfocusStyle.h"

#include <QPainter>
#include <QStyleOption>

VXfocusStyle::VXfocusStyle() = default;
VXfocusStyle::~VXfocusStyle() = default;

void VXfocusStyle::drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const
{
    if (e != QStyle::PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(e, o, p, w);
        return;
    }
    if (!o || !p || o->version <= 0 || o->type != QStyleOption::SO_FocusRect)
        return;
    // The painter is the caller's, so its pen is kept here and put back after the outline.
    const QPen pen = p->pen();
    p->setPen(o->palette.color(QPalette::Text));
    const QRect &r = o->rect;
    // Edges on (left+1, top+1) and (right-2, bottom-2).
    p->drawRect(r.left() + 1, r.top() + 1, r.right() - 2 - (r.left() + 1), r.bottom() - 2 - (r.top() + 1));
    p->setPen(pen);
}

int VXfocusStyle::pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const
{
    if (m == QStyle::PM_FocusFrameVMargin || m == QStyle::PM_FocusFrameHMargin)
        return 0;
    return QProxyStyle::pixelMetric(m, o, w);
}
