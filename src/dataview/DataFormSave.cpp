// Saving, signing and advancing on the Data page: the four save commands,
// the password and signature step before them, the page-exit checks, the
// refusal of a final save while checks report problems, the save itself,
// the run of the pages the checks triggered and the move to the next page;
// the save the tree asks for when a changed page is left, the revert, and
// the review and approval entry points.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/PageViewShared.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/review/ReviewForm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "qc/gui/ApproveForm.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QLabel>

#include <utility>

// ---- the lost marker a lost save carries ----

DataForm::LostCopy::~LostCopy()
{
    delete marker;
}

bool DataForm::attachLostMarker(LostCopy &before)
{
    Record *record = curItem ? curItem->getRecord() : nullptr;
    Record *working = record ? record->getNewRecPtr() : nullptr;
    if (!record || !working || !record->isLost(false))
        return false;
    LOST_record *marker = record->getLOST(true);
    if (!marker)
        return false;
    // What the working copy held, so that a save that fails leaves it so.
    before.working = working;
    before.status = working->getField(0u);
    before.marker = working->lost ? new LOST_record(*working->lost) : nullptr;
    before.taken = true;
    working->setLOST(new LOST_record(*marker));
    return true;
}

void DataForm::restoreLostMarker(LostCopy &before)
{
    if (!before.taken || !before.working)
        return;
    Record *working = before.working.data();
    delete working->lost;
    working->lost = before.marker;
    before.marker = nullptr;
    working->setField(0u, before.status);
    before.taken = false;
}

// ---- the save commands ----

void DataForm::slotSaveFinal()
{
    // The main window's tests follow which rows reach the page.
    note(QStringLiteral("slotSaveFinal"));
    finalBtn->setFocus(Qt::OtherFocusReason);
    signThisSave = signatureEligible;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_FINAL);
}

void DataForm::slotSaveIncomplete()
{
    note(QStringLiteral("slotSaveIncomplete"));
    incompleteBtn->setFocus(Qt::OtherFocusReason);
    signThisSave = signatureEligible && !signWhenFinal;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_INCOMPLETE);
}

void DataForm::slotSavePending()
{
    note(QStringLiteral("slotSavePending"));
    pendingBtn->setFocus(Qt::OtherFocusReason);
    signThisSave = false;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_PENDING);
}

void DataForm::slotSaveLost()
{
    note(QStringLiteral("slotSaveLost"));
    if (!curItem)
        return;
    signThisSave = false;
    if (!verifyPassword(QString()))
        return;
    LostCopy before;
    if (!attachLostMarker(before))
        return;
    lostBtn->setFocus(Qt::OtherFocusReason);
    if (!saveAndAdvance(SAVE_LOST))
        restoreLostMarker(before);
}

bool DataForm::verifyPassword(const QString &message)
{
    return PageViewShared::verifySavePassword(passwordRequired, signatureEligible, signThisSave, message);
}

// ---- the work of one save ----

void DataForm::dropTriggerWork()
{
    // Clearing the queue also releases the locks its entries hold.
    if (ecTrigger)
        ecTrigger->clear();
    if (ecNeed)
        ecNeed->clearExitNeedData();
}

bool DataForm::runPageExitChecks(SaveMode mode)
{
    EdcEC *ec = EDC::getEcHandler();
    const bool runChecksOnExit = !(mode == SAVE_PENDING && edcTask && !edcTask->runPendingPlateExitEC());
    if (runChecksOnExit) {
        EDC::setSavingStart(true);
        EDC::execLeaveProc(nullptr, true);
    }
    if (ec) {
        if (ec->isEcCloseStudy()) {
            // The study closes: nothing the checks queued keeps a lock.
            dropTriggerWork();
            return false;
        }
        ec->setSaveStatus(int(mode));
    }
    if (runChecksOnExit)
        imgView->ecPlateLeave();
    if (ec && ec->isEcCloseStudy()) {
        dropTriggerWork();
        return false;
    }

    const int stay = EDC::getStayField();
    if (stay >= 0) {
        imgView->ecVXstay(stay);
        EDC::setSavingStart(false);
        EDC::setStayField(-1);
        dropTriggerWork();
        return false;
    }

    if (mode == SAVE_FINAL && (illegalCount != 0 || requiredCount != 0 || queryCount != 0 || rejectedCount != 0)) {
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
        box.setIcon(QMessageBox::Warning);
        box.setMesg(tr("This page can not be saved with status Final<br>because of problems identified by edit "
                       "checks.")
                + tr("<br><br>Select Incomplete to save changes to this record."),
            true);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        EDC::setSavingStart(false);
        dropTriggerWork();
        return false;
    }
    return true;
}

