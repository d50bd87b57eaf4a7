/*
 * Finds the long bar near the top of a page, straightens and shifts the page by it, and locates
 * boxes and lines on it. The bar search traces dark pixels, refines the ends, checks the thickness
 * and accepts a bar only when a barcode can be read under it; the ends it reports are what the
 * align methods take. Searches read pixels through a PageReader, which needs the bits to stay put,
 * so the moving methods build a separate image and swap it in through replacePixels. That swap
 * also drops the stored barcode text, so the text has to be used before the page is moved. The two
 * recolouring methods touch just the colour table and keep the text.
 */
#include "import/VXImage.h"

#include "import/PageReader.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool isRgb32(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The page in a format whose units the shifts copy raw: 1-bit pages most
// significant bit first, 8-bit indexed and 32-bit pages as they are, every
// other format as 32-bit RGB.
QImage unitFormatPage(const QImage &page)
{
    const QImage::Format f = page.format();
    // copyUnit picks bits from the most significant end, so the other bit order has to be
    // converted first.
    if (f == QImage::Format_MonoLSB)
        return page.convertToFormat(QImage::Format_Mono);
    if (f == QImage::Format_Mono || f == QImage::Format_Indexed8 || isRgb32(f))
        return page;
    return page.convertToFormat(QImage::Format_RGB32);
}

// A page of the source's format, size and colour table filled with the
// margin value: bit 0, the given colour index, or opaque white.
QImage marginPage(const QImage &src, qint64 w, qint64 h, uint index)
{
    // The size comes in 64 bits so that the callers' sums can't wrap; an empty or oversized page
    // becomes a null image, which they pass on as the new page.
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return QImage();
    QImage dst(int(w), int(h), src.format());
    if (dst.isNull())
        return dst;
    // Pixels are copied as raw indices, which keep their colours only under the same table.
    dst.setColorTable(src.colorTable());
    dst.setDotsPerMeterX(src.dotsPerMeterX());
    dst.setDotsPerMeterY(src.dotsPerMeterY());
    // Zero bits are required here, not just a margin colour: copyUnit sets bits but does not clear
    // them.
    if (src.format() == QImage::Format_Mono)
        dst.fill(0u);
    else if (src.format() == QImage::Format_Indexed8)
        dst.fill(index);
    else
        dst.fill(0xFFFFFFFFu);
    return dst;
}

// Copies the unit of source pixel (sx, sy) to destination pixel (dx, dy).
inline void copyUnit(QImage::Format f, const uchar *srcLine, int sx, uchar *dstLine, int dx)
{
    if (f == QImage::Format_Mono) {
        if (srcLine[sx >> 3] & (0x80 >> (sx & 7)))
            dstLine[dx >> 3] |= uchar(0x80 >> (dx & 7));
    } else if (f == QImage::Format_Indexed8) {
        dstLine[dx] = srcLine[sx];
    } else {
        reinterpret_cast<quint32 *>(dstLine)[dx] = reinterpret_cast<const quint32 *>(srcLine)[sx];
    }
}

} // namespace

VXImage::VXImage() = default;

VXImage::VXImage(const QImage &image)
    : QImage(image.format() == QImage::Format_MonoLSB ? image.convertToFormat(QImage::Format_Mono) : image)
{ }

VXImage::~VXImage() = default;

// The barcode text was read from the old pixels, so it goes with them. A null image is accepted
// and leaves a null page.
void VXImage::replacePixels(const QImage &image)
{
    QImage::operator=(image);
    barcodeText.clear();
}

bool VXImage::BITMAP_GET_PIXEL(int x, int y, int threshold) const
{
    // The weights 11, 16 and 5 add up to 32, so the division gives a grey of 0 to 255; pure red
    // gives 2805 / 32 = 87. Off the page the answer is false.
    return valid(x, y) && PageReader::sumOf(pixel(x, y)) / 32 < threshold;
}

