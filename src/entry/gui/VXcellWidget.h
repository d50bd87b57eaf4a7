#pragma once

#include <QString>

class FieldData;
class QWidget;
class VXcomboCell;
class VXlineCell;
class VXtextCell;
class VXvasCell;

// The factory the list table's and the import grid's delegates use to make
// a cell's editor from the value logic of the cell's column, fill it and read
// it back. The editors are children of the parent the delegate passes in;
// the factory never deletes one.
class VXcellWidget
{
public:
    VXcellWidget() = default;
    ~VXcellWidget() = default;

    // Null when the cell gets no editor (no field data, a missing-value
    // code, a combo column in a listing).
    QWidget *createEditor(QWidget *parent, int col, FieldData *fd);
    bool setValue(int col, const QString &value);
    QString getValue(int col) const;
    void setViewMode(bool on) { view_mode = on; }
    bool isViewMode() const;
    bool isUserEditable() const { return !view_mode; }
    void setUserEditable(bool on);
    void reset();

    int column = -1;
    FieldData *field_data = nullptr;
    VXcomboCell *combo_cell = nullptr;
    VXlineCell *line_cell = nullptr;
    VXtextCell *text_cell = nullptr;
    VXvasCell *vas_cell = nullptr;
    bool view_mode = false;
    int preferences = 0;
};
