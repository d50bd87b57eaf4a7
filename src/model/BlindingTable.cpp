// What a page read from a reply keeps of its blinded fields for a user
// without the right to see them: nothing of their values, queries and
// reasons. A real server may send them; the client holds the rule itself.

#include "model/BlindingTable.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/UserRights.h"

namespace {

// The QC report plate, built in: it holds no blinded field, whether or not
// the study defines it.
constexpr unsigned int qcReportPlate = 501;

// The lengths of the lines that are no plate's: a lost page's marker
// (LOST_record: keys, reason code and text, two stamps) and its older
// form (keys and text), a query's and a reason's line.
constexpr qsizetype lostMarkerWidth = 11;
constexpr qsizetype oldLostMarkerWidth = 8;
constexpr qsizetype queryWidth = 22;
constexpr qsizetype reasonWidth = 12;

} // namespace

BlindingTable::BlindingTable(const Study *study)
    : study(study)
    , rights(study ? UserRights::of(study->getUserPerm()) : nullptr)
{ }

BlindingTable BlindingTable::forReaders(const Study &study)
{
    BlindingTable table(&study);
    for (Plate *p : study.plates)
        if (p)
            table.plates.insert(p->getNumber(), ruleOf(p));
    table.study = nullptr;
    table.readers = true;
    return table;
}

BlindingTable BlindingTable::closed()
{
    BlindingTable table;
    table.nothingSeen = true;
    return table;
}

BlindingTable::PlateRule BlindingTable::ruleOf(Plate *plate)
{
    PlateRule rule;
    rule.width = plate->recordFieldCount();
    for (const Field *f : std::as_const(plate->getFieldList(false))) {
        if (!f)
            continue;
        rule.fields.append(f->getNumber(true));
        if (f->getHidden() != Field::HIDDEN_NO)
            rule.blinded.append(f->getNumber(true));
    }
    return rule;
}

const BlindingTable::PlateRule *BlindingTable::rule(unsigned int plate) const
{
    auto it = plates.constFind(plate);
    if (it == plates.constEnd()) {
        if (!study)
            return nullptr;
        Plate *p = study->getPlate(plate);
        it = plates.insert(plate, p ? ruleOf(p) : PlateRule());
    }
    return it->width > 0 ? &*it : nullptr;
}

bool BlindingTable::keepsFrom(long long pid, unsigned int visit, unsigned int plate) const
{
    return nothingSeen || (rights && !rights->accessBlinded((unsigned long long)pid, visit, plate));
}

bool BlindingTable::blinds(const PlateRule *rule, unsigned int plate, unsigned int index) const
{
    if (nothingSeen)
        return true;
    // The keys (status, level, image, study, plate, visit, patient id) are
    // never blinded.
    if (index <= 6)
        return false;
    // A page of a plate the study lacks may hold a blinded value anywhere.
    if (!rule)
        return plate != qcReportPlate;
    return rule->blinded.contains(index);
}

bool BlindingTable::blindsField(long long pid, unsigned int visit, unsigned int plate, unsigned int index) const
{
    return keepsFrom(pid, visit, plate) && blinds(rule(plate), plate, index);
}

bool BlindingTable::blindsAnyField(long long pid, unsigned int visit, unsigned int plate) const
{
    if (!keepsFrom(pid, visit, plate))
        return false;
    if (nothingSeen)
        return true;
    const PlateRule *r = rule(plate);
    return r ? !r->blinded.isEmpty() : plate != qcReportPlate;
}

int BlindingTable::recordFieldCount(unsigned int plate) const
{
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    return r ? r->width : 0;
}

void BlindingTable::withhold(RecordFields &fields) const
{
    withholdFields(fields, Record::statusIn(fields) == 0);
}

void BlindingTable::withholdNewPage(RecordFields &fields) const
{
    withholdFields(fields, false);
}

void BlindingTable::withholdFields(RecordFields &fields, bool lostPage) const
{
    const long long pid = Record::patientIdIn(fields);
    const unsigned int visit = Record::visitIn(fields);
    const unsigned int plate = Record::plateIn(fields);
    if (!keepsFrom(pid, visit, plate))
        return;
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    const qsizetype n = fields.size();
    const bool byNumber = nothingSeen || (r && !lostPage);
    const qsizetype end = byNumber ? n : n - 3;
    for (qsizetype i = 7; i < end; ++i)
        if (fields.fieldSize(i) > 0 && blinds(r, plate, unsigned(i)))
            fields[i] = QString();
    // Past the plate's stamps no field of the plate stands: what a longer
    // line holds there may be anything, a blinded value among it.
    if (r && !lostPage && !r->blinded.isEmpty())
        for (qsizetype i = qMax(qsizetype(r->width), qsizetype(7)); i < n; ++i)
            if (fields.fieldSize(i) > 0)
                fields[i] = QString();
}

void BlindingTable::withhold(Record &record) const
{
    const long long pid = record.getPatientID();
    const unsigned int visit = record.getVisitNumber();
    const unsigned int plate = record.getPlateNumber();
    if (!keepsFrom(pid, visit, plate))
        return;
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    const auto blinded = [&](int index) { return index >= 0 && blinds(r, plate, unsigned(index)); };
    for (auto it = record.qcMap.lists.begin(); it != record.qcMap.lists.end();) {
        if (blinded(it.key())) {
            delete it.value();
            it = record.qcMap.lists.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = record.reasons.size() - 1; i >= 0; --i)
        if (blinded(record.reasons.at(i)->field))
            delete record.reasons.takeAt(i);
    withhold(record.fields);
}

qsizetype BlindingTable::fieldCount(QStringView text)
{
    const qsizetype bars = text.count(QLatin1Char('|'));
    return text.endsWith(QLatin1Char('|')) ? bars : bars + 1;
}

void BlindingTable::keepKeysOnly(RecordFields &fields)
{
    for (qsizetype i = 7; i < fields.size(); ++i)
        if (fields.fieldSize(i) > 0)
            fields[i] = QString();
}

bool BlindingTable::recordFits(const RecordFields &fields) const
{
    const unsigned int plate = Record::plateIn(fields);
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    if (!r)
        return true;
    const qsizetype n = fields.size();
    if (n == r->width)
        return true;
    return Record::statusIn(fields) == 0 && (n == lostMarkerWidth || n == oldLostMarkerWidth);
}

bool BlindingTable::newPageFits(const RecordFields &fields) const
{
    const PlateRule *r = nothingSeen ? nullptr : rule(Record::plateIn(fields));
    const qsizetype n = fields.size();
    return !r || n <= 7 || n == r->width - 3;
}

bool BlindingTable::imageFits(qsizetype count, unsigned int plate) const
{
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    return !r || count == r->width + 1;
}

bool BlindingTable::noteFits(char kind, qsizetype count, unsigned int plate, int field) const
{
    if (count != (kind == 'q' ? queryWidth : reasonWidth))
        return false;
    return namesField(plate, field);
}

bool BlindingTable::namesField(unsigned int plate, int index) const
{
    const PlateRule *r = nothingSeen ? nullptr : rule(plate);
    return !r || (index >= 0 && r->fields.contains(unsigned(index)));
}

int BlindingTable::searchRowWidth(const QString &type)
{
    if (type == QLatin1String("data") || type == QLatin1String("reasons"))
        return 5;
    if (type == QLatin1String("qcs"))
        return 6;
    return 0;
}
