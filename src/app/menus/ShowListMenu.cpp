/*
 * Holds the behaviour that list-view menus share: enabling rows of the File and Show menus and
 * passing show choices to the view. A derived class builds its menus first and then calls
 * finishMenus. A choice is stored in the filter before emitShow tells the view, so the view can
 * already query the new mode when it reacts.
 */
#include "app/menus/ShowListMenu.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>

ShowListMenu::ShowListMenu(
    QMenuBar *bar, int taskRow, int searchRow, int firstRow, int lastRow, int startRow, int lessRow, int moreRow)
    : ViewMenuSet(bar)
    , filter(firstRow, lastRow, startRow, lessRow, moreRow)
    , taskRow(taskRow)
    , searchRow(searchRow)
    , lessRow(lessRow)
    , moreRow(moreRow)
{
    popup = new QMenu;
    popup->setMouseTracking(true);
}

ShowListMenu::~ShowListMenu()
{
    delete popup;
}

QString ShowListMenu::viewTr(const char *text) const
{
    // metaObject() is virtual, so the context is the name of the derived class, such as RsnMenu.
    return QCoreApplication::translate(metaObject()->className(), text);
}

void ShowListMenu::setDayTexts()
{
    // "5  days" keeps its two blanks, so the day texts line up in the menu.
    filter.setTexts(QStringList { viewTr("5  days"), viewTr("10 days"), viewTr("15 days"), viewTr("20 days"),
                        viewTr("25 days"), viewTr("30 days") },
        QStringList { viewTr("5  days ago"), viewTr("10 days ago"), viewTr("15 days ago"), viewTr("20 days ago"),
            viewTr("25 days ago"), viewTr("30 days ago") });
}

void ShowListMenu::finishMenus()
{
    // Both showBar and fileBar are used unchecked here, so the derived class must have built them.
    connect(showBar->menu, &QMenu::aboutToShow, this, &ShowListMenu::slotAboutToShow);
    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());
    hideStatusFileRows(fileBar->rows, webClient);
}

void ShowListMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    if (QAction *row = fileBar ? fileBar->row(EDC_StatusFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(viewTr("Ctrl+N")) : QKeySequence());
}

void ShowListMenu::setEnableSave(bool on)
{
    // Email is switched along with the row: setEnableSave(false) still leaves it enabled while a
    // task set is available.
    enableStatusFileRow(fileBar, EDC_StatusFileSave, on, taskAvailable);
}

void ShowListMenu::setEnablePrint(bool on)
{
    enableStatusFileRow(fileBar, EDC_StatusFilePrint, on, taskAvailable);
}

void ShowListMenu::setTaskAvailable(bool on)
{
    // Remembered because later save and print calls need it to decide about Email.
    taskAvailable = on;
    enableStatusTaskRows(fileBar, on);
}

void ShowListMenu::setEnableSearch(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, searchRow, on);
}

void ShowListMenu::setShowSelectEnabled(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, taskRow, on);
}

void ShowListMenu::setShowSelected(bool on)
{
    // setChecked does not emit triggered, the signal the row's slot is connected to, so the view
    // hears nothing.
    if (QAction *row = showBar ? showBar->row(taskRow) : nullptr)
        row->setChecked(on);
}

void ShowListMenu::setSelectRowVisible(bool on)
{
    if (showBar)
        setRowAndSeparatorVisible(showBar, taskRow, on);
}

void ShowListMenu::slotAboutToShow()
{
    if (showBar)
        filter.markRows(showBar->rows);
    else
        filter.markRows({});
}

void ShowListMenu::chooseRow(int row)
{
    filter.choose(row);
    emitShow(row);
}

void ShowListMenu::slotShowCreatedLess(QAction *action)
{
    filter.pickLess(action);
    // The view receives only the row number; the chosen number of days comes from daysLessThan().
    emitShow(lessRow);
}

void ShowListMenu::slotShowCreatedMore(QAction *action)
{
    filter.pickMore(action);
    emitShow(moreRow);
}
