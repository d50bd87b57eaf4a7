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
// grown large goes on only while its login holds less than its share and
// the logins together less than the server's total; past either it waits,
// where it stands, until replies drain (a client takes them, or a
// connection that reads nothing closes), whichever login's they are. The
// login's oldest build goes on all the same while next to nothing of the
// login's waits to go, so that builds which stopped at the share together
// each get their turn, and so one export larger than the share is made;
// past the share or the total it does so only with a pass, which at most
// two logins hold at once, each until its build has ended and its replies
// are back to what they held when it was let past. So the replies of a
// login hold its share and the one reply it builds past it, however many
// of its connections ask and read nothing; the replies of all logins hold
// the total, a step and the small beginning of each build, and what the
// two logins let past have built since, however many logins ask and read
// nothing; and a login whose replies are taken never waits on one other
// login that reads nothing. Small replies (a heartbeat, a record) never
// wait.
class ReplyShares
{
public:
    struct Limits
    {
        // What a login's replies hold, and all logins' together, before
        // their large builds wait, and the body below which a build never
        // waits.
        qint64 loginShare = 16 * 1024 * 1024;
        qint64 total = 64 * 1024 * 1024;
        qint64 smallBody = 256 * 1024;
    };
    // The logins whose builds go past their shares at once, at most.
    static constexpr int mostPastShare = 2;

    // Why a build waits.
    enum class Grow { Yes, LoginFull, ServerFull };

    void setLimits(const Limits &limits) { bounds = limits; }
    const Limits &limits() const { return bounds; }

    // The change in what a connection holds of the login's replies: bodies
    // made and waiting to go, and the body of its build under way.
    void charge(const QString &login, qint64 waiting, qint64 building);
    // A build begins or ends (whole, or its connection closed); serial
    // orders the builds by their beginning.
    void buildBegins(const QString &login, quint64 serial);
    void buildEnds(const QString &login, quint64 serial);
    // Whether the build may take its next step with what its body holds
    // now; when not, wake is called (on context's thread, while it lives)
    // once any login's replies have drained, to ask again.
    Grow mayGrow(const QString &login, quint64 serial, qint64 body, QObject *context, std::function<void()> wake);
    // Where the build's next step ends at the latest, from what its body
    // holds (0: where its time does): a small body, which grows without
    // asking, is asked again once it is no longer small, so that the
    // builds that wait each hold a small body and a page more, however
    // many they are.
    qint64 stepEndsAt(qint64 body) const { return body < bounds.smallBody ? bounds.smallBody : 0; }

    // What the replies of all logins hold now, the most they held since the
    // last ask (taken: the next ask counts from now), the builds under way
    // and those of them waiting to grow.
    qint64 held() const { return heldNow; }
    qint64 takePeak();
    int builds() const;
    int waitingBuilds() const;

private:
    struct Share
    {
        qint64 waiting = 0;
        qint64 building = 0;
        std::set<quint64> builds;
        std::set<quint64> stalled;
        // The build let past with the login's pass (0: none), and what the
        // login held then, or the least it has held since.
        quint64 passBuild = 0;
        qint64 passBase = 0;
        qint64 own() const { return waiting + building; }
    };
    void passEnds(Share &s);
    void drained();

    Limits bounds;
    QHash<QString, Share> shares;
    qint64 heldNow = 0;
    qint64 peak = 0;
    QList<QPair<QPointer<QObject>, std::function<void()>>> wakes;
};
