/*
 * Keeps a list of FieldData for each plate, built from the plate's fields, and a hash that finds
 * it by plate number. getPageData makes the entry on first request and returns the same object
 * afterwards. The map owns its PageData and each PageData owns its FieldData, so pointers handed
 * out end with clear() or destruction.
 */
#include "batch/PageData.h"

#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

PageData::PageData(int plate)
    : plateNumber(plate)
{ }

PageData::~PageData()
{
    qDeleteAll(fieldData);
    fieldData.clear();
}

void PageData::init(Study *s, Plate *p)
{
    study = s;
    plate = p;
    userPerm = s ? s->getUserPerm() : nullptr;
    // A missing plate, or one with another number, leaves the field list as it was.
    if (!p || int(p->getNumber()) != plateNumber)
        return;
    for (Field *f : p->getFieldList(false)) {
        if (!f)
            continue;
        auto *fd = new FieldData(FieldData::editorTypeOf(f), int(f->getNumber(true)), false);
        fd->study = s;
        fd->plate = p;
        fd->field = f;
        fieldData.append(fd);
    }
}

int PageData::getPlateNumber() const
{
    return plate ? int(plate->getNumber()) : plateNumber;
}

FieldData *PageData::getFieldData(int index) const
{
    return index >= 0 && index < fieldData.size() ? fieldData.at(index) : nullptr;
}

FieldData *PageData::getFieldData(const Field *field) const
{
    for (FieldData *fd : fieldData)
        if (fd->field == field)
            return fd;
    return nullptr;
}

int PageData::getFieldIndex(const FieldData *data) const
{
    // The cast only satisfies indexOf; nothing is changed. Unknown data gives -1.
    return int(fieldData.indexOf(const_cast<FieldData *>(data)));
}

FieldData *PageData::getFieldDataByNumber(int number) const
{
    for (FieldData *fd : fieldData)
        if (fd->field && int(fd->field->getNumber(true)) == number)
            return fd;
    return nullptr;
}

PageDataMap::PageDataMap(Study *s, QObject *parent)
    : QObject(parent)
    , study(s)
{ }

PageDataMap::~PageDataMap()
{
    clear();
}

PageData *PageDataMap::getPageData(int plate)
{
    const auto it = constFind(plate);
    if (it != constEnd())
        return it.value();
    auto *data = new PageData(plate);
    // Stored before the study lookup, so an unknown plate also gets an entry, with no fields.
    insert(plate, data);
    if (study) {
        if (Plate *p = study->getPlate(unsigned(plate)))
            data->init(study, p);
    }
    return data;
}

void PageDataMap::initData(PageData *pageData)
{
    if (!pageData || !study)
        return;
    if (Plate *p = study->getPlate(unsigned(pageData->getPlateNumber())))
        pageData->init(study, p);
}

void PageDataMap::clear()
{
    for (PageData *d : std::as_const(*this))
        delete d;
    // Named in full because this class's own clear() hides it; a plain call would recurse.
    QHash<int, PageData *>::clear();
}
