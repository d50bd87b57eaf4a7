#pragma once

#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// Stand-in of the selection by data fields until the selection dialogs are
// built: it runs as an empty dialog and selects nothing.
class DataSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DataSelect(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
};
