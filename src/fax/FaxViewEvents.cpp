// The fax page view's field events (the panes of the current field, the
// focus, key fields edited and the query report's control number) and its
// queries, missing values and problem list.

#include "fax/FaxView.h"

#include "app/menus/FaxMenu.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "util/ControlNumbers.h"

#include <QScrollBar>

namespace {

// Any one of the three conditions hides the value: a masked field mode, a masked widget, or a
// widget without access to blinded values. The field panes and the problem list both use this
// test; the list adds fields in hidden mode.
bool isValueHidden(const FieldWidget *w)
{
    return w->getFieldMode() == EDC_FIELD_MASKED || w->isMasked() || !w->hasAccessBlinded();
}

} // namespace

// ---- the current field --------------------------------------------------------------

void FaxView::slotFieldSelected(FieldWidget *w)
{
    // While the study's closing edit check runs, selections are ignored entirely, so curr_field
    // and the menu keep the field they had.
    if (EdcEC *ec = EDC::getEcHandler(); ec && ec->isEcCloseStudy())
        return;
    curr_field = w;
    if (faxMenu)
        faxMenu->setFieldWidget(w, record, viewOnly);
    // The current field and the menu are updated even for a null widget. The panes are filled only
    // when the widget is still the one EDC holds as current, so a late selection cannot overwrite
    // the panes of another field.
    if (!w || w != EDC::currentField() || !hasRecord() || !w->getField())
        return;
    emit EnsureRectVisible(w->getScrollRect(true));
    const int number = PageViewShared::fieldNumber(w);
    const bool hidden = isValueHidden(w);
    const QList<int> problems = qcDecode.getProbList(number, false);
    const QStringList messages = qcDecode.getMesgList(number, false);
    if (hidden)
        emit QueryMessage(QString(), QString());
    else
        emit QueryList(messages, problems);

    // The working copy's reason comes first, since it may be newer than the stored one; the record
    // is asked only when the working copy has none.
    RSN_record *rsn = editRecord ? editRecord->getRSN(unsigned(number), true) : nullptr;
    if (!rsn)
        rsn = record->getRSN(unsigned(number), true);
    emit ReasonMessage(hidden ? QString() : PageViewShared::reasonText(rsn, study));

    const QString missing = w->getMissingValue();
    emit MissingMessage(missing.isEmpty() || hidden || !study ? QString() : study->missingMap.getLabel(missing));

    // Help set by an edit check replaces the field's own help: only the prefixed HelpMessage goes
    // out, and FieldHelp is not emitted.
    const QString ecHelp = EDC::getEcHelpMesg();
    if (!ecHelp.isEmpty()) {
        emit HelpMessage(QStringLiteral("EC_HELP:") + ecHelp);
    } else {
        emit FieldHelp(w->getField()->getDecodedHelp(), w->getField()->getDesc());
        emit HelpMessage(w->getField()->getDecodedHelp());
    }
}

void FaxView::slotFocusWidgetChanged(FieldWidget *w)
{
    // The fax view scrolls on once the field reaches the seen bottom.
    if (PageViewShared::scrollToField(this, dataWidget, w, 1))
        emit EnsureRectVisible(w->getScrollRect(true));
}

void FaxView::slotFocusInFirstField()
{
    PageViewShared::enterField(this, dataWidget, false);
}

void FaxView::slotFocusInLastField()
{
    PageViewShared::enterField(this, dataWidget, true);
}

void FaxView::slotFocusOutFirstField()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    emit FocusOutFirstField();
    verify_p501_lock(verifyKeys);
}

void FaxView::slotFocusOutLastField()
{
    emit FocusOutLastField();
    verify_p501_lock(verifyKeys);
}

// ---- keys shown in the list ------------------------------------------------------------

void FaxView::showKeysInList()
{
    if (!faxItem)
        return;
    // Unknown keys show as blank cells. ID and visit may be 0, but a plate must be above 0: pid
    // -1, visit 0 and plate 5 show as blank, "0" and "5".
    faxItem->setText(FaxTreeItem::ColId, pid < 0 ? QString() : QString::number(pid));
    faxItem->setText(FaxTreeItem::ColVisit, visit < 0 ? QString() : QString::number(visit));
    faxItem->setText(FaxTreeItem::ColPlate, plate <= 0 ? QString() : QString::number(plate));
    if (faxTree) {
        faxTree->viewport()->update();
        faxTree->resizeColumns();
    }
    // The background is chosen by plate and visit together, so it stays as it is until both are
    // known.
    if (dataWidget && plate > 0 && visit >= 0)
        dataWidget->updateBackground(plate, visit);
}

