#include "DataFormFixture.h"
#include "OstTest.h"
#include "PagePixels.h"

#include "dataview/canvas/CrfView.h"
#include "login/BlindedFields.h"
#include "model/Field.h"
#include "model/Plate.h"

#include <QToolButton>

#include <algorithm>

namespace {

// The boxes of the vital signs page (plate 2): the weight is masked, the
// systolic pressure hidden, the visit date shown to everyone.
const QRect weightBox(380, 380, 70, 32);
const QRect systolicBox(380, 450, 60, 32);
const QRect visitDateBox(380, 310, 130, 32);

int insidePixels(const QRect &box)
{
    return (box.width() - 6) * (box.height() - 6);
}

QList<QRect> byTop(QList<QRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return rects;
}

} // namespace

// The received page image of patient 1001's Week 3 vital signs, shown beside
// the Data page: for a user without the blinded right the masked weight is
// covered as the hidden systolic pressure is, on the page image the Data
// page shows and in the rectangles every other page image view covers.
class BlindedPageImageTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The Week 3 page, received as a white page on which the values of the
    // masked weight, the hidden systolic pressure and the visit date are
    // black boxes: whatever of them shows is dark.
    bool addWeek3Page(QString *why)
    {
        const QImage page = pageWithValues(QSize(864, 1100), { weightBox, systolicBox, visitDateBox });
        if (!page.save(server.dataDir() + QStringLiteral("/studies/254/images/2612_0600001.png"))) {
            *why = QStringLiteral("cannot change the server's seed");
            return false;
        }
        return addSeedRecords(server,
            "d|1|1|2612/0600001|254|2|3|1001|19/11/2026|80.1|124|35|0|1|monitor 26/11/19 10:00:00|"
            "monitor 26/11/19 10:00:00|\n",
            why);
    }

private slots:
    void initTestCase()
    {
        OST_START_SEEDED_SERVER(server, addWeek3Page);
    }

    void blindedValuesCoveredOnThePageImage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("covered");
        QTest::newRow("site user") << "siteuser" << "Site254go" << true;
        QTest::newRow("output reviewer") << "reviewer" << "Review254!" << true;
        QTest::newRow("monitor, who may see them") << "monitor" << "Monitor254!" << false;
    }

    void blindedValuesCoveredOnThePageImage()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, covered);
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray(), user, password));
        // Each row stands for another user's run of the program, which starts
        // anew for another login: no page picture of the last user's stays
        // (the server answers each user the page image it may see).
        s.study->clearCache();
        QVERIFY(s.openPage(1, 1001, 3, 2));

        // Both blinded fields are in the page's list, the masked one too.
        const QList<QRect> blinded { weightBox, systolicBox };
        QVERIFY(s.view()->blindList());
        QCOMPARE(byTop(*s.view()->blindList()), blinded);
        // The list of the page image views that show a page without its
        // canvas.
        QList<QRect> alone;
        QCOMPARE(blindedFieldRects(s.study.get(), 2, alone), !covered);
        QCOMPARE(byTop(alone), covered ? blinded : QList<QRect>());

        // The page image beside the page, once the server's image is shown.
        s.form->imgBtn->click();
        QVERIFY(!s.form->crfFm->isHidden());
        DataWidget *review = s.form->crfView()->getCanvas();
        QImage shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = review->grab().toImage();
                         return shown.width() > visitDateBox.right() && shown.height() > systolicBox.bottom()
                             && lightPixels(shown, visitDateBox) == 0;
                     },
                     30000),
            "the page image was never shown");
        QCOMPARE(lightPixels(shown, weightBox) > 0, covered);
        QCOMPARE(lightPixels(shown, systolicBox) > 0, covered);
    }

    // Where a blinded value stands is not known: a page without a plate, or
    // a masked field whose box has no size. Every view of the page image
    // alone then covers it whole for a user without the right (the list
    // holds an empty rectangle), and so does the image beside the page; the
    // monitor's list stays empty and the image as it is.
    void unknownPlaceCoversTheImageWhole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("covered");
        QTest::newRow("output reviewer") << "reviewer"
                                         << "Review254!" << true;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << false;
    }

    void unknownPlaceCoversTheImageWhole()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, covered);
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray(), user, password));
        s.study->clearCache();
        const QList<QRect> unknown { QRect() };
        QList<QRect> alone;
        for (int plate : { 0, 99 }) {
            QCOMPARE(blindedFieldRects(s.study.get(), plate, alone), !covered);
            QCOMPARE(alone, covered ? unknown : QList<QRect>());
        }
        // The page image at the plate's size, covered whole all the same.
        QCOMPARE(blindedCovers(unknown, QSize(864, 1100), QSize(864, 1100)), QList<QRect> { QRect(0, 0, 864, 1100) });

        // The setup gives the masked weight a box of no size.
        Field *weight = nullptr;
        for (Field *f : s.study->getPlate(2)->getFieldList(false))
            if (!f->rects.isEmpty() && *f->rects.first() == weightBox)
                weight = f;
        QVERIFY(weight);
        weight->rects.first()->setWidth(0);
        QCOMPARE(blindedFieldRects(s.study.get(), 2, alone), !covered);
        QCOMPARE(alone.contains(QRect()), covered);
        QCOMPARE(alone.contains(systolicBox), covered);

        QVERIFY(s.openPage(1, 1001, 3, 2));
        QCOMPARE(s.view()->blindList()->contains(QRect()), true);
        s.form->imgBtn->click();
        QVERIFY(!s.form->crfFm->isHidden());
        DataWidget *review = s.form->crfView()->getCanvas();
        const QRect blank(100, 600, 200, 200);
        QImage shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = review->grab().toImage();
                         if (shown.width() <= blank.right() || shown.height() <= blank.bottom())
                             return false;
                         // Hatched over, the blank paper too; or the page as
                         // it came, its visit date written.
                         const int light = lightPixels(shown, blank);
                         return covered ? light > 0 && light < insidePixels(blank)
                                        : light == insidePixels(blank) && lightPixels(shown, visitDateBox) == 0;
                     },
                     30000),
            "the page image was never shown");
        for (const QRect &box : { weightBox, systolicBox, visitDateBox })
            QCOMPARE(lightPixels(shown, box) > 0, covered);
    }
};
OST_TEST(BlindedPageImageTest)

#include "tst_blindedpageimage.moc"
