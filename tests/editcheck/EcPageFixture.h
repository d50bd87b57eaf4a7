/*
 * Runs edit check source against one shown page and keeps what came of it. PageBench builds the
 * study, the handlers and the page; load() puts a record into both the editors and the handler;
 * run() compiles a body and executes it for one field. The handler's calls arrive at FakePage,
 * which answers from its FakeFields and its preset members and appends dialogs and page actions to
 * `shown`, where a test reads their order. The handlers and the EDC settings belong to the
 * process, so a later bench takes them over from an earlier one.
 */
#pragma once

// The interactive handler on a page of the runtime study: a recording fake
// of the page canvas, its field editors and the page windows stands in for
// the widgets (the handler holds them only as handles), and a connected
// server connection object without a socket makes the handler active.

#include "EcRuntimeFixture.h"

#include "editcheck/EcNeed.h"
#include "editcheck/EcTrigger.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "util/TextFunctions.h"

#include <QFile>

namespace ectest {

// One field editor: what the handler puts into it and asks of it.
struct FakeField
{
    // Borrowed from the study's plate and not deleted with the editor. It has to be set before the
    // handler acts on the editor, because the entries in `shown` take their position from it.
    Field *field = nullptr;
    int type = 2;
    int mode = 1;
    bool viewMode = false;
    bool key = false;
    bool number = false;
    bool masked = false;
    bool blinded = false;
    bool access = true;
    QString value;
    QString missing;
    // What one-argument isValueChangedByEc() measures against: load() sets it to the record's text
    // and initLastValue() replaces it.
    QString lastValue;
    QString lastMissing;
    QString warning; // what setFieldValue answers
    QString changedBy;
    bool changedFlag = false;
    bool autoOff = false;
    bool changing = false;
    bool leaveIllegal = true;
    // A missing code wins over the value: with value 42.5 and missing ND the editor saves ND, and
    // emptying `missing` brings 42.5 back.
    QString toSave() const { return missing.isEmpty() ? value : missing; }
};

// The dialogs and the message log, written down in the order they come.
struct RecordingDialogs : EcWindows
{
    bool visible = true;
    bool yes = true;
    QStringList shown; // dialogs, log lines and page calls, in order

    // These two leave nothing in `shown`, so a reload or a compile error does not appear in the
    // list a test compares.
    void showReloadResult(const QString &, const QString &) override { }
    void showCompileError(const QString &, const QString &) override { }
    bool isPageVisible(int) override { return visible; }
    bool hasPageWindow(int) override { return true; }
    // A bool goes into an entry as 0 or 1: the text "hi" with show set reads "log1:hi".
    void appendLog(const QString &t, bool show) override { shown << QStringLiteral("log%1:%2").arg(show).arg(t); }
    void showMessage(int k, const QString &title, const QString &t) override
    {
        shown << QStringLiteral("dialog%1:%2:%3").arg(k).arg(title, t);
    }
    void showHelp(const QString &t) override { shown << QStringLiteral("help:") + t; }
    void showDisplay(const QString &t, bool html) override { shown << QStringLiteral("display%1:%2").arg(html).arg(t); }
    bool ask(const QString &title, const QString &q, const QString &, const QString &, bool) override
    {
        // Title and question are written down whatever the answer; the last three arguments stay
        // out of the entry.
        shown << QStringLiteral("ask:%1:%2").arg(title, q);
        return yes;
    }
};

// A new interactive handler and batch handler for the process, in place of
// the ones an earlier test left.
inline EdcEC *freshHandlers()
{
    // Pointers to the former handlers dangle from here on, which is why ~PageBench compares its
    // own with edcec_handler. The new pair is deleted by the next call, so it outlives the bench
    // that asked for it.
    delete edcec_handler;
    delete batch_handler;
    auto *ec = new EdcEC;
    edcec_handler = ec;
    batch_handler = new BatchEC;
    return ec;
}

// One object plays a single page: the DataWidget pointer that comes with a call is ignored and the
// members below hold the answers. The canvas and editor pointers are cast addresses with no widget
// behind them, so code under test may pass them back but must not call into them.
struct FakePage : RecordingDialogs
{
    int kind = EC_PAGE_DATA;
    int work = 1;
    int sign = 1;
    bool lost = false;
    QList<FakeField *> fields;
    TrigData *trig = nullptr;
    // Answers of the page windows' query and reason dialogs.
    bool accept = true;
    QString reasonAnswer; // null: the text given is recorded
    // This flag, and not an empty reasonAnswer, decides in ecAddReason(): set, the answer is
    // returned even when it is null; unset, the given text comes back.
    bool hasReasonAnswer = false;
    QString captureError, captureResult;
    // One table serves three look-ups by the form of its key: "T/K" answers lutExactValue() for
    // key K of table T, "T?K" answers lutSearchValue(), and a bare "T" makes lutExists() true. A
    // test has to insert each form it needs.
    QHash<QString, QString> lut;
    bool prefWin = false;
    QString prefError;
    int passwordOutcome = 1;
    bool inputForm = true;

