#pragma once

// The session holds a lock on the server exactly while a handle holds it:
// checked by the fixtures as each session they opened ends (a DemoSession,
// a main window made by makeMainWindow). The locks the stand-in lists for
// the session (its control path, by the connection's port on this side)
// must be those a live handle holds that the session has not lost, no more
// and no fewer; once the session's connection is gone the stand-in holds
// nothing for it. A failure names the lock, the session and the test. A
// test that leaves a lock on purpose says so, and why (leavesLocksOnPurpose).
// Header only: the tests that include it link the network library.

#include "OstTest.h"
#include "VxServerProcess.h"

#include "net/DB.h"
#include "net/HttpsTransport.h"
#include "net/SessionLocks.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSslSocket>
#include <QString>
#include <QTest>

namespace ost {

// The sessions a test leaves holding locks no handle holds, on purpose,
// with why; each is named in the test's log when its check is passed over.
inline QHash<const DB *, QString> &sessionsExcused()
{
    static QHash<const DB *, QString> excused;
    return excused;
}

inline void leavesLocksOnPurpose(const DB *db, const QString &why)
{
    sessionsExcused().insert(db, why);
}

// The port of the session's connection on this side, 0 while it has none.
inline quint16 sessionPort(const DB *db)
{
    const QSslSocket *socket = db && db->http ? db->http->findChild<QSslSocket *>() : nullptr;
    return socket && socket->state() == QAbstractSocket::ConnectedState ? socket->localPort() : 0;
}

// The stand-in the session's server is, where the test runs it.
inline VxServerProcess *sessionServer(const DB *db)
{
    if (!db)
        return nullptr;
    QString host;
    quint16 port = 0;
    DB::splitServer(db->host, host, port);
    return VxServerProcess::runningOn(port);
}

// A record lock's path as the stand-in lists it: "record ID[ VISIT[ PLATE]]".
inline QString listedLock(const QString &lockPath)
{
    quint64 id = 0;
    qint64 visit = -1;
    qint64 plate = -1;
    if (!SessionLocks::recordLockKeys(lockPath, id, visit, plate))
        return lockPath;
    QString line = QStringLiteral("record %1").arg(id);
    for (const qint64 key : { visit, plate })
        if (key >= 0)
            line += QStringLiteral(" %1").arg(key);
    return line;
}

// The lock of a listed line in the client's words ("the lock of patient
// 1001, visit 1"); a saved list's lock as listed.
inline QString lockInWords(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.first() != QLatin1String("record") || f.size() < 2)
        return line;
    return DB::lockWords(
        DB::lockPath(f.at(1).toULongLong(), f.size() > 2 ? f.at(2).toInt() : -1, f.size() > 3 ? f.at(3).toInt() : -1)
            .path());
}

// The test function and row running, for the failure's words.
inline QString testNow()
{
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    return QString::fromUtf8(QTest::currentTestFunction())
        + (tag.isEmpty() ? QString() : QStringLiteral(" (") + tag + ')');
}

// What the stand-in lists for the session on the port (404: none signed in
// there, an empty list), without its "session" line; false where the
// control path did not answer.
inline bool listedLocks(VxServerProcess &server, quint16 port, QSet<QString> &locks, QString &login)
{
    const VxReply r = server.sessionLocks(port);
    locks.clear();
    login.clear();
    if (r.status == 404)
        return true;
    if (r.status != 200)
        return false;
    for (const QByteArray &l : r.body.split('\n')) {
        if (l.startsWith("session "))
            login = QString::fromUtf8(l.mid(8));
        else if (!l.isEmpty())
            locks.insert(QString::fromUtf8(l));
    }
    return true;
}

// A session that ended, still to be checked for what the stand-in holds
// for it: the server's port, the connection's, who and after which test.
struct EndedSession
{
    quint16 serverPort = 0;
    quint16 port = 0;
    QString label;
    QString test;
};

inline QList<EndedSession> &endedSessions()
{
    static QList<EndedSession> ended;
    return ended;
}

