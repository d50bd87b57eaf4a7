#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <set>

class QObject;

// The reply bodies each login's connections hold in memory and have not yet
// handed to their sockets: those made whole and waiting to go, and those
// still being built (an export, a search's answer). A build whose body has
// grown large goes on only while its login holds less than its share; past
// the share it waits, where it stands, until the login's replies drain (a
// client takes them, or a connection that reads nothing closes). The
// login's oldest build goes on all the same while next to nothing of the
// login's waits to go, so that builds which stopped at the share together
// each get their turn. So the replies of a login hold its share and the one
// reply it builds past it, however many of its connections ask and read
// nothing, and another login never waits on them. Small replies (a
// heartbeat, a record) never wait.
class ReplyShares
{
public:
    // What a login's replies hold before its large builds wait, and the
    // body below which a build never waits.
    static constexpr qint64 loginShare = 16 * 1024 * 1024;
    static constexpr qint64 smallBody = 256 * 1024;

    // The change in what a connection holds of the login's replies: bodies
    // made and waiting to go, and the body of its build under way.
    void charge(const QString &login, qint64 waiting, qint64 building);
    // A build begins or ends (whole, or its connection closed); serial
    // orders the builds by their beginning.
    void buildBegins(const QString &login, quint64 serial);
    void buildEnds(const QString &login, quint64 serial);
    // Whether the build may take its next step with what its body holds
    // now; when not, wake is called (on context's thread, while it lives)
    // once the login's replies have changed, to ask again.
    bool mayGrow(const QString &login, quint64 serial, qint64 body, QObject *context, std::function<void()> wake);

private:
    struct Share
    {
        qint64 waiting = 0;
        qint64 building = 0;
        std::set<quint64> builds;
        QList<QPair<QPointer<QObject>, std::function<void()>>> wakes;
    };
    void changed(const QString &login, Share &share);

    QHash<QString, Share> shares;
};
