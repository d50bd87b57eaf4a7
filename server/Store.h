#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

struct RecordKeys
{
    unsigned study = 0;
    quint64 pid = 0;
    unsigned visit = 0;
    unsigned plate = 0;
};

inline bool operator==(const RecordKeys &a, const RecordKeys &b)
{
    return a.study == b.study && a.pid == b.pid && a.visit == b.visit && a.plate == b.plate;
}

inline size_t qHash(const RecordKeys &k, size_t seed = 0)
{
    return qHashMulti(seed, k.study, k.pid, k.visit, k.plate);
}

struct UserRecord
{
    QString login;
    QString fullName;
    QString email;
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
    QDate expiry;
    bool router = false;
    bool sysAdmin = false;
    QString studyAdmins;
};

// The stand-in's SQLite file: users with salted password hashes, records
// with their queries, reasons, secondary records and lost markers, the
// password-reset requests and the sequence counter. Every value goes in as
// a bound parameter.
class Store
{
public:
    Store() = default;
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool open(const QString &path, QString &error);
    // The file the store was opened from.
    QString path() const { return file; }

    bool begin();
    bool commit();
    void rollback();

    bool user(const QString &login, UserRecord &out);
    bool putUser(const UserRecord &user);
    bool addResetRequest(const QString &login, const QString &email);
    int resetRequestCount();

    // Record lines are kept as the text after the "d|", "q|", "r|" or "i|"
    // tag, every field followed by "|".
    QString record(const RecordKeys &k);
    bool putRecord(const RecordKeys &k, const QString &line);
    bool deleteRecord(const RecordKeys &k); // with its queries, reasons and secondaries
    bool deleteRecordLine(const RecordKeys &k); // the record alone
    QString lostMarker(const RecordKeys &k);
    bool putLostMarker(const RecordKeys &k, const QString &line);
    bool deleteLostMarker(const RecordKeys &k);
    QStringList queries(const RecordKeys &k);
    QString query(const RecordKeys &k, int field, int problem);
    bool putQuery(const RecordKeys &k, int field, int problem, const QString &line);
    bool deleteQuery(const RecordKeys &k, int field, int problem);
    QStringList reasons(const RecordKeys &k);
    QString reason(const RecordKeys &k, int field);
    bool putReason(const RecordKeys &k, int field, const QString &line);
    bool deleteReason(const RecordKeys &k, int field);
    QStringList secondaries(const RecordKeys &k);
    // All a page holds at its keys, read in one go: the record (empty for a
    // page never saved), its secondaries by image, queries by field and
    // problem, reasons by field, and its lost marker (empty when none).
    struct PageLines
    {
        QString record;
        qint64 recordRow = 0; // the record's row, 0 for none
        QStringList secondaries;
        QStringList queries;
        QStringList reasons;
        QString lostMarker;
    };
    PageLines pageLines(const RecordKeys &k);
    // The record saved at a page read in the same transaction: the row
    // read is changed in place by its row number when the line keeps its
    // image, and otherwise the line is added or put over the row at once;
    // whatever was written at the keys since the read, the line ends up
    // stored there all the same.
    bool putRecord(const RecordKeys &k, const QString &line, const PageLines &read);
    bool deleteSecondary(const RecordKeys &k, const QString &image);
    bool putSecondary(const RecordKeys &k, const QString &image, const QString &line);
    // The images a client attached to a page (attachsecondary): documents
    // and photos of its own, not pages on which a plate's fields were
    // written.
    bool markAttached(unsigned study, const QString &image);
    bool isAttached(unsigned study, const QString &image);
    // Moves the page's secondary images to the new keys, and its queries
    // and reasons too when withQueries is set (else they are removed), each
    // line's keys with them (a secondary image's line keeps its own plate).
    bool moveMeta(const RecordKeys &from, const RecordKeys &to, bool withQueries = true);
    // Removes the page's queries and reasons, keeping its record and images.
    bool deleteMeta(const RecordKeys &k);

    struct Row
    {
        RecordKeys keys;
        QString line;
    };
    // Records and lost markers of a patient (pid 0 with all = every patient).
    QList<Row> records(unsigned study, quint64 pid, bool allPatients = false);
    QList<Row> lostMarkers(unsigned study, quint64 pid, bool allPatients = false);
    // The pages that carry the image, as primary or secondary image: each
    // page's record line (a secondary's own line when the page has none).
    QList<Row> pagesWithImage(unsigned study, const QString &image);
    // The same for every image whose name begins with the prefix (the
    // pages of one fax, "2612/0001").
    QList<Row> pagesWithImagePrefix(unsigned study, const QString &prefix);

