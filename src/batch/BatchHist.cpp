/*
 * Holds the content of a batch log, tells which entries of a run are new against an earlier log,
 * and writes the log out as XML, whole or merged. One set of hash tables takes the earlier entries
 * through the add methods and answers the check methods; a second set takes what the current run
 * marks, with its outcomes. The merge walks the stored records and uses the second set to choose
 * what to keep, so marks and outcomes must be in place before save_mR is called. Records and top
 * messages are owned here and freed by clear.
 */
#include "batch/BatchHist.h"

#include "util/OutputFile.h"
#include "util/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamWriter>

namespace {

template <class E> bool addTo(BatchHash &table, const E *e)
{
    return e && table.add(e->slotKey(), e->itemKey());
}

// True means the entry is new. A null entry also gives true, whereas addTo and existsIn answer
// false for one.
template <class E> bool checkIn(const BatchHash &table, const E *e)
{
    // Without an earlier log every entry is new: its keys are not worth
    // making.
    return !e || table.isEmpty() || table.check(e->slotKey(), e->itemKey());
}

template <class E> void markIn(BatchHash &table, const E *e)
{
    if (e)
        table.mark(e->slotKey(), e->itemKey());
}

template <class E> bool existsIn(const BatchHash &table, const E *e)
{
    return e && table.exists(e->slotKey(), e->itemKey());
}

// Only a positive value is recorded, so an entry with committed at 0 leaves an outcome set earlier
// as it was.
template <class E> void recordDone(BatchHash &table, const E *e)
{
    if (e && e->committed > 0)
        table.setOutcome(e->slotKey(), e->itemKey(), e->committed);
}

// The -1 for a null entry falls in the negative range that saveKept reads as no outcome.
template <class E> int doneOf(const BatchHash &table, const E *e)
{
    return e ? table.outcome(e->slotKey(), e->itemKey()) : -1;
}

// An earlier entry kept by the merge: as this run did it, when it did.
template <class E> void saveKept(QXmlStreamWriter *w, const E *e, const BatchHist *hist)
{
    // If the earlier log had committed at 1 and this run recorded 2, the entry is written with 2.
    // With no hist, a negative outcome or an equal one, it is written as it stands.
    const int done = hist ? hist->doneAs(e) : -1;
    if (done < 0 || done == e->committed) {
        e->save(w);
        return;
    }
    // The change is made on a copy, so the stored entry keeps its earlier value and a later full
    // save still writes that.
    E kept = *e;
    kept.committed = done;
    kept.save(w);
}

// Used both to store and to look up a bad record, so the two sides build the key in the same way.
BatchHashKey recordKey(const BatchK &k)
{
    return BatchHashKey { qHash(k), k.keyText() };
}

// The stylesheet instruction read from an earlier log, cut to the
// instruction itself so a line that held more never breaks the document.
QString styleInstruction(const QString &line)
{
    static const QString start = QStringLiteral("<?xml-stylesheet");
    if (!line.startsWith(start))
        return QString();
    // The search starts behind the opening text, so a match leaves at least the two closing
    // characters after it and the read of the next character below stays in range.
    const qsizetype end = line.indexOf(QLatin1String("?>"), start.size());
    if (end < 0)
        return QString();
    const QString pi = line.left(end + 2);
    const QChar next = pi.at(start.size());
    // Refuses a longer target that merely begins the same way, such as "xml-stylesheets".
    if (next != QLatin1Char('?') && next != QLatin1Char(' ') && next != QLatin1Char('\t'))
        return QString();
    // Text that attributeText would alter is refused rather than repaired, since the instruction
    // is later written into the document unescaped.
    if (BatchXml::attributeText(pi) != pi || pi.contains(QLatin1Char('\n')) || pi.contains(QLatin1Char('\r')))
        return QString();
    return pi;
}

} // namespace

BatchHist::~BatchHist()
{
    clear();
}

