#include "editcheck/EcInterp.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcTree.h"
#include "editcheck/EcValues.h"
#include "util/CNumbers.h"
#include "util/DateFunctions.h"
#include "util/Utf8Text.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

const char *const runtypes[7]
    = { "void", "integer", "floating point", "string", "variable address", "missing value", "TRUE/FALSE" };

stkval_s rstack[RSTACK_SIZE];
int sp = 0;
int gp = 0;
int fp = 0;
exec_data_s exec_data;

void reset_exec_data()
{
    std::free(exec_data.data);
    std::free(exec_data.orig);
    exec_data = exec_data_s();
}
int insn_count = 0;
int debug_level = 0;
EcHooks ec_hooks;

namespace {

// Nesting of exec_node on the C++ stack. Calls are bounded by the run
// stack; this bounds the nesting of expressions and statements as well, so
// that no program can exhaust the C++ stack.
enum { EXEC_DEPTH_LIMIT = 6000 };
int exec_depth = 0;

void sendMessage(int type, const std::string &text)
{
    if (ec_hooks.message)
        ec_hooks.message(type, text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}

int slotIndex(const defn_s *d)
{
    return (d->flags & DEFN_GLOBAL) ? d->slot : fp + d->slot;
}

bool validIndex(int idx)
{
    return idx >= 0 && idx < sp;
}

int wrongType(node_s *node, int rtype)
{
    ierror(node, "Interpreter error: Wrong data type %d on stack", rtype);
    return EX_FATAL;
}

int studyNode(node_s *node)
{
    if (ec_hooks.execStudyNode)
        return ec_hooks.execStudyNode(node);
    ierror(node, "Interpreter error: unsupported operation '%s'", node->name ? node->name : "");
    return EX_FATAL;
}

} // namespace

int ierror(node_s *node, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = c_vformat(format, ap);
    va_end(ap);
    if (node) {
        std::string p = "In '";
        p += node->file ? node->file : "";
        p += "', line ";
        p += std::to_string(node->line);
        p += " (";
        p += node->name ? node->name : "";
        p += "): ";
        text = p + text;
    }
    sendMessage(113, text);
    return 0;
}

int idebug(node_s *node, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = c_vformat(format, ap);
    va_end(ap);
    if (node) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, " [%5d]:", node->line);
        text = std::string(prefix) + std::string(size_t(2 * (debug_level > 0 ? debug_level : 0)), ' ') + text;
    }
    sendMessage(140, text);
    return 0;
}

stkval_s *stack_overflow(node_s *node)
{
    ierror(node, "Interpreter Stack overflow");
    return nullptr;
}

void pop_underflow()
{
    ierror(nullptr, "Interpreter Error: unable to pop stack");
}

void close_file_handles()
{
    if (ec_hooks.closeFiles)
        ec_hooks.closeFiles();
}

void dump_stack()
{
    static const char *const rlabels[7]
        = { "???????", "int    ", "float  ", "string ", "addr   ", "missing", "bool   " };
    static const char *const tlabels[9]
        = { "void  ", "number", "choice", "check ", "string ", "date  ", "vas   ", "time  ", "edit  " };
    for (int i = 0; i < sp; ++i) {
        if (i == gp)
            idebug(nullptr, "        ----------end of globals----------");
        const stkval_s &e = rstack[i];
        if (e.rtype < 0 || e.rtype > 6) {
            std::printf("ERROR");
            continue;
        }
        const char *tl = e.type >= 1 && e.type <= 8 ? tlabels[e.type] : tlabels[0];
        char head[64];
        std::snprintf(head, sizeof head, "         stack %3d:%s:%s:", i, rlabels[e.rtype], tl);
        std::string line = head;
        char buf[64];
        switch (e.rtype) {
        case RT_INT:
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(e.value.i));
            line += buf;
            break;
        case RT_FLOAT:
            c_snprintf(buf, sizeof buf, "%f", e.value.f);
            line += buf;
            break;
        case RT_STRING:
        case RT_MISSING:
            std::snprintf(buf, sizeof buf, "%X '", unsigned(reinterpret_cast<uintptr_t>(e.value.s)));
            line += buf;
            line += e.value.s ? e.value.s : (e.rtype == RT_MISSING ? "BLANK" : "");
            line += "'";
            break;
        case RT_ADDR: {
            const defn_s *d = e.defn;
            std::snprintf(buf, sizeof buf, "%lld,%d,%d,%d ", static_cast<long long>(e.value.key), d ? d->plate : 0,
                e.visit, d ? d->flags : 0);
            line += buf;
            const char *name = d && d->sym ? d->sym->name : "";
            if (d && d->module) {
                line += "(";
                line += d->module;
                line += "[" + std::to_string(d->instance) + "].";
                line += name;
                line += ")";
            } else {
                line += "(";
                line += name;
                line += ")";
            }
            break;
        }
        default:
            break;
        }
        idebug(nullptr, "%s", line.c_str());
    }
}

int function_exists(const char *name)
{
    if (!name)
        return 0;
    std::string n;
    for (const char *p = name; *p && isNameChar(*p); ++p)
        n += *p;
    symbol_s *s = vxlookup(n.c_str(), 0, 0);
    if (!s || !s->defn)
        return 0;
    return (s->defn->flags & DEFN_DEFINED) && (s->defn->flags & DEFN_EDIT) ? 1 : 0;
}

