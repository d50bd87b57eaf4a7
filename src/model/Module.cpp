#include "model/Module.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <QSet>

#include <algorithm>

// ------------------------------------------------------------------ Module

Module::Module(Study *ownerStudy, bool assignId, bool addToStudy)
    : study(ownerStudy)
{
    if (study && assignId) {
        id = study->nextModuleID;
        study->setNextModuleID(id + 1);
    }
    if (study && addToStudy)
        study->addModule(this);
}

Module::Module(Study *ownerStudy, Module *source, QString newName)
    : name(newName)
    , study(ownerStudy)
{
    if (study) {
        id = study->nextModuleID;
        study->setNextModuleID(id + 1);
        study->addModule(this);
    }
    if (!source)
        return;

    QSet<QString> taken;
    const bool unique = study && study->uniqueFieldNames;
    if (unique)
        for (const Module *m : std::as_const(study->modules))
            for (const Field *f : m->moduleFields)
                taken.insert(f->getShortName());

    description = source->description;

    for (const Field *from : std::as_const(source->moduleFields)) {
        Field *f = new Field(this, true, true);
        f->copy(from);
        if (unique) {
            const QString shortName = f->getShortName();
            if (taken.contains(shortName)) {
                const QString stem = shortName.left(70) + QLatin1Char('_');
                QString candidate;
                for (int counter = 1;; ++counter) {
                    candidate = stem + QString::number(counter);
                    if (!taken.contains(candidate))
                        break;
                }
                f->setShortName(candidate);
                taken.insert(candidate);
            }
        }
        if (f->getHelp().isEmpty() && f->canLock(Field::PROP_HELP) && study && study->autoHelp) {
            f->setInherited(Field::PROP_HELP, false);
            f->setHelp(QStringLiteral("Legal values are: $(legal)"));
        }
        if (f->getStoreLen() == 0) {
            f->setInherited(Field::PROP_STORE_LEN, false);
            f->setStoreLen(1);
        }
    }
}

Module::~Module()
{
    while (!moduleFields.isEmpty()) {
        Field *f = moduleFields.takeFirst();
        delete f;
    }
}

void Module::setID(unsigned int newId)
{
    id = newId;
    if (study && newId >= study->nextModuleID)
        study->setNextModuleID(newId + 1);
}

bool Module::addField(Field *field)
{
    if (!field)
        return false;
    moduleFields.append(field);
    return true;
}

Field *Module::getFieldByID(unsigned int fieldId) const
{
    for (Field *f : moduleFields)
        if (f->id == fieldId)
            return f;
    return nullptr;
}

Field *Module::getField(const QString &shortName) const
{
    for (Field *f : moduleFields)
        if (f->getShortName() == shortName)
            return f;
    return nullptr;
}

bool Module::deleteField(Field *field, bool fromInstances)
{
    if (!field)
        return false;
    if (fromInstances) {
        for (ModuleRef *ref : std::as_const(instanceRefs)) {
            const QList<Field *> refs = ref->moduleFields;
            for (Field *f : refs) {
                if (f->sourceField == field) {
                    ref->moduleFields.removeOne(f);
                    delete f;
                }
            }
            // The plate's cached field list must not keep the deleted reference.
            if (ref->plate)
                ref->plate->getFieldList(true);
        }
    }
    const qsizetype at = moduleFields.indexOf(field);
    if (at < 0)
        return false;
    moduleFields.removeAt(at);
    delete field;
    return true;
}

bool Module::nameCompare(const Module *a, const Module *b)
{
    if (!a || !b)
        return false;
    return a->name.toLower() < b->name.toLower();
}

bool Module::isQCPlateMod() const
{
    for (const ModuleRef *ref : instanceRefs)
        if (ref->plate && ref->plate->number == 501)
            return true;
    return false;
}

// --------------------------------------------------------------- ModuleRef

ModuleRef::ModuleRef(Plate *onPlate)
    : Module(onPlate ? onPlate->study : nullptr, false, false)
    , plate(onPlate)
    , refStudy(onPlate ? onPlate->study : nullptr)
{
    if (plate)
        plate->addModule(this);
}

void ModuleRef::placeLast()
{
    if (!plate)
        return;
    orderNumber = unsigned(plate->moduleRefs.size()) + 1;
    instanceNumber = getUniqueInstanceNumber();
    plate->addModule(this);
}

void ModuleRef::addReferenceFor(Field *moduleField)
{
    Field *f = new Field(this, false);
    f->copy(moduleField);
    f->sourceField = moduleField;
    f->number = 0;
    f->updateInheritedBits();
}

ModuleRef::ModuleRef(Module *root, Plate *onPlate, bool assignId)
    : Module(onPlate ? onPlate->study : nullptr, assignId, false)
    , rootModule(root)
    , plate(onPlate)
    , refStudy(onPlate ? onPlate->study : nullptr)
{
    placeLast();
    if (!rootModule)
        return;
    rootModule->addRef(this);
    for (Field *moduleField : std::as_const(rootModule->moduleFields))
        addReferenceFor(moduleField);
}

