#pragma once

#include "FileState.h"
#include "Permissions.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <utility>

// The wrong passwords a connection has sent, by login, kept while the
// connection lasts: counts of its first few logins, and one count for
// every further login, so that no number of other names makes a login's
// count smaller.
struct WrongPasswords
{
    static constexpr qsizetype mostLogins = 8;
    QHash<QString, int> byLogin;
    int others = 0;

    int of(const QString &login) const
    {
        const auto it = byLogin.constFind(login);
        if (it != byLogin.constEnd())
            return *it;
        return byLogin.size() < mostLogins ? 0 : others;
    }
    void add(const QString &login)
    {
        if (const auto it = byLogin.find(login); it != byLogin.end())
            ++*it;
        else if (byLogin.size() < mostLogins)
            byLogin.insert(login, 1);
        else
            ++others;
    }
};

// The work of one TLS connection: it begins with a good "authorize" and
// ends when the connection closes.
struct Session
{
    // The connection's own, kept across its sessions: its number, its
    // arrival number at the listener (the order the connections were
    // opened in), its client's port (which names its session on the
    // control path), and the wrong passwords sent on it (a sign-in that
    // gives way counts none).
    quint64 id = 0;
    quint64 arrival = 0;
    quint16 peerPort = 0;
    WrongPasswords wrongPasswords;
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

    // Signs the connection out: the session's state goes, the connection's
    // own stays.
    void end()
    {
        Session next;
        next.id = id;
        next.arrival = arrival;
        next.peerPort = peerPort;
        next.wrongPasswords = std::move(wrongPasswords);
        *this = std::move(next);
    }
};
