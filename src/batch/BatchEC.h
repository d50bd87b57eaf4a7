#pragma once

// The batch edit-check handler: answers the built-ins while a batch run
// checks records unattended. Nothing is ever shown: what would be a dialog
// becomes a run-log entry, and assignments change the working copy of the
// record being processed. One handler serves the whole process; the edit
// check compiler makes it the first time it runs.

#include "editcheck/EcHandler.h"
#include "editcheck/EcProcCalls.h"
#include "entry/EntryTypes.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class BatchEdit;
class BatchLog;
class BatchTrigger;
class DEdavor;
class FieldData;
class PageData;
class QC_record;
class Plate;
class QTextStream;
class Record;
class Study;
struct TriggerData;

class BatchEC : public EcHandler
{
    Q_OBJECT
public:
    explicit BatchEC(QObject *parent = nullptr);
    ~BatchEC() override;

    virtual void init();
    virtual void reset();

    void setDEdavor(DEdavor *runner);
    void setBatchEdit(BatchEdit *edit);
    void setBatchLog(BatchLog *log);
    BatchLog *getBatchLog() const;
    void setBatchEditList(const QStringList &names) { batchEditList = names; }
    void setBatchName(const QString &name) { batchName = name; }
    void setStudy(Study *s);

    void appendErrorString(const QString &text) override;
    // The compile messages under a heading with the counts.
    QString getErrorString() const;

    void setBatchMoveto(int field) { batchMoveto = field; }
    int getBatchMoveto() const { return batchMoveto; }
    void setBatchMoveField(bool on) { batchMoveField = on; }
    bool isBatchMoveField() const { return batchMoveField; }
    void setAutoReasonOff(bool off) { autoReasonOff = off; }
    bool isAutoReasonOff() const { return autoReasonOff; }

    // Trace: level 0 to 5, and only with a stream.
    void setTrace(int level, QTextStream *stream);
    int traceLevel() const;
    void beginTrace();
    void endTrace();
    void addTraceMarker(const QString &text);

    // The record being processed (its working copy behind its new-record
    // pointer) and the field whose procedures run next.
    void setRecord(Record *record, PageData *pageData, TriggerData *trigger);
    void setFieldData(FieldData *field, EC_ProcType type);
    int execProc(const QString &list, EC_ProcType type);
    // Whether execProc would run any call of the list: one the batch's
    // checks and the queued page's checks take in.
    bool runsAnyCall(const QString &list);
    bool isFieldReady() const { return fieldReady; }

    // Built-ins.
    int ask_handler(const QString &, int defaultAnswer, const QString &, const QString &) override
    {
        return defaultAnswer;
    }
    int direction_handler() override { return 1; }
    int moveto_handler(int field) override;
    int batch_handler() override { return 1; }
    int stay_handler(int flag) override { return flag; }
    QByteArray accessinfo_handler(int) override { return QByteArrayLiteral("normal"); }
    void autoreason_handler(int on) override { autoReasonOff = !on; }
    QByteArray mode_handler() override { return QByteArrayLiteral("batch"); }
    QByteArray view_handler() override { return QByteArrayLiteral("batch"); }
    int password_handler(const char *, int, bool, bool, bool) override { return 1; }
    QByteArray capture_handler(const char *, const char *, const char *) override { return QByteArray(""); }
    QByteArray prefinfo_handler(const char *) override { return QByteArray(""); }
    QByteArray task_handler(int, quint64, unsigned, unsigned) override { return batchName.toUtf8(); }
    int tool_handler(const QString &name) override;
    int center_handler(quint64 id) override;
    QByteArray role_handler(quint64 id, unsigned visit, unsigned plate) override;
    int perms_handler(quint64 id, unsigned visit, unsigned plate) override;
    QByteArray whoami_handler() override;
    QStringList missing_handler(const QString &value) override;
    int legal_handler(unsigned plate, int field, const QString &value) override;
    int illegal_handler(int field, int) override;
    int field_changed_handler(int index) override;
    int message_handler(int kind, const QString &text) override;
    int mail_handler(const char *to, const char *replyTo, const char *line1, const char *line2) override;
    int metastatus_handler(const char *patients, const char *visits, const char *plates, const char *type,
        const char *statuses, const char *problems, const char *uses) override;
    int trigger_handler(
        quint64 id, unsigned visit, unsigned plate, int status, int level, const char *names, int action) override;
    QByteArray getseq_handler(quint64 id, unsigned plate) override;
    QByteArray execute_handler(const char *name, const char *args) override;
    int getrecord_handler(quint64 id, unsigned visit, unsigned plate, QByteArray &out) override;
    QByteArray lookup_handler(const char *table, const char *key, const char *defaultValue, int) override;

    // Query and reason built-ins: the record being processed changes through
    // the record processor; a missing-page query of another page is written
    // to the server at once.
    EC_QUERY_AND_REASON_BUILTINS

public slots:
    virtual void slotCompile(bool) { }
    virtual void slotRunLongJob(bool) { }

private:
    // A server-style warning in the run log, when there is one.
    void report(const QString &text) { message_handler(77, text); }
    // Where the look-up just made found nothing because a line of its reply
    // does not fit the page asked for, the run log says so.
    void tellMisfit();
    // The check's answer; logged is what the log takes as done (1 only for a
    // page the server took).
    int putOtherPage(quint64 id, unsigned visit, unsigned plate, const QByteArray &body, int &logged);
    void writeTrace(const QString &line);
    void setWorkText(const QByteArray &text);
    Record *workCopy() const;
    bool hasLiveRecord() const;
    bool isCurrentKeys(quint64 id, unsigned visit, unsigned plate) const;
    int newItemLevel() const;
    int writeLevel() const;
    QString fieldName(int field) const;

    // A study has few lists; a process that meets many starts afresh.
    EcProcCalls procCalls { 4096 };
    bool takesCall(const EcProcCall &call) const;

    QByteArray recBuffer;
    QByteArray startBuffer;
    QByteArray moduleName;
    bool fieldReady = false;
    int procType = 0;
    QPointer<DEdavor> batch;
    QPointer<BatchLog> batchLog;
    QPointer<Study> study;
    BatchEdit *batchEdit = nullptr;
    BatchTrigger *batchTrigger = nullptr;
    Record *record = nullptr;
    Plate *plate = nullptr;
    PageData *pageData = nullptr;
    FieldData *fieldData = nullptr;
    TriggerData *triggerData = nullptr;
    QString batchName;
    QStringList batchEditList;
    int batchMoveto = 0;
    bool batchMoveField = false;
    bool autoReasonOff = false;
    bool newRecord = true;
    QTextStream *traceStream = nullptr;
};

class BATCH
{
public:
    static void setBatchHandler(BatchEC *handler);
    static BatchEC *getBatchHandler();
};
