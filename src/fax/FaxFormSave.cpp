// The Faxes page's saving side: which save buttons may be used, the
// signature step, the exit checks, the save itself, the pages other pages'
// checks changed, the next page and set, revert, the image review's result
// and the preference mask.
#include "fax/FaxForm.h"

#include "dataview/PageFormShared.h"
#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "app/menus/FaxMenu.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EcTrigger.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "qc/gui/QcForm.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"
#include "widgets/FocusKeys.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QToolButton>

namespace {

// Preference bits of the page layout and entry.
// The second mask: review the page's images after saving it.
constexpr int Pref2ReviewAfterSave = 2;

// Tells saves that give the page a status from the other modes. saveAndAdvance refuses the others,
// while slotSaveChange passes them to the view without exit checks or triggers.
bool isStatusSave(int mode)
{
    return mode == SAVE_FINAL || mode == SAVE_INCOMPLETE || mode == SAVE_PENDING;
}

} // namespace

// ---- save rights and buttons ----

void FaxForm::slotValueChanged(Record *record, int illegal, int unresolved, int required, int rejected, bool changed)
{
    // The keys come from the view, not from the record, because the user may still be typing them.
    // A key that is not filled in stays at -1.
    qint64 pid = -1;
    int visit = -1;
    int plate = -1;
    int field = 0;
    faxView->getCurrentKeys(&pid, &visit, &plate, &field);

    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    // Without all three keys no right can be looked up, so no kind of save is offered and no
    // password is asked for.
    if (pid < 0 || visit < 0 || plate < 0) {
        permPid = pid;
        permVisit = visit;
        permPlate = plate;
        canWriteLevel = canWriteSaveLevel = false;
        needPassword = false;
        faxView->needPassword = false;
    } else if (!(record && record->isNew && pid == permPid && visit == permVisit && plate == permPlate)) {
        // Rights are looked up on every call for a saved record, but for a new one just when its
        // keys differ from the last ones used. After a lookup for 1001,2,5, typing in other fields
        // keeps the result, and changing the visit to 3 asks again.
        permPid = pid;
        permVisit = visit;
        permPlate = plate;
        canWriteLevel = canWriteSaveLevel = false;
        const int saveLevel = faxTree->signLevel;
        const auto id = quint64(pid);
        const auto v = unsigned(visit);
        const auto p = unsigned(plate);
        if (perm && record) {
            const int level = record->getLevel();
            auto mayModify = [&](int from, int to) {
                // Either right is enough: the ordinary one or the one granted for changes by edit
                // checks.
                return perm->modifyData(id, v, p, from, to) || perm->ecModifyData(id, v, p, from, to);
            };
            if (record->isNew) {
                // canWriteLevel governs pending and canWriteSaveLevel governs final and
                // incomplete. A sign level of 0 leaves the second false, so such a user can save a
                // new page as pending at most.
                canWriteLevel = perm->createData(id, v, p, 0);
                if (saveLevel > 0)
                    canWriteSaveLevel = perm->createData(id, v, p, saveLevel);
            } else {
                // A record at level 0 is saved as pending without rising. With sign level 2, level
                // 0 asks for 0 to 0 here and 0 to 2 below; level 1 asks for 1 to 2 in both places,
                // and here needs data_select as well.
                if (level == 0)
                    canWriteLevel = mayModify(0, 0);
                else if (perm->data_select)
                    canWriteLevel = mayModify(level, saveLevel);
                if (saveLevel > 0)
                    canWriteSaveLevel = mayModify(level, saveLevel);
            }
        }
    }

    // Kept for later steps: runExitChecks tests these counts again before a final save, and
    // drawSaveButtonIcon builds the problem summary from them.
    illegalValues = illegal;
    unresolvedQueries = unresolved;
    requiredValues = required;
    rejectedReasons = rejected;
    bool final = illegal == 0 && unresolved == 0 && required == 0 && rejected == 0 && canWriteSaveLevel;
    bool incomplete = canWriteSaveLevel;
    bool pending = canWriteLevel;
    // A change that no button could save is not reported to the list as a change.
    changed = changed && (final || incomplete || pending);
    // A page the checks show view-only or immutable is never saved.
    const int screen = int(EDC::getVXscreenMode());
    if (screen == 0 || screen == 4)
        final = incomplete = pending = changed = false;

    faxTree->setValueChanged(changed);
    faxTree->updateProblemCount(final, incomplete, pending, illegal, unresolved, required, rejected);
    if (faxMenu)
        faxMenu->setEnablePageSave(final, incomplete, pending);
    else
        slotPageSaveEnabled(final, incomplete, pending);
    // A saved page can be reverted just while it has changes. A new page keeps the setting
    // slotFaxSelected gave it, so it can be discarded even when untouched.
    if (faxMenu && currentItem && currentItem->getFaxStatus() != FAX_NEW)
        faxMenu->setEnablePageRevert(changed, QString());
}

