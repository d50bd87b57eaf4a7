/*
 * Puts the View and Help menus of one view on the menu bar, or none when constructed without a
 * bar.
 */
#include "app/FaxMenu.h"

FaxMenu::FaxMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    if (bar)
        setupMenus();
}

FaxMenu::~FaxMenu() = default;

void FaxMenu::setupMenus()
{
    buildViewMenu();
    buildHelpMenu(true, true);
}
