#pragma once

#include "model/RangeList.h"

#include <QList>
#include <QString>
#include <QStringList>

class EdcUserPerm;
class QTextStream;

// A range of patient ids of one site.
struct PatientID_Range : public Q_UINT64Range
{
    using Q_UINT64Range::Q_UINT64Range;
    QString GetPatientRangeCentersString() const { return centersString(*this); }
    // "*" for a range that covers every id, else "low high".
    static QString centersString(const Q_UINT64Range &range);
};

class PatientIDRange_list : public Q_UINT64RangeList
{
public:
    QString GetPatientListCentersString() const;
    bool isValid() const;
    bool isOverlapping(PatientIDRange_list *other) const { return isIntersecting(other); }
};

// One site (center) with its patient-id ranges.
class Center
{
public:
    explicit Center(unsigned int number);

    // Reads one centers-table line; false (site unchanged) when it has too
    // few fields.
    bool parse_record(QTextStream &stream);
    bool save_record(QTextStream &stream) const;
    bool isPatientInCenter(unsigned long long id) const { return ranges.isInRange(id); }
    QString GetRangeString() const { return ranges.GetRangeString(); }
    int getNextUnusedIDs(QList<unsigned long long> &out, int count) const;

    unsigned int getNumber() const { return number; }
    // Text 2 is the site's name.
    QString getName() const { return texts.value(1); }
    QString getText(int i) const { return texts.value(i - 1); }
    bool isErrorMonitor() const { return errorMonitor; }

    unsigned int number;
    QStringList texts; // fields 1 to 9 of the line
    bool errorMonitor = false;
    PatientIDRange_list ranges;
    QList<unsigned long long> idsInUse;
};

// The study's sites. The study owns the sites; copies share them.
class CenterList
{
public:
    CenterList() = default;
    CenterList(const CenterList &) = default;
    CenterList &operator=(const CenterList &) = default;

    void load(QTextStream &stream);
    bool load(const QString &path);
    bool save(const QString &path) const;
    Center *getCenter(unsigned int number) const;
    unsigned int FindCenter(unsigned long long id) const;
    void setEdcUserPerm(EdcUserPerm *perm);

    const QList<Center *> &getCenterList() const { return centers; }
    const QList<unsigned int> &getVisibleCenters() const { return visible; }
    // Destroys the sites: only the owner (the study) calls it.
    void deleteCenters();

    QList<Center *> centers;
    QList<unsigned int> visible;
    EdcUserPerm *perm = nullptr;

private:
    void fillVisible();
};
