// Loading a plate's records: the one request of each list kind, the reply
// dispatch of every request a list sends, the line builders with their
// progress, and the key-ordered insertion.

#include "lists/ListData.h"

#include "lists/ListDataRows.h"
#include "lists/ListPrompts.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/FreedMemory.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The modal progress of a long parse, which processes events only at its
// update points so that it repaints and its Cancel works.
class ParseProgress
{
public:
    // firstPoint runs once, at the first update point, before the events
    // are processed: what was read so far can go on the screen then.
    explicit ParseProgress(Study *study, std::function<void()> firstPoint = nullptr)
        : firstPoint(std::move(firstPoint))
    {
        DB *db = study ? study->getDB() : nullptr;
        // One heartbeat keeps the connection alive through a long parse.
        if (db && db->connected)
            db->do_heartbeat();
        dialog.reset(ListPrompts::makeProgress(QCoreApplication::translate("ListData", "Ostrella - List"),
            QCoreApplication::translate("ListData", "Loading records. Please wait..."),
            QCoreApplication::translate("ListData", "Cancel")));
    }
    ~ParseProgress() { dialog->setValue(100); }

    void check(int count)
    {
        if (count <= 1000 || count % step != 0)
            return;
        dialog->setLabelText(QCoreApplication::translate("ListData", "Loading records. Please wait...")
            + QCoreApplication::translate("ListData", "<br><br>%1 lines").arg(count));
        dialog->setValue(dialog->value() + 1);
        if (step < 1000 && step * 100 / 2 < count)
            step = 1000;
        if (firstPoint)
            std::exchange(firstPoint, nullptr)();
        QCoreApplication::processEvents();
    }
    bool canceled() const { return dialog->wasCanceled(); }

private:
    std::unique_ptr<ListProgress> dialog;
    std::function<void()> firstPoint;
    int step = 100;
};

// The records of a long export, read in parts by the one page reader: the
// GUI thread reads the first part, and shows its rows, while threads of
// their own read the later parts, each thread the part the GUI thread needs
// first of those left. A part's reader gives the fields and keys of each
// record line, what a blinded field held withheld, and the GUI thread makes
// the record of them: a record made there belongs to the list's thread from
// the start, where one made by a reader would have to be moved to it, each
// move waiting on the other readers'. Where the list keeps queries and
// reasons, the reader gives those the user may see as well. Each part
// begins at a record line, so that a note follows the page it follows in
// the reply. The records' order, the task set, lost markers, the owner of
// each query and reason, progress and Cancel stay with the GUI thread; what
// it does not take goes with the readers.
class RecordReaders
{
public:
    // Below this a body is read by the GUI thread alone.
    static constexpr qsizetype threadedFrom = 1 << 20;
    static constexpr qsizetype partSize = 1 << 19;

    // A record line's fields and keys as the record made of them reads
    // them, with the text of its line where its status reads 0; a query's
    // or reason's with the keys of its page, and none when the line has
    // too few fields to name it.
    struct Line
    {
        char kind = 0;
        ReplyFields fields;
        QString lost;
        std::unique_ptr<QC_record> query;
        std::unique_ptr<RSN_record> reason;
        int status = 0;
        unsigned plate = 0;
        unsigned visit = 0;
        long long id = 0;
        quint64 patient = 0;
    };

    // notes: whether the "q" and "r" lines are read too; plate: the plate
    // whose listing the body is, 0 for a listing of every plate.
    RecordReaders(QByteArrayView body, const Study *study, bool notes, unsigned plate)
        : notes(notes)
        , plate(plate)
    {
        const int threads = body.size() < threadedFrom ? 0 : std::clamp(QThread::idealThreadCount() - 1, 1, 6);
        qsizetype from = 0;
        while (from < body.size()) {
            qsizetype to = body.size();
            if (threads > 0 && body.size() - from > partSize) {
                const qsizetype end = body.indexOf("\nd|", from + partSize);
                to = end < 0 ? body.size() : end + 1;
            }
            parts.push_back(body.sliced(from, to - from));
            from = to;
        }
        lines.resize(parts.size());
        done.resize(parts.size());
        for (size_t i = 1; i < parts.size(); ++i)
            ready.push_back(done[i].get_future());
        // The readers never touch the study: they ask what is withheld of
        // a table of every plate's blinding made here, before any reader.
        if (study)
            blinding.emplace(BlindingTable::forReaders(*study));
        for (int t = 0; t < threads && parts.size() > 1; ++t)
            workers.emplace_back([this] {
                for (size_t i = nextPart++; i < parts.size(); i = nextPart++) {
                    read(i);
                    done[i].set_value();
                }
            });
    }