void FaxForm::slotPageSaveEnabled(bool final, bool incomplete, bool pending)
{
    setSaveButtons(finalBtn, final, incompleteBtn, incomplete, pendingBtn, pending);
}

void FaxForm::slotSaveLevelMessage(const QString &text)
{
    saveLvl->setText(text);
    // Reads the text built in slotFaxSelected, with one digit for the current level. In "Save
    // v[1->2]" the bracket is at 6, so the levels are at 7 and 10. Text without an arrow, such as
    // "Save" or "Save v[1]", clears the tooltip.
    const int p = int(text.indexOf(QLatin1Char('[')));
    if (p > 0 && text.contains(QStringLiteral("->")) && p + 4 < text.size()) {
        const int current = text.at(p + 1).digitValue();
        const int saveTo = text.at(p + 4).digitValue();
        saveLvl->setToolTip(
            tr("validate Mode: current level %1, save to %2").arg(decodeLevelLabel(current), decodeLevelLabel(saveTo)));
    } else {
        saveLvl->setToolTip(QString());
    }
}

QString FaxForm::decodeLevelLabel(int level) const
{
    return PageViewShared::decodeLevelLabel(study, level);
}

void FaxForm::drawSaveButtonIcon()
{
    // The three icons are reset before one is set, so an icon from the button that had the focus
    // before does not stay behind.
    EDC::highlightField(nullptr, false);
    for (QPushButton *b : { finalBtn, pendingBtn, incompleteBtn })
        b->setIcon(faxIcon(IconSaveNone));
    QString summary;
    // The final button gets no summary, because it is enabled when there are no problems to list.
    if (pendingBtn->hasFocus() || incompleteBtn->hasFocus())
        summary = PageViewShared::problemSummary(illegalValues, requiredValues, unresolvedQueries, rejectedReasons);
    QPushButton *focused = finalBtn->hasFocus() ? finalBtn
        : pendingBtn->hasFocus()                ? pendingBtn
        : incompleteBtn->hasFocus()             ? incompleteBtn
                                                : nullptr;
    // When none of the three has the focus, the messages and the query list are left alone, since
    // a field may be using them.
    if (!focused)
        return;
    const int mode = focused == finalBtn ? SAVE_FINAL : focused == pendingBtn ? SAVE_PENDING : SAVE_INCOMPLETE;
    const QIcon icon = FaxTree::getSaveIcon(currentItem, mode);
    if (!icon.isNull())
        focused->setIcon(icon);
    // The focus is on a button, so what the last field left in the help, missing value, query and
    // reason displays is replaced or emptied.
    slotHelpMessage(summary);
    missingValue->clear();
    missingValue->setToolTip(QString());
    queryView->setData(QString(), QString());
    slotReasonMessage(QString());
    if (study && faxMenu)
        faxMenu->setFieldWidget(nullptr, nullptr, true);
}

// ---- the save commands ----

void FaxForm::slotSaveFinal()
{
    note(QStringLiteral("slotSaveFinal"));
    finalBtn->setFocus(Qt::OtherFocusReason);
    // Must be set before verifyPassword, which reads it to decide on the signature step. A final
    // save is signed whenever the plate requires a signature.
    signThisSave = plateReqSignature;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_FINAL);
}

