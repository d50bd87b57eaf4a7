#pragma once

#include <memory>
#include <string>

// The listing expression language: integer, real and text values, operators
// of fixed precedence, 31 built-in functions and named variables. Every
// evaluate() scans, brackets, parses and evaluates its text afresh; only the
// variables, the last result and the last message outlive a call. Failures
// are result codes (0 success, 1 error of the expression, 2 out of memory)
// with a message, never exceptions.

// Value types.
enum { VX_INT = 0, VX_REAL = 1, VX_TEXT = 2 };

// One typed value: operands, variables and results.
struct val_s
{
    int vtype = VX_INT;
    union {
        long long ival;
        double dval;
        char *sval; // NUL-terminated UTF-8, owned by whoever holds the value
    };
    val_s()
        : ival(0)
    { }
};

// One allocation of a memory list; the block follows the node.
struct mem_s
{
    mem_s *next_blk;
    void *blk;
};

struct var_s
{
    var_s *next_var;
    char *vname;
    val_s vval;
};

// Token codes.
enum {
    TK_OPEN = 0,
    TK_CLOSE = 1,
    TK_VXN = 2,
    TK_VAL = 3,
    TK_ADD = 4,
    TK_SUB = 5,
    TK_MUL = 6,
    TK_DIV = 7,
    TK_MOD = 8,
    TK_POW = 9,
    TK_AND = 10,
    TK_OR = 11,
    TK_BAND = 12,
    TK_BOR = 13,
    TK_BXOR = 14,
    TK_EQ = 15,
    TK_NE = 16,
    TK_LT = 17,
    TK_GT = 18,
    TK_LE = 19,
    TK_GE = 20,
    TK_SHL = 21,
    TK_SHR = 22,
    TK_ASSIGN = 23,
    TK_NEG = 24,
    TK_NOT = 25,
    TK_HAS = 26,
    TK_HASNOT = 27,
    TK_FUNC = 28,
    TK_SEP = 29,
    TK_BLANK = 30,
    TK_BAD = 31
};

struct tok_s
{
    tok_s *next_tok;
    var_s *var;
    val_s lit;
    int ttype;
    int fcode;
    char *name;
    char *name_end;
};

class VXeval
{
public:
    VXeval();
    ~VXeval();
    VXeval(const VXeval &) = delete;
    VXeval &operator=(const VXeval &) = delete;

    int evaluate(const char *text);
    // 1 when the text evaluates without error in check mode, else 0.
    int checkSyntax(const char *text);
    // Valid until the next evaluate(), clear() or destruction.
    val_s *getResult() { return &last_val; }
    // UTF-8; empty after a success.
    const char *getErrMsg() const { return err_text.c_str(); }
    void setCutoffYear(int year) { cutoff_yr = year < 1900 ? 1900 : year; }
    int getCutoffYear() const { return cutoff_yr; }
    void clear();

    // Definitions; an absent, empty or badly starting name is refused (null).
    var_s *addDefine(const char *name, const char *text);
    var_s *addDefine(const char *name, double value);
    var_s *addDefine(const char *name, long long value);
    var_s *addDefine(const char *name, long value);
    var_s *addDefine(const char *name, int value);

    // The number of the text evaluate() was last given: it changes whenever
    // a call brings another text.
    unsigned keptTextNumber() const { return kept_number; }
    // evaluate() again of the text last given, for a caller that knows it
    // unchanged while keptTextNumber() gives `number`, without reading it:
    // -1 when that number is past or the text is not one kept taken apart
    // (evaluate() it then), else what evaluate() returns.
    int evaluateKept(unsigned number);

    // The number of the table's contents: a variable addDefine returned is
    // valid, and the only one of its name, while this stays the same.
    unsigned tableGeneration() const { return var_generation; }

    int is_valid_vxn(const char *name) const;
    var_s *find_vxn(const char *name) const;
    var_s *add_vxn(const char *name, const val_s *value);
    // The variables, newest first.
    const var_s *getVarTable() const { return var_table; }

    // Diagnostics on standard output.
    void dump_vxn() const;
    void dump_tok(const tok_s *first) const;
    void dump_op(int code) const;

    // Dates as Julian Day Numbers; texts as UTF-8.
    static int to_julian(int year, int month, int day);
    static int year(int jd);
    static int month(int jd);
    static int day(int jd);
    // -1 when invalid.
    int julian(const char *text) const;
    static int vxtime(const char *text);
    static int today();
    static std::string field(const char *text, int n);
    static std::string substr(const char *text, int n1, int n2);
    static std::string toupper(const char *text);
    static std::string tolower(const char *text);
    static int index(const char *s1, const char *s2);
    static int length(const char *text);

    static const char *const func_names[32];

protected:
    int cutoff_yr = 1990;
    bool syntax_only = false;
    // Grows as needed: a long variable name never cuts a message.
    std::string err_text;
    unsigned char char_class[256];
    var_s *var_table = nullptr;
    bool has_table = true;
    val_s last_val;
    // One block that every evaluation reuses for the small allocations of
    // its list; what does not fit goes on the list as separate blocks.
    char *arena = nullptr;
    size_t arena_cap = 0;
    size_t arena_used = 0;
    mem_s **arena_list = nullptr;
    // Bumped whenever the table is emptied: a variable found in the table
    // stays where it is while this stays the same.
    unsigned var_generation = 0;

    void init_sym();
    void set_error(const char *message);
    void set_error(const std::string &utf8);

    // Memory lists.
    void *new_mem(mem_s **list, int size);
    static void free_mem(mem_s *list);
    char *dup_text(mem_s **list, const char *text);
    val_s *copy_val(mem_s **list, val_s *to, const val_s *from);
    static void free_val(val_s *value);
    void free_tab();

    // Scanning and parsing.
    int do_scan(mem_s **list, const char *text, tok_s **first);
    int read_val(mem_s **list, char **cursor, val_s *out);
    int check_tok(mem_s **list, tok_s *first);
    int do_eval(mem_s **list, tok_s **first);
    int wrap_expr(mem_s **list, tok_s **first);
    int wrap_func(mem_s **list, tok_s *func);
    int count_tok(tok_s *first, int *operands, int *operators);
    static int op_order(const tok_s *token);
    static bool no_para_func(const tok_s *token);

private:
    struct EvalState;
    // A text evaluated twice in a row that is only comparisons of variables
    // and values joined by "&&" and "||" is kept taken apart: evaluating it
    // again compares the values directly, with the same results.
    struct Compiled;
    struct KeptComparison;
    std::unique_ptr<Compiled> compiled;
    void compile(const char *text);
    bool evaluateCompiled(const char *text);
    bool evaluateKeptForm(const char *text);
    static long long keptComparison(const KeptComparison &cmp);
    unsigned kept_number = 0;
    // evaluate() the long way: scan, bracket, parse and evaluate.
    int evaluateFull(const char *text);
    void clearResult();
    tok_s *new_tok(mem_s **list, int type);
    int apply(EvalState &st, int opIndex);
    int apply_func(EvalState &st, tok_s *func);
    int num_text(mem_s **list, val_s *value);
};
