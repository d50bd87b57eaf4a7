#include "fax/FaxForm.h"

#include "app/FaxMenu.h"
#include "entry/gui/FieldWidget.h"
#include "model/Record.h"

FaxForm::FaxForm(FaxMenu *menu, MediaManager *, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close and the View rows reach the page through its base, the Exit row
    // its own slot; the page view and the page tree, which take the set's
    // other rows, are not built yet.
    if (!menu)
        return;
    disconnect(menu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
    connect(menu, &ViewMenuSet::LogoutTool, this, &FaxForm::slotFileExit);
    menu->setFaxWin(this);
    connect(menu, &FaxMenu::PageSaveFinal, this, &FaxForm::slotSaveFinal);
    connect(menu, &FaxMenu::PageSaveIncomplete, this, &FaxForm::slotSaveIncomplete);
    connect(menu, &FaxMenu::PageSavePending, this, &FaxForm::slotSavePending);
    connect(menu, &FaxMenu::PageRevert, this, &FaxForm::slotPageRevert);
    connect(menu, &FaxMenu::PageReview, this, &FaxForm::slotPageReview);
    connect(menu, &FaxMenu::PageProperty, this, &FaxForm::slotPageProperty);
    connect(menu, &FaxMenu::PageListProblem, this, &FaxForm::slotShowProblem);
    connect(menu, &FaxMenu::FieldAddReason, this, &FaxForm::slotExplainValue);
    connect(menu, &FaxMenu::FieldDeleteReason, this, &FaxForm::slotDeleteReason);
    connect(menu, &FaxMenu::FieldReplyQuery, this, &FaxForm::slotReplyToQuery);
    connect(menu, &FaxMenu::FieldAddQuery, this, &FaxForm::slotAddQuery);
    connect(menu, &FaxMenu::FieldEditQuery, this, &FaxForm::slotEditQuery);
    connect(menu, &FaxMenu::FieldDeleteQuery, this, &FaxForm::slotDeleteQuery);
    connect(menu, &FaxMenu::FieldProperty, this, &FaxForm::slotFieldProperty);
    connect(menu, &FaxMenu::PageSaveEnabled, this, &FaxForm::slotPageSaveEnabled);
    connect(menu, &FaxMenu::MarkMissingEnabled, this, &FaxForm::slotMarkMissingEnabled);
    connect(menu, &FaxMenu::ReplyQueryEnabled, this, &FaxForm::slotReplyQueryEnabled);
    connect(menu, &FaxMenu::AddReasonEnabled, this, &FaxForm::slotAddReasonEnabled);
    connect(menu, &FaxMenu::FileReloadLut, this, &FaxForm::ReloadLut);
    connect(menu, &FaxMenu::FileReloadEc, this, &FaxForm::ReloadEc);
    connect(menu, &FaxMenu::FileReloadTraceEC, this, &FaxForm::TraceEditCheck);
}