// The add methods fill the tables of the earlier log, one for each kind of entry. The result is
// the table's own answer, or false for null.
bool BatchHist::addD(const BatchD *e)
{
    return addTo(histD, e);
}
bool BatchHist::addS(const BatchS *e)
{
    return addTo(histS, e);
}
bool BatchHist::addQ(const BatchQ *e)
{
    return addTo(histQ, e);
}
bool BatchHist::addEQ(const BatchEQ *e)
{
    return addTo(histEQ, e);
}
bool BatchHist::addM(const BatchM *e)
{
    return addTo(histM, e);
}
bool BatchHist::addMQ(const BatchMQ *e)
{
    return addTo(histMQ, e);
}
bool BatchHist::addMX(const BatchMX *e)
{
    return addTo(histMX, e);
}
// Messages share the type BatchM but have three tables, and the caller picks one by the method it
// calls: a message added here is not seen by checkM or checkRM.
bool BatchHist::addVM(const BatchM *e)
{
    return addTo(histVM, e);
}
bool BatchHist::addRM(const BatchM *e)
{
    return addTo(histRM, e);
}

// The check methods look only at the earlier log, not at what the run has marked, and change
// neither.
bool BatchHist::checkD(const BatchD *e) const
{
    return checkIn(histD, e);
}
bool BatchHist::checkS(const BatchS *e) const
{
    return checkIn(histS, e);
}
bool BatchHist::checkQ(const BatchQ *e) const
{
    return checkIn(histQ, e);
}
bool BatchHist::checkEQ(const BatchEQ *e) const
{
    return checkIn(histEQ, e);
}
bool BatchHist::checkM(const BatchM *e) const
{
    return checkIn(histM, e);
}
bool BatchHist::checkMQ(const BatchMQ *e) const
{
    return checkIn(histMQ, e);
}
bool BatchHist::checkMX(const BatchMX *e) const
{
    return checkIn(histMX, e);
}
bool BatchHist::checkVM(const BatchM *e) const
{
    return checkIn(histVM, e);
}
bool BatchHist::checkRM(const BatchM *e) const
{
    return checkIn(histRM, e);
}

// The add_m methods mark an entry in the run's tables. An entry of the earlier log that is left
// unmarked is dropped by the merge, unless its record is listed by add_mK.
void BatchHist::add_mD(const BatchD *e)
{
    markIn(runD, e);
}
void BatchHist::add_mS(const BatchS *e)
{
    markIn(runS, e);
}
void BatchHist::add_mQ(const BatchQ *e)
{
    markIn(runQ, e);
}
void BatchHist::add_mEQ(const BatchEQ *e)
{
    markIn(runEQ, e);
}
void BatchHist::add_mM(const BatchM *e)
{
    markIn(runM, e);
}
void BatchHist::add_mMQ(const BatchMQ *e)
{
    markIn(runMQ, e);
}
void BatchHist::add_mMX(const BatchMX *e)
{
    markIn(runMX, e);
}
void BatchHist::add_mVM(const BatchM *e)
{
    markIn(runVM, e);
}
void BatchHist::add_mRM(const BatchM *e)
{
    markIn(runRM, e);
}

// The overload picks the table by entry type. None takes a BatchM, so messages have no outcome and
// are merged unchanged. The merge asks for an outcome only after the matching exist_m method has
// said yes, so it shows only for an entry found there.
void BatchHist::setDone(const BatchD *e)
{
    recordDone(runD, e);
}
void BatchHist::setDone(const BatchS *e)
{
    recordDone(runS, e);
}
void BatchHist::setDone(const BatchQ *e)
{
    recordDone(runQ, e);
}
void BatchHist::setDone(const BatchEQ *e)
{
    recordDone(runEQ, e);
}
void BatchHist::setDone(const BatchMQ *e)
{
    recordDone(runMQ, e);
}
void BatchHist::setDone(const BatchMX *e)
{
    recordDone(runMX, e);
}
int BatchHist::doneAs(const BatchD *e) const
{
    return doneOf(runD, e);
}
int BatchHist::doneAs(const BatchS *e) const
{
    return doneOf(runS, e);
}
int BatchHist::doneAs(const BatchQ *e) const
{
    return doneOf(runQ, e);
}
int BatchHist::doneAs(const BatchEQ *e) const
{
    return doneOf(runEQ, e);
}
int BatchHist::doneAs(const BatchMQ *e) const
{
    return doneOf(runMQ, e);
}
int BatchHist::doneAs(const BatchMX *e) const
{
    return doneOf(runMX, e);
}

