/*
 * Moves one counted hold of a lock between handle objects and gives it back at most once. Each way
 * out empties lockPath before it calls the connection, so a second release(), a forget() or the
 * destructor finds nothing left to give back.
 */
#include "net/LockHandle.h"

#include "net/DB.h"

#include <utility>

LockHandle::LockHandle(DB *connection, const QString &path)
    : db(connection)
    , lockPath(path)
{ }

LockHandle::LockHandle(LockHandle &&other) noexcept
    : db(std::move(other.db))
    , lockPath(std::exchange(other.lockPath, QString()))
{
    other.db.clear();
}

LockHandle &LockHandle::operator=(LockHandle &&other) noexcept
{
    // A self-move would clear db below and leave the count with no handle able to release it.
    if (this != &other) {
        // The new handle is taken before the old one goes: where both are
        // of the same lock, it stays the session's.
        DB *oldDb = db.data();
        const QString oldPath = std::exchange(lockPath, std::exchange(other.lockPath, QString()));
        db = std::move(other.db);
        other.db.clear();
        if (oldDb && !oldPath.isEmpty())
            oldDb->releaseHandle(oldPath);
    }
    return *this;
}

bool LockHandle::isHeld() const
{
    return isLive() && db->holdsLock(lockPath);
}

void LockHandle::release()
{
    const QString path = std::exchange(lockPath, QString());
    if (db && !path.isEmpty())
        db->releaseHandle(path);
    db.clear();
}

void LockHandle::forget()
{
    const QString path = std::exchange(lockPath, QString());
    if (db && !path.isEmpty())
        db->forgetHandle(path);
    db.clear();
}
