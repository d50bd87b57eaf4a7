#pragma once

// A picture of noise as a PNG, for a test that needs an upload of some
// size: noise does not compress, so its PNG is about as large as its
// pixels. Header only, for suites that link Qt Gui.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The PNG of a square of `side` pixels, the same noise each time.
inline QByteArray noisePng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int i = 0; i < side; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            line[i] = 0xff000000u | (x & 0xffffffu);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
