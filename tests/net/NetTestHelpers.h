#pragma once

#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "net/DB.h"
#include "net/DBEvent.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QTest>

// A receiver that keeps a copy of every reply event it gets, and the order
// in which all collectors got theirs.
class Collector : public QObject
{
public:
    struct Reply
    {
        quint16 id = 0;
        QString path;
        QString contentType;
        int status = 0;
        QString message;
        QByteArray body;
    };

    QList<Reply> got;
    static inline QList<QPair<const Collector *, quint16>> arrivals;

    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        auto *ev = static_cast<DBEvent *>(e);
        got.append({ ev->requestId, ev->path, ev->contentType, ev->status, ev->message, ev->bodyBytes() });
        arrivals.append({ this, ev->requestId });
        return true;
    }

    bool waitFor(int n, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return got.size() >= n; }, ms);
    }
};

namespace nettest {

inline const QString monitor = QStringLiteral("monitor");
inline const QString monitorPassword = QStringLiteral("Monitor254!");
inline const QString siteUser = QStringLiteral("siteuser");
inline const QString siteUserPassword = QStringLiteral("Site254go");

inline QString serverName(const ost::VxServerProcess &server, const QString &host = QStringLiteral("localhost"))
{
    return host + QLatin1Char(':') + QString::number(server.port());
}

// The requests of the server's log, without the lines that show a body.
inline QStringList requestLines(ost::VxServerProcess &server)
{
    QStringList l = QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    l.removeIf([](const QString &line) { return line.startsWith(QLatin1String("  ")); });
    return l;
}

// A document far larger than the server takes for a page, sent for the
// page of `id`, `plate` and `visit`: where another session holds that page,
// the server refuses it before reading it, and the connection that sent it
// ends. Patient 1002's vital signs page by default, which a test's other
// session holds to end the connection of a session that works on 1001.
inline quint16 sendRefusedUpload(DB &db, QObject *receiver, quint64 id = 1002, unsigned plate = 2, unsigned visit = 1)
{
    return db.attachSecondary(receiver, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), id, plate, visit,
        QByteArray(64 * 1024 * 1024, 'x'), PageCopy());
}

inline bool trustServer()
{
    return DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0;
}

// Points db at the server ("host:port"), signs in and opens the demo
// study, as the login window does. True when every step answered 200.
// Each reply is waited for as long as the suite's waiting checks wait: on
// a busy machine the sign-in's hash, through a slow hop, takes seconds.
inline bool signInAt(
    DB &db, Collector &c, const QString &server, const QString &user, const QString &password, bool openStudy = true)
{
    const int before = int(c.got.size());
    db.setServer(&c, server);
    db.login(&c, user, password, QStringLiteral("Ostrella"), 3, QStringLiteral("2016.0.1"));
    if (!c.waitFor(before + 2, OST_WAIT_MS))
        return false;
    if (c.got.at(before).status != 200 || c.got.at(before + 1).status != 200)
        return false;
    db.connected = true;
    if (!openStudy)
        return true;
    db.enqueue(&c, QStringLiteral("/DEdid?cmd=setstudy&study=254"));
    return c.waitFor(before + 3, OST_WAIT_MS) && c.got.at(before + 2).status == 200;
}

inline bool signIn(DB &db, Collector &c, const ost::VxServerProcess &server, const QString &user,
    const QString &password, bool openStudy = true)
{
    return signInAt(db, c, serverName(server), user, password, openStudy);
}

} // namespace nettest
