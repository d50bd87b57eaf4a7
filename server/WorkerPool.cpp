#include "WorkerPool.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

WorkerPool::WorkerPool(QObject *parent)
    : QObject(parent)
{
    threads.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    nextDue.setSingleShot(true);
    connect(&nextDue, &QTimer::timeout, this, &WorkerPool::startWhatMay);
}

WorkerPool::~WorkerPool()
{
    threads.waitForDone();
}

void WorkerPool::run(const QString &login, Job job, Done done, Turn turn)
{
    // The jobs nobody waits for go first, so that no place in the queue is
    // held across a removal.
    dropUnwanted();
    if (turn.mostWaiting > 0) {
        int bounded = 0;
        auto last = waiting.end();
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (it->login == login && it->turn.mostWaiting > 0) {
                if (last == waiting.end() || it->turn.behind > last->turn.behind)
                    last = it;
                ++bounded;
            }
        }
        if (bounded >= turn.mostWaiting) {
            // Answered on the next turn of the server's loop, never inside
            // the request that pushed it out.
            const auto giveWay = [this](Done done, HttpReply reply) {
                QMetaObject::invokeMethod(
                    this, [done = std::move(done), reply = std::move(reply)]() { done(reply, false); },
                    Qt::QueuedConnection);
            };
            if (turn.behind > last->turn.behind) {
                giveWay(std::move(done), std::move(turn.gaveWay));
                return;
            }
            Waiting out = std::move(*last);
            waiting.erase(last);
            giveWay(std::move(out.done), std::move(out.turn.gaveWay));
        }
    }
    const QDeadlineTimer due(qMax(0, turn.waitMs));
    waiting.push_back({ login, std::move(job), std::move(done), std::move(turn), due });
    startWhatMay();
}

void WorkerPool::dropUnwanted()
{
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                      [](const Waiting &w) { return w.turn.wanted && !w.turn.wanted(); }),
        waiting.end());
}

// The oldest job that is due and whose login has a turn left goes to the
// next free thread.
void WorkerPool::startWhatMay()
{
    dropUnwanted();
    qint64 soonest = -1;
    for (auto it = waiting.begin(); it != waiting.end() && busy < threads.maxThreadCount();) {
        if (!it->due.hasExpired()) {
            const qint64 left = it->due.remainingTime();
            soonest = soonest < 0 ? left : qMin(soonest, left);
            ++it;
            continue;
        }
        if (running.value(it->login) >= perLogin) {
            ++it;
            continue;
        }
        Waiting w = std::move(*it);
        it = waiting.erase(it);
        ++busy;
        ++running[w.login];
        threads.start([this, login = w.login, job = std::move(w.job), done = std::move(w.done)]() {
            HttpReply made = job();
            QMetaObject::invokeMethod(
                this,
                [this, login, done, made]() {
                    --busy;
                    if (--running[login] <= 0)
                        running.remove(login);
                    done(made, true);
                    startWhatMay();
                },
                Qt::QueuedConnection);
        });
    }
    if (soonest >= 0)
        nextDue.start(int(qMin<qint64>(soonest, std::numeric_limits<int>::max())));
}

PooledReply::PooledReply(WorkerPool &p, QString who, WorkerPool::Job j, Then t, WorkerPool::Turn u)
    : pool(p)
    , login(std::move(who))
    , job(std::move(j))
    , then(std::move(t))
    , turn(std::move(u))
{ }

bool PooledReply::step(HttpReply &reply)
{
    if (state == State::Waiting) {
        state = State::Running;
        // The work is wanted while its connection holds it: a job whose
        // connection ended before its turn is never run.
        const std::weak_ptr<PooledReply> self = weak_from_this();
        turn.wanted = [self] { return !self.expired(); };
        pool.run(
            login, std::move(job),
            [self](HttpReply made, bool done) {
                const std::shared_ptr<PooledReply> me = self.lock();
                if (!me)
                    return;
                me->result = std::move(made);
                me->ran = done;
                me->state = State::Done;
                if (me->context && me->resume)
                    me->resume();
            },
            turn);
        return false;
    }
    if (state == State::Running)
        return false;
    const bool compress = reply.compressWhenDone;
    reply = then && ran ? then(std::move(result)) : std::move(result);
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

HttpReply pooledReply(WorkerPool &pool, const QString &login, const QByteArray &kind, qint64 holding,
    WorkerPool::Job job, PooledReply::Then then)
{
    auto work = std::make_shared<PooledReply>(pool, login, std::move(job), std::move(then));
    work->holds(holding);
    HttpReply reply = HttpReply::make(kind);
    reply.work = std::move(work);
    return reply;
}

namespace {

// A stored file as a job of the pool reads it: a handle of its own on the
// file the reply held open, so that the reply's QFile stays with the
// server's thread and is closed there.
struct FileHandle
{
    int fd = -1;
    explicit FileHandle(int fd)
        : fd(fd)
    { }
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    // The file's first length bytes; false when it gives fewer (cut short
    // in place since it was asked).
    bool readWhole(qint64 length, QByteArray &out) const
    {
        if (fd < 0)
            return false;
        out.resize(qsizetype(length));
        qint64 got = 0;
        while (got < length) {
            const ssize_t n = ::pread(fd, out.data() + got, size_t(length - got), off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }
};

} // namespace

void compressReply(WorkerPool &pool, const QString &login, HttpReply &reply)
{
    reply.compressWhenDone = false;
    if (!reply.file && reply.body.size() <= compressedAtOnce) {
        reply.body = qCompress(reply.body);
        return;
    }
    HttpReply whole = std::move(reply);
    const qint64 length = whole.bodyLength();
    std::shared_ptr<FileHandle> handle;
    if (whole.file) {
        handle = std::make_shared<FileHandle>(::dup(whole.file->handle()));
        whole.file.reset();
        whole.fileLength = 0;
    }
    const QByteArray kind = whole.contentType;
    reply = pooledReply(pool, login, kind, length, [whole, handle, length]() mutable {
        if (handle && !handle->readWhole(length, whole.body))
            return HttpReply::make(whole.contentType, 500, "The file could not be read whole");
        whole.body = qCompress(whole.body);
        return whole;
    });
}
