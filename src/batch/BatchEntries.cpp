/*
 * Turns the entries of a batch log into comparable keys, writes them as XML, and keeps the
 * per-slot tables that tell whether an entry repeats an earlier one. A key's hashText() is built
 * on the hash of its base key, while keyText() spells out the values, and hashKey() pairs the two
 * results. An entry offers a slotKey() for where it acts and an itemKey() for what it did, and
 * BatchHash compares items within one slot. The save() templates make free text fit for XML
 * through the BatchXml helpers before the writer sees it. Containers own the entries added to them
 * and delete them in clear().
 */
#include "batch/BatchEntries.h"

#include "batch/BatchXmlWriter.h"

#include <QXmlStreamWriter>

// --- hashing ----------------------------------------------------------

uint batchStringHash(const QString &text)
{
    // FNV-1a over the UTF-16 code units: the same key text gives the same
    // hash in every run of the program.
    quint32 h = 2166136261u;
    // Each code unit feeds in its low byte and then its high byte, so the machine's byte order has
    // no influence: "A" (0x0041) mixes in 0x41, then 0x00. The unsigned product wraps at 32 bits.
    // Empty text returns the starting value.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        h ^= quint32(u & 0xff);
        h *= 16777619u;
        h ^= quint32(u >> 8);
        h *= 16777619u;
    }
    return h;
}

// Only the stored hash is mixed with the table's seed. Keys with equal hashes but different texts
// collide here and are told apart by operator==, which compares the text as well.
size_t qHash(const BatchHashKey &key, size_t seed)
{
    return ::qHash(key.hash, seed);
}

namespace {

QString num(qint64 n)
{
    return QString::number(n);
}

// Formats the hash as unsigned, so a value above 2147483647 gets no minus sign in the text that
// the next key level hashes.
QString hashNum(uint h)
{
    return QString::number(h);
}

// One value of a key's full text: "|" and "\" are escaped, so the parts of
// two different keys never run into each other.
QString part(const QString &text)
{
    if (!text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    // The backslash is escaped along with the bar: "a|b" becomes "a\|b" and "a\b" becomes "a\\b".
    // Were it left alone, a part ending in a backslash would look like an escape of the separator
    // that follows it.
    for (const QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString join(std::initializer_list<QString> parts)
{
    QString out;
    // A flag is used rather than a test for empty output, because an empty first part must still
    // be followed by its separator: the parts "" and "x" give "|x", not "x".
    bool first = true;
    for (const QString &p : parts) {
        if (!first)
            out += QLatin1Char('|');
        out += p;
        first = false;
    }
    return out;
}

// The code points XML 1.0 accepts. Surrogates (D800 to DFFF), FFFE, FFFF and the control
// characters other than tab, line feed and carriage return fall outside.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

// --- XML texts --------------------------------------------------------

namespace BatchXml {

QString attributeText(const QString &text)
{
    bool clean = true;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // This quick test is wider than it needs to be: tabs, line ends and valid characters from
        // U+E000 up also leave the short path, but the loop below copies them unchanged.
        if (u < 0x20 || u >= 0xD800) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A proper surrogate pair is tested first and copied whole, with the index moved past its
        // second half. Each half alone would fail the next test and become U+FFFD, which is what
        // happens to an unpaired one, including a high surrogate at the very end.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

QString contentText(const QString &text)
{
    QString out = attributeText(text);
    if (out.contains(QLatin1Char('\r'))) {
        // The pair has to be replaced before the single character: "a\r\nb\rc" becomes "a\nb\nc",
        // while the reverse order would turn "\r\n" into two line feeds. An XML reader normalises
        // line ends this way, so the text compares equal after it is read back.
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return out;
}

template <class W> void attribute(W *w, const QString &name, const QString &value)
{
    w->writeAttribute(name, attributeText(value));
}

template <class W> void attribute(W *w, const QString &name, qint64 value)
{
    w->writeAttribute(name, QString::number(value));
}

template <class W> void textElement(W *w, const QString &name, const QString &text)
{
    w->writeTextElement(name, contentText(text));
}

template <class W> void characters(W *w, const QString &text)
{
    w->writeCharacters(contentText(text));
}

template <class W> void cdata(W *w, const QString &text)
{
    // The writer splits a "]]>" across two sections.
    w->writeCDATA(contentText(text));
}

} // namespace BatchXml

using namespace BatchXml;

// --- key texts --------------------------------------------------------

QString BatchK::hashText() const
{
    // Record 1001, visit 2, plate 5 gives "1001|2|5".
    return join({ num(id), num(visit), num(plate) });
}

QString BatchK::keyText() const
{
    // Numbers contain neither a bar nor a backslash, so no escaping is needed and both texts can
    // be the same.
    return hashText();
}

QString BatchVK::hashText() const
{
    // The cast picks the base key's qHash(). Without it the call would choose the overload for
    // this type, which calls hashText() again and never ends. The same holds for the casts in the
    // derived keys below.
    return join({ hashNum(qHash(static_cast<const BatchK &>(*this))), field });
}

QString BatchVK::keyText() const
{
    return join({ BatchK::keyText(), part(field) });
}

QString BatchEK::hashText() const
{
    // The parts are joined unescaped here, so different values can produce the same hash text.
    // That costs only a collision, since keyText() escapes them and still keeps the keys apart.
    return join({ hashNum(qHash(static_cast<const BatchVK &>(*this))), procKind, procName });
}

QString BatchEK::keyText() const
{
    return join({ BatchVK::keyText(), part(procKind), part(procName) });
}

QString BatchEVK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), itemField, num(problem) });
}

QString BatchEVK::keyText() const
{
    return join({ BatchEK::keyText(), part(itemField), num(problem) });
}

QString BatchEKK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), hashNum(qHash(page)), num(problem) });
}

