#pragma once

#include "batch/DBconn.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QTextStream>

#include <memory>

class Batch;
class BatchActionLog;
class BatchCriteria;
class BatchEC;
class BatchEdit;
class BatchList;
class BatchLog;
class Record;

// The batch runner: runs one batch of a control file over the records its
// criteria select. Key by key it locks the record, reads it, checks that the
// user may change it, hands it to the record processor, unlocks it and logs
// the outcome. Every lock it takes is given back on every way out.
class DEdavor : public DBconn
{
    Q_OBJECT
public:
    explicit DEdavor(bool standalone, QObject *parent = nullptr);
    ~DEdavor() override;

    bool fromStudy(Study *study);
    bool compile(bool compileProgram);
    BatchEC *batchHandler() const { return handler; }
    BatchEdit *batchEdit() const { return edit; }

    int runBatch(Batch *batch, BatchList *model, BatchLog *log, bool makeTaskKeys);
    int runBatch(Batch *batch);
    int reqKeys(BatchCriteria *criteria);

    bool setTrace(int level, const QString &fileName, bool overwrite);
    void closeTrace();
    void beginTrace();
    void endTrace();

    // A server-side check the batch handler asks for; empty on failure.
    QString reqRunEditCheck(const QString &name, const QString &parameter);

signals:
    void BatchKeyCount(int count);
    void BatchProgress(QString text);

public slots:
    void slotBatchCanceled() { canceled = true; }

protected:
    bool event(QEvent *e) override;

private:
    void logError(const QString &text);
    void releaseLock();

    bool standalone;
    BatchEC *handler = nullptr;
    BatchEdit *edit = nullptr;
    BatchList *batchList = nullptr;
    QPointer<BatchLog> batchLog;
    Batch *batch = nullptr;
    BatchActionLog *logAction = nullptr;
    Record *record = nullptr;
    int signLevel = 1;
    int workMode = 3;
    bool canceled = false;
    int traceLevel = 0;
    QString traceName;
    std::unique_ptr<QFile> traceFile;
    std::unique_ptr<QTextStream> traceStream;
    // The key locked now, given back on every way out.
    bool holding = false;
    quint64 heldId = 0;
    uint heldVisit = 0;
    uint heldPlate = 0;
};
