#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class PageCopy;

// The locks of one session, for the whole session: each held once, however
// many parts of the program hold it, and the holds it was granted under.
//
// Holders. A part that asks for a record lock the session holds is one more
// holder of it, and nothing goes to the server; its unlock goes only when
// the last holder lets go. So one part (an import, a batch, the write
// gate's own take) never gives back a lock another part still works under.
//
// Holds. Each grant of a lock begins a hold: a lock taken, taken again, or
// taken back when the session is set up again. A hold ends when its last
// holder lets go, when the connection that held it ends, or when the
// session set up again is refused it. Beginnings and ends are counted (the
// epoch): a read sent at one epoch holds for its page only while no hold of
// a lock covering the page ended after it, and, while such a lock is lost,
// only where it was sent under the hold the lock was taken again with. Nothing makes a read of an ended hold
// good again: a page read under it is read anew before it is written.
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

    // The count of holds begun and ended so far: a read is stamped with it
    // when it is sent.
    quint64 epoch() const { return ends; }

    // --- the parts' asks, when they are made ---
    // A part asks for the lock: true where the session holds it now, and the
    // part is then one more holder; false where the lock must be asked of
    // the server (the grant, when it comes, counts the part).
    bool join(const QString &lockPath);
    // A part lets the lock go: true where the unlock must go to the server
    // (the last holder, or a lock the session is not known to hold); the
    // hold ends here, since nothing guards the pages from now on. A lock
    // given up behind a write that was refused stays lost: what it guards
    // is read anew, its lock taken again, before any write.
    bool leave(const QString &lockPath, bool keepLoss = false);
    // The holders of a lock lost and taken again by the write gate claim
    // it: one more holder.
    void claim(const QString &lockPath);
    // A holder that lost the lock gives it up rather than take it again:
    // its loss concerns no later write that names no copy.
    void dropLoss(const QString &lockPath);

    // --- the server's answers, in the order they come ---
    // A lock granted (answered 200): a hold begins where none is current,
    // and the part that asked is one more holder.
    void granted(const QString &lockPath);
    // An unlock answered 200: the server holds none of the locks it names
    // (one without arguments gives back every lock of its kind).
    void givenBack(const QString &unlockPath);

    // --- the connection ---
    // The connection ended: every hold ends, and the locks held are to be
    // taken back, in the order they were taken (the list returned).
    QStringList endAll();
    // The session set up again took the lock back: a new hold, with the
    // holders the lock had.
    void takenBack(const QString &lockPath);
    // The session set up again was refused the lock: nobody holds it, and
    // its loss stays until it is taken again and let go.
    void refused(const QString &lockPath);
    // A sign-in or a release of the study: the server holds none of the
    // session's locks, and every hold ends.
    void clear();

    // The session holds the lock now.
    bool holds(const QString &lockPath) const;
    // The locks held now, in the order they were taken.
    QStringList held() const;
    // A record lock the session holds covers the page.
    bool holdsOver(quint64 id, unsigned visit, unsigned plate) const;
    // A record lock covering the page was lost (the connection ended or
    // the lock was refused at the resume) and not let go since.
    bool lostOver(quint64 id, unsigned visit, unsigned plate) const;
    bool anyLost() const;

    // A read of the page sent at `readAt` holds: no hold of a lock covering
    // the page ended after it, and a covering lock lost and not let go was
    // taken again before it. A copy never read (a writer that names none,
    // stamped when it was named) holds while no covering lock is lost.
    bool readHolds(quint64 id, unsigned visit, unsigned plate, quint64 readAt, bool read) const;
    bool copyHolds(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const;
    // The record locks covering the page whose holds ended after `readAt`
    // and that the session does not hold now: those the write gate takes
    // before it reads the page anew.
    QStringList toTakeAgain(quint64 id, unsigned visit, unsigned plate, quint64 readAt) const;

private:
    struct Lock
    {
        // The parts that hold it (record locks); 0 for a lock not held.
        int holders = 0;
        bool held = false;
        // The epoch its last hold ended at (0: none ended), and the one its
        // current hold began at.
        quint64 endedAt = 0;
        quint64 grantedAt = 0;
        // Lost: the hold ended by the connection or a refusal at the
        // resume, not let go since.
        bool lost = false;
        // When it was first taken, for the order of the resume.
        quint64 order = 0;
        // A record lock, with the keys its path names.
        bool record = false;
        quint64 id = 0;
        qint64 visit = -1;
        qint64 plate = -1;
        bool covers(quint64 pageId, unsigned pageVisit, unsigned pagePlate) const;
    };
    Lock &entry(const QString &lockPath);
    // The paths of the locks picked, in the order they were first taken.
    QStringList inOrderTaken(const std::function<bool(const Lock &)> &pick) const;
    void end(Lock &lock, bool lost);

    QHash<QString, Lock> locks;
    quint64 ends = 0;
    quint64 taken = 0;
};
