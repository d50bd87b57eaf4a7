/*
 * Builds the metadata tree of an ODM export from a study's visits, plates, modules and fields.
 * OdmStudy creates a version and its basic definitions; addMetaData then collects the wanted visit
 * and plate pairs in the protocol, and createMetaData expands them into event, form, item group
 * and item definitions. At each level a definition creates the references to the level below, and
 * definitions are shared by OID, so a plate used at several visits is described once. The version
 * fills and empties the program-wide name, label and coding tables, which ties the order of its
 * creation and deletion to them.
 */
#include "odm/OdmMetaData.h"

#include "model/Field.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"

// Read when a form definition creates its group references, so a change has no effect on metadata
// already created.
bool incl_sys_module = true;

// --- study and metadata version ---

OdmStudy::~OdmStudy()
{
    delete metaDataVersion;
    delete basicDefinitions;
}

void OdmStudy::setStudy(Study *s)
{
    study = s;
    // The old version's destructor empties the program-wide tables, so it has to run before the
    // new version fills them; deleting it afterwards would wipe the new entries.
    delete metaDataVersion;
    metaDataVersion = nullptr;
    delete basicDefinitions;
    basicDefinitions = nullptr;
    if (!s)
        return;
    basicDefinitions = new OdmBasicDefinitions;
    metaDataVersion = new OdmMetaDataVersion;
    metaDataVersion->setStudy(s);
    // Comes after setStudy, which calls clear and so resets the basicDefinitions pointer. In the
    // other order createMetaData would find none and return without doing anything.
    metaDataVersion->setBasicDefinitions(basicDefinitions);
    ProtocolName = QStringLiteral("Study-%1").arg(s->getNumber());
    OID = QStringLiteral("STUDY.%1").arg(s->getNumber());
    StudyName = s->getName();
}

OdmMetaDataVersion::~OdmMetaDataVersion()
{
    clear();
}

// Frees the whole tree and empties the shared tables but keeps the study. References and
// definitions point at each other, yet the destructors only delete the children they own and
// follow none of those links, so the order of deletion does not matter.
void OdmMetaDataVersion::clear()
{
    DOvorozu_fields.clear();
    VXstatus_labels.clear();
    VXlevel_labels.clear();
    CodingOID_map.clear();
    // Lets createMetaData run again once new pairs have been added.
    created = false;
    basicDefinitions = nullptr;
    delete protocol;
    protocol = nullptr;
    qDeleteAll(studyEventDefs);
    studyEventDefs.clear();
    qDeleteAll(formDefs);
    formDefs.clear();
    qDeleteAll(itemGroupDefs);
    itemGroupDefs.clear();
    qDeleteAll(itemDefs);
    itemDefs.clear();
    qDeleteAll(codeLists);
    codeLists.clear();
}

void OdmMetaDataVersion::setStudy(Study *s)
{
    study = s;
    clear();
    if (s) {
        // Appends one entry for each level from 0 to 7, so a label's position is the level number
        // that the code list exports.
        for (unsigned level = 0; level <= 7; ++level)
            VXlevel_labels.append(s->levelLabels.value(level));
        VXstatus_labels
            = QStringList { QStringLiteral("Final"), QStringLiteral("Incomplete"), QStringLiteral("Pending") };
    }
    // The order is a contract: the index becomes the item's OID number and, for the first seven,
    // its record position; entries 0 and 1 carry code lists, entry 2 is text, and the last two are
    // the stamps.
    DOvorozu_fields = QStringList { QStringLiteral("VXSTATUS"), QStringLiteral("VXVALID"), QStringLiteral("VXRASTER"),
        QStringLiteral("VXSTUDY"), QStringLiteral("VXPLATE"), QStringLiteral("VXSEQ"), QStringLiteral("VXPID"),
        QStringLiteral("VXCREATE"), QStringLiteral("VXMODIFY") };
}