namespace {

// Reads the parenthesised argument text of a call; returns 0, or the code
// of a bad list after reporting it.
int parseArguments(
    const std::string &text, size_t open, const std::string &name, std::vector<std::string> &args, bool &hadParen)
{
    hadParen = open < text.size() && text[open] == '(';
    if (!hadParen)
        return EX_OK;
    auto bad = [&](int code) {
        ierror(nullptr, "Edit check %s has a bad argument list", name.c_str());
        return code;
    };
    std::string tok;
    bool inq = false, esc = false, dot = false, ended = false, digits = false, quoted = false, afterComma = false,
         minus = false, started = false;
    int commas = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        char c = text[i];
        if (inq) {
            if (esc) {
                tok += c;
                esc = false;
            } else if (c == '\\') {
                esc = true;
            } else if (c == '"') {
                inq = false;
                ended = true;
            } else {
                tok += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (digits)
                ended = true;
            continue;
        }
        started = true;
        if (c == '"') {
            if (ended || digits || quoted || !tok.empty())
                return bad(EX_BADREF);
            inq = true;
            quoted = true;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (ended)
                return bad(EX_BADREF);
            tok += c;
            digits = true;
            continue;
        }
        if (c == '-') {
            if (minus || digits || ended || quoted)
                return bad(EX_BADREF);
            minus = true;
            tok += c;
            continue;
        }
        if (c == '.') {
            if (dot)
                return bad(EX_ERROR);
            if (ended || quoted)
                return bad(EX_BADREF);
            dot = true;
            tok += c;
            continue;
        }
        if (c == ',') {
            if (!(digits || quoted))
                return bad(EX_BADREF);
            if (++commas > 30)
                return bad(EX_BADREF);
            args.push_back(tok);
            tok.clear();
            inq = esc = dot = ended = digits = quoted = minus = false;
            afterComma = true;
            continue;
        }
        if (c == ')') {
            if (digits || quoted) {
                args.push_back(tok);
            } else if (afterComma || !tok.empty()) {
                return bad(EX_BADREF);
            }
            return EX_OK;
        }
        return bad(EX_BADREF);
    }
    if (started || inq)
        return bad(EX_BADREF);
    return EX_OK;
}

int pushArgument(const std::string &arg, int type)
{
    switch (type) {
    case T_STRING:
        return push_string(nullptr, ec_strdup(arg.c_str()), T_STRING);
    case T_DATE: {
        int j = VXjulian(arg.c_str(), default_date_format, 1940, 0);
        if (j == -1)
            return push_missing(nullptr, ec_strdup(""), T_DATE);
        return push_int(nullptr, j, T_DATE);
    }
    case T_TIME: {
        int s = VXtime2secs(arg.c_str(), "HH:MM:SS");
        if (unsigned(s) >= 86400u)
            return push_missing(nullptr, ec_strdup(""), T_TIME);
        return push_int(nullptr, s, T_TIME);
    }
    case T_INT:
    case T_CHOICE:
    case T_CHECK:
    case T_VAS:
        if (arg.find('.') != std::string::npos)
            return push_float(nullptr, c_atof(arg.c_str()), type);
        return push_int(nullptr, std::atoll(arg.c_str()), type);
    default:
        return EX_OK;
    }
}

void popToGlobals()
{
    while (sp > gp)
        clear_entry(rstack[--sp]);
    fp = gp;
}

int runList(node_s *list);

int runOne(const std::string &name, const std::string &call, size_t open)
{
    if (ec_hooks.resetCaches)
        ec_hooks.resetCaches();
    symbol_s *s = vxlookup(name.c_str(), 0, 0);
    defn_s *d = s ? s->defn : nullptr;
    if (!d || !(d->flags & DEFN_DEFINED) || !(d->flags & DEFN_EDIT)) {
        ierror(nullptr, "Edit Check '%s' does not exist", name.c_str());
        return EX_NOEDIT;
    }
    if (exec_data.trace > 0)
        idebug(nullptr, "starting '%s'", name.c_str());
    debug_level = 0;
    insn_count = 0;
    exec_depth = 0;
    sp = fp = gp;
    if (ec_hooks.autoreason)
        ec_hooks.autoreason(1);
    std::vector<std::string> args;
    bool hadParen = false;
    int code = parseArguments(call, open, name, args, hadParen);
    if (code == EX_OK) {
        for (int i = int(args.size()) - 1; i >= 0 && code == EX_OK; --i) {
            int type = i < d->nargs && i < DEFN_MAX_ARGTYPES ? d->argtypes[i] : T_STRING;
            code = pushArgument(args[size_t(i)], type);
        }
    }
    if (code == EX_OK) {
        fp = sp;
        if (sp - gp != d->nargs) {
            ierror(nullptr, "Edit check %s has wrong number of arguments", name.c_str());
            code = EX_ERROR;
        } else {
            code = runList(d->code);
        }
    }
    popToGlobals();
    if (exec_data.trace > 0)
        idebug(nullptr, "finished '%s'", name.c_str());
    return code;
}

} // namespace

int interp(const char *list)
{
    if (!list)
        return EX_OK;
    const char *p = list;
    for (;;) {
        while (*p && !isNameChar(*p))
            ++p;
        if (!*p)
            return EX_OK;
        std::string &call = exec_data.callbuf;
        call.clear();
        while (*p && isNameChar(*p))
            call += *p++;
        std::string name = call;
        size_t open = call.size();
        if (*p == '(') {
            bool inq = false, esc = false;
            for (; *p; ++p) {
                char c = *p;
                call += c;
                if (esc) {
                    esc = false;
                    continue;
                }
                if (c == '\\') {
                    esc = true;
                    continue;
                }
                if (c == '"')
                    inq = !inq;
                else if (c == ')' && !inq) {
                    ++p;
                    break;
                }
            }
        }
        if (name.empty())
            continue;
        int code = runOne(name, call, open);
        if (code != EX_OK && code != EX_RETURN)
            return code;
    }
}

namespace {

int execStatementOrValue(node_s *n);

// ---- integer expressions computed in place ------------------------------
//
// Conditions and assigned values built only of integer constants, integer
// variables, the arithmetic and comparison operators, the length of a text
// variable and calls of functions that only return such an expression are
// computed directly, without their values passing through the run stack.
// Such an expression changes nothing but the instruction count: whenever a
// value is not an integer, a step would fail, a trace is on or a limit could
// be reached, the walker takes the expression from its start instead, and
// counts and reports exactly as it always does.

enum { PURE_DEPTH = 64, PURE_NESTING_ROOM = 256, PURE_COST = 4096, PURE_TREE_DEPTH = 256 };

// An expression computed in place is worked out once, on first use, into a
// small tree of operators kept until the program tree changes. Each operand
// is read where it lies: a constant, a variable by its fixed slot, a text
// variable's length, or another operator. A call's function body is taken
// into the caller's tree with each parameter read as the argument's operand;
// nothing computed in place has an effect, so an argument read twice gives
// the same value twice.
enum PureMode : int32_t { PM_CONST, PM_GLOBAL, PM_LOCAL, PM_LEN_GLOBAL, PM_LEN_LOCAL, PM_NODE };

struct PureOperand
{
    int32_t mode;
    int32_t a; // the slot, or the operator's place in pure_ops
    int64_t v; // the constant
};

enum PureStep : int32_t {
    PS_HEAD, // l.a: sp must stay below it; l.v: the instructions the walker counts
    PS_CHECKED, // the right operand, once the left one (an argument not used) has been read
    PS_GT,
    PS_GE,
    PS_LT,
    PS_LE,
    PS_EQ,
    PS_NE,
    PS_ADD,
    PS_SUB,
    PS_MUL,
    PS_DIV,
    PS_MOD
};

struct PureValue
{
    int64_t v;
    int32_t type;
};

struct PureOp;
// An operator's function, made for its operands' kinds.
using PureFn = bool (*)(const PureOp &, PureValue &);
PureFn pureFunction(int step, int leftMode, int rightMode);

struct PureOp
{
    PureFn fn;
    int32_t step;
    PureOperand l, r;
};

// The trees of every expression worked out since the tree last changed.
std::vector<PureOp> pure_ops;
unsigned pure_ops_generation = 0;

// Works out the tree of one expression as the walker would take it: the
// values it would hold on the run stack (`height`, counted from sp) and
// its nesting are followed, so that the run checks them against the stack's
// end once; a shape the tree does not cover leaves the expression to the
// walker.
class PureCompiler
{
public:
    explicit PureCompiler(std::vector<PureOp> &out) : out_(out) { }

