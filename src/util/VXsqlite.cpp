/*
 * Runs SQL on one SQLite connection and moves rows between it and G_Record lists. openDB comes
 * first, then execSQL: a text starting with "SELECT " stays prepared for the getRowData calls,
 * while other text is run at once and its statement released. putData lends its rows through
 * m_boundRows for the length of one execSQL, which binds and steps the statement once per row.
 * There is a single m_stmt, so each execSQL, including those behind the transaction methods, drops
 * the unread rows of an earlier select. Failures come back as false or a short row count, with the
 * text in m_errMsg.
 */
#include "util/VXsqlite.h"

#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

G_Field::G_Field(G_Field::GF_Type type, QVariant value)
    : m_type(type)
    , m_value(std::move(value))
{ }

QString G_Field::toString() const
{
    if (!m_value.isValid())
        return QString();
    // Bytes are decoded as UTF-8, the same encoding toByteArray writes, so text survives the trip
    // in both directions.
    if (m_value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(m_value.toByteArray());
    return m_value.toString();
}

// Goes through the text form, so the whole text must be an int: "12" gives 12, while "12 ABC",
// "3.7" and the too large "3000000000" all give 0.
int G_Field::toInt() const
{
    if (!m_value.isValid())
        return 0;
    bool ok = false;
    const int n = toString().toInt(&ok);
    return ok ? n : 0;
}

QByteArray G_Field::toByteArray() const
{
    if (!m_value.isValid())
        return QByteArray();
    // A blob's bytes go out untouched; passing them through toString would damage bytes that are
    // not valid UTF-8.
    if (m_type == GF_Blob)
        return m_value.toByteArray();
    return toString().toUtf8();
}

// The pointer leads into m_fields and holds only until the record is changed or destroyed; an
// index out of range gives null.
G_Field *G_Record::fieldPtr(int i)
{
    if (i < 0 || i >= m_fields.count())
        return nullptr;
    return &m_fields[i];
}

// An index outside the record, negative ones included, appends: with two fields, insert(5, f) puts
// f at index 2. No gap is ever filled in.
void G_Record::insert(int i, const G_Field &field)
{
    if (i < 0 || i >= m_fields.count())
        m_fields.append(field);
    else
        m_fields.insert(i, field);
}

// Unlike insert, an index out of range changes nothing, so the number of fields stays the same.
void G_Record::replace(int i, const G_Field &field)
{
    if (i < 0 || i >= m_fields.count())
        return;
    m_fields[i] = field;
}

VXsqlite::VXsqlite(const QString &fileName)
    : m_fileName(fileName)
{ }

VXsqlite::~VXsqlite()
{
    // The statement goes first, because sqlite3_close refuses with SQLITE_BUSY while a prepared
    // statement is left on the connection.
    finalize();
    if (m_db)
        sqlite3_close(m_db);
}

// Ends the current statement, if there is one, and clears m_exhausted with it; a flag left over
// from a finished select would make getRowData return no rows for the next one.
void VXsqlite::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_exhausted = false;
}

QString VXsqlite::sqliteMessage() const
{
    // Without a connection there is no last error to ask for, so the fixed text of SQLITE_MISUSE
    // stands in.
    if (!m_db)
        return QString::fromUtf8(sqlite3_errstr(SQLITE_MISUSE));
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

void VXsqlite::setExecError()
{
    m_errMsg = tr("Error executing SQL: %1").arg(sqliteMessage());
}

void VXsqlite::setBusyTimeout(int milliseconds)
{
    // A negative time is kept as 0, which turns waiting off. The value is stored even while the
    // database is closed, since openDB applies it to the new connection.
    m_busyTimeout = qMax(0, milliseconds);
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeout);
}

