// The image review's side of putrecord and changekeys: a record's secondary
// images made primary, deleted, or moved to other keys.
#include "Commands.h"

#include "FaxQueue.h"
#include "LockTable.h"
#include "PageLines.h"
#include "Permissions.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"

namespace {

// The body's lines, a record line as its fields and any other line as an
// empty list (a query or reason: no review body); none when the body is
// not a page's.
QList<QStringList> recordLinesOf(const QByteArray &body, int fieldCount)
{
    QList<QStringList> out;
    int status = 0;
    QByteArray why;
    const bool read = readPageLines(
        body, fieldCount,
        [&](char tag, QStringList &&fields) { out.append(tag == 'd' ? std::move(fields) : QStringList()); }, status,
        why);
    return read ? out : QList<QStringList>();
}

// The plate of the page a secondary image was written on, as its line
// keeps it; the page's own for an image that is no secondary of it.
unsigned ownPlate(const QStringList &secondaryLines, const QString &image, unsigned pagePlate)
{
    for (const QString &l : secondaryLines) {
        const QStringList f = splitFields(l);
        if (f.value(2) == image)
            return f.value(4).toUInt();
    }
    return pagePlate;
}

QStringList secondaryImages(Store &db, const RecordKeys &k)
{
    QStringList out;
    for (const QString &l : db.secondaries(k))
        out.append(splitFields(l).value(2));
    return out;
}

} // namespace

// A review body holds record lines only, the first naming a secondary image
// of the page (made primary) or any line with status 7 naming an image that
// is not the page's primary one (a secondary deleted).
bool Commands::isReviewBody(const RecordKeys &k, const QList<QStringList> &lines, const QStringList &stored,
    const QStringList &secondaryLines) const
{
    if (lines.isEmpty() || stored.isEmpty())
        return false;
    const int n = current->fieldCount(k.plate);
    // The secondaries' images are taken from their lines only where they
    // decide.
    auto isSecondary = [&](const QString &image) {
        for (const QString &l : secondaryLines)
            if (splitFields(l).value(2) == image)
                return true;
        return false;
    };
    bool review = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &f = lines.at(i);
        // A lost marker (or anything but a whole record line) is no review.
        if (f.size() != n)
            return false;
        const QString &image = f.at(2);
        if (f.at(0) == QLatin1String("7"))
            review = review || image != stored.value(2) || i > 0;
        else if (i == 0)
            // A secondary image made primary, or a new name that takes the
            // place of the only image (which stays as a secondary one).
            review = review
                || (image != stored.value(2) && FaxQueue::isReceivedImage(stored.value(2))
                    && !image.startsWith(QLatin1String("0000")))
                || isSecondary(image);
        else
            return false;
    }
    return review;
}

HttpReply Commands::putReview(const RecordKeys &k, const PermRow *r, const QByteArray &body)
{
    Store &db = server.store();
    QStringList stored = splitFields(db.record(k));
    const int n = current->fieldCount(k.plate);
    if (stored.size() != n)
        return HttpReply::make(kind, 404, "No such record");
    const QList<QStringList> lines = recordLinesOf(body, n);
    const uint oldLevel = stored.value(1).toUInt();
    HttpReply refused;
    for (const QStringList &f : lines) {
        if (recordLineRefused(f, k, refused))
            return refused;
        const bool deletion = f.at(0) == QLatin1String("7");
        if (deletion ? !r->data.contains(3) : !r->data.contains(2))
            return HttpReply::make(kind, 403, "No permission to change this page's images");
        if (!mayModifyPage(*r, oldLevel, f.at(1).toUInt()))
            return HttpReply::make(kind, 403, "No permission to change this page's images");
        // The deletion of the primary image deletes the page, its queries
        // and reasons with it, as a save's deletion does.
        if (deletion && f.at(2) == stored.value(2)) {
            const Store::PageLines page = db.pageLines(k);
            if (!mayDropMeta(*r, page.queries, page.reasons))
                return HttpReply::make(kind, 403, "No permission to delete this page's queries and reasons");
        }
        // A new primary image is one of the page's own secondaries, or one
        // the page may name.
        const bool named = !deletion && f.at(2) != stored.value(2) && !secondaryImages(db, k).contains(f.at(2));
        if (named && imageNamingRefused(f.at(2), stored.value(2), refused))
            return refused;
        // A secondary image written on a page of another plate with blinded
        // fields is covered by that plate's boxes while it stays one; as the
        // page's primary image it would be covered by the page's alone.
        const unsigned own = ownPlate(db.secondaries(k), f.at(2), k.plate);
        if (!deletion && own != k.plate && current->showsBlindedValues(own))
            return HttpReply::make(kind, 403, "This image is a page of plate " + QByteArray::number(own)
                    + ", whose blinded fields this page would not cover: move it to a page of its own");
    }
    if (!db.begin())
        return HttpReply::make(kind, 500, "The store is busy");
    bool ok = true;
    // A deletion is told in the audit log once the store holds it.
    QByteArray audit;
    for (QStringList f : lines) {
        if (!ok)
            break;
        const QString image = f.at(2);
        if (f.at(0) == QLatin1String("7")) {
            const bool secondary = secondaryImages(db, k).contains(image);
            if (secondary)
                ok = db.deleteSecondary(k, image);
            else if (image == stored.value(2))
                ok = db.deleteRecord(k);
            if (secondary || image == stored.value(2))
                audit += auditLine(QStringLiteral("deleteimage"), k, k, image);
            continue;
        }
        // The new primary: the secondary of that name gives up its record,
        // and the old primary image is kept as a secondary image, whatever
        // its name, as the review shows it afterwards: a swap, not a page
        // giving way to another.
        const QString oldImage = stored.value(2);
        if (image != oldImage) {
            QStringList kept = stored;
            kept[0] = QStringLiteral("4");
            ok = db.deleteSecondary(k, image) && db.putSecondary(k, oldImage, joinFields(kept));
        }
        // Only the image, the level and the modification stamp (the
        // server's) change with the review.
        QStringList next = stored;
        next[1] = f.at(1);
        next[2] = image;
        restampRecord(next, stored);
        ok = ok && db.putRecord(k, joinFields(next));
        stored = next;
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return HttpReply::make(kind, 500, "The images could not be changed");
    }
    writeAudit(audit);
    return HttpReply::make(
        kind, 200, "OK", (QStringLiteral("d|") + readerLine(k, r, stored) + QLatin1Char('\n')).toUtf8());
}

