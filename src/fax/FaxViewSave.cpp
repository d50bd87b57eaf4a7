// The fax page view's saves: a page's record, queries, reasons and lost
// marker in one putrecord (a new page's first save an "n|" line), a key
// change through changekeys, a delete, and dropping the changes.

#include "fax/FaxView.h"

#include "app/core/AppInfo.h"
#include "app/menus/FaxMenu.h"
#include "dataview/ImgViewLines.h"
#include "dataview/PageViewShared.h"
#include "dataview/UnmarkForm.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

PageCopy FaxView::openedCopy() const
{
    const FaxKeyLock *held = faxTree && faxItem ? faxTree->lockOf(faxItem) : nullptr;
    return held ? held->read : PageCopy();
}

namespace {

// The server's words, escaped; a write the connection refused before it was
// sent (DB::mayWrite) says why in rich text of its own: who changed the page
// and when.
QString writeRefusal(const QString &message, int status)
{
    return status == DB::pageWriteRefused ? message : message.toHtmlEscaped();
}

int keyWidth(const Field *field, bool removeDash)
{
    if (!field)
        return 0;
    QString format = field->getFormat();
    if (removeDash)
        format.remove(QLatin1Char('-'));
    return format.isEmpty() ? int(field->getStoreLen()) : int(format.size());
}

// The record status a save by the given mode writes: 1 final, 2 incomplete,
// 3 pending.
int statusOfSave(int mode)
{
    return mode == FaxView::SAVE_FINAL ? 1 : mode == FaxView::SAVE_INCOMPLETE ? 2 : 3;
}

} // namespace

