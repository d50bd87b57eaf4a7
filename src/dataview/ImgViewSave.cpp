/*
 * Saves the page shown in the image view: as final, incomplete, pending, lost, deleted, or moved
 * to new keys. save() guards the attempt, starts the pageSave backup, fills workRecord from the
 * canvas, then hands over to one routine that builds text lines and sends them through request. On
 * success commitSave() makes workRecord the tree item's record and starts a new working copy,
 * while a key change is announced with KeysChanged instead. On failure endSave() rolls the page
 * back and shows the cause. The routines share record (the stored page), workRecord (the page
 * being written), the old and new keys and signLevel, so fillWorkingCopy() has to run before the
 * routines that send workRecord.
 */
#include "dataview/ImgView.h"

#include "app/menus/DataMenu.h"
#include "dataview/ImgViewLines.h"
#include "dataview/KeyForm.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "qc/QcSave.h"
#include "widgets/MesgForm.h"

#include <QDebug>
#include <QTimer>

#include <memory>

PageCopy ImgView::openedCopy() const
{
    return item ? item->readCopy : PageCopy();
}

namespace {

QList<FieldWidget *> fieldWidgets(const DataWidget *canvas)
{
    QList<FieldWidget *> out;
    // The canvas test sits in the loop condition, so a null canvas simply gives an empty list.
    for (int i = 0; canvas && i < canvas->fieldCount(); ++i)
        out.append(canvas->getFieldWidget(i));
    return out;
}

} // namespace

// ---- the workRecord copy -----------------------------------------------------

Record *ImgView::newRecord(int plate)
{
    if (plate <= 0 || !study)
        return nullptr;
    Plate *p = study->getPlate(unsigned(plate));
    if (!p) {
        qDebug("invalid plate number: %d", plate);
        return nullptr;
    }
    auto *r = new Record(PageLines::fieldCount(p));
    // A fresh copy starts with status 3 and level 0, the same values a deleted page is reset to.
    // Field 4 holds the plate number; visit and patient id, fields 5 and 6, are filled in later.
    r->setField(0u, 3);
    r->setField(1u, 0);
    r->setField(4u, plate);
    return r;
}

// The site is the tree node three levels above the page's item, and its number is read from column
// 3. A shorter parent chain or a text that is not a number gives 0.
int ImgView::siteNumber() const
{
    const QTreeWidgetItem *site
        = item && item->parent() && item->parent()->parent() ? item->parent()->parent()->parent() : nullptr;
    return site ? site->text(3).toInt() : 0;
}

// ---- image names and locks ------------------------------------------------

bool ImgView::getSequence(QString &image)
{
    if (!study)
        return false;
    image = study->getSequence();
    // "0000" is the mark for having no sequence to hand out. In that case a new prefix is
    // requested from the server once, and the second try decides the result, so image can still
    // hold "0000" when this returns false.
    if (image != QLatin1String("0000"))
        return true;
    if (!request || !request->reqSequence())
        return false;
    study->setSeqPrefix(request->sequence.trimmed());
    image = study->getSequence();
    return image != QLatin1String("0000");
}

void ImgView::slotShowSaveProgress()
{
    if (progressForm)
        progressForm->show();
}

// ---- saving ---------------------------------------------------------------

