/*
 * Compiles edit-check source, from a buffer or by name, and prepares the global variables for
 * later runs. Each compile entry clears global_vars, selects the input, parses, dumps the code and
 * lets setup_globals execute the initialisers on the run stack. Both entries return 0 whatever the
 * parse found, so the outcome is read from error_cnt and warning_cnt, which add up across
 * compiles. The make_ functions build the nodes and keep operands in child[0] and child[2], where
 * the interpreter looks for them.
 */
#include "editcheck/EcCompile.h"

#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcLexer.h"
#include "editcheck/EcTree.h"
#include "editcheck/StreamCodes.h"
#include "grammar.tab.h"
#include "util/CNumbers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The parser's look-ahead token and error count (defined by the generated parser).
extern int grammarchar;
extern int grammarnerrs;

int error_cnt = 0;
int warning_cnt = 0;
defn_s *global_vars = nullptr;
int func_type = 0;
int loop_count = 0;
char *default_date_format = nullptr;

namespace {

void report(bool isError, const std::string &text)
{
    // A message is a C text: an embedded NUL (a one-character token 0) ends it.
    const char *c = text.c_str();
    if (ec_hooks.compileMessage)
        ec_hooks.compileMessage(isError, c);
    else
        std::fprintf(stderr, "%s\n", c);
}

} // namespace

void error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = c_vformat(format, ap);
    va_end(ap);
    // Counted before reporting, so a hook that reads error_cnt finds this message included.
    ++error_cnt;
    report(true, text);
}

void warning(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = c_vformat(format, ap);
    va_end(ap);
    ++warning_cnt;
    report(false, text);
}

void outmem()
{
    error("out of memory - program terminated");
    std::exit(2);
}

void grammarerror(const char *message)
{
    int tok = grammarchar;
    // A one-character token is its own character code, so 59 is shown as ';'. Larger numbers are
    // named tokens, shown by their value or spelling.
    if (tok > 255) {
        // Declared outside the switch because name may still point into it when error() formats
        // the message.
        char buf[64];
        const char *name = "<unknown>";
        switch (tok) {
        case IDENT:
            name = grammarlval.sym && grammarlval.sym->name ? grammarlval.sym->name : "";
            break;
        case STRLIT:
            name = grammarlval.str ? grammarlval.str : "";
            break;
        case INTLIT:
            std::snprintf(buf, sizeof buf, "<constant %lld>", static_cast<long long>(grammarlval.i));
            name = buf;
            break;
        case FLOATLIT:
            c_snprintf(buf, sizeof buf, "<constant %f>", grammarlval.f);
            name = buf;
            break;
        default:
            if (const char *s = token_spelling(tok))
                name = s;
            break;
        }
        error("%s, near token '%s'", message, name);
    } else {
        // At the end of input the character is the NUL byte, which ends the text.
        error("%s, near token '%c'", message, tok > 0 ? tok : 0);
    }
}

int compile_obj(const char *data, int length)
{
    // Without this reset, setup_globals could take up the definitions of an earlier compile again.
    global_vars = nullptr;
    set_object_file(data, length);
    grammarparse();
    dump_code();
    setup_globals(global_vars);
    return 0;
}

int compile(const char *name)
{
    global_vars = nullptr;
    push_include(name);
    grammarparse();
    dump_code();
    setup_globals(global_vars);
    return 0;
}

void setup_globals(defn_s *list)
{
    // gp serves as the slot counter and ends as the number of globals: three definitions get slots
    // 0, 1 and 2, and gp becomes 3.
    gp = 0;
    if (list) {
        node_s *reserve = newnode(N_RESERVE, "globals");
        reserve->value.defn = list;
        for (defn_s *d = list; d; d = d->link) {
            ++d->refs;
            // Must be set before the initialisers run: slotIndex takes a slot as an absolute stack
            // index only with this flag, and otherwise adds fp.
            d->flags |= DEFN_GLOBAL;
            d->slot = gp++;
        }
        insn_count = 0;
        fp = 0;
        // Starting from an empty stack makes the first reserved entry index 0, so that stack
        // positions match the slots given out above.
        sp = 0;
        if (exec_data.trace >= 9)
            idebug(nullptr, "### GLOBALS SETUP ###");
        // Pushes a missing value for every global in link order, then runs each definition's code,
        // so an initialiser finds all the slots present.
        exec_node(reserve);
        // The globals keep their slots; whatever else a failed initialiser
        // left on the stack goes.
        while (sp > gp)
            pop_entry();
        // If reserving stopped early, blanks fill the remaining slots, because each check starts
        // with sp set to gp.
        while (sp < gp)
            push_blank(T_VOID);
        free_node(reserve);
    }
    close_file_handles();
}

