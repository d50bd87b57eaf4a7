/*
 * Holds one data record as a row of text fields, together with its queries, reasons, lost marker
 * and secondary images. The constructors that take a line split it at the bars and end in
 * finishRead(); getRecordString() and appendWireLine() write the row back. Fields 0 to 6 are the
 * keys, and the created and modified stamps are located from the end of the row. While a working
 * copy is linked through setNewRecPtr(), several lookups see its items before the record's own.
 * After a save, recordSaved() and the merge methods take over what the older record still owns.
 */
#include "model/Record.h"

#include "model/WireText.h"
#include "util/TextFunctions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A key field of up to 9 plain digits, the usual one, read without the
// general conversion; false for any other text, which the caller reads as
// QString does.
inline bool shortDigits(const QString &text, unsigned &value)
{
    unsigned long long v = 0;
    if (!readPlainDigits(text, 9, v))
        return false;
    // Nine digits reach at most 999999999, which fits 32 bits.
    value = unsigned(v);
    return true;
}

} // namespace

quint64 Record::unsignedKey(const QString &text)
{
    unsigned v = 0;
    return shortDigits(text, v) ? v : text.toULongLong();
}

quint64 Record::unsignedField(unsigned int index) const
{
    unsigned v = 0;
    return fields.plainDigits(qsizetype(index), v) ? v : fields.value(qsizetype(index)).toULongLong();
}

// The holder is made on first use and shared with setImageType(), so a record with neither text
// carries only a null pointer.
void Record::setLostText(const QString &text)
{
    if (!extra)
        extra = std::make_unique<Extra>();
    extra->lostText = text;
}

void Record::setImageType(const QString &type)
{
    if (!extra)
        extra = std::make_unique<Extra>();
    extra->imageType = type;
}

Record::Record() = default;

// Makes n blank fields; zero or a negative n leaves the record without fields, and setField()
// never adds one.
Record::Record(int n)
{
    if (n > 0)
        fields = QStringList(n);
}

Record::Record(const QString &line)
    : fields(readTextFields(line))
{
    finishRead();
}

// Each field has to be ended by a bar: "1|2||x" gives "1", "2" and an empty field, and the x is
// dropped.
RecordFields Record::readTextFields(const QString &line)
{
    const QStringView v(line);
    const qsizetype n = v.size();
    qsizetype from = 0;
    QStringList read;
    for (;;) {
        const qsizetype bar = v.indexOf(QLatin1Char('|'), from);
        // Besides "no bar left" this catches a bar at position 0, so a line that starts with one
        // has no fields. Later empty fields are kept, because their bar stands above 0.
        if (bar <= 0)
            break;
        read.append(WireText::unescape(v.mid(from, bar - from)));
        from = bar + 1;
        if (from >= n)
            break;
    }
    return RecordFields::packed(read.constData(), read.size());
}

Record::Record(QByteArrayView utf8)
    : fields(readFields(utf8))
{
    finishRead();
}

// The width is taken along with the fields because stampPlace() counts the stamps back from it.
Record::Record(ReplyFields &&read)
    : fields(std::move(read.fields))
    , plateWidth(read.width)
{
    finishRead();
}

Record::Record(const LocalLine &line)
    : fields(line.fromBytes ? readFields(line.bytes) : readTextFields(line.text))
{
    finishRead();
}

LocalLine LocalLine::ofFile(const QString &text)
{
    LocalLine line;
    line.text = text;
    return line;
}

LocalLine LocalLine::ofPage(const Record &record)
{
    // getRecordString() sets bars only between fields, and the reader drops a field without its
    // closing bar, so the last one is added here.
    return ofFile(record.getRecordString() + QLatin1Char('|'));
}

// In the byte case the line only views utf8, so the caller's buffer must live until the record has
// been built. Text with a byte of 0x80 or above is decoded into an own string instead.
LocalLine LocalLine::ofCheck(QByteArrayView utf8)
{
    LocalLine line;
    line.fromBytes = Record::readsAlikeFromBytes(utf8);
    if (line.fromBytes)
        line.bytes = utf8;
    else
        line.text = QString::fromUtf8(utf8);
    return line;
}

