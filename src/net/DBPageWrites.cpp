#include "net/DB.h"

#include "model/PageReply.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "net/PageAnew.h"
#include "net/RequestPath.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

// The writes of a page, and the one check each of them passes: a page under
// a lock the session lost is read anew before anything is stored over it.

namespace {

QString pageKey(quint64 id, unsigned visit, unsigned plate)
{
    return QStringLiteral("%1|%2|%3").arg(id).arg(visit).arg(plate);
}

// The keys a record lock's path names: the patient always, the visit and
// the plate where the lock is of a visit or of a page (-1 otherwise). False
// for a path that is no record lock.
bool lockKeys(const QString &path, quint64 &id, qint64 &visit, qint64 &plate)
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

bool covers(const QString &lockPath, quint64 id, unsigned visit, unsigned plate)
{
    quint64 lockedId = 0;
    qint64 lockedVisit = -1;
    qint64 lockedPlate = -1;
    if (!lockKeys(lockPath, lockedId, lockedVisit, lockedPlate) || lockedId != id)
        return false;
    return (lockedVisit < 0 || lockedVisit == qint64(visit)) && (lockedPlate < 0 || lockedPlate == qint64(plate));
}

} // namespace

void DB::readPagesFor(Study *study)
{
    pageStudy = study;
}

void DB::markLost(const QString &lockPath)
{
    lockLostAt.insert(lockPath, ++losses);
}

quint64 DB::lastLossOf(quint64 id, unsigned visit, unsigned plate, QStringList *paths) const
{
    quint64 last = 0;
    for (auto it = lockLostAt.cbegin(); it != lockLostAt.cend(); ++it) {
        if (!covers(it.key(), id, visit, plate))
            continue;
        last = qMax(last, it.value());
        if (paths)
            paths->append(it.key());
    }
    return last;
}

bool DB::mustReadAnew(quint64 id, unsigned visit, unsigned plate) const
{
    if (lockLostAt.isEmpty())
        return false;
    const quint64 lost = lastLossOf(id, visit, plate, nullptr);
    if (lost == 0)
        return false;
    const auto verified = pageVerifiedAt.constFind(pageKey(id, visit, plate));
    return verified == pageVerifiedAt.cend() || verified->at < lost;
}

bool DB::mustReadAnew(quint64 id, unsigned visit, unsigned plate, const PageCopy &from) const
{
    return !lockLostAt.isEmpty() && lastLossOf(id, visit, plate, nullptr) != 0
        && !foundSinceLoss(id, visit, plate, from);
}

bool DB::foundSinceLoss(quint64 id, unsigned visit, unsigned plate, const PageCopy &from) const
{
    if (lockLostAt.isEmpty())
        return false;
    const quint64 lost = lastLossOf(id, visit, plate, nullptr);
    const auto verified = pageVerifiedAt.constFind(pageKey(id, visit, plate));
    return lost != 0 && verified != pageVerifiedAt.cend() && verified->at >= lost && verified->copy.sameAs(from);
}

void DB::noteReadAnew(quint64 id, unsigned visit, unsigned plate, const PageCopy &from)
{
    QStringList lost;
    if (lastLossOf(id, visit, plate, &lost) == 0)
        return;
    for (const QString &path : std::as_const(lost))
        if (!heldLocks.contains(path))
            return;
    pageVerifiedAt.insert(pageKey(id, visit, plate), Verified { losses, from });
}

void DB::dropLostLock(const QString &lockPath)
{
    lockLostAt.remove(lockPath);
}

bool DB::mayWrite(const QList<WrittenPage> &pages, QString &why)
{
    // Asked ahead of a write (a move asks before its images go): a lock
    // taken again here that nobody claims is given back at once, and the
    // write itself then takes it and reads the page anew under it.
    const bool may = checkPages(pages, why);
    giveBackTakenForWrite(false);
    return may;
}

