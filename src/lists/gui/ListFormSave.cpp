// The List tab's page commands on the current QC report page: saving by
// status at the save level, deleting it, changing its keys or sending it
// to another study, reviewing its images, approving or reviewing its
// queries and reasons, opening the row in the Data tab, history and
// context. Every change goes to the server at once.

#include "lists/gui/ListForm.h"

#include "app/menus/ListMenu.h"
#include "dataview/PageFormShared.h"
#include "dataview/PageViewShared.h"
#include "dataview/UnmarkForm.h"
#include "dataview/canvas/CrfView.h"
#include "entry/EDC.h"
#include "entry/FieldData.h"
#include "fax/review/ReviewForm.h"
#include "import/gui/ImpForm.h"
#include "lists/ListData.h"
#include "lists/ModData.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/ModRecord.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "output/gui/DispForm.h"
#include "qc/gui/ApproveForm.h"
#include "router/core/RoutedImages.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/approve/ListApprove.h"
#include "widgets/DataView.h"
#include "widgets/FocusKeys.h"
#include "widgets/MesgForm.h"

#include <QPushButton>
#include <QToolButton>

PageCopy ListForm::openedCopy(const Record *page) const
{
    const ListData *list = dataTable ? dataTable->dataSource() : nullptr;
    if (!list || !page)
        return PageCopy();
    return list->copyOf(page->getPatientID(), int(page->getVisitNumber()), int(page->getPlateNumber()));
}

using namespace listform;

