/*
 * Maps a key press to a zoom step and dresses the zoom buttons; the header's templates build on
 * both to reach a window's slots.
 */
#include "widgets/ZoomKeys.h"

#include "widgets/images/zoom_eq.xpm.h"
#include "widgets/images/zoom_in.xpm.h"
#include "widgets/images/zoom_out.xpm.h"

#include <QKeyEvent>
#include <QPixmap>

ZoomKey zoomKey(const QEvent *event)
{
    // The type is checked before the cast, and null gives None.
    if (!event || event->type() != QEvent::KeyPress)
        return ZoomKey::None;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Other modifiers may be held too: Ctrl+Shift with Plus still zooms in.
    if (!(key->modifiers() & Qt::ControlModifier))
        return ZoomKey::None;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return ZoomKey::In;
    case Qt::Key_Minus:
        return ZoomKey::Out;
    case Qt::Key_0:
        return ZoomKey::Actual;
    default:
        return ZoomKey::None;
    }
}

void setZoomButtonIcons(QToolButton *out, QToolButton *actual, QToolButton *in)
{
    out->setIconSize(QSize(16, 16));
    out->setIcon(QPixmap(zoom_out_xpm));
    actual->setIcon(QPixmap(zoom_eq_xpm));
    actual->setEnabled(false);
    in->setIconSize(QSize(16, 16));
    in->setIcon(QPixmap(zoom_in_xpm));
}
