// What the data-entry view does as the user moves from field to field: the
// message panes, the problem counts, and the queries that a corrected value,
// a reason or a missing-value code resolve.

#include "dataview/ImgView.h"

#include "app/menus/DataMenu.h"
#include "app/menus/QueryMenu.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

#include <QScrollBar>

namespace {

// The pane texts leave out what the user may not see of a field: its value
// in access mode 3, and everything of a masked field or a blinded one the
// user has no right to.
bool isValueHidden(const FieldWidget *w)
{
    return w->getFieldMode() == EDC_FIELD_MASKED || w->isMasked() || !w->hasAccessBlinded();
}

} // namespace

// Makes w the current field and refills the panes for it. A null w is accepted: curr_field becomes
// null and the menus are told of it, but no signal goes out.
void ImgView::slotFieldSelected(FieldWidget *w)
{
    curr_field = w;
    if (dataMenu)
        dataMenu->setFieldWidget(w, record, viewOnly);
    if (queryMenu)
        queryMenu->setFieldWidget(w, record);
    // The menus are told before this test, so they follow the selection even when the panes keep
    // their old texts: for a null w, one that is not EDC's current field, or a page without a
    // record.
    if (!w || w != EDC::currentField() || !hasRecord() || !w->field)
        return;
    emit EnsureRectVisible(w->getScrollRect(true));
    const QString description = w->field->getDesc();
    emit ShowMessage(tr("Field = ") + description);

    const int index = PageViewShared::fieldNumber(w);
    const bool hidden = isValueHidden(w);
    // A field still to be entered again in DDE takes the else branch, which empties the query,
    // reason and missing-value panes instead of showing what the record holds for it.
    if (!(workMode == EDC_WORK_DDE && !w->isDdeProcessed())) {
        RSN_record *rsn = nullptr;
        // The working copy is asked first, since changes made in this view go there. A view-only
        // page, or a field with no reason in the working copy, falls back to record.
        if (!viewOnly && workRecord)
            rsn = workRecord->getRSN(unsigned(index), true);
        if (!rsn)
            rsn = record->getRSN(unsigned(index), true);
        const QList<int> codes = qcDecode.getProbList(index, false);
        const QStringList messages = qcDecode.getMesgList(index, false);
        if (hidden)
            emit QueryMessage(QString(), QString());
        else
            emit QueryList(messages, codes);

        const QString reasonText = PageViewShared::reasonText(rsn, study, true);
        if (!lostRecord) {
            if (hidden)
                emit ReasonMessage(QString(), QString());
            else
                emit ReasonMessage(reasonText, QString());
        }

        // There are three outcomes: a visible field with a reason or a query syncs to its index if
        // its editor has the focus, sends nothing if it has not, and any other field sends -1.
        if (!hidden && (rsn || !codes.isEmpty())) {
            QWidget *editor = w->widget();
            if (editor && editor->hasFocus())
                emit SyncApproveField(index);
        } else {
            emit SyncApproveField(-1);
        }

        const QString missing = w->getMissingValue();
        if (missing.isEmpty() || hidden || !study)
            emit MissingMessage(QString());
        else
            emit MissingMessage(study->missingMap.getLabel(missing));
    } else {
        emit QueryMessage(QString(), QString());
        emit ReasonMessage(QString(), QString());
        emit MissingMessage(QString());
    }

    QString help;
    const QString ecHelp = EDC::getEcHelpMesg();
    // A help message set by an edit check replaces the field's own help. FieldHelp is not sent
    // then, and the "EC_HELP:" prefix marks the text for whoever receives HelpMessage.
    if (!ecHelp.isEmpty()) {
        help = QStringLiteral("EC_HELP:") + ecHelp;
    } else {
        help = w->field->getDecodedHelp();
        emit FieldHelp(help, description);
    }
    emit HelpMessage(help);
}

void ImgView::slotFocusWidgetChanged(FieldWidget *w)
{
    if (PageViewShared::scrollToField(this, canvas, w, 0))
        emit EnsureRectVisible(w->getScrollRect(true));
}

