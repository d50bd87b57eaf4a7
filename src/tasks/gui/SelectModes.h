#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class EdcTask;
class QCheckBox;
class QComboBox;
class QFrame;
class Study;
class VXcomboBox;

// The work-mode and sign-off level boxes that the selection dialogs share:
// the mode box's item index is the work mode (0 View to 4 DDE), and a level
// item is the level number, " - " and the study's label for it, or the
// number alone when the label is empty.
namespace SelectModes {

// The five mode names and their tool tips (context "QCoreApplication").
QStringList modeNames();
QStringList modeToolTips();
// Fills the box with "View" alone or with the five modes, with tool tips.
void fillModeBox(VXcomboBox *box, bool viewOnly);
// A mode box inside the frame, filling it, with strong focus.
VXcomboBox *makeModeBox(QFrame *frame);
// A selection dialog's boxes before a study is set: the mode box made in the
// frame and empty, the level box empty and closed, edit checks on and fixed.
VXcomboBox *makeEmptyBoxes(QFrame *frame, QComboBox *levelBox, QCheckBox *ecChk);
// Empties the boxes for a new study and fills the level box with the user's
// sign-off levels (level 0 as the fallback); edit checks are on, and may be
// switched off only with the right. The mode box is left empty.
void fillForStudy(const Study *study, QComboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk);

QString levelItem(const Study *study, int level);
// The number of a level item: the text before the first " - "; 0 for none.
int levelNumber(const QString &item);
// The number of the current item; 0 when the box is empty.
int currentLevel(const QComboBox *box);
// Appends the items of the levels 1 to 7 that the list holds, ascending;
// with fallback0, level 0 when none was appended and the list holds 0.
void fillLevels(QComboBox *box, const Study *study, const QList<int> &levels, bool fallback0);
// Makes the first item whose number is the level current; false when none.
bool selectLevel(QComboBox *box, int level);

// The user's sign-off levels (empty without permissions or when read-only),
// whether edit checks may be switched off, and the study's "viewModeEc".
QList<int> signOffLevels(const Study *study);
bool mayDisableEc(const Study *study);
bool viewModeEc(const Study *study);
bool isReadOnly(const Study *study);

// Applies the task set's preferred mode and level to a selection dialog's
// boxes as it opens: on the first opening after a study change the level
// box is filled with the user's sign-off levels and both preferences and
// the edit-check default are taken; later only a locked preference is.
// The level box stays closed in View; edit checks may be switched off only
// with the right.
void applyPreferences(
    const Study *study, const EdcTask *task, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk, bool first);
// Puts the boxes back to the task set's preferences when a selection dialog
// is cleared: Modify at level 1 without a task set, View on a read-only
// study or where the box offers View alone.
void resetToPreferences(
    const Study *study, const EdcTask *task, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk);

} // namespace SelectModes

class QPixmap;

namespace SelectModes {
// The small pictures of the selection dialogs: a blue right-pointing
// triangle (detail and value buttons) and a chain link (patients from
// criteria).
QPixmap rightTriangle(int size);
QPixmap linkPicture(int size);
// "Courier" at the given point size where the system has it, else the
// system's fixed-pitch font.
QFont courierFont(qreal pointSize);
} // namespace SelectModes
