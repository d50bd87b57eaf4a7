#pragma once

#include "app/menus/ViewPage.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "tasks/EdcTask.h"
#include "ui_BatchEditForm.h"

#include <QPointer>
#include <QStringList>

class Batch;
class BatchActionLog;
class BatchEditor;
class BatchList;
class BatchLog;
class BatchView;
class BatchCriteria;
class DEdavor;
class DisplayForm;
class QProgressDialog;
class ReasonForm;
class RSN_record;
class QC_record;
class Record;
class FieldWidget;
struct qcedit_data;
class StatusSelect;
class VXsqlite;
class BatchMenu;
class BatchSave;
class BatchSelect;
class BatchTree;
class BatchWidget;
class DataForm;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTextStream;
class VXeventLoop;
class VXhtmlView;

// The Batch Edits view: the control-file panel and the batch-log panel on
// the left, the batch editors in the middle and the log output on the
// right. It holds one control file at a time, keeps its batch list and its
// batch editors in step, and opens, edits and saves control files locally
// or on the study server. It runs the ticked batches through its batch
// runner with a progress dialog that can cancel, and shows each run log as
// XML or as the HTML the study server makes of it.
class BatchEditForm : public ViewPage, public Ui::BatchEditForm, public EcBatchPage
{
    Q_OBJECT
public:
    BatchEditForm(BatchMenu *menu, QWidget *parent = nullptr);
    ~BatchEditForm() override;

    void setStudy(Study *s, EdcTask *task, EcTrigger *trigger);
    void setDataWin(DataForm *form) { dataWin = form; }
    void initTask()
    {
        edcTask = nullptr;
        ecTrigger = nullptr;
    }
    void setSqlDB(VXsqlite *db);
    void switchEcHandle();
    void getServerBatchList();
    void closeTrace();
    bool setTrace(int level, const QString &file, bool overwrite);
    QString currentBatchName() const override { return curBatchName; }
    QString currentBatchRsn() const override { return batchRsn; }
    int currentWhichMode() const override { return curWhichMode; }
    int currentWhenMode() const { return curWhenMode; }
    BatchLog *getBatchLog() const;
    void updateWindowTitle(const QString &text);

    // Running batches.
    bool runBatchList(bool transform, const QString &styleSheet);
    int runBatch(Batch *batch);
    void launchDataView();
    // The HTML table the confirmation of a run shows.
    QString runSummary(const QString &control) const;
    void showMessage(const QString &text);
    bool isRunning() const { return running; }
    // Deletes the batch runner while the batch handler it is hooked to
    // still lives (the main window's end).
    void dropRunner();
    // While batches run: cancels the run and closes the window once the run
    // has ended (true); false when nothing runs.
    bool cancelRunAndClose(QWidget *window);

