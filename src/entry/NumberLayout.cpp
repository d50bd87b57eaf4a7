/*
 * Turns a typed number into the text its format or store length calls for, working on a copy of
 * the value that is emptied, with a message, as soon as it is refused. The layout runs in stages:
 * patient ids take their own early exit, then the value is parsed, its sign and fixed digits are
 * checked, its length is fitted, and zeros and sign are filled in. Fitting must come before
 * filling, because the filling stage assumes the digits already have room. The read-back function
 * is separate and compares only the given text with the shown one.
 */
#include "entry/NumberLayout.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The editor's messages, translated where the field editor's own are.
QString tooLarge()
{
    return QCoreApplication::translate("FieldWidget", "value is too large to fit in the field");
}

QString invalidNumber()
{
    return QCoreApplication::translate("FieldWidget", "invalid Number value");
}

QString decimalsDropped()
{
    return QCoreApplication::translate("FieldWidget", "decimal places have been dropped");
}

QString formatMismatch(const QString &format)
{
    return QCoreApplication::translate("FieldWidget", "Number value does not match format %1").arg(format);
}

bool startsWithSign(const QString &text)
{
    return text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'));
}

// The whole-number text of an integer part, with all of its digits:
// leading zeros and a "+" disappear, "-0" is "0", no digits give "0".
QString integerText(const QString &part)
{
    // The sign is noted first because the loop below keeps digits only.
    const bool negative = part.startsWith(QLatin1Char('-'));
    QString digits;
    for (QChar c : part) {
        if (c.isDigit())
            digits += c;
    }
    int lead = 0;
    // Stops before the last digit, so "000" still leaves one zero and "007" gives "7".
    while (lead < digits.size() - 1 && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits = digits.mid(lead);
    if (digits.isEmpty() || digits == QLatin1String("0"))
        return QStringLiteral("0");
    return negative ? QLatin1Char('-') + digits : digits;
}

// Puts a sign in front of a text that is to be `width` long, taking the
// place of a leading zero when there is no room.
QString withSign(QChar sign, const QString &rest, int width)
{
    // With width 3, "012" becomes "+12", but "123" becomes "+123", one character too long. The
    // caller has to check the length afterwards.
    if (rest.size() == width && rest.startsWith(QLatin1Char('0')))
        return sign + rest.mid(1);
    return sign + rest;
}

// Drops leading zeros while the text is longer than width, keeping a sign.
QString shortenTo(const QString &value, int width, bool signFromFormat)
{
    QString res;
    if (startsWithSign(value)) {
        const QChar sign = value.at(0);
        QString rest = value.mid(1);
        // Zeros go only until the digits alone fit; withSign may then give up one more for the
        // sign. With width 4, "+00012" is cut to "0012" and comes back as "+012". A text without
        // enough leading zeros stays longer than width.
        while (rest.size() > width && rest.startsWith(QLatin1Char('0')))
            rest.remove(0, 1);
        res = withSign(sign, rest, width);
    } else {
        res = value;
        while (res.size() > width && res.startsWith(QLatin1Char('0')))
            res.remove(0, 1);
        if (res.size() == width && signFromFormat)
            res = withSign(QLatin1Char('+'), res, width);
    }
    return res;
}

// A leading sign letter stays in the integer part and counts towards its width: "Snn.n" has an
// integer part of three places, one of them for the sign.
QString integerPart(const QString &format)
{
    const int dot = int(format.indexOf(QLatin1Char('.')));
    return dot < 0 ? format : format.left(dot);
}

QString decimalPart(const QString &format)
{
    const int dot = int(format.indexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : format.mid(dot + 1);
}

// Supplies the plus that an upper-case "S" demands. The text may grow past width: for "Snn", 5
// becomes "+5", while 123 becomes "+123", which the caller's length test then refuses.
void addFormatSign(QString &T, const QString &F, int width)
{
    if (F.startsWith(QLatin1Char('S')) && !startsWithSign(T)) {
        if (T.size() == width && T.startsWith(QLatin1Char('0')))
            T[0] = QLatin1Char('+');
        else
            T.prepend(QLatin1Char('+'));
    }
}

} // namespace

// Accepts "99nn" or "Snn.n"; a second point or a separator such as the colon in "nn:nn" makes the
// format not plain.
bool isPlainNumberFormat(const QString &format)
{
    int i = 0;
    if (format.startsWith(QLatin1Char('s')) || format.startsWith(QLatin1Char('S')))
        i = 1;
    int dots = 0;
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('.')) {
            if (++dots > 1)
                return false;
        } else if (c != QLatin1Char('n') && !c.isDigit()) {
            return false;
        }
    }
    return true;
}

