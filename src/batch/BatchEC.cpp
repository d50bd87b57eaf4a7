#include "batch/BatchEC.h"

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
