#pragma once

#include <QMap>
#include <QString>

class Q_UINT32RangeList;
class QTextStream;

// The study's missing-value codes, each with its label.
class MissingMap
{
public:
    void load(QTextStream &stream);
    bool read(const QString &path);
    QString getLabel(const QString &code) const { return map.value(code); }
    bool isMissingCode(const QString &text) const { return map.contains(text); }
    QString getCode(const QString &label) const;
    void dump() const;

    QMap<QString, QString> map;
};

// The kinds of CRF background image the study offers.
class CRFTypeMap
{
public:
    void load(QTextStream &stream);
    QString getLabel(const QString &type) const { return map.value(type); }
    QString getType(const QString &label) const;

    QMap<QString, QString> map;
};

// Which visit's CRF background serves the pages of which visits.
class CRFBKGDMap
{
public:
    CRFBKGDMap() = default;
    ~CRFBKGDMap();
    CRFBKGDMap(const CRFBKGDMap &) = delete;
    CRFBKGDMap &operator=(const CRFBKGDMap &) = delete;

    void load(QTextStream &stream);
    // The background visit whose list holds the visit, lowest first; false
    // when none does.
    bool findBackgroundVisit(unsigned int visit, unsigned int &background) const;
    void clear();

    QMap<unsigned int, Q_UINT32RangeList *> map;
};
