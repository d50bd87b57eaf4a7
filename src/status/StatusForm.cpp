#include "status/StatusForm.h"

#include "app/StatusMenu.h"

StatusForm::StatusForm(StatusMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    editMenu = menu->editMenu();
    connect(menu, &StatusMenu::FileSave, this, &StatusForm::slotSaveAsPDF);
    connect(menu, &StatusMenu::FilePrint, this, &StatusForm::slotPrint);
    connect(menu, &StatusMenu::FileEmail, this, &StatusForm::slotEmail);
}
