#include "ImageNames.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PagePixels.h"
#include "VxServerProcess.h"

#include "PdfTools.h"

#include "dataview/PrintForm.h"
#include "dataview/canvas/CrfView.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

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
// hidden values are covered where they stand on it, at the plate's size, at
// twice that and at an odd size. Without the plate's page (a study may give
// a plate no background) nothing tells where they stand on an image of
// another size: the image is covered whole.
class PromotedImageCoverTest : public MainWindowRoadTest
{
    Q_OBJECT

    // As the monitor, in a session of its own: the patient's vital signs
    // page of the visit, entered on screen, a photo of the page at `scale`
    // times the plate's size attached to it and made its primary image as
    // the image review's Apply sends it. The photo shows the page's values
    // (or, not `inked`, its visit date only).
    bool promotedPage(int visit, double scale, const QByteArray &photoName, int patient = 1001, bool inked = true)
    {
        ost::VxHttpClient monitor(server.port());
        if (!monitor.openStudy())
            return false;
        const QByteArray own = ost::sequencePrefix(monitor) + "001";
        const QByteArray id = QByteArray::number(patient);
        const QByteArray keys = "&id=" + id + "&visit=" + QByteArray::number(visit) + "&plate=2";
        const QByteArray line = "|254|2|" + QByteArray::number(visit) + "|" + id + "|19/11/2026|71.8|124|35|0|1|";
        QList<QRect> values = { scaled(visitDateBox, scale) };
        if (inked)
            values << scaled(weightBox, scale) << scaled(systolicBox, scale);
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

    // The vital signs plate's page, as the study's copy on the server holds
    // it, or none.
    QByteArray plateBackground;
    bool setPlateBackground(bool present)
    {
        QFile file(server.dataDir() + QStringLiteral("/studies/254/bkgd/plt002.png"));
        if (!present)
            return !file.exists() || file.remove();
        return file.open(QIODevice::WriteOnly) && file.write(plateBackground) == plateBackground.size();
    }

    // The Data page of the user with patient `patient`'s vital signs of the
    // visit open and its image beside it: the canvas that shows the image.
    DataWidget *shownImage(DEdid &w, const QString &user, const QString &password, int patient, int visit)
    {
        if (!signInMainWindow(w, server.port(), user, password) || !showView(w, 2))
            return nullptr;
        auto *form = static_cast<DataForm *>(w.tabForm->widgetAt(2));
        // Each row stands for another user's run of the program: no page
        // picture of the last user's stays.
        form->study()->clearCache();
        if (!openFromTree(form, 1, patient, visit, 2))
            return nullptr;
        if (!form->imgBtn->isChecked())
            form->imgBtn->click();
        if (form->crfFm->isHidden() || form->crfView()->getImageName().left(9) != QStringLiteral("2612/8888"))
            return nullptr;
        return form->crfView()->getCanvas();
    }

private slots:
    void initTestCase()
    {
        MainWindowRoadTest::initTestCase();
        QFile background(server.dataDir() + QStringLiteral("/studies/254/bkgd/plt002.png"));
        QVERIFY(background.open(QIODevice::ReadOnly));
        plateBackground = background.readAll();
        QVERIFY(promotedPage(3, 2, "2612%2F8888201"));
        QVERIFY(promotedPage(4, 1, "2612%2F8888202"));
        QVERIFY(promotedPage(3, 2, "2612%2F8888203", 1002, false));
        QVERIFY(promotedPage(4, 1.5, "2612%2F8888204", 1002));
    }

    void coveredWhereTheValuesStand_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("visit");
        QTest::addColumn<double>("scale");
        QTest::newRow("reviewer, twice the plate's size") << "reviewer"
                                                          << "Review254!" << 1001 << 3 << 2.0;
        QTest::newRow("reviewer, the plate's size") << "reviewer"
                                                    << "Review254!" << 1001 << 4 << 1.0;
        QTest::newRow("reviewer, an odd size") << "reviewer"
                                               << "Review254!" << 1002 << 4 << 1.5;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << 1001 << 3 << 2.0;
    }

