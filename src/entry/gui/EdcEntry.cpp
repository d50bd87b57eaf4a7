/*
 * Moves data entry from one field to the next and holds the state that goes with it: study,
 * record, page, current field and work mode. Entering a field first leaves the current one, which
 * may ask about double entry and a reason and may refuse the move; only then does the current
 * field change. The field and page checks go through the edit-check handler and are skipped when
 * there is none. Most steps read the shared current pointers, so setStudy and setRecord have to
 * run before fields are entered.
 */
#include "entry/EDC.h"

#include "editcheck/EdcEC.h"
#include "entry/FieldData.h"
#include "entry/LegalValue.h"
#include "entry/gui/EntryCanvas.h"
#include "entry/gui/EntryDialogs.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "prefs/gui/PreferenceForm.h"
#include "util/ControlNumbers.h"

#include <QApplication>
#include <QCoreApplication>

// The data-entry controller's moves between fields: leaving one (double
// entry, reason for change, layout, state colour), entering the next, the
// field and page checks, highlighting, and the signature password.

namespace {
std::function<bool()> &leaveAnswer()
{
    static std::function<bool()> answer;
    return answer;
}

// The prompt's answer is 2 for signed and 1 for verified; verifyPassword counts zero or less as
// refused.
std::function<int(const QString &, bool, bool, bool)> &passwordPrompt()
{
    static std::function<int(const QString &, bool, bool, bool)> prompt;
    return prompt;
}

QString missingLabel(const Study *study, const QString &code)
{
    return study ? study->missingMap.getLabel(code) : QString();
}

// An empty text is never a missing code here, whatever the study's map would say.
bool isMissing(const Study *study, const QString &text)
{
    return study && !text.isEmpty() && study->missingMap.isMissingCode(text);
}
} // namespace

void EDC::setLeaveFieldAnswer(std::function<bool()> answer)
{
    leaveAnswer() = std::move(answer);
}

void EDC::setPasswordPrompt(std::function<int(const QString &, bool, bool, bool)> prompt)
{
    passwordPrompt() = std::move(prompt);
}

QWidget *EDC::currentFocus()
{
    return curr_data_w ? EntryCanvas::currentEditor(curr_data_w) : nullptr;
}

// ---- study and record ----

void EDC::setStudy(Study *study)
{
    curr_study = study;
    if (edcEc)
        edcEc->setStudy(study);
    last_miss_val.clear();
    ec_help_mesg.clear();
    auto_rsn_off = false;
}

void EDC::setRecord(Record *record, DataWidget *page, bool flag)
{
    curr_data_w = page;
    curr_record = record;
    if (edcEc)
        edcEc->setRecord(record, page, flag);
    // An empty or lost record counts as no record for the ids, so they become zero instead of
    // keeping those of the page before.
    if (record && record->count() > 0 && !record->isLost(false)) {
        curr_pid = (unsigned long long)record->getPatientID();
        curr_vst = record->getVisitNumber();
        curr_plt = record->getPlateNumber();
    } else {
        curr_pid = 0;
        curr_vst = 0;
        curr_plt = 0;
    }
    curr_fld = 0;
    // Without a record there is nothing to change, so the mode drops to viewing. With one, the
    // sign level and work mode are left as they are for the caller to set.
    if (!record) {
        sign_lvl = 1;
        work_mod = EDC_WORK_VIEW;
        vxscreen_mode = EDC_FIELD_NORMAL;
        if (prefWin)
            prefWin->clearEcPref();
    }
    stay_fld = -1;
    do_saving = false;
    ec_move_field = false;
    ec_moveto_field = -1;
    ec_help_mesg.clear();
}

namespace {
// Compares addresses only and never reads through w, so the pointer need not belong to this page.
bool onPage(const DataWidget *page, const FieldWidget *w)
{
    if (!w)
        return false;
    for (int i = 0, n = EntryCanvas::fieldCount(page); i < n; ++i)
        if (EntryCanvas::fieldWidget(page, i) == w)
            return true;
    return false;
}
} // namespace

