/*
 * Parses range texts such as "1-3,7" into lists of low-high pairs, tests and edits those lists,
 * and writes them back as text. updateList() fills a list from the tokens of getToken(), while
 * membership tests and removal find their range through indexHolding(). The same templates serve
 * 32-bit and 64-bit values. A list owns its ranges, so one taken out of it has to be deleted.
 */
#include "model/RangeList.h"
#include "util/TextFunctions.h"

#include <algorithm>
#include <limits>

namespace {

// Gives the templates the top value of "*", since the base template cannot see maxValue in the
// classes derived from it. There is no general body, so another value type needs its own
// specialization.
template <typename Value> constexpr Value wholeMax();
template <> constexpr unsigned int wholeMax<unsigned int>()
{
    return Q_UINT32RangeList::maxValue;
}
template <> constexpr unsigned long long wholeMax<unsigned long long>()
{
    return Q_UINT64RangeList::maxValue;
}

template <typename Value> QString rangeText(Value low, Value high)
{
    if (low == 0 && high == wholeMax<Value>())
        return QStringLiteral("*");
    if (low == high)
        return QString::number(low);
    return QString::number(low) + QLatin1Char('-') + QString::number(high);
}

bool convertNumber(const QString &digits, unsigned int &value)
{
    bool ok = false;
    value = digits.toUInt(&ok, 10);
    return ok;
}

// The signed conversion is followed by the 2^48 - 1 limit, so 281474976710656 fails although the
// type could hold it.
bool convertNumber(const QString &digits, unsigned long long &value)
{
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, 10);
    if (!ok || v < 0 || quint64(v) > Q_UINT64RangeList::maxValue)
        return false;
    value = quint64(v);
    return true;
}

} // namespace

// Takes the ends in either order: (9, 4) is kept as 4-9.
Q_UINT32Range::Q_UINT32Range(unsigned int a, unsigned int b)
    : low(std::min(a, b))
    , high(std::max(a, b))
{ }

QString Q_UINT32Range::GetRangeString() const
{
    return rangeText(low, high);
}

Q_UINT64Range::Q_UINT64Range(unsigned long long a, unsigned long long b)
    : low(std::min(a, b))
    , high(std::max(a, b))
{ }

QString Q_UINT64Range::GetRangeString() const
{
    return rangeText(low, high);
}

// Skips white space, then reads one token and moves pos past it. value stays 0 unless RT_Number is
// returned. A number out of range gives RT_Error with pos already behind its digits; an unknown
// character leaves pos on it.
template <typename Value, typename Range>
int VXRangeListBase<Value, Range>::getToken(const QString &text, unsigned int &pos, Value &value) const
{
    value = 0;
    const unsigned int len = unsigned(text.size());
    while (pos < len && text.at(pos).isSpace())
        ++pos;
    if (pos >= len)
        return RT_End;

    const QChar c = text.at(pos);
    if (c.isNumber()) {
        const unsigned int start = pos;
        while (pos < len && text.at(pos).isNumber())
            ++pos;
        Value v = 0;
        if (!convertNumber(text.mid(start, pos - start), v))
            return RT_Error;
        value = v;
        return RT_Number;
    }
    if (c == QLatin1Char(',')) {
        ++pos;
        return RT_Comma;
    }
    if (c == QLatin1Char('-') || c == QLatin1Char('~')) {
        ++pos;
        return RT_RangeMark;
    }
    return RT_Error;
}

// Replaces the whole list. When it returns false, the ranges read before the error are still in
// the list.
template <typename Value, typename Range>
bool VXRangeListBase<Value, Range>::updateList(const QString &text, unsigned int &pos)
{
    pos = 0;
    clear();
    if (text == QLatin1String("*")) {
        ranges.append(new Range(0, wholeMax<Value>()));
        return true;
    }

    // Starting as if a number had been read lets an empty text succeed with an empty list.
    int previous = RT_Number;
    Range *current = nullptr;
    for (;;) {
        Value value = 0;
        const int token = getToken(text, pos, value);
        switch (token) {
        case RT_Number:
            if (previous == RT_RangeMark) {
                // "4-9" is first appended as 4-4, then its high becomes 9; "9-4" is refused here.
                if (!current || value < current->low)
                    return false;
                current->high = value;
            } else {
                current = new Range(value, value);
                ranges.append(current);
            }
            break;
        case RT_Comma:
        case RT_RangeMark:
            if (previous != RT_Number)
                return false;
            break;
        case RT_End:
            return previous == RT_Number;
        default:
            return false;
        }
        previous = token;
    }
}

template <typename Value, typename Range> QString VXRangeListBase<Value, Range>::GetRangeString() const
{
    if (ranges.size() == 1)
        return ranges.first()->GetRangeString();
    // "*" reads back only as a text of its own, so beside other ranges the
    // whole range is written out as its two ends.
    QString out;
    for (int i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        const Range *r = ranges.at(i);
        out += r->low == r->high ? QString::number(r->low)
                                 : QString::number(r->low) + QLatin1Char('-') + QString::number(r->high);
    }
    return out;
}

