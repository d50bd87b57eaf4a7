#pragma once

// Compiling the open study's edit checks into the two handlers of the
// built-ins: the interactive EdcEC and the batch BatchEC, both made by the
// first compile as children of its parent and kept for the process.

#include <QByteArray>

class QObject;
class EcHandler;
class EdcEC;
class BatchEC;

extern EdcEC *edcec_handler;
extern BatchEC *batch_handler;

// Compiles the compiled-stream bytes; the number of compile errors.
int compile_edcec(QByteArray &program, QObject *parent);
// A new study: both handlers cleared, counts zeroed, the program dropped.
int init_ec_global_handler();
// Shows the compile results (reload: the reload window; else only errors).
int show_compile_mesg(bool reload);

// The batch handler belongs to the Batch Edits, a floor above the runtime:
// the steps that make or touch it are written with it (batch/BatchEC.cpp).
// Makes it as a child of parent when there is none, and registers it with
// BATCH::setBatchHandler.
void make_batch_global_handler(QObject *parent);
// batch_handler as the handler of the built-ins, or null while there is none.
EcHandler *batch_global_handler();
// A new study for the batch handler alone: it is cleared, the counts zeroed
// and the program dropped.
int init_batch_global_handler();
