/*
 * Runs the editor that shows one named task at a time and keeps its controls in step with the
 * study, the chosen task, the record status and the work mode. A picked row enters through
 * slotTaskSelected, which either starts a new task or has populateTask find the stored one in the
 * list in use. td_ptr refers to the stored task shown and is null for a new or cleared form. The
 * base dialog locks, loads, sends and restores the list through the short overrides here, which
 * need the task set that setEdcTask gives, so in define mode that call comes before exec.
 * tasksLocked decides whether the name can be edited; import mode sets it without asking for a
 * lock.
 */
#include "tasks/gui/TaskDefine.h"

#include "expr/ExprEval.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/gui/common/QcSpecForm.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskApply.h"
#include "tasks/TaskData.h"
#include "tasks/gui/SelectModes.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskSelect.h"
#include "util/Beep.h"
#include "util/KeyFilters.h"
#include "widgets/AskForm.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXcomboBox.h"
#include "widgets/VXeditMenu.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>

using namespace SelectModes;

namespace {

// slotTaskSelected compares the picked row with this translated text to recognise a new task, so
// the picker's row must come from the same translation.
QString newTaskText()
{
    return TaskDefine::tr("New Task");
}

// The name a picked row gives, before the first "-" as the row shows it.
QString rowName(const QString &item)
{
    // A row "Lab check - pending" gives "Lab check": simplified() drops the space before the dash.
    // A row without a dash gives its whole text.
    return item.section(QLatin1Char('-'), 0, 0).simplified();
}

} // namespace