void FaxView::slotCurrentFieldChanged(FieldWidget *w)
{
    // Moving between key fields checks nothing, so half-typed keys are not looked up. The first
    // field that is not a key sets the check off.
    if (!w || !faxItem || w->isKeyField())
        return;
    // The list gets the typed keys before the check starts, and keysEdited is cleared first, so
    // that a focus change during the check does not take the same edit for a new one.
    if (keysEdited) {
        showKeysInList();
        verifyKeys = true;
        keysEdited = false;
        redo_p_enter_ec = true;
    }
    if (verifyKeys) {
        curr_field = w;
        checkKeysAndEvaluate();
    }
}

bool FaxView::checkKeysAndEvaluate()
{
    // review_on_dup tells that the check loaded a stored record. The earlier value is kept so that
    // only a load made by this check is announced below.
    const bool reviewBefore = review_on_dup;
    verifyKeys = verifyAndLockNewKeys();
    const bool loaded = review_on_dup;
    // The evaluation runs with automatic query resolving off, as it follows a key check and not an
    // edit of a value. The earlier setting is put back, whichever it was.
    const bool resolve = autoResolveQueries;
    autoResolveQueries = false;
    slotEvaluateField();
    autoResolveQueries = resolve;
    if (review_on_dup && !reviewBefore) {
        // The flag is cleared before the signal, so that a slot which starts another check finds
        // it down. The return value uses the copy taken above and still reports the load.
        review_on_dup = false;
        emit ReviewOnLoaded();
    }
    return verifyKeys && !loaded;
}

bool FaxView::verifyEditedKeys()
{
    // With no typed keys waiting, or on a canvas of one field or none, there is nothing to check
    // and the caller may go on.
    if (!keysEdited || !faxItem || !dataWidget || dataWidget->fieldCount() <= 1)
        return true;
    showKeysInList();
    verifyKeys = true;
    keysEdited = false;
    redo_p_enter_ec = true;
    return checkKeysAndEvaluate();
}

void FaxView::slotValueChanged(FieldWidget *w)
{
    // A change made by an edit check does not move curr_field, which stays on the field the user
    // works in.
    if (w && !w->ec_changed)
        curr_field = w;
    if (faxItem && w) {
        Plate *def = dataWidget ? dataWidget->getPlate() : nullptr;
        bool keysChanged = false;
        // On a new-style plate 501 with its three fields, the control number is derived from site
        // and date. Editing either of those can therefore make the key wrong, although neither is
        // a key field. This is left out while a duplicate is being resolved.
        if (!w->isKeyField() && dataWidget && dataWidget->fieldCount() == 3 && def && def->getNumber() == 501
            && def->isNew501Plate() && !is_in_dup_res) {
            FieldWidget *control = dataWidget->getFieldWidget(0);
            FieldWidget *siteField = dataWidget->getFieldWidget(1);
            FieldWidget *dateField = dataWidget->getFieldWidget(2);
            const QString number = control->fieldValueToSave();
            const QString siteText = siteField->value_illegal ? QString() : siteField->fieldValueToSave();
            const QString dateText = dateField->value_illegal ? QString() : dateField->fieldValueToSave();
            bool wrong = false;
            if (!siteText.isEmpty() && !dateText.isEmpty())
                wrong = computeQCControlNumber(siteText, dateText).toLongLong() != number.toLongLong();
            else
                wrong = !number.isEmpty();
            if (wrong) {
                pageOpen = true;
                slotEvaluateField();
                dataWidget->update();
                // The outdated number is blanked and marked illegal. Setting keysChanged then
                // sends this edit through the key branch below, as if the user had changed the
                // key.
                control->setFieldValue(QString());
                control->setFieldColor(EDC_COLOR_ILLEGAL, true);
                keysChanged = true;
            }
        }
        if (w->isKeyField() || keysChanged) {
            // The duplicates gathered under the stored record belong to the old keys. They are
            // deleted and the list is emptied at once, so no pointer to a deleted record stays in
            // it.
            if (Record *stored = faxItem->getSecondary()) {
                qDeleteAll(stored->getSecondaryList());
                stored->getSecondaryList().clear();
            }
            // The lock held is for the old keys; the key check takes one for the new keys.
            if (faxTree)
                faxTree->unlock();
            verifyKeys = true;
            // A typed key stays pending until the focus leaves the key fields. A blanked control
            // number is shown in the list straight away, so it is not left pending; verifyKeys
            // still makes the next field that is not a key run the check.
            keysEdited = !keysChanged;
            redo_p_enter_ec = true;
            setViewMode(false);
            updateNewKeyString();
            // The list shows typed keys once the focus leaves them; the page
            // is evaluated at once, which holds the save back until the new
            // keys are checked.
            if (keysChanged)
                showKeysInList();
        } else if (keysEdited) {
            showKeysInList();
            redo_p_enter_ec = true;
            // A value changed while typed keys were pending is processed only if the list already
            // holds the lock for exactly these keys. Otherwise the slot ends here, before the page
            // is evaluated at keys that were not checked.
            if (pid >= 0 && visit >= 0 && plate > 0 && faxTree && faxTree->isLocked(pid, visit, plate))
                keysEdited = false;
            else
                return;
        }
    }
    pageOpen = true;
    if (w && !w->ec_changed) {
        curr_field = w;
        slotEvaluateField();
    }
    // A change made by an edit check skips the block above, so it is evaluated here, provided the
    // field reports its value as changed.
    if (w && w->isValueChanged())
        slotEvaluateField();
    if (dataWidget)
        dataWidget->update();
}

