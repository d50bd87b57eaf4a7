/*
 * Keeps counts by level and status in three fixed arrays, which load fills and getters with index
 * checks read. Sums by level, by status or overall are added up anew on each call, so no stored
 * total can fall out of step with the arrays. isLevelVisible combines these counts with the label
 * list that setLevelLabels points to.
 */
#include "status/StatusMatrix.h"

#include <QTextStream>

#include <cstring>

namespace {

bool validLevel(int level)
{
    return level >= 0 && level < 8;
}

// A field of a count line: blanks around the digits allowed, anything else
// (or a number beyond 32 bits) counts 0.
qint32 countField(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

StatusMatrix::StatusMatrix()
{
    clear();
}

// The count arrays have no initialisers, so the constructor relies on this for its zeros. The
// label pointer is left as it is.
void StatusMatrix::clear()
{
    std::memset(dataCounts, 0, sizeof dataCounts);
    std::memset(qcCounts, 0, sizeof qcCounts);
    std::memset(rsnCounts, 0, sizeof rsnCounts);
}

void StatusMatrix::setLevelLabels(const QStringList &labels)
{
    levelLabels = &labels;
}

int StatusMatrix::dataCnt() const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += dataCntLevel(l);
    return n;
}

int StatusMatrix::qcCnt() const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += qcCntLevel(l);
    return n;
}

int StatusMatrix::rsnCnt() const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += rsnCntLevel(l);
    return n;
}

int StatusMatrix::dataCntLevel(int level) const
{
    int n = 0;
    for (int s = 0; s < 4; ++s)
        n += dataCnt(level, s);
    return n;
}

int StatusMatrix::qcCntLevel(int level) const
{
    int n = 0;
    for (int s = 0; s < 3; ++s)
        n += qcCnt(level, s);
    return n;
}

int StatusMatrix::rsnCntLevel(int level) const
{
    int n = 0;
    for (int s = 0; s < 3; ++s)
        n += rsnCnt(level, s);
    return n;
}

int StatusMatrix::dataCntStatus(int status) const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += dataCnt(l, status);
    return n;
}

int StatusMatrix::qcCntStatus(int status) const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += qcCnt(l, status);
    return n;
}

int StatusMatrix::rsnCntStatus(int status) const
{
    int n = 0;
    for (int l = 0; l < 8; ++l)
        n += rsnCnt(l, status);
    return n;
}

// A level of 8 or a status of 4 reads as 0 instead of running past the array; the sums above pass
// their arguments on unchecked and rely on this.
int StatusMatrix::dataCnt(int level, int status) const
{
    return validLevel(level) && status >= 0 && status < 4 ? dataCounts[level][status] : 0;
}

int StatusMatrix::qcCnt(int level, int status) const
{
    return validLevel(level) && status >= 0 && status < 3 ? qcCounts[level][status] : 0;
}

int StatusMatrix::rsnCnt(int level, int status) const
{
    return validLevel(level) && status >= 0 && status < 3 ? rsnCounts[level][status] : 0;
}

bool StatusMatrix::isLevelVisible(int level) const
{
    if (validLevel(level) && dataCntLevel(level) + qcCntLevel(level) + rsnCntLevel(level) > 0)
        return true;
    // Until a list is set, a level without counts stays hidden. The size test keeps at() in range
    // when there are fewer labels than levels.
    if (!levelLabels || level < 0 || level >= levelLabels->size())
        return false;
    return !levelLabels->at(level).isEmpty();
}

// Levels the stream ends before reaching keep the counts they had, so a reload that must not show
// old numbers needs clear first.
void StatusMatrix::load(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    for (int level = 0; level < 8; ++level) {
        QStringList f;
        for (;;) {
            if (stream.atEnd())
                return;
            // Simplifying first makes a line of blanks empty and lets an indented # still mark a
            // comment.
            const QString line = stream.readLine().simplified();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            f = line.split(QLatin1Char('|'));
            if (f.size() >= 10)
                break;
        }
        for (int s = 0; s < 4; ++s)
            dataCounts[level][s] = countField(f.at(s));
        for (int s = 0; s < 3; ++s) {
            qcCounts[level][s] = countField(f.at(4 + s));
            rsnCounts[level][s] = countField(f.at(7 + s));
        }
    }
}