bool ImgView::save(SaveMode mode, const std::function<void()> &step)
{
    // These checks come before pageSave.begin(), so a return from here leaves nothing to roll back
    // and no timer to stop. Cancel and discard count as success without writing.
    if (refusesUnsettledSave(mode))
        return false;
    if (mode == SAVE_CANCEL || mode == SAVE_DISCARD)
        return true;
    if (lostLockStep && !lostLockStep(mode))
        return false;
    // From here on every stop puts the page back as it is now, the keys
    // and flags of a key change or a study move with it.
    pageSave.begin(record, workRecord);
    for (bool *flag :
        { &keysChanged, &fixStudyNumber, &targetHasRecord, &becomeSecondary, &platesCompatible, &openNewPage })
        pageSave.keep(*flag);
    pageSave.keep(newSite);
    pageSave.keep(newId);
    pageSave.keep(newVisit);
    pageSave.keep(newPlate);
    pageSave.keep(keyChangeReason);
    if (step)
        step();
    // Each path below ends in endSave(), which stops this timer again. A new return added after
    // this point must do the same, or the progress window could appear after the save is over.
    progressTimer.start(1000);
    const int studyNumber = study ? int(study->getNumber()) : 0;
    const int site = siteNumber();
    // Only this save's reply tells what the server stored.
    if (request)
        request->savedLines.clear();

    bool ok = false;
    bool keyChange = false;
    // Kept apart from ok because a key change takes two requests: the move can succeed and the
    // queries and reasons after it fail. Then ok is false while keysMoved is true, and a rollback
    // would show keys the server no longer uses.
    bool keysMoved = false;
    bool deleted = false;
    if (mode == SAVE_DELETE) {
        ok = deletePage(site, studyNumber);
        deleted = true;
    } else if (!workRecord || !canvas || canvas->fieldCount() == 0) {
        // With no working copy or no fields on the canvas there is nothing to write, which counts
        // as a successful save.
        pageSave.commit();
        endSave(true);
        return true;
    } else {
        fillWorkingCopy(mode, studyNumber);
        // fillWorkingCopy() has just set this status from the mode. Status 0 is tested before
        // keysChanged, so saving or clearing a lost mark goes through saveLost() even when the
        // keys were edited.
        if (workRecord->getStatus() == 0)
            ok = saveLost(mode, site, studyNumber);
        else if (keysChanged) {
            keyChange = true;
            ok = saveNewKeys(site, studyNumber, keysMoved);
        } else
            ok = saveOrdinary(mode, site, studyNumber);
    }

    // The cause is taken before the signals and the commit below run, while request still
    // describes the step that failed.
    const QString cause = ok ? QString() : saveCause();
    if (ok && keyChange) {
        pageSave.commit();
        // commitSave() is not called for a key change; the receivers of this signal get the item
        // and the new keys. It is emitted before endSave() clears keysChanged.
        emit KeysChanged(item, newSite, newId, newVisit, newPlate, openNewPage);
    } else if (ok) {
        pageSave.commit();
        commitSave(deleted);
    } else if (keysMoved) {
        // The page lives under its new keys now, without the queries and
        // reasons that were to go with it: the tree follows the page.
        pageSave.commit();
        emit KeysChanged(item, newSite, newId, newVisit, newPlate, openNewPage);
    } else {
        endSave(false, false, cause);
        return false;
    }
    endSave(ok, keysMoved, cause);
    return ok;
}

// What the request object says of the step that failed.
QString ImgView::saveCause() const
{
    if (!request)
        return tr("Not connected");
    return request->lastStatus == 602 ? request->lostCause() : request->message;
}

// The stored record becomes the workRecord copy: the tree item takes it with
// the stamps the server stored, the canvas takes its values as the stored
// ones, and a fresh workRecord copy starts.
void ImgView::commitSave(bool deleted)
{
    if (!item || !workRecord)
        return;
    if (dataMenu)
        dataMenu->setFieldWidget(nullptr, nullptr, true);
    Record *old = item->getRecord();
    // The old record is still needed here and for the hand-over further down, so it is deleted
    // only after both.
    workRecord->recordSaved(old);
    item->setRecord(workRecord);
    record = workRecord;
    // The item now holds this record, so workRecord must let go of it. Otherwise later edits to
    // the working copy would change the stored page.
    workRecord = nullptr;
    if (deleted)
        record->isNew = true;
    // The query decoder reads the saved record from now on: the canvas's
    // updates below select fields before the old record's queries are gone
    // from its view.
    updateQcDecode();
    // The comparison with record keeps the delete below from destroying the record that was just
    // put in place.
    if (old && old != record) {
        // What the working copy never held stays with the page: its
        // secondary images, a lost page's marker, its place in the task.
        if (!deleted && record->secondary.isEmpty())
            record->secondary.swap(old->secondary);
        if (!record->lost && old->lost && record->getStatus() == 0) {
            record->lost = old->lost;
            // The marker has moved to the new record, so the old one must drop its pointer before
            // it is deleted.
            old->lost = nullptr;
        }
        record->inTask = old->inTask;
        delete old;
    }
    takeStoredStamps(deleted);
    if (canvas) {
        canvas->updateDbValue();
        EDC::setRecord(record, canvas, false);
        // workRecord stays null when there is no canvas or the canvas has no plate. A later save()
        // then takes its nothing-to-write path.
        workRecord = canvas->getPlate() ? newRecord(int(canvas->getPlate()->getNumber())) : nullptr;
    }
    record->setNewRecPtr(workRecord);
}

