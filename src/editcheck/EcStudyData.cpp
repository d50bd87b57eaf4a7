/*
 * Runs the parts of an edit check that touch study data: field references, reads and stores, and
 * the built-ins for queries, reasons, messages and application services. A field reference first
 * becomes an address on the interpreter's stack (record key, visit and field definition);
 * ec_read_field or ec_store_field then turns it into a value or a change. Text of the page being
 * checked comes from exec_data.data, so a check sees its own stores, while other pages come
 * through one-entry caches. Built-ins run their arguments, call a handler, drop the arguments and
 * push a result. ec_install_study_hooks must run first to connect this to the interpreter.
 */
#include "editcheck/EcStudyData.h"

#include "editcheck/EcBridge.h"
#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTree.h"
#include "editcheck/EcValues.h"
#include "util/CNumbers.h"
#include "util/DateFunctions.h"
#include "util/Utf8Text.h"

#include <QByteArray>
#include <QList>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The last record and the last query record fetched from the application.
struct RecordCache
{
    // Set after a fetch even if no record was found, so an absent page is not asked for again
    // until ec_reset_caches clears the flag.
    bool valid = false;
    uint64_t key = 0;
    int plate = 0;
    int visit = 0;
    QByteArray text;
} datarec;

// Holds the answer to one question, and the field and problem are part of that question. Asking
// the same page about another problem replaces the entry.
struct QcCache
{
    bool valid = false;
    uint64_t key = 0;
    int plate = 0;
    int visit = 0;
    int field = 0;
    int problem = 0;
    QByteArray text;
} qccache;

// Compares the identity of the page and nothing more: it can be true while no text is loaded,
// which is why callers also test exec_data.data.
bool isCurrent(uint64_t key, int visit, int plate)
{
    return key == exec_data.key && plate == exec_data.plate && visit == exec_data.visit;
}

// The text of the record (key, visit, plate); null when there is none.
const char *recordText(uint64_t key, int visit, int plate)
{
    // The working text comes first, so that a field stored earlier in the same check reads back
    // with its new value. The pointer returned belongs to exec_data or to the cache and holds
    // until the next store or fetch; callers copy what they need at once.
    if (isCurrent(key, visit, plate) && exec_data.data)
        return exec_data.data;
    if (datarec.valid && datarec.key == key && datarec.plate == plate && datarec.visit == visit)
        return datarec.text.constData();
    ec_getrecord_handler(key, unsigned(visit), unsigned(plate), datarec.text);
    datarec.valid = true;
    datarec.key = key;
    datarec.plate = plate;
    datarec.visit = visit;
    return datarec.text.constData();
}

// Field k (from 0) of a "|" text; false when the text has fewer fields.
bool fieldOf(const char *text, int k, std::string &out, const char **start = nullptr, const char **end = nullptr)
{
    // In "1|7||" field 1 is "7", fields 2 and 3 are found but empty, and field 4 fails because
    // there is no fourth bar. The start and end pointers lie inside the given text, which lets
    // ec_store_field replace just that stretch. On failure out is left as it was.
    if (!text || k < 0)
        return false;
    const char *p = text;
    for (int i = 0; i < k; ++i) {
        p = std::strchr(p, '|');
        if (!p)
            return false;
        ++p;
    }
    const char *e = std::strchr(p, '|');
    if (!e) {
        // The last field of a text without a closing bar.
        e = p + std::strlen(p);
        if (e == p && k > 0 && p[-1] != '|')
            return false;
    }
    out.assign(p, size_t(e - p));
    if (start)
        *start = p;
    if (end)
        *end = e;
    return true;
}

// Every "|" and byte 0x01-0x1F becomes a space.
void cleanText(char *s)
{
    // A bar inside a value would split it and shift the fields after it, and a line break would
    // end the line early. Bytes from 0x80 up are left alone, so UTF-8 characters stay whole.
    for (unsigned char *p = reinterpret_cast<unsigned char *>(s); *p; ++p)
        if (*p == '|' || (*p >= 1 && *p <= 0x1f))
            *p = ' ';
}

// Null gives an empty text and a limit of 0 means no cut. The copy into a vector gives
// utf8_limitstr a writable, zero-terminated buffer to shorten in place; assigning it back sets the
// string's length to match.
std::string cleanCopy(const char *s, int limit)
{
    std::string t = s ? s : "";
    cleanText(&t[0]);
    if (limit > 0) {
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        utf8_limitstr(buf.data(), limit);
        t = buf.data();
    }
    return t;
}

const char *fieldName(const defn_s *d)
{
    return d && d->sym && d->sym->name ? d->sym->name : "";
}

// Arguments of a built-in: its child list run, then read with the first
// argument deepest.
struct Args
{
    // base is the stack height before the arguments ran, so argument i sits at base + i and
    // count() follows sp as entries come and go. A count taken after popAll is therefore 0.
    node_s *node;
    int base;
    int count() const { return sp - base; }
    stkval_s &at(int i) { return rstack[base + i]; }
    // Converts the entry in place, so a later read of the same argument sees the converted type. A
    // non-zero result from cast_type becomes EX_ERROR, and callers then return without dropping
    // their arguments.
    int toInt(int i, int64_t &v)
    {
        if (cast_type(at(i), node, RT_INT))
            return EX_ERROR;
        v = at(i).value.i;
        return EX_OK;
    }
    // The pointer belongs to the stack entry. Use it or copy it before popAll, as the callers do
    // by running their handler first and popping afterwards. A null string reads as "".
    int toStr(int i, const char *&s)
    {
        if (cast_type(at(i), node, RT_STRING))
            return EX_ERROR;
        s = at(i).value.s ? at(i).value.s : "";
        return EX_OK;
    }
    void popAll()
    {
        while (sp > base)
            pop_entry();
    }
};

// The height must be noted before the child list runs, as that is what separates the arguments
// from whatever an outer expression already has on the stack.
int runArgs(node_s *node, Args &a)
{
    a.node = node;
    a.base = sp;
    return exec_node(node->child[0]);
}

// The stack gets a heap copy of its own, so the byte array may be a temporary. A null array is
// pushed as an empty string, not as a missing value.
int pushText(node_s *node, const QByteArray &text)
{
    return push_string(node, ec_strdup(text.isNull() ? "" : text.constData()), T_STRING);
}

int pushStd(node_s *node, const std::string &text)
{
    return push_string(node, ec_strdup(text.c_str()), T_STRING);
}

