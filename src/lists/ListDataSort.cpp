// Sorting a list in place on one column or two. Each row's value of a sort
// column (its cell text, or its entry of a key list prepared for the whole
// column) is taken once per sort, then the rows are ordered by the column's
// comparison with a bounded library sort.

#include "lists/ListData.h"

#include "entry/FieldData.h"
#include "lists/ListDataRows.h"
#include "lists/ListTaskSet.h"
#include "model/Field.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// Both public sorts end in runSort, which has chooseSort pick one of these comparisons for each
// sort column, reads every row's value through sortValue, orders row numbers rather than rows, and
// lets permute rearrange the list in use. ByText and ByKeys both compare text, the first from the
// cells and the second from a prepared key list; ByNumber and ByInt64 parse the cell text first.
// The view flags are off during the sort, and the shown rows and current index are worked out
// again afterwards because both hold positions that the sort changes.
enum : ListData::SortSpec { ByText = 0, ByNumber = 1, ByKeys = 2, ByInt64 = 3 };

// One row's value of one sort column, read once.
struct SortValue
{
    QString text;
    double number = 0;
    qint64 whole = 0;
    // True only where the text parsed as the number asked for; number and whole mean nothing while
    // it is false.
    bool reads = false;
};

int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Ascending order, where texts that do not parse come before all that do and are ordered among
// themselves as text. By number, "10", "abc", "2" and "" become "", "abc", "2", "10".
int compareValues(const SortValue &a, const SortValue &b, ListData::SortSpec spec)
{
    if (spec == ByNumber || spec == ByInt64) {
        if (!a.reads && !b.reads)
            return sign(QString::compare(a.text, b.text, Qt::CaseSensitive));
        if (!b.reads)
            return 1;
        if (!a.reads)
            return -1;
        if (spec == ByNumber)
            return a.number > b.number ? 1 : a.number < b.number ? -1 : 0;
        // Compared rather than subtracted, since the difference of two 64-bit values can overflow.
        return a.whole > b.whole ? 1 : a.whole < b.whole ? -1 : 0;
    }
    return sign(QString::compare(a.text, b.text, Qt::CaseSensitive));
}

SortValue readValue(QString text, ListData::SortSpec spec)
{
    SortValue v;
    if (spec == ByNumber)
        v.number = text.toDouble(&v.reads);
    else if (spec == ByInt64)
        v.whole = text.toLongLong(&v.reads, 10);
    // The text is moved only after parsing has read it. It is kept for numeric sorts too, since
    // compareValues falls back to it when neither side parses.
    v.text = std::move(text);
    return v;
}

// A row's text in the text sort: its first eight UTF-16 units packed so
// that comparing the packs orders the texts as QString::compare does
// wherever the packs differ (a missing unit packs as 0, below every unit
// but U+0000 itself, which the full comparison then settles).
struct TextItem
{
    quint64 head = 0;
    quint64 rest = 0;
    // The row's position before the sort, which leads back to its full text and settles ties.
    int raw = 0;
    int size = 0; // the text's length, up to 9 (longer)
};

quint64 packUnits(const QChar *units, qsizetype size, qsizetype from)
{
    // The earliest unit lands in the highest 16 bits, so comparing two packs as numbers compares
    // their units from left to right. "AB" from 0 packs as 0x0041004200000000, and from 4 as 0.
    quint64 pack = 0;
    for (qsizetype k = from; k < from + 4; ++k)
        pack = (pack << 16) | (k < size ? units[k].unicode() : 0u);
    return pack;
}

