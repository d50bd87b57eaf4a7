#pragma once

#include <QDialog>
#include <QPointer>

class EdcTask;
class Study;

// The fax task definition dialog (or, with import set, the import form).
// Until it is built it keeps the study and task set and runs through the
// dialog seam ("FaxTaskDefine").
class FaxTaskDefine : public QDialog
{
    Q_OBJECT
public:
    FaxTaskDefine(QWidget *parent, bool import);

    void setStudy(Study *s) { study = s; }
    void setEdcTask(EdcTask *t) { task = t; }
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    bool importMode = false;
};
