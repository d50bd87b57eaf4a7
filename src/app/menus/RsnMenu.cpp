/*
 * Sets up the menus of the reasons view on top of the shared list-view base class. The constructor
 * hands the base its row numbers, with plain modes running from row 1 to row 4, and then builds
 * the menus. Choosing a plain row goes through the base's filter and comes back as a ShowRsn
 * signal.
 */
#include "app/menus/RsnMenu.h"

#include <QMenu>

// The day submenus are not offered, so the filter's day rows stay empty.
RsnMenu::RsnMenu(QMenuBar *bar)
    : ShowListMenu(bar, EDC_RsnShowTask, EDC_RsnShowSearch, EDC_RsnShowAll, EDC_RsnShowPending, EDC_RsnShowAll,
        EDC_RsnShowCreatedLess, EDC_RsnShowCreatedMore)
{
    // Called here and not in the base constructor, because viewTr asks the virtual metaObject()
    // for the class name, which is RsnMenu only from this point on.
    if (bar)
        setupMenus();
}

void RsnMenu::setupMenus()
{
    buildFileAndViewMenus(this);

    showBar = buildMenu(tr(" &Show "), EDC_RsnShowMenu_LABEL, EDC_RsnShowMenu_COUNT,
        { EDC_RsnShowTask, EDC_RsnShowAll, EDC_RsnShowPending });
    QList<QAction *> &show = showBar->rows;
    setRowsCheckable(show, EDC_RsnShowTask, EDC_RsnShowPending);
    // The day-count rows keep their numbers in the list but are no entries
    // of the menu.
    for (int row : { EDC_RsnShowCreatedLess, EDC_RsnShowCreatedMore }) {
        // The actions stay in the rows list, so Search is still row 7 and the count still 8.
        // Reparenting lets this set own them once they have left the menu.
        if (QAction *a = show.value(row)) {
            showBar->menu->removeAction(a);
            a->setParent(this);
            a->setVisible(false);
        }
    }
    if (show.count() == EDC_RsnShowMenu_COUNT) {
        connect(show.at(EDC_RsnShowTask), &QAction::triggered, this, &RsnMenu::slotShowSelected);
        connect(show.at(EDC_RsnShowAll), &QAction::triggered, this, &RsnMenu::slotShowAllRsn);
        connect(show.at(EDC_RsnShowApproved), &QAction::triggered, this, &RsnMenu::slotShowApproved);
        connect(show.at(EDC_RsnShowRejected), &QAction::triggered, this, &RsnMenu::slotShowRejected);
        connect(show.at(EDC_RsnShowPending), &QAction::triggered, this, &RsnMenu::slotShowPending);
        connect(show.at(EDC_RsnShowSearch), &QAction::triggered, this, &RsnMenu::slotFindRsn);
    }
    rsnBar = buildMenu(tr(" &Reason "), EDC_RsnRsnMenu_LABEL, EDC_RsnRsnMenu_COUNT);
    if (rsnBar->rows.count() == EDC_RsnRsnMenu_COUNT)
        connect(rsnBar->rows.at(EDC_RsnGoToField), &QAction::triggered, this, &RsnMenu::slotRsnGoToField);

    // Must come last, since it uses both fileBar and showBar.
    finishMenus();
}

void RsnMenu::setEnableRsnMenu(bool on)
{
    setBarEnabled(rsnBar, on);
}

void RsnMenu::setRsnSelectVisible(bool on)
{
    setSelectRowVisible(on);
}
