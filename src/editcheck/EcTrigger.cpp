/*
 * Keeps a queue of record pages to be changed, each with its record, its lock and the copy it was
 * read from. addTrigData() checks permissions, takes the lock if asked, fetches the page and
 * appends an entry; saveTrigData() later writes a body back against that copy. Requests to the
 * database are asynchronous, but wait() turns them into blocking calls: it runs a nested event
 * loop until event() has handled the matching answer and emitted RequestProcessed. Between those
 * steps the page travels in shared members such as fetchedRecord and curId, so one fetch has to
 * finish before another starts.
 */
#include "editcheck/EcTrigger.h"

#include "editcheck/TriggerPages.h"

#include "login/EdcUserPerm.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"

#include <QDebug>

#include <utility>

TrigData::TrigData(
    quint64 id_, unsigned visit_, unsigned plate_, int status_, int level_, const QString &names, int action_)
    : TriggerEntry(id_, visit_, plate_, status_, level_, action_)
{
    parseEcNames(names);
}

// Replaces the earlier names instead of adding to them; the flag is reset too, as addEcNames()
// receives both to fill in.
void TrigData::parseEcNames(const QString &text)
{
    ecNames.clear();
    allChecks = false;
    TriggerPages::addEcNames(text, ecNames, allChecks);
}

