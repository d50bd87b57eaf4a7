#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// The import dialog of fax task definitions as far as the fax page list
// uses it: bound to the study and task set and run modally (the caller
// holds the fax task lock). Reading a task file comes with the definition
// imports.
class ImpDefnFax : public QDialog
{
    Q_OBJECT
public:
    explicit ImpDefnFax(QWidget *parent = nullptr);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
};
