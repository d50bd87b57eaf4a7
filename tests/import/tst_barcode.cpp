#include "OstTest.h"

#include "PageFixture.h"
#include "import/VXImage.h"

#include <algorithm>

using namespace pagefixture;

namespace {

enum Decoder { V3, Code39Checked, Code39Unchecked };

QByteArray decode(Decoder decoder, const std::vector<int> &runs)
{
    const int n = int(runs.size());
    if (decoder == V3)
        return V3_decode(n, runs.data());
    return code39_decode(n, runs.data(), decoder == Code39Checked ? 1 : 0);
}

std::vector<int> joined(std::vector<int> a, const std::vector<int> &b)
{
    // Two lists meet with their light runs merged, so that signs alternate.
    if (!a.empty() && !b.empty() && a.back() < 0 && b.front() < 0) {
        a.back() += b.front();
        a.insert(a.end(), b.begin() + 1, b.end());
    } else {
        a.insert(a.end(), b.begin(), b.end());
    }
    return a;
}

// A symbol's runs without its stop character and the quiet zone after it.
std::vector<int> withoutStop(std::vector<int> runs)
{
    runs.resize(runs.size() - 11);
    runs.push_back(-20);
    return runs;
}

// A white page with a run list painted on the strip V3values reads.
VXImage stripPage(const std::vector<int> &runs, int W = 864)
{
    QImage page(W, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    paintRuns(page, 0, 0, 60, runs);
    return VXImage(page);
}

} // namespace

Q_DECLARE_METATYPE(Decoder)
Q_DECLARE_METATYPE(std::vector<int>)

class BarcodeTest : public QObject
{
    Q_OBJECT
private slots:
    void decoders_data()
    {
        QTest::addColumn<Decoder>("decoder");
        QTest::addColumn<std::vector<int>>("runs");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("V3 17 bars") << V3 << barRuns(17, { 3, 5, 6, 14, 16 }, 20, 200) << QByteArray("22 5");
        QTest::newRow("V3 26 bars") << V3 << barRuns(26, v3WideBars(12, 3, 4), 20, 200) << QByteArray("12 3 4");
        // The first bar ends beyond the first fifth of the strip.
        QTest::newRow("V3 late start") << V3 << barRuns(17, { 3, 5, 6, 14, 16 }, 400, 100) << QByteArray();
        // 20 bars: 19 and 18 matching cells from the first two bars, 17 from
        // the third, which is read.
        QTest::newRow("V3 from the third of 20")
            << V3 << barRuns(20, { 5, 7, 8, 16, 18 }, 10, 400) << QByteArray("22 5");
        QTest::newRow("V3 too few runs") << V3 << barRuns(15, {}, 10, 10) << QByteArray();

        const QByteArray keys("12 3 4");
        QTest::newRow("code39 check 0") << Code39Checked << code39Runs(keys + '0') << QByteArray("12 3 4");
        QTest::newRow("code39 check 1") << Code39Checked << code39Runs(keys + '1') << QByteArray();
        QTest::newRow("code39 unchecked") << Code39Unchecked << code39Runs(keys + '1') << QByteArray("12 3 41");
        QTest::newRow("code39 ORIGIN 7") << Code39Checked << code39Runs("ORIGIN 7%") << QByteArray("ORIGIN 7");
        QTest::newRow("code39 nothing between") << Code39Checked << code39Runs("") << QByteArray();
        QTest::newRow("code39 too few runs") << Code39Checked << std::vector<int> { 2, -6, 2 } << QByteArray();
        // An attempt that reads A and B and then a pattern no character has
        // leaves nothing in the text of the symbol after it.
        QTest::newRow("code39 after an unreadable attempt")
            << Code39Checked << joined(withoutStop(code39Runs(QByteArray("AB") + char(1))), code39Runs(keys + '0'))
            << QByteArray("12 3 4");
        // A text of more than 63 characters is read whole.
        QByteArray longText;
        while (longText.size() < 70 || !code39Pattern(code39Check(longText)))
            longText += "1234 07";
        QTest::newRow("code39 long text") << Code39Checked << code39Runs(longText + code39Check(longText)) << longText;
    }
    void decoders()
    {
        QFETCH(Decoder, decoder);
        QFETCH(std::vector<int>, runs);
        QFETCH(QByteArray, text);
        QCOMPARE(decode(decoder, runs), text);
    }

    void decodersReadNoRunBeyondTheList()
    {
        // A V3 row cut after its 17th bar: the cells beyond the list count
        // as width 0, so the count stays below 16 and nothing is read.
        std::vector<int> runs = barRuns(17, { 3, 5, 6, 14, 16 }, 20, 200);
        QCOMPARE(V3_decode(int(runs.size()) - 10, runs.data()), QByteArray());
        QCOMPARE(V3_decode(0, nullptr), QByteArray());
        QCOMPARE(code39_decode(0, nullptr, 1), QByteArray());
    }

