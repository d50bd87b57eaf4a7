#include "batch/BatchEdit.h"

#include "batch/BatchEC.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/PageData.h"
#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/WireText.h"

BatchEdit::BatchEdit(DEdavor *r)
    : QObject(r)
    , runner(r)
    , handler(r ? r->batchHandler() : nullptr)
    , study(r ? r->getStudy() : nullptr)
{
    trigger = new BatchTrigger(r, this);
    pageDataMap = new PageDataMap(study, this);
    taskKeys = r ? r->getTaskKeyList() : nullptr;
}

BatchEdit::~BatchEdit()
{
    delete workingCopy;
}

void BatchEdit::setBatchLog(BatchLog *log)
{
    batchLog = log;
}

Record *BatchEdit::newRecord(int plateNumber)
{
    if (plateNumber < 1 || !study)
        return nullptr;
    Plate *p = study->getPlate(unsigned(plateNumber));
    if (!p) {
        qDebug("invalid plate number: %d", plateNumber);
        return nullptr;
    }
    const int n = int(p->getFieldList(false).size()) - (p->sequenceCoded ? 0 : 1) + 9;
    auto *r = new Record(n);
    r->setField(0, 3);
    r->setField(1, 0);
    r->setField(4, plateNumber);
    return r;
}

bool BatchEdit::ready() const
{
    return study && pageData && record && record->count() > 0;
}

const BatchEdit::ProcNames &BatchEdit::procsOf(const FieldData *fd)
{
    auto it = procNames.find(fd);
    if (it == procNames.end()) {
        const Field *f = fd->field;
        it = procNames.insert(fd, { f->getPreProc(), f->getPostProc(), f->getPageBeginProc(), f->getPageEndProc() });
    }
    return it.value();
}

bool BatchEdit::execEnterProc(FieldData *fd, bool own)
{
    if (!fd || !handler || !fd->field)
        return true;
    const ProcNames &procs = procsOf(fd);
    const QString name = own ? procs.entry : procs.pageEntry;
    const EC_ProcType kind = own ? EC_PROC_FIELD_ENTRY : EC_PROC_PAGE_ENTRY;
    // A list none of whose calls would run leaves the field unprepared.
    if (handler->runsAnyCall(name)) {
        handler->setFieldData(fd, kind);
        handler->execProc(name, kind);
    }
    return true;
}

bool BatchEdit::execLeaveProc(FieldData *fd, bool own)
{
    if (!fd || !handler || !fd->field)
        return true;
    const ProcNames &procs = procsOf(fd);
    const QString name = own ? procs.exit : procs.pageExit;
    const EC_ProcType kind = own ? EC_PROC_FIELD_EXIT : EC_PROC_PAGE_EXIT;
    // A list none of whose calls would run leaves the field unprepared.
    if (handler->runsAnyCall(name)) {
        handler->setFieldData(fd, kind);
        handler->execProc(name, kind);
    }
    return true;
}

bool BatchEdit::walk(bool plateEnter)
{
    if (!ready())
        return true;
    const QList<FieldData *> &fields = pageData->getFieldDataList();
    QList<int> processed;
    int pos = 0;
    while (pos < fields.size()) {
        int chain = 0;
        int at = pos;
        int resume = pos + 1;
        while (at >= 0) {
            if (processed.contains(at))
                break;
            FieldData *fd = fields.at(at);
            fieldData = fd;
            if (batchLog)
                batchLog->logFieldStart(fd->field);
            if (plateEnter) {
                if (handler)
                    handler->setBatchMoveto(0);
                execEnterProc(fd, false);
                if (handler)
                    handler->setBatchMoveField(false);
            } else {
                execEnterProc(fd, true);
                if (handler) {
                    handler->setBatchMoveto(0);
                    handler->setBatchMoveField(false);
                }
                execLeaveProc(fd, true);
            }
            if (batchLog)
                batchLog->logFieldEnd();
            ++chain;
            processed.append(at);
            const int target = handler ? handler->getBatchMoveto() : 0;
            if (target <= 0) {
                resume = qMax(resume, at + 1);
                break;
            }
            handler->setBatchMoveto(0);
            if (chain > movetoMax)
                return false;
            int next = -1;
            for (int i = 0; i < fields.size(); ++i) {
                if (!processed.contains(i) && fields.at(i)->field
                    && int(fields.at(i)->field->getNumber(true)) == target) {
                    next = i;
                    break;
                }
            }
            if (next < 0) {
                resume = qMax(resume, at + 1);
                break;
            }
            // The walk goes on after the target: the fields between are passed over.
            resume = next + 1;
            at = next;
        }
        pos = resume;
    }
    return true;
}

bool BatchEdit::ecPlateEnter()
{
    return walk(true);
}

bool BatchEdit::ecFieldProcs()
{
    return walk(false);
}

