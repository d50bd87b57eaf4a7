#pragma once

// Picking rows of a lookup picker as a user would.

#include "widgets/LookForm.h"

#include <QStringList>
#include <QTableWidget>

namespace listtest {

// Selects the picker rows whose Number column reads one of numbers.
inline void pick(LookForm *look, const QStringList &numbers)
{
    look->lookList->clearSelection();
    look->lookList->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 0; r < look->lookList->rowCount(); ++r)
        if (numbers.contains(look->lookList->item(r, 0)->text().trimmed()))
            look->lookList->selectRow(r);
}

} // namespace listtest
