#pragma once

#include <QList>
#include <QString>

// Sets of sites, visits, plates, problem codes and patient ids as written in
// range texts: values and low-high pairs separated by commas ("1-3,7, 10~12"),
// or "*" for every value. The lists keep the order in which ranges were read
// or added; only addToRange() joins neighbours.

struct Q_UINT32Range
{
    Q_UINT32Range(unsigned int a, unsigned int b);
    QString GetRangeString() const;

    unsigned int low;
    unsigned int high;
};

struct Q_UINT64Range
{
    Q_UINT64Range(unsigned long long a, unsigned long long b);
    QString GetRangeString() const;

    unsigned long long low;
    unsigned long long high;
};

// Token kinds of getToken().
enum RangeToken { RT_Number = 0, RT_RangeMark = 1, RT_Comma = 2, RT_Error = 3, RT_End = 4 };

template <typename Value, typename Range> class VXRangeListBase
{
public:
    VXRangeListBase() = default;
    VXRangeListBase(const VXRangeListBase &other) { copyFrom(other); }
    VXRangeListBase &operator=(const VXRangeListBase &other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    ~VXRangeListBase() { clear(); }

    bool updateList(const QString &text, unsigned int &pos);
    int getToken(const QString &text, unsigned int &pos, Value &value) const;
    QString GetRangeString() const;
    bool isInRange(Value v) const;
    bool isIntersecting(const VXRangeListBase *other) const;
    bool addToRange(Value v);
    bool removeFromRange(Value v);
    void mergeRange(const VXRangeListBase *other);
    Value getMin() const;
    Value getMax() const;

    bool isEmpty() const { return ranges.isEmpty(); }
    int size() const { return int(ranges.size()); }
    const Range *at(int i) const { return ranges.at(i); }
    void clear()
    {
        qDeleteAll(ranges);
        ranges.clear();
    }

    // The ranges, owned by the list, in the order read or appended.
    QList<Range *> ranges;

private:
    void copyFrom(const VXRangeListBase &other)
    {
        for (const Range *r : other.ranges)
            ranges.append(new Range(*r));
    }
    int indexHolding(Value v) const;
};

class Q_UINT32RangeList : public VXRangeListBase<unsigned int, Q_UINT32Range>
{
public:
    // "*": 0 to 4294967295.
    static constexpr unsigned int maxValue = 4294967295u;
};

class Q_UINT64RangeList : public VXRangeListBase<unsigned long long, Q_UINT64Range>
{
public:
    // "*": 0 to 2^48 - 1, also the largest patient id a range text may hold.
    static constexpr unsigned long long maxValue = 281474976710655ull;
};
