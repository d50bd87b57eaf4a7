/*
 * Moves value text into a field's editor and reads it back, with separate handling for the editor
 * types. setFieldValue picks the setter, which fits the text, writes it and returns a message for
 * the user, or an empty string when there is nothing to report. Reading goes through editorValue;
 * getFieldValue hands on its text, while fieldValueToSave lets a missing code take its place. The
 * choice and combo setters and the reader share one numbering of codings in which position 0 means
 * no value, so both sides must change together.
 */
#include "entry/gui/FieldWidget.h"

#include "entry/gui/NumberField.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXcomboWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"
#include "entry/gui/VXvasWidget.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "util/TextFunctions.h"

#include <QRegularExpression>

// The value text of a field carried into and out of its editor.

namespace {
QString msgTooLarge()
{
    return FieldWidget::tr("value is too large to fit in the field");
}
QString msgTruncated()
{
    return FieldWidget::tr("value is too large and has been truncated");
}
QString msgRemoved()
{
    return FieldWidget::tr("illegal/unexpected characters have been removed");
}
QString msgModified()
{
    return FieldWidget::tr("value has been modified to fit field format");
}
QString msgNoMatch(const QString &format)
{
    return FieldWidget::tr("value does not match field format %1").arg(format);
}

// A non-negative decimal integer (digits only); -1 otherwise. A stored
// code is a few plain digits, read as such; any other text as before.
long long readCode(const QString &text)
{
    unsigned long long plain = 0;
    if (readPlainDigits(text, 18, plain))
        return static_cast<long long>(plain);
    // No sign is accepted, which leaves -1 free as the failure mark. A digit string beyond the
    // range of long long fails the conversion and gives -1 too.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return -1;
    bool ok = false;
    const long long v = text.toLongLong(&ok, 10);
    return ok ? v : -1;
}

// The read-back rule of text, string and time fields.
QString readBack(const QString &given, const QString &shown)
{
    // The order matters: an empty display is also shorter than the value and would otherwise be
    // called truncated. "abcd" shown as "abc" is truncated; a different text of the same length
    // means characters were removed.
    if (shown.isEmpty())
        return msgTooLarge();
    if (shown.size() < given.size())
        return msgTruncated();
    if (shown != given)
        return msgRemoved();
    return QString();
}

Field::Field_Type studyType(const Field *f)
{
    return f ? f->getType() : Field::TYPE_UNKNOWN;
}
} // namespace

QString FieldWidget::rawEditorText() const
{
    QString text;
    if (line_widget)
        text = line_widget->text();
    else if (text_widget)
        text = text_widget->toPlainText();
    return text == blank_text ? QString() : text;
}

void FieldWidget::setLineText(const QString &text)
{
    VXlineWidget *e = line_widget;
    // setText leaves the text with no selection, no undo steps, unmodified
    // and the cursor at its end (or where the caller puts it next). An
    // editor that already stands so keeps its text: laid out again, the
    // same text would only be painted again. Under a mask the text must
    // fill it (no blank stripped from what the editor holds).
    const int cursor = cursor_home_after_value ? 0 : int(text.size());
    // The cursor position is only compared here; a caller that wants it at the start moves it
    // afterwards.
    if (e->text() == text && (e->inputMask().isEmpty() || e->displayText() == text) && !e->hasFocus()
        && !e->hasSelectedText() && !e->isUndoAvailable() && !e->isRedoAvailable() && !e->isModified()
        && e->cursorPosition() == cursor)
        return;
    e->setText(text);
}