bool DB::checkPages(const QList<WrittenPage> &pages, QString &why)
{
    why.clear();
    for (const WrittenPage &page : pages) {
        if (!mustReadAnew(page.id, page.visit, page.plate, page.from))
            continue;
        QStringList lost;
        lastLossOf(page.id, page.visit, page.plate, &lost);
        // The lock first: a page read anew without it could be changed again
        // before the write reaches the server.
        for (const QString &path : std::as_const(lost)) {
            if (heldLocks.contains(path))
                continue;
            quint64 id = 0;
            qint64 visit = -1;
            qint64 plate = -1;
            lockKeys(path, id, visit, plate);
            EdcRequest request(this);
            const bool taken = visit < 0 ? request.lock(id)
                : plate < 0              ? request.lock(id, unsigned(visit))
                                         : request.lock(id, unsigned(visit), unsigned(plate));
            if (!taken) {
                const QString said = request.message.isEmpty() ? tr("no answer") : request.message;
                why = tr("Nothing was stored: %1, which the session lost, could not be taken again. The server says: "
                         "\"%2\"<br>What was typed is kept: save again once the lock is free.")
                          .arg(lockWords(path).toHtmlEscaped(), said.toHtmlEscaped());
                return false;
            }
            claimAsked = path;
            claimed = false;
            emit lockTakenAgain(path);
            claimAsked.clear();
            if (!claimed)
                takenForWrite.append(path);
        }
        if (!pageStudy) {
            why = tr("Nothing was stored: a lock of page %1/%2/%3, which the session lost, was taken again, but no "
                     "study is open to read the page anew, so a change another session made meanwhile cannot be "
                     "ruled out.")
                      .arg(page.id)
                      .arg(page.visit)
                      .arg(page.plate);
            return false;
        }
        if (PageAnew::check(pageStudy, page.id, page.visit, page.plate, page.from, why) != PageAnew::Unchanged)
            return false;
    }
    return true;
}

void DB::claimLock(const QString &lockPath)
{
    if (!claimAsked.isEmpty() && lockPath == claimAsked)
        claimed = true;
}

void DB::giveBackTakenForWrite(bool written)
{
    const QStringList taken = std::exchange(takenForWrite, {});
    for (const QString &path : taken) {
        quint64 id = 0;
        qint64 visit = -1;
        qint64 plate = -1;
        if (!lockKeys(path, id, visit, plate))
            continue;
        const quint16 sent = visit < 0 ? unlock(nullptr, id)
            : plate < 0                ? unlock(nullptr, id, unsigned(visit))
                                       : unlock(nullptr, id, unsigned(visit), unsigned(plate));
        // The connection's own give-back, not a holder's: what it means for
        // the lock's loss is decided here.
        followed.remove(sent);
        heldLocks.removeAll(path);
        // Given back behind a write made from a copy the page was found as,
        // the lock is no one's: its loss concerns no later write, which goes
        // as one under no lock does. Behind a refused write, the page stays
        // to be read anew (and its lock taken again) before any write.
        if (written)
            lockLostAt.remove(path);
        else
            markLost(path);
    }
}

quint16 DB::writeChecked(QObject *receiver, const QList<WrittenPage> &pages, const RequestPath &path,
    const std::function<quint16()> &send, bool keepStored)
{
    QString why;
    if (!checkPages(pages, why)) {
        giveBackTakenForWrite(false);
        return refuseWrite(receiver, path.path(), why);
    }
    const quint16 id = send();
    // What the server stored is worth keeping where a later loss could make
    // the page one to read anew: after a loss, or under a lock the session
    // holds (a window whose copy of the page is from before this write, the
    // image review's, still tells this session's own write from another's).
    if (keepStored && pages.size() == 1) {
        const WrittenPage &page = pages.first();
        if (!lockLostAt.isEmpty() || holdsLockOver(page.id, page.visit, page.plate))
            savesSent.insert(id, page);
    }
    giveBackTakenForWrite(true);
    return id;
}

void DB::noteWritten(int id, const DBEvent *reply)
{
    const auto sent = savesSent.constFind(id);
    if (sent == savesSent.cend())
        return;
    const WrittenPage page = sent.value();
    savesSent.erase(sent);
    const QString key = pageKey(page.id, page.visit, page.plate);
    pageWritten.remove(key);
    if (!reply || reply->status != 200 || !pageStudy)
        return;
    const QByteArray bytes = reply->bodyBytes();
    PageCopy stored;
    PageReply lines(QByteArrayView(bytes), pageStudy);
    lines.askedFor((long long)page.id, page.visit, page.plate);
    lines.keepCopy(&stored);
    PageReply::Line line;
    while (lines.next(line)) {
    }
    pageWritten.insert(key, OwnSave { stored, page, !lockLostAt.isEmpty() });
}

