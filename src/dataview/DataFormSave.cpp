// Saving, signing and advancing on the Data page.
#include "dataview/DataForm.h"

#include "dataview/RecordTree.h"

void DataForm::slotSaveFinal()
{
    note(QStringLiteral("slotSaveFinal"));
}

void DataForm::slotSaveIncomplete()
{
    note(QStringLiteral("slotSaveIncomplete"));
}

void DataForm::slotSavePending()
{
    note(QStringLiteral("slotSavePending"));
}

void DataForm::slotSaveLost()
{
    note(QStringLiteral("slotSaveLost"));
}

bool DataForm::verifyPassword(const QString &)
{
    return false;
}

bool DataForm::saveAndAdvance(SaveMode)
{
    return false;
}

void DataForm::slotSaveChange(SaveMode)
{
    note(QStringLiteral("slotSaveChange"));
}

void DataForm::slotSaveReset()
{
    note(QStringLiteral("slotSaveReset"));
}

bool DataForm::saveOnExit()
{
    if (keepChanges)
        return false;
    // Leaving the view releases the locks the tree holds.
    if (tree && study()) {
        if (!tree->saveChange())
            return false;
        tree->unlock(true);
    }
    return true;
}

bool DataForm::saveOnLeave()
{
    return saveOnExit();
}

void DataForm::discardOnExit()
{
    note(QStringLiteral("discardOnExit"));
    if (tree)
        tree->unlock(false);
}

void DataForm::slotValueChanged(Record *, int illegal, int queries, int required, int rejected, bool)
{
    illegalCount = illegal;
    queryCount = queries;
    requiredCount = required;
    rejectedCount = rejected;
}

void DataForm::slotPageReview()
{
    note(QStringLiteral("slotPageReview"));
}

bool DataForm::approveOrReview(Record *, bool)
{
    return false;
}

void DataForm::slotReview(Record *)
{
    note(QStringLiteral("slotReview"));
}

void DataForm::slotApprove(Record *)
{
    note(QStringLiteral("slotApprove"));
}

void DataForm::slotImageReviewed(bool)
{
    note(QStringLiteral("slotImageReviewed"));
}
