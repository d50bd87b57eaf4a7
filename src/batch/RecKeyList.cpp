/*
 * Orders a list of record keys by up to four columns and compares a key with another key or with a
 * value given as text. The sorts store each column's direction in one shared array and end in
 * sortAny, whose comparator uses compareKeys. Comparisons with text read the same directions, so
 * they agree with the order of the last sort.
 */
#include "batch/RecKeyList.h"

#include <algorithm>

namespace {

// Guards the indexes into the four directions. compareKeys and compareValue do not check for
// themselves: they take a column outside 0..2 as the image name, so their callers check first.
bool validColumn(int column)
{
    return column >= 0 && column < 4;
}

// Reduces a comparison to -1, 0 or 1 with the less-than operator alone. A subtraction could
// overflow for 64-bit ids, and the three fixed results can be negated for a descending column.
template <typename T> int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

RecKeyList::RecKeyList()
    : names { QStringLiteral("id"), QStringLiteral("visit"), QStringLiteral("plate"), QStringLiteral("img") }
{ }

QString RecKeyList::cell(int index, int column) const
{
    if (index < 0 || index >= size() || !validColumn(column))
        return QString();
    const RecKey &k = at(index);
    switch (column) {
    case 0:
        return QString::number(k.id);
    case 1:
        return QString::number(k.visit);
    case 2:
        return QString::number(k.plate);
    default:
        return k.image;
    }
}

// Text that is no number converts to 0, so a numeric column is then compared with 0. With visit
// descending, a key of visit 5 against "3" gives 1, negated to -1: the key sorts first.
int RecKeyList::compareValue(const RecKey &key, int column, const QString &value) const
{
    int r = 0;
    switch (column) {
    case 0:
        r = order(key.id, value.toLongLong());
        break;
    case 1:
        r = order(key.visit, value.toInt());
        break;
    case 2:
        r = order(key.plate, value.toInt());
        break;
    default:
        r = order(QString::compare(key.image, value, Qt::CaseSensitive), 0);
        break;
    }
    return ascending[column] ? r : -r;
}

int RecKeyList::compareKeys(const RecKey &a, const RecKey &b, int column) const
{
    int r = 0;
    switch (column) {
    case 0:
        r = order(a.id, b.id);
        break;
    case 1:
        r = order(a.visit, b.visit);
        break;
    case 2:
        r = order(a.plate, b.plate);
        break;
    default:
        r = order(QString::compare(a.image, b.image, Qt::CaseSensitive), 0);
        break;
    }
    return ascending[column] ? r : -r;
}

int RecKeyList::compare(int index, int column, const QString &value) const
{
    if (index < 0 || index >= size() || !validColumn(column))
        return 0;
    return compareValue(at(index), column, value);
}

int RecKeyList::compare(int index, int column1, const QString &value1, int column2, const QString &value2) const
{
    const int r = compare(index, column1, value1);
    // A bad index gives 0 from both calls, so the result stays 0; a bad first column leaves the
    // decision to the second. The longer overloads chain in the same way.
    return r ? r : compare(index, column2, value2);
}

int RecKeyList::compare(int index, int column1, const QString &value1, int column2, const QString &value2, int column3,
    const QString &value3) const
{
    const int r = compare(index, column1, value1, column2, value2);
    return r ? r : compare(index, column3, value3);
}

int RecKeyList::compare(int index, int column1, const QString &value1, int column2, const QString &value2, int column3,
    const QString &value3, int column4, const QString &value4) const
{
    const int r = compare(index, column1, value1, column2, value2, column3, value3);
    return r ? r : compare(index, column4, value4);
}

int RecKeyList::compare(int index1, int index2, int column) const
{
    if (index1 < 0 || index1 >= size() || index2 < 0 || index2 >= size() || !validColumn(column))
        return 0;
    return compareKeys(at(index1), at(index2), column);
}

int RecKeyList::compare(int index1, int index2, int column1, int column2) const
{
    const int r = compare(index1, index2, column1);
    return r ? r : compare(index1, index2, column2);
}

int RecKeyList::compare(int index1, int index2, int column1, int column2, int column3) const
{
    const int r = compare(index1, index2, column1, column2);
    return r ? r : compare(index1, index2, column3);
}

int RecKeyList::compare(int index1, int index2, int column1, int column2, int column3, int column4) const
{
    const int r = compare(index1, index2, column1, column2, column3);
    return r ? r : compare(index1, index2, column4);
}

// The columns are checked before a direction is stored, so a refused call changes nothing,
// directions included. The two lists run in parallel and must have the same length; a column given
// twice keeps its last direction.
void RecKeyList::sortColumns(const QList<int> &columns, const QList<bool> &directions)
{
    if (size() < 2)
        return;
    for (int c : columns)
        if (!validColumn(c))
            return;
    for (int i = 0; i < columns.size(); ++i)
        ascending[columns.at(i)] = directions.at(i);
    sortAny(columns, 0, int(size()) - 1);
}

void RecKeyList::sort(int column1, bool ascending1)
{
    sortColumns({ column1 }, { ascending1 });
}

void RecKeyList::sort(int column1, bool ascending1, int column2, bool ascending2)
{
    sortColumns({ column1, column2 }, { ascending1, ascending2 });
}

void RecKeyList::sort(int column1, bool ascending1, int column2, bool ascending2, int column3, bool ascending3)
{
    sortColumns({ column1, column2, column3 }, { ascending1, ascending2, ascending3 });
}

void RecKeyList::sort(int column1, bool ascending1, int column2, bool ascending2, int column3, bool ascending3,
    int column4, bool ascending4)
{
    sortColumns({ column1, column2, column3, column4 }, { ascending1, ascending2, ascending3, ascending4 });
}

// The list is read into local lists first, so an unknown name leaves the directions untouched too.
// Names after the fourth are not looked at. With "plate" and "-visit" the columns are 2 and 1 and
// the directions true and false: plates rise, and visits fall within a plate.
bool RecKeyList::sort(const QStringList &order)
{
    if (order.isEmpty())
        return false;
    QList<int> columns;
    QList<bool> directions;
    for (int i = 0; i < order.size() && i < 4; ++i) {
        QString item = order.at(i);
        bool up = true;
        if (item.startsWith(QLatin1Char('-'))) {
            item.remove(0, 1);
            up = false;
        } else if (item.startsWith(QLatin1Char('+'))) {
            item.remove(0, 1);
        }
        const int column = int(names.indexOf(item));
        if (column < 0)
            return false;
        columns.append(column);
        directions.append(up);
    }
    for (int i = 0; i < columns.size(); ++i)
        ascending[columns.at(i)] = directions.at(i);
    if (size() >= 2)
        sortAny(columns, 0, int(size()) - 1);
    return true;
}

void RecKeyList::sortAny(const QList<int> &columns, int low, int high)
{
    if (low < 0 || high >= size() || low >= high)
        return;
    for (int c : columns)
        if (!validColumn(c))
            return;
    // A bounded sort of the keys in place; equal keys keep no promised order.
    std::sort(begin() + low, begin() + high + 1, [this, &columns](const RecKey &a, const RecKey &b) {
        for (int c : columns) {
            const int r = compareKeys(a, b, c);
            if (r)
                return r < 0;
        }
        // Keys equal in each column must give false here: std::sort needs a strict ordering, and
        // calling equal keys less would be undefined behaviour.
        return false;
    });
}
