#include "util/PreferenceDb.h"

#include "util/VXsqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace PreferenceDb {

namespace {

QString extraColumns()
{
    return QStringLiteral("Extra1 TEXT, Extra2 TEXT, Extra3 TEXT, Extra4 TEXT, Extra5 TEXT");
}

} // namespace

QString folder()
{
    const QSettings settings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrella_db"), QStringLiteral("Ostrella.db"));
    return QFileInfo(settings.fileName()).absolutePath();
}

QString filePath()
{
    return QDir(folder()).filePath(QStringLiteral("Ostrella.db"));
}

QStringList tableNames()
{
    return { QStringLiteral("OSTPREF"), QStringLiteral("SVRHISTORY"), QStringLiteral("PRXHISTORY"),
        QStringLiteral("LUTPREF"), QStringLiteral("IMGPREF"), QStringLiteral("ROUTERPREF") };
}

QString createStatement(const QString &table)
{
    if (table == QLatin1String("OSTPREF"))
        return QStringLiteral("CREATE TABLE OSTPREF (\n"
                              "  Server TEXT NOT NULL, Login TEXT NOT NULL, Study INTEGER NOT NULL,\n"
                              "  StudyNum INTEGER, Preference INTEGER, Preference2 INTEGER, PreferLock INTEGER,\n"
                              "  Timeout INTEGER, Logout INTEGER, LogoutTime TEXT,\n"
                              "  Xpos INTEGER, Ypos INTEGER, Width INTEGER, Height INTEGER, Window INTEGER,\n"
                              "  Record TEXT, Query INTEGER, QuerySite INTEGER, Reason INTEGER, ReasonSite INTEGER,\n"
                              "  Traverse INTEGER, SessionDays INTEGER, Uncommitted INTEGER,\n"
                              "  FaxSelect TEXT, DrfPath TEXT, LastReport TEXT, BinderState INTEGER,\n"
                              "  ReviewSplit INTEGER, BkgdType TEXT, ReportFont TEXT, ")
            + extraColumns() + QStringLiteral(",\n  PRIMARY KEY (Server, Login, Study))");
    if (table == QLatin1String("SVRHISTORY"))
        return QStringLiteral("CREATE TABLE SVRHISTORY (Key INTEGER PRIMARY KEY, Server TEXT, ") + extraColumns()
            + QStringLiteral(")");
    if (table == QLatin1String("PRXHISTORY"))
        return QStringLiteral("CREATE TABLE PRXHISTORY (Key INTEGER PRIMARY KEY, Proxy TEXT, ") + extraColumns()
            + QStringLiteral(")");
    if (table == QLatin1String("LUTPREF"))
        return QStringLiteral("CREATE TABLE LUTPREF (Login TEXT PRIMARY KEY, MatchAny INTEGER, ") + extraColumns()
            + QStringLiteral(")");
    if (table == QLatin1String("IMGPREF"))
        return QStringLiteral("CREATE TABLE IMGPREF (Login TEXT PRIMARY KEY, Server TEXT, IsHD INTEGER, ")
            + extraColumns() + QStringLiteral(")");
    if (table == QLatin1String("ROUTERPREF"))
        return QStringLiteral("CREATE TABLE ROUTERPREF (\n"
                              "  Server TEXT NOT NULL, Login TEXT NOT NULL,\n"
                              "  Xpos INTEGER, Ypos INTEGER, Width INTEGER, Height INTEGER,\n"
                              "  Logout INTEGER, OutTime TEXT, ")
            + extraColumns() + QStringLiteral(",\n  PRIMARY KEY (Server, Login))");
    return QString();
}

bool createMissingTables(VXsqlite *db)
{
    if (!db || !db->isOpen())
        return false;
    bool ok = true;
    for (const QString &table : tableNames()) {
        const QString exists
            = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND upper(name)='%1'").arg(table);
        if (!db->execSQL(exists))
            continue;
        QByteArray data;
        bool isBlob = false;
        if (db->getRowData(data, isBlob) > 0)
            continue;
        if (!db->execSQL(createStatement(table)))
            ok = false;
    }
    return ok;
}

VXsqlite *open(bool *folderAvailable, QString *warning)
{
    const QString dir = folder();
    const bool available = QDir().mkpath(dir);
    if (folderAvailable)
        *folderAvailable = available;
    if (!available) {
        if (warning)
            *warning = QObject::tr("Unable to create the folder %1 of the local preference database.").arg(dir);
        return nullptr;
    }
    auto *db = new VXsqlite(QDir(dir).filePath(QStringLiteral("Ostrella.db")));
    if (!db->openDB()) {
        if (warning)
            *warning = db->getErrMsg();
        delete db;
        return nullptr;
    }
    createMissingTables(db);
    return db;
}

bool select(VXsqlite *db, const QString &sql, const G_Record &params, QList<G_Record *> &rows)
{
    if (!db)
        return false;
    G_Record copy = params;
    if (!db->putData(sql, QList<G_Record *> { &copy }))
        return false;
    db->getRowData(rows);
    return true;
}

} // namespace PreferenceDb
