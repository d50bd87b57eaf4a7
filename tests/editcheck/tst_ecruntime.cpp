/*
 * Checks the compile side of the edit check runtime: the symbol table built from a study's setup,
 * then the compilation of a program against it. buildECschema fills global state
 * (plate_fields_defn and the symbols found by vxlookup), and compile_edcec reports through two
 * global handlers, one for the client and one for batch. The table has to be built before a
 * program that uses the study's fields is compiled. Because this state outlives a test function,
 * the init slots reset it, and tests that lend stack objects to the handlers take them back before
 * returning.
 */
#include "OstTest.h"

#include "EcRuntimeFixture.h"

#include <QTextStream>

using namespace ectest;

namespace {

// Walks the symbol's definition list and returns the first entry on the plate. The result is null
// when the symbol is unknown or has no definition there, so callers that dereference it directly
// depend on the definition existing.
defn_s *defnOn(const char *name, int plate)
{
    symbol_s *s = vxlookup(name, 0, 0);
    for (defn_s *d = s ? s->defn : nullptr; d; d = d->next)
        if (d->plate == plate)
            return d;
    return nullptr;
}

// An unknown symbol counts as 0, the same as a symbol without definitions.
int defnCount(const char *name)
{
    symbol_s *s = vxlookup(name, 0, 0);
    int n = 0;
    for (defn_s *d = s ? s->defn : nullptr; d; d = d->next)
        ++n;
    return n;
}

} // namespace