// Follows the same splitting rules as readTextFields(), but works on the bytes, so plain lines
// need no decoding first.
RecordFields Record::readFields(QByteArrayView utf8)
{
    const char *p = utf8.data();
    const qsizetype n = utf8.size();
    if (n == 0 || p[0] == '|')
        return {};
    // Every "|" ends one field. One pass counts them and tells whether the
    // line is all plain ASCII without a "\\" (the usual case), which the
    // block takes as it stands, less its bars.
    qsizetype count = 0;
    qsizetype last = -1;
    unsigned char high = 0;
    unsigned char slash = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[k]);
        if (c == '|') {
            ++count;
            last = k;
        }
        high |= c;
        slash |= c == '\\';
    }
    // Passing last + 1 cuts off whatever follows the final bar.
    if (!(high & 0x80) && !slash)
        return RecordFields::packedPlainLine(p, last + 1, count);

    QStringList texts(count);
    QString *out = texts.data();
    qsizetype from = 0;
    for (qsizetype i = 0; i < count; ++i) {
        unsigned char seen = 0;
        qsizetype bar = from;
        // This scan has no end check of its own: the outer loop runs once per counted bar, so a
        // bar is sure to be found.
        for (;; ++bar) {
            const unsigned char c = static_cast<unsigned char>(p[bar]);
            if (c == '|')
                break;
            seen |= (c & 0x80) | (c == '\\' ? 1 : 0);
        }
        const qsizetype len = bar - from;
        // Only a field with a backslash or a non-ASCII byte pays for unescaping; the others are
        // plain ASCII, for which Latin-1 gives the same text.
        if (seen)
            out[i] = WireText::unescapeUtf8(p + from, len);
        else if (len == 0)
            out[i] = QString(QLatin1String(""));
        else
            out[i] = QString::fromLatin1(p + from, len);
        from = bar + 1;
    }
    return RecordFields::packed(texts.constData(), texts.size());
}

// The last field of such a line is the image type. It is moved out of the row, which is then
// packed again so that positions counted from the end fit the record itself. The caller owns the
// result.
Record *Record::fromImageLine(const QString &line)
{
    auto *r = new Record(line);
    if (!r->fields.isEmpty()) {
        QStringList read = r->fields.toList();
        r->setImageType(read.takeLast());
        r->fields = RecordFields::packed(read.constData(), read.size());
    }
    return r;
}

bool Record::isPageRaster() const
{
    const QString type = imageType();
    return type == QLatin1String("ras") || type == QLatin1String("png");
}

QStringList Record::pageRasterNames(const QHash<QString, Record *> &secondaries)
{
    QStringList names;
    for (auto it = secondaries.cbegin(); it != secondaries.cend(); ++it)
        if (it.value() && it.value()->isPageRaster())
            names.append(it.key());
    // QHash has no fixed order; sorting makes the result repeatable.
    names.sort();
    return names;
}

