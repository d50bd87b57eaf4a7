#include "ImageNames.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PagePixels.h"
#include "VxServerProcess.h"

#include "dataview/canvas/CrfView.h"

#include <QBuffer>
#include <QPushButton>

namespace {

// The boxes of the vital signs page (plate 2), in the pixels of the plate's
// 850 x 1100 page: the weight is masked, the systolic pressure hidden, the
// visit date shown to everyone.
const QRect weightBox(380, 380, 70, 32);
const QRect systolicBox(380, 450, 60, 32);
const QRect visitDateBox(380, 310, 130, 32);
// Where the page has nothing written.
const QRect blankBox(100, 600, 200, 200);

QRect scaled(const QRect &box, double s)
{
    return QRectF(box.x() * s, box.y() * s, box.width() * s, box.height() * s).toAlignedRect();
}

int darkPixels(const QImage &shown, const QRect &box)
{
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    return dark;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

} // namespace

// A photo of a vital signs page, attached to the page by the monitor and
// made its primary image in the image review, is the page's image: shown
// beside the Data page to a user without the blinded right, its masked and
// hidden values are covered where they stand on it, at the plate's size and
// at twice that.
class PromotedImageCoverTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    ost::VxServerProcess server;

    // As the monitor, in a session of its own: patient 1001's vital signs
    // page of the visit, entered on screen, a photo of the page at `scale`
    // times the plate's size attached to it and made its primary image as
    // the image review's Apply sends it.
    bool promotedPage(int visit, int scale, const QByteArray &photoName)
    {
        ost::VxHttpClient monitor(server.port());
        if (!monitor.openStudy())
            return false;
        const QByteArray own = ost::sequencePrefix(monitor) + "001";
        const QByteArray keys = "&id=1001&visit=" + QByteArray::number(visit) + "&plate=2";
        const QByteArray line = "|254|2|" + QByteArray::number(visit) + "|1001|19/11/2026|71.8|124|35|0|1|";
        const QList<QRect> values
            = { scaled(weightBox, scale), scaled(systolicBox, scale), scaled(visitDateBox, scale) };
        const QImage photo = pageWithValues(QSize(850, 1100) * scale, values);
        return monitor.post("/DEdid?cmd=putimage&format=png&imageid=" + own, png(pageWithValues(QSize(850, 1100), {})))
                   .status
            == 200
            && monitor.post("/DEdid?cmd=putrecord" + keys, "d|1|1|" + own + line + "*|*|\r\n").status == 200
            && monitor.post("/DEdid?cmd=attachsecondary&format=png" + keys + "&imageid=" + photoName, png(photo)).status
            == 200
            && monitor
                   .post("/DEdid?cmd=putrecord" + keys,
                       "d|1|1|" + QByteArray(photoName).replace("%2F", "/") + line + "monitor 26/11/19 10:00:00|*|\r\n")
                   .status
            == 200;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
        QVERIFY(promotedPage(3, 2, "2653%2F8888201"));
        QVERIFY(promotedPage(4, 1, "2653%2F8888202"));
    }

    void cleanup() { ModalSeam::clear(); }

    void coveredWhereTheValuesStand_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("scale");
        QTest::newRow("reviewer, twice the plate's size") << "reviewer"
                                                          << "Review254!" << 3 << 2;
        QTest::newRow("reviewer, the plate's size") << "reviewer"
                                                    << "Review254!" << 4 << 1;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << 3 << 2;
    }

    void coveredWhereTheValuesStand()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, visit);
        QFETCH(int, scale);
        const bool covered = user != QLatin1String("monitor");
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), user, password));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        // Each row stands for another user's run of the program: no page
        // picture of the last user's stays.
        form->study()->clearCache();
        QVERIFY(openFromTree(form, 1, 1001, visit, 2));
        if (!form->imgBtn->isChecked())
            form->imgBtn->click();
        QVERIFY(!form->crfFm->isHidden());
        QCOMPARE(form->crfView()->getImageName().left(9), QStringLiteral("2653/8888"));

        // The image is drawn at its own size, scaled to the view's width.
        DataWidget *review = form->crfView()->getCanvas();
        QImage shown;
        double s = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = review->grab().toImage();
                         s = scale * review->zoomScale;
                         const QRect date = scaled(visitDateBox, s);
                         return shown.width() > date.right() && shown.height() > scaled(systolicBox, s).bottom()
                             && lightPixels(shown, date) == 0 && lightPixels(shown, scaled(blankBox, s)) > 0;
                     },
                     30000),
            "the page image was never shown");
        for (const QRect &box : { weightBox, systolicBox }) {
            const QRect there = scaled(box, s);
            if (!covered) {
                QCOMPARE(lightPixels(shown, there), 0);
                continue;
            }
            // The value is gone and the cover's hatching stands in its place.
            QVERIFY(lightPixels(shown, there) > 0);
            QVERIFY(darkPixels(shown, there) > 0);
            // Nothing is drawn where the box would stand on an image of the
            // plate's own size.
            const QRect plateBox = scaled(box, review->zoomScale);
            if (!plateBox.intersects(there))
                QCOMPARE(darkPixels(shown, plateBox.adjusted(-2, -2, 2, 2)), 0);
        }
    }
};
OST_TEST(PromotedImageCoverTest)

#include "tst_promotedimagecover.moc"