    // The page owns its editors; the Field each one points to stays with the study.
    ~FakePage() override { qDeleteAll(fields); }

    static FieldWidget *handle(FakeField *f) { return reinterpret_cast<FieldWidget *>(f); }
    // Undoes handle() and is valid just for pointers made there. A null handle comes back as null,
    // which fieldValueToSave() tests for before it reads the editor.
    static FakeField *of(FieldWidget *w) { return reinterpret_cast<FakeField *>(w); }
    DataWidget *canvas() { return reinterpret_cast<DataWidget *>(this); }
    // Searches by the field's own number and not by its place in `fields`; a position without an
    // editor gives null.
    FakeField *at(int position)
    {
        for (FakeField *f : fields)
            if (f->field && int(f->field->getNumber(true)) == position)
                return f;
        return nullptr;
    }

    void showNotice(const QString &title, const QString &t) override
    {
        shown << QStringLiteral("notice:%1:%2").arg(title, t);
    }

    int pageKind(DataWidget *) override { return kind; }
    int workMode(DataWidget *) override { return work; }
    int signLevel(DataWidget *) override { return sign; }
    bool isLostPage(DataWidget *) override { return lost; }
    int fieldCount(DataWidget *) override { return int(fields.size()); }
    FieldWidget *getFieldWidget(DataWidget *, int i) override
    {
        // Here i is a place in the list counted from 0, unlike the positions at() takes, and an
        // index past the end gives null.
        return i < fields.size() ? handle(fields.at(i)) : nullptr;
    }
    TrigData *getTrigData(DataWidget *) override { return trig; }
    void ecMoveToField(DataWidget *, int p, int d) override { shown << QStringLiteral("move:%1,%2").arg(p).arg(d); }
    bool ecSetFieldIllegal(DataWidget *, int f, bool entry, bool illegal) override
    {
        // A position without an editor is refused before anything is written, so an "illegal:"
        // entry also shows that the field was found.
        if (!at(f))
            return false;
        shown << QStringLiteral("illegal:%1,%2,%3").arg(f).arg(entry).arg(illegal);
        return true;
    }
    void faxKeyChangedByEc(DataWidget *, FieldWidget *w) override
    {
        shown << QStringLiteral("keyChanged:%1").arg(of(w)->field->getNumber(true));
    }
    void valueChanged(DataWidget *, bool b) override { shown << QStringLiteral("valueChanged:%1").arg(b); }