bool Record::readsAlikeFromBytes(QByteArrayView utf8Line)
{
    for (const char c : utf8Line)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void Record::finishRead()
{
    // A lost-record line keeps its seven keys; its eighth field is the text.
    if (fields.size() == 8 && fields.fieldEquals(0, QLatin1String("0")) && fields.fieldEquals(1, QLatin1String("0"))) {
        QStringList read = fields.toList();
        setLostText(read.takeLast());
        fields = RecordFields::packed(read.constData(), read.size());
    }
}

// Frees the marker, queries, reasons and secondary records. The linked working copy is not owned
// and is left alone.
Record::~Record()
{
    delete lost;
    qcMap.clear();
    qDeleteAll(reasons);
    reasons.clear();
    qDeleteAll(secondary);
    secondary.clear();
}

QString Record::getField(unsigned int index) const
{
    return index < unsigned(fields.size()) ? fields.at(index) : QString();
}

// An index past the end is ignored; the row never grows. The number versions below all pass
// through here.
void Record::setField(unsigned int index, const QString &value)
{
    if (index < unsigned(fields.size()))
        fields[index] = value;
}

void Record::setField(unsigned int index, int value)
{
    setField(index, QString::number(value));
}

void Record::setField(unsigned int index, unsigned int value)
{
    setField(index, QString::number(value));
}

void Record::setField(unsigned int index, long long value)
{
    setField(index, QString::number(value));
}

void Record::setField(unsigned int index, unsigned long long value)
{
    setField(index, QString::number(value));
}

int Record::statusIn(const RecordFields &fields)
{
    // A record without fields reads as status 0, the value isLost() tests for. Text that is no
    // number gives 0 as well.
    if (fields.isEmpty())
        return 0;
    unsigned v = 0;
    return fields.plainDigits(0, v) ? int(v) : fields.at(0).toInt();
}

int Record::getStatus() const
{
    return statusIn(fields);
}

int Record::getLevel() const
{
    return fields.size() > 1 ? fields.at(1).toInt() : 0;
}

QString Record::getImageName() const
{
    return fields.size() > 2 ? fields.at(2) : QString();
}

unsigned int Record::plateIn(const RecordFields &fields)
{
    if (fields.size() <= 4)
        return 0;
    unsigned v = 0;
    return fields.plainDigits(4, v) ? v : fields.at(4).toUInt();
}

unsigned int Record::getPlateNumber() const
{
    return plateIn(fields);
}

unsigned int Record::visitIn(const RecordFields &fields)
{
    if (fields.size() <= 5)
        return 0;
    unsigned v = 0;
    return fields.plainDigits(5, v) ? v : fields.at(5).toUInt();
}

unsigned int Record::getVisitNumber() const
{
    return visitIn(fields);
}

long long Record::patientIdIn(const RecordFields &fields)
{
    if (fields.size() <= 6)
        return 0;
    unsigned v = 0;
    // Ids beyond 32 bits cannot come through v and take the 64-bit conversion.
    return fields.plainDigits(6, v) ? (long long)v : fields.at(6).toLongLong();
}

long long Record::getPatientID() const
{
    return patientIdIn(fields);
}

// Counts back from the plate's width when it is known, otherwise from the end of the row. With 12
// fields and fromEnd 2, a width of 10 gives index 8, and no width gives 10. Returns -1 if the
// place falls among the keys or outside the row.
int Record::stampPlace(int fromEnd) const
{
    // The keys are no stamps, however short the line.
    const qsizetype at = (plateWidth > 0 ? qsizetype(plateWidth) : fields.size()) - fromEnd;
    return at >= 7 && at < fields.size() ? int(at) : -1;
}

QString Record::getCreated() const
{
    const int at = createdIndex();
    return at < 0 ? QString() : fields.at(at);
}

QString Record::getModified() const
{
    const int at = modifiedIndex();
    return at < 0 ? QString() : fields.at(at);
}

QString Record::getRecordString() const
{
    // Starts with one character per field for the bars, so a plain record is built without growing
    // the string; escaping may lengthen it.
    qsizetype len = fields.size();
    bool plain = true;
    for (const QString &f : fields) {
        len += f.size();
        if (plain && WireText::needsEscape(f))
            plain = false;
    }
    QString out;
    out.reserve(len);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('|');
        out += plain ? fields.at(i) : WireText::escape(fields.at(i));
    }
    return out;
}

void Record::appendWireLine(QByteArray &out) const
{
    if (fields.isEmpty()) {
        out += "d||\r\n";
        return;
    }
    // The usual record is plain ASCII: its fields are copied as they stand.
    out += "d|";
    // The loop below carries on right after "d|", so this call must leave out as it was when it
    // returns false.
    if (fields.appendPlainFields(out)) {
        out += "\r\n";
        return;
    }
    // Unlike getRecordString(), a bar follows the last field too: fields "1" and "2" give
    // "d|1|2|".
    for (const QString &f : fields) {
        WireText::appendEscapedUtf8(out, f);
        out += '|';
    }
    out += "\r\n";
}

// With any set, status 0 is enough; without it, a record whose own marker has status 7 does not
// count as lost.
bool Record::isLost(bool any) const
{
    if (getStatus() != 0)
        return false;
    return any || !(lost && lost->status == 7);
}

