// The batch handler's query and reason built-ins. Nothing is asked: a
// query or reason of the record being processed changes through the record
// processor and is saved with the record, a missing-page query of another
// page is written at once, and every action and refusal goes to the run log.

#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "batch/PageData.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcQueries.h"
#include "entry/FieldData.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

#include <QMap>

namespace {

using EcQueries::callText;
using EcQueries::fitted;

// Whitespace is collapsed before the cut, so runs of blanks do not use up the 500 characters. The
// bar separates the fields of a stored line and would split the text in two; swapping it one for
// one after the cut keeps the length. " dose | unit " becomes "dose ? unit".
QString cleaned(const QString &text)
{
    QString t = text.simplified();
    t.truncate(500);
    t.replace(QLatin1Char('|'), QLatin1Char('?'));
    return t;
}

} // namespace

// A record without fields counts as no record here, the same as a null or lost one. The handlers
// below ask this before they read queries or reasons from the record.
bool BatchEC::hasLiveRecord() const
{
    return record && record->count() > 0 && !record->isLost(false);
}

// Compares keys alone: an empty or lost record can still match. Callers therefore ask
// hasLiveRecord() separately, and a match without a live record is answered as "nothing there"
// instead of being looked up through batch. Without a record the answer is false.
bool BatchEC::isCurrentKeys(quint64 id, unsigned visit, unsigned plateNumber) const
{
    return record && quint64(record->getPatientID()) == id && record->getVisitNumber() == visit
        && record->getPlateNumber() == plateNumber;
}

int BatchEC::newItemLevel() const
{
    if (!batchEdit)
        return 1;
    return EcQueries::newItemLevel(record, batchEdit->workMode(), batchEdit->signOffLevel());
}

int BatchEC::writeLevel() const
{
    // Without an edit object there is no work mode or sign-off level to go by, so the record's own
    // level stands, or 1 when there is no record either.
    if (!batchEdit)
        return record ? record->getLevel() : 1;
    return EcQueries::writeLevel(record, batchEdit->workMode(), batchEdit->signOffLevel());
}

// Gives an empty string when the page has no such field, so a log call can use the result without
// a test. The log's own form of the name is preferred while a log is attached.
QString BatchEC::fieldName(int field) const
{
    FieldData *fd = pageData ? pageData->getFieldDataByNumber(field) : nullptr;
    if (!fd || !fd->field)
        return QString();
    return batchLog ? batchLog->decodedName(fd->field) : fd->field->getDecodedName();
}

// ---- queries of the record being processed ------------------------------------------

QC_record *BatchEC::getQcRecord(int field, bool missingPageOnly, int problem) const
{
    return EcQueries::pickQuery(study, record, field, missingPageOnly, problem);
}

// The lines carry the keys of the record being processed.
QString BatchEC::getQcAttrValues(int field, int attribute) const
{
    return EcQueries::attrValues(study, record, field, attribute, record);
}

int BatchEC::anyqc_handler(int field, int problem)
{
    if (!hasLiveRecord())
        return 0;
    return EcQueries::queryAnswer(getQcRecord(field, false, problem));
}

QByteArray BatchEC::anyqc2_handler(int field)
{
    // QByteArray("") is empty but not null, unlike a default-constructed one. The text handlers
    // here return it for "nothing", so a caller that uses the data pointer gets an empty string.
    if (!hasLiveRecord())
        return QByteArray("");
    return fitted(getQcAttrValues(field, 0));
}

QByteArray BatchEC::qcinfo2_handler(quint64 id, unsigned visit, unsigned plateNumber, int field, int attribute)
{
    if (!study)
        return QByteArray("");
    if (isCurrentKeys(id, visit, plateNumber))
        return hasLiveRecord() ? fitted(getQcAttrValues(field, attribute)) : QByteArray("");
    // The order matters: isQcExist() takes the keys, while getQcAttrValues() below takes just the
    // attribute and so depends on the lookup made here. Plate 0 is refused before the lookup.
    if (!batch || plateNumber == 0 || !batch->isQcExist(id, plateNumber, visit, field))
        return QByteArray("");
    tellMisfit();
    return fitted(batch->getQcAttrValues(attribute));
}

