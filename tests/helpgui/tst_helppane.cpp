// The help window's side pane over a small help set: the contents tree and
// the page it follows, the bookmarks file and menus, the keyword list's
// filter and the full-text search with its marked hits.

#include "OstTest.h"

#include "help/Config.h"
#include "help/Profile.h"
#include "help/gui/HelpDialog.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/MainWindow.h"
#include "help/gui/TabbedBrowser.h"
#include "util/OutputFile.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

#include <memory>

namespace {

// QVERIFY returns from the function it stands in, so a file that cannot be opened marks the test
// as failed while the caller runs on. Truncate lets a second write replace the old bytes, and f
// closes as it goes out of scope, so the bytes are there to read once the helper returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Separators are left out, so the lists compared below hold the "&Add Bookmark" entry followed by
// the bookmark titles in menu order.
QStringList menuTexts(MainWindow *w)
{
    QStringList texts;
    for (const QAction *a : w->ui.bookmarkMenu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

} // namespace

// The slots share one window and one config and run in the order they are declared. Later ones
// build on what earlier ones leave: the bookmark slots start from the file initTestCase() writes
// and pass their own changes on.
class HelpPaneTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir set;
    // A raw pointer that cleanupTestCase() deletes, once the window that works with the
    // configuration is gone.
    Config *config = nullptr;
    std::unique_ptr<MainWindow> window;

    // Gives a link with one slash after the scheme, such as "file:/tmp/x/login.html". Comparisons
    // with a browser's source wrap it in QUrl, so that both sides are spelled alike.
    QString page(const char *name) const { return QLatin1String("file:") + set.filePath(QLatin1String(name)); }
    HelpDialog *pane() const { return window->helpDialog(); }

private slots:
    void initTestCase()
    {
        // Set before the config and the window exist, as the bookmarks and cache files checked
        // later lie in .vivudovoz under HOME.
        qputenv("HOME", home.path().toLocal8Bit());
        ModalSeam::clear();
        // The router's title has spaces around it to show where titles are trimmed, "Servers"
        // nests one level deeper and shares its page with "Signing in", and the profile's name
        // "panehelp" is the suffix of the files under .vivudovoz.
        writeFile(set.filePath(QStringLiteral("ostrella.adp")),
            "<vivudovozconfig version=\"3.2.0\"><profile>"
            "<property name=\"name\">panehelp</property>"
            "<property name=\"title\">Pane Help</property>"
            "<property name=\"startpage\">index.html</property>"
            "</profile>"
            "<dcf ref=\"index.html\" title=\"Pane\">"
            "<section ref=\"login.html\" title=\"Signing in\">"
            "<keyword ref=\"login.html#pw\">password</keyword>"
            "<keyword ref=\"login.html\">Set</keyword>"
            "<keyword ref=\"router.html\">Set</keyword>"
            "<section ref=\"login.html#server\" title=\"Servers\"/>"
            "</section>"
            "<section ref=\"router.html\" title=\"  The router  \">"
            "<keyword ref=\"router.html#id\">setAlignment</keyword>"
            "<keyword ref=\"router.html\">set</keyword>"
            "</section>"
            "</dcf></vivudovozconfig>");
        // The words matter to searchFindsListsAndMarks(): "Tool tips" stands as a phrase here and
        // in login.html, router.html has both words but apart, and of the three texts login.html's
        // alone holds "help".
        writeFile(set.filePath(QStringLiteral("index.html")),
            "<html><head><title>Welcome</title></head><body>Start here. Tool tips everywhere.</body></html>");
        writeFile(set.filePath(QStringLiteral("login.html")),
            "<html><head><title>Signing in</title></head><body>Type the password. Tool tips and colour "
            "help.</body></html>");
        writeFile(set.filePath(QStringLiteral("router.html")),
            "<html><head><title>Router</title></head><body>Fax pages: tips on each tool, and the "
            "password of the router.</body></html>");
        // The tags are balanced, so this is well-formed XML. The parse error expected for it comes
        // from which elements it holds, not from broken markup.
        writeFile(set.filePath(QStringLiteral("broken.dcf")), "<DCF ref=\"x.html\" title=\"Broken\"><oops/></DCF>");

        config = Config::loadConfig(set.filePath(QStringLiteral("ostrella.adp")));
        QVERIFY(config);
        // MainWindow is handed no config, so loading must also make this one the configuration
        // that configuration() returns.
        QCOMPARE(Config::configuration(), config);
        // A contents file that is gone and one that does not parse: each
        // its box, the file left out.
        config->profile()->addDCF(set.filePath(QStringLiteral("missing.dcf")));
        // Added after the missing file, so its box is the last to come up and lastTitle() and
        // lastText() below speak of the parse error.
        config->profile()->addDCF(set.filePath(QStringLiteral("broken.dcf")));

        // A bookmark of an earlier help window stays.
        QDir().mkpath(home.filePath(QStringLiteral(".vivudovoz")));
        // A bookmark takes two lines, its title and then its link. The file has to be there before
        // setup(), or the pane would start with an empty list.
        writeFile(home.filePath(QStringLiteral(".vivudovoz/bookmarks.panehelp")), "Kept\nfile:/kept.html\n");
        // Five bytes that are no usable cache; tabsAndContentsTree() checks that they were
        // replaced.
        writeFile(home.filePath(QStringLiteral(".vivudovoz/contentdb40.panehelp")), "stale");

        // One answer for each of the two bad contents files. With pending() at 0 after setup(),
        // both boxes must have come up.
        for (int i = 0; i < 2; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        window.reset(new MainWindow(false));
        window->show();
        // Called directly, so the boxes appear while their answers are waiting and the pane is
        // complete before the first test slot.
        window->setup();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Done"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Parse Error"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("fatal parsing error: ")));
        window->showLink(page("index.html"));
    }

