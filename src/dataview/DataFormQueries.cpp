// Queries and reasons on the fields of the Data page: the edit checks' road
// to the query, reply and reason dialogs, the user's field commands, and the
// reactions that mark the page changed when a query or reason changes.
#include "dataview/DataForm.h"

#include "app/core/AppInfo.h"
#include "dataview/ImgView.h"
#include "dataview/PageFormShared.h"
#include "dataview/PageViewShared.h"
#include "dataview/RecordTree.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcInterp.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "qc/gui/ApproveForm.h"
#include "qc/gui/QcForm.h"
#include "qc/gui/ReplyQuery.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStyle>

namespace {

// The record position of the field an editor shows; -1 without one.
int fieldNumber(const FieldWidget *w)
{
    // Callers rely on -1 covering a null widget as well as a widget without a field: once the
    // result is known to be 0 or more, they use w without a further null check.
    const Field *f = w ? w->getField() : nullptr;
    return f ? int(f->getNumber(true)) : -1;
}

// False for a null record as well as for one with no fields, so callers may use r once this holds.
bool hasFields(const Record *r)
{
    return r && r->count() > 0;
}

// Asks the user's confirmation of a field change, word-wrapped.
bool confirm(QWidget *parent, const QString &message, const QString &question)
{
    AskForm ask(parent);
    ask.setMesg(AppInfo::clientName() + QCoreApplication::translate("DataForm", " - Confirm"), message, question, true);
    ask.setMinimumSize(ask.sizeHint());
    // Only a result of 1 counts as consent; every other way of ending the dialog leaves the field
    // as it is.
    return ask.exec() == 1;
}

} // namespace

// ---- the edit checks' entry points ----

bool DataForm::ecAddQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    // The dialog lives on the stack for this one call, so its signal connection ends with it.
    // Within this method the parameter note hides the note() that the slots further down call.
    QcForm form(study(), this);
    prepareEcQueryForm(form);
    return PageFormShared::ecAddQuery(form, w, r, code, text, type, use, note, title);
}

bool DataForm::ecReplyQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    // Mode and level are set directly here because prepareEcQueryForm takes only a QcForm. The
    // connection must be in place before the shared routine runs, or a query raised during it
    // would not reach slotNewQuery.
    ReplyQuery reply(study(), this);
    reply.workMode = workMode;
    reply.signLevel = signLevel;
    reply.ecMode = true;
    connect(&reply, &ReplyQuery::NewQuery, this, &DataForm::slotNewQuery);
    return PageFormShared::ecReplyQuery(reply, w, r, code, text, type, use, note, title);
}

bool DataForm::ecModifyQuery(FieldWidget *w, Record *r, qcedit_data *options, const QString &title, bool interactive)
{
    QcForm form(study(), this);
    prepareEcQueryForm(form);
    return PageFormShared::ecModifyQuery(form, w, r, options, title, interactive);
}

bool DataForm::ecDeleteQuery(FieldWidget *w, int code, Record *r, const QString &title, bool interactive)
{
    QcForm form(study(), this);
    prepareEcQueryForm(form);
    return PageFormShared::ecDeleteQuery(form, w, code, r, title, interactive);
}

// Common setup for adding, modifying and deleting a query from an edit check. It has to run before
// the form is handed to PageFormShared, so that database, signal, work mode and level are all in
// place when the form is used.
void DataForm::prepareEcQueryForm(QcForm &form)
{
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &DataForm::slotNewQuery);
    form.setWorkModeLevel(workMode, signLevel);
}

QString DataForm::ecAddReason(FieldWidget *w, Record *r, const QString &text, bool interactive)
{
    ReasonForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &ReasonForm::ReasonChanged, this, &DataForm::slotReasonChanged);
    connect(&form, &ReasonForm::ValueReverted, this, &DataForm::slotValueReverted);
    // Connected signal to signal: the deletion is passed on to the listeners of DataForm and no
    // slot of this class runs for it. A change or a revert goes through the slots that refresh the
    // page.
    connect(&form, &ReasonForm::ReasonDeleted, this, &DataForm::ReasonDeleted);
    return PageFormShared::ecAddReason(form, w, r, workMode, signLevel, text, interactive);
}