QString BatchEKK::keyText() const
{
    // The page adds its own "id|visit|plate" unescaped. That stays unambiguous because it
    // contributes exactly three numeric parts.
    return join({ BatchEK::keyText(), page.keyText(), num(problem) });
}

QString BatchMXK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), hashNum(qHash(page)) });
}

QString BatchMXK::keyText() const
{
    return join({ BatchEK::keyText(), page.keyText() });
}

QString BatchMQK::hashText() const
{
    // Problem, usage, type and status are not part of this key, nor of its full text. Two page
    // queries with the same procedure, page, query and note are therefore the same item even when
    // those numbers differ.
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), hashNum(qHash(page)), query, note });
}

QString BatchMQK::keyText() const
{
    return join({ BatchEK::keyText(), page.keyText(), part(query), part(note) });
}

QString BatchQK::hashText() const
{
    // Status takes part, so the same query logged with another status counts as a different item.
    // The problem label is left out of both texts and does not affect equality.
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), num(problem), num(usage), num(qcType),
        num(status), itemField, query, note });
}

QString BatchQK::keyText() const
{
    return join({ BatchEK::keyText(), num(problem), num(usage), num(qcType), num(status), part(itemField), part(query),
        part(note) });
}

QString BatchEQK::hashText() const
{
    // Builds on the whole query key, not just the procedure, so an edit differs from another as
    // soon as either the query values or the reply differ.
    return join({ hashNum(qHash(static_cast<const BatchQK &>(*this))), reply });
}

QString BatchEQK::keyText() const
{
    return join({ BatchQK::keyText(), part(reply) });
}

QString BatchSK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), itemField, text });
}

QString BatchSK::keyText() const
{
    return join({ BatchEK::keyText(), part(itemField), part(text) });
}

QString BatchDK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), itemField, oldValue, newValue });
}

QString BatchDK::keyText() const
{
    return join({ BatchEK::keyText(), part(itemField), part(oldValue), part(newValue) });
}

QString BatchMK::hashText() const
{
    return join({ hashNum(qHash(static_cast<const BatchEK &>(*this))), severity, msgType, text });
}

