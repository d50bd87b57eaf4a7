#pragma once

#include "app/menus/ViewPage.h"
#include "ui_BatchEditForm.h"

class BatchMenu;
class DataForm;
class EcTrigger;
class EdcTask;

// The Batch Edits view: the control-file panel and the batch-log panel on
// the left, the batch editors in the middle and the run output on the right.
// Until the batch runs are wired it keeps what the main window hands it and
// notes what it is asked.
class BatchEditForm : public ViewPage, public Ui::BatchEditForm
{
    Q_OBJECT
public:
    BatchEditForm(BatchMenu *menu, QWidget *parent = nullptr);

    void setStudy(Study *s, EdcTask *task, EcTrigger *trigger)
    {
        ViewPage::setStudy(s);
        edcTask = task;
        ecTrigger = trigger;
    }
    void setDataWin(DataForm *form) { dataWin = form; }
    void initTask() { edcTask = nullptr; }
    void switchEcHandle() { note(QStringLiteral("switchEcHandle")); }
    void getServerBatchList() { note(QStringLiteral("getServerBatchList")); }
    void closeTrace() { note(QStringLiteral("closeTrace")); }
    void setTrace(int level, const QString &file, bool overwrite)
    {
        note(QStringLiteral("setTrace %1 %2 %3").arg(level).arg(file).arg(overwrite ? 1 : 0));
    }
    QString currentBatchName() const { return QString(); }
    EdcTask *edcTask = nullptr;
    EcTrigger *ecTrigger = nullptr;
    DataForm *dataWin = nullptr;
    bool ecMode = false;

public slots:
    // Choosing the logs or the control files shows the File rows of that side.
    void slotSelectLog();
    void slotSelectCtl();
    // What the set's rows ask of the page; until the view is built each only
    // notes its name.
    void slotNew() { note(QStringLiteral("slotNew")); }
    void slotOpen() { note(QStringLiteral("slotOpen")); }
    void slotClear() { note(QStringLiteral("slotClear")); }
    void slotSave() { note(QStringLiteral("slotSave")); }
    void slotOpenLogs() { note(QStringLiteral("slotOpenLogs")); }
    void slotClearLogs() { note(QStringLiteral("slotClearLogs")); }
    void slotExportXML() { note(QStringLiteral("slotExportXML")); }
    void slotExportHTML() { note(QStringLiteral("slotExportHTML")); }
    void slotSaveLogPDF() { note(QStringLiteral("slotSaveLogPDF")); }
    void slotPrintLog() { note(QStringLiteral("slotPrintLog")); }
    void slotSetEcMode(bool keep) { ecMode = keep; }

signals:
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
};
