/*
 * Decides whether a field's skip condition holds for its present value, and which state colour and
 * problem flags the field gets. Both methods read the value through the FieldWidget: isSkipFields
 * changes nothing and only answers, while evaluateField writes its result back into the widget. A
 * skip condition is a comma-separated list that may hold the markers $(blank) and $(legal), which
 * are settled before the rest is compared by field type. The colour comes from queries and reasons
 * first, and from the value itself only when there are none.
 */
#include "entry/EDC.h"

#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/DateFunctions.h"
#include "util/LegalValues.h"

// A field's skip condition and its state colour.

namespace {
const QLatin1String kBlank("$(blank)");

// The condition's items without "$(blank)" (when it is one of several).
QString withoutBlank(const QString &cond)
{
    // A condition that is nothing but the marker is handed back as it is, since removing it would
    // leave an empty list. With several items, "1,$(blank),3" becomes "1,3".
    if (cond.trimmed() == kBlank)
        return cond;
    QStringList kept;
    for (const QString &item : cond.split(QLatin1Char(',')))
        if (item.trimmed() != kBlank)
            kept.append(item);
    return kept.join(QLatin1Char(','));
}

// "$(blank)" among the items replaced by a text.
QString blankReplaced(const QString &cond, const QString &text)
{
    QStringList items = cond.split(QLatin1Char(','));
    // The loop takes references, so items change in place. The other items keep their spaces: "1,
    // $(blank)" with the text "0" gives "1,0".
    for (QString &item : items)
        if (item.trimmed() == kBlank)
            item = text;
    return items.join(QLatin1Char(','));
}
} // namespace

// Tells whether the present value meets the skip condition. The marker tests run from the special
// to the general, and the type switch sees only what they leave undecided. A null widget, or a
// field without a condition, gives false.
bool EDC::isSkipFields(FieldWidget *w)
{
    if (!w || !w->field || !w->field->isSkipDefined())
        return false;
    Field *f = w->field;
    QString cond = f->getSkipCond();
    const bool missing = w->isMissingValue();
    const bool blank = w->isNullValue();

    // This must come before the tests below, because "!$(blank)" contains "$(blank)" and would
    // otherwise match there with the opposite meaning. A missing-value code counts as not blank
    // here.
    if (cond.contains(QLatin1String("!$(blank)")))
        return missing || !blank;
    if (cond == kBlank)
        return !missing && blank;
    // A blank value settles a mixed list such as "1,$(blank)" at once. Past this point the marker
    // has no more to say for a blank field, so the branches below drop or replace it.
    if (cond.contains(kBlank) && !missing && blank)
        return true;
    // Without a legal range nothing can be outside it, so the answer is false. A missing-value
    // code does not count as illegal either.
    if (cond.contains(QLatin1String("!$(legal)")))
        return !f->decodeLegalRange().isEmpty() && !missing && !isLegalValue(w, QString());
    if (cond == QLatin1String("$(legal)")) {
        // The marker is replaced by the field's own range, which the switch then tests like a
        // typed list. With no range every value is legal, hence true.
        cond = f->decodeLegalRange();
        if (cond.isEmpty())
            return true;
    }

    const QString value = w->getFieldValue();
    switch (f->getType()) {
    case Field::TYPE_NUMBER: {
        const QString list = withoutBlank(cond);
        // A decimal point in the format chooses floating-point comparison. Otherwise the text must
        // be a whole number, and text that does not convert gives false.
        if (f->getFormat().contains(QLatin1Char('.'))) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            return ok && isNumValid(list, v);
        }
        bool ok = false;
        const long long v = value.toLongLong(&ok);
        return ok && isNumValid(list, v);
    }
    case Field::TYPE_STRING: {
        QStringList items;
        isStringRangeValid(withoutBlank(cond), items);
        return items.contains(value);
    }
    case Field::TYPE_DATE: {
        QString format = f->getFormat();
        if (format.isEmpty())
            format = QStringLiteral("YY/MM/DD");
        // A date is compared only at the full length of its format, so with the default format a
        // value must have 8 characters.
        if (value.size() != format.size())
            return false;
        int cutoff = int(f->getCutoffYear());
        // Zero stands for a cutoff year that is not set.
        if (cutoff == 0)
            cutoff = 1940;
        int rounding = int(f->getRounding());
        // The field's own rounding wins. The study's is used only when the field has 0, inherits,
        // and a study is current.
        if (rounding == 0 && f->isRoundingInherit() && curr_study)
            rounding = curr_study->dateRounding;
        return isDateValid(value, withoutBlank(cond), format, cutoff, rounding);
    }
    case Field::TYPE_VAS: {
        const QString list = withoutBlank(cond);
        bool ok = false;
        if (f->getPrecisionValue() > 0) {
            const double v = value.toDouble(&ok);
            return ok && isNumValid(list, v);
        }
        const int v = value.toInt(&ok);
        return ok && isNumValid(list, v);
    }
    case Field::TYPE_CHOICE:
    case Field::TYPE_CHECK: {
        if (missing)
            return false;
        // The marker becomes the field's first code, so with a first code of 0 the list
        // "$(blank),2" is tested as "0,2".
        const QString numeric = blankReplaced(cond, QString::number(quint16(f->getValue(0))));
        bool ok = false;
        const int v = value.toInt(&ok);
        if (ok && isNumValid(numeric, v))
            return true;
        // When no code matches, the condition is tried again as label text, with the marker
        // standing for the first label.
        const QString labels = cond.contains(kBlank) ? blankReplaced(cond, f->getLabel(0)) : cond;
        QString label;
        if (w->type == EDC_TYPE_COMBO)
            label = w->getComboLabel();
        else if (w->type == EDC_TYPE_CHOICE)
            label = w->getChoiceLabel();
        else
            label = w->getCheckLabel();
        // The whole text is compared before it is split, so that a label which itself contains a
        // comma can still match.
        if (label == labels)
            return true;
        for (const QString &item : labels.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (item == label)
                return true;
        return false;
    }
    case Field::TYPE_TIME:
        return value.size() == f->getFormat().size() && value == cond;
    default:
        return false;
    }
}