TaskDefine::TaskDefine(QWidget *parent, bool import)
    : TaskListDialog(parent, import)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Define Tasks"));
    setAllowPipe(expVal, true);

    // The forms and lookups opened from here hang on this widget. As a page of the import dialog,
    // that is the parent and not the page itself, so it must be settled before any of them is
    // made.
    dialogParent = importMode && parent ? parent : this;
    // The lookups open below their entries; only the pages are sorted.
    setLookupPlace({ dialogParent, false, true }, this);
    // Embedded as a page, the editor leaves saving and closing to the dialog around it, so its own
    // buttons and message line go, and the arrows that fold a section, which would resize the
    // page, are disabled.
    if (importMode) {
        selH->setEnabled(false);
        taskH->setEnabled(false);
        taskBtn->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *> { okBtn, doneBtn, clearBtn, cancelBtn, msgLbl, btmLine })
            w->hide();
        layout()->setContentsMargins(0, 0, 0, 0);
        setMinimumHeight(750);
    }

    exprForm = new ExprForm(dialogParent);
    criteriaForm = new SubjectForm(dialogParent, false);
    // Made without a parent, so the destructor has to delete it.
    exprEval = new ExprEval;
    qcDetailForm = new QcSpecForm(dialogParent);
    connect(qcDetailForm, &QcSpecForm::QcDetailChanged, this, &TaskDefine::slotQcDetailChanged);
    modeBox = makeModeBox(modeBoxFm);
    taskPicker = new TaskSelect(dialogParent, false);

    modeBox->clear();
    levelBox->clear();
    levelBox->setEnabled(false);
    ecChk->setChecked(true);
    ecChk->setEnabled(false);

    for (QToolButton *b : { taskS, selS })
        b->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    for (QToolButton *b : { taskH, selH })
        b->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    for (QToolButton *b : { taskS, taskH, selS, selH })
        b->setText(QString());
    taskVal->setToolTip(tr("Select a task"));
    qcDetailBtn->setToolTip(tr("Add more specifications"));
    qcDetailBtn->setIcon(QIcon(rightTriangle(18)));
    qcDetailBtn->setIconSize(QSize(18, 18));
    qcDetailBtn->setText(QString());
    criteriaLbl->setPixmap(linkPicture(18));
    criteriaLbl->hide();
    okBtn->setText(tr("&Save"));
    okBtn->setToolTip(tr("Save changes to database and keep the dialog open"));
    doneBtn->setText(tr("&Done"));
    doneBtn->setToolTip(tr("Save changes to database and close this dialog"));
    clearBtn->setText(tr("C&lear"));
    clearBtn->setToolTip(tr("Clear task and selection specifications"));
    cancelBtn->setText(tr("&Cancel"));
    cancelBtn->setToolTip(tr("Discard changes to current task"));
    taskS->hide();
    selS->hide();

    const QList<QWidget *> texts { taskVal, taskDesc, taskInst, userRole, userLogin, ownerRole, ownerLogin, sidVal,
        pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, ptnVal, expVal, progVal };
    for (QWidget *w : texts) {
        // The custom policy replaces Qt's built-in edit menu with the one
        // slotCustomContextMenuRequested chooses. expVal gets no event filter from here; it has an
        // edit menu of its own below.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        if (w != expVal)
            w->installEventFilter(this);
        connect(w, &QWidget::customContextMenuRequested, this, &TaskDefine::slotCustomContextMenuRequested);
    }
    exprEditMenu = new VXeditMenu(this, false);
    exprEditMenu->attachWidget(expVal);
    setListControls(taskVal, okBtn, doneBtn, new VXeditMenu(this, true));
    editMenu->attachWidget(ptnVal);
    qcDetailForm->setEditMenu(editMenu);

    connect(okBtn, &QPushButton::clicked, this, &TaskDefine::slotOkBtn);
    connect(doneBtn, &QPushButton::clicked, this, &TaskDefine::slotDoneBtn);
    connect(clearBtn, &QPushButton::clicked, this, &TaskDefine::slotClearBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &TaskDefine::slotCancelBtn);
    connect(modeBox, &QComboBox::currentTextChanged, this, &TaskDefine::slotSetLevelEnabled);
    connect(plateBtn, &QToolButton::clicked, this, &TaskDefine::slotPlateLookup);
    connect(expBtn, &QToolButton::clicked, this, &TaskDefine::slotExpressionEditor);
    connect(urBtn, &QToolButton::clicked, this, &TaskDefine::slotUserRoleLookup);
    connect(orBtn, &QToolButton::clicked, this, &TaskDefine::slotOwnerRoleLookup);
    connect(fldBtn, &QToolButton::clicked, this, &TaskDefine::slotFieldLookup);
    connect(siteBtn, &QToolButton::clicked, this, &TaskDefine::slotSiteLookup);
    connect(pidBtn, &QToolButton::clicked, this, &TaskDefine::slotPatientLookup);
    connect(visitBtn, &QToolButton::clicked, this, &TaskDefine::slotVisitLookup);
    connect(lvlBtn, &QToolButton::clicked, this, &TaskDefine::slotLevelLookup);
    // Changing the choice toggles two buttons, the one left and the one taken, so the slot runs
    // twice. It looks for the checked button instead of trusting the sender, and both runs end in
    // the same state.
    for (QRadioButton *r : { useRecCk, useQryCk, useRsnCk, useProgCk })
        connect(r, &QRadioButton::toggled, this, &TaskDefine::slotUseStatus);
    connect(selS, &QToolButton::clicked, this, &TaskDefine::slotShowSelect);
    connect(selH, &QToolButton::clicked, this, &TaskDefine::slotHideSelect);
    connect(taskS, &QToolButton::clicked, this, &TaskDefine::slotShowTask);
    connect(taskH, &QToolButton::clicked, this, &TaskDefine::slotHideTask);
    connect(taskBtn, &QToolButton::clicked, this, &TaskDefine::slotSelectTask);
    connect(taskPicker, &TaskSelect::TaskSelected, this, &TaskDefine::slotTaskSelected);
    connect(taskPicker, &TaskSelect::TaskDeleted, this, &TaskDefine::slotTaskDeleted);
    connect(taskVal, &QLineEdit::textChanged, this, &TaskDefine::slotTaskNameChanged);
    connect(taskInst, &QTextEdit::textChanged, this, &TaskDefine::slotEnableSave);
    for (QLineEdit *e : { taskDesc, userRole, userLogin, ownerRole, ownerLogin, sidVal, pidVal, vstVal, pltVal, fldVal,
             lvlVal, crtVal, mdfVal, resVal, crtBy, mdfBy, resBy, ptnVal, expVal, progVal })
        connect(e, &QLineEdit::textChanged, this, &TaskDefine::slotEnableSave);
    connect(levelBox, &QComboBox::currentIndexChanged, this, &TaskDefine::slotEnableSave);
    connect(ecChk, &QCheckBox::stateChanged, this, &TaskDefine::slotEnableSave);
    for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
        connect(c, &QCheckBox::toggled, this, &TaskDefine::slotEnableSave);
    connect(pltVal, &QLineEdit::textChanged, this, &TaskDefine::slotEnableExpression);
    connect(qcDetailBtn, &QToolButton::clicked, this, &TaskDefine::slotQcDetail);

    // The form asks for more height than a 1280 x 800 screen holds below a
    // title bar: there the dialog keeps to the screen, down to what its rows
    // need, so that its buttons stay in reach.
    if (!importMode) {
        if (const QScreen *screen = this->screen()) {
            const int room = screen->availableGeometry().height() - 40;
            const int least = layout()->minimumSize().height();
            // With 760 pixels available, room is 720: a form asking for 750 is cut to 720, but if
            // its rows need 730 it gets 730. A form asking for 600 keeps 600.
            setMinimumHeight(qMax(least, qMin(minimumHeight(), room)));
        }
    }
    resize(minimumSize());
    // Brings the captions and the visible rows in line with the radio button checked at the start,
    // before the dialog is first shown.
    slotUseStatus();
}

