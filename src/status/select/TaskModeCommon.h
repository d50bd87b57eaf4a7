#pragma once

#include <QList>
#include <QString>

#include <functional>

class EdcTask;
class QCheckBox;
class QComboBox;
class QDialog;
class Study;
class VXcomboBox;
namespace Ui {
class StatusSelect;
}

// What the two task-mode dialogs share: the level items, the work-mode
// combo and the presets from the task set and the user's rights.
namespace TaskMode {

QString levelItem(const Study *study, int level);
int itemLevel(const QString &text);
QList<int> signOffLevels(const Study *study);
// Fills the combos for a new study (no study: View alone).
void fill(const Study *study, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk);
// The save levels offered when the dialog opens: the user's levels 1 to 7.
// The preferred level is not added: it is held to the highest of them not
// above it, else the lowest; the level to select is returned (-1: none).
int fillPresetLevels(const Study *study, QComboBox *levelBox, int preferred);
void selectLevel(QComboBox *levelBox, int level);
bool viewModeEc(const Study *study);
void fillModes(VXcomboBox *modeBox, int count);
// Makes the work-mode combo in its frame and sets the form as it opens:
// nothing to choose yet, edit checks on, the option and the view frames
// hidden.
VXcomboBox *setUpForm(Ui::StatusSelect *form);
// The preferred mode and level of the task set, each locked when the
// preferences lock it; the level and the edit checks follow the mode shown.
void presetPreferred(
    const Study *study, const EdcTask *task, Ui::StatusSelect *form, VXcomboBox *modeBox, int level, bool mayDisableEc);
// A queued ModalSeam answer under the dialog's name stands for the dialog
// (1 first runs the OK step when one is given); else the dialog runs: 1
// when accepted.
int run(QDialog *dialog, const QString &name, const QString &question, const std::function<void()> &okStep = {});
int workMode(const QComboBox *modeBox);
// The chosen sign-off level: 1 when the user has none to choose.
int chosenLevel(const QComboBox *levelBox);

} // namespace TaskMode
