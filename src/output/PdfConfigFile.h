#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The bookmarked-PDF configuration file: UTF-8 lines of a key, "=" and a
// value. The dialog owns what each key means; this reads and writes the
// lines.
struct PdfConfigEntry
{
    QString key;
    QString value;
};

// The first 100 lines of the bytes, each split at its first "=" (the key
// before it, untrimmed; the value after it, further "=" included). A line
// may end with LF or CR LF; lines without a value are left out. The entries
// keep the file's order, so a key given twice is there twice.
QList<PdfConfigEntry> parsePdfConfig(const QByteArray &bytes);
constexpr int pdfConfigMaxLines = 100;

// The lines as written: "key=value" each followed by CR LF, in UTF-8.
QByteArray formatPdfConfig(const QList<PdfConfigEntry> &entries);

// A number of the file: a base-10 integer, 0 for anything else.
int pdfConfigNumber(const QString &value);