QC_record *Record::addQC(QC_record *q)
{
    return qcMap.addQc(q);
}

// The result tells only whether a query was given, not whether the map held it.
bool Record::deleteQC(QC_record *q)
{
    if (!q)
        return false;
    qcMap.deleteQc(q);
    return true;
}

void Record::deleteQCs()
{
    qcMap.clear();
}

void Record::deleteQCs(unsigned int index)
{
    qcMap.deleteAllQc(int(index));
}

QList<QC_record *> Record::getQcList(unsigned int index) const
{
    return qcMap.getQcList(int(index), false);
}

QList<QC_record *> Record::getQcList() const
{
    return qcMap.getAllQc(false);
}

QC_record *Record::getQC(unsigned int index, bool) const
{
    const QList<QC_record *> l = getQcList(index);
    return l.isEmpty() ? nullptr : l.first();
}

QC_record *Record::getQC2(unsigned int index, int problem) const
{
    return qcMap.getQc(int(index), problem);
}

// Replaces out and includes deleted queries, which getQcList() leaves out.
int Record::getAllQCs(QList<QC_record *> &out) const
{
    out = qcMap.getAllQc(true);
    return int(out.size());
}

int Record::problemCount(bool) const
{
    return qcMap.problemCount();
}

// Takes ownership and keeps one reason per field: an older reason for the field is deleted, so
// pointers to it become invalid. The contains() test matters because adding a held reason again
// would otherwise delete it and then store the freed pointer.
void Record::addRSN(RSN_record *r)
{
    if (!r || reasons.contains(r))
        return;
    for (int i = 0; i < reasons.size(); ++i) {
        if (reasons.at(i)->field == r->field) {
            delete reasons.takeAt(i);
            break;
        }
    }
    reasons.append(r);
}

// Matches by field, not by pointer, so the working copy's reason can be given to remove the
// record's own. In that case r itself is not freed.
bool Record::deleteRSN(RSN_record *r)
{
    if (!r)
        return false;
    const int field = r->field;
    for (int i = 0; i < reasons.size(); ++i) {
        if (reasons.at(i)->field == field) {
            delete reasons.takeAt(i);
            return true;
        }
    }
    return false;
}

void Record::deleteRSNs()
{
    qDeleteAll(reasons);
    reasons.clear();
}

int Record::getAllRSNs(QList<RSN_record *> &out) const
{
    if (newRec)
        out = newRec->reasons;
    // A snapshot, so the record's own reasons are compared with the entries in front and not with
    // those appended during the loop.
    const QList<RSN_record *> front = out;
    for (RSN_record *r : reasons) {
        bool seen = false;
        for (const RSN_record *n : front) {
            if (n->field == r->field) {
                seen = true;
                break;
            }
        }
        if (!seen)
            out.append(r);
    }
    return int(out.size());
}

RSN_record *Record::getRSN(unsigned int index, bool own) const
{
    // The working copy's reason of a field stands before the record's own,
    // as in getAllRSNs, without making the list of them all.
    if (!own && newRec) {
        for (RSN_record *r : std::as_const(newRec->reasons)) {
            if (r->field == int(index))
                return r;
        }
    }
    for (RSN_record *r : reasons) {
        if (r->field == int(index))
            return r;
    }
    return nullptr;
}

// Takes ownership of the marker. Setting the same marker again must not free it, hence the
// comparison. The status becomes 0 even when marker is null.
void Record::setLOST(LOST_record *marker)
{
    if (marker != lost)
        delete lost;
    lost = marker;
    setField(0u, QStringLiteral("0"));
}

LOST_record *Record::getLOST(bool own) const
{
    if (!own && newRec && newRec->lost)
        return newRec->lost;
    return lost;
}

int Record::imageCount() const
{
    int n = isFaxImage(getImageName()) ? 1 : 0;
    for (auto it = secondary.cbegin(); it != secondary.cend(); ++it) {
        if (isFaxImage(it.key()))
            ++n;
    }
    return n;
}