bool BatchEdit::ecPlateLeave()
{
    if (!ready())
        return true;
    for (FieldData *fd : pageData->getFieldDataList()) {
        fieldData = fd;
        if (batchLog)
            batchLog->logFieldStart(fd->field);
        execLeaveProc(fd, false);
        if (batchLog)
            batchLog->logFieldEnd();
    }
    return true;
}

int BatchEdit::problemCnt() const
{
    if (!pageData || !workingCopy)
        return 0;
    int n = 0;
    for (FieldData *fd : pageData->getFieldDataList()) {
        const int state = int(fd->getColorCode(workingCopy, false));
        if (state == 3 || state == 4)
            ++n;
    }
    return n;
}

bool BatchEdit::hasProblem() const
{
    if (!pageData || !workingCopy)
        return false;
    for (FieldData *fd : pageData->getFieldDataList()) {
        const int state = int(fd->getColorCode(workingCopy, false));
        if (state == 3 || state == 4)
            return true;
    }
    return false;
}

QByteArray BatchEdit::dataLine() const
{
    // Fields that need no escaping read back from their line as they are:
    // the copy takes them straight, unless the line would read back
    // otherwise (no field at all after an empty first one, or the eight
    // fields of a lost record).
    const QStringList fields = workingCopy->fields.toList();
    bool plain = fields.size() >= 2 && !fields.first().isEmpty()
        && !(fields.size() == 8 && fields.at(0) == QLatin1String("0") && fields.at(1) == QLatin1String("0"));
    bool ascii = true;
    for (qsizetype i = 0; plain && i < fields.size(); ++i) {
        const QString &f = fields.at(i);
        plain = !WireText::needsEscape(f);
        for (qsizetype k = 0; ascii && k < f.size(); ++k)
            ascii = f.at(k).unicode() < 0x80;
    }
    if (plain) {
        Record line;
        line.fields = fields;
        line.wildcardTimestamp(record);
        if (ascii) {
            // Plain ASCII: the line's bytes are its fields' own.
            QByteArray out;
            line.appendWireLine(out);
            return out;
        }
        return "d|" + line.getRecordString().toUtf8() + "|\r\n";
    }
    Record line(LocalLine::ofPage(*workingCopy));
    line.wildcardTimestamp(record);
    return "d|" + line.getRecordString().toUtf8() + "|\r\n";
}

namespace {

// Whether two query lines differ at most in the query's status and its
// modification and resolution stamps.
bool onlyStatusDiffers(const QString &a, const QString &b)
{
    QStringList x = a.split(QLatin1Char('|'));
    QStringList y = b.split(QLatin1Char('|'));
    if (x.size() != y.size() || x.size() < 4)
        return false;
    // The line ends with the creation, modification and resolution stamps
    // and the usage; it begins with the status.
    for (QStringList *parts : { &x, &y }) {
        parts->removeAt(parts->size() - 2);
        parts->removeAt(parts->size() - 2);
        parts->removeFirst();
    }
    return x == y;
}

} // namespace

QByteArray BatchEdit::queryLine(QC_record *q, QC_record *saved, int studyNumber, int site) const
{
    QC_record copy(q->getRecordString(workingCopy, studyNumber, site));
    // A query changed in its status alone (put to pending by a reason,
    // resolved) keeps the saved modification stamp, and a resolved one kept
    // resolved its resolution stamp.
    if (saved && saved != q && saved->created == q->created) {
        if (onlyStatusDiffers(copy.getRecordString(workingCopy, studyNumber, site),
                saved->getRecordString(workingCopy, studyNumber, site)))
            copy.modified = saved->modified;
        if (saved->status >= 3 && saved->status <= 5 && !saved->resolved.isEmpty() && q->status == saved->status)
            copy.resolved = saved->resolved;
    }
    if (saved == q)
        copy.modified = QStringLiteral("*");
    copy.wildcardTimestamp(saved);
    return "q|" + copy.getRecordString(workingCopy, studyNumber, site).toUtf8() + "\r\n";
}

QByteArray BatchEdit::reasonLine(RSN_record *rsn, RSN_record *saved, int studyNumber) const
{
    RSN_record copy(rsn->getRecordString(workingCopy, studyNumber));
    if (saved == rsn)
        copy.modified = QStringLiteral("*");
    copy.wildcardTimestamp(saved);
    return "r|" + copy.getRecordString(workingCopy, studyNumber).toUtf8() + "\r\n";
}

void BatchEdit::startRecord(Record *r, TriggerData *entry)
{
    record = r;
    triggerData = entry;
    fieldData = nullptr;
    pageData = nullptr;
    body.clear();
    if (handler)
        handler->setRecord(nullptr, nullptr, nullptr);
}

