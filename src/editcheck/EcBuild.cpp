/*
 * Turns parsed declarations, statements and expressions into definitions and linked tree nodes. A
 * function is built in a fixed order: ec_func_begin() sets func_type and clears loop_count, the
 * declarations are gathered into lists, ec_func_body_start() assigns the frame slots, and
 * ec_func_end() joins the statements and stores the body. The declaration type and the tail of the
 * locals list are kept between calls, so one function must be finished before the next begins.
 * Mistakes in the script are reported through error(), after which building goes on with a usable
 * result.
 */
#include "editcheck/EcBuild.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcTree.h"

#include <cstdlib>
#include <cstring>

namespace {

// Type that ec_declare() gives to new variables; it stays in force until ec_set_decl_type()
// changes it, so one type can serve several names.
int decl_type = T_INT;
// End of the list that ec_locals_append() is extending. It belongs to one list at a time, so two
// lists cannot be built in turns.
defn_s *locals_tail = nullptr;

// The head of a node list holds a pointer to the tail, so the end is found without walking the
// list. It is valid only on the head.
node_s *lastOf(node_s *list)
{
    return list ? list->last : nullptr;
}

int lineOf(node_s *n, int fallback)
{
    return n ? n->line : fallback;
}

// Stands in for a reference that could not be resolved. Callers get a real node typed T_VOID
// instead of null, so the surrounding expression can still be built after the error.
node_s *nullRef(const char *label)
{
    node_s *n = newnode(N_NULL, label);
    n->type = T_VOID;
    return n;
}

node_s *varNode(defn_s *d, const char *name)
{
    node_s *n = newnode(N_VAR, name);
    n->flags = NF_LVALUE;
    n->value.defn = d;
    // Each node that refers to a definition is counted, here and in the functions that set
    // value.defn themselves.
    ++d->refs;
    n->type = d->type;
    return n;
}

node_s *moduleNode(const char *label, int selector)
{
    node_s *n = newnode(N_MODULE, label);
    n->value.i = selector;
    return n;
}

} // namespace

void ec_set_decl_type(int type)
{
    decl_type = type;
}

// Takes over the text: the first format is kept as the default, a later one is freed. The text
// must therefore come from malloc() and the caller must not use it after a rejected call.
void ec_date_format(char *text)
{
    if (default_date_format) {
        error("date format can only be specified once");
        std::free(text);
        return;
    }
    default_date_format = text;
}

void ec_global_decl(int type, defn_s *list)
{
    if (type == T_EDIT)
        error("'edit' cannot be used with global variable declarations");
    if (!list)
        return;
    if (!global_vars) {
        global_vars = list;
    } else {
        // Appends at the end, so globals stay in the order of their declaration. The list passed
        // in may itself be a chain.
        defn_s *g = global_vars;
        while (g->link)
            g = g->link;
        g->link = list;
    }
}

// Creates a variable of the current declaration type. With an initial value, the definition also
// carries an expression that assigns it: for "x = 5", an N_EXPR whose child is an N_ASSIGN with
// the variable in child 0 and the constant in child 2.
defn_s *ec_declare(symbol_s *sym, node_s *init)
{
    if (sym->defn)
        warning("variable '%s' hides previous/schema declaration", sym->name);
    defn_s *d = add_defn(sym, 0, 1);
    d->type = decl_type;
    d->store_type = decl_type;
    if (init) {
        node_s *assign = newnode(N_ASSIGN, "=");
        node_s *var = varNode(d, sym->name);
        assign->child[0] = var;
        assign->child[2] = make_rval(init);
        assign->type = var->type;
        assign->line = var->line;
        node_s *expr = newnode(N_EXPR, "decl_expr");
        expr->child[0] = assign;
        expr->type = assign->type;
        expr->line = assign->line;
        d->code = expr;
    }
    return d;
}