TaskDefine::~TaskDefine()
{
    // Whatever way the dialog goes, the task list's lock goes with it.
    delete exprEval;
}

// Null until setImportList or setEdcTask has supplied a list for the current mode; callers here
// test for that.
TaskList *TaskDefine::listInUse() const
{
    return importMode ? importList : taskList;
}

void TaskDefine::setStudy(Study *s)
{
    // The kept lookups list the sites, visits and levels of the study they
    // were made for.
    dropKeptLookups();
    use_criteria_pids = false;
    tasksLocked = false;
    taskChanged = false;
    study = s;
    modeBox->clear();
    levelBox->clear();
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    exprForm->setStudy(s);
    criteriaForm->setStudy(s);
    if (s) {
        QList<int> levels;
        for (int level = 1; level <= 7; ++level)
            levels << level;
        fillLevels(levelBox, s, levels, false);
        ecChk->setEnabled(mayDisableEc(s));
        qcDetailForm->setProbList(s->qcProbMap.getSortedCodeList(true), s->qcProbMap.getSortedLabelList(true));
    }
    // Has to follow fillLevels: the second argument tells whether the study left the level box
    // empty.
    fillModeBox(modeBox, levelBox->count() == 0);
    taskPicker->setStudy(s, TaskSelect::DEFINE_MODE);
    exprEval->setStudy(s);
    // Runs after both boxes are filled because it selects their first entries.
    slotClearBtn();
    modeBox->setFocus();
    ecChk->setChecked(!s || viewModeEc(s));
}

// Null detaches the dialog: the list and the data map become null too. Both pointers belong to the
// task set's side and are not deleted here.
void TaskDefine::setEdcTask(EdcTask *task)
{
    taskSet = task;
    taskList = task ? task->getTaskData() : nullptr;
    dataMap = task ? task->getDataMap() : nullptr;
    criteriaForm->setEdcTask(task);
    taskPicker->setEdcTask(task);
}

void TaskDefine::setImportList(TaskList *list)
{
    importList = list;
}

// Returns 0 when the list could not be opened, the same value as a rejected dialog. The form is
// cleared after opening, so a task left from an earlier run is not shown against the newly loaded
// list.
int TaskDefine::exec()
{
    if (!openTaskList(false))
        return 0;
    if (taskSet)
        slotClearBtn();
    return QDialog::exec();
}

// This and the next three overrides pass the base dialog's steps on to the task set without
// testing it for null.
bool TaskDefine::lockTasks()
{
    return taskSet->requestLockTasks();
}

void TaskDefine::unlockTasks()
{
    taskSet->requestUnlockTasks();
}

bool TaskDefine::loadTasks()
{
    return taskSet->requestTaskData();
}

bool TaskDefine::sendTasks()
{
    return taskSet->requestSaveTasks();
}

void TaskDefine::slotSelectTask()
{
    // The picker gets the list anew at each opening, together with the lock state. It is the saved
    // list and not listInUse(), since the button that leads here is disabled in import mode.
    taskPicker->setTaskList(taskList, tasksLocked);
    taskPicker->move(taskVal->mapToGlobal(QPoint(0, taskVal->height())));
    taskPicker->exec();
}

