// Work modes, levels and the save buttons of the Data page: the save-level
// label and its tool tip, how they follow a change of the task set's mode and
// level or of the page's level, the save buttons' icons and help line, the
// lock mode shared with the tree and the page view, and the registration with
// the edit checks.
#include "dataview/DataForm.h"

#include "dataview/PageFormShared.h"
#include "dataview/PageViewShared.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "qc/gui/ApproveForm.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"

#include <QLineEdit>

namespace {

QString modeLetter(EDC_Work mode)
{
    switch (mode) {
    case EDC_WORK_EDIT:
        return QStringLiteral("e");
    case EDC_WORK_MODIFY:
        return QStringLiteral("m");
    case EDC_WORK_VALIDATE:
        return QStringLiteral("v");
    case EDC_WORK_DDE:
        return QStringLiteral("d");
    default:
        return QString();
    }
}

} // namespace

QString DataForm::decodeLevelLabel(int level) const
{
    return PageViewShared::decodeLevelLabel(study(), level);
}

QString DataForm::modeToolTip(const QString &letter, int current, int saveTo) const
{
    const QString from = decodeLevelLabel(current);
    const QString to = decodeLevelLabel(saveTo);
    if (letter == QLatin1String("e"))
        return tr("edit mode: current level %1, save to %2").arg(from, to);
    if (letter == QLatin1String("m"))
        return tr("modify mode: current level %1, save to %2").arg(from, to);
    if (letter == QLatin1String("v"))
        return tr("validate mode: current level %1, save to %2").arg(from, to);
    if (letter == QLatin1String("d"))
        return tr("DDE mode: current level %1, save to %2").arg(from, to);
    return tr("view mode: current level %1").arg(from);
}

void DataForm::showSaveLevel()
{
    // The label is written whole from its parts, so that levels of any size
    // read right.
    switch (labelKind) {
    case LabelLevels:
        saveLvl->setText(
            tr("Save %1[%2->%3]").arg(labelLetter, QString::number(labelCurrent), QString::number(labelSaveTo)));
        break;
    case LabelCurrent:
        saveLvl->setText(tr("Save [%1]").arg(labelCurrent));
        break;
    default:
        saveLvl->setText(tr("Save"));
        break;
    }
}

void DataForm::composeSaveLevel(Record *record, bool ro, int current)
{
    labelCurrent = current;
    if (workMode == EDC_WORK_VIEW || ro) {
        labelKind = LabelCurrent;
        labelLetter.clear();
        labelSaveTo = current;
        showSaveLevel();
        PageFormShared::showTip(saveLvl, QString());
        return;
    }
    int saveTo = signLevel;
    if (workMode == EDC_WORK_EDIT) {
        saveTo = current != 0 ? current : (saveToTarget ? signLevel : 0);
    } else if (record && !record->isLost(false) && (record->isNew || record->isPending()) && current == 0) {
        saveTo = saveToTarget ? signLevel : 0;
    }
    labelKind = LabelLevels;
    labelLetter = modeLetter(workMode);
    labelSaveTo = saveTo;
    showSaveLevel();
    PageFormShared::showTip(saveLvl, modeToolTip(labelLetter, current, saveTo));
}

void DataForm::fixSaveLevel(int level)
{
    if (!curItem || labelKind == LabelPlain)
        return;
    labelCurrent = level;
    QString tip;
    if (labelKind == LabelLevels && labelLetter == QLatin1String("e")) {
        labelSaveTo = level;
        tip = modeToolTip(labelLetter, level, level);
    } else if (labelKind == LabelLevels && (labelLetter == QLatin1String("m") || labelLetter == QLatin1String("v"))) {
        tip = modeToolTip(labelLetter, level, labelSaveTo);
    } else {
        tip = modeToolTip(QString(), level, level);
    }
    showSaveLevel();
    PageFormShared::showTip(saveLvl, tip);
}

void DataForm::setSaveLevel(int level)
{
    signLevel = level;
    if (imgView)
        imgView->setSignLevel(level);
    if (approveForm)
        approveForm->saveLevel = level;
    // A pending page at level 0 that the user may keep there keeps its
    // documents at 0 too.
    if (tree)
        tree->setAttachLevel(keepLevel && currentLevel == 0 ? 0 : level);
}

void DataForm::slotCurrentPageLevelChanged(int level)
{
    if (!curItem)
        return;
    fixSaveLevel(level);
    if (is_reload_rec)
        return;
    RecordTreeItem *item = curItem;
    tree->reload(item);
    slotPlateSelected(item, openedViewOnly);
}

void DataForm::slotTypedPageKept(const QString &by)
{
    RecordTreeItem *item = curItem;
    Record *record = item ? item->getRecord() : nullptr;
    if (!record)
        return;
    const int level = pageLevel(record);
    fixSaveLevel(level);
    const int saveTo = imgView->changedSaveLevel(SAVE_INCOMPLETE);
    if (saveTo >= level)
        return;
    AskForm ask(this);
    ask.setIcon(QMessageBox::Question);
    ask.setMesg(QStringLiteral("Ostrella - ") + by,
        tr("%1 stored this page at level %2, without what was typed on it.").arg(by.toHtmlEscaped()).arg(level),
        tr("Keep what was typed? Saved in this mode, the page then goes back to level %1. Otherwise the page opens "
           "as the server now holds it, and what was typed is let go.")
            .arg(saveTo),
        true);
    ask.setButtonLabel(tr("&Keep What Was Typed"), tr("&Open the Page"));
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() == QDialog::Accepted || curItem != item)
        return;
    tree->setValueChanged(false);
    imgView->setValueChanged(false);
    tree->reload(item);
    slotPlateSelected(item, openedViewOnly);
}

