/*
 * Grants and drops locks kept in one list, in the order taken. take asks blocker for an
 * overlapping lock of another session and appends only when there is none; a session's own locks
 * never stand in its way. The pointer blocker returns leads into the list, so use it before the
 * list changes.
 */
#include "LockTable.h"

bool LockTable::overlaps(const Lock &a, const Lock &b)
{
    if (a.study != b.study || a.pid != b.pid)
        return false;
    // A negative visit covers the whole patient, so the plates are not compared: visit -1 overlaps
    // visit 3, plate 2.
    if (a.visit < 0 || b.visit < 0)
        return true;
    if (a.visit != b.visit)
        return false;
    return a.plate < 0 || b.plate < 0 || a.plate == b.plate;
}

const LockTable::Lock *LockTable::blocker(
    quint64 session, unsigned study, quint64 pid, qint64 visit, qint64 plate) const
{
    const Lock probe { session, QString(), study, pid, visit, plate };
    for (const Lock &l : locks)
        if (l.session != session && overlaps(l, probe))
            return &l;
    return nullptr;
}

bool LockTable::take(const Lock &lock, Lock *holder)
{
    if (const Lock *other = blocker(lock.session, lock.study, lock.pid, lock.visit, lock.plate)) {
        // A copy, so it outlasts later changes to the list.
        if (holder)
            *holder = *other;
        return false;
    }
    // An exact repeat is not stored twice, so one release is enough to free it.
    for (const Lock &l : locks)
        if (l.session == lock.session && l.study == lock.study && l.pid == lock.pid && l.visit == lock.visit
            && l.plate == lock.plate)
            return true;
    locks.append(lock);
    return true;
}

void LockTable::release(quint64 session, unsigned study, quint64 pid, qint64 visit, qint64 plate)
{
    // Only the exact lock goes: releasing a visit leaves page locks the session took separately.
    locks.removeIf([&](const Lock &l) {
        return l.session == session && l.study == study && l.pid == pid && l.visit == visit && l.plate == plate;
    });
}

void LockTable::releaseAll(quint64 session)
{
    locks.removeIf([&](const Lock &l) { return l.session == session; });
}

QList<LockTable::Lock> LockTable::heldBy(quint64 session) const
{
    QList<Lock> out;
    for (const Lock &l : locks)
        if (l.session == session)
            out.append(l);
    return out;
}
