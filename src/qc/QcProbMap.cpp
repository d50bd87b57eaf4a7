#include "qc/QcProbMap.h"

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
