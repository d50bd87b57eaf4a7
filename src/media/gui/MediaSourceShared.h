#pragma once

// What the DICOM and PDF sources do alike with the frames and the file they
// keep: a frame's picture made once and kept in the source's cache, and the
// document's bytes read back from its file.

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>

namespace mediasource {

// The cached picture of frame `frame`, made from `makeImage` (which hands
// over an image it allocated, or null) when the cache has none; null when
// the frame has no picture or the cache cannot hold it.
QPixmap *cachedPixmap(QCache<int, QPixmap> &cache, int frame, const std::function<QImage *()> &makeImage);

// The whole of file `path` in `data`; false with `unreadable` or `empty` in
// `error` when it cannot be read or holds nothing.
bool readWholeFile(
    const QString &path, QByteArray &data, QString &error, const QString &unreadable, const QString &empty);

} // namespace mediasource
