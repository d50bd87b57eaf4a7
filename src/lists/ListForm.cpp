#include "lists/ListForm.h"

#include "app/ListMenu.h"

ListForm::ListForm(ListMenu *menu, MediaManager *, QWidget *parent)
    : ViewPage(menu, parent)
    , listMenu(menu)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &ListMenu::FileSas, this, &ListForm::slotSas);
    connect(menu, &ListMenu::FileImport, this, &ListForm::slotImport);
    connect(menu, &ListMenu::FileSave, this, &ListForm::slotSave);
    connect(menu, &ListMenu::FileSaveDRF, this, &ListForm::slotSaveDRF);
    connect(menu, &ListMenu::FileSavePDF, this, &ListForm::slotSavePDF);
    connect(menu, &ListMenu::FilePrint, this, &ListForm::slotPrint);
    connect(menu, &ListMenu::FileEmail, this, &ListForm::slotEmail);
    connect(menu, &ListMenu::FileBookmark, this, &ListForm::slotOpenBookmark);
    connect(menu, &ListMenu::CreatePatientPackage, this, &ListForm::CreatePatientPackage);
    connect(menu, &ListMenu::OdmExport, this, &ListForm::OdmExport);
    connect(menu, &ListMenu::AllSelection, this, &ListForm::slotAllSelection);
    connect(menu, &ListMenu::DataSelection, this, &ListForm::slotDataSelection);
    connect(menu, &ListMenu::FieldSelection, this, &ListForm::slotFieldSelection);
    connect(menu, &ListMenu::ChangeLevel, this, &ListForm::slotChangeLevel);
    connect(menu, &ListMenu::SearchValue, this, &ListForm::slotSearchValue);
    connect(menu, &ListMenu::SelectByView, this, &ListForm::slotSelectView);
    connect(menu, &ListMenu::SelectCancelView, this, &ListForm::slotCancelView);
    connect(menu, &ListMenu::SelectDefineView, this, &ListForm::slotDefineView);
    connect(menu, &ListMenu::SelectExportView, this, &ListForm::slotExportView);
    connect(menu, &ListMenu::SelectImportView, this, &ListForm::slotImportView);
    connect(menu, &ListMenu::ReloadPlate, this, &ListForm::slotReloadPlate);
    connect(menu, &ListMenu::ClearEdcTask, this, &ListForm::slotClearEdcTask);
    connect(menu, &ListMenu::ShowAllRecord, this, &ListForm::slotShowAllRecord);
    connect(menu, &ListMenu::ShowSelectedRecord, this, &ListForm::slotShowSelectedRecord);
    connect(menu, &ListMenu::PageSaveFinal, this, &ListForm::slotSaveFinal);
    connect(menu, &ListMenu::PageSaveIncomplete, this, &ListForm::slotSaveIncomplete);
    connect(menu, &ListMenu::PageSavePending, this, &ListForm::slotSavePending);
    connect(menu, &ListMenu::PageReview, this, &ListForm::slotPageReview);
    connect(menu, &ListMenu::PageFixKey, this, &ListForm::slotPageFixKey);
    connect(menu, &ListMenu::PageDelete, this, &ListForm::slotPageDelete);
    connect(menu, &ListMenu::PageContext, this, &ListForm::slotPageContext);
    connect(menu, &ListMenu::PageHistory, this, &ListForm::slotPageHistory);
    connect(menu, &ListMenu::FieldApprove, this, &ListForm::slotApprove);
    connect(menu, &ListMenu::FieldReview, this, &ListForm::slotReview);
    connect(menu, &ListMenu::PageSaveEnabled, this, &ListForm::slotPageSaveEnabled);
    menu->pageSelectMode = 0;
}

void ListForm::slotAllSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 0;
    note(QStringLiteral("slotAllSelection"));
}

void ListForm::slotDataSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 1;
    note(QStringLiteral("slotDataSelection"));
}
