/*
 * Builds, links and frees the program tree and symbol data that the edit-check compiler and
 * interpreter share. newnode() takes nodes from a free list, append_node() chains them and
 * free_node() puts them back, while a definition can sit on a symbol's stack, on a registry list
 * and behind a reference count at once. free_code() releases the trees before the definitions they
 * refer to, then sweepPool() collects the nodes no tree reached. syminit() goes further and drops
 * the symbols and most plate entries too. The remaining functions work out arithmetic result types
 * and print the tree and the symbols.
 */
#include "editcheck/EcTree.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcLexer.h"
#include "util/CNumbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The order must follow the T_ constants, since dump_node() indexes this with a node's type; a
// type outside 0 to 9 is printed as entry 0.
const char *const types[10] = { "VOID", "INT", "CHOICE", "CHECK", "STRING", "DATE", "VAS", "TIME", "UNKNOWN", "EDIT" };

// Indexed by plate number. An entry owns its name and its array of pointers, but not the
// definitions the pointers lead to: replacing an entry frees only the first two.
plate_fields_s plate_fields_defn[PLATE_TABLE_SIZE];
symbol_s *hashtable[HASH_SIZE];
int free_node_count = 0;
uint32_t node_generation = 1;

// clang-format off
const int tab_add[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 0, 0, 0, 4, 0, 0, 0},
    {0, 5, 5, 5, 0, 0, 5, 0},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 7, 7, 7, 0, 0, 7, 7},
};
// The row is the left operand's type, the column the right one's, and 0 means the pair is not
// allowed. Two dates subtract to a number, tab_sub[5][5] = 1, whereas tab_add[5][5] = 0 refuses to
// add them; a date minus an integer stays a date, tab_sub[5][1] = 5.
const int tab_sub[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 5, 5, 5, 0, 1, 5, 0},
    {0, 1, 1, 1, 0, 5, 1, 7},
    {0, 7, 7, 7, 0, 0, 7, 1},
};
// A time may be scaled by a number, [7][1] = 7, but not combined with another time, [7][7] = 0.
// Dates and strings have only zeros here.
const int tab_muldiv[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 0, 1, 7},
    {0, 1, 1, 1, 0, 0, 1, 7},
    {0, 1, 1, 1, 0, 0, 1, 7},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 0, 1, 7},
    {0, 7, 7, 7, 0, 0, 7, 0},
};
// clang-format on

namespace {

enum { NODE_BLOCK = 1024 };

// Head of the free list, chained through node_s::next; null makes newnode() allocate another
// block.
node_s *next_node = nullptr;
std::vector<node_s *> node_blocks; // never given back; kept reachable
defn_s *defn_registry = nullptr;

// Puts the definition at the head. reg_prev is not written, so it must already be null, as calloc
// in add_defn() leaves it.
void registerDefn(defn_s *d)
{
    d->reg_next = defn_registry;
    if (defn_registry)
        defn_registry->reg_prev = d;
    defn_registry = d;
}

void unregisterDefn(defn_s *d)
{
    if (d->reg_prev)
        d->reg_prev->reg_next = d->reg_next;
    else
        defn_registry = d->reg_next;
    if (d->reg_next)
        d->reg_next->reg_prev = d->reg_prev;
}

// Frees the definition whatever its count, with the texts and code labels it owns. It neither
// releases d->code nor takes the definition off its symbol's stack, so a caller must have dealt
// with both.
void destroyDefn(defn_s *d)
{
    unregisterDefn(d);
    std::free(d->module);
    std::free(d->format);
    std::free(d->help);
    std::free(d->desc);
    std::free(d->legal);
    std::free(d->longname);
    std::free(d->prompt);
    std::free(d->units);
    std::free(d->comment);
    std::free(d->visibility);
    if (d->codes) {
        for (char *label : d->codes->label)
            std::free(label);
        std::free(d->codes);
    }
    std::free(d);
}

// Releases what one node owns and puts it back on the free list.
void releaseOne(node_s *n)
{
    switch (n->kind) {
    case N_RESERVE:
        for (defn_s *d = n->value.defn; d;) {
            // Read before free_defn(), which may free d along with its link.
            defn_s *link = d->link;
            free_node(d->code);
            // Cleared because the definition can outlive this call when other references remain,
            // and its code must not be released a second time.
            d->code = nullptr;
            free_defn(d);
            d = link;
        }
        break;
    case N_VAR:
    case N_GROUPELEM:
    case N_FIELD:
        if (n->value.defn)
            free_defn(n->value.defn);
        break;
    case N_STRING:
        std::free(n->value.str);
        break;
    default:
        break;
    }
    // Zeroing alone would leave kind at 0, which is N_NULL and counts as in use; N_FREE is -1 and
    // has to be set explicitly.
    std::memset(n, 0, sizeof *n);
    n->kind = N_FREE;
    n->next = next_node;
    next_node = n;
    ++free_node_count;
}

// Nodes that error recovery dropped are still marked in use in the pool;
// once no program is left they are reclaimed, strings and references
// included. Definitions that nothing holds any more go with them.
void sweepPool()
{
    // When free_code() calls this, the definitions that leftover nodes point at may already be
    // destroyed. The value is therefore zeroed and the kind changed to N_NULL, so that
    // releaseOne() follows no stale pointer. Strings keep their value, as the node itself owns the
    // text.
    for (node_s *block : node_blocks)
        for (int i = 0; i < NODE_BLOCK; ++i)
            if (block[i].kind != N_FREE) {
                // Definitions are reclaimed below, whatever their count.
                if (block[i].kind != N_STRING)
                    block[i].value.i = 0;
                if (block[i].kind == N_RESERVE || block[i].kind == N_VAR || block[i].kind == N_GROUPELEM
                    || block[i].kind == N_FIELD)
                    block[i].kind = N_NULL;
                releaseOne(&block[i]);
            }
    for (defn_s *d = defn_registry; d;) {
        defn_s *nx = d->reg_next;
        // Field definitions survive the sweep even when no symbol lists them, because plate
        // entries may still point at them.
        if (!(d->flags & DEFN_FIELD)) {
            bool onStack = false;
            if (d->sym)
                for (defn_s *s = d->sym->defn; s; s = s->next)
                    onStack = onStack || s == d;
            if (!onStack)
                destroyDefn(d);
        }
        d = nx;
    }
}

} // namespace

