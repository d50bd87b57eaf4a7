#pragma once

#include <QStringList>
#include <QTextStream>

// Reads the record lines of a saved list (tasks, fax tasks, views, report
// lists) as UTF-8, trimmed, skipping blank lines, "#" lines and lines whose
// name (the text before the first "|") is empty.
QStringList readSavedListLines(QTextStream &stream);
