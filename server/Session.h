#pragma once

#include "Permissions.h"

#include <QString>

// The work of one TLS connection: it begins with a good "authorize" and
// ends when the connection closes.
struct Session
{
    quint64 id = 0;
    bool signedIn = false;
    // Signed in with an expired password: only a change of it is served.
    bool passwordExpired = false;
    QString login;
    unsigned study = 0;
    Permissions perms;
};