defn_s *ec_link_front(defn_s *item, defn_s *list)
{
    // Overwrites the item's own link, so the item must be a single definition and not the head of
    // a chain.
    item->link = list;
    return item;
}

defn_s *ec_param(int type, symbol_s *sym, defn_s *list)
{
    defn_s *d = add_defn(sym, 0, 1);
    d->type = type;
    d->store_type = type;
    d->link = list; // collected last first, put in order at the body's start
    return d;
}

defn_s *ec_locals_append(defn_s *locals, defn_s *decl)
{
    if (!decl)
        return locals;
    // A null list means a new function's locals begin, so the tail left from the previous list is
    // dropped.
    if (!locals)
        locals_tail = nullptr;
    if (!locals)
        locals = decl;
    else
        locals_tail->link = decl;
    locals_tail = decl;
    // One declaration may bring several variables, so the tail moves to the end of the added
    // chain. Appending C, D to A, B gives A, B, C, D with the tail at D; stopping at C would lose
    // D at the next append.
    while (locals_tail->link)
        locals_tail = locals_tail->link;
    return locals;
}

defn_s *ec_group(defn_s *groups, symbol_s *sym, node_s *members)
{
    defn_s *d = add_defn(sym, DEFN_GROUP, 1);
    d->type = T_UNKNOWN;
    d->store_type = T_UNKNOWN;
    d->code = members;
    int n = 0;
    for (node_s *m = members; m; m = m->next)
        ++n;
    // For a group, nargs holds the number of members, not arguments; ec_func_body_start() reserves
    // that many slots.
    d->nargs = n;
    d->link = groups;
    return d;
}

// Opens a function or edit and returns the definition that will receive its body. A name that is
// new gets a fresh definition; one already known but not yet defined, as after an earlier use, is
// marked as defined now. A study field is never turned into a function. Errors do not stop the
// build, so the caller always gets a definition.
defn_s *ec_func_begin(int type, symbol_s *sym)
{
    func_type = type;
    loop_count = 0;
    defn_s *d = sym->defn;
    if (d && (d->flags & DEFN_DEFINED))
        error("'%s' previously defined", sym->name);
    if (!d) {
        d = add_defn(sym, DEFN_FUNCTION | DEFN_DEFINED, 1);
        // -1 means that no argument count is known yet, which lets ec_func_body_start() skip its
        // comparison with earlier uses.
        d->nargs = -1;
        d->type = type;
    } else if (d->flags & DEFN_FIELD) {
        error("variable '%s' cannot be used as a function/edit", sym->name);
        if (d->type != type)
            error("'%s' previously implicitly declared NUMBER", sym->name);
        // The body goes to a definition of its own that no name reaches, so
        // the study's field keeps its settings for the next compilation.
        d = add_defn(nullptr, DEFN_FUNCTION | DEFN_DEFINED, 0);
        d->nargs = -1;
        d->type = type;
        return d;
    } else {
        d->flags |= DEFN_DEFINED;
        if (type == T_EDIT)
            error("edit '%s' previously used as function", sym->name);
    }
    if (d->type != type)
        error("'%s' previously implicitly declared NUMBER", sym->name);
    return d;
}

