#include "OstTest.h"

#include "PageFixture.h"
#include "import/VXImage.h"

#include <QPainter>
#include <QSet>

namespace {

QImage whitePage(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    return format == QImage::Format_RGB32 ? page : page.convertToFormat(format);
}

// A one-pixel border from (left, top) to (right, bottom) inclusive.
void paintBox(QImage &page, int left, int top, int right, int bottom, QColor colour = Qt::black)
{
    QPainter painter(&page);
    painter.fillRect(left, top, right - left + 1, 1, colour);
    painter.fillRect(left, bottom, right - left + 1, 1, colour);
    painter.fillRect(left, top, 1, bottom - top + 1, colour);
    painter.fillRect(right, top, 1, bottom - top + 1, colour);
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

class PageAnalysisTest : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        VXImage null;
        QVERIFY(null.isNull());
        QVERIFY(null.barcodeText.isEmpty());
        QImage lsb(16, 4, QImage::Format_MonoLSB);
        lsb.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        lsb.fill(0);
        lsb.setPixel(3, 1, 1);
        const VXImage page(lsb);
        QCOMPARE(page.format(), QImage::Format_Mono);
        QCOMPARE(page.pixel(3, 1), lsb.pixel(3, 1));
        QVERIFY(page.BITMAP_GET_PIXEL(3, 1, 220) == (qGray(lsb.pixel(3, 1)) < 220));
        QVERIFY(!page.BITMAP_GET_PIXEL(-1, 0, 256));
        QVERIFY(!page.BITMAP_GET_PIXEL(16, 0, 256));

        VXImage copy = page;
        copy.barcodeText = "22 5";
        VXImage other = copy;
        other.barcodeText[0] = '3';
        QCOMPARE(copy.barcodeText, QByteArray("22 5"));
    }

    void boxSizeLimits_data()
    {
        QTest::addColumn<QRect>("border");
        QTest::addColumn<QRect>("found");
        // border: left, top, right, bottom of the printed lines.
        QTest::newRow("rows 4 and columns 6 apart")
            << QRect(QPoint(20, 10), QPoint(26, 14)) << QRect(QPoint(19, 9), QPoint(26, 14));
        QTest::newRow("rows 97 apart") << QRect(QPoint(20, 10), QPoint(60, 107))
                                       << QRect(QPoint(19, 9), QPoint(60, 107));
        QTest::newRow("rows 3 apart") << QRect(QPoint(20, 10), QPoint(26, 13)) << QRect();
        QTest::newRow("columns 5 apart") << QRect(QPoint(20, 10), QPoint(25, 14)) << QRect();
        QTest::newRow("rows 98 apart") << QRect(QPoint(20, 10), QPoint(60, 108)) << QRect();
    }
    void boxSizeLimits()
    {
        QFETCH(QRect, border);
        QFETCH(QRect, found);
        QImage image = whitePage(200, 200);
        paintBox(image, border.left(), border.top(), border.right(), border.bottom());
        const VXImage page(image);
        const QPoint seed(border.left() + 3, border.top() + 2);
        QCOMPARE(page.look_for_valid_box(seed), found);
    }

    void boxesOnGreyPaperAndBadSeeds()
    {
        // Ink is judged against the paper under the seed: a mid-grey box on
        // light grey paper is found, a faint one is not.
        QImage image = whitePage(200, 100);
        image.fill(QColor(200, 200, 200));
        paintBox(image, 10, 10, 40, 30, QColor(150, 150, 150));
        paintBox(image, 60, 10, 90, 30, QColor(185, 185, 185));
        const VXImage page(image);
        QCOMPARE(page.look_for_valid_box(QPoint(20, 20)), QRect(QPoint(9, 9), QPoint(40, 30)));
        QCOMPARE(page.look_for_valid_box(QPoint(70, 20)), QRect());
        QCOMPARE(page.look_for_valid_box(QPoint(-1, 20)), QRect());
        QCOMPARE(page.look_for_valid_box(QPoint(20, 100)), QRect());
        QCOMPARE(VXImage().look_for_valid_box(QPoint(0, 0)), QRect());
        // A box open at the top or running off the page is no box.
        QImage open = whitePage(100, 100);
        {
            QPainter painter(&open);
            painter.fillRect(10, 50, 31, 1, Qt::black);
            painter.fillRect(10, 0, 1, 51, Qt::black);
            painter.fillRect(40, 0, 1, 51, Qt::black);
        }
        QCOMPARE(VXImage(open).look_for_valid_box(QPoint(20, 30)), QRect());
    }

