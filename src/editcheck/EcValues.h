#pragma once

// Values on the run stack: conversions, operators, and the built-ins that
// compute on plain values.

#include "editcheck/EcInterp.h"

struct node_s;
struct stkval_s;

int cast_type_slow(stkval_s &entry, node_s *node, int target);
// Converts one stack entry in place; 0, or 1 after reporting.
inline int cast_type(stkval_s &entry, node_s *node, int target)
{
    return entry.rtype == target ? 0 : cast_type_slow(entry, node, target);
}
int do_strdat(node_s *node);
int do_strtime(node_s *node);
int do_mkprnt(node_s *node);
int match(const char *pattern, const char *text, const char *options);

// Operator and built-in nodes of the value kinds; returns a run code.
int do_compare(node_s *node);
int do_arith(node_s *node);
int do_pow(node_s *node);
int do_logical(node_s *node);
int do_unary(node_s *node);
int do_value_builtin(node_s *node);
