#include "media/MediaTypes.h"

#include <QStringList>

QString mediaDisplayType(const QString &type)
{
    if (type.isEmpty())
        return QString();
    if (type == QLatin1String("CRF") || type == QLatin1String("png") || type == QLatin1String("ras"))
        return QStringLiteral("CRF");
    if (type == QLatin1String("pdf"))
        return QStringLiteral("PDF");
    if (type == QLatin1String("dcm"))
        return QStringLiteral("DCM");
    static const QStringList images = { QStringLiteral("xpm"), QStringLiteral("xbm"), QStringLiteral("pgm"),
        QStringLiteral("ppm"), QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("jp2"),
        QStringLiteral("jpg"), QStringLiteral("bmp") };
    if (images.contains(type))
        return QStringLiteral("IMG");
    return QStringLiteral("AV");
}
