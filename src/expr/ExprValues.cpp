/*
 * Decides from a field's type and format which kind of expression value it yields, and turns a
 * date text into a day number by the field's own format.
 */
#include "expr/ExprValues.h"

#include "expr/VXeval.h"
#include "model/Field.h"
#include "util/DateFunctions.h"

namespace ExprValues {

int kind(EDC_FieldType type, const Field *field)
{
    switch (type) {
    case EDC_TYPE_DATE:
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO:
        return 0;
    case EDC_TYPE_NUMBER: {
        if (!field)
            return 0;
        const QString format = field->getFormat();
        // A "." is looked for before ":", so a format holding both counts as real.
        if (format.isEmpty() || format.contains(QLatin1Char('.')))
            return 1;
        return format.contains(QLatin1Char(':')) ? 2 : 0;
    }
    case EDC_TYPE_VAS:
        return field && field->getPrecisionValue() != 0 ? 1 : 0;
    default:
        return 2;
    }
}

int fieldDayNumber(const QString &text, const Field &field)
{
    QString pattern = field.getFormat();
    // The letters end up in one case, so "DD/mm/YY" becomes "dd/MM/yy".
    pattern.replace(QLatin1Char('D'), QLatin1Char('d'));
    pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
    pattern.replace(QLatin1Char('Y'), QLatin1Char('y'));
    pattern.remove(QLatin1Char('"'));
    return getDateNum(text, pattern, int(field.getCutoffYear()), 0);
}

} // namespace ExprValues
