#pragma once

#include "dataview/canvas/DataWidget.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"

#include <QString>

// The editor of the page's field of that alias; null when there is none.
inline FieldWidget *fieldOf(DataWidget *page, const QString &alias)
{
    for (int i = 0; page && i < page->fieldCount(); ++i) {
        FieldWidget *w = page->getFieldWidget(i);
        if (w && w->field && w->field->getName() == alias)
            return w;
    }
    return nullptr;
}
