#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class EdcUserPerm;
class QTextStream;

// Visits held by ranges: a visit field of "*" or of a huge range is kept as
// ranges and never expanded value by value.
using VisitSpans = QList<QPair<unsigned int, unsigned int>>;

// One visit-map entry (one line of the map text).
class VisitRecord
{
public:
    VisitRecord(EdcUserPerm *perm, const QString &line);

    bool isReqPlate(int plate) const { return reqPlates.contains(plate); }
    bool isOptPlate(int plate) const { return optPlates.contains(plate); }
    bool isMissPlate(int plate) const { return plate > 0 && plate == missPlate; }
    QList<int> getPlateAll() const;
    bool isReqVisit() const;
    bool hasPerm(int plate) const;
    bool hasPlate(unsigned long long patient) const;
    QString getLabel(int visit) const;
    QByteArray visit_get_substituted_label(int visit) const;
    int width_largest_visit() const;

    // The entry's visits, in the order read.
    bool holdsVisit(int visit) const;
    unsigned long long visitCount() const;
    // Up to max visits of the entry, in order, as single numbers.
    QList<int> getVisitList(int max = 100000) const;
    // The visit after v in the entry's order; v itself when v is the last
    // or not held.
    int nextVisitAfter(int v) const;

    int visit = -1;
    QString type;
    QString label;
    QString visitText;
    bool valid = false;
    bool isRange = false;
    bool isInterim = false;
    VisitSpans visits;
    QList<int> reqPlates;
    QList<int> optPlates;
    QList<int> plateOrder;
    EdcUserPerm *perm = nullptr;
    int missPlate = 0;

private:
    void readPlates(const QString &text, QList<int> &into);
};

// The study's visit map. The study owns the entries; copies share them.
class VisitMap
{
public:
    VisitMap() = default;
    VisitMap(const VisitMap &) = default;
    VisitMap &operator=(const VisitMap &) = default;
    ~VisitMap() = default;

    EdcUserPerm *setEdcUserPerm(EdcUserPerm *p)
    {
        perm = p;
        return p;
    }
    void load(QTextStream &stream);
    bool load(const QString &fileName);
    VisitRecord *getVisitRecord(int visit) const;
    QString getLabel(int visit) const;
    QStringList getRangeLabels() const { return rangeLabels; }
    QStringList getRangeLabels(int plate) const;
    int getNextVisit(int visit) const;
    bool isValidPlate(int visit, int plate) const;
    bool isMissPlate(int visit, int plate) const;
    bool isMissVisit(int visit) const;
    int firstVisit(int plate) const;
    bool hasInterimVisit() const;
    bool isExist(int visit) const;
    void setRangeLabel(const QString &line);
    void dump(bool all) const;
    // Destroys the entries: only the owner (the study) calls it.
    void deleteRecords();

    QList<VisitRecord *> records;
    QList<int> firstVisits;
    VisitSpans allVisits;
    EdcUserPerm *perm = nullptr;
    QStringList rangeLabels;
};
