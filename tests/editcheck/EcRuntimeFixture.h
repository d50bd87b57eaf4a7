/*
 * Gives edit check tests their language state, a study and a handler that listens. resetLanguage()
 * comes first, then a study is built and its schema entered, and encode() turns source text into
 * the stream that is compiled. Recording is laid over a handler class: a built-in that reaches it
 * leaves a line in `calls` and gets its result from `answers`. RuntimeStudy is a small fixed study
 * for exact expectations, while buildDemoStudy() takes modules and plates from the demo seed's
 * setup.json.
 */
#pragma once

// The edit-check runtime against a study built in memory: the symbol table
// from the study, compiling through the runtime, and a recording handler
// that answers the built-ins and writes down every call it gets.

#include "../model/ModelFixture.h"

#include "batch/BatchEC.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "editcheck/EcTree.h"
#include "editcheck/EdcEC.h"
#include "editcheck/StreamEncoder.h"
#include "entry/EDC.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace ectest {

// Quotes mark text arguments in a recorded call, so the text "7" and the number 7 look different.
// Quotes inside the text are not escaped.
inline QString q(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}
// Null and an empty text both become a pair of quotes, so a recorded call does not tell them
// apart.
inline QString q(const char *s)
{
    return q(QString::fromUtf8(s ? s : ""));
}

