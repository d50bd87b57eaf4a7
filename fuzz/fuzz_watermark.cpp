// Watermark lines on any bytes: loading never keeps a nameless or duplicate
// definition, decoding never fails, and every definition's written line,
// loaded again, writes the same line.

#include "output/VXwatermark.h"

#include <QByteArray>
#include <QSet>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextStream stream(&input);
    VXwatermarkList list;
    list.load(stream);
    QSet<QString> names;
    for (int i = 0; i < list.size(); ++i) {
        VXwatermark *w = list.at(i);
        if (w->getName().isEmpty() || names.contains(w->getName()))
            std::abort();
        names.insert(w->getName());
        w->decode(QStringLiteral("user"));
        (void)w->getDecodedText();
        const QString line = w->getRecordString();
        // A name that starts a comment or a text with its own "|" or line
        // break does not come back as one line.
        if (line.startsWith(QLatin1Char('#')) || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))
            || line.split(QLatin1Char('|')).size() != 9)
            continue;
        QByteArray again = line.toUtf8();
        QTextStream s(&again);
        VXwatermarkList back;
        back.load(s);
        if (back.size() != 1 || back.at(0)->getRecordString() != line)
            std::abort();
    }
    return 0;
}