// Orders the rows by their texts, rows of equal texts in their order before
// the sort, as a stable sort by QString::compare does; the rows' order goes
// to `order`.
void sortTexts(const std::vector<QString> &texts, bool down, std::vector<int> &order)
{
    const int n = int(texts.size());
    std::vector<TextItem> items(static_cast<size_t>(n));
    for (int raw = 0; raw < n; ++raw) {
        const QString &t = texts[size_t(raw)];
        // Capping at 9 is enough: the comparison only needs the exact length up to 8, the number
        // of units the two packs hold.
        items[size_t(raw)] = { packUnits(t.constData(), t.size(), 0), packUnits(t.constData(), t.size(), 4), raw,
            int(std::min<qsizetype>(t.size(), 9)) };
    }
    auto less = [&texts, down](const TextItem &a, const TextItem &b) {
        int c = 0;
        if (a.head != b.head)
            c = a.head < b.head ? -1 : 1;
        else if (a.rest != b.rest)
            c = a.rest < b.rest ? -1 : 1;
        else if (a.size <= 8 && b.size <= 8) // the packs hold all of both
            c = sign(a.size - b.size);
        else
            c = sign(QString::compare(texts[size_t(a.raw)], texts[size_t(b.raw)], Qt::CaseSensitive));
        // Only the text order is turned round for a descending sort; the tie-break below stays
        // ascending, so equal texts keep their earlier order both ways.
        if (c != 0)
            return down ? c > 0 : c < 0;
        // No two rows share a raw number, so no two items compare equal and std::sort gives the
        // result of a stable sort.
        return a.raw < b.raw;
    };
    std::sort(items.begin(), items.end(), less);
    for (int k = 0; k < n; ++k)
        order[size_t(k)] = items[size_t(k)].raw;
}

} // namespace

int ListData::compNumber(const QString &a, const QString &b)
{
    return compareValues(readValue(a, ByNumber), readValue(b, ByNumber), ByNumber);
}

int ListData::compInt64(const QString &a, const QString &b)
{
    return compareValues(readValue(a, ByInt64), readValue(b, ByInt64), ByInt64);
}

void ListData::sort(int column, Qt::SortOrder order)
{
    runSort(column, -1, false, order);
}

void ListData::sort(int first, int second, Qt::SortOrder order)
{
    runSort(first, second, true, order);
}

// Sets both outputs whatever the column: one without field data gets ByText and no keys. A key
// list is accepted only with one key per row, because sortValue indexes it by raw row. The
// overrides at the end run last and so win over the choice made by type.
void ListData::chooseSort(int column, QStringList &keys, SortSpec &spec)
{
    keys.clear();
    spec = ByText;
    const FieldData *fd = getFieldData(column);
    if (!fd)
        return;
    const int field = columnOrder.at(column);
    const int n = numRecords();
    auto usable = [&] { return keys.size() == n; };
    switch (fd->type) {
    case EDC_TYPE_NUMBER:
        spec = ByNumber;
        if (listKind == LIST_QUERY && field == 9) {
            buildUserDates(keys, field);
            if (usable())
                spec = ByKeys;
        }
        // Whole 64-bit comparison keeps long ids apart: as doubles, 9007199254740992 and
        // 9007199254740993 would be equal.
        if (fd->field && fd->field->getNumber(true) == 6)
            spec = ByInt64;
        break;
    case EDC_TYPE_STRING:
        // Outside the query list these are the last two fields: with 12 columns, fields 10 and 11.
        if ((listKind == LIST_QUERY && field >= 18 && field <= 20)
            || (listKind != LIST_QUERY && field >= numCols() - 2)) {
            buildTimestamps(keys, field);
            if (usable())
                spec = ByKeys;
        }
        break;
    case EDC_TYPE_DATE:
        buildUserDates(keys, field);
        if (usable())
            spec = ByKeys;
        break;
    case EDC_TYPE_VAS:
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO:
        spec = ByNumber;
        break;
    default:
        break;
    }
    const bool labelled = fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK || fd->type == EDC_TYPE_COMBO;
    // With this preference bit set, choice, check and combo columns sort by the text of their
    // cells; otherwise the numeric choice above stands unless overrideSortSpec has keys for the
    // field.
    if ((preference & 0x80000) && labelled)
        overrideSortSpecByCol(column, keys, spec);
    else
        overrideSortSpec(field, keys, spec);
}

void ListData::overrideSortSpecByCol(int column, QStringList &keys, SortSpec &spec)
{
    const int field = column >= 0 && column < columnOrder.size() ? columnOrder.at(column) : -1;
    const bool keyed = (listKind == LIST_QUERY && (field == 0 || field == 14 || field == 15 || field == 21))
        || (listKind == LIST_REASON && field == 0);
    // ByText replaces the ByNumber set for labelled types, so sortValue hands over the cell text
    // and it is compared as it reads.
    if (!keyed) {
        spec = ByText;
        return;
    }
    keys.clear();
    const int n = numRecords();
    for (int raw = 0; raw < n; ++raw)
        keys.append(listKind == LIST_QUERY ? q_cell(raw, column) : r_cell(raw, column));
    if (keys.size() == n)
        spec = ByKeys;
}

