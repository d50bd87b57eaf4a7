// The Faxes page's field side: the entry points the edit checks reach while
// the page is the window they act on, the user's query and reason dialogs,
// the deletion of a field's reason, and the message panel below the page.
#include "fax/FaxForm.h"

#include "entry/gui/FieldWidget.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include "app/FaxMenu.h"
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "widgets/DataView.h"

bool FaxForm::ecAddQuery(FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
{
    return false;
}

bool FaxForm::ecReplyQuery(FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
{
    return false;
}

bool FaxForm::ecModifyQuery(FieldWidget *, Record *, qcedit_data *, const QString &, bool)
{
    return false;
}

bool FaxForm::ecDeleteQuery(FieldWidget *, int, Record *, const QString &, bool)
{
    return false;
}

QString FaxForm::ecAddReason(FieldWidget *, Record *, const QString &, bool)
{
    return QString();
}

void FaxForm::ecSetSignLevel(int) { }

void FaxForm::autoResolveQuery(FieldWidget *, const QString &, QC_ResolveMethod) { }

void FaxForm::slotAddQuery(FieldWidget *, Record *) { }

void FaxForm::slotEditQuery(FieldWidget *, Record *) { }

void FaxForm::slotDeleteQuery(FieldWidget *, Record *) { }

void FaxForm::slotReplyToQuery(FieldWidget *, Record *) { }

void FaxForm::slotReplyToQuery() { }

void FaxForm::slotExplainValue(FieldWidget *, Record *) { }

void FaxForm::slotExplainValue() { }

void FaxForm::slotDeleteReason(FieldWidget *, Record *) { }

void FaxForm::slotNewQuery(QC_record *) { }

void FaxForm::slotReasonChanged(RSN_record *) { }

void FaxForm::slotAddReasonEnabled(bool, bool) { }

void FaxForm::slotReplyQueryEnabled(bool, bool) { }

void FaxForm::slotMarkMissingEnabled(bool) { }

void FaxForm::slotMissingBtn() { }

void FaxForm::slotHelpMessage(const QString &) { }

void FaxForm::slotShowZAzura() { }

void FaxForm::slotQueryMessage(const QString &, const QString &) { }

void FaxForm::slotQueryList(const QStringList &, const QList<int> &) { }

void FaxForm::slotReasonMessage(const QString &) { }

void FaxForm::slotMissingMessage(const QString &) { }

void FaxForm::slotFormatMessage(const QString &) { }

void FaxForm::slotTaskMessage(const QString &) { }

void FaxForm::slotRecordStatusMessage(const QString &, const QPixmap &) { }

void FaxForm::slotClearMessages() { }

void FaxForm::slotShowProblem() { }
