/*
 * Holds the module references of a plate and derives its field lists from them, for lookup by
 * record index, id, name or point. getFieldList gathers the references' fields, sorts them and
 * caches them in fieldList, while getFieldRefList reads the references afresh and leaves them in
 * module order. Adding a module does not refresh that cache: a caller has to ask for a rebuild or
 * run updateFieldNumbers, which rebuilds and renumbers. The signature lists are a second cache,
 * filled from the field list while sigFieldsDirty is set.
 */
#include "model/Plate.h"

#include "import/VXImage.h"
#include "model/Field.h"
#include "model/Module.h"
#include "model/Study.h"

#include <algorithm>
#include <cstdlib>

// Indexed by ICR_Type, so the order must follow the enum. QT_TRANSLATE_NOOP only marks the texts;
// whoever shows one still has to translate it in the "Plate" context.
const char *const ICR_Type_Str[3] = {
    QT_TRANSLATE_NOOP("Plate", "None"),
    QT_TRANSLATE_NOOP("Plate", "Standard"),
    QT_TRANSLATE_NOOP("Plate", "Merge"),
};
const char *const EFS_Type_Str[2] = {
    QT_TRANSLATE_NOOP("Plate", "Final"),
    QT_TRANSLATE_NOOP("Plate", "Final or Incomplete"),
};
const char *const sequenceCoded[2] = {
    QT_TRANSLATE_NOOP("Plate", "First Data Field"),
    QT_TRANSLATE_NOOP("Plate", "Barcode"),
};

Plate::Plate(Study *ownerStudy)
    : study(ownerStudy)
{
    // The number still has its default of 0 when the plate joins the study.
    if (study)
        study->addPlate(this);
}

Plate::Plate(Study *ownerStudy, unsigned int plateNumber)
    : number(plateNumber)
    , study(ownerStudy)
{
    // Unlike the other constructor, this one does not add the plate to the study; it only gives
    // plates 510 and 511 their fixed descriptions.
    if (number == 511)
        description = QStringLiteral("Quality Control Notes");
    else if (number == 510)
        description = QStringLiteral("Data Change Reasons");
}

Plate::~Plate()
{
    while (!plateFields.isEmpty()) {
        // Taken off the list before the delete, so the list never holds a deleted field.
        Field *f = plateFields.takeFirst();
        delete f;
    }
    // The cached list only borrows its pointers, so it is emptied without deleting anything.
    fieldList.clear();
    while (!moduleRefs.isEmpty()) {
        ModuleRef *ref = moduleRefs.takeFirst();
        delete ref;
    }
    fieldList.clear();
    if (number != 510 && number != 511 && study)
        study->removePlate(this);
}

// The plate's own settings, not its fields or module references.
void Plate::copyProperties(const Plate *other)
{
    // The study and setupOrder are left alone, so the plate stays with its own study.
    number = other->number;
    description = other->description;
    icr = other->icr;
    eligibleForSigning = other->eligibleForSigning;
    fixVisit = other->fixVisit;
    fixVisitNumber = other->fixVisitNumber;
    sequenceCoded = other->sequenceCoded;
    termPlate = other->termPlate;
    arrivalTrigger = other->arrivalTrigger;
    help = other->help;
}

void Plate::copy(const Plate *other)
{
    if (!other)
        return;
    copyProperties(other);
    // The signature lists are gathered again at the next reqSignature.
    sigFieldsDirty = true;
}

void Plate::import(const Plate *other, const QHash<unsigned int, Field *> &fieldMap)
{
    if (!other)
        return;
    copyProperties(other);
    const QList<ModuleRef *> sources = other->moduleRefs;
    for (ModuleRef *source : sources) {
        Module *sourceRoot = source->getRootModule();
        if (!sourceRoot || !study)
            continue;
        // Modules are matched by name in this plate's own study; a reference whose module has no
        // namesake here is skipped.
        Module *mine = study->getModule(sourceRoot->getName());
        if (!mine)
            continue;
        new ModuleRef(fieldMap, mine, source, this);
    }
    updateFieldNumbers();
}

bool Plate::numberCompare(const Plate *a, const Plate *b)
{
    // Strictly less, so two plates with the same number compare false both ways, as std::sort
    // requires.
    return a && b && a->number < b->number;
}

