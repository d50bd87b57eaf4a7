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
    // Held by the session already: the part is one more holder, and the
    // server, which keeps one lock per session and path, is asked nothing.
    if (connected && !lostConnection && locks.join(path.path()))
        return answerHere(receiver, path.path(), 200, QString(), QStringLiteral("vessaro/lock"));
    return enqueue(receiver, path);
}

quint16 DB::giveLock(QObject *receiver, const RequestPath &lock, const RequestPath &unlock)
{
    // Another part still holds the lock: the part's hold ends, the lock
    // stays the session's.
    if (!locks.leave(lock.path()))
        return answerHere(receiver, unlock.path(), 200, QString(), QStringLiteral("vessaro/lock"));
    return enqueue(receiver, unlock);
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
