/*
 * Exercises MediaManager without a dialog: local files are registered by path, downloaded bytes
 * are written to files of the manager's own, and both are then looked up by document name. PDF
 * pages come from a small shell script that stands in for the renderer and is found through an
 * environment variable, so initTestCase must run before a PDF is loaded. The tests share the home
 * folder for input files, but each makes its own manager. Some checks read the manager's
 * containers directly to see eviction order, cached pages and registered stacks.
 */
#include "OstTest.h"

#include "DicomFixture.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaStack.h"
#include "media/gui/VXpdfMedia.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdeftag.h>

namespace {

// A renderer that writes one page, a real PNG, for every document.
const char onePageRenderer[] = R"sh(#!/bin/sh
for a; do case "$a" in -sOutputFile=*) out="${a#-sOutputFile=}";; esac; done
cp "$PAGE_PNG" "$(printf "$out" 1)"
)sh";

// Makes an 8 by 6 picture; the size checks further down expect exactly these numbers. It also
// serves as the page that the renderer script copies for a PDF.
QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

} // namespace

// The media manager: kinds by suffix and bytes, its own temporary files,
// the ten loaded documents of a kind, and what clear leaves alone.
class MediaManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("bin"));
        // The script picks the -sOutputFile= argument out of its command line and treats the value
        // as a printf pattern filled with page number 1, so a pattern like p%d.png would give
        // p1.png.
        QFile renderer(home.filePath(QStringLiteral("bin/VXgs")));
        QVERIFY(renderer.open(QIODevice::WriteOnly));
        renderer.write(onePageRenderer);
        // Closing first puts the script's full text on disk before it is made executable.
        renderer.close();
        // Without the execute bit the script could not be started as a program, and no PDF would
        // get a page.
        renderer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(QStringLiteral("page.png"), pngBytes());
        // Child processes inherit the environment, which is how the script learns what to copy.
        // VESSARO_DIR below names the folder whose bin holds it.
        qputenv("PAGE_PNG", home.filePath(QStringLiteral("page.png")).toLocal8Bit());
        qputenv("VESSARO_DIR", home.path().toUtf8());
    }
    void cleanupTestCase() { qunsetenv("VESSARO_DIR"); }

    void kindOfALocalFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // In the rows 1 is a picture, 2 a PDF, 3 DICOM and 4 a document left to the player; 0
        // means that nothing was registered.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QByteArray pdfHead("%PDF-1.4\n");
        DicomShape shape;
        // The default shape has three frames. Rows that expect a kind must also fit the 1000-byte
        // limit set in the test, and a single frame keeps the DICOM data smaller.
        shape.frames = 1;
        QTest::newRow("png") << "pic.png" << pngBytes() << 1 << "";
        QTest::newRow("upper-case PDF") << "report.PDF" << pdfHead << 2 << "";
        // Without a suffix the bytes decide the kind, so the same PDF head is recognised under a
        // bare name.
        QTest::newRow("dotless PDF") << "report" << pdfHead << 2 << "";
        QTest::newRow("dotless DICOM") << "scan" << dicomBytes(shape) << 3 << "";
        QTest::newRow("dic") << "scan.dic" << dicomBytes(shape) << 3 << "";
        QTest::newRow("dotless MPEG-4") << "movie" << QByteArray::fromHex("00000018667479706d70343200000000") << 4
                                        << "";
        // Any suffix that is not a known one leads to the player, whatever the content. The same
        // "hello" without a suffix is refused in a later row.
        QTest::newRow("text") << "notes.txt" << QByteArray("hello") << 4 << "";
        QTest::newRow("ras") << "page.ras" << QByteArray::fromHex("59a66a95") << 4 << "";
        // The suffix follows the last "." of the whole path: the folder's.
        QTest::newRow("dot in the folder") << "v1.2/report" << pdfHead << 4 << "";
        QTest::newRow("dotless unknown") << "blob" << QByteArray("hello") << 0
                                         << "Error: not supported document format";
        // 2000 bytes against a limit of 1000: the .png suffix alone would have given kind 1, but
        // the size refuses the file.
        QTest::newRow("too big") << "big.png" << QByteArray(2000, 'x') << 0
                                 << "Error: file size is too big (maximum 1000 bytes)";
    }
    void kindOfALocalFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString path = write(file, content);
        MediaManager m;
        m.maxFileSize = 1000;
        const QString got = m.addMediaFile(QStringLiteral("doc"), path);
        QCOMPARE(m.getMediaType(QStringLiteral("doc")), kind);
        // An empty return value and kind 0 go together, so a caller can test either one for
        // failure.
        QCOMPARE(got.isEmpty(), kind == 0);
        QCOMPARE(m.errorMesg, message);
        if (kind)
            QCOMPARE(m.getMediaFile(QStringLiteral("doc")), path);
        // The manager only refers to a local file by its path, so deleting its media must leave
        // that file in place.
        m.deleteMedia();
        QVERIFY(QFile::exists(path));
    }

    void missingFileAndNoLimit()
    {
        MediaManager m;
        QVERIFY(m.addMediaFile(QStringLiteral("a"), home.filePath(QStringLiteral("none.png"))).isEmpty());
        QCOMPARE(m.errorMesg, QStringLiteral("Error: unable to read file."));
        // A limit of 0 means no limit, which is why the 5000-byte file below is accepted by a
        // fresh manager.
        QCOMPARE(m.maxFileSize, 0);
        const QString big = write(QStringLiteral("big.avi"), QByteArray(5000, 'x'));
        QCOMPARE(m.addMediaFile(QStringLiteral("b"), big), big);
    }

    void downloadedData()
    {
        MediaManager m;
        // The folder for temporary files exists as soon as the manager is built, before any data
        // is added.
        QVERIFY(QFileInfo(m.tmpDir).isDir());
        const QString png = m.addMediaData(QStringLiteral("0001/0000001"), QStringLiteral("png"), pngBytes());
        QVERIFY(png.startsWith(m.tmpDir + QStringLiteral("VXmedia")));
        QVERIFY(png.endsWith(QLatin1String(".png")));
        QCOMPARE(m.getMediaType(QStringLiteral("0001/0000001")), int(MediaManager::MEDIA_IMAGE));
        // Registered once: the same name keeps its file.
        QCOMPARE(m.addMediaData(QStringLiteral("0001/0000001"), QStringLiteral("png"), QByteArray("x")), png);
        // "dic" is no DICOM suffix for downloads.
        const QString dic = m.addMediaData(QStringLiteral("0001/0000002"), QStringLiteral("dic"), QByteArray("x"));
        // The same suffix gives DICOM for a local file, as the "dic" row above shows. Here a
        // single junk byte is accepted, because it goes to the player's kind and is not parsed.
        QCOMPARE(m.getMediaType(QStringLiteral("0001/0000002")), int(MediaManager::MEDIA_AV));
        QVERIFY(dic.endsWith(QLatin1String(".dic")));
        // Empty bytes register nothing and leave the message as it was.
        m.errorMesg = QStringLiteral("before");
        QVERIFY(m.addMediaData(QStringLiteral("0001/0000003"), QStringLiteral("mp4"), QByteArray()).isEmpty());
        QCOMPARE(m.errorMesg, QStringLiteral("before"));
        QCOMPARE(m.getMediaType(QStringLiteral("0001/0000003")), 0);
        // Many documents within a millisecond still get files of their own.
        QSet<QString> paths;
        for (int i = 0; i < 30; ++i)
            paths.insert(m.addMediaData(QStringLiteral("img%1").arg(i), QStringLiteral("gif"), QByteArray("GIF89a")));
        // The set drops equal paths, so 30 entries prove that no two documents were given the same
        // file.
        QCOMPARE(paths.size(), 30);

        QByteArray data;
        QString suffix;
        QVERIFY(m.getData(QStringLiteral("0001/0000001"), data, suffix));
        // These are the bytes of the first call; the "x" offered later under the same name was not
        // written.
        QCOMPARE(data, pngBytes());
        QCOMPARE(suffix, QStringLiteral("png"));
        QVERIFY(!m.getData(QStringLiteral("unknown"), data, suffix));
        // A failed lookup empties both outputs, which still held the PNG and its suffix from the
        // call above.
        QVERIFY(data.isEmpty() && suffix.isEmpty());

        // Still images share one pixmap, read again each time.
        QPixmap *first = m.getPixmap(QStringLiteral("0001/0000001"), 5);
        // Frame 5 does not exist in a still image, yet the picture is returned: the frame index
        // has no effect for this kind.
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(8, 6));
        // The pointer is the same on each call, so a caller that wants to keep the picture beyond
        // the next getPixmap has to copy it.
        QCOMPARE(m.getPixmap(QStringLiteral("0001/0000001"), 0), first);
        QCOMPARE(m.frameSize(QStringLiteral("0001/0000001")), QSize(8, 6));
        QVERIFY(!m.getPixmap(QStringLiteral("0001/0000002"), 0));
        QVERIFY(!m.frameSize(QStringLiteral("unknown")).isValid());
        // A count of 1 says nothing about whether a document exists, since an unknown name gives
        // it as well; getMediaType returning 0 tells that.
        QCOMPARE(m.frameCount(QStringLiteral("0001/0000001")), 1);
        QCOMPARE(m.frameCount(QStringLiteral("0001/0000002")), 1);
        QCOMPARE(m.frameCount(QStringLiteral("unknown")), 1);

        const QString dir = m.tmpDir;
        m.clear();
        QVERIFY(!QFile::exists(png));
        QVERIFY(!QFile::exists(dic));
        // An empty listing also covers the thirty gif files, not just the two paths checked by
        // name.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
        QCOMPARE(m.getMediaType(QStringLiteral("0001/0000001")), 0);
    }

    void dicomDocument()
    {
        DicomShape shape;
        // The cine rate put into the data set has to come back as the frame rate, 12.
        shape.extra = { { DCM_CineRate, QStringLiteral("12") } };
        MediaManager m;
        const QString file = m.addMediaData(QStringLiteral("0001/0000004"), QStringLiteral("dcm"), dicomBytes(shape));
        QVERIFY2(!file.isEmpty(), qPrintable(m.errorMesg));
        QCOMPARE(m.getMediaType(QStringLiteral("0001/0000004")), int(MediaManager::MEDIA_DICOM));
        QCOMPARE(m.frameCount(QStringLiteral("0001/0000004")), 3);
        QCOMPARE(m.frameRate(QStringLiteral("0001/0000004")), 12);
        QCOMPARE(m.frameSize(QStringLiteral("0001/0000004")), QSize(4, 4));
        QVERIFY(m.getMediaInfo(QStringLiteral("0001/0000004")).contains(QLatin1String(">CineRate<")));
        // With three frames the valid indexes are 0 to 2; index 3 gives a null pointer and not the
        // last frame.
        QVERIFY(m.getPixmap(QStringLiteral("0001/0000004"), 2));
        QVERIFY(!m.getPixmap(QStringLiteral("0001/0000004"), 3));
        QByteArray data;
        QString suffix;
        // getData refuses a DICOM document but still fills in the suffix, unlike an unknown name,
        // which leaves both outputs empty.
        QVERIFY(!m.getData(QStringLiteral("0001/0000004"), data, suffix));
        QCOMPARE(suffix, QStringLiteral("dcm"));
        QCOMPARE(m.errorMesg, QStringLiteral("Error in reading Dicom data. Please try again."));
        QVERIFY(m.removeMedia(QStringLiteral("0001/0000004")));
        // The first removal already took the name out, so a repeated one reports false.
        QVERIFY(!m.removeMedia(QStringLiteral("0001/0000004")));
        // Data with a dcm suffix is loaded while it is being added, so junk fails here and leaves
        // no entry behind.
        QVERIFY(m.addMediaData(QStringLiteral("bad"), QStringLiteral("dcm"), QByteArray("junk")).isEmpty());
        QVERIFY(m.errorMesg.startsWith(QLatin1String("Error loading Dicom image: ")));
        QCOMPARE(m.getMediaType(QStringLiteral("bad")), 0);
    }

    // The eleventh PDF evicts the one least recently made current.
    void eleventhPdfEvictsTheLeastRecent()
    {
        MediaManager m;
        QSignalSpy removed(&m, &MediaManager::MediaRemoved);
        const QByteArray pdf("%PDF-1.4\n");
        QVERIFY(!m.addMediaData(QStringLiteral("A"), QStringLiteral("pdf"), pdf).isEmpty());
        QVERIFY(!m.addMediaData(QStringLiteral("B"), QStringLiteral("pdf"), pdf).isEmpty());
        // Making A current moves it to the end of pdfOrder, where the newest stand. The front, now
        // B, is the next to be evicted.
        m.setCurrentMedia(QStringLiteral("A"));
        QCOMPARE(m.pdfOrder, QStringList({ "B", "A" }));
        // A, B and these eight make ten, the most that stay loaded, so nothing has been removed
        // yet.
        for (int i = 0; i < 8; ++i)
            QVERIFY(!m.addMediaData(QStringLiteral("P%1").arg(i), QStringLiteral("pdf"), pdf).isEmpty());
        QCOMPARE(removed.size(), 0);
        QCOMPARE(m.frameCount(QStringLiteral("B")), 1);
        QCOMPARE(m.frameRate(QStringLiteral("B")), 0);
        // The page list is taken now because B's entry is gone after the eviction, while the path
        // is still needed to check that the page file went too.
        const QStringList pagesOfB = m.pdfMedia.value(QStringLiteral("B"))->getImageFileList();
        QVERIFY(QFile::exists(pagesOfB.first()));
        QVERIFY(m.getPixmap(QStringLiteral("A"), 0));
        // Drawing a page keeps its pixmap in the document's cache, which gives the next step
        // something to empty.
        QCOMPARE(m.pdfMedia.value(QStringLiteral("A"))->pixmapCache.size(), 1);
        // Making an image current still empties the loaded documents' caches.
        m.imageFile(QStringLiteral("img"), home.filePath(QStringLiteral("page.png")));
        m.setCurrentMedia(QStringLiteral("img"));
        QCOMPARE(m.pdfMedia.value(QStringLiteral("A"))->pixmapCache.size(), 0);

        QVERIFY(!m.addMediaData(QStringLiteral("K"), QStringLiteral("pdf"), pdf).isEmpty());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("B"));
        QCOMPARE(m.getMediaType(QStringLiteral("B")), 0);
        QCOMPARE(m.pdfOrder.size(), 10);
        // A stays at the front, so fetching its pixmap did not count as use; setCurrentMedia is
        // what changed the order above.
        QCOMPARE(m.pdfOrder.first(), QStringLiteral("A"));
        QVERIFY(!QFile::exists(pagesOfB.first()));
    }

    // clear removes what the manager wrote, never the user's own files;
    // deleteMedia reaches the stacks still alive.
    void clearKeepsTheUsersFiles()
    {
        const QString mine = write(QStringLiteral("mine.png"), pngBytes());
        const QString clip = write(QStringLiteral("clip.mp4"), QByteArray("x"));
        QString own;
        {
            MediaManager m;
            QCOMPARE(m.addMediaFile(QStringLiteral("a"), mine), mine);
            QCOMPARE(m.addMediaFile(QStringLiteral("b"), clip), clip);
            own = m.addMediaData(QStringLiteral("c"), QStringLiteral("mp4"), QByteArray("y"));
            {
                MediaStack stack(&m);
                // Constructing a stack registers it with the manager by itself, so the explicit
                // addMediaStack below must not enter it twice.
                QCOMPARE(m.mediaStacks.size(), 1);
                m.addMediaStack(&stack);
                QCOMPARE(m.mediaStacks.size(), 1);
            }
            m.clear();
            QVERIFY(QFile::exists(mine));
            QVERIFY(QFile::exists(clip));
            QVERIFY(!QFile::exists(own));
            QVERIFY(m.avFiles.isEmpty());
            // After clear the name "c" is free again; otherwise the manager would hand back the
            // path of the file it has just deleted.
            QCOMPARE(m.addMediaData(QStringLiteral("c"), QStringLiteral("mp4"), QByteArray("z")).isEmpty(), false);
            own = m.getMediaFile(QStringLiteral("c"));
            // The stack is gone; deleteMedia passes over it.
            m.deleteMedia();
            QVERIFY(!QFile::exists(own));
            QVERIFY(m.mediaTypes.isEmpty());
        }
        // Checked once more outside the block, because the manager's destructor has run by now and
        // must spare these files as well.
        QVERIFY(QFile::exists(mine));
        QVERIFY(QFile::exists(clip));
    }

private:
    // Creates missing folders on the way, which the v1.2/report row needs, and returns the full
    // path under home. An existing file of the same name is overwritten.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }

    QTemporaryDir home;
};
OST_TEST(MediaManagerTest)
#include "tst_mediamanager.moc"
