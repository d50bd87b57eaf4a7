/*
 * Writes a batch run's XML log and counts what was done, refused or altered. Calls nest:
 * logRecordStart, logFieldStart, logEcStart, the entries, then the matching ends from the inside
 * out. The frames' start tags are held back until an entry needs them, unless the log takes
 * everything. Entries pass through countEntry, selectEntry and writeEntry, which asks hist whether
 * to write them. The writer's text gathers in building, and entries that depend on the record's
 * save wait in recordCtx->pending until settleRecord corrects counts and text; flushText then
 * moves the text to the log.
 */
#include "batch/BatchLog.h"

#include "batch/BatchAction.h"
#include "batch/BatchEntries.h"
#include "batch/BatchHist.h"
#include "batch/BatchList.h"
#include "batch/BatchXmlWriter.h"
#include "model/Field.h"
#include "model/Record.h"
#include "qc/codes/QcProbMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The "which" bits of the actions.
constexpr int whichData = 1;
// The bits combine: queries pass whichQc | whichData, which is 5, so an action with either bit
// selects them.
constexpr int whichMsg = 2;
constexpr int whichQc = 4;
// With this "when" the log takes entries whatever their "which" bits, and odrf gets a record's key
// as soon as the record starts.
constexpr int whenAll = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchLog", text);
}

using BatchXml::attribute;

void writeKey(BatchXmlWriter *w, qint64 id, int visit, int plate)
{
    // The attributes have to follow the empty element directly, while its tag is still open.
    w->writeEmptyElement(QStringLiteral("K"));
    attribute(w, QStringLiteral("i"), id);
    attribute(w, QStringLiteral("v"), visit);
    attribute(w, QStringLiteral("p"), plate);
}

// An entry is compared with the earlier log as it reads back from the file:
// a text of blanks only reads as no text, a query's note that repeats its
// text as no note, a short reply as none. The entry itself is written as
// it is.
QString asRead(const QString &text)
{
    // A single other character returns the text whole, with its outer blanks: " a " stays " a ".
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            return text;
    }
    return QString();
}

BatchD asRead(BatchD e)
{
    // The entry came in by value, so the caller's copy, which is the one written, keeps its texts.
    e.oldValue = asRead(e.oldValue);
    e.newValue = asRead(e.newValue);
    return e;
}

BatchS asRead(BatchS e)
{
    e.text = asRead(e.text);
    return e;
}

// A query's text and note as read back.
template <class Q> Q queryAsRead(Q e)
{
    e.query = asRead(e.query);
    e.note = asRead(e.note);
    return e;
}

BatchQ asRead(BatchQ e)
{
    e = queryAsRead(e);
    // Compared after blank texts have been emptied, so the test sees both as the file would give
    // them back.
    if (e.note == e.query)
        e.note.clear();
    return e;
}

BatchEQ asRead(BatchEQ e)
{
    e = queryAsRead(e);
    // Blanks go first, then BatchHist applies its own rule for replies, so both sides of the
    // comparison are cut the same way.
    e.reply = BatchHist::replyAsRead(asRead(e.reply));
    return e;
}

BatchMQ asRead(BatchMQ e)
{
    return queryAsRead(e);
}

BatchM asRead(BatchM e)
{
    e.text = asRead(e.text);
    return e;
}

} // namespace

// Code for the log's "w" attribute and for an entry's procKind. A type outside the four gives a
// null string.
QString LOG_EC::typeName() const
{
    switch (type) {
    case EC_PROC_PAGE_ENTRY:
        return QStringLiteral("pn");
    case EC_PROC_FIELD_ENTRY:
        return QStringLiteral("fn");
    case EC_PROC_FIELD_EXIT:
        return QStringLiteral("fx");
    case EC_PROC_PAGE_EXIT:
        return QStringLiteral("px");
    }
    return QString();
}

BatchLog::BatchLog()
    : hist(new BatchHist)
{ }

// Entries still pending are dropped without being settled, so logRecordEnd has to come first for
// their counts. The done callbacks they hold point to hist, which is deleted last.
BatchLog::~BatchLog()
{
    closeLogFile();
    delete writer;
    delete recordCtx;
    delete fieldCtx;
    delete ecCtx;
    delete historyReader;
    delete hist;
}

// May be called repeatedly: the pointer is null afterwards, and the destructor calls it once more.
void BatchLog::closeLogFile()
{
    if (logFile)
        logFile->close();
    delete logFile;
    logFile = nullptr;
}