    void coveredWhereTheValuesStand()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, patient);
        QFETCH(int, visit);
        QFETCH(double, scale);
        const bool covered = user != QLatin1String("monitor");
        QVERIFY(setPlateBackground(true));
        auto w = makeMainWindow();
        DataWidget *review = shownImage(*w, user, password, patient, visit);
        QVERIFY(review);

        // The image is drawn at its own size, scaled to the view's width.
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

    // The plate without its page: for the reviewer the image, at whatever
    // size, is hatched over whole, the visit date and the blank paper too;
    // the monitor sees it as it is.
    void coveredWholeWithoutThePlatesPage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("visit");
        QTest::addColumn<double>("scale");
        QTest::newRow("reviewer, twice the plate's size") << "reviewer"
                                                          << "Review254!" << 1001 << 3 << 2.0;
        QTest::newRow("reviewer, an odd size") << "reviewer"
                                               << "Review254!" << 1002 << 4 << 1.5;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << 1001 << 3 << 2.0;
    }

    void coveredWholeWithoutThePlatesPage()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, patient);
        QFETCH(int, visit);
        QFETCH(double, scale);
        const bool covered = user != QLatin1String("monitor");
        QVERIFY(setPlateBackground(false));
        auto w = makeMainWindow();
        DataWidget *review = shownImage(*w, user, password, patient, visit);
        QVERIFY(review);
        // For the reviewer the server has answered for the plate's page:
        // there is none.
        Study *study = static_cast<DataForm *>(w->tabForm->widgetAt(2))->study();
        const QString platePage = QStringLiteral("$plt002");
        QVERIFY2(!covered || QTest::qWaitFor([&] { return study->imageCache.contains(platePage); }, 30000),
            "the plate's page was never asked for");
        QImage shown;
        double s = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = review->grab().toImage();
                         s = scale * review->zoomScale;
                         const QRect blank = scaled(blankBox, s);
                         return shown.width() > blank.right() && shown.height() > scaled(systolicBox, s).bottom()
                             && lightPixels(shown, blank) > 0 && (darkPixels(shown, blank) > 0) == covered;
                     },
                     30000),
            "the page image was never shown");
        QVERIFY(!covered || study->imageCache.object(platePage)->isEmpty());
        QVERIFY(setPlateBackground(true));
        for (const QRect &box : { weightBox, systolicBox, visitDateBox }) {
            const QRect there = scaled(box, s);
            if (covered) {
                QVERIFY(lightPixels(shown, there) > 0);
                QVERIFY(darkPixels(shown, there) > 0);
            } else {
                QCOMPARE(lightPixels(shown, there), 0);
            }
        }
    }

    // Data > Save As PDF of the open page's primary image: the page image
    // of the photo with the values prints no more ink below its header
    // than that of a photo with the visit date alone, for a user without
    // the blinded right; the monitor's shows them.
    void savedAsPdfCovered_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("background");
        QTest::newRow("reviewer") << "reviewer"
                                  << "Review254!" << true;
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!" << true;
        QTest::newRow("reviewer, the plate without its page") << "reviewer"
                                                              << "Review254!" << false;
        QTest::newRow("monitor, the plate without its page") << "monitor"
                                                             << "Monitor254!" << false;
    }

    void savedAsPdfCovered()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, background);
        QVERIFY(setPlateBackground(background));
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), user, password));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        form->study()->clearCache();
        QList<QImage> printed;
        for (qint64 patient : { 1001, 1002 }) {
            QVERIFY(openFromTree(form, 1, patient, 3, 2));
            ModalSeam::clear();
            QAction *save = shownMenuAction(*w, QStringLiteral("&Save As PDF..."));
            QVERIFY(save);
            // In the dialog: the current page, its primary image only, the
            // file; OK. The count of pages printed is answered.
            const QString file
                = home.filePath(QStringLiteral("%1-%2-%3.pdf").arg(user).arg(patient).arg(int(background)));
            QTimer poll;
            poll.setInterval(10);
            connect(&poll, &QTimer::timeout, this, [&]() {
                auto *dialog = qobject_cast<PrintForm *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                poll.stop();
                dialog->diCk->setChecked(true);
                dialog->plateChk->setChecked(true);
                dialog->dataCk->setChecked(false);
                dialog->imageCk->setChecked(true);
                dialog->imagePrimCk->setChecked(true);
                dialog->fileName->setText(file);
                ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
                dialog->okBtn->click();
            });
            poll.start();
            save->trigger();
            poll.stop();
            QCOMPARE(pdfPageCount(file), 1);
            printed << pdfPageImage(file, 1);
            QVERIFY(!printed.last().isNull());
        }
        QVERIFY(setPlateBackground(true));
        QCOMPARE(printed.at(0).size(), printed.at(1).size());
        const auto ink = [](const QImage &page) {
            int dark = 0;
            for (int y = page.height() / 10; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    dark += qGray(page.pixel(x, y)) < 128;
            return dark;
        };
        const int shown = ink(printed.at(0)) - ink(printed.at(1));
        if (user == QLatin1String("monitor"))
            QVERIFY2(shown > 20, qPrintable(QString::number(shown)));
        else
            QCOMPARE(shown, 0);
    }
};
OST_TEST(PromotedImageCoverTest)

#include "tst_promotedimagecover.moc"
