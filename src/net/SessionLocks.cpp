/*
 * Keeps for each lock path what the server holds for the session (hold, a stamp, 0 for none) apart
 * from how many parts work under it (handles). It sends nothing itself: its results tell the
 * caller whether a lock or an unlock has to go out. An ask runs through asked(), then granted() or
 * askFailed(), and leave() ends a handle. When the holds end, endAll() lists the locks to take
 * again, and takenBack() or refused() settles each. Stamps of holds, reads and writes are compared
 * as one order to judge whether a page copy still stands.
 */
#include "net/SessionLocks.h"

#include "model/PageCopy.h"
#include "net/RequestPath.h"

#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

QString commandOfPath(const QString &path)
{
    const qsizetype at = path.indexOf(QLatin1Char('?'));
    return at < 0 ? QString() : QUrlQuery(path.mid(at + 1)).queryItemValue(QStringLiteral("cmd"));
}

// What follows the command in a path: the arguments an unlock names.
QString argumentsAfterCommand(const QString &path)
{
    // Relies on the command being the first parameter, as RequestPath builds it:
    // "/DEdid?cmd=lock&id=5&visit=2" gives "id=5&visit=2".
    const qsizetype at = path.indexOf(QLatin1Char('&'));
    return at < 0 ? QString() : path.mid(at + 1);
}

} // namespace

// The outputs may be partly written when this returns false, so callers must go by the result.
bool SessionLocks::recordLockKeys(const QString &path, quint64 &id, qint64 &visit, qint64 &plate)
{
    const qsizetype at = path.indexOf(QLatin1Char('?'));
    if (at < 0)
        return false;
    const QUrlQuery query(path.mid(at + 1));
    if (query.queryItemValue(QStringLiteral("cmd")) != QLatin1String("lock"))
        return false;
    bool ok = false;
    id = query.queryItemValue(QStringLiteral("id")).toULongLong(&ok);
    if (!ok)
        return false;
    // -1 stands for all visits or all plates. A plate counts only beside a visit: "id=5&plate=3"
    // is read as a lock of the whole id.
    visit = plate = -1;
    if (query.hasQueryItem(QStringLiteral("visit"))) {
        visit = query.queryItemValue(QStringLiteral("visit")).toLongLong(&ok);
        if (!ok)
            return false;
        if (query.hasQueryItem(QStringLiteral("plate"))) {
            plate = query.queryItemValue(QStringLiteral("plate")).toLongLong(&ok);
            if (!ok)
                return false;
        }
    }
    return true;
}

// Example: a lock of id 5, visit 2 without a plate covers plate 7 of that visit, but not plate 7
// of visit 3.
bool SessionLocks::covers(const QString &lockPath, quint64 id, unsigned visit, unsigned plate)
{
    quint64 lockedId = 0;
    qint64 lockedVisit = -1;
    qint64 lockedPlate = -1;
    if (!recordLockKeys(lockPath, lockedId, lockedVisit, lockedPlate) || lockedId != id)
        return false;
    return (lockedVisit < 0 || lockedVisit == qint64(visit)) && (lockedPlate < 0 || lockedPlate == qint64(plate));
}

// Makes the entry on first use and parses its keys just then. The reference points into the table,
// so it must not be kept across an insert or erase.
SessionLocks::Lock &SessionLocks::entry(const QString &lockPath)
{
    auto it = locks.find(lockPath);
    if (it == locks.end()) {
        Lock lock;
        lock.record = recordLockKeys(lockPath, lock.id, lock.visit, lock.plate);
        it = locks.insert(lockPath, lock);
    }
    return *it;
}

// Recorded losses keep an entry although nobody uses it: lostSinceRead() still judges older copies
// by them.
bool SessionLocks::idle(const Lock &lock)
{
    return lock.handles == 0 && lock.owned == 0 && lock.hold == 0 && lock.asking == 0 && lock.abandoned == 0
        && lock.behind == 0 && lock.lostHolds.isEmpty();
}

void SessionLocks::dropIfIdle(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it != locks.end() && idle(*it))
        locks.erase(it);
}

bool SessionLocks::Lock::covers(quint64 pageId, unsigned pageVisit, unsigned pagePlate) const
{
    return record && id == pageId && (visit < 0 || visit == qint64(pageVisit))
        && (plate < 0 || plate == qint64(pagePlate));
}

// Records the span from grant to loss for a record lock that parts work under. With hold already 0
// nothing is added, so losing the same hold twice leaves one span.
void SessionLocks::Lock::loseHold(quint64 at)
{
    if (record && handles > 0 && hold != 0)
        lostHolds.append({ hold, at });
    hold = 0;
}

// Shares a hold the server has now, without a new ask. A lost lock cannot be joined, even where
// other handles of it remain.
bool SessionLocks::join(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it == locks.end() || !it->record || it->hold == 0)
        return false;
    ++it->handles;
    return true;
}

// Counted before the answer comes, so that a leave() or abandon() in between can be matched with
// it.
void SessionLocks::asked(const QString &lockPath)
{
    ++entry(lockPath).asking;
}

