/*
 * Reads and writes the study's sites as lines of "|"-separated text, finds the site that answers
 * for a patient id, and works out which sites the user may see. Center turns one line into a site
 * and back, and CenterList holds the sites in file order. That order matters: where ranges overlap
 * the first site wins, and ids no site holds go to the error-monitor site. FindCenter and
 * fillVisible must keep to this same rule. setEdcUserPerm empties the visible list and only a load
 * from a stream fills it, so the permissions have to be set before that load.
 */
#include "model/CenterList.h"

#include "model/UserRights.h"
#include "model/WireText.h"
#include "util/OutputFile.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr unsigned long long maxPatient = Q_UINT64RangeList::maxValue;

using Span = std::pair<unsigned long long, unsigned long long>;
using Spans = std::vector<Span>;

// Sorts the spans and joins those that overlap or touch, so the result is ascending with a gap
// between neighbours: 5-9, 1-3 and 4-4 become 1-9.
Spans normalized(Spans s)
{
    std::sort(s.begin(), s.end());
    Spans out;
    for (const Span &x : s) {
        // The test for ~0ull comes first because adding 1 to that end would wrap to 0, and a span
        // inside the last one would then be pushed as a new one.
        if (!out.empty() && (out.back().second == ~0ull || x.first <= out.back().second + 1))
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

// a minus b, both normalized.
Spans subtract(const Spans &a, const Spans &b)
{
    Spans out;
    // x is a copy that shrinks from the left as each y is cut out. Taking 3-4 and 8-20 from 1-10
    // puts out 1-2, moves x to 5-10, puts out 5-7 and then empties x. This relies on b being
    // ascending.
    for (Span x : a) {
        for (const Span &y : b) {
            if (y.second < x.first || y.first > x.second)
                continue;
            if (y.first > x.first)
                out.emplace_back(x.first, y.first - 1);
            if (y.second >= x.second) {
                x.first = 1; // emptied
                x.second = 0;
                break;
            }
            // Cannot wrap: y.second is below x.second here, so an id follows it.
            x.first = y.second + 1;
        }
        if (x.first <= x.second)
            out.push_back(x);
    }
    return out;
}

// The lowest id of range r that spans hold, if any.
bool lowestIn(const Span &r, const Spans &spans, unsigned long long &at)
{
    bool found = false;
    for (const Span &s : spans) {
        if (s.second < r.first || s.first > r.second)
            continue;
        // For the range 5-20, a span 1-8 answers 5 and a span 10-12 answers 10.
        const unsigned long long v = std::max(s.first, r.first);
        if (!found || v < at) {
            at = v;
            found = true;
        }
    }
    return found;
}

Spans spansOf(const Q_UINT64RangeList &l)
{
    Spans s;
    for (const Q_UINT64Range *r : l.ranges)
        s.emplace_back(r->low, r->high);
    return s;
}

} // namespace

QString PatientID_Range::centersString(const Q_UINT64Range &r)
{
    // parse_record reads "*" back as 0 to maxPatient, so an end above that does not survive a save
    // and load.
    if (r.low == 0 && r.high >= maxPatient)
        return QStringLiteral("*");
    return QString::number(r.low) + QLatin1Char(' ') + QString::number(r.high);
}

QString PatientIDRange_list::GetPatientListCentersString() const
{
    QString out;
    for (const Q_UINT64Range *r : ranges)
        out += QLatin1Char('|') + PatientID_Range::centersString(*r);
    return out;
}

bool PatientIDRange_list::isValid() const
{
    for (const Q_UINT64Range *r : ranges) {
        if (r->low > maxPatient || r->high > maxPatient)
            return false;
    }
    return true;
}

Center::Center(unsigned int n)
    : number(n)
{
    for (int i = 0; i < 9; ++i)
        texts.append(QString());
}

bool Center::parse_record(QTextStream &stream)
{
    const QString line = stream.readLine();
    // A line needs ten bars: after the number come nine texts and a tenth field, which save_record
    // writes even for a site without ranges. The check stands before the first assignment, so a
    // rejected line changes nothing.
    if (line.count(QLatin1Char('|')) <= 9)
        return false;
    const QStringList f = line.split(QLatin1Char('|'));
    number = f.at(0).toUInt();
    texts.clear();
    for (int i = 1; i <= 9; ++i)
        texts.append(WireText::unescape(f.at(i)));

    QStringList pairs;
    const QString whole
        = QStringLiteral("%1~%2").arg(0, 19, 10, QLatin1Char('0')).arg(maxPatient, 19, 10, QLatin1Char('0'));
    for (int i = 10; i < f.size(); ++i) {
        const QString &t = f.at(i);
        if (t.contains(QLatin1String("ERROR MONITOR"))) {
            errorMonitor = true;
        } else if (t == QLatin1String("*")) {
            // What save_record writes for a range of every id.
            pairs.append(whole);
        } else {
            // An entry without a space, such as the empty field save_record puts before the
            // ranges, is passed over.
            const qsizetype sp = t.indexOf(QLatin1Char(' '));
            if (sp < 0)
                continue;
            const long long lo = t.left(sp).toLongLong();
            const long long hi = t.mid(sp + 1).toLongLong();
            // The padding makes the text sort below order the pairs by number; unpadded, "12"
            // would sort before "5".
            pairs.append(QStringLiteral("%1~%2").arg(lo, 19, 10, QLatin1Char('0')).arg(hi, 19, 10, QLatin1Char('0')));
        }
    }
    if (!pairs.isEmpty()) {
        pairs.sort();
        ranges.clear();
        // A range the range text rejects (high below low, an end past the
        // largest id, a negative end) ends the site's ranges there.
        for (const QString &pr : pairs) {
            const qsizetype t = pr.indexOf(QLatin1Char('~'));
            bool ok1 = false, ok2 = false;
            const qlonglong lo = pr.left(t).toLongLong(&ok1);
            const qlonglong hi = pr.mid(t + 1).toLongLong(&ok2);
            if (!ok1 || !ok2 || lo < 0 || hi < lo || quint64(hi) > maxPatient)
                break;
            ranges.ranges.append(new Q_UINT64Range(quint64(lo), quint64(hi)));
        }
    }
    return true;
}

bool Center::save_record(QTextStream &stream) const
{
    stream << number;
    for (int i = 0; i < 9; ++i)
        stream << '|' << WireText::escape(texts.value(i));
    if (errorMonitor) {
        stream << "|ERROR MONITOR";
    } else {
        // This bar opens the empty tenth field. Without it a site with no ranges would have nine
        // bars, and parse_record would reject its line.
        stream << '|';
        for (const Q_UINT64Range *r : ranges.ranges)
            stream << '|' << PatientID_Range::centersString(*r);
    }
    stream << '\n';
    return true;
}

// Appends free ids, ascending within each range, and returns how many, which is fewer than asked
// when the ranges run out. The ids are not marked as used: a second call offers the same ones
// until idsInUse changes.
int Center::getNextUnusedIDs(QList<unsigned long long> &out, int count) const
{
    const QSet<unsigned long long> used(idsInUse.cbegin(), idsInUse.cend());
    const int want = count > 0 ? count : 1;
    int added = 0;
    for (const Q_UINT64Range *r : ranges.ranges) {
        for (unsigned long long id = r->low;; ++id) {
            if (!used.contains(id)) {
                out.append(id);
                if (++added >= want)
                    return added;
            }
            // Testing for the end before the increment lets a range ending at the largest unsigned
            // value finish instead of wrapping to 0.
            if (id == r->high)
                break;
        }
    }
    return added;
}

// Adds to the sites already held, whereas the load from a path replaces them.
void CenterList::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        Center *c = new Center(0);
        if (c->parse_record(stream))
            centers.append(c);
        else
            delete c;
    }
    fillVisible();
}