// Returns the first match in list order, or -1. Ranges may overlap, so a later one can hold v too.
template <typename Value, typename Range> int VXRangeListBase<Value, Range>::indexHolding(Value v) const
{
    for (int i = 0; i < ranges.size(); ++i) {
        if (ranges.at(i)->low <= v && v <= ranges.at(i)->high)
            return i;
    }
    return -1;
}

template <typename Value, typename Range> bool VXRangeListBase<Value, Range>::isInRange(Value v) const
{
    return indexHolding(v) >= 0;
}

// A missing or empty list on either side counts as meeting everything.
template <typename Value, typename Range>
bool VXRangeListBase<Value, Range>::isIntersecting(const VXRangeListBase *other) const
{
    if (ranges.isEmpty() || !other || other->ranges.isEmpty())
        return true;
    for (const Range *b : other->ranges) {
        for (const Range *a : ranges) {
            // 1-3 and 3-6 meet at 3: 1 <= 6 and 3 <= 3.
            if (a->low <= b->high && b->low <= a->high)
                return true;
        }
    }
    return false;
}

template <typename Value, typename Range> bool VXRangeListBase<Value, Range>::addToRange(Value v)
{
    // At the ends of the type, v - 1 or v + 1 would wrap round to the far end.
    const bool hasBelow = v > 0;
    const bool hasAbove = v < std::numeric_limits<Value>::max();
    for (int i = 0; i < ranges.size(); ++i) {
        Range *r = ranges.at(i);
        if (hasAbove && r->low <= v + 1 && v + 1 <= r->high) {
            r->low = v;
            if (hasBelow) {
                const int s = indexHolding(v - 1);
                if (s >= 0 && s != i) {
                    ranges.at(s)->high = r->high;
                    delete ranges.takeAt(i);
                }
            }
            return true;
        }
        // With 1-3 and 5-7, adding 4 makes the first range 1-4, finds 5 in the second, lowers that
        // one to 1 and deletes the first, which leaves 1-7.
        if (hasBelow && r->low <= v - 1 && v - 1 <= r->high) {
            r->high = v;
            if (hasAbove) {
                const int s = indexHolding(v + 1);
                if (s >= 0 && s != i) {
                    ranges.at(s)->low = r->low;
                    delete ranges.takeAt(i);
                }
            }
            return true;
        }
    }
    ranges.append(new Range(v, v));
    return true;
}

template <typename Value, typename Range> bool VXRangeListBase<Value, Range>::removeFromRange(Value v)
{
    const int i = indexHolding(v);
    if (i < 0)
        return false;
    Range *r = ranges.at(i);
    // Tested first, because moving one end of a single-value range would put low above high or
    // wrap.
    if (r->low == r->high) {
        delete ranges.takeAt(i);
    } else if (v == r->low) {
        r->low = v + 1;
    } else if (v == r->high) {
        r->high = v - 1;
    } else {
        // Taking 7 out of 5-9 leaves 5-6 in place and appends 8-9 at the end of the list, so the
        // order changes.
        const Value oldHigh = r->high;
        r->high = v - 1;
        ranges.append(new Range(v + 1, oldHigh));
    }
    return true;
}

template <typename Value, typename Range> void VXRangeListBase<Value, Range>::mergeRange(const VXRangeListBase *other)
{
    if (!other || other == this) {
        // Merging a list with itself goes through a temporary copy, as copyFrom() would otherwise
        // append to the list it is walking.
        if (other == this)
            copyFrom(VXRangeListBase(*this));
        return;
    }
    copyFrom(*other);
}

template <typename Value, typename Range> Value VXRangeListBase<Value, Range>::getMin() const
{
    // An empty list gives 0, the same as a list that holds 0.
    if (ranges.isEmpty())
        return 0;
    Value m = ranges.first()->low;
    for (const Range *r : ranges)
        m = std::min(m, r->low);
    return m;
}

template <typename Value, typename Range> Value VXRangeListBase<Value, Range>::getMax() const
{
    Value m = 0;
    for (const Range *r : ranges)
        m = std::max(m, r->high);
    return m;
}

// The member bodies are visible only here, so these instantiations must name each value type in
// use and stay below the definitions.
template class VXRangeListBase<unsigned int, Q_UINT32Range>;
template class VXRangeListBase<unsigned long long, Q_UINT64Range>;

// The text helpers declare addToRange; it reads the range with the range
// list, which sits a floor above them, so it is written here.
bool addToRange(unsigned value, QString range, QString &result)
{
    if (range.isEmpty()) {
        result = QString::number(value);
        return true;
    }
    Q_UINT32RangeList ranges;
    unsigned int position = 0;
    // result is left untouched on failure. With "1-3", value 2 returns the text as it was and
    // value 7 gives "1-3,7".
    if (!ranges.updateList(range, position))
        return false;
    if (ranges.isInRange(value)) {
        result = range;
        return true;
    }
    result = range + QLatin1Char(',') + QString::number(value);
    return true;
}
