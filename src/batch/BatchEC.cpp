#include "batch/BatchEC.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcTree.h"

namespace {
BatchEC *theBatchHandler = nullptr;
}

void BatchEC::init()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
}

void BatchEC::appendErrorString(const QString &text)
{
    if (errorString.isEmpty())
        errorString = text;
    else
        errorString += QLatin1Char('\n') + text;
}

void BATCH::setBatchHandler(BatchEC *handler)
{
    theBatchHandler = handler;
}

BatchEC *BATCH::getBatchHandler()
{
    return theBatchHandler;
}

// The edit-check runtime's steps on the batch handler, which it knows only
// by name: the runtime sits a floor below the Batch Edits.

void make_batch_global_handler(QObject *parent)
{
    if (!batch_handler)
        batch_handler = new BatchEC(parent);
    BATCH::setBatchHandler(batch_handler);
}

EcHandler *batch_global_handler()
{
    return batch_handler;
}

int init_batch_global_handler()
{
    if (batch_handler)
        batch_handler->init();
    error_cnt = 0;
    warning_cnt = 0;
    free_code();
    return 0;
}
