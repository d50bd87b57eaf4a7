#pragma once

#include "app/ViewPage.h"

class DataForm;
class EcTrigger;
class EdcTask;

// The Batch Edits view. Until it is built it keeps what the main window
// hands it and notes what it is asked.
class BatchEditForm : public ViewPage
{
    Q_OBJECT
public:
    BatchEditForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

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
    void slotSetEcMode(bool keep) { ecMode = keep; }

signals:
    void ReloadLut();
    void ReloadEc(bool keep);
    void TraceEditCheck();
};
