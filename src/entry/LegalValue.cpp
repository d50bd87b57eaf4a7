/*
 * Decides whether a stored text is a legal value of a field. isLegalFieldValue first settles
 * constant fields by comparison, then picks a test by field type; numbers go on to isLegalNumber,
 * which has special cases for certain record positions. The small readers at the top convert text
 * strictly and report failure, so a text that cannot be read counts as illegal instead of passing
 * as zero. An empty legal range lifts the range test but not the tests of form that a type has.
 */
#include "entry/LegalValue.h"

#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "util/DateFunctions.h"
#include "util/LegalValues.h"

#include <QStringList>

// Accepts one optional sign and ASCII digits, nothing else: no spaces, no point. An empty text, a
// lone sign or an overflow returns false and leaves out untouched.
bool readDecimalInt64(const QString &text, long long &out)
{
    const int n = int(text.size());
    int i = 0;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    unsigned long long value = 0;
    // The negative side reaches one further than the positive one, so "-9223372036854775808" is
    // read while the same digits without the sign are refused.
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = c - '0';
        // Tested before multiplying, so value never exceeds limit. With limit 9223372036854775807
        // and value 922337203685477580, a next digit of 7 passes and 8 is refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // The negation is done in unsigned arithmetic, because the smallest 64-bit number has no
    // positive signed counterpart.
    out = negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
    return true;
}

namespace {

bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= '0' && c.unicode() <= '9')
            return true;
    return false;
}

bool readInt(const QString &text, int &out)
{
    long long v = 0;
    if (!readDecimalInt64(text, v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

bool readDouble(const QString &text, double &out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && qIsFinite(out);
}

// Positions 5 and 6 compare as numbers, so "007" matches "7"; 6 needs the 64-bit reader. Elsewhere
// the texts must be identical, and "007" does not match "7".
bool constantMatches(unsigned int position, const QString &constant, const QString &value)
{
    if (position == 5) {
        int a = 0;
        int b = 0;
        return readInt(constant, a) && readInt(value, b) && a == b;
    }
    if (position == 6) {
        long long a = 0;
        long long b = 0;
        return readDecimalInt64(constant, a) && readDecimalInt64(value, b) && a == b;
    }
    return constant == value;
}

bool isLegalNumber(
    const Study *study, Field *field, const QString &value, const QString &legal, QString format, unsigned int position)
{
    const Plate *plate = field->getPlate();
    // This position holds a date in a number field. The value serves as its own range, so the
    // field's legal range plays no part.
    if (position == 8 && plate && plate->getNumber() == 501 && plate->isNew501Plate()) {
        format = QStringLiteral("yymmdd");
        return value.size() == format.size() && isDateValid(value, value, format, 1990, 0);
    }
    // Without a format, at least one digit is required, which refuses a lone sign or point.
    // Position 6 must also fit a signed 64-bit integer.
    if (format.isEmpty()) {
        if (!hasDigit(value))
            return false;
        long long id = 0;
        if (position == 6 && !readDecimalInt64(value, id))
            return false;
    }
    if (legal.isEmpty())
        return true;
    // A point in either the format or the value selects the floating-point test, so "5" under
    // "nn.n" is compared as 5.0.
    if (format.contains(QLatin1Char('.')) || value.contains(QLatin1Char('.'))) {
        double d = 0;
        return readDouble(value, d) && isNumValid(legal, d);
    }
    long long n = 0;
    if (!readDecimalInt64(value, n))
        return false;
    // This range stands for the ids of the study's centres. Negative numbers must go before the
    // unsigned cast, which would make them huge ids; an id whose centre is the error monitor is
    // illegal.
    if (legal == QLatin1String("$(ids)")) {
        if (!study || n < 0)
            return false;
        const Center *center = study->centers.getCenter(study->centers.FindCenter((unsigned long long)n));
        return center && !center->isErrorMonitor();
    }
    return isNumValid(legal, n);
}

} // namespace

// An empty value is illegal here, so a caller that allows blanks has to test for them first.
bool isLegalFieldValue(const Study *study, Field *field, const QString &value)
{
    if (!field || value.isEmpty())
        return false;

    // The format, cut-off year and rounding are each read through the
    // field's inheritance: only the types that use them ask.
    const QString legal = field->decodeLegalRange();
    const unsigned int position = field->getNumber(true);

    if (field->isConstant()) {
        const QString constant = field->getConstantValue();
        // When the constant is itself a missing-value code, essential fields and positions 4 to 6
        // fall through to the type tests. Otherwise the constant alone decides and the legal range
        // is not consulted.
        const bool skipConstant = study && study->missingMap.isMissingCode(constant)
            && (field->isEssential() || position == 4 || position == 5 || position == 6);
        if (!skipConstant)
            return constantMatches(position, constant, value);
    }

    switch (field->getType()) {
    case Field::TYPE_NUMBER:
        return isLegalNumber(study, field, value, legal, field->getFormat(), position);
    case Field::TYPE_STRING: {
        if (legal.isEmpty())
            return true;
        // The value must equal one listed item exactly, including case. A range that cannot be
        // parsed makes every value illegal.
        QStringList items;
        if (!isStringRangeValid(legal, items))
            return false;
        return items.contains(value);
    }
    case Field::TYPE_DATE: {
        QString format = field->getFormat();
        int cutoff = int(field->getCutoffYear());
        int rounding = int(field->getRounding());
        if (format.isEmpty())
            format = QStringLiteral("YY/MM/DD");
        if (cutoff == 0)
            cutoff = 1940;
        // Each part must be written in full: "99/1/5" has 6 characters against the 8 of "YY/MM/DD"
        // and is refused.
        if (value.size() != format.size())
            return false;
        // The study's rounding applies only where the field has none of its own and is set to
        // inherit.
        if (rounding == 0 && field->isRoundingInherit() && study)
            rounding = study->dateRounding;
        return isDateValid(value, legal.isEmpty() ? value : legal, format, cutoff, rounding);
    }
    case Field::TYPE_VAS: {
        if (legal.isEmpty())
            return true;
        if (field->getPrecisionValue() > 0) {
            double d = 0;
            return readDouble(value, d) && isNumValid(legal, d);
        }
        int n = 0;
        return readInt(value, n) && isNumValid(legal, n);
    }
    case Field::TYPE_CHOICE:
    case Field::TYPE_CHECK: {
        if (legal.isEmpty())
            return true;
        // Codes are whole numbers, so "1.0" is refused once there is a range.
        int n = 0;
        return readInt(value, n) && isNumValid(legal, n);
    }
    case Field::TYPE_TIME:
        return isTimeValid(value, legal.isEmpty() ? value : legal, field->getFormat());
    default:
        return false;
    }
}