// Builds keys from the members of query and reason rows instead of their cells; data and lost-page
// lists keep the spec they came with. Numbers are padded with zeros so that text order matches
// numeric order: plates 7 and 42 give "007" and "042", while unpadded "42" would sort before "7".
void ListData::overrideSortSpec(int field, QStringList &keys, SortSpec &spec)
{
    if (listKind != LIST_QUERY && listKind != LIST_REASON)
        return;
    const bool query = listKind == LIST_QUERY;
    const QList<int> reasonFields = { 0, 1, 4, 5, 6, 7 };
    const QList<int> queryFields = { 0, 1, 4, 5, 6, 7, 8, 10, 14, 15, 21 };
    if (!(query ? queryFields : reasonFields).contains(field))
        return;
    keys.clear();
    // Handles the fields both row types have; false leaves the key empty for the caller to fill.
    auto common = [&](auto *row, QString &key) {
        switch (field) {
        case 1:
            key = QString::number(row->level);
            return true;
        case 4:
            key = QString::asprintf("%03d", int(row->plate));
            return true;
        case 5:
            key = QString::asprintf("%05d", int(row->visit));
            return true;
        case 6:
            // 19 digits hold the largest signed 64-bit value, so no positive id outgrows the
            // padding.
            key = QString::asprintf("%019lld", static_cast<long long>(row->pid));
            return true;
        case 7:
            key = QString::asprintf("%04d", row->field);
            return true;
        default:
            return false;
        }
    };
    if (query) {
        for (const QC_record *q : std::as_const(qcs)) {
            if (!q)
                continue;
            QString key;
            if (!common(q, key)) {
                switch (field) {
                case 0:
                    key = QString::number(q->status);
                    break;
                case 8:
                    key = QString::asprintf("%05d", q->center);
                    break;
                case 10:
                    key = q->page.rightJustified(7, QLatin1Char('0'));
                    break;
                case 14:
                    key = QString::asprintf("%02d", q->problem);
                    break;
                case 15:
                    key = QString::number(q->type);
                    break;
                case 21:
                    // Every usage other than 1 shares one key, so those rows tie and keep their
                    // order or fall to the second column.
                    key = q->usage == 1 ? QStringLiteral("1") : QStringLiteral("2");
                    break;
                }
            }
            keys.append(key);
        }
    } else {
        for (const RSN_record *r : std::as_const(rsns)) {
            if (!r)
                continue;
            QString key;
            if (!common(r, key))
                key = QString::number(r->getStatusCode());
            keys.append(key);
        }
    }
    // A skipped null row would shift all later keys by one row, so a short list does not switch
    // the spec to ByKeys.
    if (keys.size() == numRecords())
        spec = ByKeys;
}

QString ListData::sortValue(int raw, int column, const QStringList &keys, SortSpec spec) const
{
    if (spec == ByKeys)
        return keys.at(raw);
    switch (listKind) {
    case LIST_QUERY:
        return q_cell(raw, column);
    case LIST_REASON:
        return r_cell(raw, column);
    default:
        return d_cell(raw, column);
    }
}

// order[k] is the old position of the row that goes to k: { 2, 0, 1 } turns A, B, C into C, A, B.
void ListData::permute(const std::vector<int> &order)
{
    auto apply = [&](auto &list) {
        // Reads come from the copy because the list is overwritten on the way. Only pointers move,
        // so pointers to the current row stay valid.
        auto copy = list;
        for (qsizetype k = 0; k < qsizetype(order.size()); ++k)
            list[k] = copy.at(order[size_t(k)]);
    };
    switch (listKind) {
    case LIST_QUERY:
        apply(qcs);
        break;
    case LIST_REASON:
        apply(rsns);
        break;
    default:
        apply(recs);
    }
}