QString FieldWidget::setFieldValue(QString value)
{
    // A constant field is never written: its own value passes as success, any other is refused,
    // and the editor stays untouched either way.
    if (isConstant())
        return value == field->getConstantValue() ? QString() : tr("cannot assign value to constant field");

    // Where the editor of the type does not exist nothing is stored, and the result is the same
    // empty string as for success.
    switch (type) {
    case EDC_TYPE_TEXT:
        return text_widget ? setTextValue(value) : QString();
    case EDC_TYPE_VAS:
        return vas_widget ? setVasValue(value) : QString();
    case EDC_TYPE_NUMBER:
        return line_widget ? layoutNumberField(this, value) : QString();
    case EDC_TYPE_STRING:
    case EDC_TYPE_TIME:
        return line_widget ? setTimeStringValue(value) : QString();
    case EDC_TYPE_DATE:
        return line_widget ? setDateValue(value) : QString();
    case EDC_TYPE_CHECK:
        return check_widget ? setCheckValue(value) : QString();
    case EDC_TYPE_CHOICE:
        return choice_widget ? setChoiceValue(value) : QString();
    case EDC_TYPE_COMBO:
        return combo_widget ? setComboValue(value) : QString();
    default:
        return QString();
    }
}

QString FieldWidget::setTextValue(const QString &value)
{
    const QString shown = value.isEmpty() ? blank_text : value;
    {
        // Clearing alone is no change of the value.
        const QSignalBlocker quiet(text_widget);
        text_widget->clear();
    }
    // Inserted with signals on again, so listeners hear of the new text without first being told
    // of an empty one.
    text_widget->insertPlainText(shown);
    if (value.isEmpty())
        return QString();
    return readBack(value, rawEditorText());
}

QString FieldWidget::setVasValue(const QString &value)
{
    if (value.isEmpty()) {
        vas_widget->setValue(QString());
        return QString();
    }
    bool ok = false;
    value.toDouble(&ok);
    if (!ok) {
        vas_widget->setValue(QString());
        return tr("invalid VAS number");
    }
    QString message;
    QString text = value;
    if (text.count(QLatin1Char('.')) == 1) {
        // Decimals are cut, not rounded, and reported only if a digit other than zero is lost.
        // With precision 1, "4.56" becomes "4.5" with a message and "4.50" becomes "4.5" without
        // one.
        const int p = field ? int(field->getPrecisionValue()) : 0;
        const int dot = text.indexOf(QLatin1Char('.'));
        QString whole = text.left(dot);
        const QString decimals = text.mid(dot + 1);
        QString dropped;
        if (p == 0) {
            dropped = decimals;
            // At precision 0, "-.7" would leave a bare "-", which is no number, so it becomes
            // "-0".
            if (whole.isEmpty() || whole == QLatin1String("-") || whole == QLatin1String("+"))
                whole += QLatin1Char('0');
            text = whole;
        } else {
            dropped = decimals.mid(p);
            text = whole + QLatin1Char('.') + decimals.left(p);
        }
        for (QChar c : dropped) {
            if (c != QLatin1Char('0')) {
                message = tr("decimal places have been dropped");
                break;
            }
        }
    }
    vas_widget->setValue(text);
    // An empty reading after a set means the widget did not take the text; this message replaces
    // one about dropped decimals.
    if (vas_widget->reading.isEmpty())
        message = msgTooLarge();
    return message;
}

