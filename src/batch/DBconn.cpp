/*
 * Turns the event-driven server connection into calls that wait for their answer. A request goes
 * out through DB with this object as receiver, and a nested event loop runs until event() has
 * handled the reply, left its result in members and emitted RequestProcessed with the status.
 * Those members are shared by the requests, so one must end before the next is sent. To change a
 * page, take its lock, read it and then write it: the write carries the copy that was read under
 * the lock. Connection and study are either borrowed through fromStudy or owned and deleted here.
 */
#include "batch/DBconn.h"

#include "model/CenterList.h"
#include "model/LutMap.h"
#include "model/PageReply.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/ProxyPassword.h"
#include "util/ProxySetting.h"
#include "util/StudySetting.h"
#include "util/VXsqlite.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QTextStream>

#include <cstring>

namespace {

// Returned through a pointer because a QTextStream can be neither copied nor moved. The stream
// keeps its own reference to the bytes, so it may outlive the argument.
std::unique_ptr<QTextStream> utf8Stream(const QByteArray &bytes)
{
    auto in = std::make_unique<QTextStream>(bytes);
    in->setEncoding(QStringConverter::Utf8);
    // The server answers in UTF-8: bytes that look like another encoding's
    // byte-order mark are no reason to read the reply in that encoding.
    in->setAutoDetectUnicode(false);
    return in;
}

} // namespace

DBconn::DBconn(QObject *parent)
    : QObject(parent)
    , studySetting(std::make_unique<StudySetting>(QString(), QString(), QString(), 0))
    , proxySetting(std::make_unique<ProxySetting>())
{
    // Every connection opens the local preference database and reads the
    // proxy, although only the stand-alone sign-in uses them; a missing
    // database leaves its warning in errMesg.
    if (initSqlDB())
        readProxySetting();
    loop = new QEventLoop(this);
    // Both ends are this object, so the slot runs inside the emit and the status is stored before
    // emit returns.
    connect(this, &DBconn::RequestProcessed, this, &DBconn::slotQuit);
}

DBconn::~DBconn()
{
    // The loop goes last, after the connection and the study, because slotQuit may still be called
    // while they are closed.
    if (loop)
        loop->exit(0);
    close();
    closeStudy();
    delete loop;
    loop = nullptr;
}

DB *DBconn::getDB() const
{
    return db;
}

Study *DBconn::getStudy() const
{
    return study;
}

bool DBconn::isOpen() const
{
    return db && db->connected && db->signedIn;
}

// Leaves "Not connected" in errMesg when it answers false, so the request methods can return at
// once without a message of their own.
bool DBconn::connectedToStudy()
{
    if (!study || !isOpen()) {
        errMesg = tr("Not connected");
        return false;
    }
    return true;
}

void DBconn::slotQuit(int status)
{
    // Kept besides the loop's exit code because exit() on a loop that is not running yet is lost;
    // wait() looks here first.
    replied = true;
    repliedStatus = status;
    if (loop)
        loop->exit(status);
}

void DBconn::slotLostConnection()
{
    // The signal belongs to no request, so it ends whatever wait is running, with a status that no
    // caller takes for success.
    errMesg = tr("Lost server connection.");
    slotQuit(602);
}

int DBconn::wait()
{
    // A reply handled before the loop runs has ended the wait already.
    if (replied)
        return repliedStatus;
    // Tells event() that someone is waiting, so that a reply of an unknown kind must end the wait.
    ++waitDepth;
    const int status = loop->exec();
    --waitDepth;
    // A loop can also end without a reply, as when the application quits; then its own exit code
    // goes back.
    return replied ? repliedStatus : status;
}

// Waits for something already under way. The flag is cleared first, so a reply handled before this
// call does not count, and only status 200 gives true.
bool DBconn::exec()
{
    replied = false;
    return wait() == 200;
}

int DBconn::request(const std::function<quint16(DB *)> &send)
{
    if (!connectedToStudy())
        return -1;
    // Must come before send: a reply handled while sending sets the flag, and clearing it
    // afterwards would leave wait() in the loop with nothing to end it.
    replied = false;
    send(db);
    return wait();
}

