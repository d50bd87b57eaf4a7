#include "qc/gui/RsnForm.h"

#include "app/RsnMenu.h"

RsnForm::RsnForm(RsnMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &RsnMenu::FileSave, this, &RsnForm::slotSave);
    connect(menu, &RsnMenu::FilePrint, this, &RsnForm::slotPrint);
    connect(menu, &RsnMenu::FileEmail, this, &RsnForm::slotEmail);
    connect(menu, &RsnMenu::ShowRsn, this, &RsnForm::slotShowRsnByMenu);
    connect(menu, &RsnMenu::FindRsn, this, &RsnForm::slotFindRsn);
    connect(menu, &RsnMenu::RsnGoToField, this, &RsnForm::slotGoToField);
    connect(menu, &RsnMenu::ShowSelected, this, &RsnForm::slotShowSelected);
}
