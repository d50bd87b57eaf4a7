/*
 * Lists the record or fax tasks the user may see and acts on the chosen row according to the mode.
 * The row text is the key throughout: listTasks() writes it, taskOfRow() or faxTaskNameOfRow()
 * finds the task again from it, and the signals carry it to receivers. Call setStudy() first,
 * since it clears the lists and the setters list nothing without a study; applying a record task
 * also needs setEdcTask(). In select mode a record task goes through applyTask(), which runs its
 * criteria, requests the records and then copies the task's settings to the EdcTask.
 */
#include "tasks/gui/TaskSelect.h"

#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "model/WireText.h"
#include "net/DB.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskApply.h"
#include "tasks/TaskData.h"
#include "tasks/gui/SubjectForm.h"
#include "util/ClientModes.h"
#include "util/RangeLists.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QDateTime>

#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

TaskSelect::TaskSelect(QWidget *parent, bool faxTasks)
    : QDialog(parent)
    , fax(faxTasks)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setText(tr("Select"));
    // Evaluates the saved patient criteria of a task; never shown here.
    criteriaForm = new SubjectForm(this, true);
    instructionWin = new DispForm(this);
    instructionWin->setShowPrint(true, false);
    instructionWin->setWindowTitle(tr("Ostrella - Task Instructions"));
    connect(taskBox, &QListWidget::itemDoubleClicked, this, &TaskSelect::slotTaskSelected);
    connect(okBtn, &QPushButton::clicked, this, &TaskSelect::slotOkBtn);
    connect(taskBox, &QListWidget::currentRowChanged, this, &TaskSelect::slotEnableDelete);
    connect(taskBox, &QListWidget::currentRowChanged, this, &TaskSelect::slotEnableInstruction);
    connect(delBtn, &QPushButton::clicked, this, &TaskSelect::slotDeleteBtn);
    connect(instBtn, &QPushButton::clicked, this, &TaskSelect::slotInstruction);
    connect(cancelBtn, &QPushButton::clicked, this, &TaskSelect::slotCancelBtn);
    // Mouse events of a list widget arrive at its viewport, so the filter has to sit there and not
    // on taskBox.
    taskBox->viewport()->installEventFilter(this);
}

TaskSelect::~TaskSelect() = default;

void TaskSelect::setStudy(Study *s, TaskMode m)
{
    study = s;
    mode = m;
    // The lists belong to the previous study and are dropped with the rows; setTaskList() or
    // setFaxTaskList() must follow to fill the picker again.
    taskList = nullptr;
    faxTaskList = nullptr;
    mayEdit = false;
    taskBox->clear();
    criteriaForm->setStudy(s);
    if (mode == SELECT_MODE)
        setWindowTitle(tr("Ostrella - Select by Task"));
    else
        setWindowTitle(tr("Ostrella - Tasks"));
    cancelBtn->setText(mode == DEFINE_MODE ? tr("Close") : tr("Cancel"));
    instBtn->setVisible(mode == SELECT_MODE);
}

void TaskSelect::setEdcTask(EdcTask *task)
{
    edcTask = task;
    criteriaForm->setEdcTask(task);
    // Editing is off until the next listing passes the flag again, so set the EdcTask before the
    // task list.
    mayEdit = false;
}

void TaskSelect::setEmailWin(EmailForm *win)
{
    emailWin = win;
    instructionWin->setEmailWin(win);
}

int TaskSelect::setTaskList(TaskList *list, bool edit)
{
    if (!study || fax)
        return 0;
    taskList = list;
    listTasks(list ? list->names() : QStringList(), edit);
    // The count includes the "New Task" row: three visible tasks listed for editing in define mode
    // return 4.
    return taskBox->count();
}

int TaskSelect::setFaxTaskList(FaxTaskList *list, bool edit)
{
    if (!study || !fax)
        return 0;
    faxTaskList = list;
    listTasks(list ? list->names() : QStringList(), edit);
    return taskBox->count();
}

void TaskSelect::listTasks(const QStringList &unsorted, bool edit)
{
    const EdcUserPerm *perm = study->getUserPerm();
    // Missing permissions give no roles, and a missing database gives an empty login without admin
    // rights. Ownership and use are then judged on those empty values.
    const QStringList roles = perm ? perm->getRoleNames() : QStringList();
    const DB *db = study->getDB();
    const QString login = db ? db->userName : QString();
    const bool admin = db && (db->isSysAdmin() || db->isStudyAdmin(study->getNumber()));

    mayEdit = edit;
    taskBox->clear();
    instBtn->setVisible(mode == SELECT_MODE);
    instBtn->setEnabled(false);
    if (mode == DEFINE_MODE) {
        // Added ahead of the sorted names so that it is row 0, which slotEnableDelete() and
        // slotDeleteBtn() rely on.
        if (mayEdit)
            taskBox->addItem(tr("New Task"));
        delBtn->show();
        delBtn->setEnabled(mayEdit);
    } else {
        delBtn->hide();
    }
    QStringList names = unsorted;
    names.sort(Qt::CaseSensitive);
    // A null task list arrives here as an empty name list, so the list pointers are not touched in
    // that case. A name the list can't resolve is skipped.
    for (const QString &name : names) {
        bool owns = false, uses = false;
        QString description;
        if (fax) {
            const FaxTaskData *t = faxTaskList->getTaskData(name);
            if (!t)
                continue;
            owns = t->ownTask(login, roles);
            uses = t->useTask(login, roles);
            description = t->fields.value(1);
        } else {
            const TaskData *t = taskList->getTaskData(name);
            if (!t)
                continue;
            owns = t->ownTask(login, roles);
            uses = t->useTask(login, roles);
            description = t->fields.at(1);
        }
        if (taskListed(mode, admin, owns, uses))
            taskBox->addItem(taskRowText(name, description));
    }
    if (taskBox->count() > 0)
        taskBox->setCurrentRow(0);
    // Called directly as well, so the buttons are also right for an empty list, where the row is
    // -1 and no row change need be signalled.
    slotEnableDelete(taskBox->currentRow());
    slotEnableInstruction(taskBox->currentRow());
}

