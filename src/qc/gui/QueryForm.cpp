#include "qc/gui/QueryForm.h"

#include "app/QueryMenu.h"
#include "dataview/DataForm.h"

QueryForm::QueryForm(QueryMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &QueryMenu::FileSave, this, &QueryForm::slotSave);
    connect(menu, &QueryMenu::FilePrint, this, &QueryForm::slotPrint);
    connect(menu, &QueryMenu::FileEmail, this, &QueryForm::slotEmail);
    connect(menu, &QueryMenu::ShowQuery, this, &QueryForm::slotShowQueryByMenu);
    connect(menu, &QueryMenu::FindQuery, this, &QueryForm::slotFindQuery);
    connect(menu, &QueryMenu::QueryGoToField, this, &QueryForm::slotGoToField);
    connect(menu, &QueryMenu::ShowSelected, this, &QueryForm::slotShowSelected);
}

void QueryForm::setStudy(Study *s, EdcTask *task)
{
    ViewPage::setStudy(s);
    edcTask = task;
    if (dataWin)
        dataWin->setQueryMenuPtr(static_cast<QueryMenu *>(menuSet()));
}
