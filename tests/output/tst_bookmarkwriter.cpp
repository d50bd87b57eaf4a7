// The bookmarked-PDF writer: the objects of a file in their numbers and
// offsets, pages with and without picture, protected files as a reader
// opens them, text strings, the outline tree and the page labels. Every file
// written goes through qpdf.

#include "OstTest.h"

#include "../model/ModelFixture.h"
#include "PdfTools.h"

#include "output/FlateEncode.h"
#include "output/core/BookmarkWriter.h"

#include "model/Record.h"
#include "model/SortMap.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A writer whose pages get a small picture, except those of plate 9.
class TestWriter : public BookmarkWriter
{
public:
    using BookmarkWriter::BookmarkWriter;
    // Counts the pages that were given a picture. Plate 9 is left out of it, and so is a page
    // refused by pageProgress(), because that call comes before the picture is made.
    int pictures = 0;
    // The number of the page, counted from 1, at which the walk stops. The counter is raised
    // before it is compared, so 0 matches no page and the file is written whole.
    int cancelAtPage = 0;

protected:
    // Returning false leaves the page without a picture but does not fail the document: the page
    // is still written, with an empty content stream and null objects in place of the image.
    bool makePagePicture(PageInfo *page, PagePicture &picture) override
    {
        if (page->plate == 9)
            return false;
        picture.image = QImage(24, 30, QImage::Format_ARGB32);
        picture.image.fill(Qt::white);
        ++pictures;
        return flateEncode(picture.image, picture.samples, grayImages);
    }
    // Returning false cancels the run. With cancelAtPage = 2 the first call compares 1 and goes
    // on, the second compares 2 and stops.
    bool pageProgress(const PageInfo *) override { return ++progressValue != cancelAtPage; }
};

// Pages of a picture whose top-left quarter is red and the rest blue.
class QuarterWriter : public BookmarkWriter
{
public:
    using BookmarkWriter::BookmarkWriter;

protected:
    // The picture is 60 by 80 pixels with 30 by 40 of them red, so a flip, a mirroring or swapped
    // colour channels would show in the rendered page. The samples are always colour here,
    // whatever grayImages says.
    bool makePagePicture(PageInfo *, PagePicture &picture) override
    {
        picture.image = QImage(60, 80, QImage::Format_ARGB32);
        picture.image.fill(Qt::blue);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 30; ++x)
                picture.image.setPixel(x, y, qRgb(255, 0, 0));
        return flateEncode(picture.image, picture.samples, false);
    }
};

// Pages drawn by the writer's own picture step, each in its own colour in
// the order drawn, so that a page written in another's place shows; plate 9
// draws nothing.
class ShadeWriter : public BookmarkWriter
{
public:
    using BookmarkWriter::BookmarkWriter;
    int drawn = 0;
    int cancelAtPage = 0;

protected:
    // Replaces the drawing alone, so that the writer's own makePagePicture() runs, with the
    // compression on worker threads that the thread test compares. The record is checked first
    // because history pages are pushed without one.
    bool drawDataPage(QImage &image, Record *record, bool &landscape, bool, bool, bool &deepImage) override
    {
        if (record && record->getPlateNumber() == 9)
            return false;
        // Raised before it is used, so the first picture is 41 pixels wide, the second 42. A page
        // in the wrong place therefore differs in its /Width as well as in its samples.
        ++drawn;
        image = QImage(40 + drawn, 50, QImage::Format_ARGB32);
        // Both channels stay within 0 to 255 through the modulo. The first picture gets (25, 246,
        // 60), the second (50, 237, 60).
        image.fill(qRgb(drawn * 25 % 256, 255 - drawn * 9 % 256, 60));
        // One black pixel that moves with the count, at (1, 1) in the first picture. Both modulos
        // keep it inside, since the image is more than 40 wide and 50 high.
        image.setPixel(drawn % 40, drawn % 50, qRgb(0, 0, 0));
        landscape = false;
        deepImage = false;
        return true;
    }
    bool pageProgress(const PageInfo *) override { return ++progressValue != cancelAtPage; }
};

