// Reading the page barcode under the registration bar: the strip's column
// profile, its run list, the V3 bar-pitch code and Code 39, and the keys the
// text names.

#include "import/PageReader.h"
#include "import/VXImage.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The run at index i of a list of n runs; runs beyond the list are width 0.
inline int runAt(int n, const int *list, qint64 i)
{
    return (i >= 0 && i < n) ? list[i] : 0;
}

// The sign of a run is its colour, positive for dark and negative for light, so widths are
// compared by magnitude.
inline qint64 widthAt(int n, const int *list, qint64 i)
{
    return std::llabs(qint64(runAt(n, list, i)));
}

// Code 39: the 43 data characters in the order of their check values, and
// their patterns of 9 elements, the first the most significant bit, 1 wide.
const char code39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const int code39Patterns[43] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0, // U-Z
    0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, // - . space $ / + %
};
// Binary 010010100, so elements 1, 4 and 6 counted from 0 are wide. It both opens and closes a
// text and is absent from the table above, so it can't be taken for a data character.
const int code39Star = 0x094;

// Bars and spaces enter the pattern alike, so the caller must see to it that p is a bar. Elements
// past the end of the list count as narrow.
int code39Pattern(int n, const int *list, qint64 p, qint64 threshold)
{
    int pattern = 0;
    for (int i = 0; i < 9; ++i)
        pattern = (pattern << 1) | (widthAt(n, list, p + i) > threshold ? 1 : 0);
    return pattern;
}

int code39Value(int pattern)
{
    for (int v = 0; v < 43; ++v)
        if (code39Patterns[v] == pattern)
            return v;
    return -1;
}

} // namespace

// Finds the symbol by its even pitch: a bar and the space after it take the same total width
// throughout, and the bar's share of that width gives one bit. The result is two or three decimal
// numbers, the form parseBarcode scans.
QByteArray V3_decode(int runs, const int *list)
{
    if (runs <= 0 || !list)
        return QByteArray();
    qint64 total = 0;
    for (int i = 0; i < runs; ++i)
        total += widthAt(runs, list, i);
    // The light margin before the symbol counts too: on a strip of 1700 columns the first bar must
    // end within 340.
    const qint64 limit = total / 5;
    qint64 acc = 0;
    // Seventeen bars with the spaces between them are 33 runs, and one more run must follow, so a
    // list of 33 runs or fewer gives an empty result.
    for (int k = 0; k < runs - 33; ++k) {
        const int run = list[k];
        if (run <= 0) {
            acc += -qint64(run);
            continue;
        }
        acc += run;
        // The symbol starts within the first fifth of the strip.
        if (acc > limit)
            return QByteArray();
        const qint64 d = run + widthAt(runs, list, k + 1);
        int cells = 0;
        while (cells < 26) {
            const double cell = double(widthAt(runs, list, k + 2 * qint64(cells)))
                + double(widthAt(runs, list, k + 2 * qint64(cells) + 1));
            if (!(0.9 * double(d) < cell && cell < 1.1 * double(d)))
                break;
            ++cells;
        }
        // The last bar is followed by the margin, which need not fit the pitch, so 17 bars give 16
        // matching cells, or 17 when it happens to fit; 25 and 26 work the same way. Any other
        // count moves the search to the next bar.
        int bars = 0;
        if (cells == 16 || cells == 17)
            bars = 17;
        else if (cells == 25 || cells == 26)
            bars = 26;
        else
            continue;
        // With a pitch of 12 the threshold is 4: a bar of 3 gives 0, a bar of 8 gives 1.
        const qint64 threshold = d / 3;
        int keys[3] = { 0, 0, 0 };
        for (int q = 0; q < bars; ++q) {
            // Bars 0 to 7 make the first number, at most 255; bars 8 to 16 the second and 17 to 25
            // the third, each at most 511.
            const int key = q < 8 ? 0 : q < 17 ? 1 : 2;
            keys[key] = (keys[key] << 1) | (runAt(runs, list, k + 2 * qint64(q)) > threshold ? 1 : 0);
        }
        if (bars == 17)
            return QByteArray::number(keys[0]) + ' ' + QByteArray::number(keys[1]);
        return QByteArray::number(keys[0]) + ' ' + QByteArray::number(keys[1]) + ' ' + QByteArray::number(keys[2]);
    }
    return QByteArray();
}

