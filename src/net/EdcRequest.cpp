#include "net/EdcRequest.h"

#include "model/PageReply.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"

#include <QStringConverter>
#include <QTextStream>

#include <optional>

namespace {

// Field n of a "|" line, 0 when missing or not a number.
qint64 numberField(const QString &line, int n)
{
    const QStringList fields = line.split(QLatin1Char('|'));
    return n < fields.size() ? fields.at(n).trimmed().toLongLong() : 0;
}

} // namespace

EdcRequest::EdcRequest(DB *connection, QObject *parent)
    : QObject(parent)
    , db(connection)
    , loop(new VXeventLoop(this))
{
    loop->setDB(connection);
    connect(this, &EdcRequest::RequestProcessed, loop, &VXeventLoop::slotQuit);
}

EdcRequest::~EdcRequest()
{
    delete record;
    record = nullptr;
}

void EdcRequest::setStudy(Study *s)
{
    study = s;
}

bool EdcRequest::ready()
{
    message.clear();
    misfit.clear();
    lookedUp.reset();
    lastStatus = 0;
    if (!db || !db->connected) {
        lastStatus = 602;
        message = tr("Not connected");
        return false;
    }
    return true;
}

int EdcRequest::wait()
{
    replied = false;
    const int status = loop->exec(QEventLoop::ExcludeUserInputEvents, true);
    lastStatus = status;
    // A lost connection is told by the connection itself: the wait leaves
    // the message as it was.
    if (status != 200 && status != 404 && status != 602 && message.isEmpty())
        message = tr("The server did not complete the request (status %1).").arg(status);
    return status;
}

QString EdcRequest::lostCause() const
{
    return DB::causeOfLoss(db, message);
}

QString EdcRequest::noPermission(quint64 id, unsigned visit, unsigned plate) const
{
    return tr("No permission on this page [%1,%2,%3].").arg(id).arg(visit).arg(plate);
}

bool EdcRequest::sendMail(const QString &sendTo, const QString &replyTo, const QString &first, const QString &second)
{
    if (!ready())
        return false;
    expectedId = db->sendMail(this, sendTo, replyTo, first, second);
    return wait() == 200;
}

QString EdcRequest::getMetaStatus(const QString &patientIds, const QString &visits, const QString &plates,
    const QString &type, const QString &statuses, const QString &problems, const QString &uses)
{
    metaStatus.clear();
    if (!ready())
        return metaStatus;
    expectedId = db->getMetaStatus(this, patientIds, visits, plates, type, statuses, problems, uses);
    wait();
    return metaStatus;
}

QString EdcRequest::getSeqList(quint64 id, unsigned plate)
{
    result.clear();
    if (!ready())
        return result;
    expectedId = db->getSeqs(this, id, plate);
    wait();
    return result;
}

// Only 404 says the page holds nothing of the kind. A failed read answers
// yes with the server's message and nothing read, so the edit check's
// readers find no reason or query line in it and never one left over from
// an earlier read.
bool EdcRequest::isRsnExist(quint64 id, unsigned plate, unsigned visit, int field)
{
    result.clear();
    rsnField = field;
    return pageRead(2, id, plate, visit);
}

bool EdcRequest::isQcExist(quint64 id, unsigned plate, unsigned visit, int field)
{
    qcMap.clear();
    qcField = field;
    return pageRead(1, id, plate, visit);
}

quint16 EdcRequest::askRecord(quint64 id, unsigned plate, unsigned visit)
{
    askedId = id;
    askedVisit = visit;
    askedPlate = plate;
    return db->getRecord(this, id, plate, visit);
}

bool EdcRequest::pageRead(int readMode, quint64 id, unsigned plate, unsigned visit)
{
    if (!ready())
        return false;
    mode = readMode;
    expectedId = askRecord(id, plate, visit);
    return wait() != 404;
}

bool EdcRequest::getDbRecord(quint64 id, unsigned plate, unsigned visit, int &level)
{
    delete record;
    record = nullptr;
    pageCopy = PageCopy();
    if (!ready())
        return false;
    mode = 3;
    expectedId = askRecord(id, plate, visit);
    const int status = wait();
    if (status == 404)
        return false;
    // A failed read is no empty place: the caller reads the message as a
    // refusal and must not put a page where a record may stand.
    if (status != 200)
        return true;
    if (!record)
        return false;
    if (record->isStatusHidden())
        message = noPermission(id, visit, plate);
    level = record->getLevel();
    return true;
}

