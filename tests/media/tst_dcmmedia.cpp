#include "OstTest.h"

#include "DicomFixture.h"
#include "media/DicomFrames.h"
#include "media/gui/VXdcmMedia.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <cmath>

Q_DECLARE_METATYPE(DicomShape::Coding)

namespace {

// The mean distance between a frame read back and the pixels written:
// frames come back through JPEG files, so small differences are expected;
// a channel or frame mixed up is off by far more.
double meanError(const QImage &image, const DicomShape &shape, int frame)
{
    double sum = 0;
    for (int y = 0; y < shape.rows; ++y)
        for (int x = 0; x < shape.columns; ++x) {
            const QRgb p = image.pixel(x, y);
            const int level = fixtureLevel(frame, x, y);
            sum += std::abs(qRed(p) - level);
            if (shape.rgb)
                sum += std::abs(qGreen(p) - (255 - level)) / 1.0;
            else
                sum += std::abs(qGreen(p) - level);
        }
    return sum / (shape.rows * shape.columns * 2);
}

} // namespace

// The DICOM source: frames of every coding, the rate, the attribute table
// and the failures, over objects the test writes with DCMTK.
class DcmMediaTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir.isValid()); }

    void framesOfEveryCoding_data()
    {
        QTest::addColumn<DicomShape::Coding>("coding");
        QTest::addColumn<bool>("rgb");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rate");
        QTest::newRow("monochrome") << DicomShape::Plain << false << 4 << 30;
        QTest::newRow("rgb") << DicomShape::Plain << true << 4 << 30;
        QTest::newRow("jpeg baseline") << DicomShape::JpegBaseline << false << 16 << 30;
        QTest::newRow("rle") << DicomShape::Rle << false << 4 << 30;
        QTest::newRow("jpeg 2000") << DicomShape::Jpeg2000 << false << 16 << 0;
    }
    void framesOfEveryCoding()
    {
        QFETCH(DicomShape::Coding, coding);
        QFETCH(bool, rgb);
        QFETCH(int, size);
        QFETCH(int, rate);
        DicomShape shape;
        shape.coding = coding;
        shape.rgb = rgb;
        shape.rows = shape.columns = size;
        const QString file = dir.filePath(QStringLiteral("object.dcm"));
        QVERIFY(writeDicom(file, shape));

        QStringList frameFiles;
        {
            VXdcmMedia media(true);
            QVERIFY2(media.loadDcmFile(QStringLiteral("0001/0000001"), file), qPrintable(media.errorMesg));
            QCOMPARE(media.frameCount(), 3);
            QCOMPARE(media.frameSize(), QSize(size, size));
            QCOMPARE(media.frameRate(), rate);
            QCOMPARE(media.jp2Frames, coding == DicomShape::Jpeg2000);
            QCOMPARE(media.progressMax, 100);
            QVERIFY(!media.progress);
            frameFiles = media.getImageFileList();
            QCOMPARE(frameFiles.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QVERIFY(QFileInfo(frameFiles.at(i)).fileName().startsWith(QLatin1String("VXdcmMedia_")));
                QVERIFY(frameFiles.at(i).endsWith(QStringLiteral("_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'))));
                QScopedPointer<QImage> image(media.getImage(i));
                QVERIFY(image);
                QVERIFY2(meanError(*image, shape, i) < 20, qPrintable(QString::number(meanError(*image, shape, i))));
            }
            QVERIFY(!media.getImage(3));
            QVERIFY(!media.getImage(-1));
            QPixmap *first = media.getPixmap(0);
            QVERIFY(first);
            QCOMPARE(media.getPixmap(0), first);
            QVERIFY(!media.getPixmap(3));
            // The user's own file is read, not taken.
            QByteArray data;
            QVERIFY(media.getData(data));
            QCOMPARE(data.size(), QFileInfo(file).size());
        }
        QVERIFY(QFile::exists(file));
        for (const QString &f : frameFiles)
            QVERIFY(!QFile::exists(f));
    }

    // A 16-bit grey image fills only a narrow band of its stored range: it
    // is shown through its first stored window, else through the window of
    // its own lowest and highest values, never as a flat grey square.
    void sixteenBitImagesGetAWindow_data()
    {
        QTest::addColumn<QString>("center");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("darkest");
        QTest::addColumn<int>("brightest");
        // The three frames hold the values 1000 to 1900, frame 0 those up
        // to 1420. The window is the object's, the same for every frame.
        // Of a stored window with two values the first counts.
        QTest::newRow("stored window") << "1210\\5000"
                                       << "420\\10000" << 0 << 255;
        QTest::newRow("no stored window") << QString() << QString() << 0 << 255;
        // A stored window wider than the values keeps them dim, as its
        // author meant: the stored window wins over the values' own.
        QTest::newRow("wide stored window") << "1210"
                                            << "2000" << 100 << 215;
    }
    void sixteenBitImagesGetAWindow()
    {
        QFETCH(QString, center);
        QFETCH(QString, width);
        QFETCH(int, darkest);
        QFETCH(int, brightest);
        DicomShape shape;
        shape.bitsStored = 16;
        shape.rows = shape.columns = 8;
        if (!center.isEmpty())
            shape.extra = { { DCM_WindowCenter, center }, { DCM_WindowWidth, width } };
        VXdcmMedia media(false);
        QVERIFY2(media.loadDcmData(QStringLiteral("0001/0000016"), dicomBytes(shape)), qPrintable(media.errorMesg));
        QCOMPARE(media.frameCount(), 3);
        int low = 255;
        int high = 0;
        for (int frame = 0; frame < 3; ++frame) {
            QScopedPointer<QImage> image(media.getImage(frame));
            QVERIFY(image);
            for (int y = 0; y < shape.rows; ++y)
                for (int x = 0; x < shape.columns; ++x) {
                    low = qMin(low, qGray(image->pixel(x, y)));
                    high = qMax(high, qGray(image->pixel(x, y)));
                }
            // The brighter pixel stays the brighter one (frames 1 and 2
            // may lie above a stored window, all white).
            QVERIFY(qGray(image->pixel(shape.columns - 1, shape.rows - 1)) >= qGray(image->pixel(0, 0)));
            if (frame == 0)
                QVERIFY(qGray(image->pixel(shape.columns - 1, shape.rows - 1)) > qGray(image->pixel(0, 0)));
        }
        // The frames come back through JPEG files: a few levels either way.
        const QString range = QStringLiteral("%1 to %2").arg(low).arg(high);
        QVERIFY2(qAbs(low - darkest) <= 10 && qAbs(high - brightest) <= 10, qPrintable(range));
    }

    // The frame files hold what the image writer makes of each decoded
    // 32-bit frame, to the byte, whatever the rows' width and coding.
    void frameFilesAreTheDecodedFrames_data()
    {
        QTest::addColumn<DicomShape::Coding>("coding");
        QTest::addColumn<bool>("rgb");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("bitsStored");
        QTest::newRow("grey") << DicomShape::Plain << false << 4 << 8;
        QTest::newRow("grey, odd rows") << DicomShape::Plain << false << 37 << 8;
        QTest::newRow("rgb, odd rows") << DicomShape::Plain << true << 5 << 8;
        QTest::newRow("16-bit grey") << DicomShape::Plain << false << 9 << 16;
        QTest::newRow("jpeg baseline") << DicomShape::JpegBaseline << false << 16 << 8;
        QTest::newRow("rle") << DicomShape::Rle << true << 6 << 8;
    }
    void frameFilesAreTheDecodedFrames()
    {
        QFETCH(DicomShape::Coding, coding);
        QFETCH(bool, rgb);
        QFETCH(int, columns);
        QFETCH(int, bitsStored);
        DicomShape shape;
        shape.coding = coding;
        shape.rgb = rgb;
        shape.columns = columns;
        shape.rows = coding == DicomShape::JpegBaseline ? 16 : 3;
        shape.bitsStored = bitsStored;
        const QString file = dir.filePath(QStringLiteral("decoded.dcm"));
        QVERIFY(writeDicom(file, shape));
        DicomFrames reader;
        QVERIFY2(reader.load(file), qPrintable(reader.errorMesg));
        QList<QByteArray> expected;
        for (int frame = 0; frame < reader.frames; ++frame) {
            QBuffer bytes;
            bytes.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&bytes, "jpg").write(reader.toImage(frame)));
            expected.append(bytes.data());
        }
        const QStringList files = reader.saveImageToFile(dir.filePath(QStringLiteral("decoded")), "jpg");
        QCOMPARE(files.size(), 3);
        for (int frame = 0; frame < 3; ++frame) {
            QFile written(files.at(frame));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY2(written.readAll() == expected.at(frame), qPrintable(files.at(frame)));
        }
    }

    // Over ten frames the progress runs to the frame count and two.
    void manyFramesWidenTheProgress()
    {
        DicomShape shape;
        shape.frames = 50;
        VXdcmMedia media(true);
        QVERIFY(media.loadDcmData(QStringLiteral("0001/0000002"), dicomBytes(shape)));
        QCOMPARE(media.frameCount(), 50);
        QCOMPARE(media.progressMax, 52);
        QCOMPARE(media.getImageFileList().size(), 50);
        // Its own data file is gone once the load ends, so there are no
        // bytes to give back.
        QVERIFY(!QFile::exists(media.dataFile));
        QVERIFY(media.dataFile.endsWith(QLatin1String(".dcm")));
        QVERIFY(QFileInfo(media.dataFile).fileName().startsWith(QLatin1String("VXdcmMedia_")));
        QByteArray data;
        QVERIFY(!media.getData(data));
        QCOMPARE(media.errorMesg, QStringLiteral("Error in reading Dicom data. Please try again."));
        // The same name again reports the first outcome and writes nothing.
        const QString before = media.dataFile;
        QVERIFY(media.loadDcmData(QStringLiteral("0001/0000002"), QByteArray("not read")));
        QCOMPARE(media.dataFile, before);
        QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files).size(), 50);
    }

    void frameRate_data()
    {
        QTest::addColumn<QString>("recommended");
        QTest::addColumn<QString>("frameTime");
        QTest::addColumn<QString>("cineRate");
        QTest::addColumn<int>("rate");
        QTest::newRow("recommended") << "25"
                                     << "40"
                                     << "12" << 25;
        QTest::newRow("frame time") << ""
                                    << "40"
                                    << "12" << 25;
        QTest::newRow("frame time fraction") << ""
                                             << "33.3"
                                             << "" << 30;
        QTest::newRow("cine rate") << ""
                                   << ""
                                   << "12" << 12;
        QTest::newRow("none") << ""
                              << ""
                              << "" << 30;
        QTest::newRow("slow frame time, cine rate") << ""
                                                    << "2000"
                                                    << "12" << 12;
        QTest::newRow("slow frame time") << ""
                                         << "2000"
                                         << "" << 30;
        QTest::newRow("zero recommended") << "0"
                                          << ""
                                          << "" << 30;
        QTest::newRow("negative frame time") << ""
                                             << "-40"
                                             << "" << 30;
    }
    void frameRate()
    {
        QFETCH(QString, recommended);
        QFETCH(QString, frameTime);
        QFETCH(QString, cineRate);
        QFETCH(int, rate);
        DcmDataset ds;
        if (!recommended.isEmpty())
            ds.putAndInsertString(DCM_RecommendedDisplayFrameRate, recommended.toLatin1().constData());
        if (!frameTime.isEmpty())
            ds.putAndInsertString(DCM_FrameTime, frameTime.toLatin1().constData());
        if (!cineRate.isEmpty())
            ds.putAndInsertString(DCM_CineRate, cineRate.toLatin1().constData());
        QCOMPARE(DicomFrames::getFrameRate(&ds), rate);
    }

    // A loaded object takes its rate from its attributes.
    void loadReadsTheRate()
    {
        DicomShape shape;
        shape.extra = { { DCM_CineRate, QStringLiteral("12") } };
        VXdcmMedia media(false);
        QVERIFY(media.loadDcmData(QStringLiteral("0001/0000003"), dicomBytes(shape)));
        QCOMPARE(media.frameRate(), 12);
    }

    void attributeTable()
    {
        DicomShape shape;
        shape.extra = { { DCM_PatientName, QStringLiteral("Doe<b>^Jane") },
            { DCM_ImageType, QStringLiteral("ORIGINAL\\PRIMARY") },
            { DCM_ImageComments, QStringLiteral("line one\r\nline   two") },
            { DCM_StudyDate, QStringLiteral("20240131") } };
        VXdcmMedia media(false);
        QVERIFY(media.loadDcmData(QStringLiteral("0001/0000004"), dicomBytes(shape)));
        const QString table = media.infoTable;
        QVERIFY(table.startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head>\n<meta http-equiv=\"content-type\" "
                                                "content=\"text/html; charset=utf-8\"/></head>\n<body>\n<table "
                                                "border=0>\n")));
        QVERIFY(table.endsWith(QStringLiteral("</table>\n</body></html>\n")));
        const auto row = [](const char *keyword, const char *value) {
            return QStringLiteral("<tr><td align=\"right\"><b>%1</b>&nbsp;&nbsp;</td><td>%2&nbsp;</td></tr>\n")
                .arg(QLatin1String(keyword), QString::fromUtf8(value));
        };
        QVERIFY(table.contains(row("Rows", "4")));
        QVERIFY(table.contains(row("Columns", "4")));
        QVERIFY(table.contains(row("NumberOfFrames", "3")));
        QVERIFY(table.contains(row("StudyDate", "20240131")));
        QVERIFY(table.contains(row("ImageType", "ORIGINAL")));
        QVERIFY(table.contains(row("ImageComments", "line one line two")));
        QVERIFY(table.contains(row("PatientName", "Doe&lt;b&gt;^Jane")));
        QVERIFY(!table.contains(QLatin1String("<b>^")));
        // The file meta information is not listed.
        QVERIFY(!table.contains(QLatin1String("TransferSyntaxUID")));
        QVERIFY(!table.contains(QLatin1String("MediaStorageSOPClassUID")));
        // Rows in dictionary order.
        QVERIFY(table.indexOf(QLatin1String(">StudyDate<")) < table.indexOf(QLatin1String(">Modality<")));
        QVERIFY(table.indexOf(QLatin1String(">Modality<")) < table.indexOf(QLatin1String(">PatientName<")));
        QVERIFY(table.indexOf(QLatin1String(">Rows<")) < table.indexOf(QLatin1String(">Columns<")));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        DicomShape plain;
        const QByteArray whole = dicomBytes(plain);
        QTest::newRow("truncated") << whole.left(200) << "Error loading Dicom image: ";
        DicomShape noPixels;
        noPixels.pixelData = false;
        QTest::newRow("no pixel data") << dicomBytes(noPixels) << "Error open Dicom image: ";
        // A few bytes that claim 60000 x 60000 pixels are refused before
        // anything is set aside for them.
        DicomShape huge;
        huge.extra = { { DCM_Rows, QStringLiteral("60000") }, { DCM_Columns, QStringLiteral("60000") } };
        QTest::newRow("claims gigabytes") << dicomBytes(huge) << "Error open Dicom image: Out of memory";
        DicomShape offsetOnly;
        offsetOnly.coding = DicomShape::Jpeg2000OffsetTableOnly;
        QTest::newRow("jpeg 2000 offset table only")
            << dicomBytes(offsetOnly) << "Error open Dicom image: element reading error";
        QTest::newRow("empty") << QByteArray() << "Error: empty image";
    }
    void failures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        VXdcmMedia media(true);
        QVERIFY(!media.loadDcmData(QStringLiteral("0001/0000005"), data));
        QVERIFY2(media.errorMesg.startsWith(message), qPrintable(media.errorMesg));
        if (message.endsWith(QLatin1String(": ")))
            QVERIFY(media.errorMesg.size() > message.size());
        QCOMPARE(media.frameCount(), 0);
        QVERIFY(!media.progress);
        QVERIFY(!media.getImage(0));
        // Nothing of the failed load is left behind.
        QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files), QStringList());
    }

private:
    QTemporaryDir dir;
};
OST_TEST(DcmMediaTest)
#include "tst_dcmmedia.moc"
