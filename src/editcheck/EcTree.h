#pragma once

// Shared data of the edit-check compiler and interpreter: program tree
// nodes from a pooled free list, value types, the symbol table with its
// definition stacks, the per-plate table of study field definitions and
// the result-type tables of arithmetic. Process-wide, GUI thread only.

#include <cstdint>

// Value types (index into `types`).
enum {
    T_VOID = 0,
    T_INT = 1,
    T_CHOICE = 2,
    T_CHECK = 3,
    T_STRING = 4,
    T_DATE = 5,
    T_VAS = 6,
    T_TIME = 7,
    T_UNKNOWN = 8,
    T_EDIT = 9
};
extern const char *const types[10];

// Node kinds.
enum {
    N_FREE = -1,
    N_NULL = 0,
    N_ASSIGN = 1,
    N_GT = 2,
    N_GE = 3,
    N_LT = 4,
    N_LE = 5,
    N_EQ = 6,
    N_NE = 7,
    N_ADD = 8,
    N_SUB = 9,
    N_MUL = 10,
    N_DIV = 11,
    N_MOD = 12,
    N_AND = 13,
    N_OR = 14,
    N_NEG = 15,
    N_NOT = 16,
    N_MISSING = 17,
    N_BLANK = 18,
    N_MISSINGVAL = 19,
    N_MISSINGCODE = 20,
    N_POW = 21,
    N_CONST = 50,
    N_FLOAT = 51,
    N_STRING = 52,
    N_VAR = 60,
    N_GROUPELEM = 61,
    N_FIELD = 62,
    N_CURKEY = 63,
    N_CURPLATE = 64,
    N_CURVISIT = 65,
    N_LOOKUP = 66,
    N_ANYQC = 67,
    N_RESQC = 68,
    N_UNRESQC = 69,
    N_INT = 70,
    N_ADDQC = 71,
    N_CURFIELD = 73,
    N_RELFIELD = 74,
    N_GETLEVEL = 75,
    N_ADDMPQC = 76,
    N_SYSTEM = 77,
    N_LENGTH = 78,
    N_WHOAMI = 79,
    N_SUBSTR = 80,
    N_TODAY = 81,
    N_MATCH = 82,
    N_GETFIELD = 83,
    N_VARINFO = 84,
    N_TOOL = 85,
    N_DELMPQC = 86,
    N_RUN = 87,
    N_ASK = 88,
    N_OPEN = 89,
    N_READ = 90,
    N_WRITE = 91,
    N_REWIND = 92,
    N_CLOSE = 93,
    N_SQRT = 94,
    N_QCINFO = 95,
    N_ANYMPQC = 96,
    N_LOSTTEXT = 97,
    N_LOSTCODE = 98,
    N_MISSREC = 99,
    N_WHILE = 100,
    N_RESERVE = 101,
    N_RVALUE = 102,
    N_IF = 103,
    N_BREAK = 104,
    N_CONTINUE = 105,
    N_ILLEGAL = 106,
    N_MOVETO = 107,
    N_RETURN = 108,
    N_EXIT = 109,
    N_CALL = 110,
    N_MESSAGE = 111,
    N_WARNING = 112,
    N_ERROR = 113,
    N_PRINTABLE = 114,
    N_EXPR = 115,
    N_LEGAL = 116,
    N_ADDREASON = 117,
    N_EDITQC = 118,
    N_DIRECTION = 119,
    N_PLATEINFO = 120,
    N_ANYREASON = 121,
    N_REASONINFO = 122,
    N_EXECUTE = 123,
    N_ROLE = 124,
    N_ATTFQ = 125,
    N_STAY = 126,
    N_GETSEQ = 127,
    N_ACCESS = 128,
    N_AUTOREASON = 129,
    N_TRIGGER = 130,
    N_DATETOSTR = 131,
    N_STRTODATE = 132,
    N_NEED = 133,
    N_HELP = 134,
    N_PREF = 135,
    N_MODE = 136,
    N_VIEW = 137,
    N_TIME = 138,
    N_DEBUG = 140,
    N_TASK = 141,
    N_CAPTURE = 142,
    N_PREFINFO = 143,
    N_PASSWORD = 144,
    N_CENTER = 145,
    N_ENTRYPOINT = 146,
    N_PASSWDX = 147,
    N_CLOSESTUDY = 148,
    N_LOGOUT = 149,
    N_METASTATUS = 150,
    N_MAIL = 151,
    N_DISPLAY = 152,
    N_MODULE = 153,
    N_ANYQC2 = 160,
    N_QCINFO2 = 161,
    N_ACCESSINFO = 162,
    N_LASTKIND = 162
};

// True for the kind numbers that a construct of the language makes.
bool node_kind_made(int kind);

// NF_VARREAD: an N_RVALUE whose child is a program variable (not a study
// field), read by the interpreter without a walk of the child.
enum { NF_LVALUE = 0x1, NF_VARREAD = 0x100 };

struct defn_s;
struct symbol_s;

