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
#include <vector>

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

bool DB::mayWrite(const QList<WrittenPage> &pages, QString &why)
{
    // Asked ahead of a write (a move asks before its images go): the locks
    // taken here are let go at once, and the write itself then takes them
    // and reads the page anew under them.
    const std::size_t mark = gateHandles.size();
    const bool may = checkPages(pages, why);
    dropGateHandlesFrom(mark);
    return may;
}

bool DB::checkPages(const QList<WrittenPage> &pages, QString &why)
{
    why.clear();
    // A hold that ends while a page is read anew, or while the lock of the
    // write's next page is taken, leaves the pages read before it unguarded:
    // they are made safe again, a few times at most.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        // Each page's read the write goes by: when it was queued, and whether
        // it read the page.
        QList<std::pair<quint64, bool>> reads;
        for (const WrittenPage &page : pages) {
            if (locks.copyHolds(page.id, page.visit, page.plate, page.from)) {
                reads.append({ page.from.readAt(), page.from.isRead() });
                continue;
            }
            // Asked before the lost locks are taken again: the words of a
            // refusal say whether a lock that guarded the copy was lost.
            const bool lost = locks.lostSinceRead(page.id, page.visit, page.plate, page.from);
            // The lock first: a page read anew without it could be changed
            // again before the write reaches the server. The gate holds it
            // through a handle of its own, beside those of the parts that
            // held it before it was lost: it stays theirs behind the write.
            const QStringList take = locks.toTakeFor(page.id, page.visit, page.plate);
            for (const QString &path : take) {
                if (locks.holds(path))
                    continue;
                quint64 id = 0;
                qint64 visit = -1;
                qint64 plate = -1;
                SessionLocks::recordLockKeys(path, id, visit, plate);
                EdcRequest request(this);
                LockHandle handle = request.takeLock(id, int(visit), int(plate));
                if (!handle) {
                    const QString said = request.message.isEmpty() ? tr("no answer") : request.message;
                    why = (locks.handles(path) > 0
                            ? tr("Nothing was stored: %1, which the session lost, could not be taken again. The "
                                 "server says: \"%2\"<br>What was typed is kept: save again once the lock is free.")
                            : tr("Nothing was stored: %1, which the session does not hold now, could not be taken. "
                                 "The server says: \"%2\"<br>What was typed is kept: save again once the lock is "
                                 "free."))
                              .arg(lockWords(path).toHtmlEscaped(), said.toHtmlEscaped());
                    return false;
                }
                gateHandles.push_back(std::move(handle));
                emit lockTakenAgain(path);
            }
            if (!pageStudy) {
                why = tr("Nothing was stored: page %1/%2/%3 was not read under the lock the session holds now, and "
                         "no study is open to read it anew, so a change another session made meanwhile cannot be "
                         "ruled out.")
                          .arg(page.id)
                          .arg(page.visit)
                          .arg(page.plate);
                return false;
            }
            PageCopy now;
            if (PageAnew::check(pageStudy, page.id, page.visit, page.plate, page.from, why, &now, lost)
                != PageAnew::Unchanged)
                return false;
            reads.append({ now.readAt(), true });
        }
        // The last check before the send, with no wait between: every read
        // the write goes by is under a hold current now.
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

quint16 DB::writeChecked(QObject *receiver, const QList<WrittenPage> &pages, const RequestPath &path,
    const std::function<quint16()> &send, bool keepStored)
{
    QString why;
    // A write sent while the gate waits for another (a part's answer handled
    // in that wait) lets go only the handles it took itself.
    const std::size_t mark = gateHandles.size();
    if (!checkPages(pages, why)) {
        dropGateHandlesFrom(mark);
        return refuseWrite(receiver, path.path(), why);
    }
    // Every other copy of a page this write stores over, read before it, is
    // read anew before its own write; an attachment stores nothing over the
    // page's lines.
    if (!path.path().contains(QLatin1String("cmd=attachsecondary&")))
        for (const WrittenPage &page : pages)
            locks.written(page.id, page.visit, page.plate, page.from.isRead() ? page.from.readAt() : 0);
    const quint16 id = send();
    const int sent = lastTracked;
    // What the server stored is worth keeping where a later write makes the
    // page one to read anew: after a loss, or under a lock the session holds
    // (a part's, or the gate's own: the next write from this copy, once that
    // lock is given back, reads the page anew; a window whose copy of the
    // page is from before this write, the image review's, still tells this
    // session's own write from another's).
    if (keepStored && pages.size() == 1) {
        const WrittenPage &page = pages.first();
        if (locks.anyLost() || locks.holdsOver(page.id, page.visit, page.plate))
            savesSent.insert(sent, page);
    }
    // The gate's own handles go behind the write: a lock a part still holds
    // stays the session's.
    dropGateHandlesFrom(mark);
    return id;
}

void DB::dropGateHandlesFrom(std::size_t mark)
{
    if (gateHandles.size() > mark)
        gateHandles.erase(gateHandles.begin() + std::ptrdiff_t(mark), gateHandles.end());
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
    pageWritten.insert(key, OwnSave { stored, page, ++ownSavesMade });
    if (pageWritten.size() > ownSavesLookedOverAt)
        forgetOldOwnSaves();
}

void DB::forgetOldOwnSaves()
{
    std::vector<std::pair<quint64, QString>> uncovered;
    for (auto it = pageWritten.cbegin(); it != pageWritten.cend(); ++it) {
        const WrittenPage &page = it->page;
        if (!locks.holdsOver(page.id, page.visit, page.plate) && !locks.lostOver(page.id, page.visit, page.plate))
            uncovered.emplace_back(it->serial, it.key());
    }
    if (qsizetype(uncovered.size()) > ownSavesKept) {
        // The newest are kept.
        const auto cut = uncovered.end() - ownSavesKept;
        std::nth_element(uncovered.begin(), cut, uncovered.end());
        for (auto it = uncovered.begin(); it != cut; ++it)
            pageWritten.remove(it->second);
    }
    // Looked over again once as many more are saved: the pages a lock still
    // covers are never forgotten, so the look is not made at every save.
    ownSavesLookedOverAt = pageWritten.size() + ownSavesKept;
}

const DB::OwnSave *DB::ownSaveOf(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const
{
    const auto own = pageWritten.constFind(pageKey(id, visit, plate));
    return own != pageWritten.cend() && own->stored.sameAs(now) ? &own.value() : nullptr;
}

PageCopy DB::ownSaveFrom(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const
{
    const OwnSave *own = ownSaveOf(id, visit, plate, now);
    return own ? own->page.from : PageCopy();
}

bool DB::isOwnSave(quint64 id, unsigned visit, unsigned plate, const PageCopy &now) const
{
    return ownSaveOf(id, visit, plate, now) != nullptr;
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
