#pragma once

class FieldData;
class QString;
class QWidget;

// What the list-cell editors share: the state colour of the cell's value as
// background, and the length a cell accepts.
namespace CellColors {

// Base and Window in the value's state colour (white for a legal value),
// Highlight light grey; returns the colour code.
int applyStateColour(QWidget *cell, FieldData *fd);
// The larger of the longest missing-value code and the store length.
int maxValueLength(FieldData *fd);
// False for electronic-signature columns and constant columns.
bool mayEdit(const FieldData *fd);
// A change in the cell goes straight into its column's value, and the
// column is told.
void storeValue(FieldData *fd, const QString &value);

} // namespace CellColors
