#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "util/VXsqlite.h"

// The Key 0 row of SVRHISTORY: the login window's list of recent servers, joined by "|" (SVRHISTORY).
class ServerSetting : public QObject
{
    Q_OBJECT

public:
    ServerSetting() = default;

    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void read();
    void save();
    void dump();

    QString history;
    QPointer<VXsqlite> sqlDB;
};