    // Where a parameter of the inlined function reads its argument from.
    struct Arg
    {
        PureOperand read;
        int cost;
        int depth;
        int uses;
    };

    struct Result
    {
        PureOperand read;
        int cost; // operands read in one run
        int depth; // nesting of operators
    };

    // A single node, with the arguments of the function whose body holds
    // it (`args` of them; null outside any call).
    bool value(const node_s *n, int height, int depth, Arg *argv, int args, Result &res)
    {
        if (height > maxHeight_)
            maxHeight_ = height;
        if (depth >= PURE_DEPTH || height >= CALL_LIMIT)
            return false;
        switch (n->kind) {
        case N_CONST:
            count_ += 1;
            res = { { PM_CONST, 0, n->value.i }, 1, 0 };
            return true;
        case N_RVALUE: {
            const node_s *var = n->child[0];
            if (!(n->flags & NF_VARREAD) || !var || !var->value.defn)
                return false;
            count_ += 2;
            return read(var->value.defn, PM_GLOBAL, PM_LOCAL, argv, args, true, res);
        }
        case N_LENGTH: {
            const node_s *a = n->child[0];
            const node_s *var
                = a && !a->next && a->kind == N_RVALUE && (a->flags & NF_VARREAD) ? a->child[0] : nullptr;
            if (!var || var->kind != N_VAR || var->next || !var->value.defn
                || (var->value.defn->flags & DEFN_FIELD))
                return false;
            count_ += 3;
            return read(var->value.defn, PM_LEN_GLOBAL, PM_LEN_LOCAL, argv, args, false, res);
        }
        case N_CALL:
            return call(n, height, depth, argv, args, res);
        default:
            break;
        }
        const int step = binaryStep(n->kind);
        if (step < 0)
            return false;
        const node_s *l = n->child[0], *r = n->child[2];
        Result lr, rr;
        if (!l || l->next || !r || r->next || !value(l, height, depth + 1, argv, args, lr)
            || !value(r, height + 1, depth + 1, argv, args, rr))
            return false;
        count_ += 1;
        return node(step, lr, rr, res);
    }

    // The tree of the expression n, its head first; false, with the list as
    // it was, when the walker must take it.
    bool expression(const node_s *n)
    {
        const size_t start = out_.size();
        out_.push_back({ nullptr, PS_HEAD, {}, {} });
        Result res;
        if (!n || n->next || !value(n, 0, 0, nullptr, 0, res) || res.cost > PURE_COST) {
            out_.resize(start);
            return false;
        }
        out_[start] = { nullptr, PS_HEAD, { PM_CONST, CALL_LIMIT - 1 - maxHeight_, count_ }, res.read };
        return true;
    }

private:
    bool node(int step, const Result &l, const Result &r, Result &res)
    {
        const int depth = 1 + std::max(l.depth, r.depth);
        const int cost = 1 + l.cost + r.cost;
        if (depth > PURE_TREE_DEPTH || cost > PURE_COST)
            return false;
        out_.push_back({ pureFunction(step, l.read.mode, r.read.mode), step, l.read, r.read });
        res = { { PM_NODE, int32_t(out_.size() - 1), 0 }, cost, depth };
        return true;
    }

    // A variable read; inside a call's body a parameter reads its argument
    // (only numbers are passed in place, so a text length of one is left
    // to the walker).
    bool read(const defn_s *d, int globalMode, int localMode, Arg *argv, int args, bool number, Result &res)
    {
        if (d->flags & DEFN_GLOBAL) {
            res = { { globalMode, d->slot, 0 }, 1, 0 };
            return true;
        }
        if (!argv) {
            res = { { localMode, d->slot, 0 }, 1, 0 };
            return true;
        }
        // The parameters lie just under the callee's frame, one for each argument.
        const int k = args + d->slot;
        if (!number || k < 0 || k >= args)
            return false;
        Arg &arg = argv[k];
        ++arg.uses;
        res = { arg.read, arg.cost, arg.depth };
        return true;
    }

    // A call of a function whose body only returns such an expression: the
    // walker holds its result slot and arguments on the run stack.
    bool call(const node_s *n, int height, int depth, Arg *argv, int args, Result &res)
    {
        const defn_s *d = n->value.defn;
        const node_s *body = d ? d->code : nullptr;
        if (!body || body->kind != N_RETURN || body->next)
            return false;
        const node_s *result = body->child[0];
        if (!result || result->next)
            return false;
        ++height; // the result slot
        Arg passedArgs[DEFN_MAX_ARGTYPES];
        int passed = 0;
        for (const node_s *a = n->child[0]; a; a = a->next, ++passed) {
            Result ar;
            if (passed >= DEFN_MAX_ARGTYPES || !value(a, height, depth + 1, argv, args, ar))
                return false;
            passedArgs[passed] = { ar.read, ar.cost, ar.depth, 0 };
            ++height;
        }
        if (passed != d->nargs || !value(result, height, depth + 1, passedArgs, passed, res))
            return false;
        count_ += 2; // the call and its return
        // An argument the body does not read is still computed, for its checks.
        for (int k = 0; k < passed; ++k)
            if (!passedArgs[k].uses && passedArgs[k].read.mode != PM_CONST
                && !node(PS_CHECKED, { passedArgs[k].read, passedArgs[k].cost, passedArgs[k].depth }, res, res))
                return false;
        return true;
    }

    static int binaryStep(int kind)
    {
        switch (kind) {
        case N_GT:
            return PS_GT;
        case N_GE:
            return PS_GE;
        case N_LT:
            return PS_LT;
        case N_LE:
            return PS_LE;
        case N_EQ:
            return PS_EQ;
        case N_NE:
            return PS_NE;
        case N_ADD:
            return PS_ADD;
        case N_SUB:
            return PS_SUB;
        case N_MUL:
            return PS_MUL;
        case N_DIV:
            return PS_DIV;
        case N_MOD:
            return PS_MOD;
        default:
            return -1;
        }
    }

