/*
 * Reads and writes one preference row keyed by server and login. Both directions first ask usable,
 * then build their SQL from kColumns. The database is set separately and watched through a
 * QPointer, so once it is gone both calls quietly do nothing. read copies the row into the public
 * members, and save writes the members back.
 */
#include "router/core/RouterSetting.h"

#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"

#include <cstdio>

namespace {
// The order matters: read takes field 0 as Xpos and so on up to field 5 as OutTime, and save binds
// its values in this order after the two key fields.
const char *const kColumns[] = { "Xpos", "Ypos", "Width", "Height", "Logout", "OutTime" };
}

RouterSetting::RouterSetting(const QString &server, const QString &login)
    : server(server)
    , login(login)
{ }

void RouterSetting::setSqlDB(VXsqlite *db)
{
    database = db;
}

bool RouterSetting::usable() const
{
    return database && !server.isEmpty() && !login.isEmpty();
}

void RouterSetting::read()
{
    // Without a database or a key the members keep what they hold; the defaults below are for a
    // row that cannot be read or does not exist.
    if (!usable())
        return;
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM ROUTERPREF WHERE Server=:v1 AND Login=:v2")
                            .arg(QLatin1String(kColumns[0]), QLatin1String(kColumns[1]), QLatin1String(kColumns[2]),
                                QLatin1String(kColumns[3]), QLatin1String(kColumns[4]), QLatin1String(kColumns[5]));
    G_Record key;
    key.append(G_Field(G_Field::GF_Text, server));
    key.append(G_Field(G_Field::GF_Text, login));
    QList<G_Record *> rows;
    if (!PreferenceDb::select(database, sql, key, rows) || rows.isEmpty()) {
        qDeleteAll(rows);
        Xpos = 0;
        Ypos = 0;
        Width = 800;
        Height = 600;
        Logout = 0;
        OutTime.clear();
        return;
    }
    G_Record *row = rows.first();
    // A column missing from a short row reads as 0.
    auto num = [row](int i) { return i < row->count() ? row->at(i).toInt() : 0; };
    Xpos = num(0);
    Ypos = num(1);
    Width = num(2);
    Height = num(3);
    Logout = num(4);
    OutTime = row->count() > 5 ? row->at(5).toString() : QString();
    // The records belong to this caller and are freed only after the last value is copied out.
    qDeleteAll(rows);
}

void RouterSetting::save()
{
    if (!usable())
        return;
    const QString sql
        = QStringLiteral("INSERT OR REPLACE INTO %1 (Server, Login, %2, %3, %4, %5, %6, %7) VALUES (:v1, :v2, :v3, "
                         ":v4, :v5, :v6, :v7, :v8)")
              .arg(QStringLiteral("ROUTERPREF"), QLatin1String(kColumns[0]), QLatin1String(kColumns[1]),
                  QLatin1String(kColumns[2]), QLatin1String(kColumns[3]), QLatin1String(kColumns[4]),
                  QLatin1String(kColumns[5]));
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, server));
    row.append(G_Field(G_Field::GF_Text, login));
    for (int v : { Xpos, Ypos, Width, Height, Logout })
        row.append(G_Field(G_Field::GF_Integer, QString::number(v)));
    row.append(G_Field(G_Field::GF_Text, OutTime));
    database->putData(sql, QList<G_Record *> { &row });
}

void RouterSetting::dump() const
{
    std::fprintf(stderr, "server  = %s\n", server.toUtf8().constData());
    std::fprintf(stderr, "login   = %s\n", login.toUtf8().constData());
    std::fprintf(stderr, "xpos    = %d\n", Xpos);
    std::fprintf(stderr, "ypos    = %d\n", Ypos);
    std::fprintf(stderr, "width   = %d\n", Width);
    std::fprintf(stderr, "height  = %d\n", Height);
    std::fprintf(stderr, "logout  = %d\n", Logout);
    std::fprintf(stderr, "outtime = %s\n", OutTime.toUtf8().constData());
}