namespace {

const QString crlf = QStringLiteral("\r\n");

// The width a key text is padded to: the field's format length (for the
// QC report number of plate 501 without its "-"), else its storage length.
int keyWidth(Plate *plate, int index)
{
    Field *f = plate ? plate->getField(unsigned(index)) : nullptr;
    if (!f)
        return 0;
    QString format = f->getFormat();
    if (index == 6 && plate->getNumber() == 501)
        format.remove(QLatin1Char('-'));
    const int width = int(format.size());
    return width > 0 ? width : int(f->getStoreLen());
}

QString fitKey(QString text, int width)
{
    if (width <= 0)
        return text;
    text = text.rightJustified(width, QLatin1Char('0'));
    while (text.size() > width && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

int plateWidth(Plate *plate)
{
    return plate ? int(plate->getFieldList(false).size()) + (plate->sequenceCoded ? 1 : 0) : 0;
}

} // namespace

void ListForm::clearKeyChangeState()
{
    newPid = 0;
    newVisit = newPlate = 0;
    oldPid = 0;
    oldVisit = oldPlate = 0;
    changeMesg.clear();
    keyChangePending = keyExists = keepExistingRecord = routeToStudy = openNewPage = false;
    pageCompatible = true;
}

void ListForm::slotSaveFinal()
{
    slotSaveChange(1);
}

void ListForm::slotSaveIncomplete()
{
    slotSaveChange(2);
}

void ListForm::slotSavePending()
{
    slotSaveChange(3);
}

void ListForm::slotPageSaveEnabled(bool final, bool incomplete, bool pending)
{
    setSaveButtons(finalBtn, final, incompleteBtn, incomplete, pendingBtn, pending);
}

void ListForm::slotSaveChange(int mode)
{
    keyChangePending = keyExists = keepExistingRecord = routeToStudy = false;
    pageCompatible = true;
    openNewPage = false;
    ListData *list = dataTable->dataSource();
    if (!list || !currRecord || !list->aboutToEdit(currRecord))
        return;
    EdcUserPerm *perm = study() ? study()->getUserPerm() : nullptr;
    if (perm
        && perm->needPassword(static_cast<unsigned long long>(currRecord->getPatientID()), currRecord->getVisitNumber(),
            currRecord->getPlateNumber())
        && !EDC::verifyPassword(QString(), false, false, true))
        return;
    saveRecord(mode);
}

void ListForm::normaliseKeys(Record *copy, int plateNumber) const
{
    Plate *plate = study() ? study()->getPlate(unsigned(plateNumber)) : nullptr;
    if (!plate)
        return;
    copy->setField(5u, fitKey(copy->getField(5), keyWidth(plate, 5)));
    copy->setField(6u, fitKey(copy->getField(6), keyWidth(plate, 6)));
}

QString ListForm::dataLine(Record *copy) const
{
    Record line;
    line.fields = copy->fields;
    line.wildcardTimestamp(currRecord);
    return line.getRecordString();
}

// Starts the save of the current row's page unless a step already started
// it: from here on a stop gives back the row's record, its working copy and
// the key change's options.
void ListForm::beginPageSave()
{
    if (!currRecord || !pageSave.begin(currRecord, currRecord->getNewRecPtr()))
        return;
    pageSave.keep(keyChangePending);
    pageSave.keep(keyExists);
    pageSave.keep(keepExistingRecord);
    pageSave.keep(routeToStudy);
    pageSave.keep(openNewPage);
    pageSave.keep(pageCompatible);
}

bool ListForm::mayMovePage(ListData *list)
{
    const long long id = currRecord->getPatientID();
    const int visit = int(currRecord->getVisitNumber());
    const int plate = int(currRecord->getPlateNumber());
    QString why;
    DB *db = study() ? study()->getDB() : nullptr;
    if (list->retakeLostLock(id, visit, plate, why)
        && (!db
            || db->mayWrite(
                { WrittenPage { quint64(id), unsigned(visit), unsigned(plate), openedCopy(currRecord) } }, why)))
        return true;
    PageViewShared::showSaveError(this,
        why
            + tr("<br>Nothing was sent to the router: the page stays in this study. The row shows the page as the "
                 "server now holds it."));
    refreshCurrentRecord(-1, -1, -1, -1, -1);
    return false;
}

// Sends the page's save; false when it stopped and the page was put back.
bool ListForm::saveRecord(int mode)
{
    if (!currRecord || mode == 0 || mode == 4) {
        pageSave.commit();
        return true;
    }
    beginPageSave();
    // A lock of the page that the session lost is taken again first, and
    // the page read anew: where another session changed it meanwhile, or
    // that cannot be told, nothing is written over it.
    QString why;
    ListData *list = dataTable->dataSource();
    if (list
        && !list->retakeLostLock(
            currRecord->getPatientID(), int(currRecord->getVisitNumber()), int(currRecord->getPlateNumber()), why)) {
        pageSave.stop();
        PageViewShared::showSaveError(this, why + tr("<br>The row shows the page as the server now holds it."));
        refreshCurrentRecord(-1, -1, -1, -1, -1);
        keyChangePending = false;
        return false;
    }
    Study *s = study();
    const int studyNo = s ? int(s->getNumber()) : 0;
    QString body;
    bool ok = true;
    bool keysMoved = false;

    if (mode == 7) {
        if (RSN_record *reason = currRecord->getRSN(routeToStudy ? 6u : 4u, false)) {
            RSN_record copy(reason->getRecordString(currRecord, studyNo));
            copy.wildcardTimestamp(nullptr);
            body += QStringLiteral("r|") + copy.getRecordString(currRecord, studyNo) + crlf;
        }
        // The deletion goes out on a copy: a refused put leaves the row as
        // the server still has it.
        Record gone;
        gone.fields = currRecord->fields;
        gone.setField(0u, 7);
        gone.setField(1u, save_level);
        body += QStringLiteral("d|") + gone.getRecordString() + QStringLiteral("|") + crlf;
        ok = edcRequest
            && edcRequest->putRecord(static_cast<quint64>(currRecord->getPatientID()), currRecord->getPlateNumber(),
                currRecord->getVisitNumber(), body, openedCopy(currRecord));
        if (!ok && routeToStudy)
            pageSave.wentThrough(PageSave::routedNotDeleted());
        routeToStudy = false;
    } else {
        Record *work = currRecord->getNewRecPtr();
        if (!work) {
            pageSave.commit();
            refreshCurrentRecord(-1, -1, -1, -1, -1);
            keyChangePending = false;
            return true;
        }
        int level = save_level;
        if (mode == 3 && (keyChangePending || work->getLevel() == 0))
            level = 0;
        const int count = work->count();
        work->setField(0u, mode);
        work->setField(1u, level);
        if (count >= 3) {
            work->setField(unsigned(count - 3), mode);
            work->setField(unsigned(count - 1), s ? s->getRecordTimestamp() : QString());
        }
        // A key change writes its new keys in the width of its new plate; a
        // plain save keeps the keys as stored, a control number with its
        // leading zeros as well.
        if (keyChangePending)
            normaliseKeys(work, newPlate);
        const bool workPending = work->getField(0) == QLatin1String("3");

        if (keyChangePending) {
            const bool plateChanged = newPlate != oldPlate;
            const bool incompatible = plateChanged && !pageCompatible;
            if (incompatible)
                for (int i = 7; i < count - 3; ++i)
                    work->setField(unsigned(i), QString());
            QString line = dataLine(work);
            if (incompatible) {
                Study *st = study();
                const int m = plateWidth(st ? st->getPlate(unsigned(newPlate)) : nullptr)
                    - plateWidth(st ? st->getPlate(unsigned(oldPlate)) : nullptr);
                if (m != 0) {
                    int p = -1;
                    for (int n = 0; n < 7; ++n) {
                        p = int(line.indexOf(QLatin1Char('|'), p + 1));
                        if (p < 0)
                            break;
                    }
                    if (p >= 0) {
                        if (m < 0)
                            line.remove(p, -m);
                        else
                            line.insert(p, QString(m, QLatin1Char('|')));
                    }
                }
            }
            const bool moveMeta = !keepExistingRecord && (!plateChanged || pageCompatible);
            if (moveMeta) {
                QList<QC_record *> qcs;
                currRecord->getAllQCs(qcs);
                for (QC_record *q : std::as_const(qcs)) {
                    if (!q->changed)
                        continue;
                    QC_record copy(q->getRecordString(currRecord, studyNo, -1));
                    copy.level = (workPending && work->getLevel() == 0) ? 0 : work->getLevel();
                    body += QStringLiteral("q|") + copy.getRecordString(work, studyNo, newSite) + crlf;
                }
                QList<RSN_record *> rsns;
                currRecord->getAllRSNs(rsns);
                for (RSN_record *r : std::as_const(rsns)) {
                    if (!r->changed)
                        continue;
                    RSN_record copy(r->getRecordString(currRecord, studyNo));
                    copy.level = (workPending && work->getLevel() == 0) ? 0 : work->getLevel();
                    body += QStringLiteral("r|") + copy.getRecordString(work, studyNo) + crlf;
                }
            }
            const PageCopy target = keyForm ? keyForm->newKeysCopy() : PageCopy();
            ok = edcRequest
                && edcRequest->changeKeys(static_cast<quint64>(oldPid), unsigned(oldPlate), unsigned(oldVisit),
                    QStringLiteral("d|") + line + QStringLiteral("|"), changeMesg, moveMeta, keepExistingRecord,
                    { WrittenPage { quint64(oldPid), unsigned(oldVisit), unsigned(oldPlate), openedCopy(currRecord) },
                        WrittenPage {
                            quint64(work->getPatientID()), work->getVisitNumber(), work->getPlateNumber(), target } });
            if (ok && !body.isEmpty()) {
                keysMoved = true;
                ok = edcRequest->putRecord(static_cast<quint64>(work->getPatientID()), work->getPlateNumber(),
                    work->getVisitNumber(), body, target);
                if (!ok)
                    pageSave.wentThrough(
                        tr("The page's keys were changed, but its queries and reasons were not saved."));
            }
        } else {
            if (work->getField(0) != currRecord->getField(0) || work->getField(1) != currRecord->getField(1))
                body += QStringLiteral("d|") + dataLine(work) + QStringLiteral("|") + crlf;
            QList<QC_record *> qcs;
            currRecord->getAllQCs(qcs);
            for (QC_record *q : std::as_const(qcs)) {
                const bool differs = q->level != save_level;
                const bool unsigned0 = q->level == 0 && !workPending;
                if (!differs && !unsigned0)
                    continue;
                QC_record copy(q->getRecordString(currRecord, studyNo, -1));
                copy.level = save_level;
                copy.modified = QStringLiteral("*");
                body += QStringLiteral("q|") + copy.getRecordString(work, studyNo, -1) + crlf;
            }
            QList<RSN_record *> rsns;
            currRecord->getAllRSNs(rsns);
            for (RSN_record *r : std::as_const(rsns)) {
                const bool differs = r->level != save_level;
                const bool unsigned0 = r->level == 0 && !workPending;
                if (!differs && !unsigned0)
                    continue;
                RSN_record copy(r->getRecordString(currRecord, studyNo));
                copy.level = save_level;
                copy.modified = QStringLiteral("*");
                body += QStringLiteral("r|") + copy.getRecordString(work, studyNo) + crlf;
            }
            if (!body.isEmpty())
                ok = edcRequest
                    && edcRequest->putRecord(static_cast<quint64>(work->getPatientID()), work->getPlateNumber(),
                        work->getVisitNumber(), body, openedCopy(currRecord));
        }
    }

    if (ok) {
        pageSave.commit();
    } else if (edcRequest && edcRequest->lastStatus == DB::pageWriteRefused) {
        // The connection sent nothing: a lock covering the page was lost and
        // the page read anew is not the one the row was read as (or could not
        // be read). Its words say who changed it and when.
        if (keysMoved)
            pageSave.commit();
        else
            pageSave.stop();
        PageViewShared::showSaveError(this,
            pageSave.withWentThrough(edcRequest->message)
                + tr("<br>The row shows the page as the server now holds it."));
    } else {
        const QString cause = !edcRequest   ? tr("Not connected")
            : edcRequest->lastStatus == 602 ? edcRequest->lostCause()
                                            : edcRequest->message;
        const QString text = pageSave.stopText(cause);
        // The page lives under its new keys once they were changed, without
        // the queries and reasons that were to go with it; any other stop
        // puts the row back as it was before the save.
        if (keysMoved)
            pageSave.commit();
        else
            pageSave.stop();
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella") + tr(" - Save Error"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(text, true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
    }
    refreshCurrentRecord(-1, -1, -1, -1, -1);
    keyChangePending = false;
    return ok || keysMoved;
}

void ListForm::slotPageDelete()
{
    clearKeyChangeState();
    if (!currRecord || !keyForm)
        return;
    QList<RSN_record *> reasons;
    currRecord->getAllRSNs(reasons);
    const QString mesg
        = tr("<b>Warning:</b><br>This page has <b>%1</b> images, <b>%2</b> queries and <b>%3</b> reasons.")
              .arg(currRecord->imageCount())
              .arg(currRecord->qcMap.count(false))
              .arg(currRecord->reasons.size())
        + tr("<br>All data, queries, reasons and images will be deleted.")
        + tr("<br><br>A reason is required before deleting this page");
    UnmarkForm confirm(this);
    confirm.setWindowTitle(tr("Ostrella") + tr(" - Delete This Page"));
    confirm.setButtonLabel(tr("&Apply"), tr("&Cancel"));
    confirm.setMesg(mesg);
    confirm.setValue(tr("Record deleted by user action"));
    confirm.setMinimumSize(420, 220);
    if (confirm.exec() != 1)
        return;
    const long long id = currRecord->getPatientID();
    const int visit = int(currRecord->getVisitNumber());
    const int plate = int(currRecord->getPlateNumber());
    // The delete password is always asked, whatever the page's save rule.
    const QString prompt = tr("<p align=\"center\">You are about to delete this page:")
        + tr("<br><b>ID:</b> %1").arg(id) + tr(", <b>Assessment:</b> %1").arg(visit)
        + tr(", <b>Page:</b> %1").arg(plate) + QStringLiteral("</p>")
        + tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to delete this "
             "page!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    if (!EDC::verifyPassword(prompt, false, false, true))
        return;
    // The delete's reason is the save's first step: a stop takes it off the
    // page and gives back the one it stood in for.
    beginPageSave();
    Record *work = currRecord->getNewRecPtr();
    pageSave.addReason(work ? work : currRecord,
        PageSave::stepReason(4u, quint64(id), unsigned(plate), unsigned(visit), currRecord->getLevel(),
            confirm.getValue().simplified(), study() ? study()->getReasonTimestamp() : QString()));
    saveRecord(7);
}

void ListForm::slotPageFixKey()
{
    clearKeyChangeState();
    ListData *list = dataTable->dataSource();
    if (!currRecord || !keyForm || !list)
        return;
    oldPid = currRecord->getPatientID();
    oldVisit = int(currRecord->getVisitNumber());
    oldPlate = int(currRecord->getPlateNumber());
    const int level = currRecord->getLevel();
    if (!list->aboutToEdit(currRecord))
        return;
    keyForm->setRecord(currRecord, unresolvedCount + rejectedCount);
    if (keyForm->exec() != 1)
        return;
    // The new keys' lock, when the session lost it while the dialog was
    // open, is taken again and the page at the new keys read anew.
    QString why;
    if (keyForm->changeMode != 1 && !keyForm->retakeLostKeysLock(why)) {
        PageViewShared::showSaveError(this, why);
        return;
    }
    Record *work = currRecord->getNewRecPtr();
    bool samePlate = true;
    bool moved = false;
    if (keyForm->changeMode != 1) {
        // The new keys go onto the working copy inside the save: a stop
        // gives the page its own keys back.
        beginPageSave();
        QString qcSite;
        QString qcDate;
        keyForm->getNewKeys(newSite, newPid, newVisit, newPlate, changeMesg, qcSite, qcDate);
        keyChangePending = true;
        keyExists = keyForm->keyExists;
        keepExistingRecord = keyForm->keepExistingRecord;
        pageCompatible = keyForm->pageCompatible;
        samePlate = newPlate == oldPlate;
        const bool anyKey = !samePlate || newVisit != oldVisit || newPid != oldPid;
        if (work) {
            if (!samePlate)
                work->setField(4u, newPlate);
            if (newVisit != oldVisit)
                work->setField(5u, newVisit);
            if (newPid != oldPid)
                work->setField(6u, QString::number(newPid));
            Plate *p501 = study() ? study()->getPlate(501) : nullptr;
            if (anyKey && newPlate == 501 && work->count() == 12 && p501 && p501->isNew501Plate()) {
                work->setField(7u, qcSite);
                work->setField(8u, qcDate);
            }
        }
        openNewPage = !dataViewBtn->isHidden() && keyForm->openNewPage && newPlate != 501;
        if (samePlate) {
            list->transferLock(newPid, newVisit, newPlate, keyForm->transferLock());
        }
        moved = saveRecord(keyForm->saveMode);
        if (!samePlate)
            keyForm->unlockNewKeys();
    } else {
        // From the first image sent to its closing message the move keeps
        // its account: a lost connection lets it say where it stopped and
        // why, and what the router holds, before the program starts again.
        const AccountedRun accounted;
        // Nothing goes to the router before the page may be written: a lost
        // lock of the list's is taken again and the page read anew, and a
        // lock of the connection's covering it likewise; where another
        // session changed the page meanwhile, or that cannot be told, the
        // move stops with no image sent and the page stays.
        if (!mayMovePage(list))
            return;
        if (!list->requestSendToRouter()) {
            if (list->routeStop.lost())
                PageFormShared::sayRouteStopped(this, list->routeStop, keyForm->newSnum->text().toInt());
            return;
        }
        beginPageSave();
        routeToStudy = true;
        int site = 0;
        long long id = 0;
        int visit = 0;
        int plate = 0;
        keyForm->getNewKeys(site, id, visit, plate, changeMesg);
        pageSave.addReason(work ? work : currRecord,
            PageSave::stepReason(6u, quint64(oldPid), unsigned(oldPlate), unsigned(oldVisit), level, changeMesg,
                study() ? study()->getReasonTimestamp() : QString()));
        // Once the page is deleted the router's copy is the only one: its
        // images are no longer this study's to remember.
        QStringList sent = Record::pageRasterNames(currRecord->getSecondaryList());
        sent.append(currRecord->getImageName());
        if (saveRecord(7) && study())
            RoutedImages::forget(study(), sent);
    }
    if (edcTask) {
        if (openNewPage)
            emit SwitchToDataPlate(newSite, newPid, newVisit, newPlate, 0, 0);
        if (keyForm->changeMode != 1 && samePlate && moved)
            dataTable->selectRecord(newPid, newVisit, newPlate, 0, 0);
    }
}

void ListForm::slotApprove()
{
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Approve Queries and Reasons"));
    approveOrReview(true);
}

void ListForm::slotReview()
{
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Review Queries and Reasons"));
    approveOrReview(false);
}

void ListForm::approveOrReview(bool approve)
{
    ListData *list = dataTable->dataSource();
    if (!listApprove || !list || !currRecord || !list->aboutToEdit(currRecord))
        return;
    ApproveForm *page = listApprove->getApproveForm();
    page->setWorkMode(EDC_Work(work_mode));
    page->saveLevel = save_level;
    page->setRecord(currRecord, false, true);
    page->setOpenedCopy(openedCopy(currRecord));
    page->setApprove(approve);
    listApprove->exec();
    refreshCurrentRecord(-1, -1, -1, -1, -1);
}

void ListForm::slotPageReview()
{
    if (!reviewForm || (!currRecord && !currMod))
        return;
    mediaStack->stopPlayer();
    if (moduleMode && currMod) {
        // A module row changes no image: its record's images are listed
        // for viewing only.
        reviewForm->setImageAction(false, false);
        reviewForm->setOpenedCopy(PageCopy());
        reviewForm->setImagePlate(int(currMod->getPlateNumber()));
        reviewForm->setImageList(
            QString(), currMod->getImageName(), currMod->getSecondaryList(), currMod->getSecondaryTypes());
    } else if (currRecord) {
        if (rptModifyRight || rptDeleteRight) {
            ListData *list = dataTable->dataSource();
            if (!list || !list->aboutToEdit(currRecord))
                return;
        }
        reviewForm->setImageAction(rptModifyRight, rptDeleteRight);
        reviewForm->setRecord(currRecord, EDC_Work(3), save_level);
        reviewForm->setOpenedCopy(openedCopy(currRecord));
    }
    reviewForm->exec();
    if (crfView)
        crfView->updateViewport();
}

void ListForm::slotImageReviewed(bool refresh)
{
    if (!currRecord)
        return;
    const int images = currRecord->imageCount();
    rvwBtn->setVisible(images > 0);
    rvwBtn->setText(QString::number(images));
    if (listMenu)
        listMenu->setEnablePageReview(images > 0);
    if (refresh)
        refreshCurrentRecord(-1, -1, -1, -1, -1);
}

void ListForm::slotSwitchToDataView()
{
    if (!currField || (!currRecord && !currQc && !currRsn && !currMod))
        return;
    Study *s = study();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    long long id = 0;
    int visit = 0;
    int plate = 0;
    int field = 0;
    int code = 0;
    const auto hiddenField = [&](int number) {
        Plate *p = s ? s->getPlate(unsigned(plate)) : nullptr;
        Field *f = p ? p->getField(unsigned(number)) : nullptr;
        if (!f || f->getHidden() != Field::HIDDEN_YES || !perm)
            return number;
        if (perm->accessBlinded(static_cast<unsigned long long>(id), unsigned(visit), unsigned(plate)))
            return number;
        return p->sequenceCoded ? 6 : 5;
    };
    if (moduleMode && currMod) {
        id = static_cast<long long>(currMod->getPatientID());
        visit = int(currMod->getVisitNumber());
        plate = int(currMod->getPlateNumber());
        ModData *data = modTable->dataSource();
        const int i = data ? data->getFieldNumber(modTable->currentColumn()) : -1;
        field = (i < 5 || i >= currMod->count() - 2) ? 0 : currMod->getFieldNumber(unsigned(i));
        Plate *p = s ? s->getPlate(unsigned(plate)) : nullptr;
        if (p && p->sequenceCoded && field == 5)
            field = 0;
        if (field > 0)
            field = hiddenField(field);
    } else if (currRsn) {
        id = currRsn->pid;
        visit = int(currRsn->visit);
        plate = int(currRsn->plate);
        field = currRsn->field;
    } else if (currQc) {
        id = currQc->pid;
        visit = int(currQc->visit);
        plate = int(currQc->plate);
        field = currQc->field;
        code = currQc->problem;
    } else if (currRecord) {
        id = currRecord->getPatientID();
        visit = int(currRecord->getVisitNumber());
        plate = int(currRecord->getPlateNumber());
        field = hiddenField(currField->column);
    }
    if (plate == 501)
        return;
    if (impForm)
        impForm->close();
    if (code == 0)
        code = qcView->getCurrentCode();
    const int site = s ? int(s->centers.FindCenter(static_cast<unsigned long long>(id))) : 0;
    emit SwitchToDataPlate(site, id, visit, plate, field, code);
}

void ListForm::slotPageHistory()
{
    ListData *list = dataTable->dataSource();
    if (!list || !currRecord)
        return;
    emit RunLongJob(true);
    if (!list->requestHistory()) {
        emit RunLongJob(false);
        return;
    }
    auto *display = new DispForm(nullptr);
    display->setAttribute(Qt::WA_DeleteOnClose);
    display->setAttribute(Qt::WA_QuitOnClose, false);
    display->setWindowTitle(tr("Ostrella") + tr(" - Page History"));
    display->setEmailWin(emailWin);
    display->setShowPrint(true, false);
    display->resize(620, 450);
    const QString text = list->getHistoryText();
    if (text.isEmpty())
        display->setText(tr("No history available for this page."), false, false);
    else
        display->setText(text, true, true);
    emit RunLongJob(false);
    display->show();
    list->clearHistoryText();
}

void ListForm::slotPageContext()
{
    QString text;
    if (moduleMode && currMod) {
        if (ModData *data = modTable->dataSource())
            text = data->requestContext(currMod->getImageName());
    } else if (currRecord) {
        ListData *list = dataTable->dataSource();
        if (list && list->requestContext()) {
            text = list->getContextText();
            list->clearContextText();
        }
    }
    if (text.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella") + tr(" - Context"));
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 10));
    box.exec();
}
