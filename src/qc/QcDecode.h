#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QC_record;
class QcRecMap;
class Study;

// The queries of one field as texts for people: a rich-text block per query
// and the field's problem codes in the study's order. The page views own
// one and give it each shown record's query map.
class QcDecode : public QObject
{
    Q_OBJECT

public:
    QcDecode();
    ~QcDecode() override;

    void setStudy(Study *study);
    // The map of the record owner: once the owner is gone the decoder reads
    // no map, so a record the tree or a save has replaced is never read.
    void setQcRecMap(QcRecMap *map, QObject *owner = nullptr);

    QString getMesg(QC_record *query) const;
    // The first query of the field with that problem code.
    QString getMesg(int field, int problem) const;
    // The problem codes of the field's queries that the user may see; with
    // outstandingOnly only outstanding field-level ones.
    QList<int> getProbList(int field, bool outstandingOnly) const;
    QStringList getMesgList(int field, bool outstandingOnly) const;

private:
    QPointer<Study> study;
    // The map while its owner (when one was given) still stands.
    QcRecMap *map() const;

    QcRecMap *qcRecMap = nullptr;
    QPointer<QObject> mapOwner;
    bool owned = false;
};
