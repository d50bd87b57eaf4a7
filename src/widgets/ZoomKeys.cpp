#include "widgets/ZoomKeys.h"

#include <QKeyEvent>

ZoomKey zoomKey(const QEvent *event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return ZoomKey::None;
    const auto *key = static_cast<const QKeyEvent *>(event);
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
