/*
 * Passes a page's view calls on to its menu set and relays the set's navigation and session
 * signals as its own. Without a set, the calls do nothing and no view counts as visible.
 */
#include "app/menus/ViewPage.h"

#include "app/menus/EdcMenu.h"

ViewPage::ViewPage(ViewMenuSet *menu, QWidget *parent)
    : QWidget(parent)
    , m_menu(menu)
{
    if (m_menu) {
        connect(m_menu, &ViewMenuSet::GotoEdcTab, this, &ViewPage::slotGotoEdcTab);
        connect(m_menu, &ViewMenuSet::CloseStudy, this, &ViewPage::CloseStudy);
        connect(m_menu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
    }
}

void ViewPage::setViewVisible(int view, bool visible)
{
    if (m_menu)
        m_menu->setViewVisible(view, visible);
}

bool ViewPage::isViewVisible(int view) const
{
    return m_menu && m_menu->isViewVisible(view);
}

void ViewPage::setCurrentView(int view)
{
    if (m_menu)
        m_menu->setCurrentView(view);
}
