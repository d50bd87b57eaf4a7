// The query and reason operations of the record processor: what the batch
// handler's query and reason built-ins change on the working copy of the
// record being processed.

#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/PageData.h"
#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

namespace {

// Texts from a check: white space simplified, at most 500 characters, and
// no "|" that would split the line.
QString cleaned(const QString &text)
{
    QString t = text.simplified();
    t.truncate(500);
    t.replace(QLatin1Char('|'), QLatin1Char('?'));
    return t;
}

bool resolvedOrPending(const QC_record *q)
{
    return q && q->isResolved(true);
}

bool usable(FieldData *fd, Record *rec)
{
    return fd && fd->field && rec && rec->count() > 0;
}

} // namespace

int BatchEdit::workLevel(const Record *rec) const
{
    return work == EDC_WORK_EDIT && rec ? rec->getLevel() : signLevel;
}

int BatchEdit::firstProblem(Record *rec, int field) const
{
    const QList<int> codes = rec->qcMap.getProbList(field);
    if (codes.isEmpty())
        return 0;
    const QList<int> sorted = study ? study->qcProbMap.sortCodeList(codes) : codes;
    return sorted.isEmpty() ? 0 : sorted.first();
}

// The working copy's query of the field and problem; a query only the record
// has is first copied into the working copy. Null when neither has it.
QC_record *BatchEdit::workingQc(Record *rec, int field, int problem)
{
    Record *copy = rec->getNewRecPtr();
    if (!copy)
        return nullptr;
    if (QC_record *q = copy->getQC2(unsigned(field), problem))
        return q;
    QC_record *saved = rec->getQC2(unsigned(field), problem);
    if (!saved)
        return nullptr;
    const int studyNumber = study ? int(study->getNumber()) : 0;
    auto *q = new QC_record(saved->getRecordString(rec, studyNumber, 0));
    q->resolveMethod = saved->resolveMethod;
    return copy->addQC(q);
}

bool BatchEdit::ecAddQc(
    FieldData *fd, Record *rec, int problem, const QString &query, int usage, int type, const QString &note)
{
    if (!usable(fd, rec) || !rec->getNewRecPtr() || !study)
        return false;
    Record *copy = rec->getNewRecPtr();
    const unsigned index = fd->field->getNumber(true);
    auto *q = new QC_record(index);
    q->setKeys(quint64(rec->getPatientID()), rec->getPlateNumber(), rec->getVisitNumber());
    q->status = 1;
    q->level = signLevel;
    q->problem = problem;
    q->usage = usage;
    q->type = type;
    q->setQuery(cleaned(query));
    q->setNote(cleaned(note));
    q->name = fd->field->getDesc();
    q->setValue(cleaned(copy->getField(index)));
    q->created = study->getQueryTimestamp();
    q->modified = q->created;
    q->resolveMethod = 0;
    q->changed = true;
    copy->addQC(q);
    return true;
}

bool BatchEdit::ecModifyQc(FieldData *fd, Record *rec, int &problem, const QString &query, int usage, int type,
    const QString &note, int status, const QString &reply, bool stampReply)
{
    if (!usable(fd, rec) || !rec->getNewRecPtr() || !study)
        return false;
    Record *copy = rec->getNewRecPtr();
    const int index = int(fd->field->getNumber(true));
    if (problem == 0)
        problem = firstProblem(rec, index);
    QC_record *saved = rec->getQC2(unsigned(index), problem);
    QC_record *q = workingQc(rec, index, problem);
    if (!q)
        return false;

    const QString stamp = study->getQueryTimestamp();
    q->resolveMethod = 0;
    q->status = status;
    q->level = signLevel;
    q->problem = problem;
    q->type = type;
    q->usage = usage;
    q->setQuery(query);
    q->setNote(note);
    q->name = fd->field->getDesc();
    q->setValue(cleaned(copy->getField(unsigned(index))));
    if (reply.isEmpty())
        q->reply.clear();
    else if (stampReply)
        q->setQcReply(reply, stamp);
    else if (saved)
        q->setQcReply(saved->getQcReply(true), QString());

    const bool resolvedNow = status >= 3 && status <= 5;
    if (saved) {
        const bool differs = q->name != saved->name || q->value != saved->value || q->problem != saved->problem
            || q->usage != saved->usage || q->type != saved->type || q->query != saved->query || q->note != saved->note
            || q->reply != saved->reply;
        if (differs)
            q->modified = stamp;
        if (q->status != saved->status)
            q->resolved = resolvedNow ? stamp : QString();
        q->changed = differs || q->status != saved->status;
    } else {
        q->created = stamp;
        q->modified = stamp;
        q->resolved = resolvedNow ? stamp : QString();
        q->changed = true;
    }
    return true;
}

