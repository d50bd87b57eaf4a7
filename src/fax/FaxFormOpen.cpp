// The Faxes page's main road: a page the list selects, drawn for entry with
// its image, work mode, save level and Page menu entries; a page another tab
// asks for again; and entering and leaving the tab.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "app/menus/FaxMenu.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/review/ReviewForm.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "util/TextFunctions.h"
#include "widgets/DataView.h"

#include <QLabel>
#include <QToolButton>

// Shows one page of the list at a time around slotFaxSelected, which wipes what the last page
// left, draws the new item if its record is usable, and then applies the collected menu and button
// flags in one place. currentItem names the open page for the image, blinding and leaving code,
// and is null when the view is blank. Requests from other tabs go through faxTree and, once the
// page is open, move the focus to a field and query. Leaving asks faxTree->saveOnLeave() before
// GotoEdcTab is emitted, so a refused save keeps the user on the page.
void FaxForm::showPageImage()
{
    if (currentItem)
        viewPageImage(currentItem->text(FaxTreeItem::ColName));
}

// Records in imageShowsBlinded how the picture was drawn, so that slotBlindedAccessChanged can
// tell later whether it is out of date. The flag is set before viewMedia, and crfView gets the
// same value.
void FaxForm::viewPageImage(const QString &name)
{
    // The image covers the blinded fields on every showing, unless the page
    // shows them to this user at these keys: then the page's own ink shows.
    imageShowsBlinded = faxView->showsBlinded();
    crfView->setAccessBlinded(imageShowsBlinded);
    mediaStack->viewMedia(name, faxView->blindList());
}

// Redraws when the access differs from what the picture on show was drawn with. A repeated signal
// with the same value does nothing, because viewPageImage has already stored it.
void FaxForm::slotBlindedAccessChanged(bool shown)
{
    if (shown != imageShowsBlinded && currentItem)
        showPageImage();
}

