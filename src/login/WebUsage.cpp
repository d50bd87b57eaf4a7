/*
 * Keeps a registry of logins per server and a log of sign-ins in an SQLite file, and exports or
 * deletes rows of either. openDB has to succeed first; until then the queries answer empty, the
 * exports -1 and the changes false. The filter builders svrWhere and whereClause put placeholders
 * into the SQL and collect the matching values in a G_Record, and run or query then executes both
 * together. A failed statement leaves its text in errMsg.
 */
#include "login/WebUsage.h"

#include "util/VXsqlite.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Both names must stay in upper case: createTable compares them with upper(name), and a lower-case
// name would never be found there.
const QString svrTable = QStringLiteral("OSTSERVER");
const QString useTable = QStringLiteral("OSTUSAGE");

G_Field text(const QString &s)
{
    return G_Field(G_Field::GF_Text, s);
}

// Names the value appended last, so append first and call this second: after the second append it
// gives ":v2".
QString param(const G_Record &values)
{
    return QStringLiteral(":v%1").arg(values.count());
}

} // namespace

WebUsage::WebUsage() = default;

WebUsage::~WebUsage()
{
    if (usageDB)
        usageDB->closeDB();
    delete usageDB;
}

bool WebUsage::openDB()
{
    // The settings object only serves to find the system-wide directory; no setting is read from
    // it.
    QSettings settings(
        QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Vessaro"), QStringLiteral("Rovizu.db"));
    return openDB(QFileInfo(settings.fileName()).absolutePath(), QStringLiteral("Rovizu.db"));
}

bool WebUsage::openDB(const QString &path, const QString &dbName)
{
    if (path.isEmpty() || dbName.isEmpty()) {
        errMsg = tr("Error: path and DB name must be specified.");
        return false;
    }
    // Up to here a refused call leaves a store that is already open untouched. Past this check the
    // old one is closed, so a failed open leaves none.
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        errMsg = tr("Error: unable to create path:<br>%1").arg(path);
        return false;
    }
    if (usageDB) {
        usageDB->closeDB();
        delete usageDB;
        usageDB = nullptr;
    }
    auto *db = new VXsqlite(path + QLatin1Char('/') + dbName);
    if (!db->openDB()) {
        errMsg = tr("Error: unable to open file:<br>%1/%2").arg(path, dbName);
        delete db;
        return false;
    }
    // Set only once the file is open, and before the tables are made, since createTable works
    // through usageDB.
    usageDB = db;
    return createSvrTable() && createUseTable();
}

