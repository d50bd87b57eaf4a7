/*
 * Builds the editor for one table cell at a time and routes values to and from it. createEditor
 * picks the kind of editor from the field data's type and import mode, remembers it with its
 * column, and sizes it from the field's lengths. setValue and getValue then answer only for that
 * column. The view flag is read while the editor is being built, so it has to be set beforehand,
 * and reset forgets the cell without touching the flag.
 */
#include "entry/gui/VXcellWidget.h"

#include "entry/FieldData.h"
#include "entry/gui/VXcomboCell.h"
#include "entry/gui/VXlineCell.h"
#include "entry/gui/VXtextCell.h"
#include "entry/gui/VXvasCell.h"
#include "model/Field.h"
#include "model/Plate.h"

#include <QFontMetrics>

namespace {

enum class CellKind { None, Line, Text, Vas, Combo };

// Also hands back the sample character used to size a line cell: a "D" for strings, whose letters
// are wider, and a "0" for the other types.
CellKind kindFor(const FieldData *fd, QString &measure)
{
    measure = QStringLiteral("0");
    switch (fd->type) {
    case EDC_TYPE_STRING:
        measure = QStringLiteral("D");
        return CellKind::Line;
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_TIME:
    case EDC_TYPE_DATE:
        return CellKind::Line;
    case EDC_TYPE_TEXT:
        return CellKind::Text;
    case EDC_TYPE_VAS:
        return fd->import_mode ? CellKind::Line : CellKind::Vas;
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
        return fd->import_mode ? CellKind::Line : CellKind::Combo;
    default:
        // Combo columns and unknown kinds are edited only in the import grid.
        return fd->import_mode ? CellKind::Line : CellKind::None;
    }
}

// The lengths of the query and reason texts, whose columns have no field.
void fixedLengths(const FieldData *fd, int col, int &store, int &display)
{
    // Both stay 0 for any other plate and column, which makes createEditor fall back to its small
    // minimum size.
    store = display = 0;
    const unsigned int plate = fd->plate ? fd->plate->getNumber() : 0;
    if (plate == 511 && (col == 11 || col == 16 || col == 17)) {
        store = 500;
        display = 40;
    } else if (plate == 511 && (col == 12 || col == 13)) {
        store = 150;
        display = 40;
    } else if (plate == 510 && col == 9) {
        store = 500;
        display = 40;
    }
}

} // namespace

