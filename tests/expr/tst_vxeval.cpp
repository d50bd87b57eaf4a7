/*
 * Feeds expression texts to the evaluator and compares return code, result type, value and error
 * message with what is expected. Most cases are rows of one table, run against a fresh evaluator
 * that holds four known variables. A second, smaller table covers the syntax check, which forgives
 * bad values but not bad structure. The remaining tests keep one evaluator over several calls and
 * look at what survives between them: variables, the cutoff year, the last result and the form
 * kept for a repeated text. Texts go in as raw UTF-8 bytes, while results and messages are mostly
 * compared as QString.
 */
#include "OstTest.h"

#include "expr/VXeval.h"
#include "model/VXdateTime.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {

// Shared by the rows of both tables. Rows for unknown variables, zero divisors and bad arguments
// spell out their own message instead.
const char SYNTAX[] = "syntax error";

// Takes the expected day number from Qt's proleptic Gregorian calendar, so it agrees with the
// evaluator's calendar only for dates from 1582/10/15 on. Earlier dates in the table are given as
// literal numbers.
QString jd(int y, int m, int d)
{
    return QString::number(QDate(y, m, d).toJulianDay());
}

// The variables every row of the table can use.
void defineFixture(VXeval &ev)
{
    // One variable per value type, plus a text with a digit inside it. Many expected values rest
    // on these: "2x" is 10 because x is 5, and "t ~ 3" is 1 because "a3b" contains "3". Changing
    // one means recomputing the rows that use it.
    ev.addDefine("x", 5);
    ev.addDefine("r", 2.5);
    ev.addDefine("s", "abc");
    ev.addDefine("t", "a3b");
}

// Integers and texts are compared through this string. For reals it serves the failure message,
// because those are compared with a tolerance.
QString resultText(const val_s *v)
{
    if (v->vtype == VX_INT)
        return QString::number(v->ival);
    if (v->vtype == VX_REAL)
        return QString::number(v->dval, 'g', 12);
    return QString::fromUtf8(v->sval);
}

} // namespace

// Every slot builds its own evaluator, so no variable or cutoff year leaks from one test to
// another. The clock override in todayReadsTheClock lies outside the evaluator and has to be
// undone there. Slots ending in _data supply rows to the slot of the same name.
class TestVXeval : public QObject
{
    Q_OBJECT

private slots:
    void expressions_data();
    void expressions();
    void checkMode_data();
    void checkMode();
    void variablesOutliveFailures();
    void assignmentAndTextReplacement();
    void aKeptTextFollowsItsVariables();
    void keptIntegerComparisons();
    void cutoffYear();
    void todayReadsTheClock();
    void clearForgetsEverything();
    void messagesStayValidUtf8();
};

