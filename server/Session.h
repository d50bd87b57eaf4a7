#pragma once

#include "FileState.h"
#include "Permissions.h"

#include <QByteArray>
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
    // The permission XML perms were read from, and the state of its file
    // when it was last read: a request reads the file again only once its
    // state differs, or while it may still change unseen (settled false).
    QByteArray permsXml;
    // The file's path, the same for the session's login in its study.
    QString permsPath;
    FileState permsFile;
    bool permsSettled = false;
};
