#include "Store.h"

#include "PageLines.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One prepared statement with bound values, taken from the store's cache
// and given back reset on scope exit. A statement that is still being
// stepped further up (the same text asked for again) is prepared afresh
// for this use and finalised after it. A fixed text (a literal, there for
// the program's life) is found by its address, a composed one by its text.
// Only a character array is taken as fixed: a pointer into a text composed
// as the program runs, whose address a later text may take, is never given
// the statement prepared for another.
class Stmt
{
public:
    template <size_t N>
    Stmt(Store::Statements &cache, const char (&fixedSql)[N])
        : Stmt(cache, static_cast<const char *>(fixedSql), Fixed())
    { }
    Stmt(Store::Statements &cache, const QByteArray &sql)
        : cache(cache)
    {
        const auto it = cache.idle.find(sql);
        if (it != cache.idle.end()) {
            st = it.value();
            key = it.key();
            cache.idle.erase(it);
            kept = true;
            return;
        }
        if (prepare(sql.constData()) && !cache.kept.contains(sql)) {
            key = sql;
            cache.kept.insert(key);
            kept = true;
        }
    }
    ~Stmt()
    {
        if (!kept) {
            sqlite3_finalize(st);
            return;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (fixed)
            cache.idleFixed.insert(fixed, st);
        else
            cache.idle.insert(key, st);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(st, ++n, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(const QByteArray &v)
    {
        sqlite3_bind_blob(st, ++n, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(qint64 v)
    {
        sqlite3_bind_int64(st, ++n, v);
        return *this;
    }
    Stmt &keys(const RecordKeys &k)
    {
        return bind(qint64(k.study)).bind(qint64(k.pid)).bind(qint64(k.visit)).bind(qint64(k.plate));
    }
    bool step() { return st && sqlite3_step(st) == SQLITE_ROW; }
    bool run() { return st && sqlite3_step(st) == SQLITE_DONE; }
    QString text(int col) const
    {
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    }
    QByteArray blob(int col) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col));
    }
    qint64 integer(int col) const { return sqlite3_column_int64(st, col); }

private:
    struct Fixed
    {
    };
    Stmt(Store::Statements &cache, const char *fixedSql, Fixed)
        : cache(cache)
        , fixed(fixedSql)
    {
        const auto it = cache.idleFixed.find(fixedSql);
        if (it != cache.idleFixed.end()) {
            st = it.value();
            cache.idleFixed.erase(it);
            kept = true;
            return;
        }
        if (prepare(fixedSql) && !cache.keptFixed.contains(fixedSql)) {
            cache.keptFixed.insert(fixedSql);
            kept = true;
        }
    }

    bool prepare(const char *sql)
    {
        return sqlite3_prepare_v3(cache.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK && st;
    }

    Store::Statements &cache;
    const char *fixed = nullptr;
    QByteArray key;
    bool kept = false; // false for a statement of this use alone
    sqlite3_stmt *st = nullptr;
    int n = 0;
};

const char *const schema = R"(
CREATE TABLE IF NOT EXISTS users(login TEXT PRIMARY KEY, fullname TEXT, email TEXT, salt BLOB, hash BLOB,
  iterations INTEGER, expiry TEXT, router INTEGER, sysadmin INTEGER, studyadmins TEXT);
CREATE TABLE IF NOT EXISTS resets(login TEXT, email TEXT, at TEXT);
CREATE TABLE IF NOT EXISTS records(study INTEGER, pid INTEGER, visit INTEGER, plate INTEGER, line TEXT, image TEXT,
  PRIMARY KEY(study, pid, visit, plate));
CREATE TABLE IF NOT EXISTS lost(study INTEGER, pid INTEGER, visit INTEGER, plate INTEGER, line TEXT,
  PRIMARY KEY(study, pid, visit, plate));
CREATE TABLE IF NOT EXISTS queries(study INTEGER, pid INTEGER, visit INTEGER, plate INTEGER, field INTEGER,
  problem INTEGER, line TEXT, PRIMARY KEY(study, pid, visit, plate, field, problem));
CREATE TABLE IF NOT EXISTS reasons(study INTEGER, pid INTEGER, visit INTEGER, plate INTEGER, field INTEGER,
  line TEXT, PRIMARY KEY(study, pid, visit, plate, field));
CREATE TABLE IF NOT EXISTS secondary(study INTEGER, pid INTEGER, visit INTEGER, plate INTEGER, image TEXT,
  line TEXT, PRIMARY KEY(study, pid, visit, plate, image));
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER);
CREATE TABLE IF NOT EXISTS attached(study INTEGER, image TEXT, PRIMARY KEY(study, image));
CREATE TABLE IF NOT EXISTS prefixes(prefix TEXT PRIMARY KEY, login TEXT, study INTEGER);
CREATE INDEX IF NOT EXISTS prefixes_login ON prefixes(login);
)";

// The pages that carry an image are found by it: the record's image (the
// line's third field) is kept beside the line, and both tables are indexed
// by it.
const char *const imageIndexes = R"(
CREATE INDEX IF NOT EXISTS records_image ON records(study, image);
CREATE INDEX IF NOT EXISTS secondary_image ON secondary(study, image);
)";

// A plate's pages are read by the plate (an export, a search of one plate)
// without passing over every other page of the study, and so are its
// queries (a search of one plate's pages with queries). A store made before
// the index gets it at its next opening.
const char *const plateIndex = R"(
CREATE INDEX IF NOT EXISTS records_plate ON records(study, plate, pid, visit);
CREATE INDEX IF NOT EXISTS queries_plate ON queries(study, plate, pid, visit);
)";

