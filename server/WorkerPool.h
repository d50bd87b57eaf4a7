#pragma once

#include "HttpMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

// Threads for the work one request may take long over (a page image's
// covered boxes, a password's hash), so that the server's own thread goes
// on serving every other connection meanwhile. A login runs at most
// perLogin jobs at once; the others wait their turn in the order they
// came, so one user's work never takes every thread. Each job makes its
// result from what it was given alone, and the result is handed back on
// the server's thread.
class WorkerPool : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<HttpReply()>;
    using Done = std::function<void(HttpReply)>;
    static constexpr int perLogin = 2;

    explicit WorkerPool(QObject *parent = nullptr);
    ~WorkerPool() override;

    void run(const QString &login, Job job, Done done);

private:
    void startWhatMay();

    struct Waiting
    {
        QString login;
        Job job;
        Done done;
    };
    QThreadPool threads;
    std::deque<Waiting> waiting;
    QHash<QString, int> running;
    int busy = 0;
};

// A reply made by a job of the pool: the connection steps it once to hand
// the job over, and again once the pool has the result, which then
// (optional, on the server's thread) makes into the reply. The connection's
// next requests wait for it, so replies go in request order.
class PooledReply : public ReplyWork, public std::enable_shared_from_this<PooledReply>
{
public:
    using Then = std::function<HttpReply(HttpReply)>;
    PooledReply(WorkerPool &pool, QString login, WorkerPool::Job job, Then then = Then());

    bool step(HttpReply &reply) override;
    bool resumes(QObject *context, std::function<void()> resume) override;

private:
    enum class State { Waiting, Running, Done };
    WorkerPool &pool;
    QString login;
    WorkerPool::Job job;
    Then then;
    State state = State::Waiting;
    HttpReply result;
    QPointer<QObject> context;
    std::function<void()> resume;
};
