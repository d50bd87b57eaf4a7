#pragma once

// The batch edit-check handler: answers the built-ins while the Batch Edits
// tab runs checks over many records. For now it keeps the compile results
// and answers every built-in with its empty result; the batch runner fills
// in the rest.

#include "editcheck/EcHandler.h"

class BatchEC : public EcHandler
{
    Q_OBJECT
public:
    explicit BatchEC(QObject *parent = nullptr)
        : EcHandler(parent)
    { }

    void init();
    void appendErrorString(const QString &text) override;
    QString getErrorString() const { return errorString; }
    int batch_handler() override { return 1; }
};

class BATCH
{
public:
    static void setBatchHandler(BatchEC *handler);
    static BatchEC *getBatchHandler();
};