void BatchLog::setBatch(Batch *b)
{
    // Both switches go off, so a new batch logs nothing until logOn is set again.
    batch = b;
    logOn = false;
    odrfOn = false;
}

void BatchLog::setInput(const QString &folder, const QString &source)
{
    cwd = folder;
    src = source;
    // "VX:nightly.xml" is kept as "nightly.xml"; other sources stay as given.
    if (src.startsWith(QLatin1String("VX:")))
        src.remove(0, 3);
}

void BatchLog::setMultipleQcEnabled(bool on)
{
    // hist has to hold the same setting, since it judges the queries that fillQuery stamps with
    // this flag.
    multipleQc = on;
    hist->setMultipleQcEnabled(on);
}

// --- field names ------------------------------------------------------

const QPair<QString, QString> &BatchLog::namesOf(const Field *field) const
{
    // Both names are decoded once per field and then looked up by the field's address, so Field
    // objects must outlive this cache: another field at a reused address would get the old names.
    auto it = fieldNames.find(field);
    if (it == fieldNames.end())
        it = fieldNames.insert(field, { field->getDecodedName(), field->getDecodedShortName() });
    return it.value();
}

QString BatchLog::decodedName(const Field *field) const
{
    return field ? namesOf(field).first : QString();
}

QString BatchLog::decodedShortName(const Field *field) const
{
    return field ? namesOf(field).second : QString();
}

// --- frames -----------------------------------------------------------

bool BatchLog::doLogRecord()
{
    // Opens the record's R element and leaves it open; logRecordEnd closes it. The comment goes
    // out first so that it stands before the element, not in it.
    if (!writer || !recordCtx || !recordCtx->record)
        return false;
    const Record *r = recordCtx->record;
    recordCtx->comment = tr("Begin record (%1,%2,%3) at %4")
                             .arg(QString::number(r->getPatientID()), QString::number(r->getVisitNumber()),
                                 QString::number(r->getPlateNumber()), startTimeText);
    writer->writeComment(recordCtx->comment);
    writer->writeStartElement(QStringLiteral("R"));
    writeKey(writer, r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber()));
    writer->writeEmptyElement(QStringLiteral("A"));
    attribute(writer, QStringLiteral("s"), r->getStatus());
    attribute(writer, QStringLiteral("l"), r->getLevel());
    attribute(writer, QStringLiteral("im"), r->getImageName());
    // Marks the start tag as written, which keeps openFrames from repeating it and tells
    // logRecordEnd that there is one to close.
    recordCtx->written = true;
    return true;
}

bool BatchLog::doLogField()
{
    if (!writer || !fieldCtx || !fieldCtx->field)
        return false;
    // Stays open for the entries of the field until logFieldEnd.
    writer->writeStartElement(QStringLiteral("V"));
    attribute(writer, QStringLiteral("n"), decodedName(fieldCtx->field));
    fieldCtx->written = true;
    return true;
}

bool BatchLog::doLogEc()
{
    if (!writer || !ecCtx)
        return false;
    // Innermost frame, closed by logEcEnd.
    writer->writeStartElement(QStringLiteral("E"));
    attribute(writer, QStringLiteral("w"), ecCtx->typeName());
    attribute(writer, QStringLiteral("n"), ecCtx->name);
    ecCtx->written = true;
    return true;
}

void BatchLog::openFrames()
{
    // The order gives the nesting: record, field, procedure. Only frames not yet written are
    // opened, so a record without entries leaves no trace unless all is logged. The flags stay set
    // after an end tag, so entries must come between the start and end calls of their frames.
    if (recordCtx && !recordCtx->written)
        doLogRecord();
    if (fieldCtx && !fieldCtx->written)
        doLogField();
    if (ecCtx && !ecCtx->written)
        doLogEc();
}

bool BatchLog::logRecordStart(Record *record)
{
    if (!writer || !record)
        return false;
    // The previous record is settled while its context still exists, and before the flush, because
    // pending entries hold positions in building that the flush would shift.
    settleRecord();
    flushText();
    delete recordCtx;
    recordCtx = new LOG_RECORD;
    recordCtx->record = record;
    // Under whenAll the key goes out now; otherwise keyRule sends it with the first entry that
    // qualifies.
    if (odrf && odrf->when == whenAll)
        logOdrf();
    if (logOn && log && log->when == whenAll)
        return doLogRecord();
    return true;
}

