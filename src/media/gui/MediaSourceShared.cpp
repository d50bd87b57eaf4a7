#include "media/gui/MediaSourceShared.h"

#include <QFile>

namespace mediasource {

QPixmap *cachedPixmap(QCache<int, QPixmap> &cache, int frame, const std::function<QImage *()> &makeImage)
{
    if (QPixmap *cached = cache.object(frame))
        return cached;
    QImage *image = makeImage();
    if (!image || image->isNull() || image->width() == 0) {
        delete image;
        return nullptr;
    }
    auto *pixmap = new QPixmap(QPixmap::fromImage(*image));
    delete image;
    if (!cache.insert(frame, pixmap, 1))
        return nullptr;
    return pixmap;
}

bool readWholeFile(
    const QString &path, QByteArray &data, QString &error, const QString &unreadable, const QString &empty)
{
    data.clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        error = unreadable;
        return false;
    }
    data = f.readAll();
    if (data.isEmpty()) {
        error = empty;
        return false;
    }
    return true;
}

} // namespace mediasource