void EDC::takeBackPage(Record *record, DataWidget *page, bool flag, int signLevel, EDC_Work workMode)
{
    // The page counts as current only if the edit-check handler, when there is one, also points at
    // the same record and page.
    const bool current = curr_data_w == page && curr_record == record
        && (!edcEc || (edcEc->getRecord() == record && edcEc->getDataWidget() == page));
    if (!current) {
        const bool ownField = onPage(page, curr_field_w);
        // Saved beforehand because setRecord resets the field number to zero. It is put back only
        // if the current editor is on this page; otherwise the editor pointer is dropped as well.
        const int field = curr_fld;
        setRecord(record, page, flag);
        if (ownField)
            curr_fld = field;
        else
            curr_field_w = nullptr;
        if (!onPage(page, highlight_w))
            highlight_w = nullptr;
    }
    // Set last, because setRecord forces its own level and view mode when the record is null.
    sign_lvl = signLevel;
    work_mod = workMode;
}

// ---- checks ----

namespace {
// True means that work may go on, also when there was nothing to run. False comes only from a
// check that asked for the study to be closed.
bool runProc(FieldWidget *w, const QString &procs, EC_ProcType kind)
{
    EdcEC *handler = EDC::getEcHandler();
    if (procs.isEmpty() || !handler)
        return true;
    // The handler must know the field and the kind of check before the procedures run.
    handler->setFieldWidget(w, kind);
    handler->execProc(procs, kind);
    return !handler->isEcCloseStudy();
}
} // namespace

bool EDC::execEnterProc(FieldWidget *w, bool isField)
{
    if (!w)
        w = curr_field_w;
    // Entry checks need both switches, do_ec and do_enter_ec; exit checks look at do_ec only.
    // Nothing to check counts as success.
    if (!w || !curr_data_w || !do_ec || !do_enter_ec || !curr_record || !w->field)
        return true;
    const QString procs = isField ? w->field->getPreProc() : w->field->getPageBeginProc();
    return runProc(w, procs, isField ? EC_PROC_FIELD_ENTRY : EC_PROC_PAGE_ENTRY);
}

bool EDC::execLeaveProc(FieldWidget *w, bool isField)
{
    // Cleared before any early return, so a request from an earlier check cannot linger.
    ec_force_focus = false;
    if (!w)
        w = curr_field_w;
    if (!w || !curr_data_w || !do_ec || !curr_record || !w->field)
        return true;
    const QString procs = isField ? w->field->getPostProc() : w->field->getPageEndProc();
    return runProc(w, procs, isField ? EC_PROC_FIELD_EXIT : EC_PROC_PAGE_EXIT);
}

// ---- leaving and entering ----

bool EDC::leaveFieldWithExitCheck()
{
    // The exit checks run only after the field could be left; a refusal skips them.
    return leaveField(LeaveWithAllSteps) && execLeaveProc(nullptr, true);
}

namespace {
void focusBack(FieldWidget *w)
{
    if (QWidget *e = w->widget())
        e->setFocus(Qt::OtherFocusReason);
}

// The double-entry comparison of the current field; false when the user
// chose to enter the value again.
bool compareDde(FieldWidget *w, bool &tookNew)
{
    Study *study = EDC::curr_study;
    bool oldMissing = false;
    // Missing values are compared and shown by their labels, so the user sees the meaning and not
    // the code.
    QString oldValue = w->decodeOldValue(oldMissing);
    if (oldMissing)
        oldValue = missingLabel(study, oldValue);
    bool newMissing = false;
    QString newValue = w->decodeNewValue(newMissing);
    if (newMissing) {
        newValue = missingLabel(study, newValue);
    } else if (!newValue.isEmpty() && w->type != EDC_TYPE_CHOICE && w->type != EDC_TYPE_CHECK
        && w->type != EDC_TYPE_COMBO) {
        // A temporary field value brings the new entry into the field's format before the
        // comparison, so layout alone does not count as a difference. Choices, checks and combos
        // skip this step.
        FieldData data(w->type, w->recordPosition(), false);
        data.study = study;
        data.plate = w->field ? w->field->getPlate() : nullptr;
        data.field = w->field;
        data.record = EDC::curr_record;
        EDC_DataCode code = EDC_DATA_OK;
        const QString formatted = data.formatValue(newValue, code);
        // When formatting yields nothing, the text stays as entered, so that the user still sees
        // it in the question.
        if (!formatted.isEmpty())
            newValue = formatted;
        if ((w->type == EDC_TYPE_NUMBER || w->type == EDC_TYPE_VAS) && !oldMissing) {
            bool a = false, b = false;
            const double x = oldValue.toDouble(&a);
            const double y = newValue.toDouble(&b);
            // Numbers equal in value are no disagreement: 5 against 5.0 goes back to the old text.
            // Setting newValue as well sends it into the no-change branch below.
            if (a && b && x == y) {
                w->revertToOldValue();
                newValue = oldValue;
            }
        }
    }

    if (oldValue == newValue) {
        w->setDdeCode(DDE_NO_CHANGE);
    } else {
        DdeForm *form = EDC::ddeForm;
        // Answer 1 keeps the old value and 2 the new one. Anything else puts the focus back and
        // stops the move.
        switch (EntryDialogs::askDde(form, w->field ? w->field->getDesc() : QString(), oldValue, newValue)) {
        case 1:
            w->revertToOldValue();
            w->setDdeCode(DDE_OLD_VALUE);
            EntryDialogs::ddeOldValueSelected(form, w, EDC::curr_record);
            break;
        case 2:
            w->setDdeCode(DDE_NEW_VALUE);
            w->value_edited = true;
            // The caller updates the stored value only after the reason has been given, since the
            // user may still cancel there.
            tookNew = true;
            break;
        default:
            focusBack(w);
            return false;
        }
    }
    // Reached only when the comparison is settled; a cancelled one leaves the field on the page's
    // double-entry list.
    if (EDC::curr_data_w)
        EntryCanvas::removeDdeField(EDC::curr_data_w, w);
    return true;
}
} // namespace

