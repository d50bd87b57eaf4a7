#pragma once

// The help cache files' data stream: the toolkit's 4.8 stream (big-endian,
// a string as its byte count and UTF-16 code units). A string or a count
// that runs past the end of its file marks the file as damaged.

#include <QDataStream>
#include <QIODevice>
#include <QString>

namespace helpcache {

inline void prepare(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_4_8);
}

// The bytes left in the stream's file.
inline qint64 remaining(const QDataStream &s)
{
    const QIODevice *dev = s.device();
    return dev ? dev->size() - dev->pos() : 0;
}

inline bool readString(QDataStream &s, QString &str)
{
    quint32 bytes = 0;
    s >> bytes;
    if (s.status() != QDataStream::Ok)
        return false;
    if (bytes == 0xFFFFFFFFu) {
        str = QString();
        return true;
    }
    if ((bytes & 1u) || qint64(bytes) > remaining(s))
        return false;
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (s.readRawData(raw.data(), int(bytes)) != int(bytes))
        return false;
    str.resize(qsizetype(bytes / 2));
    for (qsizetype i = 0; i < str.size(); ++i)
        str[i] = QChar(ushort((uchar(raw.at(2 * i)) << 8) | uchar(raw.at(2 * i + 1))));
    return true;
}

} // namespace helpcache
