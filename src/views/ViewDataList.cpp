/*
 * Reads a text stream as UTF-8 and returns its trimmed lines in order, from which
 * SavedRecordList::load() makes its records.
 */
#include "views/ViewDataList.h"

#include <QStringConverter>
#include <QTextStream>

QStringList readSavedListLines(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::Utf8);
    QStringList out;
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            out.append(text);
    }
    return out;
}
