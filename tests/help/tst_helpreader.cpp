// The help profile and contents file readers, and the profile they fill.

#include "HelpFixture.h"
#include "OstTest.h"

#include "help/DocuParser.h"
#include "help/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace helpfixture;

namespace {

// The outcome of reading one file. The parser is kept with the flag because tests also look at the
// entries and the error protocol after a failed reading; it is null when createParser() gave none,
// and ok is then false.
struct Read
{
    std::unique_ptr<DocuParser> parser;
    bool ok = false;
};

// Lets createParser() choose the reader by the file's content and then parses the whole file with
// it. The QFile is handed over unopened, so opening it is left to parse().
Read readFile(const QString &path)
{
    Read r;
    r.parser.reset(DocuParser::createParser(path));
    if (r.parser) {
        QFile f(path);
        r.ok = r.parser->parse(&f);
    }
    return r;
}

} // namespace

// Checks the path from a help file to the data drawn from it. createParser() looks at the declared
// version and returns the 3.1 or the 3.2 reader, parse() collects contents entries and keywords,
// and addTo() passes what was read on to a Profile. The 3.2 reader also holds a profile of its
// own, filled from the file's properties. The last tests use Profile without a reader, for its
// lists and for the form its paths take in the settings.
class HelpReaderTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString file(const QString &name, const QByteArray &bytes) { return write(dir.filePath(name), bytes); }