node_s *ec_func_body_start(defn_s *fn, defn_s *&params, defn_s *locals, defn_s *groups)
{
    // Parameters arrive last first: put them in order.
    defn_s *ordered = nullptr;
    for (defn_s *p = params; p;) {
        defn_s *link = p->link;
        p->link = ordered;
        ordered = p;
        p = link;
    }
    // params is a reference, so the caller's list is put in order too and can be handed to
    // ec_func_end() as it stands.
    params = ordered;
    int count = 0;
    for (defn_s *p = params; p; p = p->link, ++count) {
        // Parameters take negative slots and locals start at 0, so the two never collide. For f(a,
        // b, c) the slots are -1, -2 and -3.
        p->slot = -(count + 1);
        // argtypes has a fixed size; types beyond it are counted but not stored.
        if (count < DEFN_MAX_ARGTYPES)
            fn->argtypes[count] = p->type;
    }
    // A body defined under a field's name has a definition without a symbol, so there is no name
    // to read.
    const char *name = fn->sym ? fn->sym->name : "";
    if (count >= DEFN_MAX_ARGTYPES)
        error("'%s' has more than %d arguments", name, count);
    if (func_type == T_EDIT)
        fn->flags |= DEFN_EDIT;
    if (fn->nargs != -1 && fn->nargs != count)
        error("'%s' previously used with %d arguments", name, fn->nargs);
    fn->nargs = count;

    node_s *body = nullptr;
    int slot = 0;
    if (locals) {
        // The reserve node comes first, ahead of the group members and statements, and carries the
        // head of the locals list.
        node_s *reserve = newnode(N_RESERVE, "reserve space");
        reserve->value.defn = locals;
        for (defn_s *l = locals; l; l = l->link) {
            ++l->refs;
            l->slot = slot++;
        }
        body = reserve;
    }
    // Groups arrive last first; in that order their members fill the slots
    // after the locals when the body runs.
    for (defn_s *g = groups; g; g = g->link) {
        body = append_node(body, g->code);
        // A group's slot is that of its first member. With two locals and groups of 3 and 2
        // members in list order, the groups start at slots 2 and 5.
        g->slot = slot;
        slot += g->nargs;
    }
    return body;
}

void ec_func_end(defn_s *fn, defn_s *params, defn_s *locals, defn_s *groups, node_s *body, node_s *statements)
{
    body = append_node(body, statements);
    if (func_type != T_EDIT) {
        node_s *last = lastOf(body);
        // Only the last top-level node is examined. A function that ends in an "if" with a return
        // in both branches still gets the added "return 0", so that running off the end yields a
        // value. Edits get none.
        if (!last || last->kind != N_RETURN) {
            node_s *ret = newnode(N_RETURN, "return");
            ret->child[0] = ec_const(0);
            ret->type = T_INT;
            body = append_node(body, ret);
        }
    }
    frame_cleanup(params);
    frame_cleanup(locals);
    frame_cleanup(groups);
    // The comparison keeps the new body from being freed when it is already the stored one.
    if (fn->code && fn->code != body)
        free_node(fn->code); // a body defined twice keeps the later one
    fn->code = body;
}

// An empty statement arrives as null and becomes an expression node without a child.
node_s *ec_stmt_expr(node_s *expr)
{
    node_s *n = newnode(N_EXPR, "expression");
    n->child[0] = expr;
    if (expr) {
        n->type = expr->type;
        n->flags = expr->flags;
        n->line = expr->line;
    }
    return n;
}

node_s *ec_stmt_while(node_s *cond, node_s *body)
{
    if (check_for_assn(cond))
        warning("'while' statement expression contains assignment operator");
    node_s *n = newnode(N_WHILE, "while");
    n->child[0] = make_rval(cond);
    n->child[2] = body;
    // The node is made once the condition and body exist, so it takes the condition's line; its
    // own serves only if there is no condition.
    n->line = lineOf(cond, n->line);
    return n;
}

node_s *ec_stmt_if(node_s *cond, node_s *then, node_s *otherwise, bool withElse)
{
    if (check_for_assn(cond))
        warning("'if' statement expression contains assignment operator");
    if (!then)
        warning("'if' statement without any actions");
    node_s *n = newnode(N_IF, withElse ? "ifelse" : "if");
    n->child[0] = make_rval(cond);
    // Child 1 is the action and child 2 the alternative. Either may be null; a missing action
    // brings only a warning.
    n->child[1] = then;
    n->child[2] = otherwise;
    n->line = lineOf(cond, n->line);
    return n;
}

