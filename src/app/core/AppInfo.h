#pragma once

#include <QString>

// The client's name as it titles every message ("Ostrella - Error") and its
// version text.
namespace AppInfo {
QString clientName();
QString versionText();
// The client's name and a topic suffix translated in the main window's
// context: "Ostrella - Warning".
QString windowTitle(const char *suffix);
} // namespace AppInfo