bool EDC::leaveField(unsigned steps)
{
    const bool validate = steps & LeaveValidate;
    const bool unblock = steps & LeaveUnblock;
    const bool compare = steps & LeaveCompareDde;
    // An installed answer replaces the whole step: no comparison, no reason, no layout and no
    // colour update.
    if (leaveAnswer())
        return leaveAnswer()();

    FieldWidget *w = curr_field_w;
    if (validate && w && curr_record && curr_study) {
        bool tookNew = false;
        const int pos = w->recordPosition();
        // Positions 4 to 6 are never compared in double entry. They can still need a reason.
        const bool key = pos >= 4 && pos <= 6;
        if (work_mod == EDC_WORK_DDE && compare && ddeForm && !key) {
            if (!compareDde(w, tookNew))
                return false;
        }
        // Asked after the comparison, which may have gone back to the old value or marked the
        // field as edited.
        if (rsnForm && w->isNeedReason()) {
            if (!EntryDialogs::askReason(rsnForm, w, curr_record, work_mod, sign_lvl)) {
                focusBack(w);
                return false;
            }
        }
        if (tookNew)
            w->updateMemValue();
    }

    if (w) {
        w->value_edited = false;
        if (w->line_widget)
            w->line_widget->deselect();
        if (w->text_widget) {
            QTextCursor cursor = w->text_widget->textCursor();
            cursor.clearSelection();
            cursor.movePosition(QTextCursor::Start);
            w->text_widget->setTextCursor(cursor);
        }

        // Numbers are shown again in their format's layout.
        const QString format = w->field ? w->field->getFormat() : QString();
        // A number field whose format has a colon is laid out again too, whatever editor shows it.
        const bool numeric = w->type == EDC_TYPE_NUMBER || w->type == EDC_TYPE_TIME
            || (w->field && w->field->getType() == Field::TYPE_NUMBER && format.contains(QLatin1Char(':')));
        if (!w->isMissingValue() && numeric) {
            const QString value = w->fieldValueToSave();
            // A box shows what it saves: a number box of no format keeps a
            // closing point or a lone point while typed, and the value read
            // from it has none ("12." is 12, "." is blank).
            const bool showsOther = w->type == EDC_TYPE_NUMBER && format.isEmpty() && w->line_widget
                && !w->isNullValue() && w->line_widget->text() != value;
            // With a format, a different length means the layout is missing. Equal length is not
            // enough under an upper-case "S": for "Snn", the text "123" fills three places but has
            // no sign.
            if (showsOther
                || (!format.isEmpty() && !value.isEmpty()
                    && (format.size() != value.size()
                        || (value.at(0).isDigit() && format.startsWith(QLatin1Char('S')))))) {
                // Layout only: not a change by the user.
                const EDC_FieldEditMode mode = w->edit_mode;
                // Setting the text under the usual mode would count as editing, so the mode is
                // switched off and put back afterwards.
                w->edit_mode = EDC_EDIT_NONE;
                w->setFieldValue(value);
                w->edit_mode = mode;
                w->updateMemValue();
            }
        }

        if (w->ec_illegal) {
            w->ec_illegal = false;
            w->ec_leave_illegal = false;
            w->value_changed = true;
            emit w->ValueChanged(w);
        }
    }

    // Runs after the layout, so the state is judged on the final text. It also runs when
    // validation was not asked for.
    evaluateField(w, curr_record);
    if (unblock)
        is_block_ec = false;
    ec_help_mesg.clear();
    return true;
}

