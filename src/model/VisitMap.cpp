/*
 * Reads visit-map lines into entries and answers questions about visits, plates and labels from
 * them. Each line goes through the VisitRecord constructor, which narrows visits and plates to
 * what the user's rights show, so the rights have to be set before load runs. Valid entries join
 * records, and their visits join allVisits. Lookups by visit number use getVisitRecord, where the
 * first match in file order wins, except isExist, which asks allVisits. Copies of a map share the
 * entries until deleteRecords frees them.
 */
#include "model/VisitMap.h"

#include "model/LabelTemplate.h"
#include "model/MapFile.h"
#include "model/RangeList.h"
#include "model/UserRights.h"

#include <QFile>
#include <QTextStream>
#include <QtDebug>

namespace {

// Plates of a setup are numbered up to 511: a plate range reaches no
// further, so a plate field of "*" lists the plates that can exist.
constexpr unsigned int largestPlate = 511;

// Both ends belong to a span: 3-5 holds 3 and 5. An empty list holds nothing.
bool spansHold(const VisitSpans &spans, unsigned int v)
{
    for (const auto &s : spans) {
        if (s.first <= v && v <= s.second)
            return true;
    }
    return false;
}

// A null perm or a negative plate gives false before the rights are asked, and before the negative
// number could become a huge unsigned one. An entry read without rights therefore keeps its visits
// but lists no plates.
bool plateVisibleAt(EdcUserPerm *perm, const VisitSpans &visits, int plate)
{
    return perm && plate >= 0 && UserRights::of(perm)->isPlateVisibleAtVisits(visits, unsigned(plate));
}

} // namespace