void FaxView::slotValueChanged(bool changed)
{
    // False only evaluates and repaints; it does not clear pageOpen, so earlier unsaved changes
    // stay marked.
    if (changed)
        pageOpen = true;
    slotEvaluateField();
    if (dataWidget)
        dataWidget->update();
}

// ---- queries -------------------------------------------------------------------------

void FaxView::slotNewQuery(QC_record *q)
{
    if (!q || !editRecord)
        return;
    if (!editRecord->getQcList().contains(q))
        editRecord->addQC(q);
    // Resolving is off during the evaluation so that the query just added is not resolved by it.
    autoResolveQueries = false;
    pageOpen = true;
    slotEvaluateField();
    if (dataWidget)
        dataWidget->update();
    autoResolveQueries = true;
    // Selecting the current field again refills the panes, which brings the new query into view.
    slotFieldSelected(curr_field);
}

void FaxView::updateQcDecode()
{
    PageViewShared::updateQcDecode(qcDecode, hasRecord() ? record : nullptr, study, saveLevel);
}

void FaxView::autoResolveQuery(FieldWidget *w, const QString &note, QC_ResolveMethod method)
{
    PageViewShared::resolveQueries(replyQuery, w, record, EDC_Work(workMode), saveLevel, note, method);
}

void FaxView::autoResolveQuery(const QString &note, QC_ResolveMethod method)
{
    PageViewShared::resolveChanged(
        curr_field, study, &curr_field, [&](FieldWidget *w) { autoResolveQuery(w, note, method); });
}

void FaxView::slotResolveQueryByReason(FieldWidget *w)
{
    // Reasons on a field changed by an edit check do not resolve its queries.
    if (!w || w->ec_changed || !hasRecord())
        return;
    autoResolveQuery(w, QStringLiteral("Added reason"), QC_RESOLVE_REASON);
}

void FaxView::deleteAutoQuery(QC_ResolveMethod method)
{
    PageViewShared::dropAutoQueries(curr_field, study, editRecord, record, method);
}

// ---- missing values ---------------------------------------------------------------------

PageViewShared::FieldEvents FaxView::fieldEvents()
{
    // The callbacks capture this view and the current field is passed by address, so the bundle
    // must not outlive the view. It is built anew for each use and carries the study of that
    // moment.
    PageViewShared::FieldEvents view;
    view.study = study;
    view.current = &curr_field;
    view.resolve = [this](const QString &note, QC_ResolveMethod method) { autoResolveQuery(note, method); };
    view.dropAutoQueries = [this](QC_ResolveMethod method) { deleteAutoQuery(method); };
    view.missingMessage = [this](const QString &label) { emit MissingMessage(label); };
    view.edited = [this] {
        pageOpen = true;
        slotEvaluateField();
        if (dataWidget)
            dataWidget->update();
    };
    return view;
}

void FaxView::slotFieldMarkMissing(const QString &label)
{
    PageViewShared::markMissing(fieldEvents(), label, tr("No Code"), curr_field && curr_field->isNullValue());
}

