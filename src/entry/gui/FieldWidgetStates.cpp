/*
 * Keeps several remembered copies of a field's value and missing code, turns them into display
 * text, restores them, and decides whether a change needs a reason. Edits enter through
 * slotValueChanged, which drops them when the field is constant or edit_mode is EDC_EDIT_NONE;
 * markEdited then sets the flags and emits ValueChanged. The restoring methods lean on that gate
 * by holding edit_mode at EDC_EDIT_NONE while they write the editor. isNeedReason compares the
 * editor with mem_value, so its answer depends on when the update and revert methods last moved
 * that copy.
 */
#include "entry/gui/FieldWidget.h"

#include "entry/EDC.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

// The remembered values of a field: stored, last confirmed, in memory,
// before the latest change, assigned by an edit check; and the question
// whether leaving the field needs a reason for change.

// ---- setting values ----

void FieldWidget::initDbValue(const QString &value, const QString &missing)
{
    db_value = value;
    db_missing = missing;
    last_value = value;
    last_missing = missing;
    db_blank = true;
    db_illegal = true;
    // The missing code is applied only when no value came with it; otherwise missing_value stays
    // as it was.
    if (value.isEmpty())
        setMissingValue(missing);
}

void FieldWidget::initMemValue(const QString &value)
{
    mem_value = value;
    prev_value = value;
}

void FieldWidget::initLastValue(const QString &value, const QString &missing)
{
    last_value = value;
    last_missing = missing;
}

void FieldWidget::updateDbValue()
{
    db_value = getFieldValue();
    db_missing = getMissingValue();
}

void FieldWidget::updateLastValue()
{
    // fieldValueToSave returns the missing code when one is set, so last_value can hold the code
    // itself. decodeLastValue looks at last_missing first and then does not decode it as a coding.
    last_value = fieldValueToSave();
    last_missing = getMissingValue();
    prev_value = last_value;
}

void FieldWidget::updateMemValue()
{
    // The old text must move to prev_value before mem_value is overwritten, or both would hold the
    // new one.
    prev_value = mem_value;
    mem_value = fieldValueToSave();
}

void FieldWidget::updatePrevValue()
{
    prev_value = fieldValueToSave();
}

// ---- reading values ----

QString FieldWidget::decodeCoded(const QString &value, bool &coded) const
{
    coded = false;
    if (value.isEmpty() || !field)
        return value;
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    if (!ok)
        return value;
    int position;
    // With codes 0, 5 and 9, the value "5" gives position 1; "2" matches no code but is below the
    // count of 3 and gives position 2; "7" gives position 0.
    if (type == EDC_TYPE_CHOICE || type == EDC_TYPE_COMBO) {
        const int n = int(field->getCodings()->values.size());
        position = -1;
        for (int i = 0; i < n; ++i) {
            if (field->getValue(i) == number) {
                position = i;
                break;
            }
        }
        if (position < 0)
            // A number below the count names a position even when it holds
            // no code (a negative one then shows the code value 0).
            position = number < n ? number : 0;
    } else if (type == EDC_TYPE_CHECK) {
        position = number == field->getValue(1) ? 1 : 0;
    } else {
        return value;
    }
    coded = true;
    const QString label = field->getLabel(position);
    // Without a label the code is shown as an unsigned 16-bit number, the conversion editorValue
    // also uses, so a code of -1 reads 65535 in both places.
    return label.isEmpty() ? QString::number(quint16(field->getValue(position))) : label;
}

QString FieldWidget::decodeValue(const QString &value) const
{
    bool coded = false;
    return decodeCoded(value, coded);
}

QString FieldWidget::decodeOldValue(bool &missing) const
{
    missing = !db_missing.isEmpty();
    return missing ? db_missing : decodeValue(db_value);
}

QString FieldWidget::decodeLastValue(bool &missing) const
{
    missing = !last_missing.isEmpty();
    return missing ? last_missing : decodeValue(last_value);
}