QString BatchMK::keyText() const
{
    return join({ BatchEK::keyText(), part(severity), part(msgType), part(text) });
}

// One overload per key type is needed. A derived key without its own would silently bind to its
// base's overload, and its additional values would drop out of the hash.
uint qHash(const BatchK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchVK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchEK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchDK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchSK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchQK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchEQK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchMQK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchMXK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchMK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchEVK &k)
{
    return batchStringHash(k.hashText());
}
uint qHash(const BatchEKK &k)
{
    return batchStringHash(k.hashText());
}

namespace {

// K should be the key type itself: the hash and the full text are both taken through it, so they
// cover the same values.
template <class K> BatchHashKey hashKey(const K &k)
{
    return BatchHashKey { qHash(k), k.keyText() };
}

// Copies just the procedure part of the entry, then adds the field and problem. The key holds no
// entry kind, so a D and an S entry of one procedure on one field get equal slots; tables have to
// be kept apart by kind.
BatchEVK fieldSlot(const BatchEK &ek, const QString &itemField, int problem)
{
    BatchEVK s;
    s.setEK(ek);
    s.itemField = itemField;
    s.problem = problem;
    return s;
}

// The page counterpart of fieldSlot(): here the slot is the other page the procedure acts on,
// while the record it ran in stays in the base key.
BatchEKK pageSlot(const BatchEK &ek, const BatchK &page, int problem)
{
    BatchEKK s;
    s.setEK(ek);
    s.page = page;
    s.problem = problem;
    return s;
}

template <class W> void writeKey(W *w, const BatchK &k)
{
    attribute(w, QStringLiteral("i"), k.id);
    attribute(w, QStringLiteral("v"), k.visit);
    attribute(w, QStringLiteral("p"), k.plate);
}

template <class W> void writeNonEmpty(W *w, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        textElement(w, name, text);
}

// The attributes Q, EQ and MQ share.
template <class W>
void writeQueryAttributes(W *w, int runNumber, int problem, int usage, int qcType, int status, int committed,
    const QString &problemLabel, bool runLog)
{
    attribute(w, QStringLiteral("fr"), runNumber);
    attribute(w, QStringLiteral("pr"), problem);
    attribute(w, QStringLiteral("u"), usage);
    attribute(w, QStringLiteral("f"), qcType);
    // An unset status (-1) is written as st="-1" in a run log and left out otherwise. A status of
    // 0 or more is written in both cases.
    if (runLog || status >= 0)
        attribute(w, QStringLiteral("st"), status);
    attribute(w, QStringLiteral("c"), committed);
    if (!problemLabel.isEmpty())
        attribute(w, QStringLiteral("prlbl"), problemLabel);
}

// Attributes written after writeEmptyElement() belong to that empty element. Callers must
// therefore finish the attributes of the enclosing element before they call this.
template <class W> void writeFieldRef(W *w, const QString &field)
{
    w->writeEmptyElement(QStringLiteral("V"));
    attribute(w, QStringLiteral("n"), field);
}

template <class T> void deleteAll(QList<T *> &list)
{
    // The pointer leaves the list before its object is destroyed, so the list never holds a
    // dangling entry. A null pointer would do no harm here.
    while (!list.isEmpty())
        delete list.takeFirst();
}

// The list takes ownership of e, and a null is ignored. The same pointer must not be added twice
// or to two containers, as each list deletes what it holds.
template <class T> void append(QList<T *> &list, T *e)
{
    if (e)
        list.append(e);
}

} // namespace

// --- entries ----------------------------------------------------------

