/*
 * Fixes the work mode, sign-off level and edit-check switch for a selection of all records and
 * writes them to the task set on OK. setStudy fills the boxes, setEdcTask links and empties the
 * task set, and exec loads the preferences unless a preset from presetModeLevel is waiting. The
 * two file-level flags are shared, so constructing another instance or setting a study drops a
 * waiting preset.
 */
#include "tasks/gui/AllSelect.h"

#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SelectModes.h"
#include "widgets/VXcomboBox.h"

using namespace SelectModes;

namespace {

// Shared by every instance: the first opening after a study change takes
// the preferences, and a preset from setModeLevel survives to the next exec.
bool is_1st_open = false;
// Raised by presetModeLevel and taken back by the next exec, so a preset counts for one opening.
bool is_in_task_mode = false;

} // namespace

AllSelect::AllSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - All Records"));
    is_in_task_mode = false;
    modeBox = makeEmptyBoxes(modeBoxFm, levelBox, ecChk);
    connect(okBtn, &QPushButton::clicked, this, &AllSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &AllSelect::slotCancelBtn);
    connect(modeBox, &QComboBox::currentTextChanged, this, &AllSelect::slotSetLevelEnabled);
}

void AllSelect::setStudy(Study *s)
{
    study = s;
    is_in_task_mode = false;
    is_1st_open = true;
    fillForStudy(study, modeBox, levelBox, ecChk);
    if (!levelBox->count()) {
        levelBox->setEnabled(false);
        fillModeBox(modeBox, true);
        modeBox->setCurrentIndex(EDC_WORK_VIEW);
        // Set after the mode, because a change of the mode box runs slotSetLevelEnabled, which
        // sets this switch too; when the box already showed View no signal comes and this line
        // does the work.
        ecChk->setChecked(!study || viewModeEc(study));
    } else {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        fillModeBox(modeBox, false);
        modeBox->setCurrentIndex(EDC_WORK_MODIFY);
        ecChk->setChecked(true);
    }
}

void AllSelect::setEdcTask(EdcTask *task)
{
    edcTask = task;
    if (!edcTask)
        return;
    edcTask->clear();
    edcTask->setSelectMode(EDC_SELECT_ALL);
    modeBox->setCurrentIndex(edcTask->getWorkMode());
    // Read back from the box, so that the task set holds the mode shown and not the one asked for.
    edcTask->setWorkMode(modeBox->currentIndex());
    if (!levelBox->count()) {
        edcTask->signLevel = 0;
        return;
    }
    const int wanted = edcTask->signOffLevel();
    for (int i = 0; i < levelBox->count(); ++i) {
        if (levelNumber(levelBox->itemText(i)) == wanted)
            levelBox->setCurrentIndex(i);
    }
    // Also read back: a wanted level that the box does not offer leaves the selection as it was,
    // and the level shown is stored.
    edcTask->signLevel = currentLevel(levelBox);
}

void AllSelect::setModeLevel(EdcTask *task, EDC_Work mode, int level, bool ec)
{
    presetModeLevel(task, mode, level, ec, is_1st_open);
}

void AllSelect::showModeLevelInForce(EdcTask *task, EDC_Work mode, int level, bool ec)
{
    presetModeLevel(task, mode, level, ec, false);
}

