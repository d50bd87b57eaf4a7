// The help window over a small help set: the bridge, the page view's links,
// the tabs and their titles, the find bar and the window's link queue.

#include "OstTest.h"
#include "ScreenTools.h"

#include "help/Config.h"
#include "help/gui/EdcHelp.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/MainWindow.h"
#include "help/gui/TabbedBrowser.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace {

// A failed QVERIFY here returns to the caller, which runs on with the test already marked as
// failed. f is closed, and its bytes flushed, on leaving the function.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// 200 paragraphs make the page taller than the view, and the anchor "install" stands after them.
// Jumping to it therefore has to move the scroll bar, which chapterAndHomePage() relies on.
QByteArray longPage(const char *title)
{
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body += "<p>line " + QByteArray::number(i) + " of the page</p>\n";
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body
        + "<h2><a name=\"install\"></a>Installing</h2><p>the end</p></body></html>";
}

} // namespace

// Records the links the desktop is asked to open.
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of arrival, so a test can compare the list with the links it sent.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by the method's name through the meta-object, so this
    // must be a slot taking one QUrl, and its name must match the "open" given to setUrlHandler().
    void open(const QUrl &url) { opened.append(url); }
};

// One bridge and its window serve nearly all the slots, which run in declaration order. A slot
// that leaves the current tab on another page changes where the next one starts, so several of
// them go back to index.html at their end.
class HelpWindowTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir set;
    // Owns the bridge from initTestCase() to cleanupTestCase(), which releases it before the
    // configuration is deleted.
    std::unique_ptr<EdcHelp> bridge;

    // Builds a link with one slash after the scheme, such as "file:/tmp/x/index.html"; the tests
    // wrap it in QUrl before comparing it with a source.
    QString page(const char *name) const { return QLatin1String("file:") + set.filePath(QLatin1String(name)); }
    // Asks the bridge at each call, so there is no second pointer to the window here that could
    // outlive it.
    MainWindow *window() const { return bridge->helpWindow(); }
    TabbedBrowser *tabs() const { return window()->browsers(); }

    // Shows the page `name`, which holds the images `first` and `second`:
    // squares of `side` pixels, blue and red.
    void showImagesPage(const char *name, const char *first, const char *second, int side)
    {
        // A failed check in this helper returns to the caller and does not end the slot. Callers
        // therefore look at QTest::currentTestFailed() before they go on.
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(set.filePath(QLatin1String(first))));
        img.fill(Qt::red);
        QVERIFY(img.save(set.filePath(QLatin1String(second))));
        // The image references are bare file names and resolve against the page's own folder, so
        // the images and the page have to lie side by side in `set`.
        writeFile(set.filePath(QLatin1String(name)),
            QByteArray("<html><head><title>Pictures</title></head><body><p>A <img src=\"") + first
                + "\"> and <img src=\"" + second + "\"></p></body></html>");
        tabs()->currentBrowser()->setSource(QUrl(page(name)));
    }