// Answers the page's record, which the caller then owns, or null when there is none, the request
// failed or a look-up kept only the line's text. The reply fills the record and lastRead through
// readRecord while the loop runs, so what it needs is set before the request.
Record *DBconn::reqGetRecord(quint64 id, uint visit, uint plate, bool collect)
{
    if (!connectedToStudy())
        return nullptr;
    collectQc = collect;
    record = nullptr;
    // While this is set, readRecord checks the reply against the asked key and copies it into
    // lastRead.
    asking = true;
    askedId = id;
    askedVisit = visit;
    askedPlate = plate;
    lastRead = PageCopy();
    lastReadFits = true;
    lastReadId = id;
    lastReadVisit = visit;
    lastReadPlate = plate;
    // Stamped as the read was queued (its reply carries the stamp): it
    // holds for a write only under a hold that began before it.
    recordReadAt = 0;
    // A 404 is an answer too: the copy then says that nothing is stored, which differs from a page
    // never read. Note that DB takes the plate before the visit here, but lock() takes the visit
    // first.
    if (request([&](DB *d) { return d->getRecord(this, id, plate, visit); }) == 404)
        lastRead = PageCopy::nothingStored();
    asking = false;
    lastRead.setReadAt(recordReadAt);
    const auto held = heldPages.find(pageKey(id, visit, plate));
    // Reading a locked page ties the copy to its lock, so reads of other pages in between do not
    // lose it. A look-up keeps no copy and must not replace one.
    if (held != heldPages.end() && holdsPage(id, visit, plate) && !lookupOnly && lastRead.isRead()) {
        held->read = lastRead;
        held->fits = lastReadFits;
    }
    Record *r = record;
    record = nullptr;
    return r;
}

// The separators keep keys apart: id 1, visit 23 and id 12, visit 3 on plate 4 give "1|23|4" and
// "12|3|4".
QString DBconn::pageKey(quint64 id, uint visit, uint plate)
{
    return QStringLiteral("%1|%2|%3").arg(id).arg(visit).arg(plate);
}

// Sends the body together with the copy of the page it was made from. The read kept with the lock
// comes first, then the last read if it was of this page, then an empty copy. With page A locked
// and read, and page B read after it, a write of A still carries A's copy.
bool DBconn::reqPutRecord(quint64 id, uint visit, uint plate, const QByteArray &body)
{
    const bool readHere = lastReadId == id && lastReadVisit == visit && lastReadPlate == plate;
    const auto held = heldPages.constFind(pageKey(id, visit, plate));
    const bool heldRead = held != heldPages.cend() && holdsPage(id, visit, plate) && held->read.isRead();
    // The verdict comes from the same read that would be sent: the locked one when there is one,
    // otherwise the last read, and that only if it was of this page.
    if (heldRead ? !held->fits : !lastReadFits && readHere) {
        errMesg = tr("The server's line of page [%1,%2,%3] does not fit the plate's definition: nothing is "
                     "written from it.")
                      .arg(id)
                      .arg(visit)
                      .arg(plate);
        return false;
    }
    const PageCopy from = heldRead ? held->read : readHere ? lastRead : PageCopy();
    return request([&](DB *d) { return d->putRecordUtf8(this, id, plate, visit, body, from); }) == 200;
}

LockHandle DBconn::takeLock(quint64 id, uint visit, uint plate)
{
    if (!connectedToStudy())
        return {};
    const QString path = DB::lockPath(id, int(visit), int(plate)).path();
    // A page no handle holds any more keeps no read of the run's: a run
    // locks each of many thousand pages in turn.
    heldPages.removeIf([this](const auto &held) {
        // An old entry of the page about to be locked goes too if no handle is left, so a read
        // made under an earlier lock is not used under the new one.
        const HeldPage &page = held.value();
        return !holdsPage(page.id, page.visit, page.plate);
    });
    const int status = request([&](DB *d) { return d->lock(this, id, visit, plate); });
    // A wait ended by the connection's loss: a grant that comes later is
    // nobody's, and goes back at once.
    if (!replied && db)
        db->abandonLock(path);
    if (status != 200 || !db)
        return {};
    // A page that already had a handle keeps its entry, and with it the read made under that lock.
    HeldPage &held = heldPages[pageKey(id, visit, plate)];
    held.id = id;
    held.visit = visit;
    held.plate = plate;
    return db->adoptLock(path);
}

bool DBconn::holdsPage(quint64 id, uint visit, uint plate) const
{
    return db && db->lockHandles(DB::lockPath(id, int(visit), int(plate)).path()) > 0;
}