QList<Field *> Plate::getFieldRefList() const
{
    QList<Field *> list;
    for (const ModuleRef *ref : moduleRefs)
        list += ref->moduleFields;
    return list;
}

// Returns the cache itself, not a copy: a later rebuild changes the list under a caller that kept
// the reference.
QList<Field *> &Plate::getFieldList(bool rebuild)
{
    if (!rebuild && !fieldList.isEmpty())
        return fieldList;
    QList<Field *> built;
    for (const ModuleRef *ref : std::as_const(moduleRefs))
        built += ref->getFieldRefs(true);
    // The fields were gathered module by module, so record order exists only after this sort.
    std::sort(built.begin(), built.end(), Field::numberCompare);
    // A plate without placed fields is looked at again at each call, and
    // that writes nothing.
    if (!built.isEmpty() || !fieldList.isEmpty())
        fieldList = std::move(built);
    return fieldList;
}

Field *Plate::getField(unsigned int recordIndex)
{
    for (Field *f : std::as_const(getFieldList(false)))
        if (f->getNumber(true) == recordIndex)
            return f;
    return nullptr;
}

Field *Plate::getFieldByID(unsigned int fieldId) const
{
    // Searches the references directly, which leaves the cache untouched and lets the method be
    // const.
    for (const ModuleRef *ref : moduleRefs)
        for (Field *f : ref->moduleFields)
            if (f->id == fieldId)
                return f;
    return nullptr;
}

Field *Plate::findField(const QString &fieldName, bool placedOnly)
{
    // Without placedOnly the search runs in module order, and the first of several fields with the
    // same name wins.
    const QList<Field *> list = placedOnly ? getFieldList(false) : getFieldRefList();
    for (Field *f : list)
        if (f->getDecodedName() == fieldName)
            return f;
    return nullptr;
}

Field *Plate::findField(const QPoint &point)
{
    for (Field *f : getFieldList(false))
        if (f->contains(point))
            return f;
    return nullptr;
}

unsigned int Plate::maxFieldNumber(bool recordIndex)
{
    unsigned int highest = 0;
    for (const Field *f : getFieldList(true))
        highest = qMax(highest, f->getNumber(recordIndex));
    return highest;
}

int Plate::recordFieldCount()
{
    // A line holds the keys, a value at each placed field's place and the
    // status and stamps after the last of them: a plate that places no
    // field at a place before its last (the QC report places no visit, which
    // its lines hold all the same) is as wide as its last field makes it.
    const QList<Field *> &fields = getFieldList(false);
    // Five leading keys and three trailing fields make the 8, and a visit coded by the barcode
    // adds one. Ten fields at places 5 to 14 give 18; if the last one sits at 15 instead, 15 + 4 =
    // 19 wins. The name sequenceCoded means the member here, which hides the array of text labels.
    int width = int(fields.size()) + 8 + (sequenceCoded ? 1 : 0);
    for (const Field *f : fields)
        if (f)
            width = qMax(width, int(f->getNumber(true)) + 4);
    return width;
}

void Plate::updateFieldNumbers()
{
    unsigned int n = 1;
    for (Field *f : getFieldList(true))
        f->setNumber(n++);
}

void Plate::addField(Field *field)
{
    plateFields.append(field);
}

void Plate::addModule(ModuleRef *ref)
{
    // The destructor deletes the reference, but fieldList is not rebuilt here.
    moduleRefs.append(ref);
}

void Plate::deleteModule(ModuleRef *ref)
{
    // Only unlinks the reference; it is not deleted, and the plate's destructor will no longer
    // reach it.
    moduleRefs.removeOne(ref);
    updateFieldNumbers();
}

Module *Plate::getModuleByID(unsigned int moduleId) const
{
    for (ModuleRef *ref : moduleRefs)
        if (ref->id == moduleId)
            return ref;
    return nullptr;
}

ModuleRef *Plate::findModuleRef(const QPoint &point) const
{
    for (ModuleRef *ref : moduleRefs)
        if (ref->getModuleRectHandle().contains(point, false))
            return ref;
    return nullptr;
}

void Plate::sortModuleList()
{
    std::sort(moduleRefs.begin(), moduleRefs.end(), ModuleRef::numberCompare);
}