void TaskDefine::slotTaskSelected(const QString &item)
{
    if (item == newTaskText()) {
        // Only the task's own entries are emptied here; the selection entries stay as they were,
        // unlike with slotClearBtn.
        clearTask();
        {
            // Setting the name would run slotTaskNameChanged at once, while the old state still
            // stands. It is held back and called below, when td_ptr, chk_task and the read-only
            // state are right.
            const QSignalBlocker block(taskVal);
            taskVal->setText(item + QLatin1String(" 1"));
        }
        const QString login = study ? study->getUserName() : QString();
        userLogin->setText(login);
        ownerLogin->setText(login);
        td_ptr = nullptr;
        chk_task = true;
        setTaskNameReadOnly(false);
        slotTaskNameChanged();
        taskChanged = true;
        // Set after slotTaskNameChanged, which goes through slotEnableSave, so that a new task can
        // be saved before anything is typed.
        okBtn->setEnabled(true);
        // The suggested name is selected, so the first key typed replaces it.
        taskVal->selectAll();
        taskVal->setFocus();
        return;
    }
    okBtn->setFocus();
    populateTask(item);
    setTaskNameReadOnly(false);
}

// Finds the task by its row first, then by the name part of the row. If neither is found, the name
// is emptied and the other overload still runs, with null.
void TaskDefine::populateTask(const QString &item)
{
    TaskList *list = listInUse();
    TaskData *task = taskOfRow(list, item);
    if (!task && list)
        task = list->getTaskData(rowName(item));
    if (importMode)
        tasksLocked = true;
    {
        // The name change is reported once, by the call at the end, when the other entries hold
        // the same task's values.
        const QSignalBlocker block(taskVal);
        taskVal->setText(task ? task->fields.at(0) : QString());
    }
    populateTask(task);
    slotTaskNameChanged();
}

// Deletes the row's task if the list still has it. The picker is refilled and the form emptied in
// either case, so neither can go on showing a task that is gone.
void TaskDefine::slotTaskDeleted(const QString &item)
{
    const QString name = taskNameOfRow(taskList, item);
    // The callback holds name by reference, so it must not be kept beyond this call.
    if (!name.isEmpty() && taskList && taskList->getTaskData(name))
        deleteEntry(name, [this, &name] { return taskList->deleteTaskData(name); });
    taskPicker->setTaskList(taskList, tasksLocked);
    {
        const QSignalBlocker block(this);
        const QSignalBlocker blockName(taskVal);
        taskVal->clear();
    }
    clearTask();
    setTaskNameReadOnly(true);
    slotTaskNameChanged();
}

// Lets go of the stored task without deleting it; the list keeps its entry.
void TaskDefine::clearTask()
{
    td_ptr = nullptr;
    edit_task.clear();
    clearTaskBoxes({ taskDesc, userRole, userLogin, ownerRole, ownerLogin }, taskInst, taskCrt, taskMdf, okBtn);
}

// Asking for an editable name is not enough: without the lock the entry stays read-only. The look
// and the tooltip follow the argument alone.
void TaskDefine::setTaskNameReadOnly(bool readOnly)
{
    if (readOnly) {
        QPalette p = taskVal->palette();
        const QBrush window = p.brush(QPalette::Window);
        // The window colour is set for all three groups, so the entry keeps its read-only look
        // when the dialog loses focus or the entry is disabled.
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            p.setBrush(group, QPalette::Base, window);
        taskVal->setPalette(p);
        taskVal->setToolTip(tr("Select a task"));
    } else {
        // mdfVal serves as the model of an ordinary editable entry.
        taskVal->setPalette(mdfVal->palette());
        taskVal->setToolTip(tr("Enter task name"));
    }
    taskVal->setReadOnly(readOnly || !tasksLocked);
}

