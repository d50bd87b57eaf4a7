/*
 * Loads and stores one integer for a login in the LUTPREF table; with no database set or an empty
 * login, read() and save() do nothing.
 */
#include "util/LutSetting.h"

#include "util/PreferenceDb.h"

#include <cstdio>

LutSetting::LutSetting(const QString &login)
    : login(login)
{ }

void LutSetting::read()
{
    if (!sqlDB || login.isEmpty())
        return;
    G_Record key;
    key.append(G_Field(G_Field::GF_Text, login));
    QList<G_Record *> rows;
    // Cleared before the query, so a failed select or a missing row leaves 0 and not an earlier
    // value.
    matchAny = 0;
    if (PreferenceDb::select(
            sqlDB, QStringLiteral("SELECT MatchAny FROM %1 WHERE Login=:v1").arg(QStringLiteral("LUTPREF")), key, rows)
        && rows.count() == 1 && rows.first()->count() > 0) {
        bool ok = false;
        const int n = rows.first()->at(0).toString().toInt(&ok);
        matchAny = ok ? n : 0;
    }
    qDeleteAll(rows);
}

void LutSetting::save()
{
    if (!sqlDB || login.isEmpty())
        return;
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, login));
    row.append(G_Field(G_Field::GF_Integer, QString::number(matchAny)));
    // Replaces the old row only where Login is a unique key; a second row for the login would make
    // read() fall back to 0.
    sqlDB->putData(
        QStringLiteral("INSERT OR REPLACE INTO %1 (Login, MatchAny) VALUES (:v1, :v2)").arg(QStringLiteral("LUTPREF")),
        QList<G_Record *> { &row });
}

void LutSetting::dump()
{
    std::fprintf(stderr, "login    = %s\\n", login.toUtf8().constData());
    std::fprintf(stderr, "matchANy = %d\\n", matchAny);
    std::fflush(stderr);
}
