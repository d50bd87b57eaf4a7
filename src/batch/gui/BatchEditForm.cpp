#include "batch/gui/BatchEditForm.h"

#include "app/menus/BatchMenu.h"

BatchEditForm::BatchEditForm(BatchMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    setupUi(this);
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &BatchMenu::FileReloadLut, this, &BatchEditForm::ReloadLut);
    connect(menu, &BatchMenu::FileReloadEc, this, &BatchEditForm::ReloadEc);
    connect(menu, &BatchMenu::FileReloadTraceEC, this, &BatchEditForm::TraceEditCheck);
    connect(menu, &BatchMenu::FileNewCtl, this, &BatchEditForm::slotNew);
    connect(menu, &BatchMenu::FileOpenCtl, this, &BatchEditForm::slotOpen);
    connect(menu, &BatchMenu::FileCloseCtl, this, &BatchEditForm::slotClear);
    connect(menu, &BatchMenu::FileSaveCtl, this, &BatchEditForm::slotSave);
    connect(menu, &BatchMenu::FileOpenLog, this, &BatchEditForm::slotOpenLogs);
    connect(menu, &BatchMenu::FileClearLog, this, &BatchEditForm::slotClearLogs);
    connect(menu, &BatchMenu::FileExportXML, this, &BatchEditForm::slotExportXML);
    connect(menu, &BatchMenu::FileExportHTML, this, &BatchEditForm::slotExportHTML);
    connect(menu, &BatchMenu::FileSaveLogPDF, this, &BatchEditForm::slotSaveLogPDF);
    connect(menu, &BatchMenu::FilePrintLog, this, &BatchEditForm::slotPrintLog);
}

void BatchEditForm::slotSelectLog()
{
    if (auto *set = static_cast<BatchMenu *>(menuSet()))
        set->setShowLogMenu(true);
}

void BatchEditForm::slotSelectCtl()
{
    if (auto *set = static_cast<BatchMenu *>(menuSet()))
        set->setShowLogMenu(false);
}
