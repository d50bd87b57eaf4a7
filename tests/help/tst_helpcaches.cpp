// The help pane's cache files and the text steps of its full-text search.

#include "OstTest.h"

#include "help/HelpCaches.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

// Each cache test writes to memory, reads the bytes back, then alters copies of them to check that
// the reader returns false instead of accepting a partial or oversized file.
class HelpCachesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot first, then runs searchTextSteps once per row; QFETCH finds the
    // columns by these names and types.
    void searchTextSteps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QStringList>("highlight");
        QTest::addColumn<QString>("error");
        // The second word is expected to be absent from the terms yet still present in the
        // highlight list; the next row pins the same for "b".
        QTest::newRow("x y z") << "x y z" << QStringList { "x", "z" } << QStringList() << QStringList { "x", "y", "z" }
                               << "";
        QTest::newRow("a b c d") << "a b c d" << QStringList { "a", "c", "d" } << QStringList()
                                 << QStringList { "a", "b", "c", "d" } << "";
        // Terms and phrases are lower-cased, while highlight keeps the typed case and holds the
        // phrase as one entry without its quotes.
        QTest::newRow("phrase and word") << "\"Tool Tips\" color" << QStringList { "tool", "tips", "color" }
                                         << QStringList { "tool tips" } << QStringList { "Tool Tips", "color" } << "";
        QTest::newRow("single quotes") << "'tool tips' color" << QStringList { "tool", "tips", "color" }
                                       << QStringList { "tool tips" } << QStringList { "tool tips", "color" } << "";
        // The two spaces inside the quotes shrink to one in both the phrase and the highlight
        // entry.
        QTest::newRow("back quotes") << "`tool  tips`" << QStringList { "tool", "tips" } << QStringList { "tool tips" }
                                     << QStringList { "tool tips" } << "";
        // A hyphen splits the word for searching, but highlight keeps it whole.
        QTest::newRow("e-mail") << "e-mail" << QStringList { "e", "mail" } << QStringList() << QStringList { "e-mail" }
                                << "";
        QTest::newRow("odd quotes") << "\"tool tips" << QStringList { "tool", "tips" } << QStringList() << QStringList()
                                    << "The closing quotation mark is missing.";
        QTest::newRow("star in a phrase") << "\"tool* tips\"" << QStringList { "tool*", "tips" } << QStringList()
                                          << QStringList() << "Using a wildcard within phrases is not allowed.";
        // A star is legal outside quotes and stays part of its term; surrounding and repeated
        // spaces yield no empty terms.
        QTest::newRow("star in a word") << "  dev*   ment " << QStringList { "dev*", "ment" } << QStringList()
                                        << QStringList { "dev*", "ment" } << "";
    }
    void searchTextSteps()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, terms);
        QFETCH(QStringList, phrases);
        QFETCH(QStringList, highlight);
        QFETCH(QString, error);
        const SearchRequest r = parseSearchText(typed);
        // Terms are compared before the early return, so rows that expect an error still pin them.
        // The phrases and highlight columns of those rows are not checked.
        QCOMPARE(r.terms, terms);
        QCOMPARE(r.error, error);
        if (!error.isEmpty())
            return;
        QCOMPARE(r.phrases, phrases);
        // phraseWords must be the phrases' words in order: "tool tips" gives "tool", "tips",
        // without the unquoted "color".
        QStringList words;
        for (const QString &p : phrases)
            words << p.split(QLatin1Char(' '));
        QCOMPARE(r.phraseWords, words);
        QCOMPARE(r.highlight, highlight);
    }

    void contentCacheRoundTripAndDamage()
    {
        // The second file has no entries, so the round trip also covers an empty list, and the
        // written data ends with that file's zero count.
        const QList<ContentsOfFile> contents = {
            { QStringLiteral("/h/one.adp"),
                { ContentItem(QStringLiteral("One"), QStringLiteral("file:/h/index.html"), 0),
                    ContentItem(QStringLiteral("Part"), QStringLiteral("file:/h/p.html#a"), 1) } },
            { QStringLiteral("/h/two.dcf"), {} },
        };
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // An ages value with the top bit set shows that it survives as unsigned; the first four
        // bytes must hold it in big-endian order.
        writeContentCache(&buf, 0xFFFFFFF0u, contents);
        buf.close();
        const QByteArray bytes = buf.data();
        QCOMPARE(bytes.left(4), QByteArray::fromHex("fffffff0"));

        quint32 ages = 0;
        QList<ContentsOfFile> back;
        // QBuffer takes a non-const pointer, but the buffer is opened read-only, so bytes stays
        // intact for the damaged copies made below.
        QBuffer in(const_cast<QByteArray *>(&bytes));
        in.open(QIODevice::ReadOnly);
        QVERIFY(readContentCache(&in, &ages, &back));
        QCOMPARE(ages, 0xFFFFFFF0u);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).first, QStringLiteral("/h/one.adp"));
        QCOMPARE(back.at(0).second.size(), 2);
        QCOMPARE(back.at(0).second.at(1).link, QStringLiteral("file:/h/p.html#a"));
        QCOMPARE(back.at(0).second.at(1).depth, 1);
        QVERIFY(back.at(1).second.isEmpty());

        // Ages only: no contents files at all.
        QByteArray agesOnly = QByteArray::fromHex("00000000");
        QBuffer a(&agesOnly);
        a.open(QIODevice::ReadOnly);
        // The format has no count of files, so ending right after the ages is valid. The list
        // still holds two files from the previous read, so the reader must also empty it.
        QVERIFY(readContentCache(&a, &ages, &back));
        QVERIFY(back.isEmpty());

        // The cuts fall inside the ages (2), one byte into the first file name (9, after 4 bytes
        // of ages and 4 of length), and inside the last file's entry count (size - 3).
        for (const int cut : { 2, 9, int(bytes.size()) - 3 }) {
            QByteArray damaged = bytes.left(cut);
            QBuffer d(&damaged);
            d.open(QIODevice::ReadOnly);
            QVERIFY2(!readContentCache(&d, &ages, &back), qPrintable(QString::number(cut)));
        }
        QByteArray hugeCount = bytes;
        // Offset 28 follows the ages (4), the name's length (4) and ten UTF-16 characters (20).
        // Setting the top byte turns the count 2 into 0x7f000002, far more entries than the data
        // holds.
        hugeCount[4 + 4 + 20] = char(0x7f); // the first file's entry count
        QBuffer h(&hugeCount);
        h.open(QIODevice::ReadOnly);
        QVERIFY(!readContentCache(&h, &ages, &back));
    }

    void keywordCacheRoundTripAndDamage()
    {
        const QList<IndexKeyword> keys = { IndexKeyword(QStringLiteral("Set"), QStringLiteral("file:/h/a.html")),
            IndexKeyword(QStringLiteral("set"), QStringLiteral("file:/h/b.html#x")) };
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        writeKeywordCache(&buf, 7, keys);
        buf.close();
        QByteArray bytes = buf.data();
        // Unlike the content cache, this one stores a count after the ages: 7, then 2 keywords.
        QCOMPARE(bytes.left(8), QByteArray::fromHex("0000000700000002"));

        quint32 ages = 0;
        QList<IndexKeyword> back;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QVERIFY(readKeywordCache(&in, &ages, &back));
        QCOMPARE(ages, 7u);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(1).link, QStringLiteral("file:/h/b.html#x"));

        QByteArray countPast = bytes;
        // Byte 4 is the top byte of the count, so 2 becomes 0x10000002 and the data runs out long
        // before it is reached.
        countPast[4] = char(0x10);
        QBuffer c(&countPast);
        c.open(QIODevice::ReadOnly);
        QVERIFY(!readKeywordCache(&c, &ages, &back));
        // Here the count is right but the last keyword is incomplete, which must fail too.
        QByteArray cut = bytes.left(bytes.size() - 5);
        QBuffer t(&cut);
        t.open(QIODevice::ReadOnly);
        QVERIFY(!readKeywordCache(&t, &ages, &back));

        // Ordering ignores case: by character code "Beta" would come before "alpha", and "SET"
        // before "set".
        QVERIFY(IndexKeyword(QStringLiteral("alpha"), QString()) < IndexKeyword(QStringLiteral("Beta"), QString()));
        QVERIFY(!(IndexKeyword(QStringLiteral("SET"), QString()) < IndexKeyword(QStringLiteral("set"), QString())));
    }

    void agesAndLines()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("a.dcf"));
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const quint32 age = helpFileAges({ f });
        QVERIFY(age > 0);
        // Ages are summed per list entry: the missing file adds nothing and the repeated one
        // counts twice.
        QCOMPARE(helpFileAges({ f, dir.filePath(QStringLiteral("missing.dcf")), f }), age * 2);
        // A "\r\n" pair becomes one space, not two, and a lone "\r" counts as a line break as
        // well.
        QCOMPARE(oneLine(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a b c d"));
    }
};

OST_TEST(HelpCachesTest)
#include "tst_helpcaches.moc"
