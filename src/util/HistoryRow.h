#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "util/VXsqlite.h"

// One text of the local preference database kept in the Key 0 row of its
// own table (the login window's server and proxy histories). Without a
// database nothing is read or written; failures are not reported.
class HistoryRow : public QObject
{
    Q_OBJECT

public:
    void setSqlDB(VXsqlite *db) { sqlDB = db; }

    QString history;
    QPointer<VXsqlite> sqlDB;

protected:
    HistoryRow() = default;

    // The column of the Key 0 row, or the empty text when there is no row.
    QString readRow(const QString &table, const QString &column) const;
    // Inserts or replaces the Key 0 row with the text bound as a parameter.
    void saveRow(const QString &table, const QString &column, const QString &text) const;
};
