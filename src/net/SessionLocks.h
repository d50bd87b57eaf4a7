#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class PageCopy;

// The locks of one session, for the whole session: each held once on the
// server, however many parts of the program hold it.
//
// Handles. A part holds a record lock through a handle it owns (LockHandle):
// the grant of its ask, or its ask answered here where the session holds
// the lock already. The handles are counted whatever the server holds: a
// loss, a refused resume, a take-back and the write gate's retake change a
// lock's hold, never its handles. When the last handle ends the unlock goes
// where the server holds the lock; where the lock is lost nothing goes, and
// a take-back already asked is followed by its unlock as soon as it is
// answered. So the session holds a lock on the server exactly while a
// handle holds it.
//
// Holds. Each grant of a record lock (a lock taken, taken again by the
// gate, taken back when the session is set up again) is a hold with a
// number of its own, drawn from the clock every request is stamped with
// when it is queued. A lock's current hold is that number while the server
// holds the lock for the session, and none otherwise; a number, once ended,
// is never current again. A read stamped at `readAt` holds for its page
// only where a lock covering the page has a current hold that began before
// the read was queued: then that hold lasted from the read until now. A
// read queued while no lock covered the page holds under no hold, whatever
// came before or after it.
//
// Writes. A write of a page sent by one part makes every copy of the page
// read before it, but the copy it was made from, one to read anew, as
// another session's change would.
//
// Other kinds of lock (saved lists, roles) are only followed, for the
// session set up again: each is held once, its lock and unlock go as asked.
class SessionLocks
{
public:
    // The keys a record lock's path names: the patient always, the visit
    // and the plate where the lock is of a visit or a page (-1 otherwise).
    // False for a path that is no record lock.
    static bool recordLockKeys(const QString &path, quint64 &id, qint64 &visit, qint64 &plate);
    // The record lock's path covers the page: it is of the page's patient,
    // or of its visit, or of the page itself.
    static bool covers(const QString &lockPath, quint64 id, unsigned visit, unsigned plate);

    // The clock: every request is stamped with a tick of its own when it is
    // queued (stamp()), every hold and every write sent with the next one.
    quint64 epoch() const { return clock; }
    quint64 stamp() { return ++clock; }

    // --- the parts' asks, when they are made ---
    // A part asks for the lock: true where the session holds it now, and the
    // part has one more handle; false where the lock must be asked of the
    // server (asked() then counts the ask, the grant its handle).
    bool join(const QString &lockPath);
    void asked(const QString &lockPath);
    // A part's handle ends: true where the unlock must go to the server (the
    // last handle of a lock the server holds, a lock of another kind, or a
    // lock let go while its ask is on its way: the unlock goes behind the
    // ask, and its grant makes no handle). The hold ends here: nothing
    // guards the pages from now on.
    bool leave(const QString &lockPath);
    // A part that asked for a lock gave up waiting for its answer: a grant
    // that comes later is nobody's, and its unlock goes at once.
    void abandon(const QString &lockPath);
    // A handle object (LockHandle) was made of a grant, or ended: the parts
    // that own one, beside the counts the grants made.
    void adopted(const QString &lockPath) { ++entry(lockPath).owned; }
    void disowned(const QString &lockPath)
    {
        const auto it = locks.find(lockPath);
        if (it != locks.end() && it->owned > 0)
            --it->owned;
        dropIfIdle(lockPath);
    }

    // --- the server's answers, in the order they come ---
    // A lock granted (answered 200): a hold begins where none is current,
    // and the part that asked has a handle. True where nobody holds it any
    // more (its asker gave up waiting): its unlock must go at once.
    bool granted(const QString &lockPath);
    // A lock ask answered otherwise: no handle comes of it.
    void askFailed(const QString &lockPath);
    // An unlock answered 200: the server holds none of the locks it names
    // (one without arguments gives back every lock of its kind).
    void givenBack(const QString &unlockPath);

    // --- the connection ---
    // The connection ended: every hold ends, and the locks a handle holds
    // are to be taken back, in the order they were taken (the list
    // returned).
    QStringList endAll();
    // The session set up again took the lock back: a new hold. True where
    // no handle holds it any more: its unlock must go at once.
    bool takenBack(const QString &lockPath);
    // The session set up again was refused the lock: the server holds it
    // for nobody of this session; its handles stay, lost.
    void refused(const QString &lockPath);
    // A sign-in or a release of the study: the server holds none of the
    // session's locks, and every hold and handle ends.
    void clear();
    // A new server: nothing of before, but the clock goes on.
    void reset()
    {
        const quint64 now = clock;
        *this = SessionLocks();
        clock = now;
    }