// Accepts a pair only if the plate exists and the visit map lists it for that visit. The result is
// also true for a pair added before, which the protocol ignores.
bool OdmMetaDataVersion::addMetaData(unsigned visit, unsigned plateNumber)
{
    if (!study)
        return false;
    Plate *plate = study->getPlate(plateNumber);
    const VisitRecord *entry = study->visitMap.getVisitRecord(int(visit));
    if (!plate || !entry || !entry->getPlateAll().contains(int(plateNumber)))
        return false;
    if (!protocol) {
        protocol = new OdmMetaDataProtocol;
        protocol->setStudy(study);
    }
    protocol->addVisitPlate(visit, plate);
    return true;
}

void OdmMetaDataVersion::createMetaData()
{
    // Works once per clear. With no accepted pair there is no protocol, and created stays false,
    // so a later call can still succeed; pairs added after a successful run get no definitions.
    if (!basicDefinitions || !protocol || created)
        return;
    created = true;
    const auto findForm = [this](const QString &oid) -> OdmFormDef * {
        for (OdmFormDef *d : formDefs)
            if (d->OID == oid)
                return d;
        return nullptr;
    };
    const auto findGroup = [this](const QString &oid) -> OdmItemGroupDef * {
        for (OdmItemGroupDef *d : itemGroupDefs)
            if (d->OID == oid)
                return d;
        return nullptr;
    };
    for (OdmStudyEventRef *eventRef : protocol->getStudyEventRefs()) {
        auto *eventDef = new OdmStudyEventDef;
        eventDef->setStudyEventRef(eventRef);
        studyEventDefs.append(eventDef);
        for (OdmFormRef *formRef : eventDef->getFormRefs()) {
            // A plate at visits 1 and 2 gives two form references with the same OID. The second is
            // linked to the definition made for the first, and its groups and items are not walked
            // again.
            if (OdmFormDef *known = findForm(formRef->FormOID)) {
                formRef->definition = known;
                continue;
            }
            auto *formDef = new OdmFormDef;
            formDef->setFormRef(formRef);
            formDefs.append(formDef);
            for (OdmItemGroupRef *groupRef : formDef->getItemGroupRefs()) {
                // The system group IG.0 is met in every form that includes it but defined only at
                // the first.
                if (OdmItemGroupDef *known = findGroup(groupRef->ItemGroupOID)) {
                    groupRef->definition = known;
                    continue;
                }
                auto *groupDef = new OdmItemGroupDef;
                groupDef->setItemGroupRef(groupRef);
                itemGroupDefs.append(groupDef);
                for (OdmItemRef *itemRef : groupDef->getItemRefs())
                    createItemDef(itemRef);
            }
        }
    }
}

void OdmMetaDataVersion::createItemDef(OdmItemRef *itemRef)
{
    for (OdmItemDef *d : itemDefs) {
        if (d->OID == itemRef->ItemOID) {
            itemRef->definition = d;
            return;
        }
    }
    auto *itemDef = new OdmItemDef;
    // Has to come before the loop over the code list references, because it creates them.
    itemDef->setItemRef(itemRef);
    itemDefs.append(itemDef);

    // System items have no field and so no unit. Trimming lets "mg" and " mg " share one unit,
    // whose OID carries the ID of the field that first used it.
    const QString units = itemRef->field ? itemRef->field->getUnits().trimmed() : QString();
    if (!units.isEmpty()) {
        OdmMeasurementUnit *unit = basicDefinitions->findMeasurementUnit(units);
        if (!unit) {
            unit = new OdmMeasurementUnit;
            unit->OID = QStringLiteral("MU.%1").arg(itemRef->field->getID());
            unit->units = units;
            basicDefinitions->units.append(unit);
        }
        itemDef->setMeasurementUnit(unit);
    }
    for (OdmCodeListRef *listRef : itemDef->getCodeListRefs()) {
        OdmCodeList *list = nullptr;
        for (OdmCodeList *l : codeLists)
            if (l->OID == listRef->CodeListOID)
                list = l;
        // The shared list keeps its link to the reference that created it; later references only
        // point to it.
        if (list) {
            listRef->codeList = list;
            continue;
        }
        list = new OdmCodeList;
        list->setCodeListRef(listRef);
        codeLists.append(list);
    }
}

