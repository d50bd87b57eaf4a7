/*
 * Answers the edit-check interpreter's built-ins during a batch run, with log entries and server
 * requests in place of dialogs. A caller hands over a record with setRecord, a field with
 * setFieldData and a procedure list with execProc, in that order, because each step reads what the
 * one before it stored. The interpreter works on a UTF-8 copy of the record in exec_data;
 * field_changed_handler checks an assignment made there and carries it into the record's working
 * copy. File-level variables hold the text that changes are measured against and the pending move
 * request.
 */
#include "batch/BatchEC.h"

#include "batch/BatchEdit.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/PageData.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcQueries.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcTree.h"
#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/LutMap.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "util/TextFunctions.h"

#include <QDateTime>
#include <QTextStream>

namespace {

// Borrowed, not owned: the destructor of the registered handler clears it, so it does not outlive
// its object.
BatchEC *theBatchHandler = nullptr;

// The field the move-to built-in asked for during the current procedure
// list, and the record text as the interpreter last saw it.
int ec_moveto_fld = 0;
// Baseline for detecting changes: setFieldData fills it and field_changed_handler moves it on
// after a checked assignment, so the next assignment is compared with the latest text.
QString prev_rec_str;

// Built-in arguments arrive as C strings; a null one reads as empty text, so callers need only
// test isEmpty().
QString u(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

// Every field is closed by a bar, the last one included: "a", "b" and an empty field give "a|b||".
// A field's index is therefore also its section number in the text.
QString recordText(const Record *r)
{
    const int n = r->count();
    // Starts at n to count one bar per field, so the reserve below covers the whole text.
    qsizetype size = n;
    for (int i = 0; i < n; ++i)
        size += r->fields.at(i).size();
    QString text;
    text.reserve(size);
    for (int i = 0; i < n; ++i) {
        text += r->fields.at(i);
        text += QLatin1Char('|');
    }
    return text;
}

// The text as it reads back from its UTF-8 form: itself, unless a lone
// surrogate in it does not survive the round trip.
QString asUtf8RoundTrip(const QString &text, const QByteArray &utf8)
{
    // Without surrogates the text cannot change in UTF-8, so it is returned without decoding. A
    // valid pair also takes the decoding path and comes back unchanged.
    for (const QChar c : text)
        if (c.isSurrogate())
            return QString::fromUtf8(utf8);
    return text;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

} // namespace

BatchEC::BatchEC(QObject *parent)
    : EcHandler(parent)
{
    init();
    newRecord = true;
}

// A handler that is not the registered one must leave the pointer alone, or it would unregister
// another.
BatchEC::~BatchEC()
{
    if (theBatchHandler == this)
        theBatchHandler = nullptr;
}

// Forgets the run's objects without deleting them, as they are borrowed. The batch name, the list
// of checks, the trace settings and newRecord stay as they were; the runner, study, log and batch
// edit have to be set again before the next run.
void BatchEC::init()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
    fieldReady = false;
    procType = 0;
    recBuffer.clear();
    startBuffer.clear();
    batch = nullptr;
    batchLog = nullptr;
    study = nullptr;
    batchEdit = nullptr;
    batchTrigger = nullptr;
    record = nullptr;
    plate = nullptr;
    pageData = nullptr;
    fieldData = nullptr;
    triggerData = nullptr;
    batchMoveto = 0;
    batchMoveField = false;
    autoReasonOff = false;
}

// Clears just the compile results and the enabled flag; unlike init, it keeps the study, log and
// record in place.
void BatchEC::reset()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
}

// Also replaces the study, with null when the runner is null, so a study given through setStudy
// has to be set after this call to last.
void BatchEC::setDEdavor(DEdavor *runner)
{
    batch = runner;
    study = runner ? runner->getStudy() : nullptr;
}

void BatchEC::setStudy(Study *s)
{
    study = s;
}

void BatchEC::setBatchEdit(BatchEdit *edit)
{
    // The trigger store always follows the batch edit; without one, trigger_handler answers 0.
    batchEdit = edit;
    batchTrigger = edit ? edit->batchTrigger() : nullptr;
}

void BatchEC::setBatchLog(BatchLog *log)
{
    batchLog = log;
}

BatchLog *BatchEC::getBatchLog() const
{
    return batchLog;
}

