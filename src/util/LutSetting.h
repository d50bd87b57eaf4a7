#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "util/VXsqlite.h"

// The LUTPREF row of a login: the lookup-table dialog's match choice (0, 1 or 2) of a login.
class LutSetting : public QObject
{
    Q_OBJECT

public:
    explicit LutSetting(const QString &login);

    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void read();
    void save();
    void dump();

    QString login;
    int matchAny = 0;
    QPointer<VXsqlite> sqlDB;
};
