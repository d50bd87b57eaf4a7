/*
 * Moves the recent-server text between history and its SVRHISTORY row; without sqlDB, read leaves
 * history as it was and save writes nothing.
 */
#include "util/ServerSetting.h"

#include <cstdio>

void ServerSetting::read()
{
    if (sqlDB)
        history = readRow(QStringLiteral("SVRHISTORY"), QStringLiteral("Server"));
}

void ServerSetting::save()
{
    if (sqlDB)
        saveRow(QStringLiteral("SVRHISTORY"), QStringLiteral("Server"), history);
}

void ServerSetting::dump()
{
    std::fprintf(stderr, "server history = %s\n", history.toUtf8().constData());
    std::fflush(stderr);
}