    Field *field(FieldWidget *w) override { return of(w)->field; }
    int fieldType(FieldWidget *w) override { return of(w)->type; }
    int fieldMode(FieldWidget *w) override { return of(w)->mode; }
    void setFieldMode(FieldWidget *w, int m) override { of(w)->mode = m; }
    bool isViewMode(FieldWidget *w) override { return of(w)->viewMode; }
    bool isKeyField(FieldWidget *w) override { return of(w)->key; }
    bool isNumberType(FieldWidget *w) override { return of(w)->number; }
    bool isMasked(FieldWidget *w) override { return of(w)->masked; }
    bool isBlinded(FieldWidget *w) override { return of(w)->blinded; }
    bool hasAccessBlinded(FieldWidget *w) override { return of(w)->access; }
    QString fieldValueToSave(FieldWidget *w) override { return w ? of(w)->toSave() : QString(); }
    QString setFieldValue(FieldWidget *w, const QString &v) override
    {
        // The value is stored whatever `warning` answers. The missing code is left alone, so
        // toSave() goes on giving the code until setMissingValue() empties it.
        of(w)->value = v;
        return of(w)->warning;
    }
    void setMissingValue(FieldWidget *w, const QString &c) override { of(w)->missing = c; }
    void initLastValue(FieldWidget *w, const QString &v, const QString &c) override
    {
        of(w)->lastValue = v;
        of(w)->lastMissing = c;
    }
    QString decodeValue(FieldWidget *, const QString &v) override { return QStringLiteral("label ") + v; }
    void setEcChangeValue(FieldWidget *w, const QString &name, bool changed, bool autoOff) override
    {
        // An empty name leaves the marks of an earlier change as they were, autoOff included.
        if (name.isEmpty())
            return;
        of(w)->changedBy = name;
        of(w)->changedFlag = changed;
        of(w)->autoOff = autoOff;
    }
    void setEcAutoReasonOff(FieldWidget *w, bool off) override { of(w)->autoOff = off; }
    void setEcLeaveIllegal(FieldWidget *w, bool on) override { of(w)->leaveIllegal = on; }
    void setEcChanging(FieldWidget *w, bool on) override { of(w)->changing = on; }
    // This form compares a proposed text with what the editor would save now, the next one
    // compares the editor with lastValue. After loading 42.5, the text 43 counts as changed here
    // while the other form stays false until the value is really set.
    bool isValueChangedByEc(FieldWidget *w, const QString &v) override { return v != of(w)->toSave(); }
    bool isValueChangedByEc(FieldWidget *w) override { return of(w)->toSave() != of(w)->lastValue; }

    void autoResolveQuery(int k, FieldWidget *w, const QString &text, int method) override
    {
        shown << QStringLiteral("resolve%1:%2,%3,%4").arg(k).arg(of(w)->field->getNumber(true)).arg(text).arg(method);
    }
    bool ecAddQuery(int k, FieldWidget *w, Record *r, int problem, const QString &q, int usage, int refax,
        const QString &note, const QString &name) override
    {
        // The entry comes before the answer, so a declined dialog still shows in `shown`; the
        // query reaches the record when `accept` is set.
        shown << queryCall("addQueryDialog", k, w, problem, q, usage, refax, note, name);
        if (accept)
            addQuery(w, r, problem);
        return accept;
    }
    bool ecReplyQuery(int k, FieldWidget *w, Record *r, int problem, const QString &q, int usage, int refax,
        const QString &note, const QString &name) override
    {
        // Unlike ecAddQuery() this asks nobody: `accept` plays no part, and the entry begins with
        // "addQuery" so that a test can tell the two ways apart.
        shown << queryCall("addQuery", k, w, problem, q, usage, refax, note, name);
        addQuery(w, r, problem);
        return true;
    }
    // Builds the entry shared by both ways of adding: k 2, position 7, problem 30, text "Why?",
    // usage 1, refax 0, note "n" and name "t" give "addQuery2:7,30,Why?,1,0,n,t" behind the word
    // "addQuery".
    QString queryCall(const char *what, int k, FieldWidget *w, int problem, const QString &q, int usage, int refax,
        const QString &note, const QString &name)
    {
        return QStringLiteral("%1%2:%3,%4,%5,%6,%7,%8,%9")
            .arg(QLatin1String(what))
            .arg(k)
            .arg(of(w)->field->getNumber(true))
            .arg(problem)
            .arg(q)
            .arg(usage)
            .arg(refax)
            .arg(note, name);
    }
    void addQuery(FieldWidget *w, Record *r, int problem)
    {
        // Carries just position, problem and status; text, usage, refax and note are found in the
        // entry of `shown` and not in the record.
        QC_record *q = new QC_record(of(w)->field->getNumber(true));
        q->problem = problem;
        q->status = 1;
        r->addQC(q);
    }
    bool ecModifyQuery(int k, FieldWidget *w, Record *, const qcedit_data *c, const QString &name, bool ask) override
    {
        QStringList changes;
        // The changes are an array closed by an entry with a negative position; a null pointer
        // counts as no changes.
        for (; c && c->position >= 0; ++c)
            changes << QStringLiteral("%1=%2").arg(c->position).arg(QString::fromUtf8(c->value));
        shown << QStringLiteral("modifyQuery%1:%2,%3,%4,%5")
                     .arg(k)
                     .arg(of(w)->field->getNumber(true))
                     .arg(changes.join(QLatin1Char(' ')), name)
                     .arg(ask);
        // With `ask` off the call succeeds, with it on `accept` decides. The record itself is not
        // altered in either case.
        return !ask || accept;
    }
    bool ecDeleteQuery(int k, FieldWidget *w, int problem, Record *, const QString &name, bool ask) override
    {
        // The record keeps its query: the deletion is visible in this entry and in the returned
        // answer alone.
        shown << QStringLiteral("deleteQuery%1:%2,%3,%4,%5")
                     .arg(k)
                     .arg(of(w)->field->getNumber(true))
                     .arg(problem)
                     .arg(name)
                     .arg(ask);
        return !ask || accept;
    }
    QString ecAddReason(int k, FieldWidget *w, Record *, const QString &text, bool ask) override
    {
        shown << QStringLiteral("reason%1:%2,%3,%4").arg(k).arg(of(w)->field->getNumber(true)).arg(text).arg(ask);
        return hasReasonAnswer ? reasonAnswer : text;
    }
    void ecSetSignLevel(int k, int level) override { shown << QStringLiteral("signLevel%1:%2").arg(k).arg(level); }
    void updateEcMaskField() override { shown << QStringLiteral("maskRefresh"); }

