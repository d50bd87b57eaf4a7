/*
 * Edits the coded value of a list cell: a pick stores the code ahead of the colon in field_data
 * and emits FieldDataChanged, while setValue selects the item for a given code without storing
 * anything. current_index holds the item that setValue last found, and a cell made read-only goes
 * back to it after a pick.
 */
#include "entry/gui/VXcomboCell.h"

#include "entry/FieldData.h"
#include "entry/gui/CellColors.h"

#include <QPainter>

namespace {

// The code of an item "code: label".
bool itemCode(const QString &item, int &code)
{
    // An item "3: Mild" gives 3; one whose text before the colon is no number answers false and so
    // matches no code.
    bool ok = false;
    code = item.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    return ok;
}

} // namespace

VXcomboCell::VXcomboCell(QWidget *parent)
    : QComboBox(parent)
{
    setFrame(false);
    setMinimumSize(40, 24);
    connect(this, &QComboBox::currentTextChanged, this, &VXcomboCell::slotValueChanged);
}

VXcomboCell::~VXcomboCell() = default;

QString VXcomboCell::getValue() const
{
    return currentText();
}

void VXcomboCell::setValue(const QString &text)
{
    // A text that is not a number stands for code 0.
    const int c = text.toInt();
    for (int i = 0; i < count(); ++i) {
        int code = 0;
        if (itemCode(itemText(i), code) && code == c) {
            // Blocked signals keep slotValueChanged from storing a value that was only loaded.
            // When no item has the code, the selection and current_index stay as they were.
            const bool wasBlocked = blockSignals(true);
            setCurrentIndex(i);
            blockSignals(wasBlocked);
            current_index = i;
            return;
        }
    }
}

bool VXcomboCell::isUserEditable() const
{
    return CellColors::mayEdit(field_data) && user_editable;
}

void VXcomboCell::setUserEditable(bool on)
{
    user_editable = on;
    // Connected once at most, since a second connection would run the slot twice per change.
    if (!on && !revert_connected) {
        connect(this, &QComboBox::currentIndexChanged, this, &VXcomboCell::slotRevertValue);
        revert_connected = true;
    }
}

void VXcomboCell::slotRevertValue(int index)
{
    if (index == current_index || current_index < 0)
        return;
    const bool wasBlocked = blockSignals(true);
    setCurrentIndex(current_index);
    blockSignals(wasBlocked);
}

void VXcomboCell::slotValueChanged()
{
    if (!field_data || !user_editable)
        return;
    field_data->mem_value = currentText().section(QLatin1Char(':'), 0, 0);
    emit field_data->FieldDataChanged();
}

bool VXcomboCell::event(QEvent *e)
{
    return QComboBox::event(e);
}

void VXcomboCell::paintEvent(QPaintEvent *e)
{
    QComboBox::paintEvent(e);
    QPainter p(this);
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3)));
}