// Looks for a dark horizontal line about as wide as the rectangle, from six rows below it upward,
// and returns the lowest match. L and R stop on the first light pixels, so the result is one pixel
// wider than the ink at each end.
QRect VXImage::getVASLine(QRect *rect) const
{
    if (isNull() || !rect || rect->right() < rect->left() || rect->bottom() < rect->top())
        return QRect();
    const PageReader page(*this);
    const int W = page.width();
    const int H = page.height();
    if (rect->left() < 0 || rect->left() >= W || rect->top() < 0 || rect->top() >= H)
        return QRect();
    const int w = rect->right() - rect->left() + 1;
    // The span may differ by a tenth: for a rectangle 200 wide, 180 to 220 is accepted.
    const int tol = int(w * 0.1 + 0.5);
    const int mid = rect->left() + (rect->right() - rect->left()) / 2;
    for (int y = rect->bottom() + 6; y >= rect->top(); --y) {
        if (y >= H)
            continue;
        int L = mid;
        int R = mid + 1;
        // Each side moves on its own as long as its pixel is dark; the row ends when both are
        // stuck or one leaves the page.
        while (L >= 0 && R < W) {
            const bool leftDark = page.dark(L, y);
            const bool rightDark = page.dark(R, y);
            if (leftDark)
                --L;
            if (rightDark)
                ++R;
            if (!leftDark && !rightDark)
                break;
        }
        if (std::abs(w - (R - L + 1)) <= tol)
            return QRect(QPoint(L, y), QPoint(R, y));
    }
    return QRect();
}

// Grows a box from a seed on the paper inside it: out to ink on both sides, up the two sides to a
// fully inked row, then down to another. Null when the outline isn't closed or its size is out of
// range.
QRect VXImage::look_for_valid_box(QPoint seed) const
{
    if (isNull() || !valid(seed))
        return QRect();
    const PageReader page(*this);
    const int W = page.width();
    const int H = page.height();
    const int sx = seed.x();
    const int sy = seed.y();
    // Ink is judged against the paper under the seed, so that boxes on a
    // grey or coloured page are found as on a white one.
    const int inkBelow = page.grey(sx, sy) - 20;
    // Paper of grey 230 makes ink anything below 210. A seed darker than 20 leaves no grey below
    // the limit, so no box is found from it.
    auto ink = [&](int x, int y) { return page.inside(x, y) && page.grey(x, y) < inkBelow; };
    auto rowInk = [&](int left, int right, int y) {
        for (int x = left; x <= right; ++x)
            if (!ink(x, y))
                return false;
        return true;
    };

    int L = sx;
    int R = sx;
    int top = -1;
    // Each pass of the side scans widens the box or ends the search, so the
    // passes are bounded by the page's width.
    for (;;) {
        while (L >= 0 && !ink(L, sy))
            --L;
        while (R < W && !ink(R, sy))
            ++R;
        if (L < 0 || R >= W)
            return QRect();
        bool widened = false;
        for (int y = sy; y >= 0; --y) {
            // A side that breaks off before the top edge was a mark inside the box, not its
            // border, so that side moves outward and both are followed again from the seed row.
            if (!ink(L, y)) {
                --L;
                widened = true;
                break;
            }
            if (!ink(R, y)) {
                ++R;
                widened = true;
                break;
            }
            if (rowInk(L, R, y)) {
                top = y;
                break;
            }
        }
        if (!widened)
            break;
    }
    if (top < 0)
        return QRect();

    int bottom = -1;
    for (int y = sy; y < H; ++y) {
        // The sides are settled by now, so a gap on the way down rejects the box instead of
        // widening it.
        if (!ink(L, y) || !ink(R, y))
            return QRect();
        if (rowInk(L, R, y)) {
            bottom = y;
            break;
        }
    }
    if (bottom < 0)
        return QRect();
    // Height of the returned rectangle, which starts one row above the top edge: edges at rows 100
    // and 120 give 22. Accepted are 6 to 99.
    const int rows = bottom - top + 2;
    if (rows < 6 || rows > 99 || R - L < 6)
        return QRect();
    return QRect(QPoint(L - 1, top - 1), QPoint(R, bottom));
}