// Does nothing without a page view. With a current item the requested level first goes through
// signOffLevel, and the level that comes back is the one saved; without an item the requested
// level is saved unchanged.
void DataForm::ecSetSignLevel(int level)
{
    if (!imgView)
        return;
    // Never a level the user may not sign off at for the page.
    if (curItem) {
        int site, visit, plate;
        qint64 id;
        itemKeys(curItem, site, id, visit, plate);
        level = PageViewShared::signOffLevel(study(), id, visit, plate, level);
    }
    setSaveLevel(level);
    const EDC_Work mode = imgView->getWorkMode();
    // Only the edit and modify modes are switched to validate; a page in any other mode keeps its
    // mode and just gets the new save level.
    if (mode == EDC_WORK_EDIT || mode == EDC_WORK_MODIFY)
        imgView->setWorkMode(EDC_WORK_VALIDATE);
}

void DataForm::autoResolveQuery(FieldWidget *w, const QString &value, QC_ResolveMethod method)
{
    if (imgView)
        imgView->autoResolveQuery(w, value, method);
}

// The query pane shows the query of this code; with nothing in the pane the
// code last handed to the page stands.
int DataForm::getCurrentProbCode() const
{
    if (qryView && qryView->entryCount() > 0)
        return qryView->getCurrentCode();
    return currentProbCode;
}

// Announces the working plate through QcLoaded. Nothing is sent for a view-only page, without a
// tree, or while the tree is in a request. populateReason keeps the same conditions for RsnLoaded.
void DataForm::populateQuery()
{
    if (openedViewOnly || !tree || tree->inRequest())
        return;
    emit QcLoaded(tree->workingPlate());
}

void DataForm::populateReason()
{
    if (openedViewOnly || !tree || tree->inRequest())
        return;
    emit RsnLoaded(tree->workingPlate());
}

// ---- the user's field commands ----

void DataForm::runQueryDialog(FieldWidget *w, Record *r, int mode)
{
    // The add, edit, resolve and delete slots all end here and differ only in the mode. The code
    // is read at the time of the call, so the dialog gets the query the pane shows at that moment.
    PageFormShared::runQueryDialog(qcForm, qryView, workMode, signLevel, w, r, mode, getCurrentProbCode());
}

void DataForm::slotAddQuery(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotAddQuery"));
    runQueryDialog(w, r, QC_MODE_ADD);
}

void DataForm::slotEditQuery(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotEditQuery"));
    runQueryDialog(w, r, QC_MODE_EDIT);
}

void DataForm::slotResolveQuery(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotResolveQuery"));
    runQueryDialog(w, r, QC_MODE_RESOLVE);
}

void DataForm::slotDeleteQuery(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotDeleteQuery"));
    runQueryDialog(w, r, QC_MODE_DELETE);
}

void DataForm::slotReplyToQuery(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotReplyToQuery"));
    // Unlike qcForm and reasonForm, which are members, the reply dialog is built anew for each
    // call and so must be connected each time.
    ReplyQuery reply(study(), this);
    connect(&reply, &ReplyQuery::NewQuery, this, &DataForm::slotNewQuery);
    PageFormShared::runReplyDialog(reply, qryView, workMode, signLevel, w, r, getCurrentProbCode());
}

void DataForm::slotReplyToQuery()
{
    // Without arguments the command applies to the field and record that EDC reports as current.
    slotReplyToQuery(EDC::currentField(), EDC::currentRecord());
}

void DataForm::slotExplainValue(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotExplainValue"));
    PageFormShared::runReasonDialog(reasonForm, qryView, workMode, signLevel, w, r, getCurrentProbCode());
}

void DataForm::slotExplainValue()
{
    slotExplainValue(EDC::currentField(), EDC::currentRecord());
}

