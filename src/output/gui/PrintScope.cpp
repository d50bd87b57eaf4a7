/*
 * Asks the buttons in a fixed order, so the first checked one decides the number returned.
 */
#include "output/gui/PrintScope.h"

#include <QAbstractButton>

int printScope(const QAbstractButton *openVisit, const QAbstractButton *visit, const QAbstractButton *all,
    const QAbstractButton *task)
{
    if (openVisit->isChecked())
        return 2;
    if (visit->isChecked())
        return 1;
    if (all->isChecked())
        return 3;
    if (task->isChecked())
        return 4;
    return 0;
}
