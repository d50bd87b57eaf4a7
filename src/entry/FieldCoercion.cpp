// FieldData::coerceValue: the stored form of a value that reaches a field
// without passing through the field's editor (edit-check assignments, list
// cells, imported cells, double-entry values).

#include "entry/FieldData.h"

#include "entry/LegalValue.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "util/LegalValues.h"
#include "util/TextFunctions.h"

#include <QStringList>

#include <cmath>

namespace {

const QLatin1Char kPlus('+');
const QLatin1Char kMinus('-');
const QLatin1Char kDot('.');
const QLatin1Char kColon(':');
const QLatin1Char kZero('0');

// Takes ASCII digits alone. QChar::isDigit also accepts the digits of other scripts, which would
// then pass the pattern checks.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool startsWith(const QString &text, char c)
{
    return !text.isEmpty() && text.at(0) == QLatin1Char(c);
}

bool hasSign(const QString &text)
{
    return startsWith(text, '+') || startsWith(text, '-');
}

// The value as a number, as QString::toDouble reads it. A run of up to 15
// digits, the usual code or count, is a whole number a double holds exactly:
// it is read digit by digit, without the general conversion's copy.
double numberOf(const QString &text, bool *ok)
{
    unsigned long long whole = 0;
    if (!readPlainDigits(text, 15, whole))
        return text.toDouble(ok);
    *ok = true;
    return double(whole);
}

// The text read as a whole number with all of its digits and written back:
// leading zeros and "+" go, "-0" is "0", a text without digits is "0".
QString integerText(const QString &text)
{
    bool negative = false;
    QString digits;
    for (QChar c : text) {
        if (isDigit(c)) {
            // A zero is dropped while no digit is held yet, so "0070" gives "70".
            if (!digits.isEmpty() || c != kZero)
                digits += c;
        } else if (c == kMinus && digits.isEmpty()) {
            negative = true;
        }
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    return negative ? QString(kMinus + digits) : digits;
}

// A time format with each "hh", "mm" and "ss", in either case, as "nn":
// digit positions. A plain ASCII format, every time field's, is done in one
// pass; the pairs are of one letter each and "n" is none of them, so the
// pass finds the pairs the three replacements would.
QString timeDigits(QString F)
{
    for (const QChar c : F) {
        if (c.unicode() >= 0x80) {
            F.replace(QLatin1String("hh"), QLatin1String("nn"), Qt::CaseInsensitive);
            F.replace(QLatin1String("mm"), QLatin1String("nn"), Qt::CaseInsensitive);
            F.replace(QLatin1String("ss"), QLatin1String("nn"), Qt::CaseInsensitive);
            return F;
        }
    }
    const qsizetype n = F.size();
    // Stepping over both letters of a pair keeps pairs from overlapping: "hhh" becomes "nnh", as a
    // replacement from the left would leave it.
    for (qsizetype i = 0; i + 1 < n;) {
        const char16_t c = char16_t(F.at(i).toLower().unicode());
        if ((c == u'h' || c == u'm' || c == u's') && F.at(i + 1).toLower().unicode() == c) {
            F[i] = QLatin1Char('n');
            F[i + 1] = QLatin1Char('n');
            i += 2;
        } else {
            ++i;
        }
    }
    return F;
}

// Decimal text of the number truncated toward zero; empty when it does not
// fit in 64 bits.
QString truncatedText(double d)
{
    const double t = std::trunc(d);
    // The bound lies just under the largest 64-bit value, about 9.22e18, so the cast below is
    // defined. The negated test also sends NaN to the empty result, since a comparison with NaN is
    // false.
    if (!(std::fabs(t) < 9.2e18))
        return QString();
    return QString::number((long long)t);
}

// Removes leading zeros while the text is longer than width; then a text of
// that width starting with "0" takes the sign in place of the zero, any
// other gets the sign in front.
QString placeSign(QString digits, QChar sign, int width)
{
    // With width 3, "0042" and "-" first give "042" and then "-42". "123" has no zero to give up
    // and becomes "-123", one longer than the width, so callers measure the result again.
    while (digits.size() > width && digits.at(0) == kZero)
        digits.remove(0, 1);
    if (digits.size() == width && startsWith(digits, '0'))
        digits[0] = sign;
    else
        digits.prepend(sign);
    return digits;
}

QString mapCase(const QString &text, Field *field)
{
    if (!field)
        return text;
    switch (field->getMapType()) {
    case MAP_TO_UPPER:
        return text.toUpper();
    case MAP_TO_LOWER:
        return text.toLower();
    default:
        return text;
    }
}

// The final check of numbers and patterned values: "n" a digit, any other
// format character itself; a leading "S" needs a sign, "s" a sign or digit.
bool matchesPattern(const QString &value, const QString &F)
{
    int pos = 0;
    if (startsWith(F, 'S')) {
        if (!hasSign(value))
            return false;
        pos = 1;
    } else if (startsWith(F, 's')) {
        if (!hasSign(value) && !(value.size() > 0 && isDigit(value.at(0))))
            return false;
        pos = 1;
    }
    // The comparison ends with the shorter text, so a difference in length is not refused here:
    // "12" passes under "nnn". A caller that needs the full length must pad or cut first.
    const int n = int(qMin(F.size(), value.size()));
    for (int i = pos; i < n; ++i) {
        const QChar f = F.at(i);
        if (f == QLatin1Char('n') ? !isDigit(value.at(i)) : value.at(i) != f)
            return false;
    }
    return true;
}

// A part the value left out: its format with every digit position zero.
// Only these become zeros; an "n" the user typed stays and is refused.
QString zeroFilled(QString formatPart)
{
    return formatPart.replace(QLatin1Char('n'), kZero);
}

// Sets the reason and yields the empty text in one expression, so a refusing branch is a single
// return.
QString refuse(EDC_DataCode &code, EDC_DataCode why)
{
    code = why;
    return QString();
}

} // namespace

// The field supplies format and length; a column without a field uses the format and store length
// held in this object. Missing-value codes are not recognised here, so formatValue and
// fieldValueToSave look for them before they call. The result is the text to store, and code tells
// whether it was changed on the way or refused.
QString FieldData::coerceValue(const QString &value, EDC_DataCode &code) const
{
    code = EDC_DATA_OK;
    if (value.isEmpty())
        return value;

    QString F;
    int L = 0;
    // Chooses the branch below, while type keeps the editor kind; the two differ for a number
    // field edited as a string.
    int t = type;
    if (field) {
        F = field->getFormat();
        // matchesPattern knows a digit position by "n" alone, so "hh:mm" has to become "nn:nn"
        // before a value is compared with it.
        if (type == EDC_TYPE_TIME)
            F = timeDigits(F);
        // Only t changes, so the later test on type still fails and the value goes to
        // coercePattern, not to coerceNumeric.
        if (type == EDC_TYPE_STRING && field->getType() == Field::TYPE_NUMBER && F.contains(kColon))
            t = EDC_TYPE_NUMBER;
        L = F.isEmpty() ? int(field->getStoreLen()) : int(F.size());

        if (field->getNumber(true) == 6) {
            // The patient id: digits only, zero-padded to the format, whose
            // leading digits are fixed.
            if (F.isEmpty())
                F = QString(L, QLatin1Char('n'));
            // An id never holds a sign: a negative one is refused as an id
            // out of range is, rather than padded into a malformed key.
            long long id = 0;
            // The test on the text also stops "-0", whose number is not below zero. Refusals of an
            // id hand back the value itself with the code, where refuse would return an empty
            // text.
            if (!readDecimalInt64(value, id) || id < 0 || value.startsWith(QLatin1Char('-'))) {
                code = EDC_DATA_NOT_NUMBER;
                return value;
            }
            // Under "nnnnn" the id 42 becomes "00042"; a six-digit id stays longer than the format
            // and is refused next.
            const QString r = QString::number(id).rightJustified(F.size(), kZero);
            if (r.size() > F.size()) {
                code = EDC_DATA_NOT_NUMBER;
                return value;
            }
            // Under "10nnn" the id 10042 passes, and 42, padded to "00042", does not. The length
            // check above has made r as long as F, so the index is in range.
            for (int i = 0; i < F.size() && isDigit(F.at(i)); ++i) {
                if (r.at(i) != F.at(i)) {
                    code = EDC_DATA_NOT_NUMBER;
                    return value;
                }
            }
            return r;
        }
    } else {
        F = format;
        L = qMax(store_length, int(F.size()));
    }

    switch (t) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_TIME:
        // A plain number format such as "snn.n" needs care for sign, padding and lost decimals.
        // Times and number formats with other characters are matched as patterns.
        if (type == EDC_TYPE_NUMBER && isNumberType())
            return coerceNumeric(value, F, L, code);
        return coercePattern(value, F, code);

    case EDC_TYPE_STRING:
    case EDC_TYPE_TEXT: {
        // Stamps come before the length limit and the case mapping, since either could alter a
        // stamp instead of refusing it.
        bool handled = false;
        const QString stamp = coerceStamp(value, code, handled);
        if (handled)
            return stamp;
        // For a column without a field a closing "^" leaves the format open-ended: "AB^" with a
        // store length of 10 takes ten characters, "AB" takes two. With a field L already is the
        // format's length.
        if (!F.isEmpty())
            L = F.endsWith(QLatin1Char('^')) ? qMax(L, int(F.size())) : int(F.size());
        QString v = value;
        // A length of 0 sets no limit: cutting every character would lose the value.
        if (L > 0 && v.size() > L) {
            v.truncate(L);
            code = EDC_DATA_TRUNCATED;
        }
        // Mapping follows the cut and its code replaces the earlier one, so a value both cut and
        // mapped is reported as modified.
        const QString mapped = mapCase(v, field);
        if (mapped != v) {
            v = mapped;
            code = EDC_DATA_MODIFIED;
        }
        // A "^" takes any character; other positions must hold the format's own, compared after
        // the case mapping. Under "A^^" with upper-case mapping "ab1" passes as "AB1".
        const int n = int(qMin(F.size(), v.size()));
        for (int i = 0; i < n; ++i)
            if (F.at(i) != QLatin1Char('^') && v.at(i) != F.at(i))
                return refuse(code, EDC_DATA_BAD_FORMAT);
        return v;
    }

    case EDC_TYPE_DATE: {
        if (F.isEmpty())
            return value;
        // The loop below reads the format at each position of the value, so a longer value must be
        // turned away first.
        if (value.size() > F.size())
            return refuse(code, EDC_DATA_BAD_FORMAT);
        const bool monthName = F.contains(QLatin1String("mmm"), Qt::CaseInsensitive);
        QString v = value;
        for (int i = 0; i < v.size(); ++i) {
            const QChar f = F.at(i);
            const char fc = f.unicode() < 128 ? char(f.unicode()) : 0;
            if (fc == 'd' || fc == 'D' || fc == 'y' || fc == 'Y') {
                if (!isDigit(v.at(i)))
                    return refuse(code, EDC_DATA_BAD_FORMAT);
            } else if (fc == 'm' || fc == 'M') {
                // Letters pass in the month when the format spells it with "mmm": "01-jan-2024"
                // fits "dd-mmm-yyyy".
                if (!isDigit(v.at(i)) && !(monthName && v.at(i).isLetter()))
                    return refuse(code, EDC_DATA_BAD_FORMAT);
            } else {
                // Separators are taken from the format: "24-05-01" under "yy/mm/dd" becomes
                // "24/05/01" and is reported as modified.
                v[i] = f;
            }
        }
        v = mapCase(v, field);
        if (v != value)
            code = EDC_DATA_MODIFIED;
        return v;
    }

    case EDC_TYPE_VAS: {
        const int precision = field ? int(field->getPrecisionValue()) : 0;
        const double low = field ? field->getMinValue() : 0;
        const double high = field ? field->getMaxValue() : 100;
        bool ok = false;
        double d = numberOf(value, &ok);
        if (!ok || !std::isfinite(d))
            return refuse(code, EDC_DATA_NOT_NUMBER);
        QString v = value;
        if (v.count(kDot) == 1) {
            const int dot = int(v.indexOf(kDot));
            // With precision 1, "12.75" keeps four characters, "12.7". With precision 0 the cut
            // falls on the dot itself and leaves "12".
            const int keep = precision == 0 ? dot : dot + 1 + precision;
            const QString dropped = v.mid(keep);
            v.truncate(keep);
            if (v.isEmpty() || v == QLatin1String("+") || v == QLatin1String("-"))
                v = QStringLiteral("0");
            // Cutting zeros loses nothing, so "12.50" at precision 1 keeps the OK code. Otherwise
            // d is read again, to let the range check judge the stored value: 100.4 at precision 0
            // with a maximum of 100 passes as "100".
            bool nonZero = false;
            for (QChar c : dropped)
                nonZero = nonZero || (c != kZero && c != kDot);
            if (nonZero) {
                code = EDC_DATA_DECIMALS_DROPPED;
                d = v.toDouble();
            }
        } else {
            // Text without a dot can still hold a fraction in exponent form: "15e-1" is 1.5 and
            // gives "1" with decimals dropped.
            const QString whole = truncatedText(d);
            if (whole.isEmpty())
                return refuse(code, EDC_DATA_TOO_LARGE);
            if (whole.toDouble() != d)
                code = EDC_DATA_DECIMALS_DROPPED;
            d = whole.toDouble();
            v = whole;
        }
        if (d < low || d > high)
            return refuse(code, EDC_DATA_TOO_LARGE);
        return v;
    }

    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO: {
        // With a field, a refused code is replaced by the code of position 0, so the field falls
        // back to unchosen instead of to an empty text.
        const QString unchosen = field ? QString::number(field->getValue(0)) : QString();
        bool ok = false;
        const double d = numberOf(value, &ok);
        // Up to 9.0e15, just under 2 to the power 53, a double holds whole numbers exactly, so the
        // cast below changes nothing.
        if (!ok || !std::isfinite(d) || d < 0 || d != std::floor(d) || d > 9.0e15) {
            code = EDC_DATA_BAD_CODE;
            return unchosen;
        }
        const long long v = (long long)d;
        bool legal = false;
        if (field) {
            // Position 0, the unchosen code, is legal too. A check box adds position 1, a choice
            // one position for each rect (four rects give 0 to 4), and a combo has as many
            // positions as codings.
            int last = 0;
            if (type == EDC_TYPE_CHECK)
                last = 1;
            else if (type == EDC_TYPE_CHOICE)
                last = int(field->rects.size());
            else
                last = int(field->getCodings()->values.size()) - 1;
            for (int i = 0; i <= last && !legal; ++i)
                legal = field->getValue(i) == v;
            if (!legal) {
                code = EDC_DATA_BAD_CODE;
                return unchosen;
            }
        } else if (!legal_range.isEmpty() && !isNumValid(legal_range, v)) {
            return refuse(code, EDC_DATA_BAD_CODE);
        }
        // Writing the number back stores "03" and "3.0" alike as "3", with the OK code.
        return QString::number(v);
    }

    default:
        return value;
    }
}

