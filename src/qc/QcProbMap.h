#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The study's query problem codes. For now only their sort order: the rank
// of each code (lower first); codes without a rank keep their place after
// the ranked ones.
class QcProbMap
{
public:
    QList<int> sortCodeList(const QList<int> &codes) const;

    // The problem codes in ascending order: the built-in 1 to 6, with
    // withPageLevel the page-level 21 to 23, then the study's own.
    QList<int> getCodeList(bool withPageLevel) const;
    // The same codes as range text ("1~6,21~23,30~35").
    QString getCodeRange(bool withPageLevel) const;
    // A code's label; empty when the code is not defined.
    QString getLabel(int code) const;

    QMap<int, int> sortRank;
    // The study's own codes (30 to 99) and their labels.
    QMap<int, QString> userLabels;
};
