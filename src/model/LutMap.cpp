#include "model/LutMap.h"

#include "model/RangeList.h"
#include "util/SearchTerms.h"

#include <QCoreApplication>
#include <QTextStream>

LutData::LutData(const QString &n)
    : name(n)
{
    clear();
}

void LutData::clear()
{
    rows.clear();
    filterA.clear();
    filterB.clear();
    searchColumns.clear();
    resultColumns.clear();
    headers.clear();
    headerDescs.clear();
    filter = &filterA;
    filtered = false;
    keyWidth = 8;
    columnMode = 0;
    headers << tr("Acronym") << tr("Result");
}

void LutData::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QString columnLine;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.startsWith(QLatin1String("#N:"))) {
            headers = line.mid(3).trimmed().split(QLatin1Char('|'));
        } else if (line.startsWith(QLatin1String("#L:"))) {
            headerDescs = line.mid(3).trimmed().split(QLatin1Char('|'));
        } else if (line.startsWith(QLatin1String("#F:"))) {
            columnLine = line.mid(3).section(QLatin1Char('#'), 0, 0).trimmed();
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else {
            const QString key = line.section(QLatin1Char('|'), 0, 0);
            if (key.isEmpty())
                continue;
            rows << line;
            keyWidth = qMax(keyWidth, int(key.size()));
            if (columnMode == 0)
                columnMode = 1;
            if (line.contains(QLatin1Char('|')))
                columnMode = 2;
        }
    }
    if (!columnLine.isEmpty()) {
        const int cols = numCols();
        Q_UINT32RangeList search;
        unsigned int pos = 0;
        if (search.updateList(columnLine.section(QLatin1Char('|'), 0, 0), pos)) {
            const int last = columnMode == 1 ? 1 : cols;
            for (int c = 0; c < last; ++c) {
                if (search.isInRange(unsigned(c + 1)))
                    searchColumns << c;
            }
        }
        Q_UINT32RangeList result;
        if (result.updateList(columnLine.section(QLatin1Char('|'), 1, 1), pos)) {
            for (const Q_UINT32Range *r : result.ranges) {
                for (unsigned long long v = r->low; v <= r->high; ++v) {
                    if (v > unsigned(cols))
                        break;
                    if (v >= 1)
                        resultColumns << int(v - 1);
                }
            }
        }
    }
    if (searchColumns.isEmpty())
        searchColumns << 0;
    if (!headers.isEmpty())
        keyWidth = qMax(keyWidth, int(headers.first().size()));
}

int LutData::numRows() const
{
    return int(filtered ? filter->size() : rows.size());
}

int LutData::numCols() const
{
    return columnMode == 1 ? 1 : int(headers.size());
}

QString LutData::getHeaderDesc(int column) const
{
    if (column >= 0 && column < headerDescs.size())
        return headerDescs.at(column);
    return headers.value(column);
}

int LutData::rowIndex(int visibleRow) const
{
    if (visibleRow < 0 || visibleRow >= numRows())
        return -1;
    return filtered ? filter->at(visibleRow) : visibleRow;
}

QString LutData::getRecord(int row) const
{
    const int i = rowIndex(row);
    return i < 0 ? QString() : rows.at(i);
}

QString LutData::cellOf(const QString &line, int column) const
{
    const int cols = numCols();
    if (column < 0 || column >= cols)
        return QString();
    if (columnMode == 1)
        return line;
    if (column == cols - 1)
        return line.section(QLatin1Char('|'), column);
    return line.section(QLatin1Char('|'), column, column);
}

QString LutData::cell(int row, int column) const
{
    const int i = rowIndex(row);
    return i < 0 ? QString() : cellOf(rows.at(i), column);
}

int LutData::applyFilter(const QList<int> &columns, const QString &text, LUT_Match mode)
{
    const QStringList terms = parseSearchTerms(text);
    const QString only = terms.size() == 1 ? terms.first() : text;
    QList<int> *result = filter == &filterA ? &filterB : &filterA;
    result->clear();
    const int visible = numRows();
    for (int r = 0; r < visible; ++r) {
        const int idx = rowIndex(r);
        const QString &line = rows.at(idx);
        for (int c : columns) {
            const QString cellText = cellOf(line, c);
            bool match = false;
            if (mode == LUT_MATCH_ONLY) {
                // The whole cell, letter case included: "glu" is not the key GLU.
                match = cellText == only;
            } else if (mode == LUT_MATCH_ANY) {
                match = terms.isEmpty();
                for (const QString &t : terms) {
                    if (cellText.contains(t, Qt::CaseInsensitive)) {
                        match = true;
                        break;
                    }
                }
            } else {
                match = true;
                for (const QString &t : terms) {
                    if (!cellText.contains(t, Qt::CaseInsensitive)) {
                        match = false;
                        break;
                    }
                }
            }
            if (match) {
                result->append(idx);
                break;
            }
        }
    }
    filtered = true;
    filter->clear();
    filter = result;
    return int(result->size());
}

void LutData::clearFilter()
{
    filterA.clear();
    filterB.clear();
    filter = &filterA;
    filtered = false;
}

QString LutData::getMatchValue(const QString &key) const
{
    if (key.isEmpty())
        return QString();
    for (const QString &line : rows) {
        // Keys match exactly, letter case included, so an edit check never
        // takes a table value for a key that only resembles one.
        if (line.section(QLatin1Char('|'), 0, 0) != key)
            continue;
        if (resultColumns.isEmpty())
            return columnMode == 2 ? line.section(QLatin1Char('|'), 1) : key;
        QStringList parts;
        const QStringList cells = line.split(QLatin1Char('|'));
        for (int c : resultColumns)
            parts << cells.value(c);
        return parts.join(QLatin1Char('|'));
    }
    return QString();
}

void LutMap::addLutData(LutData *table)
{
    if (!table || tables.contains(table->name))
        return;
    tables.insert(table->name, table);
}

void LutMap::clear()
{
    const QList<LutData *> all = tables.values();
    tables.clear();
    qDeleteAll(all);
}
