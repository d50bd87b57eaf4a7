#include "util/ProxySetting.h"

#include "util/ProxyPassword.h"

#include <cstdio>

void ProxySetting::read()
{
    if (!sqlDB)
        return;
    QList<G_Record *> rows;
    history.clear();
    if (sqlDB->execSQL(QStringLiteral("SELECT Proxy FROM %1 WHERE Key=0").arg(QStringLiteral("PRXHISTORY")))
        && sqlDB->getRowData(rows) == 1 && rows.first()->count() > 0)
        history = ProxyPassword::fillSecrets(rows.first()->at(0).toString());
    qDeleteAll(rows);
}

void ProxySetting::save()
{
    if (!sqlDB)
        return;
    G_Record row;
    // The row keeps its format; each password field is empty and the
    // password itself goes to the keychain.
    row.append(G_Field(G_Field::GF_Text, ProxyPassword::stripSecrets(history)));
    sqlDB->putData(
        QStringLiteral("INSERT OR REPLACE INTO %1 (Key, Proxy) VALUES (0, :v1)").arg(QStringLiteral("PRXHISTORY")),
        QList<G_Record *> { &row });
}

void ProxySetting::dump()
{
    std::fprintf(stderr, "proxy history = %s\n", ProxyPassword::maskSecrets(history).toUtf8().constData());
    std::fflush(stderr);
}
