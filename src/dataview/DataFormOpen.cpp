// Opening a page on the Data page: the keys read from the tree, the check
// that the record still fits its plate, the work mode, level and rights the
// page opens with, and the services around the open page.
#include "dataview/DataForm.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/KeyView.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/review/ReviewForm.h"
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
    plate = item->text(RecordTree::COL_ID).toInt();
    if (v)
        visit = v->text(RecordTree::COL_ID).toInt();
    if (p)
        patient = p->text(RecordTree::COL_ID).toLongLong();
    if (s)
        site = s->text(RecordTree::COL_ID).toInt();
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
    if (!patientItem) {
        taskLbl->clear();
        return;
    }
    const int taskPos = item->text(RecordTree::COL_TASK).toInt();
    if (RecordTree::isBinderBtnOn && taskPos > 0)
        taskLbl->setText(tr("%1 - %2 of %3 task records")
                             .arg(patient)
                             .arg(taskPos)
                             .arg(patientItem->text(RecordTree::COL_TASK).toInt()));
    else
        taskLbl->setText(tr("%1 - %2 of %3")
                             .arg(patient)
                             .arg(item->text(RecordTree::COL_INDEX).toInt())
                             .arg(patientItem->text(RecordTree::COL_INDEX).toInt()));
}

void DataForm::slotPlateSelected(RecordTreeItem *item, bool viewOnly)
{
    // 1-3: forget the page before.
    const int needCount = ecNeed ? ecNeed->count() : 0;
    if (edcTask)
        edcTask->pendingExitEcRecord.clear();
    EDC::setRecord(nullptr, nullptr, true);
    EDC::resetField();
    EDC::setESigMode(EDC_Sign(0));
    curItem = item;
    openedViewOnly = viewOnly;
    shownViewOnly = viewOnly;
    advance_record = false;
    slotClearMessages();
    keepLevel = saveToTarget = false;
    passwordRequired = signatureEligible = false;
    signWhenFinal = true;
    signThisSave = false;

    // 4-5: an empty page.
    emit PlateHelp(QString(), QString());
    emit FieldHelp(QString(), QString());
    imgView->setValueChanged(false);
    tree->setValueChanged(false);
    EdcEC *ec = EDC::getEcHandler();
    if (ec)
        ec->setPageChecksOn(false);
    // A page that is drawn below takes the canvas straight from the page
    // before: showing the empty page in between would only be painted over.
    // A page that is not drawn leaves the empty page, behind its message.
    // The same goes for the blinded fields: a drawn page sets their access
    // once, below, rather than hiding them here and showing them again.
    const bool drawn = item && fitsPlate(item);
    if (!drawn) {
        imgView->setAccessBlinded(false);
        crfViewPtr->setAccessBlinded(false);
        imgView->drawPlate(0, nullptr, false, true, true);
    }
    mediaStackPtr->viewMedia(nullptr, nullptr);
    // The approval panel is filled once, below, for a page with a record; any
    // other opening empties it.
    bool approvalFilled = false;
    const auto emptyApproval = [this, &approvalFilled] {
        if (approveForm && !approvalFilled)
            approveForm->setRecord(nullptr, true, true);
    };
    if (approveForm)
        approveForm->releaseRecord();
    taskLbl->clear();
    labelKind = LabelPlain;
    saveLvl->setText(tr("Save"));
    saveLvl->setToolTip(QString());
    listSwitchBtn->setEnabled(returnToList);
    lostBtn->hide();
    finalBtn->show();
    incompleteBtn->show();
    pendingBtn->show();

    // 6: the keys and the plate's signing rules.
    int site, visit, plate;
    qint64 patient;
    itemKeys(item, site, patient, visit, plate);
    Study *s = study();
    Plate *plateDef = item && s ? s->getPlate(unsigned(plate)) : nullptr;
    if (plateDef) {
        signatureEligible = plateDef->reqSignature();
        signWhenFinal = plateDef->sigWhenFinal();
        emit PlateHelp(plateDef->help, plateDef->description);
    }

    bool ro = false, lostOk = false, unmark = false, faxImage = false, listProblems = false, pageHistory = false,
         dde = false, fixKey = false, reviewable = false, approvable = false, imageModify = false, imageDelete = false,
         pageDelete = false, attach = false;
    int imageCount = 0;
    const bool fits = item && isFieldMatch();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    const bool selectPerm = perm && perm->data_select;
    Record *record = nullptr;

    if (fits) {
        // 8: the record and its place among the task records.
        record = item->getRecord();
        const int taskPos = item->text(RecordTree::COL_TASK).toInt();
        imageCount = record ? record->imageCount() : 0;

        // 9: the Fax view holds this page.
        bool faxMessage = false;
        if (patient == faxPageInUse.value(0) && visit == faxPageInUse.value(1) && plate == faxPageInUse.value(2)) {
            openedViewOnly = true;
            ro = true;
            faxMessage = !viewOnly;
        }
        if (viewOnly)
            ro = true;

        // 10: mode and levels from the task set.
        bool checks = false;
        workMode = EDC_WORK_VIEW;
        signLevel = 1;
        selectMode = 0;
        if (edcTask) {
            checks = edcTask->isDoEc();
            workMode = EDC_Work(edcTask->getWorkMode());
            signLevel = edcTask->signOffLevel();
            selectMode = int(edcTask->getSelectMode());
        }
        const quint64 pid = quint64(patient);
        if (!selectPerm && selectMode == 0 && perm)
            signLevel = perm->getLowestSignLevel(pid, unsigned(visit), unsigned(plate), signLevel);
        currentLevel = pageLevel(record);
        int target = signLevel;
        if (taskPos < 1 && selectMode != 0 && workMode != EDC_WORK_VIEW)
            workMode = EDC_WORK_EDIT;

        // 11: may this user change the page?
        if (!ro && perm) {
            const bool lost = record && record->isLost(false);
            if (record && (lost || record->isNew || record->isStatusMissing())) {
                lostOk = perm->markLost(pid, unsigned(visit), unsigned(plate));
                if (!lost && lostOk)
                    lostOk = perm->getSignLevels(pid, unsigned(visit), unsigned(plate)).contains(target);
                if (workMode == EDC_WORK_DDE)
                    workMode = EDC_WORK_VALIDATE;
                if (lost && lostOk) {
                    const bool mayModify
                        = perm->modifyData(pid, unsigned(visit), unsigned(plate), currentLevel, target);
                    if (!mayModify)
                        ro = true;
                    unmark = !ro;
                    lostOk = mayModify;
                }
            } else if (record && workMode == EDC_WORK_DDE) {
                if ((edcTask && edcTask->isTaskCompleted(site, patient, visit, plate))
                    || !perm->modifyData(pid, unsigned(visit), unsigned(plate), currentLevel, target))
                    workMode = EDC_WORK_VALIDATE;
            }
            if (record && perm->isRecReadonly(record, workMode, signLevel))
                ro = true;
        } else if (!perm) {
            ro = true;
        }

        // 12: what saving may do.
        if (!ro && record && !record->isLost(false) && perm) {
            const unsigned v = unsigned(visit), pl = unsigned(plate);
            if (record->isNew) {
                keepLevel = perm->createData(pid, v, pl, 0);
                saveToTarget = target != 0 && perm->createData(pid, v, pl, target);
                imageModify = false;
            } else if (record->isPending() && currentLevel == 0) {
                if (workMode == EDC_WORK_EDIT)
                    target = 0;
                keepLevel = perm->modifyData(pid, v, pl, 0, 0) || perm->ecModifyData(pid, v, pl, 0, 0)
                    || perm->modifyRsn(pid, v, pl, 0, 0) || perm->modifyQc(pid, v, pl, 0, 0)
                    || perm->replyQc(pid, v, pl, 0, 0) || perm->deleteQc(pid, v, pl, 0, 0)
                    || perm->ecModifyQc(pid, v, pl, 0, 0) || perm->createQc(pid, v, pl, 0)
                    || perm->createRsn(pid, v, pl, 0) || perm->ecCreateQc(pid, v, pl, 0)
                    || perm->ecCreateRsn(pid, v, pl, 0);
                saveToTarget = target != 0
                    && (perm->modifyData(pid, v, pl, 0, target) || perm->ecModifyData(pid, v, pl, 0, target)
                        || perm->modifyRsn(pid, v, pl, 0, target) || perm->modifyQc(pid, v, pl, 0, target)
                        || perm->replyQc(pid, v, pl, 0, target) || perm->deleteQc(pid, v, pl, 0, target)
                        || perm->ecModifyQc(pid, v, pl, 0, target));
                imageModify = perm->modifyData(pid, v, pl, 0, 0);
            } else {
                keepLevel = selectPerm
                    && (perm->modifyData(pid, v, pl, currentLevel, target)
                        || perm->ecModifyData(pid, v, pl, currentLevel, target));
                saveToTarget = true;
                imageModify = perm->modifyData(pid, v, pl, currentLevel, target);
            }
            if (!record->isNew && !record->isStatusMissing()) {
                pageDelete = perm->isRecDeletable(record, workMode, target);
                imageDelete = perm->deleteData(pid, v, pl, currentLevel, target);
            }
            attach = (keepLevel || saveToTarget) && !isWebClient() && perm->import_crf && !perm->isDBReadOnly();
            attachLevel = keepLevel && currentLevel == 0 ? 0 : signLevel;
        }

        // 13: blinding.
        const bool blindedShown = perm && perm->accessBlinded(pid, unsigned(visit), unsigned(plate));
        imgView->setAccessBlinded(blindedShown);
        crfViewPtr->setAccessBlinded(blindedShown);

        // 14: draw the page.
        runChecks = checks;
        if (ec) {
            bool on = checks;
            if (edcTask && (openedViewOnly || workMode == EDC_WORK_VIEW))
                on = s && s->viewModeEc;
            ec->setPageChecksOn(on);
        }
        imgView->setWorkMode(workMode);
        imgView->setSignLevel(signLevel);
        imgView->drawPlate(plate, item, openedViewOnly, true, !init_ec_start_rec);
        if (ec && ec->isEcCloseStudy()) {
            emptyApproval();
            return;
        }
        mediaStackPtr->viewMedia(record, imgView->blindList());
        const bool lost = record && record->isLost(false);
        if (lost) {
            lostBtn->setIcon(tree->getSaveIcon(item, SAVE_LOST));
            lostBtn->show();
            lostBtn->setEnabled(unmark && workMode == EDC_WORK_VALIDATE);
            finalBtn->hide();
            incompleteBtn->hide();
            pendingBtn->hide();
        }
        if (ro && !openedViewOnly && !lostOk) {
            slotRecordStatusMessage(tr("view only permission"), crossedCircle(this));
            shownViewOnly = true;
        } else {
            shownViewOnly = !keepLevel && !saveToTarget;
        }

        // 15: what the page shows about itself.
        if (record && record->count() > 0) {
            pageHistory = perm && perm->hasReportPerm(QStringLiteral("VX_ATmods"), false);
            faxImage = isFaxImage(record->getImageName());
            setTaskLabel(item, patient);
            QString stamp;
            if (lost) {
                if (LOST_record *marker = record->getLOST(true))
                    stamp = marker->modified;
            } else {
                stamp = record->getModified();
                listProblems = true;
                if (!record->isNew && !record->isStatusMissing())
                    listSwitchBtn->setEnabled(true);
            }
            formatMesg->setText(
                stamp.isEmpty() ? stamp : tr("Last Save: ") + s->toLocalString(stamp, VXdateTime::DT_Stamp));
            if (selectPerm)
                composeSaveLevel(record, ro, currentLevel);
            bool pending = false;
            if (lost) {
                LOST_record *marker = record->getLOST(true);
                const int code = marker ? marker->reasonCode : 0;
                QString text = tr("<b>Lost:</b> ");
                text += code >= 0 && code <= 10
                    ? QCoreApplication::translate("QCoreApplication", LOST_Reason_LABEL[code])
                    : tr("code %1").arg(code);
                const QString details = marker ? marker->reasonText : QString();
                if (!details.isEmpty())
                    text += tr("<br><b>Details:</b> ") + details.toHtmlEscaped();
                else
                    text += tr("<br><b>Details:</b> (none)");
                rsnView->setData(text, QString());
                rsnView->setReplyEnabled(dataMenu && dataMenu->isAddReasonEnabled());
                if (!ro && perm)
                    reviewable = perm->isReviewable(record, workMode, target, approvable, pending);
            } else if (!ro && perm && (record->isFinal() || record->isPending() || record->isIncomplete())) {
                bool byUser = false, byEc = false;
                perm->isRecEditable(record, workMode, target, byUser, byEc);
                fixKey = perm->isRecDeletable(record, workMode, target) && byUser;
                reviewable = perm->isReviewable(record, workMode, target, approvable, pending);
            }
            if (approveForm) {
                approveForm->setWorkMode(workMode);
                approveForm->setRecord(record, ro, true);
                approvalFilled = true;
            }
            if (!ro && (workMode == EDC_WORK_EDIT || workMode == EDC_WORK_MODIFY || workMode == EDC_WORK_DDE)) {
                if (!tree->isValueChanged() && dataMenu)
                    dataMenu->setEnablePageSave(false, false, false, false);
                dde = workMode == EDC_WORK_DDE;
            }
        }

        // 16: the messages and the password of the open page.
        if (faxMessage)
            slotRecordStatusMessage(tr("view only: record in use by Fax view"), crossedCircle(this));
        if (!ro && perm)
            passwordRequired = perm->needPassword(pid, unsigned(visit), unsigned(plate));
    }
    readOnly = ro;
    lostRight = lostOk;
    mayUnmark = unmark;
    ddeEnabled = dde;

    // 17: in every case.
    emptyApproval();
    if (reviewForm)
        reviewForm->setImageAction(imageModify, imageDelete);
    rvwBtn->setVisible(imageCount > 0);
    rvwBtn->setText(QString::number(imageCount));
    if (dataMenu) {
        dataMenu->setEnableApprove(approvable && !dde);
        dataMenu->setEnableReview(reviewable && !dde);
        dataMenu->setEnablePageReview(imageCount > 0);
        dataMenu->setEnablePageDelete(pageDelete);
        dataMenu->setEnablePageFixKey(fixKey);
        dataMenu->setEnablePageContext(faxImage);
        dataMenu->setEnablePageListProblem(listProblems);
        dataMenu->setEnablePageShowHistory(pageHistory);
        dataMenu->setEnablePageDDE(dde);
        dataMenu->setEnablePageProperty(fits);
        dataMenu->setEnablePageAttach(attach);
    }
    const bool moreTasks = item && edcTask && edcTask->taskCount() > 1;
    prevTaskBtn->setEnabled(moreTasks);
    nextTaskBtn->setEnabled(moreTasks);
    taskKeyViewPtr->selectRow(site, patient, visit, plate);
    if (keyViewShown)
        keyViewPtr->selectRow(site, patient, visit, plate);
    if (ecNeed && ecNeed->count() > needCount)
        tree->applyEcNeed(nullptr);
}

bool DataForm::fitsPlate(RecordTreeItem *item) const
{
    Study *s = study();
    if (!item || !s)
        return true;
    Record *record = item->getRecord();
    Plate *plateDef = s->getPlate(unsigned(item->text(RecordTree::COL_ID).toInt()));
    if (!record || !plateDef)
        return true;
    const int needed = int(plateDef->getFieldList(false).size()) + 8 + (plateDef->sequenceCoded ? 1 : 0);
    return record->count() == needed;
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
    const QString pageLabel = s->pageMap.getLabel(&def, visit, QStringLiteral("???"), record, true);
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
        formatMesg->setText(tr("Last Save: ") + study()->toLocalString(record->getModified(), VXdateTime::DT_Stamp));
    tree->updateItemOnSave(curItem);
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
