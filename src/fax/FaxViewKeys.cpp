// The fax page view's keys: reading them off the page, checking and
// locking them, and resolving a record already stored at them.

#include "fax/FaxView.h"

#include "app/menus/FaxMenu.h"
#include "dataview/KeyFormShared.h"
#include "dataview/LostForm.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QScopedValueRollback>

namespace {

// A missing widget and a null field both give an empty text, which the callers turn into key -1.
QString keyText(const FieldWidget *w)
{
    return !w || w->isNullValue() ? QString() : w->fieldValueToSave();
}

// The heading goes in as rich text without escaping, since the lost-record caller passes one with
// its own bold tag.
QString keyHeader(const QString &first, qint64 pid, int visit, int plate)
{
    return first + QObject::tr("<br><b>Patient:</b> ") + QString::number(pid) + QObject::tr(", <b>Visit:</b> ")
        + QString::number(visit) + QObject::tr(", <b>Plate:</b> ") + QString::number(plate);
}

} // namespace

// Takes the keys from the page's first fields where they hold them and from the list's columns
// otherwise. The results are kept in three forms: the texts, the numbers with -1 for an empty
// text, and the x_ values with -100 for a missing key, which checkAndLockKeys tests.
void FaxView::updateNewKeyString()
{
    if (!dataWidget || dataWidget->fieldCount() == 0)
        return;
    // A page with one field has only the patient on it, so the visit comes from the list. With
    // more fields the second one decides: if it is a key field, field 0 is the visit and field 1
    // the patient; if not, field 0 is the patient.
    if (dataWidget->fieldCount() == 1) {
        pidText = keyText(dataWidget->getFieldWidget(0));
        visitText = faxItem ? faxItem->text(FaxTreeItem::ColVisit) : QString();
    } else if (dataWidget->getFieldWidget(1)->isKeyField()) {
        pidText = keyText(dataWidget->getFieldWidget(1));
        visitText = keyText(dataWidget->getFieldWidget(0));
    } else {
        pidText = keyText(dataWidget->getFieldWidget(0));
        visitText = faxItem ? faxItem->text(FaxTreeItem::ColVisit) : QString();
    }
    plateText = faxItem ? faxItem->text(FaxTreeItem::ColPlate) : QString();
    // Visit 0 is a real key, so only an empty text means missing. For example, the texts "", "0",
    // "12" give pid -1, visit 0, plate 12, and below x_pid -100, x_vst 0, x_plt 12.
    pid = pidText.isEmpty() ? -1 : pidText.toLongLong();
    visit = visitText.isEmpty() ? -1 : visitText.toInt();
    plate = plateText.isEmpty() ? -1 : plateText.toInt();
    emit RecordStatusMessage(QString(), QPixmap());
    x_pid = pid == -1 ? -100 : pid;
    x_vst = visit == -1 ? -100 : visit;
    // Plate 0 counts as missing here although plate itself keeps the 0, unlike a visit of 0.
    x_plt = plate < 1 ? -100 : plate;
    dataWidget->setFaxKeyMissing(x_pid < 0 || x_vst < 0 || x_plt < 0);
}

