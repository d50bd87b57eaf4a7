#pragma once

#include <QList>
#include <QMap>
#include <QString>

class Record;

// One query (QC note) raised on one field of a data record. Inside the client
// `field` is the field's record index; the "q|" line carries it minus 2.
class QC_record
{
public:
    explicit QC_record(unsigned int field);
    explicit QC_record(const QString &line);
    ~QC_record() = default;

    void setKeys(unsigned long long pid, unsigned int plate, unsigned int visit);
    void setQuery(const QString &text);
    void setNote(const QString &text);
    void setValue(const QString &text);
    void setQcReply(const QString &reply, const QString &stamp);
    QString getQcReply(bool withoutStamp) const;
    QString getQcReplyUser() const;

    int getProblemID() const { return problem; }
    int getProblemCode() const;
    bool isOutstanding() const { return status == 1 || status == 2 || status == 6; }
    bool isResolved(bool pendingToo) const;
    bool isPending() const { return status == 0; }
    bool isDeleted() const { return status == 7; }
    bool isInternal() const { return usage == 2; }

    QString getStatus() const;
    QString getStatusDisplayLabel() const;
    QString getType() const;
    QString getUse() const;

    void backupAutoResolveByRsn();
    void revertAutoResolveByRsn();
    void wildcardTimestamp(QC_record *saved);
    // The stamps the server stored for this query (created, modified,
    // resolved, and the reply with its replier's stamp) after a save.
    void takeStoredStamps(const QC_record &stored);

    // The "q|" line without prefix and line end. A center below 0 writes the
    // query's own center; a record given supplies the keys.
    QString getRecordString(Record *record, int study, int center) const;

    long long pid = 0;
    unsigned int plate = 0;
    unsigned int visit = 0;
    int field = 0;
    int status = 0;
    int level = 1;
    int problem = 0;
    int usage = 0;
    int type = 0;
    int center = 0;
    QString report;
    QString page;
    QString reply;
    QString name;
    QString value;
    QString query;
    QString note;
    QString created;
    QString modified;
    QString resolved;

    bool changed = false;
    bool added = false;
    bool revised = false;
    int resolveMethod = 0;
    int savedStatus = 0;
    bool inTask = false;
    bool inFilter = false;
};

QString qcStatusToLabels(const QString &codes);
QString qcTypeToLabels(const QString &codes);
QString qcUsageToLabels(const QString &codes);

// The queries of one field, at most one per problem code.
class FieldQcList
{
public:
    explicit FieldQcList(int field);
    ~FieldQcList();
    FieldQcList(const FieldQcList &) = delete;
    FieldQcList &operator=(const FieldQcList &) = delete;

    QC_record *addQc(QC_record *q);
    QC_record *takeQc(QC_record *q);
    void deleteQc(int problem);
    void clear();
    QC_record *getQc(int problem) const;
    QList<QC_record *> getAllQc(bool withDeleted) const;
    int count(bool withDeleted) const;
    QList<int> getProbList() const;

    int field;
    QList<QC_record *> queries;
};

// The queries of one record by field. While a page is open, `newMap` is the
// working copy's map, whose queries are seen first.
class QcRecMap
{
public:
    QcRecMap() = default;
    ~QcRecMap();
    QcRecMap(const QcRecMap &) = delete;
    QcRecMap &operator=(const QcRecMap &) = delete;

    FieldQcList *getFieldQcList(int field, bool fromNewMap) const;
    FieldQcList *addFieldQcList(int field, FieldQcList *list);
    QC_record *addQc(QC_record *q);
    QC_record *takeQc(QC_record *q);
    void deleteQc(QC_record *q);
    void deleteAllQc(int field);
    void clear();
    QC_record *getQc(int field, int problem) const;

    QList<QC_record *> getQcList(int field, bool withDeleted) const;
    QList<QC_record *> getAllQc(bool withDeleted) const;
    QList<int> getProbList(int field) const;

    int count(bool withDeleted) const;
    int count(int field, bool withDeleted) const;
    int countOutstanding() const;
    int countResolved() const;
    int countPending() const;
    int countOutstanding(int field) const;
    int countResolved(int field) const;
    int countPending(int field) const;
    int problemCount() const;

    bool viewInterQc() const { return interQc; }
    bool viewInterResQc() const { return interResQc; }
    void setInterQcPerm(bool viewInter, bool viewInterResolved);
    void setNewMapPtr(QcRecMap *map);
    QcRecMap *newMapPtr() const { return newMap; }
    bool isEmpty() const { return lists.isEmpty(); }

    QMap<int, FieldQcList *> lists;

private:
    bool isCounted(const QC_record *q) const;
    bool internalVisible(const QC_record *q, bool resOrPendingTooSuffices) const;
    int countWhere(const QList<QC_record *> &list, int kind) const;

    QcRecMap *newMap = nullptr;
    bool interQc = true;
    bool interResQc = true;
};
