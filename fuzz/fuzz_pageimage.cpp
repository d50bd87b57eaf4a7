// Page images from random bytes. With the first byte even, the rest are run
// lists for both barcode decoders and the run-list builder; with it odd, a
// small 1-bit or 8-bit page whose size comes from the next bytes and whose
// pixels (and palette) from the rest goes through the bar search, the
// register-and-read with the turn, the box searches and the scale line.

#include "import/VXImage.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void runLists(const uint8_t *data, size_t size)
{
    // Two bytes a run, signed: any widths, zeros and signs in any order.
    std::vector<int> runs;
    for (size_t i = 0; i + 1 < size; i += 2)
        runs.push_back(int(int16_t(uint16_t(data[i]) | uint16_t(data[i + 1]) << 8)));
    const int n = int(runs.size());
    (void)V3_decode(n, runs.data());
    (void)code39_decode(n, runs.data(), 0);
    const QByteArray checked = code39_decode(n, runs.data(), 1);
    // A text read with the check is also read without it, one character longer.
    if (!checked.isEmpty() && code39_decode(n, runs.data(), 0).size() != checked.size() + 1)
        std::abort();

    std::vector<int> profile(size);
    for (size_t i = 0; i < size; ++i)
        profile[i] = data[i] & 1;
    int count = -1;
    const std::vector<int> list
        = VXImage::getRunLengthData(profile.data(), int(size), size > 0 ? int(data[0] >> 1) % 16 - 1 : -1, count);
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += std::abs(list[size_t(i)]);
    if (size > 0 && total != int(size))
        std::abort();
}

void page(const uint8_t *data, size_t size)
{
    if (size < 8)
        return;
    const bool mono = data[0] & 2;
    const bool wide = data[0] & 4;
    const int w = 1 + (wide ? (data[1] | (data[2] & 3) << 8) : data[1] % 200);
    const int h = 1 + data[3] % (wide ? 250 : 200);
    const int colours = 1 + data[4] % 16;
    data += 5;
    size -= 5;

    QImage image(w, h, mono ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull())
        return;
    if (mono) {
        image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    } else {
        // A short palette: indices beyond it read as black.
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i) {
            const uint8_t g = size ? data[size_t(i) % size] : 0;
            table << qRgb(g, uint8_t(g * 7), uint8_t(255 - g));
        }
        image.setColorTable(table);
    }
    // The pixels repeat the bytes; mostly light pages come from bytes that
    // are mostly zero (index 0 is the lightest in neither case).
    size_t k = 0;
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        const int bytes = mono ? (w + 7) / 8 : w;
        for (int x = 0; x < bytes; ++x)
            line[x] = data[k++ % size];
    }

    VXImage page(image);
    int x1 = -7, y1 = -7, x2 = -7, y2 = -7;
    if (page.find_horizontal_line(x1, y1, x2, y2) == page.barcodeText.isEmpty())
        std::abort();
    int study = 0, plate = 0, visit = 0;
    bool hasVisit = false;
    VXImage turned(image);
    (void)turned.alignReadBarcode(true, study, plate, visit, hasVisit);
    VXImage top(image);
    (void)top.V3values(study, plate, visit, hasVisit);

    // The box searches: their cost grows with the page, so only small ones.
    if (qint64(w) * h <= 40000) {
        QRect rect(QPoint(int(data[0 % size]) - 20, int(data[1 % size]) - 20),
            QPoint(int(data[2 % size]) - 20, int(data[3 % size]) - 20));
        (void)page.getCrfBox(&rect);
        (void)page.getVASLine(&rect);
        (void)page.look_for_valid_boxes(QPoint(data[4 % size] % (w + 2) - 1, data[5 % size] % (h + 2) - 1));
    }
    const VXImage searched(image);
    if (QImage(searched) != image)
        std::abort();

    // The shifts and the colour reduction on the same page.
    VXImage shifted(image);
    shifted.align(0, 0, int(data[0 % size]) - 128, int(data[1 % size]) - 128);
    shifted.normalize(data[2 % size] % 20, data[3 % size] % 20, data[4 % size] % 20, data[5 % size] % 20);
    shifted.translate(data[6 % size] % (h + 2) - 1);
    (void)VXColorMap().convertImage(image, 1 + data[0 % size] % 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    if (data[0] & 1)
        page(data, size);
    else
        runLists(data + 1, size - 1);
    return 0;
}
