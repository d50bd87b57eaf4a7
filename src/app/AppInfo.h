#pragma once

#include <QString>

// The client's name as it titles every message ("Ostrella - Error") and its
// version text.
namespace AppInfo {
QString clientName();
QString versionText();
} // namespace AppInfo