QWidget *VXcellWidget::createEditor(QWidget *parent, int col, FieldData *fd)
{
    // Cleared ahead of the early returns, so a cell that gets no editor leaves no pointer to the
    // previous cell's editor, and column -1 makes setValue and getValue turn real columns away.
    column = -1;
    combo_cell = nullptr;
    line_cell = nullptr;
    text_cell = nullptr;
    vas_cell = nullptr;
    field_data = fd;
    if (!fd)
        return nullptr;
    // A cell marked missing is not edited in place.
    if (!fd->missing_value.isEmpty())
        return nullptr;
    QString measure;
    const CellKind kind = kindFor(fd, measure);
    if (kind == CellKind::None)
        return nullptr;
    column = col;
    Field *f = fd->field;

    switch (kind) {
    case CellKind::Line: {
        line_cell = new VXlineCell(parent);
        line_cell->setFieldData(fd);
        line_cell->setReadOnly(view_mode);
        if (f) {
            // The format's length decides the width, and the display length stands in when there
            // is no format. A ten-character format gives ten times the width of the sample
            // character.
            int n = int(f->getFormat().size());
            if (n == 0)
                n = int(f->getDisplayLen());
            line_cell->setMinimumWidth(n * line_cell->fontMetrics().boundingRect(measure).width());
        }
        return line_cell;
    }
    case CellKind::Text: {
        text_cell = new VXtextCell(parent);
        text_cell->setFieldData(fd);
        text_cell->setReadOnly(view_mode);
        const int w = text_cell->fontMetrics().boundingRect(QStringLiteral("D")).width();
        int store = 0;
        int display = 0;
        if (f) {
            store = int(f->getStoreLen());
            display = int(f->getDisplayLen());
        } else {
            fixedLengths(fd, col, store, display);
        }
        if (display > 0 && store > 0 && (preferences & FieldData::ExpandText)) {
            // Whole-number division estimates the rows, kept between 2 and 5. Lengths of 500 and
            // 40 give 12, cut to 5 rows; 150 and 40 give 3 rows, so 84 pixels high.
            const int rows = qBound(2, store / display, 5);
            text_cell->setMinimumSize(display * w, rows * 28);
        } else {
            text_cell->setMinimumSize(40, 24);
        }
        return text_cell;
    }
    case CellKind::Vas:
        vas_cell = new VXvasCell(parent);
        // The cell works in the field's own range, not the default 0 to 100.
        if (f)
            vas_cell->setRange(f->getLeftValue(), f->getRightValue());
        vas_cell->setFieldData(fd);
        vas_cell->user_editable = !view_mode;
        return vas_cell;
    case CellKind::Combo: {
        combo_cell = new VXcomboCell(parent);
        combo_cell->setFieldData(fd);
        combo_cell->user_editable = !view_mode;
        if (view_mode)
            combo_cell->setUserEditable(false);
        if (f) {
            const int n = int(f->getCodings()->values.size());
            // The first item added to an empty combo box becomes current and signals a change.
            // Blocking the signals keeps filling the list from looking like an entry by the user.
            const bool wasBlocked = combo_cell->blockSignals(true);
            for (int i = 0; i < n; ++i) {
                const QString code = QString::number(f->getValue(i));
                const QString label = f->getLabel(i);
                // A coding without a label repeats its code, so code 2 shows as "2: 2".
                combo_cell->addItem(code + QStringLiteral(": ") + (label.isEmpty() ? code : label));
            }
            combo_cell->blockSignals(wasBlocked);
            combo_cell->setMinimumWidth(combo_cell->sizeHint().width());
        }
        return combo_cell;
    }
    case CellKind::None:
        break;
    }
    return nullptr;
}

bool VXcellWidget::setValue(int col, const QString &value)
{
    // Guards against a value meant for another column, and against calls after reset or before the
    // first createEditor.
    if (!field_data || col != column)
        return false;
    const EDC_FieldType type = field_data->type;
    // In import mode kindFor gives a line cell to everything except text, so choices, checks and
    // VAS values are put in as plain text here.
    if (field_data->import_mode) {
        if (type == EDC_TYPE_TEXT) {
            if (!text_cell)
                return false;
            text_cell->setValue(value);
            return true;
        }
        if (!line_cell)
            return false;
        line_cell->setValue(value);
        return true;
    }
    switch (type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME:
        if (!line_cell)
            return false;
        line_cell->setValue(value);
        return true;
    case EDC_TYPE_VAS:
        if (!vas_cell)
            return false;
        vas_cell->setValue(value);
        return true;
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
        if (!combo_cell)
            return false;
        combo_cell->setValue(value);
        return true;
    case EDC_TYPE_TEXT:
        if (!text_cell)
            return false;
        text_cell->setValue(value);
        return true;
    default:
        return false;
    }
}

QString VXcellWidget::getValue(int col) const
{
    if (!field_data || col != column)
        return QString();
    if (field_data->type == EDC_TYPE_TEXT)
        return text_cell ? text_cell->getValue() : QString();
    return line_cell ? line_cell->getValue() : QString();
}

bool VXcellWidget::isViewMode() const
{
    if (field_data && field_data->isConstant())
        return true;
    return view_mode;
}

void VXcellWidget::setUserEditable(bool on)
{
    // Signature and constant fields stay in view mode whatever the caller asks. An editor that
    // already exists is not changed by this call.
    if (field_data && (field_data->isESigField() || field_data->isConstant()))
        on = false;
    view_mode = !on;
}

void VXcellWidget::reset()
{
    // Only the pointers are dropped, since the editors belong to their parent widget. view_mode
    // and preferences carry over to the next cell.
    column = -1;
    field_data = nullptr;
    combo_cell = nullptr;
    line_cell = nullptr;
    text_cell = nullptr;
    vas_cell = nullptr;
}
