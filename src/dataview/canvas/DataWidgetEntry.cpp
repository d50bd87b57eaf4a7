#include "entry/gui/EntryCanvas.h"

#include "dataview/canvas/DataWidget.h"

// What data entry asks of the canvas it is entered on; the controller and
// the editors sit below the canvas and reach it only through these.

namespace EntryCanvas {

QWidget *currentEditor(const DataWidget *page)
{
    return page->currentEditor.data();
}

int fieldCount(const DataWidget *page)
{
    return page->fieldCount();
}

FieldWidget *fieldWidget(const DataWidget *page, int i)
{
    return page->getFieldWidget(i);
}

void removeDdeField(DataWidget *page, FieldWidget *w)
{
    page->removeDdeField(w);
}

void resetFieldIllegal(DataWidget *page, FieldWidget *w, bool clearMark, bool clearLeaveMark)
{
    page->ecResetFieldIllegal(w, clearMark, clearLeaveMark);
}

void repaint(DataWidget *page)
{
    page->repaint();
}

} // namespace EntryCanvas
