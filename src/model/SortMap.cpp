/*
 * Turns small line-based text files into lookup tables held in memory: page order, plate labels,
 * patient visits and display colours. The entry points that take a file name hand their object to
 * loadMapFile, while the stream overloads do the parsing. In the sort and file maps a record
 * parses its own line and sets its valid flag, and readRecordLines passes on just the valid ones.
 * The containers own their records through plain pointers, so a pointer got from a lookup lasts no
 * longer than the container's contents. Lines that do not fit are passed over silently, but a
 * short line ends the reading of a patient index.
 */
#include "model/SortMap.h"

#include "model/MapFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QtDebug>

namespace {

// Accepts ASCII digits alone, unlike QChar::isDigit, which also takes digits of other scripts that
// leadingInt could not read.
bool startsWithDigit(const QString &t)
{
    return !t.isEmpty() && t.at(0) >= u'0' && t.at(0) <= u'9';
}

// The leading decimal number of a text, as the C library reads it.
int leadingInt(const QString &t)
{
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        neg = t.at(i) == u'-';
        ++i;
    }
    long long v = 0;
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        // Once v has eleven digits, further ones are passed over but not added, so the long long
        // cannot overflow. 99999999999 is still read in full and then clamped to 2147483647 below.
        if (v < 10000000000LL)
            v = v * 10 + (t.at(i).unicode() - u'0');
    }
    if (neg)
        v = -v;
    return int(qBound<long long>(-2147483647LL - 1, v, 2147483647LL));
}

// The records of a map file, one a line, the blank and "#" lines passed
// over; a line that reads as no record is dropped.
template <class R, class Add> void readRecordLines(QTextStream &stream, Add add)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The loop owns the record until it calls add; from then on the receiver has to keep or
        // free it.
        auto *r = new R(line);
        if (r->valid)
            add(r);
        else
            delete r;
    }
}

} // namespace

// Needs at least three parts with the first three not empty; later parts are ignored. A plate or
// visit that does not begin with a digit becomes -1, so "12|*|5" gives plate 12, visit -1, order
// 5. Parts are not trimmed singly: in "12| 5|3" the inner space makes the visit -1 as well.
SortRecord::SortRecord(const QString &line)
{
    if (line.count(QLatin1Char('|')) < 2)
        return;
    const QStringList f = line.split(QLatin1Char('|'));
    const QString &a = f.at(0), &b = f.at(1), &c = f.at(2);
    if (a.isEmpty() || b.isEmpty() || c.isEmpty())
        return;
    plate = startsWithDigit(a) ? leadingInt(a) : -1;
    visit = startsWithDigit(b) ? leadingInt(b) : -1;
    // The minus sign is let through because an order may be negative. Leaving here keeps valid
    // false, though plate and visit are already filled.
    if (!startsWithDigit(c) && c.at(0) != u'-')
        return;
    order = leadingInt(c);
    valid = true;
}

// Adds to the records already held, so a caller who wants to replace them clears first. The flag
// is set even if no line gave a record, which tells an empty map from one never loaded.
void SortMap::load(QTextStream &stream)
{
    readRecordLines<SortRecord>(stream, [this](SortRecord *r) { addRecord(r); });
    loaded = true;
}

bool SortMap::load(const QString &fileName)
{
    return loadMapFile(*this, fileName, true);
}

// Keeps the list sorted by order, then by plate, and puts a full tie after the earlier record.
// With (order 1, plate 5) and (order 3, plate 2) held, a new (order 3, plate 1) goes between them.
// getSortOrder depends on this, since it returns positions.
void SortMap::addRecord(SortRecord *r)
{
    if (!r || !r->valid)
        return;
    for (int i = 0; i < records.size(); ++i) {
        const SortRecord *e = records.at(i);
        if (e->order > r->order || (e->order == r->order && e->plate > r->plate)) {
            records.insert(i, r);
            return;
        }
    }
    records.append(r);
}

// Returns the position of the first matching record, not its order number: records with orders 10,
// 20 and 20 give 0, 1 and 2. A page that matches none gets the list size and so sorts behind the
// pages that match.
int SortMap::getSortOrder(int plate, int visit) const
{
    for (int i = 0; i < records.size(); ++i) {
        const SortRecord *e = records.at(i);
        if ((plate == e->plate && (visit == e->visit || e->visit == -1)) || (visit == e->visit && e->plate == -1))
            return i;
    }
    return int(records.size());
}

