// The bookmarked-PDF configuration reader on any bytes: it never reads past
// its hundred lines, every entry has a key-free "=" split and a value, and
// what it reads writes back to lines it reads the same.

#include "output/PdfConfigFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<PdfConfigEntry> entries = parsePdfConfig(input);
    if (entries.size() > pdfConfigMaxLines)
        std::abort();
    for (const PdfConfigEntry &e : entries) {
        if (e.value.isEmpty() || e.key.contains(QLatin1Char('=')) || e.key.contains(QLatin1Char('\n')))
            std::abort();
    }
    (void)pdfConfigNumber(entries.isEmpty() ? QString() : entries.first().value);
    // Keys and values that hold no line break survive a write and a read.
    QList<PdfConfigEntry> clean;
    for (const PdfConfigEntry &e : entries)
        if (!e.value.contains(QLatin1Char('\n')) && !e.value.contains(QLatin1Char('\r'))
            && !e.key.contains(QLatin1Char('\r')))
            clean.append(e);
    const QList<PdfConfigEntry> again = parsePdfConfig(formatPdfConfig(clean));
    if (again.size() != clean.size())
        std::abort();
    for (qsizetype i = 0; i < clean.size(); ++i)
        if (again.at(i).key != clean.at(i).key || again.at(i).value != clean.at(i).value)
            std::abort();
    return 0;
}