    void crfBox()
    {
        QImage image = whitePage(300, 300);
        paintBox(image, 100, 100, 140, 120);
        // The first seed (a quarter across, a quarter down) lies on the
        // border's ink; a later one finds the box.
        paintBox(image, 200, 200, 260, 230);
        const VXImage page(image);
        QRect inside(102, 102, 30, 15);
        QCOMPARE(page.getCrfBox(&inside), QRect(QPoint(99, 99), QPoint(140, 120)));
        QRect onBorder(QPoint(186, 186), QPoint(241, 241));
        QCOMPARE(page.getCrfBox(&onBorder), QRect(QPoint(199, 199), QPoint(260, 230)));
        QRect inverted(QPoint(140, 120), QPoint(100, 100));
        QCOMPARE(page.getCrfBox(&inverted), QRect());
        QCOMPARE(page.getCrfBox(nullptr), QRect());
        QRect empty(10, 10, 20, 20);
        QCOMPARE(page.getCrfBox(&empty), QRect());
    }

    void rowOfBoxes()
    {
        QImage image = whitePage(400, 100);
        // Three adjacent boxes sharing their sides, and one far off.
        paintBox(image, 100, 20, 130, 40);
        paintBox(image, 130, 20, 160, 40);
        paintBox(image, 160, 20, 190, 40);
        paintBox(image, 300, 20, 330, 40);
        const VXImage page(image);
        const QList<QRect> boxes = page.look_for_valid_boxes(QPoint(145, 30));
        QCOMPARE(boxes,
            QList<QRect>({ QRect(QPoint(99, 19), QPoint(130, 40)), QRect(QPoint(129, 19), QPoint(160, 40)),
                QRect(QPoint(159, 19), QPoint(190, 40)) }));
        QVERIFY(page.look_for_valid_boxes(QPoint(250, 30)).isEmpty());
    }

    void scaleLine_data()
    {
        QTest::addColumn<QRect>("line");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("found");
        const QRect field(QPoint(100, 50), QPoint(199, 60));
        // The span runs from the light pixel left of the line to the one
        // right of it: a line of 108 pixels spans 110, 10 more than the field.
        QTest::newRow("within the tolerance")
            << QRect(QPoint(96, 58), QPoint(203, 58)) << field << QRect(QPoint(95, 58), QPoint(204, 58));
        QTest::newRow("below the rectangle")
            << QRect(QPoint(100, 66), QPoint(199, 66)) << field << QRect(QPoint(99, 66), QPoint(200, 66));
        QTest::newRow("too far below") << QRect(QPoint(100, 67), QPoint(199, 67)) << field << QRect();
        QTest::newRow("too long") << QRect(QPoint(95, 58), QPoint(204, 58)) << field << QRect();
        QTest::newRow("too short") << QRect(QPoint(110, 58), QPoint(189, 58)) << field << QRect();
        // Two light middle columns count 2: only a 2-pixel rectangle matches,
        // on its lowest examined row; rows below the page are not examined.
        QTest::newRow("two pixels wide") << QRect() << QRect(QPoint(150, 190), QPoint(151, 196))
                                         << QRect(QPoint(150, 199), QPoint(151, 199));
        QTest::newRow("three pixels wide") << QRect() << QRect(QPoint(150, 190), QPoint(152, 196)) << QRect();
        QTest::newRow("inverted") << QRect(QPoint(100, 58), QPoint(199, 58)) << QRect(QPoint(199, 50), QPoint(100, 60))
                                  << QRect();
        QTest::newRow("left off the page")
            << QRect(QPoint(0, 58), QPoint(99, 58)) << QRect(QPoint(-1, 50), QPoint(99, 60)) << QRect();
        QTest::newRow("top below the page") << QRect() << QRect(QPoint(0, 200), QPoint(9, 205)) << QRect();
    }
    void scaleLine()
    {
        QFETCH(QRect, line);
        QFETCH(QRect, rect);
        QFETCH(QRect, found);
        QImage image = whitePage(300, 200);
        if (!line.isNull())
            QPainter(&image).fillRect(line, Qt::black);
        const VXImage page(image);
        QCOMPARE(page.getVASLine(&rect), found);
        QCOMPARE(page.getVASLine(nullptr), QRect());
    }