void TaskDefine::slotTaskNameChanged()
{
    // Undo takes back typed or pasted text and, by changing the entry, runs this slot again. Text
    // put in with setText has no undo history, so a dash still there is cut out: "Lab-2" becomes
    // "Lab2".
    if (taskVal->text().simplified().contains(QLatin1Char('-'))) {
        // A task name ends at its first "-" wherever a row shows it.
        taskVal->undo();
        if (taskVal->text().contains(QLatin1Char('-'))) {
            const QSignalBlocker block(taskVal);
            taskVal->setText(taskVal->text().remove(QLatin1Char('-')));
        }
        systemBeep();
    }
    slotEnableSave();
    // A name of spaces alone counts as none. Until there is a name, the selection, the task
    // details and the record status choice stay disabled.
    const bool named = !taskVal->text().simplified().isEmpty();
    selFm->setEnabled(named);
    taskFm->setEnabled(named);
    for (QRadioButton *r : { useRecCk, useQryCk, useRsnCk, useProgCk })
        r->setEnabled(named);
}

void TaskDefine::slotUseStatus()
{
    for (QRadioButton *r : { useRecCk, useQryCk, useRsnCk, useProgCk })
        if (r->isChecked()) {
            useStatus(r);
            break;
        }
}

// Fits the form to one kind of record: data, queries, reasons or a program. Data, queries and
// reasons share the same rows and check boxes under different captions, so the meaning of a tick
// depends on the button in force.
void TaskDefine::useStatus(QAbstractButton *button)
{
    setUpdatesEnabled(false);
    // selS, the arrow that unfolds the section, is visible only while the section is folded. A
    // change of kind then leaves it folded. Before the dialog is first shown this counts as
    // unfolded.
    const bool shown = !selS->isVisible();
    if (button == useProgCk) {
        recStaLbl->setEnabled(false);
        for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
            c->setEnabled(false);
        selFm->hide();
        progLbl->setEnabled(true);
        progVal->setEnabled(true);
        progLbl->setVisible(shown);
        progVal->setVisible(shown);
        if (shown)
            progVal->setFocus();
    } else {
        recStaLbl->setEnabled(true);
        for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
            c->setEnabled(true);
        progLbl->setEnabled(false);
        progVal->setEnabled(false);
        progLbl->hide();
        progVal->hide();
        selFm->setVisible(shown);
        const bool data = button == useRecCk;
        const bool queries = button == useQryCk;
        finalCk->setText(data ? tr("Final") : queries ? tr("Resolved") : tr("Approved"));
        incompCk->setText(data ? tr("Incomplete") : queries ? tr("Outstanding") : tr("Rejected"));
        lostCk->setVisible(data);
        recStaLbl->setVisible(!queries);
        statusFm->setVisible(!queries);
        fldLbl->setVisible(!data);
        fldVal->setVisible(!data);
        fldBtn->setVisible(!data);
        fldLbl->setEnabled(!data);
        fldVal->setEnabled(!data);
        for (QWidget *w :
            std::initializer_list<QWidget *> { resLbl, resVal, resByFm, crtByFm, mdfByFm, qcDetailLbl, qcDetailFm })
            w->setVisible(queries);
        // For data the expression row is only made visible; whether it is enabled is left to
        // slotEnableExpression below, which therefore has to run after this loop.
        for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn }) {
            w->setVisible(data);
            if (!data)
                w->setEnabled(false);
        }
    }
    setUpdatesEnabled(true);
    slotEnableExpression();
    slotEnableSave();
}

// Compares the displayed text, so the box must be filled from the same translation of "View". Any
// other text, even the empty one left when the box is cleared, enables the level and ticks the
// edit checks.
void TaskDefine::slotSetLevelEnabled(const QString &mode)
{
    if (mode == QCoreApplication::translate("QCoreApplication", "View")) {
        ecChk->setChecked(!study || viewModeEc(study));
        levelBox->setEnabled(false);
    } else {
        ecChk->setChecked(true);
        levelBox->setEnabled(true);
    }
    slotEnableSave();
}

// Folding a section 180 high takes a minimum of 700 to 520, and unfolding it with a size hint of
// 180 restores 700. The dialog is also set to exactly that height, so extra height the user gave
// it is lost.
void TaskDefine::resizeToMinimumHeight(int delta)
{
    setMinimumHeight(qMax(0, minimumHeight() + delta));
    resize(width(), minimumHeight());
}

void TaskDefine::slotShowTask()
{
    taskFm->show();
    taskS->hide();
    taskH->show();
    resizeToMinimumHeight(taskFm->sizeHint().height());
}