// A null item leaves a blank page with its actions off. Otherwise the flags start off and are
// raised as the item passes its tests, so a page that fails halfway offers nothing left over from
// the page before.
void FaxForm::slotFaxSelected(FaxTreeItem *item, bool lockedByOther)
{
    // 1-3: forget the page before.
    QString fixKeyLabel = tr("&Change Barcode...");
    QString revertLabel = tr("&Revert to Initial State...");
    if (edcTask)
        edcTask->pendingExitEcRecord.clear();
    // The entry state lets go of the old record and field while currentItem still names the old
    // page.
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    EDC::setESigMode(EDC_SIGN_NONE);

    currentItem = item;
    viewOnly = lockedByOther;
    slotClearMessages();
    canWriteLevel = canWriteSaveLevel = false;
    // slotValueChanged does not look up rights again for a new record whose keys equal these. The
    // rights were just set to false, so old keys left here would keep them false when the same new
    // page is opened again.
    permPid = -1;
    permVisit = permPlate = -1;
    if (faxMenu)
        faxMenu->setEnablePageSave(false, false, false);
    reviewOnLoaded = false;
    plateReqSignature = false;
    plateSigWhenFinal = true;
    signThisSave = false;
    emit PlateHelp(QString(), QString());
    emit FieldHelp(QString(), QString());

    // 4-5: an empty status line; a page the user cannot sign keeps no
    // password requirement.
    if (!item) {
        statusMesg->clear();
        statusMesg->setToolTip(QString());
        statusIcon->clear();
    }
    if (lockedByOther || !item || item->getFaxStatus() == FAX_NEW) {
        needPassword = false;
        faxView->needPassword = false;
    }

    // 6-7: a blank page.
    faxView->setAccessBlinded(false);
    crfView->setAccessBlinded(false);
    imageShowsBlinded = false;
    faxView->pageOpen = false;
    faxTree->setValueChanged(false);
    EdcEC *ec = EDC::getEcHandler();
    if (ec)
        ec->setPageChecksOn(false);
    faxView->drawPlate(0, nullptr, false, true, true);
    // The picture is cleared through both forms of viewMedia, by record and by name. The cast
    // spells out which overload the first call takes.
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    mediaStack->viewMedia(QString(), nullptr);
    slotSaveLevelMessage(tr("Save"));

    bool revert = false, review = false, deletable = false, fixKey = false, listProblems = false, history = false,
         property = false, imageModify = false, imageDelete = false, dataView = true;
    int images = 0;

    // Also used for plain view mode, where the page is still drawn; the text alone does not mean
    // that opening stopped.
    auto failed = [&](const QString &text) {
        const QPixmap cross = faxPixmap(IconCircleX);
        statusMesg->setText(text);
        statusMesg->setToolTip(text);
        statusIcon->setPixmap(cross);
    };

    bool drawn = false;
    Record *record = nullptr;
    int plateNumber = 0;
    EDC_Work work = EDC_WORK_VIEW;
    bool readOnly = false;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (item) {
        // 9-12: the page's keys, status and plate.
        plateNumber = item->text(FaxTreeItem::ColPlate).toInt();
        const int status = item->getFaxStatus();
        record = item->getRecord();
        // Without a study there is no permission object, and the page is then treated as
        // read-only.
        readOnly = !perm || perm->isDBReadOnly();
        const QString image = item->text(FaxTreeItem::ColName);
        Plate *plate = study && plateNumber > 0 ? study->getPlate(unsigned(plateNumber)) : nullptr;
        if (plate) {
            plateReqSignature = plate->reqSignature();
            plateSigWhenFinal = plate->sigWhenFinal();
            emit PlateHelp(plate->help, plate->description);
        }
        item->setImageList(QString(), QStringList(), QStringList());
        if (status != FAX_NEW)
            revertLabel = tr("&Revert to Last Save...");

        // 13: the record must be usable.
        bool usable = true;
        // Fewer than five fields is refused before anything is read from the record: one with 4
        // fields stops here, one with 5 goes on.
        if (!record || record->count() < 5) {
            failed(tr("Record has incorrect fields"));
            usable = false;
        } else if (status != FAX_NEW && record->isNew) {
            // The list says the page was saved but the record says it is new, so there is no
            // stored record to show.
            failed(tr("Record no longer exists or no permission"));
            usable = false;
        } else if (status != FAX_NEW && !record->isLost(false)) {
            // A lost record skips this branch: it stays usable, and neither its status nor its
            // image name is compared with the list.
            const int saved = record->getStatus();
            const bool own = record->getImageName() == image;
            if (saved >= FAX_FINAL && saved <= FAX_PENDING)
                item->setFaxStatus(saved, own);
            // The record at these keys names another image, so its data does not belong to this
            // picture. The image is shown alone, and the fields are not drawn.
            if (!own) {
                failed(tr("View only: secondary image"));
                // Shown by itself, the image still keeps its blinded
                // fields covered for a user without the right to them.
                const bool mayAccess = blindedFieldRects(study, plateNumber, imageBlinded);
                mediaStack->viewMedia(image, mayAccess ? nullptr : &imageBlinded);
                usable = false;
            }
        }

        if (usable) {
            // 14-17: mode, checks and the drawing.
            work = readOnly ? EDC_WORK_VIEW : EDC_WORK_VALIDATE;
            revert = status == FAX_NEW;
            if (readOnly) {
                failed(tr("view mode"));
                viewOnly = true;
            }
            // Set before drawPlate, since checks can run while the page is drawn. A page that
            // cannot be edited follows the study's viewModeEc, and an editable one the list's
            // runEditChecks.
            if (ec)
                ec->setPageChecksOn(readOnly || viewOnly ? (study && study->viewModeEc) : faxTree->runEditChecks);
            faxView->setWorkMode(work);
            faxView->setSignLevel(faxTree->signLevel, false);
            // reopenCurrentPage holds init_ec_start_rec true around its call, which makes the last
            // argument false for that drawing.
            faxView->drawPlate(plateNumber, item, viewOnly, false, !init_ec_start_rec);
            // A check that closes the study leaves the menus as they are.
            if (ec && ec->isEcCloseStudy())
                return;
            drawn = true;
        }
    }

    if (drawn) {
        // 18: what the drawn page offers.
        showPageImage();
        listProblems = study && study->getPlate(unsigned(plateNumber));
        const int status = item->getFaxStatus();
        if (status != FAX_NEW) {
            const bool saved = record->isFinal() || record->isPending() || record->isIncomplete();
            // Changing keys and deleting share one test for a saved page. A new page may have its
            // barcode changed without the delete right, so the two part there.
            fixKey = deletable = saved && !readOnly && perm && perm->isRecDeletable(record, work, faxTree->signLevel);
            fixKeyLabel = tr("&Change Keys...");
        } else if (!readOnly) {
            fixKey = true;
            deletable = perm && perm->fax_option;
        }
        const QString stamp = record->getModified();
        formatMesg->setText(
            stamp.isEmpty() ? QString() : tr("Last Save: ") + study->toLocalString(stamp, VXdateTime::DT_UserStamp));
        // slotSaveLevelMessage reads the levels back out of this text. Level 1 with sign level 2
        // gives "Save v[1->2]", and a view-only page gives "Save v[1]" with no tooltip.
        if (viewOnly)
            slotSaveLevelMessage(tr("Save v[%1]").arg(record->getLevel()));
        else
            slotSaveLevelMessage(tr("Save v[%1->%2]").arg(record->getLevel()).arg(faxTree->signLevel));
        if (status != FAX_NEW && !record->isLost(false)) {
            images = record->imageCount();
            review = images > 0;
            if (images > 0 && !viewOnly && perm) {
                const auto pid = quint64(item->text(FaxTreeItem::ColId).toLongLong());
                const auto visit = unsigned(item->text(FaxTreeItem::ColVisit).toInt());
                const auto plate = unsigned(plateNumber);
                // A pending record at level 0 is tested as staying at 0, not as rising to the sign
                // level. With sign level 2, pending at level 0 asks for 0 to 0, while pending at
                // level 1 asks for 1 to 2.
                const bool atZero = record->isPending() && record->getLevel() == 0;
                const int level = atZero ? 0 : record->getLevel();
                const int saveLevel = atZero ? 0 : faxTree->signLevel;
                imageModify = perm->modifyData(pid, visit, plate, level, saveLevel);
                imageDelete = perm->deleteData(pid, visit, plate, level, saveLevel);
            }
        }
        // Properties and history need all three keys, so a new page with a blank one offers
        // neither.
        if (!item->text(FaxTreeItem::ColId).isEmpty() && !item->text(FaxTreeItem::ColVisit).isEmpty()
            && !item->text(FaxTreeItem::ColPlate).isEmpty()) {
            property = true;
            history = perm && perm->hasReportPerm(QStringLiteral("VX_ATmods"), false);
        }
        dataView = plateNumber != 501;
    } else {
        // 19: nothing usable: every page action off.
        revert = false;
        images = 0;
    }

    // 20: apply.
    if (reviewForm)
        reviewForm->setImageAction(imageModify, imageDelete);
    rvwBtn->setVisible(review);
    rvwBtn->setText(QString::number(images));
    if (faxMenu) {
        faxMenu->setEnablePageRevert(revert, revertLabel);
        faxMenu->setEnablePageReview(review);
        faxMenu->setEnablePageDelete(deletable);
        faxMenu->setEnablePageFixKey(fixKeyLabel, fixKey);
        faxMenu->setEnablePageListProblem(listProblems);
        faxMenu->setEnablePageShowHistory(history);
        faxMenu->setEnablePageProperty(property);
    }
    switchDataViewBtn->setEnabled(dataView);
}

