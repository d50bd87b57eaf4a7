/*
 * Compiles small checks against a study schema, runs them on a record text and compares the calls
 * that reach the handler. The handlers installed here write down each call as text and give back
 * prepared answers, so a test sees both what a built-in passes on and what the check makes of the
 * reply. Compiler, interpreter and handlers share global state, above all exec_data and the two
 * handler pointers. A test therefore builds a bench, sets its answers, compiles, runs, and only
 * then reads calls or record.
 */
#include "OstTest.h"

#include "EcRuntimeFixture.h"

using namespace ectest;

namespace {

using Interactive = Recording<EdcEC>;
using Batch = Recording<BatchEC>;

// Plate 1 of the runtime study, patient 1001 visit 3: VISIT 5, PID 6, AGE 7,
// RATIO 8, SEX 9, VDATE 10, NOTE 11.
const char *const kRecord = "1|1|0000/0000001|254|1|3|1001|42.5|1/2|2||hello|1|c|m";

// The two handlers are owned by the global pointers and not by the bench: its destructor only
// resets the run data, and the next bench deletes them. The ec and batch pointers are valid until
// then.
struct Bench
{
    RuntimeStudy study;
    Interactive *ec = nullptr;
    Batch *batch = nullptr;

    Bench()
    {
        resetLanguage();
        // The schema has to exist before a check is compiled, because names such as AGE and NOTE
        // are resolved against it.
        buildECschema(&study.study);
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = ec = new Interactive;
        batch_handler = batch = new Batch;
    }
    ~Bench() { reset_exec_data(); }

    // The body is wrapped in an edit named t, the name run() calls, with a global number x to take
    // results that a test does not care about. A failed compile prints the handler's error text,
    // since the caller learns only false.
    bool compile(const QByteArray &body)
    {
        QByteArray program = encode("number x;\nedit t() { " + body + " }");
        if (compile_edcec(program, nullptr) != 0) {
            qWarning() << edcec_handler->getErrorString();
            return false;
        }
        return true;
    }

    // Runs t() on the page with the record loaded; the run code.
    int run(const char *record = kRecord)
    {
        // Data and orig get separate copies, so a store into data leaves orig as it was. Both stay
        // allocated after the run, which lets a test read the changed record.
        std::free(exec_data.data);
        std::free(exec_data.orig);
        exec_data.data = ec_strdup(record);
        exec_data.data_len = int(std::strlen(record));
        exec_data.orig = ec_strdup(record);
        // The keys match the visit, patient and plate inside kRecord; built-ins called without
        // keys fall back to them, as in role(1001,3,1). The flags are left alone here, so a test
        // can set view-only mode before the run.
        exec_data.key = 1001;
        exec_data.visit = 3;
        exec_data.plate = 1;
        exec_data.first_field = 7;
        exec_data.entry = EC_FIELD_EXIT;
        ec->calls.clear();
        batch->calls.clear();
        return interp("t");
    }

    // The calls after the automatic-reason switch every run starts with.
    static QStringList after(QStringList calls)
    {
        // Just one leading entry is dropped, so a switch made by the check itself, such as
        // autoreason(0), still shows.
        if (!calls.isEmpty() && calls.first() == QLatin1String("autoreason(1)"))
            calls.removeFirst();
        return calls;
    }
};

// Turns a text like "anyqc=1;editqc=1" into two answers keyed by call name. The answer is
// everything after the first equals sign; it may hold bars, as the record answers do, but no
// semicolon.
void setAnswers(Interactive *ec, const QString &answerText)
{
    ec->answers.clear();
    for (const QString &pair : answerText.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ec->answers.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toUtf8());
}

} // namespace