void BatchEC::appendErrorString(const QString &text)
{
    if (errorString.isEmpty())
        errorString = text;
    else
        errorString += QLatin1Char('\n') + text;
}

// The heading depends on which counts are above zero: 2 errors and 0 warnings give the errors
// heading alone. With both at zero the collected text is returned bare.
QString BatchEC::getErrorString() const
{
    if (errorCount > 0 && warningCount > 0)
        return tr("Edit checks compiled with %1 errors and %2 warnings:\n").arg(errorCount).arg(warningCount)
            + errorString;
    if (errorCount > 0)
        return tr("Edit checks compiled with %1 errors:\n").arg(errorCount) + errorString;
    if (warningCount > 0)
        return tr("Edit checks compiled with %1 warnings:\n").arg(warningCount) + errorString;
    return errorString;
}

// ---- trace ------------------------------------------------------------------------

void BatchEC::setTrace(int level, QTextStream *stream)
{
    traceStream = stream;
    // Level 7 with a stream becomes 5; a negative level or a missing stream gives 0, which turns
    // tracing off.
    exec_data.trace = (stream && level >= 0) ? qMin(level, 5) : 0;
}

int BatchEC::traceLevel() const
{
    return exec_data.trace;
}

void BatchEC::writeTrace(const QString &line)
{
    if (!traceStream || exec_data.trace < 1)
        return;
    *traceStream << line;
    // Flushing after each line keeps the output in step with the run, so lines already written are
    // not left in the stream's buffer if the process stops.
    traceStream->flush();
}

void BatchEC::beginTrace()
{
    writeTrace(QStringLiteral("===== DEdavor edit check trace (level %1) started at %2 =====\n")
                   .arg(exec_data.trace)
                   .arg(stamp()));
}

void BatchEC::endTrace()
{
    writeTrace(QStringLiteral("\n===== End of DEdavor edit check trace at %1 =====\n").arg(stamp()));
}

void BatchEC::addTraceMarker(const QString &text)
{
    writeTrace(text + QLatin1Char('\n'));
}

// ---- record and field context -------------------------------------------------------

Record *BatchEC::workCopy() const
{
    // Falls back to the record itself when it has no new-record copy, in which case assignments
    // change that record directly.
    if (!record)
        return nullptr;
    return record->getNewRecPtr() ? record->getNewRecPtr() : record;
}

void BatchEC::setWorkText(const QByteArray &text)
{
    // Replaces the interpreter's text. exec_data.data is a separate heap copy owned by exec_data,
    // so the old one is freed first; data_len counts UTF-8 bytes, not characters.
    recBuffer = text;
    std::free(exec_data.data);
    exec_data.data = ec_strdup(recBuffer.constData());
    exec_data.data_len = int32_t(recBuffer.size());
}

// Must run before setFieldData, which needs the record, page and plate stored here. A null record
// or page ends the context and resets the interpreter's data.
void BatchEC::setRecord(Record *r, PageData *page, TriggerData *trigger)
{
    record = r;
    pageData = page;
    triggerData = trigger;
    newRecord = true;
    if (!r || !page) {
        // The trace level lives in exec_data too, so it is carried across the reset; otherwise
        // tracing would depend on what the reset leaves there.
        const int trace = exec_data.trace;
        reset_exec_data();
        exec_data.trace = trace;
        return;
    }
    // For an empty or lost record the plate and original text are not renewed, which is why
    // setFieldData tests the record again before using them.
    if (study && r->count() > 0 && !r->isLost(false)) {
        // A growing copy of the record as handed over, never cut.
        startBuffer = workCopy()->getRecordString().toUtf8();
        std::free(exec_data.orig);
        exec_data.orig = ec_strdup(startBuffer.constData());
        exec_data.orig_len = int32_t(startBuffer.size());
        plate = study->getPlate(r->getPlateNumber());
    }
}