// A page never saved whose duplicate was loaded goes back to its own record.
void FaxView::undoDuplicateLoad()
{
    // Only a page never saved that is now showing a swapped-in record is touched, so callers may
    // run this before each new check without testing first.
    if (!faxItem || faxItem->getFaxStatus() != FAX_NEW || !faxItem->isRecordSwap())
        return;
    Record *stored = faxItem->getRecord();
    Record *own = faxItem->getSecondary();
    if (!stored || !own)
        return;
    const QString idText = stored->getField(6u);
    const QString visitField = stored->getField(5u);
    const QString plateField = stored->getField(4u);
    // The list shows keys without leading zeros; they are padded to the width the stored record
    // uses. With a stored id of "00042", a list text of "7" becomes "00007"; a longer text is not
    // cut.
    const QString colId = faxItem->text(FaxTreeItem::ColId).rightJustified(int(idText.size()), QLatin1Char('0'));
    const QString colVisit
        = faxItem->text(FaxTreeItem::ColVisit).rightJustified(int(visitField.size()), QLatin1Char('0'));
    const QString colPlate
        = faxItem->text(FaxTreeItem::ColPlate).rightJustified(int(plateField.size()), QLatin1Char('0'));
    // The working copy hanging on the stored record came from the page itself when the duplicate
    // was loaded. It is emptied of its QCs and RSNs before it goes back to the page's own record.
    if (Record *copy = stored->getNewRecPtr()) {
        copy->deleteQCs();
        copy->deleteRSNs();
    }
    // Reverses the exchange made in isDupResolve. While the duplicate is loaded each record
    // carries the other's working copy; after this both have their own again, and editRecord can
    // be taken from the record below.
    Record *storedCopy = stored->getNewRecPtr();
    Record *ownCopy = own->getNewRecPtr();
    stored->setNewRecPtr(ownCopy);
    own->setNewRecPtr(storedCopy);
    faxItem->revertSwap();
    record = faxItem->getRecord();
    editRecord = record ? record->getNewRecPtr() : editRecord;
    // The list's keys stand on the record only while the page is filled from it, so the key fields
    // show what the user entered. Afterwards the key texts read at the start are put into it.
    if (record) {
        record->setField(6u, colId);
        record->setField(5u, colVisit);
        record->setField(4u, colPlate);
    }
    // A plate 501 page with three fields is not set up or loaded again; only its records are
    // exchanged.
    if (dataWidget && !(plate == 501 && dataWidget->fieldCount() == 3)) {
        dataWidget->initPlate(QString::number(visit), false, true);
        dataWidget->load(record, false, true);
    }
    if (record) {
        record->setField(6u, idText);
        record->setField(5u, visitField);
        record->setField(4u, plateField);
    }
    emit FormatMessage(QString());
}

// A saved page being re-keyed: its record goes to the backup slot and an
// empty record at the new keys takes its place.
void FaxView::replaceWithNewRecord()
{
    if (!faxItem || !record)
        return;
    // The old keys must be backed up while the record still holds them and is still the item's
    // current one.
    faxItem->backupKeys(record->getField(6u), record->getField(5u), record->getField(4u));
    // The working copy is taken off the old record before that goes to the backup slot, so that it
    // has one holder at a time; the fresh record receives it below and editRecord keeps pointing
    // at it.
    Record *copy = record->getNewRecPtr();
    record->setNewRecPtr(nullptr);
    faxItem->backupRecord();
    // The backed-up record stays in the item's backup slot.
    Record *fresh = newRecord(plate);
    if (!fresh)
        return;
    // Marks the page as new for checkAndLockKeys, which then asks for permission to create a
    // record instead of permission to modify one.
    fresh->isNew = true;
    fresh->setField(2u, faxItem->text(FaxTreeItem::ColName));
    fresh->setField(3u, study ? int(study->getNumber()) : 0);
    fresh->setField(6u, QString::number(pid));
    fresh->setField(5u, visit);
    fresh->setNewRecPtr(copy);
    faxItem->setRecord(fresh);
    record = fresh;
    editRecord = copy;
}

bool FaxView::verifyAndLockNewKeys()
{
    // A check asked while one waits (a click into another field moves the
    // focus meanwhile) would take the lock a second time and load the page
    // again over what the user typed on the page the first one opened: the
    // check under way decides alone.
    if (keyCheckRunning)
        return false;
    // The flag falls back by itself on whichever path the check returns, including one through a
    // dialog.
    const QScopedValueRollback<bool> running(keyCheckRunning, true);
    const bool open = checkAndLockKeys();
    // Sent after a refused check as well, since a refusal can change the blinded state too. A call
    // turned away above sends nothing.
    emit BlindedAccessChanged(showsBlinded());
    return open;
}