node_s *ec_stmt_loopctl(bool isBreak)
{
    // ec_func_begin() resets the count, so a loop in one function cannot make a stray "break" in
    // the next look valid.
    if (loop_count <= 0)
        error(isBreak ? "'break' statement not in a loop" : "'continue' statement not in a loop");
    return isBreak ? newnode(N_BREAK, "break") : newnode(N_CONTINUE, "continue");
}

node_s *ec_stmt_return(node_s *value)
{
    if (value && func_type == T_EDIT)
        error("edits cannot return values");
    if (!value && func_type != T_EDIT)
        error("functions must return values");
    node_s *n = newnode(N_RETURN, "return");
    // A return without a value still gets a constant 0 as its child, so child 0 can be read for
    // edits as well, and the node's type can be taken from it.
    n->child[0] = value ? make_rval(value) : ec_const(0);
    n->type = n->child[0]->type;
    return n;
}

node_s *ec_printnode(int kind, const char *label, node_s *list)
{
    node_s *n = newnode(kind, label);
    n->child[0] = list;
    int count = 0;
    for (node_s *a = list; a; a = a->next)
        ++count;
    // The length is stored with the node, so it need not be counted again.
    n->count = count;
    n->line = lineOf(list, n->line);
    return n;
}

node_s *ec_const(int64_t value, const char *label)
{
    node_s *n = newnode(N_CONST, label);
    n->value.i = value;
    n->type = T_INT;
    return n;
}

node_s *ec_float(double value)
{
    node_s *n = newnode(N_FLOAT, "float");
    n->value.f = value;
    // Typed T_INT like a whole number. The node's kind, not its type, tells that the number is in
    // value.f.
    n->type = T_INT;
    return n;
}

node_s *ec_string(char *text)
{
    node_s *n = newnode(N_STRING, "string");
    // Keeps the pointer itself, not a copy, so the text must not be released or reused by the
    // caller.
    n->value.str = text;
    n->type = T_STRING;
    return n;
}

node_s *ec_curfield()
{
    node_s *n = newnode(N_CURFIELD, "curr_field");
    n->type = T_INT;
    return n;
}

node_s *ec_negate(node_s *operand)
{
    if (operand && operand->kind == N_CONST) {
        // A constant is negated in place and no N_NEG node is made. Subtracting as unsigned avoids
        // signed overflow: 5 becomes -5, while the smallest 64-bit value wraps back to itself.
        operand->value.i = int64_t(0ULL - uint64_t(operand->value.i));
        return operand;
    }
    if (operand && operand->kind == N_FLOAT) {
        operand->value.f = -operand->value.f;
        return operand;
    }
    node_s *n = newnode(N_NEG, "unary minus");
    n->child[0] = make_rval(operand);
    n->type = operand ? operand->type : 0;
    n->line = lineOf(operand, n->line);
    return n;
}

node_s *ec_not(node_s *operand)
{
    node_s *n = newnode(N_NOT, "!");
    n->child[0] = make_rval(operand);
    n->type = T_INT;
    n->line = lineOf(operand, n->line);
    return n;
}

// Operands go into children 0 and 2, with child 1 left alone; comparisons use the same layout.
node_s *ec_logical(int kind, const char *label, node_s *left, node_s *right)
{
    node_s *n = newnode(kind, label);
    n->child[0] = make_rval(left);
    n->child[2] = make_rval(right);
    n->type = T_INT;
    n->line = lineOf(left, n->line);
    return n;
}

node_s *ec_compare(int kind, const char *label, node_s *left, node_s *right)
{
    return ec_logical(kind, label, left, right);
}

// Wraps values whose stored form is not what should be printed. T_UNKNOWN is included because
// group elements and relative field references carry it, so they may turn out to be dates or
// times. Other types are returned unwrapped.
node_s *ec_printable(node_s *expr)
{
    node_s *v = make_rval(expr);
    if (v && (v->type == T_DATE || v->type == T_TIME || v->type == T_UNKNOWN)) {
        node_s *p = newnode(N_PRINTABLE, "make printable");
        p->child[0] = v;
        p->type = v->type;
        p->line = v->line;
        return p;
    }
    return v;
}

