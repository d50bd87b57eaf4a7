/*
 * Gives list-cell editors their shared rules. The column's data decides colour, length and
 * editability, and an edit is written straight back to it; a null column is tolerated throughout.
 */
#include "entry/gui/CellColors.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "model/Field.h"

#include <QWidget>

namespace CellColors {

int applyStateColour(QWidget *cell, FieldData *fd)
{
    // Without the "ShowFieldColor" preference the value logic answers
    // EDC_COLOR_NORMAL, so the cell stays white.
    const ColorCode code = fd ? fd->getColorCode(true) : EDC_COLOR_NORMAL;
    const QColor colour = code == EDC_COLOR_NORMAL ? QColor(Qt::white) : fieldColor().color(code);
    QPalette pal = cell->palette();
    EditorRules::setAll(pal, QPalette::Base, colour);
    EditorRules::setAll(pal, QPalette::Window, colour);
    EditorRules::setAll(pal, QPalette::Highlight, QColor(Qt::lightGray));
    cell->setPalette(pal);
    return int(code);
}

int maxValueLength(FieldData *fd)
{
    if (!fd)
        return 0;
    const int store = fd->field ? int(fd->field->getStoreLen()) : fd->store_length;
    // A missing-value code may be longer than the field's store length and must still fit in the
    // cell.
    return qMax(fd->maxMissingCodeSize(), store);
}

bool mayEdit(const FieldData *fd)
{
    return !fd || !(fd->isESigField() || fd->isConstant());
}

void storeValue(FieldData *fd, const QString &value)
{
    if (!fd)
        return;
    fd->mem_value = value;
    // Sent after the value is stored, so that listeners read the new one.
    emit fd->FieldDataChanged();
}

} // namespace CellColors