void DataForm::checkListRecord()
{
    if (!curItem || listPlate <= 0 || listLeftRecord)
        return;
    int s, visit, plate;
    qint64 patient;
    itemKeys(curItem, s, patient, visit, plate);
    if (listPlate > 501 || listPlate == plate) {
        if (QStringLiteral("%1|%2|%3").arg(patient).arg(visit).arg(plate) != listKeys)
            listLeftRecord = true;
    }
}

void DataForm::applyExitNeeds()
{
    if (!ecNeed)
        return;
    QList<NeedData *> exits = ecNeed->exitList;
    tree->createEcNeedItems(nullptr, &exits);
    ecNeed->applyExitNeedData();
}

void DataForm::reopenSavedPage(RecordTreeItem *item)
{
    if (!item || curItem != item)
        return;
    init_ec_start_rec = true;
    tree->reload(item);
    slotPlateSelected(item, false);
    init_ec_start_rec = false;
}

bool DataForm::retakeLostLock(SaveMode mode, bool reopen)
{
    if (mode == SAVE_CANCEL || mode == SAVE_DISCARD || !tree)
        return true;
    RecordTreeItem *item = curItem;
    QString why;
    switch (tree->checkLostLock(item, why)) {
    case RecordTree::MayWrite:
        return true;
    case RecordTree::LockRefused:
        PageViewShared::showSaveError(this, why);
        return false;
    case RecordTree::ReadAnew:
        if (PageViewShared::offerPageAsStored(this, why, reopen) && curItem == item) {
            // What was typed is let go: the page opens as the server holds
            // it.
            tree->setValueChanged(false);
            imgView->setValueChanged(false);
            reopenSavedPage(item);
        }
        return false;
    }
    return false;
}

void DataForm::pageWriteRefused(const QString &why)
{
    // The page is read anew at its next save, whatever the tree knew.
    RecordTreeItem *item = curItem;
    if (item)
        item->readAnew = true;
    if (PageViewShared::offerPageAsStored(this, why, refusalReopens) && item && curItem == item)
        reopenAfterRefusal = item;
}

bool DataForm::savePage(SaveMode mode, const std::function<void()> &step)
{
    if (!retakeLostLock(mode, true))
        return false;
    // A refusal of the connection offers the page as it now stands; it is
    // opened once the save is over.
    reopenAfterRefusal = nullptr;
    refusalReopens = true;
    const bool saved = imgView->save(mode, step);
    refusalReopens = false;
    if (RecordTreeItem *item = std::exchange(reopenAfterRefusal, nullptr); item && curItem == item) {
        tree->setValueChanged(false);
        imgView->setValueChanged(false);
        reopenSavedPage(item);
    }
    return saved;
}