void TaskSelect::slotEnableDelete(int row)
{
    // Row 0 is never deletable. When editing in define mode, row 0 gives a disabled Delete and a
    // "New Task" button; row 3 gives an enabled Delete and "Select".
    delBtn->setEnabled(row > 0 && mayEdit);
    okBtn->setText(mayEdit && row == 0 && mode == DEFINE_MODE ? tr("New Task") : tr("Select"));
}

// Finds the task behind a row and returns its texts, for both the button state and the instruction
// window. Use the outputs only on true: the fax branch sets the name before it knows whether the
// task exists.
bool TaskSelect::taskTexts(const QString &row, QString &name, QString &description, QString &instructions) const
{
    if (fax) {
        name = faxTaskNameOfRow(faxTaskList, row);
        const FaxTaskData *t = faxTaskList ? faxTaskList->getTaskData(name) : nullptr;
        if (!t)
            return false;
        description = t->fields.value(1);
        // Fax instructions are unescaped here from the raw field, whereas a record task hands them
        // out through instructions().
        instructions = WireText::unescape(t->fields.value(2));
        return true;
    }
    const TaskData *t = taskOfRow(taskList, row);
    if (!t)
        return false;
    name = t->fields.at(0);
    description = t->fields.at(1);
    instructions = t->instructions();
    return true;
}

void TaskSelect::slotEnableInstruction(int row)
{
    if (mode != SELECT_MODE)
        return;
    // Disabled first, so each early return below leaves the button off.
    instBtn->setEnabled(false);
    QListWidgetItem *item = taskBox->item(row);
    if (!item)
        return;
    QString name, description, instructions;
    if (taskTexts(item->text(), name, description, instructions))
        instBtn->setEnabled(!instructions.isEmpty());
}

void TaskSelect::slotInstruction()
{
    QListWidgetItem *item = taskBox->currentItem();
    if (taskBox->count() == 0 || !item)
        return;
    QString name, description, instructions;
    if (!taskTexts(item->text(), name, description, instructions))
        return;
    instructionWin->setWindowTitle(tr("Ostrella - Task: ") + name);
    const bool html = isHtmlText(instructions);
    QString text;
    // HTML instructions are shown as saved. Plain text gets a heading with the task's name and
    // description, and a closing line with the current time.
    if (html) {
        text = instructions;
    } else {
        text = tr("Task: ") + name;
        if (!description.isEmpty())
            text += QLatin1String(" - ") + description;
        text += QLatin1String("\n\n") + instructions;
    }
    if (!html)
        text += tr("\n\nEnd: ") + QDateTime::currentDateTime().toString(Qt::TextDate);
    instructionWin->setText(text, !html, true);
    instructionWin->exec();
}

