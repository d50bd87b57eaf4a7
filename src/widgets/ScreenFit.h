#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Every window of the program but the main window comes up wholly on the
// screen it opens on, the help window among them: a dialog centred over a window low on the screen, a
// picker placed beside a field at the screen's edge, a login window where
// the last one stood, a dialog that grows as it fills. The one rule of
// placement; a window that places itself moves where it wants and this
// keeps it on the screen, frame and all; one that asks for no place is
// given the middle of the screen before the window manager sees it.
class ScreenFit : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application from now on; once is enough.
    static void install();
    // The window places itself where the user left it and is never moved:
    // the program's main window.
    static void keepPlaceOf(QWidget *window);

    // Where a window's frame goes to lie wholly inside the area: moved left
    // and up as little as it must, its top left never outside the area,
    // and no larger than the area.
    static QRect fitted(const QRect &frame, const QRect &area);

    // The largest size the window's own area may take on the available part
    // of its screen, the window manager's frame counted.
    static QSize availableSize(const QWidget *window);
    // Moves (and, larger than the screen, shrinks) the window so that its
    // frame lies on the available part of the screen that holds its centre.
    // Before the window's first show its frame is the one the windows
    // already up have.
    static void fitWindow(QWidget *window);
    // Places the window, frame and all, in the middle of the available part
    // of the screen of the active window, shrunk to fit it.
    static void placeWindow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
