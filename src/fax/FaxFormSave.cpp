// The Faxes page's saving side: which save buttons may be used, the
// signature step, the exit checks, the save itself, the pages other pages'
// checks changed, the next page and set, revert, the image review's result
// and the preference mask.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"

void FaxForm::slotValueChanged(Record *, int, int, int, int, bool) { }

void FaxForm::slotPageSaveEnabled(bool final, bool incomplete, bool pending)
{
    finalBtn->setEnabled(final);
    incompleteBtn->setEnabled(incomplete);
    pendingBtn->setEnabled(pending);
}

void FaxForm::slotSaveLevelMessage(const QString &text)
{
    saveLvl->setText(text);
}

QString FaxForm::decodeLevelLabel(int level) const
{
    return tr("': %1'").arg(level);
}

void FaxForm::drawSaveButtonIcon() { }

void FaxForm::slotSaveFinal() { }

void FaxForm::slotSaveIncomplete() { }

void FaxForm::slotSavePending() { }

bool FaxForm::verifyPassword(const QString &)
{
    return false;
}

void FaxForm::saveAndAdvance(SaveMode) { }

void FaxForm::slotSaveChange(int) { }

void FaxForm::runTriggerQueue() { }

void FaxForm::slotPageRevert() { }

void FaxForm::slotImageReviewed(bool) { }

void FaxForm::slotFaxNextSetEnabled(bool) { }

void FaxForm::slotFaxPrevSetEnabled(bool) { }

void FaxForm::slotFaxNextSet() { }

void FaxForm::slotFaxPrevSet() { }

void FaxForm::setPreference(int mask)
{
    curr_prefer = mask;
}

void FaxForm::changeDataEntryFont()
{
    faxView->changeDataEntryFont();
}

bool FaxForm::isFieldMatch()
{
    return true;
}

bool FaxForm::runExitChecks(SaveMode)
{
    return false;
}

void FaxForm::reopenCurrentPage() { }

bool FaxForm::reviewAfterSave() const
{
    return false;
}

void FaxForm::clearTriggerQueue() { }