void TaskSelect::slotDeleteBtn()
{
    QListWidgetItem *item = taskBox->currentItem();
    // The same limit as in slotEnableDelete(): row 0 can't be deleted, even if this slot is called
    // directly.
    if (!item || taskBox->currentRow() <= 0)
        return;
    AskForm ask(this);
    // The row text is escaped because it is placed between HTML tags; a task name holding "<"
    // would otherwise be read as markup.
    ask.setMesg(tr("Ostrella - Delete Task"),
        tr("You are about to delete task:<br><b>") + item->text().toHtmlEscaped() + QLatin1String("</b>"),
        tr("This operation can not be undone. Are you sure you wish to delete this task?"), true);
    ask.setButtonLabel(tr("Yes, delete it"), tr("No, do not delete"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() == 1)
        emit TaskDeleted(item->text());
}

void TaskSelect::slotCancelBtn()
{
    reject();
}

void TaskSelect::slotOkBtn()
{
    slotTaskSelected(taskBox->currentItem());
}

void TaskSelect::slotTaskSelected(QListWidgetItem *item)
{
    if (!item)
        return;
    // Outside the direct record case the choice is just signalled, before the dialog closes, so
    // receivers run while the picker is still open.
    if (mode != SELECT_MODE || fax) {
        emit TaskSelected(item->text());
        // The fax view applies a fax task and closes the picker itself.
        if (!(mode == SELECT_MODE && fax))
            accept();
        return;
    }
    // When the task can't be applied the picker stays open for another choice.
    if (applyTask(item->text()))
        accept();
}

// Builds the task set from a saved record task and returns true only when the build succeeded. The
// work mode, sign level and doEc are set after that, so a failed request leaves them untouched.
bool TaskSelect::applyTask(const QString &row)
{
    if (!study || !edcTask || !taskList)
        return false;
    const TaskData *task = taskOfRow(taskList, row);
    if (!task)
        return false;
    taskSpec.clear();
    requestValues.clear();
    TaskRequest r;
    bool ok = false;
    // A "p" in field 12 selects the request by program, where saved patient criteria are not
    // evaluated. Any other value takes the request by IDs.
    if (task->fields.at(12) == QLatin1String("p")) {
        r = taskRequestOf(study, *task);
        taskSpec = r.spec;
        edcTask->addTaskSpec(taskSpec);
        ok = edcTask->requestTaskByProg(r.program, task->fields.at(0));
    } else {
        bool useCriteria = false;
        QString criteriaSpec, criteriaPids;
        // Empty criteria are skipped and put no limit on patients. Criteria that fail or match
        // nobody stop here, before any request is made.
        if (!task->criteria.isEmpty() && !applyCriteria(task->criteria, criteriaSpec, criteriaPids))
            return false;
        useCriteria = !task->criteria.isEmpty();
        r = taskRequestOf(study, *task, useCriteria, criteriaSpec, criteriaPids);
        taskSpec = r.spec;
        // The specification is added before the request is made, in both branches.
        edcTask->addTaskSpec(taskSpec);
        const QStringList &t = r.texts;
        requestValues = t;
        // The texts are passed by position, so taskRequestOf() must return at least 24 of them in
        // exactly this parameter order.
        ok = edcTask->requestTaskByIDs(t.at(0), t.at(1), t.at(2), t.at(3), t.at(4), t.at(5), t.at(6), t.at(7), t.at(8),
            t.at(9), t.at(10), t.at(11), t.at(12), t.at(13), t.at(14), t.at(15), t.at(16), t.at(17), t.at(18), t.at(19),
            t.at(20), t.at(21), t.at(22), t.at(23));
    }
    // edcTask is a QPointer and is tested again, as the object may have gone away during the
    // request.
    if (!ok || !edcTask || !edcTask->buildOk)
        return false;
    edcTask->setSelectMode(EDC_SELECT_TASK);
    edcTask->taskChanged();
    // A field that is not a number reads as 0, which for field 11 means doEc is false.
    edcTask->setWorkMode(task->fields.at(9).toInt());
    edcTask->signLevel = clampedSignLevel(task->fields.at(10).toInt());
    edcTask->doEc = task->fields.at(11).toInt() > 0;
    return true;
}

// Fits a saved level to the user's sign-off levels by taking the highest one not above it. With
// levels 2, 4 and 6, a saved 5 gives 4, and a saved 1, below them all, gives 2. With no levels to
// compare, the saved value is returned unchanged.
int TaskSelect::clampedSignLevel(int level) const
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    QList<int> levels = perm ? perm->signOffLevels() : QList<int>();
    if (levels.isEmpty())
        return level;
    // The loop keeps the last level that fits, which is the highest only in ascending order.
    std::sort(levels.begin(), levels.end());
    // A saved task never lets the user sign off above the role's levels.
    int best = levels.first();
    for (int l : levels)
        if (l <= level)
            best = l;
    return best;
}

bool TaskSelect::applyCriteria(const QString &criteria, QString &spec, QString &pids)
{
    // The form is reused for each task, so criteria of an earlier one must be cleared before these
    // are loaded.
    criteriaForm->clear();
    if (!criteriaForm->setCriteria(criteria)) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Error"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Error in patient criteria:\n%1").arg(criteriaForm->errorText), true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        // Cleared only now, after the message box has used errorText.
        criteriaForm->clear();
        return false;
    }
    // Retrieves the patients of every criterion through the task set; it
    // reports itself when none matches.
    criteriaForm->slotDone();
    // The patient list is read after slotDone(), which fills it. A null or empty list counts as no
    // match, and spec and pids then stay as they were.
    rl_node *list = criteriaForm->pidList;
    const unsigned long long n = list ? rl_nvalues(list, 1) : 0;
    if (n == 0)
        return false;
    pids.clear();
    if (char *text = rl_tostring(list, 1)) {
        pids = QString::fromUtf8(text);
        // The text is allocated with the C allocator and owned by the caller, hence free() and not
        // delete.
        std::free(text);
    }
    spec = criteriaForm->getTaskSpec(int(n));
    return true;
}

bool TaskSelect::eventFilter(QObject *watched, QEvent *event)
{
    // A press or double click below the last row is swallowed, so the current row stays selected
    // and the buttons keep matching it. The event's position is already in viewport coordinates,
    // as itemAt() expects.
    if (watched == taskBox->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!taskBox->itemAt(mouse->position().toPoint()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
