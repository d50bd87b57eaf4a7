#pragma once

#include <QObject>

// Tells, queued, when the last run in progress has ended: the run's own
// function has returned before a restart can come.
class AccountedRunEvents : public QObject
{
    Q_OBJECT
signals:
    void lastEnded();
};

// A run that keeps an account of what it did (a package run's, an
// import's or a batch run's log, a print's or an export's closing message)
// holds an AccountedRun while it runs, from before its first wait to
// after its closing message. A lost connection ends the run's waits at once
// (602); the program starts again for a new connection only once the last
// such run has written its account and said so, never in the middle of it
// with its files half written and no word of what was done. The main
// window, which decides the restart (DEdid::slotLostConnection), asks
// inProgress() and waits for lastEnded().
class AccountedRun
{
public:
    AccountedRun();
    ~AccountedRun();
    AccountedRun(const AccountedRun &) = delete;
    AccountedRun &operator=(const AccountedRun &) = delete;

    static bool inProgress();
    static AccountedRunEvents *events();
};