// The text of one value as the message built-ins write it.
void appendValue(std::string &out, const stkval_s &e)
{
    char buf[96];
    switch (e.rtype) {
    case RT_INT:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(e.value.i));
        out += buf;
        break;
    case RT_FLOAT:
        c_snprintf(buf, sizeof buf, "%f", e.value.f);
        out += buf;
        break;
    case RT_STRING:
        out += e.value.s ? e.value.s : "";
        break;
    // An address that was not read as a value is written as key, plate, visit and flags: key 1001
    // on plate 5, visit 2, with flags 2 gives "[1001,5,2,2]".
    case RT_ADDR:
        std::snprintf(buf, sizeof buf, "[%lld,%d,%d,%d]", static_cast<long long>(e.value.key),
            e.defn ? e.defn->plate : 0, e.visit, e.defn ? e.defn->flags : 0);
        out += buf;
        break;
    // A missing value prints as "*" whatever its code is; when it carries no text at all, nothing
    // is written.
    case RT_MISSING:
        if (e.value.s)
            out += "*";
        break;
    default:
        break;
    }
}

// A print list: its values stand on the stack with the first written on top.
int printText(node_s *node, std::string &text)
{
    const int base = sp;
    int rc = exec_node(node->child[0]);
    if (rc)
        return rc;
    // Going from the top down restores the written order. The entries are dropped only after the
    // loop, because appendValue reads strings they hold.
    for (int i = sp - 1; i >= base; --i)
        appendValue(text, rstack[i]);
    while (sp > base)
        pop_entry();
    return EX_OK;
}

// ---- field references ----

int execModule(node_s *n)
{
    // Leaves exactly three entries, module name, instance and selector, and resolveField depends
    // on that number. Selector 3 takes name and instance from the running check; otherwise the
    // child supplies them and the gaps are filled, so a child that pushes just a name gets
    // instance 0 added.
    const int selector = int(n->value.i);
    if (selector == 3) {
        int rc = push_string(n, ec_strdup(exec_data.module ? exec_data.module : ""), T_STRING);
        if (!rc)
            rc = push_int(n, exec_data.instance, T_INT);
        return rc ? rc : push_int(n, selector, T_INT);
    }
    const int base = sp;
    int rc = exec_node(n->child[0]);
    if (rc)
        return rc;
    if (sp == base && (rc = push_string(n, ec_strdup(""), T_STRING)))
        return rc;
    if (sp == base + 1 && (rc = push_int(n, 0, T_INT)))
        return rc;
    return push_int(n, selector, T_INT);
}

// Pops the module qualifier and finds the field of that plate.
int resolveField(node_s *n, defn_s *first, int plate, defn_s *&found)
{
    // The qualifier is the top three entries left by execModule. Fewer than three above gp means
    // the stack is not in the expected state, which ends the check.
    const int base = sp - 3;
    if (base < gp)
        return EX_FATAL;
    Args a { n, base };
    const char *moduleName = nullptr;
    int64_t instance = 0, selector = 0;
    if (a.toStr(0, moduleName) || a.toInt(1, instance) || a.toInt(2, selector))
        return EX_ERROR;
    // Copied before popAll, since the name is needed for the comparison and for the error texts
    // after its stack entry has gone.
    std::string module = moduleName;
    a.popAll();
    found = nullptr;
    for (defn_s *d = first; d; d = d->next) {
        if (!(d->flags & DEFN_FIELD) || d->plate != plate)
            continue;
        // Selector 0 accepts a field from whichever module, 1 wants the module name to match, and
        // 2 or more wants the instance too. The first match in the symbol's list wins, so with
        // selector 1 and two instances on one plate the earlier definition is taken.
        const bool sameModule = d->module && module == d->module;
        if (selector == 0 || (selector == 1 && sameModule)
            || (selector >= 2 && sameModule && d->instance == instance)) {
            found = d;
            break;
        }
    }
    if (found)
        return EX_OK;
    const char *name = first && first->sym ? first->sym->name : "";
    switch (selector) {
    case 0:
        ierror(n, "variable '%s' does not exist on plate %d", name, plate);
        break;
    case 1:
        ierror(n, "variable '%s.%s' does not exist on plate %d", module.c_str(), name, plate);
        break;
    case 2:
        ierror(n, "variable '%s[%d].%s' does not exist on plate %d", module.c_str(), int(instance), name, plate);
        break;
    default:
        ierror(n, "variable '.%s' does not exist in current module", name);
        break;
    }
    return EX_BADREF;
}

// Pushes where a field is, not what it holds. Nothing is fetched until ec_read_field or a built-in
// follows the address, so pushing one for a page that does not exist is no error.
int pushAddress(node_s *n, defn_s *d, uint64_t key, int visit)
{
    stkval_s *e = push_entry(n);
    if (!e)
        return EX_FATAL;
    e->rtype = RT_ADDR;
    e->value.key = key;
    e->visit = visit;
    e->defn = d;
    e->type = d ? d->type : 0;
    return EX_OK;
}

// A plain name refers to the page being checked, so key, visit and plate come from exec_data and
// just the qualifier is on the stack.
int execVar(node_s *n)
{
    int rc = exec_node(n->child[0]);
    if (rc)
        return rc;
    defn_s *d = nullptr;
    if ((rc = resolveField(n, n->value.defn, exec_data.plate, d)))
        return rc;
    return pushAddress(n, d, exec_data.key, exec_data.visit);
}

int execField(node_s *n)
{
    const int base = sp;
    int rc = exec_node(n->child[0]);
    if (rc)
        return rc;
    Args a { n, base };
    int64_t key = 0, visit = 0, plate = 0;
    // Six entries are needed: key, visit and plate below, the three of the qualifier above.
    // resolveField removes the upper three and popAll the others; the numbers were copied out
    // before that.
    if (a.count() < 6 || a.toInt(0, key) || a.toInt(1, visit) || a.toInt(2, plate))
        return EX_ERROR;
    defn_s *d = nullptr;
    if ((rc = resolveField(n, n->value.defn, int(plate), d)))
        return rc;
    a.popAll();
    return pushAddress(n, d, uint64_t(key), int(visit));
}

// Finds a field by number instead of by name. The short form has the number as its one argument
// and stays on the current page; the full form takes key, visit, plate and number.
int execRelField(node_s *n, bool full)
{
    Args a;
    int rc = runArgs(n, a);
    if (rc)
        return rc;
    int64_t key = int64_t(exec_data.key), visit = exec_data.visit, plate = exec_data.plate, number = 0;
    if (full) {
        if (a.count() < 4 || a.toInt(0, key) || a.toInt(1, visit) || a.toInt(2, plate) || a.toInt(3, number))
            return EX_ERROR;
    } else if (a.count() < 1 || a.toInt(0, number)) {
        return EX_ERROR;
    }
    a.popAll();
    // Checks count fields from 1, the table from 0: field 8 is looked up at position 7. varInfo
    // adds the 1 back when it reports a field's number.
    defn_s *d = find_defn(int(plate), int(number - 1));
    if (!d) {
        ierror(n, "Field %d does not exist on plate %d", int(number), int(plate));
        return EX_BADREF;
    }
    return pushAddress(n, d, uint64_t(key), int(visit));
}

} // namespace

