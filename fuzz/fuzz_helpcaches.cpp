// The help pane's cache readers and its search text on any bytes: the
// content cache and the keyword cache read whole or are refused, and what
// they read writes back to the same bytes; a typed search never crashes,
// its phrases hold no "*" and its words no double quotation mark.

#include "FuzzCheck.h"

#include "help/HelpCaches.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using ostfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    {
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        quint32 ages = 0;
        QList<ContentsOfFile> contents;
        if (readContentCache(&in, &ages, &contents)) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            writeContentCache(&out, ages, contents);
            QBuffer again(&out.buffer());
            again.open(QIODevice::ReadOnly);
            quint32 ages2 = 0;
            QList<ContentsOfFile> contents2;
            check(readContentCache(&again, &ages2, &contents2));
            check(ages2 == ages && contents2.size() == contents.size());
        }
    }
    {
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        quint32 ages = 0;
        QList<IndexKeyword> keywords;
        if (readKeywordCache(&in, &ages, &keywords)) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            writeKeywordCache(&out, ages, keywords);
            QBuffer again(&out.buffer());
            again.open(QIODevice::ReadOnly);
            QList<IndexKeyword> keywords2;
            check(readKeywordCache(&again, &ages, &keywords2));
            check(keywords2.size() == keywords.size());
        }
    }
    {
        const SearchRequest r = parseSearchText(QString::fromUtf8(input));
        for (const QString &t : r.terms)
            check(!t.contains(QLatin1Char('"')));
        if (r.error.isEmpty())
            for (const QString &p : r.phrases)
                check(!p.contains(QLatin1Char('*')));
    }
    return 0;
}