    ~RecordReaders()
    {
        stop = true;
        for (std::thread &t : workers)
            t.join();
    }

    size_t count() const { return parts.size(); }
    // The reader of a part, as the GUI thread reads the first.
    PageReply reader(size_t i) const
    {
        PageReply reply = blinding ? PageReply(parts[i], *blinding) : PageReply(parts[i], nullptr);
        reply.readRecordFields();
        if (plate > 0)
            reply.askedForPlate(plate);
        if (!notes)
            reply.readRecordsOnly();
        return reply;
    }
    // The next record, query or reason line of a part's reader.
    static bool next(PageReply &reply, Line &out)
    {
        PageReply::Line read;
        while (reply.next(read)) {
            out = Line();
            out.kind = read.kind;
            if (read.kind == 'd') {
                out.fields = std::move(read.fields);
                const RecordFields &fields = out.fields.texts();
                out.status = Record::statusIn(fields);
                out.plate = Record::plateIn(fields);
                out.visit = Record::visitIn(fields);
                out.id = Record::patientIdIn(fields);
                unsigned short6 = 0;
                out.patient = fields.plainDigits(6, short6) ? short6 : Record::unsignedKey(fields.value(6));
                if (out.status == 0)
                    out.lost = read.isLost() ? read.lost
                        : read.text.isNull() ? QString::fromLatin1(read.bytes)
                                             : read.text;
                return true;
            }
            if (read.kind != 'q' && read.kind != 'r')
                continue;
            // A line of fewer than 8 "|" names no page.
            if (read.text.count(QLatin1Char('|')) >= 8) {
                out.query = std::move(read.query);
                out.reason = std::move(read.reason);
                const NoteKeys keys = out.query ? NoteKeys(*out.query) : NoteKeys(*out.reason);
                out.plate = keys.plate;
                out.visit = keys.visit;
                out.patient = quint64(keys.pid);
            }
            return true;
        }
        return false;
    }
    // The lines of a later part, once its thread is done with it.
    std::vector<Line> &partLines(size_t i)
    {
        ready[i - 1].wait();
        return lines[i];
    }
    // Frees what a later part's thread read once the GUI thread has taken
    // what it wants of it: the lines of a part read do not wait for the
    // whole load beside the records made of them.
    void release(size_t i)
    {
        ready[i - 1].wait();
        std::vector<Line>().swap(lines[i]);
    }

private:
    struct NoteKeys
    {
        template <class Note>
        explicit NoteKeys(const Note &note)
            : plate(note.plate)
            , visit(note.visit)
            , pid(note.pid)
        { }
        unsigned plate;
        unsigned visit;
        long long pid;
    };

    void read(size_t i)
    {
        // One entry a line, made at once: a vector grown line by line
        // would hold up to twice what the part needs.
        std::vector<Line> &out = lines[i];
        out.reserve(size_t(std::count(parts[i].begin(), parts[i].end(), '\n')) + 1);
        PageReply reply = reader(i);
        Line line;
        while (!stop && next(reply, line))
            out.push_back(std::move(line));
    }

    bool notes;
    unsigned plate;
    std::optional<BlindingTable> blinding;
    std::vector<QByteArrayView> parts;
    std::vector<std::vector<Line>> lines;
    std::vector<std::promise<void>> done;
    std::vector<std::future<void>> ready;
    std::vector<std::thread> workers;
    std::atomic<size_t> nextPart { 1 };
    std::atomic<bool> stop { false };
};

QString unreadableReply()
{
    return QCoreApplication::translate("ListData", "The server's reply could not be read.");
}

} // namespace

bool ListData::requestRecords()
{
    clear();
    lastMatchedRecord = nullptr;
    if (!study || !connectionUp())
        return false;
    DB *db = study->getDB();
    switch (listKind) {
    case LIST_QUERY:
        db->getQCsForCenter(this, 0xffff);
        break;
    case LIST_REASON:
        db->getReasonsForCenter(this, 0xffff);
        break;
    case LIST_LOST:
        db->exportLost(this);
        break;
    case LIST_DATA:
        db->exportPlate(this, unsigned(plateNumber), false);
        break;
    }
    const int status = wait();
    return status == 200 || status == 404;
}

