/*
 * Draws the blue symbols in code at whatever size is asked for. Coordinates are fractions of that
 * size; bars are painted directly as rectangles, while an arrowhead is gathered in a path that is
 * filled after the switch.
 */
#include "views/gui/DefineIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace defineicons {

QIcon blueIcon(Shape shape, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x15, 0x65, 0xc0);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    const qreal s = size;
    // At size 20 a bar is 4 thick, so it spans 8 to 12 across its middle and runs from 3 to 17.
    const qreal bar = s / 5.0;
    QPainterPath path;
    switch (shape) {
    case Plus:
        p.drawRect(QRectF(s * 0.15, (s - bar) / 2, s * 0.7, bar));
        p.drawRect(QRectF((s - bar) / 2, s * 0.15, bar, s * 0.7));
        break;
    case Minus:
        p.drawRect(QRectF(s * 0.15, (s - bar) / 2, s * 0.7, bar));
        break;
    case Up:
        path.moveTo(s / 2, s * 0.15);
        path.lineTo(s * 0.88, s * 0.8);
        path.lineTo(s * 0.12, s * 0.8);
        break;
    case Down:
        path.moveTo(s * 0.12, s * 0.2);
        path.lineTo(s * 0.88, s * 0.2);
        path.lineTo(s / 2, s * 0.85);
        break;
    case Right:
        path.moveTo(s * 0.2, s * 0.12);
        path.lineTo(s * 0.85, s / 2);
        path.lineTo(s * 0.2, s * 0.88);
        break;
    }
    // Plus and Minus leave the path empty and are already drawn.
    if (!path.isEmpty()) {
        path.closeSubpath();
        p.drawPath(path);
    }
    p.end();
    return QIcon(picture);
}

} // namespace defineicons
