#pragma once

// Compiling the open study's edit checks into the two handlers of the
// built-ins: the interactive EdcEC and the batch BatchEC, both made by the
// first compile as children of its parent and kept for the process.

#include <QByteArray>

class QObject;
class EdcEC;
class BatchEC;

extern EdcEC *edcec_handler;
extern BatchEC *batch_handler;

// Compiles the compiled-stream bytes; the number of compile errors.
int compile_edcec(QByteArray &program, QObject *parent);
// A new study: both handlers cleared, counts zeroed, the program dropped.
int init_ec_global_handler();
int init_batch_global_handler();
// Shows the compile results (reload: the reload window; else only errors).
int show_compile_mesg(bool reload);