bool BatchLog::logFieldStart(Field *field)
{
    if (!writer || !field)
        return false;
    // The field's frame is made once and reset for each field.
    if (!fieldCtx)
        fieldCtx = new LOG_FIELD;
    *fieldCtx = LOG_FIELD();
    // Set after the reset above, which empties the frame and its written flag.
    fieldCtx->field = field;
    return true;
}

void BatchLog::logFieldEnd()
{
    // writeEndElement closes whatever is innermost, so it may run only if this frame's start tag
    // was written and the procedure inside it has ended.
    if (writer && fieldCtx && logOn && fieldCtx->written)
        writer->writeEndElement();
}

bool BatchLog::logEcStart(EC_ProcType type, const QString &name)
{
    if (!writer)
        return false;
    // Each procedure gets a new context, so its written flag starts afresh.
    delete ecCtx;
    ecCtx = new LOG_EC;
    ecCtx->type = type;
    ecCtx->name = name;
    // The new procedure's frame is not written yet, so this opens it too.
    if (logOn && log && log->when == whenAll)
        openFrames();
    return true;
}

void BatchLog::logEcEnd()
{
    // A procedure that logged nothing has no start tag, and an end tag here would close the field
    // instead.
    if (writer && ecCtx && logOn && ecCtx->written)
        writer->writeEndElement();
}

// --- the record's end -------------------------------------------------

void BatchLog::logRecordSaved(int lines)
{
    // Bits add up over several saves of one record. They must arrive before logRecordEnd, which
    // settles the entries by them.
    if (recordCtx)
        recordCtx->saved |= lines;
}

// Decides the waiting entries by what was saved. If just BatchSavedData is set, a data entry
// counts as done, while a query entry raises its notOk count and its c="1" in the text becomes
// c="0".
void BatchLog::settleRecord()
{
    if (!recordCtx)
        return;
    for (const LOG_PENDING &p : std::as_const(recordCtx->pending)) {
        if (recordCtx->saved & p.lines) {
            if (p.ok)
                ++(this->*p.ok);
            // For an entry not written because the history accounts for it, this marks it as done
            // there.
            if (p.done)
                p.done();
            continue;
        }
        // The server never took it: not done, in the counts and in the log.
        if (p.notOk)
            ++(this->*p.notOk);
        // One character replaces one, so the positions of the other entries stay right. A negative
        // digit means the entry has no text to correct.
        if (p.digit >= 0 && p.digit < building.size())
            building[p.digit] = QLatin1Char('0');
    }
    // With the list empty, settling again at the next record's start counts nothing twice.
    recordCtx->pending.clear();
}

// Call it only after settleRecord: the pending positions count from the start of building, and
// text already moved can no longer be corrected.
void BatchLog::flushText()
{
    if (!log || building.isEmpty())
        return;
    // A character of two UTF-16 units is encoded whole.
    qsizetype end = building.size();
    // The half pair stays behind for the next flush: of 10 units ending in a high surrogate, 9
    // move and 1 waits.
    if (building.at(end - 1).isHighSurrogate())
        --end;
    log->logText.append(QStringView(building).first(end));
    building.remove(0, end);
}

void BatchLog::logRecordEnd(const QString &result)
{
    if (!writer || !recordCtx)
        return;
    // Done even when the log is off or the record has no frame, because the counts depend on it.
    // The end tag written below stays in building until a later flush.
    settleRecord();
    flushText();
    if (!logOn || !recordCtx->written)
        return;
    // A result text becomes a message of its own inside the record, after the fields.
    if (!result.isEmpty()) {
        writer->writeStartElement(QStringLiteral("M"));
        attribute(writer, QStringLiteral("sv"), QStringLiteral("e"));
        attribute(writer, QStringLiteral("t"), QStringLiteral("s"));
        BatchXml::cdata(writer, result);
        writer->writeEndElement();
    }
    // Closes R. The written flag is not cleared, so call this once per record.
    writer->writeEndElement();
}

