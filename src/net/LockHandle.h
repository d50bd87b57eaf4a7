#pragma once

#include <QPointer>
#include <QString>

class DB;

// A part's hold of a record lock: one handle of the session's lock
// (SessionLocks). Its end lets the lock go, whatever way the part's work
// ends (a return, a break, a run stopped, a window closed): the unlock goes
// to the server when the last handle ends and the server holds the lock.
// A loss of the lock does not end a handle: the part still works under it,
// and what it guards is read anew before it is written.
//
// Made by DB::adoptLock for a grant the part asked for, or by
// EdcRequest::takeLock, which waits for the grant. Moves, never copies.
class LockHandle
{
public:
    LockHandle() = default;
    ~LockHandle() { release(); }
    LockHandle(LockHandle &&other) noexcept;
    LockHandle &operator=(LockHandle &&other) noexcept;
    LockHandle(const LockHandle &) = delete;
    LockHandle &operator=(const LockHandle &) = delete;

    // The handle holds a lock (of a connection still there).
    bool isLive() const { return !lockPath.isEmpty() && !db.isNull(); }
    explicit operator bool() const { return isLive(); }
    // The path the lock was asked with ("/DEdid?cmd=lock&id=…"), empty for
    // none.
    const QString &path() const { return lockPath; }
    // The server holds the lock for the session now (not lost).
    bool isHeld() const;
    // Ends the handle now: the lock goes where it was the last.
    void release();
    // Ends the handle object without letting its count go: for a connection
    // whose locks are all gone already, or a count another call lets go.
    void forget();

private:
    friend class DB;
    LockHandle(DB *connection, const QString &path);
    QPointer<DB> db;
    QString lockPath;
};