// The symbol table the runtime builds from a study's setup.
class EcSchemaTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test function of the class, so no test sees symbols left by
    // the one before.
    void init() { resetLanguage(); }

    void platePositionsFollowTheBarcodeFlag()
    {
        RuntimeStudy s;
        QCOMPARE(buildECschema(&s.study), 1);
        // Plate 1: 7 fields from position 5, then the three trailing fields.
        QCOMPARE(plate_fields_defn[1].count, 7 + 8);
        // count is one more than the last position: fields sit at 5 to 11, the trailing three at
        // 12 to 14, which gives 15.
        QCOMPARE(plate_fields_defn[1].keyinfo, 2);
        QCOMPARE(QByteArray(plate_fields_defn[1].name), QByteArray("Enrolment"));
        QCOMPARE(find_defn(1, 5)->sym->name, "VISIT");
        QCOMPARE(find_defn(1, 12)->sym->name, "VXSCREEN");
        QCOMPARE(find_defn(1, 14)->sym->name, "VXMODIFY");
        // Plate 2 codes the sequence in the barcode: VXSEQ at 5, field 1 at 6.
        QCOMPARE(plate_fields_defn[2].count, 3 + 9);
        // The extra VXSEQ shifts everything by one: three fields at 6 to 8 and the trailing ones
        // at 9 to 11, so count is 12. keyinfo is 1 here and 2 on plate 1, where the sequence is a
        // field.
        QCOMPARE(plate_fields_defn[2].keyinfo, 1);
        QCOMPARE(find_defn(2, 5)->sym->name, "VXSEQ");
        QCOMPARE(find_defn(2, 6)->sym->name, "VISIT");
        QCOMPARE(find_defn(2, 8)->sym->name, "AGE");
        // A plate without fields keeps no table.
        QCOMPARE(plate_fields_defn[3].count, 0);
        // defs is null for such a plate, so code that walks a table must go by count first.
        QVERIFY(!plate_fields_defn[3].defs);
        // Module symbols.
        for (const char *m : { "DOVOROZU", "VXRSNPLTMOD", "VXQCPLTMOD", "DEMO", "KEYS" })
            QVERIFY2(vxlookup(m, 0, 0) && vxlookup(m, 0, 0)->sym_class == SYM_MODULE, m);
    }

    void fieldTypesFlagsAndCodes()
    {
        RuntimeStudy s;
        buildECschema(&s.study);
        defn_s *age = defnOn("AGE", 1);
        // The whole flag word is compared, so an additional bit fails the test just as a missing
        // one does.
        QCOMPARE(age->flags, 0x122);
        QCOMPARE(age->type, int(T_INT));
        QCOMPARE(QByteArray(age->module), QByteArray("DEMO"));
        QCOMPARE(age->instance, 1);
        QCOMPARE(defnOn("RATIO", 1)->type, int(T_STRING));
        defn_s *sex = defnOn("SEX", 1);
        QCOMPARE(sex->type, int(T_INT));
        // A choice field computes as an integer, while store_type remembers that it is stored as a
        // choice. Code that needs to know about the coding must look at store_type, not type.
        QCOMPARE(sex->store_type, int(T_CHOICE));
        QCOMPARE(sex->flags, int(DEFN_FIELD));
        QVERIFY(sex->codes);
        QCOMPARE(QByteArray(sex->codes->label[1]), QByteArray("male"));
        QCOMPARE(sex->codes->code[2], 2);
        // code0 repeats the first entry of the code list.
        QCOMPARE(sex->code0, sex->codes->code[0]);
        defn_s *date = defnOn("VDATE", 1);
        QCOMPARE(date->type, int(T_DATE));
        QCOMPARE(date->rounding, 2);
        QCOMPARE(QByteArray(defnOn("NOTE", 1)->visibility), QByteArray("normal"));
        // One symbol, one definition per plate.
        QCOMPARE(defnCount("AGE"), 2);
        // field holds the position in the plate table, not the ordinal among the plate's own
        // fields: AGE is the third field of plate 2, yet its number is 8, as find_defn(2, 8) also
        // shows.
        QCOMPARE(defnOn("AGE", 2)->field, 8);
    }

    void standardReasonAndQueryTables()
    {
        RuntimeStudy s;
        buildECschema(&s.study);
        // VXSTATUS: plates 1 and 2, then 510, then 511, in that order.
        symbol_s *st = vxlookup("VXSTATUS", 0, 0);
        // The order is part of the test: status below is taken from the head of the list and
        // therefore is the definition on plate 1.
        QList<int> plates;
        for (defn_s *d = st->defn; d; d = d->next)
            plates << d->plate;
        QCOMPARE(plates, (QList<int> { 1, 2, 510, 511 }));
        defn_s *status = st->defn;
        QCOMPARE(status->flags, 162);
        QCOMPARE(status->code0, 99);
        QCOMPARE(QByteArray(status->desc), QByteArray("Vessaro Record Status"));
        QCOMPARE(QByteArray(defnOn("VXVALID", 1)->codes->label[1]), QByteArray("entered"));
        QCOMPARE(QByteArray(plate_fields_defn[510].name), QByteArray("Data Change Reasons"));
        QCOMPARE(plate_fields_defn[510].count, 12);
        QCOMPARE(plate_fields_defn[511].count, 22);
        QCOMPARE(plate_fields_defn[511].keyinfo, 1);
        defn_s *prob = defnOn("VXQCPROB", 511);
        QCOMPARE(prob->field, 14);
        QCOMPARE(QByteArray(prob->legal), QByteArray("1~6,21~23,30"));
        QCOMPARE(QByteArray(prob->codes->label[0]), QByteArray("blank"));
        QCOMPARE(QByteArray(prob->codes->label[10]), QByteArray("Late"));
        QCOMPARE(QByteArray(defnOn("VXRSNTXT", 510)->module), QByteArray("VXRSNPLTMOD"));
        // desc may be null, so readers of a definition can't assume a text.
        QVERIFY(!defnOn("VXRSNTXT", 510)->desc);
        // Kept across a recompile.
        free_code();
        // free_code drops the compiled program but must leave the definitions alone, since a
        // recompile uses them without building the schema again.
        QCOMPARE(defnCount("AGE"), 2);
    }
};
OST_TEST(EcSchemaTest)