PageCopy DB::ownSaveFrom(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const
{
    const auto own = pageWritten.constFind(pageKey(id, visit, plate));
    return own != pageWritten.cend() && own->stored.sameAs(now) ? own->page.from : PageCopy();
}

bool DB::holdsLockOver(quint64 id, unsigned visit, unsigned plate) const
{
    return std::any_of(
        heldLocks.cbegin(), heldLocks.cend(), [&](const QString &path) { return covers(path, id, visit, plate); });
}

void DB::dropUncoveredWritten()
{
    pageWritten.removeIf([this](const auto &written) {
        const OwnSave &own = written.value();
        if (own.afterLoss)
            return false;
        const WrittenPage &page = own.page;
        return !holdsLockOver(page.id, page.visit, page.plate)
            && lastLossOf(page.id, page.visit, page.plate, nullptr) == 0;
    });
}

quint16 DB::refuseWrite(QObject *receiver, const QString &shown, const QString &why)
{
    auto *event = new DBEvent(receiver, shown);
    const int id = HttpsTransport::nextId();
    track(event, id);
    // As a reply: a timer, so that a wait begun after this returns sees it.
    QTimer::singleShot(1, this, [this, id, why] {
        DBEvent *e = pending.take(id);
        if (!e)
            return;
        if (e->receiver && !lostConnection) {
            e->status = pageWriteRefused;
            e->message = why;
            QCoreApplication::postEvent(e->receiver, e);
        } else {
            delete e;
        }
    });
    return event->requestId;
}

quint16 DB::changeKeys(QObject *receiver, quint64 id, unsigned visit, unsigned plate, const QString &newKeys,
    const QString &reason, bool moveMeta, bool becomeSecondary, const QList<WrittenPage> &pages)
{
    const RequestPath path = RequestPath("changekeys")
                                 .num("id", id)
                                 .num("visit", visit)
                                 .num("plate", plate)
                                 .text("reason", reason)
                                 .flag("movemeta", moveMeta)
                                 .flag("becomesecondary", becomeSecondary);
    return writeChecked(
        receiver, pages, path, [&] { return enqueue(receiver, path, newKeys.toUtf8() + "\r\n"); });
}

quint16 DB::putRecord(
    QObject *receiver, quint64 id, unsigned plate, unsigned visit, const QString &recordText, const PageCopy &from)
{
    return savePage(receiver, WrittenPage { id, visit, plate, from }, recordText.toUtf8());
}

quint16 DB::putRecordUtf8(
    QObject *receiver, quint64 id, unsigned plate, unsigned visit, const QByteArray &lines, const PageCopy &from)
{
    // Plain ASCII reads and writes back unchanged; other bytes go through
    // the text, as a malformed sequence does.
    const QByteArray body = Record::readsAlikeFromBytes(lines) ? lines : QString::fromUtf8(lines).toUtf8();
    return savePage(receiver, WrittenPage { id, visit, plate, from }, body);
}

quint16 DB::savePage(QObject *receiver, const WrittenPage &page, const QByteArray &body)
{
    const RequestPath path
        = RequestPath("putrecord").num("id", page.id).num("visit", page.visit).num("plate", page.plate);
    return writeChecked(receiver, { page }, path, [&] { return enqueue(receiver, path, body); }, true);
}

quint16 DB::attachSecondary(QObject *receiver, const QString &imageId, const QString &format, quint64 id,
    unsigned plate, unsigned visit, const QByteArray &image, const PageCopy &from)
{
    const RequestPath path = RequestPath("attachsecondary")
                                 .text("imageid", imageId)
                                 .text("format", format)
                                 .num("id", id)
                                 .num("visit", visit)
                                 .num("plate", plate);
    return writeChecked(
        receiver, { WrittenPage { id, visit, plate, from } }, path, [&] { return enqueue(receiver, path, image); });
}

quint16 DB::addRouterImage(QObject *receiver, const QString &info, const WrittenPage &moved)
{
    return writeChecked(receiver, { moved }, RequestPath("newrouterimage").text("info", info),
        [&] { return addRouterImage(receiver, info); });
}
