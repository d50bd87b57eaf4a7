// Saving the page of the data-entry view.

#include "dataview/ImgView.h"

#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

#include <QDebug>

bool ImgView::save(SaveMode mode)
{
    keysChanged = false;
    return mode == SAVE_CANCEL || mode == SAVE_DISCARD;
}

bool ImgView::isValueChanged()
{
    if (lockMode == EDC_LOCK_VIEW || lockMode == EDC_LOCK_OFFLINE || viewOnly || !valueChanged)
        return false;
    return hasRecord() && workRecord;
}

Record *ImgView::newRecord(int plate)
{
    if (plate <= 0 || !study)
        return nullptr;
    Plate *def = study->getPlate(unsigned(plate));
    if (!def) {
        qDebug("invalid plate number: %d", plate);
        return nullptr;
    }
    auto *r = new Record(int(def->getFieldList(false).size()) + 8 + (def->sequenceCoded ? 1 : 0));
    r->setField(0, 3);
    r->setField(1, 0);
    r->setField(4, plate);
    return r;
}

bool ImgView::getSequence(QString &image)
{
    image = study ? study->getSequence() : QString();
    return false;
}

bool ImgView::unlockNewKeys()
{
    return true;
}

void ImgView::slotShowSaveProgress()
{
    progressForm->show();
}