// --- protocol ---

OdmMetaDataProtocol::~OdmMetaDataProtocol()
{
    qDeleteAll(studyEventRefs);
}

OdmStudyEventRef *OdmMetaDataProtocol::findStudyEventRef(unsigned visit) const
{
    for (OdmStudyEventRef *r : studyEventRefs)
        if (r->visit == visit)
            return r;
    return nullptr;
}

namespace {
// A visit's place in the visit map: the index of the entry that covers it,
// -1 for a visit no entry covers. Visits of one range entry share its place
// and keep their numeric order among themselves.
int visitPlace(const VisitMap &map, unsigned visit)
{
    // The const_cast only lets indexOf compare with the list's non-const pointers; the entry is
    // not changed.
    const VisitRecord *entry = map.getVisitRecord(int(visit));
    return entry ? int(map.records.indexOf(const_cast<VisitRecord *>(entry))) : -1;
}

// With entry 0 for visit 1 and entry 1 for visits 10 to 19, adding 12, 1 and 11 gives 1, 11, 12. A
// visit without an entry has place -1 and sorts before the covered ones; two such visits compare
// as equal and keep the order in which they were added.
bool visitBefore(const VisitMap &map, unsigned a, unsigned b)
{
    const int pa = visitPlace(map, a);
    const int pb = visitPlace(map, b);
    if (pa != pb)
        return pa < pb;
    return pa >= 0 && a < b;
}
} // namespace

void OdmMetaDataProtocol::addVisitPlate(unsigned visit, Plate *plate)
{
    if (!study || !plate)
        return;
    const VisitMap &map = study->visitMap;
    const VisitRecord *entry = map.getVisitRecord(int(visit));
    if (OdmStudyEventRef *known = findStudyEventRef(visit)) {
        if (known->plates.contains(plate))
            return;
        const QList<int> order = entry ? entry->plateOrder : QList<int>();
        const int mine = int(order.indexOf(int(plate->getNumber())));
        qsizetype at = known->plates.size();
        // Inserts by the entry's plate order, with plates missing from it kept last. For order 3,
        // 7, 5 and plates 3 and 5 already there, plate 7 has index 1, passes 3 (index 0) and stops
        // at 5 (index 2), giving 3, 7, 5.
        if (mine >= 0) {
            for (qsizetype i = 0; i < known->plates.size(); ++i) {
                const int theirs = int(order.indexOf(int(known->plates.at(i)->getNumber())));
                if (theirs < 0 || theirs > mine) {
                    at = i;
                    break;
                }
            }
        }
        known->plates.insert(at, plate);
        return;
    }
    qsizetype at = studyEventRefs.size();
    if (!map.records.isEmpty()) {
        for (qsizetype i = 0; i < studyEventRefs.size(); ++i) {
            if (visitBefore(map, visit, studyEventRefs.at(i)->visit)) {
                at = i;
                break;
            }
        }
    }
    auto *ref = new OdmStudyEventRef;
    ref->study = study;
    ref->visit = visit;
    ref->name = entry ? entry->getLabel(int(visit)) : QStringLiteral("Visit %1").arg(visit);
    ref->plates.append(plate);
    ref->OID = QStringLiteral("VISIT.%1").arg(visit);
    ref->Mandatory = entry && entry->isReqVisit();
    studyEventRefs.insert(at, ref);
}

// --- definitions ---

OdmStudyEventDef::~OdmStudyEventDef()
{
    qDeleteAll(formRefs);
}