// The exist_m methods are the filter of the merge: false for an entry means that it is left out.
bool BatchHist::exist_mD(const BatchD *e) const
{
    return existsIn(runD, e);
}
bool BatchHist::exist_mS(const BatchS *e) const
{
    return existsIn(runS, e);
}
bool BatchHist::exist_mQ(const BatchQ *e) const
{
    return existsIn(runQ, e);
}
bool BatchHist::exist_mEQ(const BatchEQ *e) const
{
    return existsIn(runEQ, e);
}
bool BatchHist::exist_mM(const BatchM *e) const
{
    return existsIn(runM, e);
}
bool BatchHist::exist_mMQ(const BatchMQ *e) const
{
    return existsIn(runMQ, e);
}
bool BatchHist::exist_mMX(const BatchMX *e) const
{
    return existsIn(runMX, e);
}
bool BatchHist::exist_mVM(const BatchM *e) const
{
    return existsIn(runVM, e);
}
bool BatchHist::exist_mRM(const BatchM *e) const
{
    return existsIn(runRM, e);
}

// Lists a record the run could not process, each key once. save_mR then writes that record without
// filtering it.
void BatchHist::add_mK(BatchK k)
{
    const BatchHashKey key = recordKey(k);
    if (!badRecordKeys.contains(key))
        badRecordKeys.append(key);
}

bool BatchHist::exist_mK(BatchK k) const
{
    return badRecordKeys.contains(recordKey(k));
}

// Takes ownership: clearHist deletes the record, so it must come from new, be added once and not
// be deleted elsewhere.
void BatchHist::addBatchR(BatchR *r)
{
    if (r)
        records.append(r);
}

void BatchHist::addBatchM(BatchM *m)
{
    if (m)
        topMessages.append(m);
}

// Keeps the pointer only. clearHist empties this list without deleting, so the message must be
// owned elsewhere, and must not be added to topMessages just to be freed twice.
void BatchHist::addBatchMptr(BatchM *m)
{
    if (m)
        opMessages.append(m);
}

void BatchHist::clear()
{
    multipleQcActive = false;
    errorText.clear();
    // These pointers are not owned, so they are set to null and not deleted. This comes before
    // clearHist frees the records, so none of them is left pointing at a freed one.
    reader = nullptr;
    writer = nullptr;
    curR = nullptr;
    curV = nullptr;
    curE = nullptr;
    versionSeen = false;
    version.clear();
    name.clear();
    styleLine.clear();
    study = 0;
    cwd.clear();
    src.clear();
    user.clear();
    outdrf.clear();
    outlog.clear();
    clearHist();
    clearHash();
}

void BatchHist::clearHist()
{
    hl.clear();
    sum.clear();
    opMessages.clear();
    // Each pointer leaves the list before its object is deleted, so the list holds no freed
    // pointer at any time.
    while (!records.isEmpty())
        delete records.takeFirst();
    while (!topMessages.isEmpty())
        delete topMessages.takeFirst();
}

void BatchHist::clearHash()
{
    // A table missing from these two lists would carry its entries over into the next use of the
    // object.
    for (BatchHash *t : { &histD, &histS, &histQ, &histEQ, &histM, &histMQ, &histMX, &histVM, &histRM })
        t->clear();
    badRecordKeys.clear();
    for (BatchHash *t : { &runD, &runS, &runQ, &runEQ, &runM, &runMQ, &runMX, &runVM, &runRM })
        t->clear();
}

// --- the merge --------------------------------------------------------