void FaxForm::slotSaveIncomplete()
{
    note(QStringLiteral("slotSaveIncomplete"));
    incompleteBtn->setFocus(Qt::OtherFocusReason);
    // An incomplete save is signed just when the plate requires it and does not limit it to final
    // saves.
    signThisSave = plateReqSignature && !plateSigWhenFinal;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_INCOMPLETE);
}

void FaxForm::slotSavePending()
{
    note(QStringLiteral("slotSavePending"));
    pendingBtn->setFocus(Qt::OtherFocusReason);
    // A pending save carries no signature, whatever the plate requires; an answer left from an
    // earlier save is cleared here.
    signThisSave = false;
    if (verifyPassword(QString()))
        saveAndAdvance(SAVE_PENDING);
}

bool FaxForm::verifyPassword(const QString &text)
{
    return PageViewShared::verifySavePassword(needPassword, plateReqSignature, signThisSave, text);
}

// ---- the work of one save ----

void FaxForm::clearTriggerQueue()
{
    if (ecTrigger)
        ecTrigger->clear();
}

bool FaxForm::reviewAfterSave() const
{
    // Both the flag for this page and the preference bit are needed. slotFaxSelected clears
    // reviewOnLoaded, so callers must ask before they run the triggers or open a page.
    return reviewOnLoaded && (curr_prefer2 & Pref2ReviewAfterSave);
}

// False means the page must not be saved. A stay request or a refused final save also ends the
// saving state and drops the queued changes to other pages, as these belong to a save that did not
// happen.
bool FaxForm::runExitChecks(SaveMode mode)
{
    EdcEC *ec = EDC::getEcHandler();
    // Exit checks are skipped in one case: a pending save under a task that has them turned off
    // for pending pages. The problem count for a final save is tested either way.
    const bool exitChecks = !(mode == SAVE_PENDING && edcTask && !edcTask->runPendingPlateExitEC());
    if (exitChecks) {
        EDC::setSavingStart(true);
        EDC::execLeaveProc(nullptr, true);
    }
    // A check that closes the study stops here and leaves the queue alone.
    if (ec) {
        if (ec->isEcCloseStudy())
            return false;
        // Set before ecPlateLeave, so the chosen status is in place while the checks on leaving
        // the page run.
        ec->setSaveStatus(int(mode));
    }
    if (exitChecks)
        faxView->ecPlateLeave();
    if (ec && ec->isEcCloseStudy())
        return false;

    // A check can ask to stay on a field, and 0 is a valid one; -1 means no request. It is put
    // back to -1 after use, or the next save would stop at the same field.
    const int stay = EDC::getStayField();
    if (stay >= 0) {
        faxView->ecVXstay(stay);
        EDC::setSavingStart(false);
        EDC::setStayField(-1);
        clearTriggerQueue();
        return false;
    }

    // The final button was enabled before the exit checks ran, and they can raise new problems, so
    // the counts are tested again.
    if (mode == SAVE_FINAL
        && (illegalValues > 0 || unresolvedQueries > 0 || requiredValues > 0 || rejectedReasons > 0)) {
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
        box.setIcon(QMessageBox::Warning);
        box.setMesg(tr("This page can not be saved with status Final<br>because of problems identified by edit "
                       "checks.")
                + tr("<br>Select Incomplete to save changes to this record."),
            true);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        EDC::setSavingStart(false);
        clearTriggerQueue();
        return false;
    }
    return true;
}

// Returns true only when the focus went to Next Set, which tells saveAndAdvance not to move it.
// The item is kept in a local, because selecting null clears currentItem.
bool FaxForm::reopenCurrentPage()
{
    FaxTreeItem *item = currentItem;
    if (!item)
        return false;
    // Must cover the second slotFaxSelected call, which reads it while drawing, and be cleared
    // before another page is opened.
    init_ec_start_rec = true;
    // The list replaces the page's record with the one read back and
    // deletes the one shown: the page lets go of it first, while it is
    // still there (letting go of a record reaches the page view again
    // through the preferences and the focused field).
    slotFaxSelected(nullptr, false);
    faxTree->reload(item);
    slotFaxSelected(item, false);
    // Opening the page cleared the list line; the page is still where it was.
    slotTaskMessage(faxTree->positionText());
    init_ec_start_rec = false;
    if (!faxSetFm->isVisibleTo(this))
        return false;
    nextSetBtn->setFocus(Qt::OtherFocusReason);
    return true;
}