QString FieldWidget::setTimeStringValue(QString value)
{
    const Field::Field_Type st = studyType(field);
    QString F = field ? field->getFormat() : QString();
    if (st == Field::TYPE_TIME) {
        // Time formats are brought to a single digit mark, so "hh:mm" becomes "nn:nn". The code
        // below treats n as a place to fill and everything else as literal text.
        F.replace(QLatin1String("hh"), QLatin1String("nn"), Qt::CaseInsensitive);
        F.replace(QLatin1String("mm"), QLatin1String("nn"), Qt::CaseInsensitive);
        F.replace(QLatin1String("ss"), QLatin1String("nn"), Qt::CaseInsensitive);
    }
    const QString received = value;
    QString message;

    // Only time and number fields whose format has a colon are fitted part by part. Other values
    // go to the editor unchanged and are judged by the read-back alone.
    if ((st == Field::TYPE_TIME || st == Field::TYPE_NUMBER) && !F.isEmpty() && !value.isEmpty()
        && F.contains(QLatin1Char(':'))) {
        const QStringList FL = F.split(QLatin1Char(':'));
        QStringList VP = value.split(QLatin1Char(':'));
        const int nf = int(FL.size());
        int lim = 65535;
        bool fitted = true;

        if (st == Field::TYPE_TIME && !value.contains(QLatin1Char(':'))) {
            // A time typed without separators fills the parts from the right,
            // so "1230" reads 12:30 and "5" 00:00:05: digits never shift into
            // another part.
            QString rest = value;
            QStringList parts;
            for (int i = nf - 1; i >= 0; --i) {
                const int fl = int(FL[i].size());
                if (rest.isEmpty()) {
                    parts.prepend(FL[i]);
                } else {
                    // For "5" in nn:nn:nn the last part takes "5" and the two before it keep "nn",
                    // which turns into zeros further down.
                    parts.prepend(rest.right(fl));
                    rest.chop(qMin(fl, int(rest.size())));
                }
            }
            // Digits left over mean the value does not fit: "12345" in nn:nn leaves "1", and the
            // whole value is rejected rather than cut.
            if (!rest.isEmpty()) {
                message = msgNoMatch(F);
                value.clear();
                fitted = false;
            } else {
                VP = parts;
                // The joined text has colons the value lacks, so even "1230" is reported as
                // modified.
                if (parts.join(QLatin1Char(':')) != value)
                    message = msgModified();
            }
        } else if (VP.size() > nf) {
            VP = VP.mid(0, nf);
            message = msgTruncated();
        } else if (VP.size() < nf && value.contains(QLatin1Char(':'))) {
            // With a colon typed, the parts given count from the left and the rest comes from the
            // format: "9:5" in nn:nn:nn becomes 9, 5, nn and ends as 09:05:00.
            for (int i = int(VP.size()); i < nf; ++i)
                VP.append(FL[i]);
            message = msgModified();
        } else if (VP.size() < nf) {
            // Only a number without a colon gets here, and it belongs in the last part: "7" in
            // nn:nn gives nn and 7 with lim = 1, so the 7 is padded on the left to 00:07.
            const int missing = nf - int(VP.size());
            VP = FL.mid(0, missing) + VP;
            lim = missing;
            message = msgModified();
        }

        for (int i = 0; fitted && i < nf; ++i) {
            const int vl = int(VP[i].size());
            const int fl = int(FL[i].size());
            if (vl > fl) {
                // Only the last part may lose characters: in nn:nn, "12:345" is cut to 12:34, but
                // "123:45" is rejected.
                if (i == nf - 1) {
                    VP[i] = VP[i].left(fl);
                    message = msgTruncated();
                } else {
                    message = msgNoMatch(F);
                    value.clear();
                    fitted = false;
                }
            } else if (vl < fl) {
                // Times always fill on the left: 9:5 is 09:05, never 09:50.
                const bool left = st == Field::TYPE_TIME || i == 0 || i >= lim;
                // A number typed with a colon has its later parts filled on the right: "1:5" in
                // nn:nn becomes 01:50, where a time field gives 01:05.
                VP[i] = left ? VP[i].rightJustified(fl, QLatin1Char('0')) : VP[i].leftJustified(fl, QLatin1Char('0'));
                message = msgModified();
            }
        }
        if (fitted) {
            value = VP.join(QLatin1Char(':'));
            // Places still open become zeros before the literals are compared; one literal out of
            // place empties the value.
            value.replace(QLatin1Char('n'), QLatin1Char('0'));
            for (int i = 0; i < F.size(); ++i) {
                if (F[i] == QLatin1Char('n'))
                    continue;
                if (i >= value.size() || value[i] != F[i]) {
                    message = msgNoMatch(F);
                    value.clear();
                    break;
                }
            }
        }
    }

    setLineText(value);
    // A message from the fitting is kept. The read-back compares the editor with the fitted text,
    // not with the text received.
    if (!value.isEmpty() && message.isEmpty())
        message = readBack(value, rawEditorText());
    // Tests the text as received, so a value that was rejected and emptied above does not move the
    // cursor.
    if (received.isEmpty())
        line_widget->setCursorPosition(0);
    return message;
}