QString EdcRequest::runEditCheck(const QString &name, const QString &parameters)
{
    result.clear();
    if (!ready())
        return result;
    expectedId = db->runEditCheck(this, name, parameters, false);
    wait();
    return result;
}

// The key checks: 404 is no record; any other failure answers yes with the
// server's message and no record line, so a failed lookup is never read as
// a free place at the keys.
bool EdcRequest::isKeyExist(quint64 id, unsigned plate, unsigned visit)
{
    result.clear();
    if (!ready())
        return false;
    mode = 0;
    expectedId = askRecord(id, plate, visit);
    const int status = wait();
    return keysAnswer(status, !result.isEmpty() && result.at(0) == QLatin1Char('9'), id, plate, visit);
}

bool EdcRequest::isKey2Exist(quint64 id, unsigned plate, unsigned visit)
{
    result.clear();
    if (!ready())
        return false;
    mode = 4;
    keyId = id;
    keyVisit = visit;
    keyPlate = plate;
    expectedId = db->getKeysForPatient(this, id);
    const int status = wait();
    return keysAnswer(status, result.count(QLatin1Char('|')) > 2 && numberField(result, 3) == 9, id, plate, visit);
}

bool EdcRequest::keysAnswer(int status, bool hidden, quint64 id, unsigned plate, unsigned visit)
{
    if (status != 200)
        return status != 404;
    if (hidden)
        message = noPermission(id, visit, plate);
    return true;
}

bool EdcRequest::changeKeys(quint64 id, unsigned plate, unsigned visit, const QString &newKeys, const QString &reason,
    bool moveMeta, bool becomeSecondary, const QList<WrittenPage> &pages)
{
    if (!ready())
        return false;
    expectedId = db->changeKeys(this, id, visit, plate, newKeys, reason, moveMeta, becomeSecondary, pages);
    return wait() == 200;
}

bool EdcRequest::putRecord(quint64 id, unsigned plate, unsigned visit, const QString &recordText, const PageCopy &from)
{
    savedLines.clear();
    if (!ready())
        return false;
    expectedId = db->putRecord(this, id, plate, visit, recordText, from);
    return wait() == 200;
}

void EdcRequest::keepOwnRead(const PageCopy &read)
{
    ownRead = read;
    ownReadId = askedId;
    ownReadVisit = askedVisit;
    ownReadPlate = askedPlate;
}

PageCopy EdcRequest::copyForWrite(quint64 id, unsigned plate, unsigned visit)
{
    // The writer's own read of the page, where its last read was of it: the
    // write holds while the hold it was read under does.
    if (ownRead.isRead() && ownReadId == id && ownReadVisit == visit && ownReadPlate == plate)
        return ownRead;
    if (!db || !db->mustReadAnew(id, visit, plate)) {
        // Named now, never read: good while no lock over the page is lost.
        PageCopy none;
        none.setReadAt(db ? db->readEpoch() : 0);
        return none;
    }
    int level = 0;
    getDbRecord(id, plate, visit, level);
    return pageCopy;
}

bool EdcRequest::takeSavedStamps(const QByteArray &lines, Record *page, Record *working)
{
    if (!page)
        return false;
    QByteArray bytes = lines;
    QTextStream in(&bytes, QIODevice::ReadOnly);
    in.setEncoding(QStringConverter::Utf8);
    Record *read = nullptr;
    loadDbRecord(in, read, nullptr, nullptr);
    const std::unique_ptr<Record> stored(read);
    if (!stored)
        return false;
    page->takeStoredStamps(*stored);
    if (working && working != page)
        working->takeStoredItemStamps(*stored);
    return true;
}

bool EdcRequest::reqSequence()
{
    sequence.clear();
    if (!ready())
        return false;
    expectedId = db->getSequenceNumber(this);
    return wait() == 200;
}

// Unlocks: the server drops a session's locks with its connection, so
// without one there is nothing left to release and the unlock succeeds.
bool EdcRequest::readyToUnlock()
{
    if (ready())
        return true;
    message.clear();
    return false;
}

bool EdcRequest::unlock(quint64 id, unsigned visit, unsigned plate)
{
    if (!readyToUnlock())
        return true;
    db->disownByHand(DB::lockPath(id, int(visit), int(plate)).path());
    expectedId = db->unlock(this, id, visit, plate);
    return wait() == 200;
}