// Null is copied as an empty text, so the result is never null and belongs to the caller, who
// releases it with free().
char *ec_strdup(const char *text)
{
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    char *s = static_cast<char *>(std::malloc(n + 1));
    if (!s)
        outmem();
    std::memcpy(s, text, n + 1);
    return s;
}

// The excluded ranges are the gaps in the N_ numbering: 72, for instance, lies between N_ADDQC at
// 71 and N_CURFIELD at 73. A new kind placed in a gap has to be let through here, or dump_node()
// prints it as unknown and skips its children.
bool node_kind_made(int kind)
{
    if (kind < 0 || kind > N_LASTKIND)
        return false;
    if ((kind >= 22 && kind <= 49) || (kind >= 53 && kind <= 59) || kind == 72 || kind == 139
        || (kind >= 154 && kind <= 159))
        return false;
    return true;
}

// What the interpreter worked out from the tree is worked out again; the 0
// of a fresh node's marks never matches.
static void treeChanged()
{
    if (++node_generation == 0)
        node_generation = 1;
}

// Returns a zeroed node that forms a list of one. The name pointer is stored, not copied, and is
// not freed with the node, so the text must outlive it.
node_s *newnode(int kind, const char *name)
{
    if (!next_node) {
        node_s *block = static_cast<node_s *>(std::calloc(NODE_BLOCK, sizeof(node_s)));
        if (!block) {
            error("out of memory in newnode()");
            std::exit(2);
        }
        node_blocks.push_back(block);
        for (int i = 0; i < NODE_BLOCK; ++i) {
            // Marks the fresh nodes as free; calloc leaves kind 0, which sweepPool() would take
            // for nodes in use.
            block[i].kind = N_FREE;
            block[i].next = i + 1 < NODE_BLOCK ? &block[i + 1] : nullptr;
        }
        next_node = block;
        free_node_count += NODE_BLOCK;
    }
    node_s *n = next_node;
    next_node = n->next;
    --free_node_count;
    treeChanged();
    std::memset(n, 0, sizeof *n);
    n->kind = kind;
    n->name = name;
    // A single node is its own tail, which append_node() relies on.
    n->last = n;
    n->file = file_name;
    n->line = line_number;
    n->made_line = line_number;
    return n;
}