    void runLists()
    {
        const int profile[] = { 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1 };
        int runs = -1;
        std::vector<int> list = VXImage::getRunLengthData(profile, 12, 1, runs);
        QCOMPARE(runs, 6);
        QCOMPARE(list, (std::vector<int> { -1, 2, -1, 1, -3, 4, 0, 0, 0, 0, 0, 0 }));
        // Window 2 is 3: the single light at 3 and the single dark at 4 are
        // voted away; the ends count the outside as light.
        list = VXImage::getRunLengthData(profile, 12, 2, runs);
        QCOMPARE(runs, 4);
        QCOMPARE(list, (std::vector<int> { -1, 3, -4, 4, 0, 0, 0, 0, 0, 0, 0, 0 }));
        // Window 5: a vote of 3 out of 5.
        list = VXImage::getRunLengthData(profile, 12, 5, runs);
        QCOMPARE(list, (std::vector<int> { -2, 2, -4, 4, 0, 0, 0, 0, 0, 0, 0, 0 }));
        list = VXImage::getRunLengthData(profile, 12, 0, runs);
        QCOMPARE(runs, 6);
    }

    void keysFromTheStrip_data()
    {
        QTest::addColumn<std::vector<int>>("runs");
        QTest::addColumn<bool>("understood");
        QTest::addColumn<int>("study");
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("visit");
        QTest::addColumn<bool>("hasVisit");

        QTest::newRow("three numbers") << barRuns(26, v3WideBars(12, 3, 4), 20, 200) << true << 12 << 3 << 4 << true;
        QTest::newRow("ORIGIN plate visit")
            << code39Runs(QByteArray("ORIGIN 7 10") + code39Check("ORIGIN 7 10")) << true << 22 << 7 << 10 << true;
        QTest::newRow("two numbers") << barRuns(17, { 3, 5, 6, 14, 16 }, 20, 200) << true << 22 << 5 << 0 << false;
        QTest::newRow("ORIGIN plate") << code39Runs("ORIGIN 7%") << true << 22 << 7 << 0 << false;
        // One number: not understood, study and plate untouched.
        QTest::newRow("one number") << code39Runs(QByteArray("12") + code39Check("12")) << false << -1 << -1 << 0
                                    << false;
        QTest::newRow("no text") << std::vector<int> { -800 } << false << -1 << -1 << -1 << true;
    }
    void keysFromTheStrip()
    {
        QFETCH(std::vector<int>, runs);
        QFETCH(bool, understood);
        QFETCH(int, study);
        QFETCH(int, plate);
        QFETCH(int, visit);
        QFETCH(bool, hasVisit);

        VXImage page = stripPage(runs);
        int s = -1, p = -1, v = -1;
        bool h = true;
        QCOMPARE(page.V3values(s, p, v, h), understood);
        QCOMPARE(s, study);
        QCOMPARE(p, plate);
        QCOMPARE(v, visit);
        QCOMPARE(h, hasVisit);
        // The same from the text kept on the page.
        if (!page.barcodeText.isEmpty()) {
            s = p = v = -1;
            QCOMPARE(page.parseBarcode(s, p, v, h), understood);
            QCOMPARE(s, study);
        }
    }

    void stripOfANarrowPage()
    {
        // Bars of 1 and 4 pixels at a pitch of 9: a page narrower than 250
        // pixels reads them unsmoothed; on a page of 500 the window of 3
        // votes the narrow bars away and nothing is read.
        std::vector<int> fine { -5 };
        const std::vector<int> wide { 3, 5, 6, 14, 16 };
        for (int q = 0; q < 17; ++q) {
            const bool isWide = std::find(wide.begin(), wide.end(), q) != wide.end();
            fine.push_back(isWide ? 4 : 1);
            fine.push_back(q < 16 ? (isWide ? -5 : -8) : -30);
        }
        VXImage narrow = stripPage(fine, 240);
        QCOMPARE(narrow.read_barcode(51, 0, 813, 0), QByteArray("22 5"));
        QCOMPARE(narrow.barcodeText, QByteArray("22 5"));
        VXImage wider = stripPage(fine, 500);
        QCOMPARE(wider.read_barcode(51, 0, 813, 0), QByteArray());
        QVERIFY(wider.barcodeText.isEmpty());
        VXImage tiny = stripPage({ 3, -3, 3, -3, 3, -3, 3, -3, 3, -3, 3, -3, 3, -3, 3, -3 }, 48);
        const std::vector<int> profile = tiny.getColumnData(0, 0, 40, 0);
        QCOMPARE(profile, std::vector<int>(48, 0));
        QCOMPARE(tiny.read_barcode(0, 0, 40, 0), QByteArray());
        VXImage null;
        QVERIFY(null.getColumnData(0, 0, 10, 0).empty());
        QCOMPARE(null.read_barcode(0, 0, 10, 0), QByteArray());
    }

