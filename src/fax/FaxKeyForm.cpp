/*
 * Takes the keys typed for one open page through a fixed chain of checks and hands the result to
 * the view by signal. setFaxItem() loads the old keys and resets the outcome of the last use.
 * changeKeys() then checks plate, visit, patient, rights, lock and existing record in that order,
 * stops at the first failure and leaves the dialog open for another try. The checks pass their
 * findings on through members such as keepData, dupExists and createAtLevel, which decide what the
 * user is asked before the closing signal.
 */
#include "fax/FaxKeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/SaveForm.h"
#include "entry/EDC.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "util/TextFunctions.h"
#include "widgets/AskForm.h"

FaxKeyForm::FaxKeyForm(Study *s, QWidget *parent)
    : KeyFormDialog({ false, Qt::WheelFocus, tr("Invalid patient ID!"), false, true }, parent)
{
    study = s;
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Barcode"));
    for (QLabel *l : { oldPnum, oldVnum, oldPid })
        l->setBackgroundRole(backgroundRole());
}

// ---- preparing for a page ------------------------------------------------------

void FaxKeyForm::setFaxItem(FaxTreeItem *item, int level, int flagged)
{
    // A lock left from an earlier use is released, never forgotten.
    unlockNewKeys();
    faxItem = item;
    signLevel = level;
    flaggedFieldCount = flagged;
    openNewPage = true;
    keepData = true;
    saveMode = 0;
    dupExists = becomeSecondary = createAtLevel = createAtZero = false;
    needPasswordFrom = needPasswordTo = false;
    savedPage = false;
    makeRequest(this);
    resetKeys();
    if (!item || !study)
        return;

    // A key that does not parse becomes -1 rather than 0, so an unread key stays distinct from a
    // real 0 and its old ID or visit label stays empty.
    bool ok = false;
    fromPid = item->text(FaxTreeItem::ColId).toLongLong(&ok);
    if (!ok)
        fromPid = -1;
    imageName = item->text(FaxTreeItem::ColName);
    fromVisit = item->text(FaxTreeItem::ColVisit).toInt(&ok);
    if (!ok)
        fromVisit = -1;
    fromPlate = item->text(FaxTreeItem::ColPlate).toInt(&ok);
    if (!ok)
        fromPlate = -1;
    studyNumber = int(study->getNumber());
    oldSnum->setText(QString::number(studyNumber));
    oldPid->setText(fromPid >= 0 ? QString::number(fromPid) : QString());
    oldVnum->setText(fromVisit >= 0 ? QString::number(fromVisit) : QString());
    oldPnum->setText(KeyFormShared::threeDigits(fromPlate));
    newPnum->setText(KeyFormShared::threeDigits(fromPlate));
    // Must be set before createVisitWidget() runs below, because that method reads it to decide
    // whether the visit box is shown.
    savedPage = item->getFaxStatus() != FAX_NEW;
    Record *r = item->getRecord();
    if (savedPage) {
        if (EdcUserPerm *perm = study->getUserPerm())
            needPasswordFrom = perm->needPassword(quint64(fromPid), unsigned(fromVisit), unsigned(fromPlate));
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));
        studyCk->setEnabled(isFaxImage(imageName));
        // The count test keeps the reads of fields 6 to 8 inside the record. Only the label takes
        // field 6; fromPid keeps the ID from the list, and changeKeys() compares against that.
        if (fromPlate == 501 && r && r->count() > 8) {
            if (KeyFormShared::isNew501(study)) {
                oldQcSite = r->getField(7u);
                oldQcDate = r->getField(8u);
            }
            oldPid->setText(r->getField(6u));
        }
        oldQcSid->setText(oldQcSite);
        oldQcRpt->setText(oldQcDate);
        pidBox->show();
        rsnLbl->show();
        rsnVal->show();
        setMinimumSize(450, 530);
    } else {
        setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Barcode"));
        studyCk->setEnabled(!imageName.startsWith(tr("raw data")));
        pidBox->hide();
        rsnLbl->hide();
        rsnVal->hide();
        setMinimumSize(450, 300);
    }
    createVisitWidget(fromPlate);
    resize(minimumSize());
}

