/*
 * Puts the View and Help menus of one view on the menu bar, or none when constructed without a
 * bar.
 */
#include "app/DataMenu.h"

DataMenu::DataMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    if (bar)
        setupMenus();
}

DataMenu::~DataMenu() = default;

void DataMenu::setupMenus()
{
    buildViewMenu();
    buildHelpMenu(true, true);
}
