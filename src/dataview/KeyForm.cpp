/*
 * Moves one page to new keys or another study, working from the old keys and flags that
 * setPlateItem resets and fills before each exec(). OK leads to fixStudy or to changeKeys, which
 * checks page, visit, patient, rights, lock and existing record in that order. Each check relies
 * on the new keys settled before it, and the first that fails ends the try with its words in text.
 * A try that fails or is called off gives back the lock and leaves the dialog open. An accepted
 * one leaves its outcome in public members such as saveMode, existingFound and openNewPage for the
 * caller to read.
 */
#include "dataview/KeyForm.h"

#include "dataview/KeyFormShared.h"
#include "dataview/RecordTree.h"
#include "dataview/SaveForm.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/EdcRequest.h"
#include "util/TextFunctions.h"
#include "widgets/VXtreeWidget.h"

// The braces fill Look in its declared order; lookupsOpenSorted is not given and keeps its
// default, false.
KeyForm::KeyForm(QWidget *parent)
    : KeyFormDialog({ false, Qt::WheelFocus, tr("Invalid patient ID!"), false, false }, parent)
{
    for (QLabel *l : { oldPnum, oldVnum, oldPid })
        l->setBackgroundRole(backgroundRole());
}

// ---- preparing for a page ------------------------------------------------------

void KeyForm::setPlateItem(Study *s, EDC_Lock level, RecordTreeItem *item, int signLevel, int problems)
{
    // A lock left from an earlier use is of no use to this one.
    unlockNewKeys();
    study = s;
    lockLevel = level;
    saveLevel = signLevel;
    problemCount = problems;
    plateItem = nullptr;
    createAtSaveLevel = createAtLevelZero = existingFound = keepExisting = false;
    compatible = openNewPage = true;
    saveMode = 0;
    changeMode = 0;
    needPasswordOld = needPasswordNew = false;
    // Needs study to be set, as it makes no request without one; a request made on an earlier call
    // is kept.
    makeRequest(this);
    // Sets every key to -1 and empties imageName, so it has to run before the old keys are filled
    // in below.
    resetKeys();

    // A page sits at depth 3, under site (0), patient (1) and visit (2). For anything else
    // plateItem stays null, and changeKeys then returns at once.
    if (!item || !s || VXtreeWidget::itemDepth(item) != 3)
        return;
    plateItem = item;
    Record *r = item->getRecord();
    const bool hasData = r && r->count() > 0 && !r->isLost(false);
    if (hasData) {
        imageName = r->getImageName();
        // Only a page carrying a fax image can go to another study.
        studyCk->setEnabled(isFaxImage(imageName));
    }
    QTreeWidgetItem *visit = item->parent();
    QTreeWidgetItem *patient = visit ? visit->parent() : nullptr;
    QTreeWidgetItem *site = patient ? patient->parent() : nullptr;
    oldSite = RecordTree::siteKey(site);
    oldPatient = RecordTree::patientKey(patient);
    oldVisit = RecordTree::numberKey(visit);
    oldPlate = RecordTree::numberKey(item);
    oldStudy = int(s->getNumber());
    if (EdcUserPerm *perm = s->getUserPerm())
        needPasswordOld = perm->needPassword(quint64(oldPatient), unsigned(oldVisit), unsigned(oldPlate));

    oldSnum->setText(QString::number(oldStudy));
    oldPnum->setText(KeyFormShared::threeDigits(oldPlate));
    newPnum->setText(KeyFormShared::threeDigits(oldPlate));
    oldVnum->setText(QString::number(oldVisit));
    oldPid->setText(QString::number(oldPatient));
    // On page 501 the id is shown as field 6 stores it, replacing the number set above, which
    // would drop leading zeros.
    if (oldPlate == 501 && hasData) {
        if (isNew501()) {
            oldQcSite = r->getField(7u);
            oldQcDate = r->getField(8u);
        }
        oldPid->setText(r->getField(6u));
    }
    // Both are empty unless the branch above filled them, since resetKeys cleared them.
    oldQcSid->setText(oldQcSite);
    oldQcRpt->setText(oldQcDate);
    createVisitWidget(oldPlate);
}

