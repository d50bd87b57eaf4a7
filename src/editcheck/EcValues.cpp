/*
 * Carries out the value operations of a running edit check on the interpreter's stack: casts,
 * comparison, arithmetic, logic, fuzzy text matching and the built-ins that need only plain
 * values. An operation executes its operand nodes, which leave their values on top of the stack,
 * converts them in place, works out the result, and then pops down to one entry that takes it.
 * Each entry has a run-time kind that says which union member is live and a separate declared
 * type, so a date is an integer whose declared type is T_DATE. Strings and missing codes are heap
 * text owned by their entry, so a result must be built before the entry it reads from is popped or
 * cleared. Zero or EX_OK means success, and other codes are handed straight up to the caller.
 */
#include "editcheck/EcValues.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTree.h"

#include "util/CNumbers.h"
#include "util/DateFunctions.h"
#include "util/Utf8Text.h"

#include <QTime>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

char *formatLongLong(long long v)
{
    // The longest 64-bit value takes 20 characters with its sign, so 32 bytes hold it and the
    // terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", v);
    return ec_strdup(buf);
}

char *formatDouble(double v)
{
    // The first call only measures, because %f writes out every digit before the point and a large
    // double can need hundreds of them. For 1.5 it returns 8 ("1.500000") and 9 bytes are
    // allocated.
    int n = c_snprintf(nullptr, 0, "%f", v);
    char *s = static_cast<char *>(std::malloc(size_t(n) + 1));
    if (!s)
        outmem();
    c_snprintf(s, size_t(n) + 1, "%f", v);
    return s;
}

// Truncation toward zero to 32 bits; outside that range the smallest value.
int64_t truncate32(double v)
{
    // The test is written in the negative so that NaN, which fails every comparison, also ends up
    // here. The bounds lie one beyond the 32-bit range because truncation comes afterwards:
    // -2147483648.5 still gives -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return int64_t(int32_t(v));
}

// The entry takes over the heap text passed as owned. What the entry held before is cleared first,
// so a caller that derives the new text from the old one must pass a fresh copy, never the entry's
// own pointer.
void setString(stkval_s &e, char *owned, int type)
{
    clear_entry(e);
    e.rtype = RT_STRING;
    e.type = type;
    e.value.s = owned;
}

void setInt(stkval_s &e, int64_t v, int type)
{
    clear_entry(e);
    e.rtype = RT_INT;
    e.type = type;
    e.value.i = v;
}

// A missing value has two forms. A null text is a blank, and a non-null text, even an empty one,
// is a missing value that carries a code; isBlank, the casts and the missing built-ins depend on
// the difference.
void setMissing(stkval_s &e, char *owned, int type)
{
    clear_entry(e);
    e.rtype = RT_MISSING;
    e.type = type;
    e.value.s = owned;
}

// The bounds check keeps an unexpected kind from reading outside the seven names in runtypes; such
// a kind is reported as "?".
int convFail(node_s *node, int from, int to)
{
    ierror(node, "Unable to convert from %s to %s", from >= 0 && from < 7 ? runtypes[from] : "?",
        to >= 0 && to < 7 ? runtypes[to] : "?");
    return EX_ERROR;
}

// Both operands are executed: left below, right on top.
int execOperands(node_s *node)
{
    int rc = exec_operand(node->child[0]);
    if (rc)
        return rc;
    return exec_operand(node->child[2]);
}

// The entry's run-time kind changes and its declared type stays; what it
// owned is freed already.
int becomeInt(stkval_s &e, int64_t v)
{
    e.value.i = v;
    e.rtype = RT_INT;
    return EX_OK;
}

int becomeFloat(stkval_s &e, double v)
{
    e.value.f = v;
    e.rtype = RT_FLOAT;
    return EX_OK;
}

int becomeString(stkval_s &e, char *owned)
{
    e.value.s = owned;
    e.rtype = RT_STRING;
    return EX_OK;
}

// A number result over an entry that owns no text.
void putInt(stkval_s &t, int64_t v, int type)
{
    t.rtype = RT_INT;
    t.type = type;
    t.value.i = v;
}

void putFloat(stkval_s &t, double v, int type)
{
    t.rtype = RT_FLOAT;
    t.type = type;
    t.value.f = v;
}

// The declared type of an arithmetic result, or 0 (reported) when the
// operator does not take the two types.
int resultType(node_s *node, int kind, int lt, int rt)
{
    const int type = table_type(kind, lt, rt);
    if (!type)
        ierror(node, "incompatible types for '%s' operator", node->name);
    return type;
}

bool isBlank(const stkval_s &e)
{
    return e.rtype == RT_MISSING && !e.value.s;
}

} // namespace