bool CenterList::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The old sites go only once the file is open, so a file that cannot be opened leaves the list
    // as it was.
    deleteCenters();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        Center *c = new Center(0);
        if (c->parse_record(in))
            centers.append(c);
        else
            delete c;
    }
    return true;
}

bool CenterList::save(const QString &path) const
{
    OutputFile file(path);
    if (!file.open())
        return false;
    QTextStream out(file.device());
    for (const Center *c : centers)
        c->save_record(out);
    // The text stream has a buffer of its own; it must reach the device before the commit.
    out.flush();
    return file.commit();
}

Center *CenterList::getCenter(unsigned int number) const
{
    for (Center *c : centers) {
        if (c->number == number)
            return c;
    }
    return nullptr;
}

unsigned int CenterList::FindCenter(unsigned long long id) const
{
    const Center *monitor = nullptr;
    for (const Center *c : centers) {
        if (c->isPatientInCenter(id))
            return c->number;
        if (c->errorMonitor)
            monitor = c;
    }
    // With several error-monitor sites the last one answers; 0 means that no site does.
    return monitor ? monitor->number : 0;
}

void CenterList::setEdcUserPerm(EdcUserPerm *p)
{
    perm = p;
    visible.clear();
}

void CenterList::deleteCenters()
{
    qDeleteAll(centers);
    centers.clear();
}

void CenterList::fillVisible()
{
    const UserRights *rights = UserRights::of(perm);
    if (!rights)
        return;
    if (rights->coversAllPatients()) {
        for (const Center *c : centers)
            visible.append(c->number);
        return;
    }
    // Which ids each site answers for FindCenter: its ranges less those of
    // the sites before it; ids no site holds go to the error-monitor site.
    // The user's ranges are then met range by range, never id by id.
    struct Claim
    {
        unsigned int number;
        Spans spans;
    };
    std::vector<Claim> claims;
    Spans taken;
    const Center *monitor = nullptr;
    for (const Center *c : centers) {
        const Spans own = normalized(spansOf(c->ranges));
        // With site 1 holding 1-10 and site 2 holding 5-20, site 2 claims only 11-20, as
        // FindCenter gives 5 to 10 to site 1.
        claims.push_back({ c->number, subtract(own, taken) });
        Spans merged = taken;
        merged.insert(merged.end(), own.begin(), own.end());
        taken = normalized(merged);
        if (c->errorMonitor)
            monitor = c;
    }
    if (monitor)
        claims.push_back({ monitor->number, subtract(Spans { { 0, ~0ull } }, taken) });

    QSet<unsigned int> seen(visible.cbegin(), visible.cend());
    for (const Q_UINT64Range *r : rights->coveredPatients().ranges) {
        if (int(visible.size()) >= int(centers.size()))
            break;
        std::vector<std::pair<unsigned long long, unsigned int>> firsts;
        for (const Claim &cl : claims) {
            unsigned long long at = 0;
            if (lowestIn({ r->low, r->high }, cl.spans, at))
                firsts.emplace_back(at, cl.number);
        }
        // Orders the sites as a walk up the user's ids would first meet them: for the range 5-20,
        // a site claiming 1-6 (met at 5) comes before one claiming 10-12.
        std::stable_sort(firsts.begin(), firsts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &f : firsts) {
            if (f.second == 0 || seen.contains(f.second))
                continue;
            seen.insert(f.second);
            visible.append(f.second);
        }
    }
}