bool DataForm::saveAndAdvance(SaveMode mode)
{
    // Leaving the field settles its double entry; the page-exit checks run
    // only for a page that may be saved.
    if (!EDC::leaveField(EDC::LeaveWithAllSteps))
        return false;
    if (imgView->refusesUnsettledSave(mode))
        return false;
    EdcEC *ec = EDC::getEcHandler();
    if (ec && ec->isEcCloseStudy())
        return false;
    if (!curItem)
        return false;
    // Before the page-exit checks: the pages they queue to change are read
    // under the lock held again.
    if (!retakeLostLock(mode, true))
        return false;
    if (!runPageExitChecks(mode))
        return false;

    // The keys come from the tree; a page outside an active task set is
    // reopened instead of advancing.
    RecordTreeItem *item = curItem;
    int stay = EDC::getStayField();
    int s, visit, plate;
    qint64 patient;
    itemKeys(item, s, patient, visit, plate);
    const bool taskActive = edcTask && edcTask->getSelectMode() != 0;
    if (taskActive && !edcTask->isTaskRecord(patient, visit, plate))
        stay = 0;

    const bool saved = savePage(mode);
    // The page's save is over: checks that run from here on (the trigger
    // run, the next page) are not part of it.
    EDC::setSavingStart(false);
    if (!saved) {
        dropTriggerWork();
        return false;
    }

    checkListRecord();
    applyExitNeeds();
    tree->setValueChanged(false);
    tree->updateItemOnSave(item);
    imgView->setValueChanged(false);
    slotClearMessages();
    emit QcLoaded(item);
    emit RsnLoaded(item);

    RecordTreeItem *chosen = nullptr;
    if (mode == SAVE_FINAL || mode == SAVE_INCOMPLETE || mode == SAVE_PENDING)
        chosen = runTriggerQueue();
    else if (ecTrigger)
        ecTrigger->clear();
    tree->applyEcNeed(nullptr);

    bool reopen = stay == 0;
    if (stay == -1) {
        if (chosen && chosen == item)
            reopen = true;
        else if (!(chosen && tree->openDataPlate(chosen)) && !tree->nextPlate(taskActive ? TRAV_TASK : TRAV_ALL))
            reopen = true;
    }
    if (reopen)
        reopenSavedPage(item);
    if (stay == 0 || !EDC::currentField())
        imgView->ecVXstay(stay);
    tree->buildKeyView();

    dropTriggerWork();
    return true;
}

void DataForm::slotSaveChange(SaveMode mode)
{
    if (imgView->refusesUnsettledSave(mode))
        return;
    // The tree asks as the page is left: the page is told of, not opened
    // again under the tree's step.
    if (!retakeLostLock(mode, false))
        return;
    LostCopy before;
    if (mode == SAVE_LOST && !attachLostMarker(before))
        mode = SAVE_CANCEL;

    if ((mode == SAVE_FINAL || mode == SAVE_INCOMPLETE || mode == SAVE_PENDING) && !runPageExitChecks(mode))
        return;

    RecordTreeItem *item = curItem;
    const bool saved = savePage(mode);
    EDC::setSavingStart(false);
    if (saved) {
        if (mode != SAVE_CANCEL)
            checkListRecord();
        applyExitNeeds();
        imgView->setValueChanged(false);
        tree->setValueChanged(false);
        RecordTreeItem *chosen = nullptr;
        if (mode != SAVE_CANCEL && mode != SAVE_DISCARD) {
            tree->updateItemOnSave(item);
            emit QcLoaded(item);
            emit RsnLoaded(item);
            chosen = runTriggerQueue();
        } else if (ecTrigger) {
            ecTrigger->clear();
        }
        if (advance_record)
            tree->clearScreen();
        tree->applyEcNeed(nullptr);
        if (chosen)
            tree->openDataPlate(chosen);
        tree->buildKeyView();
    } else {
        restoreLostMarker(before);
    }
    dropTriggerWork();
}

void DataForm::slotSaveReset()
{
    if (!curItem)
        return;
    AskForm ask(this);
    ask.setMesg(QStringLiteral("Ostrella") + tr(" - Revert"), tr("<br>Undo changes and return to last saved state?"),
        QString(), false);
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() != QDialog::Accepted)
        return;
    slotPlateSelected(curItem, openedViewOnly);
    tree->setFocus(Qt::OtherFocusReason);
}

