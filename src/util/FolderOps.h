#pragma once

#include <QString>

// path is ancestor or lies below it (case ignored).
bool inheritsPath(const QString &ancestor, const QString &path);
// Every folder of the tree can be entered and written.
bool canRemoveDir(const QString &path);
// Removes the tree; links are removed themselves, never followed.
bool removeDir(const QString &path);