// The create text holds "%1" for the table name. A table that exists is accepted as it is; its
// columns are not compared.
bool WebUsage::createTable(const QString &table, const QString &create)
{
    if (!usageDB)
        return false;
    QList<G_Record *> rows;
    if (!usageDB->execSQL(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND upper(name)='%1'").arg(table))) {
        errMsg = usageDB->getErrMsg();
        return false;
    }
    const int found = usageDB->getRowData(rows);
    qDeleteAll(rows);
    if (found == 0 && !usageDB->execSQL(create.arg(table))) {
        errMsg = usageDB->getErrMsg();
        return false;
    }
    return true;
}

bool WebUsage::createSvrTable()
{
    // The primary key is what lets addLogin replace a row by its "login@server" key. The usage
    // table has none, as one login signs in many times.
    return createTable(svrTable,
        QStringLiteral("CREATE TABLE %1 (Server TEXT PRIMARY KEY, MailTo TEXT, Extra1 TEXT, Extra2 TEXT, "
                       "Extra3 TEXT, Extra4 TEXT)"));
}

bool WebUsage::createUseTable()
{
    return createTable(useTable,
        QStringLiteral("CREATE TABLE %1 (Server    TEXT NOT NULL, Login     TEXT NOT NULL, LoginTime TEXT, "
                       "Use       TEXT, Process   INTEGER, Extra1 TEXT, Extra2 TEXT, Extra3 TEXT, Extra4 TEXT)"));
}

QString WebUsage::likeLiteral(const QString &text)
{
    // The backslash is escaped as well, or it would take the next character as its own. "a_b%"
    // becomes "a\_b\%".
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// On success the caller owns the records in rows and deletes them. On failure rows is left as it
// was.
bool WebUsage::query(const QString &sql, const G_Record &values, QList<G_Record *> &rows)
{
    if (!run(sql, values))
        return false;
    usageDB->getRowData(rows);
    return true;
}

// Needs an open store; the public methods test usageDB before they get here. The copy is made
// because putData takes pointers to non-const records, and it lives only for this call.
bool WebUsage::run(const QString &sql, const G_Record &values)
{
    G_Record copy = values;
    const bool ok = values.count() == 0 ? usageDB->execSQL(sql) : usageDB->putData(sql, QList<G_Record *> { &copy });
    if (!ok)
        errMsg = usageDB->getErrMsg();
    return ok;
}

QStringList WebUsage::serverKeys(const QString &server, const QString &login)
{
    QStringList keys;
    G_Record values;
    const QString sql = QStringLiteral("SELECT Server FROM %1").arg(svrTable) + svrWhere(server, login, values);
    QList<G_Record *> rows;
    if (!query(sql, values, rows))
        return keys;
    for (G_Record *r : std::as_const(rows))
        keys.append(r->at(0).toString());
    qDeleteAll(rows);
    return keys;
}

QStringList WebUsage::getServerList(const QString &login)
{
    QStringList out;
    if (!usageDB)
        return out;
    // Cleared so that the caller can tell an empty answer from a failed query, which sets it
    // again.
    errMsg.clear();
    // The login name is matched as it is: "%" and "_" in it are no wildcards.
    const QStringList keys = serverKeys(QString(), login);
    for (const QString &key : keys) {
        // The first "@" ends the login: "ann@db1" gives "db1". With an empty login all keys are
        // read and a server comes up once per login, hence the test for duplicates.
        const int at = key.indexOf(QLatin1Char('@'));
        const QString server = at < 0 ? QString() : key.mid(at + 1);
        if (!server.isEmpty() && !out.contains(server))
            out.append(server);
    }
    return out;
}

QStringList WebUsage::getLoginList(const QString &server)
{
    QStringList out;
    if (!usageDB)
        return out;
    errMsg.clear();
    const QStringList keys = serverKeys(server, QString());
    for (const QString &key : keys) {
        const QString login = key.section(QLatin1Char('@'), 0, 0);
        if (!login.isEmpty())
            out.append(login);
    }
    return out;
}

QString WebUsage::getMailTo(const QString &server, const QString &login)
{
    if (!usageDB)
        return QString();
    errMsg.clear();
    G_Record values;
    // The full key is compared with "=", so no LIKE escaping is needed and at most one row can
    // match.
    values.append(text(login + QLatin1Char('@') + server));
    QList<G_Record *> rows;
    if (!query(QStringLiteral("SELECT MailTo FROM %1 WHERE Server = :v1").arg(svrTable), values, rows))
        return QString();
    const QString mail = rows.isEmpty() ? QString() : rows.first()->at(0).toString();
    qDeleteAll(rows);
    return mail;
}

bool WebUsage::addUsage(const QString &server, const QString &login)
{
    if (!usageDB)
        return false;
    if (server.isEmpty() || login.isEmpty()) {
        errMsg = tr("Error: server and login must be speicfied.");
        return false;
    }
    G_Record values;
    values.append(text(server));
    values.append(text(login));
    // Year first and zero-padded, so that text order is time order. whereClause relies on the
    // first ten characters being the day.
    values.append(text(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))));
    values.append(G_Field(G_Field::GF_Integer, QCoreApplication::applicationPid()));
    return run(
        QStringLiteral("INSERT INTO %1 (Server, Login, LoginTime, Process) VALUES (:v1, :v2, :v3, :v4)").arg(useTable),
        values);
}

bool WebUsage::addLogin(const QString &server, const QString &login, const QString &mailTo)
{
    if (!usageDB)
        return false;
    if (server.isEmpty() || login.isEmpty()) {
        errMsg = tr("Error: server and login must be speicfied.");
        return false;
    }
    G_Record values;
    values.append(text(login + QLatin1Char('@') + server));
    values.append(text(mailTo));
    // Replacing removes the old row whole, so the Extra columns of a known login go back to NULL.
    return run(QStringLiteral("INSERT OR REPLACE INTO %1 (Server, MailTo) VALUES (:v1, :v2)").arg(svrTable), values);
}

// Returns the clause with its leading " WHERE", ready to append, or nothing when both names are
// empty. The "@" in the pattern ties the match to a whole name: server "b1" gives "%@b1", which
// does not match "ann@db1".
QString WebUsage::svrWhere(const QString &server, const QString &login, G_Record &values)
{
    if (!server.isEmpty() && !login.isEmpty()) {
        values.append(text(login + QLatin1Char('@') + server));
        return QStringLiteral(" WHERE Server = ") + param(values);
    }
    if (!server.isEmpty()) {
        values.append(text(QStringLiteral("%@") + likeLiteral(server)));
        return QStringLiteral(" WHERE Server LIKE ") + param(values) + QStringLiteral(" ESCAPE '\\'");
    }
    if (!login.isEmpty()) {
        values.append(text(likeLiteral(login) + QStringLiteral("@%")));
        return QStringLiteral(" WHERE Server LIKE ") + param(values) + QStringLiteral(" ESCAPE '\\'");
    }
    return QString();
}

