#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

// A scanned, faxed or rendered CRF page: a QImage with the searches that
// snap field rectangles to the printed boxes and scale lines, the search for
// the registration bar at the top of the page, the deskew and shifts that
// register a page on that bar, quarter turns, two palette recolourings, and
// the reading of the page barcode that names its study, plate and visit.
//
// A pixel is dark when (11 R + 16 G + 5 B) / 32 is below 220. No operation
// reads a pixel outside the image: a walk that reaches an edge stops there as
// it would at a light pixel.
class VXImage : public QImage
{
public:
    VXImage();
    // A copy of the image without barcode text; a 1-bit image is held most
    // significant bit first.
    explicit VXImage(const QImage &image);
    VXImage(const VXImage &other) = default;
    VXImage &operator=(const VXImage &other) = default;
    ~VXImage() override;

    // The text of the barcode last decoded on this page; empty when none.
    // Every operation that replaces the pixels clears it.
    QByteArray barcodeText;

    // True when the grey value of pixel (x, y) is below the threshold.
    bool BITMAP_GET_PIXEL(int x, int y, int threshold) const;

    // The one-row rectangle of a visual analogue scale's printed line in a
    // field rectangle; the null rectangle when there is none.
    QRect getVASLine(QRect *rect) const;
    // The printed box around the seed, from one column left and one row above
    // its border to its right and bottom border; the null rectangle when none.
    QRect look_for_valid_box(QPoint seed) const;
    // The printed box found from nine seeds inside the rectangle.
    QRect getCrfBox(QRect *rect) const;
    // The row of adjacent boxes through the seed, left to right.
    QList<QRect> look_for_valid_boxes(QPoint seed) const;

    // Looks in the top quarter of the page for the long registration bar with
    // a readable barcode under it; on success the references hold its end
    // points and barcodeText the barcode's text.
    bool find_horizontal_line(int &x1, int &y1, int &x2, int &y2);
    // Moves both ends of a traced bar onto its top edge.
    void find_ends(int *x1, int *y1, int *x2, int *y2) const;
    // Mean count of dark pixels in the band under the line.
    int calculate_density(int x1, int y1, int x2, int y2) const;

    // Deskews and shifts the page so that the line from (x1, y1) to (x2, y2)
    // runs along a row, its start at (refX, refY).
    void align(int refX, int refY, int x1, int y1, int x2, int y2);
    void align(int x1, int y1, int x2, int y2);
    void alignTranslate(int x1, int y1, int x2, int y2);
    // Drops the first rows of the page; a negative count leaves it as it is.
    void translate(int rows);
    // Shifts the page so that point (c, d) moves to (a, b).
    void normalize(int a, int b, int c, int d);

    void rot90();
    void rot90CCW();
    // The same turns, scaled so that the turned page keeps the old width.
    void rot90Scale();
    void rot90CCWScale();

    // For an 8-bit indexed page: black palette entries become the first
    // colour, white ones the second, the others fall between them.
    void toGrayscale(QRgb from, QRgb to);
    // For an 8-bit indexed page: entries above the threshold become white,
    // the others black.
    void toBlackWhite(int threshold);

    // The barcode reading. The column profile of the strip under a line,
    // one 0 or 1 per column of the page.
    std::vector<int> getColumnData(int x1, int y1, int x2, int y2) const;
    // The run list of count values, smoothed with a window of the given
    // width; dark runs positive, light runs negative, zeros after the last.
    static std::vector<int> getRunLengthData(const int *profile, int count, int window, int &runs);
    // Decodes the strip under the line, V3 first, then Code 39; on success
    // the text is also kept in barcodeText. Empty when nothing was read.
    QByteArray read_barcode(int x1, int y1, int x2, int y2);
    // The study, plate and visit from barcodeText.
    bool parseBarcode(int &study, int &plate, int &visit, bool &hasVisit) const;
    // The keys from the strip at the top of an unregistered page.
    bool V3values(int &study, int &plate, int &visit, bool &hasVisit);
    // Finds the bar, reads the keys and registers the page on the bar; when
    // tryTurned is set and that fails, does the same on the page turned by
    // 180 degrees.
    bool alignReadBarcode(bool tryTurned, int &study, int &plate, int &visit, bool &hasVisit);

private:
    void replacePixels(const QImage &image);
    void turn(double degrees, bool keepWidth);
};

// The decoders read a run list of the given number of runs (runs beyond it
// count as width 0) and return the decoded text, empty when there is none.
QByteArray V3_decode(int runs, const int *list);
QByteArray code39_decode(int runs, const int *list, int checkRequired);

// An octree colour quantiser: one node of the tree, the map a caller holds
// being its root. Each conversion uses a new map.
class VXColorMap
{
public:
    VXColorMap();
    ~VXColorMap();
    VXColorMap(const VXColorMap &) = delete;
    VXColorMap &operator=(const VXColorMap &) = delete;

    // Inserts one pixel's colour; 1 when it made a new colour.
    int insert(int depth, int red, int green, int blue);
    // Merges the deepest, least used branch into one colour; the number of
    // colours removed.
    int reduce();
    // Gives each leaf, depth first, the next palette index and sets that
    // palette entry of the image to the leaf's mean colour; the next free index.
    int assign(QImage &image, int firstIndex);
    // The palette index of the colour's leaf; 0 when its branch is missing.
    int map(int depth, int red, int green, int blue) const;
    // An 8-bit indexed copy of the image with at most maxColors colours.
    QImage convertImage(QImage image, int maxColors);

    // The colour sums are 64-bit so that pages of any size keep their means.
    qint64 redSum = 0;
    qint64 greenSum = 0;
    qint64 blueSum = 0;
    int pixelCount = 0;
    int passCount = 0;
    int levels = 0;
    int leafCount = 0;
    int index = 0;
    std::unique_ptr<VXColorMap> children[8];

private:
    void insertAgain(int times, int red, int green, int blue);
};