QRect VXImage::getCrfBox(QRect *rect) const
{
    if (!rect || rect->right() < rect->left() || rect->bottom() < rect->top())
        return QRect();
    const double w = double(rect->right()) - rect->left() + 1;
    const double h = double(rect->bottom()) - rect->top() + 1;
    // Seeds lie at a quarter, half and three quarters of each side, row by row, so a mark under
    // one seed needn't hide the box. In a 40 by 40 rectangle at (100, 200), i = 5 gives (130,
    // 220).
    for (int i = 0; i < 9; ++i) {
        const int x = rect->left() + int(w * ((i % 3 + 1) * 0.25));
        const int y = rect->top() + int(h * ((i / 3 + 1) * 0.25));
        const QRect box = look_for_valid_box(QPoint(x, y));
        if (!box.isNull())
            return box;
    }
    return QRect();
}

// Collects a row of boxes outward from the one around the seed. Those on the left are prepended
// and those on the right appended, so the list runs from left to right.
QList<QRect> VXImage::look_for_valid_boxes(QPoint seed) const
{
    QList<QRect> boxes;
    const QRect first = look_for_valid_box(seed);
    if (first.isNull())
        return boxes;
    boxes.append(first);
    const int W = width();
    // The next box is sought half a width beyond the edge, then about three quarters: for a box 30
    // wide, 15 and then 22 pixels.
    const int half = first.width() / 2;
    const int far = int(half * 1.5);
    // Every box found contains its seed, which lies beyond the current box,
    // so each step moves strictly outward and the walks end at the edges.
    int x = first.left();
    for (;;) {
        QRect box = look_for_valid_box(QPoint(std::max(x - half, 0), seed.y()));
        if (box.isNull())
            box = look_for_valid_box(QPoint(std::max(x - far, 0), seed.y()));
        // A result that reaches back half a box or more over the current one is an enclosing frame
        // or the same box, not a neighbour.
        if (box.isNull() || box.right() >= x + half || box.left() >= x)
            break;
        boxes.prepend(box);
        x = box.left();
        if (x <= half)
            break;
    }
    x = first.right();
    for (;;) {
        QRect box = look_for_valid_box(QPoint(std::min(x + half, W - 1), seed.y()));
        if (box.isNull())
            box = look_for_valid_box(QPoint(std::min(x + far, W - 1), seed.y()));
        if (box.isNull() || box.left() <= x - half || box.right() <= x)
            break;
        boxes.append(box);
        x = box.right();
        if (x >= W - half)
            break;
    }
    return boxes;
}

