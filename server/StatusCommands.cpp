/*
 * Maps a status to its column in a status line and builds two reply bodies as lines of bytes,
 * keeping no state.
 */
#include "StatusCommands.h"

#include "Session.h"
#include "VxServer.h"

int statusQueryColumn(int status)
{
    switch (status) {
    case 0:
        return 4;
    case 1:
    case 2:
    case 6:
        return 5;
    case 3:
    case 4:
    case 5:
        return 6;
    default:
        return -1;
    }
}

// The columns run against the statuses: 3 gives 7, 2 gives 8, 1 gives 9.
int statusReasonColumn(int status)
{
    switch (status) {
    case 3:
        return 7;
    case 2:
        return 8;
    case 1:
        return 9;
    default:
        return -1;
    }
}

QByteArray studyUsersBody(const VxServer &server, unsigned study)
{
    QByteArray out;
    for (const Session *s : server.liveSessions()) {
        if (!s->signedIn || s->study != study)
            continue;
        // The fields are the server's own; a "|" or line break in them would
        // shift the columns.
        auto clean = [](QString t) {
            // One character replaces one, so a login "a|b" is listed as "a?b" and the line keeps
            // its four fields.
            t.replace(QLatin1Char('|'), QLatin1Char('?'));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            t.replace(QLatin1Char('\r'), QLatin1Char(' '));
            return t;
        };
        out += QStringLiteral("%1|%2|%3|%4|\n")
                   .arg(clean(s->login), clean(s->host))
                   .arg(s->since)
                   .arg(clean(s->tool))
                   .toUtf8();
    }
    return out;
}

QByteArray routerIdsBody(int generation, int waiting, const QByteArray &pages)
{
    return QByteArray::number(generation) + '\n' + QByteArray::number(waiting) + '\n' + pages;
}