QString FieldWidget::decodePrevValue(bool &missing) const
{
    Study *study = field ? field->getStudy() : nullptr;
    // No missing code is kept beside prev_value, so the study's missing map has to tell whether
    // the text is one.
    missing = study && !prev_value.isEmpty() && study->missingMap.isMissingCode(prev_value);
    return missing ? prev_value : decodeValue(prev_value);
}

QString FieldWidget::decodeNewValue(bool &missing) const
{
    missing = isMissingValue();
    if (missing)
        return getMissingValue();
    switch (type) {
    case EDC_TYPE_CHOICE:
        return getChoiceLabel();
    case EDC_TYPE_CHECK:
        return getCheckLabel();
    case EDC_TYPE_COMBO:
        return getComboLabel();
    case EDC_TYPE_UNKNOWN:
        return QString();
    default:
        // Relies on the order of the type constants: a type after EDC_TYPE_TIME yields no text
        // here.
        return type > EDC_TYPE_TIME ? QString() : getFieldValue();
    }
}

QString FieldWidget::getMissingValue() const
{
    return const_missing.isEmpty() ? missing_value : const_missing;
}

bool FieldWidget::isMissingValue() const
{
    return !const_missing.isEmpty() || !missing_value.isEmpty();
}

// ---- restoring ----

void FieldWidget::revertTo(const QString &value, const QString &missing)
{
    // Has to be read before edit_mode is overwritten below, since every field would look fixed
    // afterwards.
    const bool fixed = isConstant() || edit_mode == EDC_EDIT_NONE;
    setMissingValue(missing);
    // In this mode slotValueChanged returns early, so writing the editor does not mark the field
    // as edited. A field that was not fixed leaves with EDC_EDIT_USER, whatever mode it had
    // before.
    edit_mode = EDC_EDIT_NONE;
    setFieldValue(value);
    edit_mode = fixed ? EDC_EDIT_NONE : EDC_EDIT_USER;
    prev_value = mem_value;
    mem_value = fieldValueToSave();
    value_edited = false;
}

void FieldWidget::revertToOldValue()
{
    const bool fixed = isConstant() || edit_mode == EDC_EDIT_NONE;
    // The last confirmed value is reset too, so a later revertToLastValue also ends at the stored
    // value.
    last_value = db_value;
    last_missing = db_missing;
    revertTo(db_value, db_missing);
    ec_value.clear();
    ec_changed = false;
    ec_auto_rsn_off = false;
    ec_reason_added = false;
    // ValueChanged is emitted on both paths. On the editable one markEdited raises value_changed
    // for the emission and it is lowered afterwards, while value_edited stays true, which
    // isNeedReason requires.
    if (!fixed) {
        markEdited();
        // Back to the stored value: the page holds nothing new here.
        value_changed = false;
    } else {
        value_changed = false;
        emit ValueChanged(this);
    }
}

void FieldWidget::revertToLastValue()
{
    const bool fixed = isConstant() || edit_mode == EDC_EDIT_NONE;
    revertTo(last_value, last_missing);
    if (!fixed)
        markEdited();
}

// ---- flags and signals ----

void FieldWidget::markEdited()
{
    // The illegal marks survive while ec_assigning is set; an edit made at any other time drops
    // them.
    if (!ec_assigning) {
        ec_illegal = false;
        ec_leave_illegal = false;
    }
    value_edited = true;
    value_changed = true;
    emit ValueChanged(this);
}

void FieldWidget::slotValueChanged()
{
    if (isConstant() || edit_mode == EDC_EDIT_NONE)
        return;
    markEdited();
}

void FieldWidget::setValueChanged(bool changed)
{
    value_changed = changed;
    // Clearing the flag on an editable field is silent; listeners hear of it only when the field
    // is fixed.
    if (changed || isConstant() || edit_mode == EDC_EDIT_NONE)
        emit ValueChanged(this);
}

