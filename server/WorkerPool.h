#pragma once

#include "HttpMessage.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

// How a job waits for its turn. It starts no sooner than waitMs after
// it is given. When mostWaiting is above 0, at most that many of the
// login's jobs given so bounded wait at once (for their time or for a
// thread): one more, and the one of them that stands furthest behind (the
// highest behind, the new one among them; the oldest of those that stand
// as far) gives way, handed gaveWay at once and never run, so that a job
// of the login that stands ahead of the others waits behind no more than
// that many. wanted answers false once nobody waits for the result (its
// connection ended): such a job is dropped before it runs, and holds no
// place among the waiting.
struct PoolTurn
{
    int waitMs = 0;
    int mostWaiting = 0;
    std::pair<qint64, quint64> behind;
    HttpReply gaveWay;
    std::function<bool()> wanted;
};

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
    // The job's result, or the turn's gaveWay reply with ran false.
    using Done = std::function<void(HttpReply, bool ran)>;
    using Turn = PoolTurn;
    static constexpr int perLogin = 2;

    explicit WorkerPool(QObject *parent = nullptr);
    ~WorkerPool() override;

    void run(const QString &login, Job job, Done done, Turn turn = Turn());

private:
    void startWhatMay();
    // Forgets the jobs whose turn is no longer wanted.
    void dropUnwanted();

    struct Waiting
    {
        QString login;
        Job job;
        Done done;
        Turn turn;
        QDeadlineTimer due;
    };
    QThreadPool threads;
    std::deque<Waiting> waiting;
    QHash<QString, int> running;
    int busy = 0;
    // Wakes the pool when the first job still waiting for its time is due.
    QTimer nextDue;
};

// A reply made by a job of the pool: the connection steps it once to hand
// the job over, and again once the pool has the result, which then
// (optional, on the server's thread) makes into the reply. The connection's
// next requests wait for it, so replies go in request order. A job that
// gave way makes the turn's reply as it stands, without then.
class PooledReply : public ReplyWork, public std::enable_shared_from_this<PooledReply>
{
public:
    using Then = std::function<HttpReply(HttpReply)>;
    PooledReply(WorkerPool &pool, QString login, WorkerPool::Job job, Then then = Then(),
        WorkerPool::Turn turn = WorkerPool::Turn());

    bool step(HttpReply &reply) override;
    bool resumes(QObject *context, std::function<void()> resume) override;
    qint64 bodySoFar() const override { return holding; }
    // What the job holds of the reply's body while it waits and runs (the
    // document it reads and the one it writes, of about that size): counted
    // in the login's share of replies, so that a large job waits its turn
    // there, as a large build does, before it begins.
    void holds(qint64 bytes) { holding = bytes; }

private:
    enum class State { Waiting, Running, Done };
    WorkerPool &pool;
    QString login;
    WorkerPool::Job job;
    Then then;
    WorkerPool::Turn turn;
    State state = State::Waiting;
    HttpReply result;
    bool ran = false;
    qint64 holding = 0;
    QPointer<QObject> context;
    std::function<void()> resume;
};

// A reply of the kind given that a job of the pool makes in the login's
// turn (see PooledReply), holding bytes of body while it waits and runs
// (see PooledReply::holds).
HttpReply pooledReply(WorkerPool &pool, const QString &login, const QByteArray &kind, qint64 holding,
    WorkerPool::Job job, PooledReply::Then then = PooledReply::Then());

// A body asked "compress" larger than this is compressed by a job of the
// pool: zlib takes seconds over a body of many MB, and the server's thread
// serves every other connection meanwhile. A smaller one is compressed at
// once, in a few milliseconds at most.
constexpr qint64 compressedAtOnce = 256 * 1024;

// The reply's body compressed, for a request that asked "compress": at once
// when it is small, else by a job of the pool in the login's turn, made the
// reply's work (a stored file read whole there first, through a handle of
// the job's own, as it stood when asked), whose body counts in the login's
// share of replies while it waits and runs.
void compressReply(WorkerPool &pool, const QString &login, HttpReply &reply);