void SortMap::clear()
{
    qDeleteAll(records);
    records.clear();
}

void SortMap::dump() const
{
    qDebug("plate visit idx order");
    qDebug("----- ----- --- ----------");
    for (int i = 0; i < records.size(); ++i)
        qDebug("%-5d %-5d %-3d %d", records.at(i)->plate, records.at(i)->visit, i, records.at(i)->order);
}

// Needs four parts, of which the label alone may be empty. A plate that does not begin with a
// digit becomes 0, which the range check at the end then refuses.
FileRecord::FileRecord(const QString &line)
{
    if (line.count(QLatin1Char('|')) < 3)
        return;
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.at(0).isEmpty() || f.at(2).isEmpty() || f.at(3).isEmpty())
        return;
    plate = startsWithDigit(f.at(0)) ? leadingInt(f.at(0)) : 0;
    label = f.at(1);
    // The whole text is compared, so "01" or "1 " yields 0 and makes the record invalid.
    auto mark = [](const QString &t) { return t == QLatin1String("1") ? 1 : t == QLatin1String("2") ? 2 : 0; };
    barcoded = mark(f.at(2));
    termPlate = mark(f.at(3));
    valid = plate >= 1 && plate <= 511 && barcoded != 0 && termPlate != 0;
}

FileRecord::FileRecord(int p, const QString &l, int b, int t)
    : plate(p)
    , label(l)
    , barcoded(b)
    , termPlate(t)
{ }

void FileMap::load(QTextStream &stream)
{
    readRecordLines<FileRecord>(stream, [this](FileRecord *r) { records.append(r); });
}

bool FileMap::load(const QString &fileName)
{
    return loadMapFile(*this, fileName, true);
}

// Records stay in file order, so the first line for a plate wins when it is listed twice. An
// unknown plate gives a null string.
QString FileMap::getLabel(int plate) const
{
    for (const FileRecord *r : records) {
        if (r->plate == plate)
            return r->label;
    }
    return QString();
}

void FileMap::clear()
{
    qDeleteAll(records);
    records.clear();
}

QString XVisit::getTypeString() const
{
    if (type.isEmpty())
        return QString();
    static const char *const names[][2] = {
        { "X", "Screening" },
        { "P", "Pre-baseline" },
        { "B", "Baseline" },
        { "S", "Scheduled follow-up" },
        { "T", "Cycle termination" },
        { "F", "Final" },
        { "R", "Required on termination" },
        { "r", "Required on next visit" },
        { "W", "Cycle termination window" },
        { "O", "Optional" },
        { "E", "Early termination" },
        { "A", "Abort all follow-up" },
    };
    const QChar c = type.at(0);
    // Just the first character of the type counts, and its case matters: "R" and "r" have
    // different texts. An unlisted letter gives a null string.
    for (const auto &n : names) {
        if (c == QLatin1Char(n[0][0]))
            return QString::fromLatin1(n[1]);
    }
    return QString();
}

// A status outside the listed cases, such as the initial -1 of a new XVisit, gives a null string.
QString XVisit::getStatusString() const
{
    switch (status) {
    case 0:
        return QStringLiteral("not done");
    case 1:
        return QStringLiteral("overdue");
    case 2:
        return QStringLiteral("recorded in lost data log");
    case 7:
        return QStringLiteral("done");
    case 8:
        return QStringLiteral("done on cycle termination");
    case 9:
        return QStringLiteral("done and abort all follow-up");
    default:
        return QString();
    }
}

XPatient::XPatient(unsigned long long i, int e)
    : id(i)
    , extra(e)
{ }

XPatient::~XPatient()
{
    qDeleteAll(visits);
}

void XPatient::addVisit(XVisit *v)
{
    if (!v)
        return;
    // The first visit of a number wins. The caller must not use v after this call, as it may
    // already be deleted.
    if (getVisit(v->visit)) {
        delete v;
        return;
    }
    visits.append(v);
}

XVisit *XPatient::getVisit(int visit) const
{
    for (XVisit *v : visits) {
        if (v->visit == visit)
            return v;
    }
    return nullptr;
}

// Deleting a patient also deletes its visits, so this frees the whole tree.
XPatientHash::~XPatientHash()
{
    qDeleteAll(*this);
}

bool XPatientHash::read(const QString &fileName)
{
    return loadMapFile(*this, fileName, false);
}