void TaskDefine::slotHideTask()
{
    const int h = taskFm->height();
    taskFm->hide();
    taskH->hide();
    taskS->show();
    resizeToMinimumHeight(-h);
}

// Shows only the half that belongs to the checked record status, the selection rows or the program
// entry, and grows the dialog by that half's size hint.
void TaskDefine::slotShowSelect()
{
    selS->hide();
    selH->show();
    const bool program = useProgCk->isChecked();
    selFm->setVisible(!program);
    progLbl->setVisible(program);
    progVal->setVisible(program);
    resizeToMinimumHeight(program ? progVal->sizeHint().height() : selFm->sizeHint().height());
}

void TaskDefine::slotHideSelect()
{
    // Measures the half now on show, before it is hidden, so that the dialog shrinks by the height
    // actually freed.
    const int h = useProgCk->isChecked() ? progVal->height() : selFm->height();
    selFm->hide();
    progLbl->hide();
    progVal->hide();
    selH->hide();
    selS->show();
    resizeToMinimumHeight(-h);
}

// ---- saving and closing ----

void TaskDefine::slotOkBtn()
{
    storeAndSend(true);
}

SavedListEntry TaskDefine::entryOfShownTask() const
{
    // Looked up without surplus spaces: "  Lab   check " finds "Lab check".
    return entryOf(taskVal->text().simplified());
}

SavedListEntry TaskDefine::entryOf(const QString &name) const
{
    const TaskList *list = listInUse();
    return savedListEntry(name, [list](const QString &n) { return list ? list->getTaskData(n) : nullptr; });
}

void TaskDefine::putEntryBack(const SavedListEntry &entry)
{
    TaskList *list = listInUse();
    if (!list)
        return;
    // The restore may delete the stored task and add another object, so td_ptr is taken anew from
    // the result; the old pointer could refer to a deleted task.
    td_ptr = putSavedListEntryBack<TaskData>(
        entry, [list](const QString &name) { return list->getTaskData(name); },
        [list](const QString &name) { list->deleteTaskData(name); },
        [list](TaskData *task) { return list->addTaskData(task); });
    showStamps(td_ptr);
}

// Empties the whole form, selection included, and leaves it waiting for a task to be picked.
void TaskDefine::slotClearBtn()
{
    chk_task = false;
    modeBox->setCurrentIndex(0);
    ecChk->setChecked(!study || viewModeEc(study));
    if (levelBox->count() > 0) {
        levelBox->setCurrentIndex(0);
        levelBox->setEnabled(false);
    }
    clearCriteriaEntries();
    // A task's resolutions and users are cleared too.
    for (QLineEdit *e : { resVal, crtBy, mdfBy, resBy })
        e->clear();
    // Both plates are reset before slotEnableExpression runs, so it does not work from those of
    // the task just cleared.
    fieldPlate = 0;
    exprPlate = 0;
    slotEnableExpression();
    useStatus(useRecCk);
    clearTask();
    {
        const QSignalBlocker block(taskVal);
        taskVal->clear();
    }
    setTaskNameReadOnly(true);
    slotQcDetailChanged(true);
    // The name was cleared with its signal blocked, so slotTaskNameChanged did not run and the
    // disabling it would do is done here.
    selFm->setEnabled(false);
    taskFm->setEnabled(false);
    for (QRadioButton *r : { useRecCk, useQryCk, useRsnCk, useProgCk })
        r->setEnabled(false);
    // The flag, the criteria string, the criteria dialog and the link picture describe one patient
    // choice and are dropped together; one left over would carry the old choice into the next
    // task.
    use_criteria_pids = false;
    criteria.clear();
    criteriaForm->clear();
    criteriaLbl->hide();
}

void TaskDefine::slotCustomContextMenuRequested()
{
    // The focus, not the sender, picks the menu: the expression entry has its own, the other
    // entries share one.
    QMenu *menu = expVal->hasFocus() ? exprEditMenu->menu() : editMenu->menu();
    if (menu)
        menu->popup(QCursor::pos());
}

void TaskDefine::wheelEvent(QWheelEvent *event)
{
    QDialog::wheelEvent(event);
    // An event left unaccepted would travel on to the parent widget, which in import mode is the
    // dialog around this page.
    event->accept();
}
