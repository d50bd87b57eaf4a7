/*
 * Loads and saves one login's isHD flag in the IMGPREF table through sqlDB, which setSqlDB must
 * supply first. With no database or an empty login, read and save return at once and isHD keeps
 * its value.
 */
#include "util/ImgSetting.h"

#include "util/PreferenceDb.h"

#include <cstdio>

ImgSetting::ImgSetting(const QString &login, const QString &server)
    : login(login)
    , server(server)
{ }

void ImgSetting::read()
{
    if (!sqlDB || login.isEmpty())
        return;
    G_Record key;
    key.append(G_Field(G_Field::GF_Text, login));
    QList<G_Record *> rows;
    // Reset before the query, so that a failed select, a missing row or a text that is no integer
    // leaves 0 and not an earlier value.
    isHD = 0;
    if (PreferenceDb::select(
            sqlDB, QStringLiteral("SELECT IsHD FROM %1 WHERE Login=:v1").arg(QStringLiteral("IMGPREF")), key, rows)
        && rows.count() == 1 && rows.first()->count() > 0) {
        bool ok = false;
        const int n = rows.first()->at(0).toString().toInt(&ok);
        isHD = ok ? n : 0;
    }
    qDeleteAll(rows);
}

void ImgSetting::save()
{
    if (!sqlDB || login.isEmpty())
        return;
    G_Record row;
    // The fields follow the order of the placeholders :v1 to :v3.
    row.append(G_Field(G_Field::GF_Text, login));
    row.append(G_Field(G_Field::GF_Text, server));
    row.append(G_Field(G_Field::GF_Integer, QString::number(isHD)));
    sqlDB->putData(QStringLiteral("INSERT OR REPLACE INTO %1 (Login, Server, IsHD) VALUES (:v1, :v2, :v3)")
                       .arg(QStringLiteral("IMGPREF")),
        QList<G_Record *> { &row });
}

void ImgSetting::dump()
{
    std::fprintf(stderr, "login = %s\\n", login.toUtf8().constData());
    std::fprintf(stderr, "is_HD = %d\\n", isHD);
    std::fflush(stderr);
}