void TestVXeval::expressions_data()
{
    // The names and types here must match the QFETCH calls, and the order must match the streaming
    // in the two lambdas below. The expression is a byte array because evaluate() takes a plain
    // char pointer.
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<int>("rc");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // Success means return code 0 and an empty message, so a row states just the result.
    auto ok = [](const char *name, const char *expr, int type, const QString &value) {
        QTest::newRow(name) << QByteArray(expr) << 0 << type << value << QString();
    };
    // A failed evaluation must leave integer 0 as its result, not the value of an earlier step.
    // That is why failing rows expect a type and value too.
    auto fail = [](const char *name, const char *expr, const char *message, int rc = 1) {
        QTest::newRow(name) << QByteArray(expr) << rc << int(VX_INT) << QStringLiteral("0")
                            << QString::fromUtf8(message);
    };

    // Scanner.
    ok("empty", "", VX_INT, "0");
    ok("blanks", "  \t ", VX_INT, "0");
    ok("hex", "0x1F", VX_INT, "31");
    fail("hex without digits", "0x", SYNTAX);
    fail("hex bad digit", "0xG", SYNTAX);
    ok("leading zero is decimal", "012", VX_INT, "12");
    fail("point without fraction", "5.", SYNTAX);
    fail("lone point", ".", SYNTAX);
    ok("point first", ".5", VX_REAL, "0.5");
    // There is no exponent notation: the text reads as the number 1 times a variable named e3,
    // just as "2x" is a product. So the complaint is about the variable, not the syntax.
    fail("no exponent", "1e3", "undefined variable 'e3'");
    fail("blank in bracketed name", "$(AE grade)", SYNTAX);
    // A colon is allowed in a bracketed name, so scanning succeeds and the lookup fails. The blank
    // in the row above already stops the scanner.
    fail("colon in bracketed name", "$(AE:grade)", "undefined variable '$(AE:grade)'");
    fail("class 31 byte", "a # b", SYNTAX);
    fail("single quote", "'x'", SYNTAX);
    fail("square bracket", "x[1]", SYNTAX);
    ok("literal then name", "2x", VX_INT, "10");
    fail("two names", "x y", SYNTAX);
    fail("two numbers", "1 2", SYNTAX);
    fail("two texts", "\"a\" \"b\"", SYNTAX);
    fail("name then text", "x \"a\"", SYNTAX);
    // A backslash escapes a quote and nothing else: before the quote it disappears, before an n it
    // stays in the text as an ordinary character.
    ok("escaped quote", "\"a\\\"b\"", VX_TEXT, "a\"b");
    ok("other backslash kept", "\"a\\nb\"", VX_TEXT, "a\\nb");
    ok("empty text", "\"\"", VX_TEXT, "");
    fail("unclosed text", "\"abc", SYNTAX);
    // The last quote is escaped and belongs to the text, which therefore never closes.
    fail("escaped last quote", "\"abc\\\"", SYNTAX);
    ok("assignment", "a = 1", VX_INT, "1");
    fail("assign to literal", "1 = a", SYNTAX);
    fail("assign to nothing", "= 1", SYNTAX);
    fail("double assign", "a = = 1", SYNTAX);
    ok("equal without blanks", "x==5", VX_INT, "1");
    fail("function name is no variable", "sin = 1", SYNTAX);
    // The first minus subtracts and the second belongs to the number: 2 - (-3) is 5.
    ok("minus minus", "2 - -3", VX_INT, "5");
    ok("leading negation", "-x", VX_INT, "-5");
    // Without blanks the minus must still subtract. Read as the separate number -1 it would leave
    // two values side by side; here 5 - 1 gives 4.
    ok("folded subtraction", "x-1", VX_INT, "4");
    ok("times negative", "2*-3", VX_INT, "-6");
    ok("bracketed negative", "(-5)", VX_INT, "-5");
    // A value directly followed by a bracket multiplies: 2 * 5 is 10. The same holds after a
    // closing bracket and after a variable, so x(1) is 5 * 1 and not a call.
    ok("implied product bracket", "2(x)", VX_INT, "10");
    ok("implied product groups", "(x)(2)", VX_INT, "10");
    ok("variable then bracket", "x(1)", VX_INT, "5");
    ok("number then function", "2 sin(0)", VX_REAL, "0");

    // Parsing and grouping.
    fail("brackets only", "()", "", 2);
    fail("open bracket left", "(1", SYNTAX);
    fail("close bracket extra", "1)", SYNTAX);
    fail("separator outside call", "1, 2", SYNTAX);
    fail("separator before close", "index(s, )", SYNTAX);
    // A minus sign before a variable is refused right after a separator, while a negative literal
    // is accepted there and brackets make the variable form work. In the next two rows -5 is
    // written as "-5" and found at position 2 of "a-5".
    fail("negation after separator", "index(s, -x)", SYNTAX);
    ok("folded literal after separator", "index(\"a-5\", -5)", VX_INT, "2");
    ok("bracketed negation after separator", "index(\"a-5\", (-x))", VX_INT, "2");
    fail("function without brackets", "sin x", SYNTAX);
    fail("today without brackets", "today + 1", SYNTAX);
    // These rows use operands for which the wrong grouping gives another number. 8 / 4 / 2 is 1
    // from the left but would be 4 from the right, and 100 % 7 % 3 is 2 from the left but would be
    // 0.
    ok("divisions from the left", "8 / 4 / 2", VX_REAL, "1");
    ok("division then product", "8 / 4 * 2", VX_REAL, "4");
    ok("remainders from the left", "100 % 7 % 3", VX_INT, "2");
    ok("product then remainder", "7 * 3 % 2", VX_INT, "1");
    ok("shifts from the left", "1 << 2 << 3", VX_INT, "32");
    // Power is the exception and groups from the right: 2 ** 9 is 512, whereas (2 ** 3) ** 2 would
    // be 64.
    ok("power from the right", "2 ** 3 ** 2", VX_REAL, "512");
    ok("subtractions", "10 - 2 - 3", VX_INT, "5");
    ok("subtract then add", "10 - 2 + 3", VX_INT, "11");
    ok("product before sum", "1 + 2 * 3", VX_INT, "7");
    // The product must be taken first without disturbing the left-to-right subtraction: 5 - 10 - 1
    // is -6. Grouping the tail as 10 - 1 would give -4.
    ok("subtract product", "x - x * 2 - 1", VX_INT, "-6");
    ok("subtract quotient", "x - 4 / 2 - 1", VX_REAL, "2");
    // The sign is applied first, so this is (-5) ** 2, giving 25 and not -25.
    ok("negation before power", "-x ** 2", VX_REAL, "25");
    ok("not before equal", "!0 == 1", VX_INT, "1");
    ok("chained assignment", "y = z = 3", VX_INT, "3");
    fail("too few for plus", "1 + length()", SYNTAX);
    fail("undefined variable", "nosuch + 1", "undefined variable 'nosuch'");

    // Operators over the three types.
    ok("int sum", "x + 2", VX_INT, "7");
    ok("mixed sum", "x + r", VX_REAL, "7.5");
    ok("real product", "r * 2", VX_REAL, "5");
    // Division yields a real even when it comes out even, and so does power. Type-sensitive
    // functions notice the difference: year() refuses a real.
    ok("division is real", "7 / 2", VX_REAL, "3.5");
    ok("exact division is real", "6 / 3", VX_REAL, "2");
    ok("remainder", "7 % 2", VX_INT, "1");
    // The remainder takes the sign of the left operand, as in C++.
    ok("negative remainder", "-7 % 2", VX_INT, "-1");
    ok("power is real", "2 ** 2", VX_REAL, "4");
    fail("divide by zero", "5 / 0", "devision by zero");
    fail("remainder by zero", "5 % 0", "devision by zero");
    // Integers are 64 bits wide and wrap around: one more than the largest value is the smallest.
    ok("integer wraps", "9223372036854775807 + 1", VX_INT, "-9223372036854775808");
    fail("text plus number", "\"a\" + 1", SYNTAX);
    fail("text divided", "s / 2", SYNTAX);
    fail("text remainder", "s % 2", SYNTAX);
    fail("text negated", "-s", SYNTAX);
    fail("text not", "!s", SYNTAX);
    ok("text order", "\"abc\" < \"abd\"", VX_INT, "1");
    ok("text equal", "s == \"abc\"", VX_INT, "1");
    ok("contains", "s ~ \"b\"", VX_INT, "1");
    // Searching for an empty text gives 0, and so does "!~" with an empty left side, although that
    // text does not contain "x". So "!~" is not simply the opposite of "~".
    ok("contains empty", "s ~ \"\"", VX_INT, "0");
    ok("empty not contains", "\"\" !~ \"x\"", VX_INT, "0");
    ok("not contains", "s !~ \"z\"", VX_INT, "1");
    // Between two numbers "~" gives 0 even if they are equal. With a text on one side the number
    // is written out and searched for.
    ok("numbers never contain", "x ~ 5", VX_INT, "0");
    ok("number written into text", "t ~ 3", VX_INT, "1");
    // Against a text, a real is written with six decimals, so 2.5 becomes "2.500000" and differs
    // from "2.5". The same spelling makes length(2.5) equal to 8 further down.
    ok("text against real", "\"2.5\" == 2.5", VX_INT, "0");
    ok("real written as text", "\"2.500000\" == 2.5", VX_INT, "1");
    ok("text against int", "\"10\" == 10", VX_INT, "1");
    ok("int against real", "2 == 2.0", VX_INT, "1");
    // The shift count is taken modulo 64: 64 acts as 0 and leaves 1, 65 acts as 1 and gives 2.
    ok("shift by 64", "1 << 64", VX_INT, "1");
    ok("shift by 65", "1 << 65", VX_INT, "2");
    ok("shift keeps sign", "-8 >> 1", VX_INT, "-4");
    // Logical operators cut a real to an integer first, so 0.5 counts as false: its negation is 1
    // and "0.5 && 1" is 0.
    ok("not of real", "!0.5", VX_INT, "1");
    ok("and truncates", "0.5 && 1", VX_INT, "0");
    ok("or", "0 || 3", VX_INT, "1");
    // Comparisons joined by "&&" and "||", the form a record match takes.
    ok("comparisons joined", "x >= 5 && s == \"abc\"", VX_INT, "1");
    // The first "&&" is false and the last comparison is true, so the result is 1. If "||" bound
    // more tightly, the false "x < 0" would be joined to all the rest and give 0.
    ok("and binds before or", "x < 0 && r > 1 || t != \"a3b\" || x == 5", VX_INT, "1");
    ok("or of false ands", "x > 5 && x < 9 || r < 2.5 && x == 5", VX_INT, "0");
    ok("number against text compares texts", "x == \"5\" && r == \"2.500000\"", VX_INT, "1");
    // Both sides are compared as texts: "abc" sorts after "100", which makes the first comparison
    // true.
    ok("text against number compares texts", "s > 100 || t < 1", VX_INT, "1");
    ok("negative value", "x != -5 && -3 < x", VX_INT, "1");
    ok("contains is no plain comparison", "s ~ \"b\" && x == 5", VX_INT, "1");
    fail("comparison of an undefined variable", "x == 5 && y > 1", "undefined variable 'y'");
    fail("dangling and", "x == 5 &&", SYNTAX);
    ok("bit and", "6 & 3", VX_INT, "2");
    ok("bit or", "6 | 3", VX_INT, "7");
    ok("bit xor", "6 ^ 3", VX_INT, "5");
    // acos(2) is not a number, and such a value is unequal even to itself.
    ok("nan never equals", "acos(2) == acos(2)", VX_INT, "0");

    // Built-in functions.
    ok("julian", "julian(\"2008/12/31\")", VX_INT, "2454832");
    ok("year of day number", "year(julian(\"2008/12/31\"))", VX_INT, "2008");
    ok("month of day number", "month(julian(\"2008/12/31\"))", VX_INT, "12");
    ok("day of day number", "day(julian(\"2008/12/31\"))", VX_INT, "31");
    ok("year of date text", "year(\"2008/12/31\")", VX_INT, "2008");
    ok("two-digit year after cutoff", "julian(\"08/12/31\")", VX_INT, "2454832");
    ok("two-digit year 95", "julian(\"95/01/01\")", VX_INT, jd(1995, 1, 1));
    // With the default cutoff of 1990, two-digit years fall in 1990 to 2089: 90 is the first year
    // of that window and 89 the last.
    ok("two-digit year 90 is 1990", "julian(\"90/01/01\")", VX_INT, jd(1990, 1, 1));
    ok("two-digit year 89 is 2089", "julian(\"89/01/01\")", VX_INT, jd(2089, 1, 1));
    ok("time stamp gives its date", "julian(\"2008/12/31 10:00:00\")", VX_INT, "2454832");
    fail("dashed date", "julian(\"2008-12-31\")", "julian(): bad parameter");
    fail("one-digit month", "julian(\"2008/1/31\")", "julian(): bad parameter");
    fail("29 February 2007", "julian(\"2007/02/29\")", "julian(): bad parameter");
    // 1900 is divisible by 100 but not by 400 and so has no leap day; 2000 has one.
    fail("29 February 1900", "julian(\"1900/02/29\")", "julian(): bad parameter");
    ok("29 February 2000", "julian(\"2000/02/29\")", VX_INT, jd(2000, 2, 29));
    fail("month 13", "julian(\"2008/13/01\")", "julian(): bad parameter");
    fail("julian of a number", "julian(20081231)", "julian(): bad parameter");
    // The days 5 to 14 October 1582 were dropped in the calendar reform. A date among them gives 0
    // instead of an error, and the days on either side have consecutive numbers, 2299160 and
    // 2299161.
    ok("skipped days", "julian(\"1582/10/10\")", VX_INT, "0");
    ok("year of skipped day", "year(\"1582/10/10\")", VX_INT, "0");
    ok("last Julian-calendar day", "julian(\"1582/10/04\")", VX_INT, "2299160");
    ok("first Gregorian day", "julian(\"1582/10/15\")", VX_INT, "2299161");
    ok("day before the reform", "day(2299160)", VX_INT, "4");
    // The highest day number accepted; one more is a bad parameter, and so is 0.
    ok("last day", "year(5373484)", VX_INT, "9999");
    fail("year of day 0", "year(0)", "year(): bad parameter");
    fail("year past the last day", "year(5373485)", "year(): bad parameter");
    fail("year of a real", "year(2454832.0)", "year(): bad parameter");
    fail("month of bad text", "month(\"x\")", "month(): bad parameter");
    fail("day of bad text", "day(\"2008/02/30\")", "day(): bad parameter");
    // Seconds since midnight: 23 * 3600 + 59 * 60 + 59 is 86399. The stamp below gives 8 * 3600 +
    // 30 * 60, which is 30600.
    ok("time", "time(\"23:59:59\")", VX_INT, "86399");
    fail("hour 24", "time(\"24:00:00\")", "time(): bad parameter");
    fail("one-digit hour", "time(\"8:30:00\")", "time(): bad parameter");
    ok("time of a stamp", "time(\"2008/12/31 08:30:00\")", VX_INT, "30600");
    fail("time of a number", "time(5)", "time(): bad parameter");
    ok("field 2", "field(\"a b c\", 2)", VX_TEXT, "b");
    // Positions count from 1 on the left and from -1 on the right. Position 0 or one past the end
    // gives an empty text, not an error, whereas a wrong argument type does fail.
    ok("field from the right", "field(\"a b c\", -1)", VX_TEXT, "c");
    // Two blanks in a row enclose an empty field; they don't merge into one separator.
    ok("field between two blanks", "field(\"a  b\", 2)", VX_TEXT, "");
    ok("field 0", "field(\"a b\", 0)", VX_TEXT, "");
    ok("field past the end", "field(\"a b\", 5)", VX_TEXT, "");
    fail("field of real index", "field(\"a b\", 1.0)", "field(): bad parameter");
    fail("field of number", "field(12, 1)", "field(): bad parameter");
    fail("field one argument", "field(\"a b\")", "field(): bad parameter");
    ok("substr", "substr(\"abcdef\", 2, 3)", VX_TEXT, "bcd");
    // Start -2 is the "e", and the length 5 is cut to the two characters left. A start too far to
    // the left, as in the -10 row, moves to the first character.
    ok("substr from the right", "substr(\"abcdef\", -2, 5)", VX_TEXT, "ef");
    ok("substr start 0", "substr(\"abcdef\", 0, 2)", VX_TEXT, "");
    ok("substr past the end", "substr(\"abcdef\", 7, 2)", VX_TEXT, "");
    ok("substr before the start", "substr(\"abc\", -10, 2)", VX_TEXT, "ab");
    ok("substr of number", "substr(12345, 2, 2)", VX_TEXT, "23");
    // Each accented letter takes two bytes in UTF-8. Counting bytes would start in the middle of
    // the first letter, while counting characters gives the second and third.
    ok("substr by characters", "substr(\"\xC3\xA9t\xC3\xA9\", 2, 2)", VX_TEXT, QString::fromUtf8("t\xC3\xA9"));
    fail("substr two arguments", "substr(\"abc\", 1)", "substr(): bad parameter");
    ok("index", "index(\"banana\", \"na\")", VX_INT, "3");
    ok("index of empty", "index(\"abc\", \"\")", VX_INT, "0");
    ok("index of numbers", "index(12345, 34)", VX_INT, "3");
    fail("index one argument", "index(\"abc\")", "index(): bad parameter");
    fail("index no argument", "index()", SYNTAX);
    ok("length", "length(\"abc\")", VX_INT, "3");
    ok("length of real", "length(2.5)", VX_INT, "8");
    ok("length of negative", "length(-12)", VX_INT, "3");
    ok("length by characters", "length(\"\xC3\xA9\")", VX_INT, "1");
    ok("concat", "concat(\"foo\", \"bar\")", VX_TEXT, "foobar");
    ok("concat int", "concat(\"n=\", 5)", VX_TEXT, "n=5");
    ok("concat ints", "concat(1, 2)", VX_TEXT, "12");
    // An integer is joined as its digits, but a real is refused. Check mode refuses it as well.
    fail("concat real", "concat(\"x\", 1.5)", "concat(): bad parameter");
    fail("concat one argument", "concat(\"x\")", "concat(): bad parameter");
    ok("int of real", "int(3.9)", VX_INT, "3");
    ok("int of negative real", "int(-3.9)", VX_INT, "-3");
    ok("int of text", "int(\"42abc\")", VX_INT, "42");
    // The result stops at the largest 32-bit integer, although the evaluator's own integers are
    // wider.
    ok("int of overlong text saturates", "int(\"99999999999\")", VX_INT, "2147483647");
    ok("decimal", "decimal(123.45)", VX_REAL, "0.45");
    ok("decimal negative", "decimal(-2.5)", VX_REAL, "-0.5");
    ok("decimal of int", "decimal(7)", VX_REAL, "0");
    ok("decimal of text", "decimal(\"3.75\")", VX_REAL, "0.75");
    // The whole part does not fit in 32 bits, so a narrow integer can't be used to split off the
    // fraction.
    ok("decimal of a large real", "decimal(5000000000.25)", VX_REAL, "0.25");
    fail("sqrt negative", "sqrt(-1)", "sqrt(): negative parameter");
    ok("sqrt", "sqrt(16)", VX_REAL, "4");
    ok("sqr", "sqr(-3)", VX_REAL, "9");
    ok("log", "log(1000)", VX_REAL, "3");
    ok("ln", "ln(1)", VX_REAL, "0");
    ok("pow of texts", "pow(\"2\", \"3\")", VX_REAL, "8");
    ok("atan2 of texts", "atan2(\"1\", \"1\")", VX_REAL, "0.785398163397");
    fail("pow one argument", "pow(2)", "pow(): bad parameter");
    fail("atan2 one argument", "atan2(1)", "atan2(): bad parameter");
    // Leaving the domain of acos is no error: the call succeeds with NaN. sqrt differs and reports
    // a negative argument.
    ok("acos out of domain", "acos(2)", VX_REAL, "nan");
    ok("toupper", "toupper(\"abc\")", VX_TEXT, "ABC");
    // The sharp s turns into two letters, so the result has more characters than the input. The
    // literals are split because the following "e", and the "B" below, are hex digits and would
    // otherwise be read as part of the escape.
    ok("toupper grows",
        "toupper(\"stra\xC3\x9F"
        "e\")",
        VX_TEXT, "STRASSE");
    ok("tolower",
        "tolower(\"\xC3\x84"
        "B\")",
        VX_TEXT,
        QString::fromUtf8("\xC3\xA4"
                          "b"));
    // A number passes through unchanged and stays an integer.
    ok("toupper of number", "toupper(5)", VX_INT, "5");
    ok("math of int", "cos(0) + exp(0)", VX_REAL, "2");
}

