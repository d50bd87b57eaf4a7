/*
 * Checks the compact byte stream that carries edit check source between StreamEncoder and
 * grammarlex. Hand-written byte rows fix what the reader makes of an item, source text is encoded
 * and read back as tokens, and refused text is checked for its message. The reader works on
 * globals: set_object_file points it at a buffer, grammarlex returns one token per call and 0 at
 * the end, and the value, line and file name are left in grammarlval, line_number and file_name. A
 * test therefore sets the buffer first and looks at grammarlval before the next call.
 */
#include "OstTest.h"

#include "EcFixture.h"
#include "editcheck/EcLexer.h"
#include "editcheck/StreamCodes.h"
#include "grammar.tab.h"

#include <QSet>

namespace {

// The tokens of a stream as text: "ident:AGE", "int:-2", "str:abc",
// "float:2.5", one-character tokens as "';'", keywords by number.
QStringList lexAll(const QByteArray &stream, int *lastLine = nullptr)
{
    QStringList out;
    set_object_file(stream.constData(), int(stream.size()));
    // The bound ends the loop even if the reader should stop returning 0 at the end; the token
    // list then fails the comparison instead of the test hanging.
    for (int guard = 0; guard < 10000; ++guard) {
        int tok = grammarlex();
        if (tok == 0)
            break;
        switch (tok) {
        case IDENT:
            // The name belongs to the symbol, so unlike the text of a string literal it is not
            // freed here.
            out << QStringLiteral("ident:") + QString::fromUtf8(grammarlval.sym->name);
            break;
        case INTLIT:
            out << QStringLiteral("int:%1").arg(qlonglong(grammarlval.i));
            break;
        case STRLIT:
            out << QStringLiteral("str:") + QString::fromUtf8(grammarlval.str);
            // The receiver of a string token owns its text and releases it with free, not delete.
            std::free(grammarlval.str);
            break;
        case FLOATLIT:
            out << QStringLiteral("float:%1").arg(grammarlval.f);
            break;
        default:
            // Tokens below 256 are the character itself, so 59 prints as ';' in quotes. Named
            // tokens lie above that range and print as numbers.
            out << (tok < 256 ? QStringLiteral("'%1'").arg(QChar(tok)) : QString::number(tok));
            break;
        }
    }
    // Taken after the end was reached, so line items behind the last token count too.
    if (lastLine)
        *lastLine = line_number;
    return out;
}

// Takes int because values such as 255 would be a narrowing error in a list of signed char; the
// cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace

class EcStreamTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well as each plain test. The rows compare the
    // complete message list, so errors of an earlier row must not remain.
    void init() { ectest::reset(); }

    void readerItems_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("errors");

