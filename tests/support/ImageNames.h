#pragma once

#include "VxServerProcess.h"

#include <QByteArray>

namespace ost {

// The prefix of the image names a session may give its pages before their
// images are stored, taken as the client takes it: the last line of the
// session's "sequence" reply ("2651R1001"), with "/" in fifth place for the
// form of a document's (and a received page's) name ("2651/1001"). A name
// is the prefix and three digits. Empty when the request is refused.
inline QByteArray sequencePrefix(VxHttpClient &session, bool slash = true)
{
    const VxReply r = session.get("/DEdid?cmd=sequence");
    if (r.status != 200)
        return QByteArray();
    QByteArray prefix = r.body.trimmed().split('\n').last().trimmed();
    if (slash && prefix.size() == 9)
        prefix[4] = '/';
    return prefix;
}

} // namespace ost