    void alignHorizontal_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("format");
        QTest::newRow("864 32-bit") << 864 << int(QImage::Format_RGB32);
        QTest::newRow("1728 1-bit") << 1728 << int(QImage::Format_Mono);
        QTest::newRow("1727 8-bit") << 1727 << int(QImage::Format_Indexed8);
        QTest::newRow("500 16-bit") << 500 << int(QImage::Format_RGB16);
    }
    void alignHorizontal()
    {
        QFETCH(int, width);
        QFETCH(int, format);
        QImage image = whitePage(width, 300);
        image.setPixel(300, 150, qRgb(0, 0, 0));
        image.setPixel(width - 1, 299, qRgb(0, 0, 0));
        image = image.convertToFormat(QImage::Format(format));
        VXImage page(image);
        page.barcodeText = "22 5";
        page.alignTranslate(80, 20, 400, 20);
        // Source (x, y) moves to (x - 80 + 51, y - 20).
        QCOMPARE(page.size(), QSize(width, 280));
        QCOMPARE(qGray(page.pixel(271, 130)), 0);
        QCOMPARE(qGray(page.pixel(width - 30, 279)), 0);
        QCOMPARE(qGray(page.pixel(270, 130)), 255);
        // The columns at the right without a source are margin.
        QCOMPARE(qGray(page.pixel(width - 1, 279)), 255);
        QVERIFY(page.barcodeText.isEmpty());
        QVERIFY(page.format() == QImage::Format(format) || format == QImage::Format_RGB16);
    }

    void alignSkewed()
    {
        QImage image = whitePage(1727, 400);
        {
            QPainter painter(&image);
            painter.setPen(QPen(Qt::black, 3));
            painter.drawLine(100, 100, 1100, 150);
        }
        // A line from (100, 100) to (1100, 150) turned about the page's
        // top-left corner runs along a row, from about column 105 on row 95.
        VXImage page(image);
        page.align(100, 100, 1100, 150);
        QCOMPARE(page.height(), 400);
        int best = 0;
        for (int y = 85; y < 105; ++y) {
            int dark = 0;
            for (int x = 110; x < 1100; ++x)
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            best = qMax(best, dark);
        }
        QVERIFY2(best > 980, QByteArray::number(best));

        // Fax widths scale the cross terms: the same skewed line places the
        // pixels differently on a 1728 page, a horizontal one does not.
        auto registered = [&](int w, int y2) {
            QImage source = whitePage(w, 400);
            for (int y = 0; y < 400; y += 7)
                for (int x = 0; x < w; x += 5)
                    source.setPixel(x, y, qRgb(0, 0, 0));
            VXImage turned(source);
            turned.align(60, 30, 1000, y2);
            return turned.copy(0, 0, 1700, turned.height());
        };
        QVERIFY(registered(1727, 30) == registered(1728, 30));
        QVERIFY(registered(1727, 80) != registered(1728, 80));
        QVERIFY(registered(864, 80) != registered(863, 80));
    }

    void alignMarginsAndNoOps()
    {
        // An 8-bit page fills with the index of its top-left pixel: black
        // here; a 32-bit page always with white.
        QImage indexed(200, 100, QImage::Format_Indexed8);
        indexed.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        indexed.fill(0);
        indexed.setPixel(0, 0, 1);
        VXImage page(indexed);
        page.alignTranslate(100, 0, 150, 0);
        QCOMPARE(page.pixel(199, 50), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(10, 50), qRgb(255, 255, 255));

        QImage rgb(200, 100, QImage::Format_ARGB32);
        rgb.fill(qRgba(0, 0, 0, 255));
        VXImage dark(rgb);
        dark.alignTranslate(100, 0, 150, 0);
        QCOMPARE(dark.pixel(199, 50), 0xFFFFFFFFu);

        // Equal end points leave the page and its text as they are.
        VXImage same(rgb);
        same.barcodeText = "12 3";
        same.align(5, 5, 5, 5);
        QCOMPARE(QImage(same), rgb);
        QCOMPARE(same.barcodeText, QByteArray("12 3"));
        VXImage null;
        null.align(0, 0, 10, 0);
        null.translate(1);
        null.normalize(0, 0, 1, 1);
        null.rot90();
        QVERIFY(null.isNull());
    }

    void translateRows()
    {
        QImage image(40, 100, QImage::Format_Mono);
        image.fill(0);
        for (int y = 0; y < 100; y += 10)
            image.setPixel(y / 10, y, 1);
        VXImage page(image);
        page.translate(0);
        QCOMPARE(QImage(page), image);
        page.barcodeText = "x";
        page.translate(10);
        QCOMPARE(page.size(), QSize(40, 90));
        QCOMPARE(page.format(), QImage::Format_Mono);
        QCOMPARE(page.pixelIndex(1, 0), 1);
        QCOMPARE(page.pixelIndex(0, 0), 0);
        QVERIFY(page.barcodeText.isEmpty());
        const QImage before = page;
        page.translate(-5);
        QCOMPARE(QImage(page), before);
    }

    void normalizePoint()
    {
        QImage image = whitePage(100, 80);
        image.setPixel(30, 40, qRgb(0, 0, 0));
        VXImage page(image);
        page.normalize(10, 20, 30, 40);
        QCOMPARE(page.size(), QSize(80, 60));
        QCOMPARE(qGray(page.pixel(10, 20)), 0);
        QCOMPARE(qGray(page.pixel(11, 20)), 255);
    }

    void quarterTurns()
    {
        QImage image = whitePage(30, 20);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(29, 5, qRgb(0, 0, 255));
        VXImage page(image);
        page.rot90();
        // Clockwise on screen: the top-left corner goes to the top right.
        QCOMPARE(page.size(), QSize(20, 30));
        QCOMPARE(page.pixel(19, 0), qRgb(255, 0, 0));
        page.rot90CCW();
        QVERIFY(samePixels(page, image));

        VXImage tall(whitePage(1000, 2000));
        tall.rot90Scale();
        QVERIFY(qAbs(tall.width() - 1000) <= 2);
        QVERIFY(qAbs(tall.height() - 500) <= 2);
        VXImage wide(whitePage(1000, 2000));
        wide.barcodeText = "1 2";
        wide.rot90CCWScale();
        QVERIFY(qAbs(wide.width() - 1000) <= 2);
        QVERIFY(wide.barcodeText.isEmpty());
    }

    void paletteRecolouring()
    {
        QImage indexed(3, 1, QImage::Format_Indexed8);
        indexed.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128) });
        VXImage ramp(indexed);
        ramp.toGrayscale(qRgb(200, 0, 10), qRgb(0, 100, 255));
        QCOMPARE(ramp.colorTable(),
            QList<QRgb>({ qRgb(200, 0, 10), qRgb(0, 100, 255),
                qRgb(200 + 128 * -200 / 255, 128 * 100 / 255, 10 + 128 * 245 / 255) }));
        VXImage bw(indexed);
        bw.toBlackWhite(127);
        QCOMPARE(bw.colorTable(), QList<QRgb>({ 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu }));
        bw = VXImage(indexed);
        bw.toBlackWhite(128);
        QCOMPARE(bw.colorTable().at(2), 0xFF000000u);

        // Pages without a palette of their own stay as they are.
        for (QImage::Format f : { QImage::Format_RGB32, QImage::Format_Mono }) {
            const QImage other = whitePage(4, 4, f);
            VXImage page(other);
            page.toGrayscale(qRgb(255, 0, 0), qRgb(0, 0, 255));
            page.toBlackWhite(0);
            QCOMPARE(QImage(page), other);
        }
    }
};

