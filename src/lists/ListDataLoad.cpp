// Loading a plate's records: the one request of each list kind, the reply
// dispatch of every request a list sends, the line builders with their
// progress, and the key-ordered insertion.

#include "lists/ListData.h"

#include "lists/ListDataRows.h"
#include "lists/ListPrompts.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "util/FreedMemory.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>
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

// The lines of a reply body as a UTF-8 text stream reads them (the body
// without its leading byte-order mark): each line without its "\n", and
// without a "\r" before it or at the body's end; a last line without an end
// counts too. A body cut just after a "\n" reads, part after part, the same
// lines as the whole.
class ReplyLines
{
public:
    explicit ReplyLines(QByteArrayView body)
        : rest(body)
    { }

    bool next(QByteArrayView &line)
    {
        if (rest.isEmpty())
            return false;
        const qsizetype end = rest.indexOf('\n');
        line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return true;
    }

private:
    QByteArrayView rest;
};

// Plate, visit and patient id of a query or reason line; false when the
// line has fewer than 8 "|".
bool lineKeys(const QString &text, int &plate, int &visit, quint64 &patient)
{
    if (text.count(QLatin1Char('|')) < 8)
        return false;
    plate = text.section(QLatin1Char('|'), 4, 4).toInt();
    visit = text.section(QLatin1Char('|'), 5, 5).toInt();
    patient = text.section(QLatin1Char('|'), 6, 6).toULongLong();
    return true;
}

// The records of a long export, read in parts: the GUI thread reads the
// first part, and shows its rows, while threads of their own read the
// later parts' lines from their bytes, each thread the part the GUI
// thread needs first of those left. A part's thread reads the fields and
// keys of each "d" line of plain ASCII, in order, and the GUI thread makes
// the record of them: a record made there belongs to the list's thread
// from the start, where one made by a reader would have to be moved to it,
// each move waiting on the other readers'; any other "d" line the reader
// leaves unread, for the GUI thread to read through its text. Where the
// list keeps queries and reasons, it reads the "q" and "r" lines and their
// keys as well. The records' order, the task set, lost markers, the owner
// of each query and reason, progress and Cancel stay with the GUI thread;
// what it does not take goes with the readers.
class RecordReaders
{
public:
    // Below this a body is read by the GUI thread alone.
    static constexpr qsizetype threadedFrom = 1 << 20;
    static constexpr qsizetype partSize = 1 << 19;

    // The fields of one "d" line and its keys as the record made of them
    // reads them; plain is false, and nothing read, when the line is not
    // plain ASCII. For a "q" or "r" line: its query or reason and its keys,
    // none when the line has too few fields to name its page.
    struct Line
    {
        RecordFields fields;
        bool plain = false;
        QC_record *query = nullptr;
        RSN_record *reason = nullptr;
        int status = 0;
        unsigned plate = 0;
        unsigned visit = 0;
        long long id = 0;
        quint64 patient = 0;
    };

    // notes: whether the "q" and "r" lines are read too.
    RecordReaders(QByteArrayView body, bool notes)
        : notes(notes)
    {
        const int threads = body.size() < threadedFrom ? 0 : std::clamp(QThread::idealThreadCount() - 1, 1, 6);
        qsizetype from = 0;
        while (from < body.size()) {
            qsizetype to = body.size();
            if (threads > 0 && body.size() - from > partSize) {
                const qsizetype end = body.indexOf('\n', from + partSize);
                to = end < 0 ? body.size() : end + 1;
            }
            parts.push_back(body.sliced(from, to - from));
            from = to;
        }
        lines.resize(parts.size());
        done.resize(parts.size());
        for (size_t i = 1; i < parts.size(); ++i)
            ready.push_back(done[i].get_future());
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([this] {
                for (size_t i = next++; i < parts.size(); i = next++) {
                    read(parts[i], lines[i]);
                    done[i].set_value();
                }
            });
    }

    ~RecordReaders()
    {
        stop = true;
        for (std::thread &t : workers)
            t.join();
        for (std::vector<Line> &part : lines)
            freeLines(part);
    }

    size_t count() const { return parts.size(); }
    QByteArrayView part(size_t i) const { return parts[i]; }
    // The "d" lines of a later part, once its thread is done with it; null
    // for the first part, which the GUI thread reads itself.
    std::vector<Line> *dataLines(size_t i)
    {
        if (i == 0)
            return nullptr;
        ready[i - 1].wait();
        return &lines[i];
    }
    // Frees what a part's thread read once the GUI thread has taken what
    // it wants of it: the lines of a part read do not wait for the whole
    // load beside the records made of them.
    void release(size_t i)
    {
        if (i == 0)
            return;
        ready[i - 1].wait();
        freeLines(lines[i]);
    }

private:
    static void freeLines(std::vector<Line> &part)
    {
        for (Line &line : part) {
            delete line.query;
            delete line.reason;
        }
        std::vector<Line>().swap(part);
    }

    void read(QByteArrayView body, std::vector<Line> &out) const
    {
        // One entry a line, made at once: a vector grown line by line
        // would hold up to twice what the part needs.
        out.reserve(size_t(std::count(body.begin(), body.end(), '\n')) + 1);
        ReplyLines in(body);
        QByteArrayView line;
        while (!stop && in.next(line)) {
            if (line.isEmpty())
                continue;
            const char kind = line.at(0);
            if (notes && (kind == 'q' || kind == 'r')) {
                Line &made = out.emplace_back();
                const QString text = QString::fromUtf8(line).mid(2);
                int plate = 0;
                int visit = 0;
                if (!text.isEmpty() && lineKeys(text, plate, visit, made.patient)) {
                    made.plate = unsigned(plate);
                    made.visit = unsigned(visit);
                    if (kind == 'q')
                        made.query = new QC_record(text);
                    else
                        made.reason = new RSN_record(text);
                }
                continue;
            }
            if (kind != 'd')
                continue;
            Line &made = out.emplace_back();
            if (Record::readsAlikeFromBytes(line)) {
                made.fields = Record::readFields(line.sliced(qMin<qsizetype>(2, line.size())));
                made.plain = true;
                made.status = Record::statusIn(made.fields);
                made.plate = Record::plateIn(made.fields);
                made.visit = Record::visitIn(made.fields);
                made.id = Record::patientIdIn(made.fields);
                unsigned short6 = 0;
                made.patient = made.fields.plainDigits(6, short6) ? short6 : Record::unsignedKey(made.fields.value(6));
            }
        }
    }

