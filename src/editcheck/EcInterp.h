#pragma once

// The edit-check interpreter: one global run stack, the run context the
// handlers fill before every run, the entry point `interp` and the tree
// walker `exec_node`.

#include <cstdint>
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
extern int insn_count;
extern int debug_level;

int interp(const char *list);
int function_exists(const char *name);
int exec_node(node_s *list);
int ierror(node_s *node, const char *format, ...) __attribute__((format(printf, 2, 3)));
int idebug(node_s *node, const char *format, ...) __attribute__((format(printf, 2, 3)));
void do_copy_stack(int dst, int src);

// Checked stack operations, also used by the study data access: a push
// beyond the run stack reports "Interpreter Stack overflow" and returns
// null (the caller ends the node with EX_FATAL).
stkval_s *push_entry(node_s *node);
int push_int(node_s *node, int64_t value, int type);
int push_float(node_s *node, double value, int type);
int push_string(node_s *node, char *owned, int type); // takes the text
int push_missing(node_s *node, char *owned, int type); // null text: blank
int push_blank(int type);
void pop_entry();
void clear_entry(stkval_s &e);
inline stkval_s &top_entry(int below = 0)
{
    return rstack[sp - 1 - below];
}

void close_file_handles();
void dump_stack();
