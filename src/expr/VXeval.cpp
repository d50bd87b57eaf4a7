/*
 * Evaluates the text of an expression over named variables and leaves an integer, a real or a text
 * in last_val. On the long way do_scan makes a token list, do_eval brackets and checks it and runs
 * an operand and an operator stack, and apply and apply_func reduce these. A text given twice in a
 * row may instead be answered from the comparisons that compile took apart. Scratch blocks of a
 * run belong to one list, served first from a reused arena, and end with the run, while variables
 * and last_val own their texts. Calls share this state, so they must not overlap on one object.
 */
#include "expr/VXeval.h"

#include "model/VXdateTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <vector>

// The place of a name is its function code: do_scan stores the index in fcode and apply_func
// switches on the F_ values below, so both lists must keep one order. "pow" stands at index 18 and
// F_POW is 18. A new name also needs the bound of 31 raised in do_scan and dump_tok.
const char *const VXeval::func_names[32] = { "today", "julian", "toupper", "tolower", "index", "length", "substr",
    "concat", "int", "acos", "asin", "atan", "atan2", "cos", "cosh", "exp", "ln", "log", "pow", "sin", "sinh", "sqr",
    "sqrt", "tan", "tanh", "field", "time", "year", "month", "day", "decimal", nullptr };

namespace {

enum {
    F_TODAY = 0,
    F_JULIAN,
    F_TOUPPER,
    F_TOLOWER,
    F_INDEX,
    F_LENGTH,
    F_SUBSTR,
    F_CONCAT,
    F_INT,
    F_ACOS,
    F_ASIN,
    F_ATAN,
    F_ATAN2,
    F_COS,
    F_COSH,
    F_EXP,
    F_LN,
    F_LOG,
    F_POW,
    F_SIN,
    F_SINH,
    F_SQR,
    F_SQRT,
    F_TAN,
    F_TANH,
    F_FIELD,
    F_TIME,
    F_YEAR,
    F_MONTH,
    F_DAY,
    F_DECIMAL
};

// The context has to be the one the markers below use. A text without a translation comes back
// unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("VXeval", text);
}

// Markers for the translation tools; the texts are passed through tr() above.
[[maybe_unused]] const char *const vxevalMessages[] = { QT_TRANSLATE_NOOP("VXeval", "syntax error"),
    QT_TRANSLATE_NOOP("VXeval", "undefined variable '%1'"), QT_TRANSLATE_NOOP("VXeval", "devision by zero"),
    QT_TRANSLATE_NOOP("VXeval", "out of memory"), QT_TRANSLATE_NOOP("VXeval", "julian(): bad parameter"),
    QT_TRANSLATE_NOOP("VXeval", "index(): bad parameter"), QT_TRANSLATE_NOOP("VXeval", "substr(): bad parameter"),
    QT_TRANSLATE_NOOP("VXeval", "concat(): bad parameter"), QT_TRANSLATE_NOOP("VXeval", "atan2(): bad parameter"),
    QT_TRANSLATE_NOOP("VXeval", "pow(): bad parameter"), QT_TRANSLATE_NOOP("VXeval", "sqrt(): negative parameter"),
    QT_TRANSLATE_NOOP("VXeval", "field(): bad parameter"), QT_TRANSLATE_NOOP("VXeval", "time(): bad parameter"),
    QT_TRANSLATE_NOOP("VXeval", "year(): bad parameter"), QT_TRANSLATE_NOOP("VXeval", "month(): bad parameter"),
    QT_TRANSLATE_NOOP("VXeval", "day(): bad parameter") };

// The text itself is the key of the translation, so it must match its marker below letter for
// letter.
const char *const S_SYNTAX = "syntax error";
const char *const S_NOMEM = "out of memory";
const char *const S_DIVZERO = "devision by zero";

