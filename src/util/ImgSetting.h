#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "util/VXsqlite.h"

// The IMGPREF row of a login: whether a login sees page images in high definition (1) or not (0); one row per login,
// whatever the server.
class ImgSetting : public QObject
{
    Q_OBJECT

public:
    ImgSetting(const QString &login, const QString &server);

    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void read();
    void save();
    void dump();

    QString login;
    QString server;
    int isHD = 0;
    QPointer<VXsqlite> sqlDB;
};