// vxfield(line, n): the line's field n (from 0) as text, empty past its
// last field, as the lines are split everywhere else: a grouped count reads
// the fields it groups by without a line going out of the store.
void lineField(sqlite3_context *context, int, sqlite3_value **args)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    const sqlite3_int64 wanted = sqlite3_value_int64(args[1]);
    if (!text || wanted < 0) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    int from = 0;
    for (sqlite3_int64 field = 0; field < wanted && from < size; ++field) {
        const void *bar = std::memchr(text + from, '|', size_t(size - from));
        from = bar ? int(static_cast<const char *>(bar) - text) + 1 : size;
    }
    const void *bar = from < size ? std::memchr(text + from, '|', size_t(size - from)) : nullptr;
    const int end = bar ? int(static_cast<const char *>(bar) - text) : size;
    sqlite3_result_text(context, text + from, end - from, SQLITE_TRANSIENT);
}

// vxhead(line, n): the line up to its n-th "|" (the whole line when it
// has fewer), which holds its first n fields as the line does.
void lineHead(sqlite3_context *context, int, sqlite3_value **args)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    sqlite3_int64 bars = sqlite3_value_int64(args[1]);
    int end = 0;
    while (text && bars > 0 && end < size) {
        const void *bar = std::memchr(text + end, '|', size_t(size - end));
        end = bar ? int(static_cast<const char *>(bar) - text) + 1 : size;
        --bars;
    }
    sqlite3_result_text(context, text ? text : "", text ? end : 0, SQLITE_TRANSIENT);
}

// The image a record line names: its third field.
QString imageOf(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0)
        return QString();
    const qsizetype third = line.indexOf(QLatin1Char('|'), second + 1);
    return line.mid(second + 1, third < 0 ? -1 : third - second - 1);
}

const char *const keyWhere = " WHERE study=? AND pid=? AND visit=? AND plate=?";

// The pages the log holds before they are copied into the file.
constexpr qint64 checkpointPages = 100;

} // namespace

Store::~Store()
{
    // Every statement is back in the cache by now; the file closes only
    // once they are finalised.
    for (sqlite3_stmt *st : std::as_const(statements.idleFixed))
        sqlite3_finalize(st);
    for (sqlite3_stmt *st : std::as_const(statements.idle))
        sqlite3_finalize(st);
    if (db)
        sqlite3_close(db);
}

