#include "ReplyShares.h"

#include <QTimer>

void ReplyShares::charge(const QString &login, qint64 waiting, qint64 building)
{
    if (waiting == 0 && building == 0)
        return;
    Share &s = shares[login];
    s.waiting += waiting;
    s.building += building;
    if (waiting < 0 || building < 0)
        changed(login, s);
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
    changed(login, *it);
}

bool ReplyShares::mayGrow(
    const QString &login, quint64 serial, qint64 body, QObject *context, std::function<void()> wake)
{
    if (body < smallBody)
        return true;
    Share &s = shares[login];
    if (s.waiting + s.building < loginShare)
        return true;
    // The oldest build goes on while the login has next to nothing waiting
    // to go: builds that stopped at the share together never wait on each
    // other for good.
    if (!s.builds.empty() && *s.builds.begin() == serial && s.waiting < smallBody)
        return true;
    s.wakes.append({ QPointer<QObject>(context), std::move(wake) });
    return false;
}

void ReplyShares::changed(const QString &login, Share &s)
{
    const auto wakes = std::exchange(s.wakes, {});
    if (s.waiting == 0 && s.building == 0 && s.builds.empty())
        shares.remove(login);
    for (const auto &w : wakes)
        if (w.first)
            QTimer::singleShot(0, w.first.data(), w.second);
}
