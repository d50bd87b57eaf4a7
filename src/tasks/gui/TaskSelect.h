#pragma once

#include "ui_TaskSelect.h"

#include <QDialog>
#include <QPointer>

class DispForm;
class EdcTask;
class EmailForm;
class FaxTaskList;
class QListWidgetItem;
class Study;
class SubjectForm;
class TaskList;

// The task picker: lists the saved record tasks (or fax tasks) the signed-in
// user may see and lets the user pick one. In select mode a picked record
// task is applied at once, building the task set from its criteria; in
// define mode it serves the task definition dialogs, with an optional
// "New Task" row and a Delete button; in lookup mode it only names a task.
class TaskSelect : public QDialog, public Ui::TaskSelect
{
    Q_OBJECT
public:
    enum TaskMode { SELECT_MODE = 0, DEFINE_MODE = 1, LOOKUP_MODE = 2 };

    explicit TaskSelect(QWidget *parent = nullptr, bool fax = false);
    ~TaskSelect() override;

    void setStudy(Study *study, TaskMode mode);
    void setEdcTask(EdcTask *task);
    void setEmailWin(EmailForm *win);
    // The rows listed; 0 without a study or for the other kind of task.
    int setTaskList(TaskList *list, bool mayEdit);
    int setFaxTaskList(FaxTaskList *list, bool mayEdit);

    TaskMode getMode() const { return mode; }
    bool isFax() const { return fax; }
    SubjectForm *criteriaDialog() const { return criteriaForm; }
    DispForm *instructionWindow() const { return instructionWin; }

public slots:
    void slotTaskSelected(QListWidgetItem *item);
    void slotOkBtn();
    void slotDeleteBtn();
    void slotCancelBtn();
    void slotInstruction();
    void slotEnableInstruction(int row);
    void slotEnableDelete(int row);

signals:
    // The chosen row's full text; receivers take the name from it.
    void TaskSelected(const QString &item);
    void TaskDeleted(const QString &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listTasks(const QStringList &names, bool mayEdit);
    bool applyTask(const QString &row);
    // Runs the task's saved patient criteria: their readable text and the
    // patients they give; false (the dialog stays open) when they are not
    // valid or no patient matches.
    bool applyCriteria(const QString &criteria, QString &spec, QString &pids);
    // The task's description and instructions (fields 1 and 2), false when
    // the row names no task.
    // The task's sign-off level within the user's sign-off levels.
    int clampedSignLevel(int level) const;
    bool taskTexts(const QString &row, QString &name, QString &description, QString &instructions) const;

    QPointer<Study> study;
    QPointer<EdcTask> edcTask;
    QPointer<EmailForm> emailWin;
    SubjectForm *criteriaForm = nullptr;
    TaskList *taskList = nullptr;
    FaxTaskList *faxTaskList = nullptr;
    TaskMode mode = SELECT_MODE;
    bool fax;
    bool mayEdit = false;
    QString taskSpec;
    DispForm *instructionWin;
};
