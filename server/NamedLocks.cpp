/*
 * Maps each lock name to the one session and login that hold it. Taking, releasing and listing all
 * work on this map, and only the holding session can release a name. The listings cut off the
 * prefix and sort, because the hash keeps no order.
 */
#include "NamedLocks.h"

#include <QStringList>

bool NamedLocks::take(quint64 session, const QString &login, const QString &name, QString *holder)
{
    const auto it = held.constFind(name);
    if (it != held.constEnd() && it->session != session) {
        if (holder)
            *holder = it->login;
        return false;
    }
    // Taking a name the session already holds succeeds again and replaces the stored login, so
    // takes are not counted and one release frees it.
    held.insert(name, { session, login });
    return true;
}

void NamedLocks::release(quint64 session, const QString &name)
{
    const auto it = held.find(name);
    if (it != held.end() && it->session == session)
        held.erase(it);
}

void NamedLocks::releasePrefix(quint64 session, const QString &prefix)
{
    // erase returns the next entry, so the loop steps on by itself only when it keeps one.
    for (auto it = held.begin(); it != held.end();)
        it = it->session == session && it.key().startsWith(prefix) ? held.erase(it) : std::next(it);
}

void NamedLocks::releaseAll(quint64 session)
{
    // Every name starts with an empty prefix, so all the session's locks go.
    releasePrefix(session, QString());
}

QString NamedLocks::heldByOther(quint64 session, const QString &name) const
{
    const auto it = held.constFind(name);
    // A free name and one the session itself holds both give an empty string.
    return it != held.constEnd() && it->session != session ? it->login : QString();
}

// Covers every session's names: with the prefix "a/", the name "a/b" held by login "ann" is listed
// as "b|ann".
QStringList NamedLocks::namesOf(const QString &prefix) const
{
    QStringList out;
    for (auto it = held.constBegin(); it != held.constEnd(); ++it)
        if (it.key().startsWith(prefix))
            out.append(it.key().mid(prefix.size()) + QLatin1Char('|') + it->login);
    out.sort();
    return out;
}

QStringList NamedLocks::ownedLines(quint64 session, const QString &prefix) const
{
    QStringList out;
    for (auto it = held.constBegin(); it != held.constEnd(); ++it)
        if (it.key().startsWith(prefix))
            out.append(
                it.key().mid(prefix.size()) + (it->session == session ? QStringLiteral("|1") : QStringLiteral("|0")));
    out.sort();
    return out;
}

QStringList NamedLocks::heldBy(quint64 session, const QString &prefix) const
{
    QStringList out;
    for (auto it = held.constBegin(); it != held.constEnd(); ++it)
        if (it->session == session && it.key().startsWith(prefix))
            out.append(it.key().mid(prefix.size()));
    out.sort();
    return out;
}