// The saved page shows what the server stored: its record, queries and
// reasons take the stamps of the page the save's reply holds.
void ImgView::takeStoredStamps(bool deleted)
{
    // A deleted page has no stored stamps to take over; deletePage() has already blanked its stamp
    // fields.
    if (deleted || !record || !request)
        return;
    EdcRequest::takeSavedStamps(request->savedLines, record);
}

// The progress window goes, a failure is shown with what went through
// before it, and the key change is over. A stop puts the page back as it
// was when its save started, its keys with it.
void ImgView::endSave(bool ok, bool keysMoved, const QString &cause)
{
    progressTimer.stop();
    if (progressForm && progressForm->isVisible())
        progressForm->hide();
    // keysMoved is excluded because a refusal of the second request of a key change comes after
    // the page has moved. That case needs the message below about queries and reasons left
    // unsaved.
    if (!ok && !keysMoved && request && request->lastStatus == DB::pageWriteRefused) {
        // Nothing of the refused write was sent: the page stays as typed,
        // and the user hears who changed it, in the connection's words.
        const QString why = pageSave.withWentThrough(cause);
        pageSave.stop();
        keysChanged = false;
        if (writeRefusedStep)
            writeRefusedStep(why);
        else
            PageViewShared::showSaveError(this, why);
        return;
    }
    if (!ok) {
        const QString text = keysMoved
            ? tr("The page's keys were changed, but its queries and reasons were not saved.<br>Cause: ")
                + cause.toHtmlEscaped()
            : pageSave.stopText(cause);
        pageSave.stop();
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save Error"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(text, true);
        box.exec();
    }
    keysChanged = false;
}