void OdmStudyEventDef::setStudyEventRef(OdmStudyEventRef *r)
{
    qDeleteAll(formRefs);
    formRefs.clear();
    ref = r;
    if (!r)
        return;
    r->definition = this;
    study = r->study;
    visit = r->visit;
    OID = r->OID;
    Name = r->name;
    Repeating = false;
    Type = QStringLiteral("Common");
    const VisitRecord *entry = study ? study->visitMap.getVisitRecord(int(visit)) : nullptr;
    unsigned k = 1;
    // Copies the plate list as it is now: a plate added to the reference later gets no form. Order
    // numbers start at 1 and follow the plates as the protocol sorted them.
    for (Plate *p : r->plates) {
        auto *f = new OdmFormRef;
        f->FormOID = QStringLiteral("PLATE.%1").arg(p->getNumber());
        f->plate = p;
        f->study = study;
        f->OrderNumber = k++;
        f->Mandatory = entry && entry->isReqPlate(int(p->getNumber()));
        formRefs.append(f);
    }
}

OdmFormDef::~OdmFormDef()
{
    qDeleteAll(itemGroupRefs);
}

void OdmFormDef::setFormRef(OdmFormRef *r)
{
    qDeleteAll(itemGroupRefs);
    itemGroupRefs.clear();
    ref = r;
    if (!r)
        return;
    r->definition = this;
    study = r->study;
    plate = r->plate;
    if (study)
        missingMap = study->missingMap;
    OID = r->FormOID;
    Name = plate ? plate->description : QString();
    Repeating = false;
    // The system group is appended first, so it precedes the module groups, and it is present even
    // when the form has no plate.
    if (incl_sys_module) {
        auto *g = new OdmItemGroupRef;
        g->ItemGroupOID = QStringLiteral("IG.0");
        g->Mandatory = true;
        g->system = true;
        itemGroupRefs.append(g);
    }
    if (!plate)
        return;
    for (ModuleRef *m : plate->getModuleRefs()) {
        // A module instance without fields would give an empty group, so it gets no reference.
        if (m->getFieldRefs(true).isEmpty())
            continue;
        auto *g = new OdmItemGroupRef;
        g->ItemGroupOID = QStringLiteral("IG.%1").arg(m->getID());
        g->moduleRef = m;
        itemGroupRefs.append(g);
    }
}

OdmItemGroupDef::~OdmItemGroupDef()
{
    qDeleteAll(itemRefs);
}

void OdmItemGroupDef::setItemGroupRef(OdmItemGroupRef *r)
{
    qDeleteAll(itemRefs);
    itemRefs.clear();
    ref = r;
    if (!r)
        return;
    r->definition = this;
    OID = r->ItemGroupOID;
    Repeating = false;
    if (r->system) {
        Name = QStringLiteral("DOVOROZU");
        const int n = int(DOvorozu_fields.size());
        for (int i = 0; i < n; ++i) {
            auto *item = new OdmItemRef;
            item->ItemOID = QStringLiteral("IT.%1").arg(i);
            item->OrderNumber = unsigned(i + 1);
            item->Mandatory = true;
            item->system = true;
            // With nine names, items 0 to 6 keep their index as position, while 7 and 8 become
            // 99998 and 99999, the markers that OdmItemDef::setItemRef recognises.
            item->recordPosition = i == n - 2 ? 99998 : i == n - 1 ? 99999 : i;
            itemRefs.append(item);
        }
        return;
    }
    ModuleRef *m = r->moduleRef;
    if (!m)
        return;
    Name = m->getRootModule() ? m->getRootModule()->getName() : QString();
    Description = m->getDescription();
    // A description that only repeats the name is dropped.
    if (Description == Name)
        Description.clear();
    unsigned k = 1;
    for (Field *f : m->getFieldRefs(true)) {
        auto *item = new OdmItemRef;
        // The OID comes from the field's ID and the position from its number: the first identifies
        // the definition, the second says where the value stands in the record.
        item->ItemOID = QStringLiteral("IT.%1").arg(f->getID());
        item->OrderNumber = k++;
        item->Mandatory = f->isRequired() || f->isEssential();
        item->field = f;
        item->recordPosition = int(f->getNumber(true));
        itemRefs.append(item);
    }
}
