#pragma once

#include "VxServerProcess.h"
#include "widgets/ModalSeam.h"

#include <QByteArray>
#include <QObject>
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

} // namespace ViewsFixture