// Status, level, image, stamps and keys of the workRecord copy, then the
// values of the field widgets.
void ImgView::fillWorkingCopy(SaveMode mode, int studyNumber)
{
    // Status 3 is what remains for modes not named below, such as a pending save.
    int status = 3;
    if (mode == SAVE_FINAL)
        status = 1;
    else if (mode == SAVE_INCOMPLETE)
        status = 2;
    else if (mode == SAVE_LOST || mode == SAVE_UNLOST)
        status = 0;
    const QString now = study ? study->getRecordTimestamp() : QString();
    // The leading "0000" marks a page without an image name of its own. saveOrdinary() looks for
    // that prefix on a new page and then asks for a sequence.
    QString image = QStringLiteral("0000R0000000");
    QString created = now;
    int level = 0;
    if (record && record->count() > 0) {
        image = record->getImageName();
        level = record->getLevel();
        // The creation stamp is carried over from the stored record and only the modification
        // stamp moves to now. A page without a creation stamp gets now for both.
        created = record->getCreated().isEmpty() ? now : record->getCreated();
    }
    const int n = workRecord->count();
    workRecord->setField(0u, status);
    workRecord->setField(1u, level);
    workRecord->setField(2u, image);
    workRecord->setField(3u, studyNumber);
    // The status is held twice, in field 0 and third from the end, and both must agree. With n =
    // 40, field 37 takes the status, 38 the creation stamp and 39 the modification stamp. The test
    // keeps n - 3 from going negative and wrapping when cast to unsigned.
    if (n >= 3) {
        workRecord->setField(unsigned(n - 3), status);
        workRecord->setField(unsigned(n - 2), created);
        workRecord->setField(unsigned(n - 1), now);
    }

    Plate *oldPlateDef = study ? study->getPlate(unsigned(oldPlate)) : nullptr;
    const bool idChanged = newId != oldId;
    const QList<FieldWidget *> widgets = fieldWidgets(canvas);
    int widget = 0;
    unsigned field = 6;
    // widget and field must start as a matching pair, since the loop below advances them together.
    // On a sequence-coded plate the visit has no widget, so widget 0 goes with field 6. Otherwise
    // widget 0 is the visit and widget 1 goes with field 6. A changed id moves both one further,
    // so the widget's text is not written to field 6.
    if (oldPlateDef && oldPlateDef->sequenceCoded) {
        workRecord->setField(5u, newVisit);
        field = idChanged ? 7 : 6;
        widget = idChanged ? 1 : 0;
    } else {
        const QString shown = widgets.isEmpty() ? QString() : widgets.first()->fieldValueToSave();
        bool number = false;
        const int visit = shown.toInt(&number);
        // The visit is stored as it is shown if it means the same number, which keeps its padding:
        // "007" stays "007" when newVisit is 7. An empty, non-numeric or different text gives way
        // to newVisit.
        if (!shown.isEmpty() && number && visit == newVisit)
            workRecord->setField(5u, shown);
        else
            workRecord->setField(5u, newVisit);
        field = idChanged ? 7 : 6;
        widget = idChanged ? 2 : 1;
    }
    Plate *newPlateDef = study ? study->getPlate(unsigned(newPlate)) : nullptr;
    const bool samePlate = newPlate == oldPlate || platesCompatible;
    const bool control501 = newPlateDef && newPlateDef->isNew501Plate() && newPlate == 501;
    // The canvas values are not copied for a lost page, for a move to a plate with a different
    // layout, or for the newer form of plate 501. Only the header fields and the closing three are
    // set then.
    if (status == 0 || !samePlate || control501)
        return;
    // The last three fields are the screen status and the stamps.
    for (; widget < widgets.size() && int(field) < n - 3; ++widget, ++field)
        workRecord->setField(field, widgets.at(widget)->fieldValueToSave());
}

// Deletes the page: the stored record's line with status 7 and the reason
// for the deletion (the study-number change's on field 6, else the one on
// the plate field 4).
bool ImgView::deletePage(int site, int studyNumber)
{
    if (!record || record->count() == 0 || !request)
        return false;
    QByteArray lines;
    RSN_record *reason = record->getRSN(fixStudyNumber ? 6u : 4u, false);
    if (reason) {
        PageLines::addNewReason(lines, reason, record, studyNumber);
    }
    // The stored record itself is changed here, not the working copy, because its line is what
    // gets sent. If the request fails, endSave() has pageSave undo this.
    record->setField(0u, 7);
    if (workMode != EDC_WORK_EDIT)
        record->setField(1u, signLevel);
    PageLines::addRecord(lines, record, nullptr, false);
    // The keys are read into locals before sending, and the same values serve the request and the
    // TaskCompleted signal.
    const quint64 id = quint64(record->getPatientID());
    const unsigned plate = record->getPlateNumber();
    const unsigned visit = record->getVisitNumber();
    const bool ok = request->putRecord(id, plate, visit, QString::fromUtf8(lines), openedCopy());
    if (ok) {
        record->deleteQCs();
        record->deleteRSNs();
        record->isNew = true;
        record->setField(0u, 3);
        record->setField(1u, 0);
        record->setField(2u, QStringLiteral("0000/0000000"));
        // Blanking starts at 7, so the page keeps its plate, visit and patient id in fields 4 to 6
        // and remains in the tree as an empty new page. The closing status and stamps are blanked
        // too.
        for (int i = 7; i < record->count(); ++i)
            record->setField(unsigned(i), QString());
        if (workRecord) {
            workRecord->deleteQCs();
            workRecord->deleteRSNs();
            // commitSave() will make workRecord the item's record, so it has to be as empty as the
            // stored one, or the deleted values would come back on screen.
            workRecord->fields = record->fields;
        }
        emit TaskCompleted(site, qint64(id), int(visit), int(plate));
    }
    // A refused delete is put back whole by the page's save: the status,
    // the level and the delete's reason.
    fixStudyNumber = false;
    return ok;
}