    std::vector<PureOp> &out_;
    int maxHeight_ = 0;
    int64_t count_ = 0;
};

__attribute__((noinline)) void workOutPure(node_s *n)
{
    if (pure_ops_generation != node_generation) {
        pure_ops.clear();
        pure_ops_generation = node_generation;
    }
    const int at = int(pure_ops.size());
    n->code_gen = node_generation;
    n->code_at = PureCompiler(pure_ops).expression(n) ? at + 1 : 0;
}

// The head of an expression's tree, worked out on first use; null when the
// walker must take it.
inline const PureOp *pureCode(node_s *n)
{
    if (n->code_gen != node_generation)
        workOutPure(n);
    return n->code_at ? pure_ops.data() + (n->code_at - 1) : nullptr;
}

// A text's length or an operator's value.
bool pureReadFurther(const PureOperand &o, PureValue &out)
{
    if (o.mode == PM_NODE) {
        const PureOp &op = pure_ops[size_t(o.a)];
        return op.fn(op, out);
    }
    const int idx = o.mode == PM_LEN_GLOBAL ? o.a : fp + o.a;
    if (unsigned(idx) >= unsigned(sp) || rstack[idx].rtype != RT_STRING)
        return false;
    out = { utf8_strlen(rstack[idx].value.s), T_INT };
    return true;
}

// Reads one operand of the kind M (PM_NODE: any kind but a constant or a
// number variable); false when it is not an integer or its operator would
// fail.
template <int M> inline bool pureRead(const PureOperand &o, PureValue &out)
{
    if constexpr (M == PM_CONST) {
        out = { o.v, T_INT };
        return true;
    } else if constexpr (M == PM_GLOBAL || M == PM_LOCAL) {
        const int idx = M == PM_GLOBAL ? o.a : fp + o.a;
        if (unsigned(idx) >= unsigned(sp) || rstack[idx].rtype != RT_INT)
            return false;
        out = { rstack[idx].value.i, rstack[idx].type };
        return true;
    } else {
        return pureReadFurther(o, out);
    }
}

template <int S> inline bool pureCombine(const PureValue &l, const PureValue &r, PureValue &out)
{
    const int64_t a = l.v, b = r.v;
    int kind = N_ADD;
    if constexpr (S == PS_CHECKED) {
        out = r;
        return true;
    } else if constexpr (S == PS_GT) {
        out = { a > b, T_INT };
        return true;
    } else if constexpr (S == PS_GE) {
        out = { a >= b, T_INT };
        return true;
    } else if constexpr (S == PS_LT) {
        out = { a < b, T_INT };
        return true;
    } else if constexpr (S == PS_LE) {
        out = { a <= b, T_INT };
        return true;
    } else if constexpr (S == PS_EQ) {
        out = { a == b, T_INT };
        return true;
    } else if constexpr (S == PS_NE) {
        out = { a != b, T_INT };
        return true;
    } else {
        if constexpr (S == PS_ADD) {
            out.v = int64_t(uint64_t(a) + uint64_t(b));
        } else if constexpr (S == PS_SUB) {
            out.v = int64_t(uint64_t(a) - uint64_t(b));
            kind = N_SUB;
        } else if constexpr (S == PS_MUL) {
            out.v = int64_t(uint64_t(a) * uint64_t(b));
            kind = N_MUL;
        } else if constexpr (S == PS_DIV) {
            if (b == 0)
                return false;
            // The smallest value divided by -1 wraps instead of trapping.
            out.v = b == -1 ? int64_t(0 - uint64_t(a)) : a / b;
            kind = N_DIV;
        } else {
            if (b == 0)
                return false;
            out.v = b == -1 ? 0 : a % b;
            kind = N_MOD;
        }
        out.type = l.type == T_INT && r.type == T_INT ? T_INT : table_type(kind, l.type, r.type);
        return out.type != 0;
    }
}

template <int S, int LM, int RM> bool pureNode(const PureOp &op, PureValue &out)
{
    PureValue l, r;
    if (!pureRead<LM>(op.l, l) || !pureRead<RM>(op.r, r))
        return false;
    return pureCombine<S>(l, r, out);
}

// Operand kinds the operators are made for; the others are read by PM_NODE's way.
constexpr int pureModeClass(int mode)
{
    return mode == PM_CONST || mode == PM_GLOBAL || mode == PM_LOCAL ? mode : PM_NODE;
}

// The operators' functions, by step, then left and right operand kind
// (PM_CONST, PM_GLOBAL, PM_LOCAL, PM_NODE, four of each).
constexpr int pureModeOf(size_t k)
{
    return k == 3 ? PM_NODE : int(k);
}

template <int S, size_t... I> constexpr std::array<PureFn, 16> pureFunctionRow(std::index_sequence<I...>)
{
    return { { &pureNode<S, pureModeOf(I / 4), pureModeOf(I % 4)>... } };
}

template <size_t... S> constexpr auto pureFunctionTable(std::index_sequence<S...>)
{
    return std::array<std::array<PureFn, 16>, sizeof...(S)> { { pureFunctionRow<PS_CHECKED + int(S)>(
        std::make_index_sequence<16>())... } };
}

constexpr auto pure_functions = pureFunctionTable(std::make_index_sequence<PS_MOD - PS_CHECKED + 1>());

PureFn pureFunction(int step, int leftMode, int rightMode)
{
    auto index = [](int mode) { return size_t(pureModeClass(mode) == PM_NODE ? 3 : mode); };
    return pure_functions[size_t(step - PS_CHECKED)][index(leftMode) * 4 + index(rightMode)];
}

// Any operand.
inline bool pureReadAny(const PureOperand &o, PureValue &out)
{
    switch (pureModeClass(o.mode)) {
    case PM_CONST:
        return pureRead<PM_CONST>(o, out);
    case PM_GLOBAL:
        return pureRead<PM_GLOBAL>(o, out);
    case PM_LOCAL:
        return pureRead<PM_LOCAL>(o, out);
    default:
        return pureReadFurther(o, out);
    }
}

// The value of an expression's tree from its head.
inline bool pureRoot(const PureOp *head, PureValue &r)
{
    if (head->r.mode == PM_NODE) {
        const PureOp &root = pure_ops[size_t(head->r.a)];
        return root.fn(root, r);
    }
    return pureReadAny(head->r, r);
}

// Computes an expression in place, counting its instructions and `extra`
// more; false, with nothing changed, when the walker must take it: a value
// is not an integer, an operator would fail, a trace is on or a limit could
// be reached.
inline bool evalPure(node_s *n, int extra, int64_t &out)
{
    if (exec_data.trace >= 2 || exec_depth >= EXEC_DEPTH_LIMIT - PURE_NESTING_ROOM)
        return false;
    const PureOp *head = pureCode(n);
    // Every value the walker holds is checked against the call limit,
    // which lies below the end of the run stack.
    if (!head || sp >= head->l.a || insn_count + head->l.v + extra >= INSN_LIMIT)
        return false;
    PureValue r;
    if (!pureRoot(head, r))
        return false;
    insn_count += int(head->l.v) + extra;
    out = r.v;
    return true;
}

// A condition computed in place (see above); false when the walker must take it.
bool pureTruth(node_s *cond, bool &truth)
{
    int64_t v = 0;
    if (!cond || !evalPure(cond, 0, v))
        return false;
    truth = v != 0;
    return true;
}

// Stores an integer as the walker's assignment leaves it: the slot keeps
// its declared type, and a text it held is freed.
inline void storeInt(stkval_s &slot, int64_t v)
{
    if ((slot.rtype == RT_STRING || slot.rtype == RT_MISSING) && slot.value.s)
        std::free(slot.value.s);
    slot.rtype = RT_INT;
    slot.value.i = v;
    slot.visit = 0;
    slot.defn = nullptr;
}

// Appends a text to a text entry's own string. The block malloc gave the
// string often has room for the text already (a short string always
// does), and then the string grows where it is.
void appendText(stkval_s &slot, const char *tail, size_t b)
{
    const size_t a = std::strlen(slot.value.s);
    if (a + b + 1 > malloc_usable_size(slot.value.s)) {
        char *grown = static_cast<char *>(std::realloc(slot.value.s, a + b + 1));
        if (!grown)
            outmem();
        slot.value.s = grown;
    }
    std::memcpy(slot.value.s + a, tail, b + 1);
}

// How a statement "v = expr;" can be taken, kept in the assignment node
// (pure, and the variable's slot in pure_slot) once seen.
enum {
    AS_WALK = -1, // by the walker only
    AS_INT_LOCAL = 1, // a number variable, expr computed in place
    AS_INT_GLOBAL = 2,
    AS_APPEND_LOCAL = 3, // "s = s + "text";" with s a text variable
    AS_APPEND_GLOBAL = 4
};

int assignKind(node_s *n)
{
    if (n->pure)
        return n->pure;
    int kind = AS_WALK;
    node_s *target = n->child[0];
    defn_s *d = target && target->kind == N_VAR && !target->next ? target->value.defn : nullptr;
    if (d && !(d->flags & DEFN_FIELD)) {
        const bool global = d->flags & DEFN_GLOBAL;
        node_s *add = n->child[2];
        node_s *left = add && add->kind == N_ADD && !add->next ? add->child[0] : nullptr;
        node_s *right = left ? add->child[2] : nullptr;
        node_s *leftVar = left && left->kind == N_RVALUE && !left->next ? left->child[0] : nullptr;
        if (d->type != T_STRING && pureCode(n->child[2]))
            kind = global ? AS_INT_GLOBAL : AS_INT_LOCAL;
        else if (d->type == T_STRING && right && right->kind == N_STRING && !right->next && leftVar
            && leftVar->kind == N_VAR && !leftVar->next && leftVar->value.defn == d)
            kind = global ? AS_APPEND_GLOBAL : AS_APPEND_LOCAL;
        n->pure_slot = d->slot;
    }
    n->pure = kind;
    return kind;
}

// "v = expr;" as a statement, taken in place when assignKind allows it and
// nothing stands against it now; the statement node is counted already.
// Stores as the walker would: the slot keeps its declared type, and the
// value the walker would push and drop again is left out.
bool assignStatementInPlace(node_s *n)
{
    const int kind = assignKind(n);
    if (kind < 0 || sp < gp)
        return false;
    const int idx = (kind == AS_INT_GLOBAL || kind == AS_APPEND_GLOBAL) ? n->pure_slot : fp + n->pure_slot;
    if (!validIndex(idx))
        return false;
    stkval_s &slot = rstack[idx];
    if (kind <= AS_INT_GLOBAL) {
        int64_t v = 0;
        if (!evalPure(n->child[2], 1, v)) // 1: the target
            return false;
        storeInt(slot, v);
        return true;
    }
    // The text grows in place instead of being copied twice.
    if (slot.rtype != RT_STRING || sp >= RSTACK_SIZE || insn_count + 5 >= INSN_LIMIT)
        return false;
    const char *tail = n->child[2]->child[2]->value.str;
    appendText(slot, tail, std::strlen(tail));
    insn_count += 5; // target, "+", the read and its variable, the text
    return true;
}

// ---- statement lists ------------------------------------------------------
//
// The statements of a loop's body, a branch or a function are looked at
// once, on first run, and kept as a plan: for each statement how it can be
// taken in place (an assignment of an integer expression, an append to a
// text, an "if" on an integer condition) with what it needs worked out.
// Where the plan's form cannot be taken now (a trace, a limit close, a value
// that is not an integer) the statement goes to the walker as exec_node
// would take it, so counts, messages and limits fall where they always do.

enum { SP_END, SP_WALK, SP_INT, SP_APPEND, SP_TEXT, SP_IF };

struct StmtPlan
{
    int32_t form;
    int32_t slot; // the variable's slot, counted from the frame unless global
    bool global;
    int32_t code; // SP_INT, SP_IF: the expression's head in pure_ops; SP_APPEND, SP_TEXT: the text's length
    int32_t count; // the instructions the walker counts for the statement
    node_s *node;
    const char *text; // SP_APPEND, SP_TEXT
};

std::vector<StmtPlan> stmt_plans;
unsigned stmt_plans_generation = 0;

// The text of "s = "text";" with s a text variable, else null.
const char *textAssigned(const node_s *assign)
{
    const node_s *target = assign->child[0], *value = assign->child[2];
    const defn_s *d = target && target->kind == N_VAR && !target->next ? target->value.defn : nullptr;
    if (!d || (d->flags & DEFN_FIELD) || d->type != T_STRING || !value || value->kind != N_STRING || value->next
        || !value->value.str)
        return nullptr;
    return value->value.str;
}

__attribute__((noinline)) void makePlan(node_s *list)
{
    if (stmt_plans_generation != node_generation) {
        stmt_plans.clear();
        stmt_plans_generation = node_generation;
    }
    std::vector<StmtPlan> plan;
    for (node_s *n = list; n; n = n->next) {
        StmtPlan p { SP_WALK, 0, false, 0, 0, n, nullptr };
        node_s *c = n->child[0];
        if (n->kind == N_EXPR && c && c->kind == N_ASSIGN && !c->next) {
            const int kind = assignKind(c);
            const bool global = kind == AS_INT_GLOBAL || kind == AS_APPEND_GLOBAL;
            const PureOp *head = kind == AS_INT_LOCAL || kind == AS_INT_GLOBAL ? pureCode(c->child[2]) : nullptr;
            if (head)
                // the statement, the assignment, the expression, the target
                p = { SP_INT, c->pure_slot, global, int32_t(head - pure_ops.data()), int32_t(3 + head->l.v), n,
                    nullptr };
            else if (kind == AS_APPEND_LOCAL || kind == AS_APPEND_GLOBAL)
                // the statement, the assignment, the target, "+", the read and its variable, the text
                p = { SP_APPEND, c->pure_slot, global, int32_t(std::strlen(c->child[2]->child[2]->value.str)), 7, n,
                    c->child[2]->child[2]->value.str };
            else if (const char *text = textAssigned(c))
                // the statement, the assignment, the text, the target
                p = { SP_TEXT, c->pure_slot, c->child[0]->value.defn->flags & DEFN_GLOBAL ? true : false,
                    int32_t(std::strlen(text)), 4, n, text };
        } else if (n->kind == N_IF && c) {
            if (const PureOp *head = pureCode(c))
                p = { SP_IF, 0, false, int32_t(head - pure_ops.data()), int32_t(1 + head->l.v), n, nullptr };
        }
        plan.push_back(p);
    }
    plan.push_back({ SP_END, 0, false, 0, 0, nullptr, nullptr });
    list->plan_gen = node_generation;
    list->plan_at = int32_t(stmt_plans.size());
    stmt_plans.insert(stmt_plans.end(), plan.begin(), plan.end());
}

// The node trace (level 9) after each node.
inline void traceNode(node_s *n)
{
    if (exec_data.trace > 8) {
        idebug(n, "  opcode '%s' (line=%d), sp=%d, fp=%d\n", n->name ? n->name : "", n->line, sp, fp);
        dump_stack();
    }
}

// One node of a list as the walker takes it.
inline int walkNode(node_s *n)
{
    if (++insn_count >= INSN_LIMIT) {
        ierror(n, "Instruction count limit exceeded");
        return EX_LIMIT;
    }
    const int rc = execStatementOrValue(n);
    if (!rc)
        traceNode(n);
    return rc;
}

// Enters a list one level deeper; false, reported, beyond the bound.
inline bool enterList(node_s *list)
{
    if (++exec_depth > EXEC_DEPTH_LIMIT) {
        --exec_depth;
        ierror(list, "Interpreter error: program nested too deeply");
        return false;
    }
    return true;
}

// A statement list, as exec_node runs it.
int runList(node_s *list)
{
    if (!list)
        return EX_OK;
    if (!enterList(list))
        return EX_FATAL;
    if (list->plan_gen != node_generation)
        makePlan(list);
    int rc = EX_OK;
    const bool roomToNest = exec_depth < EXEC_DEPTH_LIMIT - PURE_NESTING_ROOM;
    // Whether the forms can be taken at all: only the walker and the lists
    // run below change the trace or the stack's height between statements.
    bool inPlace = roomToNest && exec_data.trace == 0 && sp >= gp;
    // By index: a plan made for a list run below may move the plans.
    for (size_t i = size_t(list->plan_at);; ++i) {
        const StmtPlan &p = stmt_plans[i];
        if (p.form == SP_END)
            break;
        node_s *n = p.node;
        if (inPlace && p.form != SP_WALK && insn_count + p.count < INSN_LIMIT) {
            const int idx = p.global ? p.slot : fp + p.slot;
            if (p.form == SP_INT) {
                const PureOp *head = pure_ops.data() + p.code;
                PureValue r;
                if (sp < head->l.a && validIndex(idx) && pureRoot(head, r)) {
                    storeInt(rstack[idx], r.v);
                    insn_count += p.count;
                    continue;
                }
            } else if (p.form == SP_TEXT) {
                // The walker pushes a copy of the text and moves it into the
                // slot; the slot's own block takes it when it has room.
                if (validIndex(idx) && sp < RSTACK_SIZE) {
                    stkval_s &slot = rstack[idx];
                    const size_t size = size_t(p.code) + 1;
                    const bool owned = (slot.rtype == RT_STRING || slot.rtype == RT_MISSING) && slot.value.s;
                    if (owned && size <= malloc_usable_size(slot.value.s)) {
                        std::memcpy(slot.value.s, p.text, size);
                    } else {
                        if (owned)
                            std::free(slot.value.s);
                        slot.value.s = ec_strdup(p.text);
                    }
                    slot.rtype = RT_STRING;
                    slot.visit = 0;
                    slot.defn = nullptr;
                    insn_count += p.count;
                    continue;
                }
            } else if (p.form == SP_APPEND) {
                // The text grows in place instead of being copied twice.
                if (validIndex(idx) && rstack[idx].rtype == RT_STRING && sp < RSTACK_SIZE) {
                    appendText(rstack[idx], p.text, size_t(p.code));
                    insn_count += p.count;
                    continue;
                }
            } else {
                const PureOp *head = pure_ops.data() + p.code;
                PureValue r;
                if (sp < head->l.a && pureRoot(head, r)) {
                    insn_count += p.count;
                    if (node_s *branch = r.v ? n->child[1] : n->child[2]) {
                        ++debug_level;
                        rc = runList(branch);
                        --debug_level;
                        if (rc)
                            break;
                        traceNode(n);
                        inPlace = exec_data.trace == 0 && sp >= gp;
                    }
                    continue;
                }
            }
        }
        if ((rc = walkNode(n)))
            break;
        inPlace = roomToNest && exec_data.trace == 0 && sp >= gp;
    }
    --exec_depth;
    return rc;
}

int truthOfTop(node_s *n, bool &truth)
{
    stkval_s &e = top_entry();
    if (e.rtype == RT_INT) {
        truth = e.value.i != 0;
        --sp; // an integer owns nothing
        e = stkval_s();
        return EX_OK;
    }
    int rc = cast_type(e, n, RT_BOOL);
    if (rc)
        return rc;
    truth = e.value.i != 0;
    pop_entry();
    return EX_OK;
}

int execVarRvalue(node_s *n)
{
    // The common case, a variable read, without a second trip through
    // exec_node; the variable's node still counts as one instruction.
    node_s *c = n->child[0];
    if ((n->flags & NF_VARREAD) && exec_data.trace <= 8) {
        if (++insn_count >= INSN_LIMIT) {
            ierror(c, "Instruction count limit exceeded");
            return EX_LIMIT;
        }
        int idx = slotIndex(c->value.defn);
        if (!validIndex(idx))
            return wrongType(n, RT_ADDR);
        if (sp >= RSTACK_SIZE) {
            stack_overflow(n);
            return EX_FATAL;
        }
        const stkval_s &src = rstack[idx];
        stkval_s &dst = rstack[sp++];
        dst = src;
        if ((src.rtype == RT_STRING || src.rtype == RT_MISSING) && src.value.s)
            dst.value.s = ec_strdup(src.value.s);
        return EX_OK;
    }
    int rc = exec_node(c);
    if (rc)
        return rc;
    if (sp <= 0)
        return wrongType(n, RT_VOID);
    stkval_s &top = top_entry();
    if (top.rtype != RT_ADDR)
        return wrongType(n, top.rtype);
    defn_s *d = top.defn;
    if (d && (d->flags & DEFN_FIELD)) {
        if (ec_hooks.readField)
            return ec_hooks.readField(n);
        ierror(n, "Interpreter error: unsupported operation '%s'", d->sym ? d->sym->name : "");
        return EX_FATAL;
    }
    int idx = d ? slotIndex(d) : -1;
    if (!validIndex(idx))
        return wrongType(n, top.rtype);
    do_copy_stack(sp - 1, idx);
    return EX_OK;
}

// An assignment; with `discard` (an expression statement) the value is moved
// into a variable's slot instead of copied, as the statement drops it anyway.
// "s = s + "text";" as a statement: the text is appended to the variable's
// own string in place instead of copying the string twice. Taken only away
// from the instruction limit, so that the limit falls on the same node.
bool appendInPlace(node_s *n)
{
    node_s *target = n->child[0];
    node_s *add = n->child[2];
    if (!target || target->kind != N_VAR || target->next || !add || add->kind != N_ADD || add->next)
        return false;
    node_s *left = add->child[0];
    node_s *right = add->child[2];
    if (!left || left->kind != N_RVALUE || left->next || !right || right->kind != N_STRING || right->next)
        return false;
    node_s *leftVar = left->child[0];
    defn_s *d = target->value.defn;
    if (!leftVar || leftVar->kind != N_VAR || leftVar->next || leftVar->value.defn != d || !d || (d->flags & DEFN_FIELD)
        || d->type != T_STRING || insn_count + 5 >= INSN_LIMIT)
        return false;
    int idx = slotIndex(d);
    if (!validIndex(idx) || rstack[idx].rtype != RT_STRING || sp >= RSTACK_SIZE)
        return false;
    appendText(rstack[idx], right->value.str, std::strlen(right->value.str));
    insn_count += 5; // target, "+", the read and its variable, the text
    push_int(n, 0, T_INT); // the statement's value, dropped by the statement
    return true;
}

int execAssign(node_s *n, bool discard)
{
    int rc = EX_OK;
    if (discard && appendInPlace(n))
        return EX_OK;
    if (n->child[2] && (rc = exec_node(n->child[2])))
        return rc;
    node_s *target = n->child[0];
    defn_s *d = nullptr;
    if (target && target->kind == N_VAR && !target->next && target->value.defn
        && !(target->value.defn->flags & DEFN_FIELD) && exec_data.trace <= 8) {
        // A plain variable: its address need not go through the stack; its
        // node still counts as one instruction.
        if (++insn_count >= INSN_LIMIT) {
            ierror(target, "Instruction count limit exceeded");
            return EX_LIMIT;
        }
        d = target->value.defn;
        if (sp < 1)
            return wrongType(n, RT_VOID);
    } else {
        if ((rc = exec_node(target)))
            return rc;
        if (sp < 2)
            return wrongType(n, sp > 0 ? top_entry().rtype : RT_VOID);
        stkval_s &addr = top_entry();
        if (addr.rtype != RT_ADDR)
            return wrongType(n, addr.rtype);
        d = addr.defn;
        if (d && (d->flags & DEFN_FIELD)) {
            if (ec_hooks.storeField)
                return ec_hooks.storeField(n);
            ierror(n, "Interpreter error: unsupported operation '%s'", d->sym ? d->sym->name : "");
            return EX_FATAL;
        }
        clear_entry(rstack[--sp]); // the address
        discard = false;
    }
    int idx = d ? slotIndex(d) : -1;
    if (!validIndex(idx) || idx == sp - 1)
        return wrongType(n, RT_ADDR);
    stkval_s &value = top_entry();
    if (value.rtype == RT_STRING && d->type != T_STRING) {
        rc = cast_type(value, n, std::strchr(value.value.s, '.') ? RT_FLOAT : RT_INT);
    } else if (d->type == T_STRING && value.rtype != RT_STRING && value.rtype != RT_MISSING) {
        rc = cast_type(value, n, RT_STRING);
    }
    if (rc)
        return rc;
    stkval_s &slot = rstack[idx];
    int keep = slot.type;
    if (discard) {
        clear_entry(slot);
        slot = value;
        value = stkval_s();
    } else {
        do_copy_stack(idx, sp - 1);
    }
    slot.type = keep;
    return EX_OK;
}

int execCall(node_s *n)
{
    if (sp >= CALL_LIMIT) {
        ierror(n, "Interpreter Stack overflow");
        return EX_FATAL;
    }
    int rc = push_int(n, 0, T_INT);
    if (rc)
        return rc;
    int result = sp - 1;
    if ((rc = exec_node(n->child[0])))
        return rc;
    int savedFp = fp;
    fp = sp;
    if (exec_data.trace >= 2)
        idebug(n, "calling function '%s'", n->name);
    ++debug_level;
    defn_s *d = n->value.defn;
    rc = runList(d ? d->code : nullptr);
    if (rc != EX_RETURN && rc != EX_OK)
        return rc;
    --debug_level;
    if (exec_data.trace >= 2)
        idebug(n, "returned from '%s'", n->name);
    if (rc == EX_RETURN && sp - 1 > result)
        do_copy_stack(result, sp - 1);
    while (sp - 1 > result)
        clear_entry(rstack[--sp]);
    fp = savedFp;
    return EX_OK;
}

int execWhile(node_s *n)
{
    if (exec_data.trace >= 5)
        idebug(n, "begin WHILE loop");
    ++debug_level;
    int result = EX_OK;
    for (;;) {
        bool truth = false;
        int rc = EX_OK;
        if (!pureTruth(n->child[0], truth)) {
            if ((rc = exec_node(n->child[0]))) {
                result = rc;
                break;
            }
            if ((rc = truthOfTop(n, truth))) {
                result = rc;
                break;
            }
        }
        if (!truth)
            break;
        rc = runList(n->child[2]);
        if (rc == EX_OK || rc == EX_CONTINUE)
            continue;
        if (rc == EX_BREAK)
            break;
        result = rc;
        break;
    }
    --debug_level;
    if (result == EX_OK && exec_data.trace >= 5) {
        int line = n->line;
        n->line = n->made_line;
        idebug(n, "end WHILE loop");
        n->line = line;
    }
    return result;
}

int execIf(node_s *n)
{
    int rc = EX_OK;
    bool truth = false;
    if (!pureTruth(n->child[0], truth)) {
        if ((rc = exec_node(n->child[0])))
            return rc;
        if ((rc = truthOfTop(n, truth)))
            return rc;
    }
    node_s *branch = truth ? n->child[1] : n->child[2];
    if (exec_data.trace >= 5) {
        if (truth)
            idebug(n->child[1] ? n->child[1] : n, "in IF statement");
        else if (n->child[2])
            idebug(n->child[2], "in ELSE statement");
    }
    ++debug_level;
    rc = runList(branch);
    --debug_level;
    return rc;
}

int execReserve(node_s *n)
{
    for (defn_s *d = n->value.defn; d; d = d->link) {
        int rc = push_missing(n, nullptr, d->type);
        if (rc)
            return rc;
    }
    for (defn_s *d = n->value.defn; d; d = d->link) {
        int rc = exec_node(d->code);
        if (rc)
            return rc;
    }
    return EX_OK;
}

int execGroupElem(node_s *n)
{
    int rc = exec_node(n->child[0]);
    if (rc)
        return rc;
    stkval_s &e = top_entry();
    if ((rc = cast_type(e, n, RT_INT)))
        return rc;
    defn_s *d = n->value.defn;
    int64_t index = e.value.i;
    if (!d || index < 1 || index > d->nargs) {
        ierror(n, "Bad index of %d into group '%s'", int(index), n->name);
        return EX_BADREF;
    }
    int idx = fp + d->slot + int(index) - 1;
    if (!validIndex(idx))
        return wrongType(n, e.rtype);
    do_copy_stack(sp - 1, idx);
    return EX_OK;
}

int execStatementOrValue(node_s *n)
{
    switch (n->kind) {
    case N_EXPR: {
        node_s *c = n->child[0];
        int rc;
        if (c && c->kind == N_ASSIGN && !c->next && exec_data.trace <= 8) {
            // counted here as exec_node would
            if (++insn_count >= INSN_LIMIT) {
                ierror(c, "Instruction count limit exceeded");
                rc = EX_LIMIT;
            } else if (assignStatementInPlace(c)) {
                return EX_OK; // no value was left to drop
            } else {
                rc = execAssign(c, true);
            }
        } else {
            rc = exec_node(c);
        }
        // After a failure the run ends and its stack is dropped; the
        // expression may have left no value to pop.
        if (rc == EX_OK)
            pop_entry();
        return rc;
    }
    case N_RESERVE:
        return execReserve(n);
    case N_IF:
        return execIf(n);
    case N_WHILE:
        return execWhile(n);
    case N_BREAK:
        return EX_BREAK;
    case N_CONTINUE:
        return EX_CONTINUE;
    case N_EXIT:
        return EX_STOP;
    case N_RETURN: {
        int rc = exec_node(n->child[0]);
        return rc ? rc : EX_RETURN;
    }
    case N_VAR: {
        defn_s *d = n->value.defn;
        if (d && (d->flags & DEFN_FIELD))
            return studyNode(n);
        stkval_s *e = push_entry(n);
        if (!e)
            return EX_FATAL;
        e->rtype = RT_ADDR;
        e->value.key = exec_data.key;
        e->visit = exec_data.visit;
        e->defn = d;
        e->type = d ? d->type : 0;
        return EX_OK;
    }
    case N_RVALUE:
        return execVarRvalue(n);
    case N_GROUPELEM:
        return execGroupElem(n);
    case N_ASSIGN:
        return execAssign(n, false);
    case N_CALL:
        return execCall(n);
    case N_CONST:
        return push_int(n, n->value.i, T_INT);
    case N_FLOAT:
        return push_float(n, n->value.f, T_INT);
    case N_STRING:
        return push_string(n, ec_strdup(n->value.str), T_STRING);
    case N_GT:
    case N_GE:
    case N_LT:
    case N_LE:
    case N_EQ:
    case N_NE:
        return do_compare(n);
    case N_ADD:
    case N_SUB:
    case N_MUL:
    case N_DIV:
    case N_MOD:
        return do_arith(n);
    case N_POW:
        return do_pow(n);
    case N_AND:
    case N_OR:
        return do_logical(n);
    case N_NEG:
    case N_NOT:
        return do_unary(n);
    case N_PRINTABLE:
    case N_INT:
    case N_SQRT:
    case N_MISSING:
    case N_BLANK:
    case N_MISSINGVAL:
    case N_MISSINGCODE:
    case N_LENGTH:
    case N_SUBSTR:
    case N_GETFIELD:
    case N_MATCH:
    case N_TODAY:
    case N_TIME:
    case N_STRTODATE:
    case N_DATETOSTR:
        return do_value_builtin(n);
    case N_CURKEY:
        return push_int(n, int64_t(exec_data.key), T_INT);
    case N_CURPLATE:
        return push_int(n, exec_data.plate, T_INT);
    case N_CURVISIT:
        return push_int(n, exec_data.visit, T_INT);
    case N_CURFIELD:
        return push_int(n, exec_data.field + 1, T_INT);
    default:
        if (!node_kind_made(n->kind) || n->kind == N_NULL) {
            std::printf("UNKNOWN NODE %d '%s' (line %d)\n", n->kind, n->name ? n->name : "", n->line);
            return EX_FATAL;
        }
        return studyNode(n);
    }
}

} // namespace

int exec_operand(node_s *n)
{
    // Constants and variable reads, the usual operands, without the list
    // walk of exec_node; they count as exec_node would count them.
    if (n && !n->next && exec_data.trace <= 8 && (n->kind == N_CONST || n->kind == N_RVALUE)) {
        if (++insn_count >= INSN_LIMIT) {
            ierror(n, "Instruction count limit exceeded");
            return EX_LIMIT;
        }
        if (n->kind == N_CONST)
            return push_int(n, n->value.i, T_INT);
        return execVarRvalue(n);
    }
    return exec_node(n);
}

int exec_node(node_s *list)
{
    if (!list)
        return EX_OK;
    if (!enterList(list))
        return EX_FATAL;
    int rc = EX_OK;
    for (node_s *n = list; n; n = n->next)
        if ((rc = walkNode(n)))
            break;
    --exec_depth;
    return rc;
}