// Answers 0 for an ordinary record, 1 for a lost one, 2 for no text and 3 for a text that begins
// "3|0". Lost takes three signs together: "0|2|0000/0000000|..." gives 1, but with level 0, or
// with another raster name, the answer is 0. ec_read_field treats 1 and 2 as missing and reads
// fields from a class 3 record as usual.
int is_lost_or_missing(const char *text)
{
    if (!text || !*text)
        return 2;
    if (std::strncmp(text, "3|0", 3) == 0)
        return 3;
    std::string level, raster;
    if (text[0] == '0' && fieldOf(text, 1, level) && std::atoi(level.c_str()) > 0 && fieldOf(text, 2, raster)
        && raster == "0000/0000000")
        return 1;
    return 0;
}

// Call this when pages may have changed outside the check; until then recordText and
// get_qcrecord_ptr go on answering from the last fetch.
void ec_reset_caches()
{
    datarec.valid = false;
    qccache.valid = false;
}

// Answers null when there is no such query. On the current page the handler is asked anew each
// time, because the check itself may have just added or edited a query; other pages go through the
// one-entry cache. Both buffers are static, so the pointer is good only until the next call.
const char *get_qcrecord_ptr(unsigned long long key, int visit, int plate, int field, int problem)
{
    static QByteArray current;
    if (isCurrent(key, visit, plate) && exec_data.data) {
        current = ec_qcinfo_handler(key, unsigned(visit), unsigned(plate), field, problem);
        return current.isEmpty() ? nullptr : current.constData();
    }
    if (qccache.valid && qccache.key == key && qccache.plate == plate && qccache.visit == visit
        && qccache.field == field && qccache.problem == problem)
        return qccache.text.isEmpty() ? nullptr : qccache.text.constData();
    ec_getQCrecord_handler(key, unsigned(visit), unsigned(plate), unsigned(field), qccache.text, false, problem);
    qccache.valid = true;
    qccache.key = key;
    qccache.plate = plate;
    qccache.visit = visit;
    qccache.field = field;
    qccache.problem = problem;
    return qccache.text.isEmpty() ? nullptr : qccache.text.constData();
}

int ec_read_field(node_s *n)
{
    // Takes the address off by hand: it is copied, its slot is blanked so that nothing of it
    // remains, and sp goes down by one. The value pushed later takes its place, so the stack
    // height ends up unchanged.
    stkval_s addr = top_entry();
    top_entry() = stkval_s();
    --sp;
    defn_s *d = addr.defn;
    const char *text = recordText(addr.value.key, addr.visit, d->plate);
    const int cls = is_lost_or_missing(text);
    // A lost or absent page makes its fields missing, whereas a page that exists but has too few
    // fields, or an empty one, makes them blank. Checks can tell the two apart.
    if (cls == 1 || cls == 2)
        return push_missing(n, ec_strdup(""), d->type);
    std::string value;
    if (!fieldOf(text, d->field, value))
        return push_blank(d->type);
    if (value.empty()) {
        if (exec_data.trace > 3)
            idebug(n, "fetch DB field '%s' = BLANK", fieldName(d));
        // An empty string field is an empty string, so it can be compared and joined like other
        // text; empty fields of other types become blank.
        if (d->type == T_STRING)
            return push_string(n, ec_strdup(""), d->type);
        return push_blank(d->type);
    }
    // Tested before the type is looked at, because a missing code may stand in a field of whatever
    // type and would otherwise be parsed as a number or a date. The value keeps the code itself as
    // its text.
    if (const char *const *pair = ec_missing_handler(value.c_str())) {
        if (exec_data.trace >= 4)
            idebug(n, "fetch DB field '%s' = MISSING", fieldName(d));
        return push_missing(n, ec_strdup(pair[0]), d->type);
    }
    if (exec_data.trace >= 4)
        idebug(n, "fetch DB field '%s' = '%s'", fieldName(d), value.c_str());
    switch (d->store_type) {
    case T_CHOICE:
    case T_CHECK: {
        const long long code = std::atoll(value.c_str());
        // The blank code is a stored value that means no answer. A choice whose code0 is 0 reads
        // "0" as blank, while the record status with code0 99 reads the same "0" as code 0.
        if (code == d->code0)
            return push_blank(d->type);
        return push_int(n, code, d->type);
    }
    case T_STRING:
        return push_string(n, ec_strdup(value.c_str()), d->type);
    case T_DATE: {
        const int j = VXjulian(value.c_str(), d->format, d->cutoff_year, d->rounding);
        // A date that cannot be converted becomes missing instead of stopping the check.
        if (j == -1)
            return push_missing(n, ec_strdup(""), d->type);
        return push_int(n, j, T_DATE);
    }
    case T_TIME: {
        const int s = VXtime2secs(value.c_str(), d->format);
        // A day has 86400 seconds, so 86399 is 23:59:59; a time outside that range becomes
        // missing.
        if (s < 0 || s > 86399)
            return push_missing(n, ec_strdup(""), d->type);
        return push_int(n, s, T_TIME);
    }
    case T_INT:
    case T_VAS:
        // The stored text decides the kind of number, not the field's format: "12" becomes an
        // integer and "12.0" a float.
        if (value.find('.') != std::string::npos)
            return push_float(n, c_atof(value.c_str()), d->type);
        return push_int(n, std::atoll(value.c_str()), d->type);
    default:
        ierror(n, "rvalue of database type %d not implemented yet", d->store_type);
        return EX_FATAL;
    }
}

