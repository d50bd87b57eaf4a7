#include "app/core/AppInfo.h"

#include <QCoreApplication>

namespace AppInfo {

QString clientName()
{
    return QStringLiteral("Ostrella");
}

QString versionText()
{
    return QStringLiteral("0.1");
}

QString windowTitle(const char *suffix)
{
    return clientName() + QCoreApplication::translate("DEdid", suffix);
}

} // namespace AppInfo
