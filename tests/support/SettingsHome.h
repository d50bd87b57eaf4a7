#pragma once

// The per-user settings (and so the local preference database) of a test
// class in a temporary folder of its own, for as long as the object lives:
// the folders every later class of the same test program reads are put back
// as they were once it goes, so no class finds the settings in a folder an
// earlier one removed. Header only.

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace ost {

class SettingsHome
{
public:
    SettingsHome()
        : iniBefore(userPath(QSettings::IniFormat))
        , nativeBefore(userPath(QSettings::NativeFormat))
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("native")));
    }
    ~SettingsHome()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, iniBefore);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nativeBefore);
    }
    SettingsHome(const SettingsHome &) = delete;
    SettingsHome &operator=(const SettingsHome &) = delete;

    bool isValid() const { return home.isValid(); }

    // The folder QSettings puts the user's files of a format in: a file's
    // name is that folder, the organization's folder, then the application.
    static QString userPath(QSettings::Format format)
    {
        const QSettings probe(format, QSettings::UserScope, QStringLiteral("Organization"), QStringLiteral("App"));
        return QFileInfo(QFileInfo(probe.fileName()).absolutePath()).absolutePath();
    }

private:
    QTemporaryDir home;
    QString iniBefore;
    QString nativeBefore;
};

} // namespace ost
