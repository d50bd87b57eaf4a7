#pragma once

// Compiling the edit-check stream: message counting, the tree builders the
// grammar's actions use, and the compile entry.

#include <cstdarg>

struct node_s;
struct defn_s;
struct symbol_s;

extern int error_cnt;
extern int warning_cnt;

// Counted compile messages (printf-style), handed to EcHooks::compileMessage.
void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reports "out of memory - program terminated" and ends the process with status 2.
[[noreturn]] void outmem();

// Compile state
extern defn_s *global_vars;
extern int func_type;
extern int loop_count;
extern char *default_date_format;

int compile_obj(const char *data, int length);
int compile(const char *name);
void setup_globals(defn_s *list);
void grammarerror(const char *message);
int grammarparse();

// Tree builders
node_s *make_rval(node_s *node);
node_s *make_assn(node_s *target, node_s *value);
node_s *make_call(symbol_s *symbol, node_s *args);
node_s *make_binary(int kind, const char *label, node_s *left, node_s *right);
bool check_for_assn(node_s *node);