// The first page as gs renders it at 72 dots per inch, or a null image.
QImage renderFirstPage(const QString &pdf, const QString &password)
{
    const QString png = pdf + QStringLiteral(".png");
    // At 72 dots per inch one pixel is one point, so the tests can give pixel positions in page
    // units.
    QStringList args { QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
        QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r72"),
        QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=") + png };
    if (!password.isEmpty())
        args << QStringLiteral("-sPDFPassword=") + password;
    QProcess gs;
    gs.start(QStringLiteral("gs"), args << pdf);
    // waitForFinished() is also false when gs could not be started or is still running after a
    // minute. The null image returned then fails the caller's size comparison.
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return QImage();
    return QImage(png);
}

// A device that takes no byte, as a full disk.
class FullDisk : public QBuffer
{
protected:
    // Returning -1 makes write() on the device report an error. The text set here is the cause
    // that must come back at the end of the writer's errorText.
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// One page to be pushed: Fixture::write() builds a record from these values and passes the same
// values to pushpage().
struct Page
{
    quint64 pid;
    qint32 visit;
    qint32 plate;
    const char *raster;
    // As slbl() words them, 1 is final, 3 pending, 6 secondary and 7 lost. In the outline, 4 puts
    // a star behind the page's title and 7 adds " (lost)".
    qint32 status;
    // HistoryImage pages are pushed with a null record. DataImage pages get " (data)" behind their
    // title unless they are lost, CrfImage pages do not.
    ImageType kind;
};

// Makes a record of twelve fields, which the caller owns. Positions 0 to 6 hold status, validation
// level, raster, study number, plate, visit and subject, 10 and 11 the creation and modification
// texts; these are what the label codes of pdflabel() read back. Fields 7 to 9 are left unset.
Record *record(quint64 pid, int plate, int visit, int status, const QString &raster)
{
    auto *r = new Record(12);
    r->setField(0, status);
    r->setField(1, 2);
    r->setField(2, raster);
    r->setField(3, 254);
    r->setField(4, plate);
    r->setField(5, visit);
    r->setField(6, QString::number(pid));
    r->setField(10, QStringLiteral("created"));
    r->setField(11, QStringLiteral("modified"));
    return r;
}

// A written document. The bytes stay empty if the file could not be opened, and the path is good
// only as long as the Fixture that wrote it, whose temporary directory goes with it.
struct Doc
{
    QByteArray bytes;
    QString path;
};

// The study, the records and the directory a writer needs. Tests declare it before the writer, so
// that the writer, which holds a pointer to the study, is destroyed first.
struct Fixture
{
    Study study;
    // Owns the records whose bare pointers go to pushpage(). They are kept until the fixture ends
    // because the writer reads them after the push, when the pages are drawn. The vector may grow
    // meanwhile: that moves the unique_ptrs, not the records.
    std::vector<std::unique_ptr<Record>> records;
    QTemporaryDir dir;

    // The plates are those the tests push; the study number 254 is the one record() puts into
    // field 3.
    Fixture()
    {
        study.setNumberName(254, QStringLiteral("Demo"));
        for (unsigned int n : { 1u, 2u, 3u, 9u })
            fixture::plate(study, n);
    }

    // Runs the writer through its whole sequence: prepare the numbering, push the pages, close the
    // tree with poppages(), then header, pages and footer. Each writing step is taken only while
    // writeOk holds, so a cancelled document ends without its cross-reference table. What was
    // written is read back in either case, which lets tests look at the unfinished bytes.
    Doc write(BookmarkWriter &w, const QList<Page> &pages, const QString &name = QStringLiteral("out.pdf"))
    {
        Doc d;
        d.path = dir.filePath(name);
        QFile file(d.path);
        if (!file.open(QIODevice::WriteOnly))
            return d;
        w.pdfFile = &file;
        w.pdfPath = d.path;
        w.pdfprepheader();
        int placed = 0;
        for (const Page &p : pages) {
            records.push_back(
                std::unique_ptr<Record>(record(p.pid, p.plate, p.visit, p.status, QString::fromLatin1(p.raster))));
            // The page counts returned by pushpage() and poppages() are added up. If nothing was
            // placed there is no document to write, and the file stays empty.
            placed += w.pushpage(p.pid, p.visit, p.plate, p.raster, p.status,
                p.kind == HistoryImage ? nullptr : records.back().get(), p.kind);
        }
        placed += w.poppages();
        if (placed > 0 && w.writeOk) {
            w.pdfwriteheader();
            if (w.writeOk)
                w.pdfwritepages();
            if (w.writeOk)
                w.pdfwritefooter();
        }
        // Closing flushes the buffered bytes, without which the read below could come up short.
        // The writer's pointer is then cleared, since the QFile it points to is local to this
        // function.
        file.close();
        w.pdfFile = nullptr;
        QFile in(d.path);
        if (in.open(QIODevice::ReadOnly))
            d.bytes = in.readAll();
        return d;
    }
};

// qpdf's exit code and output.
int qpdf(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), args);
    // Gives -1 if qpdf does not start, takes over 30 seconds or crashes, which no caller can
    // mistake for an exit code of its own.
    if (!p.waitForFinished(30000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// qpdf exits with 0 only when it has neither errors nor warnings, so a file it would repair on
// reading fails too. QCOMPARE returns from this helper alone: the failure is recorded, but the
// calling test runs on.
void checkWithQpdf(const QString &path, const QString &password = QString())
{
    QStringList args { QStringLiteral("--check") };
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    QByteArray out;
    const int rc = qpdf(args << path, &out);
    if (rc != 0)
        qWarning().noquote() << out;
    QCOMPARE(rc, 0);
}

// The body of object n as written.
QByteArray objectText(const QByteArray &pdf, int n)
{
    // The line break before the number is part of the search, otherwise "1 0 obj" would also be
    // found inside "11 0 obj".
    const QByteArray head = QByteArray::number(n) + " 0 obj\n";
    qsizetype at = pdf.startsWith(head) ? 0 : pdf.indexOf(QByteArray(QByteArray("\n") + head));
    if (at < 0)
        return QByteArray();
    // Skips the line break that was matched along with the head, so that the body starts right
    // behind the "obj" line. The body keeps its own last line break: a length object reads "31\n".
    if (at > 0)
        ++at;
    const qsizetype end = pdf.indexOf("endobj\n", at);
    return pdf.mid(at + head.size(), end - at - head.size());
}

// The outline's titles, depth first, as qpdf decodes them: a byte order mark
// inside a text string stays in the title as U+FEFF.
void collectTitles(const QJsonArray &items, QStringList &titles)
{
    // The title is taken before the children, which gives the order in which a reader shows a
    // fully opened outline.
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        titles << o.value(QStringLiteral("title")).toString();
        collectTitles(o.value(QStringLiteral("kids")).toArray(), titles);
    }
}

QStringList outlineTitles(const QString &path, const QString &password)
{
    QStringList args { QStringLiteral("--json"), QStringLiteral("--json-key=outlines") };
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    // An empty list means that qpdf failed, for instance on a wrong password, and it fails the
    // caller's comparison.
    QByteArray out;
    if (qpdf(args << path, &out) != 0)
        return {};
    QStringList titles;
    collectTitles(QJsonDocument::fromJson(out).object().value(QStringLiteral("outlines")).toArray(), titles);
    return titles;
}

} // namespace

class BookmarkWriterTest : public QObject
{
    Q_OBJECT

private slots:
    // These settings are static members of BookmarkWriter and outlive a test's own writer. Qt Test
    // runs init() before each data row, so a row that turned on A4 or set a sort map has no effect
    // on the next.
    void init()
    {
        BookmarkWriter::sortmap = nullptr;
        BookmarkWriter::setA4(false);
        BookmarkWriter::setEncodingThreads(-1);
    }

    // Runs after a failed row too, so a comparison that leaves the thread loop early does not
    // leave its thread count behind.
    void cleanup() { BookmarkWriter::setEncodingThreads(-1); }

    // Pages drawn ahead while the pictures before them are compressed on
    // worker threads give the file that drawing each page at its turn gives,
    // byte for byte, whole or cancelled at a page.
    void pagesDrawnAheadKeepTheFile_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("whole") << 0;
        QTest::newRow("cancelled at the fifth page") << 5;
        QTest::newRow("cancelled at the first page") << 1;
    }

    void pagesDrawnAheadKeepTheFile()
    {
        QFETCH(int, cancelAt);
        // Nine pages of three subjects. ShadeWriter draws nothing for the one of plate 9, so a
        // whole run draws 8 pictures while the page tree counts 9 pages.
        const QList<Page> pages { { 1001, 1, 1, "0001/0000001", 1, DataImage },
            { 1001, 1, 2, "0001/0000002", 1, DataImage }, { 1001, 2, 9, "0001/0000003", 1, DataImage },
            { 1001, 2, 3, "0001/0000004", 4, DataImage }, { 1002, 1, 1, "0001/0000005", 1, DataImage },
            { 1002, 3, 2, "0001/0000006", 2, DataImage }, { 1002, 3, 3, "0001/0000007", 1, DataImage },
            { 1003, 1, 1, "0001/0000008", 1, DataImage }, { 1003, 1, 2, "0001/0000009", 1, DataImage } };
        // The creation date may differ between two runs and is cut out before comparing. Its 14
        // digits have a fixed length, so the offsets in the cross-reference table do not depend on
        // it.
        const QRegularExpression date(QStringLiteral("/CreationDate \\(D:\\d{14}\\)"));
        QByteArray atItsTurn;
        // 0 must come first: it draws each page at its turn and gives the reference the runs with
        // 1 and 3 threads are held against.
        for (int threads : { 0, 1, 3 }) {
            BookmarkWriter::setEncodingThreads(threads);
            Fixture f;
            ShadeWriter w(&f.study);
            w.cancelAtPage = cancelAt;
            const Doc d = f.write(w, pages);
            QCOMPARE(w.writeOk, cancelAt == 0);
            if (cancelAt == 0) {
                QCOMPARE(w.drawn, 8);
                checkWithQpdf(d.path);
            }
            // Latin-1 maps each byte to one character and back, so the compressed streams pass
            // through the text replacement unchanged.
            const QByteArray bytes = QString::fromLatin1(d.bytes).replace(date, QStringLiteral("D")).toLatin1();
            if (threads == 0)
                atItsTurn = bytes;
            else
                QCOMPARE(bytes, atItsTurn);
        }
        // For a cancelled run the equal bytes are not enough: the missing "xref" shows that the
        // walk really stopped before the footer.
        if (cancelAt == 0)
            QVERIFY(atItsTurn.contains("/Count 9\n>>\n"));
        else
            QVERIFY(!atItsTurn.contains("xref"));
    }

    void onePageFile()
    {
        // One page gives the smallest complete file, whose object numbers can be checked one by
        // one. With more pages or groups the numbers after the root's would move.
        Fixture f;
        TestWriter w(&f.study);
        w.nesting = 1;
        const Doc d = f.write(w, { { 1001, 2, 1, "0001/0000001", 1, CrfImage } });
        QVERIFY(d.bytes.startsWith("%PDF-1.4 \n1 0 obj\n"));
        checkWithQpdf(d.path);

        // Objects 1 to 15 in their places: the fixed ones, the root, patient
        // and group outline items, then the page's own.
        QVERIFY(objectText(d.bytes, 1).contains("/Creator (Ostrella 2016.0.1)\n"));
        QVERIFY(QRegularExpression(QStringLiteral("/CreationDate \\(D:\\d{14}\\)\n"))
                    .match(QString::fromLatin1(objectText(d.bytes, 1)))
                    .hasMatch());
        QVERIFY(objectText(d.bytes, 2).contains("/Type /Catalog\n/Pages 3 0 R\n/Outlines 4 0 R\n"));
        QVERIFY(objectText(d.bytes, 3).contains("/Kids [ 9 0 R ]\n/Count 1\n"));
        // The count covers the whole tree below: the root item 6, the subject 7, the group 8 and
        // the page's item 15 make 4.
        QVERIFY(objectText(d.bytes, 4).contains("/Type /Outlines\n/Count 4\n/First 6 0 R\n/Last 6 0 R\n"));
        QVERIFY(objectText(d.bytes, 5).contains("/BaseFont /Times-Roman\n"));
        QVERIFY(objectText(d.bytes, 6)
                    .contains("/Parent 4 0 R\n/Dest [9 0 R /XYZ 0 792 0]\n/Count 3\n/First 7 0 R\n/Last 7 0 R\n"));
        // A negative count marks an item shown closed; 2 is the group and the page beneath it. The
        // root item above has a positive 3 and is shown open.
        QVERIFY(objectText(d.bytes, 7).contains("/First 8 0 R\n/Count -2\n/Last 8 0 R\n"));
        QVERIFY(objectText(d.bytes, 8).contains("/Parent 7 0 R\n"));
        // The page's own objects run from 9: the page, its content stream, that stream's length,
        // the procedure set, the image, the image's length and the outline item. The image is
        // named after the page's number, hence /Im9.
        const QByteArray page = objectText(d.bytes, 9);
        QVERIFY(page.contains(
            "/XObject << /Im9 13 0 R >>\n/ProcSet 12 0 R >>\n/MediaBox [ 0 0 612 792 ]\n/Contents 10 0 R\n"));
        QVERIFY(objectText(d.bytes, 10).contains("stream\nq\n612 0 0 760 0 4 cm\n/Im9 Do\nQ\nendstream\n"));
        QCOMPARE(objectText(d.bytes, 11), QByteArray("31\n"));
        QCOMPARE(objectText(d.bytes, 12), QByteArray("[ /PDF /Text /ImageB /ImageC ]\n"));
        QVERIFY(objectText(d.bytes, 13)
                    .contains("/Width 24\n/Height 30\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Length 14 0 R\n"));
        QVERIFY(objectText(d.bytes, 15).contains("/Parent 8 0 R\n/Dest [9 0 R /XYZ 0 792 0]\n"));

        // Each cross-reference entry points at its "n 0 obj" line.
        const qsizetype xref = d.bytes.lastIndexOf("xref\n0 16\n0000000000 65535 f \n");
        // Fails here if the table is not found, since the positions below are counted from it.
        QVERIFY(xref > 0);
        for (int n = 1; n <= 15; ++n) {
            // "xref" and "0 16" with their line breaks take 10 bytes, and each entry takes 20.
            // Entry 0 is the free one, so object 1 has its entry at xref + 30.
            const QByteArray line = d.bytes.mid(xref + 10 + 20 * n, 20);
            QVERIFY(line.endsWith(" 00000 n \n"));
            // The first ten digits of an entry are the object's byte offset. They must hit the
            // first digit of the number, not the line break before it.
            QVERIFY2(d.bytes.mid(line.left(10).toLongLong()).startsWith(QByteArray(QByteArray::number(n) + " 0 obj\n")),
                line);
        }
        // /Size is the highest object number plus one, 16 here, as it counts the free entry 0.
        // startxref must give the byte where the word "xref" begins.
        QVERIFY(d.bytes.contains(QByteArray("trailer\n<<\n/Size 16\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n")));
        QVERIFY(d.bytes.endsWith("%%EOF\n"));
        // Without a password there is no encryption dictionary, and the file identifier, which
        // goes into the encryption key, is left out as well.
        QVERIFY(!d.bytes.contains("/ID"));
        QVERIFY(!d.bytes.contains("/Encrypt"));
        QCOMPARE(outlineOf(d.path), QStringLiteral("ID, Visit, Plate[ID 1001[Plate 1[Report 2]]]"));
    }

    void picturesAsAReaderDrawsThem_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("open") << QString();
        QTest::newRow("protected") << QStringLiteral("Monitor254!");
    }

    void picturesAsAReaderDrawsThem()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
            QSKIP("gs is not installed (Debian: ghostscript)");
        QFETCH(QString, password);
        Fixture f;
        QuarterWriter w(&f.study);
        // An empty password leaves the file unprotected, so both rows run through the same steps.
        w.setUserPassword(password);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quarter.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        w.pdfFile = &file;
        w.pdfprepheader();
        // The steps are called by hand here. The page goes without a record, which QuarterWriter
        // does not need, and the 1 returned says that it was placed.
        QCOMPARE(w.pushpage(1, 1, 1, "0001/0000001", 1, nullptr, CrfImage), 1);
        w.pdfwriteheader();
        w.pdfwritepages();
        w.pdfwritefooter();
        file.close();
        const QImage page = renderFirstPage(path, password);
        // US letter at one pixel per point. A null image from a failed rendering stops the test
        // here, before its pixels are asked for.
        QCOMPARE(page.size(), QSize(612, 792));
        // The picture spans the width from 4 points above the bottom, 760
        // high: its top edge 28 points below the page's.
        QCOMPARE(page.pixelColor(100, 100), QColor(Qt::red));
        // The red quarter reaches to x = 306, half of 612, and down to y = 28 + 380 = 408. So
        // (500, 100) lies to the right of it and (100, 600) below it, both in the blue part.
        QCOMPARE(page.pixelColor(500, 100), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(100, 600), QColor(Qt::blue));
        // Row 20 is above the picture's top edge at 28, row 790 below its bottom edge at 792 - 4 =
        // 788. Both margins must stay unpainted.
        QCOMPARE(page.pixelColor(300, 20), QColor(Qt::white));
        QCOMPARE(page.pixelColor(300, 790), QColor(Qt::white));
    }

    void pageWithoutPicture()
    {
        Fixture f;
        TestWriter w(&f.study);
        // Set after the writer is made and before the pages are written. The setting is static;
        // init() takes it back for the next test.
        BookmarkWriter::setA4(true);
        const Doc d = f.write(w, { { 7, 3, 9, "0001/0000002", 1, DataImage } });
        checkWithQpdf(d.path);
        const QByteArray page = objectText(d.bytes, 9);
        QVERIFY(!page.contains("/XObject"));
        QVERIFY(page.contains("/MediaBox [ 0 0 595 842 ]\n"));
        // The content stream is present though empty, and its length object says 0. The page
        // refers to both objects, with a picture or without.
        QCOMPARE(objectText(d.bytes, 10), QByteArray("<< /Length 11 0 R >>\nstream\nendstream\n"));
        QCOMPARE(objectText(d.bytes, 11), QByteArray("0\n"));
        QCOMPARE(objectText(d.bytes, 12), QByteArray("[ /PDF /Text ]\n"));
        // The image's numbers were given out: they are null objects.
        QCOMPARE(objectText(d.bytes, 13), QByteArray("null\n"));
        QCOMPARE(objectText(d.bytes, 14), QByteArray("null\n"));
        // The outline's top follows the A4 page; the document's title the study.
        QVERIFY(objectText(d.bytes, 15).contains("/Dest [9 0 R /XYZ 0 842 0]\n"));
        // The expected bytes come from putUtf16() itself, whose output textStrings() checks byte
        // by byte.
        QBuffer title;
        title.open(QIODevice::WriteOnly);
        BookmarkWriter::putUtf16(&title, QStringLiteral("CRF images for study: "));
        QVERIFY(objectText(d.bytes, 1).contains(QByteArray(QByteArray("/Title (") + title.data() + ")\n")));
        // No signed-in user: the author is an empty string.
        QVERIFY(objectText(d.bytes, 1).contains("/Author ()\n"));
        QCOMPARE(outlineOf(d.path), QStringLiteral("ID, Visit, Plate[ID 7[Plate 9[Report 3 (data)]]]"));
    }

    void protectedFile_data()
    {
        // The first column is what the writer is given, the second what a reader must type to open
        // the file.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("opens");
        QTest::newRow("short") << "Monitor254!"
                               << "Monitor254!";
        QTest::newRow("32 bytes") << "0123456789abcdef0123456789abcdef"
                                  << "0123456789abcdef0123456789abcdef";
        // The key is made from 32 bytes, so the X in the 33rd place has no effect and the password
        // without it opens the file.
        QTest::newRow("33 bytes") << "0123456789abcdef0123456789abcdefX"
                                  << "0123456789abcdef0123456789abcdef";
        // The key takes the first 32 bytes, the 32nd the lead byte of the
        // last character: the whole typed password opens the file, and the
        // 31 bytes before that character do not.
        QTest::newRow("utf-8") << QString(QStringLiteral("0123456789abcdef0123456789abcde") + QChar(0xE9))
                               << QString(QStringLiteral("0123456789abcdef0123456789abcde") + QChar(0xE9));
    }

    void protectedFile()
    {
        QFETCH(QString, password);
        QFETCH(QString, opens);
        Fixture f;
        TestWriter w(&f.study);
        // Must come before writing: the encryption dictionary goes out as object 1, where a plain
        // file has its document information.
        w.setUserPassword(password);
        // Long enough to pass any fixed title buffer, with the characters
        // a literal string escapes.
        w.title = QStringLiteral("Title (a\\b) \r") + QString(300, QLatin1Char('x'));
        const Doc d
            = f.write(w, { { 5, 1, 1, "0001/0000003", 1, DataImage }, { 5, 1, 9, "0001/0000004", 4, CrfImage } });
        // The bytes above 127 in the second line mark the file as binary for programs that
        // transfer it. In the plain file this line is absent.
        QVERIFY(d.bytes.startsWith("%PDF-1.4 \n%\xE3\xE3\xCF\xD3\n1 0 obj\n<<\n/Filter /Standard\n/R 2\n/O ("));
        // -4 has all bits set but the lowest two, which the format reserves as 0, so no action is
        // denied to a reader. V 1 with a length of 40 means a 40-bit key.
        QVERIFY(objectText(d.bytes, 1).contains("/P -4\n/V 1\n/Length 40\n"));
        // The \1 demands that both halves of the identifier are equal, as they are in a file that
        // has not been updated since it was created.
        const QRegularExpression id(QStringLiteral("/Encrypt 1 0 R\n/ID \\[<([0-9a-f]{32})><\\1>\\]\n"));
        QVERIFY(id.match(QString::fromLatin1(d.bytes)).hasMatch());
        checkWithQpdf(d.path, opens);
        QByteArray shown;
        QCOMPARE(
            qpdf({ QStringLiteral("--show-encryption"), QStringLiteral("--password=") + opens, d.path }, &shown), 0);
        QVERIFY2(shown.contains("R = 2") && shown.contains("P = -4"), shown);
        QByteArray refused;
        QVERIFY(qpdf({ QStringLiteral("--check"), QStringLiteral("--password=wrong"), d.path }, &refused) != 0);
        // A password of more than 31 bytes does not open with 31 of them.
        const QByteArray bytes = password.toUtf8();
        // Holds for all rows but the short one. In the utf-8 row the accented letter takes two
        // bytes, 33 in all, and the first 31 are the plain characters before it. Passing them in
        // bytes mode has qpdf take them as they stand.
        if (bytes.size() > 31)
            QVERIFY(qpdf({ QStringLiteral("--check"), QStringLiteral("--password-mode=bytes"),
                             QStringLiteral("--password=") + QString::fromUtf8(bytes.left(31)), d.path },
                        &refused)
                != 0);
        // Titles decrypt: the root's long title and the items' pieces.
        const QString o = outlineOf(d.path, opens);
        // Compared in hex because the title holds a carriage return, which would garble a failure
        // message. The title has 13 + 300 characters, and the rest of the line is the tree below
        // the root.
        QCOMPARE(o.left(w.title.size()).toUtf8().toHex(), w.title.toUtf8().toHex());
        QCOMPARE(o.mid(w.title.size()), QStringLiteral("[ID 5[Plate 1[Report 1 (data)]|Plate 9[Report 1*]]]"));
    }

    void textStrings()
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // An empty text writes nothing at all, not even the byte order mark. That is why a missing
        // author comes out as "/Author ()".
        BookmarkWriter::putUtf16(&buf, QString());
        QCOMPARE(buf.data(), QByteArray());
        // "(" ")" "\" and CR as bytes of UTF-16 units, and U+0D28 that holds both.
        BookmarkWriter::putUtf16(&buf, QStringLiteral("()\\\r") + QChar(0x0D28));
        // The length is given because the literal holds zero bytes. It counts 2 for the mark, 3
        // for each of the four escaped characters and 4 for U+0D28, whose bytes 0D and 28 both
        // need an escape: 2 + 12 + 4 = 18.
        QCOMPARE(buf.data(), QByteArray("\xFE\xFF\0\\(\0\\)\0\\\\\0\\r\\r\\(", 18));

        QByteArray raw;
        // toUtf16() returns the number of bytes and escapes nothing: "A(" gives the mark and two
        // units, 2 + 4 = 6 bytes, with the parenthesis bare.
        QCOMPARE(BookmarkWriter::toUtf16(raw, QString()), 0);
        QCOMPARE(BookmarkWriter::toUtf16(raw, QStringLiteral("A(")), 6);
        QCOMPARE(raw, QByteArray("\xFE\xFF\0A\0(", 6));

        QBuffer str;
        str.open(QIODevice::WriteOnly);
        // The six bytes are NUL, CR, both parentheses, a backslash and an "a". Unlike putUtf16(),
        // which writes zero bytes as they are, this writes NUL as the octal \000.
        BookmarkWriter::SaveStringObject(&str, "\0\r()\\a", 6);
        QCOMPARE(str.data(), QByteArray("\\000\\r\\(\\)\\\\a"));
    }

    void base85_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray() << QByteArray("~>\n");
        QTest::newRow("Man ") << QByteArray("Man ") << QByteArray("9jqo^~>\n");
        // Four bytes give five characters, and a rest of n bytes gives n + 1: "sure" becomes F*2M7
        // and the single "." becomes /c.
        QTest::newRow("partial group") << QByteArray("sure.") << QByteArray("F*2M7/c~>\n");
        QTest::newRow("zeros") << QByteArray(8, '\0') << QByteArray("zz~>\n");
        // The short form "z" stands for four zero bytes only. A rest of two zeros is written out
        // as three characters.
        QTest::newRow("short zeros") << QByteArray(2, '\0') << QByteArray("!!!~>\n");
        // 72 characters end a line; an end at 70 or more goes on a new one.
        QTest::newRow("full line") << QByteArray(60, 'a') << QByteArray("@:<SQ").repeated(15).insert(72, '\n') + "~>\n";
        // 56 bytes are 14 groups of 5 characters, 70 in all, so the end mark goes on a line of its
        // own. In the row above, 60 bytes give 75 characters: a line of 72, then 3 with the mark
        // behind them.
        QTest::newRow("long line") << QByteArray(56, 'a') << QByteArray("@:<SQ").repeated(14) + "\n~>\n";
    }

    void base85()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(BookmarkWriter::Encode85(bytes), text);
    }

    void outlineTree_data()
    {
        QTest::addColumn<int>("nesting");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("outline");
        // Plate 1 shows up twice: the pages arrive with plates 1, 1, 2, 1, and a new group is
        // opened whenever the plate changes.
        QTest::newRow("by plate, builder's order")
            << 0 << false
            << "ID, Visit, Plate[ID 1[Plate 1[Report 1 (data)|Report 2 (data)]|Plate 2[Report 1 (data)]|"
               "Plate 1[Report 3 (data)]|Data and Metadata Change History[PAGE 1|PAGE 2]]|ID 2[Plate 3[Report 1 "
               "(lost)]]]";
        // With the map, plate 2 comes before plate 1, and the three pages of plate 1 fall into one
        // group, ordered by visit.
        QTest::newRow("sorted by the map")
            << 1 << true
            << "ID, Visit, Plate[ID 1[Plate 2[Report 1 (data)]|Plate 1[Report 1 (data)|Report 2 (data)|Report 3 "
               "(data)]|"
               "Data and Metadata Change History[PAGE 1|PAGE 2]]|ID 2[Plate 3[Report 1 (lost)]]]";
    }

    void outlineTree()
    {
        QFETCH(int, nesting);
        QFETCH(bool, sorted);
        QFETCH(QString, outline);
        Fixture f;
        TestWriter w(&f.study);
        w.nesting = nesting;
        SortMap map;
        if (sorted) {
            map.addRecord(new SortRecord(QStringLiteral("2|-1|1")));
            map.addRecord(new SortRecord(QStringLiteral("1|*|2")));
            // The static pointer now points at a local map, so it is set back to null after
            // writing, before the map goes out of scope.
            BookmarkWriter::sortmap = &map;
        }
        const QList<Page> pages { { 1, 1, 1, "0001/0000011", 1, DataImage }, { 1, 2, 1, "0001/0000012", 1, DataImage },
            { 1, 1, 2, "0001/0000013", 1, DataImage }, { 1, 3, 1, "0001/0000014", 1, DataImage } };
        QList<Page> all = pages;
        // The two history pages carry 90000 as visit and 90000 and 90001 as plates, and appear as
        // PAGE 1 and PAGE 2. The last page belongs to another subject and has status 7, so it is
        // titled as lost.
        all << Page { 1, 90000, 90000, "", 0, HistoryImage } << Page { 1, 90000, 90001, "", 0, HistoryImage }
            << Page { 2, 1, 3, "0000/0000000", 7, DataImage };
        const Doc d = f.write(w, all);
        BookmarkWriter::sortmap = nullptr;
        checkWithQpdf(d.path);
        QCOMPARE(outlineOf(d.path), outline);
        // Seven pages, seven pictures: history pages and the lost page are asked for a picture
        // like the others.
        QCOMPARE(w.pictures, int(all.size()));
    }

    // An item's title joined from pieces (the label, the secondary mark,
    // " (lost)") is one text string with one byte order mark, plain or
    // protected.
    void titlesAreWholeTextStrings_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("protected") << "Monitor254!";
    }

    void titlesAreWholeTextStrings()
    {
        QFETCH(QString, password);
        Fixture f;
        TestWriter w(&f.study);
        w.setUserPassword(password);
        const Doc d
            = f.write(w, { { 5, 1, 1, "0000/0000000", 7, DataImage }, { 5, 1, 9, "0001/0000004", 4, CrfImage } });
        checkWithQpdf(d.path, password);
        // A byte order mark written again between two pieces would stay in the decoded title as an
        // extra character and make the comparison fail.
        QCOMPARE(outlineTitles(d.path, password),
            QStringList({ QStringLiteral("ID, Visit, Plate"), QStringLiteral("ID 5"), QStringLiteral("Plate 1"),
                QStringLiteral("Report 1 (lost)"), QStringLiteral("Plate 9"), QStringLiteral("Report 1*") }));
    }

    void closedItemsCountAllDescendants()
    {
        Fixture f;
        TestWriter w(&f.study);
        w.nesting = 1;
        QList<Page> pages;
        for (int plate : { 1, 2 })
            for (int visit = 1; visit <= 3; ++visit)
                pages.append({ 42, visit, plate, "0001/0000020", 1, DataImage });
        // Two groups of three pages: the patient's closed item counts 8.
        const Doc d = f.write(w, pages);
        checkWithQpdf(d.path);
        QVERIFY(objectText(d.bytes, 7).contains("/Count -8\n"));
        QVERIFY(objectText(d.bytes, 8).contains("/Count -3\n"));
        // The outline's count takes in the root item and the subject besides the eight below: 1 +
        // 1 + 2 + 6 = 10.
        QVERIFY(objectText(d.bytes, 4).contains("/Count 10\n"));
    }

    // A write the disk refuses fails the document with the disk's cause;
    // it is no cancel, so a package run goes on to the next patient.
    void failedWriteFailsTheRun()
    {
        Fixture f;
        TestWriter w(&f.study);
        FullDisk full;
        full.open(QIODevice::WriteOnly);
        w.pdfFile = &full;
        // The angle brackets are there to be escaped, since errorText is made for display as rich
        // text: they come back as &lt; and &gt;.
        w.pdfPath = QStringLiteral("/full/<disk>.pdf");
        w.pdfprepheader();
        // Placing a page succeeds although the device takes no byte; the error shows once the
        // header is written.
        QCOMPARE(w.pushpage(1, 1, 1, "0001/0000011", 1, nullptr, CrfImage), 1);
        w.pdfwriteheader();
        QVERIFY(!w.writeOk);
        QVERIFY(w.writeFailed);
        QVERIFY(!w.cancelled);
        QCOMPARE(w.errorText,
            QStringLiteral("Error: unable to write file '/full/&lt;disk&gt;.pdf': No space left on device"));
        // Called in spite of the failure, which Fixture::write() would not do: the writer itself
        // must refuse to go on, so no picture is made.
        w.pdfwritepages();
        QCOMPARE(w.pictures, 0);
    }

    void cancelStopsTheWalk()
    {
        Fixture f;
        TestWriter w(&f.study);
        w.cancelAtPage = 2;
        const Doc d = f.write(w,
            { { 1, 1, 1, "0001/0000011", 1, DataImage }, { 1, 1, 2, "0001/0000012", 1, DataImage },
                { 1, 3, 1, "0001/0000013", 1, DataImage } });
        QVERIFY(!w.writeOk);
        QVERIFY(w.cancelled);
        // The first page got its picture; the second was refused before its own was made, and the
        // third was not reached.
        QCOMPARE(w.pictures, 1);
        QVERIFY(!d.bytes.contains("xref"));
    }

    void labels_data()
    {
        // The label column picks the function: slbl() gets the input text alone, pmlbl() the visit
        // and plate, pdflabel() the input as a format with %VX codes.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // An empty status text reads as secondary and a text that is no number as lost, while
        // numbers without a word of their own, such as 9 and -1, give an empty label.
        QTest::newRow("slbl empty") << "slbl"
                                    << "" << 0 << 0 << "secondary";
        QTest::newRow("slbl not a number") << "slbl"
                                           << "x" << 0 << 0 << "lost";
        QTest::newRow("slbl 1") << "slbl"
                                << "1" << 0 << 0 << "final";
        QTest::newRow("slbl 3") << "slbl"
                                << "3" << 0 << 0 << "pending";
        QTest::newRow("slbl 6") << "slbl"
                                << "6" << 0 << 0 << "secondary";
        QTest::newRow("slbl 7") << "slbl"
                                << "7" << 0 << 0 << "lost";
        QTest::newRow("slbl 9") << "slbl"
                                << "9" << 0 << 0 << "";
        QTest::newRow("slbl -1") << "slbl"
                                 << "-1" << 0 << 0 << "";
        QTest::newRow("pmlbl by visit") << "pmlbl"
                                        << "" << 0 << 0 << "Report 4 Plate 2";
        QTest::newRow("pdflabel data page") << "pdflabel"
                                            << "P%VXPLATE V%VXSEQ %VXSTATUS %VXID %VXCREATE/%VXMODIFY" << 0 << 1
                                            << "P2 V4 final 77 created/modified (data)";
        QTest::newRow("pdflabel image page") << "pdflabel"
                                             << "P%VXPLATE V%VXSEQ" << 2 << 1 << "P2 V4";
        // Status 5 puts the star behind the finished text, before " (data)". 254 and 2 are fields
        // 3 and 1 of the record.
        QTest::newRow("pdflabel secondary") << "pdflabel"
                                            << "%VXRASTER|%VXSTUDY|%VXVALID" << 0 << 5 << "0001/0000099|254|2* (data)";
        QTest::newRow("pdflabel lost") << "pdflabel"
                                       << "%VXVLBL;%VXPLBL;%VXPMLBL" << 0 << 7 << "Report 4;;Report 4 Plate 2 (lost)";
        // An empty format gives an empty label, without the " (data)" that this kind of page would
        // otherwise get.
        QTest::newRow("pdflabel empty") << "pdflabel"
                                        << "" << 0 << 1 << "";
    }

    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, input);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, expected);
        Fixture f;
        TestWriter w(&f.study);
        // A lost page goes with a raster name of zeros, as in the other tests, so that status and
        // raster agree.
        const bool lost = status == 7;
        const QString raster = lost ? QStringLiteral("0000/0000000") : QStringLiteral("0001/0000099");
        std::unique_ptr<Record> r(record(77, 2, 4, status, raster));
        PageInfo node;
        node.plate = 2;
        node.visit = 4;
        node.status = status;
        node.kind = ImageType(kind);
        node.record = r.get();
        // The node holds the raster in a fixed array. qstrncpy() cuts at its size and ends the
        // text with a zero byte within it.
        qstrncpy(node.raster, raster.toLatin1().constData(), sizeof node.raster);
        QString got;
        if (label == QLatin1String("slbl"))
            got = w.slbl(input);
        else if (label == QLatin1String("pmlbl"))
            got = w.pmlbl(&node, 4, 2);
        else
            got = w.pdflabel(&node, input);
        QCOMPARE(got, expected);
    }

    void blindedBoxes()
    {
        Fixture f;
        Module *m = fixture::module(f.study, QStringLiteral("M"));
        fixture::moduleField(m, QStringLiteral("A"), QStringLiteral("SimpleNumber"));
        fixture::moduleField(m, QStringLiteral("B"), QStringLiteral("SimpleNumber"));
        f.study.addDefaultStyles();
        Plate *p = f.study.getPlate(2);
        ModuleRef *ref = fixture::place(m, p);
        Field *a = ref->moduleFields.at(0);
        // The rectangles that came with the placed field are replaced by one of known place.
        // qDeleteAll() frees them but leaves their pointers in the list, so clear() must follow.
        qDeleteAll(a->rects);
        a->rects.clear();
        a->addRect(QRect(QPoint(100, 200), QPoint(150, 220)));
        TestWriter w(&f.study);
        w.blindMargin = 3;
        // Before parse_bspec() has run there is no list for any plate asked for, not even an empty
        // one.
        QVERIFY(!w.get_prect(2));
        // Field A is record position a->getNumber(true): the text counts from 1.
        QVERIFY(w.blindList.parse(QStringLiteral("2:%1").arg(a->getNumber(true) + 1)));
        QVERIFY(w.parse_bspec());
        const QList<BlindBox> *boxes = w.get_prect(2);
        QVERIFY(boxes);
        QCOMPARE(boxes->size(), 1);
        const BlindBox b = boxes->first();
        // The margin of 3 is taken off the left and top and added to the right and bottom: 100,
        // 200, 150, 220 becomes 97, 197, 153, 223.
        QCOMPARE(QList<int>({ b.left, b.top, b.right, b.bottom }), QList<int>({ 97, 197, 153, 223 }));
        // After parsing, a plate with nothing blinded has an empty list, while numbers outside the
        // plate range, such as 0 and 502, still give null. Callers must tell the two apart.
        QVERIFY(w.get_prect(1) && w.get_prect(1)->isEmpty());
        QVERIFY(!w.get_prect(0) && !w.get_prect(502));
    }

    void flateSamples()
    {
        QImage rgb(3, 2, QImage::Format_ARGB32);
        rgb.fill(qRgb(10, 20, 30));
        QByteArray out;
        QVERIFY(flateEncode(rgb, out, false));
        // qUncompress() expects the unpacked size in four bytes before the stream, which
        // flateEncode() does not write. 0x12 is 18: six pixels of three bytes.
        QCOMPARE(qUncompress(QByteArray::fromHex("00000012") + out), QByteArray("\x0a\x14\x1e", 3).repeated(6));
        QVERIFY(flateEncode(rgb, out, true));
        // Gray is (11 R + 16 G + 5 B) / 32 in whole numbers: 580 / 32 gives 18. The weights add up
        // to 32, so white stays 255.
        QCOMPARE(qUncompress(QByteArray::fromHex("00000006") + out), QByteArray(6, char((110 + 320 + 150) / 32)));
        QImage mono(10, 2, QImage::Format_Mono);
        mono.fill(0);
        mono.setPixel(0, 0, 1);
        QVERIFY(flateEncode(mono, out, false));
        const QByteArray bits = qUncompress(QByteArray::fromHex("00000004") + out);
        // Ten pixels at one bit each take two bytes a row, four for both rows. QImage pads its
        // rows to four bytes, and that padding must not get into the samples.
        QCOMPARE(bits.size(), 4);
        QImage none;
        QVERIFY(!flateEncode(none, out, false));

        // A page-wide picture, many rows: the very stream qCompress makes of
        // its samples at level 9, in colour and in gray.
        QImage page(864, 300, QImage::Format_ARGB32);
        page.fill(Qt::white);
        // The start and the step change from row to row: row 1 begins at 7 in steps of 6, row 2 at
        // 1 in steps of 7. The rows thus differ, and one left out or taken twice would change the
        // stream.
        for (int y = 0; y < page.height(); ++y)
            for (int x = (y * 7) % 13; x < page.width(); x += 5 + y % 11)
                page.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        for (bool gray : { false, true }) {
            QByteArray samples;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QRgb c = page.pixel(x, y);
                    if (gray)
                        samples += char((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32);
                    else
                        samples.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
                }
            QVERIFY(flateEncode(page, out, gray));
            // mid(4) drops the size that qCompress() puts before its stream. Comparing the packed
            // bytes, not the samples, also fixes the compression level and the way rows are fed
            // in.
            QCOMPARE(out, qCompress(samples, 9).mid(4));
        }
    }
};

OST_TEST(BookmarkWriterTest)

#include "tst_bookmarkwriter.moc"
