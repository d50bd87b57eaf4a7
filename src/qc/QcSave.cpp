/*
 * Turns the queries of one record into the lines sent with its page save. Study, record, mode and
 * level are set first; toSave() then walks the queries, skips the page-level ones and those with
 * nothing to send, and settles level and stamps before it writes a line. It writes to the query
 * objects themselves, so a call changes what a later call finds.
 */
#include "qc/QcSave.h"

#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/WireText.h"

#include <cstdio>

namespace {

// The line fields that a change of status alone leaves as they were: the
// status, the modify stamp and the resolve stamp.
bool sameButStatus(const QString &a, const QString &b)
{
    QStringList x = WireText::splitFields(a);
    QStringList y = WireText::splitFields(b);
    if (x.size() != y.size())
        return false;
    // Goes from the highest index down, so that taking one field out does not shift the ones still
    // to be removed.
    for (int i : { 20, 19, 0 }) {
        if (i < x.size()) {
            x.removeAt(i);
            y.removeAt(i);
        }
    }
    return x == y;
}

} // namespace

QcSave::QcSave() = default;

QcSave::~QcSave() = default;

void QcSave::setStudy(Study *s)
{
    study = s;
}

void QcSave::setRecord(Record *r)
{
    // Neither pointer is owned or watched here, so the record must outlive its use by toSave().
    record = r;
    newRecord = r ? r->getNewRecPtr() : nullptr;
}

void QcSave::setModeLevel(EDC_Work mode, int saveLevel)
{
    workMode = mode;
    level = saveLevel;
}

QByteArray QcSave::toSave()
{
    QByteArray out;
    if (!study || !record || !newRecord)
        return out;
    const int studyNumber = int(study->getNumber());
    // A page made in the client and not yet stored is pending as well.
    const bool pending = newRecord->getStatus() == 3;
    const bool pendingAtZero = pending && newRecord->getLevel() == 0;
    QList<QC_record *> queries;
    record->getAllQCs(queries);
    for (QC_record *q : std::as_const(queries)) {
        if (q->problem >= 21 && q->problem <= 23)
            continue;
        QC_record *p = record->getQC2(unsigned(q->field), q->problem);
        if (q->changed) {
            q->level = pendingAtZero ? 0 : (workMode == EDC_WORK_EDIT ? newRecord->getLevel() : level);
        } else if (q->level == 0 && !pending) {
            // Compared before the level is set: p may be q itself, and after the assignment the
            // two levels would always agree.
            if (p && p->level != level)
                q->modified = study->getQueryTimestamp();
            q->level = level;
        } else if (p && (workMode == EDC_WORK_VALIDATE || workMode == EDC_WORK_DDE) && !pendingAtZero
            && p->level != level) {
            q->modified = study->getQueryTimestamp();
            q->level = level;
        } else {
            continue;
        }

        // The server's stamps stay where the query kept its meaning.
        if (p && p != q) {
            if (q->isResolved(true) && q->created != p->created)
                q->created = p->created;
            if (q->created == p->created) {
                // Both lines are built with the same study and site number, so neither can make
                // them differ.
                if (sameButStatus(
                        q->getRecordString(newRecord, studyNumber, 0), p->getRecordString(newRecord, studyNumber, 0)))
                    q->modified = p->modified;
                if (p->isResolved(false) && !p->resolved.isEmpty() && q->status == p->status)
                    q->resolved = p->resolved;
            }
        }

        // The line is built from a copy parsed out of the query's text, so the wildcard stamps
        // never reach the query itself.
        QC_record sent(q->getRecordString(newRecord, studyNumber, center));
        if (q == p)
            sent.modified = QStringLiteral("*");
        sent.wildcardTimestamp(p);
        out += "q|" + sent.getRecordString(nullptr, studyNumber, -1).toUtf8() + "\r\n";
    }
    return out;
}

void QcSave::dump()
{
    // Runs the whole of toSave(), level and stamp updates included, so it is more than a look at
    // the lines.
    const QList<QByteArray> lines = toSave().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            std::fprintf(stderr, ">> %s\n", line.constData());
    }
}