// Returns the longest bar in the top quarter that has a readable barcode. The four coordinates are
// written only on success, and the stored text then belongs to that same bar.
bool VXImage::find_horizontal_line(int &x1, int &y1, int &x2, int &y2)
{
    barcodeText.clear();
    if (isNull() || width() == 0 || height() <= 3)
        return false;
    const qint64 W = width();
    const int H = height();
    const int T = int(W / 400);
    const int D = int(W / 80);
    // Lengths are compared squared, without a root. On a page 1700 wide L0 is 2312000 and the
    // limits 1849600 and 2774400 allow bars of about 1360 to 1665 pixels, or 80 to 98 percent of
    // the width.
    const qint64 L0 = (4 * W * W) / 5;
    const double lower = 0.8 * double(L0);
    const double upper = 1.2 * double(L0);
    qint64 best = 0;
    int last[4] = { 0, 0, 0, 0 };

    for (int y = 0; y < H / 4; ++y) {
        // The reader is made afresh per row: reading a barcode below stores
        // its text, never the pixels, so the bits stay where they are.
        const PageReader page(*this);
        int x = 0;
        while (x < W / 3) {
            if (!page.dark(x, y)) {
                ++x;
                continue;
            }
            bool thin = false;
            // The bar must be dark for T more rows below its start, 4 on a page 1700 wide, which
            // skips thin rules and specks.
            for (int t = 1; t <= T && !thin; ++t)
                thin = !page.dark(x, y + t);
            if (thin) {
                x += 2;
                continue;
            }
            // Trace the bar to the right, bridging gaps of up to 7 light
            // pixels and following it one or two rows up or down.
            int m = x;
            int j = y;
            int up = 0;
            int down = 0;
            // The limit keeps the look-ahead of 8 pixels on the page.
            while (m + 1 < W - 8) {
                bool ahead = false;
                for (int k = 1; k <= 8; ++k) {
                    if (page.dark(m + k, j)) {
                        m += k;
                        ahead = true;
                        break;
                    }
                }
                if (ahead)
                    continue;
                const int o = m + 1;
                // With nothing dark ahead, the nearer rows are tried before the farther ones. The
                // steps are summed per direction, because a slanted bar drifts one way while a
                // trace that climbs and falls by more than T each is no straight line.
                if (page.dark(o, j - 1)) {
                    j -= 1;
                    up += 1;
                } else if (page.dark(o, j + 1)) {
                    j += 1;
                    down += 1;
                } else if (page.dark(o, j - 2)) {
                    j -= 2;
                    up += 2;
                } else if (page.dark(o, j + 2)) {
                    j += 2;
                    down += 2;
                } else {
                    break;
                }
                m = o;
            }
            const int e = m + 1;
            // Too short for the bar, so the search resumes behind it on the same row.
            if (e < W / 2) {
                x = e;
                continue;
            }
            // A candidate: judged once, and the row is done either way.
            if (up > T && down > T)
                break;
            const qint64 d2 = qint64(e - x) * (e - x) + qint64(j - y) * (j - y);
            if (!(lower < double(d2) && double(d2) < upper))
                break;
            int ex1 = x, ey1 = y, ex2 = e, ey2 = j;
            find_ends(&ex1, &ey1, &ex2, &ey2);
            // Neighbouring rows of one bar usually lead to the same ends; judging them again would
            // repeat the costly barcode read.
            if (ex1 == last[0] && ey1 == last[1] && ex2 == last[2] && ey2 == last[3])
                break;
            last[0] = ex1;
            last[1] = ey1;
            last[2] = ex2;
            last[3] = ey2;
            const int density = calculate_density(ex1, ey1, ex2, ey2);
            if (density < T || density > D)
                break;
            // The length is checked before the barcode is read, since a successful read replaces
            // the stored text and a shorter bar must not do that.
            const qint64 len2 = qint64(ex2 - ex1) * (ex2 - ex1) + qint64(ey2 - ey1) * (ey2 - ey1);
            if (len2 <= best)
                break;
            if (read_barcode(ex1, ey1, ex2, ey2).isEmpty())
                break;
            x1 = ex1;
            y1 = ey1;
            x2 = ex2;
            y2 = ey2;
            best = len2;
            break;
        }
    }
    return best != 0;
}

// Moves both ends to the bar's top edge, so that the thickness and the barcode strip are measured
// from there. It starts a few pixels inside each end, climbs while the pixel above is dark, and
// steps outward until the ink stops.
void VXImage::find_ends(int *x1, int *y1, int *x2, int *y2) const
{
    if (!x1 || !y1 || !x2 || !y2)
        return;
    const PageReader page(*this);
    const int W = page.width();
    int count = 0;
    while (count < 4 && page.dark(*x1 + 1 + count, *y1))
        ++count;
    *x1 += count;
    int t = *x1 + 1;
    for (;;) {
        t = *x1 + 1;
        while (*y1 >= 2 && page.dark(t, *y1 - 1))
            --*y1;
        if (t < 2)
            break;
        if (!page.dark(*x1, *y1))
            break;
        --*x1;
    }
    *x1 = t;

    // The caller passes the column just after the last dark pixel, so this starts inside the bar;
    // the result is the last dark column itself.
    int r = *x2 - 4;
    for (;;) {
        while (*y2 >= 2 && page.dark(r, *y2 - 1))
            --*y2;
        if (r >= W)
            break;
        if (!page.dark(r + 1, *y2))
            break;
        ++r;
    }
    *x2 = r;
}

