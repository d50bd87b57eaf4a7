/*
 * Keeps the lines of a page sorted by text, so that two copies can be compared index by index and
 * the stamp of a change between them found.
 */
#include "model/PageCopy.h"

#include <algorithm>

PageCopy PageCopy::nothingStored()
{
    // Marking the empty copy as read lets it equal another empty read.
    PageCopy copy;
    copy.read = true;
    return copy;
}

void PageCopy::add(char kind, const QString &text, const QString &modified)
{
    read = true;
    Line line { QLatin1Char(kind) + QLatin1Char('|') + text, modified };
    // Inserts behind lines of equal text, so duplicates are kept.
    const auto at = std::upper_bound(
        lines.begin(), lines.end(), line, [](const Line &a, const Line &b) { return a.text < b.text; });
    lines.insert(at, std::move(line));
}

bool PageCopy::sameAs(const PageCopy &other) const
{
    if (!read || !other.read || lines.size() != other.lines.size())
        return false;
    // Stamps are not compared, only texts.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).text != other.lines.at(i).text)
            return false;
    return true;
}

QString PageCopy::changeStampSince(const PageCopy &earlier) const
{
    // The time of a stamp after its login: "yy/mm/dd hh:mm:ss" orders as
    // text.
    const auto when = [](const QString &stamp) { return stamp.section(QLatin1Char(' '), 1); };
    QList<Line> before = earlier.lines;
    QString record;
    QString newest;
    for (const Line &line : lines) {
        const auto same
            = std::find_if(before.begin(), before.end(), [&line](const Line &old) { return old.text == line.text; });
        if (same != before.end()) {
            // Each earlier line is used up by one match, so a text held once before and twice now
            // leaves one line as new.
            before.erase(same);
            continue;
        }
        if (line.modified.isEmpty())
            continue;
        if (line.text.startsWith(QLatin1String("d|")))
            record = line.modified;
        else if (newest.isEmpty() || when(line.modified) > when(newest))
            newest = line.modified;
    }
    return record.isEmpty() ? newest : record;
}
