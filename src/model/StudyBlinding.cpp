// What a page read from a reply keeps of its blinded fields for a user
// without the right to see them: nothing of their values, queries and
// reasons. A real server may send them; the client holds the rule itself.

#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/UserRights.h"

bool Study::blindsField(long long pid, unsigned int visit, unsigned int plate, unsigned int index) const
{
    const UserRights *rights = UserRights::of(userPerm);
    // The keys (status, level, image, study, plate, visit, patient id) are
    // never blinded.
    if (!rights || index <= 6 || rights->accessBlinded((unsigned long long)pid, visit, plate))
        return false;
    // A page of a plate the study lacks may hold a blinded value anywhere,
    // but for plate 501, the built-in QC report page, which has none.
    Plate *p = getPlate(plate);
    if (!p)
        return plate != 501;
    const Field *f = p->getField(index);
    return f && f->getHidden() != Field::HIDDEN_NO;
}

bool Study::blindsAnyField(long long pid, unsigned int visit, unsigned int plate) const
{
    const UserRights *rights = UserRights::of(userPerm);
    if (!rights || rights->accessBlinded((unsigned long long)pid, visit, plate))
        return false;
    Plate *p = getPlate(plate);
    if (!p)
        return plate != 501;
    for (const Field *f : std::as_const(p->getFieldList(false)))
        if (f && f->getHidden() != Field::HIDDEN_NO)
            return true;
    return false;
}

void Study::prepareBlindingReaders() const
{
    for (Plate *p : plates)
        p->getFieldList(false);
}

void Study::withholdBlinded(RecordFields &fields) const
{
    const UserRights *rights = UserRights::of(userPerm);
    const long long pid = Record::patientIdIn(fields);
    const unsigned int visit = Record::visitIn(fields);
    const unsigned int plate = Record::plateIn(fields);
    if (!rights || rights->accessBlinded((unsigned long long)pid, visit, plate))
        return;
    // The three stamps that end a record line are no fields of the page.
    const qsizetype count = fields.size() - 3;
    for (qsizetype i = 7; i < count; ++i)
        if (fields.fieldSize(i) > 0 && blindsField(pid, visit, plate, unsigned(i)))
            fields[i] = QString();
}

void Study::withholdBlinded(Record &record) const
{
    const UserRights *rights = UserRights::of(userPerm);
    const long long pid = record.getPatientID();
    const unsigned int visit = record.getVisitNumber();
    const unsigned int plate = record.getPlateNumber();
    if (!rights || rights->accessBlinded((unsigned long long)pid, visit, plate))
        return;
    const auto blinds = [&](int index) { return index >= 0 && blindsField(pid, visit, plate, unsigned(index)); };
    for (auto it = record.qcMap.lists.begin(); it != record.qcMap.lists.end();) {
        if (blinds(it.key())) {
            delete it.value();
            it = record.qcMap.lists.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = record.reasons.size() - 1; i >= 0; --i)
        if (blinds(record.reasons.at(i)->field))
            delete record.reasons.takeAt(i);
    withholdBlinded(record.fields);
}
