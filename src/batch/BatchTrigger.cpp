// The trigger queue of a batch run: pages of the same patient that a
// record's plate-exit checks ask to run, examined, locked and read at once,
// and run by the record processor after the record itself is written and
// unlocked.

#include "batch/BatchTrigger.h"

#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/PageData.h"
#include "editcheck/TriggerPages.h"
#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

#include <QDebug>

#include <utility>

TriggerData::TriggerData(
    quint64 id_, unsigned visit_, unsigned plate_, int status_, int level_, const QString &names, int action_)
    : TriggerEntry(id_, visit_, plate_, status_, level_, action_)
{
    parse_ec_names(names);
}

void TriggerData::parse_ec_names(const QString &text)
{
    TriggerPages::addEcNames(text, ecNames, allChecks);
}

// ---- the queue -----------------------------------------------------------------------

BatchTrigger::BatchTrigger(DEdavor *r, QObject *parent)
    : QObject(parent)
    , study(r ? r->getStudy() : nullptr)
    , runner(r)
{ }

BatchTrigger::~BatchTrigger()
{
    clear();
    delete candidate;
}

void BatchTrigger::clear()
{
    qDeleteAll(std::exchange(pages, {}));
}

Record *BatchTrigger::newRecord(quint64 id, unsigned visit, unsigned plate) const
{
    return TriggerPages::newRecord(study, id, visit, plate);
}

RSN_record *BatchTrigger::newLostRsnRecord() const
{
    return TriggerPages::newLostRsnRecord(study, curId, curVisit, curPlate, curLevel);
}

bool BatchTrigger::requestRecord(quint64 id, unsigned visit, unsigned plate)
{
    delete candidate;
    candidate = nullptr;
    runner->setErrMesg(QString());
    Record *r = runner->reqGetRecord(id, visit, plate, false);
    if (!r) {
        // A key without a page answers 404: the page is made new.
        if (runner->lastStatus() == 404) {
            errMesg.clear();
            return true;
        }
        errMesg = runner->getErrMesg();
        return errMesg.isEmpty();
    }
    if (r->getField(0) == QLatin1String("9")) {
        errMesg = tr("No permission on rcord [%1,%2,%3].").arg(id).arg(visit).arg(plate);
        delete r;
        return false;
    }
    candidate = r;
    return true;
}

bool BatchTrigger::refuse(const QString &text)
{
    errMesg = text;
    delete candidate;
    candidate = nullptr;
    return false;
}

bool BatchTrigger::addTrigData(
    quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &names, int action)
{
    curId = id;
    curVisit = visit;
    curPlate = plate;
    curStatus = status;
    curLevel = level;
    delete candidate;
    candidate = nullptr;
    const QString keys = QStringLiteral("[%1,%2,%3]").arg(id).arg(visit).arg(plate);
    Plate *p = study ? study->getPlate(plate) : nullptr;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const QString refused
        = TriggerPages::keyRefusal(study, perm, getTrigData(id, visit, plate), id, visit, plate, status, level);
    if (!refused.isEmpty())
        return refuse(refused);
    // Held here until the entry takes it: a refusal on the way lets it go.
    LockHandle held = runner ? runner->takeLock(id, visit, plate) : LockHandle();
    if (!held)
        return refuse(tr("Record %1 in use.").arg(keys));
    if (!requestRecord(id, visit, plate))
        return refuse(errMesg);

    const auto defaultNew = [this] {
        if (curStatus < 1 || curLevel < 1) {
            curStatus = 3;
            curLevel = 0;
        }
    };
    if (!candidate) {
        defaultNew();
        if (!perm->createData(id, visit, plate, curLevel))
            return refuse(tr("No permission to create record %1.").arg(keys));
    } else if (candidate->isLost(false)) {
        LOST_record *lost = candidate->getLOST(true);
        const int lostLevel = lost ? lost->level : 0;
        if (!perm->deleteData(id, visit, plate, lostLevel, lostLevel))
            return refuse(tr("No permission to delete lost record %1.").arg(keys));
        const int recLevel = candidate->getLevel();
        if (candidate->getQC(6) && !perm->deleteQc(id, visit, plate, recLevel, recLevel))
            return refuse(tr("No permission to delete QC for lost record %1.").arg(keys));
        defaultNew();
        if (!perm->createData(id, visit, plate, curLevel))
            return refuse(tr("No permission to create record %1.").arg(keys));
        candidate->addRSN(newLostRsnRecord());
    } else {
        const int fields = candidate->count() + (p->sequenceCoded ? 0 : 1);
        if (fields != int(p->getFieldList(false).size()) + 9 || !candidate->fitsItsPlate())
            return refuse(tr("Record %1 does not match plate definition.").arg(keys));
        if (curStatus < 1)
            curStatus = candidate->getStatus();
        if (curLevel < 1)
            curLevel = candidate->getLevel();
        const int recLevel = candidate->getLevel();
        if (!perm->modifyData(id, visit, plate, recLevel, curLevel)
            && !perm->ecModifyData(id, visit, plate, recLevel, curLevel))
            return refuse(tr("No permission to modify record %1.").arg(keys));
    }
    auto *entry = new TriggerData(id, visit, plate, curStatus, curLevel, names, action);
    entry->lock = std::move(held);
    entry->record = candidate ? candidate : newRecord();
    candidate = nullptr;
    pages.append(entry);
    return true;
}