// Stamps and report numbers of the query and reason records and the stamps
// of every record pass exactly as entered or are refused.
QString FieldData::coerceStamp(const QString &value, EDC_DataCode &code, bool &handled) const
{
    // Stays false when the column holds no stamp, which tells coerceValue to go on with the value
    // as ordinary text.
    handled = false;
    const unsigned int plateNumber = plate ? plate->getNumber() : 0;
    const int count = fieldCount();
    const QString dateFormat = QStringLiteral("yy/mm/dd");
    const QString timeFormat = QStringLiteral("hh:mm:ss");
    const QLatin1String today("today");
    const int year = startYear();

    // "user date time" or "user today".
    const auto userStamp = [&]() {
        // The first blank ends the user. In "user1 24/05/01 10:30:00" the rest is split again into
        // date and time, and since isValidTime wants exactly eight characters here, text after the
        // time is refused.
        const int first = int(value.indexOf(QLatin1Char(' ')));
        if (first < 0 || value.left(first) == today)
            return false;
        const QString rest = value.mid(first + 1);
        if (rest == today)
            return true;
        const int second = int(rest.indexOf(QLatin1Char(' ')));
        if (second < 0)
            return false;
        return isValidDate(rest.left(second), dateFormat, year) && isValidTime(rest.mid(second + 1), timeFormat);
    };

    bool pass = false;
    if (plateNumber == 511 && column == 9) {
        handled = true;
        // The padding serves the test alone: "50312" is checked as "050312" but returned as
        // entered.
        const QString padded = value.rightJustified(6, kZero);
        pass = value == QLatin1String("0") || padded == QLatin1String("000000")
            || isValidDate(padded, QStringLiteral("yymmdd"), year);
    } else if (plateNumber == 511 && column == 11) {
        handled = true;
        // A leading digit marks a whole number; other text must be a user followed by "today" or
        // by a date and time.
        if (isDigit(value.at(0))) {
            long long n = 0;
            pass = readDecimalInt64(value, n);
        } else {
            const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() >= 2 && words.at(0) != today)
                pass = words.at(1) == today
                    || (words.size() >= 3 && isValidDate(words.at(1), dateFormat, year)
                        && isValidTime(words.at(2), timeFormat));
        }
    } else if ((plateNumber == 511 && column >= 18 && column <= 20)
        || (plateNumber == 510 && (column == 10 || column == 11))) {
        handled = true;
        pass = userStamp();
    } else if (count > 0 && (column == count - 2 || column == count - 1) && !(plateNumber == 511 && column == 21)) {
        // The last two positions of a record hold its creation and
        // modification stamps; the query record's last one is its usage.
        handled = true;
        // These stamps carry no user. A date without a time fails below, because isValidTime
        // refuses the empty text.
        if (value == today) {
            pass = true;
        } else {
            const int blank = int(value.indexOf(QLatin1Char(' ')));
            const QString date = blank < 0 ? value : value.left(blank);
            const QString time = blank < 0 ? QString() : value.mid(blank + 1);
            pass = isValidDate(date, dateFormat, year) && isValidTime(time, timeFormat);
        }
    }
    if (!handled)
        return QString();
    if (!pass)
        return refuse(code, EDC_DATA_BAD_FORMAT);
    return value;
}