void ImgView::slotEvaluateField()
{
    // The counts are rebuilt from zero on each call. Without a canvas or a record they stay zero
    // and ValueChanged is not sent.
    illegalCount = queryCount = requiredCount = rejectedCount = 0;
    if (!canvas || !hasRecord())
        return;
    // Resolving comes before the counting below, so queryCount already reflects the queries
    // settled here. Selecting the field again brings its panes up to date. Callers that must not
    // settle queries switch autoResolve off around the call.
    if (autoResolve && valueChanged) {
        autoResolveQuery(QStringLiteral("Change to legal value"), QC_RESOLVE_VALUE);
        if (curr_field)
            slotFieldSelected(curr_field);
    }
    EDC::evaluateField(curr_field, record);

    queryCount = record->problemCount(true);
    QList<RSN_record *> reasons;
    record->getAllRSNs(reasons);
    for (const RSN_record *r : reasons)
        if (r && r->status == 2)
            ++rejectedCount;

    for (FieldWidget *w : canvas->fieldWidgets) {
        const EDC_FieldMode mode = w->getFieldMode();
        if (mode == EDC_FIELD_HIDDEN || mode == EDC_FIELD_MASKED || w->isMasked() || !w->hasAccessBlinded())
            continue;
        // A field adds to one count at most, and illegal wins over blank. An illegal mark set by
        // an edit check counts only while the field also shows the illegal colour; value_illegal
        // counts whatever the colour.
        if (w->value_illegal || ((w->ec_illegal || w->ec_leave_illegal) && w->getFieldColor() == EDC_COLOR_ILLEGAL))
            ++illegalCount;
        else if (w->required_blank && w->fieldValueToSave().isEmpty() && !w->isMissingValue())
            ++requiredCount;
    }

    bool changed = valueChanged;
    // While DDE fields remain, listeners are told the page is unchanged and the menu's page saves
    // are set to false. Only the reported flag is altered: valueChanged keeps its value and goes
    // to the menu as it is.
    if (ddeUnsettled()) {
        changed = false;
        if (dataMenu)
            dataMenu->setEnablePageSave(false, false, false, valueChanged);
    }
    emit ValueChanged(record, illegalCount, queryCount, requiredCount, rejectedCount, changed);
}

bool ImgView::ddeUnsettled() const
{
    return workMode == EDC_WORK_DDE && canvas && canvas->ddeToProcess() > 0;
}

// Returns true when the save must not go on, after the user has closed the warning. Modes other
// than final, incomplete and pending pass without a look at the DDE state.
bool ImgView::refusesUnsettledSave(SaveMode mode)
{
    if (mode != SAVE_FINAL && mode != SAVE_INCOMPLETE && mode != SAVE_PENDING)
        return false;
    if (!ddeUnsettled())
        return false;
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
    box.setIcon(QMessageBox::Warning);
    box.setMesg(tr("This page can not be saved in DDE mode before every field is entered again.")
            + tr("<br><br>Fields that remain to be processed: %1").arg(canvas->ddeToProcess()),
        true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return true;
}

void ImgView::slotValueChanged(bool mark)
{
    if (mark)
        valueChanged = true;
    // The recount runs with mark false too; mark only decides whether the page becomes changed.
    slotEvaluateField();
    if (canvas)
        canvas->update();
}

void ImgView::slotValueChanged(FieldWidget *w)
{
    valueChanged = true;
    // A field changed by an edit check does not become curr_field, so the user's own field stays
    // current. It leads to a recount only if it reports a changed value.
    if (w && !w->ec_changed) {
        curr_field = w;
        slotEvaluateField();
    } else if (w && w->isValueChanged()) {
        slotEvaluateField();
    }
    if (canvas)
        canvas->update();
}

void ImgView::slotNewQuery(QC_record *q)
{
    if (!q || !workRecord)
        return;
    if (curr_field)
        curr_field->updatePrevValue();
    workRecord->addQC(q);
    // With valueChanged set, slotEvaluateField would at once resolve queries as "Change to legal
    // value", the new one possibly among them. The flag is off for this one evaluation and must be
    // on again before the slot ends.
    autoResolve = false;
    valueChanged = true;
    slotEvaluateField();
    if (canvas)
        canvas->update();
    autoResolve = true;
    slotFieldSelected(curr_field);
}

void ImgView::slotDdeProcessed()
{
    valueChanged = true;
    // Entering a field again marks the page changed but is no correction, so the evaluation runs
    // with automatic resolving off, as in slotNewQuery.
    autoResolve = false;
    slotEvaluateField();
    autoResolve = true;
}

// Bundles what the shared missing-value functions need from this view. The callbacks hold this and
// the bundle holds the address of curr_field, so it must not outlive the view; the callers here
// build a fresh one for each call.
PageViewShared::FieldEvents ImgView::fieldEvents()
{
    PageViewShared::FieldEvents view;
    view.study = study;
    view.current = &curr_field;
    view.resolve = [this](const QString &text, QC_ResolveMethod method) { autoResolveQuery(text, method); };
    view.dropAutoQueries = [this](QC_ResolveMethod method) { deleteAutoQuery(method); };
    view.missingMessage = [this](const QString &label) { emit MissingMessage(label); };
    view.edited = [this] {
        valueChanged = true;
        slotEvaluateField();
        if (canvas)
            canvas->update();
    };
    return view;
}

void ImgView::slotSetLastMissingValue(const QString &code)
{
    PageViewShared::setLastMissing(fieldEvents(), code);
}

void ImgView::slotFieldMarkMissing(const QString &label)
{
    // Read before markMissing runs, because marking changes the very state this tests. A field
    // that already has a missing-value code does not count as blank.
    const bool wasBlank = curr_field && curr_field->fieldValueToSave().isEmpty() && !curr_field->isMissingValue();
    PageViewShared::markMissing(fieldEvents(), label, tr("No Code"), wasBlank);
}

void ImgView::slotDeleteMissingValue()
{
    // Removing a code is the same as marking with the "No Code" label. Both slots must use the
    // same translated text, or the label would not match the one handed to markMissing.
    slotFieldMarkMissing(tr("No Code"));
}

void ImgView::slotFocusInFirstField()
{
    PageViewShared::enterField(this, canvas, false);
}

void ImgView::slotFocusInLastField()
{
    PageViewShared::enterField(this, canvas, true);
}

void ImgView::slotFocusOutFirstField()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    emit FocusOutFirstField();
}