private slots:
    void initTestCase()
    {
        // The help window puts its .vivudovoz folder under HOME, so the variable has to be changed
        // before a window exists.
        qputenv("HOME", home.path().toLocal8Bit());
        writeFile(set.filePath(QStringLiteral("ostrella.adp")),
            "<vivudovozconfig version=\"3.2.0\"><profile>"
            "<property name=\"name\">testhelp</property>"
            "<property name=\"title\">Ostrella Help</property>"
            "<property name=\"startpage\">index.html</property>"
            "<property name=\"aboutmenutext\">About Ostrella</property>"
            "<property name=\"abouturl\">about.html</property>"
            "</profile>"
            "<dcf ref=\"index.html\" title=\"Ostrella\">"
            "<section ref=\"router.chapter.html\" title=\"Router\"/></dcf>"
            "</vivudovozconfig>");
        // The title has spaces around it to show that the tab trims it. "beta" occurs twice for
        // the find bar, "gamma" once for the search marks, and the link to gone.html names a page
        // that is not written.
        writeFile(set.filePath(QStringLiteral("index.html")),
            "<html><head><title>  Welcome  </title></head><body><p>alpha beta gamma</p>"
            "<p><a href=\"router.chapter.html\">router</a> <a href=\"gone.html\">gone</a></p>"
            "<p>beta again</p></body></html>");
        writeFile(set.filePath(QStringLiteral("router.chapter.html")), longPage("The fax router"));
        // With no title, its tab keeps the "..." it shows while waiting.
        writeFile(set.filePath(QStringLiteral("untitled.html")), "<html><body>no title</body></html>");
        // The extension in capitals is the point: desktopLinksGoToTheDesktop() shows this file as
        // a page, while a link ending in ".pdf" goes to the desktop.
        writeFile(set.filePath(QStringLiteral("manual.PDF")), "<html><head><title>Capital</title></head></html>");

        // A profile that is missing: the message, again on every show().
        EdcHelp missing;
        QSignalSpy errors(&missing, &EdcHelp::OpenProfileError);
        const QString absent = set.filePath(QStringLiteral("absent.adp"));
        // Has to be announced before the call that warns, and the test fails if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QLatin1String("File does not exist: ") + absent));
        QVERIFY(!missing.openProfile(absent, false));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Unable to open '%1'.").arg(absent));
        QVERIFY(!missing.isVisible());
        // With no profile open there is nothing to show, so the error is emitted again and the
        // count goes from 1 to 2.
        missing.show();
        QCOMPARE(errors.size(), 2);
        // Asking for a chapter without an open profile must do nothing and return.
        missing.slotOpenChapter(QStringLiteral("x.html"));

        bridge.reset(new EdcHelp);
        QVERIFY(bridge->openProfile(set.filePath(QStringLiteral("ostrella.adp")), false));
    }

    void cleanupTestCase()
    {
        // The bridge, and with it the window, goes before the configuration. The configuration was
        // loaded by openProfile(), and the test deletes it itself.
        bridge.reset();
        delete Config::configuration();
    }

    void bridgeOpensTheStartPage()
    {
        QVERIFY(window());
        QCOMPARE(window()->objectName(), QStringLiteral("EdcHelpWindow"));
        QVERIFY(bridge->isVisible());
        // The start page may arrive from the event loop, so the check is repeated until it holds
        // or times out.
        QTRY_COMPARE(tabs()->currentBrowser()->source(), QUrl(page("index.html")));
        QCOMPARE(tabs()->tabWidget()->tabText(0), QStringLiteral("Welcome"));
        // The window's title is the profile's title, " - " and the trimmed title of the page on
        // show.
        QCOMPARE(window()->windowTitle(), QStringLiteral("Ostrella Help - Welcome"));
        QCOMPARE(bridge->homePage(), page("index.html"));
        // The window completes itself from the event loop: the side pane's
        // cache folder and its contents tree.
        QTRY_VERIFY(QFileInfo(home.filePath(QStringLiteral(".vivudovoz"))).isDir());
        // "Done" ends the window's own completion. Waiting for it here keeps that work out of the
        // slots that follow.
        QTRY_COMPARE(window()->statusBar()->currentMessage(), QStringLiteral("Done"));

        // Closing only hides the window; show() brings the same one back.
        MainWindow *same = window();
        // The window is closed directly first, as a user would, and then once more through the
        // bridge, which must accept a window that is already hidden.
        window()->close();
        QVERIFY(!bridge->isVisible());
        bridge->close();
        bridge->show();
        QVERIFY(bridge->isVisible());
        // The same pointer shows that the window was kept and not built a second time, so its tabs
        // and pages survive a close.
        QCOMPARE(window(), same);
    }

    void chapterAndHomePage()
    {
        // The chapter is given as a bare file name and resolved to the help set's folder. It opens
        // in the current tab, so `view` stays valid for the rest of the slot.
        bridge->slotOpenChapter(QStringLiteral("router.chapter.html"));
        HelpWindow *view = tabs()->currentBrowser();
        QCOMPARE(view->source(), QUrl(page("router.chapter.html")));
        QCOMPARE(tabs()->tabWidget()->tabText(tabs()->tabWidget()->currentIndex()), QStringLiteral("The fax router"));
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        // The page is already on show, so this is a jump within it. Since the anchor lies below
        // 200 paragraphs, a scroll value above 0 means it was followed.
        bridge->slotOpenChapter(QStringLiteral("router.chapter.html#install"));
        QVERIFY(view->verticalScrollBar()->value() > 0);

        bridge->slotOpenHomePage();
        QCOMPARE(view->source(), QUrl(page("index.html")));
    }

    void missingPageShowsTheNotFoundPage()
    {
        HelpWindow *view = tabs()->currentBrowser();
        const QUrl before = view->source();
        // The angle brackets would act as markup if the name went into the not-found page as it
        // is.
        const QString gone = page("gone<b>.html");
        view->setSource(QUrl(gone));
        // A failed link leaves the source at the page before it, although the view now shows the
        // not-found text.
        QCOMPARE(view->source(), before);
        QVERIFY(view->toPlainText().contains(QStringLiteral("The page could not be found")));
        QVERIFY(view->toPlainText().contains(QLatin1Char('\'') + QUrl(gone).toString() + QLatin1Char('\'')));
        // The name is escaped before it goes into the page: "a<b>" becomes "a&lt;b&gt;", so the
        // reader sees the name and not bold text.
        QCOMPARE(HelpWindow::notFoundPage(QStringLiteral("a<b>")),
            QStringLiteral(
                "<div align=\"center\"><h1>The page could not be found</h1><br><h3>'a&lt;b&gt;'</h3></div>"));
        QCOMPARE(tabs()->tabWidget()->tabText(tabs()->tabWidget()->currentIndex()), QStringLiteral("Error..."));
        QCOMPARE(window()->statusBar()->currentMessage(),
            QStringLiteral("Failed to open link: '%1'").arg(QUrl(gone).toString()));

        // A scheme that is neither a page nor one the desktop gets ends on the not-found page too.
        view->setSource(QUrl(QStringLiteral("gopher://example.org/x")));
        QVERIFY(view->toPlainText().contains(QStringLiteral("gopher://example.org/x")));
        // Takes the view off the not-found page, so the next slot starts from a real source.
        view->setSource(QUrl(page("index.html")));
    }

    void desktopLinksGoToTheDesktop()
    {
        DesktopRecorder recorder;
        // With the recorder in place of the system's handlers, the test starts no browser or mail
        // program and can see what would have been opened.
        for (const char *scheme : { "http", "ftp", "mailto", "file" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
        HelpWindow *view = tabs()->currentBrowser();
        const QUrl before = view->source();
        // The list is in the order the links are sent. manual.pdf was never written, so the
        // desktop is asked by the link's ending and not by what the file holds.
        const QList<QUrl> links
            = { QUrl(QStringLiteral("http://example.org/a.html")), QUrl(QStringLiteral("ftp://example.org/f")),
                  QUrl(QStringLiteral("mailto:help@example.org")), QUrl(page("manual.pdf")) };
        for (const QUrl &link : links)
            view->setSource(link);
        // A capital PDF is a page like any other.
        view->setSource(QUrl(page("manual.PDF")));
        // The recorder lives on the stack, so the handlers are taken off before it goes.
        for (const char *scheme : { "http", "ftp", "mailto", "file" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // Four links went to the desktop and manual.PDF is not among them; the next check finds it
        // as the view's source.
        QCOMPARE(recorder.opened, links);
        QCOMPARE(view->source(), QUrl(page("manual.PDF")));
        view->setSource(before);
        Q_UNUSED(before);
    }

    void urlifyFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        // A name without a scheme gets "file:" in front and is otherwise kept, so a relative path
        // stays relative. Names that carry a scheme, known or not, come back unchanged.
        QTest::newRow("bare path") << "/usr/doc/a.html"
                                   << "file:/usr/doc/a.html";
        QTest::newRow("relative") << "doc/a.html"
                                  << "file:doc/a.html";
        QTest::newRow("file link") << "file:/usr/doc/a.html"
                                   << "file:/usr/doc/a.html";
        QTest::newRow("web link") << "http://example.org/x"
                                  << "http://example.org/x";
        QTest::newRow("other scheme") << "qthelp://x/y"
                                      << "qthelp://x/y";
    }
    void urlifyFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QCOMPARE(MainWindow::urlifyFileName(name), link);
    }

    void threeLinksFillTabsInOrder()
    {
        // A window of its own, so that its tabs do not disturb the bridge's window. Closing would
        // just hide such a window, so it is deleted at the end of the slot.
        auto *mw = new MainWindow(false);
        mw->show();
        TabbedBrowser *t = mw->browsers();
        QCOMPARE(t->browsers().size(), 1);
        const QStringList links = { set.filePath(QStringLiteral("index.html")),
            set.filePath(QStringLiteral("router.chapter.html")), set.filePath(QStringLiteral("untitled.html")) };
        // Makes the tabs at once and leaves the loading to the event loop. Until then the three
        // tabs say "..." and their sources are empty.
        mw->showLinks(links);
        QCOMPARE(t->browsers().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(t->tabWidget()->tabText(i), QStringLiteral("..."));
        QVERIFY(t->browsers().at(0)->source().isEmpty());
        // Runs the event loop until the first page is there. The third is still empty at that
        // moment, which shows that the queue loads one link at a time and in order.
        QTRY_VERIFY(!t->browsers().at(0)->source().isEmpty());
        QVERIFY(t->browsers().at(2)->source().isEmpty());
        QTRY_VERIFY(!t->browsers().at(2)->source().isEmpty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(t->browsers().at(i)->source(), QUrl(QLatin1String("file:") + links.at(i)));
        QCOMPARE(t->tabWidget()->tabText(1), QStringLiteral("The fax router"));
        // The page has loaded by now, but it has no title, so the waiting text stays.
        QCOMPARE(t->tabWidget()->tabText(2), QStringLiteral("..."));
        // Closing a page is possible while more than one tab is open; once a single tab is left,
        // the action is disabled.
        QVERIFY(mw->ui.actionClosePage->isEnabled());

        // Close Other Tabs on the second tab leaves it alone.
        const QPoint onSecond = t->tabWidget()->tabBar()->tabRect(1).center();
        HelpWindow *second = t->browsers().at(1);
        // The position picks the tab the menu acts on: the second one, though it need not be the
        // current one.
        t->applyTabMenu(2, onSecond);
        QCOMPARE(t->browsers(), QList<HelpWindow *>() << second);
        QVERIFY(!mw->ui.actionClosePage->isEnabled());
        // The last tab cannot be closed, so the count stays at 1.
        t->closeTab();
        QCOMPARE(t->browsers().size(), 1);

        // With the pointer on no tab the current one stays.
        t->newTab();
        t->newTab();
        HelpWindow *current = t->currentBrowser();
        // (-50, -50) lies outside the tab bar, so there is no tab under the pointer and the menu
        // acts on the current one.
        t->applyTabMenu(2, QPoint(-50, -50));
        QCOMPARE(t->browsers(), QList<HelpWindow *>() << current);
        // Entry 1 leaves the count alone here, where one tab is left.
        t->applyTabMenu(1, QPoint(-50, -50));
        QCOMPARE(t->browsers().size(), 1);
        delete mw;
    }

    void findBarFollowsTheTyping()
    {
        TabbedBrowser *t = tabs();
        HelpWindow *view = t->currentBrowser();
        view->setSource(QUrl(page("index.html")));
        // The keys are sent to the page and not to the find field, so the view needs the focus to
        // take them.
        view->setFocus();
        QVERIFY(!t->findBar()->isVisible());
        QTest::keyClicks(view, QStringLiteral("bet"));
        QVERIFY(t->findBar()->isVisible());
        QCOMPARE(t->findField()->text(), QStringLiteral("bet"));
        // The search follows each letter: after "bet" the first "beta" has those three letters
        // selected, starting at 6 in "alpha beta gamma".
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("bet"));
        const int first = view->textCursor().selectionStart();
        // The shorter text is searched from the same place, so "be" is found at 6 again. Searching
        // on from the end of the selection would land on the later "beta".
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(t->findField()->text(), QStringLiteral("be"));
        QCOMPARE(view->textCursor().selectionStart(), first);

        // Find Next runs on and wraps to the top.
        t->findField()->setText(QStringLiteral("beta"));
        t->findNext();
        // The plain text has "alpha beta gamma" at 0 to 15, "router gone" at 17 to 27 and "beta
        // again" from 29, so the selection moves from 6 to 29 without wrapping.
        const int second = view->textCursor().selectionStart();
        QVERIFY(second > first);
        QVERIFY(t->wrappedLabel()->isHidden());
        t->findNext();
        // Nothing matches after 29, so the search starts again at the top, finds the one at 6 and
        // shows the label that says so.
        QCOMPARE(view->textCursor().selectionStart(), first - 0);
        QVERIFY(!t->wrappedLabel()->isHidden());

        t->findField()->setText(QStringLiteral("nowhere"));
        t->findNext();
        // A text that is not found turns the field's background light red.
        QCOMPARE(t->findField()->palette().color(QPalette::Active, QPalette::Base), QColor(255, 102, 102));

        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!t->findBar()->isVisible());
        // The slash opens the bar and is not itself typed into it, and the text of the last search
        // is gone.
        QTest::keyClick(view, Qt::Key_Slash);
        QVERIFY(t->findBar()->isVisible());
        QVERIFY(t->findField()->text().isEmpty());
        // Going to another page closes the bar, as its search belonged to the page before.
        view->setSource(QUrl(page("router.chapter.html")));
        QVERIFY(!t->findBar()->isVisible());
    }

    void savePageCopiesItsImages()
    {
        showImagesPage("pictures.html", "one.png", "two.png", 4);
        // A QVERIFY that failed in showImagesPage() has not ended this slot, so it is left here.
        if (QTest::currentTestFailed())
            return;

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("intro.html"));
        // Answers the file dialog in advance, so the save below runs through without a user.
        FileDialogSeam::setNextAnswer(QStringList() << target);
        QMetaObject::invokeMethod(window(), "on_actionSaveAs_triggered");
        QVERIFY(FileDialogSeam::lastStartFolder().endsWith(QLatin1String("/pictures.html")));
        // The images folder is named after the saved file, not the page: "intro.html" gives
        // "intro_images", though the page is pictures.html.
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("intro_images/one.png"))));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("intro_images/two.png"))));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray html = saved.readAll();
        // The references are relative, so the saved page and its folder can be moved together.
        QVERIFY(html.contains("./intro_images/one.png"));
        QVERIFY(html.contains("./intro_images/two.png"));
        // The page on screen keeps its own references.
        QVERIFY(tabs()->currentBrowser()->toHtml().contains(QLatin1String("one.png")));
        // The new references go into the saved copy. Were they put into the document itself, the
        // page on screen would point to images beside a file it was not loaded from.
        QVERIFY(!tabs()->currentBrowser()->toHtml().contains(QLatin1String("intro_images")));

        // A cancelled dialog writes nothing; a print dialog that is accepted
        // prints the page.
        FileDialogSeam::setNextAnswer(QStringList());
        QMetaObject::invokeMethod(window(), "on_actionSaveAs_triggered");
        const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
        // An accepted print dialog that prints to this file, so the output can be checked by its
        // size.
        PrintDialogSeam::setNextAnswer(true, pdf);
        QMetaObject::invokeMethod(window(), "on_actionFilePrint_triggered");
        QVERIFY(QFileInfo(pdf).size() > 0);
        // The dialog is declined this time, and the call must simply return.
        PrintDialogSeam::setNextAnswer(false);
        QMetaObject::invokeMethod(window(), "on_actionFilePrint_triggered");
    }

    // The page and its images folder are one save. On a disk that fills at
    // the save's first write, its second, and so on, each says the disk's
    // cause and leaves the old page byte for byte, with no folder or file
    // beside it; with room the page and both images are written. Saved
    // again, the page refers to the images the folder already holds. A
    // folder that was there already holding another file under an image's
    // name keeps it byte for byte through every save: that image keeps its
    // old reference, without a message, and the other is copied.
    void aSavedPageAndItsImagesAreOneSave_data()
    {
        QTest::addColumn<bool>("occupied");
        QTest::newRow("a new images folder") << false;
        QTest::newRow("a folder with another file under an image's name") << true;
    }

    void aSavedPageAndItsImagesAreOneSave()
    {
        QFETCH(bool, occupied);
        // The page keeps its own name as the target, so the images folder is "shown_images". The
        // larger squares give image files with more to write.
        showImagesPage("shown.html", "three.png", "four.png", 64);
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("shown.html"));
        // A file that cannot be read gives a text that no expected value equals, so it is not
        // mistaken for an empty file.
        const auto bytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        };
        // Clears the seam first, so lastDialog() and lastText() speak of this save and not of one
        // before it. The box is answered in advance in case the save fails.
        const auto save = [&] {
            ModalSeam::clear();
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            FileDialogSeam::setNextAnswer(QStringList() << target);
            QMetaObject::invokeMethod(window(), "on_actionSaveAs_triggered");
        };
        // Hidden entries are listed too, so a temporary file or folder left behind would show up.
        const auto entries
            = [&out] { return QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        const QDir folder(out.filePath(QStringLiteral("shown_images")));
        const QByteArray someones("someone's own three.png");
        if (occupied) {
            QVERIFY(QDir().mkdir(folder.path()));
            // A file of another origin under an image's name. The save must neither replace it nor
            // remove it when cleaning up after a failure.
            writeFile(folder.filePath(QStringLiteral("three.png")), someones);
        }
        // In name order, as entryList() gives them.
        const QStringList images { QStringLiteral("four.png"), QStringLiteral("three.png") };
        const QStringList before = occupied
            ? QStringList { QStringLiteral("shown.html"), QStringLiteral("shown_images") }
            : QStringList { QStringLiteral("shown.html") };
        // Fails the save's first write, then its second, and so on. If a save took five writes,
        // rounds 1 to 5 would fail and round 6 would meet no failure, which ends the loop.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "the save never ended");
            // Written anew each round, so the comparison after a failure has known bytes to look
            // for.
            writeFile(target, "the old page");
            OutputFile::failWriteForTests(n);
            save();
            // Read before the failure is switched off, as it tells whether this save got as far as
            // write n.
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            if (!reached) {
                QCOMPARE(ModalSeam::lastDialog(), QString());
                QCOMPARE(entries(), (QStringList { QStringLiteral("shown.html"), QStringLiteral("shown_images") }));
                break;
            }
            QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("No space left on device")),
                qPrintable(QStringLiteral("write %1 failing: ").arg(n) + ModalSeam::lastText()));
            // Back to what was there before the save: without the occupied folder, shown_images
            // must be gone again, along with anything already copied into it.
            QCOMPARE(entries(), before);
            QCOMPARE(bytes(target), QByteArray("the old page"));
            if (occupied) {
                QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("three.png") });
                QCOMPARE(bytes(folder.filePath(QStringLiteral("three.png"))), someones);
            }
        }
        // Called after the first complete save and again after a second over it, as both must give
        // the same files and references.
        const auto check = [&] {
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), images);
            for (const QString &image : images)
                QCOMPARE(bytes(folder.filePath(image)),
                    occupied && image == QLatin1String("three.png") ? someones : bytes(set.filePath(image)));
            const QByteArray html = bytes(target);
            QVERIFY2(html.contains("./shown_images/four.png"), html);
            // In an occupied folder three.png is not ours to refer to, so that image keeps
            // src="three.png" while four.png gets the folder's path. In a new folder both get it.
            QVERIFY2(html.contains("./shown_images/three.png") != occupied, html);
            QVERIFY2(html.contains("src=\"three.png\"") == occupied, html);
        };
        check();
        // Now the folder holds the images from the save before. They are reused without a message.
        save();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        check();
        ModalSeam::clear();
    }

    // A page saved over an old file on a disk that fills at the save's
    // first write, its second, and so on until the page is written: each
    // says the disk's cause and leaves the old file byte for byte, with no
    // other file beside it.
    void aSavedPageTheDiskCannotHoldLeavesTheOldFile()
    {
        // 3000 paragraphs come to about 167,000 bytes, so the page cannot reach the disk in one
        // small write.
        QByteArray body;
        for (int i = 0; i < 3000; ++i)
            body += "<p>Paragraph " + QByteArray::number(i) + " of a page longer than any buffer.</p>\n";
        writeFile(set.filePath(QStringLiteral("long.html")),
            "<html><head><title>Long</title></head><body>" + body + "</body></html>");
        tabs()->currentBrowser()->setSource(QUrl(page("long.html")));
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("saved.html"));
        const auto read = [&target] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        };
        // Each round puts the old page back and lets write n fail. The bound of 50 keeps a save
        // that never gets through from looping without end.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "the save never ended");
            writeFile(target, "the old page");
            ModalSeam::clear();
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            FileDialogSeam::setNextAnswer(QStringList() << target);
            OutputFile::failWriteForTests(n);
            QMetaObject::invokeMethod(window(), "on_actionSaveAs_triggered");
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            // Checked before the outcome is looked at, since a failed and a finished save must
            // both leave just this one file.
            QCOMPARE(
                QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("saved.html") });
            if (!reached) {
                // Ending in the first round would mean that no write was counted, and so that no
                // failure was tried.
                QVERIFY(n > 1);
                // The last paragraph in the file shows that the page was written to its end.
                QVERIFY(read().contains("Paragraph 2999 of a page"));
                QCOMPARE(ModalSeam::lastDialog(), QString());
                break;
            }
            QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("No space left on device")),
                qPrintable(ModalSeam::lastText()));
            QCOMPARE(read(), QByteArray("the old page"));
        }
        ModalSeam::clear();
    }

    void linksInNewTabsAndWindows()
    {
        TabbedBrowser *t = tabs();
        HelpWindow *view = t->currentBrowser();
        view->setSource(QUrl(page("index.html")));
        const int before = int(t->browsers().size());
        // The new tab becomes the current one and has its page at once, while `view` stays with
        // its own.
        view->openLinkInNewPage(page("router.chapter.html"));
        QCOMPARE(t->browsers().size(), before + 1);
        QCOMPARE(t->currentBrowser()->source(), QUrl(page("router.chapter.html")));
        // The anchor remembered for the link must be cleared, or it would carry over to a later
        // one.
        QVERIFY(view->anchor().isEmpty());
        // Takes the new tab away, so the current tab is that of `view` again.
        t->closeTab();

        const int windowsBefore = int(MainWindow::windowList().size());
        view->openLinkInNewWindow(page("router.chapter.html"));
        QCOMPARE(MainWindow::windowList().size(), windowsBefore + 1);
        // The newest window stands last in the list, and its page is loaded when the call returns.
        MainWindow *other = MainWindow::windowList().last();
        QCOMPARE(other->browsers()->currentBrowser()->source(), QUrl(page("router.chapter.html")));
        QCOMPARE(view->source(), QUrl(page("index.html")));
        // Deleted and not closed, since a closed window is merely hidden and would stay in the
        // list.
        delete other;

        // A missing page opened in a new window shows the not-found page here.
        view->openLinkInNewWindow(page("gone.html"));
        // No window is made for a page that does not exist; the message appears in the tab the
        // link came from.
        QCOMPARE(MainWindow::windowList().size(), windowsBefore);
        QCOMPARE(t->tabWidget()->tabText(t->tabWidget()->currentIndex()), QStringLiteral("Error..."));
        view->setSource(QUrl(page("index.html")));
    }

    void zoomCarriesToNewTabs()
    {
        TabbedBrowser *t = tabs();
        HelpWindow *first = t->currentBrowser();
        const qreal before = first->font().pointSizeF();
        t->zoomIn();
        const qreal larger = first->font().pointSizeF();
        QVERIFY(larger > before);
        // The size is kept in the configuration, which is where a new tab gets it from. Zooming
        // also turns useBrowserFont on, so that the stored font is the one used.
        QCOMPARE(Config::configuration()->fontPointSize(), larger);
        QVERIFY(Config::configuration()->fontSettings().useBrowserFont);
        t->newTab();
        QCOMPARE(t->currentBrowser()->font().pointSizeF(), larger);
        // The new tab is the current one, so it alone gets smaller; the first keeps the larger
        // size.
        t->zoomOut();
        QCOMPARE(first->font().pointSizeF(), larger);
        t->closeTab();
    }

    void searchHitsAreMarked()
    {
        // The slot is called by name with a link and the words to mark, which is what opening a
        // search hit amounts to.
        window()->metaObject()->invokeMethod(window(), "showSearchLink", Q_ARG(QString, page("index.html")),
            Q_ARG(QStringList, QStringList() << QStringLiteral("gamma") << QStringLiteral("beta")));
        HelpWindow *view = tabs()->currentBrowser();
        QCOMPARE(view->source(), QUrl(page("index.html")));
        const int beta = view->toPlainText().indexOf(QStringLiteral("beta"));
        // "beta" starts at 6, so the cursor stands at 10, right after its first occurrence,
        // although "gamma" comes first in the list of terms.
        QCOMPARE(view->textCursor().position(), beta + 4);
        QTextCursor c(view->document());
        // The format asked for is that of the character before the cursor, here the "b".
        c.setPosition(beta + 1);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
    }

    // Shown again from a place whose bottom lies below the screen (as at
    // 651,345 with 949 x 670 on 1600 x 1000), the help window comes up
    // wholly on the screen, as the dialogs do under the main window.
    void comesUpWhollyOnTheScreen()
    {
        // Puts the placement at work before the window is shown again; the slot tests that and not
        // the window's own code.
        ScreenFit::install();
        const QRect area = window()->screen()->availableGeometry();
        window()->hide();
        // The place is scaled to the screen at hand. On 1600 x 1000 the right edge comes to 651 +
        // 949 = 1600 and the bottom to 345 + 670 = 1015, which is 15 pixels too low.
        window()->setGeometry(area.x() + area.width() * 651 / 1600, area.y() + area.height() * 345 / 1000,
            area.width() * 949 / 1600, area.height() * 670 / 1000);
        // Makes sure that the window really starts out off the screen; otherwise the check at the
        // end would prove nothing.
        QVERIFY(!area.contains(window()->frameGeometry()));
        bridge->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // The window system moves the window in its own time, so the frame is looked at for up to
        // two seconds.
        const bool fitted = QTest::qWaitFor([&] { return area.contains(window()->frameGeometry()); }, 2000);
        const QRect frame = window()->frameGeometry();
        QVERIFY2(fitted && area.contains(frame), qPrintable(rectText(frame)));
    }

    // Moved by the window system (the user drags it), closed, which only
    // hides it, and asked for again within the session, the help window
    // comes back where it was: it asks for its place, where the window
    // system would place a window only it had moved as it likes (at 1,20).
    void comesBackWhereItWasClosed()
    {
        ScreenFit::install();
        // The bridge the program holds: it opens its profile once a session.
        bridge->show();
        MainWindow *w = window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect area = w->screen()->availableGeometry();
        // At most half the screen each way, so that from a quarter of the way in it ends by three
        // quarters and the placement has no cause to move it.
        w->resize(qMin(600, area.width() / 2), qMin(400, area.height() / 2));
        const QPoint to = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
        // Moves the native window and not the widget, as a drag by the user would.
        w->windowHandle()->setFramePosition(to);
        // The widget learns of the move by an event, so pos() has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(w->pos(), to, 5000);
        // A place the program never asked for.
        w->setAttribute(Qt::WA_Moved, false);
        // With WA_Moved cleared, Qt would leave the place to the window system at the next show.
        // Closing and showing through the bridge must ask for the old place in spite of that.
        bridge->close();
        QVERIFY(!bridge->isVisible());
        bridge->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Qt sets this attribute when a position is asked for explicitly, so it tells a place that
        // was requested from one the window system happened to choose.
        QVERIFY2(w->testAttribute(Qt::WA_Moved), "shown again, the window left its place to the window system");
        QCOMPARE(w->pos(), to);
        // Past the placement's second look, wholly on the screen still.
        QTest::qWait(50);
        // Compared again after the wait, since a correction that comes late could still move the
        // window.
        QCOMPARE(w->pos(), to);
        QVERIFY(area.contains(w->frameGeometry()));
    }
};

// The two classes with Q_OBJECT are defined in this source file, so the moc output is included
// here as well.
OST_TEST(HelpWindowTest)
#include "tst_helpwindow.moc"