// Converts the entry to another run-time kind in place and leaves its declared type alone, so a
// date cast to text is still marked T_DATE. Apart from an integer taken as RT_BOOL, a value
// already of the target kind ends in convFail, so callers must settle that case beforehand. A
// missing value converts to text or to a truth value, but not to a number.
int cast_type_slow(stkval_s &e, node_s *node, int target)
{
    switch (target) {
    case RT_INT:
        if (e.rtype == RT_STRING) {
            // Reads leading digits and ignores the rest: "12abc" gives 12 and "abc" gives 0, with
            // no error. The number must be taken before the text is freed.
            int64_t v = std::atoll(e.value.s ? e.value.s : "");
            std::free(e.value.s);
            return becomeInt(e, v);
        }
        if (e.rtype == RT_FLOAT)
            return becomeInt(e, truncate32(e.value.f));
        break;
    case RT_FLOAT:
        if (e.rtype == RT_STRING) {
            double v = c_atof(e.value.s ? e.value.s : "");
            std::free(e.value.s);
            return becomeFloat(e, v);
        }
        if (e.rtype == RT_INT)
            return becomeFloat(e, double(e.value.i));
        break;
    case RT_STRING:
        if (e.rtype == RT_INT)
            return becomeString(e, formatLongLong(static_cast<long long>(e.value.i)));
        if (e.rtype == RT_FLOAT)
            return becomeString(e, formatDouble(e.value.f));
        if (e.rtype == RT_MISSING) {
            // A blank turns into an empty text, while any coded missing value turns into "*", so
            // the code itself is lost in this cast.
            char *s = ec_strdup(e.value.s ? "*" : "");
            std::free(e.value.s);
            return becomeString(e, s);
        }
        break;
    case RT_BOOL:
        switch (e.rtype) {
        case RT_INT:
            return EX_OK;
        case RT_FLOAT:
            // Truncation comes before the truth test, so 0.5 counts as false and 1.5 as true.
            return becomeInt(e, truncate32(e.value.f));
        case RT_STRING: {
            // Text is true when it has any bytes at all, whatever it says: "0" has length 1 and is
            // therefore true.
            int64_t n = e.value.s ? int64_t(std::strlen(e.value.s)) : 0;
            std::free(e.value.s);
            return becomeInt(e, n);
        }
        case RT_MISSING:
            std::free(e.value.s);
            return becomeInt(e, 0);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return convFail(node, e.rtype, target);
}

namespace {

// Replaces the top entry with a day number or a count of seconds, or with a missing value when the
// text gives neither. Text that cannot be read is not an error: the caller gets EX_OK and has to
// look at the entry's kind.
int strToDateOrTime(node_s *node, bool date)
{
    stkval_s &e = top_entry();
    int rc = cast_type(e, node, RT_STRING);
    if (rc)
        return rc;
    int type = date ? T_DATE : T_TIME;
    const char *text = e.value.s;
    if (!*text) {
        setMissing(e, nullptr, type);
        return EX_OK;
    }
    if (ec_hooks.missing) {
        // Missing codes are looked for before parsing, since a code would otherwise be taken for
        // an unreadable date and lose its identity. The entry keeps a copy of the pair's first
        // text.
        if (const char *const *pair = ec_hooks.missing(text)) {
            setMissing(e, ec_strdup(pair[0]), type);
            return EX_OK;
        }
    }
    if (date) {
        int j = VXjulian(text, default_date_format, 1940, 0);
        // The empty but non-null text marks an unreadable date as missing without making it blank,
        // unlike the empty input handled above.
        if (j == -1)
            setMissing(e, ec_strdup(""), type);
        else
            setInt(e, j, type);
    } else {
        int s = VXtime2secs(text, "HH:MM:SS");
        // A day has seconds 0 to 86399, the last being 23:59:59. Anything outside becomes missing
        // in the same way as an unreadable date.
        if (s < 0 || s > 86399)
            setMissing(e, ec_strdup(""), type);
        else
            setInt(e, s, type);
    }
    return EX_OK;
}

} // namespace

int do_strdat(node_s *node)
{
    return strToDateOrTime(node, true);
}
int do_strtime(node_s *node)
{
    return strToDateOrTime(node, false);
}

// Turns a date or time on top of the stack into display text. With a null node nothing is executed
// and the value already on top is used. Values of other declared types pass through unchanged,
// numbers included.
int do_mkprnt(node_s *node)
{
    if (node) {
        int rc = exec_node(node->child[0]);
        if (rc)
            return rc;
    }
    stkval_s &e = top_entry();
    if (e.type == T_DATE) {
        if (e.rtype == RT_MISSING) {
            setString(e, ec_strdup("?\?/?\?/?\?"), T_STRING);
            return EX_OK;
        }
        int rc = cast_type(e, node, RT_INT);
        if (rc)
            return rc;
        setString(e, ec_strdup(VXcalendar(int(e.value.i), default_date_format).constData()), T_STRING);
    } else if (e.type == T_TIME) {
        if (e.rtype == RT_MISSING) {
            setString(e, ec_strdup("*"), T_STRING);
            return EX_OK;
        }
        int rc = cast_type(e, node, RT_INT);
        if (rc)
            return rc;
        setString(e, ec_strdup(VXsecs2time(int(e.value.i), "HH:MM:SS").constData()), T_STRING);
    }
    return EX_OK;
}

namespace {

// One comparison operator applied to two values of the same kind.
template <typename T> int compareAs(int kind, T a, T b)
{
    switch (kind) {
    case N_GT:
        return a > b;
    case N_GE:
        return a >= b;
    case N_LT:
        return a < b;
    case N_LE:
        return a <= b;
    case N_EQ:
        return a == b;
    default:
        return a != b;
    }
}

} // namespace

// Compares two values and leaves 1 or 0. Text beside a date or time is first converted to that
// type, so the two compare as day numbers or seconds. After that, two texts compare as text, a
// missing value follows its own rules, a float on either side makes both floats, and the remaining
// mixes compare as integers.
int do_compare(node_s *node)
{
    int rc = execOperands(node);
    if (rc)
        return rc;
    stkval_s *l = &top_entry(1);
    stkval_s *r = &top_entry(0);
    int kind = node->kind;
    if (l->rtype == RT_INT && r->rtype == RT_INT) {
        // two integers, the usual case
        const int result = compareAs(kind, l->value.i, r->value.i);
        // Lowering sp by hand skips the freeing that pop_entry does, which is right only because
        // both entries are known to be integers.
        --sp; // an integer owns nothing
        stkval_s &t = top_entry();
        t.value.i = result;
        t.type = T_INT;
        return EX_OK;
    }
    // The conversion works on the top entry, and the right operand is already there. Text that is
    // no date comes back as a missing value, so the comparison then follows the missing rules
    // below instead of failing.
    if (l->rtype == RT_INT && l->type == T_DATE && r->rtype == RT_STRING) {
        if ((rc = do_strdat(node)))
            return rc;
    } else if (l->rtype == RT_STRING && r->rtype == RT_INT && r->type == T_DATE) {
        std::swap(*l, *r); // the left to the top, converted, and back
        rc = do_strdat(node);
        // The operands are swapped back before the return code is looked at, so the stack has its
        // original order on failure too, and > and < keep their direction.
        std::swap(top_entry(1), top_entry(0));
        if (rc)
            return rc;
    } else if (l->rtype == RT_INT && l->type == T_TIME && r->rtype == RT_STRING) {
        if ((rc = do_strtime(node)))
            return rc;
    } else if (l->rtype == RT_STRING && r->rtype == RT_INT && r->type == T_TIME) {
        std::swap(*l, *r);
        rc = do_strtime(node);
        std::swap(top_entry(1), top_entry(0));
        if (rc)
            return rc;
    }
    l = &top_entry(1);
    r = &top_entry(0);
    int result = 0;
    if (l->rtype == RT_STRING && r->rtype == RT_STRING) {
        // Bytes are compared, not numbers or language rules, so "10" sorts before "9". The sign of
        // strcmp is then compared with 0 by the same operator.
        int c = std::strcmp(l->value.s, r->value.s);
        result = compareAs(kind, c, 0);
    } else if (l->rtype == RT_MISSING && r->rtype == RT_MISSING) {
        // Two missing values are equal whatever codes they carry, so >=, <= and == hold while >, <
        // and != do not.
        result = kind == N_GE || kind == N_LE || kind == N_EQ;
    } else if (l->rtype == RT_MISSING || r->rtype == RT_MISSING) {
        // One missing side makes only != true. This includes a blank beside an empty text, because
        // the text is not of the missing kind.
        result = kind == N_NE;
    } else if (l->rtype == RT_FLOAT || r->rtype == RT_FLOAT) {
        if ((rc = cast_type(*l, node, RT_FLOAT)) || (rc = cast_type(*r, node, RT_FLOAT)))
            return rc;
        double a = l->value.f, b = r->value.f;
        result = compareAs(kind, a, b);
    } else {
        if ((rc = cast_type(*l, node, RT_INT)) || (rc = cast_type(*r, node, RT_INT)))
            return rc;
        int64_t a = l->value.i, b = r->value.i;
        result = compareAs(kind, a, b);
    }
    pop_entry();
    setInt(top_entry(), result, T_INT);
    return EX_OK;
}

// Applies + - * / or modulus to two operands. The cases are tested in order: two texts, text with
// a blank, any missing value, two integers, then floats and the remaining mixes. Errors found
// after the operands are executed return before anything is popped, so both entries are still on
// the stack then.
int do_arith(node_s *node)
{
    int kind = node->kind;
    // The range test relies on the arithmetic kinds lying next to each other in the enum, from
    // N_ADD to N_MOD. A new operator placed between them would be let through.
    if (kind < N_ADD || kind > N_MOD) {
        ierror(node, "do_arith: opcode %d not legal", kind);
        return EX_FATAL;
    }
    int rc = execOperands(node);
    if (rc)
        return rc;
    stkval_s &l = top_entry(1);
    stkval_s &r = top_entry(0);
    if (l.rtype == RT_STRING && r.rtype == RT_STRING) {
        if (kind != N_ADD) {
            ierror(node, "Bad string operation");
            return EX_ERROR;
        }
        // The left text is the entry's own: it grows in place.
        size_t a = std::strlen(l.value.s), b = std::strlen(r.value.s);
        // After realloc the old pointer may be invalid, so the entry must be given the new one.
        // Joining "ab" and "cde" asks for 2 + 3 + 1 bytes, and the copy of b + 1 bytes brings the
        // terminator along.
        char *s = static_cast<char *>(std::realloc(l.value.s, a + b + 1));
        if (!s)
            outmem();
        std::memcpy(s + a, r.value.s, b + 1);
        l.value.s = s;
        l.type = T_STRING;
        pop_entry();
        return EX_OK;
    }
    if ((l.rtype == RT_STRING && isBlank(r)) || (isBlank(l) && r.rtype == RT_STRING)) {
        // The copy is made before the pop, since the text may belong to the right entry, which the
        // pop releases.
        char *s = ec_strdup(l.rtype == RT_STRING ? l.value.s : r.value.s);
        pop_entry();
        setString(top_entry(), s, T_STRING);
        return EX_OK;
    }
    if (l.rtype == RT_MISSING || r.rtype == RT_MISSING) {
        pop_entry();
        // Arithmetic on a missing value gives a plain blank; a code on either operand is not
        // carried into the result.
        setMissing(top_entry(), nullptr, T_INT);
        return EX_OK;
    }
    // The declared types are noted for the lookup of the result type, which goes by them and not
    // by the run-time kinds that the casts below may change.
    int lt = l.type, rt = r.type;
    if (l.rtype == RT_INT && r.rtype == RT_INT && kind != N_DIV && kind != N_MOD) {
        // two integers and no division, the usual case
        const int type = resultType(node, kind, lt, rt);
        if (!type)
            return EX_ERROR;
        // Unsigned arithmetic wraps on overflow, whereas signed overflow would be undefined
        // behaviour. Converted back, the bits are the same as for a wrapped signed result.
        uint64_t a = uint64_t(l.value.i), b = uint64_t(r.value.i);
        l.value.i = int64_t(kind == N_ADD ? a + b : kind == N_SUB ? a - b : a * b);
        l.type = type;
        --sp; // an integer owns nothing
        return EX_OK;
    }
    if (l.rtype == RT_FLOAT || r.rtype == RT_FLOAT) {
        if ((rc = cast_type(l, node, RT_FLOAT)) || (rc = cast_type(r, node, RT_FLOAT)))
            return rc;
        double a = l.value.f, b = r.value.f;
        if (kind == N_MOD) {
            // Both operands are cut to whole numbers first: 7.9 and 2.9 become 7 % 2, which is 1.
            // A divisor such as 0.5 is cut to 0 and therefore reported as modulus by zero.
            int64_t ia = truncate32(a), ib = truncate32(b);
            if (ib == 0) {
                ierror(node, "modulus by zero");
                return EX_ARITH;
            }
            int64_t v = (ib == -1) ? 0 : ia % ib;
            const int type = resultType(node, kind, lt, rt);
            if (!type)
                return EX_ERROR;
            pop_entry();
            setInt(top_entry(), v, type);
            return EX_OK;
        }
        double v = 0;
        switch (kind) {
        case N_ADD:
            v = a + b;
            break;
        case N_SUB:
            v = a - b;
            break;
        case N_MUL:
            v = a * b;
            break;
        default:
            if (b == 0.0) {
                ierror(node, "division by zero");
                return EX_ARITH;
            }
            v = a / b;
            break;
        }
        const int type = resultType(node, kind, lt, rt);
        if (!type)
            return EX_ERROR;
        pop_entry();
        // Both entries are floats after the casts, which freed any text they held, so the result
        // can be written over the left one without clearing it.
        putFloat(top_entry(), v, type);
        return EX_OK;
    }
    // What is left here is division or modulus of two integers, or text beside an integer. The
    // result stays whole: 7 / 2 gives 3 and -7 / 2 gives -3, as C++ cuts toward zero.
    if ((rc = cast_type(l, node, RT_INT)) || (rc = cast_type(r, node, RT_INT)))
        return rc;
    uint64_t a = uint64_t(l.value.i), b = uint64_t(r.value.i);
    int64_t v = 0;
    switch (kind) {
    case N_ADD:
        v = int64_t(a + b);
        break;
    case N_SUB:
        v = int64_t(a - b);
        break;
    case N_MUL:
        v = int64_t(a * b);
        break;
    case N_DIV:
        if (b == 0) {
            ierror(node, "division by zero");
            return EX_ARITH;
        }
        // The smallest value divided by -1 wraps instead of trapping.
        v = (r.value.i == -1) ? int64_t(0 - a) : l.value.i / r.value.i;
        break;
    default:
        if (b == 0) {
            ierror(node, "modulus by zero");
            return EX_ARITH;
        }
        // Any number modulo -1 is 0, and answering so directly avoids the smallest value % -1,
        // which overflows and can trap.
        v = (r.value.i == -1) ? 0 : l.value.i % r.value.i;
        break;
    }
    const int type = resultType(node, kind, lt, rt);
    if (!type)
        return EX_ERROR;
    pop_entry();
    putInt(top_entry(), v, type);
    return EX_OK;
}

// Raises left to right in floating point. A missing operand or a failed calculation gives a blank,
// not an error, so the check goes on.
int do_pow(node_s *node)
{
    int rc = execOperands(node);
    if (rc)
        return rc;
    stkval_s &l = top_entry(1);
    stkval_s &r = top_entry(0);
    if (l.rtype == RT_MISSING || r.rtype == RT_MISSING) {
        pop_entry();
        setMissing(top_entry(), nullptr, T_INT);
        return EX_OK;
    }
    if ((rc = cast_type(l, node, RT_FLOAT)) || (rc = cast_type(r, node, RT_FLOAT)))
        return rc;
    double a = l.value.f, b = r.value.f;
    // errno has to be cleared first, because pow leaves it untouched on success and an older error
    // would look like a failure here.
    errno = 0;
    double v = std::pow(a, b);
    // The second test catches a result that is infinite or NaN although both inputs were finite,
    // in case the library does not report it through errno. The square root of a negative number,
    // for instance, gives NaN.
    bool failed = errno != 0 || (std::isfinite(a) && std::isfinite(b) && !std::isfinite(v));
    pop_entry();
    stkval_s &t = top_entry();
    if (failed) {
        setMissing(t, nullptr, T_INT);
        return EX_OK;
    }
    // A whole result strictly inside the 32-bit range becomes an integer, so 2 to the 3rd is the
    // integer 8, while 2 to the 31st, 2147483648, stays a float. The range test comes first and
    // also keeps the cast within bounds.
    if (v > -2147483648.0 && v < 2147483648.0 && v == std::floor(v))
        setInt(t, int64_t(v), T_INT);
    else
        putFloat(t, v, T_INT);
    return EX_OK;
}

// Both sides are executed before either is tested, so there is no short circuit: errors and
// effects of the right side occur even when the left already decides the result. Missing values
// count as false.
int do_logical(node_s *node)
{
    int rc = execOperands(node);
    if (rc)
        return rc;
    stkval_s &l = top_entry(1);
    stkval_s &r = top_entry(0);
    if ((rc = cast_type(l, node, RT_BOOL)) || (rc = cast_type(r, node, RT_BOOL)))
        return rc;
    bool a = l.value.i != 0, b = r.value.i != 0;
    int64_t v = node->kind == N_AND ? (a && b) : (a || b);
    pop_entry();
    stkval_s &t = top_entry();
    t.value.i = v; // left keeps its declared type
    return EX_OK;
}

int do_unary(node_s *node)
{
    int rc = exec_node(node->child[0]);
    if (rc)
        return rc;
    stkval_s &e = top_entry();
    if (node->kind == N_NEG) {
        switch (e.rtype) {
        case RT_INT:
            // Negating through an unsigned value makes the smallest integer wrap to itself instead
            // of overflowing.
            e.value.i = int64_t(0 - uint64_t(e.value.i));
            return EX_OK;
        case RT_FLOAT:
            e.value.f = -e.value.f;
            return EX_OK;
        case RT_MISSING:
            return EX_OK;
        default:
            ierror(node, "Interpreter Error: Bad type %d in unary operation", e.rtype);
            return EX_ERROR;
        }
    }
    // Every kind except N_NEG is treated as logical not. Text is read here as a number and not by
    // its length, so "0" gives 1 and "5" gives 0.
    if ((rc = cast_type(e, node, RT_INT)))
        return rc;
    e.value.i = e.value.i == 0 ? 1 : 0;
    return EX_OK;
}

// ---- vxmatch ---------------------------------------------------------------

namespace {

enum { M_CASE = 1, M_PUNCT = 2, M_SPACE = 4, M_BEGIN = 8, M_FUZZY = 16, M_WORDS = 32 };

bool isWhite(uint32_t c)
{
    return unicode_iswhite(c) != 0;
}
bool isAlnum(uint32_t c)
{
    return unicode_isalnum(c) != 0;
}

// The code points of a UTF-8 text.
std::vector<uint32_t> codePoints(const char *text)
{
    // The decoded array ends at a zero element and is freed here. A null text counts as empty.
    std::vector<uint32_t> out;
    int *points = utf8_decode(text ? text : "");
    for (int *p = points; p && *p; ++p)
        out.push_back(uint32_t(*p));
    std::free(points);
    return out;
}

void string_preprocess(std::vector<uint32_t> &s, int options)
{
    for (uint32_t &c : s) {
        if (options & M_CASE)
            c = unicode_tolower(c);
        // Punctuation becomes a blank instead of being removed, so the length is unchanged and
        // positions in the result still count characters of the original text. In word mode the
        // blank also splits the pattern: "a-b" becomes two words.
        if ((options & M_PUNCT) && unicode_ispunct(c))
            c = ' ';
    }
}

// One comparison of the pattern at a text position by one strategy:
// 0 exact, 1 one substituted, 2 two swapped, 3 one extra in the text, 4 one
// missing from the text. Returns the text position after the match, or -1.
long attempt(
    const std::vector<uint32_t> &pat, const std::vector<uint32_t> &txt, size_t start, int strategy, int options)
{
    size_t i = 0, j = start;
    bool repaired = false;
    const bool skipWhite = options & M_SPACE;
    for (;;) {
        if (skipWhite)
            while (i < pat.size() && isWhite(pat[i]))
                ++i;
        if (i >= pat.size()) {
            // The extra character may also follow the whole pattern. In word mode "smith" against
            // "smiths" matches exactly up to 5, which do_match refuses because a letter follows;
            // strategy 3 takes in the "s" and ends at 6.
            if (strategy == 3 && !repaired && j < txt.size())
                ++j;
            return long(j);
        }
        if (skipWhite)
            while (j < txt.size() && isWhite(txt[j]))
                ++j;
        if (j >= txt.size()) {
            // The missing character may be the pattern's last one: "smith" against "smit" runs out
            // of text with one character left and matches up to 4.
            if (strategy == 4 && (repaired || pat.size() - i == 1))
                return long(j);
            return -1;
        }
        if (pat[i] == txt[j]) {
            ++i;
            ++j;
            continue;
        }
        // The first difference ends an exact comparison. The other strategies may repair one
        // difference, so a second one ends them too.
        if (strategy == 0 || repaired)
            return -1;
        repaired = true;
        switch (strategy) {
        case 1:
            ++i;
            ++j;
            break;
        case 2:
            // Both characters must match crosswise: "smith" fits "simth" because "mi" stands
            // against "im". Then both positions move on by two.
            if (i + 1 < pat.size() && j + 1 < txt.size() && pat[i] == txt[j + 1] && pat[i + 1] == txt[j]) {
                i += 2;
                j += 2;
            } else {
                return -1;
            }
            break;
        case 3:
            ++j;
            break;
        default:
            ++i;
            break;
        }
    }
}

// Searches from position p and returns the position after the match, which is also the 1-based
// place of its last character; 0 means no match. "abc" in "xxabc" gives 5. Every strategy is tried
// at one start before the next, so an earlier approximate match wins over a later exact one.
long do_match(const std::vector<uint32_t> &pat, const std::vector<uint32_t> &txt, size_t p, int options)
{
    // Patterns under four characters are matched exactly even when fuzzy matching is on, since one
    // allowed difference in so short a text would match far too much.
    const int strategies = (options & M_FUZZY) && pat.size() >= 4 ? 5 : 1;
    const bool words = options & M_WORDS;
    size_t start = p;
    for (;;) {
        if (words)
            while (start < txt.size() && !isAlnum(txt[start]))
                ++start;
        for (int s = 0; s < strategies; ++s) {
            long end = attempt(pat, txt, start, s, options);
            if (end < 0)
                continue;
            // In word mode a match must end where the word ends. Going on to the next strategy,
            // instead of giving up on this start, lets another repair reach the word's end.
            if (words && size_t(end) < txt.size() && isAlnum(txt[size_t(end)]))
                continue;
            return end;
        }
        if (options & M_BEGIN)
            return 0;
        if (start >= txt.size())
            return 0;
        if (words) {
            // Skips the rest of the word just tried; the top of the loop then skips the
            // separators, so each new start is the beginning of a word.
            while (start < txt.size() && isAlnum(txt[start]))
                ++start;
        } else {
            ++start;
        }
        if (start >= txt.size() && !words)
            return 0;
    }
}

} // namespace

// Looks for the pattern in the text under the option letters and returns where the match ends, or
// 0. Unknown letters are ignored. Without W the pattern is searched for as one piece; with W each
// of its words must be found.
int match(const char *pattern, const char *text, const char *optionText)
{
    int options = 0;
    for (const char *o = optionText ? optionText : ""; *o; ++o) {
        switch (*o) {
        case 'C':
            options |= M_CASE;
            break;
        case 'P':
            options |= M_PUNCT;
            break;
        case 'S':
            options |= M_SPACE;
            break;
        case 'B':
            options |= M_BEGIN;
            break;
        case 'F':
            options |= M_FUZZY;
            break;
        case 'W':
            options |= M_WORDS;
            break;
        default:
            break;
        }
    }
    std::vector<uint32_t> pat = codePoints(pattern);
    std::vector<uint32_t> txt = codePoints(text);
    string_preprocess(pat, options);
    string_preprocess(txt, options);
    if (!(options & M_WORDS))
        return int(do_match(pat, txt, 0, options));
    long result = 0;
    size_t pos = 0;
    size_t i = 0;
    bool any = false;
    while (i < pat.size()) {
        while (i < pat.size() && isWhite(pat[i]))
            ++i;
        if (i >= pat.size())
            break;
        std::vector<uint32_t> word;
        while (i < pat.size() && !isWhite(pat[i]))
            word.push_back(pat[i++]);
        any = true;
        // With B each word must start at the first word after the previous match, so the words
        // follow one another from the start of the text. Without B each search covers the whole
        // text, so order is free: "john smith" in "smith john" finds john ending at 10 and smith
        // at 5, and returns 5.
        long r = do_match(word, txt, (options & M_BEGIN) ? pos : 0, options);
        if (r <= 0)
            return 0;
        pos = size_t(r);
        result = r;
    }
    // An empty or all-blank pattern has no words and counts as no match.
    return any ? int(result) : 0;
}

// ---- built-ins on plain values -------------------------------------------------

int do_value_builtin(node_s *node)
{
    int rc = EX_OK;
    switch (node->kind) {
    case N_PRINTABLE:
        return do_mkprnt(node);
    case N_TODAY:
        return push_int(node, VXjulian("today", nullptr, 0, 0), T_DATE);
    case N_TIME: {
        QTime now = QTime::currentTime();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour(), now.minute(), now.second());
        return push_string(node, ec_strdup(buf), T_STRING);
    }
    default:
        break;
    }
    node_s *arg = node->child[0];
    // The shortcut is meant for exactly one plain variable and is skipped at trace levels above 8,
    // where the nodes are executed normally.
    if (node->kind == N_LENGTH && arg && !arg->next && arg->kind == N_RVALUE && exec_data.trace <= 8) {
        // The length of a text variable, read in place rather than copied.
        node_s *var = arg->child[0];
        defn_s *d = var && var->kind == N_VAR && !var->next ? var->value.defn : nullptr;
        if (d && !(d->flags & DEFN_FIELD)) {
            // Globals are addressed by their slot from the bottom of the stack, others relative to
            // the frame pointer. The index must lie on the live part of the stack before the entry
            // is read.
            int idx = (d->flags & DEFN_GLOBAL) ? d->slot : fp + d->slot;
            if (idx >= 0 && idx < sp && rstack[idx].rtype == RT_STRING) {
                // The variable's two nodes are counted although they are not executed. Near the
                // limit the normal path is taken instead.
                if (insn_count + 2 < INSN_LIMIT) {
                    insn_count += 2;
                    return push_int(node, utf8_strlen(rstack[idx].value.s), T_INT);
                }
            }
        }
    }
    int before = sp;
    if ((rc = exec_node(arg)))
        return rc;
    // The arguments are counted by how far the stack grew, so need() guards the top_entry calls
    // below from reaching entries that belong to someone else.
    int nargs = sp - before;
    auto need = [&](int n) {
        if (nargs >= n)
            return true;
        ierror(node, "Interpreter error: Wrong data type %d on stack", RT_VOID);
        return false;
    };
    switch (node->kind) {
    case N_INT: {
        if (!need(1))
            return EX_FATAL;
        return cast_type(top_entry(), node, RT_INT);
    }
    case N_SQRT: {
        if (!need(1))
            return EX_FATAL;
        stkval_s &e = top_entry();
        if ((rc = cast_type(e, node, RT_FLOAT)))
            return rc;
        // The root is rounded to single precision before the test for a whole number, so a tiny
        // remainder disappears: the root of 16.0000001 becomes the integer 4. The limit of 9.2e18
        // keeps the cast inside 64 bits.
        float f = float(std::sqrt(e.value.f));
        double d = double(f);
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) {
            e.rtype = RT_INT;
            e.value.i = int64_t(d);
        } else {
            e.value.f = d;
        }
        return EX_OK;
    }
    case N_MISSING:
    case N_BLANK: {
        if (!need(1))
            return EX_FATAL;
        stkval_s &e = top_entry();
        bool emptyString = e.rtype == RT_STRING && !*e.value.s;
        // Both accept an empty text. A coded missing value, such as an unreadable date with its
        // empty code, is missing but not blank.
        int v = node->kind == N_MISSING ? (emptyString || e.rtype == RT_MISSING) : (emptyString || isBlank(e));
        setInt(e, v, T_INT);
        return EX_OK;
    }
    case N_MISSINGVAL:
    case N_MISSINGCODE: {
        if (!need(1))
            return EX_FATAL;
        stkval_s &e = top_entry();
        // Only a missing value with a code gets past this test; blanks and ordinary values give an
        // empty text. N_MISSINGCODE returns the code and N_MISSINGVAL the second text of its pair,
        // or the code itself when there is no pair.
        if (e.rtype == RT_MISSING && e.value.s) {
            if (node->kind == N_MISSINGCODE) {
                setString(e, ec_strdup(e.value.s), T_STRING);
                return EX_OK;
            }
            const char *const *pair = ec_hooks.missing ? ec_hooks.missing(e.value.s) : nullptr;
            if (pair)
                setString(e, ec_strdup(pair[1]), T_STRING);
            else
                setString(e, ec_strdup(e.value.s), e.type);
            return EX_OK;
        }
        setString(e, ec_strdup(""), T_STRING);
        return EX_OK;
    }
    case N_LENGTH: {
        if (!need(1))
            return EX_FATAL;
        stkval_s &e = top_entry();
        // Numbers are measured as they would be written: 42 has length 2, and 1.5 has length 8
        // because it becomes "1.500000".
        if ((rc = cast_type(e, node, RT_STRING)))
            return rc;
        setInt(e, utf8_strlen(e.value.s), T_INT);
        return EX_OK;
    }
    case N_SUBSTR: {
        if (!need(3))
            return EX_FATAL;
        stkval_s &s = top_entry(2);
        stkval_s &st = top_entry(1);
        stkval_s &len = top_entry(0);
        if ((rc = cast_type(s, node, RT_STRING)) || (rc = cast_type(st, node, RT_INT))
            || (rc = cast_type(len, node, RT_INT)))
            return rc;
        // Positions count characters from 1, and a smaller start is raised to 1. With "abcdef",
        // start 5 and count 10, the end 14 lies past 6, so the count is cut to 6 - 5 + 1 = 2 and
        // the result is "ef".
        int64_t start = st.value.i < 1 ? 1 : st.value.i;
        int64_t count = len.value.i;
        int64_t chars = utf8_strlen(s.value.s);
        char *out = nullptr;
        if (chars >= start && count >= 1) {
            if (start + count - 1 > chars)
                count = chars - start + 1;
            out = utf8_substr(s.value.s, int(start - 1), int(count));
        }
        pop_entry();
        pop_entry();
        setString(top_entry(), ec_strdup(out ? out : ""), T_STRING);
        std::free(out);
        return EX_OK;
    }
    case N_GETFIELD: {
        if (!need(3))
            return EX_FATAL;
        stkval_s &s = top_entry(2);
        stkval_s &n = top_entry(1);
        stkval_s &delim = top_entry(0);
        if ((rc = cast_type(s, node, RT_STRING)) || (rc = cast_type(n, node, RT_INT))
            || (rc = cast_type(delim, node, RT_STRING)))
            return rc;
        // Only the first byte of the delimiter is used, and an empty one means '|'.
        char sep = *delim.value.s ? *delim.value.s : '|';
        int64_t want = n.value.i < 1 ? 1 : n.value.i;
        const char *p = s.value.s;
        // Each round moves past one separator. For field 2 of "a|b|c" one round leaves p at "b|c"
        // and the field ends at the next '|'. When the separators run out p becomes null and the
        // result is empty.
        for (int64_t k = 1; k < want && p; ++k) {
            p = std::strchr(p, sep);
            if (p)
                ++p;
        }
        std::string out;
        if (p) {
            const char *e = std::strchr(p, sep);
            out = e ? std::string(p, size_t(e - p)) : std::string(p);
        }
        pop_entry();
        pop_entry();
        setString(top_entry(), ec_strdup(out.c_str()), T_STRING);
        return EX_OK;
    }
    case N_MATCH: {
        if (!need(3))
            return EX_FATAL;
        stkval_s &a = top_entry(2);
        stkval_s &b = top_entry(1);
        stkval_s &c = top_entry(0);
        if ((rc = cast_type(a, node, RT_STRING)) || (rc = cast_type(b, node, RT_STRING))
            || (rc = cast_type(c, node, RT_STRING)))
            return rc;
        int v = match(a.value.s, b.value.s, c.value.s);
        pop_entry();
        pop_entry();
        setInt(top_entry(), v, T_INT);
        return EX_OK;
    }
    case N_STRTODATE: {
        if (!need(4))
            return EX_FATAL;
        stkval_s &text = top_entry(3);
        stkval_s &format = top_entry(2);
        stkval_s &cutoff = top_entry(1);
        stkval_s &rounding = top_entry(0);
        if ((rc = cast_type(text, node, RT_STRING)) || (rc = cast_type(format, node, RT_STRING))
            || (rc = cast_type(cutoff, node, RT_INT)) || (rc = cast_type(rounding, node, RT_INT)))
            return rc;
        // The date is worked out before the three pops, which release the format text, and the
        // result then replaces the first argument.
        int j = VXjulian(text.value.s, format.value.s, int(cutoff.value.i), int(rounding.value.i));
        pop_entry();
        pop_entry();
        pop_entry();
        if (j == -1)
            setMissing(top_entry(), ec_strdup(""), T_DATE);
        else
            setInt(top_entry(), j, T_DATE);
        return EX_OK;
    }
    case N_DATETOSTR: {
        if (!need(2))
            return EX_FATAL;
        stkval_s &date = top_entry(1);
        stkval_s &format = top_entry(0);
        if ((rc = cast_type(format, node, RT_STRING)))
            return rc;
        // The declared type decides: a missing date, or a value not declared as a date, even an
        // integer, gives "*".
        QByteArray out = "*";
        if (date.type == T_DATE && date.rtype != RT_MISSING) {
            if ((rc = cast_type(date, node, RT_INT)))
                return rc;
            out = VXcalendar(int(date.value.i), format.value.s);
        }
        pop_entry();
        setString(top_entry(), ec_strdup(out.constData()), T_STRING);
        return EX_OK;
    }
    default:
        break;
    }
    ierror(node, "do_value: opcode %d not legal", node->kind);
    return EX_FATAL;
}
