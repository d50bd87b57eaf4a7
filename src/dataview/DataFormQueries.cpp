// Queries and reasons on the fields of the Data page: the edit checks' road
// to the query, reply and reason dialogs, the user's field commands, and the
// reactions that mark the page changed when a query or reason changes.
#include "dataview/DataForm.h"

#include "app/AppInfo.h"
#include "dataview/ImgView.h"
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

// The queries of a field that a reason resolved on its own.
constexpr int resolvedByReason = QC_RESOLVE_REASON;

// The name of the edit check that is running, which completes the titles of
// the dialogs its built-ins open.
QString runningCheck()
{
    return QString::fromStdString(exec_data.callbuf);
}

QString ecTitle(const QString &builtin)
{
    return AppInfo::clientName() + QStringLiteral(" - ") + builtin + QStringLiteral(": ") + runningCheck();
}

// The record position of the field an editor shows; -1 without one.
int fieldNumber(const FieldWidget *w)
{
    const Field *f = w ? w->getField() : nullptr;
    return f ? int(f->getNumber(true)) : -1;
}

bool hasFields(const Record *r)
{
    return r && r->count() > 0;
}

QPixmap deniedIcon(const QWidget *w)
{
    return w->style()
        ->standardPixmap(QStyle::SP_BrowserStop)
        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The "problem code" option of the query-editing built-in; 0 when absent.
int editedProblem(const qcedit_data *options)
{
    for (const qcedit_data *o = options; o && o->position != -1; ++o) {
        if (o->position == 14)
            return QString::fromUtf8(o->value ? o->value : "").trimmed().toInt();
    }
    return 0;
}

// Asks the user's confirmation of a field change, word-wrapped.
bool confirm(QWidget *parent, const QString &message, const QString &question, const QString &yes = QString(),
    const QString &no = QString())
{
    AskForm ask(parent);
    ask.setMesg(AppInfo::clientName() + QCoreApplication::translate("DataForm", " - Confirm"), message, question, true);
    if (!yes.isEmpty())
        ask.setButtonLabel(yes, no);
    ask.setMinimumSize(ask.sizeHint());
    return ask.exec() == 1;
}

} // namespace

// ---- the edit checks' entry points ----

bool DataForm::ecAddQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    QcForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &DataForm::slotNewQuery);
    form.setWorkModeLevel(workMode, signLevel);
    form.setFieldWidget(w, r, QC_MODE_ADD);
    if (!form.setEditProb(code))
        return false;
    form.setEcOptions(code, text, type, use, note);
    form.setWindowTitle(ecTitle(title));
    return form.exec() == QDialog::Accepted;
}

bool DataForm::ecReplyQuery(FieldWidget *w, Record *r, int code, const QString &text, int type, int use,
    const QString &note, const QString &title)
{
    ReplyQuery reply(study(), this);
    reply.workMode = workMode;
    reply.signLevel = signLevel;
    reply.ecMode = true;
    reply.setFieldWidget(w, r);
    if (!reply.setEditProb(code))
        return false;
    reply.setEcOptions(code, text, type, use, note);
    reply.setWindowTitle(ecTitle(title));
    connect(&reply, &ReplyQuery::NewQuery, this, &DataForm::slotNewQuery);
    return reply.showEcDialog();
}

bool DataForm::ecModifyQuery(FieldWidget *w, Record *r, qcedit_data *options, const QString &title, bool interactive)
{
    QcForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &DataForm::slotNewQuery);
    form.setWorkModeLevel(workMode, signLevel);
    form.setFieldWidget(w, r, QC_MODE_EDIT);
    if (!form.setEditProb(editedProblem(options)))
        return false;
    form.setEcOptions(options);
    form.setWindowTitle(ecTitle(title));
    if (interactive)
        return form.exec() == QDialog::Accepted;
    // Options that delete the query make it a deletion; without the user
    // nobody is there to confirm it.
    if (form.currentMode() == QC_MODE_DELETE)
        form.ecDeleteQc();
    else
        form.slotOk();
    return true;
}

bool DataForm::ecDeleteQuery(FieldWidget *w, int code, Record *r, const QString &title, bool interactive)
{
    QcForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &DataForm::slotNewQuery);
    form.setWorkModeLevel(workMode, signLevel);
    form.setFieldWidget(w, r, QC_MODE_DELETE);
    if (!form.setEditProb(code))
        return false;
    form.setWindowTitle(ecTitle(title));
    if (interactive)
        return form.exec() == QDialog::Accepted;
    form.ecDeleteQc();
    return true;
}

QString DataForm::ecAddReason(FieldWidget *w, Record *r, const QString &text, bool interactive)
{
    ReasonForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &ReasonForm::ReasonChanged, this, &DataForm::slotReasonChanged);
    connect(&form, &ReasonForm::ValueReverted, this, &DataForm::slotValueReverted);
    connect(&form, &ReasonForm::ReasonDeleted, this, &DataForm::ReasonDeleted);
    form.setFieldWidget(w, r, workMode, signLevel);
    form.setEcOptions(text);
    form.setWindowTitle(AppInfo::clientName() + QStringLiteral(" - vxaddreason: ") + runningCheck());
    if (interactive) {
        form.setMinimumSize(form.sizeHint());
        form.resize(form.sizeHint());
        if (form.exec() == QDialog::Accepted)
            return form.getReasonText();
    } else if (form.ecAddReason()) {
        return form.getReasonText();
    }
    return QString();
}

