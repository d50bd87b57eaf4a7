#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "util/VXsqlite.h"

// The Key 0 row of PRXHISTORY: the login window's proxy history text, stored unchanged (PRXHISTORY).
class ProxySetting : public QObject
{
    Q_OBJECT

public:
    ProxySetting() = default;

    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void read();
    void save();
    void dump();

    QString history;
    QPointer<VXsqlite> sqlDB;
};