// A lost page: its marker, or the marker's new level with the page's
// queries when a lost page is saved lost again.
bool ImgView::saveLost(SaveMode mode, int site, int studyNumber)
{
    QByteArray lines;
    const bool storedLost = record && record->count() > 0 && record->isLost(false);
    if (storedLost && mode == SAVE_LOST) {
        LOST_record *stored = record->getLOST(true);
        LOST_record *own = workRecord->lost;
        // A marker line is sent only when validating at a level other than the stored one, for
        // example signLevel 2 against a stored level 1. Otherwise just the queries can produce
        // lines.
        if (stored && own && workMode == EDC_WORK_VALIDATE && signLevel != stored->level) {
            own->level = signLevel;
            own->setModified(workRecord->getModified());
            LOST_record copy = *own;
            copy.wildcardTimestamp(stored);
            PageLines::addLost(lines, copy, workRecord, studyNumber);
        }
        qcSave.center = site;
        qcSave.setRecord(record);
        qcSave.setModeLevel(workMode, signLevel);
        lines += qcSave.toSave();
    } else {
        if (RSN_record *reason = workRecord->getRSN(6u, true)) {
            PageLines::addNewReason(lines, reason, workRecord, studyNumber);
        }
        if (LOST_record *own = workRecord->lost) {
            LOST_record copy = *own;
            // The wildcards go into the copy that is sent, so the working record's own marker
            // keeps its stamps. Clearing a lost mark sends the marker with its stamps as they are.
            if (mode == SAVE_LOST)
                copy.created = copy.modified = QStringLiteral("*");
            PageLines::addLost(lines, copy, workRecord, studyNumber);
        }
    }
    // When no line came out there is nothing to send, and the save still succeeds and completes
    // the task.
    if (!lines.isEmpty()
        && !request->putRecord(quint64(workRecord->getPatientID()), workRecord->getPlateNumber(),
            workRecord->getVisitNumber(), QString::fromUtf8(lines), openedCopy()))
        return false;
    emit TaskCompleted(
        site, workRecord->getPatientID(), int(workRecord->getVisitNumber()), int(workRecord->getPlateNumber()));
    return true;
}