void TestVXeval::expressions()
{
    QFETCH(QByteArray, expr);
    QFETCH(int, rc);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, message);

    VXeval ev;
    defineFixture(ev);
    // A text evaluated again in a row may be kept taken apart: every
    // evaluation gives the same.
    for (int round = 0; round < 3; ++round) {
        // Code and message are checked on each round, and the result after the last one, when a
        // kept form would have been in use.
        QCOMPARE(ev.evaluate(expr.constData()), rc);
        QCOMPARE(QString::fromUtf8(ev.getErrMsg()), message);
    }
    const val_s *result = ev.getResult();
    QCOMPARE(result->vtype, type);
    if (type == VX_REAL) {
        // NaN can't be compared with a tolerance, so the row names it by the word "nan". Other
        // reals may be off by less than 1e-9, while integers and texts must match exactly.
        if (value == QLatin1String("nan"))
            QVERIFY(std::isnan(result->dval));
        else
            QVERIFY2(std::fabs(result->dval - value.toDouble()) < 1e-9, qPrintable(resultText(result)));
    } else {
        QCOMPARE(resultText(result), value);
    }
}

// In check mode zero divisors, wrong operand types and bad dates pass, since the real values are
// not known yet. Broken structure, missing arguments and a real in concat() still fail.
// Assignment, "&" and "|" are refused here although evaluate() accepts them.
void TestVXeval::checkMode_data()
{
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    QTest::newRow("undefined variable") << QByteArray("nosuch > 1") << true << QString();
    QTest::newRow("assignment") << QByteArray("q = 1") << false << QString(SYNTAX);
    QTest::newRow("bit and") << QByteArray("a & b") << false << QString(SYNTAX);
    QTest::newRow("bit or") << QByteArray("a | b") << false << QString(SYNTAX);
    QTest::newRow("divide by zero") << QByteArray("5 / 0") << true << QString();
    QTest::newRow("remainder by zero") << QByteArray("5 % 0") << true << QString();
    QTest::newRow("text arithmetic") << QByteArray("\"a\" + 1 - s * 2 / s % s") << true << QString();
    QTest::newRow("text negated") << QByteArray("-s + !s") << true << QString();
    QTest::newRow("bad date") << QByteArray("julian(5) + year(0.5) + time(\"x\")") << true << QString();
    QTest::newRow("negative sqrt") << QByteArray("sqrt(-1)") << true << QString();
    QTest::newRow("field types") << QByteArray("field(1, 1.5)") << true << QString();
    QTest::newRow("concat real still fails")
        << QByteArray("concat(\"x\", 1.5)") << false << QStringLiteral("concat(): bad parameter");
    QTest::newRow("missing argument still fails")
        << QByteArray("index(\"x\")") << false << QStringLiteral("index(): bad parameter");
    QTest::newRow("structure still fails") << QByteArray("(1") << false << QString(SYNTAX);
}