// Expects the address on top and the value beneath it. Only the address is taken off; the value,
// perhaps converted, stays as the result of the assignment. A refused store reports an error and
// leaves the record text untouched.
int ec_store_field(node_s *n)
{
    stkval_s addr = top_entry();
    top_entry() = stkval_s();
    --sp;
    defn_s *d = addr.defn;
    stkval_s &v = top_entry();
    int rc = EX_OK;
    // Conversions that depend on both sides happen first, on the stack entry itself: a date or
    // time going into a string field becomes text, and text going into a date or time field is
    // parsed.
    if ((v.type == T_TIME || v.type == T_DATE) && d->type == T_STRING)
        rc = do_mkprnt(nullptr);
    else if (v.rtype == RT_STRING && d->type == T_TIME)
        rc = do_strtime(n);
    else if (v.rtype == RT_STRING && d->type == T_DATE)
        rc = do_strdat(n);
    if (rc)
        return rc;
    if (exec_data.flags & EXF_VIEWONLY) {
        ierror(n, "unable to store to field '%s' while in view-only mode", fieldName(d));
        return EX_READONLY;
    }
    // A store reaches only the page being checked, at first_field or later, and no standard field.
    // Other pages can be read through an address but not changed.
    if (!isCurrent(addr.value.key, addr.visit, d->plate) || d->field < exec_data.first_field
        || (d->flags & DEFN_STANDARD) || !exec_data.data) {
        ierror(n, "unable to store to field '%s'", fieldName(d));
        return EX_FATAL;
    }
    std::string old;
    const char *start = nullptr, *end = nullptr;
    // Also yields the old value's bounds. They point into exec_data.data and die with the realloc
    // below, so the new record has to be put together before that.
    if (!fieldOf(exec_data.data, d->field, old, &start, &end))
        return EX_BADREF;
    stkval_s &value = top_entry();
    std::string text;
    char buf[64];
    switch (value.rtype) {
    case RT_INT:
        if (value.type == T_TIME)
            text = VXsecs2time(int(value.value.i), d->format).constData();
        else if (value.type == T_DATE)
            text = VXcalendar(int(value.value.i), d->format).constData();
        else {
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.value.i));
            text = buf;
        }
        break;
    case RT_FLOAT:
        c_snprintf(buf, sizeof buf, "%f", value.value.f);
        text = buf;
        break;
    case RT_STRING:
        text = cleanCopy(value.value.s, 0);
        break;
    case RT_MISSING:
        // Choice and check fields hold codes, so a missing value is stored there as the blank
        // code. Elsewhere its own text is written, "*" when that text is empty, and nothing when
        // there is none, which leaves the field blank.
        if (d->store_type == T_CHOICE || d->store_type == T_CHECK) {
            std::snprintf(buf, sizeof buf, "%d", d->code0);
            text = buf;
        } else if (value.value.s) {
            text = *value.value.s ? cleanCopy(value.value.s, 0) : std::string("*");
        }
        break;
    default:
        ierror(n, "Bad stack type %d", value.rtype);
        return EX_BADREF;
    }
    // The record text grows or shrinks as the field needs.
    const size_t before = size_t(start - exec_data.data);
    std::string record(exec_data.data, before);
    record += text;
    record += end;
    char *grown = static_cast<char *>(std::realloc(exec_data.data, record.size() + 1));
    if (!grown)
        outmem();
    std::memcpy(grown, record.c_str(), record.size() + 1);
    exec_data.data = grown;
    exec_data.data_len = int32_t(record.size());
    if (exec_data.trace > 2)
        idebug(n, "set DB field %s = '%s'\n", fieldName(d), text.c_str());
    // The flag and the call come after the new text is in place, so a handler that looks at the
    // record finds the stored value.
    exec_data.changed = 1;
    ec_field_changed_handler(d->field);
    return EX_OK;
}

namespace {

// The first argument of a field built-in: an address; isField false for a
// program variable.
int addressArg(Args &a, int i, stkval_s &addr, bool &isField)
{
    // Checks that argument i exists and is still an address. The address is copied out, so it
    // stays usable after popAll.
    if (a.count() <= i || a.at(i).rtype != RT_ADDR) {
        ierror(a.node, "Interpreter error: Wrong data type %d on stack", a.count() > i ? a.at(i).rtype : RT_VOID);
        return EX_FATAL;
    }
    addr = a.at(i);
    isField = addr.defn && (addr.defn->flags & DEFN_FIELD);
    return EX_OK;
}

// Tells whether a built-in may work on the page in memory. Adding or editing queries and reasons
// requires it; look-ups use it to choose between the live page and a fetched one.
bool inCurrentRecord(const stkval_s &addr)
{
    return addr.defn && isCurrent(addr.value.key, addr.visit, addr.defn->plate) && exec_data.data;
}

// Query status as the built-ins see it: '0' (pending) counts as 6, 7
// (deleted) as none.
int qcStatus(const char *record)
{
    if (!record || !*record || record[0] < '0' || record[0] > '9')
        return 0;
    int s = record[0] - '0';
    if (s == 0)
        return 6;
    return s == 7 ? 0 : s;
}

int fieldQcStatus(const stkval_s &addr, int problem)
{
    const defn_s *d = addr.defn;
    // The open page is asked through the handler, which knows its queries as they now stand; other
    // pages are judged by the first character of the fetched query line. Both ways report a
    // deleted query as 0.
    if (inCurrentRecord(addr)) {
        int s = ec_anyqc_handler(d->field, problem);
        return s == 7 ? 0 : s;
    }
    return qcStatus(get_qcrecord_ptr(addr.value.key, addr.visit, d->plate, d->field, problem));
}

// The field's text in its record, empty when there is none.
std::string fieldText(const stkval_s &addr)
{
    std::string out;
    if (!addr.defn || !(addr.defn->flags & DEFN_FIELD))
        return out;
    fieldOf(recordText(addr.value.key, addr.visit, addr.defn->plate), addr.defn->field, out);
    return out;
}

const char *storeTypeName(int type)
{
    switch (type) {
    case T_INT:
        return "number";
    case T_CHOICE:
        return "choice";
    case T_CHECK:
        return "check";
    case T_STRING:
        return "string";
    case T_DATE:
        return "date";
    case T_VAS:
        return "vas";
    case T_TIME:
        return "time";
    default:
        return "void";
    }
}

// Describes a field or program variable as text, with the selector choosing the property. No
// definition or an unknown selector gives "?", and a property without text gives an empty string.
// extra matters to selector 5 alone and must not be null.
std::string varInfo(const stkval_s &addr, int selector, const char *extra)
{
    const defn_s *d = addr.defn;
    if (!d)
        return "?";
    const bool isField = d->flags & DEFN_FIELD;
    auto s = [](const char *t) { return std::string(t ? t : ""); };
    char buf[32];
    switch (selector) {
    case 0:
        return fieldName(d);
    case 1:
        return storeTypeName(isField ? d->store_type : d->type);
    case 2:
        return s(d->format);
    // The value from exec_data.orig, unlike selector 7, which reads the working text with the
    // check's own stores in it. It is empty for other pages and when no such text is held.
    case 3: {
        std::string out;
        if (isField && isCurrent(addr.value.key, addr.visit, d->plate) && exec_data.orig)
            fieldOf(exec_data.orig, d->field, out);
        return out;
    }
    case 4:
        return s(d->legal);
    case 5: {
        if (!d->codes)
            return "";
        // An empty extra asks for the label of slot 0, digits ask for that code, and other text
        // becomes -1. Plate fields hold their codes as 0 to 65535, so -1 matches none of them and
        // the answer is empty.
        bool digits = *extra != 0;
        for (const char *p = extra; *p; ++p)
            digits = digits && *p >= '0' && *p <= '9';
        const long code = !*extra ? -2 : digits ? std::atol(extra) : -1;
        if (code == -2)
            return s(d->codes->label[0]);
        for (int k = 0; k <= 20; ++k)
            if (d->codes->code[k] == code)
                return s(d->codes->label[k]);
        return "";
    }
    case 6:
        std::snprintf(buf, sizeof buf, "%d", d->field + 1);
        return buf;
    case 7:
        return fieldText(addr);
    case 8:
        return s(d->desc);
    case 9:
        return s(d->longname);
    case 10:
        return (d->flags & DEFN_REQUIRED) ? "Y" : "N";
    case 11:
        return s(d->help);
    case 12:
        return (d->flags & DEFN_ESSENTIAL) ? "Y" : "N";
    case 13:
        return s(d->prompt);
    case 14:
        return s(d->units);
    case 15:
        return s(d->comment);
    case 16: {
        const QByteArray t = ec_vxaccessinfo_handler(d->field);
        return t.constData();
    }
    default:
        return "?";
    }
}

// vxexecute: a program name of one plain word, parameters without shell
// characters outside quotes.
bool validProgramName(const char *name)
{
    // The name must be a single word without a path: "report_a" passes, while "my report",
    // "bin/report" and a name with ".." in it are refused.
    if (!*name)
        return false;
    for (const char *p = name; *p; ++p)
        if (std::strchr("/ |`$;&*<>\n\r\v\a\f", *p))
            return false;
    return std::strstr(name, "..") == nullptr;
}

bool validParameters(const std::string &text)
{
    // Reads the text once, tracking whether it is inside double quotes. A "$" or backquote needs a
    // backslash before it even within quotes, while the other listed characters are accepted
    // inside them: a quoted "b;c" passes, a bare b;c does not.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escaped = i > 0 && text[i - 1] == '\\';
        if (c == '"' && !escaped)
            quoted = !quoted;
        else if ((c == '$' || c == '`') && !escaped)
            return false;
        else if (!quoted && std::strchr("|;&*<>", c))
            return false;
    }
    return true;
}