// Every built-in reaches the handler through its entry point with exactly
// its arguments, and gives the check the handler's answer.
class EcBuiltinBridgeTest : public QObject
{
    Q_OBJECT
private slots:
    // Arguments are evaluated from right to left, so in rows with nested calls the last argument's
    // call is logged first, while the message still joins the results from left to right.
    void passesArguments_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message"); // what the check shows afterwards
        auto row
            = [](const char *name, const char *body, const char *answers, QStringList calls, const char *message = "") {
                  QTest::newRow(name) << QByteArray(body) << QString(answers) << calls << QString(message);
              };
        row("vxtool", "vxtool(\"DEdavor\");", "", { "tool(\"DEdavor\")" });
        row("dedavor", "dedavor();", "", { "tool(\"DEdavor\")" });
        // The name AGE arrives as its position 7. The bar in "too|old" becomes a space, because
        // bars separate the fields of a record. The handler is first asked for an existing query.
        row("vxask", "x = vxask(\"Go?\", 2, \"Yes\", \"No\"); vxmessage(x);", "ask=1",
            { "ask(\"Go?\",2,\"Yes\",\"No\")", "message(111,\"1\")" });
        row("vxaddqc", "x = vxaddqc(AGE, 3, \"too|old\", 1, 2, \"see\", 4); vxmessage(x);", "addqc=9",
            { "anyqc(7,3)", "addqc(7,3,\"too old\",1,2,\"see\",4,\"vxaddqc\")", "message(111,\"9\")" });
        // An anyqc answer of 1 stops the addition: no addqc call follows and the check gets 0.
        row("vxaddqc outstanding", "x = vxaddqc(AGE, 3, \"q\", 1, 2, \"n\"); vxmessage(x);", "anyqc=1",
            { "anyqc(7,3)", "message(111,\"0\")" });
        // The field names arrive as position and value pairs: 16 for VXQCQRY and 14 for VXQCPROB,
        // with the number 3 passed as text.
        row("vxeditqc", "x = vxeditqc(AGE, VXQCQRY, \"new\", VXQCPROB, 3);", "anyqc=1;editqc=1",
            { "anyqc(7,3)", "editqc(7,16=\"new\",14=\"3\",\"vxeditqc\")" });
        row("vxaddreason", "vxmessage(vxaddreason(AGE, \"because\", 1));", "",
            { "addreason(7,\"because\",1,\"\")", "message(111,\"\")" });
        row("vxmessage kinds",
            "vxmessage(\"a\", 1, \"b\"); vxwarning(\"w\"); vxerror(\"e\"); vxdisplay(\"d\"); "
            "zazura(\"h\");",
            "",
            { "message(111,\"a1b\")", "message(112,\"w\")", "message(113,\"e\")", "message(152,\"d\")",
                "message(134,\"h\")" });
        // The second argument runs first, so 2 is logged before 3. On the same answer of -1
        // vxpassword gives 0 but vxpasswdx gives -1, and joined they read "0-1".
        row("vxpassword", "vxmessage(vxpassword(\"pw\", 3), vxpasswdx(\"pw\", 2));", "password=-1",
            { "password(\"pw\",2,0,0,1)", "password(\"pw\",3,0,0,1)", "message(111,\"0-1\")" });
        row("vxtrigger", "x = vxtrigger(1001, 4, 2, 1, 2, \"t\", 5);", "", { "trigger(1001,4,2,1,2,\"t\",5)" });
        // The two arguments left out reach the handler as -1.
        row("vxtrigger defaults", "x = vxtrigger(1001, 4, 2, , , \"t\", 5);", "",
            { "trigger(1001,4,2,-1,-1,\"t\",5)" });
        // A fourth argument of 4 ends the built-in before the handler is called, so the list of
        // calls is empty.
        row("vxtrigger out of range", "x = vxtrigger(1001, 4, 2, 4, 2, \"t\", 5);", "", {});
        row("vxpref", "vxpref(\"SaveLevel\", \"2\", VXPREF_SESSION);", "", { "pref(\"SaveLevel\",\"2\",1)" });
        row("vxneed", "vxneed(VXNEED_REQUIRED, \"1-3\", \"2\");", "", { "need(1,\"1-3\",\"2\")" });
        row("field actions", "vxaccess(AGE, VXACCESS_HIDDEN); vxmoveto(SEX); vxillegal(AGE); vxillegal(NOTE, 2);", "",
            { "access(7,3)", "moveto(9)", "illegal(7,0)", "illegal(11,2)" });
        row("vxautoreason", "vxautoreason(0);", "", { "autoreason(0)" });
        row("vxcenter and vxgetseq", "vxmessage(vxcenter(1001), vxgetseq(1001, 2));", "center=7;getseq=3",
            { "getseq(1001,2)", "center(1001)", "message(111,\"73\")" });
        row("vxrole", "vxmessage(vxrole(), vxrole(5, 6, 7));", "role=R",
            { "role(5,6,7)", "role(1001,3,1)", "message(111,\"RR\")" });
        // The first number tells whether keys were given: 1 with 5, 6, 7, and 0 when the current
        // record's keys are filled in.
        row("vxtask", "vxmessage(vxtask(), vxtask(5, 6, 7));", "",
            { "task(1,5,6,7)", "task(0,1001,3,1)", "message(111,\"\")" });
        row("vxlookup", "vxmessage(vxlookup(\"tbl\", NOTE, \"x\", 1));", "lookup=found",
            { "lookup(\"tbl\",\"hello\",\"x\",1)", "message(111,\"found\")" });
        row("texts", "vxmessage(vxcapture(\"a\", \"b\", \"c\"), vxprefinfo(\"p\"));", "capture=C;prefinfo=P",
            { "prefinfo(\"p\")", "capture(\"a\",\"b\",\"c\")", "message(111,\"CP\")" });
        row("vxmail and vxmetastatus",
            "x = vxmail(\"a\", \"b\", \"c\", \"d\"); "
            "x = vxmetastatus(1001, \"b\", \"c\", \"d\", \"e\", \"f\", \"g\");",
            "", { "mail(\"a\",\"b\",\"c\",\"d\")", "metastatus(\"1001\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\")" });
        row("session", "vxclosestudy(\"bye\"); vxlogout(\"out\");", "", { "closestudy(\"bye\")", "logout(\"out\")" });
        row("whoami mode view", "vxmessage(vxwhoami(), vxmode(), vxview());", "whoami=me",
            { "view()", "mode()", "whoami()", "message(111,\"meunknownunknown\")" });
        row("vxentrypoint", "vxmessage(vxentrypoint());", "", { "message(111,\"FIELD_EXIT\")" });
        // Adding and deleting ask for permission first, asking for an existing query does not. The
        // bar in the text becomes a space here too.
        row("multi-page queries",
            "x = vxaddmpqc(1001, 4, 2, \"q|x\", 1, 2, \"n\"); x = vxdelmpqc(1001, 4, 2); "
            "x = vxanympqc(1001, 4, 2);",
            "perms=1",
            { "perms(1001,4,2)", "mpqc(1001,4,2,\"q x\",1,2,\"n\")", "perms(1001,4,2)", "delmpqc(1001,4,2)",
                "anympqc(1001,4,2)" });
        row("multi-page refused", "x = vxaddmpqc(1001, 4, 2, \"q\", 1, 2, \"n\");", "", { "perms(1001,4,2)" });
        // The answer is a whole reason record. VXRSNTXT picks the piece at position 9, counted
        // from 0, which is why.
        row("reasons", "x = vxanyreason(AGE); vxmessage(vxreasoninfo(AGE, VXRSNTXT));",
            "getreason=1|1|r|254|1|0|1001|7|c|why|a|b",
            { "anyreason(1001,3,1,7)", "getreason(1001,3,1,7)", "message(111,\"why\")" });
        // Only vxqcinfo takes its text out of a whole query record, from position 16, where Q
        // stands. The other two pass the handler's text through.
        row("query texts", "vxmessage(vxanyqc2(AGE), vxqcinfo2(AGE, VXQCQRY), vxqcinfo(AGE, VXQCQRY));",
            "anyqc2=A;qcinfo2=B;qcinfo=1|1|r|254|1|0|1001|7|0|0|0||||||Q",
            { "qcinfo(1001,3,1,7,0)", "qcinfo2(1001,3,1,7,16)", "anyqc2(7)", "message(111,\"ABQ\")" });
        // All three built-ins ask the same question. The answer 2 counts as unresolved, so vxresqc
        // gives 0 and the message reads 202.
        row("query status", "vxmessage(vxanyqc(AGE), vxresqc(AGE), vxunresqc(AGE));", "anyqc=2",
            { "anyqc(7,0)", "anyqc(7,0)", "anyqc(7,0)", "message(111,\"202\")" });
        row("vxlegal and vxaccessinfo", "vxmessage(vxlegal(AGE), vxaccessinfo(AGE));", "legal=1;accessinfo=N",
            { "accessinfo(7)", "legal(1,7,\"42.5\")", "message(111,\"1N\")" });
        // The parameters are joined with spaces. A semicolon is accepted inside quotes, while the
        // bare one in "a;b" further down is refused.
        row("vxexecute", "x = vxexecute(\"prog\", \"a\", 1, \"\\\"x;y\\\"\");", "",
            { "execute(\"prog\",\"a 1 \"x;y\"\")" });
        row("vxexecute bad name", "x = vxexecute(\"/bin/sh\");", "",
            { "message(113,\"Error: Invalid program name\")" });
        row("vxexecute parent folder", "x = vxexecute(\"..\");", "",
            { "message(113,\"Error: Invalid program name\")" });
        row("vxexecute bad parameters", "x = vxexecute(\"prog\", \"a;b\");", "",
            { "message(113,\"Error: Invalid parameters\")" });
        row("store", "NOTE = \"a|b\";", "", { "field_changed(11)" });
        // Keys that differ from the current record make the handler fetch that one. No answer is
        // set here, and the field prints as a star.
        row("other record", "vxmessage(AGE[1001, 4, 1]);", "", { "getrecord(1001,4,1)", "message(111,\"*\")" });
    }

    void passesArguments()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, answers);
        QFETCH(QStringList, calls);
        Bench b;
        setAnswers(b.ec, answers);
        QVERIFY(b.compile(body));
        b.run();
        QCOMPARE(Bench::after(b.ec->calls), calls);
        QVERIFY(b.batch->calls.isEmpty());
    }

    void batchModeReachesTheBatchHandler()
    {
        Bench b;
        QVERIFY(b.compile("vxtool(\"DEdavor\"); x = vxask(\"q\", 1, \"a\", \"b\");"));
        // Batch mode is switched on around the run alone, so that later tests reach the
        // interactive handler again.
        EDC::setBatchEditMode(true);
        b.run();
        EDC::setBatchEditMode(false);
        QVERIFY(b.ec->calls.isEmpty());
        QCOMPARE(Bench::after(b.batch->calls), (QStringList { "tool(\"DEdavor\")", "ask(\"q\",1,\"a\",\"b\")" }));
    }

    // The brackets make an empty result visible: dovorozu gives 2 and vxrun gives an empty text,
    // and the message is the only call logged.
    void dovorozuAndVxrunNeverReachAHandler()
    {
        Bench b;
        QVERIFY(b.compile("vxmessage(dovorozu(\"ls\"), \"[\", vxrun(\"ls\"), \"]\");"));
        b.run();
        QCOMPARE(Bench::after(b.ec->calls), (QStringList { "message(111,\"2[]\")" }));
    }
};
OST_TEST(EcBuiltinBridgeTest)