void TestVXeval::checkMode()
{
    QFETCH(QByteArray, expr);
    QFETCH(bool, valid);
    QFETCH(QString, message);

    VXeval ev;
    defineFixture(ev);
    // checkSyntax() returns 1 for a valid text and 0 for a bad one, the reverse of evaluate(),
    // where 0 means success.
    QCOMPARE(ev.checkSyntax(expr.constData()), valid ? 1 : 0);
    QCOMPARE(QString::fromUtf8(ev.getErrMsg()), message);
    // Check mode ends with the call: the same division fails afterwards.
    QCOMPARE(ev.evaluate("5 / 0"), 1);
}

void TestVXeval::variablesOutliveFailures()
{
    VXeval ev;
    // The check adds an unknown name to the variable table with the integer value 1, and the entry
    // stays there after the call.
    QCOMPARE(ev.checkSyntax("nosuch + 1"), 1);
    const var_s *v = ev.find_vxn("nosuch");
    QVERIFY(v);
    QCOMPARE(v->vval.ival, 1LL);

    // The assignment is refused, yet the name is already in the table, here with the value 0.
    QCOMPARE(ev.checkSyntax("x = 1"), 0);
    v = ev.find_vxn("x");
    QVERIFY(v);
    QCOMPARE(v->vval.ival, 0LL);

    // An assignment already applied stays when a later part fails.
    QCOMPARE(ev.evaluate("(y = 7) + \"t\""), 1);
    QCOMPARE(ev.find_vxn("y")->vval.ival, 7LL);
    // The failure resets the result to integer 0 while the variable keeps its 7. The next
    // successful call clears the message.
    QCOMPARE(ev.getResult()->vtype, int(VX_INT));
    QCOMPARE(ev.getResult()->ival, 0LL);
    QCOMPARE(ev.evaluate("y"), 0);
    QCOMPARE(QByteArray(ev.getErrMsg()), QByteArray());
}

