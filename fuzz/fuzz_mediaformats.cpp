// Random heads through the two format sniffers of the media manager: no
// crash, and only words from their tables come out.

#include "media/MediaTypes.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const QStringList images
        = { "", "jp2", "pdf", "bmp", "tif", "jpg", "gif", "ppm", "pbm", "pgm", "xpm", "png", "ras", "dcm" };
    static const QStringList containers = { "", "mp4", "3gp", "mov", "m4v", "m4a", "mkv", "wma", "mpg", "mav", "flv",
        "mp3", "aac", "mid", "aif", "flac", "wav", "avi", "ogg" };
    if (!images.contains(imageFormat(head)) || !containers.contains(avFormat(head)))
        std::abort();
    // Only the head counts: what follows the first 24 bytes changes nothing.
    if (size > 24 && avFormat(head) != avFormat(head.left(24)))
        std::abort();
    mediaDisplayType(QString::fromLatin1(head.left(8)));
    return 0;
}