void ListData::runSort(int first, int second, bool two, Qt::SortOrder order)
{
    const int n = numRecords();
    const int cols = numCols();
    const bool taskActive = task && task->getSelectMode() != 0;
    const bool wasFilter = filterOn;
    const bool wasSelected = showSelected;

    bool cursorSet = false;
    // Without a GUI application there is no cursor to set. Override cursors stack, so one is
    // pushed only if the wait cursor is not already showing, and only that one is popped at the
    // end.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QCursor *c = QGuiApplication::overrideCursor();
        if (!c || c->shape() != Qt::WaitCursor) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            cursorSet = true;
        }
    }

    filterOn = false;
    showSelected = false;
    sortDescending = order == Qt::DescendingOrder;
    chooseSort(first, sortKeys, sortSpec);
    if (two)
        chooseSort(second, sortKeys2, sortSpec2);

    // With fewer than two rows or a column out of range the order stays as it is, but the view is
    // still rebuilt and its flags restored below.
    const bool inRange = first >= 0 && first < cols && (!two || (second >= 0 && second < cols));
    if (n >= 2 && inRange) {
        check_curr_row = true;
        std::vector<int> permutation(static_cast<size_t>(n));
        if (!two && sortSpec != ByNumber && sortSpec != ByInt64) {
            std::vector<QString> texts;
            texts.reserve(size_t(n));
            for (int raw = 0; raw < n; ++raw)
                texts.push_back(sortValue(raw, first, sortKeys, sortSpec));
            sortTexts(texts, sortDescending, permutation);
        } else if (!two) {
            std::vector<std::pair<SortValue, int>> items;
            items.reserve(size_t(n));
            for (int raw = 0; raw < n; ++raw)
                items.emplace_back(readValue(sortValue(raw, first, sortKeys, sortSpec), sortSpec), raw);
            const SortSpec spec = sortSpec;
            const bool down = sortDescending;
            // Descending swaps the arguments instead of reversing the result, so ties keep their
            // order: 5 (row 0), 3, 5 (row 2) becomes row 0, row 2, then 3.
            std::stable_sort(items.begin(), items.end(), [spec, down](const auto &a, const auto &b) {
                return down ? compareValues(b.first, a.first, spec) < 0 : compareValues(a.first, b.first, spec) < 0;
            });
            for (int k = 0; k < n; ++k)
                permutation[size_t(k)] = items[size_t(k)].second;
        } else {
            struct Item
            {
                SortValue a;
                SortValue b;
                int raw;
            };
            std::vector<Item> items;
            items.reserve(size_t(n));
            for (int raw = 0; raw < n; ++raw)
                items.push_back({ readValue(sortValue(raw, first, sortKeys, sortSpec), sortSpec),
                    readValue(sortValue(raw, second, sortKeys2, sortSpec2), sortSpec2), raw });
            const SortSpec s1 = sortSpec;
            const SortSpec s2 = sortSpec2;
            const bool down = sortDescending;
            std::stable_sort(items.begin(), items.end(), [s1, s2, down](const Item &x, const Item &y) {
                const Item &l = down ? y : x;
                const Item &r = down ? x : y;
                // The second column counts only where the first ties, and the one direction
                // applies to both.
                const int c = compareValues(l.a, r.a, s1);
                return c != 0 ? c < 0 : compareValues(l.b, r.b, s2) < 0;
            });
            for (int k = 0; k < n; ++k)
                permutation[size_t(k)] = items[size_t(k)].raw;
        }
        check_curr_row = false;
        permute(permutation);
        // The current row is found again by its object, which has to wait until permute has moved
        // it.
        if (listKind == LIST_QUERY && currentQc)
            currentIndex = int(qcs.indexOf(currentQc));
        else if (listKind == LIST_REASON && currentRsn)
            currentIndex = int(rsns.indexOf(currentRsn));
        else if ((listKind == LIST_DATA || listKind == LIST_LOST) && currentRec)
            currentIndex = int(recs.indexOf(currentRec));
        // The keys are indexed by the positions before the sort and no longer match the rows.
        sortKeys.clear();
        if (two)
            sortKeys2.clear();
    }

    // The shown rows are raw positions, so they are collected anew from each row's own mark, in
    // the new order. A filter takes precedence over an active task.
    if (wasFilter) {
        shownRows.clear();
        for (int i = 0; i < n; ++i)
            if (filterMarkAt(i))
                shownRows.append(i);
    } else if (taskActive) {
        shownRows.clear();
        for (int i = 0; i < n; ++i)
            if (inTaskAt(i))
                shownRows.append(i);
    }
    filterOn = wasFilter;
    showSelected = wasSelected;
    if (cursorSet)
        QGuiApplication::restoreOverrideCursor();
}
