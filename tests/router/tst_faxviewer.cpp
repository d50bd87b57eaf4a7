/*
 * Drives the page viewer, the page view and an unconnected record list with generated images and
 * synthetic mouse events, with no server behind them. An operation call arms a state of the
 * viewer, a click in widget coordinates completes it or is ignored, and the outcome is read from
 * the state, the image and the recorded signals. Questions and messages take their answers from
 * the ModalSeam queue, which has to be filled before the call that asks. That queue outlives a
 * single test, so it is cleared before each test function and data row.
 */
#include "OstTest.h"

#include "router/FaxViewer.h"
#include "router/RouterList.h"
#include "router/RouterView.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {
// A grey page whose column c and row r are marked, so a crop shows where
// it began.
VXImage page(int w, int h, int markColumn = -1, int markRow = -1)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The marker index is part of the loop condition, so the default of -1 draws nothing instead
    // of writing outside the image.
    for (int y = 0; y < h && markColumn >= 0; ++y)
        img.setPixel(markColumn, y, qRgb(255, 0, 0));
    for (int x = 0; x < w && markRow >= 0; ++x)
        img.setPixel(x, markRow, qRgb(0, 0, 255));
    // The field holds whole dots per metre: 3937 x 0.0254 = 99.9998, the nearest it can come to
    // 100.
    img.setDotsPerMeterX(3937); // 100 dots per inch
    img.setDotsPerMeterY(3937);
    return VXImage(img);
}

