#pragma once

// The run logger of a batch: writes one batch run into the LOG action's log
// text while the records are processed (record, field and edit-check frames
// written only when something is logged in them, the entries the checks
// made, the summary), merges an earlier log that keeps its history, and
// writes the log file once, when the run ends. It also writes the output
// retrieval file's key lines.

#include "batch/BatchEntries.h"
#include "entry/EntryTypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class Batch;
class BatchActionLog;
class BatchActionOdrf;
class BatchHist;
class Field;
class QFile;
class QXmlStreamReader;
class BatchXmlWriter;
class QcProbMap;
class Record;

// The lines of a record's save (putrecord) that an entry goes with.
enum BatchSavedLines {
    BatchSavedData = 1,
    BatchSavedQueries = 2,
    BatchSavedReasons = 4,
};

// An entry a check made on the record being processed: done only once the
// server has taken the record's lines of its kind.
struct LOG_PENDING
{
    int lines = 0;
    int BatchCounts::*ok = nullptr;
    int BatchCounts::*notOk = nullptr;
    // Where its c="1" or c="2" stands in the log text; -1 when not written.
    qsizetype digit = -1;
    // For an entry an earlier run logged already: tells the history it is
    // done, once the record's save is known.
    std::function<void()> done;
};

// The record being processed.
struct LOG_RECORD
{
    Record *record = nullptr;
    bool written = false;
    bool keyWritten = false;
    QString comment;
    int qOk = 0;
    int eqOk = 0;
    int mqOk = 0;
    int mxOk = 0;
    int dOk = 0;
    int dTrunc = 0;
    // The entries waiting for the record's save, and the lines (BatchSavedLines)
    // the server answered 200 to.
    QList<LOG_PENDING> pending;
    int saved = 0;
};

// The field being processed.
struct LOG_FIELD
{
    Field *field = nullptr;
    bool written = false;
};

// The edit-check procedure being run.
struct LOG_EC
{
    EC_ProcType type = EC_PROC_PAGE_ENTRY;
    QString name;
    bool written = false;

    QString typeName() const;
};

class BatchLog : public QObject, public BatchCounts
{
    Q_OBJECT
public:
    BatchLog();
    ~BatchLog() override;
    BatchLog(const BatchLog &) = delete;
    BatchLog &operator=(const BatchLog &) = delete;

    void setBatch(Batch *b);
    void setInput(const QString &folder, const QString &source);
    void setQcProbMap(QcProbMap *map) { probMap = map; }
    void setMultipleQcEnabled(bool on);

    // The run's frame. logStart false: errorText says why and no record is
    // to be processed. logEnd false: the log file could not be written (the
    // earlier file stays whole) and errorText says so.
    bool logStart(int studyNumber, const QString &user, const QString &styleSheet);
    void logSummary();
    bool logEnd();
    bool readHistoryHL(QString &error);
    bool readHistoryR(QString &error);

    bool logRecordStart(Record *record);
    // The record's save: the server answered 200 to its lines of these kinds
    // (BatchSavedLines). What its checks did counts as done only for them.
    void logRecordSaved(int lines);
    void logRecordEnd(const QString &result);
    void logBadRecord(qint64 patientId, int visit, int plate, const QString &message);
    bool logFieldStart(Field *field);
    void logFieldEnd();
    bool logEcStart(EC_ProcType type, const QString &name);
    void logEcEnd();

    void logData(int committed, const QString &field, const QString &oldValue, const QString &newValue);
    void logRsn(int committed, const QString &field, const QString &text, bool changed);
    void logAddQc(int problem, int usage, int type, int status, int committed, const QString &field,
        const QString &query, const QString &note);
    void logEditQc(int problem, int usage, int type, int status, int committed, const QString &field,
        const QString &query, const QString &note, const QString &reply, bool changed);
    void logAddMpQc(int problem, int usage, int type, int status, int committed, qint64 patientId, int visit, int plate,
        const QString &query, const QString &note);
    void logDelMpQc(int committed, qint64 patientId, int visit, int plate);
    void logEcMsg(const QString &type, const QString &text);
    void logEcSvrMsg(const QString &severity, const QString &type, const QString &text);

