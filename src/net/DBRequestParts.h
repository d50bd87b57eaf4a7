#pragma once

#include "net/RequestPath.h"

#include <QByteArray>
#include <QString>

// Pieces that many request operations share.
namespace dbrequest {

// "&study=" and the number, nothing for study 0 (the study selected on the
// connection).
inline RequestPath &study(RequestPath &path, unsigned number)
{
    if (number != 0)
        path.num("study", number);
    return path;
}

// Asking for one of the study's tables or lists by its name
// ("studyinfo"), and storing it ("putstudyinfo").
inline RequestPath studyInfo(const char *table)
{
    RequestPath p("studyinfo");
    p.text("info", QString::fromLatin1(table));
    return p;
}

inline RequestPath putStudyInfo(const char *table)
{
    RequestPath p("putstudyinfo");
    p.text("info", QString::fromLatin1(table));
    return p;
}

// The compressed form of a request body: the 4-byte big-endian length and a
// zlib stream at the default level.
inline QByteArray compressed(const QByteArray &body)
{
    return qCompress(body, -1);
}

// One text line of a request body in the system's 8-bit encoding, ended by
// a carriage return and line feed.
inline QByteArray localLine(const QString &text)
{
    return text.toLocal8Bit() + "\r\n";
}

} // namespace dbrequest