void BatchEC::setFieldData(FieldData *field, EC_ProcType type)
{
    // The old text and the ready flag are cleared before the tests below, so a field that cannot
    // be prepared leaves fieldReady false and execProc runs nothing for it.
    fieldData = field;
    setWorkText(QByteArray());
    moduleName.clear();
    fieldReady = false;
    procType = int(type);
    prev_rec_str.clear();
    if (!field || !pageData || !study || !plate || !record || record->count() == 0 || record->isLost(false))
        return;
    // Read from the working copy, so values assigned by the checks of earlier fields are visible
    // to this one.
    const QString text = recordText(workCopy());
    setWorkText(text.toUtf8());
    Field *f = field->field;
    ModuleRef *ref = f ? f->getModuleRef() : nullptr;
    Module *module = ref ? ref->getRootModule() : nullptr;
    moduleName = module ? module->getName().toUtf8() : QByteArray();
    exec_data.changed = 0;
    exec_data.key = quint64(record->getPatientID());
    exec_data.visit = int(record->getVisitNumber());
    exec_data.plate = int(record->getPlateNumber());
    exec_data.field = f ? int(f->getNumber(true)) : 0;
    exec_data.level = record->getLevel();
    exec_data.first_field = plate->sequenceCoded ? 6 : 5;
    // Points into moduleName's own buffer, so that member must stay unchanged for as long as the
    // interpreter may read the name.
    exec_data.module = moduleName.data();
    exec_data.instance = ref ? int(ref->getInstanceNumber()) : 0;
    fieldReady = true;
    // The interpreter's values come back from UTF-8; comparing them with a round-tripped baseline
    // keeps a lone surrogate from looking like a change.
    prev_rec_str = asUtf8RoundTrip(text, recBuffer);
}

// A call must pass both filters. An empty batch list sets no limit, nor does a missing trigger or
// one with allChecks; the two opening procedures named below are never run here.
bool BatchEC::takesCall(const EcProcCall &entry) const
{
    if (!batchEditList.isEmpty() && !batchEditList.contains(entry.name))
        return false;
    if (triggerData && !triggerData->allChecks && !triggerData->ecNames.contains(entry.name))
        return false;
    return entry.call != QLatin1String("VXopen_study") && entry.call != QLatin1String("VXopen_patient_binder");
}

// Looks at the filters alone; execProc also requires edit checks to be enabled and the field to be
// ready.
bool BatchEC::runsAnyCall(const QString &list)
{
    if (list.isEmpty())
        return false;
    for (const EcProcCall &entry : procCalls.of(list))
        if (takesCall(entry))
            return true;
    return false;
}

// Runs the accepted calls in order and returns the result of the last one run, or 0 if none ran.
// With results 0, EX_STOP and a third call waiting, the third is not run and EX_STOP is returned.
int BatchEC::execProc(const QString &list, EC_ProcType type)
{
    procType = int(type);
    if (!isEcEnabled() || !fieldReady || list.isEmpty())
        return 0;
    // A copy: the interpreter's handlers may meet further lists.
    const QList<EcProcCall> calls = procCalls.of(list);
    // Cleared per list, so a move asked for by an earlier list is not repeated. Within one list
    // the latest request wins.
    ec_moveto_fld = 0;
    batchMoveto = 0;
    // Indexed by the procedure type, so its order must match the values 0 to 3 of EC_ProcType, as
    // must the trace prefixes. A type outside that range is treated as a plate exit.
    static const int events[] = { EC_PLATE_ENTER, EC_FIELD_ENTER, EC_FIELD_EXIT, EC_PLATE_EXIT };
    int result = 0;
    for (const EcProcCall &entry : calls) {
        const QString &call = entry.call;
        if (!takesCall(entry))
            continue;
        if (exec_data.trace >= 1 && fieldData) {
            // The record line is written once per record, ahead of its first traced call. For
            // "1|2|3|4|12|101|5001|" it shows ID=5001, visit=101, plate=12; an empty ID or visit
            // is shown as "blank".
            if (newRecord) {
                newRecord = false;
                const QStringList f = prev_rec_str.split(QLatin1Char('|'));
                const auto shown = [](const QString &v) { return v.isEmpty() ? QStringLiteral("blank") : v; };
                writeTrace(QStringLiteral("\n> ID=") + shown(f.value(6)) + QStringLiteral(", visit=")
                    + shown(f.value(5)) + QStringLiteral(", plate=") + f.value(4) + QLatin1Char('\n'));
            }
            Field *f = fieldData->field;
            // Field numbers are counted from 0 inside and from 1 in messages, so field 6 is shown
            // as 7.
            const QString where = QString::number(exec_data.field + 1) + QLatin1Char(' ')
                + (f ? f->getDecodedShortName() : QString()) + QLatin1Char(':');
            static const char *const prefixes[]
                = { "> Plate Enter: Field ", "> Field Enter ", "> Field Exit ", "> Plate Exit: Field " };
            writeTrace(QLatin1String(prefixes[type >= 0 && type <= 3 ? type : 3]) + where + QLatin1Char('\n'));
        }
        exec_data.entry = events[type >= 0 && type <= 3 ? type : 3];
        if (batchLog)
            batchLog->logEcStart(type, call);
        result = interp(entry.utf8.constData());
        // A check's autoreason setting lasts until that call ends and must not reach the next
        // check.
        autoReasonOff = false;
        if (batchLog)
            batchLog->logEcEnd();
        if (result == EX_STOP)
            break;
    }
    // A move counts only if the last call run ended with 0 or EX_STOP; any other result drops the
    // request. Field 0 cannot be requested, as 0 means no move.
    if ((result == 0 || result == EX_STOP) && ec_moveto_fld > 0)
        batchMoveto = ec_moveto_fld;
    return result;
}