// False means only that there is no connection. A failed fetch registers an empty table, clears
// the message and still answers true.
bool DBconn::reqLut(const QString &name)
{
    if (!connectedToStudy())
        return false;
    // Set before sending: buildLut files the reply under this name.
    lutName = name;
    const int status = request([&](DB *d) { return d->getLUT(this, name, true, QString()); });
    if (status != 200) {
        // A table that cannot be fetched is registered empty.
        QString none;
        QTextStream empty(&none);
        buildLut(empty);
    }
    errMesg.clear();
    return true;
}

bool DBconn::reqSendMail(const QString &sendTo, const QString &replyTo, const QString &line1, const QString &line2)
{
    return request([&](DB *d) { return d->sendMail(this, sendTo, replyTo, line1, line2); }) == 200;
}

QString DBconn::reqMetaStatus(const QString &pids, const QString &visits, const QString &plates, const QString &type,
    const QString &statuses, const QString &problems, const QString &uses)
{
    if (!connectedToStudy())
        return QString();
    // Cleared before sending, so a failed request gives an empty text and not the previous answer.
    replyText.clear();
    request([&](DB *d) { return d->getMetaStatus(this, pids, visits, plates, type, statuses, problems, uses); });
    return replyText;
}

QString DBconn::reqSeqList(quint64 id, uint plate)
{
    if (!connectedToStudy())
        return QString();
    replyText.clear();
    request([&](DB *d) { return d->getSeqs(this, id, plate); });
    return replyText;
}

QString DBconn::reqSequence()
{
    if (!connectedToStudy())
        return QString();
    replyText.clear();
    request([&](DB *d) { return d->getSequenceNumber(this); });
    return replyText;
}

bool DBconn::reqKeysByBatch(const QString &pids, const QString &visits, const QString &plates,
    const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
    const QStringList &editChecks, const QString &centers)
{
    batchKeys.clear();
    batchPids.clear();
    // The filter must be ready before the request, since the keys are picked while the reply is
    // handled, inside the wait.
    keyFilter.reset(editChecks);
    if (!connectedToStudy())
        return false;
    const QByteArray body
        = batchKeysBody(pids, visits, plates, validations, statuses, creations, modifications, centers);
    // Lets event() build keys only while this call waits; a key reply that comes later is ignored.
    keysPending = true;
    const int status = request([&](DB *d) { return d->getRecordsByFields(this, body); });
    keysPending = false;
    // A failure status, 404 among them, leaves the server's message.
    if (status != 200) {
        batchKeys.clear();
        batchPids.clear();
    }
    return status == 200;
}

void DBconn::setDrfKeys(const QStringList *keys)
{
    // Null turns the restriction off; an empty list leaves it on with no keys in it.
    keyFilter.drfOnly = keys != nullptr;
    keyFilter.drfKeys = keys ? *keys : QStringList();
}

// The leading :: reaches the free function; without it the name would find this method.
void DBconn::buildKeysByBatch(QTextStream &stream)
{
    ::buildKeysByBatch(stream, study, keyFilter, batchKeys, batchPids);
}

// ---- replies ----------------------------------------------------------------------

