/*
 * Checks the reading and writing of PDF configuration text, in which a line holds a key, "=" and a
 * value. The row tests flatten the parsed entries to "key|value" strings, so order, duplicates and
 * stray blanks all show in one comparison. The other tests cover the limit on lines read, writing
 * entries and reading them back, and turning a value's text into an int.
 */
#include "OstTest.h"

#include "output/PdfConfigFile.h"

namespace {

QStringList pairs(const QByteArray &bytes)
{
    QStringList out;
    for (const PdfConfigEntry &e : parsePdfConfig(bytes))
        out << e.key + QLatin1Char('|') + e.value;
    return out;
}

} // namespace

class PdfConfigFileTest : public QObject
{
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first = splits") << QByteArray("Title=a=b\r\n") << QStringList { "Title|a=b" };
        QTest::newRow("key untrimmed") << QByteArray(" Title=x\r\n") << QStringList { " Title|x" };
        QTest::newRow("value untrimmed") << QByteArray("Title= x \r\n") << QStringList { "Title| x " };
        QTest::newRow("empty value skipped") << QByteArray("Title=\r\nHeader=h\r\n") << QStringList { "Header|h" };
        // "Title" has no "=", and "=" has neither key nor value. "X=1" is still read although no
        // line end follows it.
        QTest::newRow("no = skipped") << QByteArray("Title\r\n=\r\nX=1") << QStringList { "X|1" };
        QTest::newRow("LF only") << QByteArray("A=1\nB=2\n") << QStringList { "A|1", "B|2" };
        QTest::newRow("CR LF") << QByteArray("A=1\r\nB=2\r\n") << QStringList { "A|1", "B|2" };
        QTest::newRow("repeated key kept twice") << QByteArray("A=1\nA=2\n") << QStringList { "A|1", "A|2" };
        QTest::newRow("UTF-8") << QByteArray("Title=Pr\xc3\xbc"
                                             "fung\n")
                               << QStringList { QStringLiteral("Title|Prüfung") };
        QTest::newRow("empty") << QByteArray() << QStringList();
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(pairs(bytes), expected);
    }

    void onlyTheFirstHundredLinesCount()
    {
        QByteArray bytes;
        for (int i = 1; i <= 150; ++i)
            bytes += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
        const QList<PdfConfigEntry> entries = parsePdfConfig(bytes);
        // Of K1 to K150 the first hundred are kept, so the last entry is K100 and nothing reports
        // the other fifty.
        QCOMPARE(entries.size(), 100);
        QCOMPARE(entries.last().key, QStringLiteral("K100"));
        // Skipped lines count as lines.
        QByteArray blanks = QByteArray("\n").repeated(100) + "A=1\n";
        QVERIFY(parsePdfConfig(blanks).isEmpty());
    }

    void writesCrLfAndReadsBack()
    {
        // Three entries go out and two come back: "Blank" is written as "Blank=", and a line with
        // an empty value is skipped on reading.
        const QList<PdfConfigEntry> in = { { "Title", "a=b" }, { "Blank", "" }, { "Nesting", "1" } };
        const QByteArray bytes = formatPdfConfig(in);
        QCOMPARE(bytes, QByteArray("Title=a=b\r\nBlank=\r\nNesting=1\r\n"));
        QCOMPARE(pairs(bytes), QStringList({ "Title|a=b", "Nesting|1" }));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("letters") << "abc" << 0;
        // The whole text has to be a number: "3x" gives 0, not 3, so a result of 0 can also mean
        // unreadable text.
        QTest::newRow("mixed") << "3x" << 0;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("hex is no number") << "0x10" << 0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(pdfConfigNumber(text), value);
    }
};
OST_TEST(PdfConfigFileTest)

#include "tst_pdfconfigfile.moc"