void BatchLog::logBadRecord(qint64 patientId, int visit, int plate, const QString &message)
{
    if (!writer)
        return;
    // There is no record object here, so the key goes out with an empty image name, and only if
    // all keys are wanted and messages are among the kinds.
    if (odrf && odrf->when == whenAll && (odrf->which & whichMsg)) {
        if (odrf->saveKey(patientId, visit, plate, QString()))
            ++nodrfOk;
    }
    if (!logOn)
        return;
    BatchM m;
    m.id = patientId;
    m.visit = visit;
    m.plate = plate;
    m.severity = QStringLiteral("e");
    m.msgType = QStringLiteral("s");
    m.text = BatchXml::contentText(message);
    m.runNumber = runNumber;
    hist->add_mK(m);
    const BatchM compared = asRead(m);
    // False means the message is not to be written; it is passed to add_mRM instead and no R
    // element appears.
    if (!hist->checkRM(&compared)) {
        hist->add_mRM(&compared);
        return;
    }
    // Brings its own R element, so it belongs between records, not inside an open one.
    writer->writeStartElement(QStringLiteral("R"));
    writeKey(writer, patientId, visit, plate);
    m.save(writer, true);
    writer->writeEndElement();
}

void BatchLog::logOdrf()
{
    // keyWritten limits a record to one key, however many entries qualify. It is set even if
    // saveKey fails, so there is no second try; nodrfOk counts successes.
    if (!odrf || !recordCtx || !recordCtx->record || recordCtx->keyWritten)
        return;
    const Record *r = recordCtx->record;
    if (odrf->saveKey(r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber()), r->getImageName()))
        ++nodrfOk;
    recordCtx->keyWritten = true;
}

// --- entries ----------------------------------------------------------

bool BatchLog::framesReady() const
{
    // fillKey reads all three contexts unchecked, so entries have to pass this test first.
    return writer && recordCtx && fieldCtx && ecCtx;
}

bool BatchLog::selects(int which, int kinds, bool changed) const
{
    // One shared bit is enough: kinds 5 against which 1 gives 1. An unchanged item is not
    // selected.
    return changed && (which & kinds) != 0;
}

bool BatchLog::logSelects(int kinds, bool changed) const
{
    // whenAll overrides both the bits and the changed flag, so even unchanged items are logged.
    return logOn && log && (log->when == whenAll || selects(log->which, kinds, changed));
}

void BatchLog::keyRule(int kinds, bool changed)
{
    // Under whenAll logRecordStart has handled the key already.
    if (odrf && odrf->when != whenAll && selects(odrf->which, kinds, changed))
        logOdrf();
}

namespace {

QString problemLabelOf(const QcProbMap *map, int problem)
{
    // Other codes get no label. A user code without one gets a text with its number, such as "QC
    // Problem Code 12".
    if (!map || !map->isUserCode(problem))
        return QString();
    const QString label = map->getLabel(problem);
    return label.isEmpty() ? tr("QC Problem Code %1").arg(problem) : label;
}

} // namespace

template <class E> void BatchLog::fillKey(E &entry) const
{
    // Needs framesReady to have held. A context without a record or field leaves those parts of
    // the entry at their defaults.
    const Record *r = recordCtx->record;
    if (r) {
        entry.id = r->getPatientID();
        entry.visit = int(r->getVisitNumber());
        entry.plate = int(r->getPlateNumber());
    }
    if (fieldCtx->field)
        entry.field = BatchXml::attributeText(decodedName(fieldCtx->field));
    entry.procKind = ecCtx->typeName();
    entry.procName = BatchXml::attributeText(ecCtx->name);
    entry.runNumber = runNumber;
}

bool BatchLog::selectEntry(int kinds, bool changed)
{
    // The key comes before the log's answer and does not depend on it, so keys are saved even with
    // the log off.
    keyRule(kinds, changed);
    return logSelects(kinds, changed);
}

bool BatchLog::countEntry(
    int committed, int BatchCounts::*ok, int BatchCounts::*notOk, int LOG_RECORD::*recordOk, int lines)
{
    // pendingNew links this call to the notePending or noteMet of the same entry, so what an
    // earlier entry left must be cleared first.
    pendingNew = false;
    const bool ready = framesReady();
    if (committed == 0 || (lines != 0 && !ready)) {
        // Refused, or for a record whose save this log never learns of.
        if (notOk)
            ++(this->*notOk);
    } else if (lines == 0) {
        // Done already (another page's query went to the server at once).
        if (ok)
            ++(this->*ok);
    } else {
        // The record's own count rises at once; settleRecord corrects only the run's counts.
        if (recordOk)
            ++(recordCtx->*recordOk);
        LOG_PENDING p;
        p.lines = lines;
        p.ok = ok;
        p.notOk = notOk;
        recordCtx->pending.append(p);
        pendingNew = true;
    }
    // Tells the caller whether an entry can be built; the counting above is done either way.
    return ready;
}