void AllSelect::presetModeLevel(EdcTask *task, EDC_Work mode, int level, bool ec, bool firstOpening)
{
    if (!study || !task)
        return;
    // Preferred and passed levels are offered only where the user may sign
    // off.
    const QList<int> levels = signOffLevels(study);
    const int prefMode = task->getPrefWorkMode();
    const int prefLevel = task->getPrefSaveLevel();
    const bool modeLocked = task->isPrefWorkModeLocked();
    const bool levelLocked = task->isPrefSaveLevelLocked();
    // With a preferred level of 3 and a passed level of 5, the box is asked for 3 at the first
    // opening or under a lock, and for 5 otherwise. The mode follows the same rule with its own
    // lock.
    const int showLevel = (firstOpening || levelLocked) ? prefLevel : level;
    const int showMode = (firstOpening || modeLocked) ? prefMode : int(mode);
    levelBox->clear();
    fillLevels(levelBox, study, levels, false);
    // The mode comes before the enabling and the edit-check lines: its change signal sets both by
    // the general rule, and the lines below then put the preset's values over them.
    modeBox->setCurrentIndex(showMode);
    selectLevel(levelBox, showLevel);
    modeBox->setEnabled(!modeLocked);
    levelBox->setEnabled(!levelLocked && showMode != EDC_WORK_VIEW);
    ecChk->setChecked(ec);
    ecChk->setEnabled(mayDisableEc(study));
    is_in_task_mode = true;
}

void AllSelect::getModeLevel(EDC_Work &mode, int &level, bool &ec) const
{
    // An empty selection has index -1 and is answered as mode 0.
    mode = EDC_Work(modeBox->currentIndex() < 0 ? 0 : modeBox->currentIndex());
    level = currentLevel(levelBox);
    ec = ecChk->isChecked();
}

void AllSelect::autoSelectAll(EDC_Work mode)
{
    if (levelBox->count()) {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
    }
    if (edcTask)
        selectLevel(levelBox, edcTask->getPrefSaveLevel());
    // Set after the level, so that slotSetLevelEnabled has the last word on whether the level box
    // is open; slotOkBtn then stores the values without the dialog being shown.
    modeBox->setCurrentIndex(mode);
    slotOkBtn();
}

int AllSelect::exec()
{
    // From here on setModeLevel takes the caller's values, locked preferences aside, until
    // setStudy raises the flag again.
    is_1st_open = false;
    if (is_in_task_mode) {
        is_in_task_mode = false;
    } else if (study && edcTask) {
        // The preferred level is offered only where the user may sign off.
        const QList<int> levels = signOffLevels(study);
        const int prefLevel = edcTask->getPrefSaveLevel();
        const bool modeLocked = edcTask->isPrefWorkModeLocked();
        const bool levelLocked = edcTask->isPrefSaveLevelLocked();
        levelBox->clear();
        fillLevels(levelBox, study, levels, false);
        modeBox->setCurrentIndex(edcTask->getPrefWorkMode());
        const int shown = modeBox->currentIndex();
        selectLevel(levelBox, prefLevel);
        modeBox->setEnabled(!modeLocked);
        // View keeps the level box open here; the next change of mode applies
        // the View rule again.
        levelBox->setEnabled(!levelLocked);
        ecChk->setChecked(viewModeEc(study) || shown != EDC_WORK_VIEW);
        ecChk->setEnabled(mayDisableEc(study));
    }
    return QDialog::exec();
}

void AllSelect::slotOkBtn()
{
    // Without a task set nothing is stored; the dialog just closes as accepted and the boxes keep
    // the choice for getModeLevel.
    if (edcTask) {
        edcTask->clear();
        edcTask->setSelectMode(EDC_SELECT_ALL);
        edcTask->setWorkMode(modeBox->currentIndex() < 0 ? 0 : modeBox->currentIndex());
        edcTask->signLevel = currentLevel(levelBox);
        edcTask->doEc = ecChk->isChecked();
    }
    accept();
}

void AllSelect::slotCancelBtn()
{
    reject();
}

void AllSelect::slotSetLevelEnabled(const QString &mode)
{
    // The mode is recognised by its label, so the text in the box and workModeLabel must agree.
    // Without a study, View keeps edit checks on.
    if (mode == workModeLabel(EDC_WORK_VIEW)) {
        ecChk->setChecked(!study || viewModeEc(study));
        levelBox->setEnabled(false);
    } else {
        ecChk->setChecked(true);
        levelBox->setEnabled(!(edcTask && edcTask->isPrefSaveLevelLocked()));
    }
}
