#pragma once

#include "entry/EntryTypes.h"
#include "entry/gui/CellColors.h"
#include "entry/gui/VXfieldEditor.h"

#include <QKeyEvent>

// What the line and multi-line editors of a list or import-grid cell share:
// the column's field data and its state colour, the edit menu on the context
// menu, the value put in without a word to the column, every change sent
// straight into the column's value, and the keys a cell refuses.
template <class Base> class VXcellEdit : public VXmenuEdit<Base>
{
public:
    explicit VXcellEdit(QWidget *parent)
        : VXmenuEdit<Base>(parent)
    {
        this->offerEditMenu();
        this->setContentsMargins(3, 0, 3, 0);
    }

    bool isUserEditable() const { return CellColors::mayEdit(field_data) && !this->isReadOnly(); }

    ColorCode color_code = EDC_COLOR_NORMAL;
    FieldData *field_data = nullptr;

protected:
    // The column's field data, and the cell drawn in its state colour.
    void takeFieldData(FieldData *fd)
    {
        field_data = fd;
        color_code = ColorCode(CellColors::applyStateColour(this, fd));
    }
    // Puts a value in with the editor's signals blocked, so the column is
    // not told of the value it gave.
    template <class Put> void putQuietly(Put put)
    {
        const bool wasBlocked = this->blockSignals(true);
        put();
        this->blockSignals(wasBlocked);
    }
    // A key other than the moving keys is used up where it would type a "|"
    // (with a beep) or the cell may not be edited.
    bool refusesKey(const QKeyEvent *k) const { return this->refusesBar(k) || !isUserEditable(); }
};