QByteArray BatchEC::qcinfo_handler(quint64 id, unsigned visit, unsigned plateNumber, int field, int problem)
{
    if (!study)
        return QByteArray("");
    if (isCurrentKeys(id, visit, plateNumber)) {
        return EcQueries::queryLine(hasLiveRecord() ? getQcRecord(field, false, problem) : nullptr, record, record);
    }
    QByteArray line;
    // The returned code is not needed: the line is cleared at the start of that call, so an empty
    // line already means that nothing was found. The last statement then turns a possibly null
    // array into a non-null empty one.
    getQCrecord_handler(id, visit, plateNumber, unsigned(field), line, false, problem);
    return line.isEmpty() ? QByteArray("") : line;
}

int BatchEC::getQCrecord_handler(quint64 id, unsigned visit, unsigned plateNumber, unsigned field, QByteArray &out,
    bool missingPageFirst, int problem)
{
    // Cleared before the first refusal, so a caller that reuses its buffer cannot take an earlier
    // query's line for this one.
    out.clear();
    if (!study || !batch || plateNumber == 0 || !batch->isQcExist(id, plateNumber, visit, int(field)))
        return 0;
    tellMisfit();
    return EcQueries::takeLine(batch->getQcRecordString(missingPageFirst, problem), out);
}

int BatchEC::getRsnRecordFromDB(quint64 id, unsigned visit, unsigned plateNumber, int field, QByteArray &out)
{
    out.clear();
    // Works like the query lookup above: isRsnExist() has to succeed with these keys first,
    // because getReplyText() is given none of its own.
    if (!study || !batch || plateNumber == 0 || !batch->isRsnExist(id, plateNumber, visit, field))
        return 0;
    tellMisfit();
    return EcQueries::takeLine(batch->getReplyText(), out);
}

int BatchEC::anympqc_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    if (isCurrentKeys(id, visit, plateNumber)) {
        return hasLiveRecord() && EcQueries::hasMissingPageQuery(record) ? 1 : 0;
    }
    QByteArray line;
    // Missing-page queries sit on field 6, the same field mpqc_handler() and delmpqc_handler()
    // use. Finding a line is not enough: its problem code is tested afterwards, so another kind of
    // query on that field does not make the answer 1.
    if (!getQCrecord_handler(id, visit, plateNumber, 6, line, true, 0))
        return 0;
    return EcQueries::missingPageCode(line) ? 1 : 0;
}

// ---- adding and editing ----------------------------------------------------------------

