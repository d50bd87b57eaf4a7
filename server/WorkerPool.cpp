#include "WorkerPool.h"

#include <QThread>

WorkerPool::WorkerPool(QObject *parent)
    : QObject(parent)
{
    threads.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

WorkerPool::~WorkerPool()
{
    threads.waitForDone();
}

void WorkerPool::run(const QString &login, Job job, Done done)
{
    waiting.push_back({ login, std::move(job), std::move(done) });
    startWhatMay();
}

// The oldest job whose login has a turn left goes to the next free thread.
void WorkerPool::startWhatMay()
{
    for (auto it = waiting.begin(); it != waiting.end() && busy < threads.maxThreadCount();) {
        if (running.value(it->login) >= perLogin) {
            ++it;
            continue;
        }
        Waiting w = std::move(*it);
        it = waiting.erase(it);
        ++busy;
        ++running[w.login];
        threads.start([this, w]() {
            HttpReply made = w.job();
            QMetaObject::invokeMethod(
                this,
                [this, w, made]() {
                    --busy;
                    if (--running[w.login] <= 0)
                        running.remove(w.login);
                    w.done(made);
                    startWhatMay();
                },
                Qt::QueuedConnection);
        });
    }
}

PooledReply::PooledReply(WorkerPool &p, QString who, WorkerPool::Job j, Then t)
    : pool(p)
    , login(std::move(who))
    , job(std::move(j))
    , then(std::move(t))
{ }

bool PooledReply::step(HttpReply &reply)
{
    if (state == State::Waiting) {
        state = State::Running;
        // The work lives until its result is in, whether or not its
        // connection is still there to take it.
        const std::shared_ptr<PooledReply> self = shared_from_this();
        pool.run(login, std::move(job), [self](HttpReply made) {
            self->result = std::move(made);
            self->state = State::Done;
            if (self->context && self->resume)
                self->resume();
        });
        return false;
    }
    if (state == State::Running)
        return false;
    const bool compress = reply.compressWhenDone;
    reply = then ? then(std::move(result)) : std::move(result);
    reply.work.reset();
    reply.compressWhenDone = compress;
    return true;
}

bool PooledReply::resumes(QObject *c, std::function<void()> r)
{
    if (state != State::Running)
        return false;
    context = c;
    resume = std::move(r);
    return true;
}