    // The checks of the hidden view reach the page's dialogs.
    bool ecDeleteQuery(FieldWidget *field, Record *record, const QString &title) override;
    bool ecModifyQuery(FieldWidget *field, Record *record, const qcedit_data *options, const QString &title) override;
    bool ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int use, int type,
        const QString &note, const QString &title) override;
    QString ecAddReason(FieldWidget *field, Record *record, const QString &text) override;
    int autoResolveQuery(FieldWidget *field, const QString &text, int method) override;

    // Log views.
    bool isShowHtmlMode() const;
    void showHtml(bool html, bool setButton);
    bool isLogViewer() const;
    QString getXslName() const;
    void setXslName(const QString &name);
    bool reqGetBatchHtml(const QByteArray &xml);
    bool xml2html(BatchActionLog *log);
    bool transformHTML(BatchActionLog *log, QString &error);
    bool exportHTML(const QString &file, QString &error);
    // Prints the log, or writes it to `file` as a PDF; false, with the cause,
    // when a file (asked or chosen in the print dialog) could not be written.
    bool doPrint(bool html, const QString &file, QString *cause = nullptr);
    void updateLogHtml(BatchActionLog *log);
    bool loadBatchActionLog(BatchActionLog *log);
    // Fetches a server log that keeps its history for a run, whatever copy
    // the page holds: the run merges what the server holds now.
    void loadRunHistory(BatchActionLog *log);
    bool loadIdrf(BatchCriteria *criteria);

    // Control files.
    void clear();
    bool load(
        const QString &name, const QByteArray &data, const QStringList &names, const QString &outDir, bool loadLogs);
    bool load(const QString &path, const QStringList &names, const QString &outDir, bool loadLogs);
    bool save(const QString &name, bool local);
    bool verifyBatchList(QString &errors, bool &hasCriteria, bool run);
    void applyBatchList();
    void updateBatchPtr();
    bool isSvrFileExists(const QString &name, const QString &type);
    bool isUnsavedChange() const;
    bool checkUnsavedChange();
    bool exportXML(const QString &path, QString &error);
    // Writes a log's text to a file whole; false with the caller's text for
    // a file that cannot be made or written.
    static bool writeLogText(const QString &path, const QString &text, const QString &cannotCreate,
        const QString &cannotWrite, QString &error);

    // The batch list.
    void newBatch(Batch *batch, bool selected);
    void removeBatch(int row);
    void moveBatchIndex(int from, int to);
    bool isUniqueBatchName();

    // Requests to the study server; each waits for its reply.
    bool reqServerBatchList();
    bool reqGetBatchCtlFile(const QString &name);
    bool reqGetBatchLogFile(const QString &name);
    bool reqGetDrf(const QString &name);
    bool reqPutBatchCtlFile(const QString &name, const QByteArray &bytes);
    bool reqPutBatchLogFile(const QString &name, const QByteArray &bytes);
    bool reqPutOdrf(const QString &name, const QByteArray &bytes);
    void buildServerBatchList(QTextStream &stream);
    // The editor column takes the width the first editor asks for (asked
    // again once the study's level labels have filled it), where the page
    // has room for it beside the other two columns; in a narrower window it
    // gives way and scrolls sideways.
    void fitEditorWidth();

    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<EdcTask> edcTask;
    QPointer<EcTrigger> ecTrigger;
    DataForm *dataWin = nullptr;
    bool ecMode = false;

    int batchNumber = 65535;
    BatchWidget *firstBatch = nullptr;
    QListWidget *batchList = nullptr;
    QStackedWidget *batchStack = nullptr;
    BatchList *batchCtl = nullptr;
    QPointer<Batch> curBatch;
    BatchActionLog *curBatchLog = nullptr;
    BatchEditor *batchEditor = nullptr;
    BatchTree *batchTree = nullptr;
    BatchSelect *ctlSelect = nullptr;
    BatchSelect *logSelect = nullptr;
    BatchSave *saveDialog = nullptr;
    BatchSave *logSaveDialog = nullptr;
    BatchSave *newDialog = nullptr;
    VXeventLoop *waitLoop = nullptr;
    QMenu *ctlMenu = nullptr;
    QAction *newCtlAction = nullptr;
    QAction *openCtlAction = nullptr;
    QAction *closeCtlAction = nullptr;
    QMenu *logMenu = nullptr;
    QAction *addLogAction = nullptr;
    QAction *clearLogAction = nullptr;
    VXhtmlView *webView = nullptr;
    QString taskText;
    QString curBatchName;
    bool saveBeforeEdit = false;
    bool needPassword = false;
    QString emptyHtml;
    QString noHtml;
    QString errorText;
    QByteArray replyData;
    // The status that ended the last request (-1 when none was sent).
    int replyStatus = 0;
    QStringList svrCtlList;
    QStringList svrLogList;
    QStringList svrDrfList;
    bool reqSaveEditor = false;
    bool checkUniqueName = false;
    bool batchWidgetVisible = true;
    bool noCriteriaAsked = false;
    int zoomActual = 0;

    // Run state.
    DEdavor *runner = nullptr;
    BatchView *batchView = nullptr;
    ReasonForm *rsnForm = nullptr;
    StatusSelect *statusSelect = nullptr;
    DisplayForm *htmlWindow = nullptr;
    QPointer<VXsqlite> sqlDB;
    QPointer<BatchLog> runLog;
    QProgressDialog *progress = nullptr;
    int progressValue = 0;
    int progressMax = 2;
    bool cancelRun = false;
    bool running = false;
    bool dataTask = false;
    bool qcTask = false;
    QString batchRsn;
    int curWhenMode = 0;
    int curWhichMode = 0;
    int signLevel = 1;
    int workMode = 3;
    bool heartbeat = false;
    // Uploads that failed during a run, told when it ends.
    QStringList uploadErrors;
    // The window closed during a run: it closes when the run has ended.
    QPointer<QWidget> closeAfterRun;
    // The web view's zoom, a factor over the actual point size.
    double webZoomFactor = 1.0;