int BatchEC::addqc_handler(
    int field, int problem, const QString &query, int usage, int type, const QString &note, int, const char *)
{
    if (!study || !hasLiveRecord() || !pageData || !batchEdit)
        return 0;
    FieldData *fd = pageData->getFieldDataByNumber(field);
    if (!fd || !fd->field)
        return 0;
    // The same problem code may be on a field once. Status 7 is the deleted state, so a deleted
    // query does not stand in the way: with code 2 at status 7 the call goes on, with code 2 at
    // any other status it returns 0.
    if (QC_record *q = record->getQC2(unsigned(field), problem); q && q->status != 7)
        return 0;
    // In a study that allows one query per field, the problem code no longer matters. The working
    // copy is searched as well as the record, so a query added by an earlier check in this run
    // also blocks a second one.
    if (!study->multipleQC) {
        Record *copy = record->getNewRecPtr();
        if ((copy && copy != record && copy->getQC(unsigned(field), true)) || record->getQC(unsigned(field), true))
            return 0;
    }
    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber();
    const unsigned plateNumber = record->getPlateNumber();
    const int level = newItemLevel();
    EdcUserPerm *perm = study->getUserPerm();
    // Either right is enough, the ordinary one or the one for edit checks. A refusal is logged
    // with done as 0 and the text as the check gave it; the entry after a successful add has done
    // as 1 and the cleaned text.
    if (!perm || (!perm->createQc(id, visit, plateNumber, level) && !perm->ecCreateQc(id, visit, plateNumber, level))) {
        if (batchLog) {
            report(tr("No permission to add QC."));
            batchLog->logAddQc(problem, usage, type, 1, 0, fieldName(field), query, note);
        }
        return 0;
    }
    if (!study->qcProbMap.isDefined(problem)) {
        report(tr("Invalid problem code '%1' specified in edit check: %2").arg(problem).arg(callText()));
        return 0;
    }
    if ((type != 1 && type != 2) || (usage != 1 && usage != 2))
        return 0;
    // A missing-page code fits just a record at level 0. This also stops mpqc_handler() for the
    // current page, which comes through here with code 23.
    if (record->getLevel() > 0 && EcQueries::isMissingPageProblem(problem))
        return 0;
    const QString text = cleaned(query);
    const QString noteText = cleaned(note);
    if (!batchEdit->ecAddQc(fd, record, problem, text, usage, type, noteText))
        return 0;
    if (batchLog)
        batchLog->logAddQc(problem, usage, type, 1, 1, fieldName(field), text, noteText);
    return 1;
}

