#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The page step of the CRF document import, without any window: the
// renderer's arguments and what it prints, and each rendered page file
// loaded, halved, reduced to 64 colours and read for its barcode.
namespace DocPages {

// The arguments the page renderer gets: 24-bit colour PNG pages at 204 x 196
// dots per inch, one file per page named by the pattern (its "%03d" is the
// page number from 1), in batch mode so that it ends after the last page; the
// document by its absolute path, so that a name beginning with "-" is no option.
QStringList renderArguments(const QString &outputPattern, const QString &pdfFile);

// The page file of page n of one rendering: dir + prefix + "-" + n in at
// least three digits + ".png".
QString pageFile(const QString &dir, const QString &prefix, int page);

// What the renderer printed, read up to the first zero byte as Latin-1 and
// trimmed: "VXgs: " and its first line when it begins with "****", else
// empty.
QString rendererWarning(const QByteArray &output);

// A rendered page prepared for reading: halved in width (smoothly), a
// one-bit page as Format_Mono, a deeper one reduced to at most 64 colours
// as an 8-bit indexed image. Null for a null page.
QImage preparePage(const QImage &page);

// The page file loaded as PNG and prepared; null when it is no PNG page.
QImage loadImage(const QString &file);

// The entry of one prepared page: plate, visit (also 0 when the barcode
// carried one) and study in decimal, each empty when the barcode gave none,
// and the file, joined by "|"; "|||" + file when no barcode could be read.
QString pageEntry(const QImage &prepared, const QString &file);

} // namespace DocPages