    bool notes;
    std::vector<QByteArrayView> parts;
    std::vector<std::vector<Line>> lines;
    std::vector<std::promise<void>> done;
    std::vector<std::future<void>> ready;
    std::vector<std::thread> workers;
    std::atomic<size_t> next { 1 };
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
        emit RequestProcessed(status);
        return true;
    }
    if (status == 404) {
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
        (this->*kind->parse)(in);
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
    RecordReaders readers(body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body, !dataViewFlag);
    bool canceled = false;
    const Record *lastAdded = nullptr;
    RowKey lastKey;
    for (size_t part = 0; part < readers.count() && !canceled; ++part) {
        std::vector<RecordReaders::Line> *made = readers.dataLines(part);
        size_t next = 0;
        ReplyLines lines(readers.part(part));
        QByteArrayView line;
        while (lines.next(line)) {
            if (line.isEmpty())
                continue;
            const char kind = line.at(0);
            if (kind == 'd') {
                // A line of plain ASCII (the usual one) is read from its
                // bytes, which read as its text does; any other through its
                // text.
                Record *r = nullptr;
                QString text;
                RowKey k;
                int status = 0;
                long long id = 0;
                if (made && next < made->size() && (*made)[next].plain) {
                    RecordReaders::Line &read = (*made)[next];
                    r = new Record(std::move(read.fields));
                    k = { read.patient, read.visit, read.plate, 0, 0 };
                    status = read.status;
                    id = read.id;
                } else {
                    if (!made && Record::readsAlikeFromBytes(line)) {
                        r = new Record(line.sliced(qMin<qsizetype>(2, line.size())));
                    } else {
                        text = QString::fromUtf8(line).mid(2);
                        r = new Record(text);
                    }
                    k = keyOf(r);
                    status = r->getStatus();
                    id = r->getPatientID();
                }
                ++next;
                if (!dataViewFlag)
                    r->inTask = taskHas(id, int(k.visit), int(k.plate));
                if (listKind == LIST_DATA && status == 0 && r->isLost(false))
                    makeLost(
                        r, text.isNull() ? QString::fromLatin1(line.sliced(qMin<qsizetype>(2, line.size()))) : text);
                // A reply comes in key order as a rule: a row past the one
                // added last, still the list's last, is appended at once.
                if (!recs.isEmpty() && recs.constLast() == lastAdded
                    && std::tie(lastKey.patient, lastKey.visit, lastKey.plate) < std::tie(k.patient, k.visit, k.plate))
                    recs.append(r);
                else
                    addRecord(r);
                lastAdded = r;
                lastKey = k;
                lastMatchedRecord = r;
                ++dataLines;
            } else if ((kind == 'q' || kind == 'r') && !dataViewFlag) {
                if (made && next < made->size()) {
                    // Read by the part's thread: only its owner is found here,
                    // by the keys the last record's line gave, not by its
                    // fields, which the part's thread wrote.
                    RecordReaders::Line &read = (*made)[next++];
                    const RowKey *lastKeys = lastMatchedRecord == lastAdded ? &lastKey : nullptr;
                    Record *owner = read.query || read.reason
                        ? ownerOf(int(read.plate), int(read.visit), read.patient, lastKeys)
                        : nullptr;
                    if (owner && read.query && !blindsNote(*read.query))
                        owner->addQC(std::exchange(read.query, nullptr));
                    else if (owner && read.reason && !blindsNote(*read.reason))
                        owner->addRSN(std::exchange(read.reason, nullptr));
                } else if (kind == 'q') {
                    buildQuery(QString::fromUtf8(line).mid(2));
                } else {
                    buildReason(QString::fromUtf8(line).mid(2));
                }
            }
            progress.check(dataLines);
            if (progress.canceled()) {
                canceled = true;
                break;
            }
        }
        readers.release(part);
    }
}

Record *ListData::ownerOf(const QString &text)
{
    int plateNo = 0;
    int visit = 0;
    quint64 patient = 0;
    if (text.isEmpty() || !lineKeys(text, plateNo, visit, patient))
        return nullptr;
    return ownerOf(plateNo, visit, patient);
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

void ListData::buildQuery(const QString &text)
{
    if (Record *owner = ownerOf(text)) {
        auto query = std::make_unique<QC_record>(text);
        if (!blindsNote(*query))
            owner->addQC(query.release());
    }
}

void ListData::buildReason(const QString &text)
{
    if (Record *owner = ownerOf(text)) {
        auto reason = std::make_unique<RSN_record>(text);
        if (!blindsNote(*reason))
            owner->addRSN(reason.release());
    }
}

bool ListData::blindsNote(const QC_record &query) const
{
    return study && study->blindsNote(query);
}

bool ListData::blindsNote(const RSN_record &reason) const
{
    return study && study->blindsNote(reason);
}

template <class T> void ListData::buildRows(QTextStream &in)
{
    ParseProgress progress(study);
    int count = 0;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.isEmpty())
            continue;
        auto *row = new T(line);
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
