/*
 * Tallies additions per combination of four numbers, and reports those added more than once.
 */
#include "lists/QcCount.h"

// The separators keep neighbouring numbers apart: visit 1, plate 23 differs from visit 12, plate
// 3.
QString QcCount::keyText(long long pid, int visit, int plate, int field)
{
    return QStringLiteral("%1|%2|%3|%4").arg(pid).arg(visit).arg(plate).arg(field);
}

void QcCount::addQc(long long pid, int visit, int plate, int field)
{
    ++counts[keyText(pid, visit, plate, field)];
}

bool QcCount::findQc(long long pid, int visit, int plate, int field) const
{
    return count(pid, visit, plate, field) > 1;
}

int QcCount::count(long long pid, int visit, int plate, int field) const
{
    return counts.value(keyText(pid, visit, plate, field), 0);
}

// Drops keys added once, so count then returns 0 for them.
void QcCount::finalize()
{
    for (auto it = counts.begin(); it != counts.end();) {
        if (it.value() > 1)
            ++it;
        else
            it = counts.erase(it);
    }
}
