/*
 * Compiles small edit check programs from source text, runs them through interp() and compares
 * what they leave behind: run code, messages and globals. The first test class covers the language
 * rules, call lists, run limits, tracing and the agreement between the interpreter's quick paths
 * and its plain walk. The second repeats number conversions under a locale with a decimal comma.
 * The compiled program, the trace level, insn_count and the stack positions sp and gp are global
 * state, so a test has to compile before it runs, and init() resets things between tests.
 */
#include "OstTest.h"

#include "EcFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace {

// Globals of every kind, a blank or two, and helpers whose declared result
// type hides what they return, so that run-time rules are reached.
const QByteArray kValues = "date format \"YY/MM/DD\"\n"
                           "number r, a, b, c = 0; string s; date d; time t;\n"
                           "number text() { return \"ab\"; }\n"
                           "number blank() { number x; return x; }\n"
                           "number count() { c = c + 1; return 0; }\n";

const QByteArray kCalls = "number cnt = 0, last; string txt; date dd; time tt;\n"
                          "edit a() { cnt = cnt + 1; }\n"
                          "edit b() { cnt = cnt + 10; }\n"
                          "edit stop() { exit; }\n"
                          "edit args(number n, string s) { last = n; txt = s; }\n"
                          "edit dates(date x, time y) { dd = x; tt = y; }\n"
                          "edit early() { return; cnt = 99; }\n"
                          "edit loop() { while (1) ; }\n"
                          "number notedit() { return 1; }\n";

// Keeps run errors (R:) and vxmessage() output (M:) in the order they were given. Trace lines (T:)
// and compile errors (E:) are dropped, so lists from runs at different trace levels can be
// compared whole.
QStringList runMessages()
{
    QStringList out;
    for (const QString &m : ectest::messages())
        if (m.startsWith("R: ") || m.startsWith("M: "))
            out << m;
    return out;
}

// Gives one edit that declares n numbers and does nothing else: n = 3 gives "edit e() { number v0,
// v1, v2; }". v0 is written before the loop, so even n = 0 declares one.
QByteArray manyLocals(int n)
{
    QByteArray s = "edit e() { number v0";
    for (int i = 1; i < n; ++i)
        s += ", v" + QByteArray::number(i);
    return s + "; }";
}

} // namespace