void FaxView::slotSetLastMissingValue(const QString &code)
{
    PageViewShared::setLastMissing(fieldEvents(), code);
}

void FaxView::slotDeleteMissingValue()
{
    // The label must be the same translated text that slotFieldMarkMissing passes as its "no code"
    // label, so that the two match in every language.
    slotFieldMarkMissing(tr("No Code"));
}

// ---- the problem list ---------------------------------------------------------------------

QString FaxView::getProblemList()
{
    if (!dataWidget || !faxItem || !hasRecord() || !study)
        return QString();
    // The keys are read from the list's cells, not from the view's members; a blank cell reads as
    // 0.
    const int p = faxItem->text(FaxTreeItem::ColPlate).toInt();
    const int v = faxItem->text(FaxTreeItem::ColVisit).toInt();
    const qint64 id = faxItem->text(FaxTreeItem::ColId).toLongLong();
    const int siteNumber = study->centers.FindCenter(id);
    Plate *def = study->getPlate(unsigned(p));
    const PlateLabel label(def);
    const QString pageLabel
        = study->pageMap.getLabel(&label, v, QStringLiteral("???"), record, pageLabelShowsValues(study, p, v, id));
    QString text = PageViewShared::problemHeading(study, siteNumber, id, v, p, pageLabel);
    int count = 0;
    for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets)) {
        Field *f = w->getField();
        if (!f)
            continue;
        const int number = int(f->getNumber(true));
        // A hidden field is still listed with its description; only its value is left out.
        const bool hidden = w->getFieldMode() == EDC_FIELD_HIDDEN || isValueHidden(w);
        const QString desc = f->getDesc().toHtmlEscaped();
        const QString value = hidden ? QString() : QStringLiteral(" <b>=</b> ") + w->fieldValueToSave().toHtmlEscaped();
        const QString fieldText = tr("<b><i>Field:</i></b> ") + desc;
        RSN_record *rsn = record->getRSN(unsigned(number), false);
        // A rejected reason is counted on its own, besides the one problem kind chosen below. A
        // field with a rejected reason and two query messages adds 3 to the total.
        if (rsn && rsn->status == 2) {
            ++count;
            // The count is raised before this test, hence "above 1"; the branches below test first
            // and use "above 0". Either way the first entry gets no separator.
            if (count > 1)
                text += QStringLiteral("<br><br>");
            text += fieldText + value + tr("<br><b>Problem:</b> Reason is rejected") + tr("<br><b>Details:</b> ")
                + rsn->text.toHtmlEscaped() + tr("<br><b>Rejected:</b> ")
                + study->toLocalString(rsn->modified, VXdateTime::DT_UserStamp2).toHtmlEscaped();
        }
        const bool ecIllegal = w->ec_illegal || w->ec_leave_illegal;
        // Outstanding queries come before an illegal value, and that before a missing required
        // one, so a field reports just one of these kinds.
        if (record->countOutstanding(unsigned(number)) > 0) {
            if (count > 0)
                text += QStringLiteral("<br><br>");
            const QStringList messages = qcDecode.getMesgList(number, true);
            // Each message counts as a problem, and outstanding queries without any message still
            // count as one.
            count += qMax(1, int(messages.size()));
            text += fieldText + QStringLiteral("<br>") + messages.join(QStringLiteral("<br><br>"));
        } else if (w->value_illegal || ecIllegal) {
            if (count > 0)
                text += QStringLiteral("<br><br>");
            ++count;
            text += fieldText + value + tr("<br><b>Problem:</b> Value is illegal");
            if (ecIllegal)
                text += tr(" (set by <b>vxillegal()</b>)");
            // The legal range is preferred as the explanation; the format is given only when there
            // is no range, and with neither the details are left out.
            const QString legal = f->decodeLegalRange();
            if (!legal.isEmpty())
                text += tr("<br><b>Details:</b> Legal values are: ") + legal.toHtmlEscaped();
            else if (!f->getFormat().isEmpty())
                text += tr("<br><b>Details:</b> Format is: ") + f->getFormat().toHtmlEscaped();
        } else if (w->required_blank) {
            if (count > 0)
                text += QStringLiteral("<br><br>");
            ++count;
            text += fieldText + tr("<br><b>Problem:</b> No value") + tr("<br><b>Details:</b> Value is required");
        }
    }
    text += tr("<br><br>Total: %1 outstanding problems on this page</p> ").arg(count);
    return text;
}
