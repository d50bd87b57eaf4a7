#pragma once

#include "model/Study.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class EmailForm;
class Study;
class TaskList;

// Stand-in of the task picker until the task dialogs are built: it counts
// the saved tasks it is given and selects nothing.
class TaskSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TaskSelect(QWidget *parent = nullptr);

    void setStudy(Study *s, int mode)
    {
        study = s;
        selectMode = mode;
    }
    void setEdcTask(EdcTask *t) { task = t; }
    void setEmailWin(EmailForm *w) { emailWin = w; }
    // The number of tasks offered.
    int setTaskList(TaskList *list, bool all);
    int exec() override;

private:
    QPointer<Study> study;
    QPointer<EdcTask> task;
    QPointer<EmailForm> emailWin;
    int selectMode = 0;
};
