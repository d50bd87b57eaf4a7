#pragma once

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
class FaxTaskDefine : public QDialog
{
    Q_OBJECT
public:
    FaxTaskDefine(QWidget *parent = nullptr, bool import = false);
    // A lock still held is given back.
    ~FaxTaskDefine() override;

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
    bool isTaskChanged() const;
    // Stores the form into the list (see the rules of the fields); false
    // when the name is taken, or in define mode when a range is wrong.
    bool saveTaskData();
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

    // Splits a name list at "," and trims; empty names are dropped.
    static QStringList toNameList(const QString &text);

public slots:
    int exec() override;
    void slotOkBtn();
    void slotDoneBtn();
    void slotCancelBtn();
    void slotClearBtn();
    void slotVerify();
    void slotTaskDeleted(const QString &entry);
    void slotTaskSelected(const QString &entry);
    void slotSelectTask();
    void slotTaskNameChanged();
    void slotUpdateLabel();
    void slotEnableSave();
    void slotPlateLookup();
    void slotVisitLookup();
    void slotUserRoleLookup();
    void slotOwnerRoleLookup();
    void slotPlateValueSelected(const QString &value);
    void slotVisitValueSelected(const QString &value);
    void slotUserRoleSelected(const QString &value);
    void slotOwnerRoleSelected(const QString &value);
    void slotCustomContextMenuRequested();

signals:
    void VerifyRequired(bool changed);
    void Verified(bool ok, const QString &message = QString());
    void NameChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void clearTask();
    void setTaskNameReadOnly(bool readOnly);
    void releaseLock();
    void addRoles(QLineEdit *field, const QString &value);
    void roleLookup(QLineEdit *field, bool owner);
    QString storedInstructions() const;
    FaxTaskList *currentList() const;

    bool is_import = false;
    QWidget *msg_parent = nullptr;
    QPointer<Study> study;
    QPointer<EdcTask> taskSet;
    TaskSelect *task_select = nullptr;
    FaxTaskList *study_tasks = nullptr;
    FaxTaskList *imported_tasks = nullptr;
    VXeditMenu *editMenu = nullptr;
    bool fax_tasks_locked = false;
    bool task_changed = false;
    QString verify_message;
    // The task in the form, its name when shown, and whether edits are
    // compared with it.
    FaxTaskData *td_ptr = nullptr;
    QString edit_task;
    bool chk_task = false;
};