bool BatchTrigger::deleteLostRecord(TriggerData *entry, bool send)
{
    if (!runner || !entry || !entry->record || !entry->record->isLost(false))
        return false;
    const QByteArray body = TriggerPages::lostRecordBody(entry->record, study ? int(study->getNumber()) : 0, true);
    if (send && !runner->reqPutRecord(entry->id, entry->visit, entry->plate, body))
        return false;
    Record *fresh = newRecord(entry->id, entry->visit, entry->plate);
    if (!fresh)
        return false;
    fresh->setField(0, entry->status);
    fresh->setField(1, entry->level);
    fresh->setField(2, entry->imageName);
    delete entry->record;
    entry->record = fresh;
    return true;
}

void BatchTrigger::dump() const
{
    for (int i = 0; i < pages.size(); ++i) {
        const TriggerData *t = pages.at(i);
        qDebug("\n++ Recd %d [%lld,%d,%d]:", i + 1, qint64(t->id), int(t->visit), int(t->plate));
        qDebug("     ecs='%s'", qPrintable(t->ecNames.join(QLatin1String("; "))));
    }
}

void BatchTrigger::test(quint64 id)
{
    // The samples, then the first again: a page asked for twice.
    QList<TriggerPages::Sample> samples = TriggerPages::samples();
    samples.append(samples.first());
    for (const TriggerPages::Sample &s : samples)
        if (!addTrigData(id, s.visit, s.plate, s.status, s.level, QString::fromLatin1(s.names), 0))
            qDebug("\n*** %s", qPrintable(errMesg));
}

// ---- running the queue -------------------------------------------------------------

QString batchKeyText(QString value, const Field *field, bool dropDashes)
{
    if (!field)
        return value;
    QString format = field->getFormat();
    if (dropDashes)
        format.remove(QLatin1Char('-'));
    const int length = format.isEmpty() ? int(field->getStoreLen()) : int(format.size());
    if (length <= 0)
        return value;
    if (value.size() < length)
        value = QString(length - value.size(), QLatin1Char('0')) + value;
    while (value.size() > length && value.startsWith(QLatin1Char('0')))
        value.remove(0, 1);
    return value;
}

bool BatchEdit::getSequence(QString &name)
{
    if (!study)
        return false;
    name = study->getSequence();
    if (name != QLatin1String("0000"))
        return true;
    const QString prefix = runner ? runner->reqSequence() : QString();
    if (prefix.isEmpty())
        return false;
    study->setSeqPrefix(prefix);
    name = study->getSequence();
    return true;
}

bool BatchEdit::runTriggerQueue(bool recordOk)
{
    bool result = true;
    if (trigger && trigger->count() > 0 && recordOk) {
        if (handler)
            handler->addTraceMarker(QStringLiteral("\n> Firing triggers:"));
        // Entries a running page queues are run in the same pass.
        for (int i = 0; i < trigger->count(); ++i) {
            TriggerData *entry = trigger->getTrigData(i);
            if ((applyFlags & (1 | 4)) && entry->record
                && entry->record->getField(2).startsWith(QLatin1String("0000"))) {
                QString name;
                if (!getSequence(name)) {
                    // The pages not run are still logged as not written.
                    if (runner)
                        runner->setErrMesg(tr("Unable to get a new image name for record [%1,%2,%3].")
                                               .arg(entry->id)
                                               .arg(entry->visit)
                                               .arg(entry->plate));
                    for (int j = i; j < trigger->count(); ++j) {
                        TriggerData *left = trigger->getTrigData(j);
                        if (batchLog && left->record) {
                            batchLog->logRecordStart(left->record);
                            batchLog->logRecordEnd(runner ? runner->getErrMesg() : QString());
                        }
                    }
                    result = false;
                    break;
                }
                entry->record->setField(2, name);
                entry->imageName = name;
            }
            Record logged(entry->record ? LocalLine::ofPage(*entry->record) : LocalLine::ofFile(QString()));
            if (entry->record && entry->record->isLost(false)) {
                logged.setField(0, 3);
                logged.setField(1, 0);
            }
            if (batchLog)
                batchLog->logRecordStart(&logged);
            result = runTrigger(entry);
            if (batchLog)
                batchLog->logRecordEnd(result ? QString() : (runner ? runner->getErrMesg() : QString()));
        }
        if (handler)
            handler->addTraceMarker(QStringLiteral("\n> End of triggers"));
        // The queued pages go with the queue: nothing here may point at them.
        record = nullptr;
        pageData = nullptr;
        fieldData = nullptr;
    }
    if (trigger)
        trigger->clear();
    return result;
}