node_s *ec_push_front(node_s *item, node_s *list)
{
    if (!item)
        return list;
    item->next = list;
    // The new head must know the tail: putting A before B, C sets A's last to C. The item's own
    // next is overwritten, so it must be a single node.
    item->last = list ? list->last : item;
    return item;
}

node_s *ec_module(symbol_s *sym, int selector, node_s *index)
{
    // selector indexes this table directly, so it must lie between 0 and 3.
    static const char *const labels[] = { "module", "first module", "specific module", "current module" };
    node_s *n = moduleNode(labels[selector], selector);
    if (sym) {
        if (sym->sym_class != SYM_MODULE)
            error("module '%s' is not defined", sym->name);
        node_s *name = newnode(N_STRING, "string");
        name->value.str = ec_strdup(sym->name);
        name->type = T_STRING;
        // The index follows the name in the same child list. Without a symbol the node has no
        // child and the index is not used.
        if (index)
            name = append_node(name, make_rval(index));
        n->child[0] = name;
    }
    return n;
}

// Resolves a plain name to a variable node. Functions, groups and T_VOID definitions are refused,
// and so is a module qualifier on anything but a study field. A field named without a module gets
// a default module node, so field references have one in child 0, while other variables leave it
// unset.
node_s *ec_ref_name(symbol_s *sym, node_s *module)
{
    defn_s *d = sym->defn;
    if (!d || (d->flags & (DEFN_FUNCTION | DEFN_GROUP))) {
        error("'%s' not defined or is a group or function", sym->name);
        return nullRef("Syntax Error3");
    }
    if (module && !(d->flags & DEFN_FIELD)) {
        error("'%s' not defined, is a local or is a group or function", sym->name);
        return nullRef("Syntax Error3");
    }
    if (d->type == T_VOID) {
        error("'%s' cannot be here in an expression", sym->name);
        return nullRef("Syntax Error3");
    }
    node_s *n = varNode(d, sym->name);
    if (module)
        n->child[0] = module;
    else if (d->flags & DEFN_FIELD)
        n->child[0] = moduleNode("module", 0);
    return n;
}

node_s *ec_ref_field(symbol_s *sym, node_s *key, node_s *visit, node_s *plate, node_s *module)
{
    defn_s *d = sym->defn;
    if (!d || !(d->flags & DEFN_FIELD) || (d->flags & DEFN_GROUP)) {
        error("'%s' not defined, is a local or is a group", sym->name);
        return nullRef("Syntax Error1");
    }
    node_s *n = newnode(N_FIELD, sym->name);
    n->flags = NF_LVALUE;
    n->value.defn = d;
    ++d->refs;
    n->type = d->type;
    // The order is fixed as key, visit, plate, module, with selector 0 filling in when no module
    // was given.
    node_s *args = append_node(append_node(key, visit), plate);
    n->child[0] = append_node(args, module ? module : moduleNode("any module", 0));
    return n;
}

node_s *ec_ref_group(symbol_s *sym, node_s *index)
{
    defn_s *d = sym->defn;
    if (!d || !(d->flags & DEFN_GROUP)) {
        error("'%s' not defined or is not a group", sym->name);
        return nullRef("Syntax Error2");
    }
    node_s *n = newnode(N_GROUPELEM, sym->name);
    n->flags = NF_LVALUE;
    n->value.defn = d;
    ++d->refs;
    n->type = d->type;
    n->child[0] = make_rval(index);
    return n;
}