// Wraps an lvalue in a node that reads its value; null and nodes that are already values come back
// unchanged.
node_s *make_rval(node_s *node)
{
    if (!node || !(node->flags & NF_LVALUE))
        return node;
    node_s *n = newnode(N_RVALUE, "rvalue");
    n->child[0] = node;
    // The flag marks a plain variable, which execVarRvalue copies straight from its slot and
    // PureCompiler can compute in place. Study fields must not get it, as their values come
    // through the readField hook.
    if (node->kind == N_VAR && !node->next && node->value.defn && !(node->value.defn->flags & DEFN_FIELD))
        n->flags = NF_VARREAD;
    n->type = node->type;
    n->line = node->line;
    return n;
}

node_s *make_assn(node_s *target, node_s *value)
{
    node_s *n;
    if (target && (target->flags & NF_LVALUE)) {
        n = newnode(N_ASSIGN, "=");
    } else {
        // The N_NULL node lets parsing go on after the error; the interpreter answers EX_FATAL if
        // it ever reaches one.
        n = newnode(N_NULL, "non-lval");
        error("LHS of expression not assignment compatible");
    }
    n->child[0] = target;
    // Only the value is wrapped for reading. The target stays an lvalue, since execAssign needs
    // its address or slot.
    n->child[2] = make_rval(value);
    if (target) {
        n->type = target->type;
        n->line = target->line;
    }
    return n;
}

// Checks a call against the symbol's definition, or creates one from the call. Calling an unknown
// f with two arguments records nargs 2, so a later call with one is reported. The node is built
// even after an error.
node_s *make_call(symbol_s *symbol, node_s *args)
{
    int count = 0;
    for (node_s *a = args; a; a = a->next)
        ++count;
    defn_s *d = symbol->defn;
    if (d) {
        if (!(d->flags & DEFN_FUNCTION))
            error("'%s' is not a function", symbol->name);
        if (d->type == T_EDIT)
            error("'%s' is an edit and cannot be called", symbol->name);
        if (d->nargs != count)
            error("'%s' previously used with %d arguments", symbol->name, d->nargs);
    } else {
        d = add_defn(symbol, DEFN_FUNCTION, 1);
        // A function first seen in a call is taken to return an integer.
        d->type = T_INT;
        d->store_type = T_INT;
        d->nargs = count;
    }
    node_s *n = newnode(N_CALL, symbol->name);
    n->child[0] = args;
    n->count = count;
    n->value.defn = d;
    n->type = d->type;
    return n;
}

node_s *make_binary(int kind, const char *label, node_s *left, node_s *right)
{
    node_s *n = newnode(kind, label);
    n->child[0] = make_rval(left);
    n->child[2] = make_rval(right);
    if (left)
        n->line = left->line;
    // Comes after the children are set, because result_type is given only the node to work from.
    n->type = result_type(n);
    return n;
}

bool check_for_assn(node_s *node)
{
    // Iterative: conditions of any depth are searched without recursion.
    if (!node)
        return false;
    std::vector<node_s *> work { node };
    while (!work.empty()) {
        node_s *n = work.back();
        work.pop_back();
        // Null children are pushed unchecked and dropped here. An N_READ node is skipped with
        // everything below it, so an assignment inside one does not count.
        if (!n || n->kind == N_READ)
            continue;
        if (n->kind == N_ASSIGN)
            return true;
        work.push_back(n->child[0]);
        work.push_back(n->child[2]);
    }
    return false;
}