// The fields must be taken in index order: the plates of 7, 8 and 9 are checked against the visits
// of field 0, and field 11 is filtered by the plates of 7 and 8. A refused line leaves valid
// false.
VisitRecord::VisitRecord(EdcUserPerm *p, const QString &line)
{
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() < 3 || f.at(1) == QLatin1String("C"))
        return;
    valid = true;
    perm = p;
    for (int i = 0; i < f.size() && i < 12; ++i) {
        const QString &t = f.at(i);
        switch (i) {
        case 0: {
            visitText = t;
            if (!t.contains(QLatin1Char(' ')) && !t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('-'))
                && !t.contains(QLatin1Char('~'))) {
                visit = t.toInt();
                if (perm && !UserRights::of(perm)->isVisitVisible(unsigned(visit))) {
                    valid = false;
                    return;
                }
                visits.append(qMakePair(unsigned(visit), unsigned(visit)));
                break;
            }
            // "10~20" is interim; "1-5,10~20" also holds a "-" and counts as a range.
            if (t.contains(QLatin1Char('~')) && !t.contains(QLatin1Char('-')))
                isInterim = true;
            else
                isRange = true;
            Q_UINT32RangeList list;
            unsigned int pos = 0;
            const bool readable = list.updateList(t, pos);
            if (readable) {
                for (const Q_UINT32Range *r : list.ranges) {
                    if (perm)
                        visits += UserRights::of(perm)->visibleVisits(r->low, r->high);
                    else
                        visits.append(qMakePair(r->low, r->high));
                }
            }
            // A range with no visible visit refuses the whole entry, so visits.first() below has
            // an element to return.
            if (!readable || visits.isEmpty()) {
                valid = false;
                isInterim = false;
                return;
            }
            visit = int(visits.first().first);
            break;
        }
        case 1:
            type = t;
            break;
        case 2:
            label = t;
            break;
        case 7:
            readPlates(t, reqPlates);
            break;
        case 8:
            readPlates(t, optPlates);
            break;
        case 9:
            if (!t.isEmpty()) {
                missPlate = t.toInt();
                // 0 stands for no such plate; isMissPlate and getPlateAll accept only numbers
                // above it.
                if (!plateVisibleAt(perm, visits, missPlate))
                    missPlate = 0;
            }
            break;
        case 11:
            if (!t.isEmpty()) {
                Q_UINT32RangeList list;
                unsigned int pos = 0;
                if (list.updateList(t, pos)) {
                    for (const Q_UINT32Range *r : list.ranges) {
                        // The second bound also ends the loop when high is 4294967295, where pl <=
                        // high holds for every unsigned value.
                        for (unsigned int pl = r->low; pl <= r->high && pl <= largestPlate; ++pl) {
                            if (reqPlates.contains(int(pl)) || optPlates.contains(int(pl)))
                                plateOrder.append(int(pl));
                        }
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    // The rights may have left one visit: "1-5" with only 3 visible becomes the span 3-3, and
    // getNextVisit then treats the entry as a single visit.
    if (visitCount() <= 1)
        isRange = false;
    if (plateOrder.isEmpty()) {
        plateOrder = reqPlates + optPlates;
    } else {
        // Plates the order field did not name follow it, required ones first. With required 1, 2,
        // 3, optional 7 and an order of 7, 2, the result is 7, 2, 1, 3.
        for (int pl : reqPlates) {
            if (!plateOrder.contains(pl))
                plateOrder.append(pl);
        }
        for (int pl : optPlates) {
            if (!plateOrder.contains(pl))
                plateOrder.append(pl);
        }
    }
}

// Appends to the list, and leaves it as it was when the text is empty or unreadable. Needs perm
// and visits set, since a plate is kept only if it is visible at the entry's visits.
void VisitRecord::readPlates(const QString &text, QList<int> &into)
{
    if (text.isEmpty())
        return;
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(text, pos))
        return;
    for (const Q_UINT32Range *r : list.ranges) {
        for (unsigned int pl = r->low; pl <= r->high && pl <= largestPlate; ++pl) {
            if (plateVisibleAt(perm, visits, int(pl)))
                into.append(int(pl));
        }
    }
}

QList<int> VisitRecord::getPlateAll() const
{
    QList<int> out = reqPlates + optPlates;
    if (missPlate >= 1)
        out.append(missPlate);
    return out;
}

bool VisitRecord::isReqVisit() const
{
    // Case matters: "R" and "r" are both listed, "x" is not.
    return QStringLiteral("XPBSTFRrW").contains(type);
}

bool VisitRecord::hasPerm(int plate) const
{
    return plateVisibleAt(perm, visits, plate);
}

// Asks with the patient and the entry's first visit alone, whereas hasPerm passes the whole list
// of spans and no patient.
bool VisitRecord::hasPlate(unsigned long long patient) const
{
    const UserRights *rights = UserRights::of(perm);
    if (!rights)
        return false;
    for (int pl : reqPlates) {
        if (rights->isPlateVisible(patient, unsigned(visit), unsigned(pl)))
            return true;
    }
    for (int pl : optPlates) {
        if (rights->isPlateVisible(patient, unsigned(visit), unsigned(pl)))
            return true;
    }
    return missPlate > 0 && rights->isPlateVisible(patient, unsigned(visit), unsigned(missPlate));
}

bool VisitRecord::holdsVisit(int v) const
{
    return spansHold(visits, unsigned(v));
}

// Counted in 64 bits, because the span 0-4294967295 holds one visit more than 32 bits can express.
// Overlapping spans count twice.
unsigned long long VisitRecord::visitCount() const
{
    unsigned long long n = 0;
    for (const auto &s : visits)
        n += (unsigned long long)(s.second - s.first) + 1;
    return n;
}

QList<int> VisitRecord::getVisitList(int max) const
{
    QList<int> out;
    for (const auto &s : visits) {
        // The 64-bit counter can step past an upper end of 4294967295; a 32-bit one would wrap to
        // 0 and never end the loop.
        for (unsigned long long v = s.first; v <= s.second; ++v) {
            if (out.size() >= max)
                return out;
            out.append(int(v));
        }
    }
    return out;
}

// With the spans 1-3 and 7-9, 2 gives 3, 3 gives 7 and 9 gives 9. The spans are followed in their
// stored order, which need not be ascending.
int VisitRecord::nextVisitAfter(int v) const
{
    const unsigned int u = unsigned(v);
    for (int i = 0; i < visits.size(); ++i) {
        const auto &s = visits.at(i);
        if (s.first <= u && u <= s.second) {
            if (u < s.second)
                return int(u + 1);
            if (i + 1 < visits.size())
                return int(visits.at(i + 1).first);
            return v;
        }
    }
    return v;
}

// Digits of the highest visit held, so 1-120 gives 3. The rights have already narrowed the spans,
// so the width depends on what the user may see.
int VisitRecord::width_largest_visit() const
{
    unsigned int largest = 0;
    for (const auto &s : visits)
        largest = qMax(largest, s.second);
    if (largest == 0)
        return 1;
    return int(QByteArray::number(largest).size());
}

QString VisitRecord::getLabel(int v) const
{
    return QString::fromUtf8(visit_get_substituted_label(v));
}

// Replaces the visit placeholders of the label: %S and %{S} give the plain number, %{S.k} the last
// k digits of the padded one and %{k.S} its first k. For visit 123 of an entry three digits wide,
// %{S.2} gives "23" and %{2.S} gives "12". Scanning bytes is sound because "%" and the braces
// never occur inside a multi-byte UTF-8 character.
QByteArray VisitRecord::visit_get_substituted_label(int v) const
{
    using namespace LabelTemplate;
    const int w = width_largest_visit();
    const QByteArray b = cutUtf8(label.toUtf8(), 255);
    const QByteArray vText = QByteArray::number(v);
    const QByteArray pad = padded(v, w);
    QByteArray out;
    const int n = int(b.size());
    for (int i = 0; i < n; ++i) {
        const char c = b.at(i);
        if (c != '%' || i + 1 >= n) {
            out += c;
            continue;
        }
        const char d = b.at(i + 1);
        if (d == 'S') {
            out += vText;
            i += 1;
            continue;
        }
        if (d == '{') {
            // The place of the closing brace picks the form, tried from the longest to the
            // shortest. Each skip is one less than the form's length, since the loop adds the last
            // step.
            if (i + 7 < n && b.at(i + 7) == '}') {
                if (visitSlice(b, i, pad, w, out))
                    i += 7;
                else
                    out += c;
                continue;
            }
            if (i + 5 < n && b.at(i + 5) == '}') {
                int pos = i + 2;
                char ch = 0;
                long long k = 0;
                if (readChar(b, pos, ch) && readDot(b, pos) && readNumber(b, pos, k)) {
                    if (ch == 'S' && k >= 1 && k <= 5 && k <= w) {
                        out += pad.mid(int(w - k), int(k));
                        i += 5;
                        continue;
                    }
                } else {
                    pos = i + 2;
                    if (readNumber(b, pos, k) && readDot(b, pos) && readChar(b, pos, ch) && ch == 'S' && k >= 1
                        && k <= w) {
                        out += pad.left(int(k));
                        i += 5;
                        continue;
                    }
                }
                // A form that does not read, or asks for more digits than the width, stays in the
                // label: the "%" is copied here and the rest by the next passes.
                out += c;
                continue;
            }
            if (i + 3 < n && b.at(i + 2) == 'S' && b.at(i + 3) == '}') {
                out += vText;
                i += 3;
                continue;
            }
        }
        out += c;
    }
    // The numbers put in can make the label longer than the template, so the limit is applied
    // again.
    return cutUtf8(out, 255);
}

// ---- VisitMap

void VisitMap::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        VisitRecord *r = new VisitRecord(perm, line);
        // Comment lines, lines with too few fields and entries hidden by the rights end here, so
        // records holds only valid entries. Nothing is cleared first: a second load adds to the
        // first.
        if (!r->valid) {
            delete r;
            continue;
        }
        records.append(r);
        firstVisits.append(r->visit);
        // Each entry's visits join the map's list as ranges.
        if (r->isRange || r->isInterim)
            allVisits += r->visits;
        else
            allVisits.append(qMakePair(unsigned(r->visit), unsigned(r->visit)));
        setRangeLabel(line);
    }
}

