#include "widgets/ScreenFit.h"

#include <QApplication>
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

} // namespace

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
    const QRect frame = window->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect to = fitted(frame, screen->availableGeometry());
    if (to == frame)
        return;
    // The frame's own thickness stays outside the window's size.
    if (to.size() != frame.size())
        window->resize(window->size() - (frame.size() - to.size()));
    window->move(to.topLeft());
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!placesOnShow(window))
        return false;
    fitWindow(window);
    // Again once the window has taken the size its contents give it and
    // the window manager its frame.
    QPointer<QWidget> shown = window;
    QTimer::singleShot(0, this, [shown] {
        if (shown && shown->isVisible())
            fitWindow(shown);
    });
    return false;
}
