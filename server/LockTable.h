#pragma once

#include <QList>
#include <QString>

// Patient, visit and page locks, held per session in memory. A lock of a
// whole patient covers all its visits, a visit lock all its pages.
class LockTable
{
public:
    // visit and plate are -1 for a lock at a shallower depth.
    struct Lock
    {
        quint64 session = 0;
        QString login;
        unsigned study = 0;
        quint64 pid = 0;
        qint64 visit = -1;
        qint64 plate = -1;
    };

    // False when another session holds a lock that overlaps; holder then
    // names that lock.
    bool take(const Lock &lock, Lock *holder = nullptr);
    void release(quint64 session, unsigned study, quint64 pid, qint64 visit, qint64 plate);
    void releaseAll(quint64 session);
    // The locks the session holds, in the order it took them.
    QList<Lock> heldBy(quint64 session) const;
    // The other session's lock that keeps this session off a page, if any.
    const Lock *blocker(quint64 session, unsigned study, quint64 pid, qint64 visit, qint64 plate) const;

private:
    static bool overlaps(const Lock &a, const Lock &b);
    QList<Lock> locks;
};
