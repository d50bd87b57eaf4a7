/*
 * Builds the File, Edit, View and Help menus of the status view and keeps their rows in step with
 * what can be saved or printed. The File rows come from helpers shared with the list views.
 * Without a bar nothing is built, and the setters then leave the File menu alone.
 */
#include "app/menus/StatusMenu.h"

#include "app/menus/MenuLabels.h"

#include "util/ClientModes.h"
#include "widgets/VXeditMenu.h"

#include <QKeySequence>
#include <QMenu>

StatusMenu::StatusMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    if (bar)
        setupMenus();
}

StatusMenu::~StatusMenu()
{
    delete edit;
}

void StatusMenu::setupMenus()
{
    const bool web = isWebClient();
    fileBar = buildMenu(tr(" &File "), EDC_StatusFileMenu_LABEL, EDC_StatusFileMenu_COUNT, statusFileSeparators(web));
    connectStatusFileRows(this, fileBar->rows);
    setRowEnabled(fileBar->rows, EDC_StatusFileSaveTask, false);
    setRowEnabled(fileBar->rows, EDC_StatusFilePrintTask, false);

    edit = new VXeditMenu(nullptr, true, false);
    edit->menu()->setTitle(tr(" &Edit "));
    edit->menu()->setMouseTracking(true);
    addOwnMenu(edit->menu());

    buildViewMenu();
    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());

    hideStatusFileRows(fileBar->rows, web);
}

void StatusMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    if (QAction *row = fileBar ? fileBar->row(EDC_StatusFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
}

void StatusMenu::setCurrentView(int viewIndex)
{
    const BarMenu *view = viewMenu();
    // Marks the Dashboard row alone and returns, so the base class cannot mark a different one.
    // Without a View menu the call falls through to the base.
    if (viewIndex == 8 && isShowDashView() && view) {
        for (int i = 0; i < view->rows.count(); ++i)
            view->rows.at(i)->setChecked(i == EDC_ViewDashboard);
        return;
    }
    ViewMenuSet::setCurrentView(viewIndex);
}

void StatusMenu::setEnableSave(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_StatusFileSave, on);
}

void StatusMenu::setEnablePrint(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_StatusFilePrint, on);
    // Email follows printing alone here; neither setEnableSave nor setTaskAvailable touches it,
    // unlike in the list views.
    setRowEnabled(fileBar->rows, EDC_StatusFileEmail, on);
}

void StatusMenu::setTaskAvailable(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_StatusFileSaveTask, on);
    setRowEnabled(fileBar->rows, EDC_StatusFilePrintTask, on);
}