void FaxForm::saveAndAdvance(SaveMode mode)
{
    if (!isStatusSave(mode))
        return;
    // Leaving the field comes first, so that the value being typed is taken over before keys,
    // checks and save look at the page.
    if (!EDC::leaveField(EDC::LeaveWithAllSteps))
        return;
    EdcEC *ec = EDC::getEcHandler();
    if (ec && ec->isEcCloseStudy())
        return;
    // Keys still being typed are checked before the exit checks see them.
    if (!faxView->verifyEditedKeys())
        return;
    if (!runExitChecks(mode))
        return;

    const bool saved = faxView->save(int(mode));
    EDC::setSavingStart(false);
    if (!saved) {
        // The page stays open with its changes.
        clearTriggerQueue();
        return;
    }
    // The saved page is marked unchanged and closed before the triggers run, since they draw other
    // pages in the same view.
    faxTree->setValueChanged(false);
    faxView->pageOpen = false;
    // Asked now because running the triggers or reopening the page clears the flag it depends on.
    const bool review = reviewAfterSave();
    runTriggerQueue();

    // At the end of the list "Next Set" keeps the focus it was given.
    bool atNextSet = false;
    // With a review due, nextFax is not called yet: the page is reopened for its images, and the
    // move follows at the end. Without one, nextFax returning false means there is no further
    // page, and the saved one is opened again.
    if (review || !faxTree->nextFax())
        atNextSet = reopenCurrentPage();
    if (!EDC::currentField() && !atNextSet)
        faxView->ecVXstay(-1);
    clearTriggerQueue();
    if (review) {
        slotPageReview();
        faxTree->nextFax();
    }
}

// Saves on behalf of the list and, unlike saveAndAdvance, does not move to the next page. A mode
// that is not a status save goes straight to the view.
void FaxForm::slotSaveChange(int mode)
{
    // The list has left the field and asked its own question, whose save
    // buttons took the password and signature step: the answer it left (a
    // signature given or not) is the one this save writes, as on the Data
    // page.
    if (isStatusSave(mode) && !runExitChecks(SaveMode(mode)))
        return;
    const bool saved = faxView->save(mode);
    EDC::setSavingStart(false);
    if (saved) {
        faxView->pageOpen = false;
        faxTree->setValueChanged(false);
        if (isStatusSave(mode)) {
            // The triggers leave the view blank, so the page must be reopened before its images
            // can be reviewed. Without a review it stays blank for the list to go on from.
            if (reviewAfterSave()) {
                runTriggerQueue();
                reopenCurrentPage();
                clearTriggerQueue();
                slotPageReview();
                return;
            }
            runTriggerQueue();
        }
    }
    clearTriggerQueue();
}

// ---- the pages the checks changed ----

