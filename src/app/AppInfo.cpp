/*
 * Both functions return fixed literals, so changing either takes a rebuild.
 */
#include "app/AppInfo.h"

namespace AppInfo {

QString clientName()
{
    return QStringLiteral("Ostrella");
}

QString versionText()
{
    return QStringLiteral("0.1");
}

} // namespace AppInfo
