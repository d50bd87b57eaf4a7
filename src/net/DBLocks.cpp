#include "net/DB.h"

#include <QCoreApplication>
#include <QTimer>

// The record locks the parts of the program take and let go: each held once
// by the session (SessionLocks), the server asked only for the first
// holder's lock and the last holder's unlock.

quint16 DB::unlock(QObject *receiver, quint64 id, unsigned visit, unsigned plate)
{
    return giveLock(receiver, lockPath(id, int(visit), int(plate)), unlockPath(id, int(visit), int(plate)));
}

quint16 DB::unlock(QObject *receiver, quint64 id, unsigned visit)
{
    return giveLock(receiver, lockPath(id, int(visit)), unlockPath(id, int(visit)));
}

quint16 DB::unlock(QObject *receiver, quint64 id)
{
    return giveLock(receiver, lockPath(id), unlockPath(id));
}

quint16 DB::lock(QObject *receiver, quint64 id, unsigned visit, unsigned plate)
{
    return askLock(receiver, lockPath(id, int(visit), int(plate)));
}

quint16 DB::lock(QObject *receiver, quint64 id, unsigned visit)
{
    return askLock(receiver, lockPath(id, int(visit)));
}

quint16 DB::lock(QObject *receiver, quint64 id)
{
    return askLock(receiver, lockPath(id));
}

quint16 DB::askLock(QObject *receiver, const RequestPath &path)
{
    // Held by the session already: the part has one more handle, and the
    // server, which keeps one lock per session and path, is asked nothing.
    if (connected && !lostConnection && locks.join(path.path()))
        return answerHere(receiver, path.path(), 200, QString(), QStringLiteral("vessaro/lock"));
    locks.asked(path.path());
    return enqueue(receiver, path);
}

quint16 DB::giveLock(QObject *receiver, const RequestPath &lock, const RequestPath &unlock)
{
    // Another handle still holds the lock, or the server does not hold it
    // (lost, or not taken back yet): nothing goes to the server.
    if (!locks.leave(lock.path()))
        return answerHere(receiver, unlock.path(), 200, QString(), QStringLiteral("vessaro/lock"));
    return enqueue(receiver, unlock);
}

LockHandle DB::adoptLock(const QString &lockPath)
{
    locks.adopted(lockPath);
    return LockHandle(this, lockPath);
}

LockHandle DB::adoptLock(quint64 id, int visit, int plate)
{
    return adoptLock(lockPath(id, visit, plate).path());
}

quint16 DB::letGo(QObject *receiver, LockHandle &handle)
{
    const QString path = handle.path();
    handle.forget();
    quint64 id = 0;
    qint64 visit = -1;
    qint64 plate = -1;
    if (path.isEmpty() || !SessionLocks::recordLockKeys(path, id, visit, plate))
        return answerHere(receiver, path, 200, QString(), QStringLiteral("vessaro/lock"));
    return giveLock(receiver, lockPath(id, int(visit), int(plate)), unlockPath(id, int(visit), int(plate)));
}

void DB::forgetHandle(const QString &lockPath)
{
    locks.disowned(lockPath);
}

void DB::releaseHandle(const QString &lockPath)
{
    locks.disowned(lockPath);
    if (!locks.leave(lockPath))
        return;
    sendUnlockOf(lockPath);
}

void DB::abandonLock(const QString &lockPath)
{
    locks.abandon(lockPath);
}

bool DB::holdsLock(const QString &lockPath) const
{
    return locks.holds(lockPath);
}

QStringList DB::handledLocks() const
{
    return locks.handled();
}

void DB::sendUnlockOf(const QString &lockPath)
{
    quint64 id = 0;
    qint64 visit = -1;
    qint64 plate = -1;
    if (!SessionLocks::recordLockKeys(lockPath, id, visit, plate))
        return;
    enqueue(nullptr, unlockPath(id, int(visit), int(plate)));
}

quint16 DB::answerHere(
    QObject *receiver, const QString &shown, int status, const QString &message, const QString &contentType)
{
    auto *event = new DBEvent(receiver, shown);
    event->contentType = contentType;
    const int id = HttpsTransport::nextId();
    track(event, id);
    QTimer::singleShot(1, this, [this, id, status, message] {
        DBEvent *e = pending.take(id);
        if (!e)
            return;
        if (e->receiver && !lostConnection) {
            e->status = status;
            e->message = message;
            QCoreApplication::postEvent(e->receiver, e);
        } else {
            delete e;
        }
    });
    return event->requestId;
}

RequestPath DB::lockPath(quint64 id, int visit, int plate)
{
    return recordLockPath("lock", id, visit, plate);
}

RequestPath DB::unlockPath(quint64 id, int visit, int plate)
{
    return recordLockPath("unlock", id, visit, plate);
}

RequestPath DB::recordLockPath(const char *command, quint64 id, int visit, int plate)
{
    RequestPath path(command);
    path.num("id", id);
    if (visit >= 0) {
        path.num("visit", unsigned(visit));
        if (plate >= 0)
            path.num("plate", unsigned(plate));
    }
    return path;
}
