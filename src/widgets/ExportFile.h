#pragma once

#include <QByteArray>
#include <QString>

// Writes an export the user asked for whole or not at all. When it cannot
// be, a critical message over the active window, titled `title`, says
// "Error: unable to write to file:<br>" with the file and the system's
// cause, and the answer is false; an old file of that name stays.
bool writeExportFile(const QString &title, const QString &fileName, const QByteArray &bytes);
