/*
 * Lets the user pick a work mode and a sign-off level for one record. setStudy has to come before
 * setKey, because the study supplies the permissions and the item texts; without a study the level
 * list stays empty. setKey refills the level box, and isViewMode and getLevel read the answer
 * straight from the widgets.
 */
#include "lists/gui/LevelSelect.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/gui/SelectModes.h"
#include "widgets/VXcomboBox.h"

#include <QCoreApplication>

LevelSelect::LevelSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Change Level"));
    ecChk->hide();
    levelBox->clear();

    modeBox = SelectModes::makeModeBox(modeBoxFm);
    modeBox->clear();
    modeBox->addItem(QCoreApplication::translate("QCoreApplication", "View"));
    modeBox->addItem(QCoreApplication::translate("QCoreApplication", "Validate"));
    modeBox->setToolTips({ QCoreApplication::translate("QCoreApplication",
                               "Edit data and/or meta data without changing\nthe level of the existing data or meta "
                               "data."),
        QCoreApplication::translate("QCoreApplication",
            "Edit data and/or meta data and change the level of\ndata and meta data to the specified sign off "
            "level.") });
    modeBox->setCurrentIndex(0);
    modeBox->setEnabled(false);

    connect(okBtn, &QPushButton::clicked, this, &LevelSelect::slotOkBtn);
    connect(cancelBtn, &QPushButton::clicked, this, &LevelSelect::slotCancelBtn);
    // Connected after the two modes are added, so filling the box doesn't run the slot.
    connect(modeBox, &QComboBox::currentTextChanged, this, &LevelSelect::slotSetLevelEnabled);
}

void LevelSelect::setStudy(Study *s)
{
    study = s;
}

void LevelSelect::setKey(long long patientId, int visit, int plate, int level)
{
    levelBox->clear();
    okBtn->setEnabled(false);
    modeBox->setEnabled(false);

    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (perm && patientId >= 0 && visit >= 0 && plate >= 0) {
        const QList<int> levels = perm->getSignLevels(quint64(patientId), unsigned(visit), unsigned(plate));
        // A lone level is listed even if it is 0, while 0 is dropped from longer lists: {0} offers
        // 0, but {0, 1, 3} offers 1 and 3.
        if (levels.size() == 1) {
            levelBox->addItem(SelectModes::levelItem(study, levels.first()));
        } else {
            for (int l : levels)
                if (l != 0)
                    levelBox->addItem(SelectModes::levelItem(study, l));
        }
    }

    if (levelBox->count() > 0) {
        modeBox->setEnabled(true);
        levelBox->setCurrentIndex(0);
        SelectModes::selectLevel(levelBox, level);
        // A role that writes level 0 only may look but not validate.
        if (SelectModes::levelNumber(levelBox->itemText(0)) != 0)
            okBtn->setEnabled(true);
    }
    // Levels can be chosen in the second mode only, the same rule slotSetLevelEnabled applies when
    // the mode changes.
    levelBox->setEnabled(modeBox->currentIndex() > 0);
}

bool LevelSelect::isViewMode() const
{
    return modeBox->currentIndex() == 0;
}

int LevelSelect::getLevel() const
{
    if (levelBox->count() == 0)
        return -1;
    return SelectModes::levelNumber(levelBox->currentText());
}

void LevelSelect::slotOkBtn()
{
    accept();
}

void LevelSelect::slotCancelBtn()
{
    reject();
}

void LevelSelect::slotSetLevelEnabled(const QString &mode)
{
    // Compared by translated text, so the context and source string must match those the
    // constructor used for the first item.
    levelBox->setEnabled(mode != QCoreApplication::translate("QCoreApplication", "View"));
}
