/*
 * Supplies the separate steps behind a trigger request: cutting the check names out of its text,
 * testing its key, and building what takes the place of a missing or lost page. keyRefusal() needs
 * only the key and the user's permissions, not the page itself. newRecord() and newLostRsnRecord()
 * return new objects that the caller takes over, and lostRecordBody() turns the old page's reason
 * and marker into lines for the server.
 */
#include "editcheck/TriggerPages.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QRegularExpression>

TriggerEntry::TriggerEntry(quint64 id_, unsigned visit_, unsigned plate_, int status_, int level_, int action_)
    : id(id_)
    , visit(visit_)
    , plate(plate_)
    , status(status_)
    , level(level_)
    , action(action_)
{ }

// The page is deleted first; the members, the lock among them, are destroyed after this body has
// run.
TriggerEntry::~TriggerEntry()
{
    delete record;
}

void TriggerPages::addEcNames(const QString &text, QStringList &names, bool &all)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // Only the whole text counts as ALL. names is left as it is, and all is never set back to
    // false, so the results of several calls add up.
    if (t.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        all = true;
        return;
    }
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    // simplified() turns tabs and line breaks into blanks, and empty parts are skipped: "check1
    // check2,,check3" adds three names.
    names += t.simplified().split(separators, Qt::SkipEmptyParts);
}

Record *TriggerPages::newRecord(const Study *study, quint64 id, unsigned visit, unsigned plate)
{
    Plate *p = study ? study->getPlate(plate) : nullptr;
    if (!p)
        return nullptr;
    auto *r = new Record(p->recordFieldCount());
    r->setField(0, 3);
    r->setField(1, 0);
    r->setField(2, QStringLiteral("0000/0000000"));
    r->setField(3, study->getNumber());
    r->setField(4, plate);
    r->setField(5, visit);
    r->setField(6, static_cast<unsigned long long>(id));
    r->isNew = true;
    return r;
}

RSN_record *TriggerPages::newLostRsnRecord(const Study *study, quint64 id, unsigned visit, unsigned plate, int level)
{
    auto *r = new RSN_record(6);
    r->setKeys(id, plate, visit);
    r->status = 3;
    r->level = level;
    r->setText(QStringLiteral("Lost record replaced by vxtrigger"));
    const QString stamp = study ? study->getReasonTimestamp() : QString();
    r->created = stamp;
    r->modified = stamp;
    r->changed = true;
    return r;
}

// Returns the first reason met, with the permission asked last, on a key already in range. Plates
// from 501 up are refused even when the study has them; status and level are tested against their
// upper bounds only, so -1 passes.
QString TriggerPages::keyRefusal(const Study *study, const EdcUserPerm *perm, bool queued, quint64 id, unsigned visit,
    unsigned plate, int status, int level)
{
    const QString keys = QStringLiteral("[%1,%2,%3]").arg(id).arg(visit).arg(plate);
    if (queued)
        return tr("Record %1 already exists in vxtrigger queue.").arg(keys);
    if (!study || !study->getPlate(plate) || plate >= 501)
        return tr("Invalid plate number %1.").arg(plate);
    if (visit >= 65536)
        return tr("Invalid visit number %1.").arg(visit);
    if (status >= 4)
        return tr("Invalid status %1.").arg(status);
    if (level >= 8)
        return tr("Invalid level %1.").arg(level);
    if (!perm || !perm->isPlateVisible(id, visit, plate))
        return tr("No permission on key %1.").arg(keys);
    return QString();
}

// The timestamp and status changes are made on copies, so those of rec's own reason and marker
// stay as they are. The body is empty when rec has neither.
QByteArray TriggerPages::lostRecordBody(Record *rec, int studyNumber, bool own)
{
    QByteArray body;
    if (RSN_record *rsn = rec->getRSN(6, own)) {
        RSN_record copy(rsn->getRecordString(rec, studyNumber));
        copy.wildcardTimestamp(nullptr);
        body += "r|" + copy.getRecordString(rec, studyNumber).toUtf8() + "\r\n";
    }
    if (LOST_record *lost = rec->getLOST(true)) {
        LOST_record gone = *lost;
        gone.status = 7;
        body += "d|" + gone.getRecordString(rec, studyNumber).toUtf8() + "|\r\n";
    }
    return body;
}

const QList<TriggerPages::Sample> &TriggerPages::samples()
{
    static const QList<Sample> list {
        { 21, 5, 1, 1, "ALL" },
        { 22, 5, 2, 2, "check1, check2" },
        { 1, 102, 3, 1, "check1" },
        { 22, 6, 0, 0, "check1  check2,,check3" },
        { 30, 6, 1, 3, "" },
        { 51, 8, -1, 0, "all" },
    };
    return list;
}
