#pragma once

#include <QHash>
#include <QString>

// Locks that are names rather than pages: a study's saved lists, its data
// locks, router faxes, incoming pages and the administration locks. Held per
// session in memory, so they go when the connection closes.
class NamedLocks
{
public:
    // True when the session holds the name now; otherwise holder is the
    // login of the session that does.
    bool take(quint64 session, const QString &login, const QString &name, QString *holder = nullptr);
    void release(quint64 session, const QString &name);
    // Releases the session's locks whose names begin with the prefix.
    void releasePrefix(quint64 session, const QString &prefix);
    void releaseAll(quint64 session);
    // The login of another session holding the name, empty when none.
    QString heldByOther(quint64 session, const QString &name) const;
    QStringList namesOf(const QString &prefix) const;
    // "name|1" for the names under the prefix the session holds and
    // "name|0" for those others hold, sorted by name.
    QStringList ownedLines(quint64 session, const QString &prefix) const;
    // The names under the prefix the session holds, without it, sorted.
    QStringList heldBy(quint64 session, const QString &prefix) const;

private:
    struct Holder
    {
        quint64 session = 0;
        QString login;
    };
    QHash<QString, Holder> held;
};