bool ListData::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const QString &type = ev->contentType;
    const int status = ev->status;

    if (type.isEmpty()) {
        if (status == 404) {
            emit RequestProcessed(404);
            return true;
        }
        // An untyped 200 answers no request of ours: it ends the wait as a
        // failure rather than leaving it open.
        const int ended = status == 200 ? 500 : status;
        const QString text = status == 200 ? unreadableReply() : ev->message;
        if (status == 602)
            lostReplyText = ev->message;
        emit RequestProcessed(ended);
        if (!text.isEmpty() && (progPending || (!contextPending && ended != 409)))
            emit RequestError(text);
        return true;
    }

    enum Body { Raw, Packed, None };
    enum When { Before, After };
    struct Kind
    {
        const char *type;
        Body body;
        When when;
        void (ListData::*parse)(QTextStream &);
    };
    const auto recordParser = listKind == LIST_QUERY ? &ListData::buildQcRecord
        : listKind == LIST_REASON                    ? &ListData::buildRsnRecord
                                                     : &ListData::buildRecord;
    const Kind kinds[] = {
        { "vessaro/exportplate", Packed, After, &ListData::buildRecords },
        { "vessaro/exportlost", Packed, After, &ListData::buildRecords },
        { "vessaro/record", Raw, After, recordParser },
        { "vessaro/incomingreceipt", Raw, After, &ListData::buildContext },
        { "vessaro/newrouterimage", None, After, nullptr },
        { "vessaro/runreport", Packed, Before, &ListData::buildHistory },
        { "vessaro/lock", None, After, nullptr },
        { "vessaro/qcs", Packed, Before, &ListData::buildVXqcPlate },
        { "vessaro/reasons", Packed, Before, &ListData::buildVXrsnPlate },
        { "vessaro/runeditcheck", Raw, Before, &ListData::buildDrfList },
    };
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (type == QLatin1String(k.type))
            kind = &k;
    if (!kind)
        return false;

    if (kind->type == kinds[4].type) {
        const QString text = status == 200
            ? QString()
            : ev->message + QStringLiteral(" (error code = ") + QString::number(status) + QLatin1Char(')');
        emit RequestProcessed(status);
        if (!text.isEmpty())
            emit RequestError(text);
        return true;
    }
    if (kind->type == kinds[6].type) {
        // A lock taken again before a write is refused in the write's own
        // message, in the server's words.
        lockRefusal = status == 200 ? QString() : ev->message;
        emit RequestProcessed(status);
        return true;
    }
    if (status == 404) {
        // Nothing stored at the keys: the page as read under its lock.
        if (kind->parse == &ListData::buildRecord)
            if (KeyLock *l = lockAt(pendingPatientId, pendingVisit, plateNumber)) {
                l->read = PageCopy::nothingStored();
                l->read.setReadAt(ev->readAt);
                l->readAnew = !l->handle.isHeld();
            }
        emit RequestProcessed(404);
        return true;
    }
    if (status != 200) {
        emit RequestProcessed(status);
        if (!ev->message.isEmpty())
            emit RequestError(ev->message);
        return true;
    }

    QByteArray body;
    if (kind->body == Packed) {
        if (!ev->uncompressedBody(body)) {
            emit RequestProcessed(500);
            emit RequestError(unreadableReply());
            return true;
        }
    } else {
        body = ev->bodyBytes();
    }
    if (kind->when == Before)
        emit RequestProcessed(200);
    if (kind->parse == &ListData::buildRecords) {
        // The bulk export is read from its bytes, without a text stream.
        buildRecordLines(body);
        // A large list's reply, its text and what its readers made of it
        // are freed once the reply is done with: back to the system then,
        // or the plate's text stays resident beside its rows.
        if (numRecords() >= largeList)
            QTimer::singleShot(0, this, &releaseFreedMemory);
    } else {
        QTextStream in(&body, QIODevice::ReadOnly);
        in.setEncoding(QStringConverter::Utf8);
        readMisfit.clear();
        (this->*kind->parse)(in);
        // A page whose reply does not fit it is a read that failed.
        if (!readMisfit.isEmpty()) {
            emit RequestProcessed(500);
            emit RequestError(readMisfit);
            return true;
        }
        if (kind->parse == &ListData::buildRecord)
            if (KeyLock *l = lockAt(pendingPatientId, pendingVisit, plateNumber))
                l->read.setReadAt(ev->readAt);
    }
    if (kind->when == After)
        emit RequestProcessed(200);
    return true;
}

