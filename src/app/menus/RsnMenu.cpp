#include "app/menus/RsnMenu.h"

#include "util/ClientModes.h"

#include <QKeySequence>
#include <QMenu>

RsnMenu::RsnMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    popup = new QMenu;
    popup->setMouseTracking(true);
    if (bar)
        setupMenus();
}

RsnMenu::~RsnMenu()
{
    delete popup;
}

void RsnMenu::setupMenus()
{
    const bool web = isWebClient();
    fileBar = buildMenu(tr(" &File "), EDC_StatusFileMenu_LABEL, EDC_StatusFileMenu_COUNT, statusFileSeparators(web));
    connectStatusFileRows(this, fileBar->rows);
    enableStatusTaskRows(fileBar, false);

    buildViewMenu();

    filter.setTexts(
        QStringList { tr("5  days"), tr("10 days"), tr("15 days"), tr("20 days"), tr("25 days"), tr("30 days") },
        QStringList { tr("5  days ago"), tr("10 days ago"), tr("15 days ago"), tr("20 days ago"), tr("25 days ago"),
            tr("30 days ago") });

    showBar = buildMenu(tr(" &Show "), EDC_RsnShowMenu_LABEL, EDC_RsnShowMenu_COUNT,
        { EDC_RsnShowTask, EDC_RsnShowAll, EDC_RsnShowPending });
    QList<QAction *> &show = showBar->rows;
    setRowsCheckable(show, EDC_RsnShowTask, EDC_RsnShowPending);
    // The day-count rows keep their numbers in the list but are no entries
    // of the menu.
    for (int row : { EDC_RsnShowCreatedLess, EDC_RsnShowCreatedMore }) {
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
    connect(showBar->menu, &QMenu::aboutToShow, this, &RsnMenu::slotAboutToShow);

    rsnBar = buildMenu(tr(" &Reason "), EDC_RsnRsnMenu_LABEL, EDC_RsnRsnMenu_COUNT);
    if (rsnBar->rows.count() == EDC_RsnRsnMenu_COUNT)
        connect(rsnBar->rows.at(EDC_RsnGoToField), &QAction::triggered, this, &RsnMenu::slotRsnGoToField);

    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());

    hideStatusFileRows(fileBar->rows, web);
}

void RsnMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    if (QAction *row = fileBar ? fileBar->row(EDC_StatusFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
}

void RsnMenu::setEnableSave(bool on)
{
    enableStatusFileRow(fileBar, EDC_StatusFileSave, on, taskAvailable);
}

void RsnMenu::setEnablePrint(bool on)
{
    enableStatusFileRow(fileBar, EDC_StatusFilePrint, on, taskAvailable);
}

void RsnMenu::setTaskAvailable(bool on)
{
    taskAvailable = on;
    enableStatusTaskRows(fileBar, on);
}

void RsnMenu::setEnableSearch(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_RsnShowSearch, on);
}

void RsnMenu::setShowSelectEnabled(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_RsnShowTask, on);
}

void RsnMenu::setShowSelected(bool on)
{
    if (QAction *row = showBar ? showBar->row(EDC_RsnShowTask) : nullptr)
        row->setChecked(on);
}

void RsnMenu::setEnableRsnMenu(bool on)
{
    if (!rsnBar)
        return;
    for (QAction *row : std::as_const(rsnBar->rows))
        row->setEnabled(on);
}

void RsnMenu::setRsnSelectVisible(bool on)
{
    if (showBar)
        setRowAndSeparatorVisible(showBar, EDC_RsnShowTask, on);
}

void RsnMenu::chooseMode(EDC_RsnShowMenu row)
{
    filter.choose(row);
    emit ShowRsn(row);
}

void RsnMenu::slotShowCreatedLess(QAction *action)
{
    filter.pickLess(action);
    emit ShowRsn(EDC_RsnShowCreatedLess);
}

void RsnMenu::slotShowCreatedMore(QAction *action)
{
    filter.pickMore(action);
    emit ShowRsn(EDC_RsnShowCreatedMore);
}

void RsnMenu::slotAboutToShow()
{
    if (showBar)
        filter.markRows(showBar->rows);
    else
        filter.markRows({});
}