// Works on the text, so that typed digits are not changed by a conversion. Sign and fixed digits
// are checked first, then the text is brought within the format's width, and last it is padded and
// compared with the pattern. Without a format the value is fitted to L and returned before the
// padding.
QString FieldData::coerceNumeric(const QString &input, const QString &F, int L, EDC_DataCode &code) const
{
    bool ok = false;
    const double number = numberOf(input, &ok);
    if (!ok || !std::isfinite(number))
        return refuse(code, EDC_DATA_NOT_NUMBER);

    const bool fS = startsWith(F, 'S');
    const bool fs = startsWith(F, 's');
    QString v = input;

    // Sign: a format without "s" or "S" takes no negative numbers.
    if (!F.isEmpty() && !fS && !fs) {
        if (startsWith(v, '-'))
            return refuse(code, EDC_DATA_BAD_FORMAT);
        if (startsWith(v, '+'))
            v.remove(0, 1);
    }

    const int dotInF = int(F.indexOf(kDot));
    // The part before the dot includes the sign position: "snn.nn" gives "snn" and a width of 3.
    const QString W = dotInF < 0 ? F : F.left(dotInF);
    const int w = int(W.size());

    // Fixed leading digits: "19nn" takes 1900 to 1999.
    if (!F.isEmpty() && isDigit(F.at(0))) {
        // Comparing the lengths first keeps 950 and 19500 out of "19nn" and makes the index in the
        // loop valid. A number too big for 64 bits gives an empty text and fails here too.
        const QString whole = truncatedText(number);
        if (whole.size() != W.size())
            return refuse(code, EDC_DATA_BAD_FORMAT);
        for (int i = 0; i < F.size() && isDigit(F.at(i)); ++i)
            if (whole.at(i) != F.at(i))
                return refuse(code, EDC_DATA_BAD_FORMAT);
    }

    if (!F.isEmpty()) {
        if (v.count(kDot) == 1) {
            const int dot = int(v.indexOf(kDot));
            const QString Iv = v.left(dot);
            const QString Fr = v.mid(dot + 1);
            if (dotInF < 0) {
                // The format has no decimals: "12.5" under "snn" becomes "12" with decimals
                // dropped, "12.0" the same without that code.
                bool dropped = false;
                for (QChar c : Fr)
                    dropped = dropped || c != kZero;
                QString J = integerText(Iv);
                if (J != QLatin1String("0") && J.size() < F.size() && fs && startsWith(v, '+'))
                    J.prepend(kPlus);
                if (fS && !hasSign(J)) {
                    if (J.size() == F.size() && startsWith(J, '0'))
                        J[0] = kPlus;
                    else
                        J.prepend(kPlus);
                }
                if (J.size() > F.size())
                    return refuse(code, EDC_DATA_TOO_LARGE);
                v = J;
                if (dropped)
                    code = EDC_DATA_DECIMALS_DROPPED;
            } else {
                const QString D = F.mid(dotInF + 1);
                QString J = integerText(Iv);
                // For "-0.5" integerText gives "0" and the sign would be lost. The lone "-" keeps
                // it, and the padding later builds "-00.50" under "snn.nn".
                if (J == QLatin1String("0") && startsWith(v, '-'))
                    J = QStringLiteral("-");
                if (J.size() < W.size() && !startsWith(J, '-') && startsWith(W, 's') && startsWith(v, '+'))
                    J.prepend(kPlus);
                if (fS && !hasSign(J)) {
                    if (J.size() == W.size() && startsWith(J, '0'))
                        J[0] = kPlus;
                    else
                        J.prepend(kPlus);
                }
                if (J.size() > W.size())
                    return refuse(code, EDC_DATA_TOO_LARGE);
                // Surplus decimals are cut, not rounded: "1.259" under "n.nn" gives "1.25" with
                // decimals dropped, and "1.250" gives the same text with the OK code.
                if (Fr.size() > D.size()) {
                    const QString cut = Fr.mid(D.size());
                    v = J + kDot + Fr.left(D.size());
                    for (QChar c : cut)
                        if (c != kZero)
                            code = EDC_DATA_DECIMALS_DROPPED;
                } else {
                    v = J + kDot + Fr;
                }
            }
        } else if (v.size() == w) {
            // "Snn" keeps its first position for the sign, so "012" gives up its zero and is later
            // written "+12", while "123" has no room.
            if (startsWith(W, 'S') && !hasSign(v)) {
                if (!startsWith(v, '0'))
                    return refuse(code, EDC_DATA_TOO_LARGE);
                v.remove(0, 1);
            }
        } else if (v.size() > w) {
            QString J;
            if (hasSign(v)) {
                J = placeSign(v.mid(1), v.at(0), w);
            } else {
                J = v;
                while (J.size() > w && startsWith(J, '0'))
                    J.remove(0, 1);
                if (J.size() == w && startsWith(W, 'S')) {
                    if (startsWith(J, '0'))
                        J[0] = kPlus;
                    else
                        J.prepend(kPlus);
                }
            }
            // An "s" position may hold a digit, so "+123" under "snn" gives up its "+" and fits as
            // "123". Under "S" the sign must stay and the value is too large.
            if (J.size() > w && startsWith(J, '+') && !fS)
                J.remove(0, 1);
            if (J.size() > w)
                return refuse(code, EDC_DATA_TOO_LARGE);
            v = J;
        }
    } else {
        // No format: fit the number to the store length.
        if (v.size() > L) {
            if (hasSign(v)) {
                v = placeSign(v.mid(1), v.at(0), L);
            } else {
                while (v.size() > L && startsWith(v, '0'))
                    v.remove(0, 1);
            }
            if (v.size() > L && startsWith(v, '+'))
                v.remove(0, 1);
        }
        if (v.size() > L) {
            const int dot = int(v.indexOf(kDot));
            if (dot < 0) {
                if (integerText(v).size() > L)
                    return refuse(code, EDC_DATA_TOO_LARGE);
            } else {
                QString J = integerText(v.left(dot));
                if (J.size() > L)
                    return refuse(code, EDC_DATA_TOO_LARGE);
                J = (dot == 0 ? QString() : J) + kDot + v.mid(dot + 1);
                for (int i = L; i < J.size() && J.at(i) != kDot; ++i)
                    if (J.at(i) != kZero)
                        code = EDC_DATA_DECIMALS_DROPPED;
                v = J.left(L);
                // The loop above stops at once when the cut falls on the dot, so the loss in
                // "1234.5" at four characters is found by comparing the numbers.
                if (code == EDC_DATA_OK && v.toDouble() != number)
                    code = EDC_DATA_DECIMALS_DROPPED;
                if (v.endsWith(kDot))
                    v.chop(1);
            }
        }
        // Zeros and signs taken off above return as far as there is room: "0123.45" at four
        // characters is cut to "123" and then stored as "0123".
        if (v.size() < input.size()) {
            for (int i = 0; i < input.size() && v.size() < L; ++i) {
                const QChar c = input.at(i);
                if (c == kZero) {
                    v.insert(qMin(i, int(v.size())), kZero);
                } else if (c == kPlus || c == kMinus) {
                    if (!v.isEmpty() && v.at(0) != c)
                        v.prepend(c);
                } else {
                    break;
                }
            }
        }
        // A bare sign can be left over, as from "-0" with a store length of 1.
        if (v == QLatin1String("+") || v == QLatin1String("-") || v == QLatin1String("."))
            v = QStringLiteral("0");
        return v;
    }

    if (v.isEmpty())
        return v;

    // Padding and sign.
    const bool plus = startsWith(v, '+');
    const bool minus = startsWith(v, '-');
    // "S" writes a sign for each value, "s" repeats the one typed, and a format with neither gives
    // digits alone. The sign was noted before the digits lose it below.
    const auto signed_ = [&](const QString &digits) -> QString {
        if (fS)
            return (minus ? QString(kMinus) : QString(kPlus)) + digits;
        if (fs && minus)
            return kMinus + digits;
        if (fs && plus)
            return kPlus + digits;
        return digits;
    };
    if (dotInF >= 0) {
        int width = w;
        const int dw = int(F.section(kDot, 1, 1).size());
        const int dot = int(v.indexOf(kDot));
        QString I = dot < 0 ? v : v.left(dot);
        const QString Fr = v.section(kDot, 1, 1);
        // The sign takes one position of the width: "5" under "Snn.n" is padded to two digits and
        // becomes "+05.0".
        if (fS) {
            if (plus || minus || startsWith(I, '0'))
                I.remove(0, 1);
            --width;
        } else if (fs && (plus || minus)) {
            I.remove(0, 1);
            --width;
        }
        // The whole part is filled at the left and the decimals at the right, so "5.5" under
        // "nnn.nn" becomes "005.50".
        v = signed_(I.rightJustified(width, kZero)) + kDot + Fr.leftJustified(dw, kZero);
    } else {
        int width = int(F.size());
        QString digits = v;
        // "5" becomes "+05" under "Snn" but "005" under "snn", where an unsigned value fills the
        // sign position with a digit.
        if (fS) {
            if (plus || minus)
                digits.remove(0, 1);
            --width;
        } else if (fs && (plus || minus)) {
            digits.remove(0, 1);
            --width;
        }
        v = signed_(digits.rightJustified(width, kZero));
    }

    // The steps above move text without testing each character. "1e3" under "nnn" reads as a
    // number and has the right width, and is refused here for its "e".
    if (!matchesPattern(v, F))
        return refuse(code, EDC_DATA_BAD_FORMAT);
    return v;
}

