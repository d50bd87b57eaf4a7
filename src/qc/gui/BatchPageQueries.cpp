// The query dialogs of the Batch Edits page and its hidden view: the checks
// of a record in that view add, change, answer and delete queries through
// the page, with the page's work mode and level. The dialogs sit in this
// folder, above the page's.

#include "batch/gui/BatchEditForm.h"
#include "batch/gui/BatchView.h"
#include "editcheck/EcHandler.h"
#include "editcheck/EcInterp.h"
#include "model/Study.h"
#include "qc/gui/QcForm.h"
#include "qc/gui/ReplyQuery.h"

namespace {

// The part after the colon is read from the global exec_data.callbuf at the time of the call, so
// the title shows whatever that buffer holds then.
QString queryTitle(const QString &builtin)
{
    return BatchEditForm::tr("Ostrella - ") + builtin + QStringLiteral(": ")
        + QString::fromStdString(exec_data.callbuf);
}

// Walks the array up to the entry whose position is -1 and returns the value at position 14 as a
// number, so " 42 " gives 42. A null array, no such entry, a null value or non-numeric text all
// give 0.
int editedProblem(const qcedit_data *options)
{
    for (const qcedit_data *o = options; o && o->position != -1; ++o) {
        if (o->position == 14)
            return QString::fromUtf8(o->value ? o->value : "").trimmed().toInt();
    }
    return 0;
}

} // namespace

// The form lives only for this call. NewQuery is connected before the deletion so that a signal
// sent during it reaches the page. The result is true whatever the form did.
bool BatchEditForm::ecDeleteQuery(FieldWidget *field, Record *record, const QString &title)
{
    QcForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &BatchEditForm::slotNewQuery);
    form.setWorkModeLevel(EDC_Work(workMode), signLevel);
    form.setFieldWidget(field, record, QC_MODE_DELETE);
    form.setWindowTitle(queryTitle(title));
    form.ecDeleteQc();
    return true;
}

bool BatchEditForm::ecModifyQuery(FieldWidget *field, Record *record, const qcedit_data *options, const QString &title)
{
    QcForm form(study(), this);
    if (sqlDB)
        form.setSqlDB(sqlDB);
    connect(&form, &QcForm::NewQuery, this, &BatchEditForm::slotNewQuery);
    form.setWorkModeLevel(EDC_Work(workMode), signLevel);
    form.setFieldWidget(field, record, QC_MODE_EDIT);
    form.setEditProb(editedProblem(options));
    form.setEcOptions(options);
    form.setWindowTitle(queryTitle(title));
    // Runs the OK handler directly, without exec() here, so the options and the problem must
    // already be set.
    form.slotOk();
    return true;
}

bool BatchEditForm::ecReplyQuery(FieldWidget *field, Record *record, int problem, const QString &query, int use,
    int type, const QString &note, const QString &title)
{
    ReplyQuery reply(study(), this);
    reply.workMode = EDC_Work(workMode);
    reply.signLevel = signLevel;
    reply.setFieldWidget(field, record);
    reply.setEcOptions(problem, query, use, type, note);
    reply.setWindowTitle(queryTitle(title));
    connect(&reply, &ReplyQuery::NewQuery, this, &BatchEditForm::slotNewQuery);
    // Unlike the delete and modify paths, this passes on the dialog's own result.
    return reply.showEcDialog();
}

ReplyQuery *BatchView::makeResolver()
{
    auto *r = new ReplyQuery(study, this);
    connect(r, &ReplyQuery::NewQuery, this, &BatchView::slotNewQuery);
    return r;
}

void BatchView::resolve(FieldWidget *editor, const QString &text, int method)
{
    if (!resolver)
        return;
    // Copied again on each call, because the resolver outlives the call and would otherwise keep
    // the mode and level of an earlier one.
    resolver->workMode = EDC_Work(workMode);
    resolver->signLevel = signLevel;
    resolver->ecMode = false;
    resolver->setFieldWidget(editor, record);
    resolver->resolveQuery(text, QC_ResolveMethod(method), 0);
}