// ---- built-ins ----------------------------------------------------------------------

int BatchEC::moveto_handler(int field)
{
    // Moves are refused during field entry and plate exit: the answer is 0 and an earlier request
    // stays untouched.
    if (procType == EC_PROC_FIELD_ENTRY || procType == EC_PROC_PAGE_EXIT)
        return 0;
    ec_moveto_fld = field;
    return field;
}

int BatchEC::tool_handler(const QString &name)
{
    return name.toLower() == QLatin1String("dedavor") ? 1 : 0;
}

int BatchEC::center_handler(quint64 id)
{
    return study ? int(study->centers.FindCenter(id)) : 0;
}

QByteArray BatchEC::role_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm ? perm->getRoleName(id, visit, plateNumber).toUtf8() : QByteArray("");
}

// Answers 1 as soon as the user has a named role for these keys; it does not look at individual
// rights.
int BatchEC::perms_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm && !perm->getRoleName(id, visit, plateNumber).isEmpty() ? 1 : 0;
}

QByteArray BatchEC::whoami_handler()
{
    if (!study)
        return QByteArray("");
    EdcUserPerm *perm = study->getUserPerm();
    if (perm)
        return perm->getLoginName().toUtf8();
    DB *db = study->getDB();
    return db ? db->userName.toUtf8() : QByteArray("");
}

// Returns the code and its label as a pair. A code whose label is empty gives the same empty list
// as an unknown code.
QStringList BatchEC::missing_handler(const QString &value)
{
    if (value.isEmpty() || !study)
        return {};
    const QString label = study->missingMap.getLabel(value);
    if (label.isEmpty())
        return {};
    return { value, label };
}

// Answers for a field of the given plate, which need not be the current one. A missing code is
// legal unless the field is essential, and a blank is legal unless it is required or essential. An
// unknown plate or field gives 0.
int BatchEC::legal_handler(unsigned plateNumber, int field, const QString &value)
{
    if (!batchEdit || !study)
        return 0;
    PageData *page = batchEdit->getPageDataMap()->getPageData(int(plateNumber));
    FieldData *fd = page ? page->getFieldDataByNumber(field) : nullptr;
    Field *f = fd ? fd->field : nullptr;
    if (!f)
        return 0;
    if (!value.isEmpty()) {
        if (study->missingMap.isMissingCode(value))
            return f->isEssential() ? 0 : 1;
        return fd->isLegalValue(value) ? 1 : 0;
    }
    if (f->isRequired())
        return 0;
    return f->isEssential() ? 0 : 1;
}

// The answer is 0 either way; the one effect is a log warning when the current page lacks the
// field.
int BatchEC::illegal_handler(int field, int)
{
    if (!pageData || !pageData->getFieldDataByNumber(field))
        report(tr("Field %1 does not exist on current page.").arg(field + 1));
    return 0;
}