// Reading and storing study fields in the record texts.
class EcStudyDataTest : public QObject
{
    Q_OBJECT
private slots:
    // A number read from 42.5 prints with six decimals, whereas RATIO keeps its text 1/2. The code
    // 2 in SEX is not blank, the empty VDATE is.
    void readsByFieldKind()
    {
        Bench b;
        QVERIFY(b.compile("vxmessage(AGE, \"/\", RATIO, \"/\", vxblank(SEX), \"/\", vxblank(VDATE), \"/\", NOTE);"));
        b.run();
        QCOMPARE(Bench::after(b.ec->calls), (QStringList { "message(111,\"42.500000/1/2/0/1/hello\")" }));
        // Code 0 of a choice is its blank code.
        b.run("1|1|0000/0000001|254|1|3|1001|42.5|1/2|0||hello|1|c|m");
        QCOMPARE(Bench::after(b.ec->calls), (QStringList { "message(111,\"42.500000/1/2/1/1/hello\")" }));
    }

    // Were the bar in "a|b" stored as it is, the record would grow from 15 to 16 fields and the
    // ones after NOTE would shift. SEX becomes 0 because vxblank gives 0 for its code 2.
    void storesKeepTheFieldCount()
    {
        Bench b;
        QVERIFY(b.compile("NOTE = \"a|b\"; SEX = vxblank(SEX); AGE = 7;"));
        QCOMPARE(b.run(), 0);
        QCOMPARE(QByteArray(exec_data.data), QByteArray("1|1|0000/0000001|254|1|3|1001|7|1/2|0||a b|1|c|m"));
        QCOMPARE(exec_data.changed, 1);
    }