ModuleRef::ModuleRef(ModuleRef *source, Plate *onPlate, bool assignIds)
    : Module(onPlate ? onPlate->study : nullptr, true, false)
    , rootModule(source ? source->rootModule : nullptr)
    , plate(onPlate)
    , refStudy(onPlate ? onPlate->study : nullptr)
{
    if (source)
        description = source->description;
    placeLast();
    if (!rootModule || !source)
        return;

    QList<Field *> order = source->moduleFields;
    std::sort(order.begin(), order.end(), Field::numberCompareRects);
    unsigned int nextNumber = plate ? plate->maxFieldNumber(false) + 1 : 1;
    rootModule->addRef(this);
    int offset = 0;
    for (const Field *from : std::as_const(order)) {
        Field *f = new Field(this, false);
        f->copy(from);
        f->sourceField = from->sourceField;
        f->number = 0;
        if (f->rects.isEmpty())
            continue;
        if (assignIds && study)
            f->setID(study->nextFieldID);
        if (plate == source->plate && offset == 0) {
            const QRect *first = f->rects.first();
            offset = first->right() - first->left() + 1;
        }
        for (QRect *r : std::as_const(f->rects))
            r->translate(offset, 0);
        f->number = nextNumber++;
    }
    if (plate)
        plate->getFieldList(true);
}

ModuleRef::ModuleRef(const QHash<unsigned int, Field *> &fieldMap, Module *root, ModuleRef *source, Plate *onPlate)
    : Module(onPlate ? onPlate->study : nullptr, true, false)
    , rootModule(root)
    , plate(onPlate)
    , refStudy(onPlate ? onPlate->study : nullptr)
{
    if (source)
        description = source->description;
    placeLast();
    if (!rootModule || !source)
        return;
    rootModule->addRef(this);
    for (const Field *from : std::as_const(source->moduleFields)) {
        Field *f = new Field(this, false);
        f->copy(from);
        f->sourceField = from->sourceField ? fieldMap.value(from->sourceField->id, nullptr) : nullptr;
        if (!f->rects.isEmpty() && study)
            f->setID(study->nextFieldID);
    }
}

ModuleRef::~ModuleRef()
{
    if (plate) {
        for (ModuleRef *other : std::as_const(plate->moduleRefs))
            if (other != this && other->orderNumber > orderNumber)
                other->orderNumber -= 1;
    }
    if (rootModule)
        rootModule->removeRef(this);
    if (plate)
        plate->deleteModule(this);
    while (!moduleFields.isEmpty()) {
        Field *f = moduleFields.takeFirst();
        delete f;
    }
}

void ModuleRef::setRootModule(Module *root)
{
    if (rootModule)
        rootModule->removeRef(this);
    rootModule = root;
    if (rootModule)
        rootModule->addRef(this);
}

void ModuleRef::setOrderNumber(unsigned int n)
{
    if (n == orderNumber)
        return;
    if (plate) {
        for (ModuleRef *other : std::as_const(plate->moduleRefs)) {
            if (other != this && other->orderNumber == n) {
                other->orderNumber = orderNumber;
                break;
            }
        }
    }
    orderNumber = n;
    if (plate)
        plate->sortModuleList();
}

unsigned int ModuleRef::getUniqueInstanceNumber() const
{
    if (!plate)
        return 1;
    unsigned int n = plate->getMaxModuleInstanceNumber(rootModule) + 1;
    if (n > 9999)
        n = 1;
    while (!plate->isUniqueInstanceNumber(this, n))
        ++n;
    return n;
}

bool ModuleRef::numberCompare(const ModuleRef *a, const ModuleRef *b)
{
    return a && b && a->orderNumber < b->orderNumber;
}

QList<Field *> ModuleRef::getFieldRefs(bool placedOnly) const
{
    if (!placedOnly)
        return moduleFields;
    QList<Field *> list;
    for (Field *f : moduleFields)
        if (!f->rects.isEmpty())
            list.append(f);
    return list;
}

Field *ModuleRef::getFieldRef(const Field *moduleField) const
{
    for (Field *f : moduleFields)
        if (f->sourceField == moduleField)
            return f;
    return nullptr;
}

bool ModuleRef::createModuleFieldsRefs()
{
    if (!rootModule)
        return false;
    for (Field *moduleField : std::as_const(rootModule->moduleFields))
        if (!getFieldRef(moduleField))
            addReferenceFor(moduleField);
    return true;
}

QRect ModuleRef::getModuleRect(bool grown) const
{
    QRect all;
    for (const Field *f : moduleFields) {
        const QRect r = f->getBoundingRect();
        if (r.bottom() >= r.top() && r.right() >= r.left())
            all = all | r;
    }
    if (grown && all.isValid())
        all.adjust(-5, -5, 5, 5);
    return all;
}

QRect ModuleRef::getModuleRectHandle() const
{
    QRect r = getModuleRect(true);
    if (r.isNull())
        return r;
    const int bottom = r.bottom();
    const int top = bottom - 149;
    if (r.left() > 14)
        return QRect(QPoint(r.left() - 15, top), QPoint(r.left() - 1, bottom));
    return QRect(QPoint(r.right() + 1, top), QPoint(r.right() + 15, bottom));
}
