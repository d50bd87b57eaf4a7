/*
 * Parses a comma-separated range text once, in the constructor, into a flag for "*" and a list of
 * inclusive ranges, which the lookups then scan in the order written. A part that cannot be read
 * marks the whole text invalid, yet the readable parts are still kept and answered from.
 */
#include "RangeText.h"

#include <QStringList>

#include <algorithm>

RangeText::RangeText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        if (part == QLatin1String("*")) {
            all = true;
            continue;
        }
        int sep = part.indexOf(QLatin1Char('-'));
        if (sep < 0)
            sep = part.indexOf(QLatin1Char('~'));
        bool okLo = false;
        bool okHi = false;
        quint64 lo = 0;
        quint64 hi = 0;
        if (sep < 0) {
            lo = hi = part.toULongLong(&okLo);
            okHi = okLo;
        } else {
            lo = part.left(sep).trimmed().toULongLong(&okLo);
            hi = part.mid(sep + 1).trimmed().toULongLong(&okHi);
        }
        // A reversed range such as "9-3" fails here, and so does "5-", whose empty end is no
        // number.
        if (!okLo || !okHi || hi < lo) {
            valid = false;
            continue;
        }
        ranges.append({ lo, hi });
    }
}

bool RangeText::contains(quint64 value) const
{
    if (all)
        return true;
    for (const auto &r : ranges)
        if (value >= r.first && value <= r.second)
            return true;
    return false;
}

bool RangeText::intersects(quint64 lo, quint64 hi) const
{
    if (all)
        return true;
    for (const auto &r : ranges)
        if (r.first <= hi && lo <= r.second)
            return true;
    return false;
}

QList<QPair<quint64, quint64>> joinedRanges(QList<QPair<quint64, quint64>> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    QList<QPair<quint64, quint64>> joined;
    for (const auto &r : std::as_const(ranges)) {
        // Touching ranges join too: 1-5 and 6-9 become 1-9. The subtraction runs only when r.first
        // exceeds the last end, so it cannot wrap below 0, whereas adding 1 to that end could
        // overflow.
        if (!joined.isEmpty() && (r.first <= joined.last().second || r.first - 1 == joined.last().second))
            joined.last().second = qMax(joined.last().second, r.second);
        else
            joined.append(r);
    }
    return joined;
}