// Releases the node, the siblings after it and all their children, not just the one node. The
// result is always null, so a caller can clear its pointer in the same statement.
node_s *free_node(node_s *list)
{
    // An explicit work list: trees of any depth are released without
    // recursion on the C++ stack.
    std::vector<node_s *> work;
    treeChanged();
    if (list)
        work.push_back(list);
    while (!work.empty()) {
        node_s *n = work.back();
        work.pop_back();
        for (; n;) {
            if (n->kind == N_FREE) {
                std::printf("freeing FREE node!\n");
                break; // never enters the free list twice
            }
            for (int c = 0; c < 3; ++c)
                if (n->child[c])
                    work.push_back(n->child[c]);
            // Saved first, since releaseOne() reuses next for the free list.
            node_s *nx = n->next;
            releaseOne(n);
            n = nx;
        }
    }
    return nullptr;
}

// Runs in constant time because the head's last points at the tail. Only the head's last is kept
// current, so both arguments must be heads of their lists: appending C-D to A-B links B to C and
// sets A's last to D.
node_s *append_node(node_s *list, node_s *item)
{
    if (!list)
        return item;
    if (!item)
        return list;
    list->last->next = item;
    list->last = item->last;
    return list;
}

// Reads the operand types from child[0] and child[2]; a missing operand counts as type 0 and so
// ends as incompatible. An error is reported here, and the returned 0 tells the caller that no
// type fits.
int result_type(node_s *node)
{
    int lt = node->child[0] ? node->child[0]->type : 0;
    int rt = node->child[2] ? node->child[2]->type : 0;
    // T_UNKNOWN is 8, one past the tables. It is passed upwards without a message, so an operand
    // whose type is not known does not raise a mismatch error.
    if (lt == T_UNKNOWN || rt == T_UNKNOWN)
        return T_UNKNOWN;
    const int(*tab)[8] = nullptr;
    switch (node->kind) {
    case N_ADD:
        tab = tab_add;
        break;
    case N_SUB:
        tab = tab_sub;
        break;
    case N_MUL:
    case N_DIV:
    case N_MOD:
    case N_POW:
        tab = tab_muldiv;
        break;
    default:
        error("no result table for '%s' operator", node->name);
        error("incompatible types for '%s' operator", node->name);
        return 0;
    }
    int r = (lt >= 0 && lt < 8 && rt >= 0 && rt < 8) ? tab[lt][rt] : 0;
    if (!r)
        error("incompatible types for '%s' operator", node->name);
    return r;
}

namespace {

enum { DUMP_STATES = 128 };
int nodetype[DUMP_STATES];

int &state(int depth)
{
    // Trees deeper than the connector table share its last state.
    return nodetype[depth < DUMP_STATES ? depth : DUMP_STATES - 1];
}

// Printing stops this deep, so that no tree can exhaust the C++ stack.
enum { DUMP_MAX_DEPTH = 2000 };

} // namespace

// Prints a list one node per line, with the children indented beneath. The depth shows which child
// a line is: child[0] is one step deeper, child[2] two and child[1] three, and they are printed in
// the order 1, 2, 0.
void dump_node(int depth, node_s *list)
{
    if (!list)
        return;
    if (depth > DUMP_MAX_DEPTH) {
        std::printf("... (tree too deep)\n");
        return;
    }
    state(depth) = 1;
    for (node_s *n = list; n; n = n->next) {
        // State 2 marks the last sibling, so the lines of its children get blanks instead of a
        // vertical bar in this column.
        if (!n->next)
            state(depth) = 2;
        for (int i = 0; i < depth; ++i) {
            int s = state(i);
            std::fputs(s == 2 ? "    " : s == 1 ? "|   " : "+---", stdout);
        }
        const char *label = n->name ? n->name : "";
        const char *file = n->file ? n->file : "";
        if (n->kind == N_NULL) {
            std::printf("NULL '%s' (%s:%d)\n", label, file, n->line);
            continue;
        }
        if (!node_kind_made(n->kind)) {
            std::printf("unknown type %d '%s' (%s:%d)\n", n->kind, label, file, n->line);
            continue;
        }
        switch (n->kind) {
        case N_CONST:
            std::printf("%s=%lld (%s:%d)\n", label, static_cast<long long>(n->value.i), file, n->line);
            continue;
        case N_FLOAT:
            std::fputs(c_format("%s=%f (%s:%d)\n", label, n->value.f, file, n->line).c_str(), stdout);
            continue;
        case N_STRING:
            std::printf("%s='%s' (%s:%d)\n", label, n->value.str ? n->value.str : "", file, n->line);
            continue;
        case N_RESERVE:
            std::printf("%s (%s:%d)\n", label, file, n->line);
            // The definitions of a block are chained by link, not next, and each may carry a tree
            // of its own.
            for (defn_s *d = n->value.defn; d; d = d->link)
                dump_node(depth + 1, d->code);
            continue;
        case N_MODULE:
            std::printf("'%s' code=%lld (%s:%d)\n", label, static_cast<long long>(n->value.i), file, n->line);
            break;
        default: {
            int t = n->type >= 0 && n->type < 10 ? n->type : 0;
            std::printf("'%s' (type=%s) (%s:%d)\n", label, types[t], file, n->line);
            break;
        }
        }
        state(depth + 1) = 1;
        state(depth + 2) = 1;
        dump_node(depth + 3, n->child[1]);
        dump_node(depth + 2, n->child[2]);
        dump_node(depth + 1, n->child[0]);
    }
}

