// The picture of a bookmarked-PDF page: where it sits on the page, the
// header band, blinded fields erased, the watermark's size and the padding
// of very tall pictures.

#include "OstTest.h"

#include "../model/ModelFixture.h"

#include "output/VXwatermark.h"
#include "output/core/BookmarkWriter.h"

#include "model/Record.h"

#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// Draws a black page of the given size; a page image reports its depth.
class DrawingWriter : public BookmarkWriter
{
public:
    using BookmarkWriter::BookmarkWriter;
    using BookmarkWriter::makePagePicture;
    // Pixels of the drawn page. The height of 1146 exceeds 1120, so a test that keeps this default
    // gets a picture padded on the right to 893 wide.
    QSize size { 864, 1146 };
    bool deep = false;
    bool turn = false;
    bool fail = false;
    QStringList texts;
    // Drawn instead of the black page when set.
    QImage given;

protected:
    // Stands in for the real drawing, so makePagePicture works on known pixels. Size, depth,
    // rotation and failure come from the fields above, and the record is ignored.
    bool drawDataPage(QImage &image, Record *, bool &landscape, bool, bool, bool &deepImage) override
    {
        if (fail)
            return false;
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        // Replaces the black page whole, so size has no effect once given is set.
        if (!given.isNull())
            image = given;
        landscape = turn;
        deepImage = deep;
        return true;
    }
    bool drawTextPage(QImage &image, const QString &text) override
    {
        // Noted before drawing, so a test can tell which history text was picked.
        texts << text;
        image = QImage(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return true;
    }
};

// Looks at rows from up to but not including to, so 0 and 36 cover just the header band. A pixel
// counts as ink when its grey is below 128.
bool rowsHoldInk(const QImage &image, int from, int to)
{
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// The box of the picture's dark pixels; none when it has none.
QRect inkBounds(const QImage &image)
{
    // A default QRect is null, and uniting it with a pixel's box gives that box. With no dark
    // pixel it stays invalid, which callers can test with isValid().
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// The tests share one study and one record, built once, while each makes its own writer. The paper
// size is static in BookmarkWriter and outlives a writer, so it has to be put back between tests.
class PagePictureTest : public QObject
{
    Q_OBJECT

    Study study;
    // Owns the record for the whole run; the pages hold a bare pointer to it.
    std::unique_ptr<Record> record;

private slots:
    void initTestCase()
    {
        study.setNumberName(254, QStringLiteral("Demo"));
        fixture::plate(study, 2);
        record = std::make_unique<Record>(12);
        record->setField(0u, 1);
        record->setField(2u, QStringLiteral("0001/0000001"));
        record->setField(4u, 2);
        record->setField(5u, 3);
    }

    // Qt Test runs this after each test function and each data row, failed ones too, so an A4 row
    // can't leave its paper size to the next one. Tests that set no size count on Letter.
    void cleanup() { BookmarkWriter::setA4(false); }

    void placement_data()
    {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("header");
        // H follows the paper height in points, 842 for A4 and 792 for Letter: less 32 for a plain
        // page, less 24 with a header band, and the full height for a deep image.
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("Y");
        QTest::addColumn<QSize>("size");
        // A4 page images (1146 high) are taller than 1120: padded to 0.78.
        QTest::newRow("plain, A4") << true << 0 << false << "" << 810 << 4 << QSize(893, 1146);
        // 1078 rows are within the 1120 limit, so the width stays 864.
        QTest::newRow("plain, Letter") << false << 0 << false << "" << 760 << 4 << QSize(864, 1078);
        // The band adds 36 rows before the padding is worked out: 1146 + 36 = 1182, and 1182 *
        // 0.78 = 921.96, cut to 921.
        QTest::newRow("header band, A4") << true << 0 << false << "Plate %VXPLATE" << 818 << 20 << QSize(921, 1182);
        // Even with the band, 1078 + 36 = 1114 stays within 1120, so nothing is padded.
        QTest::newRow("header band, Letter")
            << false << 2 << false << "Plate %VXPLATE" << 768 << 20 << QSize(864, 1114);
        // A deep image gets no band although a header is set: the height stays 1146, not 1182, and
        // Y is 0.
        QTest::newRow("colour page image") << true << 2 << true << "Plate %VXPLATE" << 842 << 0 << QSize(893, 1146);
        QTest::newRow("colour page image, Letter") << false << 2 << true << "" << 792 << 0 << QSize(864, 1078);
    }

    void placement()
    {
        QFETCH(bool, a4);
        QFETCH(int, kind);
        QFETCH(bool, deep);
        QFETCH(QString, header);
        QFETCH(int, H);
        QFETCH(int, Y);
        QFETCH(QSize, size);
        DrawingWriter w(&study);
        BookmarkWriter::setA4(a4);
        w.size = QSize(864, a4 ? 1146 : 1078);
        w.deep = deep;
        w.header = header;
        PageInfo page;
        page.kind = ImageType(kind);
        page.plate = 2;
        page.record = record.get();
        // qstrncpy cuts the name to the array's size and ends it with a null.
        qstrncpy(page.raster, "0001/0000001", sizeof page.raster);
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        QCOMPARE(picture.H, H);
        QCOMPARE(picture.Y, Y);
        QCOMPARE(picture.image.size(), size);
        QVERIFY(!picture.samples.isEmpty());
        // Y is 20 just in the rows that expect a band. The band takes rows 0 to 35, so the black
        // page must start at row 36.
        if (Y == 20) {
            // The band is white but for the header text.
            QVERIFY(rowsHoldInk(picture.image, 0, 36));
            QCOMPARE(qGray(picture.image.pixel(0, 0)), 255);
            QCOMPARE(qGray(picture.image.pixel(0, 36)), 0);
        }
    }

    void blindedBoxIsErased()
    {
        DrawingWriter w(&study);
        // On plate 2 the box runs from (10, 30) to (20, 40). Both corners belong to it, which
        // gives 11 by 11 erased pixels.
        QVERIFY(w.addFieldRect(2, 10, 30, 20, 40));
        PageInfo page;
        page.plate = 2;
        page.record = record.get();
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        // Counts over a window wider than the box on every side, so erasing too much shows up as
        // well as erasing too little. The page is black, and its padding lies far to the right of
        // the window.
        int white = 0;
        for (int y = 25; y < 50; ++y)
            for (int x = 5; x < 30; ++x)
                white += qGray(picture.image.pixel(x, y)) == 255 ? 1 : 0;
        QCOMPARE(white, 11 * 11);
        QCOMPARE(qGray(picture.image.pixel(10, 30)), 255);
        QCOMPARE(qGray(picture.image.pixel(20, 40)), 255);
        QCOMPARE(qGray(picture.image.pixel(21, 40)), 0);
    }

    void padding_data()
    {
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QSize>("padded");
        // Padding widens a picture that is too narrow for its height, 1200 * 0.78 = 936, and
        // lengthens one that is too wide, 1000 / 0.78 = 1282.05, cut to 1282.
        QTest::newRow("narrow") << QSize(900, 1200) << QSize(936, 1200);
        QTest::newRow("wide") << QSize(1000, 1200) << QSize(1000, 1282);
        QTest::newRow("not tall") << QSize(1000, 1000) << QSize(1000, 1000);
        // Already exactly 0.78, so rounding must not add a row or column.
        QTest::newRow("at the aspect") << QSize(936, 1200) << QSize(936, 1200);
    }

    void padding()
    {
        QFETCH(QSize, drawn);
        QFETCH(QSize, padded);
        QImage picture(drawn, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        const QImage out = BookmarkWriter::padToAspect(picture);
        QCOMPARE(out.size(), padded);
        // The picture stays at the top left, so the far corner is new and white once anything was
        // added. An unpadded picture is still black there.
        if (out.size() != drawn)
            QCOMPARE(qGray(out.pixel(out.width() - 1, out.height() - 1)), 255);
    }

    // The header band and the padding give the pixels the painter gives
    // drawing the page over white, whether the page lets the white through
    // somewhere or not.
    void bandAndPaddingAsThePainterDraws_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("alpha");
        QTest::newRow("opaque") << int(QImage::Format_ARGB32) << 255;
        QTest::newRow("translucent") << int(QImage::Format_ARGB32) << 90;
        QTest::newRow("rgb") << int(QImage::Format_RGB32) << 255;
    }

    void bandAndPaddingAsThePainterDraws()
    {
        QFETCH(int, format);
        QFETCH(int, alpha);
        QImage drawn(900, 1250, QImage::Format(format));
        // Colours vary with position so that a shifted row or column is noticed. Pixels whose x +
        // y is a multiple of 97 take the row's alpha; RGB32 keeps none.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                drawn.setPixel(x, y, qRgba((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255, (x + y) % 97 ? 255 : alpha));
        // The reference result: the page painted over opaque white, top rows down, with the header
        // text if there is one.
        const auto overWhite = [](const QImage &picture, QSize size, int top, const QString &text) {
            QImage out(size, QImage::Format_ARGB32);
            out.fill(Qt::white);
            QPainter p(&out);
            p.drawImage(0, top, picture);
            if (!text.isEmpty())
                p.drawText(52, 32, text);
            // Painting has to be finished before the image is handed back.
            p.end();
            return out;
        };

        DrawingWriter w(&study);
        w.given = drawn;
        w.header = QStringLiteral("Plate %VXPLATE");
        PageInfo page;
        page.plate = 2;
        page.record = record.get();
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        // Built in the writer's order, band first and padding second, as the padded width depends
        // on the height with the band: 1286 * 0.78 = 1003.08, cut to 1003.
        const QImage banded = overWhite(
            drawn.convertToFormat(QImage::Format_ARGB32), QSize(900, 1286), 36, w.pdflabel(&page, w.header));
        QCOMPARE(picture.image, overWhite(banded, QSize(1003, 1286), 0, QString()));

        // Comparing QImages takes in the format too, so the RGB32 row also requires padToAspect to
        // return ARGB32. Here 1250 * 0.78 = 975.
        QCOMPARE(BookmarkWriter::padToAspect(drawn), overWhite(drawn, QSize(975, 1250), 0, QString()));
    }

    void watermarkSize()
    {
        BookmarkWriter::setA4(true);
        // Points are scaled by picture height over paper height: 1684 / 842 = 2 makes 20 into 40,
        // and 1263 / 842 = 1.5 makes 10 into 15. Letter divides by 792.
        QCOMPARE(BookmarkWriter::watermarkPointSize(20, 1684), 40);
        QCOMPARE(BookmarkWriter::watermarkPointSize(10, 1263), 15);
        BookmarkWriter::setA4(false);
        QCOMPARE(BookmarkWriter::watermarkPointSize(10, 1188), 15);

        // A watermark at the top opens the header band even without header.
        VXwatermark mark(QStringLiteral("W"));
        mark.setText(QStringLiteral("CONFIDENTIAL"));
        mark.setSize(20);
        mark.setPosition(0);
        mark.setDrawBox(true);
        mark.setRGB(0, 0, 0);
        // The ink checks need dark pixels, so a mark with alpha 0 has to come out dark, not
        // invisible.
        mark.setAlpha(0);
        DrawingWriter w(&study);
        // The writer gets a bare pointer to a local. The mark is declared before the writer and so
        // outlives it.
        w.watermark = &mark;
        PageInfo page;
        page.plate = 2;
        page.record = record.get();
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        QCOMPARE(picture.Y, 20);
        QCOMPARE(picture.image.height(), 1182);
        // The band's ink is the watermark's.
        QVERIFY(rowsHoldInk(picture.image, 0, 36));
    }

    // The watermark lies wholly on the page wherever it goes: the demo's
    // "OSTRELLA DEMO DATA" at 40 points ran to the edges of a Letter page.
    void watermarkLiesOnThePage_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("top") << 0;
        QTest::newRow("centre, turned") << 1;
        QTest::newRow("bottom") << 2;
    }
    void watermarkLiesOnThePage()
    {
        QFETCH(int, position);
        VXwatermark mark(QStringLiteral("DEMO"));
        mark.setText(QStringLiteral("OSTRELLA DEMO DATA"));
        mark.setSize(40);
        mark.setPosition(position);
        mark.setRGB(0, 0, 0);
        mark.setAlpha(0);
        DrawingWriter w(&study);
        w.watermark = &mark;
        w.given = QImage(QSize(864, 1078), QImage::Format_RGB32);
        // On a white page the watermark is the sole source of ink, so inkBounds gives its box.
        w.given.fill(Qt::white);
        PageInfo page;
        page.plate = 2;
        page.record = record.get();
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        const QRect ink = inkBounds(picture.image);
        // A quarter inch at each side of the 8.5 inch wide page, the least
        // a printer leaves; at the top and bottom, on the page.
        const int side = picture.image.width() / 34;
        const QRect inside = picture.image.rect().adjusted(side, 1, -side, -1);
        // Reports a missing watermark apart from a misplaced one.
        QVERIFY(ink.isValid());
        QVERIFY2(inside.contains(ink),
            qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(picture.image.width())
                           .arg(picture.image.height())));
        // Still as large as the page allows: most of the page's width.
        QVERIFY(ink.width() > picture.image.width() / 2);
    }

    void turnedAndFailedPages()
    {
        DrawingWriter w(&study);
        // Drawn lying on its side; with turn set the picture must come out upright, width and
        // height swapped.
        w.size = QSize(1078, 864);
        w.turn = true;
        PageInfo page;
        page.plate = 2;
        page.record = record.get();
        PagePicture picture;
        QVERIFY(w.makePagePicture(&page, picture));
        QCOMPARE(picture.image.size(), QSize(864, 1078));

        w.fail = true;
        PagePicture none;
        QVERIFY(!w.makePagePicture(&page, none));
        // A failed page still has the Y of a page without a band.
        QCOMPARE(none.Y, 4);

        // A history page draws its own text; one past the pages draws none.
        w.historyPages = QStringList { QStringLiteral("first"), QStringLiteral("second") };
        PageInfo history;
        history.kind = HistoryImage;
        // The text is found by plate less 90000, so 90001 takes index 1, "second", and 90002 is
        // past the two pages. The page needs no record, and fail, still set, doesn't matter since
        // drawDataPage isn't used.
        history.plate = 90001;
        PagePicture text;
        QVERIFY(w.makePagePicture(&history, text));
        QCOMPARE(w.texts, QStringList { QStringLiteral("second") });
        history.plate = 90002;
        QVERIFY(!w.makePagePicture(&history, text));
    }
};

OST_TEST(PagePictureTest)

#include "tst_pagepicture.moc"