// Builds a reference to a field by number. Form 0 is the current field and ignores expr, form 1
// adds expr to the current field, and other forms take expr as the number itself. On field 7 with
// an expr of 2, these give 7, 9 and 2.
node_s *ec_relfield(node_s *expr, int form)
{
    node_s *n = newnode(N_RELFIELD, "@T");
    n->flags = NF_LVALUE;
    n->type = T_UNKNOWN;
    if (form == 0) {
        n->child[0] = ec_curfield();
    } else if (form == 1) {
        node_s *sum = make_binary(N_ADD, "+", ec_curfield(), expr);
        sum->type = T_INT;
        n->child[0] = sum;
    } else {
        node_s *v = make_rval(expr);
        // The type is overwritten on the expression's own node, so that the field number counts as
        // an integer whatever it was before.
        if (v)
            v->type = T_INT;
        n->child[0] = v;
    }
    return n;
}

node_s *ec_attfq(node_s *key, node_s *visit, node_s *plate, node_s *field)
{
    node_s *n = newnode(N_ATTFQ, "attfq");
    n->flags = NF_LVALUE;
    n->type = T_UNKNOWN;
    // Only the field goes through make_rval() here; key, visit and plate are linked in as they
    // came.
    n->child[0] = append_node(append_node(append_node(key, visit), plate), make_rval(field));
    n->line = lineOf(n->child[0], n->line);
    return n;
}

int64_t ec_record_position(symbol_s *sym, int plate)
{
    // One name can have several definitions, so the chain is searched for a field on the wanted
    // plate.
    for (defn_s *d = sym->defn; d; d = d->next)
        if (d->plate == plate && (d->flags & DEFN_FIELD))
            return d->field;
    error(plate == 511 ? "'%s' is not a QC field name" : "'%s' is not a reason field name", sym->name);
    // 0 is also a real position, so only the reported error tells failure apart. ec_qcpair()
    // accepts 0, so passing it on brings no second error.
    return 0;
}

node_s *ec_qcpair(node_s *list, int64_t position, node_s *value)
{
    switch (position) {
    case 0:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
        break;
    default:
        // Positions count from 0 but the message counts from 1: position 5 is reported as field 6.
        // The pair is still appended, which keeps the list alternating between position and value.
        error("QC field %d may not be modified", int(position + 1));
        break;
    }
    return append_node(append_node(list, ec_const(position)), make_rval(value));
}

node_s *ec_builtin(int kind, const char *label, int type, std::initializer_list<node_s *> args)
{
    node_s *n = newnode(kind, label);
    n->type = type;
    node_s *list = nullptr;
    for (node_s *a : args)
        list = append_node(list, a);
    n->child[0] = list;
    n->line = lineOf(list, n->line);
    return n;
}

node_s *ec_tool(char *text)
{
    if (text && std::strcmp(text, "DEdavor") != 0 && std::strcmp(text, "VXvalidate") != 0
        && std::strcmp(text, "Ostrella") != 0)
        warning("vxtool() parameter not 'DEdavor', 'VXvalidate' or 'Ostrella'");
    node_s *name = newnode(N_STRING, "toolname");
    // The default is duplicated so that the node holds allocated text rather than a pointer to a
    // literal. An unfamiliar name only draws a warning and is kept.
    name->value.str = text ? text : ec_strdup("DEdavor");
    name->type = T_STRING;
    return ec_builtin(N_TOOL, "tool", T_INT, { name });
}

node_s *ec_varinfo(node_s *field, int selector, node_s *opt)
{
    // The warning applies only to references made by ec_ref_field(), whose kind is N_FIELD; the
    // node is built either way.
    if (selector == 3 && field && field->kind == N_FIELD)
        warning("fully qualified variable '%s' used with VXVAR_ENTER_VALUE", field->name);
    return ec_builtin(N_VARINFO, "varinfo", T_STRING, { field, ec_const(selector), opt });
}

node_s *ec_readwrite(int kind, const char *label, node_s *handle, node_s *second)
{
    node_s *n = newnode(kind, label);
    n->type = T_INT;
    // The handle is made printable, so a date or time used as one is wrapped first; the second
    // operand is stored unchanged.
    n->child[0] = ec_printable(handle);
    n->child[2] = second;
    n->line = lineOf(n->child[0], n->line);
    return n;
}