// Table tests come in pairs: a slot ending in _data fills the rows, and Qt Test runs the slot of
// the same name once for each row. Many tests end by comparing sp with gp; equal values mean that
// the run, even one that failed, left nothing on the stack above the globals.
class EcInterpTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well as before each plain test function, so a row
    // starts from the reset state and not from what the row before it left.
    void init() { ectest::reset(); }

    // One statement of an edit check, the global it sets, the run code and
    // the messages: the operator and conversion tables.
    void values_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("messages");

        // A row that names no code expects 0 and no messages. The statement has no closing
        // semicolon, because values() adds it, but it may hold several statements. The expected
        // value is written as type and content, such as int:3 or missing:BLANK.
        auto row = [](const char *tag, const char *stmt, const char *name, const char *value, int code = 0,
                       QStringList messages = {}) {
            QTest::newRow(tag) << QByteArray(stmt) << QString(name) << QString(value) << code << messages;
        };
        // arithmetic
        row("integer division truncates", "r = 7 / 2", "r", "int:3");
        // Division truncates towards zero, so -7 / 2 is -3 and the remainder is -7 - (-3 * 2) =
        // -1.
        row("remainder has the left sign", "r = -7 % 2", "r", "int:-1");
        row("float division", "r = 7.0 / 2", "r", "float:3.5");
        // Both operands of % are cut to integers first: 7.5 % 2 becomes 7 % 2, which is 1. The
        // same cut turns 5.0 % 0.5 further down into 5 % 0, a run error.
        row("float remainder is an integer", "r = 7.5 % 2", "r", "int:1");
        row("integers wrap", "r = 9223372036854775807 + 1", "r", "int:-9223372036854775808");
        // The true quotient, 9223372036854775808, does not fit in a signed 64-bit integer and
        // wraps back to the smallest one. The plain C++ division is undefined for this pair and
        // traps on common processors, so it needs a case of its own.
        row("smallest divided by -1", "r = (-9223372036854775807 - 1) / -1", "r", "int:-9223372036854775808");
        // The failing statement assigns nothing: only c has a starting value in kValues, so r is
        // still BLANK when the run ends with code 3.
        row("division by zero", "r = 5 / 0", "r", "missing:BLANK", 3,
            { "R: In 'test.ec', line 6 (/): division by zero" });
        row("float division by zero", "r = 5 / 0.0", "r", "missing:BLANK", 3,
            { "R: In 'test.ec', line 6 (/): division by zero" });
        row("modulus by zero", "r = 5 % 0", "r", "missing:BLANK", 3,
            { "R: In 'test.ec', line 6 (%): modulus by zero" });
        row("float modulus truncating to zero", "r = 5.0 % 0.5", "r", "missing:BLANK", 3,
            { "R: In 'test.ec', line 6 (%): modulus by zero" });
        row("strings join", "s = \"ab\" + \"cd\"", "s", "string:abcd");
        row("string grows", "s = \"a\"; s = s + \"b\"; s = s + \"c\"; r = vxlength(s)", "s", "string:abc");
        row("blank string grows", "s = s + \"b\"", "s", "string:b");
        // text() is declared as a number but returns a string, so the program compiles and the bad
        // operation comes up only at run time, with code 1.
        row("strings do not subtract", "r = text() - text()", "r", "missing:BLANK", 1,
            { "R: In 'test.ec', line 6 (-): Bad string operation" });
        row("blank and string give the string", "s = blank() * text()", "s", "string:ab");
        row("missing operand gives blank", "r = a + 1", "r", "missing:BLANK");
        row("power", "r = 2 ^ 10", "r", "int:1024");
        row("fractional power", "r = 2 ^ 0.5", "r", "float:1.4142135623730951");
        row("power of blank", "r = a ^ 2", "r", "missing:BLANK");
        row("impossible power is blank", "r = 0 ^ -1", "r", "missing:BLANK");
        row("square root whole", "r = sqrt(16)", "r", "int:4");
        // The root is rounded to single precision, so its digits part from the double value
        // 1.4142135623730951 after the seventh decimal.
        row("square root in single precision", "r = sqrt(2)", "r", "float:1.4142135381698608");
        row("int truncates", "r = int(-3.9)", "r", "int:-3");
        // A float too large for 32 bits ends as the smallest 32-bit integer, although the integers
        // of the arithmetic rows above are 64 bits wide.
        row("int of a huge float", "r = int(1e12)", "r", "int:-2147483648");
        row("negation", "r = -(3)", "r", "int:-3");
        row("negation of a string", "r = -text()", "r", "missing:BLANK", 1,
            { "R: In 'test.ec', line 6 (unary minus): Interpreter Error: Bad type 3 in unary operation" });
        row("not", "r = !5 + !0", "r", "int:1");
        row("not of blank", "r = !a", "r", "missing:BLANK", 1,
            { "R: In 'test.ec', line 6 (!): Unable to convert from missing value to integer" });
        // comparisons
        row("blank equals blank", "r = a == b", "r", "int:1");
        // Comparisons treat blank as a value: two blanks are equal, neither is below the other,
        // and a blank differs from 5. Arithmetic does not, since a + 1 stays blank.
        row("blank not below blank", "r = a < b", "r", "int:0");
        row("blank not equal to a number", "r = a != 5", "r", "int:1");
        row("blank equal to a number", "r = a == 5", "r", "int:0");
        row("byte order of strings", "r = \"B\" < \"a\"", "r", "int:1");
        row("float against integer", "r = 2.5 > 2", "r", "int:1");
        // The text is written in the date format that kValues declares, so it equals the date.
        // Text that is no date is simply unequal, without a run error: == gives 0 and != gives 1
        // in the next two rows.
        row("date against its text", "d = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0); r = d == \"26/12/16\"", "r",
            "int:1");
        row("date against no date", "d = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0); r = d == \"nodate\"", "r",
            "int:0");
        row("date unequal to no date", "d = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0); r = \"x\" != d", "r",
            "int:1");
        // logic and truth
        row("both sides always run", "r = count() && count() || count()", "c", "int:3");
        // The truth of a text depends on whether it has characters, not on the number it spells,
        // so "0" takes the first branch.
        row("text 0 is true", "if (\"0\") r = 1; else r = 2", "r", "int:1");
        row("blank is false", "if (a) r = 1; else r = 2", "r", "int:2");
        row("empty text is false", "if (\"\") r = 1; else r = 2", "r", "int:2");
        // assignment conversions
        row("text into a number", "r = \"12abc\"", "r", "int:12");
        // The text decides which kind of number results: "1.5" becomes a float, while "12abc"
        // above gives the integer made of its leading digits.
        row("decimal text into a number", "r = \"1.5\"", "r", "float:1.5");
        row("number into a string", "s = 42", "s", "string:42");
        row("float into a string", "s = 2.5", "s", "string:2.500000");
        // text built-ins
        row("substring from 0", "s = vxsubstr(\"abcdef\", 0, 3)", "s", "string:abc");
        row("substring past the end", "s = vxsubstr(\"abc\", 4, 1)", "s", "string:");
        // Positions count from 1, so 5 starts at the e, and the length of 10 is cut to the two
        // characters that are left. A start of 0, as in the first row, gives the same as 1.
        row("substring cut at the end", "s = vxsubstr(\"abcdef\", 5, 10)", "s", "string:ef");
        row("substring by characters", "s = vxsubstr(\"Größe\", 3, 2)", "s", "string:öß");
        row("length in characters", "r = vxlength(\"Größe\")", "r", "int:5");
        row("middle field", "s = vxgetfield(\"a|b|c\", 2, \"\")", "s", "string:b");
        row("field past the end", "s = vxgetfield(\"a,b\", 3, \",\")", "s", "string:");
        // The result is the position of the last character matched, counted from 1, or 0 for no
        // match: "world" fills positions 7 to 11 of "hello world". The third argument holds option
        // letters.
        row("match", "r = vxmatch(\"world\", \"hello world\", \"\")", "r", "int:11");
        row("anchored match", "r = vxmatch(\"world\", \"hello world\", \"B\")", "r", "int:0");
        row("fuzzy swap", "r = vxmatch(\"wrold\", \"hello world\", \"F\")", "r", "int:11");
        row("fuzzy needs four letters", "r = vxmatch(\"wrl\", \"hello world\", \"F\")", "r", "int:0");
        row("ignore case", "r = vxmatch(\"WORLD\", \"hello world\", \"C\")", "r", "int:11");
        // The result belongs to the last word of the pattern, not to the last one in the text:
        // hello ends at position 9, although world ends later, at 22.
        row("words in any order", "r = vxmatch(\"world hello\", \"say hello to the world\", \"W\")", "r", "int:9");
        row("words in order", "r = vxmatch(\"world hello\", \"say hello to the world\", \"WB\")", "r", "int:0");
        row("whole words only", "r = vxmatch(\"wor\", \"hello world\", \"W\")", "r", "int:0");
        row("punctuation as space", "r = vxmatch(\"a b\", \"a-b\", \"P\")", "r", "int:3");
        // Ignored characters still count in the position, so "ab" found in "a b" ends at 3 and not
        // at 2.
        row("white space ignored", "r = vxmatch(\"ab\", \"a b\", \"S\")", "r", "int:3");
        // missing values and dates
        row("missing of empty text", "r = vxmissing(\"\") + vxblank(\"\")", "r", "int:2");
        // Adding the two built-ins checks both in one row: 2 when both say yes, 0 when neither
        // does.
        row("missing of blank", "r = vxmissing(a) + vxblank(a)", "r", "int:2");
        row("missing of a number", "r = vxmissing(5) + vxblank(5)", "r", "int:0");
        row("missing code of no missing value", "s = vxmisscode(5)", "s", "string:");
        row("today is a date", "d = vxtoday(); r = d > 40000", "r", "int:1");
        row("date to text", "d = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0); s = vxdatetostr(d, \"DD.MM.YYYY\")",
            "s", "string:16.12.2026");
        row("number to text as date", "s = vxdatetostr(5, \"DD.MM.YYYY\")", "s", "string:*");
        // A date that cannot be read gives a missing value of another kind than BLANK, shown as
        // missing:'' here.
        row("bad date is missing", "d = vxstrtodate(\"99/99/99\", \"YY/MM/DD\", 1940, 0)", "d", "missing:''");
        row("dates are printed in messages",
            "d = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0); vxmessage(\"on \", d, \" \", 3)", "d", "int:2461390",
            0, { "M: on 26/12/16 3" });
        row("blank date printed", "vxmessage(d)", "d", "missing:BLANK", 0, { "M: ?\?/?\?/?\?" });
        // Dates are held as day numbers, so the difference is in days: the 16th less the 1st is
        // 15.
        row("date difference",
            "r = vxstrtodate(\"26/12/16\", \"YY/MM/DD\", 1940, 0) - vxstrtodate(\"26/12/01\", "
            "\"YY/MM/DD\", 1940, 0)",
            "r", "int:15");
    }

    void values()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, code);
        QFETCH(QStringList, messages);
        QCOMPARE(ectest::compileSource(kValues + "edit e() { " + statement + "; }"), 0);
        QCOMPARE(interp("e"), code);
        QCOMPARE(ectest::global(name.toUtf8().constData()), value);
        QCOMPARE(runMessages(), messages);
        QCOMPARE(sp, gp);
    }

    // The entry point: call lists, argument texts, run codes.
    void calls_data()
    {
        QTest::addColumn<QByteArray>("list");
        // 0 means that the list ran to its end. The rows tie 7 to the instruction limit, 8 to exit
        // and 9 to a name that is no edit. Such a code also drops the rest of the list: where a
        // follows the call that stopped, cnt stays 0.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("globals");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("two calls") << QByteArray("a, b") << 0 << QStringList { "cnt=int:11" } << QStringList();
        // Semicolons part the calls as commas do, and empty entries and blanks are skipped, so a
        // and b run once each: 1 + 10 = 11.
        QTest::newRow("any separator") << QByteArray(" a;;b ") << 0 << QStringList { "cnt=int:11" } << QStringList();
        QTest::newRow("exit stops the list")
            << QByteArray("stop, a") << 8 << QStringList { "cnt=int:0" } << QStringList();
        QTest::newRow("unknown edit") << QByteArray("nope") << 9 << QStringList()
                                      << QStringList { "R: Edit Check 'nope' does not exist" };
        QTest::newRow("function is no edit") << QByteArray("notedit, a") << 9 << QStringList { "cnt=int:0" }
                                             << QStringList { "R: Edit Check 'notedit' does not exist" };
        QTest::newRow("number and text") << QByteArray("args(-5, \"x y\")") << 0
                                         << QStringList { "last=int:-5", "txt=string:x y" } << QStringList();
        // The declared type of the parameter decides, not the quotes: "12" arrives as the integer
        // 12 and the bare 3.5 as text. That text keeps its spelling from the list, whereas a float
        // assigned to a string inside a program gets six decimals.
        QTest::newRow("quoted number, decimal text")
            << QByteArray("args(\"12\", 3.5)") << 0 << QStringList { "last=int:12", "txt=string:3.5" } << QStringList();
        QTest::newRow("escaped quote") << QByteArray("args(1, \"a\\\"b\")") << 0 << QStringList { "txt=string:a\"b" }
                                       << QStringList();
        QTest::newRow("empty parentheses")
            << QByteArray("a(), a(  )") << 0 << QStringList { "cnt=int:2" } << QStringList();
        QTest::newRow("missing arguments") << QByteArray("args()") << 1 << QStringList()
                                           << QStringList { "R: Edit check args has wrong number of arguments" };
        // The count is checked before the body runs, so cnt is still 0.
        QTest::newRow("extra argument") << QByteArray("a(1)") << 1 << QStringList { "cnt=int:0" }
                                        << QStringList { "R: Edit check a has wrong number of arguments" };
        QTest::newRow("trailing comma") << QByteArray("args(1,)") << 2 << QStringList()
                                        << QStringList { "R: Edit check args has a bad argument list" };
        QTest::newRow("numbers without comma") << QByteArray("args(1 2)") << 2 << QStringList()
                                               << QStringList { "R: Edit check args has a bad argument list" };
        QTest::newRow("number then letters") << QByteArray("args(3x, 1)") << 2 << QStringList()
                                             << QStringList { "R: Edit check args has a bad argument list" };
        // The message is that of the malformed lists around it, but the run code is 1 and not 2.
        QTest::newRow("two decimal points") << QByteArray("args(1.2.3, 1)") << 1 << QStringList()
                                            << QStringList { "R: Edit check args has a bad argument list" };
        QTest::newRow("unclosed list") << QByteArray("args(1, 2") << 2 << QStringList()
                                       << QStringList { "R: Edit check args has a bad argument list" };
        // A time is held as seconds since midnight: 12 * 3600 + 30 * 60 + 5 = 45005. In the next
        // row, texts that are no date or time arrive as missing values, and the run still ends
        // with 0.
        QTest::newRow("date and time") << QByteArray("dates(\"26/12/16\", \"12:30:05\")") << 0
                                       << QStringList { "dd=int:2461390", "tt=int:45005" } << QStringList();
        QTest::newRow("bad date and time") << QByteArray("dates(\"xx\", \"25:00:00\")") << 0
                                           << QStringList { "dd=missing:''", "tt=missing:''" } << QStringList();
        // return leaves early() before cnt = 99 is reached, and a then raises cnt from 0 to 1.
        // exit, by contrast, ends the whole list.
        QTest::newRow("return ends the edit, the list goes on")
            << QByteArray("early, a") << 0 << QStringList { "cnt=int:1" } << QStringList();
        QTest::newRow("instruction limit") << QByteArray("loop, a") << 7 << QStringList { "cnt=int:0" }
                                           << QStringList { "R: In 'test.ec', line 9 (const): Instruction count limit "
                                                            "exceeded" };
    }

    void calls()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, code);
        QFETCH(QStringList, globals);
        QFETCH(QStringList, messages);
        // The trace level is global and other tests here raise it, so this one sets its own.
        exec_data.trace = 0;
        QCOMPARE(ectest::compileSource("date format \"YY/MM/DD\"\n" + kCalls), 0);
        QCOMPARE(interp(list.constData()), code);
        for (const QString &g : globals) {
            // An entry such as "cnt=int:11" is split at its first equals sign. The name is put
            // back in front of the actual value, so a failed comparison shows which global
            // differs.
            QString name = g.section('=', 0, 0);
            QCOMPARE(name + "=" + ectest::global(name.toUtf8().constData()), g);
        }
        QCOMPARE(runMessages(), messages);
        QCOMPARE(sp, gp);
    }

    void functionExists()
    {
        QCOMPARE(ectest::compileSource(kCalls), 0);
        QCOMPARE(function_exists("a"), 1);
        // Only the name before the parenthesis counts: a takes no arguments, yet a(1, 2) is found.
        QCOMPARE(function_exists("a(1, 2)"), 1);
        QCOMPARE(function_exists("notedit"), 0);
        QCOMPARE(function_exists("nope"), 0);
        // Asking for an unknown edit is silent, while running one gives a message.
        QVERIFY(ectest::messages().isEmpty());
    }

    void instructionLimitIsExact()
    {
        // A loop of n rounds runs a known number of nodes: the check that
        // runs 1,000,000 passes, one more node does not.
        QCOMPARE(ectest::compileSource("number i;\nedit e(number n) { i = 0; while (i < n) i = i + 1; }"), 0);
        QCOMPARE(interp("e(1)"), 0);
        // insn_count covers the latest run alone. The difference between two rounds and one is
        // therefore the cost of a round, and the first run less that cost is the fixed part that a
        // call with no rounds would take.
        const int one = insn_count;
        QCOMPARE(interp("e(2)"), 0);
        const int perRound = insn_count - one;
        const int base = one - perRound;
        // Integer division rounds down to the last round that still fits. With a base of 10 and 9
        // nodes per round, n would be 999990 / 9 = 111110, and the run would end on exactly
        // 1,000,000.
        const int n = (1000000 - base) / perRound;
        QCOMPARE(interp(QByteArray("e(" + QByteArray::number(n) + ")").constData()), 0);
        QCOMPARE(insn_count, base + perRound * n);
        // Makes sure that a single further round crosses the limit; otherwise the run with n + 1
        // rounds would prove nothing about where the limit lies.
        QVERIFY(insn_count + perRound > 1000000);
        QCOMPARE(interp(QByteArray("e(" + QByteArray::number(n + 1) + ")").constData()), 7);
    }

    // The shortcuts for common statements count the same nodes as the plain
    // walk, which a node trace (level 9) takes.
    void shortcutsCountAlike()
    {
        QCOMPARE(ectest::compileSource("number r; string t;\n"
                                       "number sq(number x) { return x * x; }\n"
                                       "edit e(number n) { number i; i = 0; t = \"\";\n"
                                       "  while (i < n) { r = sq(i) % 7 + vxlength(t); t = t + \"x\"; i = i + 1; } }"),
            0);
        QCOMPARE(interp("e(5)"), 0);
        const int fast = insn_count;
        const QString value = ectest::global("r") + ectest::global("t");
        exec_data.trace = 9;
        QCOMPARE(interp("e(5)"), 0);
        exec_data.trace = 0;
        QCOMPARE(insn_count, fast);
        QCOMPARE(ectest::global("r") + ectest::global("t"), value);
        // In the last round i is 4, so sq(4) % 7 is 2, and t still has four characters, which
        // makes r 6. The append that follows gives t its fifth.
        QCOMPARE(value, QString("int:6string:xxxxx"));
    }

    // Integer conditions, assigned values and calls of functions that only
    // return such values are computed in place; with calls traced (level 2)
    // the walk takes them as it always did. Both must end alike: run code, instruction
    // count, messages and every global, over the cases where computing in
    // place has to give way to the walk.
    void integerExpressionsInPlaceAsTheWalk_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("call");

        // sq, sub, withg, dt and first only return a value, while notpure and pick also add to s,
        // so a call that is dropped or made twice shows up in that global. dt is declared as a
        // number but returns a date.
        const QByteArray head = "number r, q, g = 3, blank; string s; date d; number f;\n"
                                "number sq(number x) { return x * x; }\n"
                                "number sub(number a, number b) { return a - b; }\n"
                                "number withg(number x) { return x + g; }\n"
                                "number dt() { return d; }\n"
                                "number notpure(number x) { s = s + \"y\"; return x; }\n"
                                "number first(number a, number b) { return a; }\n"
                                "number pick(number k) { if (k > 2) return k * 2; s = s + \"p\"; return 0; }\n";
        // The same body goes into e, which has no parameter, and into n, which has one, so a row
        // can choose whether an argument lies on the stack while the body runs. Rows that name no
        // call run e.
        auto row = [&](const char *name, const QByteArray &body, const char *call = "e") {
            QTest::newRow(name) << (head + "edit e() {\n" + body + "\n}\nedit n(number k) {\n" + body + "\n}\n")
                                << QByteArray(call);
        };
        row("arithmetic and comparisons",
            "r = (7 * 6 - 2) / 3 % 5 + (4 > 3) + (4 >= 5) + (1 < 2) + (2 <= 2) + (3 == 3) + (3 != 3);");
        row("division by zero", "q = 0; r = 5 / q;");
        row("modulus by zero", "q = 0; r = 5 % q;");
        // q is -1, the divisor for which the smallest integer has no quotient that fits.
        row("by minus one", "q = 0 - 1; r = (0 - 9223372036854775807 - 1) / q; f = 7 % q;");
        row("wrapping", "r = 9223372036854775807; r = r + 1; q = r * 3;");
        row("calls", "r = sq(sq(3)) + sub(10, 4) + withg(1);");
        row("call of a function that does more", "r = notpure(4) + 1;");
        // With q = 5 and g = 3 the terms are sq(7) = 49, sq(-2) = 4, withg(9) = 12 and first(25,
        // 3) = 25, so r is 90. An argument used twice must keep one value, and names must be
        // looked up in the caller, not in the function called.
        row("arguments read twice and passed on", "q = 5; r = sq(q + 2) + sq(sub(g, q)) + withg(sq(g)) + first(sq(q), g);");
        // first() never reads b, but leaving out 5 / q for that reason would lose its division by
        // zero.
        row("argument not read that fails", "q = 0; r = first(1, 5 / q);");
        row("text argument not read", "s = \"abc\"; r = first(2, s); q = first(3, vxlength(s));");
        row("date arithmetic", "d = 100; r = d - 50; q = d + 1;");
        row("dates added", "d = 100; r = dt() + dt();");
        row("floating point value", "f = 1.5; r = f + 1; q = f > 1;");
        row("text variable", "s = \"abc\"; r = vxlength(s) * 2; q = s > 1;");
        row("blank variables", "r = vxlength(s); q = blank + 1;");
        row("text in a number", "s = \"12\"; q = 1; r = q + vxlength(s);");
        // Builds 40 opening parentheses, a 1 and 40 times " + 1)", which balances them and adds up
        // to 41.
        QByteArray deep = "r = " + QByteArray(40, '(') + "1";
        for (int i = 0; i < 40; ++i)
            deep += " + 1)";
        row("deep parentheses", deep + ";");
        row("conditions",
            "r = 0; q = 0; while (r < 10) { r = r + 1; if (r % 3 == 0) q = q + r; } if (vxlength(s)) q = 0;");
        row("limit inside an assignment", "r = 0; while (1) r = r + sq(2) * g;");
        // The loop would end at r = 1000003, but a round takes more than one node, so the limit of
        // 1,000,000 nodes comes first. Both runs must stop at the same node, or r and the count
        // differ.
        row("limit inside a condition", "r = 0; while (sub(r, 0) < 1000000 + g) r = r + 1;");
        row("limit on an append", "s = \"\"; while (1) s = s + \"y\";");
        row("limit in a branch", "r = 0; q = 0; while (1) { if (r < 5) r = r + 1; else q = q + 1; }");
        // Odd values of r are skipped and 42 leaves the loop, so q gathers 2 + 4 + ... + 40 = 420.
        row("break and continue in branches",
            "r = 0; q = 0; while (r < 50) { r = r + 1; if (r % 2) continue; if (r > 40) break; q = q + r; }");
        // pick(3) returns 6 from inside its branch. pick(1) goes on to add "p" to s and returns 0,
        // so r is 6 and q is pick(6) = 12.
        row("return from a branch", "r = pick(3) + pick(1); q = pick(r);");
        row("nested loops", "r = 0; s = \"\"; while (r < 3) { q = 0; while (q < 4) { q = q + 1; s = s + \"z\"; } r = r + 1; }");
        // The text is grown, emptied, replaced by a longer one and then by shorter ones, so a
        // stale length or a block too small would show in r or s. The long text has 35 characters,
        // and the loop adds 3 a round until r reaches 62.
        row("texts assigned",
            "s = \"abc\"; s = s + \"d\"; s = \"\"; s = \"a text longer than the block before\"; r = vxlength(s); "
            "while (r < 60) { s = \"x\"; s = s + \"yz\"; r = r + vxlength(s); } q = 0; s = q; s = \"after a number\";");
        row("limit on a text assigned", "while (1) s = \"ab\";");
        // The letter takes two bytes in UTF-8 but counts as one character, so bytes and length
        // drift apart as s grows. Each length is mixed into r, which lets a wrong one at any step
        // change the final value.
        row("lengths of UTF-8 texts",
            "s = \"\"; r = 0; q = 0; while (q < 30) { s = s + \"\u00f6\"; r = r * 7 % 1000003 + vxlength(s); s = s + \"x\"; "
            "r = r * 7 % 1000003 + vxlength(s); q = q + 1; }");
        // s stays a string when it is given the number 5, so the append makes "5c" and r is 2.
        row("text variable given a number", "s = \"a\"; s = s + \"b\"; s = 5; s = s + \"c\"; r = vxlength(s);");
        row("limit at an argument count", "q = 0; while (1) { q = q + 1; r = withg(sub(q, sq(q))); }", "n(3)");
        QTest::newRow("stack near its end") << (head
            + "number deep(number k) { if (k > 0) return deep(k - 1) + sq(k) + sub(k, 1); return withg(0); }\n"
              "edit e() { r = deep(300); q = deep(330); }\n")
                                            << QByteArray("e");
        // rec() only returns an expression, like the functions computed in place, but never ends.
        // The quick path has to run out of stack just as the walk does.
        QTest::newRow("recursion in place")
            << (head + "number rec(number k) { return rec(k + 1) + 1; }\nedit e() { r = rec(0); }\n")
            << QByteArray("e");
        // With a = 3 and b = 11, r is 33 + 9 = 42, taken before the loop changes the parameter a;
        // q is then 11.
        QTest::newRow("parameters of an edit")
            << (head + "edit e(number a, number b) { r = a * b + sq(a); while (a < b) a = a + 1; q = a; }\n")
            << QByteArray("e(3, 11)");
    }

    void integerExpressionsInPlaceAsTheWalk()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, call);
        // Without this check a source that does not compile would pass: both runs below would
        // return the same "compile failed" list and compare as equal.
        QCOMPARE(ectest::compileSource(source), 0);
        // Each run resets and compiles again, so the second starts with fresh globals and messages
        // and uses nothing that the first worked out from its tree.
        auto run = [&](int trace) {
            ectest::reset();
            if (ectest::compileSource(source))
                return QStringList { "compile failed" };
            exec_data.trace = trace;
            const int rc = interp(call.constData());
            exec_data.trace = 0;
            QStringList out = runMessages();
            // The stack depth goes into the list as a difference, so a quick path that leaves a
            // value behind is caught even where the globals agree.
            out << QString::number(rc) << QString::number(insn_count) << QString::number(sp - gp);
            for (const char *name : { "r", "q", "g", "s", "d", "f" })
                out << ectest::global(name);
            return out;
        };
        const QStringList inPlace = run(0);
        QCOMPARE(inPlace, run(2));
    }

    // What the interpreter works out from a program's tree on first use is
    // worked out again for the next program compiled in its place.
    void recompiledProgramComputedAnew()
    {
        // r starts at 0, so the comparison adds 1: the first program gives (2 + 1) * 10 + 1 = 31
        // and the second 2 * 4 * 10 + 1 = 81. A result kept from the old f would give 31 again.
        const QByteArray body = "edit e() { r = f(2) * 10 + (r < 1000); }\n";
        QCOMPARE(ectest::compileSource("number r = 0;\nnumber f(number x) { return x + 1; }\n" + body), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), QString("int:31"));
        QCOMPARE(ectest::compileSource("number r = 0;\nnumber f(number x) { return x * 4; }\n" + body), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), QString("int:81"));
    }

    void runErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("recursion") << QByteArray("number rec(number n) { return rec(n + 1); }\nedit e() { rec(0); }")
                                   << 4 << "R: In 'test.ec', line 1 (rec): Interpreter Stack overflow";
        QTest::newRow("locals beyond the run stack") << manyLocals(1100) << 4
                                                     << "R: In 'test.ec', line 1 (reserve space): Interpreter Stack "
                                                        "overflow";
        QTest::newRow("nesting beyond the bound")
            << QByteArray("number r;\nedit e() { r = " + QByteArray(7000, '!') + "1; }") << 4
            << "R: In 'test.ec', line 2 (!): Interpreter error: program nested too deeply";
        // Members count from 1, so a group of two takes the indexes 1 and 2. g[2] = 5 passes, and
        // g[3] on the same line ends the run with code 2.
        QTest::newRow("group index") << QByteArray("number r;\nedit e() { number x, y; group g x, y;\n g[2] = 5; r = "
                                                   "y; r = g[3]; }")
                                     << 2 << "R: In 'test.ec', line 3 (g): Bad index of 3 into group 'g'";
        QTest::newRow("study built-in without a study") << QByteArray("string s;\nedit e() { s = vxwhoami(); }") << 4
                                                        << "R: In 'test.ec', line 2 (whoami): no study here";
    }

    void runErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(ectest::compileSource(source), 0);
        QCOMPARE(interp("e"), code);
        QStringList got = runMessages();
        QVERIFY2(!got.isEmpty(), "no message");
        // Only the first message is compared, since that is the one naming the cause.
        QCOMPARE(got.first(), message);
        QCOMPARE(sp, gp);
    }

    void groupsReachTheirMembers()
    {
        // g[2] is y itself and not a copy: the 5 stored through the group is read back under both
        // names, which gives 10.
        QCOMPARE(
            ectest::compileSource("number r;\nedit e() { number x, y; group g x, y; g[2] = 5; r = y + g[2]; }"), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), QString("int:10"));
    }

    void loopsAndReturns()
    {
        // f() returns 30 out of an endless loop when its i is 3. In e the odd numbers are skipped
        // and 8 ends the loop, so s is 2 + 4 + 6 = 12. Both edits and functions have an i of their
        // own.
        QCOMPARE(
            ectest::compileSource("number r, s;\n"
                                  "number f() { number i; i = 0; while (1) { i = i + 1; if (i == 3) return i * 10; "
                                  "} return 0; }\n"
                                  "edit e() { number i; r = f(); s = 0; i = 0;\n"
                                  "  while (i < 10) { i = i + 1; if (i % 2) continue; if (i > 6) break; s = s + "
                                  "i; } }"),
            0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), QString("int:30"));
        QCOMPARE(ectest::global("s"), QString("int:12"));
    }

    void unknownNodeAfterCompileError()
    {
        // The program can be run even though zz is undeclared and the compile reported an error.
        // The run has to end with code 4 and a clean stack.
        QCOMPARE(ectest::compileSource("number r;\nedit e() { r = zz; }"), 1);
        QCOMPARE(interp("e"), 4);
        QCOMPARE(sp, gp);
    }

    void traceLines()
    {
        QCOMPARE(ectest::compileSource("number i;\n"
                                       "edit e() {\n"
                                       " i = 0;\n"
                                       " while (i < 1)\n"
                                       " {\n"
                                       "  if (i == 0) i = i + 1;\n"
                                       " }\n"
                                       "}\n"),
            0);
        exec_data.trace = 5;
        QCOMPARE(interp("e"), 0);
        QStringList trace;
        for (const QString &m : ectest::messages())
            if (m.startsWith("T: "))
                trace << m;
        QCOMPARE(trace,
            (QStringList { "T: starting 'e'", "T:  [    4]:begin WHILE loop", "T:  [    6]:  in IF statement",
                "T:  [    7]:end WHILE loop", "T: finished 'e'" }));
    }

    void globalsSurviveRuns()
    {
        QCOMPARE(
            ectest::compileSource("number n = 2 * 3; string s = \"x\";\nedit e() { n = n + 1; s = s + \"y\"; }"), 0);
        // Initial values are worked out by the compile, so 2 * 3 is there before the first run.
        // Both runs of the list then build on the same globals: 6 + 1 + 1 = 8.
        QCOMPARE(ectest::global("n"), QString("int:6"));
        QCOMPARE(interp("e, e"), 0);
        QCOMPARE(ectest::global("n"), QString("int:8"));
        QCOMPARE(ectest::global("s"), QString("string:xyy"));
        // Freeing the program drops its globals too, which takes both stack positions back to 0.
        free_code();
        QCOMPARE(gp, 0);
        QCOMPARE(sp, 0);
    }
};