int VXImage::calculate_density(int x1, int y1, int x2, int y2) const
{
    const PageReader page(*this);
    const LineDirection dir(x1, y1, x2, y2);
    const qint64 step = dir.dx / 8;
    const qint64 depth = page.width() / 80;
    // A bar too near the bottom edge to be measured in full counts as 0.
    if (qint64(y1) + depth >= page.height())
        return 0;
    // A line shorter than eight columns has no sample points.
    if (step <= 0 || x1 + step >= x2 - step)
        return 0;
    qint64 total = 0;
    qint64 samples = 0;
    for (qint64 k = 1; x1 + k * step < x2 - step; ++k) {
        const qint64 bx = x1 + k * step * dir.cos16 / 65536;
        const qint64 by = y1 + k * step * dir.sin16 / 65536;
        for (qint64 t = 0; t < depth; ++t) {
            // Depth is measured square to the line, so a tilted bar isn't read as thicker than it
            // is.
            const qint64 px = bx + (-t * dir.sin16) / 65536;
            const qint64 py = by + t * dir.cos16 / 65536;
            if (px >= INT_MIN && px <= INT_MAX && py >= INT_MIN && py <= INT_MAX && page.dark(int(px), int(py)))
                ++total;
        }
        ++samples;
    }
    return int(total / samples);
}

void VXImage::align(int refX, int refY, int x1, int y1, int x2, int y2)
{
    // Two equal points give no direction, and the page and its barcode text stay as they are.
    if (x1 == x2 && y1 == y2)
        return;
    if (isNull())
        return;
    const QImage src = unitFormatPage(*this);
    if (src.isNull()) {
        replacePixels(src);
        return;
    }
    const QImage::Format f = src.format();
    const int W = src.width();
    const int H = src.height();
    const LineDirection dir(x1, y1, x2, y2);
    const uint fillIndex = f == QImage::Format_Indexed8 ? uint(src.pixelIndex(0, 0)) : 0u;
    // Rows above the higher end of the line are cut off: with refY 0, ends at rows 30 and 36 turn
    // a height of 2200 into 2170. The margin takes the colour index of the page's corner.
    QImage dst = marginPage(src, W, qint64(H) + refY - std::min(y1, y2), fillIndex);
    if (dst.isNull()) {
        replacePixels(dst);
        return;
    }
    // Fax pages of 864 and 1728 pixels have pixels higher than wide.
    const qint64 KX = (W == 864 || W == 1728) ? 68210 : 65536;
    const qint64 KY = (W == 864 || W == 1728) ? 62965 : 65536;
    std::vector<qint64> colX(static_cast<size_t>(W));
    std::vector<qint64> colY(static_cast<size_t>(W));
    // The offset along the line depends on the column alone, so it is worked out once here and the
    // pixel loop is left with additions.
    for (int i = 0; i < W; ++i) {
        colX[size_t(i)] = i * dir.cos16 / 65536;
        colY[size_t(i)] = i * dir.sin16 / KY;
    }
    // With a level line from (80, 30) and the reference (51, 0), the base is (29, 30), so target
    // pixel (51, 0) reads source pixel (80, 30).
    const qint64 baseX = qint64(x1) - refX;
    const qint64 baseY = qint64(y1) - refY;
    for (int r = 0; r < dst.height(); ++r) {
        const qint64 rowX = baseX + (-r * dir.sin16) / KX;
        const qint64 rowY = baseY + (r * dir.cos16 - refY) / 65536;
        uchar *dstLine = dst.scanLine(r);
        // Going from target to source gives each target pixel at most one source pixel, so the
        // turn leaves no holes; where the source lies off the page the margin stays.
        for (int i = 0; i < W; ++i) {
            const qint64 sx = rowX + colX[size_t(i)];
            const qint64 sy = rowY + colY[size_t(i)];
            if (sx >= 0 && sx < W && sy >= 0 && sy < H)
                copyUnit(f, src.constScanLine(int(sy)), int(sx), dstLine, i);
        }
    }
    replacePixels(dst);
}

void VXImage::align(int x1, int y1, int x2, int y2)
{
    // With the line's own start as reference the base shift is zero, so the page is levelled
    // without being moved to a fixed place.
    align(x1, y1, x1, y1, x2, y2);
}

void VXImage::alignTranslate(int x1, int y1, int x2, int y2)
{
    // The same reference point as in alignReadBarcode, and the one V3values expects.
    align(51, 0, x1, y1, x2, y2);
}

