#pragma once

#include "batch/BatchTrigger.h"
#include "entry/EdcWork.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class BatchEC;
class BatchLog;
class DEdavor;
class FieldData;
class PageData;
class PageDataMap;
class RecKeyList;
class Record;
class QC_record;
class RSN_record;
class Study;

// The record processor of a batch run: runs the page's edit checks on a
// working copy of one record and writes back what changed, as the batch's
// APPLY setting allows, in one putrecord request.
class BatchEdit : public QObject
{
    Q_OBJECT
public:
    explicit BatchEdit(DEdavor *runner);
    ~BatchEdit() override;

    void setBatchApply(int which)
    {
        whichMode = which;
        applyFlags = which;
    }
    int currentWhichMode() const { return whichMode; }
    void setSignLevel(int level) { signLevel = level; }
    int signOffLevel() const { return signLevel; }
    void setWorkMode(EDC_Work mode) { work = int(mode); }
    int workMode() const { return work; }
    void setWhenMode(int when) { whenMode = when; }
    int currentWhenMode() const { return whenMode; }
    void setBatchMovetoMax(int limit) { movetoMax = limit; }
    void setMakeTaskKey(bool on) { makeTaskKey = on; }
    void setBatchRsn(const QString &text) { batchRsn = text; }
    QString currentBatchRsn() const { return batchRsn; }
    void setBatchLog(BatchLog *log);
    // A run begins: the fields' procedure names are read afresh from the
    // study on first use, then kept for the run.
    void beginRun() { procNames.clear(); }
    PageDataMap *getPageDataMap() const { return pageDataMap; }
    BatchTrigger *batchTrigger() const { return trigger; }

    bool execRecord(Record *record);
    bool ecPlateEnter();
    bool ecFieldProcs();
    bool ecPlateLeave();
    bool execEnterProc(FieldData *field, bool own);
    bool execLeaveProc(FieldData *field, bool own);
    Record *newRecord(int plate);
    int problemCnt() const;
    // Whether a field of the working copy shows a problem (problemCnt() > 0).
    bool hasProblem() const;

    // Query and reason operations of the checks. They change the working
    // copy only; the record's own queries and reasons stay as read and serve
    // as the saved versions that decide what is written.
    bool ecAddQc(
        FieldData *fd, Record *rec, int problem, const QString &query, int usage, int type, const QString &note);
    bool ecModifyQc(FieldData *fd, Record *rec, int &problem, const QString &query, int usage, int type,
        const QString &note, int status, const QString &reply, bool stampReply);
    bool ecDeleteQc(FieldData *fd, Record *rec, int &problem);
    void ecResolveQc(
        FieldData *fd, Record *rec, bool valueChanged, const QString &value, bool valueAccepted, bool missingCode);
    QString ecAddReason(FieldData *fd, Record *rec, const QString &text);
    bool isNeedReason(int recordIndex, const QString &value) const;
    // Whether the page being processed was made here rather than read.
    void setNewPage(bool on) { newPage = on; }

    // The pages the record's checks queued: run after the record is
    // written and unlocked, then the queue is emptied and every page
    // unlocked, whatever happened.
    bool runTriggerQueue(bool recordOk);
    bool runTrigger(TriggerData *entry);
    bool getSequence(QString &name);
    Record *newRecord(quint64 id, unsigned visit, unsigned plate) const { return trigger->newRecord(id, visit, plate); }

    // The body the last record sent, for tests and the log.
    QByteArray lastBody() const { return body; }

private:
    // The four procedure lists of a field: entry, exit, page entry, page
    // exit.
    struct ProcNames
    {
        QString entry;
        QString exit;
        QString pageEntry;
        QString pageExit;
    };
    const ProcNames &procsOf(const FieldData *fd);
    bool walk(bool plateEnter);
    int workLevel(const Record *rec) const;
    int firstProblem(Record *rec, int field) const;
    QC_record *workingQc(Record *rec, int field, int problem);
    bool ready() const;
    QByteArray dataLine() const;
    // The "q|" and "r|" lines of a query or reason on the working copy: its
    // modified time left to the server when it is the saved one, and its
    // times matched to the saved one's.
    QByteArray queryLine(QC_record *q, QC_record *saved, int studyNumber, int site) const;
    QByteArray reasonLine(RSN_record *rsn, RSN_record *saved, int studyNumber) const;
    // Sends the page's lines in one putrecord (nothing when there are none:
    // true); on the server's 200 the log learns which kinds it took and the
    // page joins the task keys.
    bool saveLines(quint64 id, unsigned visit, unsigned plate, const QByteArray &data, const QByteArray &queryLines,
        const QByteArray &reasonLines);
    // Makes r the current record (entry the queued page it is, when one is)
    // and forgets the previous record's page, field, body and handler state.
    void startRecord(Record *r, TriggerData *entry);

    QPointer<DEdavor> runner;
    QPointer<BatchEC> handler;
    QPointer<Study> study;
    Record *record = nullptr;
    Record *workingCopy = nullptr;
    BatchTrigger *trigger = nullptr;
    TriggerData *triggerData = nullptr;
    FieldData *fieldData = nullptr;
    PageDataMap *pageDataMap = nullptr;
    PageData *pageData = nullptr;
    int signLevel = 1;
    int work = 3;
    RecKeyList *taskKeys = nullptr;
    bool makeTaskKey = false;
    int whenMode = 0;
    int whichMode = 0;
    int applyFlags = 0;
    int movetoMax = 20;
    QString batchRsn;
    QPointer<BatchLog> batchLog;
    QByteArray body;
    bool newPage = false;
    QHash<const FieldData *, ProcNames> procNames;
};
