#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// The import dialog of task definitions as far as the record tree uses it:
// bound to the study and task set and run modally. Reading a task file and
// checking its tasks comes with the definition imports.
class ImpDefnTask : public QDialog
{
    Q_OBJECT
public:
    explicit ImpDefnTask(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
};