    // Each row pairs a statement with the run code and the error text it must end in. Only the
    // view-only rows give EX_READONLY; an unknown plate gives EX_BADREF and the remaining rows
    // EX_FATAL.
    void refusedStores_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("viewOnly");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("view-only") << QByteArray("NOTE = \"x\";") << true << int(EX_READONLY)
                                   << "unable to store to field 'NOTE' while in view-only mode";
        QTest::newRow("other record") << QByteArray("NOTE[1001, 4, 1] = \"x\";") << false << int(EX_FATAL)
                                      << "unable to store to field 'NOTE'";
        QTest::newRow("key field") << QByteArray("PID = 3;") << false << int(EX_FATAL)
                                   << "unable to store to field 'PID'";
        QTest::newRow("standard field") << QByteArray("VXSTATUS = 3;") << false << int(EX_FATAL)
                                        << "unable to store to field 'VXSTATUS'";
        QTest::newRow("view-only query") << QByteArray("x = vxaddqc(AGE, 3, \"q\", 1, 2, \"n\");") << true
                                         << int(EX_READONLY) << "unable to add QC while in view-only mode";
        QTest::newRow("no such plate") << QByteArray("x = vxplateinfo(3, VXPLATE_TITLE);") << false << int(EX_BADREF)
                                       << "Invalid plate number 3 specified";
    }

    void refusedStores()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, viewOnly);
        QFETCH(int, code);
        QFETCH(QString, message);
        Bench b;
        QVERIFY(b.compile(body));
        exec_data.flags = viewOnly ? EXF_VIEWONLY : 0;
        const int rc = b.run();
        exec_data.flags = 0;
        QCOMPARE(rc, code);
        // A refused statement must leave the record text exactly as it was loaded.
        QCOMPARE(QByteArray(exec_data.data), QByteArray(kRecord));
        // The list may be empty if the check never reported anything, and last() needs an entry.
        const QString last = b.ec->calls.isEmpty() ? QString() : b.ec->calls.last();
        QVERIFY2(last.startsWith("message(113,") && last.contains(message), qPrintable(b.ec->calls.join("\n")));
    }

    // Three uses of the record lead to two requests. Its data fields are empty, so AGE and NOTE
    // both print as stars after the 1 from vxmissingrecord.
    void otherRecordsAreFetchedOncePerRun()
    {
        Bench b;
        b.ec->record = "0|1|0000/0000000|254|1|4|1001|||||||c|m";
        QVERIFY(b.compile("vxmessage(vxmissingrecord(1001, 4, 1), AGE[1001, 4, 1], NOTE[1001, 4, 1]);"));
        b.run();
        QCOMPARE(Bench::after(b.ec->calls),
            (QStringList { "getrecord(1001,4,1)", "getrecord(1001,4,1)", "message(111,\"1**\")" }));
    }
};
OST_TEST(EcStudyDataTest)

#include "tst_ecbuiltins.moc"