uint BatchD::getDK() const
{
    return qHash(static_cast<const BatchDK &>(*this));
}
uint BatchD::getEVK() const
{
    // The problem is fixed at 0 because a stored value has none, so all values one procedure
    // stores in one field share a slot.
    return qHash(fieldSlot(*this, itemField, 0));
}
BatchHashKey BatchD::slotKey() const
{
    return hashKey(fieldSlot(*this, itemField, 0));
}
BatchHashKey BatchD::itemKey() const
{
    // Only the key part is compared: the run number and the committed state do not make two
    // entries different.
    return hashKey(static_cast<const BatchDK &>(*this));
}
template <class W> void BatchD::save(W *w) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("D"));
    attribute(w, QStringLiteral("fr"), runNumber);
    attribute(w, QStringLiteral("c"), committed);
    writeFieldRef(w, itemField);
    textElement(w, QStringLiteral("O"), oldValue);
    textElement(w, QStringLiteral("N"), newValue);
    w->writeEndElement();
}

uint BatchS::getSK() const
{
    return qHash(static_cast<const BatchSK &>(*this));
}
uint BatchS::getEVK() const
{
    return qHash(fieldSlot(*this, itemField, 0));
}
BatchHashKey BatchS::slotKey() const
{
    return hashKey(fieldSlot(*this, itemField, 0));
}
BatchHashKey BatchS::itemKey() const
{
    return hashKey(static_cast<const BatchSK &>(*this));
}
template <class W> void BatchS::save(W *w) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("S"));
    attribute(w, QStringLiteral("fr"), runNumber);
    attribute(w, QStringLiteral("c"), committed);
    writeFieldRef(w, itemField);
    textElement(w, QStringLiteral("T"), text);
    w->writeEndElement();
}

uint BatchQ::getQK() const
{
    return qHash(static_cast<const BatchQK &>(*this));
}
uint BatchQ::getEVK() const
{
    return qHash(fieldSlot(*this, itemField, multipleQc ? problem : 0));
}
BatchHashKey BatchQ::slotKey() const
{
    // Without multipleQc, queries with problems 3 and 5 share the slot of problem 0, so the later
    // one becomes the latest item of both. With it, each problem has its own slot and history.
    return hashKey(fieldSlot(*this, itemField, multipleQc ? problem : 0));
}
BatchHashKey BatchQ::itemKey() const
{
    return hashKey(static_cast<const BatchQK &>(*this));
}
template <class W> void BatchQ::save(W *w, bool runLog) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("Q"));
    writeQueryAttributes(w, runNumber, problem, usage, qcType, status, committed, problemLabel, runLog);
    writeFieldRef(w, itemField);
    writeNonEmpty(w, QStringLiteral("QR"), query);
    writeNonEmpty(w, QStringLiteral("NT"), note);
    w->writeEndElement();
}

uint BatchEQ::getEQK() const
{
    return qHash(static_cast<const BatchEQK &>(*this));
}
uint BatchEQ::getEVK() const
{
    return qHash(fieldSlot(*this, itemField, multipleQc ? problem : 0));
}
BatchHashKey BatchEQ::slotKey() const
{
    return hashKey(fieldSlot(*this, itemField, multipleQc ? problem : 0));
}
BatchHashKey BatchEQ::itemKey() const
{
    return hashKey(static_cast<const BatchEQK &>(*this));
}
template <class W> void BatchEQ::save(W *w, bool runLog) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("EQ"));
    writeQueryAttributes(w, runNumber, problem, usage, qcType, status, committed, problemLabel, runLog);
    writeFieldRef(w, itemField);
    writeNonEmpty(w, QStringLiteral("QR"), query);
    writeNonEmpty(w, QStringLiteral("NT"), note);
    writeNonEmpty(w, QStringLiteral("QRPLY"), reply);
    w->writeEndElement();
}

