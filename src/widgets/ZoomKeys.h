#pragma once

class QEvent;

// The zoom a key press asks for: Ctrl with Plus (or Equal) zooms in, Ctrl
// with Minus zooms out, Ctrl with 0 goes back to the actual size.
enum class ZoomKey { None, In, Out, Actual };

ZoomKey zoomKey(const QEvent *event);

// Takes the zoom keys for a window with slotZoomIn, slotZoomOut and
// slotZoomActual: true where the event was one of them and its step ran.
template <class Form> bool zoomByKey(const QEvent *event, Form *form)
{
    switch (zoomKey(event)) {
    case ZoomKey::In:
        form->slotZoomIn();
        return true;
    case ZoomKey::Out:
        form->slotZoomOut();
        return true;
    case ZoomKey::Actual:
        form->slotZoomActual();
        return true;
    case ZoomKey::None:
        break;
    }
    return false;
}
