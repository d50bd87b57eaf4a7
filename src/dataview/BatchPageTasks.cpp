// The Data page's share of the Batch Edits page's task-set offer: the page
// sits below this folder and reaches the Data page through these alone.

#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"

void BatchEditForm::prepareDataPageTask()
{
    if (dataWin)
        dataWin->selectByDatabaseStatus();
}

void BatchEditForm::openDataPageTask()
{
    if (dataWin)
        dataWin->openFirstTaskRecord(false);
}