void XPatientHash::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QStringList f = stream.readLine().split(QLatin1Char('|'));
        // A line of fewer than seven parts, a blank one included, ends the reading; patients read
        // before it stay.
        if (f.size() < 7)
            return;
        // Tested before the patient is looked up, so a line without a visit number creates no
        // patient.
        if (!startsWithDigit(f.at(3)))
            continue;
        const int id = f.at(0).toInt();
        // Lines of one patient need not be adjacent. The second part is taken from the first line
        // that creates the patient and ignored on later ones.
        XPatient *p = value(id, nullptr);
        if (!p) {
            p = new XPatient((unsigned long long)(long long)id, f.at(1).toInt());
            insert(id, p);
        }
        // Parts past the seventh are optional: a missing one, like one that is no number, reads as
        // 0.
        auto num = [&](int i) { return i < f.size() ? f.at(i).toInt() : 0; };
        auto *v = new XVisit;
        v->visit = num(3);
        v->type = f.value(4);
        v->need = num(5);
        v->status = num(6);
        v->extra1 = num(7);
        v->extra2 = num(8);
        v->extra3 = num(9);
        v->extra4 = num(10);
        v->extra5 = num(11);
        v->extra6 = num(12);
        if (f.size() > 13)
            v->targetDate = f.at(13);
        v->targetExtra = num(14);
        if (f.size() > 15)
            v->visitDate = f.at(15);
        v->visitExtra = num(16);
        p->addVisit(v);
    }
}

// Keys are ints, so the id is cut to its low 32 bits. An id read as -1 is stored in XPatient as 64
// set bits; cutting those gives 0xffffffff, which turns back into key -1.
XPatient *XPatientHash::getPatient(unsigned long long id) const
{
    return value(int(quint32(id & 0xffffffffu)), nullptr);
}

void XPatientHash::dump() const
{
    for (auto it = cbegin(); it != cend(); ++it) {
        qDebug("  visit  type  need  status  targetdate  visidate");
        qDebug("  -----------------------------------------------");
        for (const XVisit *v : it.value()->visits)
            qDebug("  %-5d  %-4s  %-4d  %-6d  %-10s  %-8s", v->visit, v->type.toUtf8().constData(), v->need, v->status,
                v->targetDate.toUtf8().constData(), v->visitDate.toUtf8().constData());
    }
    for (auto it = cbegin(); it != cend(); ++it)
        qDebug("%d", it.key());
}

ColorMap::ColorMap()
    : blank(210, 210, 0)
    , na(255, 159, 0)
    , illegal(255, 8, 8)
    , qc(103, 187, 254)
    , qcOld(Qt::magenta)
{ }

bool ColorMap::read(const QString &fileName)
{
    return loadMapFile(*this, fileName, false);
}

// A colour not named in the file, or given with bad numbers, keeps its present value. The split is
// on single spaces and must give exactly four parts, so a doubled space makes five and the line is
// skipped.
void ColorMap::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList p = line.split(QLatin1Char(' '));
        if (p.size() != 4)
            continue;
        bool okR = false, okG = false, okB = false;
        const int r = p.at(1).toInt(&okR), g = p.at(2).toInt(&okG), b = p.at(3).toInt(&okB);
        if (!okR || !okG || !okB)
            continue;
        const QColor c(r, g, b);
        if (!c.isValid() || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            continue;
        const QString &name = p.at(0);
        if (name == QLatin1String("BLANK"))
            blank = c;
        else if (name == QLatin1String("NA"))
            na = c;
        else if (name == QLatin1String("ILLEGAL"))
            illegal = c;
        else if (name == QLatin1String("QC"))
            qc = c;
        else if (name == QLatin1String("QC_OLD"))
            qcOld = c;
    }
}

void ColorMap::dump() const
{
    qDebug("Color   R   G   B");
    qDebug("------- --- --- ---");
    qDebug("BLANK   %-3d %-3d %-3d", blank.red(), blank.green(), blank.blue());
    qDebug("NA      %-3d %-3d %-3d", na.red(), na.green(), na.blue());
    qDebug("ILLEGAL %-3d %-3d %-3d", illegal.red(), illegal.green(), illegal.blue());
    qDebug("QC      %-3d %-3d %-3d", qc.red(), qc.green(), qc.blue());
    qDebug("QC_OLD  %-3d %-3d %-3d", qcOld.red(), qcOld.green(), qcOld.blue());
}
