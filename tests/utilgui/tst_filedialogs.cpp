/*
 * Exercises the file, print and window helpers with no user at the screen. Tests lay an answer
 * into FileDialogSeam or PrintDialogSeam before the call that would open a dialog, then read back
 * what that dialog was given, such as its start folder or caption. Remembered folders outlive a
 * single call, so the order of the calls matters. The window tests place real widgets on the
 * primary screen, while the rule for several screens is checked on plain rectangles.
 */
#include "OstTest.h"

#include "util/gui/FileDialogs.h"
#include "util/gui/PdfDocument.h"
#include "util/gui/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

class FileDialogTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Runs after a failed test too, so an answer nobody used cannot reach the next test's dialog.
    void cleanup() { FileDialogSeam::clearAnswers(); }

    void remembersTheLastFolder()
    {
        // Works out the expected start folder: the desktop if it exists, otherwise the home
        // folder.
        QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!QFileInfo(desktop).isDir())
            desktop = QDir::homePath();
        // Neither the file nor the folder a/b exists. The parent of the answer is remembered as it
        // stands, without a look at the disk.
        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("a/b/file.txt")) });
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QString()),
            dir.filePath(QStringLiteral("a/b/file.txt")));
        QCOMPARE(FileDialogSeam::lastStartFolder(), desktop);

        // An empty list stands for a cancelled dialog, which returns an empty name and leaves the
        // remembered folder alone.
        FileDialogSeam::setNextAnswer({});
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QString()), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), dir.filePath(QStringLiteral("a/b")));

        // A start folder given with a cancelled dialog is not kept.
        FileDialogSeam::setNextAnswer({});
        getOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/x"), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), QStringLiteral("/x"));
        FileDialogSeam::setNextAnswer({});
        getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), dir.filePath(QStringLiteral("a/b")));

        // Each dialog keeps its own folder.
        FileDialogSeam::setNextAnswer({});
        getSaveFileName(nullptr, QStringLiteral("Save"), QString(), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), desktop);
        // The two files lie in different folders, and the first one decides: the next start is m,
        // not n.
        FileDialogSeam::setNextAnswer(
            { dir.filePath(QStringLiteral("m/1.pdf")), dir.filePath(QStringLiteral("n/2.pdf")) });
        QCOMPARE(getOpenFileNames(nullptr, QStringLiteral("Submit"), QString(), QString()).size(), 2);
        FileDialogSeam::setNextAnswer({});
        getOpenFileNames(nullptr, QStringLiteral("Submit"), QString(), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), dir.filePath(QStringLiteral("m")));
        // The folder dialog remembers the chosen folder itself, not its parent.
        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("out")) });
        QCOMPARE(getExistingFolder(nullptr, QStringLiteral("Folder"), QString()), dir.filePath(QStringLiteral("out")));
        FileDialogSeam::setNextAnswer({});
        getExistingFolder(nullptr, QStringLiteral("Folder"), QString());
        QCOMPARE(FileDialogSeam::lastStartFolder(), dir.filePath(QStringLiteral("out")));
    }

    // The first dialog opens on the desktop folder, or on the home folder
    // of a user who has none, so that no file name is proposed.
    void startsInAFolderThatExists()
    {
        // This test needs a save dialog that has no folder to go back to. It holds because the
        // test before only ever cancelled that dialog.
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir fresh;
        qputenv("HOME", fresh.path().toLocal8Bit());
        FileDialogSeam::setNextAnswer({});
        getSaveFileName(nullptr, QStringLiteral("Save"), QString(), QString());
        const QString noDesktop = FileDialogSeam::lastStartFolder();
        // Making the folder between two calls shows that the desktop is looked up at each call
        // rather than once.
        QVERIFY(QDir(fresh.path()).mkdir(QStringLiteral("Desktop")));
        FileDialogSeam::setNextAnswer({});
        getSaveFileName(nullptr, QStringLiteral("Save"), QString(), QString());
        const QString withDesktop = FileDialogSeam::lastStartFolder();
        // HOME is put back before the folders are compared, since a failed QCOMPARE returns at
        // once and later tests would run with the temporary home.
        qputenv("HOME", home);
        QCOMPARE(noDesktop, fresh.path());
        QCOMPARE(withDesktop, fresh.filePath(QStringLiteral("Desktop")));
    }

    void savesPdf()
    {
        QTextDocument document(QStringLiteral("Listing of plate 1"));
        // The marker text shows whether a call touched the error: a cancelled dialog returns false
        // but leaves it as it was, so callers can tell a cancel from a failure.
        QString error = QStringLiteral("unchanged");
        QVERIFY(!savePDFDocument(nullptr, nullptr, error));

        FileDialogSeam::setNextAnswer({});
        QVERIFY(!savePDFDocument(nullptr, &document, error));
        QCOMPARE(error, QStringLiteral("unchanged"));
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Specify PDF File"));

        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("listing.pdf")) });
        QVERIFY(savePDFDocument(nullptr, &document, error));
        QFile pdf(dir.filePath(QStringLiteral("listing.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        // Only PDF is written, so a PostScript name gets the suffix it holds.
        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("listing.ps")) });
        // The suffix is added to the whole name, not swapped, which gives listing.ps.pdf.
        QVERIFY(savePDFDocument(nullptr, &document, error));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("listing.ps.pdf"))));
        // The dialog asked about "listing.ps" only: the "listing.ps.pdf" now
        // there is kept, and the save says so.
        QFile made(dir.filePath(QStringLiteral("listing.ps.pdf")));
        QVERIFY(made.open(QIODevice::ReadOnly));
        const QByteArray kept = made.readAll();
        // The file is closed here so that the same object can open it again later and read what is
        // then on disk.
        made.close();
        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("listing.ps")) });
        QVERIFY(!savePDFDocument(nullptr, &document, error));
        QCOMPARE(error,
            QStringLiteral("'%1' already exists and was not replaced: choose it by its own name to replace it.")
                .arg(dir.filePath(QStringLiteral("listing.ps.pdf"))));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), kept);

        // A folder given as the file name is refused with a message of its own.
        FileDialogSeam::setNextAnswer({ dir.path() });
        QVERIFY(!savePDFDocument(nullptr, &document, error));
        QCOMPARE(error, QStringLiteral("Invalid file name specified."));
    }

    void prints()
    {
        // The counter is never reset here, so the checks compare with its value at the start.
        const int shown = PrintDialogSeam::shownCount();
        QVERIFY(!printDocument(nullptr, nullptr));
        QCOMPARE(PrintDialogSeam::shownCount(), shown);

        QTextDocument document(QStringLiteral("Queries"));
        // Cancelling the print dialog still returns true; false is seen only for the missing
        // document. Both the cancelled and the accepted dialog count as shown, which makes the + 2
        // below.
        PrintDialogSeam::setNextAnswer(false);
        QVERIFY(printDocument(nullptr, &document));
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        PrintDialogSeam::setNextAnswer(true, out);
        QVERIFY(printDocument(nullptr, &document));
        QVERIFY(QFile::exists(out));
        QCOMPARE(PrintDialogSeam::shownCount(), shown + 2);
    }

    void placesWindows()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.move(area.topLeft() + QPoint(5, 5));
        const QPoint before = window.pos();
        // A window 100 wide placed 10 short of the right edge would stick out by 90, so it is not
        // moved at all.
        smartMove(&window, area.topLeft() + QPoint(area.width() - 10, 0), QSize(100, 100));
        QCOMPARE(window.pos(), before);
        // Offset and size together reach exactly to the right and bottom edges, and that still
        // fits.
        smartMove(&window, area.topLeft() + QPoint(20, 30), QSize(area.width() - 20, area.height() - 30));
        QCOMPARE(window.pos(), area.topLeft() + QPoint(20, 30));
        smartMove(nullptr, QPoint(), QSize());

        QVERIFY(!hasProgressDialog());
        QProgressDialog progress;
        progress.show();
        QVERIFY(hasProgressDialog());
        // A hidden progress dialog no longer counts, although the object still exists.
        progress.hide();
        QVERIFY(!hasProgressDialog());
    }

    // A window reopens where it was closed: over three sessions, each
    // opening where the last one's window was saved, the window's area and
    // its frame stay where the first had them. A place off the desktop is
    // refused and leaves the window as it was.
    void aWindowReopensWhereItWasClosed()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect first(area.topLeft() + QPoint(100, 30), QSize(400, 300));
        QRect saved = first;
        QRect firstFrame;
        // Mixing up the window's area and its frame would shift the place by the frame's width at
        // each reopening. Repeating the round trip lets such a drift show.
        for (int session = 0; session < 3; ++session) {
            QMainWindow window;
            QVERIFY(restoreWindowPlace(&window, saved));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The frame is read only after the window is exposed, because the window system adds
            // it when the window is shown.
            if (session == 0)
                firstFrame = window.frameGeometry();
            QCOMPARE(window.geometry(), first);
            QCOMPARE(window.frameGeometry(), firstFrame);
            saved = windowPlace(&window);
        }

        QWidget other;
        other.setGeometry(first);
        // The place starts 50 before the bottom right corner and is 100 in size, so it runs past
        // the screen both ways.
        QVERIFY(!restoreWindowPlace(&other, QRect(area.bottomRight() - QPoint(50, 50), QSize(100, 100))));
        QVERIFY(!restoreWindowPlace(&other, QRect()));
        QCOMPARE(other.geometry(), first);
    }

    // Two screens side by side, the right one lower and shorter: a place
    // lies on one of them whole or is refused, however the two together
    // would hold its corners.
    void aPlaceLiesOnOneScreen_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("fits");
        QTest::newRow("on the left") << QRect(100, 100, 800, 600) << true;
        QTest::newRow("on the right") << QRect(1700, 300, 600, 400) << true;
        // The same size as the screen is the largest that fits. One more pixel, in the row "one
        // pixel past", is refused.
        QTest::newRow("a whole screen") << QRect(1600, 200, 1280, 800) << true;
        // Covers x from 1200 to 1999, so the left corners lie on the left screen and the right
        // corners on the right one. Testing corners alone would accept it.
        QTest::newRow("corners on two screens") << QRect(1200, 300, 800, 500) << false;
        // Its last line is 1049, while both screens end at 999.
        QTest::newRow("across the gap below") << QRect(1500, 950, 300, 100) << false;
        QTest::newRow("one pixel past") << QRect(1600, 200, 1281, 800) << false;
        QTest::newRow("no place") << QRect() << false;
    }
    void aPlaceLiesOnOneScreen()
    {
        QFETCH(QRect, place);
        QFETCH(bool, fits);
        const QList<QRect> screens = { QRect(0, 0, 1600, 1000), QRect(1600, 200, 1280, 800) };
        QCOMPARE(liesOnOneScreen(place, screens), fits);
    }
};

OST_TEST(FileDialogTest)
#include "tst_filedialogs.moc"
