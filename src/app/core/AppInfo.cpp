#include "app/core/AppInfo.h"

#include <QCoreApplication>

namespace AppInfo {

QString clientName()
{
    return QStringLiteral("Ostrella");
}

QString versionText()
{
    // The one version of the program: the login window, the login request
    // and every PDF the program writes carry it.
    return QStringLiteral("2016.0.1");
}

QString windowTitle(const char *suffix)
{
    return clientName() + QCoreApplication::translate("DEdid", suffix);
}

} // namespace AppInfo
