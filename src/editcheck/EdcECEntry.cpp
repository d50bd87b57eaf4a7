#include "editcheck/EdcEC.h"

#include "entry/EDC.h"

// The page, record and field the interactive checks run on, as data entry
// hands them over.

void EdcEC::setRecord(Record *rec, DataWidget *page, bool plateEnterAllowed)
{
    ecRecord = rec;
    ecDataWidget = page;
    ecPlateEnterAllowed = plateEnterAllowed;
}

void EdcEC::setFieldWidget(FieldWidget *w, EC_ProcType kind)
{
    ecFieldWidget = w;
    procType = int(kind);
}

int EdcEC::execProc(const QString &procs, EC_ProcType kind)
{
    procType = int(kind);
    if (procs.isEmpty() || !EDC::isDoEc())
        return 0;
    // The interactive run of a call list belongs to the edit-check runtime;
    // until it runs here the list is taken as done.
    return 0;
}