// Checks, asks the user, deletes, and only then tells the rest of the page. A refusal or a failed
// deletion returns before any signal is sent or anything is marked changed.
void DataForm::slotDeleteReason(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotDeleteReason"));
    const int n = fieldNumber(w);
    if (n < 0 || !hasFields(r) || !PageFormShared::hasDeletableReason(r, n))
        return;
    // Read before the deletion and put back at the end, so the query pane finishes on the same
    // query whatever the refreshes in between do to it.
    const int code = getCurrentProbCode();
    Record *work = r->getNewRecPtr();
    bool autoResolved = false;
    // One match is enough: with three queries on the field of which one was resolved by a reason,
    // autoResolved is true and the confirmation text is built for that case.
    for (const QC_record *q : work->getQcList(unsigned(n)))
        autoResolved = autoResolved || q->resolveMethod == QC_RESOLVE_REASON;
    if (!PageFormShared::confirmReasonDeletion(this, PageFormShared::reasonDeletionMessage(w, autoResolved)))
        return;
    // The page keys are taken before the deletion, so the signal below names the page as it stood
    // when the user confirmed.
    const qint64 patient = r->getPatientID();
    const int visit = int(r->getVisitNumber());
    const int plate = int(r->getPlateNumber());
    if (!PageFormShared::deleteReason(r, n, study() ? int(study()->getNumber()) : 0))
        return;
    emit ReasonDeleted(patient, visit, plate, n);
    if (imgView)
        imgView->slotValueChanged(true);
    if (tree)
        tree->setValueChanged(true);
    if (approveForm)
        approveForm->slotRefreshReasonQuery(n);
    // Key fields are never marked changed in this class; markFocusedFieldChanged keeps the same
    // rule.
    if (!w->isKeyField())
        w->setValueChanged(true);
    if (qryView)
        qryView->setCurrentCode(code);
}

// Removes the reason and all queries of one field from the working record, without asking.
// ReasonDeleted goes out only if there was a reason, and before the record is deleted. Restoring
// the value and refreshing the approval window are left to the callers.
void DataForm::dropFieldQueriesAndReason(Record *r, int field)
{
    Record *work = r ? r->getNewRecPtr() : nullptr;
    if (!work)
        return;
    if (RSN_record *rsn = work->getRSN(unsigned(field), true)) {
        emit ReasonDeleted(r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber()), field);
        work->deleteRSN(rsn);
    }
    work->deleteQCs(unsigned(field));
}

void DataForm::slotFieldRevert(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotFieldRevert"));
    const int n = fieldNumber(w);
    if (n < 0 || w->isKeyField() || !hasFields(r) || !r->getNewRecPtr())
        return;
    // The message is HTML, so the description is escaped: a field described as "Weight < 50" would
    // otherwise have its "<" read as the start of a tag.
    const QString message
        = tr("Reset changes to this field:") + tr("<br><b>Field:</b> %1").arg(w->getField()->getDesc().toHtmlEscaped());
    if (!confirm(this, message, QStringLiteral(" ")))
        return;
    dropFieldQueriesAndReason(r, n);
    w->revertToOldValue();
    if (approveForm)
        approveForm->slotRefreshReasonQuery(n);
}

void DataForm::slotShowDDE()
{
    note(QStringLiteral("slotShowDDE"));
    // The empty text used without a page view is never displayed, because showPageList returns in
    // that case.
    showPageList(tr(" - DDE Status"), imgView ? imgView->getDdeInfo() : QString());
}

void DataForm::slotShowProblem()
{
    note(QStringLiteral("slotShowProblem"));
    showPageList(tr(" - Outstanding Problems"), imgView ? imgView->getProblemList() : QString());
}

void DataForm::showPageList(const QString &topic, const QString &html)
{
    if (!imgView || !dispForm)
        return;
    dispForm->setWindowTitle(AppInfo::clientName() + topic);
    dispForm->setText(html, false);
    // The text is cleared only when the dialog is accepted; otherwise it stays until the next list
    // replaces it. Both page lists share this one window.
    if (dispForm->exec() == QDialog::Accepted)
        dispForm->clear();
}

