#include "login/BlindedFields.h"

#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects)
{
    rects.clear();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    Plate *p = study && plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    if (!perm || !p || perm->accessBlinded(plate, false))
        return true;
    for (Field *f : p->getFieldList(false))
        if (f && f->getHidden() == Field::HIDDEN_YES)
            for (const QRect *r : f->rects)
                if (r && !r->isEmpty())
                    rects.append(*r);
    return false;
}