        // Code 2 carries four bytes, highest first: 0, 0, 1, 0 is 1 * 256 = 256. Code 1 adds one
        // to the line and carries nothing.
        QTest::newRow("set line") << bytes({ 2, 0, 0, 1, 0 }) << QStringList() << 256 << QStringList();
        QTest::newRow("set line, next line") << bytes({ 2, 0, 0, 1, 0, 1 }) << QStringList() << 257 << QStringList();
        // The line is first set to 9, then the file item puts it back to 1 and the last byte moves
        // it to 2.
        QTest::newRow("file item starts at line 1")
            << (bytes({ 2, 0, 0, 0, 9, 3 }) + "a.ec" + bytes({ 0, 1 })) << QStringList() << 2 << QStringList();
        QTest::newRow("negative 32-bit") << bytes({ 76, 255, 255, 255, 254 }) << QStringList { "int:-2" } << 0
                                         << QStringList();
        QTest::newRow("64-bit -1") << bytes({ 154, 255, 255, 255, 255, 255, 255, 255, 255 }) << QStringList { "int:-1" }
                                   << 0 << QStringList();
        QTest::newRow("64-bit large") << bytes({ 154, 0, 0, 1, 0, 0, 0, 0, 0 }) << QStringList { "int:1099511627776" }
                                      << 0 << QStringList();
        // The byte 200 must not be sign-extended; read as a signed char it would give -56.
        QTest::newRow("character constant unsigned")
            << bytes({ 97, 200 }) << QStringList { "int:200" } << 0 << QStringList();
        QTest::newRow("one-char semicolon") << bytes({ 79, 59 }) << QStringList { "';'" } << 0 << QStringList();
        QTest::newRow("dedicated one-char codes")
            << bytes({ 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108 })
            << QStringList { "'('", "')'", "'{'", "'}'", "'+'", "'-'", "'*'", "'/'", "'='", "'<'", "'>'" } << 0
            << QStringList();
        QTest::newRow("string literal") << (bytes({ 4 }) + "a b" + bytes({ 0 })) << QStringList { "str:a b" } << 0
                                        << QStringList();
        QTest::newRow("float literal") << (bytes({ 77 }) + "2.5" + bytes({ 0 })) << QStringList { "float:2.5" } << 0
                                       << QStringList();
        QTest::newRow("text cut by the end")
            << (bytes({ 78 }) + "abc") << QStringList { "ident:abc" } << 0 << QStringList();
        // Only the bytes present are combined, without zeros for those lacking: 1 * 256 + 2 = 258.
        QTest::newRow("number cut by the end")
            << bytes({ 76, 1, 2 }) << QStringList { "int:258" } << 0 << QStringList();
        QTest::newRow("only line and file items")
            << (bytes({ 3 }) + "x" + bytes({ 0, 1, 1, 2, 0, 0, 0, 7 })) << QStringList() << 7 << QStringList();
        // A bad byte is reported and skipped, and reading goes on with the next one, so the item
        // 79, 44 behind the three bad bytes still gives its comma.
        QTest::newRow("bad tokens, once per byte")
            << bytes({ 0, 164, 255, 79, 44 }) << QStringList { "','" } << 0
            << QStringList { "E: Bad token: 0", "E: Bad token: 164", "E: Bad token: 255" };
        QTest::newRow("keywords") << bytes({ 11, 10, 163, 53 }) << QStringList { "268", "263", "365", "338" } << 0
                                  << QStringList();
    }

    void readerItems()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, tokens);
        QFETCH(int, line);
        QFETCH(QStringList, errors);
        // Rows without a line or file item expect 0, so the global must not keep the line of the
        // row before.
        line_number = 0;
        int last = -1;
        QCOMPARE(lexAll(stream, &last), tokens);
        QCOMPARE(last, line);
        QCOMPARE(ectest::messages(), errors);
    }

    void identifierFindsFieldSymbol()
    {
        // Entered before the stream is read: the reader must return this same symbol for AGE,
        // while the unknown name "fresh" gets a new one of class SYM_PROGRAM.
        symbol_s *field = vxlookup("AGE", SYM_FIELD, 1);
        QByteArray s;
        StreamEncoder::appendIdent(s, "AGE");
        StreamEncoder::appendIdent(s, "fresh");
        set_object_file(s.constData(), int(s.size()));
        QCOMPARE(grammarlex(), int(IDENT));
        QCOMPARE(grammarlval.sym, field);
        QCOMPARE(grammarlval.sym->sym_class, int(SYM_FIELD));
        QCOMPARE(grammarlex(), int(IDENT));
        QCOMPARE(grammarlval.sym->sym_class, int(SYM_PROGRAM));
        QCOMPARE(grammarlex(), 0);
    }

    // Every code of the table appears once, codes 5 to 163 are all covered
    // apart from the payload codes, and each source spelling encodes to its
    // one code and reads back as its token.
    void everyKeywordRoundTrips()
    {
        QSet<int> codes;
        for (const ecstream::CodeEntry &e : ecstream::kCodes) {
            QVERIFY2(!codes.contains(e.code), qPrintable(QString::number(e.code)));
            codes.insert(e.code);
        }
        for (int c = 5; c <= 163; ++c) {
            // These codes are followed by a value in the stream, so they stand for no fixed
            // spelling. Codes 1 to 4 (lines, file, string) lie below the range of the loop.
            bool payload = c == 76 || c == 77 || c == 78 || c == 79 || c == 97 || c == 154;
            QCOMPARE(codes.contains(c), !payload);
        }
        for (const ecstream::CodeEntry &e : ecstream::kCodes) {
            QByteArray stream = StreamEncoder::encode(QByteArray(e.source) + " ");
            QByteArray expected;
            StreamEncoder::appendFile(expected, "<source>");
            expected.append(char(e.code));
            QCOMPARE(stream, expected);
            set_object_file(stream.constData(), int(stream.size()));
            QCOMPARE(grammarlex(), int(e.token));
            // Entries may have no spelling, and a null one must not reach the comparison.
            if (e.spelling)
                QCOMPARE(
                    QByteArray(token_spelling(e.token) ? token_spelling(e.token) : e.spelling), QByteArray(e.spelling));
            QCOMPARE(grammarlex(), 0);
        }
    }

    void literalsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<int>("line");

        QTest::newRow("small int") << QByteArray("42") << QStringList { "int:42" } << 1;
        QTest::newRow("int32 max") << QByteArray("2147483647") << QStringList { "int:2147483647" } << 1;
        // One more than an int32 holds. Written in four bytes it would read back as -2147483648,
        // so it needs the eight-byte item.
        QTest::newRow("int64 form") << QByteArray("2147483648") << QStringList { "int:2147483648" } << 1;
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << QStringList { "int:9223372036854775807" }
                                   << 1;
        // The sign is a token of its own in source text, whereas appendInt can put a negative
        // value into a single item.
        QTest::newRow("negative is minus then number") << QByteArray("-7") << QStringList { "'-'", "int:7" } << 1;
        QTest::newRow("float") << QByteArray("3.25 1e3") << QStringList { "float:3.25", "float:1000" } << 1;
        QTest::newRow("char constants") << QByteArray("'a' '\\n' '\\''") << QStringList { "int:97", "int:10", "int:39" }
                                        << 1;
        QTest::newRow("string escapes") << QByteArray("\"a\\\"b\\\\c\\td\"") << QStringList { "str:a\"b\\c\td" } << 1;
        QTest::newRow("utf-8 string") << QByteArray("\"Größe\"") << QStringList { QString::fromUtf8("str:Größe") } << 1;
        QTest::newRow("identifiers") << QByteArray("AGE _x1") << QStringList { "ident:AGE", "ident:_x1" } << 1;
        QTest::newRow("at forms") << QByteArray("@PID @VISIT @PLATE @T @(T @[")
                                  << QStringList { "383", "384", "385", "332", "331", "333" } << 1;
        QTest::newRow("two-char operators")
            << QByteArray("<= >= != == && ||") << QStringList { "258", "259", "260", "261", "262", "263" } << 1;
        QTest::newRow("other punctuation")
            << QByteArray(", ; ! % ^ . [ ] ?")
            << QStringList { "','", "';'", "'!'", "'%'", "'^'", "'.'", "'['", "']'", "'?'" } << 1;
        QTest::newRow("lines and comments")
            << QByteArray("a\n// note\nb /* x\ny */ c\n") << QStringList { "ident:a", "ident:b", "ident:c" } << 5;
    }

    void literalsRoundTrip()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, tokens);
        QFETCH(int, line);
        QString why;
        QByteArray stream;
        QVERIFY2(StreamEncoder::encode(source, "t.ec", stream, &why), qPrintable(why));
        line_number = 0;
        int last = 0;
        QCOMPARE(lexAll(stream, &last), tokens);
        QCOMPARE(last, line);
        // The name given to encode comes back through the file item at the start of the stream.
        QCOMPARE(QByteArray(file_name), QByteArray("t.ec"));
    }

    void encoderRefusesBadText_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("error");
        // The message names the line of the fault: the string opens after one line break, hence 2.
        QTest::newRow("unterminated string") << QByteArray("x\n\"abc") << "t.ec:2: unterminated string";
        QTest::newRow("line break in string") << QByteArray("\"a\nb\"") << "t.ec:1: line break in string";
        QTest::newRow("unterminated comment") << QByteArray("/* x") << "t.ec:1: unterminated comment";
        QTest::newRow("too large") << QByteArray("99999999999999999999") << "t.ec:1: integer too large";
        QTest::newRow("number then letters") << QByteArray("3x") << "t.ec:1: bad number";
        QTest::newRow("stray byte") << QByteArray("a \x01") << "t.ec:1: stray byte 0x01";
        QTest::newRow("bad at form") << QByteArray("@Q") << "t.ec:1: unknown '@' form";
        // Text items end at a zero byte, so a NUL inside a string would cut it short on reading.
        QTest::newRow("NUL escape") << QByteArray("\"a\\0\"") << "t.ec:1: NUL in string";
    }

    void encoderRefusesBadText()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        QString why;
        QByteArray stream;
        QVERIFY(!StreamEncoder::encode(source, "t.ec", stream, &why));
        QCOMPARE(why, error);
        // Nothing is left of the tokens before the fault, such as the x ahead of the unterminated
        // string.
        QVERIFY(stream.isEmpty());
    }

    void handBuiltItems()
    {
        QByteArray s;
        StreamEncoder::appendLine(s, 256);
        StreamEncoder::appendInt(s, -2);
        StreamEncoder::appendInt64(s, -1);
        StreamEncoder::appendCharConst(s, 200);
        StreamEncoder::appendOneChar(s, ';');
        // Negative numbers are stored in two's complement, highest byte first: -2 is 255, 255,
        // 255, 254 after code 76, and -1 is eight times 255 after code 154.
        QCOMPARE(s,
            bytes({ 2, 0, 0, 1, 0, 76, 255, 255, 255, 254, 154, 255, 255, 255, 255, 255, 255, 255, 255, 97, 200, 79,
                59 }));
        QVERIFY(!StreamEncoder::appendKeyword(s, "nosuch"));
        // The same code 53 that the "keywords" row reads back as token 338.
        QCOMPARE(StreamEncoder::keywordCode("VXVAR_ENTER_VALUE"), 53);
    }
};

OST_TEST(EcStreamTest)
#include "tst_ecstream.moc"
