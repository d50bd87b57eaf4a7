#pragma once

#include <QObject>
#include <QToolButton>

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

// Gives a window's zoom out, actual size and zoom in buttons their icons (the
// actual size one starts disabled).
void setZoomButtonIcons(QToolButton *out, QToolButton *actual, QToolButton *in);

// Sets up the zoom buttons of a window with slotZoomIn, slotZoomOut and
// slotZoomActual: their icons, and each button calls its step.
template <class Form> void setUpZoomButtons(Form *form, QToolButton *out, QToolButton *actual, QToolButton *in)
{
    setZoomButtonIcons(out, actual, in);
    QObject::connect(out, &QToolButton::clicked, form, &Form::slotZoomOut);
    QObject::connect(in, &QToolButton::clicked, form, &Form::slotZoomIn);
    QObject::connect(actual, &QToolButton::clicked, form, &Form::slotZoomActual);
}
