#include "util/LegalValues.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace {

// One element of a numeric legal text, with its separator and signs taken
// apart: a leading "-" is always a sign, and the separator is "~" when one
// follows the first character, else such a "-".
struct Element
{
    bool range = false;
    QString single; // the element, when it is one number
    QString low; // sign and text before the first separator
    QString high; // sign and text between the first and the second separator
    QString highRest; // sign and everything after the first separator
};

Element splitElement(QString text)
{
    Element e;
    QChar sep;
    if (text.indexOf(QLatin1Char('~'), 1) >= 1)
        sep = QLatin1Char('~');
    else if (text.indexOf(QLatin1Char('-'), 1) >= 1)
        sep = QLatin1Char('-');
    if (sep.isNull()) {
        e.single = text;
        return e;
    }
    e.range = true;
    QString lowSign;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        lowSign = text.left(1);
        text.remove(0, 1);
    }
    QString highSign;
    qsizetype mark = text.indexOf(QString(sep) + QLatin1Char('-'));
    if (mark >= 0) {
        highSign = QStringLiteral("-");
    } else {
        mark = text.indexOf(QString(sep) + QLatin1Char('+'));
        if (mark >= 0)
            highSign = QStringLiteral("+");
    }
    if (mark >= 0)
        text.remove(mark + 1, 1);
    const qsizetype first = text.indexOf(sep);
    const qsizetype second = first < 0 ? -1 : text.indexOf(sep, first + 1);
    e.low = lowSign + text.left(first);
    e.high = highSign + (second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
    e.highRest = highSign + text.mid(first + 1);
    return e;
}

QStringList elementsOf(const QString &legal)
{
    QStringList out;
    const QStringList parts = legal.split(QLatin1Char(','));
    for (QString part : parts) {
        part.remove(QLatin1Char(' '));
        if (!part.isEmpty())
            out << part;
    }
    return out;
}

// The bounds of each element of a numeric legal text as the two forms of
// isNumValid read them. A field's legal text is asked about on every value
// its page checks, and reading it anew each time costs more than the
// comparison: each thread keeps the texts it has read.
struct NumBounds
{
    double low = 0;
    double high = 0;
    bool intOk = false; // both bounds read as 64-bit integers
    long long intLow = 0;
    long long intHigh = 0;
};

const QList<NumBounds> &boundsOf(const QString &legal)
{
    thread_local QHash<QString, QList<NumBounds>> read;
    auto it = read.constFind(legal);
    if (it != read.constEnd())
        return it.value();
    // A program that reads many texts once each does not keep them all.
    if (read.size() >= 1024)
        read.clear();
    QList<NumBounds> bounds;
    for (const QString &text : elementsOf(legal)) {
        const Element e = splitElement(text);
        NumBounds b;
        bool okLow = false;
        bool okHigh = false;
        if (e.range) {
            b.low = e.low.toDouble();
            b.high = e.high.toDouble();
            b.intLow = e.low.toLongLong(&okLow);
            b.intHigh = e.high.toLongLong(&okHigh);
        } else {
            b.low = b.high = e.single.toDouble();
            b.intLow = b.intHigh = e.single.toLongLong(&okLow);
            okHigh = okLow;
        }
        b.intOk = okLow && okHigh;
        bounds.append(b);
    }
    return read.insert(legal, bounds).value();
}

} // namespace

bool isNumValid(const QString &legal, double value)
{
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return false;
    for (const NumBounds &b : boundsOf(legal)) {
        if (b.low <= value && value <= b.high)
            return true;
    }
    return false;
}

bool isNumValid(const QString &legal, int value)
{
    return isNumValid(legal, double(value));
}

bool isNumValid(const QString &legal, long long value)
{
    if (legal.contains(QLatin1Char('.')))
        return isNumValid(legal, double(value));
    constexpr long long limit = 1ll << 48;
    if (value < -limit || value >= limit)
        return false;
    for (const NumBounds &b : boundsOf(legal)) {
        if (!b.intOk)
            return false;
        if (b.intLow <= value && value <= b.intHigh)
            return true;
    }
    return false;
}

bool isValidNumRange(const QString &legal, double &lowest, double &highest)
{
    lowest = 2147483647.0;
    highest = -2147483648.0;
    for (const QString &text : elementsOf(legal)) {
        const Element e = splitElement(text);
        bool okLow = false;
        bool okHigh = false;
        double low;
        double high;
        if (e.range) {
            low = e.low.toDouble(&okLow);
            high = e.highRest.toDouble(&okHigh);
        } else {
            low = high = e.single.toDouble(&okLow);
            okHigh = okLow;
        }
        // "inf" and "nan" read as doubles but bound nothing.
        if (!okLow || !okHigh || !std::isfinite(low) || !std::isfinite(high) || high < low)
            return false;
        lowest = qMin(lowest, low);
        highest = qMax(highest, high);
    }
    return lowest >= -2147483648.0 && highest <= 2147483647.0;
}

bool isValidNum(const QString &text, qint32 low, qint32 high, int maxDigits)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    QRegularExpressionMatchIterator it = digits.globalMatch(text);
    while (it.hasNext()) {
        const QString run = it.next().captured(1);
        if (run.size() > maxDigits)
            return false;
        bool ok = false;
        const long long value = run.toLongLong(&ok);
        if (!ok || value < (long long)low || value > (long long)high)
            return false;
    }
    return true;
}

bool isInBoundary(const QString &text, qint32 low, qint32 high, int maxDigits)
{
    return isValidNum(text, low, high, maxDigits);
}

bool matchNumFormat(const QString &value, const QString &mask)
{
    QString pattern;
    for (const QChar c : mask) {
        if (c == QLatin1Char('s'))
            pattern += QLatin1String("(-|\\+|\\d)");
        else if (c == QLatin1Char('S'))
            pattern += QLatin1String("(-|\\+)");
        else if (c == QLatin1Char('n'))
            pattern += QLatin1String("(\\d)");
        else if (c == QLatin1Char('.'))
            pattern += QLatin1String("(\\.)");
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(value).hasMatch();
}

bool isStringRangeValid(QString legal, QStringList &items)
{
    items.clear();
    legal.remove(QLatin1String("!$(blank)"));
    legal.remove(QLatin1String("$(blank)"));

    const qsizetype len = legal.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < len) {
        const QChar c = legal.at(i);
        if (c == QLatin1Char(',')) {
            const QString item = legal.mid(start, i - start).trimmed();
            if (!item.isEmpty())
                items << item;
            start = ++i;
        } else if (c == QLatin1Char('"')) {
            qsizetype back = i - 1;
            while (back >= 0 && legal.at(back).isSpace())
                --back;
            if (back >= 0 && legal.at(back) != QLatin1Char(','))
                return false;
            const qsizetype close = legal.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0 || close == i + 1)
                return false;
            qsizetype after = close + 1;
            while (after < len && legal.at(after).isSpace())
                ++after;
            if (after < len && legal.at(after) != QLatin1Char(','))
                return false;
            items << legal.mid(i + 1, close - i - 1);
            i = start = after + 1;
        } else {
            ++i;
        }
    }
    if (start < len) {
        const QString item = legal.mid(start).trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return true;
}
