#pragma once

#include <QByteArray>
#include <QString>

// The viewer kind of a media type ("png", "pdf", ...): "CRF" for page images,
// "PDF", "DCM", "IMG" for other pictures, "AV" for anything else; empty for
// an empty type.
QString mediaDisplayType(const QString &type);

// The format of a document told by its first 12 bytes ("jp2", "pdf", "bmp",
// "tif", "jpg", "gif", "ppm", "pbm", "pgm", "xpm", "png", "ras", "dcm"), or
// empty when they say nothing known.
QString imageFormat(const QByteArray &head);

// The audio or video container told by the first 24 bytes ("mp4", "3gp",
// "mov", "m4v", "m4a", "mkv", "wma", "mpg", "mav", "flv", "mp3", "aac",
// "mid", "aif", "flac", "wav", "avi", "ogg"), or empty.
QString avFormat(const QByteArray &head);
