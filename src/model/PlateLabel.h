#pragma once

#include "model/PageMap.h"

class Field;
class Plate;

// A plate as the page labels read it: its number, description, barcode
// flag and its fields by record index.
class PlateLabel : public PageLabelPlate
{
public:
    explicit PlateLabel(Plate *plate)
        : plate(plate)
    { }

    unsigned int labelPlateNumber() const override;
    QString labelDescription() const override;
    bool labelSequenceCoded() const override;
    FieldKind labelFieldKind(int recordIndex) const override;
    int labelFieldStoreLen(int recordIndex) const override;
    int labelCodingCount(int recordIndex) const override;
    int labelCodingValue(int recordIndex, int coding) const override;
    QString labelCodingLabel(int recordIndex, int coding) const override;

private:
    Field *field(int recordIndex) const;

    Plate *plate;
};
