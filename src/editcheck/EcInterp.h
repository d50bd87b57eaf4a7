#pragma once

// The edit-check interpreter: one global run stack, the run context the
// handlers fill before every run, the entry point `interp` and the tree
// walker `exec_node`.

#include <cstdint>
#include <cstdlib>
#include <string>

struct node_s;
struct defn_s;

// Run types (index into `runtypes`).
enum { RT_VOID = 0, RT_INT = 1, RT_FLOAT = 2, RT_STRING = 3, RT_ADDR = 4, RT_MISSING = 5, RT_BOOL = 6 };
extern const char *const runtypes[7];

struct stkval_s
{
    int32_t rtype = 0;
    int32_t type = 0;
    union {
        int64_t i;
        double f;
        char *s; // owned, RT_STRING and RT_MISSING (null: blank)
        uint64_t key; // RT_ADDR: patient key of the record holding the field
    } value {};
    int32_t visit = 0; // RT_ADDR
    defn_s *defn = nullptr; // RT_ADDR
};

enum { RSTACK_SIZE = 1024, CALL_LIMIT = 975, INSN_LIMIT = 1000001 };

extern stkval_s rstack[RSTACK_SIZE];
extern int sp, gp, fp;

// Run codes of exec_node and interp.
enum {
    EX_OK = 0,
    EX_ERROR = 1,
    EX_BADREF = 2,
    EX_ARITH = 3,
    EX_FATAL = 4,
    EX_RETURN = 5,
    EX_BREAK = 6,
    EX_LIMIT = 7,
    EX_STOP = 8,
    EX_NOEDIT = 9,
    EX_CONTINUE = 10,
    EX_READONLY = 11
};

enum { EXF_FILES = 1, EXF_VIEWONLY = 8 };

// Event that started a run (`entry`).
enum {
    EC_ENTRY_UNKNOWN = 0,
    EC_PLATE_ENTER,
    EC_PLATE_EXIT,
    EC_FIELD_ENTER,
    EC_FIELD_EXIT,
    EC_OPEN_BINDER,
    EC_OPEN_STUDY
};

struct exec_data_s
{
    char *data = nullptr; // current record text, rewritten in place by stores
    int32_t data_len = 0;
    char *orig = nullptr;
    int32_t orig_len = 0;
    int32_t changed = 0;
    uint64_t key = 0;
    int32_t plate = 0;
    int32_t visit = 0;
    int32_t field = 0;
    int32_t trace = 0;
    int32_t level = 0;
    int32_t first_field = 0;
    std::string callbuf; // the call text being run (grows as needed)
    int32_t flags = 0;
    int32_t entry = 0;
    char *module = nullptr;
    int32_t instance = 0;
};

extern exec_data_s exec_data;
// Empties the run context, freeing the record copies (data, orig) it owns.
void reset_exec_data();
extern int insn_count;
extern int debug_level;

int interp(const char *list);
int function_exists(const char *name);
int exec_node(node_s *list);
// One operand node (no list): the same as exec_node, faster for constants and variables.
int exec_operand(node_s *node);
int ierror(node_s *node, const char *format, ...) __attribute__((format(printf, 2, 3)));
int idebug(node_s *node, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Checked stack operations, also used by the study data access: a push
// beyond the run stack reports "Interpreter Stack overflow" and returns
// null (the caller ends the node with EX_FATAL).
stkval_s *stack_overflow(node_s *node);
void pop_underflow();
char *ec_strdup(const char *text);

inline void clear_entry(stkval_s &e)
{
    if ((e.rtype == RT_STRING || e.rtype == RT_MISSING) && e.value.s)
        std::free(e.value.s);
    e = stkval_s();
}

inline stkval_s *push_entry(node_s *node)
{
    if (sp >= RSTACK_SIZE)
        return stack_overflow(node);
    stkval_s *e = &rstack[sp++];
    *e = stkval_s();
    return e;
}

inline int push_int(node_s *node, int64_t value, int type)
{
    stkval_s *e = push_entry(node);
    if (!e)
        return EX_FATAL;
    e->rtype = RT_INT;
    e->type = type;
    e->value.i = value;
    return EX_OK;
}

inline int push_float(node_s *node, double value, int type)
{
    stkval_s *e = push_entry(node);
    if (!e)
        return EX_FATAL;
    e->rtype = RT_FLOAT;
    e->type = type;
    e->value.f = value;
    return EX_OK;
}

// Takes the text (null: the empty text).
inline int push_string(node_s *node, char *owned, int type)
{
    stkval_s *e = push_entry(node);
    if (!e) {
        std::free(owned);
        return EX_FATAL;
    }
    e->rtype = RT_STRING;
    e->type = type;
    e->value.s = owned ? owned : ec_strdup("");
    return EX_OK;
}

// Takes the text; null is a blank.
inline int push_missing(node_s *node, char *owned, int type)
{
    stkval_s *e = push_entry(node);
    if (!e) {
        std::free(owned);
        return EX_FATAL;
    }
    e->rtype = RT_MISSING;
    e->type = type;
    e->value.s = owned;
    return EX_OK;
}

inline int push_blank(int type)
{
    return push_missing(nullptr, nullptr, type);
}

inline void pop_entry()
{
    if (sp <= gp) {
        pop_underflow();
        return;
    }
    clear_entry(rstack[--sp]);
}

inline stkval_s &top_entry(int below = 0)
{
    return rstack[sp - 1 - below];
}

// Copies entry src over entry dst (nothing when equal), duplicating an owned text.
inline void do_copy_stack(int dst, int src)
{
    if (dst == src)
        return;
    stkval_s &d = rstack[dst];
    const stkval_s &s = rstack[src];
    if ((d.rtype == RT_STRING || d.rtype == RT_MISSING) && d.value.s)
        std::free(d.value.s);
    d = s;
    if ((s.rtype == RT_STRING || s.rtype == RT_MISSING) && s.value.s)
        d.value.s = ec_strdup(s.value.s);
}

void close_file_handles();
void dump_stack();
