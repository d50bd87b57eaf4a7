#pragma once

// Acting in a dialog that the program runs modally (exec) as a user would:
// the action runs once the dialog of the class is the active modal widget,
// and a dialog the action left open is closed then. A dialog that never
// comes leaves its poll with the application, which ends it. Header only.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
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

// Closes, as it shows, every dialog the program runs modally while it
// lives, keeping its class, title and texts: where each answer a test
// expects is queued on the modal seam, a dialog run for real is one it did
// not expect, and the step fails by name with what the dialog said instead
// of waiting for a user who never comes. A dialog `answers` answers (true)
// is left to it.
class UnansweredDialogs
{
public:
    explicit UnansweredDialogs(std::function<bool(QDialog *)> answers = nullptr)
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, answers] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || (answers && answers(d)))
                return;
            QStringList texts { QString::fromLatin1(d->metaObject()->className()), d->windowTitle() };
            for (const QLabel *label : d->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            shown << texts.join(QStringLiteral(": "));
            d->reject();
        });
        poll.start();
    }
    bool none() const { return shown.isEmpty(); }
    QString text() const { return QStringLiteral("unanswered dialog: ") + shown.join(QStringLiteral("; ")); }

private:
    QTimer poll;
    QStringList shown;
};
