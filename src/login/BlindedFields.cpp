#include "login/BlindedFields.h"

#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects)
{
    rects.clear();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    Plate *p = study && plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    if (!perm || !p || perm->accessBlinded(plate, false))
        return true;
    // A masked value is as secret on the image as a hidden one.
    for (Field *f : p->getFieldList(false))
        if (f && f->getHidden() != Field::HIDDEN_NO)
            for (const QRect *r : f->rects)
                if (r && !r->isEmpty())
                    rects.append(*r);
    return false;
}

bool seesBlindedValues(const Study *study, const Record *record)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return !perm || !record
        || perm->accessBlinded(
            (unsigned long long)record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
}