bool VXsqlite::openDB()
{
    // Reopening starts from nothing: bound rows, the transaction flag, the statement and the old
    // connection all go before the new one is made.
    m_boundRows = nullptr;
    m_transaction = false;
    finalize();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    sqlite3 *db = nullptr;
    const int rc
        = sqlite3_open_v2(m_fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, and that one must be
        // closed too. m_db stays null, so isOpen reports false.
        if (db)
            sqlite3_close(db);
        m_errMsg = tr("Error opening database: %1").arg(m_fileName);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    return true;
}

int VXsqlite::closeDB()
{
    m_boundRows = nullptr;
    m_transaction = false;
    finalize();
    if (!m_db)
        return 0;
    const int rc = sqlite3_close(m_db);
    // When SQLite refuses to close, the handle is kept, so isOpen stays true and closeDB can be
    // called again. The caller gets SQLite's own result code, 0 meaning closed.
    if (rc == SQLITE_OK)
        m_db = nullptr;
    return rc;
}

// Returns true for a select once it is prepared, before any row is read; an error while fetching
// shows up later, in getErrMsg.
bool VXsqlite::execSQL(const QString &sql)
{
    m_errMsg.clear();
    m_sql = sql.trimmed();
    m_select = m_sql.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive);
    // Runs of white space, line breaks included, shrink to one blank. SQLite keeps the text of a
    // CREATE statement in its schema table, so this is the form it stores.
    if (!m_select && m_sql.startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive))
        m_sql = m_sql.simplified();

    finalize();
    if (!m_db) {
        setExecError();
        return false;
    }
    const QByteArray text = m_sql.toUtf8();
    // Only the first statement of the text is compiled; since no tail pointer is asked for,
    // anything after its semicolon is not run.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        setExecError();
        finalize();
        return false;
    }
    if (!m_stmt) {
        // The text held no statement at all (blank or only a comment).
        m_errMsg = tr("Error executing SQL: %1").arg(QStringLiteral("no statement"));
        return false;
    }

    // Without parameters there is nothing to bind: a select waits for getRowData, and any other
    // statement is stepped here once, even when putData supplied rows.
    if (sqlite3_bind_parameter_count(m_stmt) == 0) {
        if (m_select)
            return true;
        const int rc = sqlite3_step(m_stmt);
        const bool ok = rc == SQLITE_DONE || rc == SQLITE_OK;
        if (!ok)
            setExecError();
        finalize();
        return ok;
    }

    // A select stays prepared even when no rows were set, so its parameters can still be filled
    // through the public bindingValues before the first getRowData.
    const bool ok = bindingValues(m_select);
    if (!m_select)
        finalize();
    return ok;
}

int VXsqlite::bindingCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

// Turns each bound row into type codes and bytes and hands them to the other overload, which steps
// the statement unless it is a select. It stops at the first row that fails; rows before it stay
// written unless the caller had begun a transaction. An empty list succeeds without running
// anything.
bool VXsqlite::bindingValues(bool select)
{
    if (!m_boundRows)
        return true;
    bool result = true;
    for (const G_Record *row : *m_boundRows) {
        // Null rows and rows without fields are passed over, so they insert nothing.
        if (!row || row->count() == 0)
            continue;
        QList<int> types;
        QList<QByteArray> values;
        for (int i = 0; i < row->count(); ++i) {
            const G_Field &field = row->at(i);
            // Numbers start out as text and become numeric only if the whole value converts. A
            // GF_Float "102.345" is bound as a double, but "103 ABC" stays text and keeps its
            // letters; a GF_Integer "3000000000" does not fit an int and is bound as text too.
            int code = SQLITE_TEXT;
            bool ok = false;
            switch (field.type()) {
            case G_Field::GF_Text:
                break;
            case G_Field::GF_Integer:
                field.toString().toInt(&ok);
                if (ok)
                    code = SQLITE_INTEGER;
                break;
            case G_Field::GF_Float:
                field.toString().toDouble(&ok);
                if (ok)
                    code = SQLITE_FLOAT;
                break;
            case G_Field::GF_Blob:
                code = SQLITE_BLOB;
                break;
            }
            types.append(code);
            values.append(field.toByteArray());
        }
        result = bindingValues(select, types, values);
        if (!result)
            break;
    }
    return result;
}