bool KeyForm::isNew501() const
{
    return KeyFormShared::isNew501(study);
}

// ---- OK ---------------------------------------------------------------------------------

void KeyForm::fixStudy()
{
    // Set before the question is asked, so it says 1 even when the user declines; it counts only
    // after an accepted exec().
    changeMode = 1;
    if (!KeyFormShared::confirmStudyChange(this, oldPlate, imageName, oldStudy, newStudy, needPasswordOld))
        return;
    // Sent before accept(), so a directly connected slot has run by the time exec() returns.
    emit FixStudyNumber(newStudy);
    accept();
}

// A new page number has its own rules for visits and ids, so it brings those checks along: moving
// from page 10 to 12 with the same visit and patient still runs verifyVisit and verifyPatient.
void KeyForm::changeKeys()
{
    // The dialog stays open after a failed try, so what that try found at other keys must not leak
    // into this one.
    existingFound = keepExisting = false;
    if (!study || !plateItem)
        return;
    // A lock from an earlier try names keys that may have changed since.
    unlockNewKeys();

    QString text;
    // Holds as long as the patient check is skipped; checkPatient replaces it with the site of the
    // new id.
    newSite = oldSite;
    newPlate = newPnum->text().toInt();
    const bool plateChanged = newPlate != oldPlate;
    // An earlier try with another page may have left this false.
    if (!plateChanged)
        compatible = true;
    bool passed = !plateChanged || verifyPlate(text);
    if (passed) {
        // An empty box means the visit is kept.
        newVisit = newVnum->text().isEmpty() ? oldVisit : newVnum->text().toInt();
        if (newVisit != oldVisit || plateChanged)
            passed = verifyVisit(text);
    }
    if (passed) {
        bool valid = true;
        // valid starts out true because an empty box never reaches the conversion. Text that is no
        // 64-bit number turns it false, and the old id is put back below.
        newPatient = newPid->text().isEmpty() ? oldPatient : newPid->text().toLongLong(&valid);
        if (!valid) {
            newPatient = oldPatient;
            text = tr("Invalid patient ID!");
            passed = false;
        } else if (newPatient != oldPatient || plateChanged) {
            passed = verifyPatient(text);
        }
    }
    // The order matters: rights come before the lock, so that no lock is taken at keys the user
    // may not use, and the lock comes before verifyNewKeys, which reads the page under it. The
    // short circuit also keeps the words of the first failure.
    passed = passed && verifyNewKeysPerm(text) && lockNewKeys(text);
    if (passed) {
        const QString summary
            = KeyFormShared::changeSummary(*this, plateChanged, newVisit != oldVisit, newPatient != oldPatient, true);
        passed = verifyNewKeys(summary, text);
        if (!passed)
            unlockNewKeys();
        else
            text = summary;
    }
    if (!passed) {
        // A cancel is the user's own choice and gets no error box.
        if (text != KeyFormShared::cancelled())
            KeyFormShared::showError(this, text);
        return;
    }

    changeMode = 0;
    QString message = text;
    const QString choose = tr("<br><br>To save these changes select Final, Incomplete or Pending.");
    if (existingFound) {
        if (compatible)
            message += keepExisting ? tr("<br><br>The existing primary record will remain as primary.")
                                    : tr("<br><br>The current record will be new primary record.");
        message += choose;
    } else {
        if (plateChanged && !compatible)
            message += tr("<br><br><b>Warning:</b> Page <b>%1</b> and <b>%2</b> are not compatible.")
                           .arg(oldPnum->text(), newPnum->text())
                + tr("<br>All data, queries and reasons on this page will be discarded.<br> All images will be "
                     "moved to the new keys.");
        message += choose;
        if (newPlate != 501)
            message += tr("<br>To open this page with its new keys check the box below.");
    }

    if (keepExisting) {
        // The existing record stays primary; this page's images join it.
        if ((needPasswordOld || needPasswordNew) && !EDC::verifyPassword(QString(), false, false, true)) {
            // A failed password leaves the dialog open, so the lock must not stay with keys the
            // user may now change.
            unlockNewKeys();
            backToDialog();
            return;
        }
        // No save dialog is shown on this path, so the mode is fixed here.
        saveMode = SAVE_INCOMPLETE;
        // The lock stays the dialog's, and a loss of it counts, until the
        // caller takes it over for its save (handOverNewKeysLock).
        if (parentWidget())
            parentWidget()->window()->activateWindow();
        accept();
        return;
    }

    SaveForm save(this, false);
    save.setWindowTitle(windowTitle());
    // Final needs a page without problems, the right to create at the save level and an unchanged
    // page number. One open problem, or a move from page 10 to 12, is enough to rule it out.
    const bool finalAllowed = problemCount == 0 && createAtSaveLevel && !plateChanged;
    const bool offerOpen = !existingFound && newPlate != 501;
    save.setKeyChange(
        message, finalAllowed, createAtSaveLevel, createAtLevelZero, offerOpen, needPasswordOld || needPasswordNew);
    save.setMinimumSize(save.sizeHint() + QSize(60, 20));
    if (save.exec() != QDialog::Accepted) {
        unlockNewKeys();
        backToDialog();
        return;
    }
    const int mode = save.getSaveMode();
    if (mode != SAVE_FINAL && mode != SAVE_INCOMPLETE && mode != SAVE_PENDING) {
        // No status to save in: the page stays where it is.
        unlockNewKeys();
        backToDialog();
        return;
    }
    saveMode = mode;
    // With a record at the new keys, openNewPage keeps the answer verifyNewKeys brought back.
    if (!existingFound)
        openNewPage = offerOpen && save.isOpenNewPage();
    if (parentWidget())
        parentWidget()->window()->activateWindow();
    accept();
}

