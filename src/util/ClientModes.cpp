/*
 * Keeps the client's modes, window title, review split mode and log stream in file-level variables
 * that last for the process, and reads or writes per-user settings through QSettings. A mode reads
 * false until its setter is called, so set the modes before building windows that ask for them.
 */
#include "util/ClientModes.h"

#include <QDateTime>
#include <QSettings>

#include <cstdarg>

namespace {
bool is_clinical_qc = false;
bool is_web_client = false;
bool is_roam_client = false;
bool is_show_dash_view = false;
bool is_cmd_client = false;
bool is_DEdavor_client = false;
bool is_VXpdfpkg_client = false;
FILE *logfp = nullptr;
QString main_title;
int rvw_split_mode = 0;
} // namespace

void setClinicalQC(bool on)
{
    is_clinical_qc = on;
}
bool isClinicalQC()
{
    return is_clinical_qc;
}
void setWebClient(bool on)
{
    is_web_client = on;
}
bool isWebClient()
{
    return is_web_client;
}
void setRoamClient(bool on)
{
    is_roam_client = on;
}
bool isRoamClient()
{
    return is_roam_client;
}
void setShowDashView(bool on)
{
    is_show_dash_view = on;
}
bool isShowDashView()
{
    return is_show_dash_view;
}
void setCmdClient(bool on)
{
    is_cmd_client = on;
}
bool isCmdClient()
{
    return is_cmd_client;
}
void setDEdavorClient(bool on)
{
    is_DEdavor_client = on;
}
bool isDEdavorClient()
{
    return is_DEdavor_client;
}
void setVXpdfpkgClient(bool on)
{
    is_VXpdfpkg_client = on;
}
bool isVXpdfpkgClient()
{
    return is_VXpdfpkg_client;
}

void setBit(unsigned *word, unsigned bit, bool on)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such bits are turned away
    // first. Setting bit 3 of 0 gives 8.
    if (!word || bit >= 32)
        return;
    if (on)
        *word |= 1u << bit;
    else
        *word &= ~(1u << bit);
}

void clearBit(unsigned *word, unsigned bit)
{
    setBit(word, bit, false);
}

bool testBit(unsigned *word, unsigned bit)
{
    if (!word || bit >= 32)
        return false;
    return (*word >> bit) & 1u;
}

void saveMainWindowTitle(const QString &title)
{
    main_title = title;
}

QString getMainWindowTitle()
{
    return main_title;
}

void setReviewSplitMode(int mode)
{
    // The cast turns a negative mode into a very large number, so one comparison rejects -1 as
    // well as 3. A rejected mode leaves the stored one in place.
    if (static_cast<unsigned>(mode) <= 2)
        rvw_split_mode = mode;
}

int getReviewSplitMode()
{
    return rvw_split_mode;
}

void setLogCmd(FILE *stream)
{
    logfp = stream;
}

void logCmdMsg(const char *format, ...)
{
    // Passing null to setLogCmd() therefore brings the log back to standard error at the next
    // message.
    if (!logfp)
        logfp = stderr;
    const QByteArray now = QDateTime::currentDateTime().toString(Qt::TextDate).toUtf8();
    std::fprintf(logfp, "The following error occurred at %s\n", now.constData());
    va_list args;
    va_start(args, format);
    std::vfprintf(logfp, format, args);
    va_end(args);
    // Flushed at once, so the message is not left in the buffer if the program ends abruptly.
    std::fflush(logfp);
}

QString settingsOrganisation()
{
    return QStringLiteral("Ostrella");
}

void putKeyValue(const QString &application, const QString &key, const QString &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settingsOrganisation(), application);
    store.setValue(key, value);
    // Writes the value to the store now, so a getKeyValue() elsewhere can see it.
    store.sync();
}

QString getKeyValue(const QString &application, const QString &key)
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, settingsOrganisation(), application);
    // A key that was never stored gives an empty string, the same as one stored empty.
    return store.value(key, QString()).toString();
}

QString logonOsUser()
{
    if (!qEnvironmentVariableIsSet("USER"))
        return QString();
    return qEnvironmentVariable("USER");
}