class ColorMapTest : public QObject
{
    Q_OBJECT
private slots:
    void blackAndWhite()
    {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(0, 0, 5, 10, Qt::black);
        const QImage reduced = VXColorMap().convertImage(image, 64);
        QCOMPARE(reduced.format(), QImage::Format_Indexed8);
        QCOMPARE(reduced.colorTable(), QList<QRgb>({ 0xFF000000u, 0xFFFFFFFFu }));
        QCOMPARE(reduced.pixelIndex(0, 0), 0);
        QCOMPARE(reduced.pixelIndex(19, 9), 1);
        QVERIFY(VXColorMap().convertImage(QImage(), 64).isNull());
    }

    void coloursWithinTheMaximumKeptInSlotOrder()
    {
        // Red is slot 4 at every level, green slot 2, blue slot 1; an 8-bit
        // page converts through its colours like any other.
        QImage image(3, 2, QImage::Format_Indexed8);
        image.setColorTable({ qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 254) });
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, 0, uint(x));
            image.setPixel(x, 1, uint(2 - x));
        }
        const QImage reduced = VXColorMap().convertImage(image, 3);
        QCOMPARE(reduced.colorTable(), QList<QRgb>({ qRgb(0, 0, 254), qRgb(0, 255, 0), qRgb(255, 0, 0) }));
        QCOMPARE(reduced.pixelIndex(0, 0), 2);
        QCOMPARE(reduced.pixelIndex(2, 0), 0);
        QCOMPARE(reduced.pixelIndex(0, 1), 0);
    }

    void mergeChoice_data()
    {
        QTest::addColumn<int>("lowPixels");
        QTest::addColumn<int>("highPixels");
        QTest::addColumn<QList<QRgb>>("palette");
        // Two pairs of sibling colours, equally deep: the pair with fewer
        // pixels per colour merges; on equal ratios, the one in the lower slot.
        QTest::newRow("fewer pixels high")
            << 4 << 2 << QList<QRgb>({ qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(254, 254, 254) });
        QTest::newRow("fewer pixels low")
            << 2 << 4 << QList<QRgb>({ qRgb(0, 0, 0), qRgb(254, 254, 254), qRgb(255, 255, 255) });
        QTest::newRow("equal ratios") << 3 << 3
                                      << QList<QRgb>({ qRgb(0, 0, 0), qRgb(254, 254, 254), qRgb(255, 255, 255) });
    }
    void mergeChoice()
    {
        QFETCH(int, lowPixels);
        QFETCH(int, highPixels);
        QFETCH(QList<QRgb>, palette);
        // Each pair has 2 n pixels, its lower colour one more than its upper,
        // so that the merged mean is the lower colour; a pair's upper colour
        // first shows in the last pixel, where the merge happens.
        QList<QRgb> pixels;
        for (int i = 0; i < lowPixels; ++i)
            pixels << qRgb(0, 0, 0) << (i == 0 ? qRgb(0, 0, 0) : qRgb(1, 1, 1));
        for (int i = 0; i < 2 * highPixels - 1; ++i)
            pixels << qRgb(254, 254, 254);
        pixels << qRgb(255, 255, 255);
        QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
        for (int x = 0; x < pixels.size(); ++x)
            image.setPixel(x, 0, pixels.at(x));
        QCOMPARE(VXColorMap().convertImage(image, 3).colorTable(), palette);
    }

    void sixtyFiveGreysWeightedMeans()
    {
        // 65 greys, three apart, with 1 to 5 pixels each.
        QImage image(65 * 5, 1, QImage::Format_RGB32);
        int x = 0;
        for (int g = 0; g < 65; ++g)
            for (int n = 0; n <= g % 5; ++n)
                image.setPixel(x++, 0, qRgb(3 * g, 3 * g, 3 * g));
        image = image.copy(0, 0, x, 1);
        const QImage reduced = VXColorMap().convertImage(image, 64);
        QVERIFY(reduced.colorCount() <= 64);
        QVERIFY(reduced.colorCount() >= 60);
        // Every palette colour is the pixel-weighted mean of the pixels that
        // map to it.
        QList<qint64> sums(reduced.colorCount(), 0);
        QList<qint64> counts(reduced.colorCount(), 0);
        QList<QSet<QRgb>> colours(reduced.colorCount());
        for (int i = 0; i < image.width(); ++i) {
            const int index = reduced.pixelIndex(i, 0);
            sums[index] += qRed(image.pixel(i, 0));
            counts[index] += 1;
            colours[index].insert(image.pixel(i, 0));
        }
        int merged = 0;
        for (int i = 0; i < reduced.colorCount(); ++i) {
            QVERIFY(counts.at(i) > 0);
            const int mean = int(sums.at(i) / counts.at(i));
            QCOMPARE(reduced.color(i), qRgb(mean, mean, mean));
            merged += colours.at(i).size() > 1 ? 1 : 0;
        }
        QVERIFY(merged > 0);
    }

    void mapAndAssignOnTheTree()
    {
        VXColorMap map;
        QCOMPARE(map.insert(0, 10, 20, 30), 1);
        QCOMPARE(map.insert(0, 10, 20, 30), 0);
        QCOMPARE(map.insert(0, 200, 20, 30), 1);
        QCOMPARE(map.leafCount, 2);
        QCOMPARE(map.levels, 8);
        QCOMPARE(map.passCount, 3);
        QImage palette(1, 1, QImage::Format_Indexed8);
        QCOMPARE(map.assign(palette, 5), 7);
        QCOMPARE(map.map(0, 10, 20, 30), 5);
        QCOMPARE(map.map(0, 200, 20, 30), 6);
        QCOMPARE(map.map(0, 0, 255, 0), 0);
        QCOMPARE(palette.color(6), qRgb(200, 20, 30));
        // The two colours differ in the top bit of red: merging joins them at
        // the root, one colour of their pixel-weighted mean.
        while (map.leafCount > 1)
            map.reduce();
        QCOMPARE(map.pixelCount, 3);
        QCOMPARE(map.redSum, 220);
    }

    // A rendered page, rows repeated down it in long stretches and short
    // ones, beside rows of many colours (the shaded bar), so that merges
    // happen between them, and a row of its own after a stretch: the page
    // reduces as inserting every pixel one by one and mapping each does.
    void repeatedRowsAsPixelByPixel()
    {
        QImage image = pagefixture::colourPage();
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, 1000, qRgb(x % 256, (x * 7) % 256, 255 - x % 256));
        for (int maxColors : { 64, 16 }) {
            VXColorMap tree;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
                    tree.insert(0, qRed(c), qGreen(c), qBlue(c));
                    while (tree.leafCount > maxColors)
                        tree.reduce();
                }
            QImage expected(image.size(), QImage::Format_Indexed8);
            expected.setColorCount(0);
            tree.assign(expected, 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
                    expected.scanLine(y)[x] = uchar(tree.map(0, qRed(c), qGreen(c), qBlue(c)));
                }
            const QImage reduced = VXColorMap().convertImage(image, maxColors);
            QCOMPARE(reduced.colorTable(), expected.colorTable());
            QCOMPARE(reduced, expected);
        }
    }
};

OST_TEST(PageAnalysisTest)
OST_TEST(ColorMapTest)
#include "tst_vximage.moc"