// ---- the builders ------------------------------------------------------------

void ListData::blankLostFields(Record *r) const
{
    for (int i = 7; i < r->count(); ++i)
        r->setField(unsigned(i), QString());
}

void ListData::makeLost(Record *r, const QString &text) const
{
    blankLostFields(r);
    r->setLOST(new LOST_record(text));
}

void ListData::buildRecords(QTextStream &in)
{
    buildRecordLines(in.readAll().toUtf8());
}

void ListData::buildRecordLines(QByteArrayView body)
{
    // The rows read so far go on the screen at the first update point,
    // while the rest is read.
    ParseProgress progress(study, [this] { emit FirstRowsRead(); });
    int dataLines = 0;
    RecordReaders readers(
        body, study, !dataViewFlag, listKind == LIST_DATA && plateNumber > 0 ? unsigned(plateNumber) : 0);
    const Record *lastAdded = nullptr;
    RowKey lastKey;
    std::set<QString> lostLines;
    // One line the readers gave; false once the user cancels.
    const unsigned listedPlate = listKind == LIST_DATA && plateNumber > 0 ? unsigned(plateNumber) : 0;
    const auto take = [&](RecordReaders::Line &read) {
        // A line of another plate in a plate's listing is no page of it:
        // it makes no row beside the plate's own (the one page reader's
        // verdict, PageReply::askedForPlate). One too short to name a plate
        // makes a row of no page, as before.
        if (read.kind == 'd' && listedPlate > 0 && read.plate != 0 && read.plate != listedPlate) {
            progress.check(dataLines);
            return !progress.canceled();
        }
        if (read.kind == 'd') {
            const RowKey k { read.patient, read.visit, read.plate, 0, 0 };
            // A line sent twice makes one row: the rows are in key order,
            // so one past the last added is none of the rows.
            const bool past = !recs.isEmpty() && recs.constLast() == lastAdded
                && std::tie(lastKey.patient, lastKey.visit, lastKey.plate) < std::tie(k.patient, k.visit, k.plate);
            // A lost page's row holds its marker, not its line: the lines
            // of lost pages are told apart by their texts.
            const bool twice = read.status == 0
                ? !lostLines.insert(read.lost).second
                : !past && holdsLine(read.fields.texts(), read.patient, read.visit, read.plate);
            if (twice) {
                progress.check(dataLines);
                return !progress.canceled();
            }
            auto *r = new Record(std::move(read.fields));
            if (!dataViewFlag)
                r->inTask = taskHas(read.id, int(k.visit), int(k.plate));
            if (listKind == LIST_DATA && read.status == 0 && r->isLost(false))
                makeLost(r, read.lost);
            // A reply comes in key order as a rule: a row past the one
            // added last, still the list's last, is appended at once.
            if (past)
                recs.append(r);
            else
                addRecord(r);
            lastAdded = r;
            lastKey = k;
            lastMatchedRecord = r;
            ++dataLines;
        } else if (read.query || read.reason) {
            // The owner is found by the keys the last record's line gave,
            // not by its fields, where it is still the last one matched.
            const RowKey *lastKeys = lastMatchedRecord == lastAdded ? &lastKey : nullptr;
            if (Record *owner = ownerOf(int(read.plate), int(read.visit), read.patient, lastKeys)) {
                if (read.query)
                    owner->addQC(read.query.release());
                else
                    owner->addRSN(read.reason.release());
            }
        }
        progress.check(dataLines);
        return !progress.canceled();
    };
    bool going = true;
    for (size_t part = 0; part < readers.count() && going; ++part) {
        if (part == 0) {
            PageReply reply = readers.reader(0);
            RecordReaders::Line read;
            while (going && RecordReaders::next(reply, read))
                going = take(read);
            continue;
        }
        for (RecordReaders::Line &read : readers.partLines(part))
            if (!(going = take(read)))
                break;
        readers.release(part);
    }
}