void FaxForm::runTriggerQueue()
{
    triggerProblems.clear();
    // With an empty queue the open page stays drawn. Otherwise this ends with a blank view and
    // currentItem back on the saved page, so the caller must reopen it or move on.
    if (!ecTrigger || ecTrigger->count() == 0)
        return;

    FaxTreeItem *remembered = currentItem;
    QList<FaxTreeItem *> temporary;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    EdcEC *ec = EDC::getEcHandler();

    auto *progress = new QProgressDialog();
    progress->setWindowTitle(tr("Ostrella - VXtrigger"));
    auto *label = new QLabel(tr("Run VXtrigger. Please wait..."), progress);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress->setLabel(label);
    // With no cancel button, the user cannot break off between two pages that belong to the same
    // save.
    progress->setCancelButton(nullptr);
    progress->setModal(true);
    progress->setRange(0, ecTrigger->count());
    progress->setMinimumSize(320, 150);
    // In milliseconds: the window appears when the work is expected to last beyond five seconds,
    // so a short queue does not flash one up.
    progress->setMinimumDuration(5000);
    progress->setValue(0);
    if (ec)
        ec->addTraceMarker(QStringLiteral("> Firing triggers:"));

    // The queue is tested again each round, because the body draws pages, runs checks and
    // processes events while walking through it.
    for (int i = 0; ecTrigger && i < ecTrigger->count(); ++i) {
        TrigData *t = ecTrigger->getTrigData(i);
        // Pages a check only asked to show are not for this tab.
        if (!t || t->action > 4)
            continue;
        const qint64 pid = qint64(t->id);
        const int visit = int(t->visit);
        const int plate = int(t->plate);
        const QString keys = QStringLiteral("[%1,%2,%3]").arg(pid).arg(visit).arg(plate);
        label->setText(tr("Run VXtrigger [%1,%2,%3]. Please wait...").arg(pid).arg(visit).arg(plate));
        // Read again before the item takes the record over, so the page is drawn from the fresh
        // one.
        if (t->reload)
            ecTrigger->reloadTrigRecord(t);
        // The view lets go of the page before, and of its record, ahead of opening the next one.
        slotFaxSelected(nullptr, false);

        FaxTreeItem *item = faxTree->openTriggerPlate(pid, visit, plate);
        if (!item) {
            triggerProblems.append(tr("%1: the page could not be opened; it was not changed.").arg(keys));
        } else if (t->record && t->record->isLost(false) && !ecTrigger->deleteLostRecord(t, true)) {
            // The marker must be gone before the page can be written. The item still goes on the
            // temporary list, so it is removed with the others.
            triggerProblems.append(tr("%1: its lost marker could not be removed; the page was not changed.").arg(keys));
            temporary.append(item);
            // Repeated from the end of the loop, which the continue skips.
            progress->setValue(i);
            QCoreApplication::processEvents();
            continue;
        } else {
            // The item takes the queued record; the entry keeps the item's
            // empty one, which goes with the queue.
            Record *empty = item->getRecord();
            item->setRecord(t->record);
            t->record = empty;
            temporary.append(item);
            // Code reached from the drawing, such as slotValueChanged, reads currentItem, so it
            // must name the page being worked on.
            currentItem = item;
            if (ec) {
                // Selecting the null item switched the checks off, so they are turned on again for
                // this page.
                ec->setPageChecksOn(true);
                ec->addTraceMarker(QStringLiteral("> Trigger: ID=%1 visit=%2 plate=%3 status=%4 level=%5 action=%6")
                                       .arg(pid)
                                       .arg(visit)
                                       .arg(plate)
                                       .arg(t->status)
                                       .arg(t->level)
                                       .arg(t->action));
            }
            // The right is looked up for the keys of the queued page, as it can differ from that
            // of the page the user saved.
            faxView->setAccessBlinded(perm && perm->accessBlinded(t->id, t->visit, t->plate));
            QByteArray text;
            // The view saves the page inside its page save, by the queue: a
            // stop puts the page back before the view returns.
            PageViewShared::TriggerSend sending(ecTrigger, t);
            if (!faxView->runTrigger(item, t, text, sending.sender()))
                triggerProblems.append(sending.problem(keys));
        }
        faxTree->setValueChanged(false);
        progress->setValue(i);
        QCoreApplication::processEvents();
    }

    // The view must let go of the last page before the items are deleted below, or it would still
    // hold one of them.
    slotFaxSelected(nullptr, true);
    if (ecTrigger) {
        ecTrigger->clear();
        progress->setValue(ecTrigger->count());
    }
    // Just the pointer comes back here; nothing is drawn.
    currentItem = remembered;
    if (ec)
        ec->addTraceMarker(QStringLiteral("> End of triggers"));
    // Taking an item out of the tree hands it to the caller, hence the delete. An item no longer
    // at the top level gives -1 and is left alone, so one listed twice is not deleted twice.
    for (int i = int(temporary.size()) - 1; i >= 0; --i) {
        FaxTreeItem *item = temporary.at(i);
        const int row = faxTree->indexOfTopLevelItem(item);
        if (row >= 0)
            delete faxTree->takeTopLevelItem(row);
    }
    // The modal progress window goes first, so that it does not stand in the way of the problem
    // report.
    delete progress;
    PageViewShared::reportTriggerProblems(this, triggerProblems);
}

