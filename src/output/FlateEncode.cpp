#include "output/FlateEncode.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// The stream qCompress makes at level 9 (compress2: default window, memory
// level and strategy), without Qt's length prefix. The samples are fed a
// band of rows at a time, so that no copy of the whole picture's samples
// is made besides the compressed result; deflate gives the same bytes
// however its input is cut.
class Deflater
{
public:
    explicit Deflater(QByteArray &result)
        : out(result)
    {
        ok = deflateInit(&z, 9) == Z_OK;
    }
    ~Deflater()
    {
        if (ok)
            deflateEnd(&z);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool add(const unsigned char *bytes, size_t length) { return ok && run(bytes, length, Z_NO_FLUSH); }
    bool finish() { return ok && run(nullptr, 0, Z_FINISH); }

private:
    bool run(const unsigned char *bytes, size_t length, int flush)
    {
        z.next_in = const_cast<unsigned char *>(bytes);
        z.avail_in = uInt(length);
        for (;;) {
            if (out.size() - written < 16384)
                out.resize(std::max<qsizetype>(out.size() * 2, written + 65536));
            z.next_out = reinterpret_cast<unsigned char *>(out.data()) + written;
            z.avail_out = uInt(out.size() - written);
            const int r = deflate(&z, flush);
            written = out.size() - qsizetype(z.avail_out);
            if (r == Z_STREAM_END) {
                out.resize(written);
                return true;
            }
            if (r != Z_OK && r != Z_BUF_ERROR)
                return ok = false;
            if (flush == Z_NO_FLUSH && z.avail_in == 0)
                return true;
        }
    }

    QByteArray &out;
    z_stream z {};
    qsizetype written = 0;
    bool ok = false;
};

} // namespace

bool flateEncode(QImage &image, QByteArray &out, bool gray)
{
    out.clear();
    if (image.isNull())
        return false;
    const int w = image.width();
    const int h = image.height();
    QByteArray packed;
    Deflater deflater(packed);
    bool ok = true;
    if (image.depth() == 1) {
        const size_t rowBytes = (size_t(w) + 7) / 8;
        for (int y = 0; y < h && ok; ++y)
            ok = deflater.add(image.constScanLine(y), rowBytes);
    } else {
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        const size_t rowBytes = size_t(w) * (gray ? 1 : 3);
        // A band of rows: large enough that deflate is called seldom, small
        // enough to stay in the cache while it reads it.
        const int bandRows = std::max(1, int(65536 / std::max<size_t>(rowBytes, 1)));
        std::vector<unsigned char> band(rowBytes * size_t(bandRows));
        for (int y0 = 0; y0 < h && ok; y0 += bandRows) {
            const int rows = std::min(bandRows, h - y0);
            unsigned char *p = band.data();
            for (int y = y0; y < y0 + rows; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                if (gray) {
                    for (int x = 0; x < w; ++x) {
                        const QRgb c = line[x];
                        *p++ = static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32);
                    }
                } else {
                    for (int x = 0; x < w; ++x) {
                        const QRgb c = line[x];
                        p[0] = static_cast<unsigned char>(qRed(c));
                        p[1] = static_cast<unsigned char>(qGreen(c));
                        p[2] = static_cast<unsigned char>(qBlue(c));
                        p += 3;
                    }
                }
            }
            ok = deflater.add(band.data(), rowBytes * size_t(rows));
        }
    }
    if (!ok || !deflater.finish())
        return false;
    if (packed.isEmpty())
        return false;
    out = std::move(packed);
    return true;
}
