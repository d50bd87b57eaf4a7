/*
 * Keeps problem codes with their labels and tells which codes are held, in what order, and as a
 * compact range text. The constructor seeds the labels, load() adds to them from bar-separated
 * lines, and getCodeRange() folds what getCodeList() selects. sortCodeList() goes by the ranks and
 * does not look at the labels.
 */
#include "qc/QcProbMap.h"

#include <QStringList>
#include <QTextStream>

#include <algorithm>

QcProbMap::QcProbMap()
{
    labels = { { 1, QStringLiteral("Missing") }, { 2, QStringLiteral("Illegal") },
        { 3, QStringLiteral("Inconsistent") }, { 4, QStringLiteral("Illegible") }, { 5, QStringLiteral("Fax Noise") },
        { 6, QStringLiteral("Other") }, { 21, QStringLiteral("Missing Page") }, { 22, QStringLiteral("Overdue Visit") },
        { 23, QStringLiteral("EC Missing Page") } };
}

QList<int> QcProbMap::sortCodeList(const QList<int> &codes) const
{
    QList<int> out = codes;
    // Ranked codes go before unranked ones. Two unranked codes compare as equal, so the stable
    // sort leaves them in the order given.
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        const bool ra = sortRank.contains(a);
        const bool rb = sortRank.contains(b);
        if (ra != rb)
            return ra;
        return ra && sortRank.value(a) < sortRank.value(b);
    });
    return out;
}

void QcProbMap::load(QTextStream &stream)
{
    while (!stream.atEnd()) {
        const QStringList parts = stream.readLine().split(QLatin1Char('|'));
        bool ok = false;
        const int code = parts.value(0).trimmed().toInt(&ok);
        // A line without a leading number or without a bar is skipped; a code already held takes
        // the new label.
        if (ok && parts.size() >= 2)
            labels.insert(code, parts.at(1));
    }
}

QList<int> QcProbMap::getCodeList(bool withPageLevel) const
{
    QList<int> codes;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const int c = it.key();
        if ((c >= 1 && c <= 6) || (withPageLevel && c >= 21 && c <= 23) || (c >= 30 && c <= 99))
            codes << c;
    }
    return codes;
}

QString QcProbMap::getCodeRange(bool withPageLevel) const
{
    const QList<int> codes = getCodeList(withPageLevel);
    QStringList parts;
    for (int i = 0; i < codes.size();) {
        int j = i;
        // For 1, 2, 3, 5 the run from 1 ends at 3 and gives "1~3", then 5 stands alone: "1~3,5".
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1)
            ++j;
        parts << (j == i ? QString::number(codes[i]) : QStringLiteral("%1~%2").arg(codes[i]).arg(codes[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}