bool BatchEdit::execRecord(Record *r)
{
    // The runner owns and deletes the records; the working copy is ours.
    startRecord(r, nullptr);
    trigger->clear();
    if (!r || r->count() == 0)
        return false;
    pageData = pageDataMap->getPageData(int(r->getPlateNumber()));
    if (!pageData)
        return false;
    delete workingCopy;
    workingCopy = newRecord(int(r->getPlateNumber()));
    if (!workingCopy)
        return false;
    for (int i = 0; i < workingCopy->count(); ++i)
        workingCopy->setField(unsigned(i), r->getField(unsigned(i)));
    r->setNewRecPtr(workingCopy);
    if (handler)
        handler->setRecord(r, pageData, nullptr);

    if (!ecPlateEnter() || !ecFieldProcs())
        return false;
    ecPlateLeave();

    // Only a final record's problems change what is written.
    const bool final = r->isFinal();
    const bool problems = final && hasProblem();
    const int studyNumber = int(study->getNumber());
    const int site = int(study->centers.FindCenter(quint64(r->getPatientID())));
    const int n = workingCopy->count();
    const bool relevel = work == EDC_WORK_VALIDATE && whenMode == 1;

    bool dataChanged = r->isChanged() || (relevel && r->getLevel() != signLevel);
    QByteArray data;
    if (dataChanged) {
        workingCopy->setField(unsigned(n - 1), QStringLiteral("*"));
        if (work == EDC_WORK_VALIDATE)
            workingCopy->setField(1, signLevel);
        if (final && problems) {
            workingCopy->setField(0, 2);
            workingCopy->setField(unsigned(n - 3), 2);
        }
        for (int i = 7; i < n - 3; ++i) {
            if (FieldData *fd = pageData->getFieldDataByNumber(i))
                workingCopy->setField(unsigned(i), fd->fieldValueToSave(workingCopy->getField(unsigned(i))));
        }
        if (applyFlags & 1)
            data = dataLine();
    }

    // Queries and reasons: the record's own, as read, until the checks' query
    // and reason operations change them; each is written when it is new,
    // marked changed, or re-levelled. The queries go with the data ("data &
    // qc") as with "qc only", the reasons with the data.
    QByteArray queryLines;
    QByteArray reasonLines;
    int lines = 0;
    // The levels as read, put back when the server refuses the save.
    QList<QPair<int *, int>> levelsRead;
    QList<QC_record *> queries;
    r->getAllQCs(queries);
    for (QC_record *q : std::as_const(queries)) {
        QC_record *saved = r->getQC2(unsigned(q->field), q->problem);
        // A page-level query goes with the page only when a check made or
        // changed it here (the missing-page query of this very page); it is
        // never re-levelled.
        if (q->problem >= 21 && q->problem <= 23 && saved && !q->changed)
            continue;
        int level = signLevel;
        if (saved) {
            if (q->changed)
                level = work == EDC_WORK_VALIDATE ? signLevel : saved->level;
            else if (relevel && q->level != signLevel)
                level = signLevel;
            else
                continue;
        }
        levelsRead.append({ &q->level, q->level });
        q->level = level;
        if (applyFlags & (1 | 4)) {
            queryLines += queryLine(q, saved, studyNumber, site);
            ++lines;
        }
    }
    QList<RSN_record *> reasons;
    r->getAllRSNs(reasons);
    for (RSN_record *rsn : std::as_const(reasons)) {
        RSN_record *saved = r->getRSN(unsigned(rsn->field), true);
        int level = signLevel;
        if (saved) {
            if (rsn->changed)
                level = work == EDC_WORK_VALIDATE ? signLevel : saved->level;
            else if (relevel && rsn->level != signLevel)
                level = signLevel;
            else
                continue;
        }
        levelsRead.append({ &rsn->level, rsn->level });
        rsn->level = level;
        if (applyFlags & 1) {
            reasonLines += reasonLine(rsn, saved, studyNumber);
            ++lines;
        }
    }
    if (!dataChanged && final && problems && lines > 0) {
        if (work == EDC_WORK_VALIDATE)
            workingCopy->setField(1, signLevel);
        workingCopy->setField(0, 2);
        workingCopy->setField(unsigned(n - 3), 2);
        workingCopy->setField(unsigned(n - 1), QStringLiteral("*"));
        if (applyFlags & 1)
            data = dataLine();
    }
    const bool ok = saveLines(
        quint64(r->getPatientID()), r->getVisitNumber(), r->getPlateNumber(), data, queryLines, reasonLines);
    if (!ok) {
        for (const auto &l : std::as_const(levelsRead))
            *l.first = l.second;
    }
    return ok;
}

bool BatchEdit::saveLines(quint64 id, unsigned visit, unsigned plate, const QByteArray &data,
    const QByteArray &queryLines, const QByteArray &reasonLines)
{
    body = data + queryLines + reasonLines;
    if (body.isEmpty())
        return true;
    if (!runner || !runner->reqPutRecord(id, visit, plate, body))
        return false;
    // The log counts as done only what the server has now taken.
    if (batchLog)
        batchLog->logRecordSaved((data.isEmpty() ? 0 : BatchSavedData) | (queryLines.isEmpty() ? 0 : BatchSavedQueries)
            | (reasonLines.isEmpty() ? 0 : BatchSavedReasons));
    if (makeTaskKey && taskKeys)
        taskKeys->append(qint64(id), int(visit), int(plate), QString());
    return true;
}
