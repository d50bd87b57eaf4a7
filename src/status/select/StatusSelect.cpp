/*
 * Asks the user to confirm a status search and turns the answer into task settings. setStudy fills
 * the choices, setSelected picks the texts and decides whether this is a fax search, and exec
 * presets the controls and shows the dialog. faxMode links these steps: it selects the branch in
 * preset and keeps slotOkBtn from writing to the task set. setStudy and clear reset it, so
 * setSelected has to come after them.
 */
#include "status/select/StatusSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "status/select/TaskModeCommon.h"
#include "tasks/EdcTask.h"
#include "widgets/VXcomboBox.h"

StatusSelect::StatusSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("Ostrella - Database Status"));
    setAttribute(Qt::WA_QuitOnClose, false);
    modeBox = TaskMode::setUpForm(this);
    connect(okBtn, &QPushButton::clicked, this, &StatusSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &StatusSelect::slotCancelBtn);
    connect(modeBox, &QComboBox::currentTextChanged, this, &StatusSelect::slotSetLevelEnabled);
}

StatusSelect::~StatusSelect() = default;

void StatusSelect::setStudy(Study *s, EdcTask *t)
{
    study = s;
    task = t;
    faxMode = false;
    ask_mesg.clear();
    TaskMode::fill(s, modeBox, levelBox, ecChk);
}

// Leaves the study, task and question in place.
void StatusSelect::clear()
{
    faxMode = false;
}

// An empty text keeps the previous label. The tick is cleared on each call, so an earlier choice
// does not carry over to the next search.
void StatusSelect::setShowOpt(bool show, const QString &text)
{
    if (!text.isEmpty())
        optCk->setText(text);
    optCk->setVisible(show);
    optCk->setChecked(false);
}

// Any kind other than data, qcs or reasons counts as a search of new fax pages.
void StatusSelect::setSelected(const QString &kind, const QString &, const QString &question)
{
    faxMode = false;
    askLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dqFm->hide();
    drFm->hide();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const bool records
        = kind == QLatin1String("data") || kind == QLatin1String("qcs") || kind == QLatin1String("reasons");
    if (records) {
        if (perm && perm->data_select) {
            msgLbl->setText(tr("Task Specifications"));
        } else {
            msgLbl->setText(
                tr("Entering Task mode.<br><br>When finished cancel Task mode using Select - All Records."));
            askLbl->setAlignment(Qt::AlignCenter);
        }
    } else {
        msgLbl->setText(tr("Task Specifications"));
        faxMode = true;
    }

    // True only with a permission object, so the tests below may dereference perm once dataView
    // holds.
    const bool dataView = perm && perm->data_tab;
    // A question given by the caller replaces the standard wording, but not the choice of frames
    // at the end.
    if (!question.isEmpty()) {
        ask_mesg = question;
    } else if (kind == QLatin1String("data")) {
        ask_mesg = tr("Continue - search records and open Data view?");
    } else if (kind == QLatin1String("qcs")) {
        // With both views permitted the sentence names no view, because dqFm is shown for exactly
        // this case.
        if (dataView && perm->query_tab)
            ask_mesg = tr("Continue - search queries and open");
        else if (dataView)
            ask_mesg = tr("Continue - search queries and open Data view?");
        else
            ask_mesg = tr("Continue - search queries and open Queries view?");
    } else if (kind == QLatin1String("reasons")) {
        if (dataView && perm->reason_tab)
            ask_mesg = tr("Continue - search reasons and open");
        else if (dataView)
            ask_mesg = tr("Continue - search reasons and open Data view?");
        else
            ask_mesg = tr("Continue - search reasons and open Reasons view?");
    } else {
        ask_mesg = tr("Continue - search new records and open Fax view?");
    }
    if (kind == QLatin1String("qcs") && dataView && perm->query_tab)
        dqFm->show();
    if (kind == QLatin1String("reasons") && dataView && perm->reason_tab)
        drFm->show();
}

// Needs study and task, which exec checks. The level list is rebuilt first, since both branches
// set the level box from it.
void StatusSelect::preset()
{
    const EdcUserPerm *perm = study->getUserPerm();
    const bool mayDisableEc = perm && perm->hasDisableEcPerm();
    const int level = TaskMode::fillPresetLevels(study, levelBox, task->getPrefSaveLevel());
    if (faxMode) {
        mlFm->show();
        // TaskMode::fill offers either one mode or five, so index 3 exists only in the longer
        // list; with the short one the dialog falls back to mode 0.
        if (modeBox->count() < 4) {
            modeBox->setCurrentIndex(0);
            ecChk->setChecked(TaskMode::viewModeEc(study));
        } else {
            modeBox->setCurrentIndex(3);
            ecChk->setChecked(true);
        }
        // A fax search fixes the mode. The lock, tick and level state come after setCurrentIndex,
        // whose change signal runs slotSetLevelEnabled and alters the last two.
        modeBox->setEnabled(false);
        ecChk->setEnabled(mayDisableEc);
        if (levelBox->count() == 0) {
            levelBox->setEnabled(false);
        } else {
            // The list is built in ascending order, so the first entry is the lowest level
            // granted.
            levelBox->setCurrentIndex(0);
            levelBox->setEnabled(true);
        }
        return;
    }
    mlFm->setVisible(perm && perm->data_select);
    TaskMode::presetPreferred(study, task, this, modeBox, level, mayDisableEc);
}

int StatusSelect::exec()
{
    if (study && task) {
        preset();
        askLbl->setText(ask_mesg);
    }
    // slotOkBtn goes along as the step for an answer supplied without showing the dialog, so the
    // task set is written just as after a click.
    return TaskMode::run(this, QStringLiteral("StatusSelect"), askLbl->text(), [this] { slotOkBtn(); });
}

int StatusSelect::getWorkMode() const
{
    return TaskMode::workMode(modeBox);
}

int StatusSelect::signOffLevel() const
{
    return TaskMode::chosenLevel(levelBox);
}

bool StatusSelect::isDoEc() const
{
    return ecChk->isChecked();
}

bool StatusSelect::isOpenQueryView() const
{
    return qvCk->isChecked();
}

bool StatusSelect::isOpenReasonView() const
{
    return rvCk->isChecked();
}

bool StatusSelect::isOptSelected() const
{
    return optCk->isChecked();
}

// For a fax search the task set stays untouched and the caller reads the getters.
void StatusSelect::slotOkBtn()
{
    if (!faxMode && task) {
        task->setSelectMode(EDC_SELECT_STATUS);
        task->setWorkMode(getWorkMode());
        task->signLevel = signOffLevel();
        task->doEc = isDoEc();
        // What the user chose here stands over the preferred mode and level.
        task->workModeChosen = true;
        task->signLevelChosen = true;
    }
    accept();
}

void StatusSelect::slotCancelBtn()
{
    reject();
}

// The tick follows the mode even when the level is locked; the lock affects only the level box.
void StatusSelect::slotSetLevelEnabled(const QString &mode)
{
    if (mode == workModeLabel(0)) {
        ecChk->setChecked(TaskMode::viewModeEc(study));
        levelBox->setEnabled(false);
    } else {
        ecChk->setChecked(true);
        // A missing task counts as unlocked, but an empty list keeps the box disabled.
        levelBox->setEnabled(!(task && task->isPrefSaveLevelLocked()) && levelBox->count() > 0);
    }
}