QByteArray code39_decode(int runs, const int *list, int checkRequired)
{
    if (runs < 10 || !list)
        return QByteArray();
    for (int s = 0; s <= runs - 10; ++s) {
        if (list[s] <= 0)
            continue;
        qint64 sum9 = 0;
        for (int i = 0; i < 9; ++i)
            sum9 += widthAt(runs, list, s + i);
        // The start candidate sets the threshold for the whole text. Narrow elements of 2 and
        // three wide ones of 5 sum to 27, so the mean is 3 and, in whole numbers, the threshold is
        // 3 as well.
        const qint64 threshold = (sum9 / 9) * 12 / 10;
        if (code39Pattern(runs, list, s, threshold) != code39Star)
            continue;
        // Each attempt starts with an empty text, whatever an earlier,
        // unreadable attempt collected.
        QByteArray text;
        int sum = 0;
        int lastValue = -1;
        bool stopped = false;
        // Nine elements and the gap after them are ten runs, and since runs alternate in colour,
        // every character starts on a bar again. The last character needs no gap behind it.
        for (qint64 p = qint64(s) + 10; p + 9 <= runs; p += 10) {
            const int pattern = code39Pattern(runs, list, p, threshold);
            if (pattern == code39Star) {
                stopped = true;
                break;
            }
            const int value = code39Value(pattern);
            if (value < 0)
                break;
            text.append(code39Chars[value]);
            sum += value;
            lastValue = value;
        }
        // Without a stop character the text may be cut short, so it is dropped and the next dark
        // run is tried as a start.
        if (!stopped)
            continue;
        if (checkRequired) {
            // Without a character there is no check character to compare.
            if (text.isEmpty())
                return QByteArray();
            // For "123" the sum is 6 and the last value 3, which equals 6 - 3, so "12" is
            // returned. A mismatch ends the whole search instead of trying a later start.
            if (lastValue != (sum - lastValue) % 43)
                return QByteArray();
            text.chop(1);
        }
        return text;
    }
    return QByteArray();
}

std::vector<int> VXImage::getColumnData(int x1, int y1, int x2, int y2) const
{
    const PageReader page(*this);
    const int W = page.width();
    const int H = page.height();
    std::vector<int> profile(size_t(std::max(W, 0)), 0);
    if (W <= 0)
        return profile;
    const LineDirection dir(x1, y1, x2, y2);
    // A page 1700 wide gives a strip of 34 rows that begins 22 rows below the line's start. Below
    // a width of 50 the strip has no rows and the profile stays light.
    const int stripHeight = W / 50;
    const qint64 y0 = qint64(y1) + W / 75;
    std::vector<int> counts(size_t(W), 0);
    for (int r = 0; r < stripHeight; ++r) {
        // The strip follows the line's tilt: going down r rows also moves sideways by r times the
        // sine. The line gives only origin and direction; the columns run over the full page
        // width.
        const qint64 ox = x1 + (-r * dir.sin16) / 65536;
        const qint64 oy = y0 + r * dir.cos16 / 65536;
        for (int c = 0; c < W; ++c) {
            const qint64 along = qint64(c) - x1;
            const qint64 sx = ox + along * dir.cos16 / 65536;
            const qint64 sy = oy + along * dir.sin16 / 65536;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H && page.sum(int(sx), int(sy)) < PageReader::DarkSum)
                ++counts[size_t(sx)];
        }
    }
    int max = 0;
    for (int c : counts)
        if (c <= stripHeight && c > max)
            max = c;
    // A column is dark when more than half as dark as the darkest one, so a faint print still
    // gives bars: with a maximum of 20, 11 dark pixels are enough.
    const int half = max / 2;
    for (int c = 0; c < W; ++c)
        profile[size_t(c)] = counts[size_t(c)] > half ? 1 : 0;
    return profile;
}

