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

} // namespace

void DB::readPagesFor(Study *study)
{
    pageStudy = study;
}

bool DB::mustReadAnew(quint64 id, unsigned visit, unsigned plate) const
{
    return locks.lostOver(id, visit, plate);
}

void DB::dropLostLock(const QString &lockPath)
{
    locks.dropLoss(lockPath);
}

bool DB::mayWrite(const QList<WrittenPage> &pages, QString &why)
{
    // Asked ahead of a write (a move asks before its images go): the locks
    // taken again here are let go at once, and the write itself then takes
    // them and reads the page anew under them.
    const bool may = checkPages(pages, why);
    giveBackTakenForWrite(false);
    return may;
}

bool DB::checkPages(const QList<WrittenPage> &pages, QString &why)
{
    why.clear();
    // A hold that ends while a page is read anew, or while the lock of the
    // write's next page is taken again, leaves the pages read before it
    // unguarded: they are made safe again, a few times at most.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        // Each page's read the write goes by: when it was sent, and whether
        // it read the page (a copy never read is stamped when named).
        QList<std::pair<quint64, bool>> reads;
        for (const WrittenPage &page : pages) {
            if (locks.copyHolds(page.id, page.visit, page.plate, page.from)) {
                reads.append({ page.from.readAt(), page.from.isRead() });
                continue;
            }
            // The lock first: a page read anew without it could be changed
            // again before the write reaches the server.
            const QStringList again = locks.toTakeAgain(page.id, page.visit, page.plate, page.from.readAt());
            for (const QString &path : again) {
                if (locks.holds(path))
                    continue;
                quint64 id = 0;
                qint64 visit = -1;
                qint64 plate = -1;
                SessionLocks::recordLockKeys(path, id, visit, plate);
                EdcRequest request(this);
                const bool taken = visit < 0 ? request.lock(id)
                    : plate < 0              ? request.lock(id, unsigned(visit))
                                             : request.lock(id, unsigned(visit), unsigned(plate));
                if (!taken) {
                    const QString said = request.message.isEmpty() ? tr("no answer") : request.message;
                    why = tr("Nothing was stored: %1, which the session lost, could not be taken again. The server "
                             "says: \"%2\"<br>What was typed is kept: save again once the lock is free.")
                              .arg(lockWords(path).toHtmlEscaped(), said.toHtmlEscaped());
                    return false;
                }
                takenForWrite.append(path);
                // A part that held the lock before it was lost holds it
                // again (claimLock).
                emit lockTakenAgain(path);
            }
            if (!pageStudy) {
                why = tr("Nothing was stored: a lock of page %1/%2/%3, which the session lost, was taken again, but "
                         "no study is open to read the page anew, so a change another session made meanwhile cannot "
                         "be ruled out.")
                          .arg(page.id)
                          .arg(page.visit)
                          .arg(page.plate);
                return false;
            }
            PageCopy now;
            if (PageAnew::check(pageStudy, page.id, page.visit, page.plate, page.from, why, &now)
                != PageAnew::Unchanged)
                return false;
            reads.append({ now.readAt(), true });
        }
        // The last check before the send, with no wait between: every read
        // the write goes by still holds.
        bool hold = true;
        for (qsizetype i = 0; i < pages.size() && hold; ++i) {
            const WrittenPage &page = pages.at(i);
            hold = locks.readHolds(page.id, page.visit, page.plate, reads.at(i).first, reads.at(i).second);
        }
        if (hold)
            return true;
    }
    const WrittenPage &first = pages.first();
    why = tr("Nothing was stored: the session lost a lock of page %1/%2/%3 again each time the page was read anew, "
             "so a change another session made meanwhile cannot be ruled out.<br>What was typed is kept: save again.")
              .arg(first.id)
              .arg(first.visit)
              .arg(first.plate);
    return false;
}

void DB::claimLock(const QString &lockPath)
{
    locks.claim(lockPath);
}

void DB::giveBackTakenForWrite(bool written)
{
    const QStringList taken = std::exchange(takenForWrite, {});
    for (const QString &path : taken) {
        quint64 id = 0;
        qint64 visit = -1;
        qint64 plate = -1;
        if (!SessionLocks::recordLockKeys(path, id, visit, plate))
            continue;
        // The gate's own hold goes. Where it was the last, the unlock goes,
        // and the hold ends: a copy read under it is read anew before its
        // next write. Behind a refused write the lock stays lost, so a write
        // that names no copy still reads the page anew (and takes the lock
        // again) first.
        if (!locks.leave(path, !written))
            continue;
        const quint16 sent = enqueue(nullptr, unlockPath(id, int(visit), int(plate)));
        // What the give-back means for the lock's loss is decided here, not
        // by its answer.
        followed.remove(sent);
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
        if (locks.anyLost() || locks.holdsOver(page.id, page.visit, page.plate))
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
    while (lines.next(line)) { }
    pageWritten.insert(key, OwnSave { stored, page, locks.anyLost() });
}

PageCopy DB::ownSaveFrom(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const
{
    const auto own = pageWritten.constFind(pageKey(id, visit, plate));
    return own != pageWritten.cend() && own->stored.sameAs(now) ? own->page.from : PageCopy();
}

void DB::dropUncoveredWritten()
{
    pageWritten.removeIf([this](const auto &written) {
        const OwnSave &own = written.value();
        if (own.afterLoss)
            return false;
        const WrittenPage &page = own.page;
        return !locks.holdsOver(page.id, page.visit, page.plate) && !locks.lostOver(page.id, page.visit, page.plate);
    });
}

quint16 DB::refuseWrite(QObject *receiver, const QString &shown, const QString &why)
{
    return answerHere(receiver, shown, pageWriteRefused, why);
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
    return writeChecked(receiver, pages, path, [&] { return enqueue(receiver, path, newKeys.toUtf8() + "\r\n"); });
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
    return writeChecked(
        receiver, { page }, path, [&] { return enqueue(receiver, path, body); }, true);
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