void DataForm::ecSetSignLevel(int level)
{
    if (!imgView)
        return;
    imgView->setSignLevel(level);
    const EDC_Work mode = imgView->getWorkMode();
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
    if (!qcForm || !w || !hasFields(r))
        return;
    const QcMode m = QcMode(mode);
    qcForm->setWorkModeLevel(workMode, signLevel);
    qcForm->setFieldWidget(w, r, m);
    // A dialog that found no query of the code would edit nothing.
    if (!qcForm->setEditProb(m == QC_MODE_ADD ? 0 : getCurrentProbCode()))
        return;
    if (qcForm->exec() == QDialog::Accepted && qryView)
        qryView->setCurrentCode(qcForm->getEditProb());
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
    if (!w || !hasFields(r))
        return;
    const int code = getCurrentProbCode();
    ReplyQuery reply(study(), this);
    reply.workMode = workMode;
    reply.signLevel = signLevel;
    reply.ecMode = false;
    reply.setFieldWidget(w, r);
    if (!reply.setEditProb(code))
        return;
    connect(&reply, &ReplyQuery::NewQuery, this, &DataForm::slotNewQuery);
    if (reply.exec() == QDialog::Accepted && qryView)
        qryView->setCurrentCode(code);
}

void DataForm::slotReplyToQuery()
{
    slotReplyToQuery(EDC::currentField(), EDC::currentRecord());
}

void DataForm::slotExplainValue(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotExplainValue"));
    if (!reasonForm || !w || !hasFields(r))
        return;
    const int code = getCurrentProbCode();
    reasonForm->setFieldWidget(w, r, workMode, signLevel);
    reasonForm->setWindowTitle(AppInfo::clientName() + tr(" - Reason for Data Value"));
    reasonForm->setMinimumSize(reasonForm->sizeHint());
    reasonForm->resize(reasonForm->sizeHint());
    if (reasonForm->exec() == QDialog::Accepted && qryView)
        qryView->setCurrentCode(code);
}

void DataForm::slotExplainValue()
{
    slotExplainValue(EDC::currentField(), EDC::currentRecord());
}

void DataForm::slotDeleteReason(FieldWidget *w, Record *r)
{
    note(QStringLiteral("slotDeleteReason"));
    const int n = fieldNumber(w);
    if (n < 0 || !hasFields(r))
        return;
    const int code = getCurrentProbCode();
    const qint64 patient = r->getPatientID();
    const int visit = int(r->getVisitNumber());
    const int plate = int(r->getPlateNumber());
    Record *work = r->getNewRecPtr();
    // The deletion travels in the working copy; without one it could never
    // reach the server.
    if (!work)
        return;

    bool autoResolved = false;
    for (const QC_record *q : work->getQcList(unsigned(n)))
        autoResolved = autoResolved || q->resolveMethod == resolvedByReason;
    QString message = tr("You are about to delete reason for data value:")
        + tr("<br><b>Field:</b> %1").arg(w->getField()->getDesc().toHtmlEscaped());
    if (autoResolved)
        message += tr("<br><br>The unsaved query which was auto-resolved by this reason will be reverted to its "
                      "previous status.");

    RSN_record *saved = r->getRSN(unsigned(n), true);
    RSN_record *unsaved = work->getRSN(unsigned(n), true);
    // A deletion already in the working copy hides the stored reason.
    if ((!saved && !unsaved) || (unsaved && unsaved->status == 4))
        return;
    if (!confirm(this, message, tr("Are you sure you want to delete this reason?"), tr("Yes, Delete It"),
            tr("No, Do Not Delete")))
        return;

    RSN_record *deleted = nullptr;
    if (saved) {
        // The server's reason goes as a deletion of its own copy.
        deleted = new RSN_record(saved->getRecordString(r, study() ? int(study()->getNumber()) : 0));
        deleted->changed = true;
        deleted->added = false;
        work->addRSN(deleted);
    } else {
        // A reason the server never had leaves nothing to send.
        deleted = unsaved;
        deleted->changed = false;
        deleted->added = false;
    }
    deleted->status = 4;
    emit ReasonDeleted(patient, visit, plate, n);
    for (QC_record *q : work->getQcList(unsigned(n))) {
        if (q->resolveMethod == resolvedByReason)
            q->revertAutoResolveByRsn();
    }
    if (imgView)
        imgView->slotValueChanged(true);
    if (tree)
        tree->setValueChanged(true);
    if (approveForm)
        approveForm->slotRefreshReasonQuery(n);
    if (!w->isKeyField())
        w->setValueChanged(true);
    if (qryView)
        qryView->setCurrentCode(code);
}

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
    if (fieldNumber(w) != field || field < 0 || !hasFields(r) || !r->getNewRecPtr())
        return;
    dropFieldQueriesAndReason(r, field);
    if (!w->isKeyField())
        w->revertToOldValue();
    if (approveForm)
        approveForm->slotRefreshReasonQuery(field);
}

void DataForm::slotOldValueSelected(FieldWidget *w, Record *r)
{
    const int n = fieldNumber(w);
    if (n < 0 || w->isKeyField() || !hasFields(r))
        return;
    dropFieldQueriesAndReason(r, n);
    if (approveForm)
        approveForm->slotRefreshReasonQuery(n);
}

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
    if (!rsnView)
        return;
    if (allowed)
        rsnView->setReplyToolTip(tr("Add reason for data value"), QPixmap());
    else
        rsnView->setReplyToolTip(tr("Permission denied"), deniedIcon(this));
    rsnView->setReplyEnabled(enable);
}

void DataForm::slotReplyQueryEnabled(bool enable, bool allowed)
{
    note(QStringLiteral("slotReplyQueryEnabled"));
    if (!qryView)
        return;
    if (allowed)
        qryView->setReplyToolTip(tr("Reply to query"), QPixmap());
    else
        qryView->setReplyToolTip(tr("Permission denied"), deniedIcon(this));
    qryView->setReplyEnabled(enable);
}