void VXImage::translate(int rows)
{
    // No caller shifts the page down: a negative count leaves it as it is.
    if (isNull() || rows < 0)
        return;
    const int H = height();
    // Drops rows from the top: 100 of 2200 leaves 2100. Dropping all of them or more leaves a null
    // page.
    QImage dst = marginPage(*this, width(), qint64(H) - rows, 0);
    if (!dst.isNull()) {
        // Whole rows are copied in the page's own format, so no conversion is needed; the smaller
        // stride keeps the copy within both images.
        const qsizetype bytes = std::min(dst.bytesPerLine(), bytesPerLine());
        for (int i = 0; i < dst.height(); ++i)
            std::memcpy(dst.scanLine(i), constScanLine(rows + i), size_t(bytes));
    }
    replacePixels(dst);
}

// Shifts the page without turning it so that point (c, d) lands on (a, b). The size changes by the
// same amounts: moving (80, 30) to (51, 0) takes 29 columns and 30 rows off.
void VXImage::normalize(int a, int b, int c, int d)
{
    if (isNull())
        return;
    const QImage src = unitFormatPage(*this);
    if (src.isNull()) {
        replacePixels(src);
        return;
    }
    const QImage::Format f = src.format();
    const int W = src.width();
    const int H = src.height();
    // The margin takes the paper's colour index below the point; a point
    // off the page gives index 0.
    uint fillIndex = 0;
    if (f == QImage::Format_Indexed8 && src.valid(c, d + 55))
        fillIndex = uint(src.pixelIndex(c, d + 55));
    QImage dst = marginPage(src, qint64(W) + a - c, qint64(H) + b - d, fillIndex);
    if (dst.isNull()) {
        replacePixels(dst);
        return;
    }
    const qint64 shiftX = qint64(c) - a;
    const qint64 shiftY = qint64(d) - b;
    for (int y = 0; y < dst.height(); ++y) {
        const qint64 sy = y + shiftY;
        // Rows and columns without a source keep the margin fill, which happens when the point
        // moves right or down.
        if (sy < 0 || sy >= H)
            continue;
        const uchar *srcLine = src.constScanLine(int(sy));
        uchar *dstLine = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x) {
            const qint64 sx = x + shiftX;
            if (sx >= 0 && sx < W)
                copyUnit(f, srcLine, int(sx), dstLine, x);
        }
    }
    replacePixels(dst);
}

void VXImage::turn(double degrees, bool keepWidth)
{
    if (isNull())
        return;
    QTransform matrix;
    matrix.rotate(degrees);
    if (keepWidth) {
        // A quarter turn swaps the sides, and this factor brings the width back: 1700 by 2200
        // becomes 2200 by 1700 and then about 1700 by 1314.
        const float s = float(width()) / float(height());
        matrix.scale(s, s);
    }
    // The fast mode takes the nearest pixel and blends no new colours in.
    replacePixels(transformed(matrix, Qt::FastTransformation));
}

void VXImage::rot90()
{
    // Positive angles turn clockwise, since y grows downward.
    turn(90, false);
}

void VXImage::rot90CCW()
{
    turn(-90, false);
}

void VXImage::rot90Scale()
{
    turn(90, true);
}

void VXImage::rot90CCWScale()
{
    turn(-90, true);
}

// Maps the greys onto a ramp, 0 to the first colour and 255 to the second; a channel from 0 to 100
// gets 50 at grey 128. Pages in other formats are left unchanged.
void VXImage::toGrayscale(QRgb from, QRgb to)
{
    if (format() != QImage::Format_Indexed8)
        return;
    QList<QRgb> table = colorTable();
    for (QRgb &entry : table) {
        const int g = PageReader::sumOf(entry) / 32;
        auto ramp = [g](int a, int b) { return a + g * (b - a) / 255; };
        entry = qRgba(ramp(qRed(from), qRed(to)), ramp(qGreen(from), qGreen(to)), ramp(qBlue(from), qBlue(to)), 255);
    }
    setColorTable(table);
}

void VXImage::toBlackWhite(int threshold)
{
    if (format() != QImage::Format_Indexed8)
        return;
    QList<QRgb> table = colorTable();
    // A grey equal to the threshold turns black: with 128, grey 128 is black and 129 white.
    // BITMAP_GET_PIXEL treats the tie the other way, as not dark.
    for (QRgb &entry : table)
        entry = PageReader::sumOf(entry) / 32 > threshold ? 0xFFFFFFFFu : 0xFF000000u;
    setColorTable(table);
}