// ---- reactions ----

void DataForm::markFocusedFieldChanged()
{
    FieldWidget *f = EDC::currentField();
    if (f && !f->isKeyField())
        f->setValueChanged(true);
}

void DataForm::slotNewQuery(QC_record *q)
{
    if (!q)
        return;
    if (imgView)
        imgView->slotNewQuery(q);
    if (approveForm)
        approveForm->slotRefreshQuery(q);
    markFocusedFieldChanged();
}

// Differs from slotNewQuery in two ways: it marks the tree changed itself, and it does not refresh
// the approval window.
void DataForm::slotQueryApproved(QC_record *q)
{
    if (!q)
        return;
    if (tree)
        tree->setValueChanged(true);
    if (imgView)
        imgView->slotNewQuery(q);
    markFocusedFieldChanged();
}

void DataForm::slotReasonChanged(RSN_record *r)
{
    if (imgView)
        imgView->slotValueChanged(true);
    if (tree)
        tree->setValueChanged(true);
    if (approveForm)
        approveForm->slotRefreshReason(r);
    markFocusedFieldChanged();
}

// The reason itself is not needed: approval only marks the page view, the tree and the focused
// field as changed.
void DataForm::slotReasonApproved(RSN_record *)
{
    if (imgView)
        imgView->slotValueChanged(true);
    if (tree)
        tree->setValueChanged(true);
    markFocusedFieldChanged();
}

void DataForm::slotValueReverted(int field)
{
    if (approveForm)
        approveForm->slotRefreshReasonQuery(field);
}

// The approval window's revert: the field with the focus loses its queries
// and reason; its value goes back unless it is a key.
void DataForm::slotRevertField(int field)
{
    FieldWidget *w = EDC::currentField();
    Record *r = EDC::currentRecord();
    // A request for field 12 while field 14 has the focus is ignored. The test for a negative
    // field matters as well: without a focused field fieldNumber gives -1, which would equal a
    // requested -1 and let a null w through to the calls below.
    if (fieldNumber(w) != field || field < 0 || !hasFields(r) || !r->getNewRecPtr())
        return;
    dropFieldQueriesAndReason(r, field);
    if (!w->isKeyField())
        w->revertToOldValue();
    if (approveForm)
        approveForm->slotRefreshReasonQuery(field);
}

// Only drops the queries and reason that belonged to the replaced value; it neither asks the user
// nor sets the value itself. Key fields are left alone.
void DataForm::slotOldValueSelected(FieldWidget *w, Record *r)
{
    const int n = fieldNumber(w);
    if (n < 0 || w->isKeyField() || !hasFields(r))
        return;
    dropFieldQueriesAndReason(r, n);
    if (approveForm)
        approveForm->slotRefreshReasonQuery(n);
}

// Only the approval window is refreshed; nothing is marked changed here, and the tree item is not
// used.
void DataForm::slotQcUpdated(RecordTreeItem *, QC_record *q)
{
    if (approveForm)
        approveForm->slotRefreshQuery(q);
}

void DataForm::slotRsnUpdated(RecordTreeItem *, RSN_record *r)
{
    if (approveForm)
        approveForm->slotRefreshReason(r);
}

void DataForm::slotAddReasonEnabled(bool enable, bool allowed)
{
    note(QStringLiteral("slotAddReasonEnabled"));
    // The reason pane uses the same helper as the query pane in slotReplyQueryEnabled; only the
    // pane and the label differ.
    PageFormShared::setReplyPermission(rsnView, enable, allowed, tr("Add reason for data value"));
}

void DataForm::slotReplyQueryEnabled(bool enable, bool allowed)
{
    note(QStringLiteral("slotReplyQueryEnabled"));
    PageFormShared::setReplyPermission(qryView, enable, allowed, tr("Reply to query"));
}
