#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

class DB;
class QWindow;
class VXwaitDialog;

// A nested event loop in which a caller waits for its server reply: it ends
// when the caller's event() emits RequestProcessed(status) into slotQuit(),
// or with 602 when the connection is lost. After a minute without an answer
// the wait dialog shows the elapsed time, and what the connection says the
// wait waits for, and lets the user keep waiting or quit the application.
class VXeventLoop : public QEventLoop
{
    Q_OBJECT
public:
    explicit VXeventLoop(QObject *parent);
    ~VXeventLoop() override;

    void setDB(DB *connection);
    int exec(QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents, bool needConnection = true);
    void setTimerInterval(int ms);
    void setTimerEnabled(bool on);
    void setBusyCursor(bool on);

    // Tests run the wait-dialog clock faster: every timer interval is divided
    // by this (1 normally); the elapsed time shown is not.
    static void setTimeDivisor(int divisor);

    int lastStatus() const { return status; }
    bool isWaiting() const { return waiting; }
    VXwaitDialog *waitDialog() const { return dialog.get(); }

public slots:
    void slotQuit(int status);
    void slotLostConnection();

private slots:
    void slotTimeOut();
    void slotResetTimer();
    void slotExitTool();
    void showWaitText();

private:
    void startTimer(int ms);
    // The first interval of a wait: a timer still running from a wait
    // before it is left to run and set right when it fires.
    void armFirstInterval();
    void setWaitText();
    static QString appName();

    QPointer<DB> db;
    int status = 0;
    bool waiting = false;
    bool busyCursor = true;
    bool cursorWasWaiting = false;
    bool timerEnabled = true;
    int interval = 60000;
    int nextInterval = 0;
    int minutes = 0;
    int seconds = 0;
    QTimer timer;
    // Since when this wait waits, and whether the timer counts the wait's
    // later intervals (the dialog's) rather than its first.
    QElapsedTimer waitStart;
    bool pastFirstInterval = false;
    std::unique_ptr<VXwaitDialog> dialog;
    QPointer<QWindow> activeWindow;
    bool cursorSet = false;
};