// Fills the parameters by position and, unless select is set, steps the statement and resets it
// for the next row.
bool VXsqlite::bindingValues(bool select, const QList<int> &types, const QList<QByteArray> &values)
{
    const int count = bindingCount();
    // The shorter list counts: with three parameters and two values the third is bound as NULL,
    // and surplus values are ignored.
    const int n = int(qMin(types.size(), values.size()));
    // A select's rows are fetched after the value lists are gone, so its
    // bytes are copied; a statement stepped here binds them in place.
    const sqlite3_destructor_type keep = select ? SQLITE_TRANSIENT : SQLITE_STATIC;
    for (int p = 1; p <= count; ++p) {
        int rc = SQLITE_OK;
        // An empty value is bound as NULL whatever its type, so an empty text or blob is not told
        // apart from a missing one in the table.
        if (p <= n && !values.at(p - 1).isEmpty()) {
            const QByteArray &bytes = values.at(p - 1);
            switch (types.at(p - 1)) {
            case SQLITE_INTEGER: {
                bool ok = false;
                const int v = QString::fromUtf8(bytes).toInt(&ok);
                // The fallback to 0 serves direct callers of this overload; the one above passes
                // SQLITE_INTEGER only for text that has already converted.
                rc = sqlite3_bind_int(m_stmt, p, ok ? v : 0);
                break;
            }
            case SQLITE_FLOAT: {
                bool ok = false;
                const double v = QString::fromUtf8(bytes).toDouble(&ok);
                rc = sqlite3_bind_double(m_stmt, p, ok ? v : 0.0);
                break;
            }
            case SQLITE_TEXT:
                rc = sqlite3_bind_text(m_stmt, p, bytes.constData(), int(bytes.size()), keep);
                break;
            case SQLITE_BLOB:
                rc = sqlite3_bind_blob(m_stmt, p, bytes.constData(), int(bytes.size()), keep);
                break;
            default:
                break;
            }
        } else {
            rc = sqlite3_bind_null(m_stmt, p);
        }
        if (rc != SQLITE_OK) {
            setExecError();
            return false;
        }
    }
    if (select)
        return true;
    // Without a statement the parameter count is 0 and the loop is skipped, so this is where such
    // a call is caught.
    if (!m_stmt) {
        setExecError();
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_OK) {
        // SQLite refuses new values on a statement that has been stepped and not reset, so the
        // next row could not be bound without this.
        sqlite3_reset(m_stmt);
        return true;
    }
    setExecError();
    sqlite3_reset(m_stmt);
    return false;
}

// Fetches all remaining rows. The result is the size of the whole list, so rows already in it are
// counted too. If a step fails, the rows read before it are still returned and the error is only
// in m_errMsg.
int VXsqlite::getRowData(QList<G_Record *> &rows)
{
    if (!m_db)
        return 0;
    // A finished statement is not stepped again: SQLite would run it anew
    // and hand back the same rows twice.
    while (m_stmt && !m_exhausted) {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW) {
            // Set after an error as well as after the last row, so a second call adds nothing
            // until a new statement is prepared.
            m_exhausted = true;
            if (rc != SQLITE_DONE)
                setExecError();
            break;
        }
        auto *row = new G_Record;
        const int columns = sqlite3_column_count(m_stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER:
                row->append(G_Field(G_Field::GF_Integer,
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c)))));
                break;
            case SQLITE_FLOAT:
                row->append(G_Field(G_Field::GF_Float,
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c)))));
                break;
            case SQLITE_TEXT: {
                // The text is asked for before its length, since fetching it may convert the value
                // and change the byte count. Passing the length keeps text with embedded zero
                // bytes whole.
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
                row->append(G_Field(G_Field::GF_Text, QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, c))));
                break;
            }
            case SQLITE_BLOB: {
                const char *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
                row->append(G_Field(G_Field::GF_Blob, QByteArray(blob, sqlite3_column_bytes(m_stmt, c))));
                break;
            }
            // NULL arrives here and becomes a text field, so a record has one field for each
            // column.
            default:
                row->append(G_Field(G_Field::GF_Text, QString(QLatin1String(""))));
                break;
            }
        }
        rows.append(row);
    }
    return int(rows.size());
}