// With both names empty there is no condition and the whole registry is deleted.
bool WebUsage::remLogin(const QString &server, const QString &login)
{
    if (!usageDB)
        return false;
    G_Record values;
    const QString where = svrWhere(server, login, values);
    return run(QStringLiteral("DELETE FROM %1").arg(svrTable) + where, values);
}

// Appends one "server|login|mail-to" line per row to out, without clearing it, and returns the
// number of rows or -1 on failure.
int WebUsage::expSvrLogin(QByteArray &out, const QString &server, const QString &login)
{
    if (!usageDB)
        return -1;
    G_Record values;
    const QString where = svrWhere(server, login, values);
    QList<G_Record *> rows;
    if (!query(QStringLiteral("SELECT Server, MailTo FROM %1").arg(svrTable) + where, values, rows))
        return -1;
    for (G_Record *r : std::as_const(rows)) {
        const QString key = r->at(0).toString();
        const int at = key.indexOf(QLatin1Char('@'));
        // A key without "@" is exported as a login with an empty server.
        const QString loginPart = at < 0 ? key : key.left(at);
        const QString serverPart = at < 0 ? QString() : key.mid(at + 1);
        out += (serverPart + QLatin1Char('|') + loginPart + QLatin1Char('|') + r->at(1).toString()
            + QStringLiteral("\r\n"))
                   .toUtf8();
    }
    const int n = int(rows.size());
    qDeleteAll(rows);
    return n;
}

// Returns the condition without the word WHERE. The given filters are joined by AND, the
// comma-separated dates by OR. Dates need the form yyyy/MM/dd, since "-" separates the two ends of
// a range: "2024/01/01-2024/01/31,today" takes January 2024 and the current day.
QString WebUsage::whereClause(const QString &server, const QString &login, const QString &dates, G_Record &values)
{
    QStringList parts;
    if (!server.isEmpty()) {
        values.append(text(server));
        parts << QStringLiteral("Server = ") + param(values);
    }
    if (!login.isEmpty()) {
        values.append(text(login));
        parts << QStringLiteral("Login = ") + param(values);
    }
    if (!dates.isEmpty()) {
        QString d = dates;
        // Done before the text is split, so "today" also works as one end of a range.
        d.replace(
            QStringLiteral("today"), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), Qt::CaseInsensitive);
        QStringList alternatives;
        const QStringList items = d.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString item : items) {
            item = item.trimmed();
            QChar sep = item.contains(QLatin1Char('-')) ? QLatin1Char('-')
                : item.contains(QLatin1Char('~'))       ? QLatin1Char('~')
                                                        : QChar();
            if (!sep.isNull()) {
                // The first placeholder is named before the second value is appended, because
                // param knows only the newest. After a server and a login the range gets ":v3" and
                // ":v4".
                values.append(text(item.section(sep, 0, 0).trimmed()));
                const QString from = param(values);
                values.append(text(item.section(sep, 1).trimmed()));
                // Only the day part is compared, so the last day of a range counts in full.
                alternatives << QStringLiteral("(substr(LoginTime, 1, 10) BETWEEN %1 AND %2)").arg(from, param(values));
            } else {
                values.append(text(item));
                alternatives << QStringLiteral("substr(LoginTime, 1, 10) = ") + param(values);
            }
        }
        // A dates text without any item matches no row.
        parts << (alternatives.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + alternatives.join(" OR ") + ')');
    }
    return parts.join(QStringLiteral(" AND "));
}

// With all three filters empty the whole log is deleted.
bool WebUsage::remUsage(const QString &server, const QString &login, const QString &dates)
{
    if (!usageDB)
        return false;
    G_Record values;
    const QString where = whereClause(server, login, dates, values);
    return run(
        QStringLiteral("DELETE FROM %1").arg(useTable) + (where.isEmpty() ? QString() : " WHERE " + where), values);
}

// Appends to out in the order server, login, time. 0 means that no row matched, -1 that the store
// is closed or the query failed.
int WebUsage::expUsage(QByteArray &out, const QString &server, const QString &login, const QString &dates)
{
    if (!usageDB)
        return -1;
    G_Record values;
    const QString where = whereClause(server, login, dates, values);
    QList<G_Record *> rows;
    if (!query(QStringLiteral("SELECT Server, Login, LoginTime FROM %1").arg(useTable)
                + (where.isEmpty() ? QString() : " WHERE " + where)
                + QStringLiteral(" ORDER BY Server, Login, LoginTime"),
            values, rows))
        return -1;
    for (G_Record *r : std::as_const(rows))
        out += (r->at(0).toString() + QLatin1Char('|') + r->at(1).toString() + QLatin1Char('|') + r->at(2).toString()
            + QStringLiteral("\r\n"))
                   .toUtf8();
    const int n = int(rows.size());
    qDeleteAll(rows);
    return n;
}
