/*
 * Wires the List menu's commands to the page's slots and runs the dialog in which a record's
 * queries and reasons are approved or reviewed. The two selection slots write their choice back
 * into the menu. Approve and Review set the dialog's title and then share one method, which takes
 * the current record from the table. That path needs setStudy to have made the dialog and a table
 * with a data source; if either is absent, the command ends without opening anything.
 */
#include "lists/ListForm.h"

#include "app/ListMenu.h"
#include "lists/ListData.h"
#include "lists/gui/VXtableView.h"
#include "model/Record.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/ListApprove.h"

// A page may be made without a menu. It then has no connections and listMenu stays null, which is
// why the selection slots test it before writing.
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
    // CreatePatientPackage and OdmExport are signals of the page as well, so these two connections
    // pass the menu's signal straight on to the page's listeners.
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
    // Puts the menu in the same state as slotAllSelection, so mode and page agree before the first
    // selection command.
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

// The dialog is built for one study, so the old one is deleted and a new one made at each call.
// With a null study listApprove becomes null, and the approve path stops at its first test.
void ListForm::setStudy(Study *s, int preference, EdcTask *task, const QString &drf)
{
    ViewPage::setStudy(s);
    pref = preference;
    edcTask = task;
    drfPath = drf;
    delete listApprove;
    listApprove = s ? new ListApprove(s, this) : nullptr;
}

void ListForm::slotApprove()
{
    note(QStringLiteral("slotApprove"));
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Approve Queries and Reasons"));
    approveOrReview(true);
}

void ListForm::slotReview()
{
    note(QStringLiteral("slotReview"));
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Review Queries and Reasons"));
    approveOrReview(false);
}

// Both commands differ only in the title set by the slot and in the flag passed here. The record
// must exist and the list must agree through aboutToEdit before the dialog is filled.
void ListForm::approveOrReview(bool approve)
{
    ListData *list = dataTable ? dataTable->dataSource() : nullptr;
    if (!listApprove || !list)
        return;
    const int row = dataTable->currentIndex().row();
    Record *record = dataTable->getRecord(row);
    if (!record || !list->aboutToEdit(record))
        return;
    ApproveForm *page = listApprove->getApproveForm();
    page->setWorkMode(EDC_Work(list->getWorkMode()));
    page->saveLevel = signLevel;
    page->setApprove(approve);
    page->setRecord(record, false, true);
    // The keys are copied before the dialog runs, so the refresh after it does not depend on the
    // record pointer still being valid.
    const qint64 pid = record->getPatientID();
    const int visit = int(record->getVisitNumber());
    const int plate = int(record->getPlateNumber());
    listApprove->exec();
    // Done and the window's close both end here: the listing shows the
    // record as the approve page left it on the server.
    refreshCurrentRecord(pid, visit, plate, 0, row);
}
