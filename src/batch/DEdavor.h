#pragma once

#include "batch/DBconn.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>
#include <utility>

class Batch;
class BatchActionLog;
class BatchCriteria;
class BatchEC;
class BatchEdit;
class BatchList;
class BatchLog;
class Record;
class TraceFile;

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
    // The last run stopped early because the connection was lost; the
    // error text then says where, and which locks were not given back.
    bool runStopped() const { return stopped; }
    int reqKeys(BatchCriteria *criteria);

    bool setTrace(int level, const QString &fileName, bool overwrite);
    void closeTrace();
    void beginTrace();
    // Ends the handler's trace of a run and writes it to the trace file.
    void endTrace();
    // The files of the runs and traces since the last call that the disk
    // did not hold, each with its cause; the old file of each stays as it
    // was.
    QStringList takeUnwritten() { return std::exchange(unwritten, {}); }

    // A server-side check the batch handler asks for; empty on failure.
    QString reqRunEditCheck(const QString &name, const QString &parameter);

    // Batch files on the study server. Names are plain file names: one with
    // "/" or ".." is refused before anything is sent.
    bool reqGetServerBatchLogList();
    bool reqGetServerDrfList();
    bool reqPutBatchLogFile(const QString &name, const QByteArray &bytes);
    bool reqPutOdrf(const QString &name, const QByteArray &bytes);
    bool reqGetBatchHtml(const QByteArray &xml);
    bool reqGetBatchLogFile(const QString &name);
    bool reqGetBatchCtlFile(const QString &name);
    bool reqGetDrf(const QString &name);
    bool xml2html(BatchActionLog *log);
    bool loadIdrf(BatchCriteria *criteria);
    bool loadBatchActionLog(BatchActionLog *log);
    const QStringList &serverBatchLogList() const { return serverLogs; }
    const QStringList &serverDrfList() const { return serverDrfs; }
    QByteArray fileBuffer() const { return fileBuf; }
    // The readers of the two list replies: the log names of a batch file
    // list ("L|control|log|..." lines), the names of a retrieval-file list.
    static QStringList serverLogNames(const QByteArray &body);
    static QStringList serverDrfNames(const QByteArray &body);

    // The unattended mode: a control file run from start to end without a
    // window. Its messages go to the message log.
    bool setBatchOpt(
        const QString &controlFile, const QString &batchNames, const QString &stylesheet, const QString &output);
    bool loadCtl(const QString &controlFile, const QStringList &names, const QString &outputDir);
    bool load(const QString &controlFile, const QByteArray &bytes, const QStringList &names, const QString &outputDir,
        bool check);
    bool load(const QString &controlFile, const QStringList &names, const QString &outputDir, bool check);
    bool runBatchList();
    bool openStudy(int studyNumber);
    BatchList *controlList() const { return batchList; }
    QString styleSheetName() const { return xslName; }
    QString outputDirectory() const { return outDir; }
    QString outputPath() const { return outPath; }
    QStringList selectedBatchNames() const { return runNames; }

signals:
    void BatchKeyCount(int count);
    void BatchProgress(QString text);

public slots:
    void slotBatchCanceled() { canceled = true; }

protected:
    bool event(QEvent *e) override;

private:
    void logError(const QString &text);
    void noteUnwritten(const QString &text);
    // The run log and output retrieval file written as a run ends.
    void endLog(BatchLog *log);
    void settleTrace(bool end);
    bool fileRequest(const QString &name, const std::function<quint16(DB *)> &send);
    void buildServerLogList(const QByteArray &body);
    void buildServerDrfList(const QByteArray &body);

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
    std::unique_ptr<TraceFile> traceFile;
    std::unique_ptr<QTextStream> traceStream;
    QStringList unwritten;
    // Set while a log waits for its HTML: the reply then refreshes the
    // server's heartbeat. Shared by all runners.
    static bool doHeartbeat;
    QString batchName;
    int whenMode = 0;
    int whichMode = 0;
    bool htmlOutput = false;
    QString ctlFile;
    QString xslName;
    QString outPath;
    QString outDir;
    QStringList runNames;
    QByteArray fileBuf;
    // The status of the last file request (-1 when none was sent).
    int fileStatus = 0;
    bool listingLogs = false;
    bool listingDrfs = false;
    QStringList serverLogs;
    QStringList serverDrfs;
    // The run ended early: the connection to the server was lost.
    bool stopped = false;
};
