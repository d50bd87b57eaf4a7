#pragma once

#include "VxServerProcess.h"
#include "widgets/ModalSeam.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <functional>

// What the views suites share against vxserver: starting it on the demo
// study, running a dialog modally and counting the requests it logged.
namespace ViewsFixture {

// Starts the server with the test settings folder; false, with the reason
// in why, when it cannot start.
inline bool startServer(ost::VxServerProcess &server, QString *why)
{
    QStandardPaths::setTestModeEnabled(true);
    return server.start(why);
}

// Each test starts with no answers queued for the modal dialogs and an
// empty request log.
inline bool freshStart(ost::VxServerProcess &server)
{
    ModalSeam::clear();
    return server.clearLog();
}

// Runs the dialog modally and does the steps once it shows; a dialog
// still open after them is cancelled.
template <class Dialog> int run(Dialog &d, const std::function<void()> &steps)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &d, [&d, &poll, steps] {
        if (!d.isVisible())
            return;
        poll.stop();
        steps();
        if (d.isVisible())
            d.slotCancel();
    });
    poll.start();
    return d.exec();
}

// How many lines of the server's request log hold what.
inline int logged(ost::VxServerProcess &server, const QString &what)
{
    int n = 0;
    for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        n += l.contains(what) ? 1 : 0;
    return n;
}

// Opens the dialog (which takes the list's lock) and destroys it while it
// shows, as closing the study does, with the server's answer to the unlock
// command held back. A call queued into the dialog during that wait finds
// it whole or not: true when it did and the unlock was sent.
template <class Dialog> bool wholeWhileUnlocking(ost::VxServerProcess &server, Dialog *d, const QString &unlock)
{
    const int unlocks = logged(server, QStringLiteral("cmd=") + unlock);
    if (!server.faultStall(unlock, 600))
        return false;
    QPointer<QObject> guard(d);
    bool called = false;
    bool whole = false;
    QObject context;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        if (!d->isVisible() || !d->isEditMode())
            return;
        poll.stop();
        QTimer::singleShot(150, &context, [&] {
            called = true;
            whole = guard && qobject_cast<Dialog *>(guard.data());
        });
        d->deleteLater();
    });
    poll.start();
    d->exec();
    const QDeadlineTimer deadline(5000);
    while ((guard || !called) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    server.clearFaults();
    return whole && logged(server, QStringLiteral("cmd=") + unlock) == unlocks + 1;
}

} // namespace ViewsFixture
