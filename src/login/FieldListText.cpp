/*
 * Reads numbers out of field-list texts and tests or reshapes the list texts themselves. The two
 * number readers trim the text, let allDigits judge its characters and then leave the conversion
 * to Qt, so value is other than 0 only after a success. Nothing is shared between calls except two
 * patterns that are built on first use.
 */
#include "login/FieldListText.h"

#include <QRegularExpression>

#include <algorithm>

namespace FieldListText {

namespace {

// An empty text is refused, so a blank field never counts as a number. Digits of other scripts are
// refused too.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool readUnsigned(const QString &text, unsigned int &value)
{
    value = 0;
    const QString t = text.trimmed();
    if (!allDigits(t))
        return false;
    bool ok = false;
    // Digits alone can still be too large: "4294967296" passes allDigits, but ok turns false and
    // value stays 0.
    const unsigned int v = t.toUInt(&ok, 10);
    if (!ok)
        return false;
    value = v;
    return true;
}

unsigned int toUnsigned(const QString &text)
{
    unsigned int v = 0;
    readUnsigned(text, v);
    return v;
}

bool readSigned(const QString &text, int &value)
{
    value = 0;
    const QString t = text.trimmed();
    QStringView digits(t);
    // One sign is skipped for the digit test only; the conversion still reads t with its sign. So
    // "-5" passes, while "-" and "+-5" fail.
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')))
        digits = digits.mid(1);
    if (!allDigits(digits))
        return false;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return false;
    value = v;
    return true;
}

bool isRangeText(const QString &text)
{
    // The whole text must match, so "1,*" fails; an empty text passes through the second branch.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[*]|[-, 0-9]*")));
    return re.match(text).hasMatch();
}

bool isCodeText(const QString &text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[, 0-9]*")));
    return re.match(text).hasMatch();
}

QString compactRange(const Q_UINT32RangeList &list)
{
    return list.GetRangeString().remove(QLatin1Char(' '));
}

QString compactRange(const Q_UINT64RangeList &list)
{
    return list.GetRangeString().remove(QLatin1Char(' '));
}

QStringList splitList(const QString &text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A range text holds "*" only when the list is the whole range alone; beside
// other ranges the whole range is written as its two ends.
bool coversAll(const Q_UINT32RangeList &list)
{
    // The size test comes first, so at(0) is not reached on an empty list.
    return list.size() == 1 && list.at(0)->low == 0 && list.at(0)->high == Q_UINT32RangeList::maxValue;
}

bool coversAll(const Q_UINT64RangeList &list)
{
    return list.size() == 1 && list.at(0)->low == 0 && list.at(0)->high == Q_UINT64RangeList::maxValue;
}

unsigned int sizeFailIndex(const QStringList &list, unsigned int lastExpected)
{
    // The comparison is signed because an empty list gives -1. With 12 expected, 14 fields give 13
    // and 9 fields give 12.
    const qsizetype last = list.size() - 1;
    return last > qsizetype(lastExpected) ? unsigned(last) : lastExpected;
}

} // namespace FieldListText