bool EDC::enterField(FieldWidget *w, bool validate, bool runExitCheck)
{
    // Nothing is left or entered here, so the current pointer stays on the first editor.
    if (curr_field_w && w && w->objectName() == curr_field_w->objectName()) {
        // Another editor of the same field: no move, no entry check.
        do_enter_ec = false;
        return true;
    }
    // Double entry is compared only while ec_direction is 0.
    if (!leaveField((validate ? LeaveValidate : LeaveOnly) | (ec_direction == 0 ? LeaveCompareDde : LeaveOnly)))
        return false;
    if (!is_block_ec) {
        do_ec = true;
        do_enter_ec = true;
    }
    // If the exit check stops the move, the old field is still the current one, because the
    // pointer changes further down.
    if (runExitCheck && !execLeaveProc(curr_field_w, true))
        return false;

    FieldWidget *left = curr_field_w;
    if (left && left->ec_illegal && !left->ec_leave_illegal && curr_data_w)
        EntryCanvas::resetFieldIllegal(curr_data_w, left, true, false);

    curr_field_w = w;
    curr_fld = w ? w->recordPosition() : 0;
    if (w) {
        // Both marks are cleared on arrival. The flag is copied first because the signal must go
        // out after the clearing, so that listeners see the new state.
        const bool leaveIllegal = w->ec_leave_illegal;
        w->ec_leave_illegal = false;
        w->ec_illegal = false;
        if (leaveIllegal) {
            w->value_changed = true;
            emit w->ValueChanged(w);
        }
    }

    // The query control number of a new plate 501 follows its site and
    // report date.
    Plate *plate = w && w->field ? w->field->getPlate() : nullptr;
    if (plate && plate->getNumber() == 501 && plate->isNew501Plate() && curr_data_w
        && EntryCanvas::fieldCount(curr_data_w) == 3) {
        FieldWidget *control = EntryCanvas::fieldWidget(curr_data_w, 0);
        FieldWidget *site = EntryCanvas::fieldWidget(curr_data_w, 1);
        FieldWidget *date = EntryCanvas::fieldWidget(curr_data_w, 2);
        // An illegal site or date counts as blank, so no control number is built from it.
        auto valueOf = [](FieldWidget *f) { return f->value_illegal ? QString() : f->fieldValueToSave(); };
        const QString s = valueOf(site);
        const QString d = valueOf(date);
        const QString current = control->fieldValueToSave();
        auto setControl = [control](const QString &value) {
            const EDC_FieldEditMode mode = control->edit_mode;
            control->edit_mode = EDC_EDIT_NONE;
            control->setFieldValue(value);
            control->edit_mode = mode;
            control->value_changed = true;
            emit control->ValueChanged(control);
        };
        if (!s.isEmpty() && !d.isEmpty()) {
            QString number = computeQCControlNumber(s, d);
            const int len = control->field ? int(control->field->getStoreLen()) : int(number.size());
            // The last digits are kept when the number is too long: with a store length of 4,
            // 123456 becomes 3456.
            if (number.size() > len)
                number = number.right(len);
            // Compared as numbers, so leading zeros do not cause a rewrite. A differing number is
            // filled in only while the control field itself is being entered; from another field
            // it is blanked and computed on the next visit.
            if (number.toLongLong() != current.toLongLong())
                setControl(control == w ? number : QString());
        } else if (!current.isEmpty()) {
            setControl(QString());
        }
    }

    // The old field must go first: switching it off clears highlight_w, which would wipe the mark
    // of the new field.
    if (left)
        highlightField(left, false);
    if (w)
        highlightField(w, true);
    if (curr_data_w)
        EntryCanvas::repaint(curr_data_w);
    return true;
}

// ---- highlight and dialogs ----