bool BatchEdit::ecDeleteQc(FieldData *fd, Record *rec, int &problem)
{
    if (!usable(fd, rec) || !rec->getNewRecPtr())
        return false;
    const int index = int(fd->field->getNumber(true));
    if (problem == 0)
        problem = firstProblem(rec, index);
    QC_record *q = workingQc(rec, index, problem);
    if (!q)
        return false;
    // Written with status 7: the server deletes it.
    q->status = 7;
    q->changed = true;
    q->revised = false;
    return true;
}

void BatchEdit::ecResolveQc(
    FieldData *fd, Record *rec, bool valueChanged, const QString &value, bool valueAccepted, bool missingCode)
{
    if (!usable(fd, rec) || !rec->getNewRecPtr() || !study)
        return;
    Record *copy = rec->getNewRecPtr();
    const unsigned index = fd->field->getNumber(true);
    const bool bad = valueChanged && !valueAccepted;
    EdcUserPerm *perm = study->getUserPerm();
    const quint64 pid = quint64(rec->getPatientID());
    const unsigned visit = rec->getVisitNumber();
    const unsigned plate = rec->getPlateNumber();
    const int level = workLevel(rec);

    QList<int> problems;
    for (QC_record *q : rec->getQcList(index))
        problems.append(q->problem);
    for (int problem : std::as_const(problems)) {
        QC_record *work = copy->getQC2(index, problem);
        QC_record *saved = rec->getQC2(index, problem);
        QC_record *q = work ? work : saved;
        if (!q || (work && work->isDeleted()))
            continue;
        if (!work && resolvedOrPending(saved))
            continue;
        if (q->isInternal())
            continue;
        // Only a query this mechanism resolved from a value is re-opened by
        // a bad one.
        if (resolvedOrPending(work) && (!bad || (work->resolveMethod != 3 && work->resolveMethod != 4)))
            continue;

        bool act = false;
        switch (q->problem) {
        case 3:
        case 4:
        case 5:
        case 6:
            act = !valueChanged;
            break;
        case 21:
        case 22:
        case 23:
            act = false;
            break;
        case 1:
        case 2:
            if (valueChanged && q->type == 1)
                act = false;
            else if (!work || !bad)
                act = true;
            else
                act = resolvedOrPending(work);
            break;
        default:
            act = !valueChanged && study->qcProbMap.isUserCode(q->problem)
                && study->qcProbMap.isAutoResolve(q->problem);
            break;
        }
        if (!act)
            continue;
        const bool allowed = saved
            ? perm
                && (perm->modifyQc(pid, visit, plate, rec->getLevel(), level)
                    || perm->ecModifyQc(pid, visit, plate, rec->getLevel(), level))
            : perm && (perm->createQc(pid, visit, plate, level) || perm->ecCreateQc(pid, visit, plate, level));
        if (!allowed)
            continue;

        const QString stamp = study->getQueryTimestamp();
        if (!work)
            work = workingQc(rec, int(index), problem);
        if (!work)
            continue;
        if ((problem == 1 || problem == 2) && valueChanged) {
            if (resolvedOrPending(work) && !valueAccepted) {
                work->status = (!saved || resolvedOrPending(saved)) ? 1 : saved->status;
                work->resolved.clear();
                work->resolveMethod = 0;
            } else if (valueAccepted && !resolvedOrPending(work)) {
                work->status = missingCode ? 3 : 5;
                work->resolveMethod = missingCode ? 4 : 3;
                work->resolved = stamp;
            }
        }
        if (!valueChanged && !resolvedOrPending(work)) {
            work->status = 0;
            work->resolved.clear();
            work->resolveMethod = 2;
        }
        work->level = level;
        work->setValue(valueChanged ? value : copy->getField(index));
        work->changed = true;
        if (saved) {
            const bool differs = work->status != saved->status || work->name != saved->name
                || work->value != saved->value || work->problem != saved->problem || work->usage != saved->usage
                || work->type != saved->type || work->query != saved->query || work->note != saved->note
                || work->reply != saved->reply;
            if (differs)
                work->modified = QStringLiteral("*");
            work->changed = differs;
            work->created = saved->created;
        }
    }
}