private slots:
    void createParserTellsTheVersion_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("version");
        // The expected number is parserVersion(): 0 for the 3.1 reader, 1 for the 3.2 one.
        QTest::newRow("3.1.9") << QByteArray("<vivudovozconfig version=\"3.1.9\">") << 0;
        QTest::newRow("3.2.0") << QByteArray("<vivudovozconfig version=\"3.2.0\">") << 1;
        QTest::newRow("4.0.0") << QByteArray("<vivudovozconfig version=\"4.0.0\">") << 1;
        QTest::newRow("2.9.0") << QByteArray("<vivudovozconfig version=\"2.9.0\">") << 0;
        QTest::newRow("3.10.0") << QByteArray("<vivudovozconfig version=\"3.10.0\">") << 0;
        QTest::newRow("single quotes") << QByteArray("<vivudovozconfig version='3.2.0'>") << 0;
        // The declaration is matched in any case and with several spaces before the attribute.
        QTest::newRow("capitals") << QByteArray("<VIVUDOVOZCONFIG   VERSION=\"3.2.0\">") << 1;
        // A file without a declaration is not refused here but gets the 3.1 reader, which reads
        // plain contents files.
        QTest::newRow("no declaration") << QByteArray("<DCF ref=\"a.html\">") << 0;
        // The search does not stop at the first line, so an XML header and blank lines may come
        // before the declaration.
        QTest::newRow("on a later line") << QByteArray("<?xml version=\"1.0\"?>\n\n<vivudovozconfig version=\"3.3.1\">")
                                         << 1;
    }
    void createParserTellsTheVersion()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, version);
        // The added closing tag matches nothing, which does no harm as the document is never
        // parsed here: the head alone decides.
        const std::unique_ptr<DocuParser> p(DocuParser::createParser(file(QStringLiteral("v.adp"), head + "\n</x>\n")));
        QVERIFY(p);
        QCOMPARE(p->parserVersion(), version);
        // A missing file gives a null pointer, so callers have to test the result before using it.
        QVERIFY(!DocuParser::createParser(dir.filePath(QStringLiteral("missing.adp"))));
    }

    void profileFileGivesEntriesKeywordsAndProfile()
    {
        const QString path = file(QStringLiteral("set/ostrella.adp"), profile());
        const Read r = readFile(path);
        QVERIFY(r.ok);
        QVERIFY(r.parser->errorProtocol().isEmpty());
        const QString base = QLatin1String("file:") + QFileInfo(path).absolutePath() + QLatin1Char('/');

        const QList<ContentItem> items = r.parser->getContentItems();
        QCOMPARE(items.size(), 4);
        // Entries come in document order, with the depth counting the sections around them: the
        // dcf itself is 0, its sections 1, and a section within a section 2.
        const QList<QPair<QString, int>> expected
            = { { QStringLiteral("index.html"), 0 }, { QStringLiteral("login.html"), 1 },
                  { QStringLiteral("login.html#server"), 2 }, { QStringLiteral("router.chapter.html"), 1 } };
        // The size was compared with 4 above, which keeps at(i) within the expected list.
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i).link, base + expected.at(i).first);
            QCOMPARE(items.at(i).depth, expected.at(i).second);
        }
        QCOMPARE(items.at(0).title, QStringLiteral("Ostrella"));
        QCOMPARE(items.at(3).title, QStringLiteral("Fax router"));

        const QList<IndexItem *> keys = r.parser->getIndexItems();
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.at(0)->keyword, QStringLiteral("password"));
        QCOMPARE(keys.at(0)->link, base + QLatin1String("login.html#pw"));

        // The cast is unchecked, so it may only be used on a file for which createParser() returns
        // the 3.2 reader. The pointer is borrowed from r and ends with it.
        auto *p320 = static_cast<DocuParser320 *>(r.parser.get());
        const Profile *prof = p320->profile();
        QCOMPARE(prof->props.value(QStringLiteral("name")), QStringLiteral("ostrella"));
        // The start page and the about page are turned into links, while the name and the menu
        // text stay plain text.
        QCOMPARE(prof->props.value(QStringLiteral("startpage")), base + QLatin1String("index.html"));
        QCOMPARE(prof->props.value(QStringLiteral("abouturl")), base + QLatin1String("about.html"));
        QCOMPARE(prof->props.value(QStringLiteral("aboutmenutext")), QStringLiteral("About Ostrella Client"));
        // The title leads to the profile file, because the contents section stands in that same
        // file.
        QCOMPARE(prof->dcfTitles.value(QStringLiteral("Ostrella")), QFileInfo(path).absoluteFilePath());
        // The index page is the last reference read in the dcf: its own.
        QCOMPARE(prof->indexPages.value(QStringLiteral("Ostrella")), base + QLatin1String("index.html"));
        QCOMPARE(prof->icons.value(QStringLiteral("Ostrella")), base + QLatin1String("logo.png"));
        QCOMPARE(prof->docs, QStringList() << QFileInfo(path).absoluteFilePath());
    }

    void contentsFileGivesEntriesAndKeywords()
    {
        const QString path = file(QStringLiteral("docs/manual.dcf"),
            "<!DOCTYPE DCF>\n"
            "<DCF ref=\"manual.html\" title=\"Manual\" icon=\"m.png\">\n"
            " <section ref=\"a.html\" title=\"A\">\n"
            "  <keyword ref=\"a.html#k\">  two\n words </keyword>\n"
            "  <section ref=\"/abs/b.html\" title=\"B\"/>\n"
            " </section>\n"
            " <section ref=\"sub\\c.html\" title=\"C\"/>\n"
            "</DCF>\n");
        const Read r = readFile(path);
        QCOMPARE(r.parser->parserVersion(), 0);
        QVERIFY2(r.ok, qPrintable(r.parser->errorProtocol()));
        const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        const QList<ContentItem> items = r.parser->getContentItems();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(0).link, QLatin1String("file:") + folder + QLatin1String("manual.html"));
        QCOMPARE(items.at(1).depth, 1);
        // A reference with a leading slash is absolute and gets only the "file:" prefix, without
        // the folder.
        QCOMPARE(items.at(2).link, QStringLiteral("file:/abs/b.html"));
        QCOMPARE(items.at(2).depth, 2);
        // The backslash of the reference has become a slash.
        QCOMPARE(items.at(3).link, QLatin1String("file:") + folder + QLatin1String("sub/c.html"));
        // Back at depth 1, as the section A that enclosed the previous entry is closed.
        QCOMPARE(items.at(3).depth, 1);
        QCOMPARE(r.parser->getIndexItems().size(), 1);
        QCOMPARE(r.parser->getIndexItems().at(0)->keyword, QStringLiteral("two words"));

        // A 3.1 reader's icon and index page are plain paths.
        Profile p;
        // Reading a contents file fills no profile by itself; this call hands the title, icon and
        // index page over.
        r.parser->addTo(&p);
        QCOMPARE(p.indexPages.value(QStringLiteral("Manual")), folder + QLatin1String("manual.html"));
        QCOMPARE(p.icons.value(QStringLiteral("Manual")), folder + QLatin1String("m.png"));
        QCOMPARE(p.dcfTitles.value(QStringLiteral("Manual")), QFileInfo(path).absoluteFilePath());
    }

    // Documents that stop part-way: the reading answers false, the protocol
    // has its line and the entries read before the failure stay.
    void failingDocumentsKeepWhatWasRead_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("line");

        QTest::newRow("3.1 unknown element") << QByteArray("<DCF ref=\"i.html\" title=\"T\">\n"
                                                           "<section ref=\"a.html\" title=\"A\"/>\n"
                                                           "<chapter/>\n</DCF>\n")
                                             << false << 2 << 3;
        QTest::newRow("3.1 text outside a keyword")
            << QByteArray("<DCF ref=\"i.html\" title=\"T\">\nstray\n</DCF>") << false << 1 << 3;
        // Version 3.1.0 leads to the 3.1 reader, which does not accept this root element and stops
        // before any entry.
        QTest::newRow("3.1 profile root") << QByteArray("<vivudovozconfig version=\"3.1.0\"/>") << false << 0 << 1;
        // A keyword needs a section around it; directly below the DCF it is refused, and only the
        // DCF's own entry remains.
        QTest::newRow("3.1 keyword directly in the DCF")
            << QByteArray("<DCF ref=\"i.html\" title=\"T\">\n<keyword ref=\"k.html\">k</keyword>\n</DCF>") << false << 1
            << 2;
        // Not a failure: the reading answers true with an empty protocol, but the dcf after the
        // unknown element is passed over, hence no entries.
        QTest::newRow("3.2 unknown element in the root ends the root") << QByteArray(
            "<vivudovozconfig version=\"3.2.0\">\n<extra/>\n"
            "<dcf ref=\"i.html\" title=\"T\"><section ref=\"a.html\" title=\"A\"/></dcf>\n"
            "</vivudovozconfig>\n") << true << 0 << 0;
        QTest::newRow("3.2 keyword directly in a dcf")
            << QByteArray("<vivudovozconfig version=\"3.2.0\">\n<dcf ref=\"i.html\" title=\"T\">\n"
                          "<keyword ref=\"k.html\">word</keyword>\n</dcf>\n</vivudovozconfig>\n")
            << false << 1 << 3;
        // A value of spaces alone counts as missing, though spaces around other text are kept.
        QTest::newRow("3.2 blank property")
            << QByteArray("<vivudovozconfig version=\"3.2.0\">\n<profile>\n"
                          "<property name=\"title\">   </property>\n</profile>\n</vivudovozconfig>\n")
            << false << 0 << 3;
        QTest::newRow("3.2 property without a name")
            << QByteArray("<vivudovozconfig version=\"3.2.0\"><profile>\n<property>x</property>\n"
                          "</profile></vivudovozconfig>")
            << false << 0 << 2;
        QTest::newRow("3.2 last section without ref") << QByteArray(
            "<vivudovozconfig version=\"3.2.0\">\n<dcf ref=\"i.html\" title=\"T\">\n"
            "<section ref=\"a.html\" title=\"A\"/>\n<section title=\"B\"/>\n</dcf>\n"
            "</vivudovozconfig>\n") << false << 3 << 5;
        QTest::newRow("3.2 broken markup")
            << QByteArray("<vivudovozconfig version=\"3.2.0\">\n<dcf ref=\"i.html\" title=\"T\">\n"
                          "<section ref=\"a.html\" title=\"A\">\n</dcf>\n")
            << false << 2 << 4;
    }
    void failingDocumentsKeepWhatWasRead()
    {
        QFETCH(QByteArray, doc);
        QFETCH(bool, ok);
        QFETCH(int, entries);
        QFETCH(int, line);
        // Every row overwrites the same file. The reader goes by the content, so the .xml ending
        // has no effect.
        const Read r = readFile(file(QStringLiteral("bad.xml"), doc));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.parser->getContentItems().size(), entries);
        const QString protocol = r.parser->errorProtocol();
        // Rows that succeed have no line to compare; their expected line of 0 is a filler.
        if (ok) {
            QVERIFY(protocol.isEmpty());
            return;
        }
        // The dot does not match a line break, so a protocol with a second message fails. The
        // column has to be a number but its value is not compared.
        static const QRegularExpression lineForm(
            QStringLiteral("^fatal parsing error: .+ in line (\\d+), column (\\d+)\n$"));
        const QRegularExpressionMatch m = lineForm.match(protocol);
        QVERIFY2(m.hasMatch(), qPrintable(protocol));
        QCOMPARE(m.captured(1).toInt(), line);
    }

    void propertiesKeepTheirSpacesAndPathsBecomeLinks()
    {
        const QString path = file(QStringLiteral("p/props.adp"),
            "<vivudovozconfig version=\"3.2.0\"><profile>"
            "<property name=\"title\">  Spaced Title </property>"
            "<property name=\"applicationicon\">C:\\icons\\app.png</property>"
            "<property name=\"vivudovozdocs\">/opt/manual</property>"
            "<property name=\"startpage\">http://example.org/x.html</property>"
            "</profile></vivudovozconfig>");
        const Read r = readFile(path);
        QVERIFY(r.ok);
        const Profile *prof = static_cast<DocuParser320 *>(r.parser.get())->profile();
        const QString folder = QFileInfo(path).absolutePath();
        // Unlike a keyword, a property value keeps its outer spaces.
        QCOMPARE(prof->props.value(QStringLiteral("title")), QStringLiteral("  Spaced Title "));
        // Without a leading slash the path counts as relative: it is placed after the profile's
        // folder, and its backslashes become slashes.
        QCOMPARE(prof->props.value(QStringLiteral("applicationicon")),
            QLatin1String("file:") + folder + QLatin1String("/C:/icons/app.png"));
        // The leading slash marks this path as absolute, so the folder is not put before it.
        QCOMPARE(prof->props.value(QStringLiteral("vivudovozdocs")), QStringLiteral("file:/opt/manual"));
        // A web link is taken for a relative path.
        QCOMPARE(prof->props.value(QStringLiteral("startpage")),
            QLatin1String("file:") + folder + QLatin1String("/http://example.org/x.html"));
    }

    void readingAgainStartsAfresh()
    {
        const QString path = file(QStringLiteral("again/a.adp"), profile());
        const std::unique_ptr<DocuParser> p(DocuParser::createParser(path));
        QFile f1(path);
        QVERIFY(p->parse(&f1));
        // A new file object, so that the second reading does not depend on the state in which the
        // first left f1.
        QFile f2(path);
        QVERIFY(p->parse(&f2));
        // Entries that were added to those of the first reading would give 8 here, and 2 keywords
        // below.
        QCOMPARE(p->getContentItems().size(), 4);
        QCOMPARE(p->getIndexItems().size(), 1);
    }

    void profileListsAndRemovals()
    {
        Profile p;
        QVERIFY(p.isValid());
        QCOMPARE(p.profileType(), Profile::DefaultProfile);
        p.addDCF(QStringLiteral("/a/one.dcf"));
        // Adding the same file twice leaves one entry.
        p.addDCF(QStringLiteral("/a/one.dcf"));
        QCOMPARE(p.docs.size(), 1);

        const QString cwd = QDir::currentPath();
        p.addDCFTitle(QStringLiteral("rel.dcf"), QStringLiteral("Rel"));
        // A relative file name is completed with the current folder before it is stored, and the
        // file joins the document list as well.
        QCOMPARE(p.dcfTitles.value(QStringLiteral("Rel")), cwd + QLatin1String("/rel.dcf"));
        QVERIFY(p.hasDocFile(cwd + QLatin1String("/rel.dcf")));
        // hasDocFile() compares the name as given, so a caller has to pass the absolute path.
        QVERIFY(!p.hasDocFile(QStringLiteral("rel.dcf")));

        // Two titles for one file, each with an icon, an index page and an image folder, so that
        // the removal has to clear more than the first match.
        for (const QString &t : { QStringLiteral("T1"), QStringLiteral("T2") }) {
            p.addDCFTitle(QStringLiteral("/a/two.dcf"), t);
            p.addDCFIcon(t, QStringLiteral("i.png"));
            p.addDCFIndexPage(t, QStringLiteral("i.html"));
            p.addDCFImageDir(t, QStringLiteral("img"));
        }
        // An icon for a title of another file, which has to survive the removal.
        p.addDCFIcon(QStringLiteral("Rel"), QStringLiteral("r.png"));
        p.removeDocFileEntry(QStringLiteral("/a/two.dcf"));
        QVERIFY(!p.hasDocFile(QStringLiteral("/a/two.dcf")));
        QCOMPARE(p.dcfTitles.keys(), QStringList() << QStringLiteral("Rel"));
        // "Rel" was given neither an index page nor an image folder, so both maps have to be empty
        // once T1 and T2 are gone.
        QVERIFY(p.indexPages.isEmpty() && p.imageDirs.isEmpty());
        QCOMPARE(p.icons.keys(), QStringList() << QStringLiteral("Rel"));
    }

    void storedPathsRoundTrip()
    {
        const QString docPath = Profile::documentationPath();
        const QString inside = docPath + QLatin1String("/html/qt.dcf");
        const QString stored = Profile::storableFilePath(inside);
        // The documentation folder at the start of a path is replaced by the marker, and
        // loadableFilePath() puts the current folder back.
        QVERIFY(stored.startsWith(QLatin1String("$DOCPATH$")));
        QCOMPARE(Profile::loadableFilePath(stored), inside);
        // Paths outside the documentation folder pass through both ways unchanged.
        QCOMPARE(Profile::storableFilePath(QStringLiteral("/elsewhere/x.dcf")), QStringLiteral("/elsewhere/x.dcf"));
        QCOMPARE(Profile::loadableFilePath(QStringLiteral("/elsewhere/x.dcf")), QStringLiteral("/elsewhere/x.dcf"));
        // The marker is recognised in capitals only; any other spelling is an ordinary path.
        QCOMPARE(Profile::loadableFilePath(QStringLiteral("$docpath$/x")), QStringLiteral("$docpath$/x"));

        const std::unique_ptr<Profile> def(Profile::createDefaultProfile(QStringLiteral("/docs")));
        QCOMPARE(def->props.value(QStringLiteral("name")), QStringLiteral("default"));
        QCOMPARE(def->profileType(), Profile::DefaultProfile);
        QCOMPARE(def->docs.size(), 5);
        // The five files lie in the html folder below the path that was passed in, not below
        // documentationPath().
        for (const QString &f : def->docs)
            QVERIFY(f.startsWith(QLatin1String("/docs/html/")));
    }
};

OST_TEST(HelpReaderTest)
#include "tst_helpreader.moc"
