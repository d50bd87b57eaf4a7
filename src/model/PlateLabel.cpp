/*
 * Answers the page labels' questions about a plate by looking up the field at a record index
 * through Plate::getField on each call. The plate is borrowed and may be null; a missing plate or
 * field gives 0, an empty text, false or NoField instead of an error.
 */
#include "model/PlateLabel.h"

#include "model/Field.h"
#include "model/Plate.h"

Field *PlateLabel::field(int recordIndex) const
{
    // Tested before the cast, since -1 would turn into a huge unsigned index.
    if (!plate || recordIndex < 0)
        return nullptr;
    return plate->getField(unsigned(recordIndex));
}

unsigned int PlateLabel::labelPlateNumber() const
{
    return plate ? plate->number : 0;
}

QString PlateLabel::labelDescription() const
{
    return plate ? plate->description : QString();
}

bool PlateLabel::labelSequenceCoded() const
{
    return plate && plate->sequenceCoded;
}

PageLabelPlate::FieldKind PlateLabel::labelFieldKind(int recordIndex) const
{
    const Field *f = field(recordIndex);
    if (!f)
        return NoField;
    switch (f->getType()) {
    case Field::TYPE_CHECK:
        return CheckField;
    case Field::TYPE_CHOICE:
        return ChoiceField;
    default:
        return OtherField;
    }
}

int PlateLabel::labelFieldStoreLen(int recordIndex) const
{
    const Field *f = field(recordIndex);
    return f ? int(f->getStoreLen()) : 0;
}

int PlateLabel::labelCodingCount(int recordIndex) const
{
    Field *f = field(recordIndex);
    // A field may have no codings, which counts as 0, so the value and label lookups below never
    // reach into a missing list.
    FieldCodings *c = f ? f->getCodings() : nullptr;
    return c ? int(c->values.size()) : 0;
}

int PlateLabel::labelCodingValue(int recordIndex, int coding) const
{
    Field *f = field(recordIndex);
    return f && coding < labelCodingCount(recordIndex) ? f->getValue(coding) : 0;
}

QString PlateLabel::labelCodingLabel(int recordIndex, int coding) const
{
    Field *f = field(recordIndex);
    return f && coding < labelCodingCount(recordIndex) ? f->getLabel(coding) : QString();
}