// ---- revert, review result, sets ----

void FaxForm::slotPageRevert()
{
    // Kept in a local, because selecting null below clears currentItem while the item is still
    // needed.
    FaxTreeItem *item = currentItem;
    if (!item)
        return;
    EdcEC *ec = EDC::getEcHandler();
    // Remembered so that checks which were already off are not switched on by the revert.
    const bool checksOn = ec && ec->isEcEnabled();
    const int status = item->getFaxStatus();
    AskForm ask(this);
    ask.setMesg(QStringLiteral("Ostrella") + tr(" - Revert"),
        status != FAX_NEW ? tr("<br>Undo changes and return to last saved state?")
                          : tr("<br>Discard all changes to data, queries and reasons<br>and return this record to its "
                               "initial state?"),
        QString(), false);
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() != 1)
        return;
    // Moving to the first field leaves the current one, which could run checks on values about to
    // be thrown away. The checks are therefore off during the move, and the field's change mark is
    // dropped.
    if (checksOn)
        ec->setEcEnabled(false);
    if (FieldWidget *w = EDC::currentField())
        w->ec_changed = false;
    faxView->setCurrentIndex(0);
    if (checksOn)
        ec->setEcEnabled(true);
    if (status != FAX_NEW) {
        slotFaxSelected(nullptr, false);
    } else {
        // A new page is cancelled in the view, then released, and only then reset, so the item
        // does not change while it is still shown. A saved page just needs to be released and
        // selected again.
        faxView->save(SAVE_CANCEL);
        slotFaxSelected(nullptr, false);
        item->initOnDiscard();
    }
    slotFaxSelected(item, false);
    slotTaskMessage(faxTree->positionText());
}

// Takes the result of the image review. The button and its count are brought up to date even when
// nothing changed; the rest follows just for a change.
void FaxForm::slotImageReviewed(bool changed)
{
    FaxTreeItem *item = currentItem;
    Record *record = item ? item->getRecord() : nullptr;
    if (!record)
        return;
    const int count = record->imageCount();
    rvwBtn->setVisible(count > 0);
    rvwBtn->setText(QString::number(count));
    if (faxMenu)
        faxMenu->setEnablePageReview(count > 0);
    if (!changed)
        return;
    const QString itemImage = item->text(FaxTreeItem::ColName);
    const QString image = record->getImageName();
    const QString stamp = record->getModified();
    // Unsaved entries live in a working copy of the record, which must name the same image as the
    // item, or the next save would write the old name.
    if (Record *working = record->getNewRecPtr())
        working->setField(2u, itemImage);
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    viewPageImage(itemImage);
    // As on the Data page: the attach saved nothing typed since.
    if (study && !(faxView && faxView->isValueChanged()))
        formatMesg->setText(tr("Last Save: ") + study->toLocalString(stamp, VXdateTime::DT_UserStamp));
    if (faxMenu)
        faxMenu->setEnablePageContext(isFaxImage(image));
    const int status = record->getStatus();
    // For a status from 1 to 3 the list entry is updated and the page opened again from its item.
    // Any other value ends with the new picture alone.
    if (status >= 1 && status <= 3) {
        faxTree->updateFaxStatus(item->text(FaxTreeItem::ColId).toLongLong(), item->text(FaxTreeItem::ColVisit).toInt(),
            item->text(FaxTreeItem::ColPlate).toInt(), image, status);
        slotFaxSelected(currentItem, false);
        slotTaskMessage(faxTree->positionText());
    }
}

void FaxForm::slotFaxNextSetEnabled(bool on)
{
    faxSetFm->setVisible(on);
    if (faxMenu)
        faxMenu->setEnablePrevNextSet(on);
}