// Writes the rows as text, columns parted by "|" and rows ended by CR LF: values 1 and ab give
// "1|ab" and the line end. Text is added to what data already holds, so a header from
// getColumnData can come first.
int VXsqlite::getRowData(QByteArray &data, bool &isBlob)
{
    if (!m_db)
        return 0;
    isBlob = false;
    int count = 0;
    while (m_stmt && !m_exhausted) {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                setExecError();
            break;
        }
        const int columns = sqlite3_column_count(m_stmt);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(m_stmt, c) == SQLITE_BLOB) {
                const char *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
                // A blob replaces everything collected so far, and isBlob then keeps line ends
                // from being added to its bytes.
                data = QByteArray(blob, sqlite3_column_bytes(m_stmt, c));
                isBlob = true;
            } else {
                data.append(
                    reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
                if (c < columns - 1)
                    data.append('|');
            }
        }
        if (!isBlob)
            data.append("\r\n");
        ++count;
    }
    // The statement is used up here, unlike in the list version, so getColumnData has to be called
    // before this.
    finalize();
    return count;
}

int VXsqlite::getColumnData(QByteArray &data)
{
    if (!m_db || !m_stmt)
        return 0;
    // Column names are known once the statement is prepared; no row is stepped, so none is lost to
    // a later getRowData.
    const int columns = sqlite3_column_count(m_stmt);
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            data.append('|');
        data.append(sqlite3_column_name(m_stmt, c));
    }
    return columns;
}

bool VXsqlite::putData(const QString &sql, const QList<G_Record *> &rows)
{
    // The list is borrowed, not copied, and the pointer is cleared right after the call so that a
    // later execSQL cannot bind rows that are gone.
    m_boundRows = &rows;
    const bool ok = execSQL(sql);
    m_boundRows = nullptr;
    return ok;
}

bool VXsqlite::beginTransaction()
{
    // Transactions do not nest: a second begin joins the first, and one commit ends both.
    if (m_transaction)
        return true;
    m_transaction = execSQL(QStringLiteral("BEGIN TRANSACTION"));
    return m_transaction;
}

bool VXsqlite::commitTransaction()
{
    if (!m_transaction)
        return true;
    // The flag falls only after SQLite has accepted the commit; after a failure, such as a lock
    // held too long, the caller can commit again or roll back.
    if (!execSQL(QStringLiteral("COMMIT TRANSACTION")))
        return false;
    m_transaction = false;
    return true;
}

bool VXsqlite::rollbackTransaction()
{
    if (!m_transaction)
        return true;
    if (!execSQL(QStringLiteral("ROLLBACK TRANSACTION")))
        return false;
    m_transaction = false;
    return true;
}

bool VXsqlite::putData()
{
    const char *numbers[] = { "101", "102.345", "103 ABC", "104", "105", "106" };
    // The literal is split before "e" because a hex escape takes in every hex digit that follows,
    // and "e" is one. The fourth entry is empty and is bound as NULL.
    const QByteArray texts[] = { QByteArray("it's"), QByteArray("say \"yes\""), QByteArray("back\\slash"), QByteArray(),
        QByteArray("Gr\xc3\xbc\xc3\x9f"
                   "e"),
        QByteArray("\xe6\x97\xa5\xe6\x9c\xac") };
    QList<G_Record *> rows;
    for (int i = 0; i < 6; ++i) {
        auto *row = new G_Record;
        row->append(G_Field(G_Field::GF_Float, QString::fromLatin1(numbers[i])));
        row->append(G_Field(G_Field::GF_Text, texts[i]));
        rows.append(row);
    }
    const bool ok = putData(QStringLiteral("INSERT OR REPLACE INTO re1 VALUES (:v1, :v2)"), rows);
    // putData only borrows the rows, so they are freed here whether or not it succeeded.
    qDeleteAll(rows);
    return ok;
}

bool VXsqlite::putBlob()
{
    const QString file = QStringLiteral("image.png");
    QImage image(file);
    if (image.isNull()) {
        m_errMsg = tr("Error loading %1").arg(file);
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded anew, so the stored bytes are PNG data but need not equal those of the
    // file.
    image.save(&buffer, "PNG");
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, QStringLiteral("fax")));
    row.append(G_Field(G_Field::GF_Blob, bytes));
    return putData(QStringLiteral("INSERT OR REPLACE INTO img1 VALUES (:v1, :v2)"), QList<G_Record *> { &row });
}
