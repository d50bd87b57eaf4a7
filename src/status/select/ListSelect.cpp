/*
 * Runs the task-mode dialog for searches and hands the user's choices back through getters. The
 * caller sets the study, task and question, then calls exec, which presets the controls and shows
 * the dialog through the shared TaskMode helpers. Accepting writes nothing to the task set, so the
 * caller has to read the getters afterwards.
 */
#include "status/select/ListSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "status/select/TaskModeCommon.h"
#include "tasks/EdcTask.h"
#include "widgets/VXcomboBox.h"

ListSelect::ListSelect(QWidget *parent, ListType type)
    : QDialog(parent)
{
    setupUi(this);
    if (type == QueryListType)
        setWindowTitle(tr("Ostrella - Query List"));
    else if (type == ReasonListType)
        setWindowTitle(tr("Ostrella - Reason List"));
    else
        setWindowTitle(tr("Ostrella - Data List"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // Must follow setupUi, whose frame receives the box, and precede the connections, which need
    // the box.
    modeBox = TaskMode::setUpForm(this);
    connect(okBtn, &QPushButton::clicked, this, &ListSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &ListSelect::slotCancelBtn);
    connect(modeBox, &QComboBox::currentTextChanged, this, &ListSelect::slotSetLevelEnabled);
}

ListSelect::~ListSelect() = default;

void ListSelect::setStudy(Study *s)
{
    study = s;
    TaskMode::fill(s, modeBox, levelBox, ecChk);
}

void ListSelect::setEdcTask(EdcTask *t)
{
    task = t;
}

void ListSelect::setMesg(const QString &question, bool merge)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (perm && perm->data_select)
        msgLbl->setText(tr("Task Specifications"));
    else
        msgLbl->setText(tr("Entering Task mode. When finished cancel Task mode using Select - All Records."));
    // The label doubles as storage: message and exec read the question back from it.
    askLbl->setText(question);
    mergeMode = merge;
}

QString ListSelect::message() const
{
    return askLbl->text();
}

// Dereferences study and task unchecked; exec calls it only when both are set.
void ListSelect::preset()
{
    const EdcUserPerm *perm = study->getUserPerm();
    const bool mayDisableEc = perm && perm->hasDisableEcPerm();
    const int level = TaskMode::fillPresetLevels(study, levelBox, task->getPrefSaveLevel());
    const bool select = perm && perm->data_select;
    mlFm->setVisible(select);
    if (select && mergeMode && task->getSelectMode() != EDC_SELECT_ALL) {
        // Merging keeps the task set's own settings.
        modeBox->setCurrentIndex(task->getWorkMode());
        // Set after the mode, because a changed mode text runs slotSetLevelEnabled, which may
        // overwrite this tick.
        ecChk->setChecked(task->isDoEc());
        TaskMode::selectLevel(levelBox, task->signOffLevel());
        modeBox->setEnabled(false);
        levelBox->setEnabled(false);
        ecChk->setEnabled(false);
        return;
    }
    TaskMode::presetPreferred(study, task, this, modeBox, level, mayDisableEc);
}

// Without a study or a task the controls keep their last state and the dialog is still shown.
int ListSelect::exec()
{
    if (study && task)
        preset();
    return TaskMode::run(this, QStringLiteral("ListSelect"), askLbl->text());
}

int ListSelect::getWorkMode() const
{
    return TaskMode::workMode(modeBox);
}

int ListSelect::signOffLevel() const
{
    return TaskMode::chosenLevel(levelBox);
}

bool ListSelect::isDoEc() const
{
    return ecChk->isChecked();
}

void ListSelect::slotOkBtn()
{
    accept();
}

void ListSelect::slotCancelBtn()
{
    reject();
}

// With no task, or with a locked level, only the level box is touched and the edit-check tick
// stays as it is. Otherwise View takes its tick from the study, and any other mode sets it.
void ListSelect::slotSetLevelEnabled(const QString &mode)
{
    if (task && !task->isPrefSaveLevelLocked()) {
        if (mode == workModeLabel(0)) {
            ecChk->setChecked(TaskMode::viewModeEc(study));
            levelBox->setEnabled(false);
        } else {
            ecChk->setChecked(true);
            levelBox->setEnabled(levelBox->count() > 0);
        }
    } else {
        levelBox->setEnabled(false);
    }
}