// The changes are an array closed by an entry with position -1; a null array is read as no
// changes. Values are first gathered in local variables and handed to the edit object at the end,
// so a refusal halfway leaves the query as it was.
int BatchEC::editqc_handler(int field, const qcedit_data *changes, const char *label)
{
    if (!study || !pageData || !hasLiveRecord() || !batchEdit)
        return 0;
    FieldData *fd = pageData->getFieldDataByNumber(field);
    if (!fd || !fd->field)
        return 0;
    Record *copy = record->getNewRecPtr();
    if (copy == record)
        copy = nullptr;

    int problem = 0;
    // The code at position 14 selects the query and must be known before the other entries are
    // read, wherever it stands in the array. The first such entry counts.
    for (const qcedit_data *c = changes; c && c->position != -1; ++c) {
        if (c->position == 14) {
            problem = QString::fromUtf8(c->value ? c->value : "").toInt();
            break;
        }
    }
    // Kept apart from the code itself because 0 is ambiguous: text that is no number also gives 0.
    // With an entry { 14, "0" } the query with code 0 is looked up; with no such entry the lookup
    // goes by field alone.
    bool hasProblem = false;
    for (const qcedit_data *c = changes; c && c->position != -1; ++c)
        hasProblem = hasProblem || c->position == 14;
    QC_record *saved = nullptr;
    QC_record *working = nullptr;
    if (hasProblem) {
        saved = record->getQC2(unsigned(field), problem);
        working = copy ? copy->getQC2(unsigned(field), problem) : nullptr;
    } else {
        saved = record->getQC(unsigned(field), true);
        working = copy ? copy->getQC(unsigned(field), true) : nullptr;
    }
    // The working copy wins because an earlier check may have changed the query there. The saved
    // one is still kept, since it decides below which right is needed.
    QC_record *q = working ? working : saved;
    if (!q || q->status == 7)
        return 0;
    if (!hasProblem)
        problem = 0;

    const int queryLevel = saved ? record->getLevel() : newItemLevel();
    const int level = writeLevel();
    int status = q->status;
    int type = q->type;
    int usage = q->usage;
    QString text = q->query;
    QString note = q->note;
    QString reply = q->getQcReply(true);
    if (!reply.isEmpty())
        reply = q->getQcReply(false);
    bool remove = false;
    bool replyChanged = false;

    for (const qcedit_data *c = changes; c && c->position != -1; ++c) {
        const QString value = QString::fromUtf8(c->value ? c->value : "");
        int n = 0;
        // One bad entry refuses the whole edit, including the good entries before it. On success n
        // holds the number read from the value, which the cases for status, type and usage rely
        // on.
        const QString bad = EcQueries::badCode(
            study, c->position, value, saved ? saved->problem : -1, EcQueries::CodeText::Lenient, "BatchEC", n);
        if (!bad.isEmpty()) {
            report(bad);
            return 0;
        }
        switch (c->position) {
        case 0:
            status = n;
            // Status 7 turns the edit into a deletion. It is set anew for each status entry, so of
            // { 0, "7" } followed by { 0, "3" } the last one holds and nothing is deleted.
            remove = n == 7;
            break;
        case 11:
            reply = cleaned(value);
            // For a query not yet saved a given reply counts as changed; for a saved one it must
            // differ from the saved reply, so giving the same text again does not mark it.
            replyChanged = !saved || reply != saved->getQcReply(true);
            break;
        case 15:
            type = n;
            break;
        case 16:
            text = cleaned(value);
            break;
        case 17:
            note = cleaned(value);
            break;
        case 21:
            usage = n;
            break;
        // Position 14 ends up here: it has passed the code check, but it served to find the query
        // and is not a value to change.
        default:
            break;
        }
    }

    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber();
    const unsigned plateNumber = record->getPlateNumber();
    EdcUserPerm *perm = study->getUserPerm();
    const QString name = fieldName(field);
    // Reads the query back from the working copy after the edit, so the log shows what was stored
    // and not what was asked for. Without a copy or a match the gathered values stay and null is
    // returned. Usage is brought to 1 or 2: a stored 0 is logged as 1.
    auto refresh = [&](int code) {
        if (QC_record *w = copy ? copy->getQC2(unsigned(field), code) : nullptr) {
            status = w->status;
            text = w->query;
            type = w->type;
            note = w->note;
            reply = w->reply;
            usage = w->usage == 2 ? 2 : 1;
            return w;
        }
        return static_cast<QC_record *>(nullptr);
    };

    // A saved query needs the right to delete or to modify it; one only in
    // the working copy, the right to create one.
    const bool allowed = perm
        && (saved ? (remove ? perm->deleteQc(id, visit, plateNumber, queryLevel, level)
                        || perm->ecDeleteQc(id, visit, plateNumber, queryLevel, level)
                            : perm->modifyQc(id, visit, plateNumber, queryLevel, level)
                        || perm->ecModifyQc(id, visit, plateNumber, queryLevel, level))
                  : perm->createQc(id, visit, plateNumber, level) || perm->ecCreateQc(id, visit, plateNumber, level));
    if (!allowed) {
        if (saved && batchLog) {
            report(remove ? tr("No permission to delete QC") : tr("No permission to modify QC"));
            batchLog->logEditQc(problem, usage, type, status, 0, name, text, note, reply, true);
        }
        return 0;
    }
    if (remove) {
        if (!batchEdit->ecDeleteQc(fd, record, problem))
            return 0;
        if (batchLog) {
            // The label comes from delmpqc_handler() and selects the log entry that names the page
            // by its keys. qstrcmp() accepts a null label, which then simply does not match.
            if (qstrcmp(label, "vxdelmapqc") == 0) {
                batchLog->logDelMpQc(1, qint64(id), int(visit), int(plateNumber));
            } else {
                refresh(problem);
                batchLog->logEditQc(problem, usage, type, status, 1, name, text, note, reply, true);
            }
        }
        return 1;
    }
    if (!batchEdit->ecModifyQc(fd, record, problem, text, usage, type, note, status, reply, replyChanged))
        return 0;
    if (batchLog) {
        QC_record *w = refresh(problem);
        batchLog->logEditQc(problem, usage, type, status, 1, name, text, note, reply, w && w->changed);
    }
    return 1;
}

// ---- missing-page queries ----------------------------------------------------------------

