#pragma once

#include "tasks/gui/TaskListDialog.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class FaxTaskData;
class FaxTaskList;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class QToolButton;
class Study;
class TaskSelect;
class VXeditMenu;

// The fax task definition dialog. In define mode it holds the study-wide
// lock on the fax tasks while it is open (or offers a view mode when another
// user holds it), shows, creates, changes and deletes tasks of the study's
// list and sends the whole list to the server on Save and Done. In import
// mode the fax-task import dialog embeds it to check and adjust the tasks
// read from a file; it then never locks, loads or sends.
class FaxTaskDefine : public TaskListDialog
{
    Q_OBJECT
public:
    FaxTaskDefine(QWidget *parent = nullptr, bool import = false);

    void setStudy(Study *s);
    void setEdcTask(EdcTask *task);
    // Import mode: the tasks read from the file (owned by the import dialog).
    void setImportList(FaxTaskList *list);
    // Shows the task a picker entry ("name - description") names.
    void populateTask(const QString &entry);
    void populateTask(FaxTaskData *task);

    // The number before " - " of the chosen sign-off level; 0 without one.
    int signOffLevel() const;
    QString getPlates() const;
    QString getVisits() const;
    // The selection unit chosen: 0 faxes, 1 pages, 2 plates/visits.
    int selectUnit() const;
    bool isTaskChanged() const override;
    // Stores the form into the list (see the rules of the fields); false
    // when the name is taken, or in define mode when a range is wrong.
    bool saveTaskData() override;
    bool isLocked() const { return fax_tasks_locked; }
    bool isChanged() const { return task_changed; }
    QString verifyMessage() const { return verify_message; }
    FaxTaskData *shownTask() const { return td_ptr; }

    // The form's widgets, by the names the rest of the system uses.
    QLineEdit *taskVal = nullptr;
    QToolButton *taskBtn = nullptr;
    QLineEdit *taskDesc = nullptr;
    QTextEdit *taskInst = nullptr;
    QLineEdit *userRole = nullptr;
    QToolButton *urBtn = nullptr;
    QLineEdit *userLogin = nullptr;
    QLineEdit *ownerRole = nullptr;
    QToolButton *orBtn = nullptr;
    QLineEdit *ownerLogin = nullptr;
    QLabel *taskCrt = nullptr;
    QLabel *taskMdf = nullptr;
    QComboBox *levelBox = nullptr;
    QCheckBox *ecCk = nullptr;
    QFrame *selFm = nullptr;
    QRadioButton *faxCk = nullptr;
    QRadioButton *recCk = nullptr;
    QRadioButton *pltCk = nullptr;
    QFrame *keyFm = nullptr;
    QLineEdit *plateVal = nullptr;
    QToolButton *plateBtn = nullptr;
    QLineEdit *visitVal = nullptr;
    QToolButton *visitBtn = nullptr;
    QFrame *byFm = nullptr;
    QRadioButton *oldCk = nullptr;
    QRadioButton *newCk = nullptr;
    QFrame *qtyFm = nullptr;
    QSpinBox *amountVal = nullptr;
    QLabel *amountLbl = nullptr;
    QFrame *rptFm = nullptr;
    QCheckBox *rptCk = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *doneBtn = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *clearBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
    QFrame *btmLine = nullptr;
    TaskSelect *taskPicker() const { return task_select; }

public slots:
    int exec() override;
    void slotOkBtn();
    void slotClearBtn() override;
    void slotTaskDeleted(const QString &entry);
    void slotTaskSelected(const QString &entry);
    void slotSelectTask();
    void slotTaskNameChanged();
    void slotUpdateLabel();
    void slotPlateLookup();
    void slotVisitLookup();
    void slotUserRoleLookup();
    void slotOwnerRoleLookup();
    void slotPlateValueSelected(const QString &value);
    void slotVisitValueSelected(const QString &value);
    void slotUserRoleSelected(const QString &value);
    void slotOwnerRoleSelected(const QString &value);
    void slotCustomContextMenuRequested();

protected:
    bool lockTasks() override;
    void unlockTasks() override;
    bool loadTasks() override;
    bool sendTasks() override;
    SavedListEntry entryOfShownTask() const override;
    SavedListEntry entryOf(const QString &name) const override;
    void putEntryBack(const SavedListEntry &entry) override;

private:
    void buildForm();
    void clearTask();
    void setTaskNameReadOnly(bool readOnly);
    void roleLookup(QLineEdit *field, bool owner);
    FaxTaskList *currentList() const;
    // The created and modified stamps of the task shown (none: empty).
    void showStamps(const FaxTaskData *task);

    QWidget *msg_parent = nullptr;
    TaskSelect *task_select = nullptr;
    FaxTaskList *study_tasks = nullptr;
    FaxTaskList *imported_tasks = nullptr;
    // The dialog's state by the names the fax tasks' dialog knows it by.
    bool &is_import = importMode;
    bool &fax_tasks_locked = tasksLocked;
    bool &task_changed = taskChanged;
    QString &verify_message = TaskListDialog::verifyMessage;
    // The task in the form, its name when shown, and whether edits are
    // compared with it.
    FaxTaskData *td_ptr = nullptr;
    QString edit_task;
};