NumberLayoutResult layoutNumber(
    const QString &value, const QString &format, int recordPos, int storeLen, bool numberType)
{
    NumberLayoutResult r;
    QString V = value;
    QString F = format;
    QString &M = r.message;

    // Position 6 holds the patient id. Dashes in its format are separators only and are removed
    // before the places are counted; an empty id falls through and comes back empty.
    if (recordPos == 6) {
        F.remove(QLatin1Char('-'));
        if (!V.isEmpty()) {
            r.patientRoad = true;
            // Without a format the id is padded to the store length: 12 with a store length of 5
            // becomes "00012".
            const int cnt = F.isEmpty() ? storeLen : int(F.size());
            bool ok = false;
            const qlonglong id = V.toLongLong(&ok, 10);
            if (!ok) {
                M = invalidNumber();
                V.clear();
            } else {
                V = QString::number(id).rightJustified(cnt, QLatin1Char('0'));
                if (V.size() > cnt) {
                    M = tooLarge();
                    V.clear();
                }
            }
            if (!V.isEmpty() && !F.isEmpty()) {
                // Only the digits that open the format are compared, and they are compared with
                // the padded id. For "99nn", 9912 passes, while 5 has become "0005" and is
                // refused.
                for (int i = 0; i < F.size() && F.at(i).isDigit(); ++i) {
                    if (i >= V.size() || V.at(i) != F.at(i)) {
                        M = formatMismatch(F);
                        V.clear();
                        break;
                    }
                }
            }
            r.value = V;
            return r;
        }
    }

    // N says that V still counts as a number. The stages below test it, so a value refused with N
    // cleared is not touched again.
    bool N = !V.isEmpty() && numberType;
    const QString IF = integerPart(F);
    const QString DF = decimalPart(F);

    double d = 0;
    if (N) {
        bool ok = false;
        d = V.toDouble(&ok);
        if (!ok) {
            M = invalidNumber();
            V.clear();
            N = false;
        }
    }

    // A format without a sign letter has no place for a sign: a minus is refused because dropping
    // it would change the number, while a plus means nothing and is removed.
    if (N && !F.isEmpty() && !F.startsWith(QLatin1Char('s')) && !F.startsWith(QLatin1Char('S'))) {
        if (V.startsWith(QLatin1Char('-'))) {
            M = formatMismatch(F);
            V.clear();
            N = false;
        } else if (V.startsWith(QLatin1Char('+'))) {
            V.remove(0, 1);
        }
    }

    // From position 7 on, a format that opens with a digit fixes both the length and the first
    // digits of the whole part. For "1nn", 123.9 passes as 123, while 223 and 12 are refused.
    // Lower positions skip this test and get the fixed digits written over at the end.
    if (N && recordPos >= 7 && !F.isEmpty() && F.at(0).isDigit()) {
        const QString ip = QString::number(qlonglong(std::trunc(d)));
        bool match = ip.size() == IF.size();
        for (int i = 0; match && i < F.size() && F.at(i).isDigit(); ++i)
            match = i < ip.size() && ip.at(i) == F.at(i);
        if (!match) {
            M = formatMismatch(F);
            V.clear();
            N = false;
        }
    }

    if (N && !F.isEmpty()) {
        if (V.count(QLatin1Char('.')) == 1) {
            const int dot = int(V.indexOf(QLatin1Char('.')));
            const QString Vd = V.mid(dot + 1);
            QString T = integerText(V.left(dot));
            // A format without a point keeps only the whole part. Zeros after the point vanish
            // silently, so 12.0 becomes 12 without a message, while 12.5 becomes 12 with one.
            if (!F.contains(QLatin1Char('.'))) {
                bool dropped = false;
                for (QChar c : Vd)
                    dropped = dropped || c != QLatin1Char('0');
                // A lower-case "s" makes the plus optional: a typed plus is kept only while there
                // is room for it.
                if (T != QLatin1String("0") && T.size() < F.size() && F.startsWith(QLatin1Char('s'))
                    && V.startsWith(QLatin1Char('+')))
                    T.prepend(QLatin1Char('+'));
                addFormatSign(T, F, int(F.size()));
                V = T;
                if (T.size() > F.size()) {
                    M = tooLarge();
                    V.clear();
                } else if (dropped) {
                    M = decimalsDropped();
                }
            } else {
                // integerText turns "-0" into "0", which would lose the sign of -0.5. A bare minus
                // keeps it, and the padding below then gives "-00.5" for "snn.n".
                if (T == QLatin1String("0") && V.startsWith(QLatin1Char('-')))
                    T = QStringLiteral("-");
                if (T.size() < IF.size() && !T.startsWith(QLatin1Char('-')) && IF.startsWith(QLatin1Char('s'))
                    && V.startsWith(QLatin1Char('+')))
                    T.prepend(QLatin1Char('+'));
                addFormatSign(T, F, int(IF.size()));
                if (T.size() > IF.size()) {
                    M = tooLarge();
                    V.clear();
                } else if (Vd.size() > DF.size()) {
                    // Extra decimals are cut off, not rounded: 5.25 in "nn.n" becomes 5.2 with a
                    // message. 5.20 loses only a zero and gives none.
                    const QString cut = Vd.mid(DF.size());
                    V = T + QLatin1Char('.') + Vd.left(DF.size());
                    for (QChar c : cut) {
                        if (c != QLatin1Char('0')) {
                            M = decimalsDropped();
                            break;
                        }
                    }
                } else {
                    V = T + QLatin1Char('.') + Vd;
                }
            }
        } else if (!V.contains(QLatin1Char('.'))) {
            const int w = int(IF.size());
            if (V.size() == w) {
                if (IF.startsWith(QLatin1Char('S')) && !startsWithSign(V)) {
                    // All places are taken and the sign still needs one. For "Snnn", "0123" gives
                    // up its zero and ends as "+123", but "1234" cannot.
                    if (V.startsWith(QLatin1Char('0'))) {
                        V.remove(0, 1);
                    } else {
                        // No room for the sign the format always shows.
                        M = tooLarge();
                        V.clear();
                        N = false;
                    }
                }
            } else if (V.size() > w) {
                QString res = shortenTo(V, w, IF.startsWith(QLatin1Char('S')));
                // Under a lower-case "s" the plus may be given up to make the number fit: for
                // "snn", "+123" becomes "123". A minus has to stay, so "-123" is too large.
                if (res.size() > w && res.startsWith(QLatin1Char('+')) && !F.startsWith(QLatin1Char('S')))
                    res.remove(0, 1);
                V = res;
                if (V.size() > w) {
                    M = tooLarge();
                    V.clear();
                    N = false;
                }
            }
        }
    }

    // A field without store length has no length to fit.
    if (N && F.isEmpty() && storeLen > 0 && V.size() > storeLen) {
        const int s = storeLen;
        // Leading zeros go first, then a plus. With a store length of 4, "0012.5" becomes "12.5"
        // and fits.
        QString res = shortenTo(V, s, false);
        if (res.size() > s && res.startsWith(QLatin1Char('+')))
            res.remove(0, 1);
        V = res;
        if (V.size() > s) {
            const int dot = int(V.indexOf(QLatin1Char('.')));
            // Without a point each remaining character is a needed digit or a minus, so nothing
            // more can be given up.
            if (dot < 0) {
                M = tooLarge();
                V.clear();
                N = false;
            } else {
                const QString it = integerText(V.left(dot));
                if (it.size() > s) {
                    M = tooLarge();
                    V.clear();
                    N = false;
                } else {
                    // This text is only a probe for what lies beyond the store length; V itself
                    // stays uncut. With a length of 4, "12.345" has "45" beyond it and gets the
                    // message, while "12.300" has only zeros and gets none.
                    const QString laid
                        = (V.startsWith(QLatin1Char('.')) ? QString() : it) + QLatin1Char('.') + V.mid(dot + 1);
                    for (QChar c : laid.mid(s)) {
                        if (c != QLatin1Char('0')) {
                            M = decimalsDropped();
                            break;
                        }
                    }
                }
            }
        }
    }

    if (N && !V.isEmpty() && !F.isEmpty()) {
        const bool fS = F.startsWith(QLatin1Char('S'));
        const bool fs = F.startsWith(QLatin1Char('s'));
        // Both signs are read before the text is stripped, because the lambda below puts the sign
        // back from them. Padding has to happen in between, or -5 would become "00-5".
        const bool minus = V.startsWith(QLatin1Char('-'));
        const bool plus = V.startsWith(QLatin1Char('+'));
        auto sign = [&](QString &text) {
            if (fS)
                text.prepend(minus ? QLatin1Char('-') : QLatin1Char('+'));
            else if (fs && minus)
                text.prepend(QLatin1Char('-'));
            else if (fs && plus)
                text.prepend(QLatin1Char('+'));
        };
        if (F.contains(QLatin1Char('.'))) {
            int iw = int(IF.size());
            const int fw = int(DF.size());
            const int dot = int(V.indexOf(QLatin1Char('.')));
            QString A = dot < 0 ? V : V.left(dot);
            QString B = dot < 0 ? QString() : V.mid(dot + 1);
            // The sign takes one of the integer places, so a sign or a spare zero is removed and
            // one place fewer is padded. For "Snn.n", "0" ends as "+00.0".
            if (fS) {
                if (startsWithSign(A) || A.startsWith(QLatin1Char('0')))
                    A.remove(0, 1);
                --iw;
            } else if (fs && (minus || plus)) {
                A.remove(0, 1);
                --iw;
            }
            A = A.rightJustified(iw, QLatin1Char('0'));
            sign(A);
            B = B.leftJustified(fw, QLatin1Char('0'));
            V = A + QLatin1Char('.') + B;
        } else {
            int w = int(F.size());
            if (fS) {
                if (minus || plus)
                    V.remove(0, 1);
                --w;
            } else if (fs && (minus || plus)) {
                V.remove(0, 1);
                --w;
            }
            V = V.rightJustified(w, QLatin1Char('0'));
            sign(V);
        }
        // Digits in the format are fixed and replace what stands in their place, without a message
        // here: under "n5" the value 12 becomes 15.
        for (int i = 0; i < F.size() && i < V.size(); ++i) {
            if (F.at(i).isDigit() && V.at(i) != F.at(i))
                V[i] = F.at(i);
        }
    }

    r.value = V;
    r.numeric = N;
    return r;
}

QString numberReadBackMessage(const QString &given, const QString &shown, bool numeric)
{
    if (given.isEmpty())
        return QString();
    if (numeric) {
        bool okGiven = false;
        bool okShown = false;
        // Compared as numbers, so pure layout such as "5" shown as "005" is no difference.
        const double a = given.toDouble(&okGiven);
        const double b = shown.toDouble(&okShown);
        if (okGiven && okShown && a == b)
            return QString();
        return QCoreApplication::translate("FieldWidget", "illegal/unexpected characters have been removed");
    }
    // The order of these tests matters: an empty or shortened text also differs from the given one
    // and would otherwise get the general message at the end.
    if (shown.isEmpty())
        return tooLarge();
    if (shown.size() < given.size())
        return QCoreApplication::translate("FieldWidget", "value is too large and has been truncated");
    if (shown != given)
        return QCoreApplication::translate("FieldWidget", "value has been modified to fit field format");
    return QString();
}
