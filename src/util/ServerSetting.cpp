#include "util/ServerSetting.h"

#include <cstdio>

void ServerSetting::read()
{
    if (!sqlDB)
        return;
    QList<G_Record *> rows;
    history.clear();
    if (sqlDB->execSQL(QStringLiteral("SELECT Server FROM %1 WHERE Key=0").arg(QStringLiteral("SVRHISTORY")))
        && sqlDB->getRowData(rows) == 1 && rows.first()->count() > 0)
        history = rows.first()->at(0).toString();
    qDeleteAll(rows);
}

void ServerSetting::save()
{
    if (!sqlDB)
        return;
    G_Record row;
    row.append(G_Field(G_Field::GF_Text, history));
    sqlDB->putData(
        QStringLiteral("INSERT OR REPLACE INTO %1 (Key, Server) VALUES (0, :v1)").arg(QStringLiteral("SVRHISTORY")),
        QList<G_Record *> { &row });
}

void ServerSetting::dump()
{
    std::fprintf(stderr, "server history = %s\n", history.toUtf8().constData());
    std::fflush(stderr);
}
