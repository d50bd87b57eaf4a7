#pragma once

// The entries of a batch run log as they are held in memory: records (R),
// fields (V), edit-check procedures (E), the entries they logged (D, S, Q,
// EQ, MQ, MX, M), the run list (HL, HN) and the summary. Every entry kind has
// a key, the values that make two entries the same; a key is known by a
// 32-bit hash of its text and, beside it, by the full text of its values, so
// two different entries whose hashes happen to agree stay two entries.

#include <QHash>
#include <QList>
#include <QString>

class QXmlStreamWriter;
class BatchXmlWriter;
class BatchHist;

// The string hash the log's keys use: our own, unseeded, so a key has the
// same hash in every process.
uint batchStringHash(const QString &text);

// A key as the history tables hold it: its hash, and the text of every value
// it is made of (equal hash and equal text are the same key).
struct BatchHashKey
{
    uint hash = 0;
    QString text;

    bool operator==(const BatchHashKey &other) const { return hash == other.hash && text == other.text; }
    bool operator!=(const BatchHashKey &other) const { return !(*this == other); }
};
size_t qHash(const BatchHashKey &key, size_t seed);

// What the log's writers need of the XML writer: every text made fit for
// XML first (characters XML cannot carry become U+FFFD; a character-data or
// CDATA text has its line ends as a reader gives them back).
namespace BatchXml {
QString attributeText(const QString &text);
QString contentText(const QString &text);
template <class W> void attribute(W *w, const QString &name, const QString &value);
template <class W> void attribute(W *w, const QString &name, qint64 value);
template <class W> void textElement(W *w, const QString &name, const QString &text);
template <class W> void characters(W *w, const QString &text);
template <class W> void cdata(W *w, const QString &text);
} // namespace BatchXml

// --- keys -------------------------------------------------------------

// A record: patient id, visit, plate.
struct BatchK
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;

    QString hashText() const;
    QString keyText() const;
};

// A field processed in a record (its decoded name).
struct BatchVK : BatchK
{
    QString field;

    QString hashText() const;
    QString keyText() const;
};

// An edit-check procedure run on a field: kind ("pn", "fn", "fx", "px" or
// empty) and name.
struct BatchEK : BatchVK
{
    QString procKind;
    QString procName;

    QString hashText() const;
    QString keyText() const;
    void setEK(const BatchEK &other) { *this = other; }
};

struct BatchDK : BatchEK
{
    QString itemField;
    QString oldValue;
    QString newValue;

    QString hashText() const;
    QString keyText() const;
};

struct BatchSK : BatchEK
{
    QString itemField;
    QString text;

    QString hashText() const;
    QString keyText() const;
};

struct BatchQK : BatchEK
{
    int problem = 0;
    int usage = 0;
    int qcType = 0;
    int status = -1;
    QString itemField;
    QString query;
    QString note;
    QString problemLabel;

    QString hashText() const;
    QString keyText() const;
};

struct BatchEQK : BatchQK
{
    QString reply;

    QString hashText() const;
    QString keyText() const;
};

struct BatchMQK : BatchEK
{
    BatchK page;
    int problem = 0;
    int usage = 0;
    int qcType = 0;
    int status = -1;
    QString query;
    QString note;
    QString problemLabel;

    QString hashText() const;
    QString keyText() const;
};

struct BatchMXK : BatchEK
{
    BatchK page;

    QString hashText() const;
    QString keyText() const;
};

struct BatchMK : BatchEK
{
    QString severity;
    QString msgType;
    QString text;

    QString hashText() const;
    QString keyText() const;
};

// The slot of D, S, Q and EQ entries: a procedure acting on one field.
struct BatchEVK : BatchEK
{
    QString itemField;
    int problem = 0;

    QString hashText() const;
    QString keyText() const;
};

// The slot of MQ and MX entries: a procedure acting on one other page.
struct BatchEKK : BatchEK
{
    BatchK page;
    int problem = 0;

    QString hashText() const;
    QString keyText() const;
};

