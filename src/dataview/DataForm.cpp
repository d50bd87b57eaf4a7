#include "dataview/DataForm.h"

#include "app/DataMenu.h"
#include "app/QueryMenu.h"
#include "entry/gui/FieldWidget.h"
#include "model/Record.h"

#include <QCoreApplication>

DataForm::DataForm(DataMenu *menu, MediaManager *, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close and the View rows reach the page through its base; its own Exit
    // row comes here, like the other views' (the main window routes them).
    if (!menu)
        return;
    disconnect(menu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
    connect(menu, &ViewMenuSet::LogoutTool, this, &DataForm::slotFileExit);
    menu->setDataWin(this);
    connect(menu, &DataMenu::ShowAllPatient, this, &DataForm::slotShowAllPatient);
    connect(menu, &DataMenu::ShowComplete, this, &DataForm::slotShowCompletePatient);
    connect(menu, &DataMenu::ShowIncomplete, this, &DataForm::slotShowIncompletePatient);
    connect(menu, &DataMenu::ShowEnroll, this, &DataForm::slotShowEnrollPatient);
    connect(menu, &DataMenu::ShowPotential, this, &DataForm::slotShowPotentialPatient);
    connect(menu, &DataMenu::PageDDE, this, &DataForm::slotShowDDE);
    connect(menu, &DataMenu::PageListProblem, this, &DataForm::slotShowProblem);
    connect(menu, &DataMenu::PageSaveFinal, this, &DataForm::slotSaveFinal);
    connect(menu, &DataMenu::PageSaveIncomplete, this, &DataForm::slotSaveIncomplete);
    connect(menu, &DataMenu::PageSavePending, this, &DataForm::slotSavePending);
    connect(menu, &DataMenu::PageRevert, this, &DataForm::slotSaveReset);
    connect(menu, &DataMenu::PageReview, this, &DataForm::slotPageReview);
    connect(menu, &DataMenu::PageDelete, this, &DataForm::slotPageDelete);
    connect(menu, &DataMenu::PageProperty, this, &DataForm::slotPageProperty);
    connect(menu, &DataMenu::PageMarkLost, this, &DataForm::slotMarkLost);
    connect(menu, &DataMenu::PageUnmarkLost, this, &DataForm::slotUnmarkLost);
    connect(menu, &DataMenu::FieldAddReason, this, &DataForm::slotExplainValue);
    connect(menu, &DataMenu::FieldDeleteReason, this, &DataForm::slotDeleteReason);
    connect(menu, &DataMenu::FieldReplyQuery, this, &DataForm::slotReplyToQuery);
    connect(menu, &DataMenu::FieldAddQuery, this, &DataForm::slotAddQuery);
    connect(menu, &DataMenu::FieldEditQuery, this, &DataForm::slotEditQuery);
    connect(menu, &DataMenu::FieldDeleteQuery, this, &DataForm::slotDeleteQuery);
    connect(menu, &DataMenu::FieldResolveQuery, this, &DataForm::slotResolveQuery);
    connect(menu, &DataMenu::FieldRevert, this, &DataForm::slotFieldRevert);
    connect(menu, &DataMenu::FieldProperty, this, &DataForm::slotFieldProperty);
    connect(menu, &DataMenu::FieldReview, this, &DataForm::slotReview);
    connect(menu, &DataMenu::FieldApprove, this, &DataForm::slotApprove);
    connect(menu, &DataMenu::PageSaveEnabled, this, &DataForm::slotPageSaveEnabled);
    connect(menu, &DataMenu::MarkMissingEnabled, this, &DataForm::slotMarkMissingEnabled);
    connect(menu, &DataMenu::ReplyQueryEnabled, this, &DataForm::slotReplyQueryEnabled);
    connect(menu, &DataMenu::AddReasonEnabled, this, &DataForm::slotAddReasonEnabled);
    // The main window answers these rows through the page's own signals.
    connect(menu, &DataMenu::FileReloadLut, this, &DataForm::ReloadLut);
    connect(menu, &DataMenu::FileReloadEc, this, &DataForm::ReloadEc);
    connect(menu, &DataMenu::FileReloadTraceEC, this, &DataForm::TraceEditCheck);
    connect(menu, &DataMenu::CreatePatientPackage, this, &DataForm::CreatePatientPackage);
    connect(menu, &DataMenu::OdmExport, this, &DataForm::OdmExport);
    connect(menu, &DataMenu::FileSubmitPDF, this, &DataForm::SubmitPDF);
}

void DataForm::slotFileExit()
{
    // The open page's changes are offered for saving and its locks released
    // first; a page the user keeps open keeps the program running.
    if (!saveOnExit())
        return;
    // Closing the main window saves the settings (and may still be refused);
    // then the windows left, the help browser among them, close too.
    QWidget *main = window();
    if (main != this && !main->close())
        return;
    QCoreApplication::quit();
}

void DataForm::setQueryMenuPtr(QueryMenu *menu)
{
    if (!menu)
        return;
    // Called again with each study; one connection each is enough.
    connect(menu, &QueryMenu::QueryReplyQuery, this, &DataForm::slotReplyToQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryEditQuery, this, &DataForm::slotEditQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryResolveQuery, this, &DataForm::slotResolveQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryDeleteQuery, this, &DataForm::slotDeleteQuery, Qt::UniqueConnection);
}