// The page moves to its new keys with changekeys; the queries and reasons
// that move with it follow under the new keys.
bool ImgView::saveNewKeys(int site, int studyNumber, bool &keysMoved)
{
    // Set first, so the caller can rely on it at every early return.
    keysMoved = false;
    if (!request)
        return false;
    Plate *oldDef = study ? study->getPlate(unsigned(oldPlate)) : nullptr;
    Plate *newDef = study ? study->getPlate(unsigned(newPlate)) : nullptr;
    const int status = workRecord->getStatus();
    // Only final and incomplete pages, status 1 and 2, carry the user's level to the new keys;
    // others start again at level 0.
    workRecord->setField(1u, status == 1 || status == 2 ? signLevel : 0);
    const bool control501 = newPlate == 501 && newDef && newDef->isNew501Plate();
    if (newDef) {
        if (Field *visitField = newDef->getField(5u))
            workRecord->setField(5u, PageLines::padKey(workRecord->getField(5u), visitField, false));
        if (Field *idField = newDef->getField(6u))
            workRecord->setField(6u, PageLines::padKey(workRecord->getField(6u), idField, newPlate == 501));
    }
    QList<int> names, dates, times;
    if (newDef && newDef->reqSignature())
        newDef->getSigFields(names, dates, times);

    const bool samePlate = newPlate == oldPlate || platesCompatible;
    // Wildcard stamps and removed signatures are applied to this copy, so they affect the line
    // that is sent and not workRecord.
    Record copy;
    if (samePlate) {
        copy.fields = workRecord->fields;
        copy.wildcardTimestamp(record);
        copy.remSignature(names, dates, times);
    } else {
        // Clears the user fields between the patient id and the closing three. With 40 fields that
        // is 7 to 36.
        if (!control501)
            for (int i = 7; i + 3 < workRecord->count(); ++i)
                workRecord->setField(unsigned(i), QString());
        copy.fields = workRecord->fields;
        copy.wildcardTimestamp(record);
    }
    QString text = copy.getRecordString();
    if (!samePlate) {
        // The user fields are empty: the line is fitted to the new plate
        // after the patient id.
        text = PageViewShared::fitKeyChangeLine(text, oldDef, newDef, control501, workRecord);
    }

    // These lines are written with workRecord's keys, which are already the new ones, so they can
    // be sent only after changeKeys() has succeeded. A page that becomes secondary or changes to
    // an incompatible plate sends none.
    QByteArray meta;
    if (!becomeSecondary && samePlate && record) {
        const bool pendingAtZero = workRecord->getStatus() == 3 && workRecord->getLevel() == 0;
        QList<QC_record *> queries;
        record->getAllQCs(queries);
        for (QC_record *q : std::as_const(queries)) {
            if (!q->changed)
                continue;
            q->level = pendingAtZero ? 0 : signLevel;
            PageLines::addQuery(meta, q, record->getQC2(unsigned(q->field), q->problem), workRecord, studyNumber, site);
        }
        QList<RSN_record *> reasons;
        record->getAllRSNs(reasons);
        for (RSN_record *r : std::as_const(reasons)) {
            if (!r->changed)
                continue;
            r->level = pendingAtZero ? 0 : signLevel;
            PageLines::addReason(meta, r, record->getRSN(unsigned(r->field), true), workRecord, studyNumber);
        }
    }
    const bool moveMeta = !becomeSecondary && samePlate;
    const PageCopy target = keyForm ? keyForm->newKeysCopy() : PageCopy();
    // Both ends of the move are passed, each with the copy known for it: the page as it was opened
    // under the old keys, and what keyForm holds for the new ones.
    if (!request->changeKeys(quint64(oldId), unsigned(oldPlate), unsigned(oldVisit),
            QStringLiteral("d|") + text + QLatin1Char('|'), keyChangeReason, moveMeta, becomeSecondary,
            { WrittenPage { quint64(oldId), unsigned(oldVisit), unsigned(oldPlate), openedCopy() },
                WrittenPage { quint64(newId), unsigned(newVisit), unsigned(newPlate), target } }))
        return false;
    // From here on a failure still returns false, but the caller must treat the page as moved and
    // not restore the old keys.
    keysMoved = true;
    emit TaskCompleted(site, oldId, oldVisit, oldPlate);
    emit AddNewKeysToTask(newId, newVisit, newPlate);
    if (meta.isEmpty())
        return true;
    return request->putRecord(quint64(workRecord->getPatientID()), workRecord->getPlateNumber(),
        workRecord->getVisitNumber(), QString::fromUtf8(meta), target);
}

