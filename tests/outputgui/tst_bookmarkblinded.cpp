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
    QList<QImage> pictures(const QString &user, const QString &password, bool withoutRight, bool package)
    {
        DemoSession s;
        if (!s.openStudy(server.port(), user, password))
            return {};
        if (withoutRight)
            for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
                row->setBlindedVar(false);
        // The page image and the attached object as a local copy holds them.
        s.study->imageCache.insert(pageName, new QByteArray(pageBytes), 1);
        s.study->mediaTypes.insert(pageName, QStringLiteral("png"));
        s.study->imageCache.insert(dicomName, new QByteArray(dicomBytesHeld), 1);
        s.study->mediaTypes.insert(dicomName, QStringLiteral("dcm"));

        const QString path = dir.filePath(
            QStringLiteral("%1-%2-%3.pdf").arg(user).arg(int(withoutRight)).arg(package ? "package" : "document"));
        BookmarkPDF pdf(s.study.get());
        int pages = 0;
        if (package) {
            pdf.packageCount = 1;
            if (!pdf.init(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                    QString(), 3, 0, false))
                return {};
            pdf.setRecord(1001, 2, 3);
            if (pdf.setOutputPdf(path))
                pages = pdf.create(false, true, true, true, true, false, false, 1001, QString(), QString());
            pdf.keyClear();
            pdf.setPackageDone();
        } else {
            if (!pdf.init(path, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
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
};
OST_TEST(BookmarkBlindedTest)

#include "tst_bookmarkblinded.moc"