// ---- a page another tab asks for ----

namespace {

// A code counts only together with a field: field 7 with code 2 selects both, while field 0 with
// code 2 goes to the first field and ignores the code.
void focusAfterOpen(FaxView *view, DataView *queries, int field, int code)
{
    if (field <= 0)
        view->setCurrentIndex(0);
    else
        view->setCurrentField(field);
    if (field > 0 && code > 0)
        queries->setCurrentCode(code);
}

} // namespace

// Returns false without moving the focus when the list cannot open the page.
bool FaxForm::openFaxPage(qint64 pid, int visit, int plate, int field, int code)
{
    note(QStringLiteral("openFaxPage %1,%2,%3 %4 %5").arg(pid).arg(visit).arg(plate).arg(field).arg(code));
    if (!faxTree || !faxTree->openFaxPage(pid, visit, plate))
        return false;
    focusAfterOpen(faxView, queryView, field, code);
    return true;
}

bool FaxForm::openFaxPage(const QString &imageName, int field, int code)
{
    note(QStringLiteral("openFaxPage %1 %2 %3").arg(imageName).arg(field).arg(code));
    if (!faxTree || !faxTree->openFaxPage(imageName))
        return false;
    focusAfterOpen(faxView, queryView, field, code);
    return true;
}

// ---- entering and leaving the tab ----

void FaxForm::openFaxSelection()
{
    note(QStringLiteral("openFaxSelection"));
    if (!faxTree)
        return;
    // With the set buttons showing, the selection is not opened again.
    if (faxSetFm->isVisibleTo(this))
        faxTree->clearTaskFlag();
    else
        faxTree->openFaxSelection();
    // The page image comes back with its blinded fields covered.
    if (crfFm->isVisibleTo(this) && currentItem)
        showPageImage();
}

void FaxForm::slotGotoEdcTab(int view)
{
    // View 6 is this tab: a refused save below sets the menu back to the same number.
    if (view == 6)
        return;
    faxTree->keepListOnLeave = false;
    if (!faxTree->saveOnLeave()) {
        if (faxMenu)
            faxMenu->setCurrentView(6);
        return;
    }
    // A directly connected receiver runs inside the emit, so this must be set first; switch_by_btn
    // keeps its earlier value until the receiver is done.
    switch_by_menu = true;
    emit GotoEdcTab(view);
    switch_by_btn = false;
}

void FaxForm::slotSwitchToDataView()
{
    // Image and keys are copied first, because saving, unlocking and changing tab can alter the
    // open page before they are sent.
    const QString image = currentItem ? currentItem->text(FaxTreeItem::ColName) : QString();
    qint64 pid = -1;
    int visit = -1;
    int plate = -1;
    int field = 0;
    faxView->getCurrentKeys(&pid, &visit, &plate, &field);

    // True just for this way of leaving; both exits below put it back to false.
    faxTree->keepListOnLeave = true;
    faxTree->saveRawDataEntryIndex();
    if (!faxTree->saveOnLeave()) {
        faxTree->keepListOnLeave = false;
        return;
    }
    switch_by_btn = faxTree->listActive;
    switch_by_menu = false;
    faxTree->unlock();
    faxTree->keepListOnLeave = false;
    faxTree->setFocus();
    emit GotoEdcTab(2);

    int site = -1;
    if (pid >= 0 && study) {
        const unsigned int found = study->centers.FindCenter(quint64(pid));
        // The number found counts as a site only if the center list really has an entry for it;
        // otherwise -1 is sent.
        site = study->centers.getCenter(found) ? int(found) : -1;
    }
    if (!image.isEmpty())
        emit SwitchToDataPlate(image, site, pid, visit, plate, field, getCurrentProbCode());
}