// ---- the checks -----------------------------------------------------------------------------

bool KeyForm::verifyPlate(QString &text)
{
    // compatible is updated here too, and changeKeys words its warning by it.
    return KeyFormShared::verifyPlate(study, oldPlate, newPlate, compatible, text);
}

bool KeyForm::verifyVisit(QString &text)
{
    return KeyFormShared::verifyVisit(study, newVisit, newPlate, QString(), text);
}

bool KeyForm::verifyPatient(QString &text)
{
    return checkPatient(tr("ID %1 is larger than storage size"), tr("No permission on this patient ID: %1"), text);
}

bool KeyForm::verifyNewKeysPerm(QString &text)
{
    // Also fills createAtSaveLevel and createAtLevelZero, which decide what the save dialog
    // offers.
    return checkCreateRights(saveLevel, plateItem ? plateItem->getRecord() : nullptr, plateItem != nullptr,
        createAtSaveLevel, createAtLevelZero, needPasswordNew, text);
}

bool KeyForm::lockNewKeys(QString &text)
{
    // The level follows from which keys changed, so newPatient and newVisit must be final by now.
    // It can come out as EDC_LOCK_VIEW, which succeeds without a lock.
    return lockNewKeysAt(newKeysLockLevel(lockLevel, newPatient != oldPatient, newVisit != oldVisit), true, text);
}

void KeyForm::unlockNewKeys()
{
    releaseNewKeys(false);
}

bool KeyForm::verifyNewKeys(const QString &summary, QString &text)
{
    KeyFormShared::Existing existing;
    const bool passed = KeyFormShared::verifyNewKeys(this, *this, study, request, summary, imageName, newPatient,
        newVisit, newPlate, oldPlate, compatible, true, existing, text);
    // What the check read at the new keys, under their lock.
    newKeysRead = request ? request->pageCopy : PageCopy();
    // Copied whether or not the check passed; changeKeys uses them only after a pass.
    existingFound = existing.found;
    keepExisting = existing.keepExisting;
    openNewPage = existing.openNewPage;
    return passed;
}
