#pragma once

// Study data access of the edit-check interpreter: field references become
// addresses of study fields, reads and stores go to the record texts, and
// every built-in that needs the record, queries, reasons or the application
// calls its flat entry point (EcBridge.h).

struct node_s;

// Installs the study data access and the bridge into the interpreter's hooks.
void ec_install_study_hooks();

int ec_exec_study_node(node_s *node);
int ec_read_field(node_s *node);
int ec_store_field(node_s *node);
void ec_reset_caches();

// Record class of a record text: 0 a record, 1 lost, 2 none, 3 starting "3|0".
int is_lost_or_missing(const char *text);
// The query record text of a field (null when none).
const char *get_qcrecord_ptr(unsigned long long key, int visit, int plate, int field, int problem);
