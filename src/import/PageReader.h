#pragma once

#include <QImage>

#include <cmath>

// Reads the grey sums (11 R + 16 G + 5 B) of a page's pixels straight from
// its scan lines, with the values QImage::pixel gives (palette pages through
// their colour table, an index beyond the table reading as 0), so that the
// searches need neither a converted copy of the page nor a call per pixel.
// The reader holds the image's bits: the image must not change while it lives.
class PageReader
{
public:
    // 11 R + 16 G + 5 B of a dark pixel stays below this.
    static constexpr int DarkSum = 7040;

    explicit PageReader(const QImage &image)
        : img(image)
        , bits(image.constBits())
        , bpl(image.bytesPerLine())
        , w(image.width())
        , h(image.height())
    {
        switch (image.format()) {
        case QImage::Format_Mono:
            kind = Mono;
            break;
        case QImage::Format_MonoLSB:
            kind = MonoLSB;
            break;
        case QImage::Format_Indexed8:
            kind = Indexed;
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            kind = Rgb32;
            break;
        default:
            kind = Other;
            break;
        }
        if (kind == Mono || kind == MonoLSB || kind == Indexed) {
            const int n = qMin(image.colorCount(), 256);
            for (int i = 0; i < n; ++i)
                palette[i] = sumOf(image.color(i));
        }
        if (!bits)
            w = h = 0;
    }

    static int sumOf(QRgb c) { return 11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c); }

    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }

    // The grey sum of a pixel inside the page.
    int sum(int x, int y) const
    {
        const uchar *line = bits + qsizetype(y) * bpl;
        switch (kind) {
        case Mono:
            return palette[(line[x >> 3] >> (7 - (x & 7))) & 1];
        case MonoLSB:
            return palette[(line[x >> 3] >> (x & 7)) & 1];
        case Indexed:
            return palette[line[x]];
        case Rgb32:
            return sumOf(reinterpret_cast<const QRgb *>(line)[x]);
        case Other:
            break;
        }
        return sumOf(img.pixel(x, y));
    }

    int grey(int x, int y) const { return sum(x, y) / 32; }
    // Outside the page a pixel reads as light.
    bool dark(int x, int y) const { return inside(x, y) && sum(x, y) < DarkSum; }

private:
    enum Kind { Mono, MonoLSB, Indexed, Rgb32, Other };
    const QImage &img;
    const uchar *bits;
    qsizetype bpl;
    int w;
    int h;
    Kind kind = Other;
    int palette[256] = {};
};

// The direction of a line in 16.16 fixed point, truncated toward zero. A
// line of length 0 has no direction and counts as running along the row.
struct LineDirection
{
    qint64 cos16 = 65536;
    qint64 sin16 = 0;
    qint64 dx = 0;
    qint64 dy = 0;

    LineDirection(int x1, int y1, int x2, int y2)
        : dx(qint64(x2) - x1)
        , dy(qint64(y2) - y1)
    {
        const qint64 len = qint64(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
        if (len != 0) {
            cos16 = dx * 65536 / len;
            sin16 = dy * 65536 / len;
        }
    }
};