// Another page's missing-page query goes to the server at once when the
// batch applies data or query changes; otherwise the check is answered as
// if it were written, but the log (logged) says it was not: done is only
// what the server took.
int BatchEC::putOtherPage(quint64 id, unsigned visit, unsigned plateNumber, const QByteArray &body, int &logged)
{
    logged = 0;
    // Callers must have checked batch and batchEdit, as both are used here without a test. With
    // mode 2, 2 & 5 is 0, so nothing is sent and the result is 1 with logged 0; with mode 4 the
    // body is sent, and a refusal gives 0 for both.
    if (!(batchEdit->currentWhichMode() & (1 | 4)))
        return 1;
    if (batch->reqPutRecord(id, visit, plateNumber, body)) {
        logged = 1;
        return 1;
    }
    report(batch->getErrMesg());
    return 0;
}

int BatchEC::mpqc_handler(
    quint64 id, unsigned visit, unsigned plateNumber, const QString &query, int usage, int type, const QString &note)
{
    if (!study)
        return 0;
    if (isCurrentKeys(id, visit, plateNumber))
        return addqc_handler(6, 23, query, usage, type, note, 0, "vxaddmpqc");
    if (!batch || !batchEdit)
        return 0;
    const unsigned site = study->centers.FindCenter(id);
    if (!study->centers.getCenter(site))
        return 0;
    const int level = batchEdit->signOffLevel();
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm || (!perm->createQc(id, visit, plateNumber, level) && !perm->ecCreateQc(id, visit, plateNumber, level)))
        return 0;
    // A page whose line does not fit is not known to be missing.
    QByteArray existing;
    // The page has to be read before misfitRead() is asked about that read, so these tests cannot
    // change places. The last one keeps a page from getting a second missing-page query.
    if (getrecord_handler(id, visit, plateNumber, existing) == 0 || !batch->misfitRead().isEmpty()
        || anympqc_handler(id, visit, plateNumber) == 1)
        return 0;

    const QByteArray body
        = EcQueries::newMissingPageBody(study, id, visit, plateNumber, level, usage, type, query, note, int(site));
    int logged = 0;
    const int ok = putOtherPage(id, visit, plateNumber, body, logged);
    if (batchLog)
        batchLog->logAddMpQc(23, usage, type, 1, logged, qint64(id), int(visit), int(plateNumber), query, note);
    return ok;
}

int BatchEC::delmpqc_handler(quint64 id, unsigned visit, unsigned plateNumber)
{
    if (!study)
        return 0;
    if (isCurrentKeys(id, visit, plateNumber)) {
        if (!hasLiveRecord())
            return 0;
        QC_record *q = getQcRecord(6, true, 0);
        if (!q || q->status == 7)
            return 0;
        // Needs a name of its own: the array below holds just a pointer into it, which must stay
        // valid until editqc_handler() returns. For code 23 the changes are status "7" and
        // position 14 "23", so that very query is found and deleted.
        const QByteArray problemText = QByteArray::number(q->problem);
        const qcedit_data changes[] = { { 0, "7" }, { 14, problemText.constData() }, { -1, nullptr } };
        return editqc_handler(6, changes, "vxdelmapqc");
    }
    if (!batch || !batchEdit)
        return 0;
    QByteArray line;
    if (!getQCrecord_handler(id, visit, plateNumber, 6, line, true, 0))
        return 0;
    QC_record q(QString::fromUtf8(line));
    EdcUserPerm *perm = study->getUserPerm();
    // The line may be of another query on field 6, so its code is tested before anything is
    // written. The query's own level is given twice because the deletion leaves it where it is.
    if (!EcQueries::isMissingPageProblem(q.problem) || !perm
        || (!perm->deleteQc(id, visit, plateNumber, q.level, q.level)
            && !perm->ecDeleteQc(id, visit, plateNumber, q.level, q.level)))
        return 0;
    // The line keeps the site the server gave the query.
    const QByteArray body = EcQueries::deletedMissingPageBody(q, study, q.center);
    int logged = 0;
    const int ok = putOtherPage(id, visit, plateNumber, body, logged);
    if (batchLog)
        batchLog->logDelMpQc(logged, qint64(id), int(visit), int(plateNumber));
    return ok;
}

