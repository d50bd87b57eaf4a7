#pragma once

// Pages painted for the page image tests, the benchmark and the fuzz seeds:
// run lists from the published Code 39 patterns and from V3 bar rows (the
// stand-in tools' encoder, shared with the demo's barcoded PDF), strips
// painted from run lists, a registration page with its bar and symbol, and
// a rendered colour page.

#include "../../server/tools/BarRows.h"

#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <vector>

namespace pagefixture {

// The published Code 39 patterns of the characters the tests use: 9
// elements, bar first, w wide and n narrow.
inline const char *code39Pattern(char c)
{
    switch (c) {
    case '*':
        return "nwnnwnwnn";
    case '0':
        return "nnnwwnwnn";
    case '1':
        return "wnnwnnnnw";
    case '2':
        return "nnwwnnnnw";
    case '3':
        return "wnwwnnnnn";
    case '4':
        return "nnnwwnnnw";
    case '7':
        return "nnnwnnwnw";
    case ' ':
        return "nwwnnnwnn";
    case '%':
        return "nnnwnwnwn";
    case 'A':
        return "wnnnnwnnw";
    case 'B':
        return "nnwnnwnnw";
    case 'G':
        return "nnnnnwwnw";
    case 'I':
        return "nnwnnwwnn";
    case 'N':
        return "nnnnwnnww";
    case 'O':
        return "wnnnwnnwn";
    case 'R':
        return "wnnnnnwwn";
    default:
        return nullptr;
    }
}

// The check character of a Code 39 text of the characters above.
inline char code39Check(const QByteArray &text)
{
    static const char chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    int sum = 0;
    for (char c : text)
        sum += int(QByteArray(chars).indexOf(c));
    return chars[sum % 43];
}

using barrows::appendRun;
using barrows::barRuns;
using barrows::v3WideBars;

// The run list of a Code 39 symbol: quiet zone, "*", the characters (with
// their gaps), "*", quiet zone. A character without a pattern is written as
// a pattern that no character has.
inline std::vector<int> code39Runs(const QByteArray &chars, int narrow = 2, int wide = 6, int quiet = 20)
{
    std::vector<int> runs;
    appendRun(runs, quiet, false);
    const QByteArray all = '*' + chars + '*';
    for (int i = 0; i < all.size(); ++i) {
        const char *pattern = code39Pattern(all.at(i));
        if (!pattern)
            pattern = "wwwwwwwww";
        for (int e = 0; e < 9; ++e)
            appendRun(runs, pattern[e] == 'w' ? wide : narrow, e % 2 == 0);
        appendRun(runs, i + 1 < all.size() ? narrow : quiet, false);
    }
    return runs;
}

// Paints the dark runs of a run list from column x0 on rows top .. top + height - 1.
inline void paintRuns(QImage &page, int x0, int top, int height, const std::vector<int> &runs, int scale = 1)
{
    QPainter painter(&page);
    int x = x0;
    for (int r : runs) {
        const int w = (r < 0 ? -r : r) * scale;
        if (r > 0)
            painter.fillRect(x, top, w, height, Qt::black);
        x += w;
    }
}

// A white page with the registration bar (5 rows from barTop, columns
// barLeft .. barLeft + barLength - 1) and under it a V3 symbol of study 22
// and plate 5 starting at column 100.
inline QImage registrationPage(
    int W, int H, int barTop = 40, int barLeft = 60, int barLength = 740, QImage::Format format = QImage::Format_RGB32)
{
    QImage page(W, H, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.fillRect(barLeft, barTop, barLength, 5, Qt::black);
    }
    const int scale = W >= 1728 ? 2 : 1;
    paintRuns(page, 100 * scale, barTop + 10 * scale, 30 * scale, barRuns(17, v3WideBars(22, 5), 0, 0), scale);
    return format == QImage::Format_RGB32 ? page : page.convertToFormat(format);
}

// A rendered colour page of 1728 x 2200: coloured boxes, bands and a
// shaded title bar on white paper, many rows the same as the one above.
inline QImage colourPage()
{
    QImage image(1728, 2200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 1728, 0);
    shade.setColorAt(0, QColor(20, 60, 160));
    shade.setColorAt(1, QColor(200, 220, 255));
    painter.fillRect(100, 80, 1528, 120, shade);
    const QColor colours[] = { QColor(200, 30, 30), QColor(30, 150, 60), QColor(240, 200, 40), QColor(90, 90, 90),
        QColor(160, 60, 200) };
    for (int row = 0; row < 30; ++row) {
        painter.fillRect(100, 300 + row * 60, 1528, 20, QColor(235, 240, 250));
        for (int box = 0; box < 12; ++box) {
            painter.setPen(colours[(row + box) % 5]);
            painter.drawRect(200 + box * 110, 300 + row * 60, 80, 40);
        }
    }
    return image;
}

} // namespace pagefixture