void DataForm::slotModeLevelChanged(EDC_Work mode, int level)
{
    if (!curItem)
        return;
    RecordTreeItem *item = curItem;
    init_ec_start_rec = true;
    if (mode == EDC_WORK_VIEW) {
        slotPlateSelected(item, true);
    } else if (openedViewOnly || shownViewOnly) {
        slotRecordStatusMessage(QString(), QPixmap());
        slotPlateSelected(item, false);
    } else if (tree->isValueChanged() && (mode != EDC_WORK_DDE || mode == workMode)) {
        // The page keeps its changes; only its modes and labels follow.
        init_ec_start_rec = false;
        Record *record = item->getRecord();
        const int taskPos = RecordTree::columnNumber(item, RecordTree::COL_TASK);
        const int current = pageLevel(record);
        int saveTo = level;
        if (taskPos < 1 && selectMode != 0) {
            saveTo = current;
            mode = EDC_WORK_EDIT;
        }
        if (approveForm)
            approveForm->setWorkMode(mode);
        if (dataMenu) {
            dataMenu->workMode = mode;
            dataMenu->workLevel = level;
        }
        imgView->setWorkMode(mode);
        setSaveLevel(level);
        if (labelKind == LabelPlain)
            return;
        const bool newOrPendingAtZero = record && (record->isNew || (record->isPending() && current == 0));
        QString tip;
        switch (mode) {
        case EDC_WORK_EDIT:
            if (current == 0 && saveToTarget)
                saveTo = level;
            break;
        case EDC_WORK_MODIFY:
        case EDC_WORK_VALIDATE:
            if (newOrPendingAtZero && !saveToTarget)
                saveTo = 0;
            break;
        default:
            break;
        }
        if (mode >= EDC_WORK_EDIT && mode <= EDC_WORK_DDE) {
            labelKind = LabelLevels;
            labelLetter = modeLetter(mode);
            tip = modeToolTip(labelLetter, labelCurrent, saveTo);
        } else {
            tip = modeToolTip(QString(), labelCurrent, labelCurrent);
        }
        labelSaveTo = saveTo;
        showSaveLevel();
        PageFormShared::showTip(saveLvl, tip);
        return;
    } else {
        slotPlateSelected(item, false);
    }
    init_ec_start_rec = false;
}

void DataForm::drawSaveButtonIcon()
{
    EDC::highlightField(nullptr, false);
    if (lostBtn->hasFocus()) {
        slotHelpMessage(QString());
        missingEdit->clear();
        missingEdit->setToolTip(QString());
        qryView->setData(QString(), QString());
        if (dataMenu)
            dataMenu->setFieldWidget(nullptr, nullptr, true);
        return;
    }
    for (QPushButton *b : { finalBtn, pendingBtn, incompleteBtn })
        b->setIcon(QIcon());
    QString help;
    if (pendingBtn->hasFocus() || incompleteBtn->hasFocus()) {
        help = PageViewShared::problemSummary(illegalCount, requiredCount, queryCount, rejectedCount);
    }
    QPushButton *focused = finalBtn->hasFocus() ? finalBtn
        : pendingBtn->hasFocus()                ? pendingBtn
        : incompleteBtn->hasFocus()             ? incompleteBtn
                                                : nullptr;
    if (!focused)
        return;
    const SaveMode mode = focused == finalBtn ? SAVE_FINAL : focused == pendingBtn ? SAVE_PENDING : SAVE_INCOMPLETE;
    if (curItem) {
        const QIcon icon = tree->getSaveIcon(curItem, mode);
        if (!icon.isNull())
            focused->setIcon(icon);
    }
    slotHelpMessage(help);
    missingEdit->clear();
    missingEdit->setToolTip(QString());
    qryView->setData(QString(), QString());
    rsnView->setData(QString(), QString());
    rsnView->setReplyEnabled(dataMenu && dataMenu->isAddReasonEnabled());
    if (dataMenu)
        dataMenu->setFieldWidget(nullptr, nullptr, true);
}

void DataForm::setLockMode(EDC_Lock mode)
{
    lockMode = mode;
    if (tree)
        tree->setLockMode(mode);
    if (imgView)
        imgView->lockMode = mode;
    emit LockModeChanged(mode);
}

void DataForm::slotLockModeChanged(EDC_Lock mode)
{
    lockMode = mode;
    if (imgView)
        imgView->lockMode = mode;
    slotRecordStatusMessage(QString(), QPixmap());
    emit LockModeChanged(mode);
    if (mode == EDC_LOCK_VIEW || int(mode) == 4) {
        if (imgView)
            imgView->setValueChanged(false);
        if (tree)
            tree->setValueChanged(false);
    }
}

void DataForm::slotChangeLockIcon(LockState) { }

void DataForm::switchEcHandle()
{
    note(QStringLiteral("switchEcHandle"));
    pointChecksHere();
    // Another page may have been the checks' page meanwhile (the Faxes page
    // worked on a page of its own): the checks run on this page's fields
    // again.
    if (Record *shown = imgView->getRecord())
        if (DataWidget *page = imgView->dataWidget())
            page->takeChecksBack(shown);
}

void DataForm::pointChecksHere()
{
    if (EdcEC *ec = EDC::getEcHandler())
        ec->setDataWindow(this);
    EDC::setReasonDialog(reasonForm);
    EDC::setDdeDialog(ddeForm);
}
