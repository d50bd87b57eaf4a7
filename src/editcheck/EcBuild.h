/*
 * Declares the calls that turn parsed declarations, statements and expressions into defn_s lists
 * and node_s trees for the interpreter to run. Definitions chain through link and nodes through
 * next, so a list travels as a pointer to its first element. A function takes three calls around
 * one defn_s: ec_func_begin returns it, and ec_func_body_start and ec_func_end take it back.
 */
#pragma once

// Builders behind the grammar's actions (tree shapes, definitions, checks).

#include <cstdint>
#include <initializer_list>

struct node_s;
struct defn_s;
struct symbol_s;

void ec_set_decl_type(int type);
void ec_date_format(char *text);
void ec_global_decl(int type, defn_s *list);
defn_s *ec_declare(symbol_s *sym, node_s *init);
defn_s *ec_link_front(defn_s *item, defn_s *list);
defn_s *ec_param(int type, symbol_s *sym, defn_s *list);
defn_s *ec_locals_append(defn_s *locals, defn_s *decl);
// Group elements count from 1 at run time: with the group's slot at 4, index 3 reads frame offset
// 4 + 3 - 1 = 6.
defn_s *ec_group(defn_s *groups, symbol_s *sym, node_s *members);

defn_s *ec_func_begin(int type, symbol_s *sym);
// params is a reference, so this call can replace the caller's list head.
node_s *ec_func_body_start(defn_s *fn, defn_s *&params, defn_s *locals, defn_s *groups);
void ec_func_end(defn_s *fn, defn_s *params, defn_s *locals, defn_s *groups, node_s *body, node_s *statements);

node_s *ec_stmt_expr(node_s *expr);
node_s *ec_stmt_while(node_s *cond, node_s *body);
// At run time execIf takes child[1] when the condition holds and child[2] otherwise; a null branch
// does nothing.
node_s *ec_stmt_if(node_s *cond, node_s *then, node_s *otherwise, bool withElse);
node_s *ec_stmt_loopctl(bool isBreak);
node_s *ec_stmt_return(node_s *value);
node_s *ec_printnode(int kind, const char *label, node_s *list);

node_s *ec_const(int64_t value, const char *label = "const");
node_s *ec_float(double value);
node_s *ec_string(char *text);
node_s *ec_curfield();
node_s *ec_negate(node_s *operand);
node_s *ec_not(node_s *operand);
node_s *ec_logical(int kind, const char *label, node_s *left, node_s *right);
node_s *ec_compare(int kind, const char *label, node_s *left, node_s *right);
node_s *ec_printable(node_s *expr);
node_s *ec_push_front(node_s *item, node_s *list);

node_s *ec_module(symbol_s *sym, int selector, node_s *index);
node_s *ec_ref_name(symbol_s *sym, node_s *module);
node_s *ec_ref_field(symbol_s *sym, node_s *key, node_s *visit, node_s *plate, node_s *module);
node_s *ec_ref_group(symbol_s *sym, node_s *index);
node_s *ec_relfield(node_s *expr, int form);
node_s *ec_attfq(node_s *key, node_s *visit, node_s *plate, node_s *field);
int64_t ec_record_position(symbol_s *sym, int plate);
node_s *ec_qcpair(node_s *list, int64_t position, node_s *value);

node_s *ec_builtin(int kind, const char *label, int type, std::initializer_list<node_s *> args);
node_s *ec_tool(char *text);
node_s *ec_varinfo(node_s *field, int selector, node_s *opt);
node_s *ec_readwrite(int kind, const char *label, node_s *handle, node_s *second);
