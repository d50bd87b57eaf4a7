#include "util/ProxySetting.h"

#include "util/ProxyPassword.h"

#include <cstdio>

void ProxySetting::read()
{
    if (sqlDB)
        history = ProxyPassword::fillSecrets(readRow(QStringLiteral("PRXHISTORY"), QStringLiteral("Proxy")));
}

void ProxySetting::save()
{
    // The row keeps its format; each password field is empty and the
    // password itself goes to the keychain.
    if (sqlDB)
        saveRow(QStringLiteral("PRXHISTORY"), QStringLiteral("Proxy"), ProxyPassword::stripSecrets(history));
}

void ProxySetting::dump()
{
    std::fprintf(stderr, "proxy history = %s\n", ProxyPassword::maskSecrets(history).toUtf8().constData());
    std::fflush(stderr);
}