bool DBconn::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const int status = ev->status;
    const QString &type = ev->contentType;

    // An untyped 200 says nothing about itself, so only the request id shows that it answers the
    // sign-in's connect.
    if (type.isEmpty() && status == 200 && connectingId && ev->requestId == connectingId) {
        // The stand-alone sign-in's link is up.
        emit RequestProcessed(200);
        return true;
    }
    if (type.isEmpty() && status != 200) {
        // Emitting before the message is set does no harm: exit() only marks the loop to stop, and
        // wait() returns after this handler is done.
        emit RequestProcessed(status);
        switch (status) {
        case 409:
            // A 409 can be another conflict than a lock; that one keeps the server's own words.
            errMesg = ev->message.contains(QLatin1String("acquire lock")) ? tr("Record in use by another user.")
                                                                          : ev->message;
            break;
        case 400:
        case 403:
        case 500:
        case DB::pageWriteRefused:
            errMesg = ev->message;
            break;
        case 600:
            errMesg = tr("Server Unreachable! - Check server and/or your network connection!");
            break;
        case 601:
            errMesg = tr("Unable to connect to Vessaro server! - Check if Vessaro EDC Service is running!");
            break;
        default:
            // Before sign-in, only a failure tied to no request replaces the message, and a 602
            // leaves the one already there.
            if (db && db->signedIn)
                errMesg = tr("%1! - Check if Vessaro server is running!").arg(ev->message);
            else if (!ev->requestId && status != 602)
                errMesg = ev->message;
            break;
        }
        return true;
    }

    // A success leaves errMesg alone, so an older message stays until something clears it.
    const auto failed = [&] {
        if (status != 200)
            errMesg = ev->message;
    };
    const QByteArray body = ev->bodyBytes();
    if (type == QLatin1String("vessaro/authorization")) {
        emit RequestProcessed(status);
        failed();
        if (status == 200 && db) {
            // Set after the emit but before the loop returns, so a caller woken by this reply
            // already finds isOpen() true.
            db->connected = true;
            db->signedIn = true;
        }
    } else if (type == QLatin1String("vessaro/studylist")) {
        if (status == 200)
            emit RequestProcessed(checkStudyList(ev) ? 200 : 503);
        else {
            failed();
            emit RequestProcessed(status);
        }
    } else if (type == QLatin1String("vessaro/setstudy")) {
        emit RequestProcessed(status);
        failed();
    } else if (type == QLatin1String("vessaro/taskbyfields")) {
        emit RequestProcessed(status);
        failed();
        if (status == 200 && keysPending)
            buildKeysByBatch(*utf8Stream(body));
    } else if (type == QLatin1String("vessaro/lock")) {
        if (status == 200) {
            emit RequestProcessed(200);
        } else {
            // Any failure of a lock is reported as 409, whatever status the server gave.
            errMesg = tr("Record in use by another user.");
            emit RequestProcessed(409);
        }
    } else if (type == QLatin1String("vessaro/record")) {
        // Taken for failures as well: a 404 also becomes a copy, and reqGetRecord stamps it with
        // this.
        recordReadAt = ev->readAt;
        failed();
        if (status == 200)
            buildRecord(body);
        emit RequestProcessed(status);
    } else if (type == QLatin1String("vessaro/recordsaved") || type == QLatin1String("vessaro/mail")) {
        failed();
        emit RequestProcessed(status);
    } else if (type == QLatin1String("vessaro/sequence")) {
        failed();
        if (status == 200) {
            const QStringList lines = QString::fromUtf8(body).split(QLatin1Char('\n'));
            QString last;
            // The last line with text wins: "12\r\n13\r\n" gives "13".
            for (const QString &l : lines) {
                const QString t = QString(l).remove(QLatin1Char('\r'));
                if (!t.isEmpty())
                    last = t;
            }
            replyText = last;
        }
        emit RequestProcessed(status);
    } else if (type == QLatin1String("vessaro/seqs")) {
        failed();
        if (status == 200) {
            QStringList lines;
            auto in = utf8Stream(body);
            QString l;
            while (in->readLineInto(&l))
                lines << l;
            // One number per line comes in, one list goes out: "1\n2\n5" gives "1,2,5".
            replyText = lines.join(QLatin1Char(','));
        }
        emit RequestProcessed(status);
    } else if (type == QLatin1String("vessaro/metastatus")) {
        failed();
        if (status == 200) {
            auto in = utf8Stream(body);
            QString l;
            while (in->readLineInto(&l)) {
                // Only the first line with text is the answer; the rest is not read.
                if (!l.isEmpty()) {
                    replyText = l;
                    break;
                }
            }
        }
        emit RequestProcessed(status);
    } else if (type == QLatin1String("vessaro/getlut")) {
        failed();
        if (status == 200)
            buildLut(*utf8Stream(ev->uncompressedBody()));
        emit RequestProcessed(status);
    } else {
        // A reply of a kind this connection never asks for, or an untyped
        // 200, still ends the wait: as a failure, never an endless one.
        if (waitDepth > 0 && !replied) {
            errMesg = tr("Unexpected reply from the server (%1).").arg(type.isEmpty() ? QString::number(status) : type);
            // Success of the wrong kind must not pass as the awaited answer, so 200 becomes 502.
            emit RequestProcessed(status == 200 ? 502 : status);
            return true;
        }
        return false;
    }
    return true;
}

void DBconn::buildRecord(QTextStream &stream)
{
    stream.setAutoDetectUnicode(false);
    PageReply reply(stream, study);
    readRecord(reply);
}

void DBconn::buildRecord(const QByteArray &body)
{
    PageReply reply(QByteArrayView(body), study);
    readRecord(reply);
}