bool Plate::isUniqueInstanceNumber(const ModuleRef *ref, unsigned int instance) const
{
    if (!ref)
        return true;
    // Instance numbers clash only between references to the same root module, and a reference
    // never clashes with itself.
    for (const ModuleRef *other : moduleRefs)
        if (other != ref && other->getRootModule() == ref->getRootModule() && other->getInstanceNumber() == instance)
            return false;
    return true;
}

unsigned int Plate::getMaxModuleInstanceNumber(const Module *module) const
{
    // The highest number, not the count: instances 1 and 4 give 4, and a module not on the plate
    // gives 0.
    unsigned int highest = 0;
    for (const ModuleRef *ref : moduleRefs)
        if (ref->getRootModule() == module)
            highest = qMax(highest, ref->getInstanceNumber());
    return highest;
}

bool Plate::reqSignature()
{
    // Record indexes are kept until sigFieldsDirty is set again, so a change to the fields shows
    // only after that. A field is filed under the first test it passes: time, then date, then
    // name.
    if (sigFieldsDirty) {
        sigNameFields.clear();
        sigDateFields.clear();
        sigTimeFields.clear();
        sigFieldsDirty = false;
        for (const Field *f : getFieldList(false)) {
            const int index = int(f->getNumber(true));
            if (f->isESigTime())
                sigTimeFields.append(index);
            else if (f->isESigDate())
                sigDateFields.append(index);
            else if (f->isESigName())
                sigNameFields.append(index);
        }
    }
    return !sigNameFields.isEmpty() || !sigDateFields.isEmpty() || !sigTimeFields.isEmpty();
}

void Plate::getSigFields(QList<int> &names, QList<int> &dates, QList<int> &times)
{
    // Called for its side effect of refreshing the three lists; the answer is not needed.
    reqSignature();
    names = sigNameFields;
    dates = sigDateFields;
    times = sigTimeFields;
}

QString Plate::bkgdName() const
{
    return bkgdName(number);
}

namespace {
const QLatin1String bkgdPrefix("$plt");
} // namespace

QString Plate::bkgdName(unsigned int number)
{
    // Pads to three digits without cutting longer numbers: 7 gives "$plt007" and 1234 gives
    // "$plt1234".
    return bkgdPrefix + QString::number(number).rightJustified(3, QLatin1Char('0'));
}

bool Plate::isBkgdName(const QString &imageName)
{
    return imageName.startsWith(bkgdPrefix);
}

bool Plate::isNew501Plate() const
{
    if (number != 501)
        return false;
    const QList<Field *> list = getFieldRefList();
    return list.size() == 3 && list.at(0)->getShortName() == QLatin1String("VXControlNum")
        && list.at(1)->getShortName() == QLatin1String("VXSiteNum")
        && list.at(2)->getShortName() == QLatin1String("VXReportDate");
}

QRect Plate::getFieldsBoundingRect() const
{
    const QList<Field *> list = getFieldRefList();
    if (list.isEmpty())
        return QRect();
    // Starts from the first field's rectangle, and an empty plate has already returned a null one.
    QRect all = list.first()->getBoundingRect();
    for (qsizetype i = 1; i < list.size(); ++i)
        all = all | list.at(i)->getBoundingRect();
    return all;
}

void Plate::updateCrfRects(QImage image, bool *changed)
{
    if (changed)
        *changed = false;
    if (image.isNull())
        return;
    VXImage page(image);
    for (Field *f : getFieldRefList()) {
        if (f->rects.isEmpty() || !f->rects.first() || f->rects.first()->isNull())
            continue;
        QRect *box = f->rects.first();
        const QRect found = f->getType() == Field::TYPE_VAS ? page.getVASLine(box) : page.getCrfBox(box);
        const QRect current = f->getCrfRect();
        // Only the top left corner is compared, and both offsets must be within 5 pixels to keep
        // the old box: a top moved from 100 to 105 is ignored, one moved to 106 is stored.
        if (std::abs(found.top() - current.top()) <= 5 && std::abs(found.left() - current.left()) <= 5)
            continue;
        f->setCrfRect(found);
        if (changed)
            *changed = true;
    }
}
