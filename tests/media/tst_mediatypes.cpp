/*
 * Feeds sample file heads and type names to imageFormat, avFormat and mediaDisplayType and
 * compares the strings they return. Qt Test pairs a test slot with the slot of the same name
 * ending in _data: the data slot fills a table, then the test slot runs once per row. So the
 * paired slot names, and the column names and types that QFETCH reads back, must stay in step. In
 * the two tables of file heads an empty expected string means that no format was recognised.
 */
#include "OstTest.h"

#include "media/MediaTypes.h"

// The format sniffers and the display label: every row of their tables.
class MediaTypesTest : public QObject
{
    Q_OBJECT
private slots:
    void imageFormatByHead_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("format");
        QTest::newRow("jp2") << QByteArray("0000000c6a5020200d0a870a") << "jp2";
        // These 8 bytes equal the start of the row above, yet give no format: the signature has to
        // be there in full, all 12 bytes.
        QTest::newRow("jp2 box cut short") << QByteArray("0000000c6a502020") << "";
        QTest::newRow("pdf") << QByteArray("255044462d312e34") << "pdf";
        QTest::newRow("bmp") << QByteArray("424d3600") << "bmp";
        QTest::newRow("tif big") << QByteArray("4d4d002a") << "tif";
        QTest::newRow("tif little") << QByteArray("49492a00") << "tif";
        QTest::newRow("jpg") << QByteArray("ffd8ffe0") << "jpg";
        QTest::newRow("gif") << QByteArray("47494638") << "gif";
        // The digit after the "P" picks the format: 0x33 is "3", so "P3" is ppm. 1 and 4 give pbm,
        // 2 and 5 pgm, 3 and 6 ppm.
        QTest::newRow("ppm ascii") << QByteArray("50330a") << "ppm";
        QTest::newRow("ppm binary") << QByteArray("50360a") << "ppm";
        QTest::newRow("pbm ascii") << QByteArray("50310a") << "pbm";
        QTest::newRow("pbm binary") << QByteArray("50340a") << "pbm";
        QTest::newRow("pgm ascii") << QByteArray("50320a") << "pgm";
        QTest::newRow("pgm binary") << QByteArray("50350a") << "pgm";
        QTest::newRow("xpm") << QByteArray("2f2a2058504d202a2f") << "xpm";
        QTest::newRow("png") << QByteArray("89504e470d0a1a0a") << "png";
        QTest::newRow("ras") << QByteArray("59a66a95") << "ras";
        // A DICOM file has its "DICM" mark only at byte 128, after the preamble, so twelve zero
        // bytes at the start are taken as the sign of one.
        QTest::newRow("dicom preamble") << QByteArray("000000000000000000000000") << "dcm";
        QTest::newRow("unknown") << QByteArray("cafebabe") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // Only the first 12 bytes count: a PNG signature after them is not seen.
        QTest::newRow("beyond 12 bytes") << QByteArray("01010101010101010101010189504e47") << "";
    }
    void imageFormatByHead()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, format);
        // Two hex digits make one byte, so "424d3600" becomes four bytes that begin with "BM". A
        // null and an empty QString compare equal, so either satisfies a row that expects "".
        QCOMPARE(imageFormat(QByteArray::fromHex(hex)), format);
    }

    void avFormatByHead_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("format");
        // ISO boxes by the size of the first box.
        QTest::newRow("14 3gp5") << QByteArray("0000001466747970336770350000") << "mp4";
        // Bytes 4 to 7 spell "ftyp" and the brand follows. Its last character matters: "3gp4" is
        // 3gp, while "3gp5" above is mp4.
        QTest::newRow("14 3gp4") << QByteArray("0000001466747970336770340000") << "3gp";
        QTest::newRow("14 qt") << QByteArray("000000146674797071742020") << "mov";
        QTest::newRow("14 isom") << QByteArray("000000146674797069736f6d") << "mp4";
        QTest::newRow("14 other brand goes on") << QByteArray("0000001466747970abcdabcd") << "";
        QTest::newRow("18 mp42") << QByteArray("00000018667479706d703432") << "m4v";
        QTest::newRow("18 3gp5") << QByteArray("000000186674797033677035") << "mp4";
        QTest::newRow("18 other brand goes on") << QByteArray("0000001866747970abcdabcd") << "";
        QTest::newRow("20 qt") << QByteArray("000000206674797071742020") << "mov";
        // The first brand here is "isom"; "M4V " stands at bytes 12 to 15, so this answer depends
        // on bytes past the first 12.
        QTest::newRow("20 M4V") << QByteArray("000000206674797069736f6d4d345620") << "m4v";
        QTest::newRow("20 M4A") << QByteArray("00000020667479704d344120") << "m4a";
        QTest::newRow("20 3gp") << QByteArray("000000206674797033677036") << "3gp";
        // With box size 0x20 an unknown brand still gives mp4, whereas sizes 0x14 and 0x18 with
        // the same brand give nothing.
        QTest::newRow("20 other") << QByteArray("0000002066747970abcdabcd") << "mp4";
        QTest::newRow("1c any") << QByteArray("0000001c66747970abcdabcd") << "mp4";
        QTest::newRow("mkv") << QByteArray("1a45dfa3") << "mkv";
        QTest::newRow("wma") << QByteArray("3026b2758e66cf11a6d900aa") << "wma";
        QTest::newRow("mpg pack") << QByteArray("000001ba") << "mpg";
        QTest::newRow("mav") << QByteArray("000001b3") << "mav";
        QTest::newRow("flv") << QByteArray("464c5601") << "flv";
        QTest::newRow("mp3") << QByteArray("49443303") << "mp3";
        QTest::newRow("aac f1") << QByteArray("fff15080") << "aac";
        QTest::newRow("aac f9") << QByteArray("fff95080") << "aac";
        QTest::newRow("mpg audio") << QByteArray("fffb9064") << "mpg";
        QTest::newRow("mid") << QByteArray("4d546864") << "mid";
        QTest::newRow("aif") << QByteArray("464f524d") << "aif";
        QTest::newRow("flac") << QByteArray("664c614300000022") << "flac";
        QTest::newRow("wav aligned") << QByteArray("524946462408000057415645666d7420") << "wav";
        QTest::newRow("avi") << QByteArray("5249464624080000415649204c495354") << "avi";
        // "RIFF" alone decides nothing: bytes 8 to 11 must read "WAVE" or "AVI ".
        QTest::newRow("riff other") << QByteArray("5249464624080000abcdabcd") << "";
        QTest::newRow("mov wide") << QByteArray("0000000877696465") << "mov";
        QTest::newRow("ogg") << QByteArray("4f676753") << "ogg";
        QTest::newRow("unknown") << QByteArray("12345678") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void avFormatByHead()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, format);
        QCOMPARE(avFormat(QByteArray::fromHex(hex)), format);
    }

    void displayType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("CRF") << "CRF"
                             << "CRF";
        QTest::newRow("png") << "png"
                             << "CRF";
        QTest::newRow("ras") << "ras"
                             << "CRF";
        QTest::newRow("pdf") << "pdf"
                             << "PDF";
        // Matching is case-sensitive, and a name that matches no other label falls to AV.
        QTest::newRow("PDF is not pdf") << "PDF"
                                        << "AV";
        QTest::newRow("dcm") << "dcm"
                             << "DCM";
        for (const char *img : { "xpm", "xbm", "pgm", "ppm", "gif", "tif", "jp2", "jpg", "bmp" })
            QTest::newRow(img) << img << "IMG";
        // AV is also the label for image names outside the list above, among them pbm, which
        // imageFormat can return.
        for (const char *av : { "jpeg", "tiff", "pbm", "pnm", "mp4", "crf" })
            QTest::newRow(av) << av << "AV";
    }
    void displayType()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(mediaDisplayType(type), label);
    }
};
OST_TEST(MediaTypesTest)
#include "tst_mediatypes.moc"
