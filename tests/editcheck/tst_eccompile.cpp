/*
 * Feeds small check sources to the compiler and looks at its messages, the trees it builds and the
 * tables it leaves behind. Some tests also run the compiled edit and read a global, because the
 * value shows how an expression was grouped. Symbols, counters, the node pool and the global stack
 * are shared by the whole program, so init() rebuilds a small schema before each test. Within a
 * test the compile comes first, and looking up a definition only makes sense until free_code()
 * releases the program.
 */
#include "OstTest.h"

#include "EcFixture.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// What a call prints on standard output.
template <typename F> QByteArray captureStdout(F f)
{
    // Standard output is swapped at descriptor level, so text written through stdio by C code is
    // caught too. If the temporary file cannot be opened, f is not run and the result is empty.
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    // Text still buffered from earlier belongs to the real output and has to leave before the
    // switch.
    std::fflush(stdout);
    int saved = dup(1);
    dup2(file.handle(), 1);
    f();
    // Without this flush the text printed by f could still sit in the buffer and go to the real
    // output after the switch back.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // The duplicated descriptor shares its offset with the file, so after the writes it stands at
    // the end.
    file.seek(0);
    return file.readAll();
}

// Gives the newest definition of a name. The last argument 0 keeps the lookup from creating the
// symbol; the result is null both for an unknown name and for a symbol without a definition.
defn_s *top(const char *name)
{
    symbol_s *s = vxlookup(name, 0, 0);
    return s ? s->defn : nullptr;
}

} // namespace

using ectest::addField;

class EcCompileTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. AGE exists on plates 1 and 3,
    // while plates 511 and 510 carry the names accepted as query and reason fields.
    void init()
    {
        ectest::reset();
        addField("AGE", 1, 7, T_INT);
        addField("AGE", 3, 9, T_INT);
        addField("qcstatus", 511, 0, T_INT);
        addField("qcfield", 511, 7, T_INT);
        addField("rsntext", 510, 8, T_STRING);
        vxlookup("AE", SYM_MODULE, 1);
    }

    // Each compile message with its exact text (E: error, W: warning).
    void diagnostics_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("expected");

        // The sources compile in the schema from init(), so AGE, the query and reason fields and
        // module AE are known without a declaration.
        QTest::newRow("clean") << QByteArray("number f(number a) { return a * 2; }\nedit e() { f(1); }")
                               << QStringList();
        QTest::newRow("call with other count")
            << QByteArray("number f(number a) { return a * 2; }\nedit e() { f(1, 2); }")
            << QStringList { "E: 'f' previously used with 1 arguments" };
        // Calling an unknown function declares it as a number function. The later string
        // definition contradicts that, while the number definition in the next row agrees and
        // stays silent.
        QTest::newRow("implicit number then string")
            << QByteArray("edit e() { g(1); }\nstring g(number x) { return \"a\"; }")
            << QStringList { "E: 'g' previously implicitly declared NUMBER" };
        QTest::newRow("implicit number then number")
            << QByteArray("edit e() { g(1); }\nnumber g(number x) { return x; }") << QStringList();
        QTest::newRow("edit returns value")
            << QByteArray("edit e() { return 1; }") << QStringList { "E: edits cannot return values" };
        QTest::newRow("function without value")
            << QByteArray("number f() { return; }") << QStringList { "E: functions must return values" };
        QTest::newRow("edit called") << QByteArray("edit e() { }\nedit d() { e(); }")
                                     << QStringList { "E: 'e' is an edit and cannot be called" };
        QTest::newRow("assignment in if")
            << QByteArray("number a;\nedit e() { if (a = 1) a = 2; }")
            << QStringList { "W: 'if' statement expression contains assignment operator" };
        QTest::newRow("assignment in while")
            << QByteArray("number a;\nedit e() { while (a = 0) a = 2; }")
            << QStringList { "W: 'while' statement expression contains assignment operator" };
        QTest::newRow("empty if") << QByteArray("number x;\nedit e() { if (x) ; }")
                                  << QStringList { "W: 'if' statement without any actions" };
        QTest::newRow("assign to comparison") << QByteArray("number a, b, c;\nedit e() { a > b = c; }")
                                              << QStringList { "E: LHS of expression not assignment compatible" };
        // The first format is accepted, so the message belongs to the second line alone.
        QTest::newRow("second date format") << QByteArray("date format \"YY/MM/DD\"\ndate format \"DD/MM/YY\"")
                                            << QStringList { "E: date format can only be specified once" };
        QTest::newRow("break outside loop")
            << QByteArray("edit e() { break; }") << QStringList { "E: 'break' statement not in a loop" };
        QTest::newRow("continue outside loop")
            << QByteArray("edit e() { continue; }") << QStringList { "E: 'continue' statement not in a loop" };
        // A call may come before the definition, so this cannot be reported at the call itself,
        // only once the source has ended.
        QTest::newRow("called, never defined")
            << QByteArray("edit e() { h(); }") << QStringList { "E: 'h' not defined" };
        QTest::newRow("edit global") << QByteArray("edit x;")
                                     << QStringList { "E: 'edit' cannot be used with global variable declarations" };
        QTest::newRow("hides schema field")
            << QByteArray("number AGE;") << QStringList { "W: variable 'AGE' hides previous/schema declaration" };
        // One bad name gives two messages: the name is not found, and what is left in its place
        // cannot be assigned to.
        QTest::newRow("undefined name") << QByteArray("edit e() { zz = 1; }")
                                        << QStringList { "E: 'zz' not defined or is a group or function",
                                               "E: LHS of expression not assignment compatible" };
        QTest::newRow("function used as variable") << QByteArray("number f() { return 1; }\nedit e() { f = 2; }")
                                                   << QStringList { "E: 'f' not defined or is a group or function",
                                                          "E: LHS of expression not assignment compatible" };
        QTest::newRow("string minus string") << QByteArray("string s;\nedit e() { s = s - s; }")
                                             << QStringList { "E: incompatible types for '-' operator" };
        QTest::newRow("date times number")
            << QByteArray("date d;\nedit e() { d * 2; }") << QStringList { "E: incompatible types for '*' operator" };
        // The difference of two dates is a number, texts can be added, and a date plus a number is
        // a date again.
        QTest::newRow("no message for mixed types")
            << QByteArray("date d; string s, t; number n;\nedit e() { n = d - d; s = s + t; d = d + 1; }")
            << QStringList();
        QTest::newRow("redefinition") << QByteArray("number f() { return 1; }\nnumber f() { return 2; }")
                                      << QStringList { "E: 'f' previously defined" };
        // An edit counts as a number function only where its type agrees. The field AGE is a
        // number, so the edit draws the second message and the number function in the next row
        // does not.
        QTest::newRow("field as edit") << QByteArray("edit AGE() { }")
                                       << QStringList { "E: variable 'AGE' cannot be used as a function/edit",
                                              "E: 'AGE' previously implicitly declared NUMBER" };
        QTest::newRow("field as function of its type") << QByteArray(
            "number AGE() { return 1; }") << QStringList { "E: variable 'AGE' cannot be used as a function/edit" };
        QTest::newRow("not a function") << QByteArray("number x;\nedit e() { x(); }")
                                        << QStringList { "E: 'x' is not a function" };
        QTest::newRow("vxtool text") << QByteArray("number n;\nedit e() { n = vxtool(\"Other\"); }")
                                     << QStringList {
                                            "W: vxtool() parameter not 'DEdavor', 'VXvalidate' or 'Ostrella'"
                                        };
        QTest::newRow("enter value on qualified field")
            << QByteArray("string s;\nedit e() { s = vxvarinfo(AGE[1, 2, 3], VXVAR_ENTER_VALUE); }")
            << QStringList { "W: fully qualified variable 'AGE' used with VXVAR_ENTER_VALUE" };
        // The names are looked up among the fields of plate 511. The first, qcstatus, is accepted;
        // qcfield sits at position 7 and is reported as field 8, counted from 1; nosuch does not
        // exist there.
        QTest::newRow("qc field names") << QByteArray("number n;\nedit e() { n = vxeditqc(AGE, qcstatus, 1, "
                                                      "qcfield, 2, nosuch, 3); }")
                                        << QStringList { "E: QC field 8 may not be modified",
                                               "E: 'nosuch' is not a QC field name" };
        // The two kinds of names are kept apart: rsntext on plate 510 is accepted, and qcstatus is
        // refused although it is a valid query field.
        QTest::newRow("reason field name") << QByteArray("string s;\nedit e() { s = vxreasoninfo(AGE, rsntext) + "
                                                         "vxreasoninfo(AGE, qcstatus); }")
                                           << QStringList { "E: 'qcstatus' is not a reason field name" };
        // AE.AGE, AE[2].AGE and .AGE all pass, so the only message concerns the module that was
        // never entered.
        QTest::newRow("module qualifiers") << QByteArray("number n;\nedit e() { n = AE.AGE + AE[2].AGE + .AGE + "
                                                         "XX.AGE; }")
                                           << QStringList { "E: module 'XX' is not defined" };
        // The same global n is refused in three ways in these rows, and the wording tells whether
        // a module, record keys or a group index was put on it.
        QTest::newRow("local with module")
            << QByteArray("number n;\nedit e() { n = AE.n; }")
            << QStringList { "E: 'n' not defined, is a local or is a group or function" };
        QTest::newRow("local with keys") << QByteArray("number n;\nedit e() { n = n[1, 2, 3]; }")
                                         << QStringList { "E: 'n' not defined, is a local or is a group" };
        QTest::newRow("index of no group") << QByteArray("number n;\nedit e() { n = n[1]; }")
                                           << QStringList { "E: 'n' not defined or is not a group" };
        QTest::newRow("too many parameters") << QByteArray(
            "edit e(number a0, number a1, number a2, number a3, number a4, number a5, number a6, "
            "number a7, number a8, number a9, number b0, number b1, number b2, number b3, number b4, "
            "number b5, number b6, number b7, number b8, number b9, number c0, number c1, number c2, "
            "number c3, number c4, number c5, number c6, number c7, number c8, number c9, number d0, "
            "number d1) { }") << QStringList { "E: 'e' has more than 32 arguments" };
        // The parser resumes at the semicolon after the first error. It then takes in x, = and 3,
        // which is enough for the next error to be reported as well.
        QTest::newRow("missing semicolon resumes")
            << QByteArray("number x;\nedit e() {\n x = 1\n x = 2;\n x = 3 x = 4;\n}")
            << QStringList { "E: syntax error, near token 'x'", "E: syntax error, near token 'x'" };
        // After the semicolon the closing bracket is an error at once, before three tokens have
        // been accepted, so it stays silent.
        QTest::newRow("second error within three tokens is not reported") << QByteArray(
            "number x;\nedit e() { x = 1 x; ) ; x = 2; }") << QStringList { "E: syntax error, near token 'x'" };
        QTest::newRow("unknown one-char token")
            << QByteArray("edit e() { ? }") << QStringList { "E: syntax error, near token '?'" };
        QTest::newRow("error at end of input")
            << QByteArray("edit e() {") << QStringList { "E: syntax error, near token '" };
        QTest::newRow("near a keyword") << QByteArray("edit e() { while while }")
                                        << QStringList { "E: syntax error, near token 'while'" };
        // The message shows a number as a constant with its value, a string by its bare text, and
        // a token without a printable name as unknown.
        QTest::newRow("near a literal") << QByteArray("edit e() { 5 7; }")
                                        << QStringList { "E: syntax error, near token '<constant 7>'" };
        QTest::newRow("near a string") << QByteArray("edit e() { 5 \"x\"; }")
                                       << QStringList { "E: syntax error, near token 'x'" };
        QTest::newRow("near an unnamed token")
            << QByteArray("edit e() { 5 vxdirection; }") << QStringList { "E: syntax error, near token '<unknown>'" };
        // Recovery skips the rest of e up to its closing brace, and f is then parsed normally,
        // which the message about h proves.
        QTest::newRow("broken function skipped to brace")
            << QByteArray("edit e() { ) ; }\nedit f() { h(); }")
            << QStringList { "E: syntax error, near token ')'", "E: 'h' not defined" };
    }

    void diagnostics()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, expected);
        int errors = ectest::compileSource(source);
        // The comparison below reports little about differing lists, so the actual messages are
        // printed in full first.
        if (ectest::messages() != expected)
            qWarning() << ectest::messages();
        QCOMPARE(ectest::messages(), expected);
        // The expected counts come from the prefixes: entries starting with E are errors, the rest
        // warnings. Two error entries and no other give 2 errors and 0 warnings.
        int expectedErrors = 0;
        for (const QString &m : expected)
            expectedErrors += m.startsWith("E: ") ? 1 : 0;
        QCOMPARE(errors, expectedErrors);
        QCOMPARE(warning_cnt, int(expected.size()) - expectedErrors);
    }

    void badTokenInStream()
    {
        QByteArray stream = StreamEncoder::encode("number x;");
        // The zero byte goes in ahead of the last two bytes, so the stream still ends as it was
        // encoded. It is passed to compile_obj directly because source text could not produce such
        // a token.
        stream.insert(stream.size() - 2, char(0));
        compile_obj(stream.constData(), int(stream.size()));
        QCOMPARE(ectest::messages(), QStringList { "E: Bad token: 0" });
    }

    void deepNestingIsBounded()
    {
        // The parser's stacks stop at 10000 entries with a message, not a crash.
        QByteArray deep = "number x;\nedit e() { x = " + QByteArray(12000, '(') + "1" + QByteArray(12000, ')') + "; }";
        ectest::compileSource(deep);
        // The count is checked first, since first() needs a list that is not empty.
        QCOMPARE(ectest::messages().size(), 1);
        QVERIFY(ectest::messages().first().startsWith("E: memory exhausted"));
    }

    void functionShapes()
    {
        QCOMPARE(ectest::compileSource("number f(number a, string b) { number x, y; group g AGE, x, y; return a; }\n"
                                       "edit e() { }\n"
                                       "number n = 3, m;"),
            0);
        defn_s *f = top("f");
        QVERIFY(f);
        // All three flags are masked together, so the comparison also proves that f is not marked
        // as an edit.
        QCOMPARE(f->flags & (DEFN_FUNCTION | DEFN_DEFINED | DEFN_EDIT), DEFN_FUNCTION | DEFN_DEFINED);
        QCOMPARE(f->nargs, 2);
        QCOMPARE(f->argtypes[0], int(T_INT));
        QCOMPARE(f->argtypes[1], int(T_STRING));
        defn_s *e = top("e");
        QCOMPARE(e->flags & DEFN_EDIT, int(DEFN_EDIT));
        QVERIFY(e->code == nullptr); // an edit gets no implicit return
        // The body: reserve (y slot 0, x slot 1), the group's three members, the return.
        node_s *body = f->code;
        QCOMPARE(body->kind, int(N_RESERVE));
        QCOMPARE(QByteArray(body->name), QByteArray("reserve space"));
        // The reserve node holds the list of locals, linked from the last declared to the first,
        // and the slots follow that list.
        defn_s *first = body->value.defn;
        QCOMPARE(QByteArray(first->sym->name), QByteArray("y"));
        QCOMPARE(first->slot, 0);
        QCOMPARE(QByteArray(first->link->sym->name), QByteArray("x"));
        QCOMPARE(first->link->slot, 1);
        // For this body the five kinds are the reserve node, three group members and the return.
        // The bound keeps a longer list from running past the array.
        int kinds[5] = { 0 };
        int i = 0;
        for (node_s *n = body; n && i < 5; n = n->next)
            kinds[i++] = n->kind;
        QCOMPARE(kinds[1], int(N_VAR));
        QCOMPARE(kinds[4], int(N_RETURN));
        // The first statement also points to the end of its list, so the return is found without
        // walking there.
        QCOMPARE(body->last->kind, int(N_RETURN));
        // Parameters and locals left the name stacks again; the field is back on top.
        QVERIFY(top("a") == nullptr);
        QCOMPARE(top("AGE")->flags & DEFN_FIELD, int(DEFN_FIELD));
        // The definitions of one field name are chained, here with plate 1 ahead of plate 3.
        QCOMPARE(top("AGE")->plate, 1);
        QCOMPARE(top("AGE")->next->plate, 3);
        // Globals in the order met, last first within one declaration, on the stack.
        QCOMPARE(gp, 2);
        QCOMPARE(ectest::global("n"), QString("int:3"));
        QCOMPARE(ectest::global("m"), QString("missing:BLANK"));
    }

    void functionGetsImplicitReturn()
    {
        // The source has no return statement and still compiles without an error, because the
        // compiler appends one that gives a constant.
        QCOMPARE(ectest::compileSource("number f(number a) { a = 1; }"), 0);
        node_s *last = top("f")->code->last;
        QCOMPARE(last->kind, int(N_RETURN));
        QCOMPARE(last->child[0]->kind, int(N_CONST));
        // The return follows directly after the assignment, so nothing else was added.
        QCOMPARE(top("f")->code->next->kind, int(N_RETURN));
    }

    void literalsAndLists()
    {
        QCOMPARE(
            ectest::compileSource("number x;\nedit e() { x = -5; x = -2.5; x = -x; vxmessage(\"a\", \"b\"); }"), 0);
        node_s *s = top("e")->code;
        // Child 0 of the statement is the assignment, and child 2 of that is its right side. The
        // minus is folded into the literal, so -5 is one constant, whereas -x further down keeps a
        // negation node.
        node_s *five = s->child[0]->child[2];
        QCOMPARE(five->kind, int(N_CONST));
        QCOMPARE(five->value.i, qint64(-5));
        node_s *half = s->next->child[0]->child[2];
        QCOMPARE(half->kind, int(N_FLOAT));
        QCOMPARE(half->value.f, -2.5);
        QCOMPARE(s->next->next->child[0]->child[2]->kind, int(N_NEG));
        node_s *msg = s->next->next->next;
        QCOMPARE(msg->kind, int(N_MESSAGE));
        QCOMPARE(msg->count, 2);
        // The argument list is built backwards, with the last argument at its head. This matches
        // the right-to-left order in which arguments are evaluated.
        QCOMPARE(QByteArray(msg->child[0]->value.str), QByteArray("b"));
        QCOMPARE(QByteArray(msg->child[0]->next->value.str), QByteArray("a"));
    }

    void precedence_data()
    {
        QTest::addColumn<QByteArray>("expr");
        QTest::addColumn<QString>("value");
        // Grouped from the left this is 8 ^ 2 = 64; from the right it would be 2 ^ 9 = 512.
        QTest::newRow("power from the left") << QByteArray("2 ^ 3 ^ 2") << "int:64";
        // The minus applies first, giving (-2) ^ 2 = 4; the other grouping would give -4.
        QTest::newRow("unary minus binds tighter than power") << QByteArray("-2 ^ 2") << "int:4";
        QTest::newRow("mul before add") << QByteArray("1 + 2 * 3") << "int:7";
        // (10 - 4) - 3 is 3, while 10 - (4 - 3) would be 9.
        QTest::newRow("sub from the left") << QByteArray("10 - 4 - 3") << "int:3";
        QTest::newRow("comparison after add") << QByteArray("1 + 1 == 2") << "int:1";
        // With the and taken first this is 1 || 0 = 1; the other way round it would be 1 && 0 = 0.
        QTest::newRow("and before or") << QByteArray("1 || 0 && 0") << "int:1";
        // The whole statement is r = y = 4, so r can only get 4 if y = 4 is evaluated first and
        // yields its value.
        QTest::newRow("assignment from the right") << QByteArray("y = 4") << "int:4";
        // The cast to string leaves the value an integer.
        QTest::newRow("cast is transparent") << QByteArray("(string)(7)") << "int:7";
        QTest::newRow("else to the nearest if") << QByteArray("0") << "int:0";
    }

    void precedence()
    {
        QFETCH(QByteArray, expr);
        QFETCH(QString, value);
        QCOMPARE(ectest::compileSource("number r, y;\nedit e() { r = " + expr + "; }"), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), value);
    }

    void danglingElse()
    {
        // The else belongs to the inner if, which the outer condition 0 skips altogether, so r
        // stays 1. Bound to the outer if it would set r to 3.
        QCOMPARE(ectest::compileSource("number r;\nedit e() { r = 1; if (0) if (1) r = 2; else r = 3; }"), 0);
        QCOMPARE(interp("e"), 0);
        QCOMPARE(ectest::global("r"), QString("int:1"));
    }

    void recompileKeepsFields()
    {
        QCOMPARE(ectest::compileSource("number AGE2;\nedit e() { AGE2 = 1; }"), 0);
        // Releasing the program removes the edit and the global and empties the global stack, but
        // the schema's fields remain for the next compile.
        free_code();
        QVERIFY(top("e") == nullptr);
        QVERIFY(top("AGE2") == nullptr);
        QCOMPARE(top("AGE")->flags & DEFN_FIELD, int(DEFN_FIELD));
        QCOMPARE(gp, 0);
        // A second release finds nothing left to free and must not take the stack below 0.
        free_code();
        QCOMPARE(gp, 0);
    }

    void printedTree()
    {
        // The local's initialiser becomes an assignment under a decl_expr node, which hangs below
        // the reserve node. The sum is typed INT although one operand is a float.
        QCOMPARE(ectest::compileSource("number f(number a) {\n number x = 2;\n return a + 1.5;\n}"), 0);
        const QByteArray tree = captureStdout([] { dump_node(0, top("f")->code); });
        // Children print in the order child[1], child[2], child[0]; literals
        // have none; a reserve node shows only its variables' initialisers.
        QCOMPARE(tree,
            QByteArray("reserve space (test.ec:3)\n"
                       "|   'decl_expr' (type=INT) (test.ec:2)\n"
                       "|       '=' (type=INT) (test.ec:2)\n"
                       "|           |   const=2 (test.ec:2)\n"
                       "|           'x' (type=INT) (test.ec:2)\n"
                       "'return' (type=INT) (test.ec:3)\n"
                       "    '+' (type=INT) (test.ec:3)\n"
                       "        |   float=1.500000 (test.ec:3)\n"
                       "        'rvalue' (type=INT) (test.ec:3)\n"
                       "            'a' (type=INT) (test.ec:3)\n"));
    }

    void recompilationReclaimsEveryNode()
    {
        // Error recovery drops nodes and texts; releasing the program takes
        // them back, so the pool is whole again.
        ectest::compileSource("string s;\nedit e() { s = \"a\" \"b\"; ) ; s = s + \"c\" }\nnumber n = \"x\" 2;");
        // Without an error the recovery would not have run and the pool checks below would prove
        // nothing about it.
        QVERIFY(error_cnt > 0);
        free_code();
        QCOMPARE(free_node_count % 1024, 0);
        const int whole = free_node_count;
        ectest::compileSource("edit e() { vxmessage(\"x\"); }");
        // The compile has to draw nodes from the pool; otherwise the equal count at the end would
        // hold without anything having been returned.
        QVERIFY(free_node_count < whole);
        free_code();
        QCOMPARE(free_node_count, whole);
    }

    // The last argument of vxlookup decides whether an unknown name is created. Once it exists, a
    // lookup with class 0 finds the same symbol and leaves its class as it was.
    void symbolTable()
    {
        QCOMPARE(symbol_hash(""), 0u);
        QVERIFY(vxlookup("nothing", 0, 0) == nullptr);
        symbol_s *s = vxlookup("nothing", SYM_MODULE, 1);
        QCOMPARE(vxlookup("nothing", 0, 1), s);
        QCOMPARE(s->sym_class, int(SYM_MODULE));
        QVERIFY(set_plate_fields(5, 3, "Plate 5", 2));
        defn_s *d = addField("W", 5, 1, T_INT);
        // The definition is put into the plate's table by hand, since that is where find_defn
        // looks by plate and position.
        plate_fields_defn[5].defs[1] = d;
        QCOMPARE(find_defn(5, 1), d);
        QVERIFY(find_defn(0, 0) == nullptr);
        QVERIFY(find_defn(502, 0) == nullptr);
        QVERIFY(find_defn(5, -1) == nullptr);
        // The plate was set up with three fields, so positions 0 to 2 exist and 3 is the first one
        // beyond the end.
        QVERIFY(find_defn(5, 3) == nullptr);
        // A plate number that does not fit is refused with false, as opposed to plate 5 above.
        QVERIFY(!set_plate_fields(505, 1, "x", 2));
    }
};

OST_TEST(EcCompileTest)
#include "tst_eccompile.moc"