void FaxKeyForm::createVisitWidget(int plateNumber)
{
    KeyFormDialog::createVisitWidget(plateNumber);
    Plate *def = study ? study->getPlate(unsigned(plateNumber)) : nullptr;
    // The box shows for a known plate that is sequence coded, for a saved page, or once a
    // different plate is chosen. When it is hidden, the old visit is copied into the new one, so
    // changeKeys() sees no visit change.
    const bool show = def && (def->sequenceCoded || savedPage || (toPlate > 0 && toPlate != fromPlate));
    visitBox->setVisible(show);
    if (!show)
        newVnum->setText(oldVnum->text());
}

void FaxKeyForm::plateChosen()
{
    // The reason field is hidden for a page never saved, and the focus then stays where it is.
    if (rsnVal->isVisible())
        rsnVal->setFocus();
}

// ---- OK ---------------------------------------------------------------------------------

void FaxKeyForm::fixStudy()
{
    // A refused confirmation leaves the dialog open with nothing emitted.
    if (!KeyFormShared::confirmStudyChange(this, fromPlate, imageName, studyNumber, toStudy, needPasswordFrom, false))
        return;
    emit FixStudyNumber(toStudy);
    accept();
}

void FaxKeyForm::changeKeys()
{
    dupExists = becomeSecondary = false;
    if (!study || !faxItem)
        return;
    // A lock from an earlier try names keys that may have changed since.
    unlockNewKeys();
    QString text;
    toPlate = newPnum->text().toInt();
    const bool plateChanged = toPlate != fromPlate;
    // keepData survives from one try to the next. Going back to the same plate skips
    // verifyPlate(), so the flag is set again here.
    if (!plateChanged)
        keepData = true;
    bool passed = !plateChanged || verifyPlate(text);
    // An empty field means the old key stays. A new plate has the visit and patient checked again
    // even so: from plate 10, visit 2 to plate 11 with the visit left empty, toVisit is 2 and
    // verifyVisit() still runs.
    toVisit = newVnum->text().isEmpty() ? fromVisit : newVnum->text().toInt();
    if (passed && (toVisit != fromVisit || plateChanged))
        passed = verifyVisit(text);
    bool valid = true;
    toPid = newPid->text().isEmpty() ? fromPid : newPid->text().toLongLong(&valid);
    if (passed && !valid) {
        toPid = fromPid;
        text = tr("Invalid patient ID!");
        passed = false;
    }
    if (passed && (toPid != fromPid || plateChanged))
        passed = verifyPatient(text);
    // The rights come before the lock, so refused keys are never locked. The existing record is
    // looked up only afterwards, under that lock.
    passed = passed && verifyNewKeysPerm(text) && lockNewKeys(text);
    QString summary;
    if (passed) {
        summary = KeyFormShared::changeSummary(*this, plateChanged, toVisit != fromVisit, toPid != fromPid, true);
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        // A cancel by the user comes back as this special text and needs no error box.
        if (text != KeyFormShared::cancelled())
            KeyFormShared::showError(this, text);
        return;
    }

    QString message = summary;
    const QString choose = tr("<br><br>To save these changes select Final, Incomplete or Pending.");
    // The save prompt is added here only for an existing record; otherwise it follows further down
    // with the hint about the check box. A page never saved gets neither, as dupExists stays false
    // for it.
    if (dupExists) {
        if (becomeSecondary)
            message += tr("<br><br>The existing primary record will remain as primary.");
        else if (keepData)
            message += tr("<br><br>The current record will be new primary record.");
        message += choose;
    } else if (plateChanged && !keepData) {
        message += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                       .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded.");
    }

    if (!savedPage) {
        AskForm ask(this);
        ask.setMesg(
            QStringLiteral("Ostrella") + tr(" - Change Barcode"), message, tr("OK to apply the changes?"), true);
        ask.setButtonLabel(tr("&OK"), tr("&Cancel"));
        ask.setMinimumSize(ask.sizeHint() + QSize(60, 20));
        if (ask.exec() != 1) {
            backToDialog();
            return;
        }
        // The signal carries no patient ID, since the ID box is hidden for such a page.
        emit FixFaxKeys(toVisit, toPlate);
        accept();
        return;
    }

    if (becomeSecondary) {
        // SaveForm is skipped on this path, so the password it would ask for is asked for here and
        // saveMode is fixed.
        if ((needPasswordFrom || needPasswordTo) && !EDC::verifyPassword(QString(), false, false, true)) {
            unlockNewKeys();
            backToDialog();
            return;
        }
        saveMode = 2;
        accept();
        emit FixDbKeys();
        return;
    }
    if (!dupExists)
        message += choose + tr("<br>To open this page with its new keys check the box below.");
    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    // The first flag needs no flagged fields, the createAtLevel right and an unchanged plate. One
    // flagged field, or a move from plate 10 to 11, turns it off, while the next two follow the
    // rights alone.
    save.setKeyChange(message, flaggedFieldCount == 0 && createAtLevel && !plateChanged, createAtLevel, createAtZero,
        !dupExists, needPasswordFrom || needPasswordTo);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    const bool accepted = save.exec() == QDialog::Accepted;
    const int mode = save.getSaveMode();
    if (!accepted || (mode != 1 && mode != 2 && mode != 3)) {
        if (!accepted)
            unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    // With an existing record, openNewPage keeps the answer verifyNewKeys() stored.
    if (!dupExists)
        openNewPage = save.isOpenNewPage();
    // saveMode and openNewPage are set before the signal, and the lock is still held, so the
    // receiver can take it with transferLock().
    accept();
    emit FixDbKeys();
}

// ---- the checks -----------------------------------------------------------------------------

bool FaxKeyForm::verifyPlate(QString &error)
{
    return KeyFormShared::verifyPlate(study, fromPlate, toPlate, keepData, error);
}

bool FaxKeyForm::verifyVisit(QString &error)
{
    return KeyFormShared::verifyVisit(study, toVisit, toPlate, QString(), error);
}

bool FaxKeyForm::verifyPatient(QString &error)
{
    return checkPatient(tr("ID %1 is larger than storage size"), tr("No permission on this patient ID: %1"), error);
}

bool FaxKeyForm::verifyNewKeysPerm(QString &error)
{
    if (savedPage)
        return checkCreateRights(signLevel, faxItem ? faxItem->getRecord() : nullptr, true, createAtLevel, createAtZero,
            needPasswordTo, error);
    // A page never saved only takes the keys it will be saved under.
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm || !perm->isVisitVisible(unsigned(toVisit))) {
        error = tr("No permission on this visit: %1").arg(toVisit);
        return false;
    }
    needPasswordTo = perm->needPassword(quint64(toPid), unsigned(toVisit), unsigned(toPlate));
    return true;
}

bool FaxKeyForm::lockNewKeys(QString &error)
{
    // True does not mean a lock is held: a page never saved takes none here.
    if (!savedPage)
        return true;
    return lockNewKeysAt(EDC_LOCK_PAGE, false, error);
}

void FaxKeyForm::unlockNewKeys()
{
    // setFaxItem() and changeKeys() call this without asking whether a lock is held, so it has to
    // stay harmless when there is none.
    releaseNewKeys(true);
}

LockHandle FaxKeyForm::transferLock()
{
    // The dialog's handle becomes the view's.
    return handOverNewKeysLock();
}

bool FaxKeyForm::verifyNewKeys(const QString &changeText, QString &error)
{
    if (!savedPage)
        return true;
    openNewPage = true;
    becomeSecondary = false;
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, changeText, imageName, toPid, toVisit,
        toPlate, fromPlate, keepData, true, existing, error);
    // What the check read at the new keys, under their lock.
    newKeysRead = request ? request->pageCopy : PageCopy();
    // These are stored even when the check failed; the next try clears dupExists and
    // becomeSecondary first.
    dupExists = existing.found;
    becomeSecondary = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}