bool EdcRequest::unlock(quint64 id, unsigned visit)
{
    if (!readyToUnlock())
        return true;
    db->disownByHand(DB::lockPath(id, int(visit)).path());
    expectedId = db->unlock(this, id, visit);
    return wait() == 200;
}

bool EdcRequest::unlock(quint64 id)
{
    if (!readyToUnlock())
        return true;
    db->disownByHand(DB::lockPath(id).path());
    expectedId = db->unlock(this, id);
    return wait() == 200;
}

// A lock whose answer never arrived may still have been taken: its grant,
// when it comes, is let go at once, so no lock outlives the call that gave
// up on it.
bool EdcRequest::lock(quint64 id, unsigned visit, unsigned plate)
{
    return lockAs(id, int(visit), int(plate), true);
}

bool EdcRequest::lockAs(quint64 id, int visit, int plate, bool byHand)
{
    if (plate >= 0)
        return askLock(
            DB::lockPath(id, visit, plate).path(), [&] { return db->lock(this, id, unsigned(visit), unsigned(plate)); },
            byHand);
    if (visit >= 0)
        return askLock(
            DB::lockPath(id, visit).path(), [&] { return db->lock(this, id, unsigned(visit)); }, byHand);
    return askLock(
        DB::lockPath(id).path(), [&] { return db->lock(this, id); }, byHand);
}

bool EdcRequest::lock(quint64 id, unsigned visit)
{
    return lockAs(id, int(visit), -1, true);
}

bool EdcRequest::lock(quint64 id)
{
    return lockAs(id, -1, -1, true);
}

bool EdcRequest::askLock(const QString &path, const std::function<quint16()> &ask, bool byHand)
{
    if (!ready())
        return false;
    expectedId = ask();
    const int status = wait();
    if (!replied && db)
        db->abandonLock(path);
    // The caller of lock() holds the grant by hand, until its unlock(), as a
    // handle would.
    if (status == 200 && db && byHand)
        db->ownByHand(path);
    return status == 200;
}

bool EdcRequest::letGo(LockHandle &handle)
{
    if (!handle)
        return true;
    if (!readyToUnlock()) {
        handle.release();
        return true;
    }
    expectedId = db->letGo(this, handle);
    return wait() == 200;
}

LockHandle EdcRequest::takeLock(quint64 id, int visit, int plate)
{
    const bool taken = lockAs(id, visit, plate < 0 || visit < 0 ? -1 : plate, false);
    return taken && db ? db->adoptLock(id, visit, visit < 0 ? -1 : plate) : LockHandle();
}