bool FaxView::showsBlinded() const
{
    return dataWidget && dataWidget->hasAccessBlinded();
}

// Works on the keys in the list's columns and returns true when the page may be typed on. There
// are three ways through: a key is missing, the keys are already locked here, or they get the full
// check of permissions, lock, fetch, duplicate and access. A refusal after the lock was taken
// gives it back before returning.
bool FaxView::checkAndLockKeys()
{
    if (!faxItem || !faxTree)
        return false;
    pidText = faxItem->text(FaxTreeItem::ColId);
    visitText = faxItem->text(FaxTreeItem::ColVisit);
    plateText = faxItem->text(FaxTreeItem::ColPlate);
    pid = pidText.isEmpty() ? -1 : pidText.toLongLong();
    visit = visitText.isEmpty() ? -1 : visitText.toInt();
    plate = plateText.isEmpty() ? -1 : plateText.toInt();
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const QPixmap cross = FaxPictures::pixmap(FaxPictures::CircleX);

    // With a key missing there is nothing to lock yet. The page leaves view mode so the key can be
    // typed, while the menus stay view-only. The x_ values come from the last key reading, so that
    // has to run before this check.
    if (x_pid == -100 || x_vst == -100 || x_plt == -100) {
        setViewMode(false);
        if (dataWidget)
            dataWidget->setAccessBlinded(false);
        setMenusViewOnly(true);
        if (faxMenu)
            faxMenu->setEnablePageShowHistory(false);
        return true;
    }

    // Keys already locked need no second lock or fetch: the blinded state is worked out again and
    // the method returns true further down.
    const bool held = faxTree->isLocked(pid, visit, plate);
    if (held) {
        setViewMode(false);
        blinded = perm && perm->accessBlinded(quint64(pid), unsigned(visit), unsigned(plate));
    } else {
        blinded = false;
    }
    updateQcDecode();
    if (dataWidget)
        dataWidget->setAccessBlinded(blinded);
    if (!held)
        setMenusViewOnly(true);
    if (faxMenu)
        faxMenu->setEnablePageShowHistory(perm && perm->hasReportPerm(QStringLiteral("VX_ATmods"), false));

    // The full check needs verifyKeys, which a declined or refused duplicate clears so that the
    // same question does not come up at the next focus change. While plate-enter checks run, it
    // also needs the move to have come from one of them.
    const bool full
        = !held && verifyKeys && (!inPlateEnterChecks || (dataWidget && dataWidget->isVXmovetoByPlateEnterEc()));
    if (!full) {
        // Without the full check the answer is simply whether the lock is held, so unlocked keys
        // give false here and leave the menus view-only.
        emit RecordStatusMessage(QString(), QPixmap());
        return held;
    }

    const bool oneField = dataWidget && dataWidget->fieldCount() == 1;
    QString error;
    if (pid < 0)
        error = tr("Patient ID is required.");
    // The visit test runs even after a patient error, to name both in one message. The checks
    // after it run only while no error is set, so the user sees the first refusal.
    if (visit < 0)
        error = error.isEmpty() ? tr("Visit number is required.") : tr("Patient ID and visit are required.");
    // A page with one field skips the centre, visibility and visit checks, but it still needs a
    // patient, a visit and the lock.
    if (!oneField && study) {
        if (error.isEmpty() && !study->centers.getCenter(unsigned(study->centers.FindCenter(pid))))
            error = tr("No permission on this patient ID: %1").arg(pid);
        // The range comes before the permission question: visit 65535 goes on to it, 65536 is
        // refused at once.
        if (error.isEmpty()) {
            // The wire and the store keep visits in 16 bits.
            if (visit > 65535)
                error = tr("Invalid visit: %1").arg(visit);
            else if (perm && !perm->isVisitVisible(quint64(pid), unsigned(visit)))
                error = tr("No permission on this visit: %1").arg(visit);
        }
        if (error.isEmpty() && perm && !perm->isPlateVisible(quint64(pid), unsigned(visit), unsigned(plate)))
            error = tr("No permission on this key: [%1, %2, %3]").arg(pid).arg(visit).arg(plate);
        // A visit the page cannot be filed under is refused as the key dialog
        // refuses it, before any lock or fetch goes out for it: a key typed
        // on the page, whichever way the focus left it, is no less checked.
        if (error.isEmpty() && plate > 0)
            KeyFormShared::verifyVisit(study, visit, plate, QString(), error);
    }

    if (error.isEmpty()) {
        // The lock comes before the fetch, so the record read is the one this session holds. A
        // refused lock falls through to the view-only ending at the bottom.
        if (!faxTree->lock(pid, visit, plate)) {
            error = tr("This key is locked by another user");
            emit SaveLevelMessage(tr("Save"));
        } else {
            // A duplicate loaded for earlier keys has to leave the page before the record at the
            // new keys is fetched, or the new result would be judged against the wrong record.
            undoDuplicateLoad();
            // A saved page's own record waits in the backup slot from here on. The paths below
            // that do not load a stored record bring it back with restoreBackup.
            if (faxItem->getFaxStatus() != FAX_NEW)
                replaceWithNewRecord();
            // Shown as from level 0 until a stored record turns up; loading one replaces the 0
            // with that record's level.
            emit SaveLevelMessage(tr("Save v[%1->%2]").arg(0).arg(saveLevel));
            is_dup_loaded = review_on_dup = false;
            const bool fetched = faxTree->requestRecord(faxItem, true);
            const bool saved = faxItem->getFaxStatus() != FAX_NEW;
            if (saved && !faxItem->getSecondary()) {
                Record *copy = record ? record->getNewRecPtr() : nullptr;
                if (record)
                    record->setNewRecPtr(nullptr);
                faxItem->restoreBackup();
                record = faxItem->getRecord();
                if (record) {
                    record->setField(6u, QString::number(pid));
                    record->setField(5u, visit);
                    record->setField(4u, plate);
                    record->setNewRecPtr(copy);
                }
            }
            if (!fetched) {
                // The stored record at these keys could not be read: the
                // page is not opened over it (it stays view-only).
                faxTree->unlock(pid, visit, plate);
                setMenusViewOnly(true);
                setViewMode(true);
                error = tr("The record at these keys could not be read");
                emit RecordStatusMessage(error, cross);
                emit SaveLevelMessage(tr("Save"));
                return false;
            }
            bool fixable = true;
            // True covers both no duplicate and a duplicate that was loaded. In either case record
            // is now the one to be edited, so the permission below is judged on it and not on the
            // record the check began with.
            if (isDupResolve(fixable)) {
                bool granted = false;
                // An existing record needs permission to modify from its own level to the save
                // level.
                if (record && !record->isNew) {
                    granted = perm
                        && perm->modifyData(
                            quint64(pid), unsigned(visit), unsigned(plate), record->getLevel(), saveLevel);
                    if (granted && record->getLevel() >= 1 && dataWidget)
                        for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets))
                            w->entry_mode = false;
                } else {
                    // A new record may be created at level 0 or at the save level; either
                    // permission is enough.
                    granted = perm
                        && (perm->createData(quint64(pid), unsigned(visit), unsigned(plate), 0)
                            || perm->createData(quint64(pid), unsigned(visit), unsigned(plate), saveLevel));
                }
                if (!granted) {
                    faxTree->unlock(pid, visit, plate);
                    setMenusViewOnly(true);
                    if (dataWidget)
                        dataWidget->setAccessBlinded(false);
                    setViewMode(true);
                    emit RecordStatusMessage(tr("View only permission"), cross);
                    emit SaveLevelMessage(tr("Save"));
                    return false;
                }
            } else {
                faxTree->unlock(pid, visit, plate);
                setMenusViewOnly(true);
                if (faxMenu)
                    faxMenu->setEnablePageDelete(false);
                if (dataWidget)
                    dataWidget->setAccessBlinded(false);
                setViewMode(true);
                // When the user declined, the message offers loading again. When permission was
                // the obstacle, a second try would end the same way, so only that is said.
                error = fixable ? tr("Fix keys or <u>click here</u> to load existing record")
                                : tr("View only permission");
                emit RecordStatusMessage(error, cross);
                emit SaveLevelMessage(tr("Save"));
                // The saved page goes back to its own record and takes the working copy with it.
                // Unlike the restore after the fetch, the new keys are not written into it,
                // because the page did not move.
                if (saved && faxItem->getSecondary()) {
                    Record *copy = record ? record->getNewRecPtr() : nullptr;
                    if (record)
                        record->setNewRecPtr(nullptr);
                    faxItem->restoreBackup();
                    record = faxItem->getRecord();
                    if (record)
                        record->setNewRecPtr(copy);
                }
                return false;
            }
            pageOpen = true;
            blinded = perm && perm->accessBlinded(quint64(pid), unsigned(visit), unsigned(plate));
            if (dataWidget)
                dataWidget->setAccessBlinded(blinded);
            setMenusViewOnly(false);
            if (faxMenu)
                faxMenu->setFieldWidget(curr_field, record, viewOnly);
            setViewMode(false);
            // Carries the news of a loaded duplicate out to verify_p501_lock and doAutoDupResolve,
            // which announce it once this check has returned; is_dup_loaded itself is cleared
            // before then.
            review_on_dup = is_dup_loaded;
            updateQcDecode();
            // After a duplicate was loaded the page goes to its first field with setDoEc off, so
            // the move itself sets nothing going; the plate-enter step then runs once on the
            // loaded values.
            if (redo_p_enter_ec) {
                if (is_dup_loaded && dataWidget) {
                    EDC::setDoEc(false);
                    dataWidget->setCurrentIndex(0);
                    EDC::setDoEc(true);
                    is_dup_loaded = false;
                }
                ecPlateEnter();
            }
            is_dup_loaded = false;
            return true;
        }
    }
    // Only refused keys and a refused lock arrive here, so there is no lock to give back.
    setMenusViewOnly(true);
    setViewMode(true);
    emit RecordStatusMessage(error, cross);
    return false;
}

