#pragma once

// Ends the test program with the test's name when the test has not ended in
// time: a window system caught in a circle of stacked windows turns at full
// speed and never comes back to the test, and a road that lost its way waits
// on a dialog no one answers; either would stand until the suite's timeout
// and say nothing of where. Header only.
//
// The deadline is watched by a thread of its own, so it holds however the
// program hangs. With dialogSeconds, the guard also watches, from the
// program's own loop (which a modal dialog keeps turning), for a modal
// dialog that asks the user (it has a push button) and stands unanswered
// that long: where every answer a test expects is queued on the modal seam,
// such a dialog is one the test did not expect, and the guard ends the
// program at once with its class, title and texts.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ost {

class HangGuard
{
public:
    // The test function being run, with its data row.
    static std::string currentTest()
    {
        std::string test = QTest::currentTestFunction() ? QTest::currentTestFunction() : "";
        if (QTest::currentDataTag())
            test += std::string("(") + QTest::currentDataTag() + ")";
        return test;
    }
    explicit HangGuard(int seconds, int dialogSeconds = 0)
        : HangGuard(currentTest().c_str(), seconds, dialogSeconds)
    { }
    HangGuard(const char *test, int seconds, int dialogSeconds = 0)
        : name(test)
        , watcher([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
                std::fprintf(stderr, "FAIL!  : %s did not end within %d s: the program hangs\n", name.c_str(), seconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        })
    {
        if (dialogSeconds > 0 && qApp)
            watchDialogs(dialogSeconds);
    }
    ~HangGuard()
    {
        poll.reset();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        watcher.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    void watchDialogs(int dialogSeconds)
    {
        poll = std::make_unique<QTimer>();
        poll->setInterval(250);
        QObject::connect(poll.get(), &QTimer::timeout, [this, dialogSeconds] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            bool asks = false;
            if (d && d->isVisible())
                for (const QPushButton *b : d->findChildren<QPushButton *>())
                    asks = asks || b->isVisible();
            if (!asks) {
                standing = nullptr;
                return;
            }
            if (standing != d) {
                standing = d;
                since = std::chrono::steady_clock::now();
                return;
            }
            if (std::chrono::steady_clock::now() - since < std::chrono::seconds(dialogSeconds))
                return;
            QStringList texts { QString::fromLatin1(d->metaObject()->className()), d->windowTitle() };
            for (const QLabel *label : d->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            std::fprintf(stderr, "FAIL!  : %s waits on a dialog no one answers (%d s): %s\n", name.c_str(),
                dialogSeconds, qPrintable(texts.join(QStringLiteral(": "))));
            std::fflush(stderr);
            std::_Exit(3);
        });
        poll->start();
    }

    std::string name;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::unique_ptr<QTimer> poll;
    QPointer<QDialog> standing;
    std::chrono::steady_clock::time_point since;
    std::thread watcher;
};

} // namespace ost