struct node_s
{
    int32_t kind;
    const char *name;
    node_s *next;
    node_s *last;
    int32_t type;
    int32_t flags;
    int32_t count;
    const char *file;
    int32_t line;
    int32_t made_line;
    node_s *child[3];
    union {
        int64_t i;
        double f;
        char *str;
        defn_s *defn;
    } value;
    // Set by the interpreter on first use: above 0 when the node is an
    // integer expression it may compute without the run stack, -1 when not.
    // A variable read (or the length of a text variable) keeps its
    // variable's slot, which is fixed once compiled: 2 for a global's, 1 for
    // one counted from the frame.
    int32_t pure;
    int32_t pure_slot;
    // The interpreter's steps for the node as an expression computed in
    // place: code_at is 1 past their place in its list (0: the walker takes
    // it), valid while code_gen equals node_generation.
    int32_t code_at;
    uint32_t code_gen;
    // The same for the head of a statement list: its plan.
    int32_t plan_at;
    uint32_t plan_gen;
};

// Changes whenever nodes are released, so that whatever the interpreter
// worked out from the tree is worked out again.
extern uint32_t node_generation;

enum {
    DEFN_FUNCTION = 0x1,
    DEFN_FIELD = 0x2,
    DEFN_DEFINED = 0x4,
    DEFN_EDIT = 0x8,
    DEFN_GROUP = 0x10,
    DEFN_REQUIRED = 0x20,
    DEFN_GLOBAL = 0x40,
    DEFN_STANDARD = 0x80,
    DEFN_ESSENTIAL = 0x100
};

enum { SYM_PROGRAM = 0, SYM_FIELD = 2, SYM_MODULE = 0x200 };

struct symbol_s
{
    char *name;
    symbol_s *next;
    defn_s *defn;
    int32_t sym_class; // "class" in the tables; a keyword in C++
};

enum { DEFN_MAX_ARGTYPES = 32, DEFN_CODES = 100 };

// A field's coding table: 100 codes, then 100 owned labels.
struct defn_codes_s
{
    int32_t code[DEFN_CODES];
    char *label[DEFN_CODES];
};

struct defn_s
{
    symbol_s *sym;
    defn_s *next;
    node_s *code;
    int32_t refs;
    int32_t type;
    int32_t store_type;
    int32_t flags;
    int32_t plate;
    int32_t field;
    char *format;
    char *legal;
    char *desc;
    char *longname;
    char *help;
    char *prompt;
    char *units;
    char *comment;
    char *visibility;
    int32_t code0;
    int32_t slot;
    int32_t nargs;
    int32_t argtypes[DEFN_MAX_ARGTYPES];
    defn_s *link;
    int32_t cutoff_year;
    int32_t rounding;
    defn_codes_s *codes;
    char *module;
    int32_t instance;
    // Every live definition is also on one registry list, so that a
    // recompilation can reclaim definitions that error recovery dropped.
    defn_s *reg_prev;
    defn_s *reg_next;
};

enum { PLATE_TABLE_SIZE = 512, HASH_SIZE = 31 };

struct plate_fields_s
{
    int32_t count;
    char *name;
    int32_t keyinfo; // 1 when the plate's records carry a sequence field, else 2
    defn_s **defs;
};

extern plate_fields_s plate_fields_defn[PLATE_TABLE_SIZE];
extern symbol_s *hashtable[HASH_SIZE];
extern int free_node_count;

extern const int tab_add[8][8];
extern const int tab_sub[8][8];
extern const int tab_muldiv[8][8];

// The result type of an arithmetic node of this kind over operand types lt
// and rt (0 for a type outside the tables); inline, as every evaluated
// operator asks it.
inline int table_type(int kind, int lt, int rt)
{
    if (lt < 0 || lt > 7 || rt < 0 || rt > 7)
        return 0;
    switch (kind) {
    case N_ADD:
        return tab_add[lt][rt];
    case N_SUB:
        return tab_sub[lt][rt];
    default:
        return tab_muldiv[lt][rt];
    }
}

// Nodes
node_s *newnode(int kind, const char *name);
node_s *free_node(node_s *list);
int result_type(node_s *node);
void dump_node(int depth, node_s *list);
void sanitize(char *text);
// Appends a node list to a list (either may be null); returns the head.
node_s *append_node(node_s *list, node_s *item);

// Symbols and definitions
unsigned symbol_hash(const char *name);
symbol_s *vxlookup(const char *name, int sym_class, int create);
defn_s *add_defn(symbol_s *symbol, int flags, int scoped);
defn_s *find_defn(int plate, int field);
void free_defn(defn_s *defn);
defn_s *frame_cleanup(defn_s *list);
void syminit();
// Sets a plate's entry of plate_fields_defn (slots all null); plates 1 to 501, 510, 511.
bool set_plate_fields(int plate, int count, const char *name, int keyinfo);

// Whole program
void free_code();
void release_globals();
void dump_code();
void dump_entry();
void dump_syms();

// Owned copy of a text; ends the process on exhausted memory.
char *ec_strdup(const char *text);