uint qHash(const BatchK &k);
uint qHash(const BatchVK &k);
uint qHash(const BatchEK &k);
uint qHash(const BatchDK &k);
uint qHash(const BatchSK &k);
uint qHash(const BatchQK &k);
uint qHash(const BatchEQK &k);
uint qHash(const BatchMQK &k);
uint qHash(const BatchMXK &k);
uint qHash(const BatchMK &k);
uint qHash(const BatchEVK &k);
uint qHash(const BatchEKK &k);

// --- entries ----------------------------------------------------------

// A check stored a value (D). committed: 0 not done, 1 done, 2 stored after
// being altered to fit the field.
struct BatchD : BatchDK
{
    int runNumber = 0;
    int committed = 0;

    uint getDK() const;
    uint getEVK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    template <class W> void save(W *w) const;
};

// A check added a reason (S).
struct BatchS : BatchSK
{
    int runNumber = 0;
    int committed = 0;

    uint getSK() const;
    uint getEVK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    template <class W> void save(W *w) const;
};

// A check added a query (Q). With multipleQc the problem code splits the
// field's queries into slots of their own.
struct BatchQ : BatchQK
{
    int runNumber = 0;
    int committed = 0;
    bool multipleQc = false;

    uint getQK() const;
    uint getEVK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    // runLog: as the run logger writes it, with the status always.
    template <class W> void save(W *w, bool runLog = false) const;
};

// A check edited, replied to or resolved a query (EQ).
struct BatchEQ : BatchEQK
{
    int runNumber = 0;
    int committed = 0;
    bool multipleQc = false;

    uint getEQK() const;
    uint getEVK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    template <class W> void save(W *w, bool runLog = false) const;
};

// A check added a missing-page query about another page (MQ).
struct BatchMQ : BatchMQK
{
    int runNumber = 0;
    int committed = 0;
    bool multipleQc = false;

    uint getMQK() const;
    uint getEKK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    // runLog: also the status, and QR and NT when they are empty.
    template <class W> void save(W *w, bool runLog = false) const;
};

// A check deleted the missing-page query of another page (MX).
struct BatchMX : BatchMXK
{
    int runNumber = 0;
    int committed = 0;

    uint getMXK() const;
    uint getEKK() const;
    BatchHashKey slotKey() const;
    BatchHashKey itemKey() const;
    template <class W> void save(W *w) const;
};

// A message (M). The record values are those of the record it stood in; they
// are not written back.
struct BatchM : BatchMK
{
    int recStatus = 0;
    int recLevel = 0;
    QString recImage;
    int runNumber = 0;

    uint getMK() const;
    uint getRK() const { return getMK(); }
    uint getVK() const { return getMK(); }
    uint getEK() const { return getMK(); }
    BatchHashKey slotKey() const { return itemKey(); }
    BatchHashKey itemKey() const;
    // runLog: the severity before the type, as the run logger writes them.
    template <class W> void save(W *w, bool runLog = false) const;
};

// --- containers -------------------------------------------------------

// One edit-check procedure run on a field of a record (E).
class BatchE : public BatchEK
{
public:
    BatchE() = default;
    BatchE(const BatchE &) = delete;
    BatchE &operator=(const BatchE &) = delete;
    ~BatchE() { clear(); }

    void clear();
    bool hasLog() const;
    void addBatchD(BatchD *e);
    void addBatchM(BatchM *e);
    void addBatchS(BatchS *e);
    void addBatchQ(BatchQ *e);
    void addBatchEQ(BatchEQ *e);
    void addBatchMQ(BatchMQ *e);
    void addBatchMX(BatchMX *e);
    // Unfiltered with no history; otherwise only the entries the history
    // keeps.
    void save(QXmlStreamWriter *w, const BatchHist *hist) const;

    QList<BatchD *> data;
    QList<BatchM *> messages;
    QList<BatchS *> reasons;
    QList<BatchQ *> queries;
    QList<BatchEQ *> queryEdits;
    QList<BatchMQ *> pageQueries;
    QList<BatchMX *> pageQueryDeletes;
};

