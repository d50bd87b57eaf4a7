#include "net/SessionLocks.h"

#include "model/PageCopy.h"

#include <QUrlQuery>

#include <algorithm>
#include <functional>

namespace {

QString commandOfPath(const QString &path)
{
    const qsizetype at = path.indexOf(QLatin1Char('?'));
    return at < 0 ? QString() : QUrlQuery(path.mid(at + 1)).queryItemValue(QStringLiteral("cmd"));
}

// What follows the command in a path: the arguments an unlock names.
QString argumentsAfterCommand(const QString &path)
{
    const qsizetype at = path.indexOf(QLatin1Char('&'));
    return at < 0 ? QString() : path.mid(at + 1);
}

} // namespace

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

bool SessionLocks::covers(const QString &lockPath, quint64 id, unsigned visit, unsigned plate)
{
    quint64 lockedId = 0;
    qint64 lockedVisit = -1;
    qint64 lockedPlate = -1;
    if (!recordLockKeys(lockPath, lockedId, lockedVisit, lockedPlate) || lockedId != id)
        return false;
    return (lockedVisit < 0 || lockedVisit == qint64(visit)) && (lockedPlate < 0 || lockedPlate == qint64(plate));
}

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

bool SessionLocks::Lock::covers(quint64 pageId, unsigned pageVisit, unsigned pagePlate) const
{
    return record && id == pageId && (visit < 0 || visit == qint64(pageVisit))
        && (plate < 0 || plate == qint64(pagePlate));
}

void SessionLocks::end(Lock &lock, bool lost)
{
    lock.held = false;
    lock.endedAt = ++ends;
    if (lost)
        lock.lost = true;
}

bool SessionLocks::join(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it == locks.end() || !it->record || !it->held)
        return false;
    ++it->holders;
    return true;
}

bool SessionLocks::leave(const QString &lockPath, bool keepLoss)
{
    const auto it = locks.find(lockPath);
    if (it == locks.end() || !it->record || !it->held)
        return true;
    if (it->holders > 1) {
        --it->holders;
        return false;
    }
    it->holders = 0;
    end(*it, keepLoss);
    if (!keepLoss)
        it->lost = false;
    return true;
}

void SessionLocks::claim(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it != locks.end() && it->held)
        ++it->holders;
}

void SessionLocks::dropLoss(const QString &lockPath)
{
    const auto it = locks.find(lockPath);
    if (it != locks.end())
        it->lost = false;
}

void SessionLocks::granted(const QString &lockPath)
{
    Lock &lock = entry(lockPath);
    if (!lock.held) {
        lock.held = true;
        lock.order = ++taken;
        lock.grantedAt = ++ends;
        lock.holders = 0;
    }
    if (lock.record)
        ++lock.holders;
    else
        lock.holders = 1;
}

void SessionLocks::givenBack(const QString &unlockPath)
{
    // An unlock with arguments gives back the lock taken with the same
    // ones; one without gives back every lock of its kind.
    const QString kind = QLatin1String("lock") + commandOfPath(unlockPath).mid(6);
    const QString args = argumentsAfterCommand(unlockPath);
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        if (commandOfPath(it.key()) != kind || (!args.isEmpty() && argumentsAfterCommand(it.key()) != args))
            continue;
        // Still held only where the lock's grant came after the unlock was
        // asked (a lock its asker gave up waiting for): it ends now.
        if (it->held)
            end(*it, false);
        it->holders = 0;
        // A lock given back is its holders' no longer: its loss concerns
        // no later write.
        it->lost = false;
    }
}

QStringList SessionLocks::endAll()
{
    const QStringList steps = held();
    for (const QString &path : steps)
        end(locks[path], true);
    return steps;
}

void SessionLocks::takenBack(const QString &lockPath)
{
    Lock &lock = entry(lockPath);
    lock.held = true;
    lock.grantedAt = ++ends;
    if (lock.order == 0)
        lock.order = ++taken;
}

void SessionLocks::refused(const QString &lockPath)
{
    Lock &lock = entry(lockPath);
    lock.holders = 0;
    end(lock, true);
}

void SessionLocks::clear()
{
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        if (it->held)
            end(*it, false);
        it->holders = 0;
        it->lost = false;
    }
}

bool SessionLocks::holds(const QString &lockPath) const
{
    const auto it = locks.constFind(lockPath);
    return it != locks.cend() && it->held;
}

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
    return inOrderTaken([](const Lock &lock) { return lock.held; });
}

bool SessionLocks::holdsOver(quint64 id, unsigned visit, unsigned plate) const
{
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->held && it->covers(id, visit, plate))
            return true;
    return false;
}

bool SessionLocks::lostOver(quint64 id, unsigned visit, unsigned plate) const
{
    for (auto it = locks.cbegin(); it != locks.cend(); ++it)
        if (it->lost && it->covers(id, visit, plate))
            return true;
    return false;
}

bool SessionLocks::anyLost() const
{
    return std::any_of(locks.cbegin(), locks.cend(), [](const Lock &lock) { return lock.lost; });
}

bool SessionLocks::readHolds(quint64 id, unsigned visit, unsigned plate, quint64 readAt, bool read) const
{
    for (auto it = locks.cbegin(); it != locks.cend(); ++it) {
        const Lock &lock = it.value();
        if (lock.endedAt == 0 && !lock.lost)
            continue;
        if (!lock.covers(id, visit, plate))
            continue;
        // A lock lost and not let go guards only what was read under the
        // hold it was taken again with: whatever was read before, or while
        // it was free, the page may have changed since. A write that names
        // no copy reads anew while the loss lasts.
        if (lock.lost) {
            if (!read || !lock.held || readAt < lock.grantedAt)
                return false;
            continue;
        }
        if (read && lock.endedAt > readAt)
            return false;
    }
    return true;
}

bool SessionLocks::copyHolds(quint64 id, unsigned visit, unsigned plate, const PageCopy &copy) const
{
    return readHolds(id, visit, plate, copy.readAt(), copy.isRead());
}

QStringList SessionLocks::toTakeAgain(quint64 id, unsigned visit, unsigned plate, quint64 readAt) const
{
    return inOrderTaken([&](const Lock &lock) {
        return !lock.held && (lock.lost || lock.endedAt > readAt) && lock.covers(id, visit, plate);
    });
}