    QString capture(const QString &h, const QString &s, const QString &d, QString &result) override
    {
        shown << QStringLiteral("capture:%1,%2,%3").arg(h, s, d);
        // Result and error are preset apart from each other, so a test can have a failing capture
        // that still delivers output.
        result = captureResult;
        return captureError;
    }
    QString lutExactValue(const QString &t, const QString &k, const QString &def) override
    {
        shown << QStringLiteral("lutExact:%1,%2").arg(t, k);
        return lut.value(t + QLatin1Char('/') + k, def);
    }
    QString lutSearchValue(const QString &t, const QString &k, int mode) override
    {
        shown << QStringLiteral("lutSearch:%1,%2,%3").arg(t, k).arg(mode);
        return lut.value(t + QLatin1Char('?') + k);
    }
    bool lutExists(const QString &t) override { return lut.contains(t); }
    bool hasPrefWin() override { return prefWin; }
    bool setEcPref(const QString &n, const QString &v, int d, QString &error) override
    {
        shown << QStringLiteral("pref:%1,%2,%3").arg(n, v).arg(d);
        // Written in both cases; an empty prefError clears the caller's text and means success.
        error = prefError;
        return prefError.isEmpty();
    }
    QString getEcPref(const QString &n) override { return QStringLiteral("pref of ") + n; }
    bool hasInputForm() override { return inputForm; }
    int askPassword(const QString &m, int tries, bool sign, bool clear) override
    {
        // No password is read or checked: passwordOutcome stands for the whole dialog, whatever
        // number of tries is passed.
        shown << QStringLiteral("password:%1,%2,%3,%4").arg(m).arg(tries).arg(sign).arg(clear);
        return passwordOutcome;
    }
};

// The record of plate 1 of patient 1001 at visit 3: AGE 42.5, RATIO 1/2,
// SEX 2, VDATE blank, NOTE hello.
inline const char *const kPageRecord = "1|1|0000/0000001|254|1|3|1001|42.5|1/2|2||hello|1|c|m|";

// The real handler on a shown data page of plate 1 with its record, in
// Edit work mode at sign level 1, for a user whose rights the named demo
// permission file gives.
struct PageBench
{
    RuntimeStudy study;
    DB db;
    // Destroyed after the body of ~PageBench, while the handler lives on, so that body has to
    // detach the handler from the page first.
    FakePage page;
    EdcEC *ec = nullptr;
    Record *record = nullptr;
    EdcUserPerm *perm = nullptr;

