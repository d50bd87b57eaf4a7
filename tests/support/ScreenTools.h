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