// Records "name(arg,arg...)" for each built-in method; answers from the
// `answers` table by method name (texts and numbers), else the empty result.
template <class Base> class Recording : public Base
{
public:
    // Base must be a handler class that declares these methods virtual with the same signatures;
    // `override` makes the compiler reject any other. There is no Q_OBJECT because moc does not
    // support class templates.
    explicit Recording(QObject *parent = nullptr)
        : Base(parent)
    { }
    QStringList calls;
    // Keyed by the name as it stands in `calls`, without "_handler": answers["ask"] = "1" makes
    // ask_handler() return 1.
    QHash<QString, QByteArray> answers;
    QByteArray record; // what getrecord_handler fills in

    QByteArray answer(const char *name) const { return answers.value(QLatin1String(name)); }
    // A method without an answer gives 0, and so does an answer that is not a whole number, since
    // toInt() fails to 0.
    int number(const char *name) const { return answers.value(QLatin1String(name)).toInt(); }
    // With the name "legal" and plate 1, field 8 and value 42.5 the line reads legal(1,8,"42.5");
    // without arguments the brackets stay empty, as in view().
    void note(const char *name, const QStringList &args)
    {
        calls << QLatin1String(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Bools and enums pass through here as well and appear as numbers, true as 1.
    static QString n(qint64 v) { return QString::number(v); }

    // The comma operator first records the call and then yields the answer; the methods below use
    // the same form, with a fixed 0 where no answer can be set.
    int tool_handler(const QString &a) override { return note("tool", { q(a) }), number("tool"); }
    QByteArray getreason_handler(quint64 p, unsigned v, unsigned pl, int f) override
    {
        return note("getreason", { n(p), n(v), n(pl), n(f) }), answer("getreason");
    }
    int anyreason_handler(quint64 p, unsigned v, unsigned pl, unsigned f) override
    {
        return note("anyreason", { n(p), n(v), n(pl), n(f) }), number("anyreason");
    }
    int anympqc_handler(quint64 p, unsigned v, unsigned pl) override
    {
        return note("anympqc", { n(p), n(v), n(pl) }), number("anympqc");
    }
    int delmpqc_handler(quint64 p, unsigned v, unsigned pl) override
    {
        return note("delmpqc", { n(p), n(v), n(pl) }), number("delmpqc");
    }
    int mpqc_handler(quint64 p, unsigned v, unsigned pl, const QString &a, int i, int j, const QString &b) override
    {
        return note("mpqc", { n(p), n(v), n(pl), q(a), n(i), n(j), q(b) }), number("mpqc");
    }
    int editqc_handler(int f, const qcedit_data *d, const char *who) override
    {
        QStringList args = { n(f) };
        // The list ends at the first negative position, and a null list adds nothing. A change of
        // position 2 to "x" on field 7 by "t" reads editqc(7,2="x","t").
        for (; d && d->position >= 0; ++d)
            args << n(d->position) + QLatin1Char('=') + q(d->value);
        args << q(who);
        return note("editqc", args), number("editqc");
    }
    int legal_handler(unsigned pl, int f, const QString &v) override
    {
        return note("legal", { n(pl), n(f), q(v) }), number("legal");
    }
    int direction_handler() override { return note("direction", {}), number("direction"); }
    QByteArray qcinfo2_handler(quint64 p, unsigned v, unsigned pl, int f, int x) override
    {
        return note("qcinfo2", { n(p), n(v), n(pl), n(f), n(x) }), answer("qcinfo2");
    }
    QByteArray qcinfo_handler(quint64 p, unsigned v, unsigned pl, int f, int x) override
    {
        return note("qcinfo", { n(p), n(v), n(pl), n(f), n(x) }), answer("qcinfo");
    }
    QByteArray anyqc2_handler(int f) override { return note("anyqc2", { n(f) }), answer("anyqc2"); }
    int anyqc_handler(int f, int p) override { return note("anyqc", { n(f), n(p) }), number("anyqc"); }
    int addqc_handler(int f, int p, const QString &a, int i, int j, const QString &b, int k, const char *who) override
    {
        return note("addqc", { n(f), n(p), q(a), n(i), n(j), q(b), n(k), q(who) }), number("addqc");
    }
    // Returns 0 whatever `answers` holds; the same goes for illegal, message, pref and
    // field_changed.
    int moveto_handler(int f) override { return note("moveto", { n(f) }), 0; }
    int illegal_handler(int f, int i) override { return note("illegal", { n(f), n(i) }), 0; }
    QByteArray lookup_handler(const char *a, const char *b, const char *c, int i) override
    {
        return note("lookup", { q(a), q(b), q(c), n(i) }), answer("lookup");
    }
    QStringList missing_handler(const QString &v) override
    {
        // ND is the one missing code known here, answered as code and label; an empty list means
        // an ordinary value. The look-up is not recorded, so expected call lists need no line for
        // it.
        return v == QLatin1String("ND") ? QStringList { "ND", "Not done" } : QStringList();
    }
    int perms_handler(quint64 p, unsigned v, unsigned pl) override
    {
        return note("perms", { n(p), n(v), n(pl) }), number("perms");
    }
    int getQCrecord_handler(quint64 p, unsigned v, unsigned pl, unsigned f, QByteArray &out, bool b, int x) override
    {
        note("getQCrecord", { n(p), n(v), n(pl), n(f), n(b), n(x) });
        // The answer goes out through the parameter while the return value stays 0; without an
        // answer `out` is emptied.
        out = answer("getQCrecord");
        return 0;
    }
    int getrecord_handler(quint64 p, unsigned v, unsigned pl, QByteArray &out) override
    {
        note("getrecord", { n(p), n(v), n(pl) });
        // Taken from `record` and not from `answers`, and the return value is 0 even while
        // `record` is empty.
        out = record;
        return 0;
    }
    int ask_handler(const QString &a, int i, const QString &b, const QString &c) override
    {
        return note("ask", { q(a), n(i), q(b), q(c) }), number("ask");
    }
    QByteArray addreason_handler(int f, const QString &t, int i, const char *who) override
    {
        return note("addreason", { n(f), q(t), n(i), q(who) }), answer("addreason");
    }
    int message_handler(int k, const QString &t) override { return note("message", { n(k), q(t) }), 0; }
    int password_handler(const char *m, int t, bool a, bool b, bool c) override
    {
        return note("password", { q(m), n(t), n(a), n(b), n(c) }), number("password");
    }
    int center_handler(quint64 p) override { return note("center", { n(p) }), number("center"); }
    QByteArray prefinfo_handler(const char *a) override { return note("prefinfo", { q(a) }), answer("prefinfo"); }
    QByteArray capture_handler(const char *a, const char *b, const char *c) override
    {
        return note("capture", { q(a), q(b), q(c) }), answer("capture");
    }
    QByteArray task_handler(int s, quint64 p, unsigned v, unsigned pl) override
    {
        return note("task", { n(s), n(p), n(v), n(pl) }), answer("task");
    }
    QByteArray view_handler() override { return note("view", {}), answer("view"); }
    QByteArray mode_handler() override { return note("mode", {}), answer("mode"); }
    QByteArray whoami_handler() override { return note("whoami", {}), answer("whoami"); }
    QByteArray execute_handler(const char *a, const char *b) override
    {
        // Nothing is started: the two texts are recorded and the preset output is returned.
        return note("execute", { q(a), q(b) }), answer("execute");
    }
    int trigger_handler(quint64 p, unsigned v, unsigned pl, int i, int j, const char *t, int k) override
    {
        return note("trigger", { n(p), n(v), n(pl), n(i), n(j), q(t), n(k) }), number("trigger");
    }
    int pref_handler(const char *a, const char *b, VXPref_Type t) override
    {
        return note("pref", { q(a), q(b), n(t) }), 0;
    }
    void need_handler(VXNeed_Type t, const char *a, const char *b) override { note("need", { n(t), q(a), q(b) }); }
    void autoreason_handler(int i) override { note("autoreason", { n(i) }); }
    QByteArray accessinfo_handler(int f) override { return note("accessinfo", { n(f) }), answer("accessinfo"); }
    void access_handler(int f, VXAccess_Type t) override { note("access", { n(f), n(t) }); }
    int stay_handler(int f) override { return note("stay", { n(f) }), number("stay"); }
    int field_changed_handler(int f) override { return note("field_changed", { n(f) }), 0; }
    QByteArray getseq_handler(quint64 p, unsigned pl) override
    {
        return note("getseq", { n(p), n(pl) }), answer("getseq");
    }
    QByteArray role_handler(quint64 p, unsigned v, unsigned pl) override
    {
        return note("role", { n(p), n(v), n(pl) }), answer("role");
    }
    // Neither this nor closestudy_handler() ends anything, so a procedure can be tested past the
    // call.
    void logout_handler(const char *m) override { note("logout", { q(m) }); }
    void closestudy_handler(const char *m) override { note("closestudy", { q(m) }); }
    int metastatus_handler(const char *a, const char *b, const char *c, const char *d, const char *e, const char *f,
        const char *g) override
    {
        return note("metastatus", { q(a), q(b), q(c), q(d), q(e), q(f), q(g) }), number("metastatus");
    }
    int mail_handler(const char *a, const char *b, const char *c, const char *d) override
    {
        // No mail leaves the test; the recorded line is the whole effect.
        return note("mail", { q(a), q(b), q(c), q(d) }), number("mail");
    }
};

// The study of the runtime tests. Plate 1: KEYS then DEMO (AGE S99.9
// required and essential, RATIO 9/9, SEX a choice nn coded 1 male 2 female
// with blank code 0, VDATE a date rounded to the middle, NOTE a string).
// Plate 2 codes its sequence number in the barcode and has its own AGE.
// Plate 3 has no fields.
struct RuntimeStudy
{
    // Public, because tests go on setting it up: PageBench adds the database, the study number and
    // a missing code before it builds the schema.
    Study study;
    RuntimeStudy()
    {
        // Comes first because the fields below name their styles, such as SimpleNumber.
        study.addDefaultStyles();
        study.levelLabels.insert(1, QStringLiteral("entered"));
        // Adds problem code 30, labelled Late and marked for automatic resolving, to the study's
        // problem map.
        study.qcProbMap.insertUserCode(30, QStringLiteral("Late"), QC_AUTORESOLVE_YES, 0);
        Module *keys = fixture::keyModule(study);
        Module *demo = fixture::module(study, QStringLiteral("DEMO"));
        Field *age = fixture::moduleField(demo, QStringLiteral("AGE"), QStringLiteral("SimpleNumber"), 4);
        age->setFormat(QStringLiteral("S99.9"));
        age->required = true;
        age->essential = true;
        Field *ratio = fixture::moduleField(demo, QStringLiteral("RATIO"), QStringLiteral("SimpleNumber"), 3);
        ratio->setFormat(QStringLiteral("9/9"));
        Field *sex = fixture::moduleField(demo, QStringLiteral("SEX"), QStringLiteral("SimpleChoice"), 2);
        sex->setFormat(QStringLiteral("nn"));
        // Value and label are paired by their index: index 1 holds code 1 and "male", index 2 code
        // 2 and "female".
        sex->setValue(1, 1);
        sex->setValue(2, 2);
        sex->setLabel(1, QStringLiteral("male"));
        sex->setLabel(2, QStringLiteral("female"));
        Field *date = fixture::moduleField(demo, QStringLiteral("VDATE"), QStringLiteral("SimpleDate"), 8);
        date->setRounding(IMPUTE_MIDDLE);
        fixture::moduleField(demo, QStringLiteral("NOTE"), QStringLiteral("SimpleString"), 20);
        // A second AGE with a different width in a module of its own, so that a look-up by name
        // has two plates to tell apart.
        Module *other = fixture::module(study, QStringLiteral("OTHER"));
        fixture::moduleField(other, QStringLiteral("AGE"), QStringLiteral("SimpleNumber"), 3);

        Plate *p1 = fixture::plate(study, 1);
        p1->description = QStringLiteral("Enrolment");
        // The one KEYS module is placed on plates 1 and 2, so a change to it affects both.
        fixture::place(keys, p1);
        fixture::place(demo, p1, 200);
        Plate *p2 = fixture::plate(study, 2, true);
        p2->description = QStringLiteral("Follow-up");
        fixture::place(keys, p2);
        fixture::place(other, p2, 200);
        fixture::plate(study, 3);
    }
};

// A clean runtime: no program, no handlers' messages, interactive mode.
inline void resetLanguage()
{
    // Puts the language state shared by the whole process back to its start. The handlers are not
    // touched; freshHandlers() replaces those.
    exec_data.trace = 0;
    free_code();
    syminit();
    error_cnt = 0;
    warning_cnt = 0;
    reset_exec_data();
    // Drops hooks another fixture has set, such as the collecting ones of EcFixture.h.
    ec_hooks = EcHooks();
    // Batch mode is a process-wide setting too, and a batch test that ran before would otherwise
    // leave it on.
    EDC::setBatchEditMode(false);
}

inline QByteArray encode(const QByteArray &source)
{
    // Only the stream comes back; the name "test.ec" is given as the source's file name.
    return StreamEncoder::encode(source, "test.ec");
}

inline QByteArray demoFile(const char *relative)
{
    // OST_DEMO_SEED has to be a string literal defined by the build, as it is joined to the path
    // at compile time. A file that cannot be opened gives an empty array and no message.
    QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo study's modules and plates as a Study: each module's fields in
// its style, each plate with the module instances its setup places.
inline void buildDemoStudy(Study &study)
{
    // Maps the type names of the setup file to style names; a type not listed here becomes
    // SimpleString further down.
    static const QHash<QString, QString> styles = { { "Number", "SimpleNumber" }, { "String", "SimpleString" },
        { "Date", "SimpleDate" }, { "Time", "SimpleTime" }, { "Choice", "SimpleChoice" }, { "Check", "SimpleCheck" },
        { "VAS", "SimpleVAS" } };
    // With a missing or unreadable file the JSON object is empty, both loops find nothing, and the
    // study is left with its default styles alone.
    const QJsonObject setup = QJsonDocument::fromJson(demoFile("setup.json")).object()["study"].toObject();
    study.addDefaultStyles();
    // Filled completely before the plates are read, because their references name modules by id.
    QHash<int, Module *> modules;
    for (const QJsonValue m : setup["modules"].toArray()) {
        Module *module = fixture::module(study, m["name"].toString());
        // Fields get name and style here, but no format, codes or required flag, so checks that
        // depend on those need RuntimeStudy.
        modules.insert(m["id"].toInt(), module);
        for (const QJsonValue f : m["fields"].toArray())
            fixture::moduleField(module, f["name"].toString(), styles.value(f["type"].toString(), "SimpleString"));
    }
    for (const QJsonValue p : setup["plates"].toArray()) {
        Plate *plate = fixture::plate(study, unsigned(p["number"].toInt()));
        // Advanced just before each placing: the first instance goes to 160, the second to 220. A
        // reference to an unknown module is skipped and does not move it.
        int y = 100;
        // A module referenced twice on a plate is placed twice, each time at a new height.
        for (const QJsonValue ref : p["moduleRefs"].toArray())
            if (Module *m = modules.value(ref["moduleId"].toInt()))
                fixture::place(m, plate, y += 60);
    }
}

} // namespace ectest
