#pragma once

class DataWidget;
class FieldWidget;
class QWidget;

// What the data-entry controller and the field editors ask of the plate
// canvas they are entered on (`EDC::curr_data_w`). The canvas makes the
// field editors, so it sits above them; it defines these with itself
// (dataview/canvas/DataWidgetEntry.cpp). Each takes a canvas that is not
// null.
namespace EntryCanvas {
// The editor that has or last had the entry focus, null when none.
QWidget *currentEditor(const DataWidget *page);
int fieldCount(const DataWidget *page);
// The widget at a position of the canvas's list, null outside it.
FieldWidget *fieldWidget(const DataWidget *page, int i);
// Double entry: the field needs no second entry any more.
void removeDdeField(DataWidget *page, FieldWidget *w);
// Clears the illegal marks an edit check left on a field.
void resetFieldIllegal(DataWidget *page, FieldWidget *w, bool clearMark, bool clearLeaveMark);
void repaint(DataWidget *page);
} // namespace EntryCanvas