// A secondary image filed under other keys: a new pending record there, or
// (becomesecondary) a secondary image of the record already there. moved is
// the image's own line as stored.
HttpReply Commands::moveSecondary(
    const HttpRequest &req, const RecordKeys &from, const RecordKeys &to, QStringList f, const QStringList &moved)
{
    Store &db = server.store();
    const QString image = f.value(2);
    const PermRow *oldRow = row(from);
    const PermRow *newRow = row(to);
    if (!mayChangeKeys(oldRow, newRow))
        return HttpReply::make(kind, 403, "No permission to change these keys");
    // The page the image leaves and the page it joins change: both must lie
    // at levels the user may change.
    const QStringList source = splitFields(db.record(from));
    const Store::PageLines there = db.pageLines(to);
    const QStringList target = splitFields(there.record);
    const auto mayChange = [](const PermRow *r, const QStringList &page) {
        const uint level = page.value(1).toUInt();
        return page.isEmpty() || r->changesAt(level);
    };
    if (!mayChange(oldRow, source) || !mayChange(newRow, target))
        return HttpReply::make(kind, 403, "No permission to change these keys");
    // The image's own line is what moves: the values of masked and hidden
    // fields a user without the right may not see stay as that line holds
    // them, and a move to another plate that would lose them is refused.
    // The line is of its own plate, the plate of the page the image was
    // written on, which may be another than the page's it leaves.
    RecordKeys own = from;
    own.plate = moved.value(4).toUInt();
    const PermRow *ownRow = row(own);
    if (!ownRow || !holdBlindedOnMove(f, moved, own, to, ownRow, newRow))
        return HttpReply::make(kind, 403, "No permission to move this page's blinded fields");
    const bool becomeSecondary = req.has(QStringLiteral("becomesecondary")) && !target.isEmpty();
    if (!target.isEmpty() && !becomeSecondary) {
        const QByteArray why = replaceRefusal(to, there, *newRow);
        if (!why.isEmpty())
            return HttpReply::make(kind, 403, why);
    }
    f[3] = QString::number(to.study);
    restampRecord(f, moved);
    if (!db.begin())
        return HttpReply::make(kind, 500, "The store is busy");
    bool ok = db.deleteSecondary(from, image);
    if (becomeSecondary) {
        f[0] = QStringLiteral("4");
        f[4] = QString::number(own.plate);
        ok = ok && db.putSecondary(to, image, joinFields(f));
    } else if (!target.isEmpty()) {
        // The page there gives way: its image stays as a secondary one.
        ok = ok && db.deleteMeta(to) && keepFormerImage(to, target) && db.putRecord(to, joinFields(f));
    } else {
        ok = ok && db.putRecord(to, joinFields(f));
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return HttpReply::make(kind, 500, "The keys could not be changed");
    }
    writeAudit(auditLine(QStringLiteral("changekeys"), from, to, auditReason(req.value(QStringLiteral("reason")))));
    if (becomeSecondary)
        blankAt(f, secondaryBlind(to, newRow, f));
    return HttpReply::make(
        kind, 200, "OK", (QStringLiteral("d|") + readerLine(to, newRow, f) + QLatin1Char('\n')).toUtf8());
}