QString FieldWidget::setDateValue(const QString &value)
{
    if (value.isEmpty()) {
        setLineText(value);
        line_widget->setCursorPosition(0);
        return QString();
    }
    // Without a field the limit is 0, so any non-empty date is refused.
    int limit = field ? int(field->getFormat().size()) : 0;
    Plate *plate = field ? field->getPlate() : nullptr;
    if (plate && plate->getNumber() == 501 && plate->isNew501Plate() && recordPosition() == 8)
        limit = 6; // "yymmdd"
    // A date that is too long is discarded whole; cutting it could leave a different date.
    if (value.size() > limit) {
        line_widget->clear();
        return msgTooLarge();
    }
    setLineText(value);
    const QString shown = rawEditorText();
    if (shown.isEmpty())
        return msgTooLarge();
    // Only the lengths are compared here, unlike in readBack.
    if (shown.size() != value.size())
        return msgRemoved();
    return QString();
}

QString FieldWidget::setCheckValue(const QString &value)
{
    if (value.isEmpty()) {
        check_widget->setChecked(false);
        return QString();
    }
    const long long code = readCode(value);
    if (code < 0) {
        check_widget->setChecked(false);
        return tr("invalid Check code");
    }
    // The code at position 1 means checked and the one at position 0 unchecked. Any other code
    // unchecks the box and is reported.
    const bool checked = field && code == field->getValue(1);
    check_widget->setChecked(checked);
    if (!checked && (!field || code != field->getValue(0)))
        return tr("invalid Check code");
    return QString();
}

QString FieldWidget::setChoiceValue(const QString &value)
{
    QString message;
    // Index 0 stands both for the first box and for no choice; isNullValue tells them apart by
    // asking whether the box is checked.
    choice_index = 0;
    long long code = -1;
    if (!value.isEmpty()) {
        code = readCode(value);
        if (code < 0)
            message = tr("invalid Choice code");
    }
    int found = -1;
    if (code >= 0 && field) {
        // The search includes count itself because position 0 is the code for no choice and box i
        // has position i + 1. With codes 0, 5 and 9, "9" is found at position 2 and checks box 1.
        for (int i = 0; i <= choice_widget->count(); ++i) {
            if (field->getValue(i) == code) {
                found = i;
                break;
            }
        }
    }
    // The field reports the change itself, once, below.
    for (int i = 0; i < choice_widget->count(); ++i) {
        VXcheckWidget *box = choice_widget->at(i);
        const QSignalBlocker quiet(box);
        box->setChecked(found >= 1 && i == found - 1);
    }
    // A code for no choice, or a position without a box, leaves choice_index at 0.
    if (found >= 1 && choice_widget->at(found - 1))
        choice_index = found - 1;
    if (code >= 0 && found < 0)
        message = tr("invalid Choice code");
    slotValueChanged();
    return message;
}

QString FieldWidget::setComboValue(const QString &value)
{
    if (combo_widget->count() < 1)
        return QString();
    if (value.isEmpty()) {
        combo_widget->setCurrentIndex(0);
        return QString();
    }
    QString message;
    const long long code = readCode(value);
    if (code < 0)
        message = tr("invalid Choice code");
    int found = -1;
    if (code >= 0 && field) {
        const int n = int(field->getCodings()->values.size());
        for (int i = 0; i < n; ++i) {
            if (field->getValue(i) == code) {
                found = i;
                break;
            }
        }
    }
    // Combo entries line up with the codings without a shift. A coding beyond the last entry is
    // treated like an unknown code: entry 0 is selected and a message returned.
    if (found >= 0 && found < combo_widget->count()) {
        combo_widget->setCurrentIndex(found);
    } else {
        combo_widget->setCurrentIndex(0);
        if (code >= 0)
            message = tr("invalid Choice code");
    }
    return message;
}

