#pragma once

#include <QByteArray>
#include <QString>

// Writes to the data folder that survive a crash of the machine, not only
// of the server: a file's bytes and the folder entry that names it are on
// disk before the client hears "saved".
namespace DurableFile {

// The new content goes to a hidden temporary file beside the old one,
// synced, renamed over it and the folder synced, so a crash at any point
// leaves either the old file whole or the new one (a temporary file that a
// crash leaves goes at the next start).
bool write(const QString &path, const QByteArray &bytes);
// Appends and syncs; a file made by the append has its folder synced too.
bool append(const QString &path, const QByteArray &bytes);
// Renames or removes a file of a folder and syncs the folder.
bool rename(const QString &from, const QString &to);
bool remove(const QString &path);
// Makes the folder's entries (new, renamed or removed files) durable.
bool syncFolder(const QString &folder);

} // namespace DurableFile
