/*
 * Keeps one number, the show mode, that says which entries a list view shows, and turns it into
 * check marks, a Show row or a day count. Values below 100 are plain rows, while 100 and 200 start
 * the two ranges of day choices. The texts must be set before the submenus are filled or a day
 * mode is set, because rows, range checks and day counts come from them.
 */
#include "app/menus/ShowDaysFilter.h"

#include <QAction>
#include <QMenu>

ShowDaysFilter::ShowDaysFilter(int first, int last, int startRow, int less, int more)
    : firstRow(first)
    , lastRow(last)
    , lessRow(less)
    , moreRow(more)
    , showMode(startRow)
{ }

void ShowDaysFilter::setTexts(const QStringList &days, const QStringList &daysAgo)
{
    dayTexts = days;
    dayAgoTexts = daysAgo;
}

namespace {

void fillDays(QMenu *submenu, const QStringList &texts, QList<QAction *> &actions)
{
    if (!submenu)
        return;
    for (const QString &text : texts) {
        QAction *a = submenu->addAction(text);
        a->setCheckable(true);
        actions.append(a);
    }
}

} // namespace

void ShowDaysFilter::fillLess(QMenu *submenu)
{
    fillDays(submenu, dayTexts, lessActions);
}

void ShowDaysFilter::fillMore(QMenu *submenu)
{
    fillDays(submenu, dayAgoTexts, moreActions);
}

void ShowDaysFilter::pickLess(QAction *action)
{
    // The position in the submenu becomes the offset: the third row, "15 days", gives mode 102. An
    // action from elsewhere yields -1 and leaves the mode alone.
    const int k = lessActions.indexOf(action);
    if (k >= 0) {
        action->setChecked(true);
        showMode = lessBase + k;
    }
}

void ShowDaysFilter::pickMore(QAction *action)
{
    const int k = moreActions.indexOf(action);
    if (k >= 0) {
        action->setChecked(true);
        showMode = moreBase + k;
    }
}

void ShowDaysFilter::markRows(const QList<QAction *> &rows) const
{
    for (QAction *a : lessActions)
        a->setChecked(false);
    for (QAction *a : moreActions)
        a->setChecked(false);
    // Starts at 1 to spare the task switch in row 0.
    for (int i = 1; i < rows.count(); ++i)
        if (i != lessRow && i != moreRow)
            rows.at(i)->setChecked(false);
    if (showMode < lessBase) {
        if (QAction *row = rows.value(showMode))
            row->setChecked(true);
    } else if (showMode < moreBase) {
        if (QAction *a = lessActions.value(showMode - lessBase))
            a->setChecked(true);
    } else if (QAction *a = moreActions.value(showMode - moreBase)) {
        a->setChecked(true);
    }
}

void ShowDaysFilter::setMode(int mode)
{
    if (mode < lessBase) {
        showMode = mode >= firstRow && mode <= lastRow ? mode : firstRow;
        return;
    }
    const int base = mode >= moreBase ? moreBase : lessBase;
    // With six day texts 205 is kept, but 206 becomes 200. With no texts set, any day mode drops
    // to its base.
    if (mode - base >= dayTexts.count())
        mode = base;
    showMode = mode;
}

int ShowDaysFilter::currentRow() const
{
    if (showMode >= moreBase)
        return moreRow;
    if (showMode >= lessBase)
        return lessRow;
    return showMode;
}

// The number in front of the first blank of a day text, 0 when a
// translation does not begin with it.
int ShowDaysFilter::leadingDays(int index) const
{
    if (index < 0 || index >= dayTexts.count())
        return 0;
    const QString text = dayTexts.at(index);
    return text.left(text.indexOf(QLatin1Char(' '))).toInt();
}

int ShowDaysFilter::daysLessThan() const
{
    return showMode >= lessBase && showMode < moreBase ? leadingDays(showMode - lessBase) : 0;
}

int ShowDaysFilter::daysMoreThan() const
{
    // Reads the same texts as daysLessThan, so both lists must name the same days in the same
    // order. Mode 203 takes index 3, "20 days", and returns 20.
    return showMode >= moreBase ? leadingDays(showMode - moreBase) : 0;
}
