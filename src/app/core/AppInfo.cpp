/*
 * Puts the client's name, left untranslated, before a suffix translated in a fixed context to
 * build window titles.
 */
#include "app/core/AppInfo.h"

#include "util/ProgramVersion.h"

#include <QCoreApplication>

namespace AppInfo {

QString clientName()
{
    return QStringLiteral("Ostrella");
}

QString versionText()
{
    return programVersionText();
}

QString windowTitle(const char *suffix)
{
    return clientName() + QCoreApplication::translate("DEdid", suffix);
}

} // namespace AppInfo
