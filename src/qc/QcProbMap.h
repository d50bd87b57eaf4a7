#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QTextStream;

// The study's query problem codes. For now only their sort order: the rank
// of each code (lower first); codes without a rank keep their place after
// the ranked ones.
class QcProbMap
{
public:
    // Holds the built-in codes: 1 to 6 for a field value, 21 to 23 for a
    // whole page or visit.
    QcProbMap();

    QList<int> sortCodeList(const QList<int> &codes) const;
    // Reads the study's own problem codes ("code|label|..." lines) of the
    // "vessaro/qcproblemmap" reply; other lines are skipped.
    void load(QTextStream &stream);
    QString getLabel(int code) const { return labels.value(code); }
    // The study defines the code (the built-in ones included).
    bool isDefined(int code) const { return getCodeList(true).contains(code); }
    // The defined codes in ascending order; the page-level 21 to 23 only
    // with withPageLevel.
    QList<int> getCodeList(bool withPageLevel) const;
    // The same codes as range text ("1~6,21~23,30~35").
    QString getCodeRange(bool withPageLevel) const;

    QMap<int, QString> labels;

    QMap<int, int> sortRank;
};
