// The Faxes page's field side: the entry points the edit checks reach while
// the page is the window they act on, the user's query and reason dialogs,
// the deletion of a field's reason, and the message panel below the page.
// The page always works in "Validate" at the list's sign-off level, and the
// queries and reasons made here go onto the open page's working copy; they
// reach the server with the page's next save.
#include "fax/FaxForm.h"

#include "app/core/AppInfo.h"
#include "app/menus/FaxMenu.h"
#include "dataview/PageFormShared.h"
#include "dataview/PageViewShared.h"
#include "editcheck/gui/ReasonForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "output/gui/DispForm.h"
#include "qc/gui/QcForm.h"
#include "qc/gui/ReplyQuery.h"
#include "widgets/DataView.h"
#include "widgets/FocusKeys.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// The work mode of every dialog of this page.
constexpr EDC_Work faxWorkMode = EDC_WORK_VALIDATE;

// The record position of the field an editor shows; -1 without one.
int fieldNumber(const FieldWidget *w)
{
    const Field *f = w ? w->getField() : nullptr;
    return f ? int(f->getNumber(true)) : -1;
}

} // namespace

// The sign-off level of the list's selection.
int FaxForm::faxSignLevel() const
{
    return faxTree ? faxTree->signLevel : 1;
}

void FaxForm::prepareEcQueryForm(QcForm &form)
{
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &FaxForm::slotNewQuery);
    form.setWorkModeLevel(faxWorkMode, faxSignLevel());
}

// ---- the edit-check bridge's hold on this page ----

// The bridge in the Data page's folder knows the Faxes page only as what it
// answers; the page hands itself over as that here.
void EcPageBridge::setFaxPage(FaxForm *page)
{
    faxObject = page;
    fax = page;
}

FaxForm *EcPageBridge::faxPage() const
{
    return faxObject ? static_cast<FaxForm *>(fax) : nullptr;
}

// ---- the edit checks' entry points ----

bool FaxForm::ecAddQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1, int code2,
    const QString &note, const QString &builtin)
{
    QcForm form(study, this);
    prepareEcQueryForm(form);
    return PageFormShared::ecAddQuery(form, field, record, problem, query, code1, code2, note, builtin);
}

bool FaxForm::ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int code1, int code2,
    const QString &note, const QString &builtin)
{
    ReplyQuery reply(study, this);
    reply.workMode = faxWorkMode;
    reply.signLevel = faxSignLevel();
    reply.ecMode = true;
    connect(&reply, &ReplyQuery::NewQuery, this, &FaxForm::slotNewQuery);
    return PageFormShared::ecReplyQuery(reply, field, record, problem, query, code1, code2, note, builtin);
}

bool FaxForm::ecModifyQuery(FieldWidget *field, Record *record, qcedit_data *options, const QString &builtin, bool ask)
{
    QcForm form(study, this);
    prepareEcQueryForm(form);
    return PageFormShared::ecModifyQuery(form, field, record, options, builtin, ask);
}

bool FaxForm::ecDeleteQuery(FieldWidget *field, int problem, Record *record, const QString &builtin, bool ask)
{
    QcForm form(study, this);
    prepareEcQueryForm(form);
    return PageFormShared::ecDeleteQuery(form, field, problem, record, builtin, ask);
}

QString FaxForm::ecAddReason(FieldWidget *field, Record *record, const QString &text, bool ask)
{
    ReasonForm form(study, this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &ReasonForm::ReasonChanged, this, &FaxForm::slotReasonChanged);
    return PageFormShared::ecAddReason(form, field, record, faxWorkMode, faxSignLevel(), text, ask);
}

// A check may ask for another sign level, but never for one the user may not
// sign off at for the page: it is brought within the user's levels first.
void FaxForm::ecSetSignLevel(int level)
{
    if (!faxView)
        return;
    qint64 pid = -1;
    int visit = -1;
    int plate = -1;
    int field = 0;
    faxView->getCurrentKeys(&pid, &visit, &plate, &field);
    faxView->setSignLevel(PageViewShared::signOffLevel(study, pid, visit, plate, level), true);
}

void FaxForm::autoResolveQuery(FieldWidget *field, const QString &text, QC_ResolveMethod method)
{
    if (faxView)
        faxView->autoResolveQuery(field, text, method);
}

// ---- the user's query and reason dialogs ----

void FaxForm::slotAddQuery(FieldWidget *field, Record *record)
{
    PageFormShared::runQueryDialog(
        qcForm, queryView, faxWorkMode, faxSignLevel(), field, record, QC_MODE_ADD, getCurrentProbCode());
}

void FaxForm::slotEditQuery(FieldWidget *field, Record *record)
{
    PageFormShared::runQueryDialog(
        qcForm, queryView, faxWorkMode, faxSignLevel(), field, record, QC_MODE_EDIT, getCurrentProbCode());
}

void FaxForm::slotDeleteQuery(FieldWidget *field, Record *record)
{
    PageFormShared::runQueryDialog(
        qcForm, queryView, faxWorkMode, faxSignLevel(), field, record, QC_MODE_DELETE, getCurrentProbCode());
}