// Called once the interpreter's text already holds the new value. The steps are to compare with
// the baseline, decide whether to refuse or coerce, rewrite the text, log, store in the working
// copy, and then settle queries and reasons. The answer is 0 on every path, so the outcome shows
// in the log and the record.
int BatchEC::field_changed_handler(int index)
{
    if (!record || record->count() == 0 || record->isLost(false) || !pageData || !study)
        return 0;
    FieldData *fd = pageData->getFieldDataByNumber(index);
    if (!fd)
        return 0;
    Record work(workLine());
    const QString newValue = work.getField(unsigned(index));
    const QString old = prev_rec_str.section(QLatin1Char('|'), index, index);
    if (newValue == old)
        return 0;
    const int type = int(fd->type);
    const bool missing = study->missingMap.isMissingCode(newValue);
    // For these types a different spelling of the same number is no change: "07" becoming "7"
    // returns without a log entry. Blanks and missing codes are left out, as they must be compared
    // as text.
    const bool numeric = type == EDC_TYPE_VAS || type == EDC_TYPE_CHOICE || type == EDC_TYPE_CHECK
        || type == EDC_TYPE_COMBO || (type == EDC_TYPE_NUMBER && fd->isNumberType());
    if (numeric && !old.isEmpty() && !newValue.isEmpty() && !missing) {
        bool a = false;
        bool b = false;
        const double x = newValue.toDouble(&a);
        const double y = old.toDouble(&b);
        if (a && b && x == y)
            return 0;
    }
    Field *f = fd->field;
    // Keys and constants are not open to assignment, and an essential field does not accept a
    // missing code.
    bool refused = fd->isKeyField() || fd->isConstant() || (missing && f && f->isEssential());
    int code = 0;
    if (!refused && newValue.isEmpty()
        && (type == EDC_TYPE_CHOICE || type == EDC_TYPE_CHECK || type == EDC_TYPE_COMBO)) {
        refused = true;
        code = 6;
    }
    QString value = newValue;
    if (!refused && !missing) {
        EDC_DataCode dataCode = EDC_DataCode(0);
        value = fd->coerceValue(newValue, dataCode);
        code = int(dataCode);
        // A value the field's format cannot hold is refused, never stored
        // as what the coercion left of it.
        if (code >= EDC_DATA_TOO_LARGE) {
            refused = true;
            value = newValue;
        }
    }
    // On refusal the old value is put back into the interpreter's text, so later statements of the
    // check do not read a value that was never stored.
    work.setField(unsigned(index), refused ? old : value);
    const QString text = recordText(&work);
    setWorkText(text.toUtf8());
    prev_rec_str = text;

    const QString position = QString::number(index + 1);
    const QString shortName = !f ? QString() : batchLog ? batchLog->decodedShortName(f) : f->getDecodedShortName();
    const QString fieldName = !f ? QString() : batchLog ? batchLog->decodedName(f) : f->getDecodedName();
    // A value that coercion turns back into the old one is treated like a refused one, since
    // nothing in the record would change.
    if (refused || (value == old && newValue != value)) {
        if (batchLog) {
            batchLog->logEcSvrMsg(QStringLiteral("w"), QStringLiteral("s"),
                tr("Ignoring attempt to store invalid value '%1' to field %2 %3").arg(newValue, position, shortName));
            batchLog->logData(0, fieldName, old, newValue);
        }
        return 0;
    }
    if (batchLog) {
        if (code > 0)
            batchLog->logEcSvrMsg(QStringLiteral("w"), QStringLiteral("s"),
                tr("Storing value '%1' to field %2 %3 has been altered to '%4'")
                    .arg(newValue, position, shortName, value));
        // The first argument tells the log the outcome: 0 for ignored, 1 for stored as given, 2
        // for stored after being altered.
        batchLog->logData(code < 1 ? 1 : 2, fieldName, old, value);
    }
    if (Record *copy = workCopy())
        copy->setField(unsigned(index), value);
    if (batchEdit) {
        // A blank is passed on as not legal and a missing code as legal; other values are judged
        // by the field itself.
        const bool legal = (fd->isNullValue(value) || missing) ? missing : (fd->isLegalValue(value) || missing);
        batchEdit->ecResolveQc(fd, record, true, value, legal, missing);
        if (batchEdit->isNeedReason(index, value))
            addreason_handler(index, QString(), 1, exec_data.callbuf.c_str());
    }
    return 0;
}