// One field of a record (V).
class BatchV : public BatchVK
{
public:
    BatchV() = default;
    BatchV(const BatchV &) = delete;
    BatchV &operator=(const BatchV &) = delete;
    ~BatchV() { clear(); }

    void clear();
    bool hasLog() const;
    void addBatchE(BatchE *e);
    void addBatchM(BatchM *m);
    void save(QXmlStreamWriter *w, const BatchHist *hist) const;

    QList<BatchE *> checks;
    QList<BatchM *> messages;
};

// One record (R with K and A).
class BatchR : public BatchK
{
public:
    BatchR() = default;
    BatchR(const BatchR &) = delete;
    BatchR &operator=(const BatchR &) = delete;
    ~BatchR() { clear(); }

    void clear();
    bool hasLog() const;
    void addBatchV(BatchV *v);
    void addBatchM(BatchM *m);
    void save(QXmlStreamWriter *w, const BatchHist *hist) const;

    int status = 0;
    int level = 0;
    QString image;
    QList<BatchV *> fields;
    QList<BatchM *> messages;
};

// One run of the history list (HN with DT and TM).
struct BatchHN
{
    int fd = 0;
    int cur = 0;
    QString yy;
    QString mm;
    QString dd;
    QString hr;
    QString mi;
    QString sc;
    QString tz;
};

// The history list (HL), oldest run first.
class BatchHL
{
public:
    BatchHL() = default;
    BatchHL(const BatchHL &) = delete;
    BatchHL &operator=(const BatchHL &) = delete;
    ~BatchHL() { clear(); }

    void clear();
    void addHN(BatchHN *hn);
    template <class W> void save(W *w) const;

    QList<BatchHN *> runs;
};

// The counts a run keeps of what it did, as the summary (SUMMARY) gives
// them: the run counts them as it goes, and a history's summary reads them
// back.
struct BatchCounts
{
    int nsmOk = 0;
    int nrOk = 0;
    int ndApply = 0;
    int ndOk = 0;
    int ndNotOk = 0;
    int ndTrunc = 0;
    int nqApply = 0;
    int nqOk = 0;
    int nqNotOk = 0;
    int neqApply = 0;
    int neqOk = 0;
    int neqNotOk = 0;
    int nmqApply = 0;
    int nmqOk = 0;
    int nmqNotOk = 0;
    int nmxApply = 0;
    int nmxOk = 0;
    int nmxNotOk = 0;
    int nmApply = 0;
    int nmOk = 0;

    // Writes the NSM .. NM elements of a summary.
    template <class W> void saveCounts(W *w) const;
};

// The summary of a run (SUMMARY).
struct BatchSum : BatchCounts
{
    int nsec = 0;
    int nodrf = 0;

    void clear() { *this = BatchSum(); }
    template <class W> void save(W *w) const;
};

// One entry table of the history: for each slot the keys of its items, in
// the order they were added.
class BatchHash
{
public:
    void clear()
    {
        table.clear();
        outcomes.clear();
    }
    bool isEmpty() const { return table.isEmpty(); }

    // Reading the earlier log: false when the item repeats the latest of its
    // slot (the reader drops it), else it is appended.
    bool add(const BatchHashKey &slot, const BatchHashKey &item);
    // Before logging: true when the item is new, that is the slot is empty
    // or its latest item differs.
    bool check(const BatchHashKey &slot, const BatchHashKey &item) const;
    // An earlier item met again in this run.
    void mark(const BatchHashKey &slot, const BatchHashKey &item);
    bool exists(const BatchHashKey &slot, const BatchHashKey &item) const;
    // What this run did with an earlier item it met again (the c of its
    // entry), once that is certain; -1 when nothing was recorded.
    void setOutcome(const BatchHashKey &slot, const BatchHashKey &item, int committed);
    int outcome(const BatchHashKey &slot, const BatchHashKey &item) const;

private:
    QHash<BatchHashKey, QList<BatchHashKey>> table;
    QHash<BatchHashKey, QHash<BatchHashKey, int>> outcomes;
};