void BatchLog::notePending(qsizetype from)
{
    if (!pendingNew || !recordCtx || recordCtx->pending.isEmpty() || !log)
        return;
    pendingNew = false;
    // The entry's own start tag comes first: no frame, attribute value or
    // text before it holds this (quotes in values are escaped).
    const qsizetype at = building.indexOf(QLatin1String(" c=\""), from);
    // The match begins at the blank, so the digit is 4 further on: for a match at 100 the quote is
    // at 103 and the digit at 104.
    if (at >= 0 && at + 4 < building.size())
        recordCtx->pending.last().digit = at + 4;
}

template <class E> void BatchLog::noteMet(const E &compared)
{
    // Read before it is cleared: it tells whether this entry still waits for the record's save.
    const bool waits = pendingNew;
    pendingNew = false;
    if (compared.committed <= 0 || !hist)
        return;
    if (!waits) {
        // Done already: another page's query went to the server at once.
        hist->setDone(&compared);
        return;
    }
    if (!recordCtx || recordCtx->pending.isEmpty())
        return;
    BatchHist *h = hist;
    // Runs in settleRecord, and only if the save took the entry. The entry is captured by value,
    // since the caller's copy is gone by then.
    recordCtx->pending.last().done = [h, compared] { h->setDone(&compared); };
}

template <class Q>
void BatchLog::fillQuery(
    Q &q, int problem, int usage, int type, int status, int committed, const QString &query, const QString &note) const
{
    // The key part first, then the query's own values. Texts bound for attributes and for content
    // pass through different BatchXml functions.
    fillKey(q);
    q.problem = problem;
    q.usage = usage;
    q.qcType = type;
    q.status = status;
    q.committed = committed;
    q.query = BatchXml::contentText(query);
    q.note = BatchXml::contentText(note);
    q.problemLabel = BatchXml::attributeText(problemLabelOf(probMap, problem));
    q.multipleQc = multipleQc;
}

template <class E, class... Save>
void BatchLog::writeEntry(const E &entry, const E &compared, bool (BatchHist::*check)(const E *) const,
    void (BatchHist::*met)(const E *), Save... save)
{
    // hist judges the form as read back, while the entry itself is what gets written. On false
    // nothing is written and no frame is opened.
    if (!(hist->*check)(&compared)) {
        (hist->*met)(&compared);
        noteMet(compared);
        return;
    }
    // Taken before anything is written, so that notePending does not find the digit of an earlier
    // entry.
    const qsizetype from = building.size();
    openFrames();
    entry.save(writer, save...);
    notePending(from);
}

void BatchLog::logData(int committed, const QString &field, const QString &oldValue, const QString &newValue)
{
    // committed 0 is a refusal and 2 a value stored in altered form: 2 raises ndTrunc once saved,
    // any other nonzero value ndOk.
    const bool altered = committed == 2;
    if (!countEntry(committed, altered ? &BatchCounts::ndTrunc : &BatchCounts::ndOk, &BatchCounts::ndNotOk,
            altered ? &LOG_RECORD::dTrunc : &LOG_RECORD::dOk, BatchSavedData))
        return;
    if (!selectEntry(whichData))
        return;
    BatchD d;
    fillKey(d);
    d.committed = committed;
    d.itemField = BatchXml::attributeText(field);
    d.oldValue = BatchXml::contentText(oldValue);
    d.newValue = BatchXml::contentText(newValue);
    writeEntry(d, asRead(d), &BatchHist::checkD, &BatchHist::add_mD);
}

void BatchLog::logRsn(int committed, const QString &field, const QString &text, bool changed)
{
    // No counters are passed, so reasons show in no total, but they still wait for the save and
    // have their digit corrected.
    if (!countEntry(committed, nullptr, nullptr, nullptr, BatchSavedReasons))
        return;
    if (!selectEntry(whichData, changed))
        return;
    BatchS s;
    fillKey(s);
    s.committed = committed;
    s.itemField = BatchXml::attributeText(field);
    s.text = BatchXml::contentText(text);
    writeEntry(s, asRead(s), &BatchHist::checkS, &BatchHist::add_mS);
}

