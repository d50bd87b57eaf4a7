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
    // Who works where, for the study's list of signed-in users: the peer,
    // the program named at sign-in and the second it signed in.
    QString host;
    QString tool;
    qint64 since = 0;
    Permissions perms;
    // The image name prefixes ("2651R1001") `sequence` gave the session in
    // its study, newest last: the names a page may give an image before it
    // is stored. A client needs one for each 999 names; the oldest go past
    // a bound.
    QStringList givenPrefixes;
};