// The record of a reply, with its queries and reasons; a look-up keeps a
// plain line's text without making a record of it.
void DBconn::readRecord(PageReply &reply)
{
    // Still set only if no request took the record of an earlier reply.
    delete record;
    record = nullptr;
    lookupFound = false;
    readMisfit.clear();
    if (asking)
        reply.askedFor((long long)askedId, askedVisit, askedPlate);
    // A look-up comes first and so skips keepCopy: lastRead stays unread, and reqGetRecord does
    // not put it with a locked page.
    if (lookupOnly)
        reply.readRecordTexts();
    else if (asking)
        reply.keepCopy(&lastRead);
    PageReply::Line line;
    while (reply.next(line)) {
        // Only the first misfit is kept as the cause. Any line can set it, but only a misfit of
        // the record's own line blocks a later write.
        if (asking && !line.fits && readMisfit.isEmpty())
            readMisfit = reply.misfitCause(line);
        if (line.kind == 'd') {
            if (asking && !line.fits)
                lastReadFits = false;
            // Each 'd' line replaces the record before it. Queries and reasons join the record
            // current at that moment, so those that come before any 'd' line are not attached.
            delete record;
            record = line.record.release();
            // No record made from a 'd' line means that a look-up kept its text instead.
            lookupFound = !record;
            if (lookupFound)
                lookupLine = line.recordText;
            else if (line.isLost())
                record->setLOST(new LOST_record(line.lost));
        } else if (line.query) {
            if (collectQc && line.query->field == qcField)
                qcByCode.insert(line.query->problem, line.text);
            if (record)
                record->addQC(line.query.release());
        } else if (line.reason) {
            if (record)
                record->addRSN(line.reason.release());
        }
    }
}

void DBconn::buildLut(QTextStream &stream)
{
    if (!study)
        return;
    LutMap &map = study->lutMap;
    LutData *table = map.getLutData(lutName);
    const bool added = table == nullptr;
    if (!table)
        table = new LutData(lutName);
    // Loaded before it is added, so the map never holds a new table that is still unfilled.
    table->load(stream);
    if (added)
        map.addLutData(table);
    // The first load decides whether the name counts as having rows; later loads leave that answer
    // as it is.
    if (!lutLoaded.contains(lutName))
        lutLoaded.insert(lutName, table->numRows() > 0);
}

// ---- existence tests and query readers ---------------------------------------------

bool DBconn::lookupMisfits(quint64 id, uint visit, uint plate)
{
    if (readMisfit.isEmpty())
        return false;
    replyText.clear();
    qcByCode.clear();
    readMisfit = tr("Record [%1,%2,%3] was not read: %4.").arg(id).arg(visit).arg(plate).arg(readMisfit);
    errMesg = readMisfit;
    return true;
}

// Answers whether the page has a record and leaves its text in replyText. A page without
// permission also counts as existing, with errMesg set. The plate comes before the visit here,
// unlike in reqGetRecord.
bool DBconn::isKeyExist(quint64 id, uint plate, uint visit)
{
    errMesg.clear();
    // Cleared here because a request that fails never reaches readRecord, and an old misfit would
    // be taken for this page's.
    readMisfit.clear();
    // Only the record's text is wanted: a plain line is kept as it reads,
    // without making a record of it.
    lookupOnly = true;
    lookupFound = false;
    Record *r = reqGetRecord(id, visit, plate, false);
    // Must be off again at once, or the next ordinary read would make no record and keep no copy.
    lookupOnly = false;
    if (lookupMisfits(id, visit, plate)) {
        delete r;
        lookupFound = false;
        lookupLine.clear();
        return true;
    }
    if (lookupFound && !r) {
        // The bar matters: "9|1" is refused, while "90|1" is an ordinary line.
        lookupFound = false;
        // Its first field "9": a page the user may not see.
        if (lookupLine == QLatin1String("9") || lookupLine.startsWith(QLatin1String("9|")))
            errMesg = tr("No permission on this page [%1,%2,%3].").arg(id).arg(visit).arg(plate);
        replyText = lookupLine;
        lookupLine.clear();
        return true;
    }
    lookupFound = false;
    // No line at all: not stored, not connected or a failed request all answer false.
    if (!r)
        return false;
    if (r->getField(0) == QLatin1String("9"))
        errMesg = tr("No permission on this page [%1,%2,%3].").arg(id).arg(visit).arg(plate);
    replyText = r->getRecordString();
    delete r;
    return true;
}