    // A field's decoded name and short name, as the log and the checks'
    // messages give them: decoded once a run.
    QString decodedName(const Field *field) const;
    QString decodedShortName(const Field *field) const;

    void logOdrf();
    bool doLogRecord();
    bool doLogField();
    bool doLogEc();

    QcProbMap *probMap = nullptr;
    bool multipleQc = false;
    QString src;
    QString cwd;
    Batch *batch = nullptr;
    BatchActionLog *log = nullptr;
    BatchActionOdrf *odrf = nullptr;
    QFile *logFile = nullptr;
    BatchXmlWriter *writer = nullptr;
    QElapsedTimer runClock;
    QString startTimeText;
    QString errorText;

    int nodrfOk = 0;

    LOG_RECORD *recordCtx = nullptr;
    LOG_FIELD *fieldCtx = nullptr;
    LOG_EC *ecCtx = nullptr;
    int runNumber = 1;
    bool logOn = false;
    bool odrfOn = false;
    BatchHist *hist = nullptr;
    bool historyMode = false;
    int lastRunNumber = 0;
    QXmlStreamReader *historyReader = nullptr;

private:
    // The entry countEntry just made waits for the record's save.
    bool pendingNew = false;
    // Whether an entry is logged: the LOG action logs everything, or its
    // "which" selects the entry.
    bool selects(int which, int kinds, bool changed) const;
    bool logSelects(int kinds, bool changed = true) const;
    void keyRule(int kinds, bool changed = true);
    bool framesReady() const;
    void openFrames();
    template <class E> void fillKey(E &entry) const;
    // Keeps the rule that writes the record key, and says whether the log
    // takes an entry of these kinds.
    bool selectEntry(int kinds, bool changed = true);
    // Logs a message of the edit check (severity empty) or of the server,
    // counted in count.
    void logMessage(int &count, const QString &severity, const QString &type, const QString &text);
    // Counts an entry the check made: one refused at once, or one that goes
    // with the record's save (lines), counted when the save is known; false
    // where no frames are open to log it in.
    bool countEntry(
        int committed, int BatchCounts::*ok, int BatchCounts::*notOk, int LOG_RECORD::*recordOk, int lines = 0);
    // The entry just counted, written from the text position from on: its
    // outcome digit is set right when the record's save is known.
    void notePending(qsizetype from);
    // The entry just counted, met again in the history: the history learns
    // that this run did it when it did (at once, or with the record's save).
    template <class E> void noteMet(const E &compared);
    void noteMet(const BatchM &) { }
    // Settles the record's entries by its save: done for the lines the
    // server took, not done (their c made 0) for the rest.
    void settleRecord();
    // Moves the text written so far into the LOG action's log text, where
    // it is held packed: only the text since the last settled record stays
    // open to the outcome digits.
    void flushText();
    // The steps of logStart, which then moves what they wrote into the log
    // text.
    bool startLog(int studyNumber, const QString &user, const QString &styleSheet);
    // The text the writer writes into, from the last settled record on.
    QString building;
    // Where the entries kept from earlier runs go in the log text: after the
    // history marker; -1 without one.
    qsizetype historyPiece = -1;
    template <class Q>
    void fillQuery(Q &q, int problem, int usage, int type, int status, int committed, const QString &query,
        const QString &note) const;
    // Writes an entry unless the history holds it already (compared, the
    // entry as a history reads it back): then the history marks it as met.
    template <class E, class... Save>
    void writeEntry(const E &entry, const E &compared, bool (BatchHist::*check)(const E *) const,
        void (BatchHist::*met)(const E *), Save... save);
    void closeLogFile();
    // The decoded names (first) and short names (second) of this run.
    mutable QHash<const Field *, QPair<QString, QString>> fieldNames;
    const QPair<QString, QString> &namesOf(const Field *field) const;
};
