#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// Stand-in of the task definition dialog until the task dialogs are built.
class TaskDefine : public QDialog
{
    Q_OBJECT
public:
    explicit TaskDefine(QWidget *parent = nullptr, bool importMode = false);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    bool importMode;
};
