#pragma once

// A photograph attached to a page of the demo study as a secondary image,
// by a session of the monitor's own beside the one under test: a small
// JPEG, no page raster. Header only, for suites that link Qt Gui.

#include "VxServerProcess.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace ost {

// Attaches the photograph under the image name (percent-encoded, as
// "2612%2F0099001") to the page at keys ("id=..&visit=..&plate=.."); the
// status of the reply, or -1 when no session or no photograph was made.
inline int attachPhoto(quint16 port, const QByteArray &imageId, const QByteArray &keys)
{
    VxHttpClient other(port);
    if (!other.openStudy())
        return -1;
    QByteArray photo;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QBuffer out(&photo);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "JPG"))
        return -1;
    return other.post("/DEdid?cmd=attachsecondary&imageid=" + imageId + "&format=jpg&" + keys, photo).status;
}

} // namespace ost