// Turns the profile into signed run lengths: 0 0 1 1 1 0 with window 1 becomes -2, 3, -1. The list
// keeps one slot per column, but just the first runs entries are filled.
std::vector<int> VXImage::getRunLengthData(const int *profile, int count, int window, int &runs)
{
    runs = 0;
    if (count <= 0 || !profile)
        return std::vector<int>();
    std::vector<int> list(size_t(count), 0);
    // An odd window has a centre and can't tie; 6 becomes 7, where 4 dark values win.
    int w = (window % 2 != 0) ? window : window + 1;
    if (w < 1)
        w = 1;
    std::vector<int> values(profile, profile + count);
    if (w > 1) {
        // Majority vote over the w values centred on each position, the sum
        // kept running as the window slides.
        const int h = w / 2;
        auto at = [&](qint64 i) { return (i >= 0 && i < count && profile[i] != 0) ? 1 : 0; };
        int sum = 0;
        for (qint64 i = -h; i <= h; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            values[size_t(i)] = sum > h ? 1 : 0;
            sum += at(qint64(i) + h + 1) - at(qint64(i) - h);
        }
    } else {
        for (int &v : values)
            v = v != 0 ? 1 : 0;
    }
    int start = 0;
    for (int i = 1; i <= count; ++i) {
        if (i == count || values[size_t(i)] != values[size_t(start)]) {
            const int length = i - start;
            list[size_t(runs++)] = values[size_t(start)] ? length : -length;
            start = i;
        }
    }
    return list;
}

// The pitch code is tried on a smoothed profile, then Code 39 on the raw one and on one smoothed
// over 3 columns. A failed read leaves the text of an earlier success in place, which
// find_horizontal_line relies on.
QByteArray VXImage::read_barcode(int x1, int y1, int x2, int y2)
{
    const std::vector<int> profile = getColumnData(x1, y1, x2, y2);
    const int W = int(profile.size());
    int runs = 0;
    std::vector<int> list = getRunLengthData(profile.data(), W, W / 250, runs);
    QByteArray text = V3_decode(runs, list.data());
    if (text.isEmpty()) {
        list = getRunLengthData(profile.data(), W, 1, runs);
        text = code39_decode(runs, list.data(), 1);
    }
    if (text.isEmpty()) {
        list = getRunLengthData(profile.data(), W, 3, runs);
        text = code39_decode(runs, list.data(), 1);
    }
    if (!text.isEmpty())
        barcodeText = text;
    return text;
}

bool VXImage::parseBarcode(int &study, int &plate, int &visit, bool &hasVisit) const
{
    if (barcodeText.isEmpty())
        return false;
    const char *text = barcodeText.constData();
    int a = 0, b = 0, c = 0;
    hasVisit = true;
    // The longer forms must come first, because a scan for two numbers would also accept "5 12 3"
    // and lose its visit.
    if (std::sscanf(text, "%d %d %d", &a, &b, &c) == 3) {
        study = a;
        plate = b;
        visit = c;
        return true;
    }
    if (std::sscanf(text, "ORIGIN %d %d", &b, &c) == 2) {
        study = 22;
        plate = b;
        visit = c;
        return true;
    }
    hasVisit = false;
    visit = 0;
    if (std::sscanf(text, "%d %d", &a, &b) == 2) {
        study = a;
        plate = b;
        return true;
    }
    if (std::sscanf(text, "ORIGIN %d", &b) == 1) {
        study = 22;
        plate = b;
        return true;
    }
    return false;
}

bool VXImage::V3values(int &study, int &plate, int &visit, bool &hasVisit)
{
    // Fits a page already aligned, whose line starts at (51, 0) and runs level.
    if (read_barcode(51, 0, 813, 0).isEmpty())
        return false;
    return parseBarcode(study, plate, visit, hasVisit);
}

bool VXImage::alignReadBarcode(bool tryTurned, int &study, int &plate, int &visit, bool &hasVisit)
{
    // Taken before align changes the pixels, so that the turned attempt starts from the page as it
    // came.
    const QImage copy = *this;
    study = plate = visit = 0;
    bool result = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (find_horizontal_line(x1, y1, x2, y2)) {
        // The text must be parsed before align, which clears it together with the old pixels.
        result = parseBarcode(study, plate, visit, hasVisit);
        align(51, 0, x1, y1, x2, y2);
    }
    if (tryTurned && !result && !copy.isNull()) {
        // Mirroring both ways is a half turn. The inner call gets false, so it can't turn the page
        // back and recurse without end.
        VXImage turned(copy.mirrored(true, true));
        if (turned.alignReadBarcode(false, study, plate, visit, hasVisit)) {
            *this = turned;
            result = true;
        }
    }
    return result;
}