// Picks the level an ordinary save writes. When validating, in DDE or modifying, that is
// signLevel, except for a pending save of a new page or of one stored with status 3 at level 0,
// which stays at 0. With signLevel 2, a pending save of a page stored at level 0 gives 0, while
// one stored at level 1 gives 2. In view and edit mode the stored level stays, unless a new page
// is saved as something other than pending.
int ImgView::changedSaveLevel(SaveMode mode) const
{
    const bool storedPresent = record && record->count() > 0;
    const bool pending = mode == SAVE_PENDING;
    const bool isNewPage = record && record->isNew;
    const int storedLevel = storedPresent ? record->getLevel() : 0;
    if (workMode == EDC_WORK_VALIDATE || workMode == EDC_WORK_DDE || workMode == EDC_WORK_MODIFY) {
        const bool storedPendingAtZero = storedPresent && record->getStatus() == 3 && storedLevel == 0;
        return pending && (isNewPage || storedPendingAtZero) ? 0 : signLevel;
    }
    if (workMode == EDC_WORK_VIEW || workMode == EDC_WORK_EDIT)
        return !pending && isNewPage ? signLevel : storedLevel;
    return storedLevel;
}

// The ordinary save: signature, image name, level, then the record line
// when the page changed and the user may write it, with the page's
// changed queries and reasons.
bool ImgView::saveOrdinary(SaveMode mode, int site, int studyNumber)
{
    if (!request)
        return false;
    Plate *def = study ? study->getPlate(unsigned(newPlate)) : nullptr;
    const bool storedPresent = record && record->count() > 0;
    // 1. Signature.
    if (def && def->reqSignature()) {
        QList<int> names, dates, times;
        def->getSigFields(names, dates, times);
        if (EDC::getESigMode() == EDC_SIGN_SIGNED) {
            QStringList nameTexts, dateTexts, timeTexts;
            DB *db = study->db.data();
            for (int index : std::as_const(names)) {
                Field *f = def->getField(unsigned(index));
                // The name is requested at the field's store length, then follows the field's
                // mapping: 1 is upper case, 2 is lower case. An unknown field or no database gives
                // an empty text, which keeps the text lists in step with the index lists.
                QString text = db && f ? db->getSigName(int(f->getStoreLen())) : QString();
                if (f && f->getMapType() == 1)
                    text = text.toUpper();
                else if (f && f->getMapType() == 2)
                    text = text.toLower();
                nameTexts << text;
            }
            for (int index : std::as_const(dates)) {
                Field *f = def->getField(unsigned(index));
                dateTexts << (db && f ? db->getSigDate(f->getFormat()) : QString());
            }
            for (int index : std::as_const(times)) {
                Field *f = def->getField(unsigned(index));
                timeTexts << (db && f ? db->getSigTime(f->getFormat()) : QString());
            }
            workRecord->addSignature(names, nameTexts, dates, dateTexts, times, timeTexts);
        } else if (mode == SAVE_PENDING || (mode == SAVE_INCOMPLETE && def->sigWhenFinal())
            || (storedPresent && record->isUserDataChanged())) {
            workRecord->remSignature(names, dates, times);
        }
    }
    // 2. A new page gets its image name from the server's sequence.
    const bool isNewPage = record && record->isNew;
    // A failed sequence request stops the save before anything is sent.
    if (isNewPage && workRecord->getImageName().startsWith(QLatin1String("0000"))) {
        QString image;
        if (!getSequence(image))
            return false;
        workRecord->setField(2u, image);
    }
    // 3. Level.
    const bool storedChanged = record ? record->isChanged() : true;
    const int storedLevel = storedPresent ? record->getLevel() : 0;
    // Validation and DDE set the level even if no data changed; the other modes listed do so only
    // for a changed page.
    if (workMode == EDC_WORK_VALIDATE || workMode == EDC_WORK_DDE
        || ((workMode == EDC_WORK_MODIFY || workMode == EDC_WORK_VIEW || workMode == EDC_WORK_EDIT) && storedChanged))
        workRecord->setField(1u, changedSaveLevel(mode));

    // 4. Record line.
    QByteArray lines;
    const quint64 id = quint64(workRecord->getPatientID());
    const unsigned visit = workRecord->getVisitNumber();
    const unsigned plate = workRecord->getPlateNumber();
    const int level = workRecord->getLevel();
    bool mayWrite = false;
    // The permission check uses the level chosen in step 3, so the order of the two steps matters.
    // A new page may pass by the create right, and either of the two modify rights is also enough.
    if (storedChanged && study && study->getUserPerm()) {
        EdcUserPerm *perm = study->getUserPerm();
        mayWrite = (isNewPage && perm->createData(id, visit, plate, level))
            || perm->modifyData(id, visit, plate, storedLevel, level)
            || perm->ecModifyData(id, visit, plate, storedLevel, level);
    }
    if (storedChanged && mayWrite) {
        PageLines::addRecord(lines, workRecord, storedPresent && !isNewPage ? record : nullptr);
    } else if (storedPresent) {
        // No record line is sent, so the working copy takes back the stored status and level in
        // both status places. Otherwise commitSave() would show a status the server never
        // received, and the reasons below would be given the wrong level.
        workRecord->setField(0u, record->getStatus());
        workRecord->setField(1u, record->getLevel());
        if (workRecord->count() >= 3)
            workRecord->setField(unsigned(workRecord->count() - 3), record->getStatus());
    }
    // 5. Queries.
    qcSave.center = site;
    qcSave.setRecord(record);
    qcSave.setModeLevel(workMode, signLevel);
    lines += qcSave.toSave();
    // 6. Reasons.
    if (record) {
        // Worked out only now because step 4 may have put the status and level back.
        const bool pendingAtZero = workRecord->getStatus() == 3 && workRecord->getLevel() == 0;
        QList<RSN_record *> reasons;
        record->getAllRSNs(reasons);
        for (RSN_record *r : std::as_const(reasons)) {
            RSN_record *stored = record->getRSN(unsigned(r->field), true);
            if (r->changed) {
                r->level = pendingAtZero ? 0 : signLevel;
                if (workMode == EDC_WORK_EDIT)
                    r->level = workRecord->getLevel();
            } else if (r->level == 0 && !(workRecord->getStatus() == 3)) {
                if (stored && stored->level != signLevel && study)
                    r->modified = study->getReasonTimestamp();
                r->level = signLevel;
            } else if (stored && (workMode == EDC_WORK_VALIDATE || workMode == EDC_WORK_DDE) && !pendingAtZero
                && stored->level != signLevel) {
                if (study)
                    r->modified = study->getReasonTimestamp();
                r->level = signLevel;
            } else {
                // Reasons that neither changed nor need another level produce no line.
                continue;
            }
            PageLines::addReason(lines, r, stored, workRecord, studyNumber);
        }
    }
    // 7. Send.
    if (lines.isEmpty()) {
        emit TaskCompleted(site, record ? record->getPatientID() : qint64(id),
            int(record ? record->getVisitNumber() : visit), int(record ? record->getPlateNumber() : plate));
        return true;
    }
    if (!request->putRecord(id, plate, visit, QString::fromUtf8(lines), openedCopy()))
        return false;
    emit TaskCompleted(site, qint64(id), int(visit), int(plate));
    return true;
}

// ---- the save question ----------------------------------------------------

bool ImgView::isValueChanged()
{
    // valueChanged alone is not enough to ask the user about saving; it only opens the way to the
    // comparison with the stored page.
    if (lockMode == EDC_LOCK_VIEW || lockMode == EDC_LOCK_OFFLINE || viewOnly || !valueChanged)
        return false;
    return differsFromStored();
}

bool ImgView::differsFromStored() const
{
    // Without two filled records there is nothing to compare, and the page counts as unchanged.
    if (!record || record->count() == 0 || !workRecord || workRecord->count() == 0)
        return false;
    // Changed keys or a different number of fields settle the answer before any values are looked
    // at.
    if (keysChanged || record->count() != workRecord->count())
        return true;
    if (PageViewShared::fieldsChanged(canvas, record) || PageViewShared::queriesChanged(workRecord))
        return true;
    // Reasons are judged by their changed flag alone, and one flagged reason is enough.
    for (const RSN_record *r : std::as_const(workRecord->reasons))
        if (r->changed)
            return true;
    return false;
}