    PageBench()
    {
        // Empties the symbol table, so it has to come before buildECschema() enters the study's
        // symbols.
        resetLanguage();
        db.connected = true;
        db.userName = QStringLiteral("monitor");
        study.study.db = &db;
        study.study.number = 254;
        study.study.missingMap.map.insert(QStringLiteral("ND"), QStringLiteral("Not done"));
        buildECschema(&study.study);
        ec = freshHandlers();
        ec->setStudy(&study.study);
        ec->setWindows(&page);
        ec->setPageChecksOn(true);
        // Rights and editors are set up before load(), which fills the editors in page.fields and
        // hands the record to the handler; editors added later would stay empty until the next
        // load().
        setRights("1,2,3,4", "1,2,3,4,5", "1,2,3,4");
        Plate *p1 = study.study.getPlate(1);
        for (Field *f : p1->getFieldList(false)) {
            FakeField *ff = new FakeField;
            ff->field = f;
            // Positions up to 6 count as key fields, which makes 7, the default of run(), the
            // first that does not.
            ff->key = f->getNumber(true) <= 6;
            page.fields << ff;
        }
        load(kPageRecord);
        // These settings are process-wide, so each bench puts them back to the same start whatever
        // an earlier test did.
        EDC::setDoEc(true);
        EDC::setAutoReasonOff(false);
        EDC::setStayField(-1);
        EDC::setEcDirection(1);
    }
    ~PageBench()
    {
        // A bench made later in the same test has replaced (and deleted)
        // this bench's handler.
        if (edcec_handler == ec) {
            ec->setTrace(0, QString(), false);
            // The handler gives up record and page while both still exist; the record is deleted
            // right after.
            ec->setRecord(nullptr, nullptr, true);
            ec->setWindows(nullptr);
        }
        delete record;
        delete perm;
        reset_exec_data();
    }

    // A new record on the page; the editors take its values.
    void load(const char *line, bool allowed = true)
    {
        // Detached first, so that the handler does not hold a pointer to the record deleted next.
        ec->setRecord(nullptr, nullptr, true);
        delete record;
        record = new Record(LocalLine::ofFile(QString::fromUtf8(line)));
        for (FakeField *f : page.fields) {
            // Both take the record's text, so the page starts out unchanged. A missing code in the
            // line lands in `value` too, as `missing` is emptied.
            f->value = f->lastValue = record->getField(f->field->getNumber(true));
            f->missing.clear();
        }
        ec->setRecord(record, page.canvas(), allowed);
    }
    // The user's one role on every page: its data, query and reason rights
    // (numbers as the role records give them), levels 0 to 7.
    void setRights(const char *data, const char *qc, const char *reason)
    {
        // As in load(), the handler lets go of the old permissions before they are deleted.
        ec->setUserPerm(nullptr);
        delete perm;
        perm = new EdcUserPerm(&study.study, QStringLiteral("monitor"));
        // Sites, patients, visits and plates are all open, so the three arguments are what narrows
        // the role. The study id repeats the 254 given to the study in the constructor.
        const QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>%1</DATA><QC>%2</QC><REASON>%3</REASON><GETLEVELS>0-7</GETLEVELS>"
            "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-31</OSTTABS>"
            "<TOOLS>1-30</TOOLS></PERMREC></VESSARO>")
                                .arg(QLatin1String(data), QLatin1String(qc), QLatin1String(reason));
        QString error;
        perm->loadXml(xml.toUtf8(), false, error, nullptr);
        ec->setUserPerm(perm);
    }
    FakeField *at(int position) { return page.at(position); }
    FieldWidget *widget(int position) { return FakePage::handle(at(position)); }

    bool compile(const QByteArray &source)
    {
        QByteArray program = encode(source);
        // Zero is success here; otherwise the handler's error text goes to the test log, so a
        // failing test shows why its source was refused.
        if (compile_edcec(program, nullptr) == 0)
            return true;
        qWarning() << edcec_handler->getErrorString();
        return false;
    }
    // Compiles "number x; edit t() { body }" and runs t() as a procedure of
    // the field at the position.
    int run(const QByteArray &body, int position = 7, int kind = 2)
    {
        // The body "x = 1;" becomes "number x;\nedit t() { x = 1; }", so x is a global that keeps
        // a result for the test to look at. A source that does not compile gives -1 and nothing is
        // run.
        if (!compile("number x;\nedit t() { " + body + " }"))
            return -1;
        ec->setFieldWidget(widget(position), EC_ProcType(kind));
        // Entries from loading, compiling and choosing the field are dropped, so `shown` holds
        // what the procedure itself caused.
        page.shown.clear();
        return ec->execProc(QStringLiteral("t"), EC_ProcType(kind));
    }
};

} // namespace ectest
