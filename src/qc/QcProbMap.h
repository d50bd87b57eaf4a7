#pragma once

#include <QList>
#include <QMap>

// The study's query problem codes. For now only their sort order: the rank
// of each code (lower first); codes without a rank keep their place after
// the ranked ones.
class QcProbMap
{
public:
    QList<int> sortCodeList(const QList<int> &codes) const;

    QMap<int, int> sortRank;
};
