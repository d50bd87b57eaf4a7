// Queries and reasons on the fields of the Data page.
#include "dataview/DataForm.h"

#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "widgets/DataView.h"

bool DataForm::ecAddQuery(FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
{
    return false;
}

bool DataForm::ecReplyQuery(FieldWidget *, Record *, int, const QString &, int, int, const QString &, const QString &)
{
    return false;
}

bool DataForm::ecModifyQuery(FieldWidget *, Record *, qcedit_data *, const QString &, bool)
{
    return false;
}

bool DataForm::ecDeleteQuery(FieldWidget *, int, Record *, const QString &, bool)
{
    return false;
}

QString DataForm::ecAddReason(FieldWidget *, Record *, const QString &, bool)
{
    return QString();
}

void DataForm::ecSetSignLevel(int) { }

void DataForm::autoResolveQuery(FieldWidget *w, const QString &value, QC_ResolveMethod method)
{
    if (imgView)
        imgView->autoResolveQuery(w, value, method);
}

int DataForm::getCurrentProbCode() const
{
    return currentProbCode;
}

void DataForm::populateQuery()
{
    if (!tree || tree->inRequest())
        return;
    emit QcLoaded(tree->workingPlate());
}

void DataForm::populateReason()
{
    if (!tree || tree->inRequest())
        return;
    emit RsnLoaded(tree->workingPlate());
}

void DataForm::slotAddQuery(FieldWidget *, Record *)
{
    note(QStringLiteral("slotAddQuery"));
}

void DataForm::slotEditQuery(FieldWidget *, Record *)
{
    note(QStringLiteral("slotEditQuery"));
}

void DataForm::slotResolveQuery(FieldWidget *, Record *)
{
    note(QStringLiteral("slotResolveQuery"));
}

void DataForm::slotDeleteQuery(FieldWidget *, Record *)
{
    note(QStringLiteral("slotDeleteQuery"));
}

void DataForm::slotReplyToQuery(FieldWidget *, Record *)
{
    note(QStringLiteral("slotReplyToQuery"));
}

void DataForm::slotReplyToQuery()
{
    note(QStringLiteral("slotReplyToQuery"));
}

void DataForm::slotExplainValue(FieldWidget *, Record *)
{
    note(QStringLiteral("slotExplainValue"));
}

void DataForm::slotExplainValue()
{
    note(QStringLiteral("slotExplainValue"));
}

void DataForm::slotDeleteReason(FieldWidget *, Record *)
{
    note(QStringLiteral("slotDeleteReason"));
}

void DataForm::slotFieldRevert(FieldWidget *, Record *)
{
    note(QStringLiteral("slotFieldRevert"));
}

void DataForm::slotShowDDE()
{
    note(QStringLiteral("slotShowDDE"));
}

void DataForm::slotShowProblem()
{
    note(QStringLiteral("slotShowProblem"));
}

void DataForm::slotNewQuery(QC_record *) { }
void DataForm::slotQueryApproved(QC_record *) { }
void DataForm::slotReasonChanged(RSN_record *) { }
void DataForm::slotReasonApproved(RSN_record *) { }
void DataForm::slotValueReverted(int) { }
void DataForm::slotRevertField(int) { }
void DataForm::slotOldValueSelected(FieldWidget *, Record *) { }
void DataForm::slotQcUpdated(RecordTreeItem *, QC_record *) { }
void DataForm::slotRsnUpdated(RecordTreeItem *, RSN_record *) { }

void DataForm::slotAddReasonEnabled(bool, bool)
{
    note(QStringLiteral("slotAddReasonEnabled"));
}

void DataForm::slotReplyQueryEnabled(bool, bool)
{
    note(QStringLiteral("slotReplyQueryEnabled"));
}