// Returns true where the unlock has to go to the server.
bool SessionLocks::leave(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it == locks.end())
        return true;
    Lock &lock = *it;
    if (!lock.record) {
        // Followed only: its unlock goes as asked.
        lock.hold = 0;
        return true;
    }
    // Looks for an ask not yet given up. With two asks and one abandoned, 2 > 1 + 0 holds and
    // behind becomes 1; the next call finds 2 > 2 false and goes on below.
    if (lock.handles == 0 && lock.asking > lock.abandoned + lock.behind) {
        // Let go before its grant came (an unlock sent right behind its
        // lock): the unlock goes behind the ask, and the grant makes no
        // handle.
        ++lock.behind;
        return true;
    }
    // A handle the lock no longer has (a part letting go twice) asks
    // nothing, unless the server still holds it for nobody.
    if (lock.handles > 0 && --lock.handles > 0)
        return false;
    // The lock was lost before its last handle ended, so the server has nothing to unlock.
    if (lock.hold == 0) {
        dropIfIdle(lockPath);
        return false;
    }
    // Cleared before the unlock is answered, so join() refuses from here on and a new part has to
    // ask for itself.
    lock.hold = 0;
    return true;
}

// The ask can still be granted. The mark lets granted() tell that no part waits for it any more.
void SessionLocks::abandon(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it != locks.end() && it->asking > it->abandoned + it->behind)
        ++it->abandoned;
}

// Returns true where the grant serves nobody and the caller has to give the lock back.
bool SessionLocks::granted(const QString &lockPath)
{
    Lock &lock = entry(lockPath);
    if (lock.asking > 0)
        --lock.asking;
    // A further grant while the lock is held keeps the first stamp: the hold was unbroken, and a
    // later stamp would make readHolds() reject copies read under it. The order stays as well
    // while handles remain, so a lock taken again after a loss keeps its place.
    if (lock.hold == 0) {
        lock.hold = stamp();
        if (lock.order == 0 || lock.handles == 0)
            lock.order = ++taken;
    }
    if (!lock.record)
        return false;
    if (lock.behind > 0) {
        // Its unlock is on its way behind it: the lock is nobody's.
        --lock.behind;
        if (lock.handles == 0)
            lock.hold = 0;
        return false;
    }
    // An abandoned grant makes no handle. If another part has one, the lock is in use and must not
    // be unlocked.
    if (lock.abandoned > 0) {
        --lock.abandoned;
        if (lock.handles == 0) {
            lock.hold = 0;
            return true;
        }
        return false;
    }
    ++lock.handles;
    return false;
}

void SessionLocks::askFailed(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it == locks.end())
        return;
    if (it->asking > 0)
        --it->asking;
    // Keeps the marks within the asks left. With asking 1 and abandoned 1, a failure brings both
    // to 0; a mark left over would make the next part's grant look given up.
    if (it->behind > 0)
        --it->behind;
    else if (it->abandoned > it->asking)
        it->abandoned = it->asking;
    if (idle(*it))
        locks.erase(it);
}

// The six letters of "unlock" are replaced by "lock" and the rest of the command stays, so each
// unlock command finds the lock command with the same ending.
void SessionLocks::givenBack(const QString &unlockPath)
{
    // An unlock with arguments gives back the lock taken with the same
    // ones; one without gives back every lock of its kind.
    const QString kind = QLatin1String("lock") + commandOfPath(unlockPath).mid(6);
    const QString args = argumentsAfterCommand(unlockPath);
    for (auto it = locks.begin(); it != locks.end();) {
        if (commandOfPath(it.key()) != kind || (!args.isEmpty() && argumentsAfterCommand(it.key()) != args)) {
            ++it;
            continue;
        }
        // A record lock's hold ended when its last handle did; one a handle
        // holds again was granted after this unlock.
        if (!it->record || it->handles == 0)
            it->hold = 0;
        it = idle(*it) ? locks.erase(it) : std::next(it);
    }
    // Without a hold over its page no copy passes readHolds() anyway, so the record of the write
    // has no more use.
    forgetUncoveredWrites();
}

QStringList SessionLocks::endAll()
{
    // Collected before the loop below, which sets the holds to 0. Record locks without a handle
    // are left out, as nobody needs them back.
    const QStringList steps = inOrderTaken(
        [](const Lock &lock) { return lock.record ? lock.handles > 0 && lock.hold != 0 : lock.hold != 0; });
    const quint64 at = stamp();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        it->loseHold(at);
        // An ask that had not reached the server is not answered by it.
        it->asking = it->abandoned = it->behind = 0;
    }
    return steps;
}

// The new stamp is what makes older copies fail. With a hold from 10, a read at 12, a loss at 20
// and the lock back at 25, readHolds() finds 25 < 12 false, so the page has to be read anew.
bool SessionLocks::takenBack(const QString &lockPath)
{
    Lock &lock = entry(lockPath);
    lock.hold = stamp();
    if (lock.order == 0)
        lock.order = ++taken;
    // The last handle ended while the lock was being taken again: true tells the caller to unlock
    // it.
    if (lock.record && lock.handles == 0) {
        lock.hold = 0;
        return true;
    }
    return false;
}