    void registrationBar_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("32-bit") << int(QImage::Format_RGB32);
        QTest::newRow("1-bit") << int(QImage::Format_Mono);
        QTest::newRow("8-bit") << int(QImage::Format_Indexed8);
    }
    void registrationBar()
    {
        QFETCH(int, format);
        VXImage page(registrationPage(864, 1100, 40, 60, 740, QImage::Format(format)));
        page.barcodeText = "old";
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        QVERIFY(page.find_horizontal_line(x1, y1, x2, y2));
        QCOMPARE(QList<int>({ x1, y1, x2, y2 }), QList<int>({ 60, 40, 799, 40 }));
        QCOMPARE(page.barcodeText, QByteArray("22 5"));

        // The bar's lower rows refine to the same ends, so it is judged once.
        int a = 60, b = 41, c = 800, d = 41;
        page.find_ends(&a, &b, &c, &d);
        QCOMPARE(QList<int>({ a, b, c, d }), QList<int>({ 60, 40, 799, 40 }));
        QCOMPARE(page.calculate_density(60, 40, 799, 40), 5);
    }

    void barNotFound()
    {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        // Three rows high: false, references untouched, text cleared.
        VXImage flat(QImage(864, 3, QImage::Format_RGB32));
        flat.barcodeText = "12 3";
        QVERIFY(!flat.find_horizontal_line(x1, y1, x2, y2));
        QCOMPARE(QList<int>({ x1, y1, x2, y2 }), QList<int>({ -1, -1, -1, -1 }));
        QVERIFY(flat.barcodeText.isEmpty());
        VXImage null;
        QVERIFY(!null.find_horizontal_line(x1, y1, x2, y2));

        // A bar starting at a third of the width, one ending before half of
        // it, and a bar without a symbol under it are not found.
        const struct
        {
            int left;
            int length;
            bool symbol;
        } cases[] = { { 288, 560, true }, { 20, 400, true }, { 60, 740, false } };
        for (const auto &c : cases) {
            QImage image(864, 1100, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter(&image).fillRect(c.left, 40, c.length, 5, Qt::black);
            if (c.symbol)
                paintRuns(image, 100, 50, 30, barRuns(17, { 3, 5, 6, 14, 16 }, 0, 0));
            VXImage page(image);
            QVERIFY(!page.find_horizontal_line(x1, y1, x2, y2));
            QCOMPARE(x1, -1);
            QCOMPARE(QImage(page), image);
        }
    }

    void alignReadBarcode()
    {
        const QImage upright = registrationPage(864, 1100);
        for (bool turned : { false, true }) {
            VXImage page(turned ? upright.mirrored(true, true) : upright);
            int study = -1, plate = -1, visit = -1;
            bool hasVisit = true;
            QVERIFY(page.alignReadBarcode(true, study, plate, visit, hasVisit));
            QCOMPARE(study, 22);
            QCOMPARE(plate, 5);
            QCOMPARE(visit, 0);
            QVERIFY(!hasVisit);
            // Registered: the bar's left end at column 51 of the top row.
            QCOMPARE(page.size(), QSize(864, 1060));
            QCOMPARE(qGray(page.pixel(51, 0)), 0);
            QCOMPARE(qGray(page.pixel(50, 0)), 255);
            QCOMPARE(qGray(page.pixel(790, 4)), 0);
            QCOMPARE(qGray(page.pixel(791, 0)), 255);
            QVERIFY(page.barcodeText.isEmpty());
        }

        // Upside down without the turn: nothing, the page as it was.
        const QImage down = upright.mirrored(true, true);
        VXImage page(down);
        int study = -1, plate = -1, visit = -1;
        bool hasVisit = true;
        QVERIFY(!page.alignReadBarcode(false, study, plate, visit, hasVisit));
        QCOMPARE(QList<int>({ study, plate, visit }), QList<int>({ 0, 0, 0 }));
        QVERIFY(hasVisit);
        QCOMPARE(QImage(page), down);

        // A text of no known form under the bar: not understood, the page
        // registered all the same, also after the turned copy failed.
        QImage unknown(864, 1100, QImage::Format_RGB32);
        unknown.fill(Qt::white);
        QPainter(&unknown).fillRect(60, 40, 740, 5, Qt::black);
        paintRuns(unknown, 100, 50, 30, code39Runs("AA"));
        VXImage unread(unknown);
        QVERIFY(!unread.alignReadBarcode(true, study, plate, visit, hasVisit));
        QCOMPARE(QList<int>({ study, plate, visit }), QList<int>({ 0, 0, 0 }));
        QCOMPARE(unread.size(), QSize(864, 1060));
        QCOMPARE(qGray(unread.pixel(51, 0)), 0);

        VXImage blank(QImage(300, 400, QImage::Format_RGB32));
        blank.fill(Qt::white);
        QVERIFY(!blank.alignReadBarcode(true, study, plate, visit, hasVisit));
        QCOMPARE(blank.size(), QSize(300, 400));
    }
};

OST_TEST(BarcodeTest)
#include "tst_barcode.moc"