// Works in place and keeps the length. Bytes from 0x7f up are left alone, so UTF-8 text passes
// through unchanged.
void sanitize(char *text)
{
    for (; text && *text; ++text)
        if (*text == '|' || (static_cast<unsigned char>(*text) >= 0x01 && static_cast<unsigned char>(*text) <= 0x1f))
            *text = ' ';
}

// Shifts in four bits per character and folds the top four back, so h stays below 2^28 and the
// next shift loses nothing. For "ab", 97 * 16 + 98 = 1650, and 1650 % 31 gives bucket 7. The
// signed char cast gives the same bucket whether or not plain char is signed.
unsigned symbol_hash(const char *name)
{
    uint32_t h = 0;
    for (const char *p = name; *p; ++p) {
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        uint32_t g = h & 0xf0000000u;
        if (g) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return h % HASH_SIZE;
}

// Finds a symbol by name alone: one that exists is returned with the class it already has, and
// sym_class matters only on creation. Without create, an absent name gives null.
symbol_s *vxlookup(const char *name, int sym_class, int create)
{
    if (!name)
        return nullptr;
    unsigned h = symbol_hash(name);
    symbol_s **tail = &hashtable[h];
    for (symbol_s *s = hashtable[h]; s; s = s->next) {
        if (std::strcmp(s->name, name) == 0)
            return s;
        tail = &s->next;
    }
    if (!create)
        return nullptr;
    symbol_s *s = static_cast<symbol_s *>(std::calloc(1, sizeof(symbol_s)));
    if (!s)
        outmem();
    s->name = ec_strdup(name);
    s->sym_class = sym_class;
    *tail = s;
    return s;
}

// The new definition starts with one reference. A scoped one goes on top of the symbol's stack and
// hides those below until frame_cleanup() removes it; others go to the bottom. Without a symbol it
// is reachable only through the registry and the returned pointer.
defn_s *add_defn(symbol_s *symbol, int flags, int scoped)
{
    defn_s *d = static_cast<defn_s *>(std::calloc(1, sizeof(defn_s)));
    if (!d)
        outmem();
    d->sym = symbol;
    d->flags = flags;
    d->refs = 1;
    registerDefn(d);
    if (!symbol)
        return d;
    if (scoped) {
        d->next = symbol->defn;
        symbol->defn = d;
    } else {
        defn_s **p = &symbol->defn;
        while (*p)
            p = &(*p)->next;
        *p = d;
    }
    return d;
}

// Fields count from 0, so a plate with 3 fields answers for 0 to 2. Plates 510 and 511 have
// entries but are not found here, and a slot not filled yet gives null as well.
defn_s *find_defn(int plate, int field)
{
    if (plate < 1 || plate > 501 || field < 0)
        return nullptr;
    const plate_fields_s &e = plate_fields_defn[plate];
    if (field >= e.count || !e.defs)
        return nullptr;
    return e.defs[field];
}

// Refuses plates outside 1 to 501, 510 and 511 before touching anything. The old name is freed
// before the new one is copied, so name must not point at this entry's own text.
bool set_plate_fields(int plate, int count, const char *name, int keyinfo)
{
    if (plate < 1 || plate >= PLATE_TABLE_SIZE || (plate > 501 && plate < 510) || count < 0)
        return false;
    plate_fields_s &e = plate_fields_defn[plate];
    std::free(e.name);
    std::free(e.defs);
    e.count = count;
    e.name = ec_strdup(name);
    e.keyinfo = keyinfo;
    e.defs = count ? static_cast<defn_s **>(std::calloc(size_t(count), sizeof(defn_s *))) : nullptr;
    if (count && !e.defs)
        outmem();
    return true;
}

// Drops one reference and destroys the definition when none is left. The symbol's stack is not
// updated, so a definition still listed there has to keep a reference.
void free_defn(defn_s *defn)
{
    if (!defn)
        return;
    if (--defn->refs > 0)
        return;
    destroyDefn(defn);
}

// Ends a scope: each definition on the link chain leaves its symbol's stack, which brings the one
// it hid back into view, and then loses one reference. Nodes that still refer to it keep it alive.
defn_s *frame_cleanup(defn_s *list)
{
    for (defn_s *d = list; d;) {
        defn_s *link = d->link;
        if (d->sym) {
            defn_s **p = &d->sym->defn;
            while (*p && *p != d)
                p = &(*p)->next;
            if (*p)
                *p = d->next;
        }
        d->next = nullptr;
        free_defn(d);
        d = link;
    }
    return nullptr;
}

void syminit()
{
    // Must come first: it releases the trees and the non-field definitions while the symbols still
    // exist, leaving only field definitions for the loop below.
    free_code();
    for (symbol_s *&head : hashtable) {
        for (symbol_s *s = head; s;) {
            symbol_s *nx = s->next;
            for (defn_s *d = s->defn; d;) {
                defn_s *dn = d->next;
                destroyDefn(d);
                d = dn;
            }
            std::free(s->name);
            std::free(s);
            s = nx;
        }
        head = nullptr;
    }
    for (int p = 0; p <= 501; ++p) {
        std::free(plate_fields_defn[p].name);
        std::free(plate_fields_defn[p].defs);
        plate_fields_defn[p] = plate_fields_s();
    }
    // Field definitions that were on no stack (510 and 511 keep theirs).
    sweepPool();
}

void release_globals()
{
    // Slots 0 to gp - 1 are popped from the top: with gp at 3, slots 2, 1 and 0 are released, and
    // sp and gp both end at 0.
    sp = gp;
    gp = 0;
    while (sp > 0) {
        --sp;
        stkval_s &e = rstack[sp];
        if (e.rtype == RT_STRING || e.rtype == RT_MISSING)
            std::free(e.value.s);
        e = stkval_s();
    }
}

void free_code()
{
    release_globals();
    for (symbol_s *s : hashtable)
        for (; s; s = s->next)
            for (defn_s *d = s->defn; d; d = d->next) {
                // Code without DEFN_DEFINED is only unhooked; its nodes return to the free list in
                // sweepPool().
                if (d->flags & DEFN_DEFINED)
                    free_node(d->code);
                d->code = nullptr;
            }
    // A separate pass, because releasing one symbol's tree can drop references to another symbol's
    // definitions; all trees must be gone before any definition is destroyed outright.
    for (symbol_s *s : hashtable)
        for (; s; s = s->next) {
            defn_s **p = &s->defn;
            while (*p) {
                defn_s *d = *p;
                if (d->flags & DEFN_FIELD) {
                    p = &d->next;
                } else {
                    *p = d->next;
                    destroyDefn(d);
                }
            }
        }
    std::free(default_date_format);
    default_date_format = nullptr;
    sweepPool();
    lexer_release_names();
    // After the sweep the count covers the whole pool, a multiple of NODE_BLOCK.
    if (exec_data.trace)
        std::printf("\n\nNode memory freed: %d nodes available.\n", free_node_count);
}

// Does more than print: a function that was declared but never defined is reported through error()
// even when tracing is off.
void dump_code()
{
    for (symbol_s *s : hashtable)
        for (; s; s = s->next)
            for (defn_s *d = s->defn; d; d = d->next) {
                if (!(d->flags & DEFN_FUNCTION))
                    continue;
                if (d->flags & DEFN_DEFINED) {
                    if (exec_data.trace) {
                        std::printf("\n%s:\n", s->name);
                        dump_node(0, d->code);
                    }
                } else {
                    error("'%s' not defined", s->name);
                }
            }
}

// Looks only at the top definition of each symbol, unlike dump_code() and dump_syms(), which walk
// the whole stack.
void dump_entry()
{
    for (symbol_s *s : hashtable)
        for (; s; s = s->next)
            if (s->defn && (s->defn->flags & DEFN_FUNCTION) && (s->defn->flags & DEFN_DEFINED))
                std::printf("%s\n", s->name);
}

void dump_syms()
{
    for (symbol_s *s : hashtable)
        for (; s; s = s->next)
            for (defn_s *d = s->defn; d; d = d->next) {
                std::printf("%s: flags=%X plate=%d, field=%d, type=%d ", s->name, unsigned(d->flags), d->plate,
                    d->field, d->type);
                if (d->format)
                    std::printf("format='%s'\n", d->format);
                else
                    std::printf("\n");
            }
}
