#include "qc/QcProbMap.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

QList<int> QcProbMap::sortCodeList(const QList<int> &codes) const
{
    QList<int> out = codes;
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        const bool ra = sortRank.contains(a);
        const bool rb = sortRank.contains(b);
        if (ra != rb)
            return ra;
        return ra && sortRank.value(a) < sortRank.value(b);
    });
    return out;
}

namespace {

const char *const builtinLabels[10] = { "", "Missing", "Illegal", "Inconsistent", "Illegible", "Fax Noise", "Other",
    "Missing Page", "Overdue Visit", "EC Missing Page" };

} // namespace

QList<int> QcProbMap::getCodeList(bool withPageLevel) const
{
    QList<int> codes = { 1, 2, 3, 4, 5, 6 };
    if (withPageLevel)
        codes << 21 << 22 << 23;
    for (auto it = userLabels.cbegin(); it != userLabels.cend(); ++it)
        if (it.key() >= 30 && it.key() <= 99)
            codes << it.key();
    return codes;
}

QString QcProbMap::getCodeRange(bool withPageLevel) const
{
    const QList<int> codes = getCodeList(withPageLevel);
    QStringList parts;
    for (int i = 0; i < codes.size();) {
        int j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1)
            ++j;
        parts << (j == i ? QString::number(codes[i]) : QStringLiteral("%1~%2").arg(codes[i]).arg(codes[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

QString QcProbMap::getLabel(int code) const
{
    if (code >= 1 && code <= 6)
        return QCoreApplication::translate("QCoreApplication", builtinLabels[code]);
    if (code >= 21 && code <= 23)
        return QCoreApplication::translate("QCoreApplication", builtinLabels[code - 14]);
    if (code >= 30 && code <= 99)
        return userLabels.value(code);
    return QString();
}
