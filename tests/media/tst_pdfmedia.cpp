/*
 * Runs VXpdfMedia against two small installation trees under one temporary directory, one linking
 * to the built renderer and one holding a shell script. useRenderer chooses the tree through
 * VESSARO_DIR, and the FAKE_ variables tell the script what to do. Since the source picks its
 * program in its constructor, a test sets the environment first, then builds the source, loads a
 * document and checks pages, message and leftover files. Environment and time limit are shared by
 * the whole process, so init resets the FAKE_ variables and the limit before each test.
 */
#include "OstTest.h"

#include "media/gui/VXpdfMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A stand-in renderer: it notes its arguments, writes FAKE_PAGES page files
// under the output pattern, prints FAKE_OUTPUT, and ends as FAKE_END says.
const char fakeRenderer[] = R"sh(#!/bin/sh
printf '%s\n' "$@" > "$FAKE_DIR/args"
out=""
for a; do case "$a" in -sOutputFile=*) out="${a#-sOutputFile=}";; esac; done
i=1
while [ "$i" -le "${FAKE_PAGES:-0}" ]; do
  : > "$(printf "$out" "$i")"
  i=$((i+1))
done
[ -n "$FAKE_OUTPUT" ] && printf '%b\n' "$FAKE_OUTPUT"
[ -n "$FAKE_SLEEP" ] && sleep "$FAKE_SLEEP"
[ "$FAKE_END" = crash ] && kill -SEGV $$
exit "${FAKE_END:-0}"
)sh";

// Three pages of 200 x 300 points as PostScript, for gs to make a PDF of.
const char threePages[] = "%!PS\n<< /PageSize [200 300] >> setpagedevice\n"
                          "1 1 3 { newpath 20 20 moveto 100 0 rlineto 0 100 rlineto closepath fill showpage } for\n";

} // namespace

