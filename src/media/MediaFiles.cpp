/*
 * Names temporary files: a folder that goes with its object, and time stamps kept distinct by
 * counting repeats per prefix.
 */
#include "media/MediaFiles.h"

#include <QDir>
#include <QHash>
#include <QTime>

MediaTempDir::MediaTempDir()
    : dir(QDir::tempPath() + QStringLiteral("/ostrella-media-XXXXXX"))
{ }

QString MediaTempDir::path() const
{
    if (!dir.isValid())
        return QString();
    QString p = dir.path();
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}

QString mediaStamp(const QString &prefix)
{
    // The last time handed out under each prefix, and how often.
    struct Last
    {
        QString time;
        int repeats = 0;
    };
    static QHash<QString, Last> last;
    const QTime now = QTime::currentTime();
    const QString time = QString::asprintf("%02d%02d%02d%03d", now.hour(), now.minute(), now.second(), now.msec());
    // A new prefix gets an empty entry, which equals no time. At 09:05:07.042 the first stamp ends
    // in 090507042, the next two in that millisecond in 090507042_1 and 090507042_2.
    Last &l = last[prefix];
    if (l.time != time) {
        l.time = time;
        l.repeats = 0;
        return prefix % time;
    }
    return prefix % time % QLatin1Char('_') % QString::number(++l.repeats);
}