void BatchE::save(QXmlStreamWriter *w, const BatchHist *hist) const
{
    if (!w || !hasLog())
        return;
    // The element is opened before the entries are filtered, so a check whose entries are all
    // dropped by the merge still appears with its two attributes.
    w->writeStartElement(QStringLiteral("E"));
    BatchXml::attribute(w, QStringLiteral("w"), procKind);
    BatchXml::attribute(w, QStringLiteral("n"), procName);
    for (const BatchD *e : data) {
        // A null hist turns the filter off and also keeps saveKept from replacing outcomes; the
        // loops below follow the same rule.
        if (e && (!hist || hist->exist_mD(e)))
            saveKept(w, e, hist);
    }
    for (const BatchM *e : messages) {
        if (e && (!hist || hist->exist_mM(e)))
            e->save(w);
    }
    for (const BatchS *e : reasons) {
        if (e && (!hist || hist->exist_mS(e)))
            saveKept(w, e, hist);
    }
    for (const BatchQ *e : queries) {
        if (e && (!hist || hist->exist_mQ(e)))
            saveKept(w, e, hist);
    }
    for (const BatchEQ *e : queryEdits) {
        if (e && (!hist || hist->exist_mEQ(e)))
            saveKept(w, e, hist);
    }
    for (const BatchMQ *e : pageQueries) {
        if (e && (!hist || hist->exist_mMQ(e)))
            saveKept(w, e, hist);
    }
    for (const BatchMX *e : pageQueryDeletes) {
        if (e && (!hist || hist->exist_mMX(e)))
            saveKept(w, e, hist);
    }
    w->writeEndElement();
}

void BatchV::save(QXmlStreamWriter *w, const BatchHist *hist) const
{
    if (!w || !hasLog())
        return;
    w->writeStartElement(QStringLiteral("V"));
    BatchXml::attribute(w, QStringLiteral("n"), field);
    // The hist is handed down unchanged, so a field and its checks are filtered alike or not at
    // all. A check without anything to log writes nothing, by its own test.
    for (const BatchE *e : checks) {
        if (e)
            e->save(w, hist);
    }
    for (const BatchM *m : messages) {
        if (m && (!hist || hist->exist_mM(m)))
            m->save(w);
    }
    w->writeEndElement();
}

void BatchR::save(QXmlStreamWriter *w, const BatchHist *hist) const
{
    if (!w || !hasLog())
        return;
    w->writeStartElement(QStringLiteral("R"));
    // Attributes written after writeEmptyElement belong to that element, so the key goes to K and,
    // after the next such call, the status values go to A.
    w->writeEmptyElement(QStringLiteral("K"));
    BatchXml::attribute(w, QStringLiteral("i"), id);
    BatchXml::attribute(w, QStringLiteral("v"), visit);
    BatchXml::attribute(w, QStringLiteral("p"), plate);
    w->writeEmptyElement(QStringLiteral("A"));
    BatchXml::attribute(w, QStringLiteral("s"), status);
    BatchXml::attribute(w, QStringLiteral("l"), level);
    BatchXml::attribute(w, QStringLiteral("im"), image);
    for (const BatchV *v : fields) {
        if (v)
            v->save(w, hist);
    }
    for (const BatchM *m : messages) {
        if (m && (!hist || hist->exist_mRM(m)))
            m->save(w);
    }
    w->writeEndElement();
}

// Writes records and top messages only, without a document start, header or summary, so the caller
// has to supply what surrounds them.
void BatchHist::save_mR(QXmlStreamWriter *xml)
{
    writer = xml;
    if (!xml)
        return;
    for (const BatchR *r : records) {
        if (!r)
            continue;
        // A record this run could not process keeps everything it had.
        r->save(xml, exist_mK(*r) ? nullptr : this);
    }
    // Top messages are always filtered by the run's marks; the exception for bad records does not
    // reach them.
    for (const BatchM *m : topMessages) {
        if (m && exist_mM(m))
            m->save(xml);
    }
}

// --- a whole document -------------------------------------------------