void moveTo(QWidget *w, QPoint at)
{
    // sendEvent() delivers before it returns and does not take the event over, so one on the stack
    // will do and the caller can read the new state at once. No button is held: this is hovering,
    // not dragging.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

// The page viewer's sizes, zoomed clicks and crops, its length question and
// its idle state; the page view's cut refusals and question.
class FaxViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ModalSeam::clear(); }

    void sizesFollowTheNominalPage()
    {
        FaxViewer v;
        QCOMPARE(v.size(), QSize(864, 1100));
        // A resolution of 0 counts as 100. The 1000 columns exceed the nominal 864 and stay, the
        // 500 rows are raised to 864, and 2 is added to both: 1002 x 866.
        v.setImage(page(1000, 500), true, 0);
        QCOMPARE(v.resolution(), 100); // no resolution given yet
        // The height's floor is the nominal width.
        QCOMPARE(v.size(), QSize(1002, 866));
        v.setZoom(0.5);
        // The zoom scales the page but not the added 2, which gives 502 x 434.
        QCOMPARE(v.size(), QSize(int(1000 * 0.5 + 2), int(864 * 0.5 + 2)));
        v.setImage(page(300, 2000), true, 50);
        // The nominal width follows the resolution: 864 x 50 / 100 = 432. The page has only 300
        // columns, so its shown width comes from the nominal one, 432 x 0.5 + 1 = 217, and its
        // height from its own rows, 2000 x 0.5 + 1 = 1001.
        QCOMPARE(v.nominalWidth(), 432.0);
        QCOMPARE(v.size(), QSize(int(432 * 0.5 + 1), int(2000 * 0.5 + 1)));
    }

    void zoomedCutNamesThePageRow()
    {
        FaxViewer v;
        v.setZoom(0.5);
        v.setImage(page(864, 1100), true, 0);
        QSignalSpy cut(&v, &FaxViewer::finishCut);
        v.cutOperation();
        QCOMPARE(v.state(), FaxViewer::Cut);
        // At zoom 0.5 widget row 300 shows page row 300 / 0.5 = 600. The signal carries the page
        // row, so a receiver need not know the zoom.
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, 300));
        QCOMPARE(cut.count(), 1);
        QCOMPARE(cut.at(0).at(0).toInt(), 600);
        QCOMPARE(v.state(), FaxViewer::Idle);
    }

    void trimKeepsTheNominalWidthFromTheClickedColumn()
    {
        FaxViewer v;
        v.setZoom(0.5);
        // At half size the 700 columns take 350 and the nominal band takes 432 x 0.5 = 216. Widget
        // column 51 stands for page column 51 / 0.5 = 102, the marked one.
        v.setImage(page(700, 600, 102), true, 50);
        v.trimWidthOperation();
        QCOMPARE(v.state(), FaxViewer::Trim);
        moveTo(&v, QPoint(51, 20));
        QCOMPARE(v.trimColumn(), 51);
        // Never further right than the shown width less the band.
        moveTo(&v, QPoint(340, 20));
        // 350 - 216 = 134 is the last column at which the whole band still fits on the page.
        QCOMPARE(v.trimColumn(), int(700 * 0.5 - 432 * 0.5));
        // The band is brought back from 134 first, so that the tracked column and the click
        // position agree on 51.
        moveTo(&v, QPoint(51, 20));
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(51, 20));
        QCOMPARE(v.image().width(), 432);
        // The marked column 102 has become column 0, so the crop began exactly at the click.
        QCOMPARE(v.image().pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(v.state(), FaxViewer::Idle);

        // A page no wider than the band is left alone.
        v.trimWidthOperation();
        // The page is now 432 wide, as wide as the band, so there is nothing to choose and the
        // operation does not arm.
        QCOMPARE(v.state(), FaxViewer::Idle);
    }

    void truncateKeepsTheNominalLength()
    {
        FaxViewer v;
        v.setImage(page(400, 900), true, 50);
        v.truncateOperation();
        // The nominal length at 50 dots per inch is 1100 x 50 / 100 = 550 rows. Once cut to that,
        // a second call changes nothing.
        QCOMPARE(v.image().height(), 550);
        v.truncateOperation();
        QCOMPARE(v.image().height(), 550);
    }

    void aLongPageAsksFirst_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asked");
        // The limit is one and a half nominal lengths, 550 x 1.5 = 825 rows at this resolution.
        // Exactly that much still passes without a question.
        QTest::newRow("825 rows") << 825 << false;
        QTest::newRow("826 rows") << 826 << true;
        QTest::newRow("900 rows") << 900 << true;
    }
    void aLongPageAsksFirst()
    {
        QFETCH(int, rows);
        QFETCH(bool, asked);
        FaxViewer v;
        v.setImage(page(400, rows), true, 50);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1); // "Yes, Abort"
        v.rotateOperation();
        // The answer is queued even when no question is expected: one still pending proves that
        // nothing was asked, none pending that the question took it.
        QCOMPARE(ModalSeam::pending(), asked ? 0 : 1);
        QCOMPARE(v.state(), asked ? FaxViewer::Idle : FaxViewer::RotateStart);
        if (rows == 900) {
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Page too long"));
            // 900 rows at 50 dots per inch are 18.0 inches.
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("(18.0\")")));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0); // "No, Continue"
            v.shiftOperation();
            QCOMPARE(v.state(), FaxViewer::Shift);
        }
        ModalSeam::clear();
    }

    void aRightClickDisarms()
    {
        FaxViewer v;
        v.setImage(page(400, 400), true, 0);
        QSignalSpy prompts(&v, &FaxViewer::message);
        v.alignReadBarcode();
        QCOMPARE(v.state(), FaxViewer::AlignStart);
        QCOMPARE(v.cursor().shape(), Qt::CrossCursor);
        QTest::mouseClick(&v, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(v.state(), FaxViewer::Idle);
        QCOMPARE(v.cursor().shape(), Qt::ArrowCursor);
        // The last prompt is an empty text, which takes the instruction of the disarmed operation
        // off the display.
        QVERIFY(prompts.last().at(0).toString().isEmpty());
    }

    void shiftRemovesTheRowsAboveTheBar()
    {
        FaxViewer v;
        // With no resolution given the page is shown at full size, so widget rows equal page rows
        // here. The widget is taller than the 300 rows because of its height floor, so a click at
        // 350 still lands inside it.
        v.setImage(page(400, 300, -1, 100), true, 0);
        v.shiftOperation();
        // At or below the last row the click is not taken.
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, 299));
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, 350));
        QCOMPARE(v.image().height(), 300);
        QCOMPARE(v.state(), FaxViewer::Shift);
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, 100));
        QCOMPARE(v.image().height(), 200);
        // Row 100, the marked one, is now the top row: the clicked row itself is kept and only the
        // 100 above it go.
        QCOMPARE(v.image().pixel(5, 0), qRgb(0, 0, 255));
        QCOMPARE(v.state(), FaxViewer::Idle);
    }

    void turnsAndFlip()
    {
        FaxViewer v;
        v.setImage(page(400, 300, 0), true, 0);
        v.rot90Operation();
        QCOMPARE(v.image().size(), QSize(300, 400));
        v.rot90CCWOperation();
        QCOMPARE(v.image().size(), QSize(400, 300));
        v.flipImage();
        // Column 0 ends at column 399 only if the two turns cancelled out. Two turns the same way
        // would have put the mark on the right already, and the flip would have brought it back to
        // the left.
        QCOMPARE(v.image().pixel(399, 0), qRgb(255, 0, 0));
    }

    void viewRefusesShortCuts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // Both parts need at least 100 rows. A cut at 99 leaves too little above, one at 701
        // leaves 800 - 701 = 99 below, while 700 leaves exactly 100 and gets as far as the
        // question.
        QTest::newRow("99") << 99 << "first page too short";
        QTest::newRow("height - 99") << 701 << "second page too short";
        QTest::newRow("400 asks") << 400 << "truncate this page to  4.00\" and create a new page of  4.00\"";
        QTest::newRow("height - 100 asks") << 700 << "truncate this page to  7.00\" and create a new page of  1.00\"";
    }
    void viewRefusesShortCuts()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        RouterView view(nullptr);
        view.setFaxName(QStringLiteral("2612.0003001"));
        QSignalSpy cut(&view, &RouterView::imageCut);
        view.setImage(page(300, 800));
        // A row uses just one of these two answers, the message for a refusal or the question for
        // a possible cut. The other stays queued until the clear at the end.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0); // Cancel
        view.finishCutOperation(row);
        QVERIFY2(ModalSeam::lastText().contains(text), qPrintable(ModalSeam::lastText()));
        QCOMPARE(view.image().height(), 800);
        QCOMPARE(cut.count(), 0);
        ModalSeam::clear();
    }

    void anEmptyRouterAsksToGoOn()
    {
        RouterList list(nullptr);
        QSignalSpy none(&list, &RouterList::noMoreRecords);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        // The count read below belongs to this call alone, since the other two moves come after
        // it.
        QVERIFY(!list.moveToFirstAvail());
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("No Records"));
        QCOMPARE(none.count(), 1);
        QVERIFY(!list.moveToNextAvail());
        QVERIFY(!list.moveToPrevAvail());
    }

    void viewTellsNameAndSize()
    {
        RouterView view(nullptr);
        QSignalSpy sizes(&view, &RouterView::message2);
        QSignalSpy altered(&view, &RouterView::imageAltered);
        view.setZoomIndex(8); // fit to height, no page yet: only kept
        QCOMPARE(view.zoomSetting(), 0.0f);
        view.setFaxName(QStringLiteral("2612.0003001"));
        view.setImage(page(800, 600));
        QCOMPARE(sizes.last().at(0).toString(), QStringLiteral("2612.0003001 [800x600]"));
        QCOMPARE(altered.last().at(0).toBool(), false);
        view.rot90Operation();
        QCOMPARE(altered.last().at(0).toBool(), true);
        QCOMPARE(sizes.last().at(0).toString(), QStringLiteral("2612.0003001 [600x800]"));
        // The page keeps its resolution through the turn.
        QCOMPARE(view.image().dotsPerMeterX(), 3937);
        // A null image gives the fixed text even though the fax name is still set.
        view.setImage(VXImage());
        QCOMPARE(sizes.last().at(0).toString(), QStringLiteral("No Image Selected"));
    }
};

OST_TEST(FaxViewerTest)
#include "tst_faxviewer.moc"
