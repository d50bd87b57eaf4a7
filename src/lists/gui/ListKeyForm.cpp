#include "lists/gui/ListKeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/SaveForm.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "util/TextFunctions.h"

#include <utility>

ListKeyForm::ListKeyForm(QWidget *parent)
    : KeyFormDialog({ true, Qt::StrongFocus, tr("Invalid QC report ID!"), true, false }, parent)
{
    for (QToolButton *b : { plateBtn, visitBtn, siteBtn }) {
        b->setFixedSize(22, 22);
        b->setFocusPolicy(Qt::NoFocus);
    }
}

void ListKeyForm::setStudy(Study *s, EdcRequest *r)
{
    // A lock taken through the old request belongs to the old study.
    unlockNewKeys();
    study = s;
    request = r;
}

// ---- filling for a page ---------------------------------------------------------

void ListKeyForm::setRecord(Record *r, int problems)
{
    // A lock the caller neither adopted nor released is of no use to the
    // next page.
    unlockNewKeys();
    record = r;
    openProblems = problems;
    createPerm = keyExists = keepExistingRecord = oldNeedsPassword = newNeedsPassword = false;
    pageCompatible = openNewPage = true;
    saveMode = 0;
    changeMode = 0;
    resetKeys();

    if (!record || !study)
        return;
    imageName = record->getImageName();
    // Only a page carrying a received fax image can go to another study.
    studyCk->setEnabled(isFaxImage(imageName));
    oldId = record->getPatientID();
    oldVisit = int(record->getVisitNumber());
    oldPlate = int(record->getPlateNumber());
    oldStudy = int(study->getNumber());
    if (EdcUserPerm *perm = study->getUserPerm())
        oldNeedsPassword = perm->needPassword(quint64(oldId), unsigned(oldVisit), unsigned(oldPlate));
    if (oldPlate == 501 && isNew501()) {
        oldQcSite = record->getField(7u);
        oldQcDate = record->getField(8u);
    }

    oldSnum->setText(QString::number(oldStudy));
    oldPnum->setText(KeyFormShared::threeDigits(oldPlate));
    {
        // The page shown is the old one: no change to judge yet.
        const QSignalBlocker block(newPnum);
        newPnum->setText(KeyFormShared::threeDigits(oldPlate));
    }
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(record->getField(6u));
    oldQcSid->setText(oldQcSite);
    oldQcRpt->setText(oldQcDate);
    createVisitWidget(oldPlate);
}

bool ListKeyForm::isNew501() const
{
    return KeyFormShared::isNew501(study);
}

LockHandle ListKeyForm::transferLock()
{
    // The dialog's handle becomes the list's.
    return handOverNewKeysLock();
}

bool ListKeyForm::unlockNewKeys()
{
    // Whatever the server answers, the dialog no longer counts on the lock.
    return releaseNewKeys(false);
}

// ---- OK ---------------------------------------------------------------------------------

void ListKeyForm::acceptChange()
{
    if (parentWidget())
        parentWidget()->window()->activateWindow();
    accept();
}

void ListKeyForm::fixStudy()
{
    changeMode = 1;
    if (KeyFormShared::confirmStudyChange(this, oldPlate, imageName, oldStudy, newStudy, oldNeedsPassword))
        acceptChange();
}

void ListKeyForm::changeKeys()
{
    keyExists = keepExistingRecord = false;
    if (!study)
        return;
    // A lock from an earlier try may name keys the user has changed since.
    unlockNewKeys();

    QString error;
    newPlate = newPnum->text().toInt();
    newVisit = newVnum->text().isEmpty() ? oldVisit : newVnum->text().toInt();
    bool validId = true;
    newId = newPid->text().isEmpty() ? oldId : newPid->text().toLongLong(&validId);
    const bool plateChanged = newPlate != oldPlate;
    if (!plateChanged)
        pageCompatible = true;

    bool passed = true;
    if (!validId) {
        newId = oldId;
        error = tr("Invalid QC report ID!");
        passed = false;
    }
    if (passed && plateChanged)
        passed = verifyPlate(error);
    if (passed && (newVisit != oldVisit || plateChanged))
        passed = verifyVisit(error);
    passed = passed && verifyPatient(error) && verifyNewKeysPerm(error) && lockNewKeys(error);
    QString summary;
    if (passed) {
        summary = KeyFormShared::changeSummary(*this, plateChanged, newVisit != oldVisit, newId != oldId, false);
        passed = verifyNewKeys(summary, error);
        if (!passed)
            unlockNewKeys();
    }
    if (!passed) {
        if (error != KeyFormShared::cancelled())
            KeyFormShared::showError(this, error);
        return;
    }

    changeMode = 0;
    QString text = summary;
    if (keyExists && pageCompatible && !keepExistingRecord)
        text += tr("<br><br>The current record will be new primary record.");
    if (!keyExists && !pageCompatible)
        text += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                    .arg(oldPnum->text(), newPnum->text())
            + tr("<br>All data, queries and reasons on this page will be discarded.<br> All images will be moved to "
                 "the new keys.");
    text += tr("<br><br>To save these changes select Final, Incomplete or Pending.");

    const bool needPassword = oldNeedsPassword || newNeedsPassword;
    if (keepExistingRecord) {
        // The existing record stays primary: this page is only filed with it.
        if (needPassword && !EDC::verifyPassword(QString(), false, false, true)) {
            unlockNewKeys();
            backToDialog();
            return;
        }
        saveMode = 2;
        acceptChange();
        return;
    }

    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    const bool finalAllowed = openProblems == 0 && createPerm && !plateChanged;
    save.setKeyChange(text, finalAllowed, createPerm, createPerm, false, needPassword);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    if (save.exec() != QDialog::Accepted) {
        unlockNewKeys();
        backToDialog();
        return;
    }
    const int mode = save.getSaveMode();
    if (mode != 1 && mode != 2 && mode != 3) {
        // No status to save in: the page stays where it is, and so do its keys.
        unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    if (!keyExists)
        openNewPage = save.isOpenNewPage();
    acceptChange();
}

// ---- the checks -------------------------------------------------------------------

bool ListKeyForm::verifyPlate(QString &error)
{
    return KeyFormShared::verifyPlate(study, oldPlate, newPlate, pageCompatible, error);
}

bool ListKeyForm::verifyVisit(QString &error)
{
    return KeyFormShared::verifyVisit(study, newVisit, newPlate, QStringLiteral("."), error);
}

bool ListKeyForm::verifyPatient(QString &error)
{
    return checkPatient(tr("ID %1 is larger than storage size."), tr("No permission on this ID: %1"), error);
}

bool ListKeyForm::verifyNewKeysPerm(QString &error)
{
    // The List tab saves at level 0.
    bool atZero = false;
    return checkCreateRights(0, record, record != nullptr, createPerm, atZero, newNeedsPassword, error);
}

bool ListKeyForm::lockNewKeys(QString &error)
{
    return lockNewKeysAt(EDC_LOCK_PAGE, false, error);
}

bool ListKeyForm::verifyNewKeys(const QString &summary, QString &error)
{
    // Where the page goes after the save is the List tab's to decide: the
    // question whether to stay on the page is not asked.
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, summary, imageName, newId, newVisit,
        newPlate, oldPlate, pageCompatible, false, existing, error);
    // What the check read at the new keys, under their lock.
    newKeysRead = request ? request->pageCopy : PageCopy();
    keyExists = existing.found;
    keepExistingRecord = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}
