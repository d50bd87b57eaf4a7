#pragma once

#include "util/SavedListLines.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class EdcTask;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class Study;
class VXeditMenu;

// What the definition dialogs of the study's two task lists (the data tasks'
// TaskDefine and the fax tasks' FaxTaskDefine) do alike. In define mode the
// dialog holds the study-wide lock of its list while it is open, or offers
// a view mode when another user holds it; Save and Done send the whole list,
// and every other way out (Cancel, Escape, the window's close) takes the
// server's list back when edits were left and gives the lock back. In
// import mode it checks the tasks of the import dialog's own list and never
// locks, loads or sends. Each dialog says how its list is locked, loaded
// and sent and keeps its own form and task fields.
class TaskListDialog : public QDialog
{
    Q_OBJECT
public:
    // Stores the shown task into the list in use; false when it cannot.
    virtual bool saveTaskData() = 0;
    // Whether the form differs from the task it shows.
    virtual bool isTaskChanged() const = 0;

    // Splits a name list at "," and trims; empty names are dropped.
    static QStringList toNameList(const QString &text);

public slots:
    // Every rejection: edits left are dropped and the lock goes back.
    void reject() override;
    virtual void slotClearBtn() = 0;
    // Done: the shown task is stored and the list sent when anything
    // changed, then the lock goes back and the dialog closes.
    void slotDoneBtn();
    void slotCancelBtn();
    // Import mode: checks and stores the shown task and says how it went.
    void slotVerify();
    // Save is offered while the shown task differs from the stored one.
    void slotEnableSave();

signals:
    void NameChanged(const QString &name);
    void Verified(bool ok, const QString &message = QString());
    void VerifyRequired(bool required);

protected:
    TaskListDialog(QWidget *parent, bool importMode);
    // A lock still held goes back with the dialog.
    ~TaskListDialog() override;

    // The form's name box, Save and Done buttons and edit menu.
    void setListControls(QLineEdit *name, QPushButton *save, QPushButton *done, VXeditMenu *menu);

    // The study's list on the server.
    virtual bool lockTasks() = 0;
    virtual void unlockTasks() = 0;
    virtual bool loadTasks() = 0;
    virtual bool sendTasks() = 0;

    // The shown task's entry in the list before a store, and putting it
    // back as it was; the form keeps what the user typed.
    virtual SavedListEntry entryOfShownTask() const = 0;
    virtual SavedListEntry entryOf(const QString &name) const = 0;
    virtual void putEntryBack(const SavedListEntry &entry) = 0;
    // Save and Done: stores the shown task into the list when `store`, then
    // sends the whole list. When the server refuses, the stored task is
    // taken out of the list again and the task stays marked changed with
    // Save on, so Cancel drops it and a later save of any task never sends
    // it unasked.
    bool storeAndSend(bool store);
    // Deletes the task of `name` (`remove` takes it out of the list) and
    // sends the list: the task leaves the list only where the server stored
    // the list without it (SavedListCopy). True when it did.
    bool deleteEntry(const QString &name, const std::function<bool()> &remove);

    // Define mode before the dialog shows: takes the lock, or asks about
    // view mode when it cannot, then loads the list and the study's roles.
    // False when the user declined or loading failed (nothing to show).
    // `askAtHint` opens the question at its size hint.
    bool openTaskList(bool askAtHint);
    void releaseLock();
    // Adds the names of `value` to those in `field`, each once.
    static void mergeRoles(QLineEdit *field, const QString &value);
    // Empties the shown task's boxes and holds Save back; the clearing
    // itself is no change of the task.
    void clearTaskBoxes(std::initializer_list<QLineEdit *> lines, QTextEdit *instructions, QLabel *created,
        QLabel *modified, QPushButton *save);

    // The edit menu follows the focus; a bar in any box, or a "-" in the
    // name, is refused with a beep.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QPointer<Study> study;
    QPointer<EdcTask> taskSet;
    VXeditMenu *editMenu = nullptr;
    bool importMode = false;
    bool tasksLocked = false;
    bool taskChanged = false;
    bool chk_task = false;
    QString verifyMessage;

private:
    // Edits left are dropped, the lock goes back and the form is cleared.
    void leaveList();
    // Takes the server's list, dropping what was not sent; loadList asks it
    // alone.
    bool readList();
    bool loadList();
    // The list's copy may differ from the server's: says so, true.
    bool refuseUnread();

    QLineEdit *nameBox = nullptr;
    QPushButton *saveBtn = nullptr;
    QPushButton *finishBtn = nullptr;
    SavedListCopy listCopy;
};
