#pragma once

#include <QList>
#include <QString>

class EdcTask;
class QCheckBox;
class QComboBox;
class Study;
class VXcomboBox;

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

} // namespace TaskMode
