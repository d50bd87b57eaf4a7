#pragma once

// What a window left on the screen, looked at as the tests of its painting
// do. Header only.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

// Whether the screen holds what the window draws afresh once the pending
// paints are done: nothing left stale by a paint of too small a region.
inline bool screenIsDrawn(QWidget *window)
{
    QCoreApplication::processEvents();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    const QImage fresh = window->grab().toImage();
    return !screen.isNull()
        && screen.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32);
}

// The first of the widgets whose text the window cuts: narrower than its
// text needs (within the widget's own maximum), or reaching past the right edge of the window. Null when
// every one shows its whole text.
inline QWidget *firstCutWidget(QWidget *window, const QList<QWidget *> &widgets)
{
    // A layout request handled by a splitter posts the next one to its
    // parent: a few passes let the chain settle.
    for (int i = 0; i < 16; ++i)
        QCoreApplication::processEvents();
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        const int needed = qMin(w->minimumSizeHint().width(), w->maximumWidth());
        if (w->width() < needed || inWindow.right() >= window->width())
            return w;
    }
    return nullptr;
}
