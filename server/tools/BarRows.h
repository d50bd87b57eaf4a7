#pragma once

// The page barcode as the stand-in's tools and the page tests draw it: the
// run list of a row of V3 bars for a page's keys, and the PostScript that
// puts the registration bar and such a row on a page, for Ghostscript to
// turn into a barcoded PDF. Header only, so that the demo's document writer
// and the tests share one encoder.

#include <QByteArray>

#include <vector>

namespace barrows {

// A run list holds dark runs as positive widths and light runs as negative.
inline void appendRun(std::vector<int> &runs, int width, bool dark)
{
    runs.push_back(dark ? width : -width);
}

// The run list of a row of bars at a constant pitch of 12: a wide bar is 6
// pixels, a narrow one 3. lead and trail are the quiet zones.
inline std::vector<int> barRuns(int bars, const std::vector<int> &wideBars, int lead, int trail)
{
    std::vector<int> runs;
    if (lead > 0)
        appendRun(runs, lead, false);
    for (int q = 0; q < bars; ++q) {
        bool isWide = false;
        for (int w : wideBars)
            isWide = isWide || w == q;
        appendRun(runs, isWide ? 6 : 3, true);
        appendRun(runs, q + 1 < bars ? (isWide ? 6 : 9) : trail, false);
    }
    return runs;
}

// The wide bars of a V3 row for its keys: key1 in 8 bars, key2 and key3 in 9.
inline std::vector<int> v3WideBars(int key1, int key2, int key3 = -1)
{
    std::vector<int> wide;
    for (int b = 0; b < 8; ++b)
        if (key1 & (0x80 >> b))
            wide.push_back(b);
    for (int b = 0; b < 9; ++b)
        if (key2 & (0x100 >> b))
            wide.push_back(8 + b);
    if (key3 >= 0)
        for (int b = 0; b < 9; ++b)
            if (key3 & (0x100 >> b))
                wide.push_back(17 + b);
    return wide;
}

// The V3 row of a page of study and plate, with the visit as third key when
// it is 0 or more (26 bars, else 17).
inline std::vector<int> v3Runs(int study, int plate, int visit = -1)
{
    return visit >= 0 ? barRuns(26, v3WideBars(study, plate, visit), 0, 0)
                      : barRuns(17, v3WideBars(study, plate), 0, 0);
}

// ---- PostScript on a letter page in the pixels of the page as the import
// reads it (102 dots per inch, y downwards) ----

// The file's header: "b" fills the box x y w h.
inline QByteArray psProlog()
{
    return "%!PS\n/b { 4 dict begin /h exch def /w exch def /y exch def /x exch def "
           "x y w h rectfill end } def\n";
}

// A page's start: the page size, the reader's pixels and the registration bar
// (5 rows from row 40, columns 60 to 799).
inline QByteArray psPageBegin()
{
    return "<< /PageSize [612 792] >> setpagedevice\ngsave 0 792 translate 0.70588 -0.70588 scale\n"
           "60 40 740 5 b\n";
}

// The dark runs of a run list as boxes from column x0, rows top .. top + height - 1.
inline QByteArray psRuns(const std::vector<int> &runs, int x0, int top, int height)
{
    QByteArray out;
    int x = x0;
    for (int r : runs) {
        const int w = r < 0 ? -r : r;
        if (r > 0) {
            for (int n : { x, top, w, height })
                out.append(QByteArray::number(n)).append(' ');
            out.append("b\n");
        }
        x += w;
    }
    return out;
}

// The symbol where the reader looks for it: from column 100 under the bar.
inline QByteArray psSymbol(const std::vector<int> &runs)
{
    return psRuns(runs, 100, 50, 30);
}

inline QByteArray psPageEnd()
{
    return "grestore showpage\n";
}

} // namespace barrows