int execExecute(node_s *n)
{
    const int base = sp;
    int rc = exec_node(n->child[0]);
    if (rc)
        return rc;
    // The print list: the first value written stands on top.
    std::string program;
    // The program name is the first value written and so stands on top; the remaining values are
    // joined by one space. Values report, 12 and x give program "report" and parameters "12 x". An
    // empty list leaves the name empty, which is refused below.
    if (sp > base) {
        appendValue(program, rstack[sp - 1]);
    }
    std::string params;
    for (int i = sp - 2; i >= base; --i) {
        if (i != sp - 2)
            params += ' ';
        appendValue(params, rstack[i]);
    }
    while (sp > base)
        pop_entry();
    // Control characters become spaces before the parameters are checked, so a line break in a
    // value does not make the call fail.
    for (char &c : params)
        if (c == '\a' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            c = ' ';
    const char *why = nullptr;
    if (!validProgramName(program.c_str()))
        why = "Error: Invalid program name";
    else if (!validParameters(params))
        why = "Error: Invalid parameters";
    if (why) {
        push_int(n, ec_message_handler(113, why), T_INT);
        return EX_FATAL;
    }
    return pushText(n, ec_vxexecute_handler(program.c_str(), params.c_str()));
}

// EX_OK counts as false, so callers can test the result in an if and pass a refusal straight on.
int viewOnly(node_s *n, const char *message)
{
    if (!(exec_data.flags & EXF_VIEWONLY))
        return EX_OK;
    ierror(n, "%s", message);
    return EX_READONLY;
}

// Serves the query and reason built-ins, whose arguments are already on the stack. On success a
// branch pops them and pushes one result in their place; on an error it returns with them still
// there.
int execQueryBuiltin(node_s *n, Args &a)
{
    stkval_s addr;
    bool isField = false;
    int rc = EX_OK;
    const int kind = n->kind;
    // The missing-page built-ins name a page by three numbers, since the page may have no record
    // and hence no field to point at. They must be dealt with before the address test below, which
    // would reject a number.
    if (kind == N_ADDMPQC || kind == N_DELMPQC || kind == N_ANYMPQC) {
        if (kind == N_ADDMPQC && (rc = viewOnly(n, "unable to add QC while in view-only mode")))
            return rc;
        if (kind == N_DELMPQC && (rc = viewOnly(n, "unable to delete QC while in view-only mode")))
            return rc;
        int64_t key = 0, visit = 0, plate = 0;
        if (a.toInt(0, key) || a.toInt(1, visit) || a.toInt(2, plate))
            return EX_ERROR;
        int64_t result = 0;
        if (kind == N_ADDMPQC) {
            const char *q = nullptr, *note = nullptr;
            int64_t i1 = 0, i2 = 0;
            if (a.toStr(3, q) || a.toInt(4, i1) || a.toInt(5, i2) || a.toStr(6, note))
                return EX_ERROR;
            const std::string query = cleanCopy(q, 0), noteText = cleanCopy(note, 0);
            // Without permission for the page the handler is not called and the check gets 0; it
            // is not stopped.
            if (ec_perms_handler(uint64_t(key), unsigned(visit), unsigned(plate)))
                result = ec_mpqc_handler(
                    uint64_t(key), unsigned(visit), unsigned(plate), query.c_str(), int(i1), int(i2), noteText.c_str());
        } else if (kind == N_DELMPQC) {
            if (ec_perms_handler(uint64_t(key), unsigned(visit), unsigned(plate)))
                result = ec_delmpqc_handler(uint64_t(key), unsigned(visit), unsigned(plate));
        } else {
            result = ec_anympqc_handler(uint64_t(key), unsigned(visit), unsigned(plate));
        }
        a.popAll();
        return push_int(n, result, T_INT);
    }
    if (kind == N_ADDQC && (rc = viewOnly(n, "unable to add QC while in view-only mode")))
        return rc;
    if (kind == N_EDITQC && (rc = viewOnly(n, "unable to edit QC while in view-only mode")))
        return rc;
    if (kind == N_ADDREASON && (rc = viewOnly(n, "unable to add reason while in view-only mode")))
        return rc;
    if (kind == N_QCINFO || kind == N_QCINFO2 || kind == N_REASONINFO) {
        if (a.count() < 1 || a.at(0).rtype != RT_ADDR) {
            ierror(n, "Interpreter error: Wrong data type on stack");
            return EX_FATAL;
        }
    }
    if ((rc = addressArg(a, 0, addr, isField)))
        return rc;
    defn_s *d = addr.defn;
    const uint64_t key = addr.value.key;
    const unsigned visit = unsigned(addr.visit);
    const unsigned plate = d ? unsigned(d->plate) : 0;
    const int field = d ? d->field : 0;
    // Positions 0 and 1 are the record's status and validation level. Asking for queries or
    // reasons on them stops the check with EX_BADREF, where an ordinary field without a query
    // would just answer 0.
    if (isField && field <= 1) {
        if (kind == N_ANYQC || kind == N_RESQC || kind == N_UNRESQC || kind == N_ANYQC2) {
            ierror(n, "Field '%s' invalid for QC operations", fieldName(d));
            return EX_BADREF;
        }
        if (kind == N_ANYREASON) {
            ierror(n, "Field '%s' invalid for reason operations", fieldName(d));
            return EX_BADREF;
        }
    }
    switch (kind) {
    case N_ANYQC:
    case N_RESQC:
    case N_UNRESQC: {
        int64_t problem = 0;
        if (a.count() > 1 && a.toInt(1, problem))
            return EX_ERROR;
        int s = isField ? fieldQcStatus(addr, int(problem)) : 0;
        // Keeps the status if it is of the kind asked for and turns it into 0 if not. The schema
        // labels 3, 4 and 5 as resolved, so a query with status 4 answers 4 to N_ANYQC and N_RESQC
        // but 0 to N_UNRESQC.
        if (kind == N_RESQC && !(s >= 3 && s <= 5))
            s = 0;
        if (kind == N_UNRESQC && !(s == 1 || s == 2 || s == 6))
            s = 0;
        a.popAll();
        return push_int(n, s, T_INT);
    }
    case N_ANYQC2: {
        QByteArray t;
        if (isField)
            t = inCurrentRecord(addr) ? ec_anyqc2_handler(field) : ec_qcinfo2_handler(key, visit, plate, field, 0);
        a.popAll();
        return pushText(n, t);
    }
    case N_QCINFO2: {
        int64_t position = 0;
        if (a.toInt(1, position))
            return EX_ERROR;
        QByteArray t;
        if (isField)
            t = ec_qcinfo2_handler(key, visit, plate, field, int(position));
        a.popAll();
        return pushText(n, t);
    }
    case N_QCINFO: {
        int64_t position = 0, problem = 0;
        if (a.toInt(1, position) || (a.count() > 2 && a.toInt(2, problem)))
            return EX_ERROR;
        // Stays empty when there is no query, when the position lies past the end of the line or
        // when the argument is a program variable; a check cannot tell these apart.
        std::string out;
        if (isField)
            fieldOf(get_qcrecord_ptr(key, int(visit), int(plate), field, int(problem)), int(position), out);
        a.popAll();
        return pushStd(n, out);
    }
    case N_ANYREASON: {
        int r = isField ? ec_anyreason_handler(key, visit, plate, unsigned(field)) : 0;
        a.popAll();
        return push_int(n, r, T_INT);
    }
    case N_REASONINFO: {
        int64_t position = 0;
        if (a.toInt(1, position))
            return EX_ERROR;
        std::string out;
        if (isField) {
            const QByteArray t = ec_getreason_handler(key, visit, plate, field);
            fieldOf(t.constData(), int(position), out);
        }
        a.popAll();
        return pushStd(n, out);
    }
    case N_ADDREASON: {
        // A reason can be added only to a field of the page being checked, as the handler gets a
        // field position and no page.
        if (!isField || !inCurrentRecord(addr)) {
            ierror(n, "unable to add reason to variable '%s'", fieldName(d));
            return EX_BADREF;
        }
        const char *text = nullptr;
        int64_t i = 0;
        if (a.toStr(1, text) || (a.count() > 2 && a.toInt(2, i)))
            return EX_ERROR;
        const std::string reason = cleanCopy(text, 500);
        const QByteArray r = ec_addreason_handler(field, reason.c_str(), int(i));
        a.popAll();
        return pushText(n, r);
    }
    case N_ADDQC: {
        if (!isField || !inCurrentRecord(addr)) {
            ierror(n, "unable to add QC note to variable '%s'", fieldName(d));
            return EX_BADREF;
        }
        int64_t problem = 0, i1 = 0, i2 = 0, i3 = 0;
        const char *q = nullptr, *note = nullptr;
        if (a.toInt(1, problem) || a.toStr(2, q) || a.toInt(3, i1) || a.toInt(4, i2) || a.toStr(5, note)
            || a.toInt(6, i3))
            return EX_ERROR;
        const std::string query = cleanCopy(q, 500), noteText = cleanCopy(note, 500);
        int64_t result = 0;
        // A new query is written only if the field has none for this problem or the existing one
        // is deleted (7). Otherwise the result stays 0 and the existing query is untouched, so a
        // check that runs again does not pile up queries.
        const int s = ec_anyqc_handler(field, int(problem));
        if (s == 0 || s == 7)
            result = int64_t(
                ec_addqc_handler(field, int(problem), query.c_str(), int(i1), int(i2), noteText.c_str(), int(i3)));
        a.popAll();
        return push_int(n, result, T_INT);
    }
    case N_EDITQC: {
        if (!isField || !inCurrentRecord(addr)) {
            ierror(n, "unable to edit QC note on variable '%s'", fieldName(d));
            return EX_BADREF;
        }
        std::vector<std::string> texts;
        std::vector<int> positions;
        int problem = 0;
        // After the address come pairs of position and new value: with five arguments i is 1 and
        // then 3. A last position without a value is ignored.
        for (int i = 1; i + 1 < a.count(); i += 2) {
            int64_t position = 0;
            const char *value = nullptr;
            if (a.toInt(i, position) || a.toStr(i + 1, value))
                return EX_ERROR;
            // Positions follow the query rows of the schema: 16 and 17 are the query and note
            // texts, 13 the field value.
            const int limit = (position == 16 || position == 17) ? 500 : position == 13 ? 150 : 0;
            texts.push_back(limit ? cleanCopy(value, limit) : std::string(value));
            positions.push_back(int(position));
            // The problem named in the change list also selects which query's status is looked up
            // below; without one the look-up uses 0.
            if (position == 14)
                problem = std::atoi(value);
        }
        // The list stores pointers into texts, so it is built in a second pass: while texts still
        // grows, its strings can move and earlier pointers would dangle. The entry with position
        // -1 marks the end for the handler.
        std::vector<qcedit_data> list;
        for (size_t i = 0; i < texts.size(); ++i)
            list.push_back({ positions[i], texts[i].c_str() });
        list.push_back({ -1, nullptr });
        int result = 0;
        const int s = ec_anyqc_handler(field, problem);
        // The reverse of N_ADDQC: there must be a query that is not deleted, else the answer is 0
        // and nothing is edited.
        if (s != 0 && s != 7)
            result = ec_editqc_handler(field, list.data());
        a.popAll();
        return push_int(n, result, T_INT);
    }
    default:
        break;
    }
    return EX_FATAL;
}

} // namespace