// ---- reasons -----------------------------------------------------------------------------

QByteArray BatchEC::addreason_handler(int field, const QString &text, int, const char *autoText)
{
    if (!study || !hasLiveRecord() || !pageData || !batchEdit)
        return QByteArray("");
    FieldData *fd = pageData->getFieldDataByNumber(field);
    if (!fd || !fd->field)
        return QByteArray("");
    RSN_record *existing = record->getRSN(unsigned(field), true);
    // Cleaned like query text, but without the cut at 500 characters.
    QString clean = text.simplified();
    clean.replace(QLatin1Char('|'), QLatin1Char('?'));
    const quint64 id = quint64(record->getPatientID());
    const unsigned visit = record->getVisitNumber();
    const unsigned plateNumber = record->getPlateNumber();
    const int level = writeLevel();
    EdcUserPerm *perm = study->getUserPerm();
    const bool allowed = perm
        && (existing
                ? perm->modifyRsn(id, visit, plateNumber, record->getLevel(), level)
                : perm->createRsn(id, visit, plateNumber, level) || perm->ecCreateRsn(id, visit, plateNumber, level));
    const QString name = fieldName(field);
    if (!allowed) {
        if (batchLog) {
            report(existing ? tr("No permission to modify reason.") : tr("No permission to create reason."));
            batchLog->logRsn(0, name, clean, true);
        }
        return QByteArray("");
    }
    // A function and not a value, because the flag has to be read after ecAddReason() has run.
    auto mark = [&] {
        RSN_record *r = record->getRSN(unsigned(field), false);
        return r && r->changed;
    };
    QString stored;
    if (!clean.isEmpty()) {
        stored = batchEdit->ecAddReason(fd, record, clean);
        if (batchLog) {
            // The log code tells what became of the text: 0 when nothing was stored, 1 when it was
            // stored as given, 2 when something else was stored. For 0 the log shows the text
            // asked for, since there is no stored one.
            const int code = stored.isEmpty() ? 0 : stored == clean ? 1 : 2;
            batchLog->logRsn(code, name, stored.isEmpty() ? clean : stored, mark());
        }
    } else if (autoText && *autoText) {
        // Reached when the check gave no text of its own. The batch's reason comes first; failing
        // that, an autoText of "ageCheck" gives "Set by edit check ageCheck". With neither text
        // nor autoText nothing is stored and the answer is empty.
        QString reason = batchEdit->currentBatchRsn();
        if (reason.isEmpty())
            reason = QStringLiteral("Set by edit check ") + QString::fromUtf8(autoText);
        stored = batchEdit->ecAddReason(fd, record, reason);
        if (batchLog)
            batchLog->logRsn(1, name, stored, mark());
    }
    return fitted(stored);
}

QByteArray BatchEC::getreason_handler(quint64 id, unsigned visit, unsigned plateNumber, int field)
{
    if (isCurrentKeys(id, visit, plateNumber)) {
        if (!hasLiveRecord())
            return QByteArray("");
        return EcQueries::reasonLine(record->getRSN(unsigned(field), false), record);
    }
    QByteArray line;
    getRsnRecordFromDB(id, visit, plateNumber, field, line);
    return line.isEmpty() ? QByteArray("") : line;
}

int BatchEC::anyreason_handler(quint64 id, unsigned visit, unsigned plateNumber, unsigned field)
{
    if (isCurrentKeys(id, visit, plateNumber)) {
        if (!hasLiveRecord())
            return 0;
        RSN_record *r = record->getRSN(field, false);
        return r ? EcQueries::reasonAnswer(r->status, r->getStatusCode()) : 0;
    }
    QByteArray line;
    if (!getRsnRecordFromDB(id, visit, plateNumber, int(field), line))
        return 0;
    // The line is parsed back into a reason so that both paths get their answer from the same
    // function, by status and status code.
    const RSN_record r(QString::fromUtf8(line));
    return EcQueries::reasonAnswer(r.status, r.getStatusCode());
}
