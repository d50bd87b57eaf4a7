#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

const char *const keepsPlace = "ostKeepsPlace";

// The windows that come up on their own: not the main window, which keeps
// the place and size the user gave it, nor menus, tool tips and other
// popups, which Qt places itself. Other main windows (the help window) are
// fitted as the dialogs are.
bool placesOnShow(const QWidget *w)
{
    if (!w || !w->isWindow() || w->property(keepsPlace).toBool())
        return false;
    // Maximised or full screen, the window manager gives it the screen.
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

QMargins marginsOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect area = w->geometry();
    return QMargins(area.left() - frame.left(), area.top() - frame.top(), frame.right() - area.right(),
        frame.bottom() - area.bottom());
}

// The frame the window manager puts around the window: its own once it has
// one; before its first show only the frames of the windows already up tell
// (one window manager frames them alike), and with none up the guess is an
// ample title bar and border.
QMargins frameOf(const QWidget *window)
{
    QMargins m = marginsOf(window);
    if (!m.isNull())
        return m;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            continue;
        m = marginsOf(top);
        if (!m.isNull())
            return m;
    }
    return QMargins(10, 40, 10, 10);
}

QScreen *screenOf(const QWidget *window, const QRect &frame)
{
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen ? screen : window->screen();
}

// Gives the window's own area that place and size, the window manager's
// frame to go around it (move() would place the frame, counting one not yet
// drawn as none). A window that takes the size of its contents as it shows
// still does so, unless it had to shrink.
void setArea(QWidget *window, const QRect &area)
{
    const bool sized = window->testAttribute(Qt::WA_Resized) || area.size() != window->size();
    window->setGeometry(area);
    window->setAttribute(Qt::WA_Resized, sized);
}

// No larger, frame and all, than the available area of its screen.
void shrinkToScreen(QWidget *window)
{
    const QSize size = window->size().boundedTo(ScreenFit::availableSize(window));
    if (size != window->size())
        window->resize(size);
}

} // namespace

QSize ScreenFit::availableSize(const QWidget *window)
{
    const QMargins m = frameOf(window);
    const QScreen *screen = screenOf(window, window->geometry().marginsAdded(m));
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size().shrunkBy(m);
}

void ScreenFit::install()
{
    static QPointer<ScreenFit> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ScreenFit(qApp);
    qApp->installEventFilter(keeper);
}

void ScreenFit::keepPlaceOf(QWidget *window)
{
    if (window)
        window->setProperty(keepsPlace, true);
}

QRect ScreenFit::fitted(const QRect &frame, const QRect &area)
{
    if (!area.isValid())
        return frame;
    QRect out(frame.topLeft(), QSize(std::min(frame.width(), area.width()), std::min(frame.height(), area.height())));
    if (out.right() > area.right())
        out.moveRight(area.right());
    if (out.bottom() > area.bottom())
        out.moveBottom(area.bottom());
    if (out.left() < area.left())
        out.moveLeft(area.left());
    if (out.top() < area.top())
        out.moveTop(area.top());
    return out;
}

void ScreenFit::fitWindow(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const QMargins m = frameOf(window);
    const QRect frame = window->geometry().marginsAdded(m);
    QScreen *screen = screenOf(window, frame);
    if (!screen)
        return;
    const QRect to = fitted(frame, screen->availableGeometry());
    if (to != frame)
        setArea(window, to.marginsRemoved(m));
}

void ScreenFit::placeWindow(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const QWidget *over = QApplication::activeWindow();
    QScreen *screen = over && over != window ? over->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins m = frameOf(window);
    QRect frame(QPoint(), window->size().grownBy(m));
    frame.moveCenter(area.center());
    setArea(window, fitted(frame, area).marginsRemoved(m));
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!placesOnShow(window))
        return false;
    // A window that asked for no place would be placed by the window
    // manager, which may put it part way off the screen: it is given its
    // place before the window manager sees it. A dialog has its place from
    // Qt, over the window it opens from, as it shows, after this.
    if (window->testAttribute(Qt::WA_Moved))
        fitWindow(window);
    else if (qobject_cast<QDialog *>(window))
        shrinkToScreen(window);
    else
        placeWindow(window);
    // Again once the window has taken the size its contents give it and
    // the window manager its frame.
    QPointer<QWidget> shown = window;
    QTimer::singleShot(0, this, [shown] {
        if (shown && shown->isVisible())
            fitWindow(shown);
    });
    return false;
}