bool Store::open(const QString &path, QString &error)
{
    file = path;
    // The server runs on one thread: the store needs no locks of its own
    // around each call.
    if (sqlite3_open_v2(
            path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    statements.db = db;
    sqlite3_busy_timeout(db, 2000);
    // Whatever rolls a transaction back, asked for or forced by a failed
    // statement or commit.
    sqlite3_rollback_hook(
        db, [](void *store) { static_cast<Store *>(store)->recordOnly.clear(); }, this);
    // A save is answered only once it is on disk: in WAL mode FULL syncs the
    // log at every commit (NORMAL would lose the last commits to a power
    // cut while the client believes them saved). The log is copied into
    // the file every checkpointPages pages and then written again from its
    // start: a commit that overwrites the log, rather than making it
    // longer, syncs its pages alone and not the log's size as well.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")
        || !exec(QByteArray("PRAGMA wal_autocheckpoint=" + QByteArray::number(checkpointPages)).constData())
        || !exec(schema) || !addImageColumn() || !exec(imageIndexes) || !exec(plateIndex)
        || sqlite3_create_function_v2(db, "vxfield", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
               lineField, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(db, "vxhead", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
               lineHead, nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    if (!watchNamedImages()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    lengthenLog(path);
    return true;
}

// The log is given its working length at once: zeros past its end, synced
// once. A commit then writes over blocks the file already holds, and its
// sync writes the commit's pages alone; a log that grew at its commits
// would sync its length as well at every one until the first checkpoint.
// The store reads no frame past the last one it wrote (a frame of zeros
// never matches the log's header), so the zeros are never taken for
// pages; they only ever go past the file's end, never over a frame.
void Store::lengthenLog(const QString &path)
{
    qint64 pageSize = 0;
    {
        Stmt s(statements, "PRAGMA page_size");
        if (s.step())
            pageSize = s.integer(0);
    }
    if (pageSize <= 0)
        return;
    // The log's header, then a frame (a header and a page) for every page
    // written before a checkpoint, and room for the commit that passes it.
    constexpr qint64 logHeader = 32;
    constexpr qint64 frameHeader = 24;
    const qint64 length = logHeader + (checkpointPages + checkpointPages / 4) * (frameHeader + pageSize);
    const int fd = ::open(QFile::encodeName(path + QStringLiteral("-wal")).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && st.st_size < length) {
        const QByteArray zeros(qsizetype(length - st.st_size), '\0');
        if (::pwrite(fd, zeros.constData(), size_t(zeros.size()), st.st_size) == zeros.size())
            ::fdatasync(fd);
    }
    ::close(fd);
}

// A store made before records kept their image beside the line gets the
// column, filled from the lines it holds, in one step.
bool Store::addImageColumn()
{
    bool has = false;
    {
        Stmt columns(statements, "SELECT 1 FROM pragma_table_info('records') WHERE name='image'");
        has = columns.step();
    }
    if (has)
        return true;
    if (!begin())
        return false;
    bool ok = exec("ALTER TABLE records ADD COLUMN image TEXT");
    if (ok) {
        Stmt read(statements, "SELECT rowid, line FROM records");
        while (ok && read.step()) {
            Stmt fill(statements, "UPDATE records SET image=? WHERE rowid=?");
            ok = fill.bind(imageOf(read.text(1))).bind(read.integer(0)).run();
        }
    }
    if (!ok || !commit()) {
        rollback();
        return false;
    }
    return true;
}

bool Store::exec(const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Store::begin()
{
    return Stmt(statements, "BEGIN IMMEDIATE").run();
}

bool Store::commit()
{
    return Stmt(statements, "COMMIT").run();
}

void Store::rollback()
{
    Stmt(statements, "ROLLBACK").run();
}

bool Store::user(const QString &login, UserRecord &out)
{
    Stmt s(statements,
        "SELECT login, fullname, email, salt, hash, iterations, expiry, router, sysadmin, studyadmins "
        "FROM users WHERE login=?");
    s.bind(login);
    if (!s.step())
        return false;
    out.login = s.text(0);
    out.fullName = s.text(1);
    out.email = s.text(2);
    out.salt = s.blob(3);
    out.hash = s.blob(4);
    out.iterations = int(s.integer(5));
    out.expiry = QDate::fromString(s.text(6), Qt::ISODate);
    out.router = s.integer(7) != 0;
    out.sysAdmin = s.integer(8) != 0;
    out.studyAdmins = s.text(9);
    return true;
}

bool Store::putUser(const UserRecord &u)
{
    Stmt s(statements, "INSERT OR REPLACE INTO users VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(u.login).bind(u.fullName).bind(u.email).bind(u.salt).bind(u.hash).bind(qint64(u.iterations));
    s.bind(u.expiry.toString(Qt::ISODate)).bind(qint64(u.router)).bind(qint64(u.sysAdmin)).bind(u.studyAdmins);
    return s.run();
}

bool Store::addResetRequest(const QString &login, const QString &email)
{
    // The newest requests are kept, a few of each login and a bounded
    // number in all, however often they come.
    constexpr qint64 keptPerLogin = 5;
    constexpr qint64 keptInAll = 1000;
    if (!begin())
        return false;
    bool ok = false;
    {
        Stmt add(statements, "INSERT INTO resets VALUES(?,?,datetime('now'))");
        add.bind(login).bind(email);
        ok = add.run();
    }
    if (ok) {
        Stmt own(statements,
            "DELETE FROM resets WHERE login=? AND rowid NOT IN "
            "(SELECT rowid FROM resets WHERE login=? ORDER BY rowid DESC LIMIT ?)");
        own.bind(login).bind(login).bind(keptPerLogin);
        ok = own.run();
    }
    if (ok) {
        Stmt all(
            statements, "DELETE FROM resets WHERE rowid NOT IN (SELECT rowid FROM resets ORDER BY rowid DESC LIMIT ?)");
        all.bind(keptInAll);
        ok = all.run();
    }
    if (!ok || !commit()) {
        rollback();
        return false;
    }
    return true;
}

int Store::resetRequestCount()
{
    Stmt s(statements, "SELECT count(*) FROM resets");
    return s.step() ? int(s.integer(0)) : 0;
}

QString Store::record(const RecordKeys &k)
{
    Stmt s(statements, (QByteArray("SELECT line FROM records") + keyWhere));
    s.keys(k);
    return s.step() ? s.text(0) : QString();
}

// A line saved again at its keys is changed in place: the row keeps its
// place, so the commit writes the one page that holds it, where a replace
// would delete the row and add it anew at the table's end and sync twice
// the pages to the log. A line that keeps the stored image leaves the image
// index alone (setting the column, even to the value it holds, would write
// the index's page too).
bool Store::putRecord(const RecordKeys &k, const QString &line)
{
    const QString image = imageOf(line);
    {
        Stmt same(statements, "UPDATE records SET line=? WHERE study=? AND pid=? AND visit=? AND plate=? AND image=?");
        same.bind(line).keys(k).bind(image);
        if (!same.run())
            return false;
    }
    if (sqlite3_changes(db) > 0)
        return true;
    return addRecord(k, line, image);
}

bool Store::putRecord(const RecordKeys &k, const QString &line, const PageLines &read)
{
    const QString image = imageOf(line);
    if (read.recordRow > 0 && imageOf(read.record) == image) {
        // The row's image column holds the stored line's image; the keys
        // make sure the row is still the page's.
        Stmt same(statements, "UPDATE records SET line=? WHERE rowid=? AND study=? AND pid=? AND visit=? AND plate=?");
        same.bind(line).bind(read.recordRow).keys(k);
        if (!same.run())
            return false;
        if (sqlite3_changes(db) > 0)
            return true;
    }
    return addRecord(k, line, image);
}

bool Store::addRecord(const RecordKeys &k, const QString &line, const QString &image)
{
    Stmt s(statements,
        "INSERT INTO records(study, pid, visit, plate, line, image) VALUES(?,?,?,?,?,?)"
        " ON CONFLICT(study, pid, visit, plate) DO UPDATE SET line=excluded.line, image=excluded.image");
    s.keys(k).bind(line).bind(image);
    return s.run();
}

Store::PageLines Store::pageLines(const RecordKeys &k)
{
    PageLines out;
    if (recordOnly.contains(k)) {
        Stmt s(statements, "SELECT rowid, line FROM records WHERE study=? AND pid=? AND visit=? AND plate=?");
        s.keys(k);
        if (s.step()) {
            out.recordRow = s.integer(0);
            out.record = s.text(1);
        }
        return out;
    }
    // One statement for the page's five tables: a record's reply is read
    // after every save, and a statement each would cost a save as much as
    // its own write. The lines are put in their order here (secondaries by
    // image, queries by field and problem, reasons by field): an ORDER BY
    // over the five would sort through a temporary table for each.
    Stmt s(statements,
        "SELECT 0, rowid, 0, line FROM records WHERE study=?1 AND pid=?2 AND visit=?3 AND plate=?4"
        " UNION ALL SELECT 1, image, 0, line FROM secondary WHERE study=?1 AND pid=?2 AND visit=?3 AND plate=?4"
        " UNION ALL SELECT 2, field, problem, line FROM queries WHERE study=?1 AND pid=?2 AND visit=?3 AND plate=?4"
        " UNION ALL SELECT 3, field, 0, line FROM reasons WHERE study=?1 AND pid=?2 AND visit=?3 AND plate=?4"
        " UNION ALL SELECT 4, 0, 0, line FROM lost WHERE study=?1 AND pid=?2 AND visit=?3 AND plate=?4");
    s.keys(k);
    struct Keyed
    {
        QByteArray image;
        qint64 first = 0;
        qint64 second = 0;
        QString line;
    };
    QList<Keyed> secondaries;
    QList<Keyed> queries;
    QList<Keyed> reasons;
    bool recordAlone = true;
    while (s.step()) {
        const qint64 table = s.integer(0);
        recordAlone = recordAlone && table == 0;
        switch (table) {
        case 0:
            out.recordRow = s.integer(1);
            out.record = s.text(3);
            break;
        case 1:
            secondaries.append({ s.blob(1), 0, 0, s.text(3) });
            break;
        case 2:
            queries.append({ QByteArray(), s.integer(1), s.integer(2), s.text(3) });
            break;
        case 3:
            reasons.append({ QByteArray(), s.integer(1), 0, s.text(3) });
            break;
        default:
            out.lostMarker = s.text(3);
            break;
        }
    }
    // Images compare as their bytes, as the store orders text.
    auto byKey = [](const Keyed &a, const Keyed &b) {
        return a.image != b.image ? a.image < b.image : a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    auto lines = [&](QList<Keyed> &keyed, QStringList &into) {
        std::stable_sort(keyed.begin(), keyed.end(), byKey);
        into.reserve(keyed.size());
        for (Keyed &l : keyed)
            into.append(std::move(l.line));
    };
    lines(secondaries, out.secondaries);
    lines(queries, out.queries);
    lines(reasons, out.reasons);
    // A bound on the pages remembered, however many are read.
    constexpr qsizetype mostRemembered = 100000;
    if (recordAlone) {
        if (recordOnly.size() >= mostRemembered)
            recordOnly.clear();
        recordOnly.insert(k);
    }
    return out;
}

bool Store::deleteRecord(const RecordKeys &k)
{
    for (const char *table : { "records", "queries", "reasons", "secondary" }) {
        Stmt s(statements, (QByteArray("DELETE FROM ") + table + keyWhere));
        s.keys(k);
        if (!s.run())
            return false;
    }
    return true;
}

bool Store::deleteRecordLine(const RecordKeys &k)
{
    Stmt s(statements, (QByteArray("DELETE FROM records") + keyWhere));
    s.keys(k);
    return s.run();
}

QString Store::lostMarker(const RecordKeys &k)
{
    Stmt s(statements, (QByteArray("SELECT line FROM lost") + keyWhere));
    s.keys(k);
    return s.step() ? s.text(0) : QString();
}

bool Store::putLostMarker(const RecordKeys &k, const QString &line)
{
    mayAddMeta(k);
    Stmt s(statements,
        "INSERT INTO lost VALUES(?,?,?,?,?)"
        " ON CONFLICT(study, pid, visit, plate) DO UPDATE SET line=excluded.line");
    s.keys(k).bind(line);
    return s.run();
}

bool Store::deleteLostMarker(const RecordKeys &k)
{
    Stmt s(statements, (QByteArray("DELETE FROM lost") + keyWhere));
    s.keys(k);
    return s.run();
}

QStringList Store::queries(const RecordKeys &k)
{
    QStringList out;
    Stmt s(statements, (QByteArray("SELECT line FROM queries") + keyWhere + " ORDER BY field, problem"));
    s.keys(k);
    while (s.step())
        out.append(s.text(0));
    return out;
}

QString Store::query(const RecordKeys &k, int field, int problem)
{
    Stmt s(statements, (QByteArray("SELECT line FROM queries") + keyWhere + " AND field=? AND problem=?"));
    s.keys(k).bind(qint64(field)).bind(qint64(problem));
    return s.step() ? s.text(0) : QString();
}

bool Store::putQuery(const RecordKeys &k, int field, int problem, const QString &line)
{
    mayAddMeta(k);
    Stmt s(statements,
        "INSERT INTO queries VALUES(?,?,?,?,?,?,?)"
        " ON CONFLICT(study, pid, visit, plate, field, problem) DO UPDATE SET line=excluded.line");
    s.keys(k).bind(qint64(field)).bind(qint64(problem)).bind(line);
    return s.run();
}

bool Store::deleteQuery(const RecordKeys &k, int field, int problem)
{
    Stmt s(statements, (QByteArray("DELETE FROM queries") + keyWhere + " AND field=? AND problem=?"));
    s.keys(k).bind(qint64(field)).bind(qint64(problem));
    return s.run();
}

QStringList Store::reasons(const RecordKeys &k)
{
    QStringList out;
    Stmt s(statements, (QByteArray("SELECT line FROM reasons") + keyWhere + " ORDER BY field"));
    s.keys(k);
    while (s.step())
        out.append(s.text(0));
    return out;
}

QString Store::reason(const RecordKeys &k, int field)
{
    Stmt s(statements, (QByteArray("SELECT line FROM reasons") + keyWhere + " AND field=?"));
    s.keys(k).bind(qint64(field));
    return s.step() ? s.text(0) : QString();
}

bool Store::putReason(const RecordKeys &k, int field, const QString &line)
{
    mayAddMeta(k);
    Stmt s(statements,
        "INSERT INTO reasons VALUES(?,?,?,?,?,?)"
        " ON CONFLICT(study, pid, visit, plate, field) DO UPDATE SET line=excluded.line");
    s.keys(k).bind(qint64(field)).bind(line);
    return s.run();
}

bool Store::deleteReason(const RecordKeys &k, int field)
{
    Stmt s(statements, (QByteArray("DELETE FROM reasons") + keyWhere + " AND field=?"));
    s.keys(k).bind(qint64(field));
    return s.run();
}

QStringList Store::secondaries(const RecordKeys &k)
{
    QStringList out;
    Stmt s(statements, (QByteArray("SELECT line FROM secondary") + keyWhere + " ORDER BY image"));
    s.keys(k);
    while (s.step())
        out.append(s.text(0));
    return out;
}

bool Store::putSecondary(const RecordKeys &k, const QString &image, const QString &line)
{
    mayAddMeta(k);
    Stmt s(statements,
        "INSERT INTO secondary VALUES(?,?,?,?,?,?)"
        " ON CONFLICT(study, pid, visit, plate, image) DO UPDATE SET line=excluded.line");
    s.keys(k).bind(image).bind(line);
    return s.run();
}

bool Store::markAttached(unsigned study, const QString &image)
{
    Stmt s(statements, "INSERT OR IGNORE INTO attached VALUES(?,?)");
    s.bind(qint64(study)).bind(image);
    return s.run();
}

bool Store::isAttached(unsigned study, const QString &image)
{
    Stmt s(statements, "SELECT 1 FROM attached WHERE study=? AND image=?");
    s.bind(qint64(study)).bind(image);
    return s.step();
}

bool Store::deleteSecondary(const RecordKeys &k, const QString &image)
{
    Stmt s(statements, (QByteArray("DELETE FROM secondary") + keyWhere + " AND image=?"));
    s.keys(k).bind(image);
    return s.run();
}

namespace {

// A line moved with its page carries the page's new keys (its fields 3 to
// 6: study, plate, visit and patient), as a read of the new keys and the
// searches report them. A secondary image's line keeps its own plate: the
// plate of the page its image was written on, whose blinded boxes and
// values it holds.
QString withKeys(const QString &line, const RecordKeys &to, bool keepPlate)
{
    QStringList f = splitFields(line);
    if (f.size() < 7)
        return line;
    f[3] = QString::number(to.study);
    if (!keepPlate)
        f[4] = QString::number(to.plate);
    f[5] = QString::number(to.visit);
    f[6] = QString::number(to.pid);
    return joinFields(f);
}

} // namespace

bool Store::moveMeta(const RecordKeys &from, const RecordKeys &to, bool withQueries)
{
    mayAddMeta(to);
    for (const char *table : { "queries", "reasons", "secondary" }) {
        const bool secondary = qstrcmp(table, "secondary") == 0;
        if (!withQueries && !secondary) {
            Stmt s(statements, QByteArray("DELETE FROM ") + table + keyWhere);
            s.keys(from);
            if (!s.run())
                return false;
            continue;
        }
        QList<std::pair<qint64, QString>> moved;
        {
            Stmt s(statements, QByteArray("SELECT rowid, line FROM ") + table + keyWhere);
            s.keys(from);
            while (s.step())
                moved.append({ s.integer(0), s.text(1) });
        }
        for (const auto &[rowid, line] : moved) {
            Stmt s(statements,
                QByteArray("UPDATE OR REPLACE ") + table + " SET study=?, pid=?, visit=?, plate=?, line=? WHERE rowid=?");
            s.keys(to).bind(withKeys(line, to, secondary)).bind(rowid);
            if (!s.run())
                return false;
        }
    }
    return true;
}

bool Store::deleteMeta(const RecordKeys &k)
{
    for (const char *table : { "queries", "reasons" }) {
        Stmt s(statements, (QByteArray("DELETE FROM ") + table + keyWhere));
        s.keys(k);
        if (!s.run())
            return false;
    }
    return true;
}

QList<Store::Row> Store::records(unsigned study, quint64 pid, bool allPatients)
{
    QList<Row> out;
    Stmt s(statements,
        allPatients ? "SELECT pid, visit, plate, line FROM records WHERE study=? ORDER BY pid, visit, plate"
                    : "SELECT pid, visit, plate, line FROM records WHERE study=? AND pid=? "
                      "ORDER BY visit, plate");
    s.bind(qint64(study));
    if (!allPatients)
        s.bind(qint64(pid));
    while (s.step())
        out.append({ { study, quint64(s.integer(0)), unsigned(s.integer(1)), unsigned(s.integer(2)) }, s.text(3) });
    return out;
}

namespace {

// The pages two bound queries of pid, visit, plate and line find: the
// records', then the secondary images' (a secondary's page reads as its
// record, where it has one).
QList<Store::Row> pagesFound(Store &store, unsigned study, Stmt &records, Stmt &secondaries)
{
    QList<Store::Row> out;
    while (records.step())
        out.append({ { study, quint64(records.integer(0)), unsigned(records.integer(1)), unsigned(records.integer(2)) },
            records.text(3) });
    while (secondaries.step()) {
        const RecordKeys k { study, quint64(secondaries.integer(0)), unsigned(secondaries.integer(1)),
            unsigned(secondaries.integer(2)) };
        const QString primary = store.record(k);
        out.append({ k, primary.isEmpty() ? secondaries.text(3) : primary });
    }
    return out;
}

} // namespace

QList<Store::Row> Store::pagesWithImage(unsigned study, const QString &image)
{
    Stmt s(statements, "SELECT pid, visit, plate, line FROM records WHERE study=? AND image=?");
    s.bind(qint64(study)).bind(image);
    Stmt sec(statements, "SELECT pid, visit, plate, line FROM secondary WHERE study=? AND image=?");
    sec.bind(qint64(study)).bind(image);
    return pagesFound(*this, study, s, sec);
}

QList<Store::Row> Store::pagesWithImagePrefix(unsigned study, const QString &prefix)
{
    if (prefix.isEmpty())
        return {};
    // The names from the prefix up to the next prefix of its length, found
    // by the image index.
    QString after = prefix;
    after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
    Stmt s(statements, "SELECT pid, visit, plate, line FROM records WHERE study=? AND image>=? AND image<?");
    s.bind(qint64(study)).bind(prefix).bind(after);
    Stmt sec(statements, "SELECT pid, visit, plate, line FROM secondary WHERE study=? AND image>=? AND image<?");
    sec.bind(qint64(study)).bind(prefix).bind(after);
    return pagesFound(*this, study, s, sec);
}

QList<Store::Row> Store::lostMarkers(unsigned study, quint64 pid, bool allPatients)
{
    QList<Row> out;
    Stmt s(statements,
        allPatients ? "SELECT pid, visit, plate, line FROM lost WHERE study=? ORDER BY pid, visit, plate"
                    : "SELECT pid, visit, plate, line FROM lost WHERE study=? AND pid=? ORDER BY visit, plate");
    s.bind(qint64(study));
    if (!allPatients)
        s.bind(qint64(pid));
    while (s.step())
        out.append({ { study, quint64(s.integer(0)), unsigned(s.integer(1)), unsigned(s.integer(2)) }, s.text(3) });
    return out;
}

namespace {

// Reads the rows of a bound statement of pid, visit, plate and line until
// it ends (true) or the rows or bytes are at their most (false).
bool readRows(Stmt &s, unsigned study, int most, qsizetype mostBytes, QList<Store::Row> &out)
{
    qsizetype bytes = 0;
    while (s.step()) {
        out.append({ { study, quint64(s.integer(0)), unsigned(s.integer(1)), unsigned(s.integer(2)) }, s.text(3) });
        bytes += out.last().line.size();
        if (out.size() >= most || bytes >= mostBytes)
            return false;
    }
    return true;
}

Stmt &bindPoint(Stmt &s, const Store::KeyPoint &p)
{
    return s.bind(p.pid).bind(p.visit).bind(p.plate);
}

} // namespace

namespace {

// The spans of pids as the store keeps them (signed: the pids past the
// largest signed number lie below zero), in the store's order.
QList<QPair<qint64, qint64>> storedSpans(const Store::ScanKeys &keys)
{
    constexpr quint64 highest = quint64(std::numeric_limits<qint64>::max());
    QList<QPair<qint64, qint64>> low;
    QList<QPair<qint64, qint64>> high;
    const QList<QPair<quint64, quint64>> all { { 0, std::numeric_limits<quint64>::max() } };
    for (const auto &r : keys.allPids ? all : keys.pids) {
        if (r.first > r.second)
            continue;
        if (r.first <= highest)
            low.append({ qint64(r.first), qint64(qMin(r.second, highest)) });
        if (r.second > highest)
            high.append({ qint64(qMax(r.first, highest + 1)), qint64(r.second) });
    }
    return high + low;
}

} // namespace

QList<Store::Row> Store::nextRows(
    Table table, unsigned study, const ScanKeys &keys, ScanPlace &place, int most, qsizetype mostBytes)
{
    QList<Row> out;
    if (!place.prepared) {
        place.spans = storedSpans(keys);
        place.prepared = true;
    }
    // A few empty spans a call at most, so that a criterion of many spans
    // still leaves the caller its clock.
    for (int tried = 0; !place.done && out.isEmpty() && tried < 64; ++tried) {
        if (place.span >= place.spans.size()) {
            place.done = true;
            break;
        }
        const auto [first, last] = place.spans.at(place.span);
        // Visits and plates are never below zero: after -1 is from the
        // span's first pid on.
        if (!place.inSpan) {
            place.after = { first, -1, -1 };
            place.inSpan = true;
        }
        // The statement's text is one of twelve, each prepared once.
        const QByteArray line = keys.heads ? "vxhead(line, 2)" : "line";
        const bool byMeta = table == Table::Records && keys.holding != ScanKeys::Holding::Any;
        const bool byPlate = table == Table::Records && keys.plate >= 0 && !byMeta;
        const bool queriesOfPlate = byMeta && keys.holding == ScanKeys::Holding::Queries && keys.plate >= 0;
        QByteArray sql;
        if (queriesOfPlate) {
            // One plate's queries, by the plate's index.
            sql = "SELECT pid, visit, plate, (SELECT " + line
                + " FROM records AS r WHERE r.study=m.study AND r.pid=m.pid AND r.visit=m.visit AND r.plate=m.plate)"
                  " AS head FROM queries AS m WHERE study=? AND plate=? AND (pid, visit)>(?, ?) AND pid<=?"
                  " GROUP BY pid, visit HAVING head IS NOT NULL ORDER BY pid, visit";
        } else if (byMeta) {
            // The pages of the query (or reason) lines in key order, each
            // with its record; lines of keys without a record name no page.
            sql = "SELECT pid, visit, plate, (SELECT " + line
                + " FROM records AS r WHERE r.study=m.study AND r.pid=m.pid AND r.visit=m.visit AND r.plate=m.plate)"
                  " AS head FROM "
                + (keys.holding == ScanKeys::Holding::Queries ? "queries" : "reasons")
                + " AS m WHERE study=? AND (pid, visit, plate)>(?, ?, ?) AND pid<=? AND (?<0 OR plate=?)"
                  " GROUP BY pid, visit, plate HAVING head IS NOT NULL ORDER BY pid, visit, plate";
        } else {
            sql = "SELECT pid, visit, plate, " + line
                + (byPlate ? QByteArray(" FROM records WHERE study=? AND plate=? AND (pid, visit)>(?, ?) AND pid<=?"
                                        " ORDER BY pid, visit")
                           : QByteArray(table == Table::Records ? " FROM records" : " FROM lost")
                            + " WHERE study=? AND (pid, visit, plate)>(?, ?, ?) AND pid<=? AND (?<0 OR plate=?)"
                              " ORDER BY pid, visit, plate");
        }
        Stmt s(statements, sql);
        if (byPlate || queriesOfPlate)
            s.bind(qint64(study)).bind(keys.plate).bind(place.after.pid).bind(place.after.visit).bind(last);
        else
            bindPoint(s.bind(qint64(study)), place.after).bind(last).bind(keys.plate).bind(keys.plate);
        const bool ended = readRows(s, study, most, mostBytes, out);
        if (!out.isEmpty()) {
            const RecordKeys &k = out.last().keys;
            place.after = { qint64(k.pid), qint64(k.visit), qint64(k.plate) };
        }
        if (ended) {
            ++place.span;
            place.inSpan = false;
        }
    }
    return out;
}

QList<Store::Row> Store::metaLines(Meta meta, unsigned study, const KeyPoint &from, const KeyPoint &to, qint64 plate)
{
    QList<Row> out;
    auto read = [&](Stmt &s) {
        bindPoint(bindPoint(s.bind(qint64(study)), from), to).bind(plate).bind(plate);
        readRows(s, study, std::numeric_limits<int>::max(), std::numeric_limits<qsizetype>::max(), out);
    };
    if (meta == Meta::Queries) {
        Stmt s(statements,
            "SELECT pid, visit, plate, line FROM queries WHERE study=? AND (pid, visit, plate)>(?, ?, ?)"
            " AND (pid, visit, plate)<=(?, ?, ?) AND (?<0 OR plate=?) ORDER BY pid, visit, plate, field, problem");
        read(s);
    } else {
        Stmt s(statements,
            "SELECT pid, visit, plate, line FROM reasons WHERE study=? AND (pid, visit, plate)>(?, ?, ?)"
            " AND (pid, visit, plate)<=(?, ?, ?) AND (?<0 OR plate=?) ORDER BY pid, visit, plate, field");
        read(s);
    }
    return out;
}

QList<Store::MetaCount> Store::metaCounts(
    Meta meta, unsigned study, const KeyPoint &from, const KeyPoint &to, qint64 plate)
{
    QList<MetaCount> out;
    auto read = [&](Stmt &s) {
        bindPoint(bindPoint(s.bind(qint64(study)), from), to).bind(plate).bind(plate);
        while (s.step())
            out.append({ { study, quint64(s.integer(0)), unsigned(s.integer(1)), unsigned(s.integer(2)) }, s.text(3),
                s.text(4), s.text(5), s.text(6), s.integer(7) });
    };
    if (meta == Meta::Queries) {
        Stmt s(statements,
            "SELECT pid, visit, plate, vxfield(line, 0), vxfield(line, 14), vxfield(line, 21), vxfield(line, 7),"
            " count(*) FROM queries"
            " WHERE study=? AND (pid, visit, plate)>(?, ?, ?) AND (pid, visit, plate)<=(?, ?, ?) AND (?<0 OR plate=?)"
            " GROUP BY pid, visit, plate, vxfield(line, 0), vxfield(line, 14), vxfield(line, 21), vxfield(line, 7)"
            " ORDER BY pid, visit, plate");
        read(s);
    } else {
        Stmt s(statements,
            "SELECT pid, visit, plate, vxfield(line, 0), '', '', vxfield(line, 7), count(*) FROM reasons"
            " WHERE study=? AND (pid, visit, plate)>(?, ?, ?) AND (pid, visit, plate)<=(?, ?, ?) AND (?<0 OR plate=?)"
            " GROUP BY pid, visit, plate, vxfield(line, 0), vxfield(line, 7) ORDER BY pid, visit, plate");
        read(s);
    }
    return out;
}

Store::Sequence Store::nextSequence(const QString &login, QString &week, int &number)
{
    // The week of the ISO calendar and its own year: the last days of
    // December may lie in the next year's first week, and a name made then
    // must not be one made a year before.
    int year = 0;
    const int weekNumber = QDate::currentDate().weekNumber(&year);
    week = thisWeek();
    const qint64 weekKey = qint64(year) * 100 + weekNumber;

    auto counter = [this](const QString &name, qint64 &value) {
        Stmt s(statements, "SELECT value FROM counters WHERE name=?");
        s.bind(name);
        if (!s.step())
            return false;
        value = s.integer(0);
        return true;
    };
    auto setCounter = [this](const QString &name, qint64 value) {
        Stmt s(statements, "INSERT OR REPLACE INTO counters VALUES(?, ?)");
        s.bind(name).bind(value);
        return s.run();
    };
    // One commit for the counters: a crash leaves them as they were or all
    // written.
    const bool own = begin();
    auto fail = [&](Sequence why) {
        if (own)
            rollback();
        return why;
    };
    // The login's share: the numbers it took in the week it last took one.
    const QString takenWeekName = QStringLiteral("sequence-taken-week:") + login;
    const QString takenName = QStringLiteral("sequence-taken:") + login;
    qint64 takenWeek = 0;
    qint64 taken = 0;
    if (!counter(takenWeekName, takenWeek) || takenWeek != weekKey || !counter(takenName, taken))
        taken = 0;
    if (taken >= sequenceShare)
        return fail(Sequence::ShareTaken);
    qint64 last = 1000;
    counter(QStringLiteral("sequence"), last);
    qint64 counted = 0;
    qint64 weekStart = 0;
    if (!counter(QStringLiteral("sequence-week"), counted)
        || !counter(QStringLiteral("sequence-weekstart"), weekStart)) {
        // A store that counted before the week was kept: this week may have
        // had any of the last 10,000 numbers.
        counted = weekKey;
        weekStart = qMax<qint64>(1001, last - 9999);
    } else if (counted != weekKey) {
        counted = weekKey;
        weekStart = last + 1;
    }
    // A name is the week and four digits: a week has 10,000 names, and none
    // is given twice.
    const qint64 next = last + 1;
    const bool full = next - weekStart >= 10000;
    // A full week keeps its counters all the same: a store that counted
    // before the week was kept learns its week, and the next one starts
    // afresh.
    if ((!full
            && (!setCounter(QStringLiteral("sequence"), next) || !setCounter(takenWeekName, weekKey)
                || !setCounter(takenName, taken + 1)))
        || !setCounter(QStringLiteral("sequence-week"), counted)
        || !setCounter(QStringLiteral("sequence-weekstart"), weekStart) || (own && !commit()))
        return fail(Sequence::Failed);
    if (full)
        return Sequence::WeekFull;
    number = int(next % 10000);
    return Sequence::Given;
}

QString Store::thisWeek()
{
    int year = 0;
    const int weekNumber = QDate::currentDate().weekNumber(&year);
    return QStringLiteral("%1%2").arg(year % 100, 2, 10, QLatin1Char('0')).arg(weekNumber, 2, 10, QLatin1Char('0'));
}

// The number and the login it went to are one commit: a prefix given is
// never one whose owner a crash forgot.
Store::Sequence Store::nextPrefix(const QString &login, unsigned study, QString &prefix)
{
    if (!begin())
        return Sequence::Failed;
    QString week;
    int n = 0;
    const Sequence answer = nextSequence(login, week, n);
    bool ok = answer == Sequence::Given || answer == Sequence::WeekFull;
    if (!ok) {
        rollback();
        return answer;
    }
    if (answer == Sequence::Given) {
        prefix = week + QLatin1Char('R') + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        Stmt add(statements, "INSERT OR REPLACE INTO prefixes VALUES(?, ?, ?)");
        add.bind(prefix).bind(login).bind(qint64(study));
        // A login keeps its newest prefixes: a client uses one for 999
        // names, so the older ones are long spent.
        Stmt prune(statements,
            "DELETE FROM prefixes WHERE login=? AND rowid NOT IN"
            " (SELECT rowid FROM prefixes WHERE login=? ORDER BY rowid DESC LIMIT ?)");
        prune.bind(login).bind(login).bind(keptPrefixes);
        ok = add.run() && prune.run();
    }
    if (!ok || !commit()) {
        rollback();
        return Sequence::Failed;
    }
    return answer;
}

bool Store::prefixOwner(const QString &prefix, QString &login, unsigned &study)
{
    Stmt s(statements, "SELECT login, study FROM prefixes WHERE prefix=?");
    s.bind(prefix);
    if (!s.step())
        return false;
    login = s.text(0);
    study = unsigned(s.integer(1));
    return true;
}

namespace {

// The images stored ahead of their pages that a page names, by each of
// their names, and those a page stopped naming: triggers note a record or
// secondary line that goes or names another image, in the write's own
// transaction, so that what a login holds ahead is known at its next image
// without reading the pages.
const char *const namedImages = R"(
CREATE TEMP TABLE IF NOT EXISTS ahead_named(study INTEGER, image TEXT, file TEXT, login TEXT,
  PRIMARY KEY(study, image));
CREATE TEMP TABLE IF NOT EXISTS ahead_left(login TEXT, study INTEGER, file TEXT, PRIMARY KEY(login, study, file));
)";

} // namespace

bool Store::watchNamedImages()
{
    bool ok = exec(namedImages);
    for (const char *table : { "records", "secondary" })
        for (const char *event : { "UPDATE OF image", "DELETE" }) {
            const QByteArray when = qstrcmp(event, "DELETE") == 0 ? "" : " WHEN OLD.image IS NOT NEW.image";
            const QByteArray name = QByteArray(table) + (when.isEmpty() ? "_goes" : "_names_another");
            const QByteArray sql = "CREATE TEMP TRIGGER IF NOT EXISTS " + name + " AFTER " + event + " ON main." + table
                + when
                + " BEGIN INSERT OR IGNORE INTO ahead_left SELECT login, study, file FROM ahead_named"
                  " WHERE study=OLD.study AND image=OLD.image; END";
            ok = ok && exec(sql.constData());
        }
    return ok;
}

bool Store::watchNamedImage(const QString &login, unsigned study, const QString &file, const QStringList &names)
{
    bool ok = true;
    for (const QString &name : names) {
        Stmt s(statements, "INSERT OR REPLACE INTO ahead_named VALUES(?, ?, ?, ?)");
        s.bind(qint64(study)).bind(name).bind(file).bind(login);
        ok = s.run() && ok;
    }
    return ok;
}

QList<QPair<unsigned, QString>> Store::imagesNoLongerNamed(const QString &login)
{
    QList<QPair<unsigned, QString>> out;
    {
        Stmt s(statements, "SELECT study, file FROM ahead_left WHERE login=?");
        s.bind(login);
        while (s.step())
            out.append({ unsigned(s.integer(0)), s.text(1) });
    }
    if (out.isEmpty())
        return out;
    for (const auto &[study, file] : std::as_const(out)) {
        Stmt named(statements, "DELETE FROM ahead_named WHERE study=? AND file=?");
        named.bind(qint64(study)).bind(file);
        named.run();
    }
    Stmt left(statements, "DELETE FROM ahead_left WHERE login=?");
    left.bind(login);
    left.run();
    return out;
}

StoreSnapshot::~StoreSnapshot()
{
    sqlite3_finalize(recordRead);
    sqlite3_finalize(patientRead);
    if (db && begun && error.isEmpty())
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Read only, and never written: the snapshot takes no lock that holds up a
// save, and in the store's log mode no save holds it up either.
bool StoreSnapshot::begin()
{
    if (begun)
        return error.isEmpty();
    begun = true;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK
        || sqlite3_busy_timeout(db, 2000) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(
               db, QByteArray(QByteArray("SELECT line FROM records") + keyWhere).constData(), -1, &recordRead, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(
               db, "SELECT visit, plate, line FROM records WHERE study=? AND pid=?", -1, &patientRead, nullptr)
            != SQLITE_OK) {
        fail();
        return false;
    }
    return true;
}

void StoreSnapshot::fail()
{
    if (error.isEmpty())
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("the store could not be opened");
}

QString StoreSnapshot::record(const RecordKeys &k)
{
    if (!begin())
        return QString();
    sqlite3_reset(recordRead);
    sqlite3_bind_int64(recordRead, 1, qint64(k.study));
    sqlite3_bind_int64(recordRead, 2, qint64(k.pid));
    sqlite3_bind_int64(recordRead, 3, qint64(k.visit));
    sqlite3_bind_int64(recordRead, 4, qint64(k.plate));
    const int rc = sqlite3_step(recordRead);
    if (rc == SQLITE_ROW)
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(recordRead, 0)), sqlite3_column_bytes(recordRead, 0));
    if (rc != SQLITE_DONE)
        fail();
    return QString();
}

QList<StoreSnapshot::PatientRecord> StoreSnapshot::recordsOf(unsigned study, quint64 pid)
{
    QList<PatientRecord> out;
    if (!begin())
        return out;
    sqlite3_reset(patientRead);
    sqlite3_bind_int64(patientRead, 1, qint64(study));
    sqlite3_bind_int64(patientRead, 2, qint64(pid));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(patientRead)) == SQLITE_ROW)
        out.append({ unsigned(sqlite3_column_int64(patientRead, 0)), unsigned(sqlite3_column_int64(patientRead, 1)),
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(patientRead, 2)),
                sqlite3_column_bytes(patientRead, 2)) });
    if (rc != SQLITE_DONE) {
        fail();
        out.clear();
    }
    return out;
}