void FaxForm::slotFaxPrevSetEnabled(bool on)
{
    // Both directions share one panel and one menu setting, so the later of the two calls decides
    // for both.
    slotFaxNextSetEnabled(on);
}

void FaxForm::slotFaxNextSet()
{
    // Opening a set can process events, and a second click would then start another one inside the
    // first. Previous Set tests the same flag, so the two also block each other.
    if (in_req_next_set)
        return;
    in_req_next_set = true;
    faxSetFm->setEnabled(false);
    faxTree->slotFaxNextSet();
    faxSetFm->setEnabled(true);
    in_req_next_set = false;
}

void FaxForm::slotFaxPrevSet()
{
    if (in_req_next_set)
        return;
    in_req_next_set = true;
    faxSetFm->setEnabled(false);
    faxTree->slotFaxPrevSet();
    faxSetFm->setEnabled(true);
    in_req_next_set = false;
}

// ---- preferences ----

void FaxForm::setPreference(int mask)
{
    // Runs before the test for an unchanged mask, so the query form gets the preference even when
    // the rest is skipped.
    PageFormShared::applyEntryPreference(mask, qcForm);
    // A repeated mask is skipped unless it is 0, which is applied again on each call.
    if (mask == curr_prefer && mask != 0)
        return;
    curr_prefer = mask;

    PageFormShared::applyFieldColours(mask);
    faxView->switchBackground();
    crfView->switchBackground();
    // The third argument is true once first_open is false, and before that if the mask has one of
    // the two toggle bits.
    PageFormShared::layOutPanes(mask, !first_open || (mask & (pagepref::Toggle | pagepref::StickyToggle)), imgSplitter,
        imgFm, crfFm, imgBtn, imgSplitterSizes);
}

void FaxForm::changeDataEntryFont()
{
    faxView->changeDataEntryFont();
}

// ---- the page against its plate definition ----

bool FaxForm::isFieldMatch()
{
    // With no item, study, record or plate there is nothing to compare, and the page passes
    // without a message.
    if (!currentItem || !study)
        return true;
    const int plateNumber = currentItem->text(FaxTreeItem::ColPlate).toInt();
    const int visit = currentItem->text(FaxTreeItem::ColVisit).toInt();
    const qint64 pid = currentItem->text(FaxTreeItem::ColId).toLongLong();
    Record *record = currentItem->getRecord();
    Plate *plate = study->getPlate(unsigned(plateNumber));
    if (!record || !plate)
        return true;
    const int expected = plate->recordFieldCount();
    // Both tests must hold. If the plate expects 12 fields, a record with 11 fails at once, and
    // one with 12 must still fit its plate.
    if (record->count() == expected && record->fitsItsPlate())
        return true;

    QString visitLabel = study->visitMap.getLabel(visit);
    if (visitLabel.isEmpty())
        visitLabel = QString::number(visit) + QLatin1Char(' ') + tr("(none)");
    const PlateLabel labelPlate(plate);
    // The last argument decides whether the label may include values from the record, judged for
    // this user's page by its plate, visit and patient.
    const QString pageLabel = study->pageMap.getLabel(
        &labelPlate, visit, QStringLiteral("???"), record, pageLabelShowsValues(study, plateNumber, visit, pid));
    // The message is shown as HTML, so the labels are escaped; a "<" in a visit name would
    // otherwise be read as markup.
    QString text = tr("<b>Site:</b> %1, <b>Patient:</b> %2, <b>Assessment:</b> %3, <b>Page:</b> %4")
                       .arg(-1)
                       .arg(pid)
                       .arg(visitLabel.toHtmlEscaped(), pageLabel.toHtmlEscaped());
    // A hidden status means the user lacks the right to the page, so the text says that and does
    // not blame the definition.
    if (record->isStatusHidden())
        text += tr("<br><br>No permission on this page.");
    else
        text += tr("<br><br>The definition of this page has changed. This page needs to be reviewed centrally "
                   "before you can access it again. Please notify your study coordinator.");
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return false;
}
