// The page picture of bookmarked PDFs and packages, and the page image a
// print or Save As PDF run draws, cover the hidden field for a user without
// the right to blinded fields, at the page image's own size: the demo's
// 850 x 1100, twice that, as a fine-mode fax comes in, and an odd size; and
// whatever the image came as: a photo attached to the page and then made
// its primary image is covered as a faxed page is, while a photo kept as a
// secondary image keeps its pixels. Without the plate's page, which tells
// where its boxes stand on an image of another size, the image is covered
// whole; a page of a plate without blinded fields never is.

#include "DemoSession.h"
#include "OstTest.h"
#include "PdfTools.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "output/gui/EdcPrint.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

class PagePictureCoverTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession reviewer;
    DemoSession monitor;

    // The boxes of the vital signs page's hidden fields, in the pixels of
    // the plate's page.
    static QList<QRect> hiddenBoxes(Study *study)
    {
        QList<QRect> boxes;
        Plate *plate = study->getPlate(2);
        for (Field *f : plate ? plate->getFieldList(false) : QList<Field *>())
            if (f && f->getHidden() == Field::HIDDEN_YES)
                for (const QRect *r : f->rects)
                    if (r)
                        boxes << *r;
        return boxes;
    }

    // A white page image at `scale` times the plate's size; `inked`, its
    // only ink is inside the hidden boxes (kept off their edges, so that
    // smoothing spreads none of it outside). The file's suffix gives its
    // format (a photo comes as JPEG).
    bool writePage(const QString &file, double scale, const QList<QRect> &boxes, bool inked)
    {
        QImage page(QSize(850, 1100) * scale, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        for (const QRect &box : boxes)
            if (inked)
                p.fillRect(QRectF(QPointF(box.topLeft()) * scale, QSizeF(box.size()) * scale)
                               .toAlignedRect()
                               .adjusted(2, 2, -2, -2),
                    Qt::black);
        p.end();
        return page.save(server.dataDir() + QStringLiteral("/studies/254/images/") + file, nullptr, 100);
    }

    // A vital signs record with the page image, as its primary image (status
    // 1) or as the line of a secondary image (status 4).
    static QString vitalsLine(const QString &image, int status = 1)
    {
        return QStringLiteral("%1|1|%2|254|2|3|1001|19/11/2026|80.1|124|35|0|1|monitor 26/11/19 10:00:00|"
                              "monitor 26/11/19 10:00:00|")
            .arg(status)
            .arg(image);
    }

    // An enrolment record (a plate without blinded fields) with the image.
    static QString enrolmentLine(const QString &image)
    {
        return QStringLiteral("1|1|%1|254|1|0|1101|ABC|12/03/1970|2|1|09:30|1|monitor 26/11/02 10:00:00|"
                              "monitor 26/11/02 10:00:00|")
            .arg(image);
    }

    // The study's copy on the server of the plate's page, or none; the
    // session then starts without the images it held.
    QHash<int, QByteArray> backgrounds;
    bool setPlateBackground(Study *study, int plate, bool present)
    {
        QFile file(
            server.dataDir() + QStringLiteral("/studies/254/bkgd/plt%1.png").arg(plate, 3, 10, QLatin1Char('0')));
        if (!backgrounds.contains(plate)) {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            backgrounds.insert(plate, file.readAll());
            file.close();
        }
        study->clearCache();
        if (!present)
            return !file.exists() || file.remove();
        const QByteArray &bytes = backgrounds[plate];
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The page picture of a vital signs record with the page image.
    static QImage picture(Study *study, const QString &image, int status = 1, const QString &line = QString())
    {
        EdcPrint print(study);
        Record record(LocalLine::ofFile(line.isEmpty() ? vitalsLine(image, status) : line));
        QImage out;
        bool landscape = false;
        bool colour = false;
        if (!print.createDataImage(out, &record, landscape, false, colour))
            return QImage();
        return out;
    }

    // The page image of a vital signs record as Save As PDF of its images
    // writes it, rendered; null when no page was written.
    static QImage printedPage(Study *study, const QString &image, const QTemporaryDir &dir)
    {
        EdcPrint print(study);
        Record record(LocalLine::ofFile(vitalsLine(image)));
        print.pdfFileName = dir.filePath(QString(image).replace(QLatin1Char('/'), QLatin1Char('_')) + ".pdf");
        print.printFax(2, 4, { &record }, false);
        return pdfPageCount(print.pdfFileName) == 1 ? pdfPageImage(print.pdfFileName, 1) : QImage();
    }

    // Below the `from` row: a printed page's header names its image.
    static int darkPixels(const QImage &image, int from = 0)
    {
        int dark = 0;
        for (int y = from; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        return dark;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QList<QRect> boxes;
        {
            DemoSession setup;
            QVERIFY(setup.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
            boxes = hiddenBoxes(setup.study.get());
        }
        QVERIFY(!boxes.isEmpty());
        QVERIFY(writePage(QStringLiteral("2612_0700001.png"), 1, boxes, true));
        QVERIFY(writePage(QStringLiteral("2612_0700002.png"), 2, boxes, true));
        QVERIFY(writePage(QStringLiteral("2612_0700003.png"), 1, boxes, false));
        QVERIFY(writePage(QStringLiteral("2612_0700004.png"), 2, boxes, false));
        QVERIFY(writePage(QStringLiteral("2612_0700005.jpg"), 1, boxes, true));
        QVERIFY(writePage(QStringLiteral("2612_0700006.jpg"), 2, boxes, true));
        QVERIFY(writePage(QStringLiteral("2612_0700007.jpg"), 1, boxes, false));
        QVERIFY(writePage(QStringLiteral("2612_0700008.jpg"), 2, boxes, false));
        QVERIFY(writePage(QStringLiteral("2612_0700009.png"), 1.5, boxes, true));
        QVERIFY(writePage(QStringLiteral("2612_0700010.png"), 1.5, boxes, false));
        // The server gives a page image only to a user who may read a page
        // filed with it, and covers its blinded fields itself: filed with
        // enrolment pages, which have none, the images come as they are, and
        // the picture shows the client's own cover.
        QFile records(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
        QVERIFY(records.open(QIODevice::Append));
        for (int n = 1; n <= 10; ++n)
            records.write(QStringLiteral("d|1|1|2612/07%1|254|1|0|11%2|ABC|12/03/1970|2|1|09:30|1|"
                                         "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|\n")
                              .arg(n, 5, 10, QLatin1Char('0'))
                              .arg(n, 2, 10, QLatin1Char('0'))
                              .toUtf8());
        records.close();
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
        QString why;
        QVERIFY2(server.restart(&why), qPrintable(why));
        QVERIFY(reviewer.openStudy(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        QVERIFY(monitor.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    // The picture of the inked page shows no more ink than that of the
    // white one (the masked field's pattern and the page's own lines are in
    // both): the hidden box is covered whole. A photo kept as a secondary
    // image shows its ink.
    void hiddenFieldCoveredAtTheImagesSize_data()
    {
        QTest::addColumn<QString>("inked");
        QTest::addColumn<QString>("white");
        QTest::addColumn<bool>("blindedRight");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("background");
        QTest::newRow("plate's size") << "2612/0700001"
                                      << "2612/0700003" << false << 1 << true;
        QTest::newRow("twice the plate's size") << "2612/0700002"
                                                << "2612/0700004" << false << 1 << true;
        QTest::newRow("an odd size") << "2612/0700009"
                                     << "2612/0700010" << false << 1 << true;
        QTest::newRow("twice, seen by the monitor") << "2612/0700002"
                                                    << "2612/0700004" << true << 1 << true;
        QTest::newRow("photo made primary, plate's size") << "2612/0700005"
                                                          << "2612/0700007" << false << 1 << true;
        QTest::newRow("photo made primary, twice the plate's size") << "2612/0700006"
                                                                    << "2612/0700008" << false << 1 << true;
        QTest::newRow("photo kept as a secondary image") << "2612/0700006"
                                                         << "2612/0700008" << false << 4 << true;
        QTest::newRow("twice, the plate without its page") << "2612/0700002"
                                                           << "2612/0700004" << false << 1 << false;
        QTest::newRow("an odd size, the plate without its page") << "2612/0700009"
                                                                 << "2612/0700010" << false << 1 << false;
        QTest::newRow("twice, the plate without its page, seen by the monitor") << "2612/0700002"
                                                                                << "2612/0700004" << true << 1 << false;
    }

    void hiddenFieldCoveredAtTheImagesSize()
    {
        QFETCH(QString, inked);
        QFETCH(QString, white);
        QFETCH(bool, blindedRight);
        QFETCH(int, status);
        QFETCH(bool, background);
        Study *study = blindedRight ? monitor.study.get() : reviewer.study.get();
        QVERIFY(setPlateBackground(study, 2, background));
        const QImage shown = picture(study, inked, status);
        const QImage blank = picture(study, white, status);
        QVERIFY(!shown.isNull() && !blank.isNull());
        QCOMPARE(shown.size(), blank.size());
        const int ink = darkPixels(shown) - darkPixels(blank);
        if (blindedRight || status == 4)
            QVERIFY(ink > 100);
        else
            QCOMPARE(ink, 0);
        // Without the plate's page the picture is hatched over whole, white
        // and grey, where the page image stands.
        if (!background && !blindedRight) {
            int hatched = 0;
            for (int y = 0; y < blank.height(); ++y)
                for (int x = 0; x < blank.width(); ++x)
                    hatched += qGray(blank.pixel(x, y)) < 200 ? 1 : 0;
            QVERIFY2(hatched > blank.width() * blank.height() / 4, qPrintable(QString::number(hatched)));
        }
        if (status == 4)
            return;

        // Printed to a PDF file (Save As PDF of the page's images), the page
        // image shows no more ink below its header than the white page's.
        QTemporaryDir dir;
        const QImage printed = printedPage(study, inked, dir);
        const QImage printedBlank = printedPage(study, white, dir);
        QVERIFY(!printed.isNull() && !printedBlank.isNull());
        QCOMPARE(printed.size(), printedBlank.size());
        const int printedInk
            = darkPixels(printed, printed.height() / 10) - darkPixels(printedBlank, printedBlank.height() / 10);
        QVERIFY(setPlateBackground(study, 2, true));
        if (blindedRight)
            QVERIFY2(printedInk > 20, qPrintable(QString::number(printedInk)));
        else
            QCOMPARE(printedInk, 0);
    }

    // A page of a plate without blinded fields keeps its pixels, with its
    // plate's page or without it.
    void pageWithoutBlindedFieldsKeepsItsInk_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("with the plate's page") << true;
        QTest::newRow("the plate without its page") << false;
    }

    void pageWithoutBlindedFieldsKeepsItsInk()
    {
        QFETCH(bool, background);
        Study *study = reviewer.study.get();
        QVERIFY(setPlateBackground(study, 1, background));
        const QImage shown
            = picture(study, QStringLiteral("2612/0700002"), 1, enrolmentLine(QStringLiteral("2612/0700002")));
        const QImage blank
            = picture(study, QStringLiteral("2612/0700004"), 1, enrolmentLine(QStringLiteral("2612/0700004")));
        QVERIFY(setPlateBackground(study, 1, true));
        QVERIFY(!shown.isNull() && !blank.isNull());
        QVERIFY(darkPixels(shown) - darkPixels(blank) > 100);
    }
};
OST_TEST(PagePictureCoverTest)

#include "tst_pagepicturecover.moc"