// Plain byte ranges give the same answer under any installed locale, and a byte of a multi-byte
// UTF-8 character is no letter.
bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isCBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whatever locale the application installs, numbers read and write in the C
// locale's form ("." as the decimal point).
locale_t cLocale()
{
    // Made on the first call and kept until the program ends; callers must not free it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// Takes the longest number at the start: "12abc" gives 12, while "abc" and null give 0. The forms
// of strtod count too, so "1e3" gives 1000 here although the scanner knows no exponents.
double readReal(const char *text)
{
    if (!text)
        return 0.0;
    char *end = nullptr;
    const double v = strtod_l(text, &end, cLocale());
    return end == text ? 0.0 : v;
}

// The 32-bit integer at the start of a text (blanks skipped, an optional
// sign); an overlong digit run saturates.
int readInt32(const char *text)
{
    if (!text)
        return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (isCBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long v = 0;
    while (isDigit(*p)) {
        v = v * 10 + (*p - '0');
        // Capping at every digit keeps v from overflowing however long the run is. The cap is one
        // above the largest int because -2147483648 is valid; the last test takes a positive value
        // down by one. So "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
        if (v > 2147483648LL)
            v = 2147483648LL;
        ++p;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        v = 2147483647LL;
    return int(v);
}

// Truncation toward zero without undefined behaviour for NaN or values
// outside the range: they saturate (NaN gives 0).
long long realToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // As a double this constant rounds to 2 to the power 63, the first value that no longer fits,
    // so the test must be >=. Casting that value would be undefined.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

int realToInt32(double d)
{
    if (std::isnan(d))
        return 0;
    // The bounds are exact as doubles, and >= also catches 2147483647.5, which is cut to the same
    // result.
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(d);
}

std::string formatInt(long long v)
{
    char buf[32];
    // The longest result, -9223372036854775808, has 20 characters, so the buffer can't run out.
    // to_chars writes no terminator; the length comes from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// "%f" in the C locale; the text grows with the number, however large.
std::string formatReal(double d)
{
    if (std::isnan(d))
        return std::signbit(d) ? "-nan" : "nan";
    if (std::isinf(d))
        return d < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so 400 leave no failure to test for.
    std::string out(400, '\0');
    const auto r = std::to_chars(out.data(), out.data() + out.size(), d, std::chars_format::fixed, 6);
    out.resize(size_t(r.ptr - out.data()));
    return out;
}

// The text form that comparisons with a text, length(), index() and concat() work on. A real gets
// six decimals: 2.5 becomes "2.500000", so length(2.5) is 8 and 2.5 == "2.5" is 0.
std::string valueText(const val_s &v)
{
    if (v.vtype == VX_TEXT)
        return v.sval ? v.sval : "";
    return v.vtype == VX_INT ? formatInt(v.ival) : formatReal(v.dval);
}

// A text counts with the number at its start, or 0 when it has none.
double valueReal(const val_s &v)
{
    if (v.vtype == VX_INT)
        return double(v.ival);
    if (v.vtype == VX_REAL)
        return v.dval;
    return readReal(v.sval);
}

// Not for a text, whose ival means nothing; the callers sort texts out first. Reals are cut toward
// zero, so -2.7 gives -2.
long long valueInt(const val_s &v)
{
    return v.vtype == VX_REAL ? realToInt64(v.dval) : v.ival;
}

// A comparison operator's result from the order of its operands.
inline long long orderOutcome(int code, int cmp)
{
    // Just the sign of cmp counts, so a strcmp result can be passed as it is. The default branch
    // stands for TK_GE; codes other than the six comparisons must not get here.
    switch (code) {
    case TK_EQ:
        return cmp == 0;
    case TK_NE:
        return cmp != 0;
    case TK_LT:
        return cmp < 0;
    case TK_GT:
        return cmp > 0;
    case TK_LE:
        return cmp <= 0;
    default:
        return cmp >= 0;
    }
}

// A comparison of two values of which neither is a text.
inline long long compareNumbers(int code, const val_s &left, const val_s &right)
{
    // Between two numbers both containment operators give 0, so "!~" is not the opposite of "~"
    // here. 12 ~ 1 gives 0, while "12" ~ 1 compares texts and gives 1.
    if (code == TK_HAS || code == TK_HASNOT)
        return 0;
    // Two integers are compared exactly; as doubles, 9007199254740993 and 9007199254740992 would
    // come out equal.
    if (left.vtype == VX_INT && right.vtype == VX_INT)
        return orderOutcome(code, left.ival < right.ival ? -1 : left.ival > right.ival ? 1 : 0);
    const double a = valueReal(left);
    const double b = valueReal(right);
    // NaN is neither below, above nor equal to anything.
    if (std::isnan(a) || std::isnan(b))
        return code == TK_NE ? 1 : 0;
    return orderOutcome(code, a < b ? -1 : a > b ? 1 : 0);
}

// A comparison of two texts (a number compared with a text is compared as
// its text).
long long compareTexts(int code, const char *a, const char *b)
{
    if (code == TK_HAS || code == TK_HASNOT) {
        // An empty text on either side makes both operators 0: "abc" !~ "" is 0 as well. The right
        // text is looked for in the left one.
        const bool both = *a && *b;
        const bool found = both && std::strstr(a, b) != nullptr;
        return code == TK_HAS ? found : (both && !found);
    }
    // The order is by bytes, so case counts and "10" comes before "9".
    return orderOutcome(code, std::strcmp(a, b));
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; julian() tests that before it asks.
int daysInMonth(int y, int m)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

struct Ymd
{
    long long y = 0, m = 0, d = 0;
};

Ymd fromJulianDay(long long jd)
{
    Ymd r;
    // Day 2299161 is 15 October 1582, the first day of the Gregorian calendar. Day 2299160 goes
    // through the Julian branch and gives 4 October 1582, matching the split in to_julian.
    if (jd < 2299161) {
        // Years run from March here, which puts the leap day at their end: m is 0 for March and 11
        // for February. m / 10 is 1 for January and February and moves them into the next year.
        const long long c = jd + 32082;
        const long long d = (4 * c + 3) / 1461;
        const long long e = c - 1461 * d / 4;
        const long long m = (5 * e + 2) / 153;
        r.d = e - (153 * m + 2) / 5 + 1;
        r.m = m + 3 - 12 * (m / 10);
        r.y = d - 4800 + m / 10;
    } else {
        // Takes off the 400-year cycles of 146097 days first, then years, then months. For day
        // 2451545, n is 68, i is 99 and j is 11, which gives 1 January 2000.
        long long l = jd + 68569;
        const long long n = 4 * l / 146097;
        l = l - (146097 * n + 3) / 4;
        const long long i = 4000 * (l + 1) / 1461001;
        l = l - 1461 * i / 4 + 31;
        const long long j = 80 * l / 2447;
        r.d = l - 2447 * j / 80;
        l = j / 11;
        r.m = j + 2 - 12 * l;
        r.y = 100 * (n - 49) + i + l;
    }
    return r;
}

// The upper bound is 31 December 9999, as to_julian counts it.
bool validJd(int jd)
{
    return jd >= 1 && jd <= 5373484;
}

// Stops at the first byte that is no digit, the terminator included, so a short text is not read
// past its end.
bool allDigits(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!isDigit(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

// Tests nothing: allDigits must have accepted the same bytes, and callers pass at most four, which
// an int holds.
int digitsValue(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

} // namespace

// The two stacks of one do_eval run. top and optop are the index of the last entry, -1 when empty.
// The arrays are sized from the counts of count_tok, which is why the pushes test no bounds.
struct VXeval::EvalState
{
    mem_s **list;
    val_s *operands;
    int top = -1;
    tok_s **ops;
    int optop = -1;
};

// ---------------------------------------------------------------------------
// Construction, memory, variables

VXeval::VXeval()
{
    init_sym();
    last_val.vtype = VX_INT;
    last_val.ival = 0;
}

// One comparison of a text kept taken apart.
struct VXeval::KeptComparison
{
    // One side: a variable, or a value written in the text.
    struct Operand
    {
        // Null for a written value. Otherwise it points into the variable table and holds just as
        // long as Compiled::generation equals var_generation.
        const var_s *var = nullptr;
        val_s value;
        std::string text; // the written text of a text value
    };
    // Consulted when the pair is not two integers; for two integers the outcomes bits answer
    // alone.
    int code = TK_EQ;
    // Bit 0, 1 or 2 set where the outcome is true for a left side below,
    // equal to or above the right.
    unsigned outcomes = 0;
    Operand left;
    Operand right;
    // Where their values are: the variable's, or the written one here.
    const val_s *leftValue = nullptr;
    const val_s *rightValue = nullptr;
    // The last comparison keeps TK_OR, which closes its "&&" group, so evaluateKeptForm needs no
    // extra step after its loop.
    int join = TK_OR; // the operator to the next comparison
};

struct VXeval::Compiled
{
    std::string text; // the text last evaluated
    // The value of var_generation when compile ran; a difference means that the variables it
    // points to have been freed.
    unsigned generation = 0;
    // Unknown means still to be taken apart, Other that the text has no kept form and is not tried
    // again until a different text comes.
    enum { Unknown, Simple, Other } form = Unknown;
    std::vector<KeptComparison> comparisons;
};

// Texts of variables and of last_val are separate heap blocks and not part of the arena, so they
// have to be freed on their own.
VXeval::~VXeval()
{
    free_tab();
    free_val(&last_val);
    std::free(arena);
}

// Gives each byte value its token class. The general classes come first, and the single characters
// below then replace the TK_BAD that they got in the loop.
void VXeval::init_sym()
{
    for (int c = 0; c < 256; ++c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 128 up are the C locale's: not letters, not blanks.
        if (u < 128 && isAsciiLetter(u))
            char_class[c] = TK_VXN;
        else if (isCBlank(u))
            char_class[c] = TK_BLANK;
        else if (isDigit(u))
            char_class[c] = TK_VAL;
        else
            char_class[c] = TK_BAD;
    }
    char_class[static_cast<unsigned char>('(')] = TK_OPEN;
    char_class[static_cast<unsigned char>(')')] = TK_CLOSE;
    char_class[static_cast<unsigned char>(',')] = TK_SEP;
    char_class[static_cast<unsigned char>('$')] = TK_VXN;
    char_class[static_cast<unsigned char>('_')] = TK_VXN;
    // Names go on over TK_VAL characters, so "a.b" and "x1" are one name. At the start of a token
    // the same class leads to read_val, which takes ".5" as 0.5.
    char_class[static_cast<unsigned char>('.')] = TK_VAL;
    char_class[static_cast<unsigned char>('"')] = TK_VAL;
    char_class[static_cast<unsigned char>('+')] = TK_ADD;
    char_class[static_cast<unsigned char>('-')] = TK_SUB;
    char_class[static_cast<unsigned char>('*')] = TK_MUL;
    char_class[static_cast<unsigned char>('/')] = TK_DIV;
    char_class[static_cast<unsigned char>('%')] = TK_MOD;
    char_class[static_cast<unsigned char>('&')] = TK_BAND;
    char_class[static_cast<unsigned char>('|')] = TK_BOR;
    // A single "=" turns the name before it into an assignment; do_scan recognises "==" itself.
    char_class[static_cast<unsigned char>('=')] = TK_ASSIGN;
    char_class[static_cast<unsigned char>('^')] = TK_BXOR;
    char_class[static_cast<unsigned char>('<')] = TK_LT;
    char_class[static_cast<unsigned char>('>')] = TK_GT;
    char_class[static_cast<unsigned char>('!')] = TK_NOT;
    char_class[static_cast<unsigned char>('~')] = TK_HAS;
}

// The message is looked up as a translation key, so it has to be a whole marker text.
void VXeval::set_error(const char *message)
{
    err_text = tr(message).toUtf8().toStdString();
}

// Stores the message as given, for texts that are translated and filled in already.
void VXeval::set_error(const std::string &utf8)
{
    err_text = utf8;
}

// Hands out zeroed memory that lives until the list's run ends; callers don't free single blocks.
// Null for a size of zero or less or when memory is out. A list other than the current arena_list
// gets heap blocks.
void *VXeval::new_mem(mem_s **list, int size)
{
    if (size <= 0)
        return nullptr;
    if (list && list == arena_list) {
        // Rounding up to a multiple of 16 keeps the next block aligned: 20 bytes take 32.
        const size_t need = (size_t(size) + 15) & ~size_t(15);
        // arena_used never exceeds arena_cap, so the subtraction can't wrap. A block that doesn't
        // fit goes to the heap below, as does each one when the arena could not be made and both
        // are 0.
        if (need <= arena_cap - arena_used) {
            char *block = arena + arena_used;
            arena_used += need;
            // The arena still holds bytes of earlier runs, and do_scan and new_tok count on fresh
            // tokens being zero.
            std::memset(block, 0, size_t(size));
            return block;
        }
    }
    // Node and block in one allocation; the block keeps max alignment.
    constexpr size_t head
        = (sizeof(mem_s) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    void *raw = std::calloc(1, head + size_t(size));
    if (!raw)
        return nullptr;
    mem_s *node = static_cast<mem_s *>(raw);
    node->blk = static_cast<char *>(raw) + head;
    node->next_blk = *list;
    *list = node;
    return node->blk;
}

// Node and block are one allocation, so freeing the node ends both, and the next pointer must be
// read first. Arena blocks are not on the list; evaluateFull drops them by resetting arena_used.
void VXeval::free_mem(mem_s *list)
{
    while (list) {
        mem_s *next = list->next_blk;
        std::free(list);
        list = next;
    }
}

// With a list the copy is scratch memory that goes with it; without one it comes from malloc and
// the caller must free it.
char *VXeval::dup_text(mem_s **list, const char *text)
{
    const size_t n = std::strlen(text);
    // new_mem takes an int size, and the terminator must fit in it too.
    if (n >= size_t(std::numeric_limits<int>::max()))
        return nullptr;
    char *copy = nullptr;
    if (list)
        copy = static_cast<char *>(new_mem(list, int(n + 1)));
    else
        copy = static_cast<char *>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

// For values that own their text, such as variables and last_val. An operand's text belongs to the
// run's list and must not come here. Afterwards the value is integer 0, so a second call does
// nothing.
void VXeval::free_val(val_s *value)
{
    if (value && value->vtype == VX_TEXT) {
        std::free(value->sval);
        value->sval = nullptr;
        value->vtype = VX_INT;
        value->ival = 0;
    }
}

// With a list the copy lives on it and `to` is a slot of that list; without,
// `to` owns its text alone and the old one is released here.
val_s *VXeval::copy_val(mem_s **list, val_s *to, const val_s *from)
{
    if (!to || !from)
        return nullptr;
    // The new text is made before the old one is released, so running out of memory leaves `to` as
    // it was.
    char *text = nullptr;
    if (from->vtype == VX_TEXT) {
        text = dup_text(list, from->sval ? from->sval : "");
        if (!text)
            return nullptr;
    }
    if (!list)
        free_val(to);
    to->vtype = from->vtype;
    if (from->vtype == VX_TEXT)
        to->sval = text;
    else if (from->vtype == VX_REAL)
        to->dval = from->dval;
    else
        to->ival = from->ival;
    return to;
}

void VXeval::free_tab()
{
    var_s *v = var_table;
    while (v) {
        var_s *next = v->next_var;
        free_val(&v->vval);
        std::free(v->vname);
        delete v;
        v = next;
    }
    var_table = nullptr;
    has_table = false;
    // Kept comparisons point to the variables just freed. The new number makes evaluateKeptForm
    // take its text apart again before it reads through them.
    ++var_generation;
}

void VXeval::clear()
{
    free_tab();
    free_val(&last_val);
    err_text.clear();
    last_val.vtype = VX_INT;
    last_val.ival = 0;
    // free_tab closes the table; without this line add_vxn would refuse every name.
    has_table = true;
}

// Looks at the first character alone. A name such as "a b" passes, but no expression can use it,
// since the scanner ends a name at the blank.
int VXeval::is_valid_vxn(const char *name) const
{
    if (!name || !*name)
        return 0;
    const unsigned char c = static_cast<unsigned char>(*name);
    return (c < 128 && isAsciiLetter(c)) || c == '$' || c == '_' ? 1 : 0;
}

// A linear walk that compares exactly, so "Age" and "age" are two variables.
var_s *VXeval::find_vxn(const char *name) const
{
    if (!is_valid_vxn(name))
        return nullptr;
    for (var_s *v = var_table; v; v = v->next_var)
        if (std::strcmp(v->vname, name) == 0)
            return v;
    return nullptr;
}

// Copies the value, so the caller keeps its own. Null means a bad name, no value, no open table or
// no memory.
var_s *VXeval::add_vxn(const char *name, const val_s *value)
{
    if (!is_valid_vxn(name) || !value || !has_table)
        return nullptr;
    // A known variable changes its value in place. Its address stays the same, which tokens and
    // kept comparisons rely on, so var_generation need not change.
    if (var_s *v = find_vxn(name))
        return copy_val(nullptr, &v->vval, value) ? v : nullptr;
    var_s *v = new (std::nothrow) var_s;
    if (!v)
        return nullptr;
    v->vname = dup_text(nullptr, name);
    v->vval.vtype = VX_INT;
    v->vval.ival = 0;
    // When this fails the value is still the integer 0 set above, so just the name and the node
    // are left to free.
    if (!v->vname || !copy_val(nullptr, &v->vval, value)) {
        std::free(v->vname);
        delete v;
        return nullptr;
    }
    v->next_var = var_table;
    var_table = v;
    return v;
}

var_s *VXeval::addDefine(const char *name, const char *text)
{
    val_s v;
    v.vtype = VX_TEXT;
    // The cast is harmless because add_vxn copies the text and v is not freed as a value; null
    // becomes an empty text.
    v.sval = const_cast<char *>(text && *text ? text : "");
    return add_vxn(name, &v);
}

var_s *VXeval::addDefine(const char *name, double value)
{
    val_s v;
    v.vtype = VX_REAL;
    v.dval = value;
    return add_vxn(name, &v);
}

var_s *VXeval::addDefine(const char *name, long long value)
{
    val_s v;
    v.vtype = VX_INT;
    v.ival = value;
    return add_vxn(name, &v);
}

// With just the double and long long forms, a call with a long or an int would be ambiguous.
var_s *VXeval::addDefine(const char *name, long value)
{
    return addDefine(name, static_cast<long long>(value));
}

var_s *VXeval::addDefine(const char *name, int value)
{
    return addDefine(name, static_cast<long long>(value));
}

// ---------------------------------------------------------------------------
// Diagnostics

void VXeval::dump_vxn() const
{
    if (!var_table) {
        std::printf("0 defined variables\n");
        return;
    }
    int n = 1;
    // The newest variable comes first, since add_vxn puts it at the head.
    for (const var_s *v = var_table; v; v = v->next_var, ++n) {
        std::printf("%d: %s=", n, v->vname);
        if (v->vval.vtype == VX_INT)
            std::printf("%lld\n", v->vval.ival);
        else if (v->vval.vtype == VX_REAL)
            std::printf("%s\n", formatReal(v->vval.dval).c_str());
        else
            std::printf("'%s'\n", v->vval.sval);
    }
}

void VXeval::dump_tok(const tok_s *first) const
{
    // Indexed by token code, so its order must follow the TK_ values; a code with a null entry
    // that no branch above handles prints "?".
    static const char *const symbols[32]
        = { "(", ")", nullptr, nullptr, "+", "-", "*", "/", "%", "**", "&&", "||", "&", "|", "^", "==", "!=", "<", ">",
              "<=", ">=", "<<", ">>", nullptr, "-", "!", "~", "!~", nullptr, ",", nullptr, nullptr };
    for (const tok_s *t = first; t; t = t->next_tok) {
        const int code = t->ttype;
        if (code == TK_VXN || code == TK_ASSIGN) {
            const std::string name(t->name, size_t(t->name_end - t->name));
            std::printf(code == TK_ASSIGN ? "%s= " : "%s ", name.c_str());
        } else if (code == TK_VAL) {
            if (t->lit.vtype == VX_INT)
                std::printf("%lld ", t->lit.ival);
            else if (t->lit.vtype == VX_REAL)
                std::printf("%s ", formatReal(t->lit.dval).c_str());
            else
                std::printf("\"%s\" ", t->lit.sval);
        } else if (code == TK_FUNC && t->fcode >= 0 && t->fcode < 31) {
            std::printf("%s ", func_names[t->fcode]);
        } else if (code >= 0 && code < 32 && symbols[code]) {
            std::printf("%s ", symbols[code]);
        } else {
            std::printf("? ");
        }
    }
    std::printf("\n");
}

void VXeval::dump_op(int code) const
{
    static const char *const names[31] = { "(", ")", "VXN", "VAL", "+", "-", "*", "/", "%", "**", "&&", "||", "&", "|",
        "^", "==", "!=", "<", ">", "<=", ">=", "<<", ">>", "=", "-", "!", "~", "!~", "FUNC", ",", "" };
    if (code >= 0 && code < 31)
        std::printf(" %s ", names[code]);
}

// ---------------------------------------------------------------------------
// Scanner

int VXeval::read_val(mem_s **list, char **cursor, val_s *out)
{
    // Returns 1 with the cursor behind the value, or 0 for a malformed value with the cursor where
    // it was. A text is copied to the list, so it lives as long as the tokens.
    char *p = *cursor;
    if (*p == '"') {
        char *start = p + 1;
        char *q = start;
        // At the first character q[-1] is the opening quote, so the look back stays inside the
        // buffer and "" ends at once as an empty text.
        while (*q && !(*q == '"' && q[-1] != '\\'))
            ++q;
        // The opening quote itself never closes the text.
        if (*q != '"')
            return 0;
        const size_t n = size_t(q - start);
        char *text = static_cast<char *>(new_mem(list, int(n + 1)));
        if (!text)
            return 0;
        size_t k = 0;
        for (char *s = start; s < q; ++s) {
            // Just the backslash before a quote is dropped: a\"b becomes a"b, while \n stays two
            // characters. The text can only shrink, so n + 1 bytes are enough.
            if (*s == '\\' && s + 1 < q && s[1] == '"')
                continue;
            text[k++] = *s;
        }
        text[k] = '\0';
        out->vtype = VX_TEXT;
        out->sval = text;
        *cursor = q + 1;
        return 1;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        char *q = p + 2;
        unsigned long long v = 0;
        int digits = 0;
        for (;; ++q, ++digits) {
            const char c = *q;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            // Unsigned arithmetic lets long numbers wrap instead of being undefined: 0x1F is 31,
            // sixteen F digits give -1, and more digits keep the last sixteen.
            v = v * 16 + unsigned(d);
        }
        if (digits == 0)
            return 0;
        out->vtype = VX_INT;
        out->ival = static_cast<long long>(v);
        *cursor = q;
        return 1;
    }
    char *q = p;
    unsigned long long v = 0;
    int digits = 0;
    while (isDigit(static_cast<unsigned char>(*q))) {
        v = v * 10 + unsigned(*q - '0');
        ++q;
        ++digits;
    }
    if (*q == '.') {
        ++q;
        // A digit must follow the point, so "5." is a syntax error.
        if (!isDigit(static_cast<unsigned char>(*q)))
            return 0;
        double d = double(v);
        double factor = 0.1;
        while (isDigit(static_cast<unsigned char>(*q))) {
            // Adds up the decimals one by one: 2.75 is 2 + 7 * 0.1 + 5 * 0.01. There is no
            // exponent form; "1e3" reads as 1 and the name e3, which check_tok joins by a
            // multiplication.
            d += (*q - '0') * factor;
            factor /= 10;
            ++q;
        }
        out->vtype = VX_REAL;
        out->dval = d;
        *cursor = q;
        return 1;
    }
    if (digits == 0)
        return 0;
    out->vtype = VX_INT;
    out->ival = static_cast<long long>(v);
    *cursor = q;
    return 1;
}

// Returns 0 with the token list, which is null for an empty or blank text, 1 for a malformed text
// and 2 without memory. It sets no message; evaluateFull does.
int VXeval::do_scan(mem_s **list, const char *text, tok_s **first)
{
    *first = nullptr;
    const size_t len = std::strlen(text);
    if (len == 0)
        return 0;
    // Keeps the size of the token array, computed in the next lines, inside an int.
    if (len >= size_t(std::numeric_limits<int>::max() / int(sizeof(tok_s))))
        return 2;
    // The copy must be writable, because names get their terminators in it at the end of the scan.
    char *buf = dup_text(list, text);
    // A token takes at least one character, so as many tokens as characters can't overflow the
    // array.
    tok_s *toks = static_cast<tok_s *>(new_mem(list, int(len * sizeof(tok_s))));
    if (!buf || !toks)
        return 2;
    int n = 0;
    auto add = [&](int type) -> tok_s * {
        tok_s *t = &toks[n++];
        t->ttype = type;
        return t;
    };

    char *p = buf;
    while (*p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const int cls = char_class[c];
        if (cls == TK_BLANK) {
            ++p;
            continue;
        }
        if (cls == TK_BAD)
            return 1;
        if (cls == TK_ASSIGN) {
            if (p[1] == '=') {
                add(TK_EQ);
                p += 2;
                continue;
            }
            // Just a plain name can be assigned to: "x = 5" becomes an assignment token for x and
            // the value 5, while "5 = x" or a function name before "=" ends here.
            if (n == 0 || toks[n - 1].ttype != TK_VXN)
                return 1;
            toks[n - 1].ttype = TK_ASSIGN;
            ++p;
            continue;
        }
        if (cls == TK_SEP) {
            add(TK_SEP);
            ++p;
            continue;
        }
        if (cls == TK_VAL) {
            val_s v;
            if (!read_val(list, &p, &v))
                return 1;
            // Folds a minus into the number behind it, which needs the token before the minus. A
            // text that begins with "-3" has none, so its minus stays and check_tok makes it a
            // sign.
            if (v.vtype != VX_TEXT && n >= 2 && toks[n - 1].ttype == TK_SUB) {
                if (v.vtype == VX_INT)
                    v.ival = static_cast<long long>(0ULL - static_cast<unsigned long long>(v.ival));
                else
                    v.dval = -v.dval;
                // After an operand the minus was a subtraction, so "a - 3" becomes a + -3. After
                // anything else it was a sign, so "2 * -3" drops the minus token and keeps the
                // value -3.
                const int before = toks[n - 2].ttype;
                if (before == TK_CLOSE || before == TK_VXN || before == TK_VAL)
                    toks[n - 1].ttype = TK_ADD;
                else
                    --n;
            }
            tok_s *t = add(TK_VAL);
            t->lit = v;
            continue;
        }
        if (cls == TK_VXN) {
            char *start = p;
            // A name with "$" may hold a bracketed part with characters that are bad elsewhere,
            // such as ":". So "$(12:3)" is one name, ending at the bracket that brings depth back
            // to 0.
            if (*p == '$') {
                int depth = 0;
                bool opened = false;
                ++p;
                while (*p) {
                    const unsigned char b = static_cast<unsigned char>(*p);
                    const int k = char_class[b];
                    if (k == TK_OPEN) {
                        ++depth;
                        opened = true;
                        ++p;
                        continue;
                    }
                    if (k == TK_CLOSE) {
                        // A closing bracket that the name did not open belongs to the expression:
                        // in "($x)" the name ends after x.
                        if (depth == 0)
                            break;
                        --depth;
                        ++p;
                        if (depth == 0)
                            break;
                        continue;
                    }
                    if (k == TK_VXN || k == TK_VAL || (k == TK_BAD && depth > 0)) {
                        ++p;
                        continue;
                    }
                    break;
                }
                // An operator, comma or blank inside the brackets ends the loop early and leaves
                // depth above 0, which is an error.
                if (opened && depth != 0)
                    return 1;
            } else {
                while (*p) {
                    const int k = char_class[static_cast<unsigned char>(*p)];
                    if (k != TK_VXN && k != TK_VAL)
                        break;
                    ++p;
                }
            }
            const size_t nameLen = size_t(p - start);
            int code = -1;
            // The length is compared as well as the bytes, because the name is not terminated yet
            // and "index2" must not match "index". Case counts. A variable that bears a function's
            // name can't be read in an expression.
            for (int f = 0; f < 31; ++f) {
                if (func_names[f][0] == *start && std::strlen(func_names[f]) == nameLen
                    && std::memcmp(func_names[f], start, nameLen) == 0) {
                    code = f;
                    break;
                }
            }
            tok_s *t = add(code >= 0 ? TK_FUNC : TK_VXN);
            t->fcode = code >= 0 ? code : 0;
            t->name = start;
            t->name_end = p;
            continue;
        }
        // Operators: the two-character forms first.
        const char d = p[1];
        // p[1] may be the terminator at the end of the text, which matches no pair, so the
        // one-character class stays.
        int code = cls;
        int width = 1;
        if (c == '*' && d == '*')
            code = TK_POW;
        else if (c == '&' && d == '&')
            code = TK_AND;
        else if (c == '|' && d == '|')
            code = TK_OR;
        else if (c == '!' && d == '=')
            code = TK_NE;
        else if (c == '!' && d == '~')
            code = TK_HASNOT;
        else if (c == '<' && d == '=')
            code = TK_LE;
        else if (c == '<' && d == '<')
            code = TK_SHL;
        else if (c == '>' && d == '=')
            code = TK_GE;
        else if (c == '>' && d == '>')
            code = TK_SHR;
        if (code != cls)
            width = 2;
        add(code);
        p += width;
    }

    // Terminators have to wait until the whole text is read: in "a+b" the one for a overwrites the
    // "+". Function names stay unterminated, as their code is known.
    for (int i = 0; i < n; ++i) {
        toks[i].next_tok = i + 1 < n ? &toks[i + 1] : nullptr;
        if (toks[i].ttype == TK_VXN || toks[i].ttype == TK_ASSIGN)
            *toks[i].name_end = '\0';
    }
    *first = n > 0 ? toks : nullptr;
    return 0;
}

tok_s *VXeval::new_tok(mem_s **list, int type)
{
    tok_s *t = static_cast<tok_s *>(new_mem(list, int(sizeof(tok_s))));
    if (t)
        t->ttype = type;
    return t;
}

namespace {
// The tokens that can end an operand. What follows one of them decides whether a minus subtracts
// and where a multiplication is implied.
bool isOperand(int type)
{
    return type == TK_CLOSE || type == TK_VXN || type == TK_VAL;
}
} // namespace

// Settles what depends on neighbours: signs and left-out multiplications. It looks at pairs, so
// wrap_expr must have run, which gives even the first token of the text a "(" before it.
int VXeval::check_tok(mem_s **list, tok_s *first)
{
    for (tok_s *a = first; a && a->next_tok; a = a->next_tok) {
        tok_s *b = a->next_tok;
        if (b->ttype == TK_SUB && !isOperand(a->ttype))
            b->ttype = TK_NEG;
        if (isOperand(a->ttype)
            && (b->ttype == TK_OPEN || b->ttype == TK_VXN || b->ttype == TK_VAL || b->ttype == TK_FUNC)) {
            // Two names or two values side by side are an error, whereas "2 a", "2(a + 1)" and
            // "(a)(b)" multiply.
            if ((a->ttype == TK_VXN && b->ttype == TK_VXN) || (a->ttype == TK_VAL && b->ttype == TK_VAL)) {
                set_error(S_SYNTAX);
                return 1;
            }
            tok_s *star = new_tok(list, TK_MUL);
            if (!star) {
                set_error(S_NOMEM);
                return 2;
            }
            star->next_tok = b;
            a->next_tok = star;
            // Goes on behind the new star, so the next pair begins with b.
            a = star;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Parsing

int VXeval::op_order(const tok_s *token)
{
    if (!token)
        return 0;
    // A higher number binds tighter. Brackets stand lowest among the operators, so a "(" on the
    // stack stops a reduction. Changing a level also touches the grouping test in do_eval and the
    // assumptions of compile.
    switch (token->ttype) {
    case TK_NEG:
    case TK_NOT:
        return 14;
    case TK_POW:
        return 13;
    case TK_MUL:
    case TK_DIV:
    case TK_MOD:
        return 12;
    case TK_ADD:
    case TK_SUB:
        return 11;
    case TK_SHL:
    case TK_SHR:
        return 10;
    case TK_LT:
    case TK_GT:
    case TK_LE:
    case TK_GE:
    case TK_HAS:
    case TK_HASNOT:
        return 9;
    case TK_EQ:
    case TK_NE:
        return 8;
    case TK_BAND:
        return 7;
    case TK_BOR:
    case TK_BXOR:
        return 6;
    case TK_AND:
        return 5;
    case TK_OR:
        return 4;
    case TK_ASSIGN:
        return 3;
    // Above the brackets, so that ")" reduces them, and below the rest, so that a "," first
    // finishes the argument before it.
    case TK_FUNC:
    case TK_SEP:
        return 2;
    case TK_OPEN:
    case TK_CLOSE:
        return 1;
    default:
        return 0;
    }
}

// today() takes no argument but leaves a result, so count_tok and do_eval give it an operand slot
// of its own.
bool VXeval::no_para_func(const tok_s *token)
{
    return token && token->ttype == TK_FUNC && token->fcode == F_TODAY;
}

// Puts a second ")" behind the one that ends the arguments; wrap_expr adds the matching "(" before
// the name. When no bracket matches, as in "today" alone, the "(" stays open and do_eval reports a
// syntax error.
int VXeval::wrap_func(mem_s **list, tok_s *func)
{
    if (!func || func->ttype != TK_FUNC)
        return 0;
    int opens = 0;
    int closes = 0;
    for (tok_s *t = func->next_tok; t; t = t->next_tok) {
        if (t->ttype == TK_OPEN)
            ++opens;
        else if (t->ttype == TK_CLOSE)
            ++closes;
        if (closes > 0 && opens == closes) {
            tok_s *close = new_tok(list, TK_CLOSE);
            if (!close)
                return 2;
            close->next_tok = t->next_tok;
            t->next_tok = close;
            return 0;
        }
    }
    return 0;
}

// The outer pair lets the last ")" reduce whatever is left, so do_eval needs no end step. The pair
// around a function call makes it finish on its own: without it, length(a) + 1 would add 1 to a
// before length ran. There must be at least one token.
int VXeval::wrap_expr(mem_s **list, tok_s **first)
{
    tok_s *open = new_tok(list, TK_OPEN);
    tok_s *close = new_tok(list, TK_CLOSE);
    if (!open || !close) {
        set_error(S_NOMEM);
        return 2;
    }
    open->next_tok = *first;
    tok_s *last = *first;
    while (last->next_tok)
        last = last->next_tok;
    last->next_tok = close;
    close->next_tok = nullptr;
    *first = open;

    for (tok_s *prev = open; prev->next_tok; prev = prev->next_tok) {
        tok_s *t = prev->next_tok;
        if (t->ttype != TK_FUNC)
            continue;
        tok_s *bracket = new_tok(list, TK_OPEN);
        if (!bracket || wrap_func(list, t) != 0) {
            set_error(S_NOMEM);
            return 2;
        }
        // Setting prev to the new bracket lets the loop step to the function next. Otherwise it
        // would meet the same function again and bracket it without end.
        bracket->next_tok = t;
        prev->next_tok = bracket;
        prev = bracket; // the walk goes on after the function token
    }
    return 0;
}

// Counts the most entries either stack can need, and links names to their variables. It runs after
// check_tok so that inserted stars are counted too.
int VXeval::count_tok(tok_s *first, int *operands, int *operators)
{
    *operands = 0;
    *operators = 0;
    bool seenFunc = false;
    tok_s *prev = nullptr;
    for (tok_s *t = first; t; prev = t, t = t->next_tok) {
        switch (t->ttype) {
        case TK_FUNC:
            seenFunc = true;
            break;
        case TK_SEP: {
            const tok_s *next = t->next_tok;
            // A comma needs a function name somewhere before it, an operand's end on its left and
            // an operand's start on its right. A minus before a written number is folded by now,
            // so substr(a, -3, 2) passes.
            if (!seenFunc || !next
                || !(next->ttype == TK_OPEN || next->ttype == TK_VXN || next->ttype == TK_VAL || next->ttype == TK_FUNC)
                || !prev || !isOperand(prev->ttype)) {
                set_error(S_SYNTAX);
                return 1;
            }
            break;
        }
        default:
            break;
        }
        if (t->ttype == TK_VXN || t->ttype == TK_VAL) {
            ++*operands;
        } else {
            ++*operators;
            if (no_para_func(t))
                ++*operands;
        }
        if (t->ttype == TK_ASSIGN) {
            // The variable is made as integer 0 before anything is computed, so a later use in the
            // same text finds it: "(y = 2) * y" gives 4.
            t->var = find_vxn(t->name);
            if (!t->var) {
                val_s zero;
                t->var = add_vxn(t->name, &zero);
                if (!t->var) {
                    set_error(S_NOMEM);
                    return 2;
                }
            }
        } else if (t->ttype == TK_VXN) {
            t->var = find_vxn(t->name);
            if (!t->var) {
                // An unknown name is an error in an evaluation, while a syntax check goes on with
                // the value 1.
                if (!syntax_only) {
                    const QString message = tr("undefined variable '%1'").arg(QString::fromUtf8(t->name));
                    set_error(message.toUtf8().toStdString());
                    return 1;
                }
                val_s one;
                one.ival = 1;
                t->var = add_vxn(t->name, &one);
                if (!t->var) {
                    set_error(S_NOMEM);
                    return 2;
                }
            }
        }
    }
    return 0;
}

// The order of the steps matters: brackets first, since check_tok needs a token before each minus,
// then the check, since its stars must be counted. Returns 0 with last_val set, 1 for an error in
// the text and 2 mostly for lack of memory.
int VXeval::do_eval(mem_s **list, tok_s **first)
{
    int rc = wrap_expr(list, first);
    if (rc)
        return rc;
    rc = check_tok(list, *first);
    if (rc)
        return rc;
    int nOperands = 0;
    int nOperators = 0;
    rc = count_tok(*first, &nOperands, &nOperators);
    if (rc)
        return rc;
    if (nOperands == 0) {
        // Brackets alone end without a message; anything else without an
        // operand, such as index(), is a syntax error.
        for (const tok_s *t = *first; t; t = t->next_tok)
            if (t->ttype != TK_OPEN && t->ttype != TK_CLOSE) {
                set_error(S_SYNTAX);
                return 1;
            }
        return 2;
    }

    EvalState st;
    st.list = list;
    st.operands = static_cast<val_s *>(new_mem(list, int(sizeof(val_s)) * nOperands));
    st.ops = static_cast<tok_s **>(new_mem(list, int(sizeof(tok_s *)) * nOperators));
    if (!st.operands || !st.ops)
        return 2;

    auto syntax = [this]() {
        set_error(S_SYNTAX);
        return 1;
    };

    for (tok_s *t = *first; t; t = t->next_tok) {
        switch (t->ttype) {
        // These stand before their operand, so nothing on the stack can be reduced yet.
        case TK_OPEN:
        case TK_ASSIGN:
        case TK_NEG:
        case TK_NOT:
        case TK_FUNC:
            st.ops[++st.optop] = t;
            if (no_para_func(t)) {
                // A placeholder that apply_func overwrites with the day number, so today() is
                // handled like a function of one argument.
                val_s &slot = st.operands[++st.top];
                slot.vtype = VX_INT;
                slot.ival = 0;
            }
            continue;
        case TK_VXN:
            // Copies the text too: an assignment later in the same expression frees the variable's
            // old text, and the operand must not point to it.
            if (!copy_val(list, &st.operands[st.top + 1], &t->var->vval)) {
                set_error(S_NOMEM);
                return 2;
            }
            ++st.top;
            continue;
        case TK_VAL:
            // The literal's text is on the run's list already, so sharing the pointer is enough.
            st.operands[++st.top] = t->lit;
            continue;
        default:
            break;
        }
        // The outer bracket is closed already, as in "a) + b".
        if (st.optop < 0)
            return syntax();
        const int level = op_order(t);
        // Reduces what binds tighter than the new token: in 2 + 3 * 4 the "*" waits above the "+",
        // and the last ")" takes "*" first. 20 / 5 / 2 is reduced from the left and gives 2; 2 **
        // 3 ** 2 from the right and gives 512.
        for (;;) {
            const int topLevel = op_order(st.ops[st.optop]);
            // Multiplication, division, remainder and the shifts group from
            // the left; every other level from the right.
            const bool reduce = topLevel > level || (topLevel == level && (level == 12 || level == 10));
            if (!reduce)
                break;
            // Entry 0 is the outer "(" and has to stay until its own ")". The test of top covers
            // the prefix operators, which read the top operand without a test.
            if (st.optop < 1 || st.top < 0)
                return syntax();
            rc = apply(st, st.optop);
            if (rc)
                return rc;
            --st.optop;
        }
        if (t->ttype == TK_CLOSE) {
            // The matching "(" is dropped without touching the operand, which is now the value of
            // the bracket.
            if (st.ops[st.optop]->ttype != TK_OPEN)
                return syntax();
            --st.optop;
        } else {
            st.ops[++st.optop] = t;
        }
    }
    // One operand and no operator must be left. "(a" leaves a bracket and index(a, b, c) a spare
    // operand, and both are syntax errors.
    if (st.top != 0 || st.optop != -1)
        return syntax();
    free_val(&last_val);
    // The operand lives in the run's memory, which evaluateFull gives back, so last_val needs a
    // copy of its own.
    if (!copy_val(nullptr, &last_val, &st.operands[0])) {
        last_val.vtype = VX_INT;
        last_val.ival = 0;
        set_error(S_SYNTAX);
        return 2;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Operators

int VXeval::num_text(mem_s **list, val_s *value)
{
    // Changes the operand in place, so 5 == "5" compares "5" with "5" and is true.
    if (value->vtype == VX_TEXT)
        return 0;
    char *text = dup_text(list, valueText(*value).c_str());
    if (!text) {
        set_error(S_NOMEM);
        return 2;
    }
    value->vtype = VX_TEXT;
    value->sval = text;
    return 0;
}

// Carries out the operator at opIndex, which is the top of the stack, and leaves its result as the
// top operand. The caller takes the operator off afterwards. In a syntax check a text where a
// number is needed counts as 1 instead of failing.
int VXeval::apply(EvalState &st, int opIndex)
{
    tok_s *op = st.ops[opIndex];
    const int code = op->ttype;
    auto syntax = [this]() {
        set_error(S_SYNTAX);
        return 1;
    };

    switch (code) {
    // Nothing to compute: a comma leaves both arguments on the operand stack for the function
    // below it.
    case TK_OPEN:
    case TK_CLOSE:
    case TK_SEP:
        return 0;
    case TK_FUNC:
        return apply_func(st, op);
    case TK_NEG:
    case TK_NOT: {
        val_s &v = st.operands[st.top];
        if (v.vtype == VX_TEXT) {
            if (!syntax_only)
                return syntax();
            v.vtype = VX_INT;
            v.ival = 1;
        }
        if (code == TK_NEG) {
            // Negating as unsigned keeps the smallest integer defined; it stays itself.
            if (v.vtype == VX_INT)
                v.ival = static_cast<long long>(0ULL - static_cast<unsigned long long>(v.ival));
            else
                v.dval = -v.dval;
        } else {
            // A real is cut to an integer first, so !0.5 is 1.
            const long long i = valueInt(v);
            v.vtype = VX_INT;
            v.ival = i == 0 ? 1 : 0;
        }
        return 0;
    }
    case TK_ASSIGN: {
        if (syntax_only)
            return syntax();
        // The value also stays on the operand stack, so "x = 5" has the result 5 and "a = b = 3"
        // sets both, b first.
        if (!copy_val(nullptr, &op->var->vval, &st.operands[st.top])) {
            set_error(S_NOMEM);
            return 2;
        }
        return 0;
    }
    default:
        break;
    }

    // Binary operators.
    if (st.top < 1)
        return syntax();
    val_s &left = st.operands[st.top - 1];
    val_s &right = st.operands[st.top];
    // Arithmetic and logic refuse a text, while comparisons turn the other side into a text too.
    const bool hasText = left.vtype == VX_TEXT || right.vtype == VX_TEXT;
    val_s result;

    switch (code) {
    case TK_ADD:
    case TK_SUB:
    case TK_MUL: {
        if (hasText) {
            if (!syntax_only)
                return syntax();
            result.vtype = VX_INT;
            result.ival = 1;
            break;
        }
        // Keeps a - b * c and a - b - c left to right: the "-" below turns
        // into "+" and this operation's left operand is negated.
        if (opIndex >= 2 && st.ops[opIndex - 1]->ttype == TK_SUB) {
            // With a = 10, b = 4 and c = 3, "a - b - c" reduces the right minus first: the left
            // one becomes "+", b becomes -4, and -4 - 3 = -7 is added to 10, giving 3. opIndex has
            // to be 2 or more since the outer bracket is entry 0.
            st.ops[opIndex - 1]->ttype = TK_ADD;
            if (left.vtype == VX_INT)
                left.ival = static_cast<long long>(0ULL - static_cast<unsigned long long>(left.ival));
            else
                left.dval = -left.dval;
        }
        if (left.vtype == VX_INT && right.vtype == VX_INT) {
            // Integer results wrap modulo 2 to the power 64; signed overflow would be undefined.
            const unsigned long long a = static_cast<unsigned long long>(left.ival);
            const unsigned long long b = static_cast<unsigned long long>(right.ival);
            const unsigned long long r = code == TK_ADD ? a + b : code == TK_SUB ? a - b : a * b;
            result.vtype = VX_INT;
            result.ival = static_cast<long long>(r);
        } else {
            const double a = valueReal(left);
            const double b = valueReal(right);
            result.vtype = VX_REAL;
            result.dval = code == TK_ADD ? a + b : code == TK_SUB ? a - b : a * b;
        }
        break;
    }
    case TK_DIV:
    case TK_POW: {
        double a = 1.0;
        double b = 1.0;
        if (hasText) {
            if (!syntax_only)
                return syntax();
            if (right.vtype != VX_TEXT)
                b = valueReal(right);
        } else {
            a = valueReal(left);
            b = valueReal(right);
        }
        // Both operators give a real even for integers: 7 / 2 is 3.5, and 6 / 3 is a real that
        // reads "2.000000" as a text.
        result.vtype = VX_REAL;
        if (code == TK_POW) {
            result.dval = std::pow(a, b);
        } else {
            if (b == 0.0) {
                if (!syntax_only) {
                    set_error(S_DIVZERO);
                    return 1;
                }
                b = 1.0;
            }
            result.dval = a / b;
        }
        break;
    }
    case TK_MOD:
    case TK_AND:
    case TK_OR:
    case TK_BAND:
    case TK_BOR:
    case TK_BXOR:
    case TK_SHL:
    case TK_SHR: {
        long long a = 1;
        long long b = 1;
        if (hasText) {
            if (!syntax_only)
                return syntax();
            if (right.vtype != VX_TEXT)
                b = valueInt(right);
        } else {
            // Reals lose their fraction before these operators: 7.9 % 4 is 3, and 0.5 && 1 is 0.
            a = valueInt(left);
            b = valueInt(right);
        }
        result.vtype = VX_INT;
        switch (code) {
        case TK_MOD:
            if (b == 0) {
                if (!syntax_only) {
                    set_error(S_DIVZERO);
                    return 1;
                }
                b = 1;
            }
            // The remainder by -1 is 0 for any number, but computing it for the smallest integer
            // would overflow.
            result.ival = b == -1 ? 0 : a % b;
            break;
        case TK_AND:
            // Both sides have been computed by now, so "&&" shields nothing: with x = 0, "x != 0
            // && 10 / x > 1" still ends with the division error.
            result.ival = a != 0 && b != 0;
            break;
        case TK_OR:
            result.ival = a != 0 || b != 0;
            break;
        case TK_BAND:
        case TK_BOR:
            // checkSyntax turns "a & b" and "a | b" down, though evaluate computes them.
            if (syntax_only)
                return syntax();
            result.ival = code == TK_BAND ? (a & b) : (a | b);
            break;
        case TK_BXOR:
            result.ival = a ^ b;
            break;
        case TK_SHL:
            // The count is taken modulo 64, as a shift by 64 or more is undefined: 64 acts as 0
            // and -1 as 63.
            result.ival = static_cast<long long>(static_cast<unsigned long long>(a) << (b & 63));
            break;
        default:
            // Keeps the sign: -8 >> 1 is -4.
            result.ival = a >> (b & 63);
            break;
        }
        break;
    }
    case TK_EQ:
    case TK_NE:
    case TK_LT:
    case TK_GT:
    case TK_LE:
    case TK_GE:
    case TK_HAS:
    case TK_HASNOT: {
        result.vtype = VX_INT;
        // One text is enough to compare as texts: 10 < 9 is 0, but "10" < 9 is 1, because "1"
        // sorts before "9".
        if (!hasText) {
            result.ival = compareNumbers(code, left, right);
            break;
        }
        int rc = num_text(st.list, &left);
        if (!rc)
            rc = num_text(st.list, &right);
        if (rc)
            return rc;
        result.ival = compareTexts(code, left.sval, right.sval);
        break;
    }
    default:
        return 0;
    }
    // The result takes the left operand's slot. A result of these operators is a number, so no
    // text changes hands.
    left = result;
    --st.top;
    return 0;
}

// ---------------------------------------------------------------------------
// Built-in functions

int VXeval::apply_func(EvalState &st, tok_s *func)
{
    // Takes the arguments off the top of the operand stack and puts the result in the slot of the
    // first one. fcode comes from do_scan, so it is a valid index here.
    const int code = func->fcode;
    const std::string name = func_names[code];
    auto bad = [this, &name](const char *what) {
        // c_str() picks the set_error that translates. Name and rest are joined first because the
        // whole text, such as "julian(): bad parameter", is the key.
        set_error((name + what).c_str());
        return 1;
    };
    auto badParameter = [&]() { return bad("(): bad parameter"); };

    // Functions not named below take one argument, today() its placeholder.
    int needed = 1;
    if (code == F_INDEX || code == F_CONCAT || code == F_ATAN2 || code == F_POW || code == F_FIELD)
        needed = 2;
    else if (code == F_SUBSTR)
        needed = 3;
    if (st.top + 1 < needed)
        return badParameter();

    // The arguments lie in written order: for substr with top at 2, args[0] is operand 0 and
    // args[2] is operand 2.
    val_s *args = &st.operands[st.top + 1 - needed];
    val_s result;
    auto setText = [&](const std::string &text) {
        char *copy = dup_text(st.list, text.c_str());
        if (!copy) {
            set_error(S_NOMEM);
            return 2;
        }
        result.vtype = VX_TEXT;
        result.sval = copy;
        return 0;
    };
    auto setInt = [&](long long v) {
        result.vtype = VX_INT;
        result.ival = v;
    };
    auto setReal = [&](double v) {
        result.vtype = VX_REAL;
        result.dval = v;
    };
    const val_s &a0 = args[0];

    switch (code) {
    case F_TODAY:
        setInt(today());
        break;
    case F_JULIAN: {
        // A number is no date text and fails like a bad date. The skipped days of October 1582
        // give 0, which passes.
        const int jd = a0.vtype == VX_TEXT ? julian(a0.sval) : -1;
        if (jd < 0 && !syntax_only)
            return badParameter();
        setInt(jd);
        break;
    }
    case F_TOUPPER:
    case F_TOLOWER:
        // A number comes back unchanged and keeps its type.
        if (a0.vtype != VX_TEXT) {
            result = a0;
        } else if (int rc = setText(code == F_TOUPPER ? toupper(a0.sval) : tolower(a0.sval))) {
            return rc;
        }
        break;
    case F_INDEX:
        setInt(index(valueText(args[0]).c_str(), valueText(args[1]).c_str()));
        break;
    case F_LENGTH:
        setInt(length(valueText(a0).c_str()));
        break;
    case F_SUBSTR: {
        // The three types narrow in different ways: texts and reals saturate, while an integer
        // keeps its low 32 bits, so 4294967297 becomes 1.
        auto toInt = [](const val_s &v) {
            if (v.vtype == VX_TEXT)
                return readInt32(v.sval);
            if (v.vtype == VX_REAL)
                return realToInt32(v.dval);
            return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(v.ival)));
        };
        if (int rc = setText(substr(valueText(args[0]).c_str(), toInt(args[1]), toInt(args[2]))))
            return rc;
        break;
    }
    case F_CONCAT:
        // Integers are joined as their digits, so concat("a", 5) is "a5". A real is refused, in a
        // syntax check too.
        if (args[0].vtype == VX_REAL || args[1].vtype == VX_REAL)
            return badParameter();
        if (int rc = setText(valueText(args[0]) + valueText(args[1])))
            return rc;
        break;
    case F_INT:
        // A text is limited to 32 bits and anything behind the number is ignored: int("12abc") is
        // 12. A real is cut toward zero in 64 bits.
        if (a0.vtype == VX_TEXT)
            setInt(readInt32(a0.sval));
        else
            setInt(valueInt(a0));
        break;
    case F_ATAN2:
        setReal(std::atan2(valueReal(args[0]), valueReal(args[1])));
        break;
    case F_POW:
        setReal(std::pow(valueReal(args[0]), valueReal(args[1])));
        break;
    case F_SQRT: {
        double x = valueReal(a0);
        if (x < 0) {
            if (!syntax_only)
                return bad("(): negative parameter");
            x = 1.0;
        }
        setReal(std::sqrt(x));
        break;
    }
    case F_FIELD:
        // The types must fit exactly: a text and an integer; nothing is converted.
        if (args[0].vtype != VX_TEXT || args[1].vtype != VX_INT) {
            if (!syntax_only)
                return badParameter();
            setInt(1);
            break;
        }
        if (int rc = setText(field(args[0].sval,
                static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(args[1].ival))))))
            return rc;
        break;
    case F_TIME: {
        const int secs = a0.vtype == VX_TEXT ? vxtime(a0.sval) : -1;
        if (secs < 0 && !syntax_only)
            return badParameter();
        setInt(secs);
        break;
    }
    case F_YEAR:
    case F_MONTH:
    case F_DAY: {
        long long v = -1;
        // Takes a date text or an integer day number in the range of validJd: year(2451545) is
        // 2000. A real leaves v at -1 and is a bad parameter.
        if (a0.vtype == VX_TEXT) {
            const int jd = julian(a0.sval);
            // The days the calendar reform skipped read as 0, not as a failure.
            if (jd == 0)
                v = 0;
            else if (jd > 0)
                v = code == F_YEAR ? year(jd) : code == F_MONTH ? month(jd) : day(jd);
        } else if (a0.vtype == VX_INT && a0.ival >= 1 && a0.ival <= 5373484) {
            const int jd = int(a0.ival);
            v = code == F_YEAR ? year(jd) : code == F_MONTH ? month(jd) : day(jd);
        }
        if (v < 0 && !syntax_only)
            return badParameter();
        setInt(v);
        break;
    }
    case F_DECIMAL:
        if (a0.vtype == VX_INT) {
            setReal(0.0);
        } else {
            // The fraction keeps the sign: decimal(-2.5) is -0.5. A text is read as a real first,
            // so decimal("3.25") is 0.25.
            const double x = valueReal(a0);
            setReal(x - std::trunc(x));
        }
        break;
    default: {
        // These functions test no range: ln(0) gives minus infinity and ln(-1) a NaN as plain
        // results, without an error.
        const double x = valueReal(a0);
        double r = 0;
        switch (code) {
        case F_ACOS:
            r = std::acos(x);
            break;
        case F_ASIN:
            r = std::asin(x);
            break;
        case F_ATAN:
            r = std::atan(x);
            break;
        case F_COS:
            r = std::cos(x);
            break;
        case F_COSH:
            r = std::cosh(x);
            break;
        case F_EXP:
            r = std::exp(x);
            break;
        case F_LN:
            r = std::log(x);
            break;
        case F_LOG:
            r = std::log10(x);
            break;
        case F_SIN:
            r = std::sin(x);
            break;
        case F_SINH:
            r = std::sinh(x);
            break;
        case F_SQR:
            r = x * x;
            break;
        case F_TAN:
            r = std::tan(x);
            break;
        case F_TANH:
            r = std::tanh(x);
            break;
        default:
            break;
        }
        setReal(r);
        break;
    }
    }
    args[0] = result;
    // The result fills one slot, so a function of three arguments lowers top by two.
    st.top -= needed - 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Dates and texts

int VXeval::to_julian(int year, int month, int day)
{
    // The 64-bit copies keep the products below from overflowing an int. The caller must have
    // tested month and day.
    const long long y0 = year;
    const long long m0 = month;
    const long long d0 = day;
    if (y0 < 1582 || (y0 == 1582 && (m0 < 10 || (m0 == 10 && d0 <= 4)))) {
        // a is 1 for January and February, which count as months 10 and 11 of the year before. 4
        // October 1582 gives 2299160, and the next date, 15 October, gives 2299161 below.
        const long long a = (14 - m0) / 12;
        const long long y = y0 + 4800 - a;
        const long long m = m0 + 12 * a - 3;
        return int(d0 + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083);
    }
    // 5 to 14 October 1582 did not exist. 0 tells them apart from the -1 that julian() gives for a
    // malformed date.
    if (y0 == 1582 && m0 == 10 && d0 <= 14)
        return 0;
    // c is -1 for January and February and 0 otherwise, by division toward zero. 1 January 2000
    // works out as 2483334 + 336 - 51 + 1 - 32075 = 2451545.
    const long long c = (m0 - 14) / 12;
    return int(
        (1461 * (y0 + 4800 + c)) / 4 + (367 * (m0 - 2 - 12 * c)) / 12 - (3 * ((y0 + 4900 + c) / 100)) / 4 + d0 - 32075);
}

int VXeval::year(int jd)
{
    if (!validJd(jd))
        return -1;
    const long long y = fromJulianDay(jd).y;
    // Years up to 0 become -1, so year(1) is a bad parameter in an expression, though month(1)
    // gives 1.
    return y > 0 ? int(y) : -1;
}

int VXeval::month(int jd)
{
    if (!validJd(jd))
        return -1;
    return int(fromJulianDay(jd).m);
}

int VXeval::day(int jd)
{
    if (!validJd(jd))
        return -1;
    return int(fromJulianDay(jd).d);
}

// Reads "yyyy/mm/dd" or "yy/mm/dd" with both digits of month and day. Returns -1 for anything else
// and 0 for the skipped days of 1582.
int VXeval::julian(const char *text) const
{
    if (!text || !*text)
        return -1;
    std::string date = text;
    // A longer text is taken as a date with a time behind it: the last piece but one is the date,
    // so "2000/01/01 12:30:00" gives "2000/01/01".
    if (date.size() > 10)
        date = field(text, -2);
    const char *p = date.c_str();
    int y = 0;
    int m = 0;
    int d = 0;
    if (date.size() == 10) {
        if (p[4] != '/' || p[7] != '/' || !allDigits(p, 4) || !allDigits(p + 5, 2) || !allDigits(p + 8, 2))
            return -1;
        y = digitsValue(p, 4);
        m = digitsValue(p + 5, 2);
        d = digitsValue(p + 8, 2);
    } else if (date.size() == 8) {
        if (p[2] != '/' || p[5] != '/' || !allDigits(p, 2) || !allDigits(p + 3, 2) || !allDigits(p + 6, 2))
            return -1;
        // Puts the year into the hundred years that begin at cutoff_yr. With 1940, "40" gives
        // 1940, while "39" first gives 1939, lies below and becomes 2039.
        y = digitsValue(p, 2) + cutoff_yr / 100 * 100;
        if (y < cutoff_yr)
            y += 100;
        m = digitsValue(p + 3, 2);
        d = digitsValue(p + 6, 2);
    } else {
        return -1;
    }
    // The month is tested before daysInMonth uses it as an index; this order must stay.
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return -1;
    return to_julian(y, m, d);
}

// Seconds since midnight of "hh:mm:ss", or -1: "12:30:00" gives 45000. From a longer text the last
// piece is read, the counterpart of the date in julian().
int VXeval::vxtime(const char *text)
{
    if (!text || !*text)
        return -1;
    std::string t = text;
    if (t.size() > 8)
        t = field(text, -1);
    const char *p = t.c_str();
    if (t.size() != 8 || p[2] != ':' || p[5] != ':' || !allDigits(p, 2) || !allDigits(p + 3, 2) || !allDigits(p + 6, 2))
        return -1;
    const int h = digitsValue(p, 2);
    const int mi = digitsValue(p + 3, 2);
    const int s = digitsValue(p + 6, 2);
    if (h > 23 || mi > 59 || s > 59)
        return -1;
    return h * 3600 + mi * 60 + s;
}

int VXeval::today()
{
    const QDate date = VXdateTime::now().date();
    // Uses the same count as julian(), so the difference of the two is a number of days.
    return to_julian(date.year(), date.month(), date.day());
}

// Pieces count from 1, negative numbers from the end: of "a b c", 2 is "b" and -1 is "c". 0 or a
// number out of range gives an empty text.
std::string VXeval::field(const char *text, int n)
{
    if (!text || !*text || n == 0)
        return std::string();
    // Pieces at every single blank: two blanks enclose an empty piece.
    int count = 1;
    for (const char *p = text; *p; ++p)
        if (*p == ' ')
            ++count;
    // 64 bits, because n can be the smallest int. For "a b c" and -1 this is 3 - 1 + 1 = 3.
    long long want = n > 0 ? n : static_cast<long long>(count) + n + 1;
    if (want < 1 || want > count)
        return std::string();
    const char *p = text;
    // strchr can't return null here, since want is at most count and the text has count - 1
    // blanks.
    for (long long i = 1; i < want; ++i)
        p = std::strchr(p, ' ') + 1;
    const char *e = std::strchr(p, ' ');
    return e ? std::string(p, size_t(e - p)) : std::string(p);
}

// Positions count from 1, negative ones from the end: of "abcdef", 2 and 3 give "bcd", -2 and 2
// give "ef". They count QString units, as index and length do, so their results can be passed on.
std::string VXeval::substr(const char *text, int n1, int n2)
{
    if (!text || !*text || n1 == 0 || n2 <= 0)
        return std::string();
    const QString s = QString::fromUtf8(text);
    const long long len = s.size();
    long long start = n1 > 0 ? static_cast<long long>(n1) - 1 : len + n1;
    if (start >= len)
        return std::string();
    // A start before the text moves to its first character without shortening the length: "abc"
    // with -5 and 2 gives "ab".
    if (start < 0)
        start = 0;
    return s.mid(qsizetype(start), qsizetype(n2)).toUtf8().toStdString();
}

// Works on Unicode characters, so accented letters change too, and the result may be longer: "ß"
// becomes "SS".
std::string VXeval::toupper(const char *text)
{
    return QString::fromUtf8(text ? text : "").toUpper().toUtf8().toStdString();
}

std::string VXeval::tolower(const char *text)
{
    return QString::fromUtf8(text ? text : "").toLower().toUtf8().toStdString();
}

// The first place counts as 1 and 0 means not found or an empty text: index("hello", "l") is 3.
int VXeval::index(const char *s1, const char *s2)
{
    if (!s1 || !s2 || !*s1 || !*s2)
        return 0;
    const qsizetype at = QString::fromUtf8(s1).indexOf(QString::fromUtf8(s2), 0, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at + 1);
}

int VXeval::length(const char *text)
{
    return text ? int(QString::fromUtf8(text).size()) : 0;
}

// ---------------------------------------------------------------------------
// Entry points

// Takes the text apart with the scanner and keeps it when it is only
// "operand comparison operand" joined by "&&" and "||", its variables all
// defined. There the parse always groups the comparisons under "&&", and
// those under "||", none of the steps can fail, and every operand is
// computed whichever the outcome.
void VXeval::compile(const char *text)
{
    Compiled &c = *compiled;
    // Stands unless the text proves simple below, so a text with brackets, arithmetic or a scan
    // error is not taken apart again.
    c.form = Compiled::Other;
    c.comparisons.clear();
    c.generation = var_generation;
    mem_s *list = nullptr;
    tok_s *first = nullptr;
    mem_s **arenaList = arena_list;
    arena_list = nullptr; // the scan's blocks are its own
    const int rc = do_scan(&list, text, &first);
    arena_list = arenaList;
    bool undefined = false;
    auto operand = [this, &undefined](const tok_s *t, KeptComparison::Operand &out) {
        if (!t || (t->ttype != TK_VXN && t->ttype != TK_VAL))
            return false;
        if (t->ttype == TK_VXN) {
            // The variable itself is kept, not its value, so a later addDefine shows in the next
            // evaluation without a new compile.
            out.var = find_vxn(t->name);
            undefined = undefined || !out.var;
            return out.var != nullptr;
        }
        out.value = t->lit;
        if (t->lit.vtype == VX_TEXT) {
            out.text = t->lit.sval ? t->lit.sval : "";
            out.value.sval = nullptr; // the scan's copy goes with its blocks
        }
        return true;
    };
    bool simple = rc == 0 && first;
    // Moves from comparison to comparison. "a == -1" fits, as the scanner folded the minus into
    // the value, while "-1 == a" begins with a minus token and goes the long way.
    for (const tok_s *t = first; simple && t;) {
        KeptComparison cmp;
        const tok_s *op = t->next_tok;
        simple = operand(t, cmp.left) && op
            && (op->ttype == TK_EQ || op->ttype == TK_NE || op->ttype == TK_LT || op->ttype == TK_GT
                || op->ttype == TK_LE || op->ttype == TK_GE)
            && operand(op->next_tok, cmp.right);
        if (!simple)
            break;
        cmp.code = op->ttype;
        const tok_s *join = op->next_tok->next_tok;
        if (join) {
            // A third operand, as in "a < b < c", fails here because the joining token is "<".
            simple = (join->ttype == TK_AND || join->ttype == TK_OR) && join->next_tok;
            cmp.join = join->ttype;
            t = join->next_tok;
        } else {
            t = nullptr;
        }
        c.comparisons.push_back(std::move(cmp));
    }
    free_mem(list);
    if (simple) {
        c.form = Compiled::Simple;
        // The pointers may lead into the elements themselves, so they are set after the last
        // push_back, which can move the elements.
        for (KeptComparison &cmp : c.comparisons) {
            cmp.leftValue = cmp.left.var ? &cmp.left.var->vval : &cmp.left.value;
            cmp.rightValue = cmp.right.var ? &cmp.right.var->vval : &cmp.right.value;
            // "<=" gives the bits 1 and 2, together 3; ">" gives 4.
            cmp.outcomes = unsigned(orderOutcome(cmp.code, -1)) | unsigned(orderOutcome(cmp.code, 0)) << 1
                | unsigned(orderOutcome(cmp.code, 1)) << 2;
        }
    } else {
        c.comparisons.clear();
    }
    // Once its variables are defined the text may be taken apart after all.
    if (undefined)
        c.form = Compiled::Unknown;
}

// The outcome of a kept comparison that is not of two integers.
__attribute__((noinline)) long long VXeval::keptComparison(const KeptComparison &cmp)
{
    const val_s &l = *cmp.leftValue;
    const val_s &r = *cmp.rightValue;
    if (l.vtype != VX_TEXT && r.vtype != VX_TEXT)
        return compareNumbers(cmp.code, l, r);
    // A variable's text is read where it is now, a written one from `text`, as its sval was set to
    // null. The scratch string must outlive the comparison, hence one for each side.
    auto textOf = [](const KeptComparison::Operand &o, const val_s &v, std::string &scratch) -> const char * {
        if (v.vtype == VX_TEXT)
            return o.var ? (v.sval ? v.sval : "") : o.text.c_str();
        scratch = valueText(v);
        return scratch.c_str();
    };
    std::string a, b;
    return compareTexts(cmp.code, textOf(cmp.left, l, a), textOf(cmp.right, r, b));
}

// Evaluates the kept form, when the text has one: false to take the text
// the long way.
inline bool VXeval::evaluateKeptForm(const char *text)
{
    Compiled &c = *compiled;
    // Other is not renewed when the variables change, because it keeps no pointers to them.
    if (c.form == Compiled::Unknown || (c.form == Compiled::Simple && c.generation != var_generation))
        compile(text);
    if (c.form != Compiled::Simple)
        return false;
    bool any = false;
    bool all = true;
    for (const KeptComparison &cmp : c.comparisons) {
        const val_s &l = *cmp.leftValue;
        const val_s &r = *cmp.rightValue;
        unsigned outcome;
        // The shift is 0 when left is below, 1 when equal and 2 when above. For 5 <= 5 the bits 3
        // are shifted by 1, and the result is 1.
        if (l.vtype == VX_INT && r.vtype == VX_INT)
            outcome = (cmp.outcomes >> (int(l.ival >= r.ival) + int(l.ival > r.ival))) & 1;
        else
            outcome = keptComparison(cmp) != 0;
        // `all` gathers one "&&" group and each "||" adds it to `any`. For 1 && 0 || 1 the first
        // group leaves any at 0, the second sets it to 1.
        all = all && outcome;
        if (cmp.join == TK_OR) {
            any = any || all;
            all = true;
        }
    }
    // Sets the number alone, so clearResult must have made last_val an integer before.
    last_val.ival = any ? 1 : 0;
    return true;
}

// The kept form of the text, when there is one: false to take the text the
// long way.
inline bool VXeval::evaluateCompiled(const char *text)
{
    // A syntax check needs the full parse with its own rules, and it leaves the kept text as it
    // is.
    if (syntax_only)
        return false;
    if (!compiled)
        compiled = std::make_unique<Compiled>();
    Compiled &c = *compiled;
    // A new text is just remembered and goes the long way; compile runs when the same text comes
    // again. The new kept_number makes numbers handed out for the old text useless.
    if (std::strcmp(c.text.c_str(), text) != 0) {
        c.text = text;
        c.form = Compiled::Unknown;
        c.comparisons.clear();
        ++kept_number;
        return false;
    }
    return evaluateKeptForm(text);
}

// No error and a result of 0, before an evaluation.
void VXeval::clearResult()
{
    err_text.clear();
    free_val(&last_val);
    last_val.vtype = VX_INT;
    last_val.ival = 0;
}

// Evaluates the kept text again without comparing it. -1 tells the caller to use evaluate() with
// the text: the number is out of date or the text has no kept form. With an outdated number the
// last result is still there.
int VXeval::evaluateKept(unsigned number)
{
    if (!compiled || number != kept_number || syntax_only)
        return -1;
    clearResult();
    return evaluateKeptForm(compiled->text.c_str()) ? 0 : -1;
}

// Returns 0 on success, with the result in last_val, and another number on an error, with err_text
// set in most cases. Null, empty and blank texts succeed with 0.
int VXeval::evaluate(const char *text)
{
    clearResult();
    if (!text)
        return 0;
    if (evaluateCompiled(text))
        return 0;
    return evaluateFull(text);
}

int VXeval::evaluateFull(const char *text)
{
    mem_s *list = nullptr;
    // Allocated on the first long evaluation and reused by the later ones. Should this fail,
    // arena_cap is 0 and new_mem turns to the heap.
    if (!arena) {
        constexpr size_t ArenaSize = 16384;
        arena = static_cast<char *>(std::malloc(ArenaSize));
        arena_cap = arena ? ArenaSize : 0;
    }
    arena_used = 0;
    // Tells new_mem that this run's list may use the arena. The address is that of a local
    // variable, so it is cleared again before returning.
    arena_list = &list;

    tok_s *first = nullptr;
    int rc = do_scan(&list, text, &first);
    if (rc) {
        set_error(S_SYNTAX);
    } else if (first) {
        rc = do_eval(&list, &first);
        // After an error the result is integer 0, not a part of the failed evaluation.
        if (rc) {
            free_val(&last_val);
            last_val.vtype = VX_INT;
            last_val.ival = 0;
        }
    }
    // Gives back what did not fit in the arena. last_val holds its own copy by now, so nothing
    // refers to these blocks.
    free_mem(list);
    arena_list = nullptr;
    arena_used = 0;
    return rc;
}

// Runs the text through evaluate with the milder rules of syntax_only and turns the outcome round:
// 1 for a valid text, 0 for an error. The last result and message are overwritten, and err_text
// then tells what was wrong.
int VXeval::checkSyntax(const char *text)
{
    syntax_only = true;
    const int rc = evaluate(text);
    syntax_only = false;
    return rc == 0 ? 1 : 0;
}