// A key right-justified with "0" to the field's width, then stripped of
// leading "0"s while longer; a field without a width leaves it as it is.
QString FaxView::padKey(QString text, int width)
{
    if (width <= 0)
        return text;
    text = text.rightJustified(width, QLatin1Char('0'));
    while (text.size() > width && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

namespace {

Field *fieldAt(Plate *plate, int recordIndex)
{
    if (!plate)
        return nullptr;
    for (Field *f : plate->getFieldList(false))
        if (f && int(f->getNumber(true)) == recordIndex)
            return f;
    return nullptr;
}

} // namespace

Record *FaxView::newRecord(int plateNumber)
{
    if (plateNumber < 1)
        return nullptr;
    Plate *def = study ? study->getPlate(unsigned(plateNumber)) : nullptr;
    const int n = def ? PageLines::fieldCount(def) : (record ? record->count() : 10);
    auto *r = new Record(n);
    r->setField(0u, 3);
    r->setField(1u, 0);
    r->setField(4u, plateNumber);
    return r;
}

bool FaxView::getSequence(QString &name)
{
    if (!study)
        return false;
    name = study->getSequence();
    if (name != QLatin1String("0000"))
        return true;
    if (!request || !request->reqSequence())
        return false;
    study->setSeqPrefix(request->sequence.trimmed());
    name = study->getSequence();
    return true;
}

QString FaxView::lastSaveError() const
{
    return saveError;
}

void FaxView::padKeys(Record *r, int plateNumber)
{
    Plate *def = study ? study->getPlate(unsigned(plateNumber)) : nullptr;
    if (!r || !def)
        return;
    r->setField(5u, padKey(r->getField(5u), keyWidth(fieldAt(def, 5), false)));
    r->setField(6u, padKey(r->getField(6u), keyWidth(fieldAt(def, 6), plateNumber == 501)));
}

bool FaxView::save(int mode, const std::function<void()> &step)
{
    if (mode == SAVE_CANCEL || mode == SAVE_DISCARD) {
        if (faxTree)
            faxTree->unlock(pid, visit, plate);
        if (dataWidget)
            dataWidget->setAccessBlinded(false);
        setMenusViewOnly(true);
        verifyKeys = true;
        pageOpen = false;
        return true;
    }
    // A save never goes onto keys that were not checked, whatever field
    // holds the focus. The check may give the page other records: the
    // page's save starts on what it leaves.
    if (!verifyEditedKeys())
        return false;
    // A page made of a line that does not fit its plate (the one page
    // reader's verdict) holds what its fields' numbers do not tell: nothing
    // is written from it.
    if (hasRecord() && !record->fitsItsPlate()) {
        saveError = tr("Error in saving record changes.<br>Cause: ")
            + tr("The server's line of page %1 at patient %2, visit %3, plate %4 does not fit the plate's "
                 "definition: nothing is saved from it.")
                  .arg(record->getImageName().toHtmlEscaped())
                  .arg(record->getPatientID())
                  .arg(record->getVisitNumber())
                  .arg(record->getPlateNumber());
        showSaveError(saveError);
        return false;
    }
    // A lock of the page that the session lost is taken again first: while
    // another session holds it nothing is saved, and what was typed stays.
    // The page, left open through the loss, is then read anew: where
    // another session changed it nothing is stored over it, and the user
    // may open it as it now stands. Only the pages this save writes are
    // checked: the page at the keys it now shows, and a filed page's at the
    // keys it was read at, which a key change leaves.
    QList<FaxPageKeys> written { FaxPageKeys { pid, visit, plate } };
    if (faxItem && faxItem->getFaxStatus() != FAX_NEW)
        written.append(FaxPageKeys { dbPid, dbVisit, dbPlate });
    QString refusal;
    QString changed;
    if (faxTree && !faxTree->retakeLostLocks(written, refusal, changed)) {
        saveError = tr("Error in saving record changes.<br>Cause: ");
        if (!changed.isEmpty()) {
            saveError += changed;
            // A new page's keys are checked again against the page now
            // stored under them, what was typed kept.
            const bool fresh = faxItem && faxItem->getFaxStatus() == FAX_NEW;
            if (PageViewShared::offerPageAsStored(this, changed, true,
                    fresh ? tr("Check the page's keys again against the page now stored under them?") : QString()))
                emit ReopenPageAsStored();
            return false;
        }
        saveError += refusal;
        showSaveError(saveError);
        return false;
    }
    // From here on every stop puts the page back as it is now: its records,
    // their queries, reasons and markers, and the keys and flags of a key
    // change or a study move.
    pageSave.begin(record, editRecord);
    for (bool *flag : { &keyChangePending, &keepData, &dupExists, &becomeSecondary, &studyMoveDelete, &openNewPage })
        pageSave.keep(*flag);
    pageSave.keep(site);
    pageSave.keep(pid);
    pageSave.keep(visit);
    pageSave.keep(plate);
    pageSave.keep(dbPid);
    pageSave.keep(dbVisit);
    pageSave.keep(dbPlate);
    pageSave.keep(keyReason);
    if (step)
        step();
    const auto stopped = [this] {
        pageSave.stop();
        keyChangePending = false;
        return false;
    };
    if (!verify_p501_lock(true))
        return stopped();
    // Keys whose check failed or was declined are not the list's to write
    // under: the page stays as it is until its keys are fixed.
    if (mode != SAVE_DELETE && !keyChangePending && faxTree && dataWidget && dataWidget->fieldCount() > 1 && hasRecord()
        && !faxTree->isLocked(pid, visit, plate)) {
        saveError = tr("Error in saving record changes.<br>Cause: ")
            + tr("This page is not locked for you at patient %1, visit %2, plate %3. Fix its keys before saving it.")
                  .arg(pid)
                  .arg(visit)
                  .arg(plate);
        showSaveError(saveError);
        return stopped();
    }
    saveError.clear();
    if (mode != SAVE_DELETE && !isLevelLoweringAccepted(mode))
        return stopped();
    progressTimer.start(1000);
    bool ok = true;
    QString error;
    if (mode == SAVE_DELETE)
        ok = deletePage(error);
    else if (editRecord && dataWidget && dataWidget->fieldCount() > 0)
        ok = mainSave(mode, error);
    progressTimer.stop();
    if (saveProgress->isVisible())
        saveProgress->hide();
    if (ok) {
        pageSave.commit();
        afterSave(mode);
    } else {
        saveError = pageSave.withWentThrough(error);
        pageSave.stop();
        showSaveError(saveError);
    }
    keyChangePending = false;
    return ok;
}

void FaxView::showSaveError(const QString &error)
{
    PageViewShared::showSaveError(this, error);
}

// The validation level a save of the given record status writes: the
// sign-off level, except that a pending save of a new record, of one pending
// at level 0, or of a pending key change keeps level 0.
int FaxView::levelToWrite(int status) const
{
    if (keyChangePending)
        return status == 1 || status == 2 ? saveLevel : 0;
    const bool newRec = !hasRecord() || record->isNew;
    const bool pendingAtZero = hasRecord() && record->getStatus() == 3 && record->getLevel() == 0;
    return status == 3 && (newRec || pendingAtZero) ? 0 : saveLevel;
}

// A stored record that the save would put at a level below its own is
// saved only when the user agrees; No leaves the record and the page as
// they are, with nothing sent.
bool FaxView::isLevelLoweringAccepted(int mode)
{
    if (!editRecord || !dataWidget || dataWidget->fieldCount() == 0 || !hasRecord() || record->isNew)
        return true;
    const int status = statusOfSave(mode);
    const int from = record->getLevel();
    const int to = levelToWrite(status);
    if (to >= from)
        return true;
    AskForm ask(this);
    ask.setMesg(AppInfo::clientName() + tr(" - Save"),
        tr("This record is at level %1.<br>Saving it now puts it at the lower level %2.")
            .arg(PageViewShared::decodeLevelLabel(study, from).toHtmlEscaped(),
                PageViewShared::decodeLevelLabel(study, to).toHtmlEscaped()),
        tr("Do you wish to lower the level of this record?"), true);
    ask.setDefaultButton(0);
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    return ask.exec() == 1;
}

bool FaxView::deletePage(QString &error)
{
    const QString cause = tr("Error in saving record changes.<br>Cause: ");
    if (!record || record->count() == 0 || !request) {
        error = cause + tr("Not connected");
        return false;
    }
    const int studyNumber = study ? int(study->getNumber()) : 0;
    Record *holder = editRecord ? editRecord : record.data();
    const unsigned reasonField = studyMoveDelete ? 6u : 4u;
    RSN_record *reason = holder->getRSN(reasonField, true);
    if (!reason)
        reason = record->getRSN(reasonField, true);
    QByteArray lines;
    if (reason)
        PageLines::addNewReason(lines, reason, record, studyNumber);
    record->setField(0u, 7);
    record->setField(1u, saveLevel);
    PageLines::addRecord(lines, record, nullptr, false);
    const bool ok = request->putRecord(quint64(record->getPatientID()), record->getPlateNumber(),
        record->getVisitNumber(), QString::fromUtf8(lines), openedCopy());
    // A refused delete is put back whole by the page's save: the status,
    // the level and the delete's reason, and one it took the place of.
    if (!ok)
        error = cause + writeRefusal(request->message, request->lastStatus);
    studyMoveDelete = false;
    return ok;
}

bool FaxView::mainSave(int mode, QString &error)
{
    const QString cause = tr("Error in saving record changes.<br>Cause: ");
    const int status = statusOfSave(mode);
    const int faxStatus = faxItem ? faxItem->getFaxStatus() : FAX_NEW;
    const int siteNumber = study ? int(study->centers.FindCenter(quint64(pid))) : 0;
    if (faxStatus == FAX_NEW) {
        dbPid = pid;
        dbVisit = visit;
        dbPlate = plate;
    }
    const QString now = study ? study->getRecordTimestamp() : QString();
    const QString created = hasRecord() && !record->getCreated().isEmpty() ? record->getCreated() : now;
    const int level0 = hasRecord() ? record->getLevel() : 0;
    const int n = editRecord->count();
    editRecord->setField(0u, status);
    editRecord->setField(1u, level0);
    editRecord->setField(2u, faxItem ? faxItem->text(FaxTreeItem::ColName) : QString());
    editRecord->setField(3u, study ? int(study->getNumber()) : 0);
    if (n >= 3) {
        editRecord->setField(unsigned(n - 3), status);
        editRecord->setField(unsigned(n - 2), created);
        editRecord->setField(unsigned(n - 1), now);
    }
    Plate *def = dataWidget->getPlate();
    const QList<FieldWidget *> widgets = dataWidget->fieldWidgets;
    if (def && def->sequenceCoded) {
        editRecord->setField(5u, visit);
    } else {
        const QString shown = widgets.isEmpty() ? QString() : widgets.first()->fieldValueToSave();
        bool number = false;
        const int typed = shown.toInt(&number);
        if (!shown.isEmpty() && number && typed == visit)
            editRecord->setField(5u, shown);
        else
            editRecord->setField(5u, visit);
    }
    editRecord->setField(6u, pid < 0 ? QString() : QString::number(pid));
    // Each field's value goes to its own place in the record, from the
    // patient id on (past it where the id changed, so that the new id
    // stays): a QC report has no visit field before its control number,
    // so a field's place on the page is not its place in the record.
    const int first = dbPid != pid ? 7 : 6;
    if (dbPlate == plate || keepData)
        for (FieldWidget *w : widgets) {
            const int field = w->recordPosition();
            if (field >= first && field < n - 3)
                editRecord->setField(unsigned(field), w->fieldValueToSave());
        }

    // A lost marker removed first: its reason and the deleted marker.
    LOST_record *lost = editRecord->getLOST(true);
    if (!lost && record)
        lost = record->getLOST(true);
    bool markerWritten = false;
    if (lost && request) {
        QByteArray first;
        RSN_record *reason = editRecord->getRSN(6u, true);
        if (!reason && record)
            reason = record->getRSN(6u, true);
        if (reason)
            PageLines::addNewReason(first, reason, editRecord, study ? int(study->getNumber()) : 0);
        PageLines::addLost(first, *lost, editRecord, study ? int(study->getNumber()) : 0);
        if (!request->putRecord(quint64(editRecord->getPatientID()), editRecord->getPlateNumber(),
                editRecord->getVisitNumber(), QString::fromUtf8(first), openedCopy())) {
            error = cause + writeRefusal(request->message, request->lastStatus);
            return false;
        }
        markerWritten = true;
    }
    const bool ok = keyChangePending ? keyChangeSave(status, siteNumber, error)
                                     : normalSave(status, faxStatus, siteNumber, error);
    if (!ok && markerWritten)
        error = tr("The page was unmarked lost, but its record was not written.<br>") + error;
    return ok;
}

bool FaxView::keyChangeSave(int status, int siteNumber, QString &error)
{
    const QString cause = tr("Error in saving record changes.<br>Cause: ");
    if (!request) {
        error = cause + tr("Not connected");
        return false;
    }
    const int studyNumber = study ? int(study->getNumber()) : 0;
    editRecord->setField(1u, levelToWrite(status));
    padKeys(editRecord, plate);
    Plate *newDef = study ? study->getPlate(unsigned(plate)) : nullptr;
    Plate *oldDef = study ? study->getPlate(unsigned(dbPlate)) : nullptr;
    QList<int> names, dates, times;
    if (newDef && newDef->reqSignature())
        newDef->getSigFields(names, dates, times);
    const bool samePlate = plate == dbPlate || keepData;
    const bool control501 = plate == 501 && newDef && newDef->isNew501Plate();
    Record copy;
    if (samePlate) {
        copy.fields = editRecord->fields;
        copy.wildcardTimestamp(record);
        copy.remSignature(names, dates, times);
    } else {
        if (!control501)
            for (int i = 7; i + 3 < editRecord->count(); ++i)
                editRecord->setField(unsigned(i), QString());
        copy.fields = editRecord->fields;
        copy.wildcardTimestamp(record);
    }
    QString text = copy.getRecordString();
    if (!samePlate) {
        text = PageViewShared::fitKeyChangeLine(text, oldDef, newDef, control501, editRecord);
    }
    QByteArray meta;
    if (!becomeSecondary && samePlate && record) {
        const bool pendingAtZero = editRecord->getStatus() == 3 && editRecord->getLevel() == 0;
        QList<QC_record *> queries;
        record->getAllQCs(queries);
        for (QC_record *q : std::as_const(queries)) {
            if (!q->changed)
                continue;
            q->level = pendingAtZero ? 0 : saveLevel;
            PageLines::addQuery(
                meta, q, record->getQC2(unsigned(q->field), q->problem), editRecord, studyNumber, siteNumber);
        }
        QList<RSN_record *> reasons;
        record->getAllRSNs(reasons);
        for (RSN_record *r : std::as_const(reasons)) {
            if (!r->changed)
                continue;
            r->level = pendingAtZero ? 0 : saveLevel;
            PageLines::addReason(meta, r, record->getRSN(unsigned(r->field), true), editRecord, studyNumber);
        }
    }
    const bool moveMeta = !becomeSecondary && samePlate;
    const PageCopy target = keyForm ? keyForm->newKeysCopy() : PageCopy();
    if (!request->changeKeys(quint64(dbPid), unsigned(dbPlate), unsigned(dbVisit),
            QStringLiteral("d|") + text + QLatin1Char('|'), keyReason, moveMeta, becomeSecondary,
            { WrittenPage { quint64(dbPid), unsigned(dbVisit), unsigned(dbPlate), openedCopy() },
                WrittenPage { quint64(editRecord->getPatientID()), editRecord->getVisitNumber(),
                    editRecord->getPlateNumber(), target } })) {
        error = cause + writeRefusal(request->message, request->lastStatus);
        return false;
    }
    if (meta.isEmpty())
        return true;
    if (!request->putRecord(quint64(editRecord->getPatientID()), editRecord->getPlateNumber(),
            editRecord->getVisitNumber(), QString::fromUtf8(meta), target)) {
        // The record lives at its new keys now: say what went through.
        error = tr("The page's keys were changed, but its queries and reasons were not saved.<br>Cause: ")
            + writeRefusal(request->message, request->lastStatus);
        return false;
    }
    return true;
}

bool FaxView::normalSave(int status, int faxStatus, int siteNumber, QString &error)
{
    const QString cause = tr("Error in saving record changes.<br>Cause: ");
    if (!request) {
        error = cause + tr("Not connected");
        return false;
    }
    const int studyNumber = study ? int(study->getNumber()) : 0;
    editRecord->setField(1u, levelToWrite(status));
    Plate *def = record && study ? study->getPlate(record->getPlateNumber()) : nullptr;
    if (!def)
        def = dataWidget->getPlate();
    padKeys(editRecord, def ? int(def->getNumber()) : plate);

    if (def && def->reqSignature()) {
        QList<int> names, dates, times;
        def->getSigFields(names, dates, times);
        if (EDC::getESigMode() == EDC_SIGN_SIGNED) {
            DB *db = study ? study->getDB() : nullptr;
            QStringList nameTexts, dateTexts, timeTexts;
            for (int index : std::as_const(names)) {
                Field *f = fieldAt(def, index);
                QString t = db && f ? db->getSigName(int(f->getStoreLen())) : QString();
                if (f && f->getMapType() == 1)
                    t = t.toUpper();
                else if (f && f->getMapType() == 2)
                    t = t.toLower();
                nameTexts << t;
            }
            for (int index : std::as_const(dates)) {
                Field *f = fieldAt(def, index);
                dateTexts << (db && f ? db->getSigDate(f->getFormat()) : QString());
            }
            for (int index : std::as_const(times)) {
                Field *f = fieldAt(def, index);
                timeTexts << (db && f ? db->getSigTime(f->getFormat()) : QString());
            }
            editRecord->addSignature(names, nameTexts, dates, dateTexts, times, timeTexts);
        } else if (status == 3 || (status == 2 && def->sigWhenFinal())
            || (hasRecord() && record->isUserDataChanged())) {
            editRecord->remSignature(names, dates, times);
        }
    }

    QByteArray lines;
    const bool raw = faxItem && faxItem->rawEntry;
    if (faxStatus != FAX_NEW || raw) {
        if (!record || record->isChanged()) {
            const QString image = editRecord->getImageName();
            if (raw && (image.startsWith(QLatin1String("0000")) || image.startsWith(tr("raw data")))) {
                QString name;
                if (!getSequence(name)) {
                    error
                        = cause + (request->message.isEmpty() ? tr("No image name") : request->message.toHtmlEscaped());
                    return false;
                }
                editRecord->setField(2u, name);
            }
            PageLines::addRecord(lines, editRecord, hasRecord() && !record->isNew ? record : nullptr);
        }
    } else {
        // A new page's first save: "n|" whatever was typed.
        QByteArray d;
        PageLines::addRecord(d, editRecord, hasRecord() && !record->isNew ? record : nullptr);
        if (d.startsWith("d|"))
            d[0] = 'n';
        lines += d;
    }
    qcSave.center = siteNumber;
    qcSave.setRecord(record);
    qcSave.setModeLevel(EDC_Work(3), saveLevel);
    lines += qcSave.toSave();
    if (record) {
        const bool pendingAtZero = editRecord->getStatus() == 3 && editRecord->getLevel() == 0;
        QList<RSN_record *> reasons;
        record->getAllRSNs(reasons);
        for (RSN_record *r : std::as_const(reasons)) {
            RSN_record *stored = record->getRSN(unsigned(r->field), true);
            if (r->changed) {
                r->level = pendingAtZero ? 0 : saveLevel;
            } else if (r->level == 0 && editRecord->getStatus() != 3) {
                if (stored && stored->level != saveLevel && study)
                    r->modified = study->getReasonTimestamp();
                r->level = saveLevel;
            } else {
                if (!stored || pendingAtZero || stored->level == saveLevel)
                    continue;
                if (study)
                    r->modified = study->getReasonTimestamp();
                r->level = saveLevel;
            }
            PageLines::addReason(lines, r, stored, editRecord, studyNumber);
        }
    }
    if (lines.isEmpty())
        return true;
    lastPutBody = lines;
    if (!request->putRecord(quint64(editRecord->getPatientID()), editRecord->getPlateNumber(),
            editRecord->getVisitNumber(), QString::fromUtf8(lines), openedCopy())) {
        error = cause + writeRefusal(request->message, request->lastStatus);
        return false;
    }
    return true;
}

// The reason a delete sends, on field 4 (or 6 for a page moved to another
// study), approved at the save level, on the working copy when there is
// one.
void FaxView::addDeleteReason(unsigned field, const QString &text)
{
    Record *target = editRecord ? editRecord : record.data();
    if (!target || !record)
        return;
    pageSave.addReason(target,
        PageSave::stepReason(field, quint64(record->getPatientID()), record->getPlateNumber(), record->getVisitNumber(),
            saveLevel, text, study ? study->getReasonTimestamp() : QString()));
}

void FaxView::afterSave(int mode)
{
    if (!faxItem)
        return;
    if (faxItem->rawEntry && editRecord) {
        faxItem->setText(FaxTreeItem::ColName, editRecord->getImageName());
        faxItem->setText(FaxTreeItem::ColName4, QStringLiteral("20") + editRecord->getImageName());
        if (faxTree) {
            faxTree->viewport()->update();
            faxTree->resizeColumns();
        }
    }
    if (faxMenu)
        faxMenu->setFieldWidget(nullptr, nullptr, true);
    if (editRecord && mode != SAVE_DELETE) {
        Record *old = faxItem->getRecord();
        editRecord->recordSaved(old);
        if (old && old != editRecord) {
            if (editRecord->getSecondaryList().isEmpty())
                editRecord->getSecondaryList().swap(old->getSecondaryList());
            // The item's other slots may hold the old record; they are
            // emptied below.
            if (faxItem->getSecondary() == old)
                faxItem->setSecondary(nullptr);
            delete old;
        }
        faxItem->setRecord(editRecord);
        record = editRecord;
        editRecord = nullptr;
        if (dataWidget) {
            dataWidget->updateDbValue();
            EDC::highlightField(nullptr, false);
            EDC::resetField();
            EDC::setRecord(record, dataWidget, false);
        }
    }
    const int plateNumber = dataWidget && dataWidget->getPlate() ? int(dataWidget->getPlate()->getNumber()) : 0;
    if (!editRecord) {
        editRecord = newRecord(plateNumber);
        if (record)
            record->setNewRecPtr(editRecord);
    }
    // The query decoder reads the saved record from now on: the record it
    // read before may be gone.
    updateQcDecode();
    faxItem->clearFlagsOnSave();
    if (dataWidget && dataWidget->fieldCount() > 0) {
        const bool blocked = blockSignals(true);
        if (QWidget *editor = dataWidget->getFieldWidget(0)->widget())
            editor->setFocus();
        blockSignals(blocked);
    }
    const bool primary = record && faxItem->text(FaxTreeItem::ColName) == record->getImageName()
        && !(keyChangePending && becomeSecondary);
    if (mode == SAVE_FINAL || mode == SAVE_INCOMPLETE || mode == SAVE_PENDING)
        faxItem->setFaxStatus(mode, primary);
    const int st = faxItem->getFaxStatus();
    if (st >= FAX_FINAL && st <= FAX_PENDING && record) {
        faxItem->setText(FaxTreeItem::ColId, QString::number(record->getPatientID()));
        faxItem->setText(FaxTreeItem::ColVisit, QString::number(record->getVisitNumber()));
        faxItem->setText(FaxTreeItem::ColPlate, QString::number(record->getPlateNumber()));
        if (primary && faxTree)
            faxTree->updateFaxStatus(record->getPatientID(), int(record->getVisitNumber()),
                int(record->getPlateNumber()), record->getImageName(), st);
    }
    if (faxTree)
        faxTree->viewport()->update();
    pageOpen = false;
}

bool FaxView::isValueChanged()
{
    if (!pageOpen || !hasRecord() || !editRecord || editRecord->count() == 0)
        return false;
    if (keysEdited || record->count() != editRecord->count())
        return true;
    // Keys typed and checked stand in the record: they are a change until
    // the page is saved under them.
    if (faxItem && faxItem->keysDifferFromBackup())
        return true;
    if (PageViewShared::fieldsChanged(dataWidget, record) || PageViewShared::queriesChanged(editRecord))
        return true;
    QList<RSN_record *> reasons;
    editRecord->getAllRSNs(reasons);
    for (const RSN_record *r : std::as_const(reasons))
        if (r->changed)
            return true;
    return false;
}

void FaxView::slotPageDelete()
{
    if (!faxItem)
        return;
    const bool saved = faxItem->getFaxStatus() != FAX_NEW;
    const QString patient
        = faxItem->text(FaxTreeItem::ColId).isEmpty() ? tr("not identified") : faxItem->text(FaxTreeItem::ColId);
    const QString visitShown
        = faxItem->text(FaxTreeItem::ColVisit).isEmpty() ? tr("not identified") : faxItem->text(FaxTreeItem::ColVisit);
    const QString plateShown = faxItem->text(FaxTreeItem::ColPlate);
    const QString image = faxItem->text(FaxTreeItem::ColName);
    const QString pieces = tr("<br><b>Patient:</b> ") + patient.toHtmlEscaped() + tr(", <b>Visit:</b> ")
        + visitShown.toHtmlEscaped() + tr(", <b>Plate:</b> ") + plateShown.toHtmlEscaped() + tr("<br><b>Fax Name:</b> ")
        + image.toHtmlEscaped();
    QString reasonText;
    if (saved) {
        int queries = 0;
        int reasons = 0;
        if (record) {
            QList<QC_record *> qs;
            queries = record->getAllQCs(qs);
            QList<RSN_record *> rs;
            reasons = record->getAllRSNs(rs);
        }
        UnmarkForm form(this);
        form.setWindowTitle(tr("Ostrella - Delete This Page"));
        form.setButtonLabel(tr("&Apply"), tr("&Cancel"));
        form.setMesg(tr("<b>Warning:</b><br>This page has <b>%1</b> images, <b>%2</b> queries and <b>%3</b> reasons.")
                         .arg(record ? record->imageCount() : 1)
                         .arg(queries)
                         .arg(reasons)
            + tr("<br>All data, queries, reasons and images will be deleted.<br><br>A reason is required before "
                 "deleting this page"));
        form.setValue(tr("Record deleted by user action"));
        form.setMinimumSize(420, 220);
        if (form.exec() != 1)
            return;
        reasonText = form.getValue();
        const QString text = tr("<p align=\"center\">You are about to delete this page:") + pieces
            + QStringLiteral("</p>")
            + tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to delete this "
                 "page!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
        if (!EDC::verifyPassword(text, false, false, true))
            return;
    } else {
        AskForm ask(this);
        if (faxItem->rawEntry) {
            ask.setMesg(tr("Ostrella - Delete This Page"),
                tr("You are about to remove raw data entry<br>record from the record list."),
                tr("Continue - and remove this record?"), true);
            ask.setButtonLabel(tr("&Yes"), tr("&No"));
        } else {
            ask.setMesg(tr("Ostrella - Delete This Page"), tr("You are about to delete this page:") + pieces,
                tr("Are you sure you want to delete this page?"), true);
            ask.setDefaultButton(1);
            ask.setButtonLabel(tr("&Yes, Delete It"), tr("&No, Do Not Delete"));
        }
        ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
        if (ask.exec() != 1)
            return;
    }
    bool ok = false;
    if (saved) {
        if (!record)
            return;
        // The reason goes onto the page inside its save: a delete that stops
        // leaves neither it behind nor the page without a reason it held.
        ok = save(SAVE_DELETE, [this, reasonText] { addDeleteReason(4u, reasonText); });
    } else if (faxItem->rawEntry) {
        faxItem->setText(FaxTreeItem::ColName, tr("raw data"));
        faxItem->setText(FaxTreeItem::ColName4, tr("raw data"));
        if (faxTree)
            faxTree->viewport()->update();
        ok = true;
    } else {
        ok = faxTree && faxTree->requestDeleteFax(faxItem);
    }
    if (!ok)
        return;
    if (saved && faxTree)
        faxTree->updateFaxStatus(
            FaxTree::getPidNum(faxItem), FaxTree::getVstNum(faxItem), FaxTree::getPltNum(faxItem), image, FAX_DONE);
    else
        faxItem->setFaxStatus(FAX_DONE, true);
    if (!faxTree)
        return;
    faxTree->setValueChanged(false);
    faxTree->unlock();
    pageOpen = false;
    if (dataWidget)
        dataWidget->setCurrentIndex(0);
    FaxTreeItem *item = faxItem;
    if (!faxTree->nextFax()) {
        faxTree->slotAboutToChange(item);
        emit LastFaxProcessed();
    }
}