bool BatchEdit::runTrigger(TriggerData *entry)
{
    // The queued page is the current record for its run; the batch's own
    // record is done with.
    startRecord(entry ? entry->record : nullptr, entry);
    if (!entry || !record || !study)
        return false;
    pageData = pageDataMap->getPageData(int(entry->plate));
    if (!pageData)
        return false;
    // A lost page loses its marker on the server only when the new page
    // can be written with it: without the data bit it is replaced in
    // memory only.
    bool markerRemoved = false;
    if (record->isLost(false)) {
        markerRemoved = applyFlags & 1;
        if (!trigger->deleteLostRecord(entry, markerRemoved))
            return false;
        record = entry->record;
    }

    // The page runs at the level the check asked for, then the batch's own
    // settings apply again.
    struct Restore
    {
        BatchEdit *edit;
        int level;
        int mode;
        bool page;
        ~Restore()
        {
            edit->signLevel = level;
            edit->work = mode;
            edit->newPage = page;
            if (edit->handler)
                edit->handler->setRecord(nullptr, nullptr, nullptr);
            edit->triggerData = nullptr;
        }
    } restore { this, signLevel, work, newPage };
    signLevel = entry->level;
    work = EDC_WORK_MODIFY;
    newPage = record->isNew;

    delete workingCopy;
    workingCopy = newRecord(int(entry->plate));
    if (!workingCopy)
        return false;
    for (int i = 0; i < workingCopy->count(); ++i)
        workingCopy->setField(unsigned(i), record->getField(unsigned(i)));
    record->setNewRecPtr(workingCopy);
    const int n = workingCopy->count();
    const bool restated
        = record->isNew || record->isStatusMissing() || (record->getStatus() == 3 && record->getLevel() == 0);
    if (restated) {
        workingCopy->setField(0, entry->status);
        workingCopy->setField(1, entry->level);
        workingCopy->setField(unsigned(n - 3), entry->status);
    }
    if (handler)
        handler->setRecord(record, pageData, entry);
    if ((entry->allChecks || !entry->ecNames.isEmpty()) && !ecPlateEnter())
        return false;

    const int studyNumber = int(study->getNumber());
    const int site = int(study->centers.FindCenter(entry->id));
    QByteArray data;
    const bool changed = record->isChanged();
    if (changed || record->getStatus() != entry->status || restated || record->getLevel() != entry->level) {
        QString image = workingCopy->getField(2);
        if (image.startsWith(QLatin1String("0000"))) {
            if (!getSequence(image)) {
                if (runner)
                    runner->setErrMesg(tr("Unable to get a new image name for record [%1,%2,%3].")
                                           .arg(entry->id)
                                           .arg(entry->visit)
                                           .arg(entry->plate));
                return false;
            }
            workingCopy->setField(2, image);
            entry->imageName = image;
        }
        if (Plate *p = study->getPlate(entry->plate)) {
            workingCopy->setField(5, batchKeyText(workingCopy->getField(5), p->getField(5), false));
            workingCopy->setField(6, batchKeyText(workingCopy->getField(6), p->getField(6), entry->plate == 501));
        }
        // The page takes the status and level the check asked for.
        workingCopy->setField(0, entry->status);
        workingCopy->setField(unsigned(n - 3), entry->status);
        workingCopy->setField(1, entry->level);
        if (entry->status == 1 && hasProblem()) {
            workingCopy->setField(0, 2);
            workingCopy->setField(unsigned(n - 3), 2);
        }
        for (int i = 7; i < n - 3; ++i) {
            if (FieldData *fd = pageData->getFieldDataByNumber(i))
                workingCopy->setField(unsigned(i), fd->fieldValueToSave(workingCopy->getField(unsigned(i))));
        }
        // A new page (a lost page's replacement too) is written whole: it
        // matches its own defaults, yet does not exist until it is sent.
        if ((record->isChanged() || record->isNew) && (applyFlags & 1)) {
            data = dataLine();
        }
    }

    QByteArray queryLines;
    QByteArray reasonLines;
    QList<QC_record *> queries;
    record->getAllQCs(queries);
    for (QC_record *q : std::as_const(queries)) {
        QC_record *saved = record->getQC2(unsigned(q->field), q->problem);
        // Page-level queries too are written when a check made or changed
        // them here, so a missing-page query is never lost.
        if (saved && !q->changed)
            continue;
        q->level = entry->level;
        if ((applyFlags & 1) || ((applyFlags & 4) && !restated)) {
            queryLines += queryLine(q, saved, studyNumber, site);
        }
    }
    QList<RSN_record *> reasons;
    record->getAllRSNs(reasons);
    for (RSN_record *rsn : std::as_const(reasons)) {
        RSN_record *saved = record->getRSN(unsigned(rsn->field), true);
        if (saved && !rsn->changed)
            continue;
        rsn->level = entry->level;
        if (applyFlags & 1) {
            reasonLines += reasonLine(rsn, saved, studyNumber);
        }
    }
    const bool ok = saveLines(entry->id, entry->visit, entry->plate, data, queryLines, reasonLines);
    if (!ok && markerRemoved && runner)
        runner->setErrMesg(tr("Lost record marker of [%1,%2,%3] removed, but the new record was not written: %4")
                               .arg(entry->id)
                               .arg(entry->visit)
                               .arg(entry->plate)
                               .arg(runner->getErrMesg()));
    return ok;
}