uint BatchMQ::getMQK() const
{
    return qHash(static_cast<const BatchMQK &>(*this));
}
uint BatchMQ::getEKK() const
{
    return qHash(pageSlot(*this, page, multipleQc ? problem : 0));
}
BatchHashKey BatchMQ::slotKey() const
{
    // Problem is absent from the item key, so with multipleQc it is the slot alone that separates
    // two page queries with equal texts but different problems.
    return hashKey(pageSlot(*this, page, multipleQc ? problem : 0));
}
BatchHashKey BatchMQ::itemKey() const
{
    return hashKey(static_cast<const BatchMQK &>(*this));
}
template <class W> void BatchMQ::save(W *w, bool runLog) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("MQ"));
    writeQueryAttributes(w, runNumber, problem, usage, qcType, status, committed, problemLabel, runLog);
    // K is opened as a full element, unlike in MX, because the query and note are nested inside
    // it. That is why two end calls follow.
    w->writeStartElement(QStringLiteral("K"));
    writeKey(w, page);
    if (runLog) {
        textElement(w, QStringLiteral("QR"), query);
        textElement(w, QStringLiteral("NT"), note);
    } else {
        writeNonEmpty(w, QStringLiteral("QR"), query);
        writeNonEmpty(w, QStringLiteral("NT"), note);
    }
    w->writeEndElement();
    w->writeEndElement();
}

uint BatchMX::getMXK() const
{
    return qHash(static_cast<const BatchMXK &>(*this));
}
uint BatchMX::getEKK() const
{
    return qHash(pageSlot(*this, page, 0));
}
BatchHashKey BatchMX::slotKey() const
{
    // Uses problem 0, so the slot equals that of a page query on the same page without multipleQc.
    return hashKey(pageSlot(*this, page, 0));
}
BatchHashKey BatchMX::itemKey() const
{
    return hashKey(static_cast<const BatchMXK &>(*this));
}
template <class W> void BatchMX::save(W *w) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("MX"));
    attribute(w, QStringLiteral("fr"), runNumber);
    attribute(w, QStringLiteral("c"), committed);
    w->writeEmptyElement(QStringLiteral("K"));
    writeKey(w, page);
    w->writeEndElement();
}

uint BatchM::getMK() const
{
    return qHash(static_cast<const BatchMK &>(*this));
}
BatchHashKey BatchM::itemKey() const
{
    return hashKey(static_cast<const BatchMK &>(*this));
}
template <class W> void BatchM::save(W *w, bool runLog) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("M"));
    attribute(w, QStringLiteral("fr"), runNumber);
    if (runLog && !severity.isEmpty())
        attribute(w, QStringLiteral("sv"), severity);
    attribute(w, QStringLiteral("t"), msgType);
    // A message with a severity is written as CDATA, one without as ordinary character data. The
    // severity attribute comes before the type in a run log and after it otherwise, and is absent
    // when empty; it must be written before the text, which closes the start tag.
    if (!severity.isEmpty()) {
        if (!runLog)
            attribute(w, QStringLiteral("sv"), severity);
        cdata(w, text);
    } else {
        characters(w, text);
    }
    w->writeEndElement();
}

// --- containers -------------------------------------------------------

void BatchE::clear()
{
    // Empties the lists only; the key values of the procedure remain.
    deleteAll(data);
    deleteAll(messages);
    deleteAll(reasons);
    deleteAll(queries);
    deleteAll(queryEdits);
    deleteAll(pageQueries);
    deleteAll(pageQueryDeletes);
}

bool BatchE::hasLog() const
{
    return !data.isEmpty() || !messages.isEmpty() || !reasons.isEmpty() || !queries.isEmpty() || !queryEdits.isEmpty()
        || !pageQueries.isEmpty() || !pageQueryDeletes.isEmpty();
}

void BatchE::addBatchD(BatchD *e)
{
    append(data, e);
}
void BatchE::addBatchM(BatchM *e)
{
    append(messages, e);
}
void BatchE::addBatchS(BatchS *e)
{
    append(reasons, e);
}
void BatchE::addBatchQ(BatchQ *e)
{
    append(queries, e);
}
void BatchE::addBatchEQ(BatchEQ *e)
{
    append(queryEdits, e);
}
void BatchE::addBatchMQ(BatchMQ *e)
{
    append(pageQueries, e);
}
void BatchE::addBatchMX(BatchMX *e)
{
    append(pageQueryDeletes, e);
}

// Deleting a check runs its destructor, which deletes the check's own entries in turn.
void BatchV::clear()
{
    deleteAll(checks);
    deleteAll(messages);
}

