#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class VXsqlite;

// What the router window keeps between runs for one server and login: its
// place and size, and why and when the last run ended by a forced logout
// (one ROUTERPREF row). Nothing is said about a database failure: a failed
// read gives the defaults, a failed write keeps the old row.
class RouterSetting : public QObject
{
    Q_OBJECT
public:
    RouterSetting(const QString &server, const QString &login);

    void setSqlDB(VXsqlite *db);
    void read();
    void save();
    void dump() const;

    QString server;
    QString login;
    int Xpos = 0;
    int Ypos = 0;
    int Width = 800;
    int Height = 600;
    // 0 none, 1 inactivity, 2 lost connection.
    int Logout = 0;
    QString OutTime;

private:
    bool usable() const;
    QPointer<VXsqlite> database;
};
