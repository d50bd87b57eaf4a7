#pragma once

#include "entry/EdcWork.h"

class DdeForm;
class FieldWidget;
class QString;
class ReasonForm;
class Record;

// The dialogs that leaving a field opens: the double-entry discrepancy
// dialog (`EDC::ddeForm`) and the reason for a changed value
// (`EDC::rsnForm`). The reason dialog shows the field's editor, so both sit
// above the editors; they define these with themselves (editcheck/gui).
// Each takes a dialog that is not null.
namespace EntryDialogs {
// Shows the field's first and second entry with a beep and waits: 1 keep
// the old value, 2 take the new one, anything else enter it again.
int askDde(DdeForm *form, const QString &fieldDescription, const QString &oldValue, const QString &newValue);
// Called once the old value has been put back.
void ddeOldValueSelected(DdeForm *form, FieldWidget *w, Record *record);
// Asks the reason for the field's change; false when the focus must go
// back to the field.
bool askReason(ReasonForm *form, FieldWidget *w, Record *record, EDC_Work mode, int level);
} // namespace EntryDialogs
