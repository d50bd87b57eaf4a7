#pragma once

#include <QObject>

// A dialog that closes gives the keyboard back to the window it was opened
// over. A window manager does this for us; without one (a bare X display, the
// offscreen platform) no window of the program would be active after the
// dialog, and the main window's shortcuts would go nowhere until a click.
// Only a dialog that was the active window hands on, so a dialog closed by a
// timer while the user works in another program takes nothing from it.
class DialogActivation : public QObject
{
    Q_OBJECT
public:
    // Watches every dialog of the application from now on; once is enough.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