void FaxForm::slotReplyToQuery(FieldWidget *field, Record *record)
{
    ReplyQuery reply(study, this);
    connect(&reply, &ReplyQuery::NewQuery, this, &FaxForm::slotNewQuery);
    PageFormShared::runReplyDialog(reply, queryView, faxWorkMode, faxSignLevel(), field, record, getCurrentProbCode());
}

void FaxForm::slotReplyToQuery()
{
    slotReplyToQuery(EDC::currentField(), EDC::currentRecord());
}

void FaxForm::slotExplainValue(FieldWidget *field, Record *record)
{
    PageFormShared::runReasonDialog(
        reasonForm, queryView, faxWorkMode, faxSignLevel(), field, record, getCurrentProbCode());
}

void FaxForm::slotExplainValue()
{
    slotExplainValue(EDC::currentField(), EDC::currentRecord());
}

void FaxForm::slotDeleteReason(FieldWidget *field, Record *record)
{
    const int n = fieldNumber(field);
    if (n < 0 || !record || record->count() == 0 || !PageFormShared::hasDeletableReason(record, n))
        return;
    const int code = getCurrentProbCode();
    if (!PageFormShared::confirmReasonDeletion(this, PageFormShared::reasonDeletionMessage(field, true)))
        return;
    if (!PageFormShared::deleteReason(record, n, study ? int(study->getNumber()) : 0))
        return;
    if (faxView)
        faxView->slotValueChanged(true);
    if (faxTree)
        faxTree->setValueChanged(true);
    if (queryView)
        queryView->setCurrentCode(code);
}

void FaxForm::slotNewQuery(QC_record *query)
{
    if (query && faxView)
        faxView->slotNewQuery(query);
}

void FaxForm::slotReasonChanged(RSN_record *)
{
    if (faxView)
        faxView->slotValueChanged(true);
    if (faxTree)
        faxTree->setValueChanged(true);
}

void FaxForm::slotAddReasonEnabled(bool enabled, bool permitted)
{
    PageFormShared::setReplyPermission(reasonView, enabled, permitted, tr("Add reason for data value"));
}

void FaxForm::slotReplyQueryEnabled(bool enabled, bool permitted)
{
    PageFormShared::setReplyPermission(queryView, enabled, permitted, tr("Reply to query"));
}

void FaxForm::slotMarkMissingEnabled(bool on)
{
    missingBtn->setEnabled(on);
}

void FaxForm::slotMissingBtn()
{
    if (!faxMenu || !EDC::currentField())
        return;
    if (QMenu *menu = faxMenu->missingPopupMenu())
        menu->popup(missingBtn->mapToGlobal(QPoint(missingBtn->width(), 0)));
}

// ---- the message panel ----

void FaxForm::slotHelpMessage(const QString &text)
{
    PageFormShared::showFieldHelp(this, &FaxForm::FieldHelp, text, helpWin, emailWin, helpIcon, helpMesg);
}

void FaxForm::slotShowZAzura()
{
    PageFormShared::execHelpWindow(helpWin);
}

void FaxForm::slotQueryMessage(const QString &text, const QString &reply)
{
    queryView->setData(text, reply);
}

void FaxForm::slotQueryList(const QStringList &texts, const QList<int> &codes)
{
    queryView->setDataList(texts, codes);
}

void FaxForm::slotReasonMessage(const QString &text)
{
    reasonView->setData(text, QString());
    if (faxMenu)
        reasonView->setReplyEnabled(faxMenu->isAddReasonEnabled());
}

void FaxForm::slotMissingMessage(const QString &text)
{
    missingValue->setText(text);
    missingValue->setToolTip(text);
}

void FaxForm::slotFormatMessage(const QString &text)
{
    formatMesg->setText(text);
}

void FaxForm::slotTaskMessage(const QString &text)
{
    taskMesg->setText(text);
}

void FaxForm::slotRecordStatusMessage(const QString &text, const QPixmap &icon)
{
    statusMesg->setText(text);
    statusMesg->setToolTip(text);
    if (icon.isNull())
        statusIcon->clear();
    else
        statusIcon->setPixmap(icon);
}

void FaxForm::slotClearMessages()
{
    slotHelpMessage(QString());
    // The line undoes every edit at once; setting the text is no edit.
    missingValue->setText(QString());
    missingValue->setToolTip(QString());
    formatMesg->clear();
    queryView->setData(QString(), QString());
    slotReasonMessage(QString());
    taskMesg->clear();
    setSaveButtons(finalBtn, false, incompleteBtn, false, pendingBtn, false);
    if (faxMenu)
        faxMenu->setEnablePageSave(false, false, false);
}

void FaxForm::slotShowProblem()
{
    if (!faxView || !problemWin)
        return;
    problemWin->setWindowTitle(AppInfo::clientName() + tr(" - Outstanding Problems"));
    problemWin->setText(faxView->getProblemList(), false, false);
    if (problemWin->exec() == QDialog::Accepted)
        problemWin->clear();
}
