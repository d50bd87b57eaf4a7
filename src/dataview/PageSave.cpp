/*
 * Gives a page save a way back. begin copies the fields, queries, reasons and lost markers of two
 * records, the steps that follow register undo and commit callbacks, and then either stop or
 * commit ends the run. stop runs the undo callbacks backwards and rewrites the records from their
 * copies; commit runs its own callbacks and drops the copies. Callbacks are kept only between
 * begin and that end.
 */
#include "dataview/PageSave.h"

#include "model/Record.h"

#include <algorithm>

void PageSave::RecordState::take(Record *r)
{
    record = r;
    queries.clear();
    reasons.clear();
    lost = nullptr;
    if (!r)
        return;
    fields = r->fields;
    // Each entry pairs the live pointer with a copy of the object, so restore can tell an object
    // that is still in place from one it has to rebuild.
    for (QC_record *q : r->qcMap.getAllQc(true))
        queries.emplace_back(q, *q);
    for (RSN_record *rsn : std::as_const(r->reasons))
        reasons.emplace_back(rsn, *rsn);
    lost = r->lost;
    if (lost)
        lostValue = *lost;
}

void PageSave::RecordState::restore(QList<RSN_record *> &aside) const
{
    if (!record)
        return;
    record->fields = fields;
    // The queries likewise: one a step added goes, one it dropped comes
    // back from its value.
    QList<QC_record *> now = record->qcMap.getAllQc(true);
    for (QC_record *q : std::as_const(now))
        if (std::none_of(queries.begin(), queries.end(), [q](const auto &kept) { return kept.first == q; }))
            record->qcMap.deleteQc(q);
    // A step may have deleted the query behind the kept pointer, so the pointer is only compared
    // with the current list and is written through after a match.
    for (const auto &[q, value] : queries) {
        if (now.contains(q))
            *q = value;
        else
            record->qcMap.addQc(new QC_record(value));
    }
    // The reasons in their order of the start: one a step added goes, one
    // it put aside comes back itself, one it freed comes back from its
    // value.
    QList<RSN_record *> held = record->reasons;
    QList<RSN_record *> back;
    // With A and B at the start, a step that swaps A for C leaves B and C in held and A in aside.
    // A is taken from aside, B from held, and C stays in held to be deleted below.
    for (const auto &[rsn, value] : reasons) {
        if (held.removeOne(rsn) || aside.removeOne(rsn)) {
            *rsn = value;
            back.append(rsn);
        } else {
            back.append(new RSN_record(value));
        }
    }
    qDeleteAll(held);
    record->reasons = back;
    // The lost marker: one a step put on goes, one it took off comes back.
    if (record->lost == lost) {
        if (lost)
            *lost = lostValue;
    } else {
        delete record->lost;
        record->lost = lost ? new LOST_record(lostValue) : nullptr;
    }
}

void PageSave::addReason(Record *holder, RSN_record *reason)
{
    if (!holder || !reason)
        return;
    if (active)
        for (int i = 0; i < holder->reasons.size(); ++i)
            if (holder->reasons.at(i)->field == reason->field) {
                // Taken out without being deleted, because restore looks for this same pointer in
                // aside.
                aside.append(holder->reasons.takeAt(i));
                break;
            }
    holder->addRSN(reason);
}

RSN_record *PageSave::stepReason(
    unsigned field, quint64 pid, unsigned plate, unsigned visit, int level, const QString &text, const QString &stamp)
{
    auto *reason = new RSN_record(field);
    reason->setKeys(pid, plate, visit);
    reason->status = 1;
    reason->level = level;
    reason->setText(text);
    reason->created = stamp;
    reason->modified = stamp;
    reason->changed = true;
    return reason;
}

bool PageSave::begin(Record *storedRecord, Record *workRecord)
{
    if (active)
        return false;
    active = true;
    undo.clear();
    commits.clear();
    done.clear();
    stored.take(storedRecord);
    // One record passed for both is taken once; the null work state makes its restore return at
    // once.
    work.take(workRecord != storedRecord ? workRecord : nullptr);
    return true;
}

void PageSave::onStop(std::function<void()> step)
{
    if (active)
        undo.push_back(std::move(step));
}

void PageSave::onCommit(std::function<void()> step)
{
    if (active)
        commits.push_back(std::move(step));
}

void PageSave::stop()
{
    if (!active)
        return;
    // Cleared first, so a callback that calls onStop or stop again finds no running save and
    // cannot change undo while it is being walked.
    active = false;
    // The members first, the last kept first: a working copy a step
    // replaced is the view's again before its fields come back.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
    undo.clear();
    commits.clear();
    // Both restores draw on the same aside list and remove what they put back, so the deletion
    // below frees just the rest.
    work.restore(aside);
    stored.restore(aside);
    qDeleteAll(aside);
    aside.clear();
    work = RecordState();
    stored = RecordState();
}

void PageSave::commit()
{
    if (!active)
        return;
    active = false;
    for (const auto &step : commits)
        step();
    qDeleteAll(aside);
    aside.clear();
    undo.clear();
    commits.clear();
    work = RecordState();
    stored = RecordState();
}

QString PageSave::stopText(const QString &cause) const
{
    return stopText(cause, done);
}

QString PageSave::stopText(const QString &cause, const QString &wentThrough)
{
    const QString text = tr("Error in saving record changes.<br>Cause: ") + cause.toHtmlEscaped();
    return wentThrough.isEmpty() ? text : text + QStringLiteral("<br>") + wentThrough;
}

QString PageSave::withWentThrough(const QString &text) const
{
    return done.isEmpty() ? text : text + QStringLiteral("<br>") + done;
}

QString PageSave::routedNotDeleted()
{
    return tr("The page was sent to the router but was not deleted from this study.");
}
