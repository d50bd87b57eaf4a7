/*
 * Routes the interpreter's built-in calls to the handler that serves the current mode. Most entry
 * points are a single EC_CALL, which fetches the handler through ec_current_handler() at that
 * moment, so a change of mode takes effect at the next call and no handler is remembered here.
 * Text goes through u() where it is converted, and otherwise travels as the raw pointer. A few
 * functions differ: they give a fixed answer, clear an output record first, or keep returned text
 * in static storage.
 */
#include "editcheck/EcBridge.h"

#include "editcheck/EcRuntime.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"

#include <QString>

EcHandler *ec_current_handler()
{
    // In batch mode the batch handler's answer is final: if it is null, there is no fallback to
    // the interactive handler.
    if (EDC::isBatchEditMode())
        return batch_global_handler();
    return edcec_handler;
}

namespace {

// Replaces a null pointer before converting, so the handler receives a non-null QString even when
// the script gave no text.
QString u(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

} // namespace

// Declares the local h and ends in a return, so it must be the last statement of a function and
// can stand only once in a scope. The call argument is pasted after "h->" and is evaluated only
// when a handler exists. The empty argument is the answer without one; void functions leave it
// blank, which gives a plain "return;", and then return the handler's void expression, which C++
// allows.
#define EC_CALL(empty, call)                                                                                           \
    EcHandler *h = ec_current_handler();                                                                               \
    if (!h)                                                                                                            \
        return empty;                                                                                                  \
    return h->call

int ec_dovorozu_handler()
{
    // Answers without asking a handler, so the result is the same in both modes and before the
    // first compile.
    return 2;
}

QByteArray ec_vxrun_handler()
{
    return QByteArray("");
}

int ec_tool_handler(const char *name)
{
    EC_CALL(0, tool_handler(u(name)));
}

QByteArray ec_getreason_handler(quint64 pid, unsigned visit, unsigned plate, int field)
{
    EC_CALL(QByteArray(), getreason_handler(pid, visit, plate, field));
}

int ec_anyreason_handler(quint64 pid, unsigned visit, unsigned plate, unsigned field)
{
    EC_CALL(0, anyreason_handler(pid, visit, plate, field));
}

int ec_anympqc_handler(quint64 pid, unsigned visit, unsigned plate)
{
    EC_CALL(0, anympqc_handler(pid, visit, plate));
}

int ec_delmpqc_handler(quint64 pid, unsigned visit, unsigned plate)
{
    EC_CALL(0, delmpqc_handler(pid, visit, plate));
}

int ec_mpqc_handler(quint64 pid, unsigned visit, unsigned plate, const char *query, int a, int b, const char *note)
{
    EC_CALL(0, mpqc_handler(pid, visit, plate, u(query), a, b, u(note)));
}

int ec_editqc_handler(int field, const qcedit_data *data)
{
    // The last argument is a fixed tag that names the calling built-in; ec_addqc_handler passes
    // its own in the same way.
    EC_CALL(0, editqc_handler(field, data, "vxeditqc"));
}

int ec_legal_handler(unsigned plate, int field, const char *value)
{
    EC_CALL(0, legal_handler(plate, field, u(value)));
}

int ec_direction_handler()
{
    EC_CALL(0, direction_handler());
}

int ec_batch_handler()
{
    EC_CALL(0, batch_handler());
}

QByteArray ec_qcinfo2_handler(quint64 pid, unsigned visit, unsigned plate, int field, int position)
{
    EC_CALL(QByteArray(), qcinfo2_handler(pid, visit, plate, field, position));
}

QByteArray ec_qcinfo_handler(quint64 pid, unsigned visit, unsigned plate, int field, int problem)
{
    EC_CALL(QByteArray(), qcinfo_handler(pid, visit, plate, field, problem));
}

QByteArray ec_anyqc2_handler(int field)
{
    EC_CALL(QByteArray(), anyqc2_handler(field));
}

int ec_anyqc_handler(int field, int problem)
{
    EC_CALL(0, anyqc_handler(field, problem));
}

int ec_addqc_handler(int field, int problem, const char *query, int a, int b, const char *note, int c)
{
    // Without a handler this answers -1, not the 0 that most integer entry points give. The two
    // record readers and ec_vxtrigger_handler do the same, so callers must not treat the empty
    // results as alike.
    EC_CALL(-1, addqc_handler(field, problem, u(query), a, b, u(note), c, "vxaddqc"));
}

int ec_moveto_handler(int field)
{
    EC_CALL(0, moveto_handler(field));
}

int ec_illegal_handler(int field, int n)
{
    EC_CALL(0, illegal_handler(field, n));
}

QByteArray ec_lookup_handler(const char *table, const char *value, const char *c, int n)
{
    // The strings are passed on without u(), so a null pointer is not replaced here.
    EC_CALL(QByteArray(), lookup_handler(table, value, c, n));
}

// Returns a pointer to a static pair: index 0 is the code, index 1 its label. The byte arrays are
// static too, because pair only points into their buffers. The next successful lookup overwrites
// both, so callers must copy what they want to keep, and two threads must not call this at once.
const char *const *ec_missing_handler(const char *value)
{
    static QByteArray code, label;
    static const char *pair[2];
    EcHandler *h = ec_current_handler();
    if (!h)
        return nullptr;
    const QStringList found = h->missing_handler(u(value));
    if (found.isEmpty())
        return nullptr;
    code = found.value(0).toUtf8();
    // QStringList::value() gives an empty string for an index past the end, so a list holding only
    // a code yields an empty label instead of an invalid access.
    label = found.value(1).toUtf8();
    pair[0] = code.constData();
    pair[1] = label.constData();
    return pair;
}

int ec_perms_handler(quint64 pid, unsigned visit, unsigned plate)
{
    EC_CALL(0, perms_handler(pid, visit, plate));
}

int ec_getQCrecord_handler(
    quint64 pid, unsigned visit, unsigned plate, unsigned field, QByteArray &record, bool flag, int problem)
{
    // Cleared before the handler is looked up, so when the call returns -1 for want of a handler
    // the caller does not find bytes of an earlier record.
    record.clear();
    EC_CALL(-1, getQCrecord_handler(pid, visit, plate, field, record, flag, problem));
}

int ec_getrecord_handler(quint64 pid, unsigned visit, unsigned plate, QByteArray &record)
{
    record.clear();
    EC_CALL(-1, getrecord_handler(pid, visit, plate, record));
}

int ec_ask_handler(const char *question, int n, const char *a, const char *b)
{
    EC_CALL(0, ask_handler(u(question), n, u(a), u(b)));
}

QByteArray ec_addreason_handler(int field, const char *text, int n)
{
    EcHandler *h = ec_current_handler();
    QByteArray r = h ? h->addreason_handler(field, u(text), n, "") : QByteArray();
    // A null array, whether it stands for a missing handler or came from the handler itself, is
    // turned into a non-null one. This is why the function does not use EC_CALL, which would
    // return the handler's result untouched.
    return r.isNull() ? QByteArray("") : r;
}

int ec_message_handler(int kind, const char *text)
{
    EC_CALL(0, message_handler(kind, u(text)));
}

int ec_vxpassword_handler(const char *message, int tries)
{
    // The three flags are fixed here; scripts can choose only the message and the number of tries.
    EC_CALL(0, password_handler(message, tries, false, false, true));
}

int ec_vxcenter_handler(quint64 pid)
{
    EC_CALL(0, center_handler(pid));
}

QByteArray ec_prefinfo_handler(const char *name)
{
    EC_CALL(QByteArray(), prefinfo_handler(name));
}

QByteArray ec_capture_handler(const char *a, const char *b, const char *c)
{
    EC_CALL(QByteArray(), capture_handler(a, b, c));
}

QByteArray ec_task_handler(int selector, quint64 pid, unsigned visit, unsigned plate)
{
    EC_CALL(QByteArray(), task_handler(selector, pid, visit, plate));
}

QByteArray ec_view_handler()
{
    EC_CALL(QByteArray(), view_handler());
}

QByteArray ec_mode_handler()
{
    EC_CALL(QByteArray(), mode_handler());
}

QByteArray ec_whoami_handler()
{
    EC_CALL(QByteArray(), whoami_handler());
}

QByteArray ec_vxexecute_handler(const char *program, const char *parameters)
{
    EC_CALL(QByteArray(), execute_handler(program, parameters));
}

int ec_vxtrigger_handler(quint64 pid, unsigned visit, unsigned plate, int a, int b, const char *text, int c)
{
    EC_CALL(-1, trigger_handler(pid, visit, plate, a, b, text, c));
}

int ec_vxpref_handler(const char *name, const char *value, VXPref_Type duration)
{
    EC_CALL(0, pref_handler(name, value, duration));
}

void ec_vxneed_handler(VXNeed_Type need, const char *visits, const char *plates)
{
    // The blank first argument is deliberate: it makes the macro's early exit a return without a
    // value.
    EC_CALL(, need_handler(need, visits, plates));
}

void ec_vxautoreason_handler(int n)
{
    EC_CALL(, autoreason_handler(n));
}

QByteArray ec_vxaccessinfo_handler(int field)
{
    EC_CALL(QByteArray(), accessinfo_handler(field));
}

void ec_vxaccess_handler(int field, VXAccess_Type access)
{
    EC_CALL(, access_handler(field, access));
}

int ec_vxstay_handler(int field)
{
    EC_CALL(0, stay_handler(field));
}

int ec_field_changed_handler(int field)
{
    EC_CALL(0, field_changed_handler(field));
}

QByteArray ec_getseq_handler(quint64 pid, unsigned plate)
{
    EC_CALL(QByteArray(), getseq_handler(pid, plate));
}

QByteArray ec_vxrole_handler(quint64 pid, unsigned visit, unsigned plate)
{
    EC_CALL(QByteArray(), role_handler(pid, visit, plate));
}

void ec_logout_handler(const char *message)
{
    EC_CALL(, logout_handler(message));
}

void ec_closestudy_handler(const char *message)
{
    EC_CALL(, closestudy_handler(message));
}

int ec_metastatus_handler(
    const char *a, const char *b, const char *c, const char *d, const char *e, const char *f, const char *g)
{
    EC_CALL(0, metastatus_handler(a, b, c, d, e, f, g));
}

int ec_mail_handler(const char *a, const char *b, const char *c, const char *d)
{
    EC_CALL(0, mail_handler(a, b, c, d));
}