void TestVXeval::assignmentAndTextReplacement()
{
    VXeval ev;
    QCOMPARE(ev.evaluate("x = 5"), 0);
    QCOMPARE(ev.getResult()->ival, 5LL);
    QCOMPARE(ev.find_vxn("x")->vval.vtype, int(VX_INT));

    // Replacing a text value releases the old one once (the sanitizer build
    // reports a leak or a double release).
    QCOMPARE(ev.evaluate("x = \"a\""), 0);
    QCOMPARE(ev.evaluate("x = \"b\""), 0);
    // The value is replaced a hundred times; the last index, 99, is odd, so "odd" remains.
    for (int i = 0; i < 100; ++i)
        ev.addDefine("x", i % 2 ? "odd" : "even");
    QCOMPARE(QByteArray(ev.find_vxn("x")->vval.sval), QByteArray("odd"));
    QCOMPARE(ev.evaluate("concat(x, \"!\")"), 0);
    QCOMPARE(QByteArray(ev.getResult()->sval), QByteArray("odd!"));

    // Names are refused silently; empty texts are stored as empty texts.
    QVERIFY(!ev.addDefine("1x", 1));
    QVERIFY(!ev.addDefine("", 1));
    QVERIFY(!ev.addDefine(nullptr, 1));
    // The cast picks the text overload; a bare nullptr has no text type of its own. The null
    // pointer is stored as an empty text, not refused.
    QVERIFY(ev.addDefine("$(A)", static_cast<const char *>(nullptr)));
    QCOMPARE(QByteArray(ev.find_vxn("$(A)")->vval.sval), QByteArray());
    QVERIFY(ev.addDefine("_n", 3L));
    QCOMPARE(ev.evaluate("_n * 2"), 0);
    QCOMPARE(ev.getResult()->ival, 6LL);
}

