#include "batch/BatchLog.h"

#include "batch/BatchAction.h"
#include "batch/BatchEntries.h"
#include "batch/BatchHist.h"
#include "batch/BatchList.h"
#include "model/Field.h"
#include "model/Record.h"
#include "qc/codes/QcProbMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The "which" bits of the actions.
constexpr int whichData = 1;
constexpr int whichMsg = 2;
constexpr int whichQc = 4;
constexpr int whenAll = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchLog", text);
}

using BatchXml::attribute;

void writeKey(QXmlStreamWriter *w, qint64 id, int visit, int plate)
{
    w->writeEmptyElement(QStringLiteral("K"));
    attribute(w, QStringLiteral("i"), id);
    attribute(w, QStringLiteral("v"), visit);
    attribute(w, QStringLiteral("p"), plate);
}

// Whether the text at i starts markup that holds no attributes: a CDATA
// section, a comment or a processing instruction, and where it ends.
qsizetype skipOpaque(const QString &text, qsizetype i)
{
    struct Opaque
    {
        QLatin1String open;
        QLatin1String close;
    };
    static const Opaque kinds[] = { { QLatin1String("<![CDATA["), QLatin1String("]]>") },
        { QLatin1String("<!--"), QLatin1String("-->") }, { QLatin1String("<?"), QLatin1String("?>") } };
    for (const Opaque &k : kinds) {
        if (QStringView(text).mid(i).startsWith(k.open)) {
            const qsizetype end = text.indexOf(k.close, i + k.open.size());
            return end < 0 ? text.size() : end + k.close.size();
        }
    }
    return -1;
}

// An entry is compared with the earlier log as it reads back from the file:
// a text of blanks only reads as no text, a query's note that repeats its
// text as no note, a short reply as none. The entry itself is written as
// it is.
QString asRead(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            return text;
    }
    return QString();
}

BatchD asRead(BatchD e)
{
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
    if (e.note == e.query)
        e.note.clear();
    return e;
}

BatchEQ asRead(BatchEQ e)
{
    e = queryAsRead(e);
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

void BatchLog::closeLogFile()
{
    if (logFile)
        logFile->close();
    delete logFile;
    logFile = nullptr;
}

void BatchLog::setBatch(Batch *b)
{
    batch = b;
    logOn = false;
    odrfOn = false;
}

void BatchLog::setInput(const QString &folder, const QString &source)
{
    cwd = folder;
    src = source;
    if (src.startsWith(QLatin1String("VX:")))
        src.remove(0, 3);
}

void BatchLog::setMultipleQcEnabled(bool on)
{
    multipleQc = on;
    hist->setMultipleQcEnabled(on);
}

// --- frames -----------------------------------------------------------

bool BatchLog::doLogRecord()
{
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
    recordCtx->written = true;
    return true;
}

bool BatchLog::doLogField()
{
    if (!writer || !fieldCtx || !fieldCtx->field)
        return false;
    writer->writeStartElement(QStringLiteral("V"));
    attribute(writer, QStringLiteral("n"), fieldCtx->field->getDecodedName());
    fieldCtx->written = true;
    return true;
}

bool BatchLog::doLogEc()
{
    if (!writer || !ecCtx)
        return false;
    writer->writeStartElement(QStringLiteral("E"));
    attribute(writer, QStringLiteral("w"), ecCtx->typeName());
    attribute(writer, QStringLiteral("n"), ecCtx->name);
    ecCtx->written = true;
    return true;
}

void BatchLog::openFrames()
{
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
    delete recordCtx;
    recordCtx = new LOG_RECORD;
    recordCtx->record = record;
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
    delete fieldCtx;
    fieldCtx = new LOG_FIELD;
    fieldCtx->field = field;
    return true;
}

void BatchLog::logFieldEnd()
{
    if (writer && fieldCtx && logOn && fieldCtx->written)
        writer->writeEndElement();
}

bool BatchLog::logEcStart(EC_ProcType type, const QString &name)
{
    if (!writer)
        return false;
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
    if (writer && ecCtx && logOn && ecCtx->written)
        writer->writeEndElement();
}

// --- the record's end -------------------------------------------------

void BatchLog::zeroCommitted(qsizetype from, bool truncated)
{
    // Only the c attributes of the record's entries: a message or a CDATA
    // section that holds the same characters keeps them.
    QString &text = log->logText;
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i) != QLatin1Char('<')) {
            ++i;
            continue;
        }
        const qsizetype skipped = skipOpaque(text, i);
        if (skipped >= 0) {
            i = skipped;
            continue;
        }
        qsizetype end = text.indexOf(QLatin1Char('>'), i);
        if (end < 0)
            end = n;
        for (qsizetype j = i; j + 5 <= end; ++j) {
            if (text.at(j) == QLatin1Char(' ') && text.at(j + 1) == QLatin1Char('c')
                && text.at(j + 2) == QLatin1Char('=') && text.at(j + 3) == QLatin1Char('"')
                && (text.at(j + 4) == QLatin1Char('1') || (truncated && text.at(j + 4) == QLatin1Char('2')))
                && j + 5 < n && text.at(j + 5) == QLatin1Char('"'))
                text[j + 4] = QLatin1Char('0');
        }
        i = end + 1;
    }
}

