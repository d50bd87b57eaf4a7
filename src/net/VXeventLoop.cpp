#include "net/VXeventLoop.h"

#include "net/DB.h"
#include "net/NetPrompts.h"
#include "util/ClientModes.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

namespace {

int timeDivisor = 1;

bool unattended()
{
    return isDEdavorClient() || isVXpdfpkgClient();
}

bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

void pushWaitCursor()
{
    if (haveGui())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void popCursor()
{
    if (haveGui())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

void VXeventLoop::setTimeDivisor(int divisor)
{
    timeDivisor = divisor < 1 ? 1 : divisor;
}

QString VXeventLoop::appName()
{
    const QString name = QCoreApplication::applicationName();
    return name.trimmed().isEmpty() ? QStringLiteral("Ostrella") : name;
}

VXeventLoop::VXeventLoop(QObject *parent)
    : QEventLoop(parent)
    , busyCursor(!unattended())
    , timerEnabled(!unattended())
    , dialog(NetPrompts::makeWaitDialog())
{
    timer.setSingleShot(true);
    const QString name = appName();
    dialog->setMesg(name + tr(" - Message"), tr("Waiting for server to complete.<br>Elapsed time: 1 min and counting."),
        tr("Please wait or click Exit to quit ") + name, true);
    dialog->setButtonLabel(tr("&OK"), tr("E&xit"));
    dialog->setDefaultButton(1);
    connect(dialog.get(), &VXwaitDialog::rejected, this, &VXeventLoop::slotResetTimer);
    connect(dialog.get(), &VXwaitDialog::accepted, this, &VXeventLoop::slotExitTool);
    connect(&timer, &QTimer::timeout, this, &VXeventLoop::slotTimeOut);
}

VXeventLoop::~VXeventLoop()
{
    slotQuit(0);
    if (db)
        db->cancel_request(parent());
    dialog->disconnect(this);
}

void VXeventLoop::setDB(DB *connection)
{
    if (db) {
        disconnect(db, &DB::disconnected, this, &VXeventLoop::slotLostConnection);
        disconnect(db, &DB::waitReasonChanged, this, &VXeventLoop::showWaitText);
    }
    db = connection;
    if (db) {
        connect(db, &DB::disconnected, this, &VXeventLoop::slotLostConnection);
        // A dialog shown says at once what the wait now waits for.
        connect(db, &DB::waitReasonChanged, this, &VXeventLoop::showWaitText);
    }
}

// The elapsed time, and below it what the connection says the wait waits
// for besides the server's work.
void VXeventLoop::showWaitText()
{
    if (!waiting || !dialog->isVisible())
        return;
    setWaitText();
}

void VXeventLoop::setWaitText()
{
    const QString name = appName();
    QString message
        = tr("Waiting for server to complete.<br>Elapsed time: %1 minutes %2 seconds...").arg(minutes).arg(seconds);
    const QString reason = db ? db->waitReason() : QString();
    if (!reason.isEmpty())
        message += QStringLiteral("<br><br>") + reason.toHtmlEscaped();
    dialog->setMesg(name + tr(" - Message"), message, tr("Please wait or click Exit to quit ") + name, true);
    dialog->setDefaultButton(1);
}

void VXeventLoop::setTimerInterval(int ms)
{
    interval = ms;
    nextInterval = 0;
    minutes = 0;
    seconds = 0;
}

void VXeventLoop::setTimerEnabled(bool on)
{
    if (!unattended())
        timerEnabled = on;
}

void VXeventLoop::setBusyCursor(bool on)
{
    if (!unattended())
        busyCursor = on;
}

void VXeventLoop::startTimer(int ms)
{
    timer.start(qMax(1, ms / timeDivisor));
}

// Most waits end within milliseconds, one after another: starting and
// stopping a timer for each is work every request pays. The first
// interval's timer is started only when none runs, and kept running when a
// wait ends; when it fires it counts from the start of the wait then under
// way, and stops when there is none.
void VXeventLoop::armFirstInterval()
{
    waitStart.start();
    pastFirstInterval = false;
    if (!timer.isActive())
        startTimer(interval);
}

int VXeventLoop::exec(QEventLoop::ProcessEventsFlags flags, bool needConnection)
{
    if (needConnection && (!db || !db->connected)) {
        status = 602;
        return status;
    }
    waiting = true;
    minutes = 0;
    seconds = 0;
    nextInterval = 0;
    activeWindow = haveGui() ? QGuiApplication::focusWindow() : nullptr;
    if (timerEnabled)
        armFirstInterval();
    cursorSet = false;
    cursorWasWaiting = false;
    if (busyCursor && haveGui()) {
        const QCursor *shown = QGuiApplication::overrideCursor();
        if (shown && shown->shape() == Qt::WaitCursor) {
            cursorWasWaiting = true;
        } else {
            pushWaitCursor();
            cursorSet = true;
        }
    }
    QEventLoop::exec(flags);
    return status;
}

void VXeventLoop::slotQuit(int st)
{
    if (!waiting) {
        status = st;
        return;
    }
    waiting = false;
    if (timerEnabled) {
        // The first interval's timer may go on for the next wait; the
        // dialog's are this wait's alone.
        if (pastFirstInterval)
            timer.stop();
        if (dialog->isVisible()) {
            // Closing counts as "&OK", which starts the timer again.
            dialog->close();
            timer.stop();
        }
    }
    if (cursorSet) {
        popCursor();
        cursorSet = false;
    }
    minutes = 0;
    seconds = 0;
    nextInterval = 0;
    status = st;
    quit();
}

void VXeventLoop::slotLostConnection()
{
    if (waiting)
        slotQuit(602);
}

void VXeventLoop::slotTimeOut()
{
    if (unattended() || !waiting || !timerEnabled)
        return;
    if (!pastFirstInterval) {
        // Started for a wait before this one: the rest of this wait's first
        // interval is still to come.
        const qint64 left = qint64(interval) / timeDivisor - waitStart.elapsed();
        if (left > 0) {
            timer.start(int(left));
            return;
        }
        pastFirstInterval = true;
    }
    int add;
    if (nextInterval == 0) {
        nextInterval = 5000;
        add = interval / 1000;
    } else {
        add = nextInterval / 1000;
    }
    seconds += add;
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    setWaitText();
    startTimer(nextInterval);
    if (dialog->isVisible())
        return;
    if (busyCursor || cursorWasWaiting)
        popCursor();
    dialog->exec();
}

void VXeventLoop::slotResetTimer()
{
    if (activeWindow) {
        activeWindow->requestActivate();
        activeWindow->raise();
    }
    if (busyCursor || cursorWasWaiting)
        pushWaitCursor();
    startTimer(interval);
    pastFirstInterval = true;
    nextInterval = 0;
}

void VXeventLoop::slotExitTool()
{
    if (db)
        db->cancel_requests();
    NetPrompts::exitApplication();
}