void FieldWidget::setEcChangeValue(const QString &value, bool changed, bool autoReasonOff)
{
    ec_value = value;
    ec_changed = changed;
    ec_auto_rsn_off = autoReasonOff;
    if (changed && autoReasonOff) {
        value_changed = true;
        emit ValueChanged(this);
    }
}

void FieldWidget::setEcLeaveIllegal(bool on)
{
    const bool was = ec_leave_illegal;
    const bool wasIllegal = ec_illegal;
    ec_leave_illegal = on;
    // Switching off clears ec_illegal as well, so the test below watches both flags. A repeated
    // call that alters neither emits nothing.
    if (!on)
        ec_illegal = false;
    if (was != on || wasIllegal != ec_illegal) {
        value_changed = true;
        emit ValueChanged(this);
    }
}

void FieldWidget::setMissingValue(QString code)
{
    missing_value = code;
    // The blank text stands for "no value" in the editor: a code empties the editor, and removing
    // the code puts the blank text back.
    if (type == EDC_TYPE_TEXT && !blank_text.isEmpty()) {
        if (!text_widget)
            return;
        if (!code.isEmpty())
            text_widget->clear();
        else
            text_widget->setPlainText(blank_text);
        return;
    }
    const bool lineType
        = type == EDC_TYPE_NUMBER || type == EDC_TYPE_STRING || type == EDC_TYPE_DATE || type == EDC_TYPE_TIME;
    if (!lineType || !mask_restore || !line_widget)
        return;
    // Signals are released at the end only if they were blocked here, so a block set by the caller
    // stays in force.
    const bool wasBlocked = line_widget->signalsBlocked();
    if (!wasBlocked)
        line_widget->blockSignals(true);
    if (!code.isEmpty()) {
        // A missing code is shown without the mask's skeleton.
        if (!line_widget->inputMask().isEmpty()) {
            // blank_text must follow the mask, because rawEditorText compares the editor with it
            // to recognise an empty field. When a second code replaces the first, the mask is
            // already gone and the line is left alone.
            line_widget->setInputMask(QString());
            blank_text.clear();
            line_widget->clear();
            line_widget->setAlignment(Qt::AlignLeft);
        }
    } else if (!input_mask.isEmpty()) {
        line_widget->setInputMask(input_mask);
        blank_text = mask_blank_text;
        line_widget->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    if (!wasBlocked)
        line_widget->blockSignals(false);
}

void FieldWidget::slotSetLastMissingValue()
{
    if (isKeyField())
        return;
    const QString code = EDC::getLastMissing();
    // An essential field never takes a missing code, whether or not one
    // was chosen before.
    QString message;
    // Both obstacles can hold at once; their texts are joined and shown in one dialog.
    if (code.isEmpty())
        message = tr("Missing value code not set.");
    if (field && field->isEssential())
        message += tr("<br>Can not mark essential field missing.");
    if (!message.isEmpty()) {
        MesgForm dialog(window());
        dialog.setWindowTitle(tr("Ostrella - Mark Field Missing"));
        dialog.setMesg(message, true);
        dialog.exec();
        return;
    }
    // The code is only announced here, not stored, and one that is already set on the field emits
    // nothing.
    if (code != missing_value)
        emit SetLastMissingValue(code);
}

void FieldWidget::slotDeleteMissingValue()
{
    if (isConstant())
        return;
    if (field && field->getHidden() == Field::HIDDEN_MASKED && !access_blinded)
        return;
    if (edit_mode < EDC_EDIT_USER || field_mode != EDC_FIELD_NORMAL)
        return;
    if (!missing_value.isEmpty())
        emit DeleteMissingValue();
}

// ---- predicates ----

bool FieldWidget::isNeedReason() const
{
    if (isKeyField() || !value_edited)
        return false;
    // The comparison uses the text as saved, so setting or removing a missing code can count as a
    // change, while typing the remembered value again does not.
    if (fieldValueToSave() == mem_value)
        return false;
    Study *study = EDC::currentStudy();
    Record *record = EDC::currentRecord();
    if (!study || !record || record->count() == 0 || !field)
        return false;

    const int recLevel = record->getLevel();
    // Permissions are tested at the record's own level in EDC_WORK_EDIT and at the sign-off level
    // in the other work modes.
    const int level = EDC::getWorkMode() == EDC_WORK_EDIT ? recLevel : EDC::signOffLevel();
    const unsigned long long pid = (unsigned long long)record->getPatientID();
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plateNo = record->getPlateNumber();

    if (plateNo == 501) {
        Plate *p501 = study->getPlate(501);
        if (!p501 || p501->isNew501Plate())
            return false;
    }

    EdcUserPerm *perm = study->getUserPerm();
    const unsigned int position = unsigned(recordPosition());
    RSN_record *any = record->getRSN(position, false);
    // A reason record with status 4 counts as none. One with another status is settled in this
    // block, ahead of the tests for entry mode and new records, so those cannot waive it: if the
    // second lookup finds nothing usable a reason is needed, otherwise modifyRsn decides.
    if (any && any->status != 4) {
        RSN_record *own = record->getRSN(position, true);
        if (!own || own->status == 4)
            return true;
        return perm && perm->modifyRsn(pid, visit, plateNo, recLevel, level);
    }

    if (entry_mode || record->isNew || EDC::isAutoReasonOff())
        return false;
    if (!perm || !perm->createRsn(pid, visit, plateNo, level))
        return false;

    const bool storedBlank = db_blank && db_missing.isEmpty();
    switch (study->autoReason) {
    case 0: {
        // Level 0 switches the demand off. Otherwise it starts at the field's level: with level 3,
        // a record at level 2 needs no reason, and one at level 3 goes on to the blank test.
        const int fieldLevel = field->getReasonLevel();
        if (fieldLevel == 0 || fieldLevel > recLevel)
            return false;
        return !(storedBlank && field->getReasonNonBlankOnly());
    }
    case 1:
        return false;
    case 2:
        if (storedBlank && study->reasonIfNonBlank)
            return false;
        return recLevel >= study->reasonLevel;
    default:
        return true;
    }
}

bool FieldWidget::isConstant() const
{
    // A constant field without a constant value, and a key field in any case, count as ordinary,
    // so setFieldValue can write to them.
    return field && field->getStudy() && field->isConstant() && !field->getConstantValue().isEmpty() && !isKeyField();
}

bool FieldWidget::isNumberType() const
{
    if (type != EDC_TYPE_NUMBER)
        return false;
    QString format = field ? field->getFormat() : QString();
    if (format.isEmpty())
        return true;
    // Just one leading sign mark is dropped: "snn.n" becomes "nn.n" and passes, while "nn:nn"
    // fails on the colon.
    if (format.startsWith(QLatin1Char('s')) || format.startsWith(QLatin1Char('S')))
        format.remove(0, 1);
    if (format.count(QLatin1Char('.')) > 1)
        return false;
    for (QChar c : format)
        if (!c.isDigit() && c != QLatin1Char('n') && c != QLatin1Char('.'))
            return false;
    return true;
}

bool FieldWidget::isKeyField() const
{
    const int p = recordPosition();
    return p >= 4 && p <= 6;
}

bool FieldWidget::isDdeProcessed() const
{
    return dde_code != DDE_UNPROCESSED || isKeyField();
}

bool FieldWidget::isESigField() const
{
    return field && field->getStudy() && (field->isESigName() || field->isESigDate() || field->isESigTime());
}

bool FieldWidget::isFixVisitNumber() const
{
    return field && field->isFixVisitNumber();
}

int FieldWidget::getFixVisitNumber() const
{
    return field ? field->getFixVisitNumber() : 0;
}