bool VisitMap::load(const QString &fileName)
{
    return loadMapFile(*this, fileName, false);
}

// The entry stays owned by the map, so callers must not delete it; null when no entry holds the
// visit.
VisitRecord *VisitMap::getVisitRecord(int v) const
{
    for (VisitRecord *r : records) {
        if (r->visit == v || r->holdsVisit(v))
            return r;
    }
    return nullptr;
}

QString VisitMap::getLabel(int v) const
{
    const VisitRecord *r = getVisitRecord(v);
    return r ? r->getLabel(v) : QString();
}

// The label is filled in with the entry's first visit: "1-5" with the label "Week %S" gives "1-5 -
// Week 1". The list without a plate keeps the template as written.
QStringList VisitMap::getRangeLabels(int plate) const
{
    QStringList out;
    for (const VisitRecord *r : records) {
        if (r->isReqPlate(plate) || r->isOptPlate(plate) || r->isMissPlate(plate))
            out << r->visitText + QStringLiteral(" - ") + r->getLabel(r->visit);
    }
    return out;
}

// Steps only inside one range entry and never on to the next entry; a single, interim or unknown
// visit comes back unchanged.
int VisitMap::getNextVisit(int v) const
{
    const VisitRecord *r = getVisitRecord(v);
    if (!r || !r->isRange)
        return v;
    return r->nextVisitAfter(v);
}

bool VisitMap::isValidPlate(int v, int plate) const
{
    const VisitRecord *r = getVisitRecord(v);
    return r && (r->isReqPlate(plate) || r->isOptPlate(plate) || r->isMissPlate(plate));
}

bool VisitMap::isMissPlate(int v, int plate) const
{
    const VisitRecord *r = getVisitRecord(v);
    return r && r->isMissPlate(plate);
}

bool VisitMap::isMissVisit(int v) const
{
    const VisitRecord *r = getVisitRecord(v);
    return r && r->missPlate > 0;
}

// First in file order, which need not be the lowest visit; -1 when no entry lists the plate.
int VisitMap::firstVisit(int plate) const
{
    for (const VisitRecord *r : records) {
        if (r->isReqPlate(plate) || r->isOptPlate(plate) || r->isMissPlate(plate))
            return r->visit;
    }
    return -1;
}

bool VisitMap::hasInterimVisit() const
{
    for (const VisitRecord *r : records) {
        if (r->isInterim)
            return true;
    }
    return false;
}

bool VisitMap::isExist(int v) const
{
    return spansHold(allVisits, unsigned(v));
}

void VisitMap::setRangeLabel(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() > 2 && f.at(1) != QLatin1String("C"))
        rangeLabels << f.at(0) + QStringLiteral(" - ") + f.at(2);
}

void VisitMap::dump(bool all) const
{
    if (all) {
        for (const auto &s : allVisits) {
            if (s.first == s.second)
                qDebug("visit=%u", s.first);
            else
                qDebug("visit=%u-%u", s.first, s.second);
        }
    } else {
        for (int v : firstVisits)
            qDebug("visit=%d", v);
    }
}

// The lists are emptied along with the entries, so this map can be loaded again. Copies made
// earlier still hold the freed pointers and must not be used for lookups afterwards.
void VisitMap::deleteRecords()
{
    qDeleteAll(records);
    records.clear();
    firstVisits.clear();
    allVisits.clear();
    rangeLabels.clear();
}
