#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

class QTextStream;

// One sort-map entry: a plate and a visit (-1: any) with an order number.
struct SortRecord
{
    explicit SortRecord(const QString &line);
    int plate = -1;
    int visit = -1;
    int order = 0;
    bool valid = false;
};

// The order of the pages in a bookmarked PDF package.
class SortMap
{
public:
    SortMap() = default;
    ~SortMap() { clear(); }
    SortMap(const SortMap &) = delete;
    SortMap &operator=(const SortMap &) = delete;

    void load(QTextStream &stream);
    bool load(const QString &fileName);
    void addRecord(SortRecord *record);
    int getSortOrder(int plate, int visit) const;
    void clear();
    void dump() const;

    QList<SortRecord *> records;
    bool loaded = false;
};

// One file-map entry: a plate with its label and two marks (1 yes, 2 no).
struct FileRecord
{
    explicit FileRecord(const QString &line);
    FileRecord(int plate, const QString &label, int barcoded, int termPlate);
    int plate = 0;
    QString label;
    int barcoded = 0;
    int termPlate = 0;
    bool valid = false;
};

// The names of the plates in a PDF package.
class FileMap
{
public:
    FileMap() = default;
    ~FileMap() { clear(); }
    FileMap(const FileMap &) = delete;
    FileMap &operator=(const FileMap &) = delete;

    void load(QTextStream &stream);
    bool load(const QString &fileName);
    QString getLabel(int plate) const;
    void clear();

    QList<FileRecord *> records;
};

// One visit of a patient in a patient index.
struct XVisit
{
    QString getTypeString() const;
    QString getStatusString() const;

    int visit = -1;
    QString type;
    int need = -1;
    int status = -1;
    int extra1 = 0;
    int extra2 = 0;
    int extra3 = 0;
    int extra4 = 0;
    int extra5 = 0;
    int extra6 = 0;
    QString targetDate;
    int targetExtra = 0;
    QString visitDate;
    int visitExtra = 0;
};

struct XPatient
{
    XPatient(unsigned long long id, int extra);
    ~XPatient();
    XPatient(const XPatient &) = delete;
    XPatient &operator=(const XPatient &) = delete;
    // Takes the visit unless the patient has one of that number already; a
    // visit not taken is destroyed.
    void addVisit(XVisit *visit);
    XVisit *getVisit(int visit) const;

    unsigned long long id;
    int extra;
    QList<XVisit *> visits;
};

// Patients with their visits, keyed by the patient id as read.
class XPatientHash : public QHash<int, XPatient *>
{
public:
    XPatientHash() = default;
    ~XPatientHash();
    XPatientHash(const XPatientHash &) = delete;
    XPatientHash &operator=(const XPatientHash &) = delete;

    bool read(const QString &fileName);
    void load(QTextStream &stream);
    XPatient *getPatient(unsigned long long id) const;
    void dump() const;
};

// The colours of five field states.
class ColorMap
{
public:
    ColorMap();
    bool read(const QString &fileName);
    void load(QTextStream &stream);
    void dump() const;

    QColor blank;
    QColor na;
    QColor illegal;
    QColor qc;
    QColor qcOld;
};
