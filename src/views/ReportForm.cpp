#include "views/ReportForm.h"

#include "app/menus/ReportMenu.h"

ReportForm::ReportForm(ReportMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    editMenu = menu->editMenu();
    connect(menu, &ReportMenu::FileSave, this, &ReportForm::slotSaveAsPDF);
    connect(menu, &ReportMenu::FileSaveAsHTML, this, &ReportForm::slotSaveAsHTML);
    connect(menu, &ReportMenu::FileSaveAsText, this, &ReportForm::slotSaveAsText);
    connect(menu, &ReportMenu::FilePrint, this, &ReportForm::slotPrint);
    connect(menu, &ReportMenu::FileEmail, this, &ReportForm::slotEmail);
    connect(menu, &ReportMenu::SelectRunReport, this, &ReportForm::slotSelectReport);
    connect(menu, &ReportMenu::SelectDefineReport, this, &ReportForm::slotDefineReport);
    connect(menu, &ReportMenu::SelectExportReport, this, &ReportForm::slotExportReport);
    connect(menu, &ReportMenu::SelectImportReport, this, &ReportForm::slotImportReport);
}