void TestVXeval::aKeptTextFollowsItsVariables()
{
    VXeval ev;
    defineFixture(ev);
    const char text[] = "x > 3 && s == \"abc\" || r > 9";
    // Gives 1 or 0 for an integer result and a negative number otherwise, so a failure can't pass
    // for "false". Return code 1 becomes -2, and a result of another type becomes -1.
    auto truth = [&]() {
        const int rc = ev.evaluate(text);
        return rc == 0 && ev.getResult()->vtype == VX_INT ? int(ev.getResult()->ival) : -rc - 1;
    };
    QCOMPARE(truth(), 1);
    QCOMPARE(truth(), 1);
    // With x at 1 the left part fails, and r at 2.5 is not above 9. A kept text has to read the
    // current values, not those it first saw.
    ev.addDefine("x", 1);
    QCOMPARE(truth(), 0);
    // This changes the type of r as well as its value, so a kept text can't assume the types it
    // was first read with.
    ev.addDefine("r", "10");
    QCOMPARE(truth(), 0); // "10" against 9 compares texts: "10" < "9"
    ev.addDefine("r", 10.5);
    QCOMPARE(truth(), 1);
    // Emptied, the table no longer holds the variables the text was read with.
    ev.clear();
    QCOMPARE(truth(), -2);
    QCOMPARE(QString::fromUtf8(ev.getErrMsg()), QStringLiteral("undefined variable 'x'"));
    ev.addDefine("x", 4);
    ev.addDefine("s", "abc");
    ev.addDefine("r", 0);
    QCOMPARE(truth(), 1);
    QCOMPARE(truth(), 1);
    // Check mode still defines what the text names.
    VXeval check;
    QCOMPARE(check.checkSyntax(text), 1);
    QCOMPARE(check.checkSyntax(text), 1);
    QVERIFY(check.find_vxn("s"));
}

