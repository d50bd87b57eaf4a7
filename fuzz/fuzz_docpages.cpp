// The document import's page step from random bytes. With the first byte
// even, the rest is what the renderer printed; with it odd, the rest is a
// page file as the renderer left it (a PNG or anything else), and with a
// first byte of the form 4n + 3 also a small raw colour page made from the
// bytes, each loaded, halved, reduced and read for its barcode.

#include "import/DocPages.h"

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

void step(const QImage &page)
{
    const QImage prepared = DocPages::preparePage(page);
    if (prepared.isNull())
        return;
    if (prepared.depth() != 1 && prepared.colorCount() > 64)
        std::abort();
    const QString entry = DocPages::pageEntry(prepared, QStringLiteral("/tmp/p|x.png"));
    // The file name always ends the entry whole.
    if (!entry.endsWith(QLatin1String("|/tmp/p|x.png")) || entry.count(QLatin1Char('|')) != 4)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if ((data[0] & 1) == 0) {
        const QString warning = DocPages::rendererWarning(rest);
        if (!warning.isEmpty()
            && (!warning.startsWith(QLatin1String("VXgs: ****")) || warning.contains(QLatin1Char('\n'))))
            std::abort();
        return 0;
    }
    QImage page;
    if (page.loadFromData(rest, "PNG") && qint64(page.width()) * page.height() <= 4000000)
        step(page);
    if ((data[0] & 3) == 3 && rest.size() >= 2) {
        const int w = 1 + uint8_t(rest[0]) * 4;
        const int h = 1 + uint8_t(rest[1]) * 4;
        QImage raw(w, h, QImage::Format_RGB32);
        raw.fill(Qt::white);
        const qsizetype n = qMin<qsizetype>(rest.size() - 2, qsizetype(w) * h);
        for (qsizetype i = 0; i < n; ++i) {
            const uint8_t b = uint8_t(rest[2 + i]);
            raw.setPixel(int(i % w), int(i / w), qRgb(b & 0xe0, (b & 0x1c) << 3, (b & 3) << 6));
        }
        step(raw);
    }
    return 0;
}