EcTrigger::EcTrigger(Study *s, DB *connection, EdcUserPerm *permissions, QObject *parent)
    : QObject(parent)
    , study(s)
    , db(connection)
    , perm(permissions)
{
    request = new EdcRequest(connection, this);
    request->setStudy(s);
    waitLoop = new VXeventLoop(this);
    waitLoop->setDB(connection);
    // This connection is what ends wait(): without it the nested loop would not learn that the
    // answer has come.
    connect(this, &EcTrigger::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

EcTrigger::~EcTrigger()
{
    clear();
    // A fetched record that no queue entry has taken over still belongs to this object.
    delete fetchedRecord;
}

// An empty handle means failure, with the reason in errorText; otherwise the caller holds the lock
// through the handle.
LockHandle EcTrigger::lock(quint64 id, unsigned visit, unsigned plate)
{
    if (!study || !db || !db->connected) {
        errorText = tr("Not connected");
        return {};
    }
    LockHandle held = request->takeLock(id, int(visit), int(plate));
    if (!held)
        errorText = request->message;
    return held;
}

Record *EcTrigger::newRecord(quint64 id, unsigned visit, unsigned plate) const
{
    return TriggerPages::newRecord(study, id, visit, plate);
}

// Blocks until the answer to request id arrives and returns its status, which callers compare with
// 200 and 404. Timers and network events still run meanwhile. Only one expected id is remembered,
// so waits must not overlap.
int EcTrigger::wait(quint16 id)
{
    expectedId = id;
    return waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

bool EcTrigger::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->requestId != expectedId)
        return true; // the answer to a wait that has already ended
    const int status = ev->status;
    if (ev->contentType.isEmpty() && status != 200) {
        errorText = ev->message;
    } else if (ev->contentType == QLatin1String("vessaro/record")) {
        // Taken whatever the status, because requestRecord() stamps its copy with it for a missing
        // page as well.
        fetchedReadAt = ev->readAt;
        if (status == 200) {
            // The stream reads straight from this array, which therefore has to stay alive until
            // buildRecord() returns.
            QByteArray bytes = ev->bodyBytes();
            QTextStream in(&bytes, QIODevice::ReadOnly);
            in.setEncoding(QStringConverter::Utf8);
            buildRecord(in);
        } else {
            errorText = ev->message;
        }
    } else if (ev->contentType == QLatin1String("vessaro/recordsaved")
        || ev->contentType == QLatin1String("vessaro/lock")) {
        if (status != 200)
            errorText = ev->message;
    } else {
        return false;
    }
    // Sent for failures as well as successes, since the waiting caller is released only by this
    // signal.
    emit RequestProcessed(status);
    return true;
}

// Turns a reply into one record with its queries and reasons attached. The data line has to
// precede them: a query or reason that arrives while there is no record is dropped, and a second
// data line replaces the record together with what was attached to it.
void EcTrigger::buildRecord(QTextStream &in)
{
    delete fetchedRecord;
    fetchedRecord = nullptr;
    PageReply reply(in, study);
    reply.askedFor((long long)curId, curVisit, curPlate);
    reply.keepCopy(&fetchedCopy);
    PageReply::Line line;
    while (reply.next(line)) {
        // Only the first misfit is kept. Reading goes on, and requestRecord() discards the whole
        // result afterwards.
        if (!line.fits && fetchedMisfit.isEmpty())
            fetchedMisfit = reply.misfitCause(line);
        if (line.kind == 'd') {
            delete fetchedRecord;
            if (line.isLost()) {
                // A lost page: an empty record of the page carries the marker.
                fetchedRecord = newRecord(curId, curVisit, curPlate);
                if (fetchedRecord)
                    fetchedRecord->setLOST(new LOST_record(line.lost));
            } else {
                fetchedRecord = line.record.release();
            }
        } else if (line.query) {
            if (fetchedRecord)
                fetchedRecord->addQC(line.query.release());
        } else if (line.reason) {
            if (fetchedRecord)
                fetchedRecord->addRSN(line.reason.release());
        }
    }
}

// Fetches a page into fetchedRecord and fetchedCopy. True with a null fetchedRecord means the page
// is not stored, which callers treat as a new page; false means the read failed or was refused.
bool EcTrigger::requestRecord(quint64 id, unsigned visit, unsigned plate)
{
    delete fetchedRecord;
    fetchedRecord = nullptr;
    if (!study || !db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    curId = id;
    curVisit = visit;
    curPlate = plate;
    fetchedCopy = PageCopy();
    fetchedMisfit.clear();
    // The read's stamp, as its reply carries it: taken as it was queued.
    fetchedReadAt = 0;
    // The database call takes the plate before the visit, the reverse of the order used by the
    // methods here.
    const int status = wait(db->getRecord(this, id, plate, visit));
    if (status == 404) {
        delete fetchedRecord;
        fetchedRecord = nullptr;
        fetchedCopy = PageCopy::nothingStored();
        fetchedCopy.setReadAt(fetchedReadAt);
        return true;
    }
    fetchedCopy.setReadAt(fetchedReadAt);
    if (status != 200)
        return false;
    // The page's record, its queries and its reasons are written back as
    // read: a reply with a line of another page, or of fields shifted, gives
    // none of them.
    if (!fetchedMisfit.isEmpty()) {
        errorText = tr("Record [%1,%2,%3] was not read: %4.").arg(id).arg(visit).arg(plate).arg(fetchedMisfit);
        delete fetchedRecord;
        fetchedRecord = nullptr;
        return false;
    }
    if (fetchedRecord && fetchedRecord->isStatusHidden()) {
        errorText = tr("No permission on rcord [%1,%2,%3].").arg(id).arg(visit).arg(plate);
        delete fetchedRecord;
        fetchedRecord = nullptr;
        return false;
    }
    return true;
}

// Uses the keys and level of the page being handled, so curLevel must have its final value before
// the call.
RSN_record *EcTrigger::newLostRsnRecord() const
{
    return TriggerPages::newLostRsnRecord(study, curId, curVisit, curPlate, curLevel);
}

// Swaps an entry's lost record for an empty one. With send set and a connection open, the server
// is told first, and a failure there leaves the entry as it was; without send only the queue
// changes.
bool EcTrigger::deleteLostRecord(TrigData *entry, bool send)
{
    if (!entry || !entry->record || !entry->record->isLost(false))
        return false;
    const QByteArray body = TriggerPages::lostRecordBody(entry->record, study ? int(study->getNumber()) : 0, false);
    if (send && db && db->connected) {
        if (wait(db->putRecord(this, entry->id, entry->plate, entry->visit, QString::fromUtf8(body), entry->read))
            != 200)
            return false;
    }
    // Created before the old record is deleted, so that the entry still has its record if this
    // fails.
    Record *fresh = newRecord(entry->id, entry->visit, entry->plate);
    if (!fresh)
        return false;
    delete entry->record;
    entry->record = fresh;
    return true;
}

// Fetches the page again for an entry queued with reload, at most once, as the flag is cleared
// first. If the read fails or finds no page, the record already held stays in use.
void EcTrigger::reloadTrigRecord(TrigData *entry)
{
    if (!entry || !entry->reload)
        return;
    entry->reload = false;
    if (requestRecord(entry->id, entry->visit, entry->plate) && fetchedRecord) {
        delete entry->record;
        entry->record = fetchedRecord;
        fetchedRecord = nullptr;
        // The page the queue now writes from is this read: its save names it.
        entry->read = fetchedCopy;
    }
    if (!entry->record)
        return;
    // Fills in what the caller left open. An entry queued with status 3 and level 0, whose record
    // has status 1 and level 4, ends with 1 and 4; queued with status 2 and level 0, it keeps
    // status 2 and takes level 4.
    if (entry->status <= 0)
        entry->status = entry->record->getStatus();
    if (entry->level <= 0) {
        entry->level = entry->record->getLevel();
        if (entry->status <= 0 || entry->status == 3)
            entry->status = entry->record->getStatus();
    }
}

// Sets the message, drops the fetched record and returns false, so that each check in
// addTrigData() can leave in one statement.
bool EcTrigger::refuse(const QString &text)
{
    errorText = text;
    delete fetchedRecord;
    fetchedRecord = nullptr;
    return false;
}

// Queues a page if every check passes; on false nothing is queued and errorText says why. The key
// check comes before the lock, and the lock before the read, so the record queued is one read
// while the lock was held.
bool EcTrigger::addTrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames,
    int action, bool lockIt, bool reload)
{
    Plate *p = study ? study->getPlate(plate) : nullptr;
    curId = id;
    curVisit = visit;
    curPlate = plate;
    curStatus = status;
    curLevel = level;
    delete fetchedRecord;
    fetchedRecord = nullptr;
    const QString keys = QStringLiteral("[%1,%2,%3]").arg(id).arg(visit).arg(plate);
    const QString refused
        = TriggerPages::keyRefusal(study, perm, getTrigData(id, visit, plate), id, visit, plate, status, level);
    if (!refused.isEmpty())
        return refuse(refused);
    // Held here until the entry takes it: a refusal on the way lets it go.
    LockHandle held = lockIt ? lock(id, visit, plate) : LockHandle();
    if (lockIt && !held)
        return refuse(tr("Record %1 in use.").arg(keys));
    if (!requestRecord(id, visit, plate))
        return refuse(errorText);
    if (fetchedRecord && fetchedRecord->isLost(false)) {
        LOST_record *lost = fetchedRecord->getLOST(true);
        const int L = lost ? lost->level : 0;
        // Replacing a lost page needs up to three rights: deleting at the lost marker's level,
        // deleting its queries if it has any, and creating a record at the new level.
        if (!perm->deleteData(id, visit, plate, L, L))
            return refuse(tr("No permission to delete lost record %1.").arg(keys));
        const int R = fetchedRecord->getLevel();
        if (fetchedRecord->qcMap.count(false) >= 1 && !perm->deleteQc(id, visit, plate, R, R))
            return refuse(tr("No permission to delete QC for lost record %1.").arg(keys));
        // If either value is missing, both are replaced: status 1 with level 0 becomes status 3,
        // level 0. For an existing record, further down, each is filled in separately from the
        // record.
        if (curStatus <= 0 || curLevel <= 0) {
            curStatus = 3;
            curLevel = 0;
        }
        if (!perm->createData(id, visit, plate, curLevel))
            return refuse(tr("No permission to create record %1.").arg(keys));
        fetchedRecord->addRSN(newLostRsnRecord());
    } else if (fetchedRecord) {
        const int expected = p->recordFieldCount();
        if (fetchedRecord->count() != expected)
            return refuse(tr("Record %1 does not match plate definition.").arg(keys));
        if (curStatus <= 0)
            curStatus = fetchedRecord->getStatus();
        if (curLevel <= 0)
            curLevel = fetchedRecord->getLevel();
        const int r = fetchedRecord->getLevel();
        // Checked from the record's present level to the wanted one; either of the two rights is
        // enough. With no level asked for, both are the record's own.
        if (!perm->modifyData(id, visit, plate, r, curLevel) && !perm->ecModifyData(id, visit, plate, r, curLevel))
            return refuse(tr("No permission to modify record %1.").arg(keys));
    } else {
        if (curStatus <= 0 || curLevel <= 0) {
            curStatus = 3;
            curLevel = 0;
        }
        if (!perm->createData(id, visit, plate, curLevel))
            return refuse(tr("No permission to create record %1.").arg(keys));
        fetchedRecord = newRecord(id, visit, plate);
    }
    // With reload the values go in as the caller gave them, zeros included, so that
    // reloadTrigRecord() can still see which ones to take from the record it reads later.
    TrigData *entry
        = new TrigData(id, visit, plate, reload ? status : curStatus, reload ? level : curLevel, ecNames, action);
    entry->lock = std::move(held);
    entry->reload = reload;
    entry->record = fetchedRecord;
    entry->read = fetchedCopy;
    // The entry has the record now; without this the next fetch would delete it from under the
    // queue.
    fetchedRecord = nullptr;
    queue.append(entry);
    return true;
}

// Sends the body together with the copy the entry was read from. An empty body is refused before
// any request is made.
bool EcTrigger::saveTrigData(TrigData *entry, const QString &body)
{
    if (!entry || body.isEmpty() || !study || !db || !db->connected)
        return false;
    const bool ok = request->putRecord(entry->id, entry->plate, entry->visit, body, entry->read);
    if (!ok)
        errorText = request->message;
    return ok;
}

void EcTrigger::clear()
{
    // The queue is emptied before the entries are deleted, so nothing that runs during deletion
    // can find a half-deleted entry in it.
    qDeleteAll(std::exchange(queue, {}));
}

void EcTrigger::dump() const
{
    for (int i = 0; i < queue.size(); ++i) {
        qDebug().noquote() << QStringLiteral("\n++ Record %1:").arg(i + 1);
        qDebug().noquote() << QStringLiteral("     ecs='%1'").arg(queue.at(i)->ecNames.join(QLatin1String("; ")));
    }
}

// Queues the sample pages with flag as their action, without locks or reload. A refused sample is
// logged and the rest still go on; accepted ones stay in the queue.
void EcTrigger::test(quint64 id, int flag)
{
    for (const TriggerPages::Sample &s : TriggerPages::samples())
        if (!addTrigData(id, s.visit, s.plate, s.status, s.level, QString::fromLatin1(s.names), flag, false, false))
            qDebug().noquote() << QStringLiteral("\n*** %1").arg(errorText);
}
