/*
 * Turns the bytes of a configuration file into ordered key and value entries, turns such entries
 * back into bytes, and reads a number from a value.
 */
#include "output/PdfConfigFile.h"

QList<PdfConfigEntry> parsePdfConfig(const QByteArray &bytes)
{
    QList<PdfConfigEntry> entries;
    qsizetype start = 0;
    int lines = 0;
    // Skipped lines count towards the limit too.
    while (start < bytes.size() && lines < pdfConfigMaxLines) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        start = end + 1;
        ++lines;
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        // "key=" is dropped as having no value, while "=x" is kept with an empty key.
        if (eq < 0 || eq + 1 >= line.size())
            continue;
        entries.append({ QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)) });
    }
    return entries;
}

QByteArray formatPdfConfig(const QList<PdfConfigEntry> &entries)
{
    QByteArray out;
    for (const PdfConfigEntry &e : entries) {
        out += e.key.toUtf8();
        out += '=';
        out += e.value.toUtf8();
        out += "\r\n";
    }
    return out;
}

int pdfConfigNumber(const QString &value)
{
    bool ok = false;
    // A number too large for int also fails here and gives 0.
    const int n = value.toInt(&ok, 10);
    return ok ? n : 0;
}