void TestVXeval::keptIntegerComparisons()
{
    // Every operator on a left side below, equal to and above the right,
    // the variable on either side, evaluated the long way and then kept.
    struct Op
    {
        const char *text;
        // The expected truth when the left side is smaller than, equal to or greater than the
        // right.
        bool below, equal, above;
    };
    const Op ops[] = { { "==", false, true, false }, { "!=", true, false, true }, { "<", true, false, false },
        { ">", false, false, true }, { "<=", true, true, false }, { ">=", false, true, true } };
    for (const Op &op : ops) {
        for (const bool variableLeft : { true, false }) {
            const QByteArray text
                = variableLeft ? QByteArray("x ") + op.text + " 2" : QByteArray("2 ") + op.text + " x";
            VXeval ev;
            // Against the constant 2 these values are below, equal and above; the final 1 goes
            // back, so an answer remembered from the first pass is not enough. The evaluator stays
            // the same, and only x changes.
            for (const long long x : { 1LL, 2LL, 3LL, 1LL }) {
                ev.addDefine("x", x);
                const long long left = variableLeft ? x : 2;
                const long long right = variableLeft ? 2 : x;
                // For "2 < x" with x at 3 the left side is 2 and the right 3, so the "below"
                // column applies and 1 is expected.
                const bool want = left < right ? op.below : left == right ? op.equal : op.above;
                for (int round = 0; round < 2; ++round) {
                    QCOMPARE(ev.evaluate(text.constData()), 0);
                    QVERIFY2(ev.getResult()->vtype == VX_INT && ev.getResult()->ival == (want ? 1 : 0),
                        qPrintable(QString::fromLatin1(text) + QStringLiteral(" with x=") + QString::number(x)));
                }
            }
        }
    }
}