void BatchLog::logRecordEnd(const QString &result)
{
    if (!writer || !recordCtx || !logOn)
        return;
    if (recordCtx->written) {
        if (!result.isEmpty()) {
            writer->writeStartElement(QStringLiteral("M"));
            attribute(writer, QStringLiteral("sv"), QStringLiteral("e"));
            attribute(writer, QStringLiteral("t"), QStringLiteral("s"));
            BatchXml::cdata(writer, result);
            writer->writeEndElement();
        }
        writer->writeEndElement();
    }
    LOG_RECORD &r = *recordCtx;
    if (result.isEmpty() || !(r.qOk > 0 || r.eqOk > 0 || r.mqOk > 0 || r.mxOk > 0 || r.dOk > 0 || r.dTrunc > 0))
        return;
    // The record was not saved: what its checks did counts as not done.
    const qsizetype at = r.comment.isEmpty() ? log->logText.size() : log->logText.lastIndexOf(r.comment);
    if (at <= 0)
        return;
    nqOk -= r.qOk;
    nqNotOk += r.qOk;
    neqOk -= r.eqOk;
    neqNotOk += r.eqOk;
    nmqOk -= r.mqOk;
    nmqNotOk += r.mqOk;
    nmxOk -= r.mxOk;
    nmxNotOk += r.mxOk;
    ndOk -= r.dOk;
    ndNotOk += r.dOk;
    ndTrunc -= r.dTrunc;
    ndNotOk += r.dTrunc;
    zeroCommitted(at, r.dTrunc > 0);
}

void BatchLog::logBadRecord(qint64 patientId, int visit, int plate, const QString &message)
{
    if (!writer)
        return;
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
    if (!hist->checkRM(&compared)) {
        hist->add_mRM(&compared);
        return;
    }
    writer->writeStartElement(QStringLiteral("R"));
    writeKey(writer, patientId, visit, plate);
    m.save(writer, true);
    writer->writeEndElement();
}

void BatchLog::logOdrf()
{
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
    return writer && recordCtx && fieldCtx && ecCtx;
}

bool BatchLog::selects(int which, int kinds, bool changed) const
{
    return changed && (which & kinds) != 0;
}

bool BatchLog::logSelects(int kinds, bool changed) const
{
    return logOn && log && (log->when == whenAll || selects(log->which, kinds, changed));
}

void BatchLog::keyRule(int kinds, bool changed)
{
    if (odrf && odrf->when != whenAll && selects(odrf->which, kinds, changed))
        logOdrf();
}

namespace {

QString problemLabelOf(const QcProbMap *map, int problem)
{
    if (!map || !map->isUserCode(problem))
        return QString();
    const QString label = map->getLabel(problem);
    return label.isEmpty() ? tr("QC Problem Code %1").arg(problem) : label;
}

} // namespace

template <class E> void BatchLog::fillKey(E &entry) const
{
    const Record *r = recordCtx->record;
    if (r) {
        entry.id = r->getPatientID();
        entry.visit = int(r->getVisitNumber());
        entry.plate = int(r->getPlateNumber());
    }
    if (fieldCtx->field)
        entry.field = BatchXml::attributeText(fieldCtx->field->getDecodedName());
    entry.procKind = ecCtx->typeName();
    entry.procName = BatchXml::attributeText(ecCtx->name);
    entry.runNumber = runNumber;
}

bool BatchLog::selectEntry(int kinds, bool changed)
{
    keyRule(kinds, changed);
    return logSelects(kinds, changed);
}

bool BatchLog::countEntry(int committed, int &ok, int &notOk, int LOG_RECORD::*recordOk)
{
    if (committed != 0)
        ++ok;
    else
        ++notOk;
    if (!framesReady())
        return false;
    if (committed != 0)
        ++(recordCtx->*recordOk);
    return true;
}

template <class Q>
void BatchLog::fillQuery(
    Q &q, int problem, int usage, int type, int status, int committed, const QString &query, const QString &note) const
{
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
    if (!(hist->*check)(&compared)) {
        (hist->*met)(&compared);
        return;
    }
    openFrames();
    entry.save(writer, save...);
}

void BatchLog::logData(int committed, const QString &field, const QString &oldValue, const QString &newValue)
{
    if (committed == 1)
        ++ndOk;
    else if (committed == 0)
        ++ndNotOk;
    else if (committed == 2)
        ++ndTrunc;
    if (!framesReady())
        return;
    if (committed == 1)
        ++recordCtx->dOk;
    else if (committed == 2)
        ++recordCtx->dTrunc;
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
    if (!framesReady())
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
    if (!countEntry(committed, nqOk, nqNotOk, &LOG_RECORD::qOk))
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
    if (!countEntry(committed, neqOk, neqNotOk, &LOG_RECORD::eqOk))
        return;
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
    if (!countEntry(committed, nmqOk, nmqNotOk, &LOG_RECORD::mqOk))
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
    if (!countEntry(committed, nmxOk, nmxNotOk, &LOG_RECORD::mxOk))
        return;
    if (!selectEntry(whichQc | whichData))
        return;
    BatchMX x;
    fillKey(x);
    x.committed = committed;
    x.page.id = patientId;
    x.page.visit = visit;
    x.page.plate = plate;
    writeEntry(x, x, &BatchHist::checkMX, &BatchHist::add_mMX);
}

void BatchLog::logEcMsg(const QString &type, const QString &text)
{
    logMessage(nmOk, QString(), type, text);
}

void BatchLog::logEcSvrMsg(const QString &severity, const QString &type, const QString &text)
{
    logMessage(nsmOk, severity, type, text);
}

void BatchLog::logMessage(int &count, const QString &severity, const QString &type, const QString &text)
{
    ++count;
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