void BatchLog::logAddQc(int problem, int usage, int type, int status, int committed, const QString &field,
    const QString &query, const QString &note)
{
    // Counted before the selection, so the totals include queries the log leaves out.
    if (!countEntry(committed, &BatchCounts::nqOk, &BatchCounts::nqNotOk, &LOG_RECORD::qOk, BatchSavedQueries))
        return;
    if (!selectEntry(whichQc | whichData))
        return;
    BatchQ q;
    fillQuery(q, problem, usage, type, status, committed, query, note);
    q.itemField = BatchXml::attributeText(field);
    writeEntry(q, asRead(q), &BatchHist::checkQ, &BatchHist::add_mQ, true);
}

void BatchLog::logEditQc(int problem, int usage, int type, int status, int committed, const QString &field,
    const QString &query, const QString &note, const QString &reply, bool changed)
{
    if (!countEntry(committed, &BatchCounts::neqOk, &BatchCounts::neqNotOk, &LOG_RECORD::eqOk, BatchSavedQueries))
        return;
    // An edit that changed nothing is still counted, but it is logged only under whenAll.
    if (!selectEntry(whichQc | whichData, changed))
        return;
    BatchEQ q;
    fillQuery(q, problem, usage, type, status, committed, query, note);
    q.itemField = BatchXml::attributeText(field);
    q.reply = BatchXml::contentText(reply);
    writeEntry(q, asRead(q), &BatchHist::checkEQ, &BatchHist::add_mEQ, true);
}

void BatchLog::logAddMpQc(int problem, int usage, int type, int status, int committed, qint64 patientId, int visit,
    int plate, const QString &query, const QString &note)
{
    // Another page's missing-page query: written at once, by itself.
    if (!countEntry(committed, &BatchCounts::nmqOk, &BatchCounts::nmqNotOk, &LOG_RECORD::mqOk))
        return;
    if (!selectEntry(whichQc | whichData))
        return;
    BatchMQ q;
    fillQuery(q, problem, usage, type, status, committed, query, note);
    q.page.id = patientId;
    q.page.visit = visit;
    q.page.plate = plate;
    writeEntry(q, asRead(q), &BatchHist::checkMQ, &BatchHist::add_mMQ, true);
}

void BatchLog::logDelMpQc(int committed, qint64 patientId, int visit, int plate)
{
    // The page being processed loses its query with the record's save;
    // another page at once, by itself.
    const Record *r = recordCtx ? recordCtx->record : nullptr;
    const bool thisPage
        = r && r->getPatientID() == patientId && int(r->getVisitNumber()) == visit && int(r->getPlateNumber()) == plate;
    // Zero lines means nothing to wait for, so another page's removal counts at once; this page's
    // waits for its queries to be saved.
    if (!countEntry(committed, &BatchCounts::nmxOk, &BatchCounts::nmxNotOk, &LOG_RECORD::mxOk,
            thisPage ? BatchSavedQueries : 0))
        return;
    if (!selectEntry(whichQc | whichData))
        return;
    BatchMX x;
    fillKey(x);
    x.committed = committed;
    x.page.id = patientId;
    x.page.visit = visit;
    x.page.plate = plate;
    // The entry has no free text that could read back differently, so it serves as its own
    // comparison.
    writeEntry(x, x, &BatchHist::checkMX, &BatchHist::add_mMX);
}

void BatchLog::logEcMsg(const QString &type, const QString &text)
{
    // Without a severity, and counted apart from the messages of logEcSvrMsg.
    logMessage(nmOk, QString(), type, text);
}

void BatchLog::logEcSvrMsg(const QString &severity, const QString &type, const QString &text)
{
    logMessage(nsmOk, severity, type, text);
}

void BatchLog::logMessage(int &count, const QString &severity, const QString &type, const QString &text)
{
    ++count;
    // An earlier entry that was counted but not selected leaves this set, and the message would
    // then be tied to that entry's pending item.
    pendingNew = false;
    // The message has been counted by now, even if there is no frame to write it in.
    if (!framesReady())
        return;
    if (!selectEntry(whichMsg))
        return;
    BatchM m;
    fillKey(m);
    m.severity = BatchXml::attributeText(severity);
    m.msgType = BatchXml::attributeText(type);
    m.text = BatchXml::contentText(text);
    writeEntry(m, asRead(m), &BatchHist::checkM, &BatchHist::add_mM, true);
}
