#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class G_Record;
class VXsqlite;

// The local preference database Ostrella.db: where it lies, its tables,
// and the small steps the settings records share.
namespace PreferenceDb {

// Folder of the per-user INI settings of "Ostrella_db"/"Ostrella.db"; the
// database file lies in it.
QString folder();
QString filePath();

// OSTPREF, SVRHISTORY, PRXHISTORY, LUTPREF, IMGPREF, ROUTERPREF, in the order
// they are created.
QStringList tableNames();
// The CREATE statement of one of those tables; empty for any other name.
QString createStatement(const QString &table);

// Creates each missing table; a table that exists is used unchanged and a
// failed existence query creates nothing. False when a CREATE failed.
bool createMissingTables(VXsqlite *db);

// Makes the folder (with missing parents), opens Ostrella.db in it and
// creates the missing tables. Returns the open database, or null with a
// warning text for the user; folderAvailable tells whether the folder could
// be made.
VXsqlite *open(bool *folderAvailable = nullptr, QString *warning = nullptr);

// Runs a statement with one row of bound values and fetches its rows into
// rows (the caller deletes them). False when the statement failed.
bool select(VXsqlite *db, const QString &sql, const G_Record &params, QList<G_Record *> &rows);

} // namespace PreferenceDb