// Compiling the study's checks into the two handlers.
class EcCompileRuntimeTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        resetLanguage();
        // The programs in this class name no study fields, so a schema built without a study is
        // enough.
        buildECschema(nullptr);
    }

    void warningsOnlyLeaveTheChecksOn()
    {
        QByteArray program = encode("edit a() { vxtool(\"Other\"); vxtool(\"Else\"); }");
        // The return value counts errors alone; the two warnings show up in getWarningCount.
        QCOMPARE(compile_edcec(program, nullptr), 0);
        QVERIFY(edcec_handler && batch_handler);
        QCOMPARE(edcec_handler->getWarningCount(), 2);
        QVERIFY(edcec_handler->isEcEnabled());
        QVERIFY(batch_handler->isEcEnabled());
        const QString text = edcec_handler->getErrorString();
        QVERIFY2(
            text.startsWith("<b>Edit checks compiled with 2 warnings:</b><br><br><b>Warning:</b> "), qPrintable(text));
        // Two breaks follow the heading and one separates the two warnings, so none trails the
        // last message.
        QCOMPARE(text.count("<br>"), 3);
        // The batch side: plain lines under a heading with the counts.
        const QString batchText = batch_handler->getErrorString();
        // One newline ends the heading and one separates the warnings; the text has no newline at
        // its end.
        QCOMPARE(batchText.count('\n'), 2);
        QVERIFY2(batchText.startsWith("Edit checks compiled with 2 warnings:\nWarning: "), qPrintable(batchText));
    }

    void theFirstCompileMakesAndRegistersBothHandlers()
    {
        // The pointers are nulled as well as deleted, so that compile_edcec finds no handlers and
        // has to create them with the given owner as parent.
        delete edcec_handler;
        edcec_handler = nullptr;
        delete batch_handler;
        batch_handler = nullptr;
        BATCH::setBatchHandler(nullptr);
        QObject owner;
        QByteArray program = encode("edit a() { vxtool(\"Other\"); }");
        QCOMPARE(compile_edcec(program, &owner), 0);
        QVERIFY(edcec_handler && batch_handler);
        QCOMPARE(edcec_handler->parent(), &owner);
        QCOMPARE(batch_handler->parent(), &owner);
        QCOMPARE(EDC::getEcHandler(), edcec_handler);
        QCOMPARE(BATCH::getBatchHandler(), batch_handler);
        QCOMPARE(batch_handler->getWarningCount(), 1);
        // A new study clears both.
        init_ec_global_handler();
        // Clearing covers the counts, the text, the enabled state and the global warning_cnt, so
        // nothing from the previous study is reported for the next.
        QCOMPARE(batch_handler->getWarningCount(), 0);
        QCOMPARE(batch_handler->getErrorString(), QString());
        QVERIFY(!batch_handler->isEcEnabled());
        QCOMPARE(edcec_handler->getWarningCount(), 0);
        QCOMPARE(warning_cnt, 0);
        // The handlers go with their owner; the next compile makes new ones.
        edcec_handler = nullptr;
        // owner deletes its children when it leaves scope, so the globals and both registrations
        // must let go of the handlers before that.
        batch_handler = nullptr;
        EDC::setEcHandler(nullptr);
        BATCH::setBatchHandler(nullptr);
    }

    void errorsSwitchTheChecksOff()
    {
        QByteArray program = encode("edit a() { vxtool(\"Other\"); b(); }");
        // The undefined b() is the one error and vxtool the one warning. A single error is enough
        // to disable both handlers.
        QCOMPARE(compile_edcec(program, nullptr), 1);
        QVERIFY(!edcec_handler->isEcEnabled());
        QVERIFY(!batch_handler->isEcEnabled());
        QVERIFY(edcec_handler->getErrorString().startsWith(
            "<b>Edit checks compiled with 1 errors and 1 warnings:</b><br><br>"));
        // The next good compile switches them on again, keeping the trace level.
        exec_data.trace = 3;
        program = encode("edit a() { }");
        QCOMPARE(compile_edcec(program, nullptr), 0);
        QVERIFY(edcec_handler->isEcEnabled());
        // A compile without messages leaves an empty string, not a heading with zero counts.
        QCOMPARE(edcec_handler->getErrorString(), QString());
        QCOMPARE(exec_data.trace, 3);
    }

    void emptyProgramIsAnErrorOnlyInBatch()
    {
        QByteArray program;
        // A return value of 0 does not mean that the checks are on: for an empty program the
        // client handler counts no error but stays disabled and explains why in its error string.
        QCOMPARE(compile_edcec(program, nullptr), 0);
        QCOMPARE(edcec_handler->getErrorCount(), 0);
        QCOMPARE(batch_handler->getErrorCount(), 1);
        QVERIFY(!edcec_handler->isEcEnabled());
        QCOMPARE(edcec_handler->getErrorString(), QStringLiteral("Study without edit check defined."));
    }

    void compileMessagesReachTheWindows()
    {
        // Records title and text joined by "|". Both callbacks write to the same list, so the
        // title tells the kinds of message apart.
        struct Windows : EcWindows
        {
            QStringList shown;
            void showReloadResult(const QString &t, const QString &h) override { shown << t + "|" + h; }
            void showCompileError(const QString &t, const QString &h) override { shown << t + "|" + h; }
        } windows;
        edcec_handler->setWindows(&windows);
        QByteArray program = encode("edit a() { vxtool(\"Other\"); }");
        compile_edcec(program, nullptr);
        show_compile_mesg(false); // warnings alone show nothing at opening
        QCOMPARE(windows.shown.size(), 0);
        show_compile_mesg(true);
        QCOMPARE(windows.shown.size(), 1);
        QVERIFY(windows.shown[0].startsWith("Ostrella - Reload Edit Checks|<b>Edit checks compiled with 1 warnings"));
        program = encode("edit a() { b(); }");
        compile_edcec(program, nullptr);
        // Errors, unlike warnings, are shown at opening too.
        show_compile_mesg(false);
        QVERIFY(windows.shown.last().startsWith("Ostrella - Error|One or more errors were encountered"));
        show_compile_mesg(true);
        QVERIFY(windows.shown.last().endsWith("Edit checks will be disabled until the errors are corrected!</b>"));
        // The handler outlives this function while windows lives on its stack, so the pointer has
        // to be withdrawn.
        edcec_handler->setWindows(nullptr);
    }
};
OST_TEST(EcCompileRuntimeTest)