bool EdcRequest::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->requestId != expectedId) {
        // The answer to a call that has already given up.
        return true;
    }
    replied = true;
    const int status = ev->status;
    if (ev->contentType.isEmpty() && status != 200) {
        message = ev->message;
        emit RequestProcessed(status);
        return true;
    }
    const QString &kind = ev->contentType;
    // The body is read as text only by the replies that carry one: a saved
    // record's or a refused one's answer opens no stream.
    QByteArray bytes;
    std::optional<QTextStream> stream;
    const auto body = [&]() -> QTextStream & {
        if (!stream) {
            bytes = ev->bodyBytes();
            stream.emplace(&bytes, QIODevice::ReadOnly);
            stream->setEncoding(QStringConverter::Utf8);
        }
        return *stream;
    };

    if (kind == QLatin1String("vessaro/record")) {
        qcMap.clear();
        message.clear();
        result.clear();
        misfit.clear();
        lookedUp.reset();
        if (status != 200) {
            message = ev->message;
            if (status == 404) {
                PageCopy none = PageCopy::nothingStored();
                none.setReadAt(ev->readAt);
                keepOwnRead(none);
                if (mode == 3)
                    pageCopy = none;
            }
            emit RequestProcessed(status);
            return true;
        }
        bool found = false;
        QString cause;
        if (mode == 3) {
            // The whole page, as the page reader judged it: a record whose
            // line does not fit says so (Record::fitsItsPlate), and its
            // copy is the lines the server sent, compared as they are.
            found = loadDbRecord(body(), record, study, this, &pageCopy);
            pageCopy.setReadAt(ev->readAt);
            keepOwnRead(pageCopy);
        } else {
            // The whole page is read, so that a writer that decides by this
            // read names it (copyForWrite).
            PageCopy read;
            PageReply reply(body(), study);
            reply.askedFor((long long)askedId, askedVisit, askedPlate);
            reply.keepCopy(&read);
            PageReply::Line line;
            while (reply.next(line)) {
                if (!line.fits && cause.isEmpty())
                    cause = reply.misfitCause(line);
                if (line.kind == 'd') {
                    if (mode == 0 && !found) {
                        // The record's line as the server sent it, less
                        // what the user may not see.
                        result = line.isLost() ? line.lost : line.record->getRecordString() + QLatin1Char('|');
                        lookedUp = std::move(line.record);
                        found = true;
                    }
                } else if (line.query) {
                    if (mode == 1 && line.query->field == qcField) {
                        qcMap.insert(line.query->problem, line.text);
                        found = true;
                    }
                } else if (line.reason) {
                    if (mode == 2 && !found && line.reason->field == rsnField) {
                        result = line.text;
                        found = true;
                    }
                }
            }
            read.setReadAt(ev->readAt);
            keepOwnRead(read);
        }
        if (!cause.isEmpty()) {
            // A line that does not fit the page asked for tells nothing of
            // that page: the look-up finds nothing, says why, and no write
            // goes by its read. It is no empty place either.
            notFitting(cause);
            emit RequestProcessed(status);
            return true;
        }
        emit RequestProcessed(found ? status : 404);
        return true;
    }
    if (kind == QLatin1String("vessaro/recordlist")) {
        message.clear();
        result.clear();
        if (status != 200) {
            message = ev->message;
            emit RequestProcessed(status);
            return true;
        }
        bool found = false;
        QString line;
        while (body().readLineInto(&line)) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() > 2 && f.at(1).trimmed().toUInt() == keyVisit && f.at(2).trimmed().toUInt() == keyPlate
                && !f.at(1).trimmed().isEmpty() && !f.at(2).trimmed().isEmpty()) {
                result = line;
                found = true;
                break;
            }
        }
        emit RequestProcessed(found ? 200 : 404);
        return true;
    }
    if (kind == QLatin1String("vessaro/recordsaved") && status == 200) {
        // The page as stored, read only by a caller that asks for it.
        savedLines = ev->bodyBytes();
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/recordsaved") || kind == QLatin1String("vessaro/keyschanged")
        || kind == QLatin1String("vessaro/lock") || kind == QLatin1String("vessaro/mail")) {
        if (status != 200)
            message = ev->message;
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/sequence")) {
        message.clear();
        if (status == 200) {
            QString line;
            while (body().readLineInto(&line))
                sequence = line;
        } else {
            message = ev->message;
        }
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/runeditcheck") || kind == QLatin1String("vessaro/seqs")) {
        if (status == 200) {
            message.clear();
            result.clear();
            const QLatin1String sep(kind == QLatin1String("vessaro/seqs") ? "," : "\n");
            QString line;
            bool first = true;
            while (body().readLineInto(&line)) {
                if (!first)
                    result += sep;
                result += line;
                first = false;
            }
        } else {
            message = ev->message;
        }
        emit RequestProcessed(status);
        return true;
    }
    if (kind == QLatin1String("vessaro/metastatus")) {
        if (status == 200) {
            message.clear();
            metaStatus.clear();
            QString line;
            while (body().readLineInto(&line)) {
                if (!line.isEmpty()) {
                    metaStatus = line;
                    break;
                }
            }
        } else {
            message = ev->message;
        }
        emit RequestProcessed(status);
        return true;
    }
    // A reply of a kind this call never asks for would leave the caller
    // waiting for good: it ends the wait as a failure.
    message = ev->message.isEmpty() ? tr("Unexpected reply from the server") : ev->message;
    emit RequestProcessed(status != 200 ? status : 500);
    return true;
}

void EdcRequest::notFitting(const QString &cause)
{
    result.clear();
    qcMap.clear();
    lookedUp.reset();
    keepOwnRead(PageCopy());
    misfit = tr("Record [%1,%2,%3] was not read: %4.").arg(askedId).arg(askedVisit).arg(askedPlate).arg(cause);
    message = misfit;
}

