// The full-text index of the help pages: its word rules, character sets,
// queries, titles and cache files.

#include "HelpFixture.h"
#include "OstTest.h"

#include "help/Index.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace helpfixture;

// Builds indexes over small pages written to a temporary folder and checks them from the word
// splitter up to the cache files. page() writes the bytes and returns the "file:" link that Index
// takes. For queries the index has to be filled first, by makeIndex() from the pages or by
// readDict() from a dictionary and a document list written earlier. Word splitting, character set
// detection and titles need no filled index and are tested on their own.
class HelpIndexTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString page(const QString &name, const QByteArray &bytes)
    {
        // The prefix matters: page lists hold links, while the warnings about unreadable files
        // name the bare path.
        return QLatin1String("file:") + write(dir.filePath(name), bytes);
    }

    // Pages of the query tests: the words' counts set the ranking.
    QStringList queryPages()
    {
        // In the page bodies, "device" stands once in p0 and three times in p1. "tool tips" stands
        // once in p0 and twice in p3, whereas p2 has the two words in reverse order. Changing a
        // word here can change the expected order in queries_data().
        return { page(QStringLiteral("q/p0.html"),
                     "<html><title>Develop</title>develop develop device tool tips</html>"),
            page(QStringLiteral("q/p1.html"), "<title>Device <b>setup</b></title>device device device"),
            page(QStringLiteral("q/p2.html"), "<title>Agreement</title>agreement payment tips tool"),
            page(QStringLiteral("q/p3.html"), "no title here, tool tips and tool tips") };
    }