// Times and other patterned values: cut to the format, completed part by
// part. A typed digit never moves into another part unannounced: a bare run
// of digits fills the parts from the right ("1230" is 12:30), and a short
// part typed after ":" is padded at the left ("9:5" is 09:05).
QString FieldData::coercePattern(QString v, const QString &F, EDC_DataCode &code) const
{
    if (!v.isEmpty() && !F.isEmpty() && v.size() > F.size()) {
        v.truncate(F.size());
        code = EDC_DATA_TRUNCATED;
    }
    if (F.contains(kColon)) {
        const QStringList formatParts = F.split(kColon);
        QStringList parts = v.split(kColon);
        // "1:2:3" under "nn:nn" keeps its first two parts and becomes "01:02".
        if (parts.size() > formatParts.size()) {
            parts = parts.mid(0, formatParts.size());
            code = EDC_DATA_TRUNCATED;
        } else if (parts.size() < formatParts.size()) {
            if (v.contains(kColon)) {
                // After a typed colon the missing parts are the last ones: "12:30" under
                // "nn:nn:nn" becomes "12:30:00".
                for (int i = int(parts.size()); i < formatParts.size(); ++i)
                    parts << zeroFilled(formatParts.at(i));
            } else {
                // A bare value: split it from the right into the parts' widths.
                QStringList chunks;
                QString rest = v;
                // "930" under "nn:nn" gives "30" and then "9", which is padded below to "09:30".
                for (int i = int(formatParts.size()) - 1; i >= 0 && !rest.isEmpty(); --i) {
                    const int width = int(formatParts.at(i).size());
                    const int take = int(qMin(int(rest.size()), width));
                    chunks.prepend(rest.right(take));
                    rest.chop(take);
                }
                // Characters left over belong to no part: "12345" under "nn:nn" is refused, not
                // cut.
                if (!rest.isEmpty())
                    return refuse(code, EDC_DATA_BAD_FORMAT);
                // "5" under "nn:nn" is the rightmost part, so the zeros go in front of it:
                // "00:05".
                const int missing = int(formatParts.size() - chunks.size());
                for (int i = 0; i < missing; ++i)
                    chunks.insert(i, zeroFilled(formatParts.at(i)));
                parts = chunks;
            }
            code = EDC_DATA_MODIFIED;
        }
        for (int i = 0; i < parts.size(); ++i) {
            const QString &fp = formatParts.at(i);
            QString &part = parts[i];
            if (part.size() > fp.size()) {
                // The last part alone may be cut: "1:234" under "nn:nn" gives "01:23", while
                // "123:4" is refused.
                if (i != parts.size() - 1)
                    return refuse(code, EDC_DATA_BAD_FORMAT);
                part.truncate(fp.size());
                code = EDC_DATA_MODIFIED;
            } else if (part.size() < fp.size()) {
                part = part.rightJustified(fp.size(), kZero);
                // Padding does not overwrite an earlier code, so a value that was cut is still
                // reported as truncated.
                if (code == EDC_DATA_OK)
                    code = EDC_DATA_MODIFIED;
            }
        }
        v = parts.join(kColon);
        if (v.size() != F.size())
            return refuse(code, EDC_DATA_BAD_FORMAT);
        for (int i = 0; i < F.size(); ++i)
            if (F.at(i) != QLatin1Char('n') && v.at(i) != F.at(i))
                return refuse(code, EDC_DATA_BAD_FORMAT);
    }
    // Without a colon nothing is filled in, so "12" under "nnn" passes and stays "12".
    if (!v.isEmpty() && !F.isEmpty() && !matchesPattern(v, F))
        return refuse(code, EDC_DATA_BAD_FORMAT);
    return v;
}
