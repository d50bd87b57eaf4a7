#include "util/SavedListLines.h"

QStringList readSavedListLines(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QStringList out;
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.section(QLatin1Char('|'), 0, 0).isEmpty())
            continue;
        out.append(text);
    }
    return out;
}
