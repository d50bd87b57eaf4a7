#pragma once

#include "app/menus/ViewPage.h"
#include "editcheck/EcTrigger.h"
#include "tasks/EdcTask.h"
#include "ui_BatchEditForm.h"

#include <QPointer>
#include <QStringList>

class Batch;
class BatchActionLog;
class BatchEditor;
class BatchList;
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
// or on the study server. Running batches is not wired yet: the run button
// and the edit-check trace only note what they are asked.
class BatchEditForm : public ViewPage, public Ui::BatchEditForm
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
    void switchEcHandle() { note(QStringLiteral("switchEcHandle")); }
    void getServerBatchList();
    void closeTrace() { note(QStringLiteral("closeTrace")); }
    void setTrace(int level, const QString &file, bool overwrite)
    {
        note(QStringLiteral("setTrace %1 %2 %3").arg(level).arg(file).arg(overwrite ? 1 : 0));
    }
    QString currentBatchName() const { return curBatchName; }
    void updateWindowTitle(const QString &text);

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
    QStringList svrCtlList;
    QStringList svrLogList;
    QStringList svrDrfList;
    bool reqSaveEditor = false;
    bool checkUniqueName = false;
    bool batchWidgetVisible = true;
    bool noCriteriaAsked = false;
    int zoomActual = 0;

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
    void slotRun() { note(QStringLiteral("slotRun")); }
    void slotExportHTML() { note(QStringLiteral("slotExportHTML")); }
    void slotSaveLogPDF() { note(QStringLiteral("slotSaveLogPDF")); }
    void slotPrintLog() { note(QStringLiteral("slotPrintLog")); }
    void slotSetEcMode(bool keep) { ecMode = keep; }

signals:
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
    void RequestProcessed(int status);

protected:
    bool event(QEvent *e) override;

private:
    // Lists the control's batches and makes the first one current.
    void listBatches();
    BatchMenu *batchMenu() const;
    bool sendAndWait(const std::function<quint16(class DB *)> &send);
    void setControlName(const QString &name);
    void showLog();
    void zoomTo(int points);
};