public slots:
    void slotSelectLog();
    void slotSelectCtl();
    void slotHideBatch();
    void slotShowBatch();
    void slotNew();
    void slotNewCtl(const QString &name, bool local);
    void slotOpen();
    void slotOpenLocalControl();
    void slotOpenServerControl(const QString &name);
    void slotClear();
    void slotSave();
    void slotSaveLocalCtl(const QString &path);
    void slotSaveServerCtl(const QString &name);
    void slotEdit();
    void slotControlChanged(const QString &text, bool save);
    void slotReloadSvrBatchList();
    void slotNewBatch();
    void slotRemoveBatch();
    void slotResetBatch();
    bool slotBatchNameChanged(const QString &name);
    void slotEnableButtons();
    void slotBatchSelected(int row);
    void slotBatchLogSelected(BatchActionLog *log);
    void slotOpenLogs();
    void slotOpenLocalLogs();
    void slotOpenServerLogs(const QStringList &lines);
    void slotClearLogs();
    void slotExportXML();
    void slotShowHtml();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomActual();
    void slotLinkClicked(const QUrl &url);
    void slotRun();
    void slotExportHTML();
    void slotSaveLogPDF();
    void slotPrintLog();
    void slotSetEcMode(bool keep);
    void slotSwitchHtml();
    void slotLoadLogs();
    void slotSetXslIndex(int index);
    void slotSetXslInde2(int index);
    void slotSetEditText(const QString &text);
    void slotSetEditTex2(const QString &text);
    void slotBatchCmdKeyCount(int count);
    void slotBatchCmdProgress(const QString &text);
    void slotBatchCmdCanceled();
    void slotNewQuery(QC_record *query);
    void slotReasonChanged(RSN_record *reason);

signals:
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
    void RequestProcessed(int status);
    // A list run has ended (after RunLongJob(false)).
    void RunFinished();
    void BatchCmdCanceled();

protected:
    bool event(QEvent *e) override;
    // Closing the page while batches run cancels the run and waits for it.
    void closeEvent(QCloseEvent *e) override;
    // The editor column fits the page's new width.
    void resizeEvent(QResizeEvent *e) override;

private:
    // Lists the control's batches and makes the first one current.
    void listBatches();
    BatchMenu *batchMenu() const;
    bool sendAndWait(const std::function<quint16(class DB *)> &send);
    void setControlName(const QString &name);
    void showLog() { showHtml(isShowHtmlMode(), false); }
    friend BatchActionLog *currentLogOf(BatchEditForm *page);
    void writeHtmlMessage();
    void updateZoomButtons(int points);
    bool askTransform(BatchActionLog *log, QSize extra);
    // The Data page's share of the task-set offer; the Data page sits above
    // this folder and defines these.
    void prepareDataPageTask();
    void openDataPageTask();
};