bool BatchV::hasLog() const
{
    if (!messages.isEmpty())
        return true;
    // A check that ran but logged nothing does not count, so a field can hold checks and still
    // have no log.
    for (const BatchE *e : checks) {
        if (e && e->hasLog())
            return true;
    }
    return false;
}

void BatchV::addBatchE(BatchE *e)
{
    append(checks, e);
}
void BatchV::addBatchM(BatchM *m)
{
    append(messages, m);
}

void BatchR::clear()
{
    deleteAll(fields);
    deleteAll(messages);
}

bool BatchR::hasLog() const
{
    if (!messages.isEmpty())
        return true;
    // Asks down through fields and checks, stopping at the first one with something logged.
    for (const BatchV *v : fields) {
        if (v && v->hasLog())
            return true;
    }
    return false;
}

void BatchR::addBatchV(BatchV *v)
{
    append(fields, v);
}
void BatchR::addBatchM(BatchM *m)
{
    append(messages, m);
}

void BatchHL::clear()
{
    deleteAll(runs);
}

void BatchHL::addHN(BatchHN *hn)
{
    append(runs, hn);
}

// HL is written even when there are no runs, and null runs are skipped. Date and time parts appear
// even when empty, whereas the time zone is left out.
template <class W> void BatchHL::save(W *w) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("HL"));
    for (const BatchHN *hn : runs) {
        if (!hn)
            continue;
        w->writeStartElement(QStringLiteral("HN"));
        attribute(w, QStringLiteral("fd"), hn->fd);
        // Zero, the default, means the attribute is not written.
        if (hn->cur > 0)
            attribute(w, QStringLiteral("cur"), hn->cur);
        w->writeStartElement(QStringLiteral("DT"));
        textElement(w, QStringLiteral("YY"), hn->yy);
        textElement(w, QStringLiteral("MM"), hn->mm);
        textElement(w, QStringLiteral("DD"), hn->dd);
        w->writeEndElement();
        w->writeStartElement(QStringLiteral("TM"));
        textElement(w, QStringLiteral("HR"), hn->hr);
        textElement(w, QStringLiteral("MI"), hn->mi);
        textElement(w, QStringLiteral("SC"), hn->sc);
        if (!hn->tz.isEmpty())
            textElement(w, QStringLiteral("TZ"), hn->tz);
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeEndElement();
}

template <class W> void BatchCounts::saveCounts(W *w) const
{
    auto counts = [w](const char *name, std::initializer_list<std::pair<const char *, int>> values) {
        // Each count group is an empty element, so the attributes that follow attach to it until
        // the next element begins.
        w->writeEmptyElement(QLatin1String(name));
        for (const auto &v : values)
            attribute(w, QLatin1String(v.first), v.second);
    };
    counts("NSM", { { "ok", nsmOk } });
    counts("NR", { { "ok", nrOk } });
    counts("ND", { { "apply", ndApply }, { "ok", ndOk }, { "notok", ndNotOk }, { "trunc", ndTrunc } });
    counts("NQ", { { "apply", nqApply }, { "ok", nqOk }, { "notok", nqNotOk } });
    counts("NEQ", { { "apply", neqApply }, { "ok", neqOk }, { "notok", neqNotOk } });
    counts("NMQ", { { "apply", nmqApply }, { "ok", nmqOk }, { "notok", nmqNotOk } });
    counts("NMX", { { "apply", nmxApply }, { "ok", nmxOk }, { "notok", nmxNotOk } });
    counts("NM", { { "apply", nmApply }, { "ok", nmOk } });
}

template <class W> void BatchSum::save(W *w) const
{
    if (!w)
        return;
    w->writeStartElement(QStringLiteral("SUMMARY"));
    // Digits need no cleaning for XML, so this goes to the writer directly.
    w->writeTextElement(QStringLiteral("NSEC"), QString::number(nsec));
    saveCounts(w);
    w->writeEmptyElement(QStringLiteral("NODRF"));
    // One counter supplies both attributes: a value of 4 gives apply="4" and ok="4".
    attribute(w, QStringLiteral("apply"), nodrf);
    attribute(w, QStringLiteral("ok"), nodrf);
    w->writeEndElement();
}