private slots:
    void wordRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // 63 letters is the longest word kept in one piece.
        const QString l63(63, QLatin1Char('a'));
        QTest::newRow("63 letters") << l63 << QStringList { l63 };
        // The pieces hold 63 + 63 + 2 = 128 of the 130 letters: the letter that follows a full
        // word ends it and is itself lost, so 64 + 64 letters are used up before "bb".
        QTest::newRow("130 letters") << QString(130, QLatin1Char('b'))
                                     << QStringList { QString(63, QLatin1Char('b')), QString(63, QLatin1Char('b')),
                                            QStringLiteral("bb") };
        // Words of one letter are left out, inside markup tags or not.
        QTest::newRow("one letter words") << QStringLiteral("a b c <i>d</i>") << QStringList();
        // A tag ends the word before it, so the text does not join up to "abcdef".
        QTest::newRow("tags") << QStringLiteral("ab<b>cd</b>ef") << QStringList { "ab", "cd", "ef" };
        // The entity is skipped as markup, and the T after it is dropped as a one-letter word.
        QTest::newRow("entity") << QStringLiteral("AT&amp;T") << QStringList { "at" };
        // Underscores and digits belong to words, and lower-casing reaches letters outside ASCII
        // too.
        QTest::newRow("case and digits") << QStringLiteral("Set_Value2 x9 ÄÖü")
                                         << QStringList { "set_value2", "x9", "äöü" };
        QTest::newRow("outside markup ; and > split")
            << QStringLiteral("one;two>three") << QStringList { "one", "two", "three" };
        // An ampersand opens markup just as < does, and the skipping runs on over the space until
        // the semicolon.
        QTest::newRow("markup to the first ; or >") << QStringLiteral("ab&x y;cd") << QStringList { "ab", "cd" };
        // The hyphen splits "e-mail", and its lone "e" is then too short to keep.
        QTest::newRow("punctuation") << QStringLiteral("e-mail, tool-tips.") << QStringList { "mail", "tool", "tips" };
    }
    void wordRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(Index::words(text), words);
    }

    void charsetOfTheFirstMetaOnly_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("charset");
        QTest::newRow("none") << QByteArray("<html><body>x</body></html>") << QStringLiteral("utf-8");
        // Tag and attribute are found in any case, and the name is returned in lower case.
        QTest::newRow("named") << QByteArray(
            "<html><META http-equiv=\"Content-Type\" content=\"text/html; CHARSET=ISO-8859-1\">")
                               << QStringLiteral("iso-8859-1");
        // The search ends with the first meta tag, so the koi8-r of the second is not seen and the
        // default applies.
        QTest::newRow("first meta has none")
            << QByteArray("<html><meta name=\"a\"><meta charset=\"koi8-r\">") << QStringLiteral("utf-8");
        QTest::newRow("meta at the very start") << QByteArray("<meta charset=koi8-r>") << QStringLiteral("utf-8");
        QTest::newRow("unquoted, ended by the >")
            << QByteArray("<html><meta charset=koi8-r>text") << QStringLiteral("koi8-r");
        QTest::newRow("quoted") << QByteArray("<html><meta charset=\"big5\">") << QStringLiteral("big5");
        // The first meta tag closes before the text "charset=big5", which is therefore page
        // content.
        QTest::newRow("past the meta tag") << QByteArray("<html><meta x>  charset=big5") << QStringLiteral("utf-8");
    }
    void charsetOfTheFirstMetaOnly()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, charset);
        QCOMPARE(Index::charsetOf(page), charset);
    }

    void pagesAreReadInTheirCharset()
    {
        // The same word in two encodings: é is the single byte e9 in ISO-8859-1 and the pair c3 a9
        // in UTF-8. The third page names a character set that does not exist and has to be read as
        // UTF-8.
        const QStringList pages = {
            page(QStringLiteral("cs/latin.html"),
                "<html><meta content=\"text/html; charset=iso-8859-1\"><p>caf\xe9 na\xefve</p>"),
            page(QStringLiteral("cs/utf8.html"), "<html><p>caf\xc3\xa9</p>"),
            page(QStringLiteral("cs/unknown.html"), "<html><meta charset=no-such-set>\n<p>caf\xc3\xa9</p>"),
        };
        Index index(pages, QString());
        QCOMPARE(index.makeIndex(), 0);
        const Index::Entry *e = index.entry(QStringLiteral("café"));
        QVERIFY(e);
        // One entry for all three pages shows that each was decoded to the same word.
        QCOMPARE(e->documents.size(), 3);
        QVERIFY(index.entry(QStringLiteral("naïve")));
    }

    void queries_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("one word, ranked") << QStringList { "device" } << QStringList() << QStringList { "p1", "p0" };
        // Every term has to be on the page: p1 lacks "develop", which leaves p0 alone.
        QTest::newRow("counts add up") << QStringList { "develop", "device" } << QStringList() << QStringList { "p0" };
        QTest::newRow("missing word") << QStringList { "tool", "nothere" } << QStringList() << QStringList();
        // The pattern covers "develop" and "device", three body words on p0 and three on p1, so
        // this row also fixes the order for equal sums.
        QTest::newRow("dev*") << QStringList { "dev*" } << QStringList() << QStringList { "p1", "p0" };
        QTest::newRow("*ment") << QStringList { "*ment" } << QStringList() << QStringList { "p2" };
        QTest::newRow("a*ment") << QStringList { "a*ment" } << QStringList() << QStringList { "p2" };
        // No word fits both ends: "develop" and "device" lack the ending, "agreement" and
        // "payment" the first letter.
        QTest::newRow("d*ment") << QStringList { "d*ment" } << QStringList() << QStringList();
        QTest::newRow("phrase") << QStringList { "tool", "tips" } << QStringList { "tool tips" }
                                << QStringList { "p3", "p0" };
        // Only p3 contains "and", directly before its second "tool".
        QTest::newRow("two phrases") << QStringList { "tool", "tips", "and" } << QStringList { "tool tips", "and tool" }
                                     << QStringList { "p3" };
        // p3 has "tips and tool", but the words of a phrase must be adjacent, so only p2 matches.
        QTest::newRow("reversed phrase") << QStringList { "tool", "tips" } << QStringList { "tips tool" }
                                         << QStringList { "p2" };
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
    }
    void queries()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, phrases);
        QFETCH(QStringList, pages);
        Index index(queryPages(), QString());
        QCOMPARE(index.makeIndex(), 0);
        // The third argument is the phrases cut into single words, repeats included: "tool tips"
        // and "and tool" give tool, tips, and, tool.
        QStringList words;
        for (const QString &p : phrases)
            words << p.split(QLatin1Char(' '));
        QStringList got;
        // Cuts the link down to the page's short name: "file:/tmp/x/q/p1.html" becomes "p1.html"
        // and then "p1".
        for (const QString &link : index.query(terms, phrases, words))
            got << link.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        QCOMPARE(got, pages);
    }

    void titles()
    {
        // makeIndex() is not called, since a title is read from the page itself.
        Index index(queryPages(), QString());
        const QStringList pages = queryPages();
        QCOMPARE(index.getDocumentTitle(pages.at(0)), QStringLiteral("Develop"));
        // Tags inside the title are removed and its text is kept.
        QCOMPARE(index.getDocumentTitle(pages.at(1)), QStringLiteral("Device setup"));
        QCOMPARE(index.getDocumentTitle(pages.at(3)), QStringLiteral("Untitled"));
        // A closing tag without an opening one counts as no title.
        const QString noOpen = page(QStringLiteral("t/close.html"), "text</title> only");
        QCOMPARE(index.getDocumentTitle(noOpen), QStringLiteral("Untitled"));
        const QString missing = dir.filePath(QStringLiteral("t/none.html"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QLatin1String("cannot open file ") + missing));
        // For a page that cannot be opened, the path without "file:" stands in for the title.
        QCOMPARE(index.getDocumentTitle(QLatin1String("file:") + missing), missing);
    }

    void unreadablePageIsPassedOver()
    {
        const QString missing = dir.filePath(QStringLiteral("gone.html"));
        // The missing page comes first, so the run has to go on after the failure to reach the
        // second.
        QStringList pages = { QLatin1String("file:") + missing, page(QStringLiteral("here.html"), "present words") };
        Index index(pages, QString());
        QSignalSpy progress(&index, &Index::indexingProgress);
        // The wording differs from the warning for titles ("can not" against "cannot"), and the
        // match is exact.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QLatin1String("can not open file ") + missing));
        QCOMPARE(index.makeIndex(), 0);
        // Progress is reported for the unreadable page too; the argument is a running count that
        // ends at 2.
        QCOMPARE(progress.size(), 2);
        QCOMPARE(progress.last().at(0).toInt(), 2);
        QCOMPARE(index.query({ "present" }, {}, {}).size(), 1);
        // An index with no pages at all answers 1, where a finished run answers 0.
        QCOMPARE(Index(QStringList(), QString()).makeIndex(), 1);
    }

    void folderIsListedWhenNoPagesAreGiven()
    {
        page(QStringLiteral("folder/b.html"), "beta");
        page(QStringLiteral("folder/A.html"), "alpha");
        page(QStringLiteral("folder/skip.txt"), "gamma");
        // A string as first argument names a folder to search, not a list of pages.
        Index index(dir.filePath(QStringLiteral("folder")), QString());
        QCOMPARE(index.makeIndex(), 0);
        QCOMPARE(index.documentList().size(), 2);
        // A.html is listed first although b.html was written before it.
        QVERIFY(index.documentList().at(0).endsWith(QLatin1String("/A.html")));
        QVERIFY(!index.entry(QStringLiteral("gamma")));
    }

    void dictionaryBytesOfOnePage()
    {
        const QString link = page(QStringLiteral("one/p.html"), "<p>Go go ok</p>");
        Index index(QStringList { link }, QString());
        QCOMPARE(index.makeIndex(), 0);
        const QString dictFile = dir.filePath(QStringLiteral("one/dict"));
        const QString docFile = dir.filePath(QStringLiteral("one/doc"));
        // Both file names have to be set before writeDict(), which writes the two files.
        index.setDictionaryFile(dictFile);
        index.setDocListFile(docFile);
        index.writeDict();

        // Each word takes 20 bytes here, big-endian: the string's length in bytes (4 for two
        // UTF-16 letters), its letters, the page count twice, then a 16-bit page number and a
        // 16-bit frequency.
        QFile d(dictFile);
        QVERIFY(d.open(QIODevice::ReadOnly));
        // "go": 2 pages fields of 1, page 0 twice; "ok": page 0 once.
        const QByteArray expected = QByteArray::fromHex("00000004"
                                                        "0067006f"
                                                        "00000001"
                                                        "00000001"
                                                        "0000"
                                                        "0002"
                                                        "00000004"
                                                        "006f006b"
                                                        "00000001"
                                                        "00000001"
                                                        "0000"
                                                        "0001");
        QCOMPARE(d.readAll().toHex(), expected.toHex());

        QFile l(docFile);
        QVERIFY(l.open(QIODevice::ReadOnly));
        QByteArray list;
        QDataStream s(&list, QIODevice::WriteOnly);
        // Pinned so that the expected bytes do not follow the Qt version the test is built with.
        s.setVersion(QDataStream::Qt_4_8);
        s << qint32(1) << link;
        QCOMPARE(l.readAll(), list);
    }

    void cacheFilesReadBackAndDamagedOnesAreRefused()
    {
        Index built(queryPages(), QString());
        QCOMPARE(built.makeIndex(), 0);
        const QString dictFile = dir.filePath(QStringLiteral("c/dict"));
        const QString docFile = dir.filePath(QStringLiteral("c/doc"));
        // No page is written into this folder, so it has to be made before the cache files can be.
        QDir().mkpath(dir.filePath(QStringLiteral("c")));
        built.setDictionaryFile(dictFile);
        built.setDocListFile(docFile);
        built.writeDict();

        // Braces, because round brackets would make this the declaration of a function.
        Index read { QStringList(), QString() };
        read.setDictionaryFile(dictFile);
        read.setDocListFile(docFile);
        QVERIFY(read.readDict());
        QCOMPARE(read.documentList(), built.documentList());
        QCOMPARE(read.query({ "dev*" }, {}, {}), built.query({ "dev*" }, {}, {}));
        QCOMPARE(read.query({ "tool" }, { "tool tips" }, { "tool", "tips" }).size(), 2);

        QFile df(dictFile);
        QVERIFY(df.open(QIODevice::ReadOnly));
        const QByteArray dictBytes = df.readAll();
        QFile lf(docFile);
        QVERIFY(lf.open(QIODevice::ReadOnly));
        const QByteArray docBytes = lf.readAll();

        struct Damage
        {
            const char *what;
            QByteArray dict;
            QByteArray docs;
        };
        QByteArray hugeCount = dictBytes;
        // Makes the first string's length at least 0x7f000000 bytes, far more than the file holds.
        hugeCount[0] = char(0x7f);
        QByteArray oddCount = dictBytes;
        // A UTF-16 string has an even number of bytes, so setting the lowest bit makes the length
        // impossible.
        oddCount[3] = char(oddCount[3] | 1);
        QByteArray pageCounts = dictBytes;
        // Byte 3 is the whole length, as 63 letters take only 126 bytes. For a first word of 4
        // bytes the index is 3 + 4 + 4 = 11, the low byte of the first page count, which becomes
        // 64 while the second keeps its value.
        pageCounts[3 + int(uchar(dictBytes[3])) + 4] = char(0x40); // the two page counts disagree
        const QList<Damage> damages = {
            { "dictionary cut in a string", dictBytes.left(7), docBytes },
            { "dictionary cut in the pages", dictBytes.left(dictBytes.size() - 1), docBytes },
            { "string count past the end", hugeCount, docBytes },
            { "odd string count", oddCount, docBytes },
            { "page counts differ", pageCounts, docBytes },
            { "document list cut", dictBytes, docBytes.left(docBytes.size() - 3) },
            { "document list short", dictBytes, QByteArray::fromHex("00000001") + docBytes.mid(4, 20) },
            { "pages past the document list", dictBytes, QByteArray::fromHex("00000000") },
        };
        // Both files are rewritten for every case, so damage from one does not carry over to the
        // next.
        for (const Damage &d : damages) {
            write(dictFile, d.dict);
            write(docFile, d.docs);
            Index damaged { QStringList(), QString() };
            damaged.setDictionaryFile(dictFile);
            damaged.setDocListFile(docFile);
            // A pattern, since the test accepts the warning for either file.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
            QVERIFY2(!damaged.readDict(), d.what);
            // A refused cache must leave nothing behind, even when the damage lies near the end of
            // the file.
            QVERIFY2(damaged.dictionaryEmpty(), d.what);
            QVERIFY2(damaged.query({ "tool" }, {}, {}).isEmpty(), d.what);
        }

        // A dictionary that was never written is refused as well.
        Index none { QStringList(), QString() };
        none.setDictionaryFile(dir.filePath(QStringLiteral("c/absent")));
        QVERIFY(!none.readDict());
    }
};

OST_TEST(HelpIndexTest)
#include "tst_helpindex.moc"
