#include "output/FlateEncode.h"

bool flateEncode(QImage &image, QByteArray &out, bool gray)
{
    out.clear();
    if (image.isNull())
        return false;
    const int w = image.width();
    const int h = image.height();
    QByteArray raw;
    if (image.depth() == 1) {
        const qsizetype rowBytes = (qsizetype(w) + 7) / 8;
        raw.reserve(rowBytes * h);
        for (int y = 0; y < h; ++y)
            raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    } else {
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        raw.resize(qsizetype(w) * h * (gray ? 1 : 3));
        char *p = raw.data();
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                if (gray) {
                    *p++ = char((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32);
                } else {
                    *p++ = char(qRed(c));
                    *p++ = char(qGreen(c));
                    *p++ = char(qBlue(c));
                }
            }
        }
    }
    QByteArray packed = qCompress(raw, 9);
    if (packed.size() <= 4)
        return false;
    // Qt's four-byte length prefix is no part of a zlib stream.
    out = packed.mid(4);
    return true;
}