// Kind 140 goes to the trace and the other known kinds to the run log; unknown kinds are dropped.
// Without a run log nothing is passed on, trace lines included.
int BatchEC::message_handler(int kind, const QString &text)
{
    if (!batchLog)
        return 0;
    switch (kind) {
    case 77:
        batchLog->logEcSvrMsg(QStringLiteral("w"), QStringLiteral("s"), text);
        break;
    case 111:
        batchLog->logEcMsg(QStringLiteral("m"), text);
        break;
    case 112:
        batchLog->logEcMsg(QStringLiteral("w"), text);
        break;
    case 113:
        batchLog->logEcMsg(QStringLiteral("e"), text);
        break;
    case 140:
        if (exec_data.trace > 0 && traceStream)
            writeTrace(QStringLiteral("  ") + text.trimmed() + QLatin1Char('\n'));
        break;
    default:
        break;
    }
    return 0;
}

// Answers 1 only when the runner accepted the mail. Failures are logged and answered with 0, so
// the check itself goes on.
int BatchEC::mail_handler(const char *to, const char *replyTo, const char *line1, const char *line2)
{
    if (!study)
        return 0;
    if (u(to).isEmpty()) {
        report(tr("Edit check vxmail() error:\nNo mail address specified."));
        return 0;
    }
    if (batch && batch->reqSendMail(u(to), u(replyTo), u(line1), u(line2)))
        return 1;
    report(tr("Edit check vxmail() error:") + QStringLiteral("<br>") + (batch ? batch->getErrMesg() : QString()));
    return 0;
}

// Returns the number the server sends, or -1 on failure. The arguments are all checked before
// anything is requested, so one report can list several faults.
int BatchEC::metastatus_handler(const char *patients, const char *visits, const char *plates, const char *type,
    const char *statuses, const char *problems, const char *uses)
{
    if (!study)
        return -1;
    // Blank, "*" and "ALL" in any case mean no limit and are sent as empty text.
    const auto all = [](const QString &t) {
        return t.isEmpty() || t == QLatin1String("*") || t.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
    };
    QString errors;
    // Patient IDs need 64-bit ranges; the other lists are read with the 32-bit twin below.
    const auto check64 = [&](const QString &t, const QString &line, QString &out) {
        out = all(t) ? QString() : t;
        if (out.isEmpty())
            return;
        Q_UINT64RangeList list;
        unsigned pos = 0;
        if (!list.updateList(out, pos))
            errors += line;
    };
    const auto check32 = [&](const QString &t, const QString &line, QString &out) {
        out = all(t) ? QString() : t;
        if (out.isEmpty())
            return;
        Q_UINT32RangeList list;
        unsigned pos = 0;
        if (!list.updateList(out, pos))
            errors += line;
    };
    QString p, v, pl, pr, us, st;
    check64(u(patients), tr("\n- invalid patients specified"), p);
    check32(u(visits), tr("\n- invalid assessment specified"), v);
    check32(u(plates), tr("\n- invalid page specified"), pl);
    check32(u(problems), tr("\n- invalid problem specified"), pr);
    check32(u(uses), tr("\n- invalid use specified"), us);
    check32(u(statuses), tr("\n- invalid status specified"), st);
    const QString kind = u(type);
    if (kind.compare(QLatin1String("QC"), Qt::CaseInsensitive) != 0
        && kind.compare(QLatin1String("REASON"), Qt::CaseInsensitive) != 0)
        errors += tr("\n- invalid type specified");
    if (!errors.isEmpty() || !batch) {
        report(tr("Edit check vxmetastatus() error:") + errors);
        return -1;
    }
    const QString reply = batch->reqMetaStatus(p, v, pl, kind, st, pr, us);
    bool ok = false;
    // A reply of " 12 " gives 12. Text that is no number is reported as an unknown metastatus,
    // while an empty reply is reported with the runner's own message.
    const int n = reply.trimmed().toInt(&ok);
    if (ok)
        return n;
    if (!reply.isEmpty())
        report(tr("Edit check vxmetastatus() error:\n") + tr("unknown metastatus '%1'").arg(reply));
    else
        report(tr("Edit check vxmetastatus() error:\n") + batch->getErrMesg());
    return -1;
}