// The demo study's checks compile in the client against the table built
// from its setup.
class EcDemoRuntimeTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetLanguage(); }

    void demoChecksCompileThroughTheRuntime()
    {
        Study study;
        buildDemoStudy(study);
        QVERIFY(study.plates.size() > 1);
        buildECschema(&study);
        QByteArray program = encode(demoFile("editchecks.src"));
        // An empty program compiles with 0 errors, so without this check an unreadable demo file
        // would pass the error test below.
        QVERIFY(!program.isEmpty());
        const int errors = compile_edcec(program, nullptr);
        QVERIFY2(errors == 0, qPrintable(edcec_handler->getErrorString()));
        QCOMPARE(edcec_handler->getWarningCount(), 0);
        QVERIFY(edcec_handler->isEcEnabled());
    }

    void demoChecksCompileAgainstTheSetupAsRead()
    {
        Study study;
        QByteArray setup = demoFile("setup.json");
        QTextStream stream(&setup, QIODevice::ReadOnly);
        QVERIFY(study.loadJSON(stream, true));
        buildECschema(&study);
        // A plate with n fields has a count of n + 8, or n + 9 with the sequence in the barcode,
        // so a count above 8 shows that fields were read from the setup.
        QVERIFY(plate_fields_defn[1].count > 8);
        QByteArray program = encode(demoFile("editchecks.src"));
        const int errors = compile_edcec(program, nullptr);
        QVERIFY2(errors == 0, qPrintable(edcec_handler->getErrorString()));
        QCOMPARE(edcec_handler->getWarningCount(), 0);
    }
};
OST_TEST(EcDemoRuntimeTest)

#include "tst_ecruntime.moc"
