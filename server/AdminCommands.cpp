// The administration's side of the service commands: the lists the
// working windows read of a study's users and roles, and the records,
// locks and changes of users, roles, studies and fax services, which only
// an administrator reaches.
#include "ServiceCommands.h"
#include "StatusCommands.h"

#include "DurableFile.h"
#include "Permissions.h"
#include "ServiceFiles.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"

HttpReply ServiceCommands::administration(const QString &cmd, const HttpRequest &req)
{
    NamedLocks &locks = server.namedLocks();
    bool hasStudy = false;
    const unsigned study = req.value(QStringLiteral("study")).toUInt(&hasStudy);

    // The two lists the working windows ask for need only a role in the study.
    if (cmd == QLatin1String("studyusers")) {
        if (!current)
            return HttpReply::make(kind, 403, "No study selected");
        return HttpReply::make(kind, 200, "OK", studyUsersBody(server, session.study));
    }
    if (cmd == QLatin1String("listroles")) {
        StudyFolder *st = hasStudy ? server.study(study) : nullptr;
        Permissions p;
        if (!st || !p.load(st->permissionXml(session.login), session.login, study))
            return HttpReply::make(kind, 403, "You do not have permission on this study!");
        QByteArray body;
        if (!readFile(st->path() + QStringLiteral("/roles"), body))
            return HttpReply::make(kind, 404, "The study has no roles");
        return HttpReply::make(kind, 200, "OK", body);
    }
    if (!isAdmin(hasStudy ? study : 0))
        return HttpReply::make(kind, 403, "You do not have permission to administer the server");

    // The administration locks: one user, one role and one study a session.
    static const QHash<QString, QString> lockKinds = { { "lockuser", "user" }, { "lockrole", "role" },
        { "lockstudy", "study" }, { "unlockuser", "user" }, { "unlockrole", "role" }, { "unlockstudy", "study" } };
    if (lockKinds.contains(cmd)) {
        const QString prefix = QStringLiteral("admin:") + lockKinds.value(cmd) + QLatin1Char(':');
        if (cmd.startsWith(QLatin1String("unlock"))) {
            locks.releasePrefix(session.id, prefix);
            return HttpReply::make(kind);
        }
        const QString what = cmd == QLatin1String("lockuser") ? req.value(QStringLiteral("username"))
            : cmd == QLatin1String("lockrole")                ? req.value(QStringLiteral("role"))
                                                              : req.value(QStringLiteral("study"));
        if (what.isEmpty())
            return HttpReply::make(kind, 500, "Nothing named to lock");
        QString holder;
        if (!locks.take(session.id, session.login, prefix + what, &holder))
            return HttpReply::make(kind, 409, "Locked by another user: " + holder.toUtf8());
        return HttpReply::make(kind);
    }
    if (cmd == QLatin1String("restrictstudy")) {
        static const QSet<QString> ops = { "getstatus", "setRO", "setRW", "getreadmode", "restrict" };
        if (!ops.contains(req.value(QStringLiteral("op"))))
            return HttpReply::make(kind, 500, "Unknown operation");
    }
    // Changes are recorded, never carried out: the stand-in's users, roles,
    // studies and fax services stay as the seed made them.
    static const QSet<QString> changes
        = { "deletestudy", "stopout", "startout", "disablein", "enablein", "disablestudy", "enablestudy", "addstudy",
              "putstudydb", "putoutbounddb", "putinbounddb", "saveroleperm", "saveuserrole", "saverole", "saveuser" };
    const bool isChange = changes.contains(cmd)
        || (cmd == QLatin1String("restrictstudy") && !req.value(QStringLiteral("op")).startsWith(QLatin1String("get")));
    if (isChange) {
        // No secret reaches the disk: password-like parameters and fields
        // are masked as in the request log, and the records of a user and
        // of a user's roles, which may carry a password in any field, are
        // not kept at all.
        QStringList params;
        for (const auto &p : req.params)
            params.append(
                p.first + QLatin1Char('=') + (HttpRequest::isSecretName(p.first) ? QStringLiteral("***") : p.second));
        const QByteArray body = cmd == QLatin1String("saveuser") || cmd == QLatin1String("saveuserrole")
            ? "(" + QByteArray::number(req.body.size()) + " bytes, not kept)"
            : HttpRequest::maskedText(req.body);
        const QByteArray entry
            = session.login.toUtf8() + ' ' + params.join(QLatin1Char('&')).toUtf8() + '\n' + body + "\n.\n";
        if (!DurableFile::append(dataPath(QStringLiteral("admin/changes.log")), entry))
            return HttpReply::make(kind, 500, "The change could not be recorded");
        return HttpReply::make(kind);
    }
    QByteArray body;
    if (!readFile(dataPath(QStringLiteral("admin/") + cmd), body))
        return HttpReply::make(kind, 404, "No answer for this command");
    return HttpReply::make(kind, 200, "OK", body);
}
