#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "util/VXsqlite.h"

// One OSTPREF row: the settings of one server, login and study. Reading and
// saving report nothing; the database's getErrMsg() holds the reason. A
// save writes the columns this client changed since it read or last saved
// the row (the masks bit by bit) over what the file holds now, so two
// clients of one user keep both their settings.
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
    QList<QVariant> values() const;
    QStringList key() const;
    // The row of the key as the file holds it now; false when there is none.
    bool readRow(QList<QVariant> &out) const;
    bool canUseDB() const;
    void setDefaults();
    void readSettingsStore();

    // The values this client last read or saved, and under which key: a
    // save writes over the file only the columns changed since.
    QList<QVariant> known;
    QStringList knownKey;
};