// --- tables -----------------------------------------------------------

bool BatchHash::add(const BatchHashKey &slot, const BatchHashKey &item)
{
    auto it = table.find(slot);
    if (it == table.end()) {
        table.insert(slot, QList<BatchHashKey> { item });
        return true;
    }
    // Only the latest item is compared, not the whole list. Adding A, A keeps one entry, but A, B,
    // A keeps three, since returning to an earlier item is a change worth keeping.
    if (!it->isEmpty() && it->constLast() == item)
        return false;
    it->append(item);
    return true;
}

bool BatchHash::check(const BatchHashKey &slot, const BatchHashKey &item) const
{
    const auto it = table.constFind(slot);
    if (it == table.constEnd() || it->isEmpty())
        return true;
    // The same rule as add(), without changing the table: after A, B the item B is a repeat, while
    // A counts as new again.
    return it->constLast() != item;
}

void BatchHash::mark(const BatchHashKey &slot, const BatchHashKey &item)
{
    auto it = table.find(slot);
    if (it == table.end()) {
        table.insert(slot, QList<BatchHashKey> { item });
        return;
    }
    // Looks through the whole list, unlike add(). Marking A after A, B changes nothing, so B
    // remains the latest item and check() still reports A as new. An item not yet present goes to
    // the end and becomes the latest.
    if (!it->contains(item))
        it->append(item);
}

bool BatchHash::exists(const BatchHashKey &slot, const BatchHashKey &item) const
{
    const auto it = table.constFind(slot);
    // True for an item at any position in the slot, so an item can exist here while check() still
    // calls it new.
    return it != table.constEnd() && it->contains(item);
}

void BatchHash::setOutcome(const BatchHashKey &slot, const BatchHashKey &item, int committed)
{
    // Creates the slot's outcome map on first use and overwrites an earlier outcome of the same
    // item. The item table is untouched, so this does not make exists() true.
    outcomes[slot].insert(item, committed);
}

int BatchHash::outcome(const BatchHashKey &slot, const BatchHashKey &item) const
{
    const auto it = outcomes.constFind(slot);
    // Gives -1 both for an unknown slot and for an unknown item in a known slot, which keeps "not
    // recorded" distinct from a recorded 0.
    return it == outcomes.constEnd() ? -1 : it->value(item, -1);
}

// Both writers: Qt's for the kept history and the files it writes, the
// log's own for a run's log.
#define OST_BATCH_SAVES(W)                                                                                             \
    template void BatchXml::attribute(W *, const QString &, const QString &);                                          \
    template void BatchXml::attribute(W *, const QString &, qint64);                                                   \
    template void BatchXml::textElement(W *, const QString &, const QString &);                                        \
    template void BatchXml::characters(W *, const QString &);                                                          \
    template void BatchXml::cdata(W *, const QString &);                                                               \
    template void BatchD::save(W *) const;                                                                             \
    template void BatchS::save(W *) const;                                                                             \
    template void BatchQ::save(W *, bool) const;                                                                       \
    template void BatchEQ::save(W *, bool) const;                                                                      \
    template void BatchMQ::save(W *, bool) const;                                                                      \
    template void BatchMX::save(W *) const;                                                                            \
    template void BatchM::save(W *, bool) const;                                                                       \
    template void BatchHL::save(W *) const;                                                                            \
    template void BatchCounts::saveCounts(W *) const;                                                                  \
    template void BatchSum::save(W *) const;
// The template bodies are in this source file, so other sources can link only against the writer
// types instantiated here. Another writer type needs its own line, and a new save template needs
// an entry in the macro.
OST_BATCH_SAVES(QXmlStreamWriter)
OST_BATCH_SAVES(BatchXmlWriter)
#undef OST_BATCH_SAVES
