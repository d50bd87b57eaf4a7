// The run of the pages that edit checks changed on other pages.
#include "dataview/DataForm.h"

RecordTreeItem *DataForm::runTriggerQueue()
{
    return nullptr;
}

void DataForm::slotRunTriggerQueue()
{
    note(QStringLiteral("slotRunTriggerQueue"));
}