void Record::setNewRecPtr(Record *copy)
{
    // Without this, the end of a former copy would clear the link to the current one. It also
    // keeps a repeated call with the same copy from connecting twice.
    if (newRec && newRec != this)
        disconnect(newRec, &QObject::destroyed, this, nullptr);
    newRec = copy;
    qcMap.setNewMapPtr(copy ? &copy->qcMap : nullptr);
    // A copy destroyed while still linked must not leave the held record
    // looking at freed queries.
    if (copy && copy != this) {
        connect(copy, &QObject::destroyed, this, [this] {
            newRec = nullptr;
            qcMap.setNewMapPtr(nullptr);
        });
    }
}

// Compares everything but the last two fields, the stamps: with 10 fields, indexes 0 to 7. No
// copy, or one of another width, counts as changed. It is not a pure test, because an unchanged
// copy is altered below.
bool Record::isChanged()
{
    if (!newRec || newRec->fields.size() != fields.size())
        return true;
    const qsizetype n = fields.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (fields.at(i) != newRec->fields.at(i))
            return true;
    }
    // An unchanged copy gets this record's modified stamp back.
    if (n >= 1)
        newRec->fields[n - 1] = fields.at(n - 1);
    return false;
}

// Leaves out the seven keys and the last three fields: with 12 fields only indexes 7 and 8 are
// compared. Changes no field, unlike isChanged().
bool Record::isUserDataChanged() const
{
    if (!newRec || newRec->fields.size() != fields.size())
        return true;
    const qsizetype n = fields.size();
    for (qsizetype i = 7; i + 3 < n; ++i) {
        if (fields.at(i) != newRec->fields.at(i))
            return true;
    }
    return false;
}

// Replaces a stamp by "*" unless it is filled and equal to the saved record's stamp. Each stamp is
// judged alone, so created can stay while modified becomes "*"; without a saved record both do.
void Record::wildcardTimestamp(Record *saved)
{
    const qsizetype n = fields.size();
    if (n < 2)
        return;
    const QString star = QStringLiteral("*");
    QString &created = fields[n - 2];
    QString &modified = fields[n - 1];
    if (!saved) {
        created = star;
        modified = star;
        return;
    }
    if (created.isEmpty() || created != saved->getCreated())
        created = star;
    if (modified.isEmpty() || modified != saved->getModified())
        modified = star;
}

// Clears the flags before merging, so queries and reasons taken over from old keep the flags they
// arrive with.
void Record::recordSaved(Record *old)
{
    for (QC_record *q : getQcList()) {
        q->changed = false;
        q->added = false;
    }
    for (RSN_record *r : reasons) {
        r->changed = false;
        r->added = false;
    }
    mergeQCs(old);
    mergeRSNs(old);
    isNew = false;
}

void Record::takeStoredStamps(const Record &stored)
{
    // Stamps are copied by position, so they are taken only if both rows have the same width; the
    // queries and reasons are handled either way.
    if (count() >= 2 && stored.count() == count()) {
        setField(unsigned(count() - 2), stored.getCreated());
        setField(unsigned(count() - 1), stored.getModified());
    }
    takeItemStamps(stored, false);
}

void Record::takeStoredItemStamps(const Record &stored)
{
    takeItemStamps(stored, true);
}

// Copies stamps to the queries and reasons that have a counterpart in stored, matched by field and
// problem code or by field alone. With keepChanged, items edited since keep their present stamps.
void Record::takeItemStamps(const Record &stored, bool keepChanged)
{
    // Walks the lists directly to reach only this record's own queries; getQcList() may also
    // return those of the linked working copy.
    QList<QC_record *> queries;
    for (const FieldQcList *l : std::as_const(qcMap.lists))
        queries += l->getAllQc(false);
    for (QC_record *q : std::as_const(queries)) {
        const QC_record *from = stored.getQC2(unsigned(q->field), q->problem);
        if (from && !(keepChanged && q->changed))
            q->takeStoredStamps(*from);
    }
    for (RSN_record *r : std::as_const(reasons)) {
        const RSN_record *from = stored.getRSN(unsigned(r->field), true);
        if (from && r->status != 7 && !(keepChanged && r->changed))
            r->takeStoredStamps(*from);
    }
}

