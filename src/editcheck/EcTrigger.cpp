#include "editcheck/EcTrigger.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"

#include <QRegularExpression>

TrigData::TrigData(
    quint64 id_, unsigned visit_, unsigned plate_, int status_, int level_, const QString &names, int action_)
    : id(id_)
    , visit(visit_)
    , plate(plate_)
    , status(status_)
    , level(level_)
    , action(action_)
{
    parseEcNames(names);
}

TrigData::~TrigData()
{
    delete record;
}

void TrigData::parseEcNames(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    ecNames.clear();
    allChecks = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    if (t.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        allChecks = true;
        return;
    }
    ecNames = t.simplified().split(separators, Qt::SkipEmptyParts);
}

EcTrigger::EcTrigger(Study *s, DB *connection, EdcUserPerm *permissions, QObject *parent)
    : QObject(parent)
    , study(s)
    , db(connection)
    , perm(permissions)
{
    request = new EdcRequest(connection, this);
    request->setStudy(s);
}

EcTrigger::~EcTrigger()
{
    clear();
    delete fetchedRecord;
}

TrigData *EcTrigger::getTrigData(int index) const
{
    return index >= 0 && index < queue.size() ? queue.at(index) : nullptr;
}

TrigData *EcTrigger::getTrigData(quint64 id, unsigned visit, unsigned plate) const
{
    for (TrigData *t : queue)
        if (t->id == id && t->visit == visit && t->plate == plate)
            return t;
    return nullptr;
}

bool EcTrigger::lock(quint64 id, unsigned visit, unsigned plate)
{
    if (!study || !db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    const bool ok = request->lock(id, visit, plate);
    if (!ok)
        errorText = request->message;
    return ok;
}

bool EcTrigger::unlock(quint64 id, unsigned visit, unsigned plate)
{
    if (!study || !db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    const bool ok = request->unlock(id, visit, plate);
    if (!ok)
        errorText = request->message;
    return ok;
}

Record *EcTrigger::newRecord(quint64 id, unsigned visit, unsigned plate) const
{
    Plate *p = study ? study->getPlate(plate) : nullptr;
    if (!p)
        return nullptr;
    Record *r = new Record(int(p->getFieldList(false).size()) + 8 + (p->sequenceCoded ? 1 : 0));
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

bool EcTrigger::requestRecord(quint64 id, unsigned visit, unsigned plate)
{
    delete fetchedRecord;
    fetchedRecord = nullptr;
    if (!study || !db || !db->connected) {
        errorText = tr("Not connected");
        return false;
    }
    int level = 0;
    if (!request->getDbRecord(id, plate, visit, level)) {
        const int status = request->loop ? request->loop->lastStatus() : 0;
        // No such page (404), or a lost page: a new record stands for it.
        if (status == 404 || status == 200)
            return true;
        errorText = request->message;
        return false;
    }
    fetchedRecord = request->record;
    request->record = nullptr;
    if (fetchedRecord && fetchedRecord->isStatusHidden()) {
        errorText = tr("No permission on rcord [%1,%2,%3].").arg(id).arg(visit).arg(plate);
        delete fetchedRecord;
        fetchedRecord = nullptr;
        return false;
    }
    return true;
}

bool EcTrigger::refuse(const QString &text, bool unlockFirst, quint64 id, unsigned visit, unsigned plate)
{
    errorText = text;
    if (unlockFirst) {
        const QString why = errorText;
        unlock(id, visit, plate);
        errorText = why;
    }
    delete fetchedRecord;
    fetchedRecord = nullptr;
    return false;
}

bool EcTrigger::addTrigData(quint64 id, unsigned visit, unsigned plate, int status, int level, const QString &ecNames,
    int action, bool lockIt, bool reload)
{
    Plate *p = study ? study->getPlate(plate) : nullptr;
    curStatus = status;
    curLevel = level;
    delete fetchedRecord;
    fetchedRecord = nullptr;
    const QString keys = QStringLiteral("[%1,%2,%3]").arg(id).arg(visit).arg(plate);
    if (getTrigData(id, visit, plate))
        return refuse(tr("Record %1 already exists in vxtrigger queue.").arg(keys), false, id, visit, plate);
    if (!p || plate >= 501)
        return refuse(tr("Invalid plate number %1.").arg(plate), false, id, visit, plate);
    if (visit >= 65536)
        return refuse(tr("Invalid visit number %1.").arg(visit), false, id, visit, plate);
    if (status >= 4)
        return refuse(tr("Invalid status %1.").arg(status), false, id, visit, plate);
    if (level >= 8)
        return refuse(tr("Invalid level %1.").arg(level), false, id, visit, plate);
    if (!perm || !perm->isPlateVisible(id, visit, plate))
        return refuse(tr("No permission on key %1.").arg(keys), false, id, visit, plate);
    if (lockIt && !lock(id, visit, plate))
        return refuse(tr("Record %1 in use.").arg(keys), false, id, visit, plate);
    if (!requestRecord(id, visit, plate))
        return refuse(errorText, lockIt, id, visit, plate);
    if (fetchedRecord) {
        const int expected = int(p->getFieldList(false).size()) + 8 + (p->sequenceCoded ? 1 : 0);
        if (fetchedRecord->count() != expected)
            return refuse(tr("Record %1 does not match plate definition.").arg(keys), lockIt, id, visit, plate);
        if (curStatus <= 0)
            curStatus = fetchedRecord->getStatus();
        if (curLevel <= 0)
            curLevel = fetchedRecord->getLevel();
        const int r = fetchedRecord->getLevel();
        if (!perm->modifyData(id, visit, plate, r, curLevel) && !perm->ecModifyData(id, visit, plate, r, curLevel))
            return refuse(tr("No permission to modify record %1.").arg(keys), lockIt, id, visit, plate);
    } else {
        if (curStatus <= 0 || curLevel <= 0) {
            curStatus = 3;
            curLevel = 0;
        }
        if (!perm->createData(id, visit, plate, curLevel))
            return refuse(tr("No permission to create record %1.").arg(keys), lockIt, id, visit, plate);
        fetchedRecord = newRecord(id, visit, plate);
    }
    TrigData *entry
        = new TrigData(id, visit, plate, reload ? status : curStatus, reload ? level : curLevel, ecNames, action);
    entry->locked = lockIt;
    entry->reload = reload;
    entry->record = fetchedRecord;
    fetchedRecord = nullptr;
    queue.append(entry);
    return true;
}

bool EcTrigger::saveTrigData(TrigData *entry, const QString &body)
{
    if (!entry || body.isEmpty() || !study || !db || !db->connected)
        return false;
    const bool ok = request->putRecord(entry->id, entry->plate, entry->visit, body);
    if (!ok)
        errorText = request->message;
    return ok;
}

void EcTrigger::clear()
{
    while (!queue.isEmpty()) {
        TrigData *entry = queue.takeFirst();
        if (entry->locked) {
            unlock(entry->id, entry->visit, entry->plate);
            entry->locked = false;
        }
        delete entry;
    }
}
