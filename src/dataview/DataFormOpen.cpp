// Opening a page on the Data page: the keys read from the tree, the check
// that the record still fits its plate, the work mode, level and rights the
// page opens with, and the services around the open page.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "app/menus/ViewMenuSet.h"
#include "dataview/ImgView.h"
#include "dataview/KeyView.h"
#include "dataview/PageFormShared.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/review/ReviewForm.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/LostReason.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "qc/gui/ApproveForm.h"
#include "util/TextFunctions.h"
#include "widgets/DataView.h"
#include "widgets/FocusKeys.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QStyle>

namespace {

QPixmap crossedCircle(const QWidget *w)
{
    return w->style()
        ->standardPixmap(QStyle::SP_BrowserStop)
        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void DataForm::itemKeys(RecordTreeItem *item, int &site, qint64 &patient, int &visit, int &plate)
{
    site = visit = plate = -1;
    patient = -1;
    if (!item)
        return;
    QTreeWidgetItem *v = item->parent();
    QTreeWidgetItem *p = v ? v->parent() : nullptr;
    QTreeWidgetItem *s = p ? p->parent() : nullptr;
    plate = RecordTree::numberKey(item);
    if (v)
        visit = RecordTree::numberKey(v);
    if (p)
        patient = RecordTree::patientKey(p);
    if (s)
        site = RecordTree::siteKey(s);
}

int DataForm::pageLevel(Record *record)
{
    if (!record)
        return 0;
    if (record->isLost(false)) {
        if (LOST_record *lost = record->getLOST(true))
            return lost->level;
    }
    return record->getLevel();
}

void DataForm::setTaskLabel(RecordTreeItem *item, qint64 patient)
{
    QTreeWidgetItem *patientItem = item && item->parent() ? item->parent()->parent() : nullptr;
    taskLabelSet();
    if (!patientItem) {
        taskLbl->setText(QString());
        return;
    }
    // The three numbers put in at one pass over the text.
    const int taskPos = RecordTree::columnNumber(item, RecordTree::COL_TASK);
    if (RecordTree::isBinderBtnOn && taskPos > 0)
        taskLbl->setText(tr("%1 - %2 of %3 task records")
                             .arg(QString::number(patient), QString::number(taskPos),
                                 QString::number(RecordTree::columnNumber(patientItem, RecordTree::COL_TASK))));
    else
        taskLbl->setText(
            tr("%1 - %2 of %3")
                .arg(QString::number(patient), QString::number(RecordTree::columnNumber(item, RecordTree::COL_INDEX)),
                    QString::number(RecordTree::columnNumber(patientItem, RecordTree::COL_INDEX))));
}

// What one opening of a page decides, step by step, and what it holds back
// until its end. The steps fill it in the order slotPlateSelected calls
// them; what a step leaves false or -1 stays so for a page it does not apply
// to (no item, a record that no longer fits its plate).
struct DataForm::PageOpening
{
    explicit PageOpening(PageOpening *before)
        : outer(before)
    { }

    // ---- what the open holds back until it ends ----
    // The menu rows the steps turn off and on again take the state the open
    // leaves them in, once, as it ends.
    const ViewMenuSet::EnableHold menusHeld;
    // The open under way when this one began (from within its checks), or
    // null: an open within another hands its holds on to it.
    PageOpening *const outer;
    // The Final save button's state: the page's checks enable the save
    // buttons as the page is drawn and the open disables them again where
    // nothing changed; the buttons take what the open ends with.
    bool finalWanted = false;
    // The Incomplete save button's state, held as Final's.
    bool incompleteWanted = false;
    // The Pending save button's state, held as Final's.
    bool pendingWanted = false;
    // The task label of the page before, left until the page drawn sets its
    // own: a label no one set by the open's end is cleared.
    bool taskLabelStale = false;

    RecordTreeItem *item = nullptr;
    bool viewOnly = false;
    bool drawn = false; // the page is drawn: it fits its plate
    int needCount = 0; // the need list's size before the open
    EdcEC *ec = nullptr;
    Study *study = nullptr;
    EdcUserPerm *perm = nullptr;
    bool selectPerm = false;

    // keys and plate
    int site = -1, visit = -1, plate = -1;
    qint64 patient = -1;
    quint64 pid = 0;
    Plate *plateDef = nullptr;
    bool fits = false;

    // the record
    Record *record = nullptr;
    int taskPos = 0;
    int imageCount = 0;
    bool faxMessage = false; // the Fax view holds the page
    bool checks = false; // the task set runs the checks
    int target = 0; // the target level
    bool lost = false;

    // The List View switch: on where a list waits to be returned to, or for
    // a page with saved fields.
    bool listSwitch = false;

    // rights and what the page offers
    bool ro = false, lostOk = false, unmark = false, faxImage = false, listProblems = false, pageHistory = false,
         dde = false, fixKey = false, reviewable = false, approvable = false, imageModify = false, imageDelete = false,
         pageDelete = false, attach = false;

    // The approval panel is filled once, for a page with a record; any other
    // opening empties it at the end.
    bool approvalFilled = false;
};

void DataForm::slotPlateSelected(RecordTreeItem *item, bool viewOnly)
{
    PageOpening o(opening);
    o.item = item;
    o.viewOnly = viewOnly;
    opening = &o;
    openPageSteps(o);
    opening = o.outer;
    if (o.outer) {
        o.outer->finalWanted = o.finalWanted;
        o.outer->incompleteWanted = o.incompleteWanted;
        o.outer->pendingWanted = o.pendingWanted;
    } else {
        enableSaveButtons(o.finalWanted, o.incompleteWanted, o.pendingWanted);
    }
    // The menu rows take their states as o ends.
}

void DataForm::enableSaveButtons(bool final, bool incomplete, bool pending)
{
    if (opening) {
        opening->finalWanted = final;
        opening->incompleteWanted = incomplete;
        opening->pendingWanted = pending;
        return;
    }
    setSaveButtons(finalBtn, final, incompleteBtn, incomplete, pendingBtn, pending);
}

void DataForm::taskLabelSet()
{
    for (PageOpening *o = opening; o; o = o->outer)
        o->taskLabelStale = false;
}

void DataForm::openPageSteps(PageOpening &o)
{
    openForgetPage(o);
    openShowEmptyPage(o);
    openReadKeys(o);
    if (o.fits) {
        openReadRecord(o);
        openTakeTaskMode(o);
        openDecideReadOnly(o);
        openDecideSaving(o);
        openSetBlinding(o);
        if (!openDrawPage(o)) {
            // A check closed the study: nothing more is shown.
            openShowBar(o);
            if (approveForm && !o.approvalFilled)
                approveForm->setRecord(nullptr, true, true);
            return;
        }
        openDescribePage(o);
        openPageMessages(o);
    }
    openFinish(o);
}

// Steps 1 to 3: forgets the page before: the need list's size, the entry
// controller's record and field, the page's flags, messages and save
// permissions.
void DataForm::openForgetPage(PageOpening &o)
{
    // Step 1.
    o.needCount = ecNeed ? ecNeed->count() : 0;
    if (edcTask)
        edcTask->pendingExitEcRecord.clear();
    // Step 2.
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    EDC::setESigMode(EDC_Sign(0));
    // Step 3.
    curItem = o.item;
    openedViewOnly = o.viewOnly;
    shownViewOnly = o.viewOnly;
    advance_record = false;
    // Every open draws a page, its own or the empty one (step 5 or 14),
    // which gives the Field menu its state for no field.
    clearMessages(false);
    keepLevel = saveToTarget = false;
    passwordRequired = signatureEligible = false;
    signWhenFinal = true;
    signThisSave = false;
}

// Steps 4 and 5: no help texts, no blinded fields, no changed flags, no
// checks, and the empty page with its buttons.
void DataForm::openShowEmptyPage(PageOpening &o)
{
    // Step 4. A page that is drawn later takes the canvas straight from the
    // page before: showing the empty page in between would only be painted
    // over. A page that is not drawn leaves the empty page, behind its
    // message. The same goes for the blinded fields: a drawn page sets their
    // access once, in step 13, rather than hiding them here and showing them
    // again.
    o.drawn = o.item && fitsPlate(o.item);
    emit PlateHelp(QString(), QString());
    emit FieldHelp(QString(), QString());
    if (!o.drawn) {
        // The empty page shows no field: the canvases behind it keep their
        // access until a page drawn on one gives it its own.
        imgView->setViewAccessBlinded(false);
        crfViewPtr->setAccessBlinded(false);
    }
    imgView->setValueChanged(false);
    tree->setValueChanged(false);
    o.ec = EDC::getEcHandler();
    if (o.ec)
        o.ec->setPageChecksOn(false);

    // Step 5.
    if (!o.drawn)
        imgView->drawPlate(0, nullptr, false, true, true);
    mediaStackPtr->viewMedia(nullptr, nullptr);
    if (approveForm)
        approveForm->releaseRecord();
    // The labels a drawn page sets again it sets once, at the open's end
    // (openShowBar), rather than showing the empty page's first: a label set
    // to the text it shows is not redrawn. The save level's tool tip goes
    // with its label.
    labelKind = LabelPlain;
    o.listSwitch = returnToList;
    if (o.drawn) {
        o.taskLabelStale = true;
    } else {
        taskLbl->setText(QString());
        showSaveLevel();
        PageFormShared::showTip(saveLvl, QString());
        listSwitchBtn->setEnabled(o.listSwitch);
    }
    showSaveButtons(false);
}

// The save buttons of a lost page (its Lost button alone) or of any other.
void DataForm::showSaveButtons(bool lost)
{
    lostBtn->setVisible(lost);
    finalBtn->setVisible(!lost);
    incompleteBtn->setVisible(!lost);
    pendingBtn->setVisible(!lost);
}

// What the open leaves on the labels it put off: the plain save level, with
// no tool tip, where no level was composed, no task label where the page set
// none, and the List View switch.
void DataForm::openShowBar(PageOpening &o)
{
    if (!o.drawn)
        return;
    if (labelKind == LabelPlain) {
        showSaveLevel();
        PageFormShared::showTip(saveLvl, QString());
    }
    if (o.taskLabelStale) {
        o.taskLabelStale = false;
        taskLbl->setText(QString());
    }
    listSwitchBtn->setEnabled(o.listSwitch);
}

// Steps 6 and 7: the keys, the plate's signing rules and whether the
// record still fits its plate (which asks the user when it does not).
void DataForm::openReadKeys(PageOpening &o)
{
    itemKeys(o.item, o.site, o.patient, o.visit, o.plate);
    o.pid = quint64(o.patient);
    o.study = study();
    o.plateDef = o.item && o.study ? o.study->getPlate(unsigned(o.plate)) : nullptr;
    if (o.plateDef) {
        signatureEligible = o.plateDef->reqSignature();
        signWhenFinal = o.plateDef->sigWhenFinal();
        emit PlateHelp(o.plateDef->help, o.plateDef->description);
    }
    o.fits = o.item && isFieldMatch();
    o.perm = o.study ? o.study->getUserPerm() : nullptr;
    o.selectPerm = o.perm && o.perm->data_select;
}

// Steps 8 and 9: the record, its place among the task records, and whether
// the Fax view holds the same page (which opens it view-only).
void DataForm::openReadRecord(PageOpening &o)
{
    o.record = o.item->getRecord();
    o.taskPos = RecordTree::columnNumber(o.item, RecordTree::COL_TASK);
    o.imageCount = o.record ? o.record->imageCount() : 0;
    if (o.patient == faxPageInUse.value(0) && o.visit == faxPageInUse.value(1) && o.plate == faxPageInUse.value(2)) {
        openedViewOnly = true;
        o.ro = true;
        o.faxMessage = !o.viewOnly;
    }
    if (o.viewOnly)
        o.ro = true;
}

// Step 10: the work mode and the levels from the task set.
void DataForm::openTakeTaskMode(PageOpening &o)
{
    workMode = EDC_WORK_VIEW;
    signLevel = 1;
    selectMode = 0;
    if (edcTask) {
        o.checks = edcTask->isDoEc();
        workMode = EDC_Work(edcTask->getWorkMode());
        signLevel = edcTask->signOffLevel();
        selectMode = int(edcTask->getSelectMode());
    }
    if (!o.selectPerm && selectMode == 0 && o.perm)
        signLevel = o.perm->getLowestSignLevel(o.pid, unsigned(o.visit), unsigned(o.plate), signLevel);
    currentLevel = pageLevel(o.record);
    o.target = signLevel;
    if (o.taskPos < 1 && selectMode != 0 && workMode != EDC_WORK_VIEW)
        workMode = EDC_WORK_EDIT;
}

// Step 11: may this user change the page? A lost, new or missing page asks for the
// lost right; double entry of a page already done or not modifiable falls
// back to validation.
void DataForm::openDecideReadOnly(PageOpening &o)
{
    EdcUserPerm *perm = o.perm;
    Record *record = o.record;
    if (!perm) {
        o.ro = true;
        return;
    }
    if (o.ro)
        return;
    const unsigned v = unsigned(o.visit), pl = unsigned(o.plate);
    const bool lost = record && record->isLost(false);
    if (record && (lost || record->isNew || record->isStatusMissing())) {
        o.lostOk = perm->markLost(o.pid, v, pl);
        if (!lost && o.lostOk)
            o.lostOk = perm->getSignLevels(o.pid, v, pl).contains(o.target);
        if (workMode == EDC_WORK_DDE)
            workMode = EDC_WORK_VALIDATE;
        if (lost && o.lostOk) {
            const bool mayModify = perm->modifyData(o.pid, v, pl, currentLevel, o.target);
            if (!mayModify)
                o.ro = true;
            o.unmark = !o.ro;
            o.lostOk = mayModify;
        }
    } else if (record && workMode == EDC_WORK_DDE) {
        if ((edcTask && edcTask->isTaskCompleted(o.site, o.patient, o.visit, o.plate))
            || !perm->modifyData(o.pid, v, pl, currentLevel, o.target))
            workMode = EDC_WORK_VALIDATE;
    }
    if (record && perm->isRecReadonly(record, workMode, signLevel))
        o.ro = true;
}

// Step 12: what saving may do: keep the level, save to the target level, change or
// delete the page and its images, attach documents.
void DataForm::openDecideSaving(PageOpening &o)
{
    EdcUserPerm *perm = o.perm;
    Record *record = o.record;
    if (o.ro || !record || record->isLost(false) || !perm)
        return;
    const quint64 pid = o.pid;
    const unsigned v = unsigned(o.visit), pl = unsigned(o.plate);
    if (record->isNew) {
        keepLevel = perm->createData(pid, v, pl, 0);
        saveToTarget = o.target != 0 && perm->createData(pid, v, pl, o.target);
        o.imageModify = false;
    } else if (record->isPending() && currentLevel == 0) {
        if (workMode == EDC_WORK_EDIT)
            o.target = 0;
        const int target = o.target;
        keepLevel = perm->modifyData(pid, v, pl, 0, 0) || perm->ecModifyData(pid, v, pl, 0, 0)
            || perm->modifyRsn(pid, v, pl, 0, 0) || perm->modifyQc(pid, v, pl, 0, 0) || perm->replyQc(pid, v, pl, 0, 0)
            || perm->deleteQc(pid, v, pl, 0, 0) || perm->ecModifyQc(pid, v, pl, 0, 0) || perm->createQc(pid, v, pl, 0)
            || perm->createRsn(pid, v, pl, 0) || perm->ecCreateQc(pid, v, pl, 0) || perm->ecCreateRsn(pid, v, pl, 0);
        saveToTarget = target != 0
            && (perm->modifyData(pid, v, pl, 0, target) || perm->ecModifyData(pid, v, pl, 0, target)
                || perm->modifyRsn(pid, v, pl, 0, target) || perm->modifyQc(pid, v, pl, 0, target)
                || perm->replyQc(pid, v, pl, 0, target) || perm->deleteQc(pid, v, pl, 0, target)
                || perm->ecModifyQc(pid, v, pl, 0, target));
        o.imageModify = perm->modifyData(pid, v, pl, 0, 0);
    } else {
        keepLevel = o.selectPerm
            && (perm->modifyData(pid, v, pl, currentLevel, o.target)
                || perm->ecModifyData(pid, v, pl, currentLevel, o.target));
        saveToTarget = true;
        o.imageModify = perm->modifyData(pid, v, pl, currentLevel, o.target);
    }
    if (!record->isNew && !record->isStatusMissing()) {
        o.pageDelete = perm->isRecDeletable(record, workMode, o.target);
        o.imageDelete = perm->deleteData(pid, v, pl, currentLevel, o.target);
    }
    o.attach = (keepLevel || saveToTarget) && !isWebClient() && perm->import_crf && !perm->isDBReadOnly();
}

// Step 13: the page view and the CRF view show the blinded fields only to
// a user with the right to them.
void DataForm::openSetBlinding(PageOpening &o)
{
    const bool blindedShown = o.perm && o.perm->accessBlinded(o.pid, unsigned(o.visit), unsigned(o.plate));
    imgView->setAccessBlinded(blindedShown);
    crfViewPtr->setAccessBlinded(blindedShown);
}

// Step 14: draws the page and its media and shows its save buttons; false
// when a check closed the study while the page was drawn.
bool DataForm::openDrawPage(PageOpening &o)
{
    runChecks = o.checks;
    if (o.ec) {
        bool on = o.checks;
        if (edcTask && (openedViewOnly || workMode == EDC_WORK_VIEW))
            on = o.study && o.study->viewModeEc;
        o.ec->setPageChecksOn(on);
    }
    imgView->setWorkMode(workMode);
    setSaveLevel(signLevel);
    imgView->drawPlate(o.plate, o.item, openedViewOnly, true, !init_ec_start_rec);
    if (o.ec && o.ec->isEcCloseStudy())
        return false;
    mediaStackPtr->viewMedia(o.record, imgView->blindList());
    o.lost = o.record && o.record->isLost(false);
    if (o.lost) {
        lostBtn->setIcon(tree->getSaveIcon(o.item, SAVE_LOST));
        showSaveButtons(true);
        lostBtn->setEnabled(o.unmark && workMode == EDC_WORK_VALIDATE);
    }
    if (o.ro && !openedViewOnly && !o.lostOk) {
        slotRecordStatusMessage(tr("view only permission"), crossedCircle(this));
        shownViewOnly = true;
    } else {
        shownViewOnly = !keepLevel && !saveToTarget;
    }
    return true;
}

// Step 15: what a page with fields shows about itself: the task label, the last
// save, the save level, the lost reason, what review and approval may do.
void DataForm::openDescribePage(PageOpening &o)
{
    Record *record = o.record;
    EdcUserPerm *perm = o.perm;
    if (!record || record->count() <= 0)
        return;
    o.pageHistory = perm && perm->hasReportPerm(QStringLiteral("VX_ATmods"), false);
    o.faxImage = isFaxImage(record->getImageName());
    setTaskLabel(o.item, o.patient);
    QString stamp;
    if (o.lost) {
        if (LOST_record *marker = record->getLOST(true))
            stamp = marker->modified;
    } else {
        stamp = record->getModified();
        o.listProblems = true;
        if (!record->isNew && !record->isStatusMissing())
            o.listSwitch = true;
    }
    // A stored stamp begins with the user who saved: the time after the
    // name is what reads in local time.
    slotFormatMessage(
        stamp.isEmpty() ? stamp : tr("Last Save: ") + o.study->toLocalString(stamp, VXdateTime::DT_UserStamp));
    if (o.selectPerm)
        composeSaveLevel(record, o.ro, currentLevel);
    bool pending = false;
    if (o.lost) {
        LOST_record *marker = record->getLOST(true);
        const int code = marker ? marker->reasonCode : 0;
        QString text = tr("<b>Lost:</b> ");
        text += code >= 0 && code <= 10 ? QCoreApplication::translate("QCoreApplication", LOST_Reason_LABEL[code])
                                        : tr("code %1").arg(code);
        const QString details = marker ? marker->reasonText : QString();
        if (!details.isEmpty())
            text += tr("<br><b>Details:</b> ") + details.toHtmlEscaped();
        else
            text += tr("<br><b>Details:</b> (none)");
        rsnView->setData(text, QString());
        rsnView->setReplyEnabled(dataMenu && dataMenu->isAddReasonEnabled());
        if (!o.ro && perm)
            o.reviewable = perm->isReviewable(record, workMode, o.target, o.approvable, pending);
    } else if (!o.ro && perm && (record->isFinal() || record->isPending() || record->isIncomplete())) {
        bool byUser = false, byEc = false;
        perm->isRecEditable(record, workMode, o.target, byUser, byEc);
        o.fixKey = perm->isRecDeletable(record, workMode, o.target) && byUser;
        o.reviewable = perm->isReviewable(record, workMode, o.target, o.approvable, pending);
    }
    if (approveForm) {
        // The panel's queries, reasons and record lines take the page's own
        // save level, given with the page view's.
        approveForm->setWorkMode(workMode);
        approveForm->setRecord(record, o.ro, true);
        approveForm->setOpenedCopy(o.item ? o.item->readCopy : PageCopy());
        o.approvalFilled = true;
    }
    if (!o.ro && (workMode == EDC_WORK_EDIT || workMode == EDC_WORK_MODIFY || workMode == EDC_WORK_DDE)) {
        if (!tree->isValueChanged() && dataMenu)
            dataMenu->setEnablePageSave(false, false, false, false);
        o.dde = workMode == EDC_WORK_DDE;
    }
}

// Step 16: the Fax view's message and whether saving the page asks for a
// password.
void DataForm::openPageMessages(PageOpening &o)
{
    if (o.faxMessage)
        slotRecordStatusMessage(tr("view only: record in use by Fax view"), crossedCircle(this));
    if (!o.ro && o.perm)
        passwordRequired = o.perm->needPassword(o.pid, unsigned(o.visit), unsigned(o.plate));
}

// Step 17, in every case: the page's state, the review window, the menu entries, the
// task buttons, the key views and the need list.
void DataForm::openFinish(PageOpening &o)
{
    openShowBar(o);
    readOnly = o.ro;
    lostRight = o.lostOk;
    mayUnmark = o.unmark;
    ddeEnabled = o.dde;

    if (approveForm && !o.approvalFilled)
        approveForm->setRecord(nullptr, true, true);
    if (reviewForm)
        reviewForm->setImageAction(o.imageModify, o.imageDelete);
    rvwBtn->setVisible(o.imageCount > 0);
    rvwBtn->setText(QString::number(o.imageCount));
    if (dataMenu) {
        dataMenu->setEnableApprove(o.approvable && !o.dde);
        dataMenu->setEnableReview(o.reviewable && !o.dde);
        dataMenu->setEnablePageReview(o.imageCount > 0);
        dataMenu->setEnablePageDelete(o.pageDelete);
        dataMenu->setEnablePageFixKey(o.fixKey);
        dataMenu->setEnablePageContext(o.faxImage);
        dataMenu->setEnablePageListProblem(o.listProblems);
        dataMenu->setEnablePageShowHistory(o.pageHistory);
        dataMenu->setEnablePageDDE(o.dde);
        dataMenu->setEnablePageProperty(o.fits);
        dataMenu->setEnablePageAttach(o.attach);
    }
    const bool moreTasks = o.item && edcTask && edcTask->taskCount() > 1;
    prevTaskBtn->setEnabled(moreTasks);
    nextTaskBtn->setEnabled(moreTasks);
    taskKeyViewPtr->selectRow(o.site, o.patient, o.visit, o.plate);
    if (keyViewShown)
        keyViewPtr->selectRow(o.site, o.patient, o.visit, o.plate);
    if (ecNeed && ecNeed->count() > o.needCount)
        tree->applyEcNeed(nullptr);
}

bool DataForm::fitsPlate(RecordTreeItem *item) const
{
    Study *s = study();
    if (!item || !s)
        return true;
    Record *record = item->getRecord();
    Plate *plateDef = s->getPlate(unsigned(RecordTree::numberKey(item)));
    if (!record || !plateDef)
        return true;
    // The one page reader's verdict on the line it was read from: a line
    // longer or shorter than its plate's, or of another page than the one
    // asked, is no page to open.
    const int needed = plateDef->recordFieldCount();
    return record->count() == needed && record->fitsItsPlate();
}

bool DataForm::isFieldMatch()
{
    Study *s = study();
    if (!curItem || !s || fitsPlate(curItem))
        return true;
    int site, visit, plate;
    qint64 patient;
    itemKeys(curItem, site, patient, visit, plate);
    Record *record = curItem->getRecord();
    Plate *plateDef = s->getPlate(unsigned(plate));

    const PlateLabel def(plateDef);
    const QString pageLabel = s->pageMap.getLabel(
        &def, visit, QStringLiteral("???"), record, pageLabelShowsValues(s, plate, visit, patient));
    QString visitLabel = s->visitMap.getLabel(visit);
    if (visitLabel.isEmpty())
        visitLabel = QString::number(visit) + QStringLiteral(" (none)");
    // Setup texts and record values are shown as text, never as markup.
    QString text = tr("<b>Site:</b> %1, <b>Patient:</b> %2, <b>Assessment:</b> %3, <b>Page:</b> %4")
                       .arg(site)
                       .arg(patient)
                       .arg(visitLabel.toHtmlEscaped(), pageLabel.toHtmlEscaped());
    if (record->isStatusHidden()) {
        text += tr("<br><br>No permission on this page.");
        slotRecordStatusMessage(tr("No permission on this page"), crossedCircle(this));
    } else {
        text += tr("<br><br>The definition of this page has changed. This page needs to be reviewed centrally "
                   "before you can access it again. Please notify your study coordinator.");
        slotRecordStatusMessage(tr("Page definition has changed"), crossedCircle(this));
    }
    setTaskLabel(curItem, patient);
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return false;
}

void DataForm::slotRecordStatusChanged(int level)
{
    if (!curItem)
        return;
    if (level >= 0)
        fixSaveLevel(level);
    Record *record = curItem->getRecord();
    if (record && study())
        slotFormatMessage(tr("Last Save: ") + study()->toLocalString(record->getModified(), VXdateTime::DT_UserStamp));
    tree->updateItemOnSave(curItem);
}

// The approve panel saved its lines: the page keeps a change only where it
// still differs from what is stored, and the current field's panes show the
// queries and reason as stored.
void DataForm::slotApprovalSaved()
{
    if (!curItem || !imgView)
        return;
    if (!imgView->differsFromStored()) {
        imgView->setValueChanged(false);
        tree->setValueChanged(false);
    }
    imgView->slotFieldSelected(EDC::currentField());
}

bool DataForm::setCurrentRecord(const QString &position)
{
    note(QStringLiteral("setCurrentRecord ") + position);
    if (position.isEmpty() || position == QLatin1String("|||") || !tree)
        return false;
    const QStringList parts = position.split(QLatin1Char('|'));
    const QString siteText = parts.value(0), patientText = parts.value(1), visitText = parts.value(2),
                  plateText = parts.value(3);
    const int s = siteText.toInt();
    const qint64 patient = patientText.toLongLong();
    if (!plateText.isEmpty())
        return tree->gotoPlate(s, patient, visitText.toInt(), plateText.toInt());
    if (!visitText.isEmpty())
        return tree->gotoVisit(s, patient, visitText.toInt());
    if (!patientText.isEmpty())
        return tree->gotoPatient(s, patient);
    if (!siteText.isEmpty())
        return tree->openDataSite(s) != nullptr;
    return false;
}

QString DataForm::currentRecord() const
{
    QTreeWidgetItem *item = curItem;
    if (!item && tree)
        item = tree->currentItem();
    if (!item)
        return QStringLiteral("|||");
    QList<QTreeWidgetItem *> chain;
    for (QTreeWidgetItem *i = item; i; i = i->parent())
        chain.prepend(i);
    // A collapsed site stands for no position.
    if (chain.size() == 1 && !chain.first()->isExpanded())
        return QStringLiteral("|||");
    QStringList parts = { QString(), QString(), QString(), QString() };
    for (int depth = 0; depth < chain.size() && depth < 4; ++depth) {
        const QString key = chain.at(depth)->text(RecordTree::COL_ID);
        // The patient id is written in full, whatever its size.
        parts[depth] = depth == 1 ? QString::number(key.toLongLong()) : QString::number(key.toInt());
    }
    return parts.join(QLatin1Char('|'));
}

bool DataForm::isUnsavedRecord() const
{
    return imgView && imgView->isValueChanged();
}

bool DataForm::getUnsavedPage(int *s, qint64 *patient, int *visit, int *plate) const
{
    if (!curItem || !isUnsavedRecord())
        return false;
    int a, c, d;
    qint64 b;
    itemKeys(curItem, a, b, c, d);
    if (s)
        *s = a;
    if (patient)
        *patient = b;
    if (visit)
        *visit = c;
    if (plate)
        *plate = d;
    return true;
}

qint64 DataForm::workingPatient() const
{
    return tree ? tree->workingPatient() : -1;
}

int DataForm::workingSite() const
{
    // No open site is -1: the Queries and Reasons views then open none.
    return tree ? tree->workingSite() : -1;
}

QIcon DataForm::getPageIcon(int s, qint64 patient, int visit, int plate) const
{
    return tree ? tree->getPageIcon(s, patient, visit, plate) : QIcon();
}

QString DataForm::getPageLevel(int s, qint64 patient, int visit, int plate) const
{
    return tree ? tree->getPageLevel(s, patient, visit, plate) : QString();
}