    // --- the writes ---
    // A write of the page is handed to the transport now, made from the
    // copy stamped `fromAt` (0: none read).
    void written(quint64 id, unsigned visit, unsigned plate, quint64 fromAt);

    // The server holds the lock for the session now.
    bool holds(const QString &lockPath) const;
    // The locks the server holds for the session now, in the order they
    // were taken.
    QStringList held() const;
    // The record locks a live handle object holds, in the order they were
    // taken: a grant no part made its handle of is none of them.
    QStringList handled() const;
    int handles(const QString &lockPath) const;
    // A record lock the server holds for the session covers the page.
    bool holdsOver(quint64 id, unsigned visit, unsigned plate) const;
    // A record lock covering the page is lost: a handle holds it and the
    // server does not (the connection ended, the lock was refused at the
    // resume, or it is not taken back yet).
    bool lostOver(quint64 id, unsigned visit, unsigned plate) const;
    bool anyLost() const;

    // A read of the page stamped `readAt` holds: a lock covering the page
    // has a current hold that began before it, and no write of the page
    // sent since was made from another copy. A copy never read (a writer
    // that names none) holds while no covering lock is lost.
    bool readHolds(quint64 id, unsigned visit, unsigned plate, quint64 readAt, bool read) const;
    bool copyHolds(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const;
    // A lock that guarded the copy was lost: a lock covering the page is
    // lost now, or the hold a covering lock had when the copy was read
    // ended with the connection. False where the copy was read under no
    // hold, or its hold ended because the session let the lock go: the page
    // was merely unguarded since the read. For what a refused write says.
    bool lostSinceRead(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const;
    // The record locks the write gate takes before it reads the page anew:
    // none where a covering lock is held now (the page is read anew under
    // it); else the covering locks a handle holds and the server does not;
    // else, where no lock covers the page at all, the page's own lock.
    QStringList toTakeFor(quint64 id, unsigned visit, unsigned plate) const;

private:
    struct Lock
    {
        // The handles the parts hold (record locks), and of them those a
        // part made its handle object of.
        int handles = 0;
        int owned = 0;
        // The current hold: its number while the server holds the lock for
        // the session, 0 otherwise.
        quint64 hold = 0;
        // Asks sent and not answered, those of them whose askers gave up
        // waiting, and those let go before their answer came (an unlock
        // sent behind each).
        int asking = 0;
        int abandoned = 0;
        int behind = 0;
        // When it was first taken, for the order of the resume.
        quint64 order = 0;
        // A record lock, with the keys its path names.
        bool record = false;
        quint64 id = 0;
        qint64 visit = -1;
        qint64 plate = -1;
        // The holds that ended with the connection while a handle held
        // the lock: when each began, and when it ended.
        QList<std::pair<quint64, quint64>> lostHolds;
        bool covers(quint64 pageId, unsigned pageVisit, unsigned pagePlate) const;
        bool lost() const { return record && handles > 0 && hold == 0; }
        // The current hold ends with the connection at the tick `at`: where
        // a handle held the lock, a loss, remembered.
        void loseHold(quint64 at);
    };
    Lock &entry(const QString &lockPath);
    // A lock nothing holds, asks or remembers is forgotten: a batch takes
    // and gives back a lock for each of many thousand pages, and each look
    // over the locks goes through every one kept.
    static bool idle(const Lock &lock);
    void dropIfIdle(const QString &lockPath);
    // The paths of the locks picked, in the order they were first taken.
    QStringList inOrderTaken(const std::function<bool(const Lock &)> &pick) const;

    QHash<QString, Lock> locks;
    // The last write of each page sent: when, and the stamp of the copy it
    // was made from. Kept while a lock held covers the page: a copy of a
    // page no held lock covers holds for no write, and once one covers it
    // again its hold began after the write (forgetUncoveredWrites).
    struct Write
    {
        quint64 at = 0;
        quint64 fromAt = 0;
        quint64 id = 0;
        unsigned visit = 0;
        unsigned plate = 0;
    };
    QHash<QString, Write> writes;
    void forgetUncoveredWrites();
    quint64 clock = 0;
    quint64 taken = 0;
};
