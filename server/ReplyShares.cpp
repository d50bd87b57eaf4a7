#include "ReplyShares.h"

#include <QTimer>

void ReplyShares::charge(const QString &login, qint64 waiting, qint64 building)
{
    if (waiting == 0 && building == 0)
        return;
    Share &s = shares[login];
    s.waiting += waiting;
    s.building += building;
    heldNow += waiting + building;
    peak = qMax(peak, heldNow);
    if (s.passBuild != 0)
        s.passBase = qMin(s.passBase, s.own());
    // Only a reply sent or dropped ends a pass here: a build's end moves
    // its body to the replies waiting to go in two steps, and the login
    // keeps its pass through them.
    if (waiting < 0)
        passEnds(s);
    if (s.own() == 0 && s.builds.empty())
        shares.remove(login);
    // What a build gives back (a body that shrinks as it is made, or one
    // compressed) is room for the builds that wait, as a body sent is.
    if (waiting < 0 || building < 0)
        drained();
}

void ReplyShares::buildBegins(const QString &login, quint64 serial)
{
    shares[login].builds.insert(serial);
}

void ReplyShares::buildEnds(const QString &login, quint64 serial)
{
    const auto it = shares.find(login);
    if (it == shares.end())
        return;
    it->builds.erase(serial);
    it->stalled.erase(serial);
    if (it->own() == 0 && it->builds.empty())
        shares.erase(it);
    drained();
}

ReplyShares::Grow ReplyShares::mayGrow(
    const QString &login, quint64 serial, qint64 body, QObject *context, std::function<void()> wake)
{
    Share &s = shares[login];
    if (body < bounds.smallBody) {
        s.stalled.erase(serial);
        return Grow::Yes;
    }
    const qint64 own = s.own();
    if (own < bounds.loginShare && heldNow < bounds.total) {
        s.stalled.erase(serial);
        return Grow::Yes;
    }
    // The oldest build goes on while the login has next to nothing waiting
    // to go: builds that stopped at the share together never wait on each
    // other for good. Past the share, or the total, it goes on only with a
    // pass, which at most two logins hold at once: so the logins whose
    // clients read nothing hold the total and what two of them build past
    // it, and one such login never keeps another's large reply waiting.
    // A login holding its share or more without a pass takes a pass's
    // place: it grew there under the total, and what it holds is as much
    // past the total as what a pass lets grow.
    const bool oldest = !s.builds.empty() && *s.builds.begin() == serial && s.waiting < bounds.smallBody;
    if (oldest) {
        int taken = 0;
        for (auto it = shares.begin(); it != shares.end(); ++it) {
            passEnds(*it);
            if (it.key() != login && (it->passBuild != 0 || it->own() >= bounds.loginShare))
                ++taken;
        }
        if (s.passBuild == 0 && taken < mostPastShare)
            s.passBase = own;
        if (s.passBuild != 0 || taken < mostPastShare) {
            s.passBuild = serial;
            s.stalled.erase(serial);
            return Grow::Yes;
        }
    }
    s.stalled.insert(serial);
    wakes.append({ QPointer<QObject>(context), std::move(wake) });
    return own >= bounds.loginShare && !oldest ? Grow::LoginFull : Grow::ServerFull;
}

// A pass ends once its build has ended and the login's replies are back to
// what they held when it was let past (or the least they held since): what
// it built past the total has then gone to its client.
void ReplyShares::passEnds(Share &s)
{
    if (s.passBuild != 0 && s.builds.count(s.passBuild) == 0 && s.own() <= s.passBase)
        s.passBuild = 0;
}

qint64 ReplyShares::takePeak()
{
    return std::exchange(peak, heldNow);
}

int ReplyShares::builds() const
{
    int n = 0;
    for (const Share &s : shares)
        n += int(s.builds.size());
    return n;
}

int ReplyShares::waitingBuilds() const
{
    int n = 0;
    for (const Share &s : shares)
        n += int(s.stalled.size());
    return n;
}

// Every build that waits asks again: the room may be its login's or the
// server's, and any login's replies that drain may make it.
void ReplyShares::drained()
{
    const auto waiting = std::exchange(wakes, {});
    for (const auto &w : waiting)
        if (w.first)
            QTimer::singleShot(0, w.first.data(), w.second);
}