// The handles stay counted, so the parts can still let go in the usual way.
void SessionLocks::refused(const QString &lockPath)
{
    entry(lockPath).loseHold(stamp());
    dropIfIdle(lockPath);
    forgetUncoveredWrites();
}

// Unlike endAll(), this drops the handle counts too and records no loss, so nothing is left to
// take again.
void SessionLocks::clear()
{
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        it->hold = 0;
        it->handles = it->owned = 0;
        it->asking = it->abandoned = it->behind = 0;
        it->lostHolds.clear();
    }
    writes.clear();
}

namespace {

QString pageKey(quint64 id, unsigned visit, unsigned plate)
{
    // The separators keep pages apart whose digits would run together: 1, 23, 4 and 12, 3, 4 give
    // different keys.
    return QStringLiteral("%1|%2|%3").arg(id).arg(visit).arg(plate);
}

} // namespace

// fromAt is the stamp of the read the saved copy came from. A later write of the same page
// replaces the earlier one.
void SessionLocks::written(quint64 id, unsigned visit, unsigned plate, quint64 fromAt)
{
    writes.insert(pageKey(id, visit, plate), Write { stamp(), fromAt, id, visit, plate });
}

void SessionLocks::forgetUncoveredWrites()
{
    writes.removeIf([this](const auto &write) {
        const Write &w = write.value();
        return !holdsOver(w.id, w.visit, w.plate);
    });
}

bool SessionLocks::holds(const QString &lockPath) const
{
    const auto it = locks.constFind(lockPath);
    return it != locks.cend() && it->hold != 0;
}

// Sorts by the number given when the lock was taken, whatever order the table has.
QStringList SessionLocks::inOrderTaken(const std::function<bool(const Lock &)> &pick) const
{
    QList<std::pair<quint64, QString>> inOrder;
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (pick(it.value()))
            inOrder.append({ it->order, it.key() });
    std::sort(inOrder.begin(), inOrder.end());
    QStringList paths;
    for (const auto &entry : std::as_const(inOrder))
        paths.append(entry.second);
    return paths;
}

QStringList SessionLocks::held() const
{
    return inOrderTaken([](const Lock &lock) { return lock.hold != 0; });
}

QStringList SessionLocks::handled() const
{
    return inOrderTaken([](const Lock &lock) { return lock.record && lock.owned > 0; });
}

int SessionLocks::handles(const QString &lockPath) const
{
    const auto it = locks.constFind(lockPath);
    return it == locks.cend() ? 0 : it->handles;
}

bool SessionLocks::holdsOver(quint64 id, unsigned visit, unsigned plate) const
{
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->hold != 0 && it->covers(id, visit, plate))
            return true;
    return false;
}

bool SessionLocks::lostOver(quint64 id, unsigned visit, unsigned plate) const
{
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->lost() && it->covers(id, visit, plate))
            return true;
    return false;
}

bool SessionLocks::anyLost() const
{
    return std::any_of(locks.cbegin(), locks.cend(), [](const Lock &lock) { return lock.lost(); });
}

// A copy that was not read has no stamp to compare, so it is judged by losses alone.
bool SessionLocks::readHolds(quint64 id, unsigned visit, unsigned plate, quint64 readAt, bool read) const
{
    if (!read)
        return !lostOver(id, visit, plate);
    // Another part of the session wrote the page after this read, from a
    // copy of its own: the page is no longer what this copy holds.
    const auto write = writes.constFind(pageKey(id, visit, plate));
    // Example: a copy read at 15 and a write at 20. If the write was made from the read at 15, the
    // copy stands; if it was made from one at 12, the copy is out of date.
    if (write != writes.cend() && write->at > readAt && write->fromAt != readAt)
        return false;
    // The read must come after the grant: before it, another session could still change the page
    // between the two.
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->hold != 0 && it->hold < readAt && it->covers(id, visit, plate))
            return true;
    return false;
}

bool SessionLocks::copyHolds(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const
{
    return readHolds(id, visit, plate, copy.readAt(), copy.isRead());
}

bool SessionLocks::lostSinceRead(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const
{
    if (lostOver(id, visit, plate))
        return true;
    if (!copy.isRead())
        return false;
    // A copy is affected if its read lies within a lost span. For a hold from 10 to 20, a read at
    // 15 counts as lost; reads at 5 or 25 do not belong to that hold.
    const quint64 readAt = copy.readAt();
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->covers(id, visit, plate))
            for (const auto &held : it->lostHolds)
                if (held.first < readAt && readAt < held.second)
                    return true;
    return false;
}

QStringList SessionLocks::toTakeFor(quint64 id, unsigned visit, unsigned plate) const
{
    if (holdsOver(id, visit, plate))
        return {};
    // Lost locks are taken again under their own paths, since their handles are counted there; a
    // new page lock would leave those handles without a hold.
    const QStringList lost
        = inOrderTaken([&](const Lock &lock) { return lock.lost() && lock.covers(id, visit, plate); });
    if (!lost.isEmpty())
        return lost;
    return { RequestPath("lock").num("id", id).num("visit", visit).num("plate", plate).path() };
}
