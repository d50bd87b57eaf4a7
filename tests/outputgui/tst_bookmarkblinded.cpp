// Blinded values on the page pictures of a bookmarked PDF and of a patient
// package: the page image of patient 1001's Week 3 vital signs carries its
// values as black boxes, the client holds it in its own image cache (so the
// server's copy plays no part), and the pictures are taken out of the file
// and read where the values stand.

#include "../dataview/PagePixels.h"
#include "../media/DicomFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "VxServerProcess.h"

#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "output/gui/BookmarkPDF.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The boxes of the vital signs page (plate 2): the weight is masked, the
// systolic pressure hidden, the visit date shown to everyone.
const QRect weightBox(380, 380, 70, 32);
const QRect systolicBox(380, 450, 60, 32);
const QRect visitDateBox(380, 310, 130, 32);

const QString pageName = QStringLiteral("2612/0600001");
const QString dicomName = QStringLiteral("2612/0600003");

// The written values as they stand on a picture: the rectangles of its dark
// pixels, from the top, below the band that carries the header and the
// watermark.
QList<QRect> darkBoxes(const QImage &picture)
{
    QList<QRect> boxes;
    QRect current;
    for (int y = 200; y < picture.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 64) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left >= 0) {
            const QRect row(QPoint(left, y), QPoint(right, y));
            current = current.isNull() ? row : current.united(row);
        } else if (!current.isNull()) {
            boxes << current;
            current = QRect();
        }
    }
    return boxes;
}

// Pixels inside the box (3 pixels in from its edge) that are neither the
// written value nor white paper: the grey of the hatch.
int greyPixels(const QImage &shown, const QRect &box)
{
    int grey = 0;
    for (int y = box.top() + 3; y < box.bottom() - 2; ++y)
        for (int x = box.left() + 3; x < box.right() - 2; ++x) {
            const int g = qGray(shown.pixel(x, y));
            grey += g > 128 && g < 250;
        }
    return grey;
}

int insidePixels(const QRect &box)
{
    return (box.width() - 6) * (box.height() - 6);
}

} // namespace

class BookmarkBlindedTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;
    QByteArray pageBytes;
    QByteArray dicomBytesHeld;
    int files = 0;

    // The vital signs page at `scale` times the plate's size, in grey, as
    // the client holds it.
    static QByteArray greyPage(double scale)
    {
        QList<QRect> values;
        for (const QRect &box : { weightBox, systolicBox, visitDateBox })
            values << QRectF(QPointF(box.topLeft()) * scale, QSizeF(box.size()) * scale).toAlignedRect();
        const QImage page = pageWithValues(QSize(850, 1100) * scale, values).convertToFormat(QImage::Format_Grayscale8);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "PNG");
        return bytes;
    }

    // The Week 3 page with a DICOM object attached, as the server holds it.
    bool seedWeek3(QString *why)
    {
        const QByteArray lines = "d|1|1|2612/0600001|254|2|3|1001|19/11/2026|80.1|120|35|0|1|"
                                 "monitor 26/11/19 10:00:00|monitor 26/11/19 10:00:00|\n"
                                 "i|4|1|2612/0600003|254|2|3|1001|19/11/2026|80.1|120|35|0|1|"
                                 "monitor 26/11/19 10:05:00|monitor 26/11/19 10:05:00|\n";
        QFile records(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
        if (!records.open(QIODevice::Append) || records.write(lines) != lines.size()) {
            *why = QStringLiteral("cannot change the server's seed");
            return false;
        }
        records.close();
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
        return server.restart(why);
    }

    // The pictures of the file made for patient 1001's Week 3 page with the
    // options a reviewer gives: lost records, all images, EDC data entry and
    // faxed data records; as one document or as the patient's package.
    QList<QImage> pictures(const QString &user, const QString &password, bool withoutRight, bool package,
        const QString &blinds = QString(), const QByteArray &page = QByteArray())
    {
        DemoSession s;
        if (!s.openStudy(server.port(), user, password))
            return {};
        if (withoutRight)
            for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
                row->setBlindedVar(false);
        // The page image and the attached object as a local copy holds them.
        s.study->imageCache.insert(pageName, new QByteArray(page.isEmpty() ? pageBytes : page), 1);
        s.study->mediaTypes.insert(pageName, QStringLiteral("png"));
        s.study->imageCache.insert(dicomName, new QByteArray(dicomBytesHeld), 1);
        s.study->mediaTypes.insert(dicomName, QStringLiteral("dcm"));

        const QString path = dir.filePath(QStringLiteral("%1-%2-%3-%4.pdf")
                                              .arg(user)
                                              .arg(int(withoutRight))
                                              .arg(package ? "package" : "document")
                                              .arg(++files));
        BookmarkPDF pdf(s.study.get());
        int pages = 0;
        if (package) {
            pdf.packageCount = 1;
            if (!pdf.init(QString(), QString(), QString(), QString(), QString(), blinds, QString(), QString(),
                    QString(), 3, 0, false))
                return {};
            pdf.setRecord(1001, 2, 3);
            if (pdf.setOutputPdf(path))
                pages = pdf.create(false, true, true, true, true, false, false, 1001, QString(), QString());
            pdf.keyClear();
            pdf.setPackageDone();
        } else {
            if (!pdf.init(path, QString(), QString(), QString(), QString(), QString(), blinds, QString(),
                    QStringLiteral("%VXPMLBL"), QString(), 3, 0, false))
                return {};
            pdf.setRecords({ QStringLiteral("1001|2|3") });
            pages = pdf.create(false, true, true, true, true, false, false, 0, QString(), QString());
        }
        if (pages != 3 || qpdfCheck(path) != 0)
            return {};
        return pdfPagePictures(path);
    }

private slots:
    void initTestCase()
    {
        const QImage page = pageWithValues(QSize(850, 1100), { weightBox, systolicBox, visitDateBox })
                                .convertToFormat(QImage::Format_Grayscale8);
        QBuffer buffer(&pageBytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && page.save(&buffer, "PNG"));
        DicomShape shape;
        shape.frames = 1;
        shape.rows = 600;
        shape.columns = 400;
        dicomBytesHeld = dicomBytes(shape);
        QVERIFY(!dicomBytesHeld.isEmpty());
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY2(seedWeek3(&why), qPrintable(why));
        QVERIFY(trustTestServer());
    }

    // Pages: the faxed data page, the page image, the DICOM object's frame.
    void blindedValuesCoveredOnThePagePicture_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("withoutRight");
        QTest::addColumn<bool>("package");
        QTest::newRow("output reviewer, bookmarked PDF") << "reviewer"
                                                         << "Review254!" << false << false;
        QTest::newRow("output reviewer, patient package") << "reviewer"
                                                          << "Review254!" << false << true;
        QTest::newRow("a client without the right, the server's raw page") << "monitor"
                                                                           << "Monitor254!" << true << false;
    }

    void blindedValuesCoveredOnThePagePicture()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, withoutRight);
        QFETCH(bool, package);
        const QList<QImage> seen = pictures(QStringLiteral("monitor"), QStringLiteral("Monitor254!"), false, package);
        QCOMPARE(seen.size(), 3);
        const QList<QImage> blinded = pictures(user, password, withoutRight, package);
        QCOMPARE(blinded.size(), 3);

        // Where the user with the right sees the three values, from the top.
        const QImage &shown = seen.at(1);
        const QImage &covered = blinded.at(1);
        QCOMPARE(covered.size(), shown.size());
        const QList<QRect> values = darkBoxes(shown);
        QCOMPARE(values.size(), 3);
        for (const QRect &value : values)
            QCOMPARE(lightPixels(shown, value), 0);
        const QRect &visitDate = values.at(0);
        const QRect &weight = values.at(1);
        const QRect &systolic = values.at(2);

        // The visit date stands as written; the masked weight is hatched
        // over white, the hidden systolic pressure erased.
        QCOMPARE(lightPixels(covered, visitDate), 0);
        QCOMPARE(lightPixels(covered, weight), insidePixels(weight));
        QVERIFY(greyPixels(covered, weight) > insidePixels(weight) / 10);
        QCOMPARE(lightPixels(covered, systolic), insidePixels(systolic));
        QCOMPARE(greyPixels(covered, systolic), 0);

        // The attached object is no page of the plate: nothing of its boxes
        // stands on its frame.
        const QRect below(0, 200, seen.at(2).width(), seen.at(2).height() - 200);
        QCOMPARE(blinded.at(2).size(), seen.at(2).size());
        QVERIFY(blinded.at(2).copy(below) == seen.at(2).copy(below));
    }

    // The options' Blind Fields, the weight and the systolic pressure of
    // the vital signs plate, as the monitor (who may see them) writes the
    // document: on the grey page image, drawn smaller and lower on its page,
    // the two values are white whole and the visit date stands, at the
    // plate's size, at twice that and at an odd size; without the plate's
    // page, which tells where the boxes stand on the image, the image is
    // white whole.
    void blindFieldsCoverTheValuesWhole_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("background");
        QTest::newRow("the plate's size") << 1.0 << true;
        QTest::newRow("twice the plate's size") << 2.0 << true;
        QTest::newRow("an odd size") << 1.5 << true;
        QTest::newRow("the plate's size, the plate without its page") << 1.0 << false;
        QTest::newRow("twice, the plate without its page") << 2.0 << false;
    }

    void blindFieldsCoverTheValuesWhole()
    {
        QFETCH(double, scale);
        QFETCH(bool, background);
        const QString monitorName = QStringLiteral("monitor");
        const QString monitorPassword = QStringLiteral("Monitor254!");
        const QByteArray page = greyPage(scale);
        const QList<QImage> seen = pictures(monitorName, monitorPassword, false, false, QString(), page);
        QCOMPARE(seen.size(), 3);
        QString blinds;
        {
            DemoSession s;
            QVERIFY(s.openStudy(server.port(), monitorName, monitorPassword));
            QStringList numbers;
            for (Field *f : s.study->getPlate(2)->getFieldList(false))
                if (!f->rects.isEmpty() && (*f->rects.first() == weightBox || *f->rects.first() == systolicBox))
                    numbers << QString::number(f->getNumber(true) + 1);
            QCOMPARE(numbers.size(), 2);
            blinds = QStringLiteral("2:") + numbers.join(QLatin1Char(','));
        }
        QFile plate(server.dataDir() + QStringLiteral("/studies/254/bkgd/plt002.png"));
        QVERIFY(plate.open(QIODevice::ReadOnly));
        const QByteArray plateBytes = plate.readAll();
        plate.close();
        if (!background)
            QVERIFY(plate.remove());
        const QList<QImage> blinded = pictures(monitorName, monitorPassword, false, false, blinds, page);
        if (!background) {
            QVERIFY(plate.open(QIODevice::WriteOnly));
            QCOMPARE(plate.write(plateBytes), plateBytes.size());
            plate.close();
        }
        QCOMPARE(blinded.size(), 3);
        const QImage &shown = seen.at(1);
        const QImage &covered = blinded.at(1);
        QCOMPARE(covered.size(), shown.size());
        const QList<QRect> values = darkBoxes(shown);
        QCOMPARE(values.size(), 3);
        QCOMPARE(lightPixels(covered, values.at(0)), background ? 0 : insidePixels(values.at(0)));
        for (const QRect &value : { values.at(1), values.at(2) }) {
            // Every row of the value, its top too.
            const QRect whole = value.adjusted(-3, -3, 3, 3);
            QCOMPARE(lightPixels(covered, whole), insidePixels(whole));
        }
    }
};
OST_TEST(BookmarkBlindedTest)

#include "tst_bookmarkblinded.moc"