// Returns true when no record stands at the entered keys or when the stored one was loaded into
// the page, and false when the page has to stay view-only. In the false case fixable tells the
// caller whether another try could succeed.
bool FaxView::isDupResolve(bool &fixable)
{
    fixable = true;
    if (!dataWidget || dataWidget->fieldCount() == 0 || !faxItem)
        return true;
    faxItem->setImageList(QString(), QStringList(), QStringList());
    emit ShowReviewNewFax();
    Record *stored = faxItem->getSecondary();
    // Only a record stored at the keys entered now is a duplicate.
    const bool atTheseKeys = stored && stored->count() > 0 && stored->getPatientID() == pid
        && int(stored->getVisitNumber()) == visit && int(stored->getPlateNumber()) == plate;
    // A secondary record at other keys is left alone. The page keeps its own record, whose old
    // keys are backed up before the entered ones overwrite them.
    if (!faxItem->hasSecondary() || !atTheseKeys) {
        if (faxItem->rawEntry && record) {
            faxItem->setText(FaxTreeItem::ColName, record->getImageName());
            faxItem->setText(FaxTreeItem::ColName4, record->getImageName());
            if (faxTree)
                faxTree->viewport()->update();
            emit RefreshCRF(record->getImageName());
        }
        if (record) {
            faxItem->backupKeys(record->getField(6u), record->getField(5u), record->getField(4u));
            record->setField(6u, QString::number(pid));
            record->setField(5u, visit);
            record->setField(4u, plate);
        }
        return true;
    }
    bool asked = false;
    // A lost record has to be unmarked before it can be loaded, so it has its own questions and
    // permissions; on success the loading below is shared.
    if (stored->isLost(false)) {
        if (!isDupResLost(fixable)) {
            verifyKeys = false;
            return false;
        }
    } else {
        EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        const int level = saveLevel;
        bool granted
            = perm && perm->modifyData(quint64(pid), unsigned(visit), unsigned(plate), stored->getLevel(), level);
        // At save level 0 a stored record can be edited only with status 3, even where modifyData
        // grants it; a status of 1, for example, is refused.
        if (level == 0 && stored->getStatus() != 3)
            granted = false;
        const QString header = keyHeader(tr("A record with these keys already exists:"), pid, visit, plate);
        if (!granted) {
            MesgForm box(this);
            box.setWindowTitle(tr("Ostrella - Warning"));
            box.setIcon(QMessageBox::Warning);
            box.setMesg(header + tr("<br><br>No permission to edit this record!"), true);
            box.setMinimumSize(box.sizeHint() + QSize(20, 20));
            box.exec();
            fixable = false;
            verifyKeys = false;
            return false;
        }
        // With autoDupResolve set the question is skipped, but the permission test above has
        // already been applied.
        if (!autoDupResolve) {
            AskForm ask(this);
            ask.setMesg(tr("Ostrella - Duplicate Record"),
                header + tr("<br><b>Last Save:</b> ")
                    + (study ? study->toLocalString(stored->getModified(), VXdateTime::DT_UserStamp2)
                             : stored->getModified())
                          .toHtmlEscaped(),
                tr("Do you wish to load this record?"), true);
            ask.setDefaultButton(1);
            ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
            if (ask.exec() != 1) {
                if (faxMenu)
                    faxMenu->workMode = EDC_Work(0);
                if (dataWidget)
                    dataWidget->workMode = EDC_Work(0);
                verifyKeys = false;
                return false;
            }
            asked = true;
        }
    }

    // Load the stored record: the page becomes its image.
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const EDC_Work mode = perm && perm->isDBReadOnly() ? EDC_Work(0) : EDC_Work(3);
    if (faxMenu)
        faxMenu->workMode = mode;
    if (dataWidget)
        dataWidget->workMode = mode;
    // The working copies change places. If the page has A with copy a and the stored record is S
    // with copy s, the result is A with s and S with a; record becomes S and editRecord becomes a.
    // The QCs and RSNs of a go first, as they belong to the page's former values.
    Record *ownCopy = record ? record->getNewRecPtr() : nullptr;
    if (ownCopy) {
        ownCopy->deleteQCs();
        ownCopy->deleteRSNs();
    }
    Record *storedCopy = stored->getNewRecPtr();
    if (record)
        record->setNewRecPtr(storedCopy);
    stored->setNewRecPtr(ownCopy);
    // The image choice is offered only after the user was asked. Names and texts are built in the
    // same sorted order, so each text matches the name at its index.
    if (asked) {
        QStringList names = stored->getSecondaryList().keys();
        names.sort();
        if (!(faxItem->rawEntry && names.isEmpty())) {
            QStringList texts;
            for (const QString &n : std::as_const(names))
                texts << stored->getSecondaryList().value(n)->getImageName();
            faxItem->setImageList(stored->getImageName(), names, texts);
            emit ShowReviewNewFax();
        }
    }
    // Outside raw entry the arriving image replaces the stored one, in the record and its working
    // copy alike. In raw entry the stored image stays, and the list and the display switch to it
    // further down.
    if (!faxItem->rawEntry) {
        stored->setField(2u, faxItem->text(FaxTreeItem::ColName));
        if (ownCopy)
            ownCopy->setField(2u, faxItem->text(FaxTreeItem::ColName));
    }
    // From here the item's record is the stored one and its secondary is the page's own, the order
    // the merge call below relies on.
    faxItem->swapRecord();
    record = stored;
    editRecord = ownCopy;
    EDC::setRecord(stored, dataWidget, true);
    if (dataWidget) {
        // The page shows the stored record's values from here on; the
        // recognised ones only come back through the merge below.
        is_in_dup_res = true;
        dataWidget->initPlate(QString::number(stored->getVisitNumber()), false, true);
        dataWidget->load(stored, false, true);
        is_in_dup_res = false;
    }
    pageOpen = true;
    if (faxItem->rawEntry) {
        faxItem->setText(FaxTreeItem::ColName, stored->getImageName());
        faxItem->setText(FaxTreeItem::ColName4, stored->getImageName());
        if (faxTree) {
            faxTree->viewport()->update();
            faxTree->resizeColumns();
        }
        emit RefreshCRF(stored->getImageName());
    }
    // Switched off for this one evaluation and then put back to its former value, not simply to
    // true.
    const bool resolve = autoResolveQueries;
    autoResolveQueries = false;
    slotEvaluateField();
    autoResolveQueries = resolve;
    // Has to follow the load, because the merge looks at which fields are still empty on the page.
    merge_ICR_record(faxItem->getRecord(), faxItem->getSecondary());
    // Asks checkAndLockKeys to run the plate-enter step again and to report the loaded duplicate.
    redo_p_enter_ec = is_dup_loaded = true;
    emit FormatMessage(tr("Last Save: ")
        + (study ? study->toLocalString(stored->getModified(), VXdateTime::DT_UserStamp2) : stored->getModified()));
    emit SaveLevelMessage(tr("Save v[%1->%2]").arg(stored->getLevel()).arg(saveLevel));
    if (dataWidget && !dataWidget->getLoadChangeNote().isEmpty()) {
        modifiedValuesDialog->setText(tr("The following values have been modified:<br>")
                + dataWidget->getLoadChangeNote()
                + tr("<br>This data record must be saved to write the new<br>modified values to the study "
                     "database."),
            false, true);
        modifiedValuesDialog->exec();
    }
    return true;
}

