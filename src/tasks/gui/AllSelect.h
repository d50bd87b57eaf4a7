#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include "entry/EdcWork.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// Stand-in of the all-records dialog until the selection dialogs are built:
// it keeps the mode, level and edit-check choice, and on acceptance (or
// autoSelectAll) makes the task set an all-records selection with them.
class AllSelect : public QDialog
{
    Q_OBJECT
public:
    explicit AllSelect(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    void setModeLevel(EdcTask *t, EDC_Work mode, int level, bool checks);
    void getModeLevel(EDC_Work &mode, int &level, bool &checks) const;
    void autoSelectAll(EDC_Work mode);
    int exec() override;

private:
    void apply();

    QPointer<Study> study;
    QPointer<EdcTask> task;
    EDC_Work workMode = EDC_WORK_MODIFY;
    int workLevel = 1;
    bool runChecks = true;
};