// Works in two stages. The first switch takes nodes that need no arguments or run their children
// in their own way; the rest go on to the common step, where the arguments are run once before the
// second switch. A new built-in with plain arguments belongs in the second, or its arguments would
// not be on the stack.
int ec_exec_study_node(node_s *n)
{
    switch (n->kind) {
    case N_MODULE:
        return execModule(n);
    case N_VAR:
        return execVar(n);
    case N_FIELD:
        return execField(n);
    case N_RELFIELD:
        return execRelField(n, false);
    case N_ATTFQ:
        return execRelField(n, true);
    case N_MESSAGE:
    case N_WARNING:
    case N_ERROR:
    case N_DISPLAY:
    case N_HELP: {
        std::string text;
        int rc = printText(n, text);
        if (rc)
            return rc;
        ec_message_handler(n->kind, text.c_str());
        return EX_OK;
    }
    case N_DEBUG: {
        std::string text;
        int rc = printText(n, text);
        if (rc)
            return rc;
        // The print list is run even with tracing off, so side effects and errors in it do not
        // depend on the trace level.
        if (exec_data.trace > 0)
            idebug(n, "%s", text.c_str());
        return EX_OK;
    }
    case N_SYSTEM: {
        std::string text;
        int rc = printText(n, text);
        return rc ? rc : push_int(n, ec_dovorozu_handler(), T_INT);
    }
    case N_RUN: {
        std::string text;
        int rc = printText(n, text);
        return rc ? rc : pushText(n, ec_vxrun_handler());
    }
    case N_EXECUTE:
        return execExecute(n);
    case N_OPEN:
    case N_READ:
    case N_WRITE:
    case N_REWIND:
    case N_CLOSE:
        if (!(exec_data.flags & EXF_FILES)) {
            ierror(n, "File operations not supported");
            return EX_FATAL;
        }
        break;
    case N_GETLEVEL:
        return push_int(n, exec_data.level, T_INT);
    case N_ENTRYPOINT: {
        static const char *const names[]
            = { "UNKNOWN", "PLATE_ENTER", "PLATE_EXIT", "FIELD_ENTER", "FIELD_EXIT", "OPEN_BINDER", "OPEN_STUDY" };
        const int e = exec_data.entry;
        // The entry number indexes the names from 0: 3 gives "FIELD_ENTER". A number outside 0 to
        // 6 gives "unknown".
        return push_string(n, ec_strdup(e >= 0 && e <= 6 ? names[e] : "unknown"), T_STRING);
    }
    case N_WHOAMI:
    case N_MODE:
    case N_VIEW: {
        const QByteArray t = n->kind == N_WHOAMI ? ec_whoami_handler()
            : n->kind == N_MODE                  ? ec_mode_handler()
                                                 : ec_view_handler();
        // A null answer means the handler has nothing to say and becomes "unknown"; an empty but
        // non-null one is passed on as it is.
        return pushText(n, t.isNull() ? QByteArray("unknown") : t);
    }
    case N_DIRECTION:
        return push_int(n, ec_direction_handler(), T_INT);
    default:
        break;
    }

    Args a;
    int rc = runArgs(n, a);
    if (rc)
        return rc;
    stkval_s addr;
    bool isField = false;
    int64_t i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0;
    const char *s1 = nullptr, *s2 = nullptr, *s3 = nullptr, *s4 = nullptr;
    switch (n->kind) {
    case N_ILLEGAL:
    case N_MOVETO:
    case N_STAY:
    case N_ACCESS: {
        if ((rc = addressArg(a, 0, addr, isField)))
            return rc;
        if (a.count() > 1 && a.toInt(1, i1))
            return EX_ERROR;
        // The arguments go before the handler is called, which works because addr is a copy and i1
        // a number. On a program variable these built-ins do nothing and the check carries on.
        a.popAll();
        if (!isField)
            return EX_OK;
        const int field = addr.defn->field;
        // N_STAY alone can end the check here, when its handler answers 1. N_ACCESS is ignored for
        // fields of other pages.
        if (n->kind == N_ILLEGAL)
            ec_illegal_handler(field, int(i1));
        else if (n->kind == N_MOVETO)
            ec_moveto_handler(field);
        else if (n->kind == N_STAY)
            return ec_vxstay_handler(field) == 1 ? EX_STOP : EX_OK;
        else if (inCurrentRecord(addr))
            ec_vxaccess_handler(field, VXAccess_Type(i1));
        return EX_OK;
    }
    case N_AUTOREASON:
        if (a.toInt(0, i1))
            return EX_ERROR;
        a.popAll();
        ec_vxautoreason_handler(int(i1));
        return EX_OK;
    case N_NEED:
        if (a.toInt(0, i1) || a.toStr(1, s1) || a.toStr(2, s2))
            return EX_ERROR;
        ec_vxneed_handler(VXNeed_Type(i1), s1, s2);
        a.popAll();
        return EX_OK;
    case N_PREF:
        if (a.toStr(0, s1) || a.toStr(1, s2) || a.toInt(2, i1))
            return EX_ERROR;
        ec_vxpref_handler(s1, s2, VXPref_Type(i1));
        a.popAll();
        return EX_OK;
    case N_LEGAL: {
        if ((rc = addressArg(a, 0, addr, isField)))
            return rc;
        // A program variable has no legal range and counts as legal. A field that its record is
        // too short to hold counts as not legal.
        int result = 1;
        if (isField) {
            std::string text;
            result = fieldOf(recordText(addr.value.key, addr.visit, addr.defn->plate), addr.defn->field, text)
                ? ec_legal_handler(unsigned(addr.defn->plate), addr.defn->field, text.c_str())
                : 0;
        }
        a.popAll();
        return push_int(n, result, T_INT);
    }
    case N_ACCESSINFO: {
        if ((rc = addressArg(a, 0, addr, isField)))
            return rc;
        QByteArray t;
        if (isField && inCurrentRecord(addr))
            t = ec_vxaccessinfo_handler(addr.defn->field);
        a.popAll();
        return pushText(n, t);
    }
    case N_MISSREC:
    case N_LOSTCODE:
    case N_LOSTTEXT: {
        if (a.toInt(0, i1) || a.toInt(1, i2) || a.toInt(2, i3))
            return EX_ERROR;
        a.popAll();
        if (n->kind == N_MISSREC) {
            // Fetches the page directly, past both the working text and the cache, so the answer
            // reflects the handler's present view and not what an earlier read left behind.
            QByteArray record;
            ec_getrecord_handler(uint64_t(i1), unsigned(i2), unsigned(i3), record);
            return push_int(n, is_lost_or_missing(record.constData()), T_INT);
        }
        const char *text = recordText(uint64_t(i1), int(i2), int(i3));
        std::string out;
        // Fields 7 and 8 carry the code and text of a lost page; on an ordinary record the same
        // positions hold data. Unless the page is lost the answers are therefore 0 and an empty
        // text.
        const bool lost = is_lost_or_missing(text) == 1;
        if (n->kind == N_LOSTCODE) {
            if (lost)
                fieldOf(text, 7, out);
            return push_int(n, std::atoll(out.c_str()), T_INT);
        }
        if (lost)
            fieldOf(text, 8, out);
        return pushStd(n, out);
    }
    case N_VARINFO: {
        if ((rc = addressArg(a, 0, addr, isField)))
            return rc;
        if (a.toInt(1, i1) || a.toStr(2, s1))
            return EX_ERROR;
        // The result is a string of its own, finished before popAll, because s1 points into a
        // stack entry.
        const std::string out = varInfo(addr, int(i1), s1);
        a.popAll();
        return pushStd(n, out);
    }
    case N_PLATEINFO: {
        if (a.toInt(0, i1) || a.toInt(1, i2))
            return EX_ERROR;
        a.popAll();
        const int plate = int(i1);
        // The upper bound of 511 takes in the reason and query plates of the schema. A plate
        // without a table is refused as well, so the entry read below is one that was filled.
        if (plate < 1 || plate > 511 || !plate_fields_defn[plate].defs) {
            ierror(n, "Invalid plate number %d specified", plate);
            return EX_BADREF;
        }
        const plate_fields_s &e = plate_fields_defn[plate];
        char buf[32] = "";
        if (i2 == 0)
            return push_string(n, ec_strdup(e.name ? e.name : ""), T_STRING);
        if (i2 == 1)
            std::snprintf(buf, sizeof buf, "%d", e.count);
        else if (i2 == 2)
            std::snprintf(buf, sizeof buf, "%d", e.keyinfo);
        return push_string(n, ec_strdup(buf), T_STRING);
    }
    case N_ROLE:
        if (a.toInt(0, i1) || a.toInt(1, i2) || a.toInt(2, i3))
            return EX_ERROR;
        a.popAll();
        return pushText(n, ec_vxrole_handler(uint64_t(i1), unsigned(i2), unsigned(i3)));
    case N_GETSEQ:
        if (a.toInt(0, i1) || a.toInt(1, i2))
            return EX_ERROR;
        a.popAll();
        return pushText(n, ec_getseq_handler(uint64_t(i1), unsigned(i2)));
    case N_TASK:
        if (a.toInt(0, i1) || a.toInt(1, i2) || a.toInt(2, i3) || a.toInt(3, i4))
            return EX_ERROR;
        a.popAll();
        return pushText(n, ec_task_handler(int(i1), uint64_t(i2), unsigned(i3), unsigned(i4)));
    case N_CENTER:
        if (a.toInt(0, i1))
            return EX_ERROR;
        a.popAll();
        return push_int(n, ec_vxcenter_handler(uint64_t(i1)), T_INT);
    case N_ASK:
        if (a.toStr(0, s1) || a.toInt(1, i1) || a.toStr(2, s2) || a.toStr(3, s3))
            return EX_ERROR;
        i2 = ec_ask_handler(s1, int(i1), s2, s3);
        a.popAll();
        return push_int(n, i2, T_INT);
    case N_LOOKUP: {
        if (a.toStr(0, s1) || a.toStr(1, s2) || a.toStr(2, s3) || a.toInt(3, i1))
            return EX_ERROR;
        const QByteArray t = ec_lookup_handler(s1, s2, s3, int(i1));
        a.popAll();
        return pushText(n, t);
    }
    case N_CAPTURE: {
        if (a.toStr(0, s1) || a.toStr(1, s2) || a.toStr(2, s3))
            return EX_ERROR;
        const QByteArray t = ec_capture_handler(s1, s2, s3);
        a.popAll();
        return pushText(n, t);
    }
    case N_PREFINFO: {
        if (a.toStr(0, s1))
            return EX_ERROR;
        const QByteArray t = ec_prefinfo_handler(s1);
        a.popAll();
        return pushText(n, t);
    }
    case N_TOOL: {
        if (a.toStr(0, s1))
            return EX_ERROR;
        i1 = ec_tool_handler(s1);
        a.popAll();
        return push_int(n, i1, T_INT);
    }
    case N_TRIGGER: {
        if (a.toInt(0, i1) || a.toInt(1, i2) || a.toInt(2, i3) || a.toInt(3, i4) || a.toInt(4, i5) || a.toStr(5, s1))
            return EX_ERROR;
        int64_t last = 0;
        if (a.toInt(6, last))
            return EX_ERROR;
        int64_t result = 0;
        // Arguments above 3 and 7 are not passed on: the handler is skipped and the answer is 0.
        if (i4 <= 3 && i5 <= 7)
            result = int64_t(
                ec_vxtrigger_handler(uint64_t(i1), unsigned(i2), unsigned(i3), int(i4), int(i5), s1, int(last)));
        a.popAll();
        return push_int(n, result, T_INT);
    }
    case N_METASTATUS: {
        const char *t[7] = {};
        for (int i = 0; i < 7; ++i)
            if (a.toStr(i, t[i]))
                return EX_ERROR;
        i1 = ec_metastatus_handler(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
        a.popAll();
        return push_int(n, i1, T_INT);
    }
    case N_MAIL:
        if (a.toStr(0, s1) || a.toStr(1, s2) || a.toStr(2, s3) || a.toStr(3, s4))
            return EX_ERROR;
        i1 = ec_mail_handler(s1, s2, s3, s4);
        a.popAll();
        return push_int(n, i1, T_INT);
    case N_PASSWORD:
    case N_PASSWDX:
        if (a.toStr(0, s1) || a.toInt(1, i1))
            return EX_ERROR;
        i2 = ec_vxpassword_handler(s1, int(i1));
        a.popAll();
        // N_PASSWORD reduces the handler's answer to 1 or 0, while N_PASSWDX hands it back
        // unchanged for checks that need to tell the other outcomes apart.
        if (n->kind == N_PASSWORD)
            i2 = i2 == 1 ? 1 : 0;
        return push_int(n, i2, T_INT);
    case N_CLOSESTUDY:
    case N_LOGOUT:
        if (a.toStr(0, s1))
            return EX_ERROR;
        if (n->kind == N_CLOSESTUDY)
            ec_closestudy_handler(s1);
        else
            ec_logout_handler(s1);
        a.popAll();
        return push_int(n, 0, T_INT);
    case N_ANYQC:
    case N_RESQC:
    case N_UNRESQC:
    case N_ANYQC2:
    case N_QCINFO2:
    case N_QCINFO:
    case N_ADDQC:
    case N_EDITQC:
    case N_ADDMPQC:
    case N_DELMPQC:
    case N_ANYMPQC:
    case N_ANYREASON:
    case N_REASONINFO:
    case N_ADDREASON:
        return execQueryBuiltin(n, a);
    default:
        break;
    }
    // Reached by kinds that neither switch answered. The stack is cleared of the arguments before
    // the error ends the check.
    a.popAll();
    ierror(n, "Interpreter error: unsupported operation '%s'", n->name ? n->name : "");
    return EX_FATAL;
}

namespace {

int hookMessage(int type, const char *text)
{
    return ec_message_handler(type, text);
}

void hookAutoreason(int flag)
{
    ec_vxautoreason_handler(flag);
}

} // namespace

// Only sets pointers, so repeating it at each compile does no harm. The compile message hook is
// not among them; compile_edcec sets that one itself.
void ec_install_study_hooks()
{
    ec_hooks.message = hookMessage;
    ec_hooks.missing = ec_missing_handler;
    ec_hooks.autoreason = hookAutoreason;
    ec_hooks.resetCaches = ec_reset_caches;
    ec_hooks.execStudyNode = ec_exec_study_node;
    ec_hooks.readField = ec_read_field;
    ec_hooks.storeField = ec_store_field;
}