namespace {
// The text of a line or text editor, empty where it shows no value (blank,
// or the blank text it was given). Read once: a line editor with a mask
// strips the mask's blanks at every read.
QString shownText(const FieldWidget *w)
{
    // The caller must have made sure that the editor for this type exists.
    const QString text = w->type == EDC_TYPE_TEXT ? w->text_widget->toPlainText() : w->line_widget->text();
    if (text.isEmpty() || text == w->blank_text)
        return QString();
    return text;
}

// The value text of the editor; for a save, line feeds become blanks.
QString editorValue(const FieldWidget *w, bool forSave)
{
    const Field *f = w->field;
    switch (w->type) {
    case EDC_TYPE_NUMBER: {
        if (!w->line_widget)
            return QString();
        QString text = shownText(w);
        // A decimal point with nothing after it is dropped, so "12." reads as "12".
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // The record's field separator never enters a value.
        text.replace(QLatin1Char('|'), QLatin1Char('?'));
        return text;
    }
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME: {
        if (!w->line_widget)
            return QString();
        QString text = shownText(w);
        text.replace(QLatin1Char('|'), QLatin1Char('?'));
        if (forSave)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!text.isEmpty() && (studyType(f) == Field::TYPE_NUMBER || w->type == EDC_TYPE_TIME)) {
            const QString format = f ? f->getFormat() : QString();
            // The colon keeps the digits in their part when the text is set again: in a time field
            // with nn:nn, "12:" becomes 12:00, while a plain "12" would fill from the right as
            // 00:12.
            if (format.contains(QLatin1Char(':')) && !text.contains(QLatin1Char(':')))
                text += QLatin1Char(':');
        }
        return text;
    }
    case EDC_TYPE_VAS:
        // isNullValue also covers a missing widget, so it has to be asked before the widget is
        // used; the combo case relies on the same order.
        return w->isNullValue() ? QString() : w->vas_widget->reading;
    case EDC_TYPE_CHOICE: {
        // The + 1 undoes the shift made in setChoiceValue. With no box checked the result is the
        // code at position 0, not an empty string.
        const int k = w->isNullValue() ? 0 : w->choice_index + 1;
        return QString::number(f ? quint16(f->getValue(k)) : 0);
    }
    case EDC_TYPE_CHECK: {
        const int k = w->isNullValue() ? 0 : 1;
        return QString::number(f ? quint16(f->getValue(k)) : 0);
    }
    case EDC_TYPE_TEXT: {
        if (!w->text_widget)
            return QString();
        QString text = shownText(w);
        text.replace(QLatin1Char('|'), QLatin1Char('?'));
        if (forSave)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    }
    case EDC_TYPE_COMBO: {
        const int k = w->isNullValue() ? 0 : w->combo_widget->currentIndex();
        return QString::number(f ? quint16(f->getValue(k)) : 0);
    }
    default:
        return QString();
    }
}
} // namespace

QString FieldWidget::getFieldValue() const
{
    return editorValue(this, false);
}

QString FieldWidget::fieldValueToSave() const
{
    // A missing code wins over whatever the editor holds, and the constant one comes first, in the
    // same order as in getMissingValue.
    if (!const_missing.isEmpty())
        return const_missing;
    if (!missing_value.isEmpty())
        return missing_value;
    return editorValue(this, true);
}

bool FieldWidget::isNullValue() const
{
    switch (type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_TIME:
        return !line_widget || shownText(this).isEmpty();
    case EDC_TYPE_VAS:
        return !vas_widget || vas_widget->reading.isEmpty();
    case EDC_TYPE_CHOICE: {
        // Only the box at choice_index is looked at, so that index must be kept in step with the
        // checked box.
        VXcheckWidget *box = choice_widget ? choice_widget->at(choice_index) : nullptr;
        return !box || !box->isChecked();
    }
    case EDC_TYPE_CHECK:
        return !check_widget || !check_widget->isChecked();
    case EDC_TYPE_TEXT:
        return !text_widget || shownText(this).isEmpty();
    case EDC_TYPE_COMBO:
        // Entry 0 is the empty choice, matching position 0 of the codings.
        return !combo_widget || combo_widget->count() == 0 || combo_widget->currentIndex() == 0;
    default:
        return true;
    }
}