QString BatchEdit::ecAddReason(FieldData *fd, Record *rec, const QString &text)
{
    if (!usable(fd, rec) || !rec->getNewRecPtr() || !study)
        return QString();
    Record *copy = rec->getNewRecPtr();
    const unsigned index = fd->field->getNumber(true);
    const quint64 pid = quint64(rec->getPatientID());
    const unsigned visit = rec->getVisitNumber();
    const unsigned plate = rec->getPlateNumber();

    // A reason the checks set themselves is approved like any other: only
    // with the right to approve, never by its wording alone.
    const int level = rec->isNew ? signLevel : rec->getLevel();
    EdcUserPerm *perm = study->getUserPerm();
    const bool approved = perm && perm->ecApproveRsn(pid, visit, plate, level, signLevel);
    const int status = approved ? 1 : 3;

    RSN_record *work = copy->getRSN(index, true);
    if (work && work->status == 4)
        work = nullptr;
    RSN_record *saved = rec->getRSN(index, true);
    if (saved && saved->status == 4)
        saved = nullptr;

    const QString stamp = study->getReasonTimestamp();
    QString stored = text;
    stored.replace(QLatin1Char('|'), QLatin1Char('?'));
    stored.truncate(500);
    if (!work && saved) {
        // Changed on a copy: the record's own reason stays the saved version.
        work = new RSN_record(saved->getRecordString(rec, int(study->getNumber())));
        copy->addRSN(work);
    }
    if (!work) {
        work = new RSN_record(index);
        work->setKeys(pid, plate, visit);
        work->setText(stored);
        work->code.clear();
        work->level = signLevel;
        work->created = stamp;
        work->modified = stamp;
        work->status = status;
        work->added = true;
        work->changed = true;
        copy->addRSN(work);
    } else {
        work->setText(stored);
        work->code.clear();
        work->level = signLevel;
        const bool asSaved
            = saved && saved->status == work->status && saved->code == work->code && saved->text == work->text;
        if (!asSaved) {
            work->created = stamp;
            work->modified = stamp;
            work->status = status;
            work->changed = true;
        }
    }
    if (!work->changed)
        return QString();
    ecResolveQc(fd, rec, false, copy->getField(index), false, false);
    return work->text;
}

bool BatchEdit::isNeedReason(int recordIndex, const QString &) const
{
    if (!study || !pageData || !record)
        return false;
    FieldData *fd = pageData->getFieldDataByNumber(recordIndex);
    if (!fd || !fd->field || fd->isKeyField())
        return false;
    Record *copy = record->getNewRecPtr();
    RSN_record *current = copy ? copy->getRSN(unsigned(recordIndex), true) : nullptr;
    if (!current)
        current = record->getRSN(unsigned(recordIndex), true);
    if (current && current->status == 4)
        current = nullptr;
    RSN_record *saved = record->getRSN(unsigned(recordIndex), true);
    if (saved && saved->status == 4)
        saved = nullptr;
    const int level = work == EDC_WORK_EDIT ? record->getLevel() : signLevel;
    EdcUserPerm *perm = study->getUserPerm();
    const quint64 pid = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber();
    const unsigned plate = record->getPlateNumber();
    if (current) {
        // Made during this run: the change is already explained.
        if (!saved)
            return true;
        return perm && perm->modifyRsn(pid, visit, plate, record->getLevel(), level);
    }
    if (newPage || record->isNew || (handler && handler->isAutoReasonOff()))
        return false;
    return perm && perm->createRsn(pid, visit, plate, level);
}
