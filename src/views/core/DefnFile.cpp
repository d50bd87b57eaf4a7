/*
 * Filters a definitions file in one pass, keeping each accepted record line and its name at the
 * same index of two parallel lists.
 */
#include "views/core/DefnFile.h"

#include <QSet>
#include <QStringConverter>
#include <QTextStream>

namespace DefnFile {

Lines read(QTextStream &in, const QString &headerPrefix, int shortest)
{
    in.setEncoding(QStringConverter::Utf8);
    Lines out;
    QSet<QString> seen;
    bool header = false;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            // A file that is empty or holds only comments ends as Ok with no lines, so callers
            // must check for that themselves.
            if (line.startsWith(headerPrefix))
                header = true;
            continue;
        }
        if (!header) {
            out.result = Result::NotValid;
            out.lines.clear();
            out.names.clear();
            return out;
        }
        // The length is counted after trimming and includes the "|" signs.
        if (line.size() < shortest)
            continue;
        const QString name = line.section(QLatin1Char('|'), 0, 0);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        out.lines.append(line);
        out.names.append(name);
    }
    return out;
}

} // namespace DefnFile