// Unmarks a lost record so that the caller can load it. This needs both the right to mark records
// lost and the right to modify from the lost entry's level. Declining leaves fixable true; missing
// rights, or no lost entry at all, set it to false.
bool FaxView::isDupResLost(bool &fixable)
{
    Record *stored = faxItem ? faxItem->getSecondary() : nullptr;
    LOST_record *lost = stored ? stored->getLOST(true) : nullptr;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const QString header = keyHeader(tr("A <b>lost</b> record with these keys already exists:"), pid, visit, plate);
    if (lost && perm && perm->markLost(quint64(pid), unsigned(visit), unsigned(plate))
        && perm->modifyData(quint64(pid), unsigned(visit), unsigned(plate), lost->level, saveLevel)) {
        if (!autoDupResolve) {
            AskForm ask(this);
            ask.setMesg(tr("Ostrella - Duplicate Record"),
                header + tr("<br><b>Details:</b> ") + lost->reasonText.toHtmlEscaped() + tr("<br><b>Last Save:</b> ")
                    + (study ? study->toLocalString(lost->modified, VXdateTime::DT_UserStamp2) : lost->modified)
                          .toHtmlEscaped(),
                tr("Do you wish to load this record and unmark it lost?"), true);
            ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
            if (ask.exec() != 1) {
                verifyKeys = false;
                return false;
            }
        }
        // The form is never shown: its unmark slot is called directly and its result read. If that
        // does not succeed the caller refuses the load, with fixable still true.
        LostForm form(this);
        form.setRecord(study, stored, LostForm::PAGE_UNMARK_LOST);
        form.signLevel = saveLevel;
        form.setUnmarkText(tr("Lost record deleted by arrival of new primary record."));
        form.slotUnmarkLost();
        return form.result() == 1;
    }
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Warning"));
    box.setIcon(QMessageBox::Warning);
    box.setMesg(header + tr("<br><br>No permission to unmark this record lost!"), true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    fixable = false;
    return false;
}

// Fills gaps in a loaded record with the recognised values of the page that arrived. Values
// already stored win: if field 9 is empty and "12" was recognised, it becomes 12, but a stored 10
// stays 10.
void FaxView::merge_ICR_record(Record *stored, Record *recognised)
{
    // The same plate and the same field count are required, as values are matched purely by field
    // number.
    if (!stored || !recognised || stored->count() == 0 || stored->count() != recognised->count() || !dataWidget
        || stored->getPlateNumber() != recognised->getPlateNumber() || !study)
        return;
    Plate *def = study->getPlate(stored->getPlateNumber());
    if (!def || def->icr != ICR_MERGE)
        return;
    for (int i = 1; i < dataWidget->fieldCount(); ++i) {
        FieldWidget *w = dataWidget->getFieldWidget(i);
        const int n = w && w->getField() ? int(w->getField()->getNumber(true)) : -1;
        // Numbers below 7 include the plate, visit and patient keys (4, 5, 6), which must not be
        // merged; a widget without a field gets -1 and is passed over as well.
        if (n < 7)
            continue;
        const QString value = recognised->getField(unsigned(n));
        // A field marked missing was answered on purpose, so it is not treated as a gap.
        if (value.isEmpty() || !w->isNullValue() || w->isMissingValue())
            continue;
        // A field that has an RSN in the stored record also keeps its state, even when it is
        // empty.
        if (stored->getField(unsigned(n)) == value || stored->getRSN(unsigned(n), false))
            continue;
        w->setFieldValue(value);
        EDC::evaluateField(w, stored);
    }
}

// Applies only to a page with a single field, the patient; other pages pass with true and are not
// checked here.
bool FaxView::verify_p501_lock(bool)
{
    if (!faxItem || !dataWidget || dataWidget->fieldCount() != 1)
        return true;
    // An edited patient is first written to the list, because checkAndLockKeys reads the keys from
    // there and not from the field.
    if (keysEdited) {
        pidText = keyText(dataWidget->getFieldWidget(0));
        faxItem->setText(FaxTreeItem::ColId, pidText);
        pid = pidText.isEmpty() ? -1 : pidText.toLongLong();
        if (faxTree) {
            faxTree->viewport()->update();
            faxTree->resizeColumns();
        }
        keysEdited = false;
        redo_p_enter_ec = pageOpen = true;
    }
    // A page that is not open gets no full check. An edit has just set pageOpen, so a changed
    // patient is checked even on a page that was closed.
    verifyKeys = pageOpen;
    const bool reviewBefore = review_on_dup;
    const bool ok = verifyAndLockNewKeys();
    // After a failed check the flag stays off, so later checks do not lock or ask again until
    // something sets it anew.
    verifyKeys = ok;
    // Only a duplicate loaded during this very check is announced, and the flag is cleared before
    // the signal so that one load gives one announcement.
    if (review_on_dup && !reviewBefore) {
        review_on_dup = false;
        emit ReviewOnLoaded();
    }
    return ok;
}

// Runs the key check with the load questions answered yes in advance. verifyKeys has to be set
// again because declining the question earlier cleared it, and without it the check would stop
// before the lock.
bool FaxView::doAutoDupResolve()
{
    autoDupResolve = true;
    verifyKeys = true;
    const bool reviewBefore = review_on_dup;
    const bool ok = verifyAndLockNewKeys();
    autoDupResolve = false;
    if (review_on_dup && !reviewBefore) {
        review_on_dup = false;
        emit ReviewOnLoaded();
    }
    return ok;
}

// Each output may be null and is then skipped. The keys come as they stand, with -1 for one that
// is empty, and the field number is 0 when no field is current.
void FaxView::getCurrentKeys(qint64 *id, int *visitKey, int *plateKey, int *fieldNumber) const
{
    if (id)
        *id = pid;
    if (visitKey)
        *visitKey = visit;
    if (plateKey)
        *plateKey = plate;
    if (fieldNumber) {
        FieldWidget *w = EDC::currentField();
        *fieldNumber = w && w->getField() ? int(w->getField()->getNumber(true)) : 0;
    }
}
