#pragma once

#include "model/QcRecord.h"
#include "model/RsnRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of a listing by module: the keys of the data record it was cut
// from, the module's name, id and instance, the module's field values, the
// record's stamps, and the queries, reasons and images of those fields.
// Each position remembers the data-record field it came from (-1: none).
class MOD_record
{
public:
    explicit MOD_record(int n);
    ~MOD_record();
    MOD_record(const MOD_record &) = delete;
    MOD_record &operator=(const MOD_record &) = delete;

    int count() const { return int(texts.size()); }
    QString getField(unsigned int i) const;
    void setField(unsigned int i, const QString &text);
    int getFieldNumber(unsigned int i) const;
    void setFieldNumber(unsigned int i, int number);
    QString getRecordString() const;

    int getStatus() const;
    int getLevel() const;
    QString getImageName() const;
    unsigned int getPlateNumber() const;
    unsigned int getVisitNumber() const;
    unsigned long long getPatientID() const;
    QString getModName() const;
    int getModID() const;
    int getModRefID() const;
    QString getCreated() const;
    QString getModified() const;
    bool isFinal() const { return getStatus() == 1; }
    bool isIncomplete() const { return getStatus() == 2; }
    bool isPending() const { return getStatus() == 3; }

    bool addQC(QC_record *q);
    QList<QC_record *> getQcList(unsigned int i) const;
    QList<QC_record *> getQcList() const;
    int countOutstanding(unsigned int i) const;
    int countResolved(unsigned int i) const;
    int countPending(unsigned int i) const;
    void deleteQCs();

    bool addRSN(RSN_record *r);
    RSN_record *getRSN(unsigned int i) const;
    void deleteRSNs();

    void addSecImage(const QString &name, const QString &type);
    int imageCount() const;
    QList<QString> &getSecondaryList() { return secImages; }
    QStringList &getSecondaryTypes() { return secTypes; }
    void deleteSecImages();

    QList<QString> texts;
    QList<int> numbers;
    QcRecMap qcMap;
    QList<RSN_record *> reasons;
    QList<QString> secImages;
    QStringList secTypes;
    // The listing's marks: the record is in the task set; the last search
    // or filter matched the row.
    bool inTask = false;
    bool matched = false;
};