void BatchHist::save(QXmlStreamWriter *xml)
{
    // Set before the null test, so a null argument also clears the writer kept from an earlier
    // call.
    writer = xml;
    if (!xml)
        return;
    // Formatting has to be switched on before the first element, or the start of the document
    // would be written without indents.
    xml->setAutoFormatting(true);
    xml->setAutoFormattingIndent(1);
    xml->writeStartDocument();
    // writeDTD puts its text out as it is, which lets the stylesheet instruction and the version
    // comment travel in front of the DOCTYPE. Both values are filled in by one arg call, so a "%2"
    // in the style line stays as it is.
    xml->writeDTD(QStringLiteral("%1\n<!--DEdavor Version: %2-->\n<!DOCTYPE BATCHLOG [\n"
                                 "<!ATTLIST HN fd ID #IMPLIED>\n<!ATTLIST M fr IDREF #IMPLIED>\n"
                                 "<!ATTLIST D fr IDREF #IMPLIED>\n<!ATTLIST Q fr IDREF #IMPLIED>\n"
                                 "<!ATTLIST MQ fr IDREF #IMPLIED>\n<!ATTLIST MX fr IDREF #IMPLIED>\n]>")
                      .arg(styleInstruction(styleLine), QLatin1String(programVersion)));
    xml->writeStartElement(QStringLiteral("BATCHLOG"));
    BatchXml::attribute(xml, QStringLiteral("version"), version);
    BatchXml::attribute(xml, QStringLiteral("n"), name);
    saveHL(xml);
    saveR(xml);
    sum.save(xml);
    // Also closes the BATCHLOG element, which is still open here.
    xml->writeEndDocument();
}

void BatchHist::saveHL(QXmlStreamWriter *xml)
{
    writer = xml;
    if (!xml)
        return;
    hl.save(xml);
    BatchXml::textElement(xml, QStringLiteral("STUDY"), QString::number(study));
    BatchXml::textElement(xml, QStringLiteral("CWD"), cwd);
    BatchXml::textElement(xml, QStringLiteral("SRC"), src);
    BatchXml::textElement(xml, QStringLiteral("USER"), user);
    BatchXml::textElement(xml, QStringLiteral("OUTLOG"), outlog);
    BatchXml::textElement(xml, QStringLiteral("OUTDRF"), outdrf);
}

void BatchHist::saveR(QXmlStreamWriter *xml)
{
    writer = xml;
    if (!xml)
        return;
    // The null hist makes this a full copy: run marks, outcomes and bad record keys play no part.
    for (const BatchR *r : records) {
        if (r)
            r->save(xml, nullptr);
    }
    for (const BatchM *m : topMessages) {
        if (m)
            m->save(xml);
    }
}

void BatchHist::saveSUM(QXmlStreamWriter *xml)
{
    writer = xml;
    sum.save(xml);
}

bool BatchHist::save(QFile *file)
{
    if (!file) {
        errorText = tr("no output stream specified.");
        return false;
    }
    // The file must already be open for writing. The XML writer lives only in this call, so the
    // member pointing at it is reset before returning.
    QXmlStreamWriter xml(file);
    save(&xml);
    writer = nullptr;
    return true;
}

bool BatchHist::save(FILE *stream)
{
    if (!stream) {
        errorText = tr("no output stream specified.");
        return false;
    }
    QFile f;
    if (!f.open(stream, QIODevice::WriteOnly)) {
        errorText = tr("cannot open xml output stream.");
        return false;
    }
    const bool ok = save(&f);
    // Closing a QFile opened on a FILE pointer flushes it but leaves the stream open, so closing
    // the stream remains the caller's task.
    f.close();
    return ok;
}

bool BatchHist::save(const QString &fileName)
{
    if (fileName.isEmpty()) {
        errorText = tr("output BATCHLOG file not specified.");
        return false;
    }
    // The whole document is written before it replaces the earlier file, so
    // a failed write leaves that file as it was, and is reported.
    OutputFile f(fileName);
    if (!f.open()) {
        errorText = tr("unable to write to output file '%1'.").arg(fileName) + QLatin1Char('\n') + f.errorString();
        return false;
    }
    QXmlStreamWriter xml(f.device());
    save(&xml);
    writer = nullptr;
    // The order matters: after an XML write error commit is not reached, so the earlier file is
    // not replaced.
    if (xml.hasError() || !f.commit()) {
        errorText = tr("unable to write to output file '%1'.").arg(fileName) + QLatin1Char('\n') + f.errorString();
        return false;
    }
    return true;
}
