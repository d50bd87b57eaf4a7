/*
 * Shows a countdown in one reused splash window and blocks the caller until it runs out or the
 * window is hidden. The wait loop handles events itself, so a click reaches the splash, which
 * hides and thereby ends the loop. Both ways out go through cancelAutoLogout, which hands the
 * window back to its owner.
 */
#include "app/AutoLogoutSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSplashScreen>

namespace {
constexpr Qt::WindowFlags kSplashFlags = Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

AutoLogoutSplash::AutoLogoutSplash(QWidget *owner)
    : splashOwner(owner)
{
    QPixmap yellow(300, 70);
    yellow.fill(Qt::yellow);
    splashScreen = new QSplashScreen(yellow, kSplashFlags);
    splashScreen->setParent(owner, kSplashFlags);
    splashScreen->resize(300, 70);
    splashScreen->hide();
}

AutoLogoutSplash::~AutoLogoutSplash()
{
    delete splashScreen;
}

bool AutoLogoutSplash::splashAutoLogout(QWidget *parent, unsigned seconds)
{
    lastActiveWindow = QApplication::activeWindow();
    if (parent) {
        savedFlags = splashScreen->windowFlags();
        // Reparenting hides a widget, so this has to come before show().
        splashScreen->setParent(parent, kSplashFlags);
    }
    splashScreen->show();
    splashScreen->raise();
    splashScreen->activateWindow();
    QElapsedTimer timer;
    timer.start();
    const qint64 limit = qint64(seconds) * 1000;
    while (splashScreen->isVisible()) {
        const qint64 elapsed = timer.elapsed();
        // Ten seconds with 2500 ms elapsed show 10 - 2 = 8 left.
        if (elapsed > limit) {
            cancelAutoLogout();
            return true;
        }
        if (elapsed == limit)
            splashScreen->showMessage(
                QCoreApplication::translate("QCoreApplication", "Good Bye"), Qt::AlignCenter, Qt::black);
        else
            splashScreen->showMessage(
                QCoreApplication::translate("QCoreApplication", "%1 will auto logout in %2 seconds")
                        .arg(QCoreApplication::applicationName())
                        .arg(qint64(seconds) - elapsed / 1000)
                    + QLatin1String("\n\n")
                    + QCoreApplication::translate("QCoreApplication", "Click here to keep it alive."),
                Qt::AlignCenter, Qt::black);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    cancelAutoLogout();
    return false;
}

// Calling this from an event handler during the countdown hides the splash, so splashAutoLogout
// returns false.
void AutoLogoutSplash::cancelAutoLogout()
{
    // After a click the splash is already hidden and focus is left alone; the QPointer is null if
    // the earlier window has been destroyed.
    if (lastActiveWindow && splashScreen->isVisible()) {
        lastActiveWindow->raise();
        lastActiveWindow->activateWindow();
    }
    splashScreen->hide();
    splashScreen->setParent(splashOwner, savedFlags ? savedFlags : kSplashFlags);
}
