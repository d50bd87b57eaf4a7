#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "util/VXsqlite.h"

// One OSTPREF row: the settings of one server, login and study. Reading and
// saving report nothing; the database's getErrMsg() holds the reason.
class StudySetting : public QObject
{
    Q_OBJECT

public:
    StudySetting(const QString &server, const QString &login, const QString &studyName, int study);

    void setSqlDB(VXsqlite *db) { sqlDB = db; }
    void read();
    bool save();
    void dump();

    QString server;
    QString login;
    QString studyName;
    int study;
    int preference = 0x500174;
    int preference2 = 0;
    int preferLock = 0;
    int timeout = 0;
    int sessionDays = 15;
    int logout = 0;
    QString logoutTime;
    int window = 0;
    int xpos = 0;
    int ypos = 0;
    int width = 800;
    int height = 660;
    QString record;
    int uncommitted = 0;
    int query = 1;
    int querySite = 0;
    int reason = 1;
    int reasonSite = 0;
    int traverse = 0;
    QString faxSelect;
    QString drfPath;
    QString lastReport;
    int binderState = 0;
    int reviewSplit = 0;
    int studyNum = 0;
    QString bkgdType;
    QString reportFont;
    QPointer<VXsqlite> sqlDB;
    QStringList columns;

private:
    bool canUseDB() const;
    void setDefaults();
    void readSettingsStore();
};