void EDC::highlightField(FieldWidget *w, bool on)
{
    if (!w)
        w = curr_field_w;
    if (!w)
        return;
    highlight_w = on ? w : nullptr;
    if (w->type == EDC_TYPE_TEXT && w->text_widget) {
        // A selection would stay visible in the text box after it is left, so the cursor returns
        // to the start without one.
        if (!on) {
            QTextCursor cursor = w->text_widget->textCursor();
            cursor.clearSelection();
            cursor.movePosition(QTextCursor::Start);
            w->text_widget->setTextCursor(cursor);
        }
        w->text_widget->resize(on);
    } else {
        w->repaint();
    }
}

bool EDC::isDialogVisible()
{
    // Only a named window other than the main one counts; an active window without an object name
    // is not reported as a dialog.
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() && active->isWindow() && !active->objectName().isEmpty()
        && active->objectName() != QLatin1String("OstrellaMainWindow");
}

// ---- legality and edit-check changes ----

bool EDC::isLegalValue(Field *field, const QString &value)
{
    return isLegalFieldValue(curr_study, field, value);
}

bool EDC::isLegalValue(FieldWidget *w, const QString &value)
{
    if (!w)
        return false;
    // An empty value asks about what the editor holds now.
    const QString v = value.isEmpty() ? w->getFieldValue() : value;
    // The remembered answer is good only for exactly the text it was worked out for; any other
    // text is tested anew.
    if (w->legal_known && v == w->legal_checked)
        return w->legal_answer;
    return isLegalValue(w->field, v);
}

bool EDC::isValueChangedByEc(FieldWidget *w)
{
    if (!w)
        return false;
    bool lastMissing = false;
    bool newMissing = false;
    const QString last = w->decodeLastValue(lastMissing);
    const QString now = w->decodeNewValue(newMissing);
    // Going to or from a missing value is a change even when both texts look the same.
    if (lastMissing != newMissing)
        return true;
    if (last == now)
        return false;
    // In a number field, 5 and 05 are the same value and not a change. A text that does not parse
    // falls back to the text comparison.
    if (!lastMissing && !last.isEmpty() && !now.isEmpty() && w->field && w->field->getType() == Field::TYPE_NUMBER
        && w->isNumberType()) {
        bool a = false, b = false;
        const double x = last.toDouble(&a);
        const double y = now.toDouble(&b);
        if (a && b && x == y)
            return false;
    }
    return true;
}

bool EDC::isValueChangedByEc(FieldWidget *w, const QString &value)
{
    if (!w || !curr_study)
        return false;
    const QString saved = w->fieldValueToSave();
    if (saved == value)
        return false;
    // Missing codes are left out of the numeric comparison, because a code may look like a number
    // without being one.
    if (!saved.isEmpty() && !value.isEmpty() && !isMissing(curr_study, saved) && !isMissing(curr_study, value)
        && w->field && w->field->getType() == Field::TYPE_NUMBER && w->isNumberType()) {
        bool a = false, b = false;
        const double x = saved.toDouble(&a);
        const double y = value.toDouble(&b);
        if (a && b && x == y)
            return false;
    }
    return true;
}

// ---- signature password ----

bool EDC::verifyPassword(const QString &message, bool askOnBatch, bool signMode, bool clearFirst)
{
    QString text = message;
    if (text.isEmpty())
        text = QCoreApplication::translate("QCoreApplication",
            "<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to save this "
            "page!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    int answer = 0;
    // The handler asks when there is one, and the signature mode is not touched here in that case.
    // The other two branches set it themselves.
    if (edcEc) {
        const QByteArray utf8 = text.toUtf8();
        answer = edcEc->password_handler(utf8.constData(), 0, askOnBatch, signMode, clearFirst);
    } else if (passwordPrompt()) {
        // Without edit checks the page still asks: a signed page is never
        // saved unasked.
        answer = passwordPrompt()(text, askOnBatch, signMode, clearFirst);
        edc_sig_mode = answer == 2 ? EDC_SIGN_SIGNED : answer == 1 ? EDC_SIGN_VERIFIED : EDC_SIGN_NONE;
    } else {
        // With nobody to ask, the answer stays 0 and the password counts as not given.
        edc_sig_mode = EDC_SIGN_NONE;
    }
    return answer > 0;
}

bool EDC::verifyPassword(unsigned long long id, unsigned int visit, unsigned int plate, const QString &message)
{
    EdcUserPerm *perm = curr_study ? curr_study->getUserPerm() : nullptr;
    // When the user's permissions ask for no password on this page, or there are none to consult,
    // the answer is true without a prompt.
    if (!perm || !perm->needPassword(id, visit, plate))
        return true;
    return verifyPassword(message, false, false, true);
}
