#pragma once

#include <QPointer>
#include <QtGlobal>

class QSplashScreen;
class QWidget;

// The automatic logout's countdown: a small yellow window over the active
// window that a click dismisses, keeping the session.
class AutoLogoutSplash
{
public:
    explicit AutoLogoutSplash(QWidget *owner);
    virtual ~AutoLogoutSplash();

    // True when the countdown ran out (the logout goes ahead), false when the
    // user clicked it away.
    bool splashAutoLogout(QWidget *parent, unsigned seconds);
    void cancelAutoLogout();

    QSplashScreen *splashScreen;
    QWidget *splashOwner;
    QPointer<QWidget> lastActiveWindow;
    Qt::WindowFlags savedFlags;
};
