#include "login/BlindedFields.h"

#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageMap.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <algorithm>

bool fieldHiddenFrom(const Field *f, bool blindedAccess)
{
    return f && f->getHidden() != Field::HIDDEN_NO && !blindedAccess;
}

bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects)
{
    rects.clear();
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm || perm->accessBlinded(qMax(plate, 0), false))
        return true;
    // A page not (yet) of a plate may be of any plate: whatever it shows
    // may be a blinded value.
    Plate *p = plate > 0 ? study->getPlate(unsigned(plate)) : nullptr;
    if (!p) {
        rects.append(QRect());
        return false;
    }
    // A masked value is as secret on the image as a hidden one.
    for (Field *f : p->getFieldList(false)) {
        if (!f || f->getHidden() == Field::HIDDEN_NO)
            continue;
        bool placed = !f->rects.isEmpty();
        for (const QRect *r : f->rects) {
            if (r && !r->isEmpty())
                rects.append(*r);
            else
                placed = false;
        }
        if (!placed)
            rects.append(QRect());
    }
    return false;
}

namespace {

// Where a box of the plate's page stands on the picture; false when the
// frame or the image's size is unknown.
bool boxesOnPicture(const QSize &frame, const QSize &image, const QTransform &drawn, QTransform &onPicture)
{
    onPicture = QTransform();
    if (frame.isEmpty() || image.isEmpty())
        return false;
    onPicture
        = QTransform::fromScale(double(image.width()) / frame.width(), double(image.height()) / frame.height()) * drawn;
    return true;
}

} // namespace

QList<QRect> blindedCovers(const QList<QRect> &boxes, const QSize &frame, const QSize &image, const QTransform &drawn)
{
    QList<QRect> covers;
    if (boxes.isEmpty())
        return covers;
    QTransform onPicture;
    const bool placed = boxesOnPicture(frame, image, drawn, onPicture)
        && std::none_of(boxes.cbegin(), boxes.cend(), [](const QRect &box) { return box.isEmpty(); });
    if (!placed) {
        if (!image.isEmpty())
            covers.append(drawn.mapRect(QRectF(QPointF(0, 0), QSizeF(image))).toAlignedRect());
        return covers;
    }
    for (const QRect &box : boxes)
        covers.append(onPicture.mapRect(QRectF(box)).toAlignedRect());
    return covers;
}

bool seesBlindedValues(const Study *study, const Record *record)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return !perm || !record
        || perm->accessBlinded(
            (unsigned long long)record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
}

bool pageLabelShowsValues(const Study *study, int plate, int visit, qint64 pid)
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const PageRecord *entry = perm ? study->pageMap.getPageRecord(plate, visit) : nullptr;
    Plate *p = entry ? study->getPlate(unsigned(plate)) : nullptr;
    if (!p || perm->accessBlinded((unsigned long long)pid, unsigned(visit), unsigned(plate)))
        return true;
    // Every "%N" of the label counts, not only the first: any one of them
    // would write its field's value.
    const QString &label = entry->label;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) != u'%')
            continue;
        qsizetype j = i + 1;
        while (j < label.size() && label.at(j) >= u'0' && label.at(j) <= u'9')
            ++j;
        if (j == i + 1)
            continue;
        const int index = label.mid(i + 1, j - i - 1).toInt() - 1;
        const Field *f = index >= 0 ? p->getField(unsigned(index)) : nullptr;
        if (f && f->getHidden() != Field::HIDDEN_NO)
            return false;
        i = j - 1;
    }
    return true;
}