bool ListData::holdsLine(const RecordFields &fields, quint64 patient, unsigned visit, unsigned plateNo) const
{
    // The patient's rows stand together: one of them is found as
    // findRecord finds it, then each is looked at.
    qsizetype lo = 0;
    qsizetype hi = recs.size() - 1;
    qsizetype found = -1;
    while (lo <= hi && found < 0) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint64 p = listrows::patientOf(recs.at(mid));
        if (p == patient)
            found = mid;
        else if (p > patient)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (found < 0)
        return false;
    while (found > 0 && listrows::patientOf(recs.at(found - 1)) == patient)
        --found;
    for (qsizetype i = found; i < recs.size() && listrows::patientOf(recs.at(i)) == patient; ++i) {
        const Record *r = recs.at(i);
        if (r->getVisitNumber() != visit || r->getPlateNumber() != plateNo || r->count() != fields.size())
            continue;
        bool same = true;
        for (qsizetype f = 0; same && f < fields.size(); ++f)
            same = r->fields.at(f) == fields.at(f);
        if (same)
            return true;
    }
    return false;
}

Record *ListData::ownerOf(int plateNo, int visit, quint64 patient, const RowKey *lastKeys)
{
    if (listKind == LIST_DATA && plateNo != plateNumber)
        return nullptr;
    // The lines of a record follow its "d" line: the last record is the
    // usual owner.
    Record *owner = lastMatchedRecord;
    const bool same = owner
        && (lastKeys ? lastKeys->patient == patient && int(lastKeys->visit) == visit
                     : listrows::patientOf(owner) == patient && int(owner->getVisitNumber()) == visit);
    if (!same)
        owner = lastMatchedRecord = findRecord(patient, unsigned(visit));
    return owner;
}

template <class T> void ListData::buildRows(QTextStream &in)
{
    ParseProgress progress(study);
    int count = 0;
    constexpr bool queries = std::is_same_v<T, QC_record>;
    // The one page reader judges each line: one that does not fit, or names
    // a field the user may not see, is not given. A line sent twice makes
    // one row.
    PageReply reply(in, study);
    reply.readBareNotes(queries ? 'q' : 'r');
    PageReply::Line line;
    QSet<QString> seen;
    while (reply.next(line)) {
        if (line.text.isEmpty() || seen.contains(line.text))
            continue;
        seen.insert(line.text);
        T *row = nullptr;
        if constexpr (queries)
            row = line.query.release();
        else
            row = line.reason.release();
        if (!row)
            continue;
        row->inTask = taskHas(row->pid, int(row->visit), int(row->plate));
        if (isVisible(row))
            insertInOrder(row);
        else
            delete row;
        progress.check(++count);
        if (progress.canceled())
            break;
    }
}

void ListData::buildVXqcPlate(QTextStream &in)
{
    buildRows<QC_record>(in);
}

void ListData::buildVXrsnPlate(QTextStream &in)
{
    buildRows<RSN_record>(in);
}

bool ListData::isQcVisible(QC_record *q) const
{
    return isVisible(q);
}

bool ListData::isRsnVisible(RSN_record *r) const
{
    return isVisible(r);
}

bool ListData::isVisible(const QC_record *q) const
{
    if (!q || !userPerm || q->status == 7 || !study)
        return false;
    Plate *p = study->getPlate(q->plate);
    if (!p)
        return false;
    const Field *f = p->getField(unsigned(q->field));
    const quint64 patient = quint64(q->pid);
    if (!userPerm->seesQuery(patient, q->visit, q->plate, q->level, *q))
        return false;
    if (!f || (f->getHidden() != Field::HIDDEN_YES && f->getHidden() != Field::HIDDEN_MASKED))
        return true;
    return userPerm->accessBlinded(patient, q->visit, q->plate);
}

bool ListData::isVisible(const RSN_record *r) const
{
    if (!r || !userPerm || r->status == 4 || !study)
        return false;
    Plate *p = study->getPlate(r->plate);
    if (!p)
        return false;
    const Field *f = p->getField(unsigned(r->field));
    if (!f || (f->getHidden() != Field::HIDDEN_YES && f->getHidden() != Field::HIDDEN_MASKED))
        return true;
    return userPerm->accessBlinded(quint64(r->pid), r->visit, r->plate);
}

// ---- key order -----------------------------------------------------------------

ListData::RowKey ListData::keyOf(const Record *r) const
{
    return { listrows::patientOf(r), r->getVisitNumber(), r->getPlateNumber(), 0, 0 };
}

ListData::RowKey ListData::keyOf(const QC_record *q) const
{
    return { quint64(q->pid), q->visit, q->plate, q->field, getQcProbOrder(q->problem) };
}

