/*
 * Sets up and reads the mode, level and edit-check controls of the selection dialogs; the
 * functions keep no state and work on the widgets passed in. makeEmptyBoxes serves a dialog under
 * construction, fillForStudy a change of study, applyPreferences an opening and resetToPreferences
 * a clearing. Levels travel as item text: levelItem writes it and levelNumber reads the number
 * back. What the user may do comes from the study's permissions, the defaults from the task set.
 * The last functions make the small pictures and the fixed-pitch font.
 */
#include "tasks/gui/SelectModes.h"

#include "entry/EdcWork.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "widgets/VXcomboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>

namespace SelectModes {

// The position in the list is the mode number. fillModeBox pairs names with tool tips by position,
// so modeToolTips must keep the same order and length.
QStringList modeNames()
{
    QStringList names;
    for (int mode = 0; mode <= 4; ++mode)
        names << workModeLabel(mode);
    return names;
}

QStringList modeToolTips()
{
    return { QCoreApplication::translate("QCoreApplication", "Browse data and/or meta data but not modify them."),
        QCoreApplication::translate("QCoreApplication",
            "Edit data and/or meta data without changing\nthe level of the existing data or meta data."),
        QCoreApplication::translate("QCoreApplication",
            "Edit data and/or meta data and change their levels to the\nspecified sign off level only if data or "
            "meta data changed."),
        QCoreApplication::translate("QCoreApplication",
            "Edit data and/or meta data and change the level of\ndata and meta data to the specified sign off level."),
        QCoreApplication::translate("QCoreApplication",
            "Double Data Entry: edit data and/or meta data and change the\nlevel of data and meta data to the "
            "specified sign off level.") };
}

void fillModeBox(VXcomboBox *box, bool viewOnly)
{
    box->clear();
    const QStringList names = modeNames();
    const QStringList tips = modeToolTips();
    if (viewOnly) {
        box->addItem(names.first());
        box->setToolTips({ tips.first() });
    } else {
        box->addItems(names);
        box->setToolTips(tips);
    }
}

// The layout is installed on the frame, and a widget can hold just one, so call this once for each
// frame. The frame owns the box.
VXcomboBox *makeModeBox(QFrame *frame)
{
    frame->setLineWidth(0);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *box = new VXcomboBox(frame);
    box->setObjectName(QStringLiteral("modeBox"));
    box->setFocusPolicy(Qt::StrongFocus);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    grid->addWidget(box, 0, 0);
    return box;
}

VXcomboBox *makeEmptyBoxes(QFrame *frame, QComboBox *levelBox, QCheckBox *ecChk)
{
    VXcomboBox *box = makeModeBox(frame);
    box->clear();
    levelBox->clear();
    levelBox->setEnabled(false);
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    return box;
}

void fillForStudy(const Study *study, QComboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk)
{
    modeBox->clear();
    levelBox->clear();
    ecChk->setChecked(true);
    ecChk->setEnabled(false);
    if (study) {
        fillLevels(levelBox, study, signOffLevels(study), true);
        if (mayDisableEc(study))
            ecChk->setEnabled(true);
    }
}

// With the label "Reviewed", level 2 becomes "2 - Reviewed"; without a label it is "2".
QString levelItem(const Study *study, int level)
{
    const QString label = study ? study->levelLabels.value(unsigned(level)) : QString();
    return label.isEmpty() ? QString::number(level) : QString::number(level) + QStringLiteral(" - ") + label;
}

// Cutting at the first separator lets a label contain " - " itself: "3 - Final - closed" gives 3.
// Text that does not start with a number gives 0, as toInt does on failure.
int levelNumber(const QString &item)
{
    return item.section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
}

int currentLevel(const QComboBox *box)
{
    return box->count() ? levelNumber(box->currentText()) : 0;
}

// Counting from 1 to 7 instead of walking the list sorts the items and drops duplicates and other
// numbers: 5, 2, 2, 9 appends 2 and 5. Existing items stay, so callers clear the box first.
void fillLevels(QComboBox *box, const Study *study, const QList<int> &levels, bool fallback0)
{
    int added = 0;
    for (int level = 1; level <= 7; ++level) {
        if (levels.contains(level)) {
            box->addItem(levelItem(study, level));
            ++added;
        }
    }
    if (fallback0 && !added && levels.contains(0))
        box->addItem(levelItem(study, 0));
}

// When no item matches, the current item is left as it was.
bool selectLevel(QComboBox *box, int level)
{
    for (int i = 0; i < box->count(); ++i) {
        if (levelNumber(box->itemText(i)) == level) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Here just the study's own read-only flag counts, while isReadOnly also asks the user's
// permissions.
QList<int> signOffLevels(const Study *study)
{
    if (!study || !study->getUserPerm() || study->studyReadOnly)
        return {};
    return study->getUserPerm()->signOffLevels();
}

bool mayDisableEc(const Study *study)
{
    return study && study->getUserPerm() && study->getUserPerm()->hasDisableEcPerm();
}

bool viewModeEc(const Study *study)
{
    return study && study->viewModeEc;
}

bool isReadOnly(const Study *study)
{
    return study && (study->studyReadOnly || (study->getUserPerm() && study->getUserPerm()->isDBReadOnly()));
}

// The task must not be null here, unlike in resetToPreferences. When first is false, the user's
// earlier mode, level and edit-check choices survive unless a preference is locked.
void applyPreferences(
    const Study *study, const EdcTask *task, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk, bool first)
{
    // The preferred level is offered only where the user may sign off.
    const QList<int> levels = signOffLevels(study);
    const int prefMode = task->getPrefWorkMode();
    const int prefLevel = task->getPrefSaveLevel();
    const bool modeLocked = task->isPrefWorkModeLocked();
    const bool levelLocked = task->isPrefSaveLevelLocked();
    if (first) {
        levelBox->clear();
        // No fallback to level 0 here: a user whose list holds 0 alone gets an empty box, which
        // currentLevel still reads as 0.
        fillLevels(levelBox, study, levels, false);
    }
    if (first || modeLocked)
        modeBox->setCurrentIndex(prefMode);
    // Read back after a preference may have been set, so that the level box follows the mode
    // really shown, be it the preferred one or the user's own.
    const int mode = modeBox->currentIndex();
    if (first || levelLocked)
        selectLevel(levelBox, prefLevel);
    modeBox->setEnabled(!modeLocked);
    levelBox->setEnabled(!levelLocked && mode != EDC_WORK_VIEW);
    // In View the edit checks start off unless the study's viewModeEc is set; in the other modes
    // they start on.
    if (first)
        ecChk->setChecked(viewModeEc(study) || mode != EDC_WORK_VIEW);
    ecChk->setEnabled(mayDisableEc(study));
}

// Works on the level items already in the box and does not refill them. Without a study the mode
// is View, yet the edit checks are on and can be changed.
void resetToPreferences(
    const Study *study, const EdcTask *task, VXcomboBox *modeBox, QComboBox *levelBox, QCheckBox *ecChk)
{
    int mode = task ? task->getPrefWorkMode() : EDC_WORK_MODIFY;
    const int level = task ? task->getPrefSaveLevel() : 1;
    const bool modeLocked = task && task->isPrefWorkModeLocked();
    const bool levelLocked = task && task->isPrefSaveLevelLocked();
    if (!study || isReadOnly(study))
        mode = EDC_WORK_VIEW;
    modeBox->setCurrentIndex(mode);
    // A box that offers View alone keeps View whatever the preference.
    mode = modeBox->currentIndex();
    ecChk->setChecked(!study || viewModeEc(study) || mode != EDC_WORK_VIEW);
    ecChk->setEnabled(!study || mayDisableEc(study));
    selectLevel(levelBox, level);
    modeBox->setEnabled(!modeLocked);
    levelBox->setEnabled(!levelLocked && mode != EDC_WORK_VIEW);
}

} // namespace SelectModes

#include "util/ScreenFonts.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace SelectModes {

// The margin is a fifth of the size, three quarters of that at top and bottom. For size 20 the
// corners are (4, 3), (16, 10) and (4, 17).
QPixmap rightTriangle(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal m = size * 0.2;
    path.moveTo(m, m * 0.75);
    path.lineTo(size - m, size / 2.0);
    path.lineTo(m, size - m * 0.75);
    path.closeSubpath();
    p.fillPath(path, QColor(30, 80, 220));
    return pm;
}

QPixmap linkPicture(int size)
{
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels, so it must be filled before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 160), qMax(1.5, size / 9.0)));
    const qreal w = size * 0.55;
    const qreal h = size * 0.32;
    // Moving the origin to the centre before turning makes the picture rotate about its middle;
    // the link then rises to the right.
    p.translate(size / 2.0, size / 2.0);
    p.rotate(-45);
    // The two rings run from -0.75 w to 0.25 w and from -0.25 w to 0.75 w, so they overlap by half
    // their length around the centre. A corner radius of h / 2 makes their ends round.
    p.drawRoundedRect(QRectF(-w + w * 0.25, -h / 2, w, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(-w * 0.25, -h / 2, w, h), h / 2, h / 2);
    return pm;
}

// A size of 0 or less keeps the font's default size.
QFont courierFont(qreal pointSize)
{
    const QString family = getScalableFont(QStringLiteral("Courier"));
    QFont font = family.isEmpty() || !QFontDatabase::hasFamily(family)
        ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
        : QFont(family);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace SelectModes