void ImgView::slotFocusOutLastField()
{
    emit FocusOutLastField();
}

void ImgView::autoResolveQuery(FieldWidget *w, const QString &text, QC_ResolveMethod method)
{
    PageViewShared::resolveQueries(replyQuery, w, record, workMode, signLevel, text, method);
}

// Leaves the choice of fields to resolveChanged, which gets the overload above as its callback to
// resolve the queries of a given field.
void ImgView::autoResolveQuery(const QString &text, QC_ResolveMethod method)
{
    PageViewShared::resolveChanged(
        curr_field, study, &curr_field, [&](FieldWidget *w) { autoResolveQuery(w, text, method); });
}

void ImgView::slotResolveQueryByReason(FieldWidget *w)
{
    if (!w || w->ec_changed || !hasRecord())
        return;
    autoResolveQuery(w, QStringLiteral("Added reason"), QC_RESOLVE_REASON);
}

void ImgView::deleteAutoQuery(QC_ResolveMethod method)
{
    PageViewShared::dropAutoQueries(curr_field, study, workRecord, record, method);
}

void ImgView::updateQcDecode()
{
    PageViewShared::updateQcDecode(qcDecode, hasRecord() ? record.data() : nullptr, study, signLevel);
}

void ImgView::clearFieldsChangeFlag()
{
    if (!canvas)
        return;
    // This silences the view's own signals, not those of the widgets. The earlier state is put
    // back rather than false, so a block set by the caller survives.
    const bool blocked = blockSignals(true);
    for (FieldWidget *w : canvas->fieldWidgets)
        w->setValueChanged(false);
    blockSignals(blocked);
}

// False means either that the checks could not run or that runPageChecks returned false; in both
// cases the stay field and the counts are left alone. The counts are redone only if a check
// changed something.
bool ImgView::ecPlateEnter()
{
    if (!study || !canvas || !hasRecord() || lostRecord)
        return false;
    bool changed = false;
    if (!PageViewShared::runPageChecks(canvas, &curr_field, false, true, &changed))
        return false;
    EDC::setStayField(-1);
    if (changed)
        slotEvaluateField();
    return true;
}

// Differs from ecPlateEnter in the first flag given to runPageChecks and in leaving the stay field
// as it is, so a stay requested during the checks is not cleared here.
bool ImgView::ecPlateLeave()
{
    if (!study || !canvas || !hasRecord() || lostRecord)
        return false;
    bool changed = false;
    if (!PageViewShared::runPageChecks(canvas, &curr_field, true, true, &changed))
        return false;
    if (changed)
        slotEvaluateField();
    return true;
}

bool ImgView::ecVXstay(int field)
{
    return canvas && canvas->ecVXstay(field);
}