bool EdcRequest::loadDbRecord(
    QTextStream &in, Record *&into, const Study *study, const EdcRequest *asking, PageCopy *copy)
{
    bool found = false;
    Record *current = nullptr;
    PageReply reply(in, study);
    if (asking)
        reply.askedFor((long long)asking->askedId, asking->askedVisit, asking->askedPlate);
    reply.keepCopy(copy);
    PageReply::Line line;
    while (reply.next(line)) {
        if (line.kind == 'd') {
            // A lost-page marker is no record.
            if (line.isLost())
                continue;
            delete into;
            into = line.record.release();
            current = into;
            found = true;
        } else if (line.kind == 'i') {
            if (!current)
                continue;
            QHash<QString, Record *> &list = current->getSecondaryList();
            if (!list.contains(line.imageName))
                list.insert(line.imageName, PageReply::imageRecord(line));
        } else if (line.query) {
            if (current)
                current->addQC(line.query.release());
        } else if (line.reason) {
            if (current)
                current->addRSN(line.reason.release());
        }
    }
    return found;
}

QList<int> EdcRequest::orderedCodes() const
{
    QList<int> codes = qcMap.keys();
    if (study && codes.size() > 1)
        codes = study->qcProbMap.sortCodeList(codes);
    return codes;
}

QString EdcRequest::getQcAttrValues(int index) const
{
    QString out;
    if (index < 0)
        return out;
    const QList<int> codes = orderedCodes();
    for (int i = 0; i < codes.size(); ++i) {
        QStringList f = qcMap.value(codes.at(i)).split(QLatin1Char('|'));
        if (index < f.size()) {
            if (f.at(0) == QLatin1String("0"))
                f[0] = QStringLiteral("6");
            out += f.at(index);
            if (i + 1 < codes.size())
                out += QLatin1Char('|');
        }
    }
    return out;
}

QString EdcRequest::getQcRecordString(bool firstOf21To23, int code) const
{
    const QList<int> codes = orderedCodes();
    if (codes.isEmpty())
        return QString();
    if (firstOf21To23) {
        code = 0;
        for (int c : codes) {
            if (c >= 21 && c <= 23) {
                code = c;
                break;
            }
        }
        if (code == 0)
            return QString();
    } else if (code <= 0) {
        code = codes.first();
    }
    return qcMap.value(code);
}

QString EdcRequest::getDbRecordInfo(Study *s, const QString &current, QString &imageName)
{
    if (!record)
        return QString();
    currentImage = current;
    imageName = record->getImageName();
    QString out = tr("<b>Images:</b>&nbsp;&nbsp; ") + QString::number(record->imageCount());
    if (record->imageCount() == 0) {
        out += tr(" - no images");
    } else if (s) {
        const int order = s->rasterComp(imageName, current);
        if (order > 0)
            out += tr(" - the primary is newer than current");
        else if (order < 0)
            out += tr(" - the primary is older than current");
        else
            out += tr(" - the primary is same as current");
    }
    out += tr("<br><b>Status:</b>&nbsp;&nbsp;&nbsp;&nbsp; ");
    if (record->isFinal())
        out += tr("final");
    else if (record->isIncomplete())
        out += tr("incomplete");
    else
        out += tr("pending");
    const QString created = s ? s->toLocalString(record->getCreated(), {}) : record->getCreated();
    const QString modified = s ? s->toLocalString(record->getModified(), {}) : record->getModified();
    out += tr("<br><b>Created:</b>&nbsp; ") + created + tr("<br><b>Modified:</b> ") + modified;

    const auto counts = [](const QList<QPair<int, QString>> &parts) {
        QStringList shown;
        for (const auto &p : parts) {
            if (p.first > 0)
                shown << QString::number(p.first) + p.second;
        }
        return shown.join(QStringLiteral(", "));
    };
    const QList<QC_record *> queries = record->getQcList();
    if (!queries.isEmpty()) {
        int resolved = 0, outstanding = 0, pending = 0;
        for (const QC_record *q : queries) {
            if (q->isResolved(false))
                ++resolved;
            if (q->isOutstanding())
                ++outstanding;
            if (q->status == 0)
                ++pending;
        }
        out += tr("<br><b>Queries:</b>&nbsp; ")
            + counts(
                { { resolved, tr(" resolved") }, { outstanding, tr(" outstanding") }, { pending, tr(" pending") } });
    }
    if (!record->reasons.isEmpty()) {
        int approved = 0, rejected = 0, pending = 0;
        for (const RSN_record *r : std::as_const(record->reasons)) {
            if (r->status == 1)
                ++approved;
            else if (r->status == 2)
                ++rejected;
            else if (r->status == 0 || r->status == 3)
                ++pending;
        }
        out += tr("<br><b>Reasons:</b> ")
            + counts({ { approved, tr(" approved") }, { rejected, tr(" rejected") }, { pending, tr(" pending") } });
    }
    return out;
}
