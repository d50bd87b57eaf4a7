/*
 * Runs an editing session on a shared list, leaving the list's own operations to the derived
 * dialog. Reading, sending and deleting go through listCopy, which tracks whether the local copy
 * may differ from the server's; while it may, storing and deleting are refused. taskChanged and
 * chk_task steer the rest: the first marks edits not yet sent, the second allows the form to be
 * compared with its task. The lock is given back only after unsent edits have been dropped or the
 * list has been sent.
 */
#include "tasks/gui/TaskListDialog.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "util/Beep.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXeditMenu.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

TaskListDialog::TaskListDialog(QWidget *parent, bool import)
    : QDialog(parent)
    , importMode(import)
{ }

TaskListDialog::~TaskListDialog()
{
    releaseLock();
}

// Must run before the list is opened or the event filter is installed, since these pointers are
// null until then and are used unchecked.
void TaskListDialog::setListControls(QLineEdit *name, QPushButton *save, QPushButton *done, VXeditMenu *menu)
{
    nameBox = name;
    saveBtn = save;
    finishBtn = done;
    editMenu = menu;
}

// For example, " site  nurse , ,monitor" gives "site nurse" and "monitor".
QStringList TaskListDialog::toNameList(const QString &text)
{
    QStringList names;
    for (const QString &part : text.simplified().split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void TaskListDialog::clearTaskBoxes(std::initializer_list<QLineEdit *> lines, QTextEdit *instructions, QLabel *created,
    QLabel *modified, QPushButton *save)
{
    // Turned off before the boxes are emptied, so slots they trigger do not take the clearing for
    // an edit. It stays off until a task is shown.
    chk_task = false;
    for (QLineEdit *e : lines)
        e->clear();
    instructions->clear();
    created->clear();
    modified->clear();
    save->setEnabled(false);
    taskChanged = false;
}

// With "nurse,monitor" in the box, choosing "monitor,coder" gives "nurse,monitor,coder". Names are
// compared with case, and an empty choice leaves the text untouched.
void TaskListDialog::mergeRoles(QLineEdit *field, const QString &value)
{
    if (value.isEmpty())
        return;
    QStringList names = toNameList(field->text());
    for (const QString &name : toNameList(value))
        if (!names.contains(name))
            names << name;
    field->setText(names.join(QLatin1Char(',')));
}

// ---- the lock of the list ----------------------------------------------------------

bool TaskListDialog::openTaskList(bool askAtHint)
{
    tasksLocked = false;
    taskChanged = false;
    if (!taskSet) {
        finishBtn->setEnabled(false);
        return true;
    }
    // A missing study counts as read only, and in that case the lock is not even requested.
    const bool readOnly = !study || SelectModes::isReadOnly(study);
    if (!readOnly)
        tasksLocked = lockTasks();
    if (readOnly || !tasksLocked) {
        const QString message = readOnly ? tr("Study database is in read only mode.") : taskSet->listLockOwner;
        // When the lock was refused and no owner text is there to show, the dialog does not open
        // at all.
        if (message.isEmpty())
            return false;
        AskForm ask(this);
        ask.setMesg(QStringLiteral("Ostrella") + tr(" - Tasks Lock"), message.toHtmlEscaped(),
            tr("Display tasks in view mode?"), true);
        ask.setButtonLabel(tr("Yes"), tr("No"));
        if (askAtHint)
            ask.setMinimumSize(ask.sizeHint());
        if (ask.exec() != QDialog::Accepted)
            return false;
    }
    // The list is loaded in view mode too; if that fails, a lock taken above must not stay behind.
    if (!readList()) {
        releaseLock();
        return false;
    }
    taskSet->requestStudyRoles();
    finishBtn->setEnabled(tasksLocked);
    return true;
}

// Clearing the flag makes repeated calls harmless: the lock is given back once, however many ways
// of leaving run through here.
void TaskListDialog::releaseLock()
{
    if (tasksLocked && !importMode && taskSet)
        unlockTasks();
    tasksLocked = false;
}

// ---- leaving -----------------------------------------------------------------------

void TaskListDialog::leaveList()
{
    if (tasksLocked && !importMode) {
        // Edits never stored, or a stored change whose sending failed, are
        // dropped by taking the server's list again.
        if ((taskChanged || listCopy.isUnread()) && taskSet)
            readList();
        releaseLock();
    }
    taskChanged = false;
    slotClearBtn();
}

// Sends the list, after storing the shown task when asked to. A false result leaves the dialog as
// an unsent edit, so callers must not close it.
bool TaskListDialog::storeAndSend(bool store)
{
    if (refuseUnread())
        return false;
    // Taken before saveTaskData overwrites the entry, because it is what a refused send puts back.
    const SavedListEntry before = store ? entryOfShownTask() : SavedListEntry();
    if (store && !saveTaskData())
        return false;
    if (taskSet && listCopy.send([this] { return sendTasks(); })) {
        saveBtn->setEnabled(false);
        taskChanged = false;
        return true;
    }
    if (store) {
        putEntryBack(before);
        taskChanged = true;
        saveBtn->setEnabled(true);
    }
    return false;
}

bool TaskListDialog::readList()
{
    return listCopy.read([this] { return loadList(); });
}

bool TaskListDialog::loadList()
{
    return taskSet && loadTasks();
}

bool TaskListDialog::refuseUnread()
{
    if (!listCopy.isUnread())
        return false;
    MesgForm::critical(this, windowTitle(), SavedListCopy::unreadText());
    return true;
}

bool TaskListDialog::deleteEntry(const QString &name, const std::function<bool()> &remove)
{
    if (!taskSet || refuseUnread())
        return false;
    // Copied while the task is still in the list; it is needed to restore the task if the send
    // fails.
    const SavedListEntry entry = entryOf(name);
    return listCopy.deleteEntry(
        remove, [this] { return sendTasks(); }, [this, &entry] { putEntryBack(entry); }, [this] { return loadList(); });
}

void TaskListDialog::slotDoneBtn()
{
    // With an empty name box there is no task to store, so only the list is sent. On failure the
    // dialog stays open and keeps its lock.
    if ((taskChanged || saveBtn->isEnabled()) && !storeAndSend(!nameBox->text().simplified().isEmpty()))
        return;
    releaseLock();
    slotClearBtn();
    taskChanged = false;
    accept();
}

void TaskListDialog::slotCancelBtn()
{
    reject();
}

void TaskListDialog::reject()
{
    leaveList();
    QDialog::reject();
}

void TaskListDialog::closeEvent(QCloseEvent *event)
{
    // The base handler is not called, as QDialog's would reject the dialog and go through leaving
    // a second time.
    leaveList();
    event->accept();
}

// ---- import mode -------------------------------------------------------------------

void TaskListDialog::slotVerify()
{
    verifyMessage.clear();
    if (saveTaskData()) {
        emit Verified(true, QString());
        taskChanged = false;
    } else {
        // taskChanged is left as it is, so a task that failed the check still counts as edited.
        emit Verified(false, verifyMessage);
    }
}

void TaskListDialog::slotEnableSave()
{
    // While the form is being filled or is empty, the flag keeps its value and Save is simply off.
    if (chk_task)
        taskChanged = isTaskChanged();
    saveBtn->setEnabled(chk_task && taskChanged);
    if (importMode)
        emit VerifyRequired(chk_task && taskChanged);
}

// ---- keys --------------------------------------------------------------------------

bool TaskListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            editMenu->attachWidget(edit);
        else if (auto *text = qobject_cast<QTextEdit *>(watched))
            editMenu->attachWidget(text);
    } else if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Returning true swallows the key before the box receives it. The "-" is refused in the
        // name box alone, so a range such as "2-5" can be typed elsewhere.
        if (text.contains(QLatin1Char('|')) || (watched == nameBox && text.contains(QLatin1Char('-')))) {
            systemBeep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