void EDC::evaluateField(FieldWidget *w, Record *record)
{
    // With nothing to evaluate, the colour and flags stay as they were.
    if (!w || !record || record->count() == 0)
        return;
    // A blinded field the user may not see shows nothing of what it holds:
    // its box has the colour of a blank field without queries or reasons,
    // whatever the page carries for it.
    if (w->isMasked() || !w->hasAccessBlinded()) {
        w->value_illegal = false;
        w->required_blank = false;
        w->setFieldColor(EDC_COLOR_BLANK, false);
        w->problem_field = false;
        return;
    }
    // A negative position means the field has no place in the record. Index 0 is then only a
    // filler, and each lookup below is skipped.
    const int pos = w->recordPosition();
    const unsigned int index = pos < 0 ? 0u : unsigned(pos);
    RSN_record *rsn = pos < 0 ? nullptr : record->getRSN(index, work_mod == EDC_WORK_VIEW);
    int pending = pos < 0 ? 0 : record->countPending(index);
    int resolved = pos < 0 ? 0 : record->countResolved(index);
    int outstanding = pos < 0 ? 0 : record->countOutstanding(index);
    w->value_illegal = false;
    w->required_blank = false;
    // A field not yet settled in double entry shows its value alone.
    if (work_mod == EDC_WORK_DDE && w->dde_code == DDE_UNPROCESSED && !w->isKeyField()) {
        rsn = nullptr;
        pending = resolved = outstanding = 0;
    }
    // A reason with status 4 is treated as if there were none, so the value decides the colour.
    if (rsn && rsn->status == 4)
        rsn = nullptr;

    const bool essential = w->field && w->field->isEssential();
    ColorCode colour;
    if (pending + resolved + outstanding > 0 || rsn) {
        // The most urgent state wins: one outstanding query beside two pending ones gives the
        // unresolved colour. In this whole branch the value is not checked, so both value flags
        // stay false.
        if (outstanding > 0 || (rsn && rsn->status == 2))
            colour = EDC_COLOR_UNRESOLVED;
        else if (pending > 0 || (rsn && (rsn->status == 0 || rsn->status == 3)))
            colour = EDC_COLOR_PENDING;
        else
            colour = EDC_COLOR_RESOLVED;
    } else if (w->isMissingValue()) {
        if (essential) {
            colour = EDC_COLOR_ILLEGAL;
            w->value_illegal = true;
        } else {
            colour = EDC_COLOR_RESOLVED;
        }
    } else {
        if (!w->isNullValue()) {
            if (isLegalValue(w, QString())) {
                colour = EDC_COLOR_NORMAL;
            } else {
                colour = EDC_COLOR_ILLEGAL;
                w->value_illegal = true;
            }
        } else if (essential) {
            // Tested before isRequired, so a blank field that is both essential and required sets
            // value_illegal and leaves required_blank false.
            colour = EDC_COLOR_ILLEGAL;
            w->value_illegal = true;
        } else if (w->field && w->field->isRequired()) {
            colour = EDC_COLOR_ILLEGAL;
            w->required_blank = true;
        } else if (w->type == EDC_TYPE_CHOICE || w->type == EDC_TYPE_CHECK || w->type == EDC_TYPE_COMBO) {
            // For these types even a blank state is checked for legality, unlike the other types,
            // whose optional blank is simply blank.
            if (isLegalValue(w, QString())) {
                colour = EDC_COLOR_BLANK;
            } else {
                colour = EDC_COLOR_ILLEGAL;
                w->value_illegal = true;
            }
        } else {
            colour = EDC_COLOR_BLANK;
        }
        // These flags override the colour chosen from the value, but not one from queries, reasons
        // or a missing-value code. They leave value_illegal untouched.
        if (w->ec_illegal || w->ec_leave_illegal)
            colour = EDC_COLOR_ILLEGAL;
    }
    w->setFieldColor(colour, false);
    // Derived from the final colour, so an outstanding query makes a problem field even when its
    // value is legal.
    w->problem_field = colour == EDC_COLOR_ILLEGAL || colour == EDC_COLOR_UNRESOLVED;
}