int BatchEC::trigger_handler(
    quint64 id, unsigned visit, unsigned plateNumber, int status, int level, const char *names, int action)
{
    if (procType != EC_PROC_PAGE_EXIT || !record || !batchTrigger)
        return 0;
    // The cast lets one test cover both ends: 0 to 5 pass, and -1 becomes a very large number and
    // is refused.
    if (unsigned(action) >= 6) {
        report(tr("vxtrigger: invalid trigger action %1").arg(action));
        return 0;
    }
    // A trigger may queue other visits and plates, but only for the patient of the record being
    // processed.
    if (qint64(id) != record->getPatientID()) {
        report(tr("vxtrigger: patient ID %1 is not equal to current ID %2").arg(id).arg(record->getPatientID()));
        return 0;
    }
    if (batchTrigger->addTrigData(id, visit, plateNumber, status, level, u(names), action))
        return 1;
    report(tr("vxtrigger: ") + batchTrigger->getErrMesg());
    return 0;
}

QByteArray BatchEC::getseq_handler(quint64 id, unsigned plateNumber)
{
    if (!batch)
        return QByteArray("");
    const QString reply = batch->reqSeqList(id, plateNumber);
    // An empty reply can be a valid answer, so it is reported only when the runner also has an
    // error message.
    if (reply.isEmpty() && !batch->getErrMesg().isEmpty())
        report(tr("Error: ") + batch->getErrMesg());
    return reply.toUtf8();
}

QByteArray BatchEC::execute_handler(const char *name, const char *args)
{
    if (!study || !batch)
        return QByteArray("");
    const QString reply = batch->reqRunEditCheck(u(name), u(args));
    if (reply.isEmpty() && !batch->getErrMesg().isEmpty())
        report(tr("Error: ") + batch->getErrMesg());
    return EcQueries::fitted(reply);
}

void BatchEC::tellMisfit()
{
    if (batch && !batch->misfitRead().isEmpty())
        report(tr("Error: ") + batch->misfitRead());
}

// Returns 0 with the record line in out, or -1 with out empty. The key look-up must come first,
// because the reply text and the misfit notice read below belong to it. It takes the plate before
// the visit.
int BatchEC::getrecord_handler(quint64 id, unsigned visit, unsigned plateNumber, QByteArray &out)
{
    out.clear();
    if (!study || !batch || plateNumber == 0 || !batch->isKeyExist(id, plateNumber, visit))
        return -1;
    tellMisfit();
    // A hidden page lends no values to the checks.
    const QString line = batch->getReplyText();
    // Its first field "9": the status of a hidden page.
    const bool hidden = line.startsWith(QLatin1Char('9')) && (line.size() == 1 || line.at(1) == QLatin1Char('|'));
    if (line.isEmpty() || hidden)
        return -1;
    // The added bar closes the last field, giving the same layout as recordText.
    out = EcQueries::fitted(line + QLatin1Char('|'));
    return 0;
}

// A table not yet in the study's map is requested once and looked for again. The default is used
// for an unknown table or key, and also for a key whose value is empty.
QByteArray BatchEC::lookup_handler(const char *table, const char *key, const char *defaultValue, int)
{
    if (!study)
        return QByteArray("");
    const QString name = u(table);
    LutData *lut = study->lutMap.getLutData(name);
    if (!lut && batch) {
        batch->reqLut(name);
        lut = study->lutMap.getLutData(name);
    }
    QString match = lut ? lut->getMatchValue(u(key)) : QString();
    if (match.isEmpty())
        match = u(defaultValue);
    // A missing table is logged even though the check still receives its default value.
    if (batch && !batch->lutExists(name))
        report(tr("Error: lookup table '%1' not found.").arg(name));
    return EcQueries::fitted(match);
}

// ---- the one handler of the process ---------------------------------------------------

void BATCH::setBatchHandler(BatchEC *handler)
{
    theBatchHandler = handler;
}

BatchEC *BATCH::getBatchHandler()
{
    return theBatchHandler;
}

// The edit-check runtime's steps on the batch handler, which it knows only
// by name: the runtime sits a floor below the Batch Edits.

void make_batch_global_handler(QObject *parent)
{
    // Created on the first call, with that call's parent; later calls keep the existing handler
    // and ignore the parent they pass.
    if (!batch_handler)
        batch_handler = new BatchEC(parent);
    BATCH::setBatchHandler(batch_handler);
}

EcHandler *batch_global_handler()
{
    return batch_handler;
}

int init_batch_global_handler()
{
    // This also drops the study, runner and log from the handler, so they have to be set again
    // afterwards. The counters and compiled code are cleared even when no handler exists yet.
    if (batch_handler)
        batch_handler->init();
    error_cnt = 0;
    warning_cnt = 0;
    free_code();
    return 0;
}