OST_TEST(EcInterpTest)

// The interpreter and the compiler read and write numbers as the language
// spells them whatever decimal comma the user's locale has: a locale of
// that kind is made with localedef in a folder of the test's own.
class EcLocaleTest : public QObject
{
    Q_OBJECT
    QTemporaryDir locales;
    QByteArray savedPath;
    // qgetenv() returns an empty array for an unset variable as well as for an empty one, so this
    // flag tells cleanupTestCase() whether to restore LOCPATH or remove it.
    bool hadPath = false;

private slots:
    void initTestCase()
    {
        // A system without the tool skips the class instead of failing it.
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty())
            QSKIP("localedef is not installed (Debian package locales)");
        QVERIFY(locales.isValid());
        QProcess make;
        make.start(localedef,
            { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                locales.filePath(QStringLiteral("de_DE.UTF-8")) });
        QVERIFY(make.waitForFinished(60000));
        // 1 is a warning only; the locale is made.
        QVERIFY2(make.exitCode() <= 1, make.readAllStandardError().constData());
        hadPath = qEnvironmentVariableIsSet("LOCPATH");
        savedPath = qgetenv("LOCPATH");
        // The C library looks for locales in the folders named by LOCPATH, so it has to be set
        // before setlocale() can find the new one. The folder is deleted together with the locales
        // member.
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        // Only the number category is changed. setlocale() returns null when the locale cannot be
        // loaded, which fails the test here.
        QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
        // The C library itself now reads "1.5" as 1.
        QCOMPARE(std::strtod("1.5", nullptr), 1.0);
    }

    void cleanupTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (hadPath)
            qputenv("LOCPATH", savedPath);
        else
            qunsetenv("LOCPATH");
    }

    void init() { ectest::reset(); }

    void conversions_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("messages");
        // The literal has to be read with its decimal point: a reading that stopped there would
        // give 7 / 2 = 3 instead of 3.75.
        QTest::newRow("float literal") << QByteArray("r = 7.5 / 2") << "r"
                                       << "float:3.75" << QStringList();
        QTest::newRow("decimal text into a number") << QByteArray("r = \"1.5\"") << "r"
                                                    << "float:1.5" << QStringList();
        QTest::newRow("float into a string") << QByteArray("s = 2.5") << "s"
                                             << "string:2.500000" << QStringList();
        // The way out is tested as well: formatting by the locale would print 0,250000.
        QTest::newRow("float in a message") << QByteArray("r = 0.25; vxmessage(\"at \", r)") << "r"
                                            << "float:0.25" << QStringList { "M: at 0.250000" };
    }

    void conversions()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QStringList, messages);
        QCOMPARE(ectest::compileSource(kValues + "edit e() { " + statement + "; }"), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global(name.toUtf8().constData()), value);
        QCOMPARE(runMessages(), messages);
    }

    // A decimal argument of the entry point, and a float literal in a
    // compile message.
    void argumentsAndMessages()
    {
        // A conversion that followed the locale would stop at the point and pass 3.
        QCOMPARE(ectest::compileSource("number last;\nedit args(number n) { last = n; }"), 0);
        QCOMPARE(interp("args(3.5)"), 0);
        QCOMPARE(ectest::global("last"), QString("float:3.5"));

        // Two constants in a row are a syntax error, and its message prints the second with six
        // decimals, so the point has to survive there too.
        QVERIFY(ectest::compileSource("number r;\nedit e() { r = 1 2.5; }") > 0);
        QVERIFY2(ectest::messages().contains("E: syntax error, near token '<constant 2.500000>'"),
            qPrintable(ectest::messages().join('\n')));
    }
};

OST_TEST(EcLocaleTest)
#include "tst_ecinterp.moc"
