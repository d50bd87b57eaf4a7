#pragma once

#include <QObject>

class QWidget;

// Two things a window manager would do for a dialog, done by the program so
// they hold under every one.
//
// A dialog goes over the window the user works in. A dialog shown with no
// parent, or for a window that is hidden or is not the one in use, would
// otherwise be stacked for a window the user does not see (the X client
// leader, a hidden page): it may open under the main window, which then
// takes no clicks while the dialog waits and looks hung.
//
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

    // The window a dialog about to show belongs to: the dialog running
    // modally that the user answers now, else the active window, else the
    // visible window of the dialog's parent, else the program's visible main
    // window; never a window stacked over the dialog, directly or through
    // others. Null when none is on screen.
    static QWidget *windowFor(const QWidget *dialog);
    // The window is stacked over the dialog: the dialog is its transient
    // parent, or the transient parent of one under it.
    static bool isStackedOver(const QWidget *window, const QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