// The PDF source: the real renderer on a small document, and a stand-in
// one for the arguments, warnings, failures and page order.
class PdfMediaTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("real/bin"));
        QDir(home.path()).mkpath(QStringLiteral("fake/bin"));
        // Only the link is placed in the tree; the program itself stays in the build directory
        // named by OST_BUILD_DIR.
        QVERIFY(QFile::link(QString::fromLocal8Bit(qgetenv("OST_BUILD_DIR")) + QStringLiteral("/bin/VXgs"),
            home.filePath(QStringLiteral("real/bin/VXgs"))));
        QFile fake(home.filePath(QStringLiteral("fake/bin/VXgs")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write(fakeRenderer);
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Tells the script where to leave its args file, which argumentsOfTheRenderer reads back
        // from home.
        qputenv("FAKE_DIR", home.path().toLocal8Bit());

        QFile ps(home.filePath(QStringLiteral("pages.ps")));
        QVERIFY(ps.open(QIODevice::WriteOnly));
        ps.write(threePages);
        ps.close();
        // The space in the name is useful: the path must reach the renderer as one argument, and a
        // command line split at spaces would break it.
        pdf = home.filePath(QStringLiteral("three pages.pdf"));
        // The PDF is made by the system's own gs, so the test input does not rely on the renderer
        // under test. execute waits for the end and returns the exit code, or a negative value if
        // the program could not start or crashed.
        QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/gs"),
                     { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                         QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                         QStringLiteral("-sOutputFile=") + pdf, ps.fileName() }),
            0);
    }
    // Runs before each test and each data row, so a long sleep or a 300 ms limit set by one test
    // cannot reach the next. VESSARO_DIR is not reset here; each test sets or clears it itself.
    void init()
    {
        for (const char *v : { "FAKE_PAGES", "FAKE_OUTPUT", "FAKE_SLEEP", "FAKE_END" })
            qunsetenv(v);
        VXpdfMedia::renderTimeLimit = 10 * 60 * 1000;
    }

    void realRendererOnThreePages()
    {
        useRenderer("real");
        QStringList pages;
        {
            // The inner block ends the source's life early, so that the removal of its page files
            // can be checked afterwards. With true the source has a progress dialog, which is gone
            // once loading ends.
            VXpdfMedia media(true);
            QVERIFY(media.progress);
            QVERIFY2(media.loadPdfFile(QStringLiteral("0001/0000001"), pdf), qPrintable(media.errorMesg));
            QVERIFY(!media.progress);
            QCOMPARE(media.frameCount(), 3);
            QCOMPARE(media.frameRate(), 0);
            // 200 dots per inch.
            QCOMPARE(media.frameSize(), QSize(556, 833));
            // Page indexes run from 0 to 2 here; one past the end and a negative index both give
            // null.
            QVERIFY(media.getPixmap(2));
            QVERIFY(!media.getPixmap(3));
            QVERIFY(!media.getImage(-1));
            QByteArray data;
            QVERIFY(media.getData(data));
            QVERIFY(data.startsWith("%PDF"));
            pages = media.getImageFileList();
            QVERIFY(QFileInfo(pages.first()).fileName().startsWith(QLatin1String("VXpdfMedia_")));
            QVERIFY(pages.first().endsWith(QLatin1String("-001.png")));
        }
        for (const QString &p : pages)
            QVERIFY(!QFile::exists(p));
        // A document passed by path belongs to the caller, so the source removes its pages but
        // leaves the PDF in place.
        QVERIFY(QFile::exists(pdf));
    }

    // Bytes are written to the source's own file, which goes when the
    // pages are made; the same name again reports the first outcome.
    void realRendererOnBytes()
    {
        useRenderer("real");
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        VXpdfMedia media(false);
        QVERIFY(media.loadPdfData(QStringLiteral("0001/0000002"), f.readAll()));
        QCOMPARE(media.frameCount(), 3);
        QVERIFY(media.pdfFile.endsWith(QLatin1String(".pdf")));
        QVERIFY(!QFile::exists(media.pdfFile));
        // Pages carry the base name of the source's own PDF: a file x.pdf leads to x-001.png,
        // x-002.png and so on.
        const QString stamp = QFileInfo(media.pdfFile).completeBaseName();
        QVERIFY(QFileInfo(media.getImageFileList().first()).fileName().startsWith(stamp + QLatin1Char('-')));
        QByteArray data;
        // The bytes lived only in the file that has been removed, so they cannot be handed out
        // again, although the pages are still there.
        QVERIFY(!media.getData(data));
        QCOMPARE(media.errorMesg, QStringLiteral("Error in reading PDF file. Please try again."));
        // The bytes "other" could not be rendered. The call succeeds with three pages because the
        // name is already known and the new bytes are not looked at. Empty bytes under a new name
        // are refused.
        QVERIFY(media.loadPdfData(QStringLiteral("0001/0000002"), QByteArray("other")));
        QCOMPARE(media.frameCount(), 3);
        QVERIFY(!media.loadPdfData(QStringLiteral("0001/0000003"), QByteArray()));
        QCOMPARE(media.errorMesg, QStringLiteral("Error: empty image"));
    }

    void unreadableDocument()
    {
        useRenderer("real");
        VXpdfMedia media(false);
        QVERIFY(!media.loadPdfData(QStringLiteral("0001/0000004"), QByteArray("%PDF-1.4\nnot a document\n")));
        // gs says why on a line of its own, or the render just fails.
        QVERIFY2(media.errorMesg == QLatin1String("Error: unable to read PDF file.")
                || media.errorMesg.startsWith(QLatin1String("VXgs: ****")),
            qPrintable(media.errorMesg));
        QCOMPARE(media.frameCount(), 0);
        // A failed load leaves neither the written PDF nor any page behind.
        QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files), QStringList());
    }

    void argumentsOfTheRenderer()
    {
        useRenderer("fake");
        qputenv("FAKE_PAGES", "2");
        VXpdfMedia media(false);
        QVERIFY(media.loadPdfFile(QStringLiteral("0001/0000005"), pdf));
        QFile args(home.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The script prints each argument on a line of its own, so splitting at line ends keeps
        // the space in the document's path. The empty part after the last line end is skipped,
        // which leaves exactly eight entries.
        const QStringList got = QString::fromLocal8Bit(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(got.size(), 8);
        QCOMPARE(
            got.mid(0, 6), QStringList({ "-r200x200", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m" }));
        QVERIFY(got.at(6).startsWith(QStringLiteral("-sOutputFile=") + media.tmpDir + QStringLiteral("VXpdfMedia_")));
        // The renderer fills in the page number, padded to at least three digits: page 1 becomes
        // -001.png and page 1000 becomes -1000.png.
        QVERIFY(got.at(6).endsWith(QLatin1String("-%03d.png")));
        QCOMPARE(got.at(7), pdf);
        QCOMPARE(media.frameCount(), 2);
        QVERIFY(media.errorMesg.isEmpty());
    }

    // A load succeeds only with exit code 0 and at least one page. A line with **** becomes the
    // message in either case, so a successful load may carry a warning too.
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("pages");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // The doubled backslash keeps \n as two characters in the variable, and the script's
        // printf %b turns them into a line break. The message shows that leading spaces are cut
        // and that the following line, "more", is left out.
        QTest::newRow("warning line") << QByteArray("1") << QByteArray("  **** Warning: damaged xref\\nmore")
                                      << QByteArray("0") << true << "VXgs: **** Warning: damaged xref";
        QTest::newRow("other output") << QByteArray("1") << QByteArray("chatter") << QByteArray("0") << true << "";
        QTest::newRow("exit 1 with pages fails")
            << QByteArray("2") << QByteArray() << QByteArray("1") << false << "Error: unable to read PDF file.";
        QTest::newRow("exit 1 with a warning") << QByteArray("2") << QByteArray("**** Error: bad file")
                                               << QByteArray("1") << false << "VXgs: **** Error: bad file";
        // Exit code 0 alone is not enough: a run that wrote no page counts as a failure.
        QTest::newRow("no pages") << QByteArray("0") << QByteArray() << QByteArray("0") << false
                                  << "Error: unable to read PDF file.";
        // The script writes its two pages before it kills itself, so this row also checks that
        // pages of a crashed run are removed.
        QTest::newRow("crash") << QByteArray("2") << QByteArray() << QByteArray("crash") << false
                               << "Error: unable to read PDF file.";
    }
    void outcomes()
    {
        QFETCH(QByteArray, pages);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, end);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        useRenderer("fake");
        qputenv("FAKE_PAGES", pages);
        // An empty value makes the script print nothing, as its -n test is then false.
        qputenv("FAKE_OUTPUT", output);
        qputenv("FAKE_END", end);
        VXpdfMedia media(false);
        QCOMPARE(media.loadPdfFile(QStringLiteral("0001/0000006"), pdf), ok);
        QCOMPARE(media.errorMesg, message);
        if (!ok) {
            QCOMPARE(media.frameCount(), 0);
            // Pages written before the failure must be gone as well, as in the rows that make two
            // pages and then fail.
            QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files), QStringList());
        }
    }

    void startErrors()
    {
        const QString message
            = QStringLiteral("Error: unable to start program VXgs. Check if it is installed correctly.");
        // No installation: no renderer is looked for on the search path.
        qunsetenv("VESSARO_DIR");
        VXpdfMedia none(false);
        // Without an installation the program path stays empty and loading fails at once with the
        // start message. In the second case a path is built although no file is there, and the
        // failure shows only when the program is started.
        QVERIFY(none.gsProgram.isEmpty());
        QVERIFY(!none.loadPdfFile(QStringLiteral("0001/0000007"), pdf));
        QCOMPARE(none.errorMesg, message);
        // An installation without the renderer.
        qputenv("VESSARO_DIR", home.filePath(QStringLiteral("nowhere")).toUtf8());
        VXpdfMedia missing(false);
        QCOMPARE(missing.gsProgram, home.filePath(QStringLiteral("nowhere/bin/VXgs")));
        QVERIFY(!missing.loadPdfFile(QStringLiteral("0001/0000007"), pdf));
        QCOMPARE(missing.errorMesg, message);
        QCOMPARE(QDir(missing.tmpDir).entryList(QDir::Files), QStringList());
    }

    // The renderer beside the program comes first: the installation's is
    // then not looked at.
    void rendererBesideTheProgramWins()
    {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/VXgs");
        // Guards a real program in that place: the link could not be made over it, and the remove
        // below would delete it.
        QVERIFY(!QFile::exists(beside));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("fake/bin/VXgs")), beside));
        useRenderer("real");
        VXpdfMedia media(false);
        // The constructor has already chosen its program, so the link can go at once. Removing it
        // before the comparison keeps it from staying behind for later tests if the comparison
        // fails and returns.
        QFile::remove(beside);
        QCOMPARE(media.gsProgram, beside);
    }

    // Page 1000 follows page 999, not page 100.
    void thousandAndOnePagesInOrder()
    {
        useRenderer("fake");
        qputenv("FAKE_PAGES", "1001");
        VXpdfMedia media(false);
        QVERIFY(media.loadPdfFile(QStringLiteral("0001/0000008"), pdf));
        const QStringList pages = media.getImageFileList();
        QCOMPARE(pages.size(), 1001);
        // Sorted as plain text, -1000.png and -1001.png would fall between -100.png and -101.png,
        // because a full stop sorts before a digit. Index 100 would then hold page 1000 instead of
        // 101.
        QVERIFY(pages.at(99).endsWith(QLatin1String("-100.png")));
        QVERIFY(pages.at(100).endsWith(QLatin1String("-101.png")));
        QVERIFY(pages.at(998).endsWith(QLatin1String("-999.png")));
        QVERIFY(pages.at(999).endsWith(QLatin1String("-1000.png")));
        QVERIFY(pages.at(1000).endsWith(QLatin1String("-1001.png")));
    }

    void cancelEndsTheRenderer()
    {
        useRenderer("fake");
        qputenv("FAKE_PAGES", "2");
        qputenv("FAKE_SLEEP", "30");
        VXpdfMedia media(true);
        // The timer can fire only because loading keeps handling events while the renderer runs.
        // The dialog may already be gone by then, so the pointer is tested first.
        QTimer::singleShot(500, &media, [&media] {
            if (media.progress)
                media.progress->cancel();
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!media.loadPdfFile(QStringLiteral("0001/0000009"), pdf));
        // The script sleeps for 30 seconds, so returning within 20 shows that the renderer was
        // ended and not waited for. Its two pages were written before the sleep and have to be
        // cleaned up.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(media.errorMesg, QStringLiteral("Reading PDF was aborted by user action!"));
        QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files), QStringList());
    }

    void timeLimitEndsTheRenderer()
    {
        useRenderer("fake");
        qputenv("FAKE_PAGES", "2");
        qputenv("FAKE_SLEEP", "30");
        // The limit is in milliseconds and static, so it applies to each source until init
        // restores ten minutes. Running out of time gives the general read error, unlike a cancel,
        // which has its own message.
        VXpdfMedia::renderTimeLimit = 300;
        VXpdfMedia media(false);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!media.loadPdfFile(QStringLiteral("0001/0000010"), pdf));
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(media.errorMesg, QStringLiteral("Error: unable to read PDF file."));
        QCOMPARE(QDir(media.tmpDir).entryList(QDir::Files), QStringList());
    }

    void cleanupTestCase() { qunsetenv("VESSARO_DIR"); }

private:
    // Takes "real" or "fake", the names of the two trees. Call it before building a VXpdfMedia,
    // which does not switch programs afterwards.
    void useRenderer(const char *which) { qputenv("VESSARO_DIR", home.filePath(QString::fromLatin1(which)).toUtf8()); }

    // Holds both trees, the script's args file and the PDF, and deletes them together with the
    // test object.
    QTemporaryDir home;
    QString pdf;
};
OST_TEST(PdfMediaTest)
#include "tst_pdfmedia.moc"