ListData::RowKey ListData::keyOf(const RSN_record *r) const
{
    return { quint64(r->pid), r->visit, r->plate, r->field, 0 };
}

ListData::RowKey ListData::keyAt(int raw) const
{
    switch (listKind) {
    case LIST_QUERY:
        return keyOf(qcs.at(raw));
    case LIST_REASON:
        return keyOf(rsns.at(raw));
    default:
        return keyOf(recs.at(raw));
    }
}

namespace {

bool keyLess(unsigned v1, unsigned p1, int f1, int o1, unsigned v2, unsigned p2, int f2, int o2)
{
    if (v1 != v2)
        return v1 < v2;
    if (p1 != p2)
        return p1 < p2;
    if (f1 != f2)
        return f1 < f2;
    return o1 < o2;
}

} // namespace

template <class T> T *ListData::insertInOrder(T *row)
{
    QList<T *> &list = rows<T>();
    if (list.isEmpty()) {
        list.append(row);
        return row;
    }
    const RowKey k = keyOf(row);
    // A reply comes in key order as a rule: a row past the last one is
    // appended without a search.
    const RowKey last = keyOf(list.constLast());
    if (last.patient < k.patient
        || (last.patient == k.patient
            && keyLess(last.visit, last.plate, last.field, last.order, k.visit, k.plate, k.field, k.order))) {
        list.append(row);
        return row;
    }
    qsizetype lo = 0;
    qsizetype hi = list.size() - 1;
    qsizetype greater = -1;
    qsizetype found = -1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint64 p = keyOf(list.at(mid)).patient;
        if (p == k.patient) {
            found = mid;
            break;
        }
        if (p > k.patient) {
            greater = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    qsizetype at = list.size();
    if (found >= 0)
        at = findIndex(int(found), k.patient, k.visit, k.plate, k.field, k.order);
    else if (greater >= 0)
        at = greater;
    if (at >= list.size())
        list.append(row);
    else
        list.insert(at, row);
    return row;
}

Record *ListData::addRecord(Record *r)
{
    return r ? insertInOrder(r) : r;
}

QC_record *ListData::addQcRecord(QC_record *q)
{
    return q ? insertInOrder(q) : q;
}

RSN_record *ListData::addRsnRecord(RSN_record *r)
{
    return r ? insertInOrder(r) : r;
}

bool ListData::getKey(
    int row, unsigned long long &patient, unsigned &visit, unsigned &plateNo, int &field, int &order) const
{
    if (row < 0 || row >= numRecords())
        return false;
    const RowKey k = keyAt(row);
    patient = k.patient;
    visit = k.visit;
    plateNo = k.plate;
    field = k.field;
    order = k.order;
    return true;
}

int ListData::findIndex(
    int start, unsigned long long patient, unsigned visit, unsigned plateNo, int field, int order) const
{
    const int n = numRecords();
    if (start < 0 || start >= n)
        return start;
    int i = start;
    while (i > 0 && keyAt(i - 1).patient == patient)
        --i;
    for (; i < n; ++i) {
        const RowKey k = keyAt(i);
        if (k.patient != patient)
            return i;
        if (!keyLess(k.visit, k.plate, k.field, k.order, visit, plateNo, field, order))
            return i;
    }
    return n;
}

Record *ListData::findRecord(unsigned long long patient, unsigned visit) const
{
    qsizetype lo = 0;
    qsizetype hi = recs.size() - 1;
    qsizetype found = -1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint64 p = listrows::patientOf(recs.at(mid));
        if (p == patient) {
            found = mid;
            break;
        }
        if (p > patient)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (found < 0)
        return nullptr;
    if (recs.at(found)->getVisitNumber() == visit)
        return recs.at(found);
    for (qsizetype i = found - 1; i >= 0 && listrows::patientOf(recs.at(i)) == patient; --i)
        if (recs.at(i)->getVisitNumber() == visit)
            return recs.at(i);
    for (qsizetype i = found + 1; i < recs.size() && listrows::patientOf(recs.at(i)) == patient; ++i)
        if (recs.at(i)->getVisitNumber() == visit)
            return recs.at(i);
    return nullptr;
}

QString ListData::getPlateDesc() const
{
    if (plate)
        return plate->description;
    return QString::asprintf("%03d", plateNumber);
}
