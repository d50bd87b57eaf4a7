/*
 * Checks the UTF-8 string helpers and the Unicode character table against fixed texts and code
 * points. Two small wrappers turn the C results, which the caller must free, into values that can
 * be compared. Qt Test runs the private slots one after another, and a slot whose name ends in
 * _data fills the rows that its partner then fetches one at a time. The slots share nothing but
 * the constant sample text, so they can run in any order.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "util/Utf8Text.h"

#include <cstdlib>
#include <vector>

namespace {

// "a", e with acute, "b".
const char aeb[] = "a\xC3\xA9"
                   "b";

// Copies the malloc'ed result and frees it here, so a failing comparison in the caller leaks
// nothing.
QByteArray substr(const char *s, int first, int count)
{
    char *out = utf8_substr(s, first, count);
    const QByteArray copy(out);
    std::free(out);
    return copy;
}

// Collects the code points up to and including the ending 0, so expected lists must end in 0 too.
// The terminator is the sole sign of the array's length.
std::vector<int> decode(const char *s)
{
    int *out = utf8_decode(s);
    std::vector<int> points;
    for (int *p = out;; ++p) {
        points.push_back(*p);
        if (*p == 0)
            break;
    }
    std::free(out);
    return points;
}

} // namespace

class Utf8TextTest : public QObject
{
    Q_OBJECT
private slots:
    // The count reads eight bytes at a time, the last eight again: every
    // length up to three words, with two- and three-byte characters at each
    // place, including across a word's edge and in the last bytes, counts
    // as QString counts the same text's characters.
    void countAtEveryLengthAndPlace()
    {
        // One character of two bytes and one of three. Both lie in the Basic Multilingual Plane,
        // so QString counts each as one; a four-byte character would count as two there and spoil
        // the comparison.
        for (const QByteArray &wide : { QByteArray("\xC3\xA9"), QByteArray("\xE2\x82\xAC") }) {
            for (int length = 0; length <= 24; ++length) {
                for (int at = 0; at <= length; ++at) {
                    // The length counts the plain letters: with length 7, at 7 and the two-byte
                    // character, the text is nine bytes long, the wide character straddles the
                    // first eight-byte edge and the count must be 8.
                    const QByteArray text = QByteArray(at, 'a') + wide + QByteArray(length - at, 'b');
                    QCOMPARE(utf8_strlen(text.constData()), int(QString::fromUtf8(text).size()));
                }
                // The same lengths without a wide character, where bytes and characters agree.
                const QByteArray plain(length, 'x');
                QCOMPARE(utf8_strlen(plain.constData()), length);
            }
        }
    }

    void countAndCut()
    {
        QCOMPARE(utf8_strlen(aeb), 3);
        QCOMPARE(utf8_strlen(""), 0);
        // Two characters of the sample take 1 + 2 = 3 bytes. Asking for nine stops at the end, 4
        // bytes, and a negative number counts as none.
        QCOMPARE(utf8_nchar2bytes(aeb, 2), 3);
        QCOMPARE(utf8_nchar2bytes(aeb, 9), 4);
        QCOMPARE(utf8_nchar2bytes(aeb, 0), 0);
        QCOMPARE(utf8_nchar2bytes(aeb, -1), 0);

        // A writable array of its own, because the cut is made in place.
        char text[] = "a\xC3\xA9"
                      "b";
        utf8_limitstr(text, 2);
        QCOMPARE(QByteArray(text), QByteArray("a\xC3\xA9"));
        // Works on the text already cut above; a limit of 0 leaves the empty string.
        utf8_limitstr(text, 0);
        QCOMPARE(QByteArray(text), QByteArray());

        // Never inside a character: a limit of one leaves "a", not "a\xC3".
        char euro[] = "a\xE2\x82\xAC";
        utf8_limitstr(euro, 1);
        QCOMPARE(QByteArray(euro), QByteArray("a"));
    }

    void substrings_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("middle character") << 1 << 1 << QByteArray("\xC3\xA9");
        QTest::newRow("past the end") << 5 << 1 << QByteArray();
        // A negative start is moved to 0 and the count is kept whole: -2 with count 1 gives "a",
        // not nothing.
        QTest::newRow("negative first") << -2 << 1 << QByteArray("a");
        QTest::newRow("count beyond the end") << 1 << 10
                                              << QByteArray("\xC3\xA9"
                                                            "b");
        QTest::newRow("count 0") << 0 << 0 << QByteArray();
        QTest::newRow("negative count") << 0 << -3 << QByteArray();
    }
    void substrings()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        QCOMPARE(substr(aeb, first, count), expected);
    }

    void validity_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << 1;
        QTest::newRow("two-byte") << QByteArray(aeb) << 1;
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << 1;
        QTest::newRow("lone continuation") << QByteArray("\x80") << 0;
        QTest::newRow("C0 80") << QByteArray("\xC0\x80") << 0;
        QTest::newRow("F5 80 80 80") << QByteArray("\xF5\x80\x80\x80") << 0;
        // The lead byte is followed by the string's ending zero, which must not pass for a
        // continuation byte.
        QTest::newRow("C3 at the end") << QByteArray("a\xC3") << 0;
        QTest::newRow("lead without continuation") << QByteArray("\xE2\x82x") << 0;
        // ED A0 80 would decode to U+D800, and the next row spells U+0000 in three bytes. Both are
        // reported as valid, so a result of 1 speaks for the byte pattern, not for strict UTF-8.
        QTest::newRow("surrogate not looked for") << QByteArray("\xED\xA0\x80") << 1;
        QTest::newRow("overlong not looked for") << QByteArray("\xE0\x80\x80") << 1;
    }
    void validity()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, valid);
        QCOMPARE(utf8_is_valid(text.constData()), valid);
    }

    void decoding()
    {
        // E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
        QCOMPARE(decode("a\xE2\x82\xAC"), (std::vector<int> { 0x61, 0x20AC, 0 }));
        // A sequence broken off by the end of the string yields no code point at all, not even a
        // replacement.
        QCOMPARE(decode("a\xE2\x82"), (std::vector<int> { 0x61, 0 }));
        QCOMPARE(decode("\xC3\xA9\xF0\x9F\x98\x80"), (std::vector<int> { 0xE9, 0x1F600, 0 }));
        QCOMPARE(decode(""), (std::vector<int> { 0 }));
        // Bytes that begin no sequence stay within the array.
        QCOMPARE(decode("\x80"
                        "a\xFF"),
            (std::vector<int> { 0x61, 0xFFFD, 0 }));
    }

    void classes_data()
    {
        // The columns are uint, so the numbers in the rows need their u suffix: QTestData's <<
        // checks the type of each value against its column.
        QTest::addColumn<uint>("c");
        QTest::addColumn<uint>("lower");
        QTest::addColumn<uint>("upper");
        QTest::addColumn<int>("white");
        QTest::addColumn<int>("alnum");
        QTest::addColumn<int>("punct");
        QTest::newRow("A") << 0x41u << 0x61u << 0x41u << 0 << 1 << 0;
        QTest::newRow("a") << 0x61u << 0x61u << 0x41u << 0 << 1 << 0;
        QTest::newRow("0") << 0x30u << 0x30u << 0x30u << 0 << 1 << 0;
        QTest::newRow("dotted capital I") << 0x130u << 0x69u << 0x130u << 0 << 1 << 0;
        // A title-case letter has a lower-case partner but is its own upper case here.
        QTest::newRow("title-case dz") << 0x1C5u << 0x1C6u << 0x1C5u << 0 << 1 << 0;
        QTest::newRow("sharp s") << 0xDFu << 0xDFu << 0xDFu << 0 << 1 << 0;
        QTest::newRow("final sigma") << 0x3C2u << 0x3C2u << 0x3A3u << 0 << 1 << 0;
        // Counts as alphanumeric although neither case mapping changes it.
        QTest::newRow("roman numeral one") << 0x2160u << 0x2160u << 0x2160u << 0 << 1 << 0;
        QTest::newRow("superscript two") << 0xB2u << 0xB2u << 0xB2u << 0 << 1 << 0;
        QTest::newRow("circled A") << 0x24B6u << 0x24B6u << 0x24B6u << 0 << 0 << 1;
        // An ideograph belongs to none of the three classes, so code that sorts characters by them
        // needs a branch for the rest.
        QTest::newRow("CJK ideograph") << 0x4E00u << 0x4E00u << 0x4E00u << 0 << 0 << 0;
        QTest::newRow("underscore") << 0x5Fu << 0x5Fu << 0x5Fu << 0 << 0 << 1;
        QTest::newRow("hyphen") << 0x2Du << 0x2Du << 0x2Du << 0 << 0 << 1;
        QTest::newRow("dollar") << 0x24u << 0x24u << 0x24u << 0 << 0 << 1;
        QTest::newRow("plus") << 0x2Bu << 0x2Bu << 0x2Bu << 0 << 0 << 1;
        QTest::newRow("section sign") << 0xA7u << 0xA7u << 0xA7u << 0 << 0 << 1;
        QTest::newRow("space") << 0x20u << 0x20u << 0x20u << 1 << 0 << 0;
        QTest::newRow("tab") << 0x9u << 0x9u << 0x9u << 1 << 0 << 0;
        QTest::newRow("no-break space") << 0xA0u << 0xA0u << 0xA0u << 1 << 0 << 0;
        QTest::newRow("ideographic space") << 0x3000u << 0x3000u << 0x3000u << 1 << 0 << 0;
        // Vertical tab and next line, unlike tab, are not white here, nor in either other class.
        QTest::newRow("vertical tab") << 0xBu << 0xBu << 0xBu << 0 << 0 << 0;
        QTest::newRow("next line") << 0x85u << 0x85u << 0x85u << 0 << 0 << 0;
        // A code point with no entry maps to itself and has no class; the table's last entry is
        // 0x1F773.
        QTest::newRow("beyond the table") << 0x10FFFFu << 0x10FFFFu << 0x10FFFFu << 0 << 0 << 0;
    }
    void classes()
    {
        QFETCH(uint, c);
        QFETCH(uint, lower);
        QFETCH(uint, upper);
        QFETCH(int, white);
        QFETCH(int, alnum);
        QFETCH(int, punct);
        QCOMPARE(unicode_tolower(c), lower);
        QCOMPARE(unicode_toupper(c), upper);
        QCOMPARE(unicode_iswhite(c), white);
        QCOMPARE(unicode_isalnum(c), alnum);
        QCOMPARE(unicode_ispunct(c), punct);
    }

    // The lookups are binary searches: the table must stay sorted and whole.
    void tableShape()
    {
        QCOMPARE(charinfo_count, 10456u);
        // Pinning the last entry together with the count shows a table cut short or extended at
        // its end.
        QCOMPARE(charinfo[charinfo_count - 1][0], 0x1F773u);
        int white = 0;
        for (unsigned i = 0; i < charinfo_count; ++i) {
            // Strictly less, so a duplicate code point fails as well as a wrong order. The guard
            // keeps the unsigned i - 1 from wrapping at 0.
            if (i > 0)
                QVERIFY2(charinfo[i - 1][0] < charinfo[i][0], qPrintable(QString::number(charinfo[i][0], 16)));
            QVERIFY(charinfo[i][1] >= CI_UPPER && charinfo[i][1] <= CI_SYMBOL);
            // The comparison adds 1 or 0, which counts the white entries.
            white += charinfo[i][1] == CI_WHITE;
        }
        QCOMPARE(white, 24);
    }
};
OST_TEST(Utf8TextTest)

#include "tst_Utf8Text.moc"