// The stand-in holds nothing for each session that ended: the server sees
// a connection's close a moment after it, so it is given that moment.
inline void checkEndedSessions()
{
    const QList<EndedSession> ended = std::exchange(endedSessions(), {});
    for (const EndedSession &e : ended) {
        VxServerProcess *server = VxServerProcess::runningOn(e.serverPort);
        if (!server || e.port == 0)
            continue;
        QSet<QString> held;
        QString login;
        const bool none
            = QTest::qWaitFor([&] { return listedLocks(*server, e.port, held, login) && held.isEmpty(); }, 3000);
        if (none)
            continue;
        QStringList words;
        for (const QString &l : std::as_const(held))
            words << lockInWords(l);
        words.sort();
        QTest::qFail(qPrintable(QStringLiteral("the stand-in still holds %1 for %2 (%3, port %4) after its connection "
                                               "ended, after %5")
                                    .arg(words.join(QLatin1String("; ")), e.label, login)
                                    .arg(e.port)
                                    .arg(e.test)),
            __FILE__, __LINE__);
    }
}

// What breaks the invariant for the session now, in words naming each lock
// and the session (empty where nothing does), once the session's requests
// are answered; port is the connection's it asked about (0: none, the
// connection gone).
inline QString sessionLockFaults(VxServerProcess &server, const DB *db, const QString &label, quint16 &port)
{
    // A lock or unlock on its way is answered first (a request held
    // longer, a stall of the test's, is compared as it stands).
    const bool answered = QTest::qWaitFor([db] { return db->pending.isEmpty(); }, 5000);
    Q_UNUSED(answered)
    port = sessionPort(db);
    QSet<QString> counted;
    for (const QString &path : db->handledLocks())
        if (db->holdsLock(path))
            counted.insert(listedLock(path));
    QStringList faults;
    if (port == 0) {
        // No connection: the session may hold nothing it counts as held.
        for (const QString &l : std::as_const(counted))
            faults << QStringLiteral("%1 counts %2 held with no connection").arg(label, lockInWords(l));
        faults.sort();
        return faults.join(QLatin1String("; "));
    }
    QSet<QString> held;
    QString login;
    // Equal at the first ask where nothing is on its way; an unlock a part
    // sends from a later event is given a moment.
    const auto same = [&] {
        if (!listedLocks(server, port, held, login))
            return false;
        held.removeIf([](const QString &l) { return !l.startsWith(QLatin1String("record ")); });
        return held == counted;
    };
    if (same() || QTest::qWaitFor(same, 2000))
        return QString();
    const QString who = QStringLiteral("%1 (%2, port %3)").arg(label, login).arg(port);
    for (const QString &l : std::as_const(held))
        if (!counted.contains(l))
            faults
                << QStringLiteral("the stand-in holds %1 for %2, which no live handle holds").arg(lockInWords(l), who);
    for (const QString &l : std::as_const(counted))
        if (!held.contains(l))
            faults << QStringLiteral("a live handle holds %1 and %2 counts it held, but the stand-in does not hold it")
                          .arg(lockInWords(l), who);
    faults.sort();
    return faults.join(QLatin1String("; "));
}

// Fails the test where the invariant does not hold for the session, naming
// the test; the port it checked, for the check of its end. Passed over
// where the test failed already, where the session's server is not one the
// test runs, and where the test said the session leaves a lock on purpose.
inline quint16 checkSessionLocks(const DB *db, const QString &label)
{
    checkEndedSessions();
    if (!db || QTest::currentTestFailed())
        return 0;
    if (const auto it = sessionsExcused().constFind(db); it != sessionsExcused().constEnd()) {
        qInfo("%s is left out of the lock check: %s", qPrintable(label), qPrintable(*it));
        sessionsExcused().erase(it);
        return 0;
    }
    VxServerProcess *server = sessionServer(db);
    if (!server)
        return 0;
    quint16 port = 0;
    const QString faults = sessionLockFaults(*server, db, label, port);
    if (!faults.isEmpty())
        QTest::qFail(qPrintable(faults + QStringLiteral(", after ") + testNow()), __FILE__, __LINE__);
    return port;
}

// Notes the session's connection as ended, for checkEndedSessions.
inline void sessionEnded(const DB *db, quint16 port, const QString &label)
{
    if (VxServerProcess *server = sessionServer(db); server && port != 0)
        endedSessions().append({ server->port(), port, label, testNow() });
}

} // namespace ost