bool DBconn::isRsnExist(quint64 id, uint plate, uint visit, int field)
{
    errMesg.clear();
    readMisfit.clear();
    Record *r = reqGetRecord(id, visit, plate, false);
    if (lookupMisfits(id, visit, plate)) {
        delete r;
        return true;
    }
    if (!r)
        return false;
    RSN_record *rsn = r->getRSN(unsigned(field), true);
    if (!rsn) {
        delete r;
        return false;
    }
    // The text is built before the record is deleted, since the reason was taken from it.
    replyText = rsn->getRecordString(r, r->getField(3).toInt());
    delete r;
    return true;
}

bool DBconn::isQcExist(quint64 id, uint plate, uint visit, int field)
{
    errMesg.clear();
    qcByCode.clear();
    readMisfit.clear();
    collectQc = true;
    qcField = field;
    // The record itself is not wanted: readRecord gathers the field's queries in qcByCode on the
    // way, and they stay there for the getters below.
    delete reqGetRecord(id, visit, plate, true);
    collectQc = false;
    return lookupMisfits(id, visit, plate) || !qcByCode.isEmpty();
}

QList<int> DBconn::codeOrder() const
{
    QList<int> codes = qcByCode.keys();
    // Sorted first, so that the study's own ordering starts from a fixed sequence.
    std::sort(codes.begin(), codes.end());
    if (codes.size() >= 2 && study)
        codes = study->qcProbMap.sortCodeList(codes);
    return codes;
}

// Joins one column of the gathered queries with "|", in codeOrder(). In the first column "0" is
// given as "6", so lines starting with "0" and "2", in that order, give "6|2".
QString DBconn::getQcAttrValues(int column) const
{
    if (column < 0 || qcByCode.isEmpty())
        return QString();
    const QList<int> codes = codeOrder();
    QString out;
    for (int i = 0; i < codes.size(); ++i) {
        const QStringList parts = qcByCode.value(codes.at(i)).split(QLatin1Char('|'));
        if (parts.size() <= column)
            continue;
        QString value = parts.at(column);
        if (column == 0 && value == QLatin1String("0"))
            value = QStringLiteral("6");
        out += value;
        if (i + 1 < codes.size())
            out += QLatin1Char('|');
    }
    return out;
}

QString DBconn::getQcRecordString(bool pageLevel, int code) const
{
    if (qcByCode.isEmpty())
        return QString();
    const QList<int> codes = codeOrder();
    if (pageLevel) {
        // A page-level request ignores the given code and takes the first one from 21 to 23: with
        // the order 5, 22, 21 it is 22.
        code = 0;
        for (int c : codes) {
            if (c >= 21 && c <= 23) {
                code = c;
                break;
            }
        }
        if (!code)
            return QString();
    } else if (code <= 0) {
        // No code given means the first in order; a code that was not gathered gives an empty
        // text.
        code = codes.first();
    }
    return qcByCode.value(code);
}

// ---- attaching ----------------------------------------------------------------------

bool DBconn::fromStudy(Study *s)
{
    // Attaches to a study opened elsewhere, together with its connection; neither is deleted here
    // later.
    DB *d = s ? s->getDB() : nullptr;
    close();
    db = d;
    // Changed only after close(), which reads the old value to decide whether the previous
    // connection is deleted; set earlier, an owned one would leak.
    dbBorrowed = true;
    // A lost connection answers no request any more: it ends the wait.
    if (d)
        connect(d, &DB::disconnected, this, &DBconn::slotLostConnection, Qt::UniqueConnection);
    closeStudy();
    study = s;
    // The same order as above: closeStudy() must still see who owned the previous study.
    studyBorrowed = true;
    studyNumber = s ? int(s->getNumber()) : 0;
    studyName = s ? s->getName() : QString();
    return study != nullptr;
}

void DBconn::close()
{
    // Cut first, so that nothing the connection emits while being deleted ends a wait here as a
    // lost connection.
    if (db)
        disconnect(db, &DB::disconnected, this, &DBconn::slotLostConnection);
    // An owned connection takes its study down first; a borrowed one is only let go, and the study
    // stays until closeStudy().
    if (!dbBorrowed) {
        closeStudy();
        delete db.data();
    }
    db = nullptr;
}

void DBconn::closeStudy()
{
    studyNumber = 0;
    studyName.clear();
    if (!studyBorrowed)
        delete study.data();
    study = nullptr;
}