bool DataForm::saveOnExit()
{
    if (keepChanges)
        return false;
    if (tree && study()) {
        if (!tree->saveChange())
            return false;
        tree->unlock();
    }
    return true;
}

bool DataForm::saveOnLeave()
{
    if (keepChanges)
        return false;
    return !tree || !study() || tree->saveChange();
}

void DataForm::discardOnExit()
{
    note(QStringLiteral("discardOnExit"));
    if (tree)
        tree->unlock();
}

void DataForm::slotValueChanged(Record *record, int illegal, int queries, int required, int rejected, bool changed)
{
    illegalCount = illegal;
    queryCount = queries;
    requiredCount = required;
    rejectedCount = rejected;

    bool final = saveToTarget && illegal == 0 && queries == 0 && required == 0 && rejected == 0;
    bool incomplete = saveToTarget;
    bool pending = keepLevel;
    // Values not entered again are no save's to write.
    if (imgView && imgView->ddeUnsettled())
        final = incomplete = pending = false;
    changed = changed && (final || incomplete || pending);
    const EDC_FieldMode screen = EDC::getVXscreenMode();
    if (int(screen) == 0 || int(screen) == 4)
        final = incomplete = pending = changed = false;
    tree->setValueChanged(changed);
    tree->updateProblemCount(final, incomplete, pending, illegal, queries, required, rejected);
    // Revert to Last Save undoes a change: a page with none has nothing to
    // revert.
    if (dataMenu)
        dataMenu->setEnablePageSave(final, incomplete, pending, !changed);
    if (record && record->isLost(false) && lostBtn->isVisible()) {
        tree->setValueChanged(true);
        lostBtn->setEnabled(true);
    }
}

// ---- review and approval ----

void DataForm::slotPageReview()
{
    if (!reviewForm || !curItem)
        return;
    mediaStackPtr->stopPlayer();
    reviewForm->setRecord(curItem->getRecord(), workMode, signLevel);
    // The review writes the page: it names the copy the page was opened from.
    reviewForm->setOpenedCopy(curItem->readCopy);
    reviewForm->exec();
    crfViewPtr->updateViewport();
}

bool DataForm::approveOrReview(Record *, bool approve)
{
    if (!approveForm)
        return false;
    // The panel's save writes the page: it names the copy the page was
    // opened from.
    approveForm->setOpenedCopy(curItem ? curItem->readCopy : PageCopy());
    approveForm->setApprove(approve);
    approveForm->showNormal();
    approveForm->raise();
    approveForm->syncFocusField();
    return true;
}

void DataForm::slotReview(Record *record)
{
    approveOrReview(record, false);
}

void DataForm::slotApprove(Record *record)
{
    approveOrReview(record, true);
}

void DataForm::slotImageReviewed(bool changed)
{
    Record *record = curItem ? curItem->getRecord() : nullptr;
    const int count = record ? record->imageCount() : 0;
    rvwBtn->setVisible(count > 0);
    rvwBtn->setText(QString::number(count));
    if (dataMenu)
        dataMenu->setEnablePageReview(count > 0);
    if (!changed || !record)
        return;
    if (Record *working = record->getNewRecPtr())
        working->setField(2u, record->getImageName());
    mediaStackPtr->viewMedia(static_cast<Record *>(nullptr), nullptr);
    mediaStackPtr->viewMedia(record, imgView->blindList());
    // The attach stored the page with its document, not what was typed on
    // it since (entered, or still in its field): the line says nothing of a
    // save until that is saved too.
    const bool typedUnsaved = (tree && tree->isValueChanged()) || isUnsavedRecord();
    if (Study *s = study(); s && !typedUnsaved)
        slotFormatMessage(tr("Last Save: ") + s->toLocalString(record->getModified(), VXdateTime::DT_UserStamp));
    if (dataMenu)
        dataMenu->setEnablePageContext(isFaxImage(record->getImageName()));
    is_reload_rec = true;
    slotCurrentPageLevelChanged(record->getLevel());
    is_reload_rec = false;
}