    void cleanupTestCase()
    {
        // The window goes before the config it works with.
        window.reset();
        delete config;
        ModalSeam::clear();
    }

    void tabsAndContentsTree()
    {
        QTabWidget *tabs = pane()->tabWidget();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("contentPage"));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("bookmarkPage"));
        QCOMPARE(tabs->widget(2)->objectName(), QStringLiteral("searchPage"));

        pane()->insertContents();
        QTreeWidget *tree = pane()->form().listContents;
        // A single top-level item: neither the missing nor the broken contents file has left an
        // entry.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("Pane"));
        QCOMPARE(top->childCount(), 2);
        QCOMPARE(top->child(0)->child(0)->text(0), QStringLiteral("Servers"));

        // The cache was written afresh: the ages and the one file read.
        QFile cache(home.filePath(QStringLiteral(".vivudovoz/contentdb40.panehelp")));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        // The old content "stale" is 5 bytes long, so a size above 8 cannot be the file
        // initTestCase() wrote.
        QVERIFY(cache.size() > 8);

        // The section's title is "  The router  "; titleOfLink() gives it trimmed. A link without
        // an entry serves as its own title.
        QCOMPARE(pane()->titleOfLink(page("router.html")), QStringLiteral("The router"));
        QCOMPARE(pane()->titleOfLink(page("nowhere.html")), page("nowhere.html"));
    }

    void locateContents_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        // No entry carries the anchor "#x". The match falls back to the page's own entry and not
        // to "login.html#server", which shares the page.
        QTest::newRow("prefix with an anchor") << "login.html#x"
                                               << "Signing in";
        QTest::newRow("top-level prefix wins") << "index.html?q"
                                               << "Pane";
        // The tree item keeps the spaces of the section's title, unlike what titleOfLink()
        // returns.
        QTest::newRow("three slashes") << "///router.html"
                                       << "  The router  ";
        // Runs after a row that left the router's item current, so it passes only if
        // locateContents() clears the current item when nothing matches.
        QTest::newRow("no entry") << "/elsewhere.html"
                                  << "";
    }
    void locateContents()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QString full;
        if (link.startsWith(QLatin1String("///")))
            full = QLatin1String("file:///") + set.filePath(link.mid(3)).mid(1);
        else if (link.startsWith(QLatin1Char('/')))
            full = QLatin1String("file:") + link;
        else
            full = page(link.toLatin1().constData());
        pane()->locateContents(full);
        QTreeWidgetItem *current = pane()->form().listContents->currentItem();
        // With no current item the null QString() stands in, which compares equal to the empty
        // title of the "no entry" row.
        QCOMPARE(current ? current->text(0) : QString(), title);
    }

    void removeAnchorFromLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("page");
        // In "doc/a.html#x" the last slash is at 3 and the anchor at 10, so the first 10
        // characters stay. The two rows after it show that a "#" with no slash before it, or with
        // a slash after it, is left in place.
        QTest::newRow("anchor after the last slash") << "doc/a.html#x"
                                                     << "doc/a.html";
        QTest::newRow("no slash") << "a.html#x"
                                  << "a.html#x";
        QTest::newRow("anchor before the last slash") << "doc#x/a.html"
                                                      << "doc#x/a.html";
        QTest::newRow("no anchor") << "file:/doc/a.html"
                                   << "file:/doc/a.html";
    }
    void removeAnchorFromLink()
    {
        QFETCH(QString, link);
        // This local hides the method page() for the rest of the slot.
        QFETCH(QString, page);
        QCOMPARE(HelpDialog::removeAnchorFromLink(link), page);
    }

    void bookmarksAcrossTwoWindows()
    {
        const QString file = home.filePath(QStringLiteral(".vivudovoz/bookmarks.panehelp"));
        pane()->tabWidget()->setCurrentIndex(1);
        QTreeWidget *list = pane()->form().listBookmarks;
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(menuTexts(window.get()), QStringList() << QStringLiteral("&Add Bookmark") << QStringLiteral("Kept"));

        window->showLink(page("login.html"));
        // The bookmark takes its title and link from the page on show, and the file is rewritten
        // before the call returns, so it can be read at once.
        pane()->addBookmark();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // New bookmarks go to the end, after "Kept". The expected link passes through QUrl because
        // its text can differ from what page() builds.
        QCOMPARE(f.readAll(),
            QByteArray("Kept\nfile:/kept.html\nSigning in\n") + QUrl(page("login.html")).toString().toUtf8() + "\n");
        f.close();

        // A second window keeps the file and shows its bookmarks; a change
        // in either rebuilds both menus.
        MainWindow second(false);
        // The second window reads the same contents files, so the two boxes come up again.
        for (int i = 0; i < 2; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        second.setup();
        QVERIFY(QFile::exists(file));
        QCOMPARE(menuTexts(&second).size(), 3);
        list->setCurrentItem(list->topLevelItem(0));
        // The current item is "Kept", chosen on the line before. Going through the meta-object
        // reaches the slot by name, whatever its access.
        QMetaObject::invokeMethod(pane(), "on_buttonRemove_clicked");
        QCOMPARE(menuTexts(&second), QStringList() << QStringLiteral("&Add Bookmark") << QStringLiteral("Signing in"));
        QCOMPARE(menuTexts(window.get()), menuTexts(&second));
        // No item is chosen this time: the current one has moved on to "Signing in". Removing it
        // empties the list, which disables the button.
        QMetaObject::invokeMethod(pane(), "on_buttonRemove_clicked");
        QVERIFY(!pane()->form().buttonRemove->isEnabled());
        QCOMPARE(menuTexts(&second), QStringList() << QStringLiteral("&Add Bookmark"));

        // Emptied by hand to show that addBookmark() builds the menu anew. The new bookmark is its
        // last action.
        window->ui.bookmarkMenu->clear();
        pane()->addBookmark();
        const QList<QAction *> acts = window->ui.bookmarkMenu->actions();
        // A signal can be called like a function; this one stands for the user's choice in the
        // menu.
        window->ui.bookmarkMenu->triggered(acts.last());
        QCOMPARE(window->browsers()->currentBrowser()->source(), QUrl(page("login.html")));
    }

    // A bookmark added on a disk that takes nothing leaves the bookmarks
    // file as it was; the next one written with room holds both.
    void aBookmarkTheDiskCannotHoldKeepsTheList()
    {
        const QString file = home.filePath(QStringLiteral(".vivudovoz/bookmarks.panehelp"));
        // Reads the file afresh at each call, since the saves in between may have replaced it.
        const auto bytes = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        window->showLink(page("login.html"));
        pane()->addBookmark();
        const QByteArray before = bytes();
        QVERIFY(before.endsWith(QByteArray(QUrl(page("login.html")).toString().toUtf8() + "\n")));
        // Makes the next save's first write fail; 0 switches the failure off again. The count has
        // to be reset before the last addBookmark(), which must succeed.
        OutputFile::failWriteForTests(1);
        pane()->addBookmark();
        OutputFile::failWriteForTests(0);
        QCOMPARE(bytes(), before);
        // Hidden files are listed as well, so a partly written ".bookmarks" file left beside the
        // real one would show up.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList({ QStringLiteral(".bookmarks*") }, QDir::Files | QDir::Hidden),
            QStringList());
        pane()->addBookmark();
        // Equal bookmarks are not merged, and the one that failed to reach the disk stayed in the
        // list. The file held two of them at `before`; the last save writes that one and the
        // newest, making four.
        QCOMPARE(bytes().count("Signing in\n"), before.count("Signing in\n") + 2);
    }

    void keywordFilter_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("selected");
        const QStringList three { "Set", "set", "setAlignment" };
        // The row that equals the typed text is selected, though "Set" comes before it in the
        // list.
        QTest::newRow("set") << three << "set" << QStringList { "Set", "set", "setAlignment" } << "set";
        QTest::newRow("empty") << three << "" << QStringList { "Set", "set", "setAlignment" } << "Set";
        QTest::newRow("setText") << QStringList { "setText", "setTextFormat", "set", "setAlignment", "text" }
                                 << "setText" << QStringList { "setText", "setTextFormat" } << "setText";
        // The pattern is "set.*T" and case is ignored, so "settings" matches as well. The rows
        // come out sorted, and "setText", which begins with the typed text, is selected.
        QTest::newRow("setT") << QStringList { "settings", "setTextFormat", "setText" } << "setT"
                              << QStringList { "setText", "setTextFormat", "settings" } << "setText";
        // No keyword begins with "s.*Text" literally, so the first row shown is selected.
        QTest::newRow("typed wildcard") << QStringList { "setText", "sxText" } << "s.*Text"
                                        << QStringList { "setText", "sxText" } << "setText";
    }
    void keywordFilter()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, selected);
        IndexListModel model;
        for (const QString &k : keywords)
            model.addLink(k, QLatin1String("file:/") + k);
        // The pattern decides which keywords stay; the text as typed picks the row to select among
        // them.
        const QModelIndex best = model.filter(HelpDialog::keywordPattern(typed), typed);
        QCOMPARE(model.stringList(), shown);
        QCOMPARE(best.data().toString(), selected);
        // Items of a Qt string list model are editable by default, and a keyword must not be
        // changed in place.
        QVERIFY(!(model.flags(best) & Qt::ItemIsEditable));
    }

    void keywordPatterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("setText") << "setText"
                                 << "set.*Text";
        // A capital gets ".*" in front of it, except at the very start: the "Q" stays bare and the
        // "W" does not.
        QTest::newRow("QWidget") << "QWidget"
                                 << "Q.*Widget";
        QTest::newRow("two capitals") << "setTextFormat"
                                      << "set.*Text.*Format";
        // Text that already holds a wildcard is taken as it is; otherwise this would become
        // "s.*.*Text".
        QTest::newRow("typed wildcard") << "s.*Text"
                                        << "s.*Text";
        QTest::newRow("no capitals") << "set"
                                     << "set";
    }
    void keywordPatterns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QCOMPARE(HelpDialog::keywordPattern(typed), pattern);
    }

    void searchFindsListsAndMarks()
    {
        // The keyword build meets the same two contents files.
        for (int i = 0; i < 2; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        pane()->setupFullTextIndex();
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".vivudovoz/indexdb40.dict.panehelp"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".vivudovoz/indexdb40.panehelp"))));
        QLineEdit *field = pane()->form().termsEdit;
        QVERIFY(!pane()->form().searchButton->isEnabled());
        // Typed key by key, as a user would: the quotation marks and the space stay, while the
        // angle brackets are dropped from the field.
        QTest::keyClicks(field, QStringLiteral("\"Tool Tips\" <help>"));
        QCOMPARE(field->text(), QStringLiteral("\"Tool Tips\" help"));
        QVERIFY(pane()->form().searchButton->isEnabled());
        pane()->startSearch();
        QListWidget *results = pane()->form().resultBox;
        // The phrase is in index.html and login.html, but "help" narrows that to login.html. The
        // router page has "tips" and "tool" apart and does not match the phrase.
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QStringLiteral("Signing in"));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("1 documents found."));
        QCOMPARE(pane()->highlightTerms(), QStringList() << QStringLiteral("Tool Tips") << QStringLiteral("help"));

        // Stands for the user opening the hit, which shows the page and marks the search terms in
        // it.
        emit results->itemActivated(results->item(0));
        HelpWindow *view = window->browsers()->currentBrowser();
        QCOMPARE(view->source(), QUrl(page("login.html")));
        const int at = int(view->toPlainText().indexOf(QStringLiteral("tool tips"), 0, Qt::CaseInsensitive));
        QVERIFY(at > 0);
        QTextCursor c(view->document());
        // charFormat() describes the character before the cursor, so at + 1 asks about the first
        // letter of the hit.
        c.setPosition(at + 1);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));

        // Without quotation marks the words may stand apart, so router.html counts too and all
        // three pages are found.
        field->setText(QStringLiteral("tool tips"));
        pane()->startSearch();
        QCOMPARE(results->count(), 3);
        field->setText(QStringLiteral("nothing-here"));
        pane()->startSearch();
        QCOMPARE(results->count(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("0 documents found."));

        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        field->setText(QStringLiteral("\"tool"));
        pane()->startSearch();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("The closing quotation mark is missing."));
    }

    void unwritableCacheFolderGivesAnEmptySearch()
    {
        QTemporaryDir other;
        // A plain file sits where the folder should go, so nothing can be created beneath that
        // path, whatever rights the user running the test has.
        writeFile(other.filePath(QStringLiteral(".vivudovoz")), "a file");
        qputenv("HOME", other.path().toLocal8Bit());
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        // Has to be announced before the windows are set up. It also demands the warning: the test
        // fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exists but is not a directory")));
        MainWindow w(false);
        w.setup();
        w.helpDialog()->setupFullTextIndex();
        QCOMPARE(
            ModalSeam::lastText(), QStringLiteral("Failed to save fulltext search index\nVivudovoz will not work!"));
        // Without an index, a search must end with an empty result list.
        w.helpDialog()->form().termsEdit->setText(QStringLiteral("tool"));
        w.helpDialog()->startSearch();
        QCOMPARE(w.helpDialog()->form().resultBox->count(), 0);

        // The keyword cache cannot be written there: its warning, an empty
        // keyword list, and the help window stays.
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        w.helpDialog()->loadIndexFile();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Failed to load keyword index file\nVivudovoz will not work!"));
        QVERIFY(w.helpDialog()->form().listIndex->model()->rowCount() == 0);
        // Lets timers and queued events run first, so the opacity checked next is that of a window
        // left standing.
        QTest::qWait(200);
        QCOMPARE(w.windowOpacity(), 1.0);
        ModalSeam::clear();
        // The variable belongs to the whole process and must not go on naming `other`, which is
        // deleted when this slot ends.
        qputenv("HOME", home.path().toLocal8Bit());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well.
OST_TEST(HelpPaneTest)
#include "tst_helppane.moc"
