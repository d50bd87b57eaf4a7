/*
 * Holds the logic shared by the task-mode dialogs: setUpForm prepares the form, fill loads modes
 * and levels from the user's permissions, the preset helpers apply the task set's preferences, and
 * run shows the dialog. Work modes are identified by their index in the mode box, and levels by
 * the number at the start of the item text. The dialogs react to changes of the mode text, so the
 * mode is set before the edit-check tick and the state of the level box.
 */
#include "status/select/TaskModeCommon.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include "ui_StatusSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

namespace TaskMode {

namespace {

// The position is the work mode, 0 to 4, so the order must match workModeLabel. The macro only
// marks the texts; fillModes translates them.
const char *const modeTips[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Browse data and/or meta data but not modify them."),
    QT_TRANSLATE_NOOP("QCoreApplication",
        "Edit data and/or meta data without changing\nthe level of the existing data or meta data."),
    QT_TRANSLATE_NOOP("QCoreApplication",
        "Edit data and/or meta data and change their levels to the\nspecified sign off level only if data or meta "
        "data changed."),
    QT_TRANSLATE_NOOP("QCoreApplication",
        "Edit data and/or meta data and change the level of\ndata and meta data to the specified sign off level."),
    QT_TRANSLATE_NOOP("QCoreApplication",
        "Double Data Entry: edit data and/or meta data and change the\nlevel of data and meta data to the specified "
        "sign off level."),
};

} // namespace

// Level 3 labelled "Entry" gives "3 - Entry"; without a label it gives "3". itemLevel relies on
// this form.
QString levelItem(const Study *study, int level)
{
    const QString name = study ? study->levelLabels.value(unsigned(level)) : QString();
    return name.isEmpty() ? QString::number(level) : QStringLiteral("%1 - %2").arg(level).arg(name);
}

// Reads the part before the first separator, so "3 - Entry" and "3" both give 3. Text that does
// not start with a number gives 0.
int itemLevel(const QString &text)
{
    return text.section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
}

QList<int> signOffLevels(const Study *study)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm ? perm->signOffLevels() : QList<int>();
}

bool viewModeEc(const Study *study)
{
    return !study || study->viewModeEc;
}

// count must not exceed the five entries of modeTips, which is indexed without a check.
void fillModes(VXcomboBox *modeBox, int count)
{
    modeBox->clear();
    QStringList tips;
    for (int m = 0; m < count; ++m) {
        modeBox->addItem(workModeLabel(m));
        tips << QCoreApplication::translate("QCoreApplication", modeTips[m]);
    }
    modeBox->setToolTips(tips);
}

void fill(const Study *study, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk)
{
    modeBox->clear();
    levelBox->clear();
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    if (study) {
        const QList<int> levels = signOffLevels(study);
        // Level 0 is offered only if none of 1 to 7 is granted: levels 0, 2 and 5 list 2 and 5,
        // while level 0 alone lists 0.
        for (int l = 1; l <= 7; ++l)
            if (levels.contains(l))
                levelBox->addItem(levelItem(study, l));
        if (levelBox->count() == 0 && levels.contains(0))
            levelBox->addItem(levelItem(study, 0));
        const EdcUserPerm *perm = study->getUserPerm();
        if (perm && perm->hasDisableEcPerm())
            ecChk->setEnabled(true);
    }
    // With no level to sign off, View is the only mode offered.
    if (levelBox->count() == 0) {
        levelBox->setEnabled(false);
        fillModes(modeBox, 1);
        modeBox->setCurrentIndex(0);
        ecChk->setChecked(viewModeEc(study));
    } else {
        levelBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        fillModes(modeBox, 5);
        modeBox->setCurrentIndex(2);
        ecChk->setChecked(true);
    }
}

// Returns the highest granted level not above the preferred one, else the lowest granted: with 2,
// 4 and 6 granted, preferred 5 gives 4 and preferred 1 gives 2. With none of 1 to 7 granted it
// returns -1. The level is not selected here; the caller passes it to selectLevel.
int fillPresetLevels(const Study *study, QComboBox *levelBox, int preferred)
{
    levelBox->clear();
    const QList<int> levels = signOffLevels(study);
    int pick = -1;
    int lowest = -1;
    for (int l = 1; l <= 7; ++l) {
        if (!levels.contains(l))
            continue;
        levelBox->addItem(levelItem(study, l));
        if (lowest < 0)
            lowest = l;
        if (l <= preferred)
            pick = l;
    }
    return pick >= 0 ? pick : lowest;
}

// Without a match, as for -1, the current entry stays.
void selectLevel(QComboBox *levelBox, int level)
{
    for (int i = 0; i < levelBox->count(); ++i)
        if (itemLevel(levelBox->itemText(i)) == level) {
            levelBox->setCurrentIndex(i);
            return;
        }
}

// Call after setupUi. The frame modeBoxFm owns the new box, so the caller must not delete it.
VXcomboBox *setUpForm(Ui::StatusSelect *form)
{
    auto *box = new VXcomboBox(form->modeBoxFm);
    box->setObjectName(QStringLiteral("modeBox"));
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    box->setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(form->modeBoxFm);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(box, 0, 0);
    form->modeBoxFm->setLineWidth(0);
    box->clear();
    form->levelBox->clear();
    form->levelBox->setEnabled(false);
    form->ecChk->setChecked(true);
    form->ecChk->setEnabled(false);
    form->optCk->setChecked(false);
    form->optCk->hide();
    form->dqFm->hide();
    form->drFm->hide();
    return box;
}

void presetPreferred(
    const Study *study, const EdcTask *task, Ui::StatusSelect *form, VXcomboBox *modeBox, int level, bool mayDisableEc)
{
    selectLevel(form->levelBox, level);
    modeBox->setCurrentIndex(task->getPrefWorkMode());
    modeBox->setEnabled(!task->isPrefWorkModeLocked());
    // A view-only user keeps View whatever mode is preferred: the level and
    // the edit checks follow the mode that is shown.
    const bool view = workMode(modeBox) == 0;
    form->levelBox->setEnabled(!task->isPrefSaveLevelLocked() && !view && form->levelBox->count() > 0);
    // If the study wants edit checks in View mode the tick is set in every mode, otherwise in
    // every mode but View.
    form->ecChk->setChecked(viewModeEc(study) ? true : !view);
    form->ecChk->setEnabled(mayDisableEc);
}

int run(QDialog *dialog, const QString &name, const QString &question, const std::function<void()> &okStep)
{
    int answer = 0;
    // When an answer is supplied, the dialog is not opened: okStep stands in for the click on OK,
    // and the answer becomes the result.
    if (ModalSeam::takeNextAnswer(name, &answer)) {
        ModalSeam::noteShown(name, dialog->windowTitle(), question);
        if (answer == 1 && okStep)
            okStep();
        dialog->setResult(answer);
        return answer;
    }
    // The qualified call is needed: the dialogs override exec to call run, so a plain exec would
    // recurse without end.
    return dialog->QDialog::exec() == QDialog::Accepted ? 1 : 0;
}

int workMode(const QComboBox *modeBox)
{
    // An index of -1, meaning no current entry, counts as mode 0.
    return qMax(0, modeBox->currentIndex());
}

int chosenLevel(const QComboBox *levelBox)
{
    // An empty list yields level 1.
    return levelBox->count() == 0 ? 1 : itemLevel(levelBox->currentText());
}

} // namespace TaskMode