    // What a pass over a study's pages reads: the patients in the spans
    // (sorted, apart, each first to last), or every patient; one plate, or
    // every plate (plate < 0).
    struct ScanKeys
    {
        bool allPids = true;
        QList<QPair<quint64, quint64>> pids;
        qint64 plate = -1;
        // The lines cut to their first two fields (status and level), for
        // a pass that reads no more of them.
        bool heads = false;
        // The records of the pages that hold queries (or reasons) alone,
        // found by those tables: a pass that reads nothing else of the
        // study never walks the pages without them.
        enum class Holding { Any, Queries, Reasons };
        Holding holding = Holding::Any;
    };
    // A place in the key order (pid, visit, plate) that a read goes on
    // after; -1 stands before every key of its place.
    struct KeyPoint
    {
        qint64 pid = -1;
        qint64 visit = -1;
        qint64 plate = -1;
    };
    // Where a pass stands: the span it reads, whether it has begun it and
    // the last key it returned. The spans are kept as the store orders its
    // pids (as signed numbers: a pid past the largest signed one comes
    // first), so that a pass goes through the pages in the store's order.
    struct ScanPlace
    {
        QList<QPair<qint64, qint64>> spans;
        bool prepared = false;
        qsizetype span = 0;
        bool inSpan = false;
        KeyPoint after;
        bool done = false;
    };
    enum class Table { Records, LostMarkers };
    enum class Meta { Queries, Reasons };
    // The next rows of the pass (records or lost markers in key order, the
    // keys asked alone), of one span, at most most rows or about mostBytes
    // of lines; place moves on past them, and is done once the keys hold no
    // more. Every read is a statement of its own begun after the last key
    // returned, so nothing stays open between them, and a row changed
    // behind the pass is not seen again.
    QList<Row> nextRows(
        Table table, unsigned study, const ScanKeys &keys, ScanPlace &place, int most, qsizetype mostBytes);
    // The query or reason lines of the pages after from up to to (and of
    // the plate, when not negative) in key order, each page's lines in
    // field (and problem) order.
    QList<Row> metaLines(Meta meta, unsigned study, const KeyPoint &from, const KeyPoint &to, qint64 plate);
    // The same lines counted in one grouped read: per page, per status
    // (the line's first field), problem (its fifteenth), use (its
    // twenty-second) and field (its eighth, which the reader's rights ask),
    // as the line holds them; reasons have no problem or use, and count by
    // status and field.
    struct MetaCount
    {
        RecordKeys keys;
        QString status;
        QString problem;
        QString use;
        QString field;
        qint64 count = 0;
    };
    QList<MetaCount> metaCounts(Meta meta, unsigned study, const KeyPoint &from, const KeyPoint &to, qint64 plate);

    // The next image name number of this week ("yyww", the ISO week and its
    // year), 0 to 9999, taken by the login: never one given before in the
    // same week. None when the week's numbers are all given, or when the
    // login has taken its share of them: one user never leaves the others
    // without names.
    enum class Sequence { Given, WeekFull, ShareTaken, Failed };
    static constexpr qint64 sequenceShare = 1000;
    Sequence nextSequence(const QString &login, QString &week, int &number);
    // This week as image names give it ("yyww").
    static QString thisWeek();
    // A new image name prefix ("2651R1001") of this week for the login,
    // which is remembered as its owner with the study it was asked in (the
    // newest keptPrefixes of each login).
    static constexpr qint64 keptPrefixes = 1000;
    Sequence nextPrefix(const QString &login, unsigned study, QString &prefix);
    // The login and study the prefix was given to; false when none was.
    bool prefixOwner(const QString &prefix, QString &login, unsigned &study);

    // Images a login stored ahead of their pages that a page names now,
    // under each of their names: the store notes each that a page stops
    // naming (its record or secondary line goes, or names another image),
    // in the write's own transaction, so that the image counts again for its
    // login. Kept for the life of the open file, in its temporary tables.
    bool watchNamedImage(const QString &login, unsigned study, const QString &file, const QStringList &names);
    // The images of the login a page stopped naming since they were
    // watched, (study, file) each, no longer watched.
    QList<QPair<unsigned, QString>> imagesNoLongerNamed(const QString &login);

    // The statements prepared once and kept for the life of the file: those
    // not in use, and the texts kept at all, by the address of a fixed SQL
    // text and by the text of one composed as the program runs.
    struct Statements
    {
        sqlite3 *db = nullptr;
        QHash<const char *, sqlite3_stmt *> idleFixed;
        QSet<const char *> keptFixed;
        QHash<QByteArray, sqlite3_stmt *> idle;
        QSet<QByteArray> kept;
    };

private:
    bool exec(const char *sql);
    bool addRecord(const RecordKeys &k, const QString &line, const QString &image);
    bool addImageColumn();
    bool watchNamedImages();
    void lengthenLog(const QString &path);
    // A write that may give the page a secondary, query, reason or marker.
    void mayAddMeta(const RecordKeys &k) { recordOnly.remove(k); }
    QString file;
    sqlite3 *db = nullptr;
    Statements statements;
    // Pages read to hold their record alone (no secondary, query, reason
    // or lost marker): a page read again looks up its record only. Every
    // write that may add such a line to a page takes the page out, and any
    // rollback (which may bring back lines that a read within it did not
    // find) forgets them all.
    QSet<RecordKeys> recordOnly;
};

// The store as it stood at one moment, read on a connection of its own by
// work done off the server's thread (the store's own connection serves that
// thread alone). The store's log lets the server save on meanwhile, and
// every read of the snapshot is of the one read transaction its first read
// begins: all of them see the store as it stood then, whatever is saved
// while they go on. A store that cannot be read says so by failure(), and
// gives nothing; the reads after a failure give nothing either.
class StoreSnapshot
{
public:
    explicit StoreSnapshot(QString path)
        : file(std::move(path))
    { }
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot &) = delete;
    StoreSnapshot &operator=(const StoreSnapshot &) = delete;

    // The record line at the keys, as Store::record; empty when none is
    // stored, or when the store cannot be read.
    QString record(const RecordKeys &k);
    // The record lines stored of the patient, each with its visit and
    // plate; none when the store cannot be read.
    struct PatientRecord
    {
        unsigned visit = 0;
        unsigned plate = 0;
        QString line;
    };
    QList<PatientRecord> recordsOf(unsigned study, quint64 pid);
    // Why the store could not be read; empty while it could.
    QString failure() const { return error; }

private:
    bool begin();
    void fail();

    QString file;
    sqlite3 *db = nullptr;
    sqlite3_stmt *recordRead = nullptr;
    sqlite3_stmt *patientRead = nullptr;
    bool begun = false;
    QString error;
};
