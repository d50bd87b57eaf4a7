#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A range text as the study tables and permission records write it:
// numbers and ranges ("1001-1999", "20~22") separated by commas, or "*"
// for every number. Kept as ranges, never expanded value by value.
class RangeText
{
public:
    RangeText() = default;
    explicit RangeText(const QString &text);

    bool isValid() const { return valid; }
    bool isAll() const { return all; }
    bool isEmpty() const { return !all && ranges.isEmpty(); }
    bool contains(quint64 value) const;
    // True when some value of [lo, hi] is covered.
    bool intersects(quint64 lo, quint64 hi) const;
    const QList<QPair<quint64, quint64>> &list() const { return ranges; }

private:
    bool valid = true;
    bool all = false;
    QList<QPair<quint64, quint64>> ranges;
};

// The ranges sorted, and those that overlap or meet joined into one: each
// value they hold lies in one range of the result.
QList<QPair<quint64, quint64>> joinedRanges(QList<QPair<quint64, quint64>> ranges);
