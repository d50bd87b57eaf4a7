#pragma once

// Acting in a dialog that the program runs modally (exec) as a user would:
// the action runs once the dialog of the class is the active modal widget,
// and a dialog the action left open is closed then. A dialog that never
// comes leaves its poll with the application, which ends it. Header only.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

template <class Dialog> void whenModal(const std::function<void(Dialog *)> &act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(d);
        if (d->isVisible())
            static_cast<QDialog *>(d)->reject();
    });
    poll->start();
}