void TestVXeval::cutoffYear()
{
    VXeval ev;
    QCOMPARE(ev.getCutoffYear(), 1990);
    ev.setCutoffYear(1900);
    QCOMPARE(ev.evaluate("julian(\"08/12/31\")"), 0);
    QCOMPARE(ev.getResult()->ival, QDate(1908, 12, 31).toJulianDay());
    // A cutoff of 1850 is not taken over: the getter still gives 1900.
    ev.setCutoffYear(1850);
    QCOMPARE(ev.getCutoffYear(), 1900);
    // The window now runs from 2030 to 2129, so 29 can only be 2129.
    ev.setCutoffYear(2030);
    QCOMPARE(ev.evaluate("year(\"29/06/01\")"), 0);
    QCOMPARE(ev.getResult()->ival, 2129LL);
}

void TestVXeval::todayReadsTheClock()
{
    // Pins the clock half an hour before midnight, so the expected day number is fixed and must
    // still be that of 31 December.
    VXdateTime::setClockForTests(QDateTime(QDate(2008, 12, 31), QTime(23, 30)));
    VXeval ev;
    QCOMPARE(ev.evaluate("today() + 1"), 0);
    QCOMPARE(ev.getResult()->ival, 2454833LL);
    QCOMPARE(ev.evaluate("today() == julian(\"2008/12/31\")"), 0);
    QCOMPARE(ev.getResult()->ival, 1LL);
    ev.addDefine("a", 100);
    QCOMPARE(ev.evaluate("today + (a)"), 0);
    QCOMPARE(ev.getResult()->ival, 2454832LL);
    // A null date-time brings the real clock back, which the comparison below relies on. Left out,
    // the pinned date would stay in force for later tests in the same process.
    VXdateTime::setClockForTests(QDateTime());
    QCOMPARE(VXeval::today(), int(QDate::currentDate().toJulianDay()));
}

void TestVXeval::clearForgetsEverything()
{
    VXeval ev;
    ev.setCutoffYear(1950);
    ev.addDefine("s", "text");
    // Makes the last result a text, so that the integer type after clear() shows the result was
    // reset too.
    QCOMPARE(ev.evaluate("s"), 0);
    ev.clear();
    QVERIFY(!ev.getVarTable());
    QCOMPARE(ev.getResult()->vtype, int(VX_INT));
    // The cutoff year is a setting, not a variable, and outlives clear().
    QCOMPARE(ev.getCutoffYear(), 1950);
    QCOMPARE(ev.evaluate("s"), 1);
    QCOMPARE(QByteArray(ev.getErrMsg()), QByteArray("undefined variable 's'"));
}

void TestVXeval::messagesStayValidUtf8()
{
    VXeval ev;
    // A long name with bytes that are no UTF-8 inside its brackets.
    QByteArray name = "$(" + QByteArray(600, 'a') + "\xff\xc3)";
    // 0xff never occurs in UTF-8, and 0xc3 needs a continuation byte where the bracket stands. The
    // message quotes the name, so it must not pass these bytes on as they are.
    QCOMPARE(ev.evaluate(name.constData()), 1);
    const QByteArray message = ev.getErrMsg();
    QVERIFY(message.startsWith("undefined variable '$(aaaa"));
    QVERIFY(message.size() > 600);
    // Decoding replaces invalid bytes, so the message survives the round trip unchanged only if it
    // was valid UTF-8. The size check above shows that the long name was not cut short.
    QVERIFY(QString::fromUtf8(message).toUtf8() == message);
}

OST_TEST(TestVXeval)
#include "tst_vxeval.moc"