// Moves over the queries this record lacks and empties the other map. Where both hold the same
// field and problem code, this record's query wins, and the other's goes with the final clear.
void Record::mergeQCs(Record *other)
{
    if (!other || other == this)
        return;
    const QList<QC_record *> incoming = other->qcMap.getAllQc(true);
    for (QC_record *q : incoming) {
        if (qcMap.getQc(q->field, q->problem))
            continue;
        if (q->isDeleted())
            continue;
        // Only a query that the other record owns may change owner.
        if (other->qcMap.getQc(q->field, q->problem) != q)
            continue;
        // Taken out of the other map first, so that clearing it does not delete a query that now
        // belongs here.
        qcMap.addQc(other->qcMap.takeQc(q));
    }
    // The other map may see this record's queries through its link; drop
    // the link so that clearing it cannot reach them.
    if (other->qcMap.newMapPtr() == &qcMap)
        other->qcMap.setNewMapPtr(nullptr);
    if (other->newRec == this)
        other->setNewRecPtr(nullptr);
    other->qcMap.clear();
}

// Leaves other without reasons: each is moved here, or deleted if this record already has one for
// the field.
void Record::mergeRSNs(Record *other)
{
    if (!other || other == this)
        return;
    const QList<RSN_record *> incoming = other->reasons;
    other->reasons.clear();
    for (RSN_record *r : incoming) {
        int held = -1;
        for (int i = 0; i < reasons.size(); ++i) {
            if (reasons.at(i)->field == r->field) {
                held = i;
                break;
            }
        }
        if (held < 0) {
            reasons.append(r);
            continue;
        }
        // The same object in both lists is already held here and must not be deleted.
        if (reasons.at(held) == r)
            continue;
        delete r;
        // A held reason of status 4 goes together with the incoming one, so the field ends up with
        // no reason at all.
        if (reasons.at(held)->status == 4)
            delete reasons.takeAt(held);
    }
}

// Pairs each field index with the text at the same place in its list. Negative indexes are
// skipped, and a missing text blanks the field. Names are written first and times last, so a later
// list wins if an index is repeated.
void Record::addSignature(const QList<int> &nameFields, const QStringList &names, const QList<int> &dateFields,
    const QStringList &dates, const QList<int> &timeFields, const QStringList &times)
{
    auto apply = [this](const QList<int> &idx, const QStringList &texts) {
        for (int i = 0; i < idx.size(); ++i) {
            if (idx.at(i) >= 0)
                setField(unsigned(idx.at(i)), i < texts.size() ? texts.at(i) : QString(QLatin1String("")));
        }
    };
    apply(nameFields, names);
    apply(dateFields, dates);
    apply(timeFields, times);
}

// Blanks the same three groups of fields, again skipping negative indexes.
void Record::remSignature(const QList<int> &nameFields, const QList<int> &dateFields, const QList<int> &timeFields)
{
    for (const QList<int> *l : { &nameFields, &dateFields, &timeFields }) {
        for (int i : *l) {
            if (i >= 0)
                setField(unsigned(i), QString(QLatin1String("")));
        }
    }
}

QString Record::recStatusToLabels(const QString &codes)
{
    static const char *const labels[][2] = { { "0", "lost(0)" }, { "1", "final(1)" }, { "2", "incomplete(2)" },
        { "3", "pending(3)" }, { "7", "deleted(7)" } };
    QString s = codes;
    s.replace(QLatin1String(","), QLatin1String(", "));
    // Codes are marked first so that a digit inside a translated label is
    // never taken for a code.
    for (int i = 0; i < 5; ++i) {
        if (s.contains(QLatin1String(labels[i][0])))
            s.replace(QLatin1String(labels[i][0]), QString(QChar(0xE000 + i)));
    }
    for (int i = 0; i < 5; ++i)
        s.replace(QChar(0xE000 + i), QCoreApplication::translate("QCoreApplication", labels[i][1]));
    return s;
}

QString recStatusToLabels(const QString &codes)
{
    return Record::recStatusToLabels(codes);
}
