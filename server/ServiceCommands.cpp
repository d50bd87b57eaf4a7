#include "ServiceCommands.h"

#include "Commands.h"
#include "DurableFile.h"
#include "FaxQueue.h"
#include "FileState.h"
#include "OutputRows.h"
#include "PageLines.h"
#include "Permissions.h"
#include "ReaderLists.h"
#include "ReportLayout.h"
#include "RunLogFilter.h"
#include "ServiceFiles.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"
#include "XmlBounds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

const QSet<QString> &savedLists()
{
    static const QSet<QString> lists = { "tasks", "viewlists", "reportlists", "faxtasks", "mzrstates" };
    return lists;
}

// Who may change one of the study's shared lists: those whose roles open
// the tab that defines it (tasks are defined in the data view), never in a
// read-only study. The tool states are each user's own: any user may keep
// them, but not in a read-only study either.
QByteArray listRefusal(const Permissions &p, const QString &list)
{
    if (p.readOnly())
        return "The study is read-only";
    if (list == QLatin1String("mzrstates"))
        return QByteArray();
    const bool may = list == QLatin1String("faxtasks") ? p.hasTab(25)
        : list == QLatin1String("reportlists")         ? p.hasTab(19)
        : list == QLatin1String("viewlists")
        ? p.hasTab(20)
        : p.hasTab(3) || p.hasTab(8) || p.hasTab(27) || p.hasTab(28) || p.hasTab(31);
    return may ? QByteArray() : "You do not have permission to change this list";
}

// The study information the setup tool may replace, as file names of the
// study folder. The edit checks are not among them: they change only
// through the edit-check files.
const QHash<QString, QString> &writableTables()
{
    static const QHash<QString, QString> files = { { "setup", "setup.json" }, { "tips", "tips" },
        { "server.config", "server.config" }, { "pagemap", "pagemap" }, { "visitmap", "visitmap" },
        { "missingmap", "missingmap" }, { "centers", "centers" }, { "watermark", "watermark" },
        { "qcproblemmap", "qcproblemmap" }, { "crftypemap", "crftypemap" }, { "crfbkgdmap", "crfbkgdmap" },
        { "qcsort", "qcsort" }, { "cplatemap", "cplatemap" }, { "cvisitmap", "cvisitmap" },
        { "ccyclemap", "ccyclemap" }, { "ctermmap", "ctermmap" }, { "qcmessages", "qcmessages" },
        { "qccovers", "qccovers" }, { "qctitles", "qctitles" }, { "lutmap", "lutmap" }, { "filemap", "filemap" },
        { "schema", "schema" }, { "schema.stl", "schema.stl" } };
    return files;
}

struct ListLock
{
    const char *list;
    const char *words;
};

// Lock and unlock commands of the shared saved lists, with the text another
// session gets while the list is held (the program looks for these words).
const QHash<QString, ListLock> &listLocks()
{
    static const QHash<QString, ListLock> locks = {
        { "lockstudytasks", { "tasks", "Study tasks already locked by " } },
        { "lockstudyfaxtasks", { "faxtasks", "Study fax tasks already locked by " } },
        { "lockstudyviewlists", { "viewlists", "Study view lists already locked by " } },
        { "lockstudyreportlists", { "reportlists", "Study report lists already locked by " } },
        { "unlockstudytasks", { "tasks", "" } },
        { "unlockstudyfaxtasks", { "faxtasks", "" } },
        { "unlockstudyviewlists", { "viewlists", "" } },
        { "unlockstudyreportlists", { "reportlists", "" } },
    };
    return locks;
}

const QSet<QString> &routerCommands()
{
    static const QSet<QString> cmds = { "getfaxid", "getrouterlocks", "getplateinfo", "unlockrouterfax",
        "lockrouterfax", "deleterouterimage", "identifyrouterimage", "getrouterimage", "getrouterids",
        "logrouteraction", "getincomingreceipt", "newrouterimage", "notifyreceipt" };
    return cmds;
}

const QSet<QString> &adminCommands()
{
    static const QSet<QString> cmds = { "deletestudy", "getstudydb", "getoutbounddb", "getoutboundstatus",
        "getinbounddb", "getinboundstatus", "stopout", "startout", "disablein", "enablein", "restrictstudy",
        "disablestudy", "enablestudy", "studyusers", "listroleperms", "listuserroles", "listroleusers", "getrole",
        "nextrole", "listroles", "getuser", "unlockrole", "lockrole", "unlockstudy", "lockstudy", "unlockuser",
        "lockuser", "listusers", "addstudy", "putstudydb", "putoutbounddb", "putinbounddb", "saveroleperm",
        "saveuserrole", "saverole", "saveuser" };
    return cmds;
}

const QSet<QString> &otherCommands()
{
    static const QSet<QString> cmds = { "putstudyinfo", "copystudyinfo", "lockstudydata", "unlockstudydata", "lockdata",
        "unlockdata", "reportlist", "run", "exportlost", "exportplate", "qcs", "reasons", "qcproblem", "status",
        "taskbyfields", "pidsbyfield", "metastatus", "putimage", "attachsecondary", "mail", "serverfileinfo",
        "getconfig", "putconfig", "putbroadcast", "checksyntax", "getfile", "enumerate", "putfile", "deletefile",
        "renamefile", "runmzr", "getbatchhtml", "submitpdf", "newrecordcount", "newrecords", "newrecordop" };
    return cmds;
}

const QSet<QString> &postCommands()
{
    static const QSet<QString> cmds = { "putstudyinfo", "copystudyinfo", "qcproblem", "status", "taskbyfields",
        "pidsbyfield", "metastatus", "putimage", "attachsecondary", "mail", "putconfig", "putbroadcast", "checksyntax",
        "putfile", "deletefile", "renamefile", "getbatchhtml", "submitpdf", "notifyreceipt", "newrouterimage",
        "newrecordop", "addstudy", "putstudydb", "putoutbounddb", "putinbounddb", "saveroleperm", "saveuserrole",
        "saverole", "saveuser" };
    return cmds;
}

// An e-mail address that a mail program could take for an option, or that
// could carry another header, is refused.
bool safeAddress(const QString &a)
{
    if (a.isEmpty() || a.startsWith(QLatin1Char('-')) || !a.contains(QLatin1Char('@')))
        return false;
    for (const QChar c : a)
        if (c.unicode() <= 32 || c.unicode() == 127)
            return false;
    return true;
}

} // namespace

// The tools a role lists for the work that needs them.
constexpr unsigned setupTool = 2;
constexpr unsigned batchTool = 9;
// The SAS jobs window ("VUrev...") of the List tab.
constexpr unsigned sasTool = 17;
constexpr unsigned pdfTool = 28;
constexpr unsigned batchTab = 29;

// The most of a stored file a listing reads for its head: a run log's
// (its history of runs among it), a retrieval file's first line.
constexpr qint64 runLogHeadBytes = 1024 * 1024;
constexpr qint64 retrievalHeadBytes = 64 * 1024;

// The batch right: the batch runner's tool or the Batch Edits tab.
static bool hasBatchRight(const Permissions &p)
{
    return p.hasTool(batchTool) || p.hasTab(batchTab);
}

ServiceCommands::ServiceCommands(VxServer &srv, Session &s)
    : server(srv)
    , session(s)
{ }

bool ServiceCommands::handles(const QString &cmd, const HttpRequest &req)
{
    if (cmd == QLatin1String("studyinfo"))
        return savedLists().contains(req.value(QStringLiteral("info")));
    return listLocks().contains(cmd) || routerCommands().contains(cmd) || adminCommands().contains(cmd)
        || otherCommands().contains(cmd);
}

bool ServiceCommands::wantsPost(const QString &cmd, const HttpRequest &req)
{
    // The router's identify command comes as GET for a list of faxes and as
    // POST with the page image of one record.
    if (cmd == QLatin1String("identifyrouterimage"))
        return req.has(QStringLiteral("record"));
    return postCommands().contains(cmd);
}

QByteArray ServiceCommands::replyKind(const QString &cmd, const HttpRequest &req)
{
    static const QHash<QString, QByteArray> kinds = {
        { "lockstudytasks", "studytasks-lock" },
        { "unlockstudytasks", "studytasks-unlock" },
        { "lockstudyfaxtasks", "studyfaxtasks-lock" },
        { "unlockstudyfaxtasks", "studyfaxtasks-unlock" },
        { "lockstudyviewlists", "studyviewlists-lock" },
        { "unlockstudyviewlists", "studyviewlists-unlock" },
        { "lockstudyreportlists", "studyreportlists-lock" },
        { "unlockstudyreportlists", "studyreportlists-unlock" },
        { "studyusers", "study-users" },
        { "listroles", "rolelist" },
        { "getincomingreceipt", "incomingreceipt" },
        { "getrouterimage", "image/png" },
    };
    const QString type = req.value(QStringLiteral("type"));
    if (cmd == QLatin1String("studyinfo"))
        return req.value(QStringLiteral("info")).toUtf8();
    if (cmd == QLatin1String("putstudyinfo")) {
        const QString info = req.value(QStringLiteral("info"));
        return savedLists().contains(info) && info != QLatin1String("mzrstates") ? info.toUtf8() : "putstudyinfo";
    }
    if (cmd == QLatin1String("reportlist"))
        return req.value(QStringLiteral("detail")) == QLatin1String("info") ? "reportinfo" : "reportlist";
    if (cmd == QLatin1String("run")) {
        if (type == QLatin1String("studyreport") || type == QLatin1String("vxreport"))
            return "runreport";
        if (type == QLatin1String("ec"))
            return "runeditcheck";
        if (type == QLatin1String("sas"))
            return "runsas";
        return type == QLatin1String("eccompile") ? "eccompile" : "run";
    }
    if (cmd == QLatin1String("putimage")) {
        QString ext;
        return "putimage/" + (imageFormat(req.value(QStringLiteral("format")), ext) ? ext.toUtf8() : "png");
    }
    return kinds.value(cmd, cmd.toUtf8());
}

qint64 ServiceCommands::bodyLimit(const QString &cmd)
{
    // An edit check's or batch run's message, a receipt line, the records of
    // a user or role, a search's few elements: none comes near these.
    static const QHash<QString, qint64> limits
        = { { "mail", 1024 * 1024 }, { "notifyreceipt", 64 * 1024 }, { "pidsbyfield", 1024 * 1024 },
              { "metastatus", 1024 * 1024 }, { "addstudy", 1024 * 1024 }, { "putstudydb", 1024 * 1024 },
              { "putoutbounddb", 1024 * 1024 }, { "putinbounddb", 1024 * 1024 }, { "saveroleperm", 1024 * 1024 },
              { "saveuserrole", 1024 * 1024 }, { "saverole", 1024 * 1024 }, { "saveuser", 1024 * 1024 } };
    return limits.value(cmd, maxRequestBody);
}

QString ServiceCommands::dataPath(const QString &relative) const
{
    return server.dataDir() + QLatin1Char('/') + relative;
}

QString ServiceCommands::studyPath(const QString &relative) const
{
    return current->path() + QLatin1Char('/') + relative;
}

const PermRow *ServiceCommands::row(const RecordKeys &k) const
{
    return session.perms.governing(k.pid, current->siteOf(k.pid), k.visit, k.plate);
}

bool ServiceCommands::isAdmin(unsigned study) const
{
    UserRecord u;
    if (!server.store().user(session.login, u))
        return false;
    if (u.sysAdmin)
        return true;
    return study != 0 && RangeText(u.studyAdmins).contains(study);
}

bool ServiceCommands::refusesBeforeBody(const HttpRequest &req, HttpReply &refusal)
{
    const QString cmd = req.value(QStringLiteral("cmd"));
    kind = replyKind(cmd, req);
    current = server.study(session.study);
    auto refuse = [&](int status, const QByteArray &why) {
        refusal = HttpReply::make(kind, status, why);
        return true;
    };
    if (cmd == QLatin1String("mail")) {
        const QStringList to = req.value(QStringLiteral("send_to"))
                                   .split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
        const QString replyTo = req.value(QStringLiteral("reply_to"));
        if (to.isEmpty())
            return refuse(403, "No address to send to");
        for (const QString &a : to)
            if (!safeAddress(a.trimmed()))
                return refuse(403, "Invalid e-mail address: " + a.trimmed().toUtf8());
        if (!replyTo.isEmpty() && !safeAddress(replyTo))
            return refuse(403, "Invalid reply-to address");
        return false;
    }
    if (cmd == QLatin1String("putconfig") || cmd == QLatin1String("putbroadcast")) {
        if (!isAdmin(0))
            return refuse(403,
                cmd == QLatin1String("putconfig")
                    ? "Only an administrator may read or change the server's configuration"
                    : "Only an administrator may change the broadcasts");
        if (!StudyFolder::isSafeName(
                req.value(cmd == QLatin1String("putconfig") ? QStringLiteral("name") : QStringLiteral("type"))))
            return refuse(404, cmd == QLatin1String("putconfig") ? "Bad file name" : "Bad broadcast type");
        return false;
    }
    if (cmd == QLatin1String("newrouterimage"))
        return routerImageRefusal(req, refusal);
    // Every administration command but the two lists the working windows
    // read is an administrator's: a change by anyone else is refused before
    // its record is read.
    if (adminCommands().contains(cmd) && cmd != QLatin1String("studyusers") && cmd != QLatin1String("listroles")) {
        bool hasStudy = false;
        const unsigned study = req.value(QStringLiteral("study")).toUInt(&hasStudy);
        if (!isAdmin(hasStudy ? study : 0))
            return refuse(403, "You do not have permission to administer the server");
        return false;
    }
    if (cmd == QLatin1String("getconfig") || cmd == QLatin1String("lockdata") || cmd == QLatin1String("unlockdata")
        || routerCommands().contains(cmd) || adminCommands().contains(cmd))
        return false;
    if (!current)
        return refuse(403, "No study selected");
    if (cmd == QLatin1String("putstudyinfo")) {
        const QString info = req.value(QStringLiteral("info"));
        const QString lockName = QStringLiteral("list:%1:%2").arg(session.study).arg(info);
        if (savedLists().contains(info)) {
            const QByteArray why = listRefusal(session.perms, info);
            if (!why.isEmpty())
                return refuse(403, why);
            // A list another session is editing is not replaced under it.
            const QString holder = server.namedLocks().heldByOther(session.id, lockName);
            if (!holder.isEmpty())
                return refuse(409, "The list is locked by another user: " + holder.toUtf8());
            // Fax tasks, views and report lists are replaced only by the
            // session holding their lock.
            static const QHash<QString, QByteArray> lockFirst
                = { { QStringLiteral("faxtasks"), "Lock the study fax tasks before saving them" },
                      { QStringLiteral("viewlists"), "Lock the study view lists before saving them" },
                      { QStringLiteral("reportlists"), "Lock the study report lists before saving them" } };
            if (lockFirst.contains(info)
                && !server.namedLocks().namesOf(lockName).contains(QLatin1Char('|') + session.login))
                return refuse(409, lockFirst.value(info));
            return false;
        }
        if (!writableTables().contains(info))
            return refuse(404, "Unknown study information");
        if (!session.perms.hasTool(setupTool))
            return refuse(403, "You do not have permission to change the setup of this study");
        if (session.perms.readOnly())
            return refuse(403, "The study is read-only");
        return false;
    }
    if (cmd == QLatin1String("copystudyinfo")) {
        if (!session.perms.hasTool(setupTool) || session.perms.readOnly())
            return refuse(403, "You do not have permission to change the setup of this study");
        return false;
    }
    if (cmd == QLatin1String("putimage") || cmd == QLatin1String("attachsecondary")) {
        QString file;
        QString ext;
        if (!imageFileName(req.value(QStringLiteral("imageid")), file))
            return refuse(500, "Bad image id");
        if (!imageFormat(req.value(QStringLiteral("format")), ext))
            return refuse(500, "Unsupported image format");
        if (!mayStoreImageAs(req.value(QStringLiteral("imageid"))))
            return refuse(403, "No permission to store an image under this name");
        // A page may name the image before it is stored as well as after:
        // whatever the order, what the login left carried by no page bounds
        // what it stores next, a secondary image too (a review may delete
        // its line and leave the image). Asked once every right is.
        const auto bounded = [&] {
            return aheadBoundPassed(req.contentLength)
                && refuse(403,
                    "This login has stored " + QByteArray::number(VxServer::mostImagesAhead)
                        + " images (or 512 MiB) that no page names yet: save their pages before storing more");
        };
        if (cmd == QLatin1String("attachsecondary")) {
            bool ok1 = false;
            bool ok2 = false;
            bool ok3 = false;
            const RecordKeys k { session.study, req.value(QStringLiteral("id")).toULongLong(&ok1),
                req.value(QStringLiteral("visit")).toUInt(&ok2), req.value(QStringLiteral("plate")).toUInt(&ok3) };
            if (!ok1 || !ok2 || !ok3)
                return refuse(500, "Bad record keys");
            if (Commands::readOnlyRefused(session, kind, refusal)
                || Commands::pageLockRefused(server, session, kind, k, refusal))
                return true;
            const QStringList f = splitFields(server.store().record(k));
            const PermRow *p = row(k);
            if (!p)
                return refuse(403, "No permission on this page");
            if (f.isEmpty())
                return refuse(404, "No such record");
            const uint level = f.value(1).toUInt();
            if (!p->data.contains(2) || !p->changesAt(level))
                return refuse(403, "No permission to change this page");
            return bounded();
        }
        // Storing a page image is part of entering data: some role must let
        // the user create or change pages.
        if (!session.perms.storesImages())
            return refuse(403,
                session.perms.readOnly() ? "The study is read-only" : "You do not have permission to store images");
        return bounded();
    }
    if (cmd == QLatin1String("putfile")) {
        const QString type = req.value(QStringLiteral("type"));
        if (fileFolder(type, session.study).isEmpty())
            return refuse(404, "Unknown file type");
        if (!StudyFolder::isSafeName(req.value(QStringLiteral("name"))))
            return refuse(404, "Bad file name");
        if (!mayWriteType(type, session.perms))
            return refuse(403, "You do not have permission to change files of this type");
        return false;
    }
    if (cmd == QLatin1String("getbatchhtml") && !hasBatchRight(session.perms))
        return refuse(403, "You do not have permission to run this program.");
    if (cmd == QLatin1String("submitpdf") && !session.perms.hasTool(pdfTool))
        return refuse(403, "You do not have permission to submit PDF packages");
    return false;
}

HttpReply ServiceCommands::run(const HttpRequest &req)
{
    HttpReply refusal;
    if (refusesBeforeBody(req, refusal))
        return refusal;
    const QString cmd = req.value(QStringLiteral("cmd"));
    kind = replyKind(cmd, req);
    current = server.study(session.study);

    // The commands that need no study: mail, the server's own files and
    // broadcasts, the router queue and the administration.
    if (cmd == QLatin1String("mail"))
        return mail(req);
    if (cmd == QLatin1String("getconfig") || cmd == QLatin1String("putconfig"))
        return config(req, cmd == QLatin1String("putconfig"));
    if (cmd == QLatin1String("putbroadcast"))
        return putBroadcast(req);
    if (cmd == QLatin1String("lockdata") || cmd == QLatin1String("unlockdata"))
        return dataLock(cmd, req);
    if (routerCommands().contains(cmd))
        return router(cmd, req);
    if (adminCommands().contains(cmd))
        return administration(cmd, req);
    if (!current)
        return HttpReply::make(kind, 403, "No study selected");

    if (cmd == QLatin1String("studyinfo"))
        return savedList(req, req.value(QStringLiteral("info")));
    if (cmd == QLatin1String("putstudyinfo"))
        return putStudyInfo(req);
    if (cmd == QLatin1String("copystudyinfo"))
        return copyStudyInfo(req);
    if (listLocks().contains(cmd))
        return listLock(cmd, req);
    if (cmd == QLatin1String("lockstudydata") || cmd == QLatin1String("unlockstudydata"))
        return dataLock(cmd, req);
    if (cmd == QLatin1String("reportlist"))
        return reportList(req);
    if (cmd == QLatin1String("run") || cmd == QLatin1String("checksyntax"))
        return runProgram(req);
    if (HttpReply reply; searchOrListing(cmd, req, reply))
        return reply;
    if (cmd == QLatin1String("putimage"))
        return putImage(req);
    if (cmd == QLatin1String("attachsecondary"))
        return attachSecondary(req);
    if (cmd == QLatin1String("serverfileinfo"))
        return serverFileInfo(req);
    if (cmd == QLatin1String("getfile"))
        return getFile(req);
    if (cmd == QLatin1String("enumerate"))
        return enumerate(req);
    if (cmd == QLatin1String("putfile"))
        return putFile(req);
    if (cmd == QLatin1String("deletefile") || cmd == QLatin1String("renamefile"))
        return deleteOrRename(req, cmd == QLatin1String("renamefile"));
    if (cmd == QLatin1String("runmzr"))
        return runMzr(req);
    if (cmd == QLatin1String("getbatchhtml"))
        return batchHtml(req);
    if (cmd == QLatin1String("submitpdf"))
        return submitPdf(req);
    if (cmd.startsWith(QLatin1String("newrecord")))
        return newRecords(cmd, req);
    return HttpReply::make(kind, 404, "Unknown command");
}

// ---- saved lists and study information -------------------------------------

HttpReply ServiceCommands::savedList(const HttpRequest &req, const QString &info)
{
    // The saved lists are the selected study's: one asked for another study
    // is not answered with them.
    quint64 study = 0;
    if (req.has(QStringLiteral("study")) && (!req.number(QStringLiteral("study"), study) || study != session.study))
        return HttpReply::make(kind, 403, "The list belongs to another study than the one selected");
    QByteArray body;
    const QString path = listPath(info);
    if (path.isEmpty() || !readFile(path, body))
        return HttpReply::make(kind, 404, "The study has no such list");
    return HttpReply::make(kind, 200, "OK", listForReader(info, body));
}

// The file of a saved list. The tool states are kept a file a login, so one
// user's states never replace another's; a login that cannot name a file
// has none.
QString ServiceCommands::listPath(const QString &info) const
{
    if (info != QLatin1String("mzrstates"))
        return studyPath(QStringLiteral("lists/") + info);
    if (!StudyFolder::isSafeName(session.login))
        return QString();
    return studyPath(QStringLiteral("lists/mzrstates.") + session.login);
}

// Views and report lists go whole to those who define them (the tab that
// defines the list: they save it back whole) and to administrators; anyone
// else gets the definitions it may use or owns, by login or role, as the
// client would show them, and never reads another role's.
QByteArray ServiceCommands::listForReader(const QString &info, const QByteArray &body) const
{
    const bool views = info == QLatin1String("viewlists");
    if ((!views && info != QLatin1String("reportlists")) || session.perms.hasTab(views ? 20 : 19)
        || isAdmin(session.study))
        return body;
    // The users' fields and the owners' fields: logins after roles.
    const int usersAt = views ? 5 : 2;
    const QStringList roles = session.perms.roleNames();
    const auto names = [&](const QString &field, bool logins) {
        for (const QString &entry : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString e = entry.trimmed();
            if (e == QLatin1String("*") || e.toUpper() == QLatin1String("ALL")
                || (logins ? e == session.login : roles.contains(e)))
                return true;
        }
        return false;
    };
    QByteArray out;
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            const QStringList f = line.split(QLatin1Char('|'));
            const bool mayUse = names(f.value(usersAt + 1), true) || names(f.value(usersAt), false);
            const bool owns = names(f.value(usersAt + 3), true) || names(f.value(usersAt + 2), false);
            if (!mayUse && !owns)
                continue;
        }
        out += raw + '\n';
    }
    // The list ends as it was stored: a last line with no line end keeps none.
    if (!body.endsWith('\n') && out.endsWith('\n'))
        out.chop(1);
    return out;
}

// run() has refused what the session may not store (refusesBeforeBody): the
// rights, the list's lock, an unknown table, a read-only study.
HttpReply ServiceCommands::putStudyInfo(const HttpRequest &req)
{
    const QString info = req.value(QStringLiteral("info"));
    if (savedLists().contains(info)) {
        const QString path = listPath(info);
        if (path.isEmpty())
            return HttpReply::make(kind, 403, "The tool states cannot be kept for this login");
        if (!DurableFile::write(path, req.body))
            return HttpReply::make(kind, 500, "The list could not be stored");
        return HttpReply::make(kind);
    }
    if (!DurableFile::write(studyPath(writableTables().value(info)), req.body))
        return HttpReply::make(kind, 500, "The study information could not be stored");
    // A new setup or site list changes the plates and sites the records
    // are checked against, and with the visit and missing-value maps the
    // texts the setup gives (StudyFolder::isSetupText), which an output
    // keeps for a reader short of a right.
    if (info == QLatin1String("setup") || info == QLatin1String("centers") || info == QLatin1String("visitmap")
        || info == QLatin1String("missingmap"))
        current->open(current->path(), current->number());
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::copyStudyInfo(const HttpRequest &req)
{
    // The copy between the development and production studies is the
    // server's own program; the stand-in records the request.
    const QByteArray entry = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + session.login.toUtf8()
        + (req.has(QStringLiteral("reverse")) ? " reverse\n" : "\n") + req.body + "\n";
    if (!DurableFile::append(studyPath(QStringLiteral("copies.log")), entry))
        return HttpReply::make(kind, 500, "The copy could not be recorded");
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::listLock(const QString &cmd, const HttpRequest &req)
{
    const ListLock l = listLocks().value(cmd);
    const QString lockName = QStringLiteral("list:%1:%2").arg(session.study).arg(QLatin1String(l.list));
    if (cmd.startsWith(QLatin1String("unlock"))) {
        server.namedLocks().release(session.id, lockName);
        return HttpReply::make(kind);
    }
    quint64 study = 0;
    if (!req.number(QStringLiteral("study"), study) || study != session.study)
        return HttpReply::make(kind, 403, "The list belongs to another study than the one selected");
    const QByteArray refusal = listRefusal(session.perms, QLatin1String(l.list));
    if (!refusal.isEmpty())
        return HttpReply::make(kind, 403, refusal);
    QString holder;
    if (!server.namedLocks().take(session.id, session.login, lockName, &holder))
        return HttpReply::make(kind, 409, QByteArray(l.words) + holder.toUtf8());
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::dataLock(const QString &cmd, const HttpRequest &req)
{
    bool ok = false;
    const uint type = req.value(QStringLiteral("type")).toUInt(&ok);
    if (!ok)
        return HttpReply::make(kind, 500, "Bad lock type");
    const bool serverWide = cmd == QLatin1String("lockdata") || cmd == QLatin1String("unlockdata");
    if (serverWide && !isAdmin(0))
        return HttpReply::make(kind, 403, "Only an administrator may lock the server's data");
    if (!serverWide && !current)
        return HttpReply::make(kind, 403, "No study selected");
    // The study's data is locked to change it: only a user who changes
    // data there may keep the others out. A release is never refused.
    const Permissions &p = session.perms;
    if (!serverWide && cmd == QLatin1String("lockstudydata")
        && (p.readOnly() || !(p.hasDataRight(1) || p.hasDataRight(2) || p.hasDataRight(3) || p.hasDataRight(4))))
        return HttpReply::make(kind, 403, "You do not have permission to lock the study's data");
    const QString name = serverWide ? QStringLiteral("data:0:%1").arg(type)
                                    : QStringLiteral("data:%1:%2").arg(session.study).arg(type);
    if (cmd.startsWith(QLatin1String("unlock"))) {
        server.namedLocks().release(session.id, name);
        return HttpReply::make(kind);
    }
    QString holder;
    if (!server.namedLocks().take(session.id, session.login, name, &holder))
        return HttpReply::make(kind, 409, "Data already locked by " + holder.toUtf8());
    return HttpReply::make(kind);
}

// ---- reports and server programs -------------------------------------------

HttpReply ServiceCommands::reportList(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    const QString detail = req.value(QStringLiteral("detail"));
    if ((type != QLatin1String("study") && type != QLatin1String("vessaro"))
        || (detail != QLatin1String("info") && detail != QLatin1String("list")))
        return HttpReply::make(kind, 404, "Unknown report catalogue");
    QByteArray body;
    if (!readFile(studyPath(QStringLiteral("reports/%1.%2").arg(type, detail)), body))
        return HttpReply::make(kind, 404, "No reports");
    // Only the reports the user's roles may run are listed or described: a
    // catalogue block (".BEGIN name" up to ".END") of another report is left
    // out whole, and so is text outside the blocks.
    const bool study = type == QLatin1String("study");
    const bool info = detail == QLatin1String("info");
    QByteArray out;
    bool keep = false;
    // Blank lines are part of an explanation.
    const QStringList lines
        = info ? QString::fromUtf8(body).remove(QLatin1Char('\r')).split(QLatin1Char('\n')) : textLines(body);
    for (const QString &line : lines) {
        if (!info) {
            const QString name = line.trimmed();
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')) && session.perms.hasReport(name, study))
                out += name.toUtf8() + '\n';
            continue;
        }
        if (line.startsWith(QLatin1String(".BEGIN")))
            keep = session.perms.hasReport(line.simplified().section(QLatin1Char(' '), 1), study);
        if (keep)
            out += line.toUtf8() + '\n';
        if (line.startsWith(QLatin1String(".END")))
            keep = false;
    }
    return HttpReply::make(kind, 200, "OK", out);
}

// Whether the user reads every output of the study as stored: its first
// role reads the whole study and sees every internal query, so that no
// output can touch a right it lacks.
static bool readsEveryOutput(const Permissions &perms)
{
    return perms.readsWholeStudy() && perms.seesEveryQuery();
}

HttpReply ServiceCommands::runProgram(const HttpRequest &req)
{
    const QString cmd = req.value(QStringLiteral("cmd"));
    const QString type = req.value(QStringLiteral("type"));
    const QString name = req.value(QStringLiteral("name"));
    // The name picks a canned output; it never names a program to start.
    if (!StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "No such program");
    QString canned;
    if (cmd == QLatin1String("checksyntax") || type == QLatin1String("eccompile")) {
        if (name != QLatin1String("production"))
            return HttpReply::make(kind, 404, "Only the production edit checks are compiled");
        if (!session.perms.hasTool(setupTool))
            return HttpReply::make(kind, 403, "You do not have permission to change the edit checks");
        if (req.has(QStringLiteral("file")) && !StudyFolder::isSafeName(req.value(QStringLiteral("file"))))
            return HttpReply::make(kind, 404, "Bad file name");
        canned = cmd == QLatin1String("checksyntax") ? QStringLiteral("ecruns/checksyntax")
                                                     : QStringLiteral("ecruns/eccompile");
    } else if (type == QLatin1String("studyreport") || type == QLatin1String("vxreport")) {
        const bool study = type == QLatin1String("studyreport");
        if (!session.perms.hasReport(name, study))
            return HttpReply::make(kind, 403, "You do not have permission to run this report");
        canned = QStringLiteral("reports/%1/%2").arg(type, name);
    } else if (type == QLatin1String("ec")) {
        canned = QStringLiteral("ecruns/") + name;
    } else if (type == QLatin1String("sas")) {
        return runSas(req, name);
    } else {
        return HttpReply::make(kind, 404, "Unknown program type");
    }
    // Edit-check runs and reports read the study's records, with the rights
    // of the user who runs them: a reader of every right an output may
    // touch (every page whole, every internal query) gets it as stored,
    // sent from disk as the client takes it.
    const bool ec = type == QLatin1String("ec");
    const QByteArray missing = "No output for this program";
    if (!(ec || type == QLatin1String("studyreport") || type == QLatin1String("vxreport"))
        || readsEveryOutput(session.perms))
        return HttpReply::stored(kind, studyPath(canned), missing);
    return filteredOutput(studyPath(canned), missing, session.perms, *current,
        [kind = kind, ec](
            const QByteArray &stored, const Permissions &perms, const StudyFolder &st, StoreSnapshot &store) {
            QByteArray readable;
            if (!readableOutput(stored, ec, outputJudge(perms, st, store), readable))
                return HttpReply::make(
                    kind, 403, "The report cannot be read row by row: it goes only to a reader of every page");
            return HttpReply::make(kind, 200, "OK", readable);
        });
}

// An output written anew for its reader costs a reading of the whole
// document, seconds for one of many MB: it is read and written by a job of
// the pool, in the login's turn, so that the server's thread serves every
// other connection meanwhile. The job is given what it judges by: copies
// of the reader's rights and of the study's tables as they stand now, and
// the store's file, which it reads on a connection of its own in one read
// transaction, so that every page the output names is judged by the store
// as it stood at one moment (a save meanwhile goes on, and is seen by the
// next reading). The job holds the document and the reply it writes, which
// count in the login's share of replies from the start: a large one waits
// its turn there. A store that cannot be read fails the reply with its
// cause, never passing what it could not judge.
HttpReply ServiceCommands::filteredOutput(const QString &path, const QByteArray &missing, const Permissions &perms,
    const StudyFolder &study, OutputWriter write)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return HttpReply::make(kind, 404, missing);
    return pooledReply(server.workers(), session.login, kind, file.size(),
        [kind = kind, path, missing, perms, study, storeFile = server.store().path(), write = std::move(write)]() {
            QByteArray stored;
            if (!readFile(path, stored))
                return HttpReply::make(kind, 404, missing);
            StoreSnapshot store(storeFile);
            const HttpReply written = write(stored, perms, study, store);
            if (!store.failure().isEmpty())
                return HttpReply::make(kind, 500, "The store could not be read: " + store.failure().toUtf8());
            return written;
        });
}

// An output to a reader short of a right is written by the server from
// what it read of it: an edit-check run's key-list rows and a report with a
// "#" header naming its columns row by row (see filterOutputRows), the
// other reports, laid out for reading, by their tables (see
// filterReportLayout). A row goes when the reader may read its record
// (patient, site, visit, plate, the stored page's level) or reach its site,
// and a value of a field when it may see the field where the row places it.
// False when the layout cannot be placed at all.
bool ServiceCommands::readableOutput(
    const QByteArray &output, bool keyListRows, const OutputJudge &judge, QByteArray &out)
{
    if (keyListRows || hasColumnHeader(output)) {
        out = filterOutputRows(output, keyListRows ? RowsForm::KeyList : RowsForm::Headed, judge);
        return true;
    }
    return filterReportLayout(output, judge, out);
}

// The position of the field an output names on the plate: by its name or
// its position plus one (as StudyFolder::placedField), or by its alias; -1
// when the plate places none, -2 for an alias two fields share.
static int placedOn(const StudyFolder &st, unsigned plate, const QString &field)
{
    int at = st.placedField(plate, field);
    bool numbered = false;
    field.toInt(&numbered);
    if (at == -1 && !numbered && st.hasPlate(plate))
        at = st.fieldAliased(plate, field);
    return at;
}

// The plates that define a field of the name (or alias), other than the one
// given: where a row's plate lacks a field it names, the field stands as it
// does where it is defined.
static QList<unsigned> platesNaming(const StudyFolder &st, const QString &name, unsigned except,
    const std::function<int(unsigned, const QString &)> &position)
{
    QList<unsigned> plates;
    for (const unsigned p : st.plates())
        if (p != except && position(p, name) != -1)
            plates.append(p);
    return plates;
}

// A row's field is judged as the field: on the row's plate where it places
// it, a field of a plate the setup does not define counting as masked
// (StudyFolder::hidesValuesOf). A name the row's plate does not place is the
// field wherever the setup defines it: on a plate with masked or hidden
// fields, or where another plate defines it masked or hidden, its values go
// only where the user's roles let it see them on each such plate, and a name
// no plate defines (a position past the plate's fields) counts as a row the
// server cannot place. A row that names no plate (negative) stands for its
// field on every plate that places it, and one that names no visit
// (negative) for every visit: its values go only where the user's roles let
// it see them on each. A row the server cannot place (keys that are no
// numbers, plate 0, a field no plate places when it names none) goes as a
// page read without its keys does: only when every role may see blinded
// values.
static bool seesValuesIn(const Permissions &perms, const StudyFolder &st, const QString &field, bool keyed, quint64 pid,
    qint64 visit, qint64 plate)
{
    if (!keyed || plate == 0)
        return perms.blindedEverywhere();
    const unsigned site = st.siteOf(pid);
    const auto sees = [&](unsigned p, int at) {
        return (at != -2 && !st.hidesValuesOf(p, at)) || perms.seesBlindedOn(pid, site, visit, p);
    };
    QList<unsigned> plates;
    if (plate > 0) {
        const unsigned p = unsigned(plate);
        const int at = placedOn(st, p, field);
        if (at != -1 || field.isEmpty() || !st.hasPlate(p))
            return sees(p, at);
        if (!sees(p, -1))
            return false;
        plates = platesNaming(st, field, p, [&st](unsigned q, const QString &name) {
            const int named = st.fieldNamed(q, name);
            return named != -1 ? named : st.fieldAliased(q, name);
        });
    } else {
        plates = platesNaming(st, field, 0, [&st](unsigned q, const QString &name) { return placedOn(st, q, name); });
    }
    if (plates.isEmpty())
        return perms.blindedEverywhere();
    return std::all_of(plates.cbegin(), plates.cend(), [&](unsigned p) { return sees(p, placedOn(st, p, field)); });
}

namespace {

// Where a column of an output stands for a field, as the setup alone tells:
// the plates whose field it is (or whose masked or hidden field its name
// mentions), each with the position there (-2 for a field taken for a
// hidden one), and whether it names a field at all.
struct ColumnStand
{
    bool undefinedPlate = false;
    bool named = false;
    QList<QPair<unsigned, int>> plates;
};

// A column labelled as a field stands for the field: by the field's name,
// alias or label (its description or prompt, "Weight (kg)") on the row's
// plate, or, when the row names none or its plate places no such field, on
// every plate that does. A column that names no field but whose name
// mentions a masked or hidden one ("Mean weight (kg)") holds what is taken
// from that field: it stands as that field does.
ColumnStand columnStand(const StudyFolder &st, qint64 plate, const QString &name)
{
    ColumnStand c;
    if (plate > 0 && !st.hasPlate(unsigned(plate))) {
        c.undefinedPlate = true;
        return c;
    }
    const int here = plate > 0 ? st.fieldOfColumn(unsigned(plate), name) : -1;
    if (here != -1) {
        c.plates.append({ unsigned(plate), here });
    } else {
        for (const unsigned p : st.plates()) {
            const int at = st.fieldOfColumn(p, name);
            if (at != -1)
                c.plates.append({ p, at });
        }
    }
    c.named = !c.plates.isEmpty();
    if (!c.named)
        for (const unsigned p : st.plates())
            if (st.columnMentionsBlinded(p, name))
                c.plates.append({ p, -2 });
    return c;
}

} // namespace

// A column's cells go to a reader who may see its field on each plate it
// stands for there (a row of no patient only when every role may see
// blinded values); on a plate the setup does not define, whose fields nobody
// knows, a column is taken for a hidden field's.
static ColumnSight columnSight(
    const Permissions &perms, const StudyFolder &st, const OutputRowKeys &k, const ColumnStand &c)
{
    if (c.undefinedPlate)
        return ColumnSight::Hidden;
    bool hidden = false;
    for (const auto &[p, at] : c.plates) {
        // An alias or label two fields share names neither: taken for a
        // hidden one.
        if (at == -2 || st.hidesValuesOf(p, at))
            hidden = hidden
                || !(k.kind == OutputRowKeys::Patient ? perms.seesBlindedOn(k.pid, st.siteOf(k.pid), k.visit, p)
                                                      : perms.blindedEverywhere());
    }
    return hidden ? ColumnSight::Hidden : c.named ? ColumnSight::Shown : ColumnSight::NoField;
}

OutputJudge ServiceCommands::outputJudge(const Permissions &perms, const StudyFolder &st, StoreSnapshot &store)
{
    OutputJudge judge;
    // A row of partial keys is judged by the patient's stored pages: asked
    // once a patient, visit and plate (a few thousand at most kept).
    auto partial = std::make_shared<std::map<std::tuple<quint64, qint64, qint64>, bool>>();
    judge.readable = [&perms, &st, &store, partial](const OutputRowKeys &k) {
        if (k.kind == OutputRowKeys::Site)
            return perms.siteVisible(k.site, st.pidsOfSites([&k](unsigned s) { return s == k.site; }));
        const unsigned plate = k.plate > 0 ? unsigned(k.plate) : 0;
        if (k.visit >= 0 && plate != 0)
            return readsPageOf(perms, st, store, k.pid, k.visit, plate);
        const std::tuple<quint64, qint64, qint64> key(k.pid, k.visit, plate);
        auto at = partial->find(key);
        if (at == partial->end()) {
            if (partial->size() >= 4096)
                partial->clear();
            at = partial->emplace(key, readsPageOf(perms, st, store, k.pid, k.visit, plate)).first;
        }
        return at->second;
    };
    judge.values = [&perms, &st](const OutputRowKeys &k, const QString &field) {
        return seesValuesIn(perms, st, field, k.kind == OutputRowKeys::Patient, k.pid, k.visit, k.plate);
    };
    // What the setup says of a column is the same on every row of its
    // plate: asked once a column and plate (a few thousand at most kept).
    auto stands = std::make_shared<QHash<QPair<qint64, QString>, ColumnStand>>();
    judge.column = [&perms, &st, stands](const OutputRowKeys &k, const QString &name) {
        const QPair<qint64, QString> key(k.plate, name);
        auto at = stands->constFind(key);
        if (at == stands->constEnd()) {
            if (stands->size() >= 4096)
                stands->clear();
            at = stands->insert(key, columnStand(st, k.plate, name));
        }
        return columnSight(perms, st, k, at.value());
    };
    judge.setupText = [&st](const QString &text) { return st.isSetupText(text); };
    return judge;
}

bool ServiceCommands::readsPageOf(
    const Permissions &perms, const StudyFolder &st, StoreSnapshot &store, quint64 pid, qint64 visit, unsigned plate)
{
    const unsigned site = st.siteOf(pid);
    const auto levelSeen = [](const PermRow *r, const QString &stored) {
        return stored.isEmpty() || r->getLevels.contains(stored.section(QLatin1Char('|'), 1, 1).toUInt());
    };
    if (visit >= 0 && plate != 0) {
        const PermRow *r = perms.governing(pid, site, unsigned(visit), plate);
        return r && levelSeen(r, store.record({ st.number(), pid, unsigned(visit), plate }));
    }
    // A row whose keys are partial may name any page of the patient at the
    // visit or plate it gives: it goes only when the user may read every
    // one, the patient (at that visit) reached and each page stored there
    // under the role that governs it, at a level that role sees.
    if (!(visit >= 0 ? perms.governing(pid, site, unsigned(visit), 0) != nullptr : perms.patientVisible(pid, site)))
        return false;
    const QList<StoreSnapshot::PatientRecord> pages = store.recordsOf(st.number(), pid);
    if (!store.failure().isEmpty())
        return false;
    return std::all_of(pages.cbegin(), pages.cend(), [&](const StoreSnapshot::PatientRecord &page) {
        if ((visit >= 0 && page.visit != unsigned(visit)) || (plate != 0 && page.plate != plate))
            return true;
        const PermRow *r = perms.governing(pid, site, page.visit, page.plate);
        return r && levelSeen(r, page.line);
    });
}

// The run folder of a VUrev option string: the value of -r, in double
// quotes or up to the next blank.
static QString sasRunDir(const QString &param)
{
    const int at = int(param.indexOf(QLatin1String("-r ")));
    if (at < 0)
        return QString();
    QString rest = param.mid(at + 3).trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const int end = int(rest.indexOf(QLatin1Char('"'), 1));
        return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    return rest.section(QLatin1Char(' '), 0, 0);
}

HttpReply ServiceCommands::runSas(const HttpRequest &req, const QString &name)
{
    const QString jobPath = studyPath(QStringLiteral("files/sas/") + name);
    const bool create = req.has(QStringLiteral("create")) || req.has(QStringLiteral("createall"));
    // The SAS jobs window is offered only with its tool: creating and
    // running a job need it as storing one does.
    if (!session.perms.hasTool(sasTool))
        return HttpReply::make(kind, 403, "You do not have permission to use SAS jobs");
    if (create) {
        if (!mayWriteType(QStringLiteral("sas"), session.perms))
            return HttpReply::make(kind, 403, "You do not have permission to create SAS jobs");
        // The tool never overwrites a job file; it says so in its output.
        if (QFileInfo::exists(jobPath))
            return HttpReply::make(kind, 200, "OK",
                QStringLiteral("Job File %1 exists and will not be overwritten.\n").arg(name).toUtf8());
        const QString param = req.value(QStringLiteral("param"));
        const QString job
            = QStringLiteral("VXNUM %1\nSASDIR %2\nRUNDIR %3\nSASJOB %4\n# PARAM: %5\n")
                  .arg(session.study)
                  .arg(QStringLiteral("/vessaro/studies/%1/sas").arg(session.study), sasRunDir(param), name, param);
        QDir().mkpath(QFileInfo(jobPath).absolutePath());
        if (!DurableFile::write(jobPath, job.toUtf8()))
            return HttpReply::make(kind, 500, "Unable to write the job file");
        HttpReply created = HttpReply::make(kind, 200, "OK");
        if (!created.setFileBody(studyPath(QStringLiteral("sasruns/") + name + QStringLiteral(".create"))))
            created.body = QStringLiteral("VUrev: job file %1 created\n").arg(name).toUtf8();
        return created;
    }
    if (!QFileInfo::exists(jobPath))
        return HttpReply::make(kind, 404, "No such SAS job");
    HttpReply ran = HttpReply::make(kind, 200, "OK");
    if (!ran.setFileBody(studyPath(QStringLiteral("sasruns/") + name + QStringLiteral(".log"))))
        ran.body = QStringLiteral("VUrev: job %1 started\nVUrev: job %1 finished\n").arg(name).toUtf8();
    return ran;
}

HttpReply ServiceCommands::runMzr(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    const QString name = req.value(QStringLiteral("name"));
    if ((type != QLatin1String("mzr") && type != QLatin1String("mzrmodule")) || !StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "No such program");
    if (type == QLatin1String("mzrmodule")) {
        bool ok = false;
        req.value(QStringLiteral("module")).toUInt(&ok);
        if (!ok)
            return HttpReply::make(kind, 500, "Bad module number");
    }
    return HttpReply::stored(kind, studyPath(QStringLiteral("mzr/") + name), "No output for this program");
}

// The log made HTML by xsltproc with the stylesheet's file (see batchHtml).
static HttpReply htmlOfLog(const QByteArray &kind, const QByteArray &body, const QString &sheet)
{
    // A batch log's document type declares its attributes alone: one that
    // declares entities, or names an outside document type, could have
    // xsltproc read files of this machine into the HTML, so it is refused
    // (as is one that cannot be read).
    BoundedXmlReader log(body);
    if (!log.pastBounds().isEmpty())
        return HttpReply::make(kind, 400, pastBoundsReason(log.pastBounds()));
    while (!log.atEnd())
        if (log.readNext() == QXmlStreamReader::DTD
            && (!log.entityDeclarations().isEmpty() || !log.dtdSystemId().isEmpty() || !log.dtdPublicId().isEmpty()))
            return HttpReply::make(kind, 500, "A batch log declares no entities");
    if (log.hasError())
        return HttpReply::make(kind, 500, "The log could not be transformed: it is not a readable batch log");
    // The log goes to a private folder of this request; xsltproc reads it
    // there, never the network, and writes nothing but its output.
    QTemporaryDir work;
    if (!work.isValid() || !DurableFile::write(work.filePath(QStringLiteral("log.xml")), body))
        return HttpReply::make(kind, 500, "The log could not be transformed");
    QProcess xslt;
    xslt.setProgram(QStringLiteral("/usr/bin/xsltproc"));
    xslt.setArguments({ QStringLiteral("--nonet"), QStringLiteral("--nowrite"), QStringLiteral("--nomkdir"),
        QStringLiteral("--novalid"), sheet, work.filePath(QStringLiteral("log.xml")) });
    xslt.setProcessChannelMode(QProcess::SeparateChannels);
    xslt.start(QIODevice::ReadOnly);
    if (!xslt.waitForStarted(5000))
        return HttpReply::make(kind, 500, "The log could not be transformed: xsltproc did not start");
    if (!xslt.waitForFinished(20000)) {
        xslt.kill();
        xslt.waitForFinished(2000);
        return HttpReply::make(kind, 500, "The log could not be transformed in time");
    }
    const QByteArray html = xslt.readAllStandardOutput();
    if (xslt.exitStatus() != QProcess::NormalExit || xslt.exitCode() != 0 || html.isEmpty())
        return HttpReply::make(kind, 500, "The log could not be transformed: it is not a readable batch log");
    // The HTML goes back compressed, whatever the request asked.
    return HttpReply::make(kind, 200, "OK", qCompress(html));
}

// The reading of the log, xsltproc's run (up to 20 s) and the compress of
// its HTML take seconds for a log of many MB: a job of the pool does them
// in the login's turn, the log counted in its share of replies, while the
// server's thread serves every other connection.
HttpReply ServiceCommands::batchHtml(const HttpRequest &req)
{
    if (!hasBatchRight(session.perms))
        return HttpReply::make(kind, 403, "You do not have permission to run this program.");
    // The stylesheet is one of the study's, named without a folder.
    QString sheet = req.value(QStringLiteral("xsl"));
    if (sheet.isEmpty())
        sheet = QStringLiteral("batchlog.xsl");
    if (!StudyFolder::isSafeName(sheet) || !QFileInfo(studyPath(QStringLiteral("xsl/") + sheet)).isFile())
        return HttpReply::make(kind, 404, "No such stylesheet: " + sheet.toUtf8());
    return pooledReply(server.workers(), session.login, kind, req.body.size(),
        [kind = kind, body = req.body, path = studyPath(QStringLiteral("xsl/") + sheet)] {
            return htmlOfLog(kind, body, path);
        });
}

HttpReply ServiceCommands::submitPdf(const HttpRequest &req)
{
    if (!session.perms.hasTool(pdfTool))
        return HttpReply::make(kind, 403, "You do not have permission to submit PDF packages");
    if (!req.body.startsWith("%PDF-"))
        return HttpReply::make(kind, 500, "The document is not a PDF file");
    QDir().mkpath(dataPath(QStringLiteral("sent/pdf")));
    const int n = QDir(dataPath(QStringLiteral("sent/pdf"))).entryList({ QStringLiteral("*.pdf") }).size() + 1;
    const QString base = dataPath(QStringLiteral("sent/pdf/%1-%2").arg(session.study).arg(n, 4, 10, QLatin1Char('0')));
    const QByteArray info = "login " + session.login.toUtf8() + "\nsender " + req.value("senderinfo").toUtf8() + '\n';
    if (!DurableFile::write(base + QStringLiteral(".pdf"), req.body)
        || !DurableFile::write(base + QStringLiteral(".info"), info))
        return HttpReply::make(kind, 500, "The document could not be stored");
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::mail(const HttpRequest &req)
{
    const QStringList to
        = req.value(QStringLiteral("send_to")).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    const QString replyTo = req.value(QStringLiteral("reply_to"));
    if (to.isEmpty())
        return HttpReply::make(kind, 403, "No address to send to");
    for (const QString &a : to)
        if (!safeAddress(a.trimmed()))
            return HttpReply::make(kind, 403, "Invalid e-mail address: " + a.trimmed().toUtf8());
    if (!replyTo.isEmpty() && !safeAddress(replyTo))
        return HttpReply::make(kind, 403, "Invalid reply-to address");
    // The stand-in sends no mail: it keeps what would have gone out, the
    // body one line of its entry.
    QStringList trimmed;
    for (const QString &a : to)
        trimmed.append(a.trimmed());
    const QByteArray entry = "From: " + session.login.toUtf8() + "\nTo: " + trimmed.join(QStringLiteral(", ")).toUtf8()
        + "\nReply-To: " + replyTo.toUtf8() + "\n\n" + Commands::oneLine(QString::fromUtf8(req.body)).toUtf8()
        + "\n.\n";
    if (!DurableFile::append(dataPath(QStringLiteral("sent/mail.log")), entry))
        return HttpReply::make(kind, 500, "The mail could not be recorded");
    return HttpReply::make(kind);
}

// ---- images -----------------------------------------------------------------

// run() has refused an image the session may not store (refusesBeforeBody):
// a bad id or format, a read-only study, no right to enter data, and for a
// secondary image bad keys or a page the session may not change.
// An image is stored only under a name that no page carries or that every
// page carrying it lets the user change: another page's name would put the
// user's picture in that page's place. Every name read from the same file
// is that name ("2612_0003001" is "2612/0003001"), and a page waiting in
// the router carries the name it will be filed under (a new page of the
// study comes with its image, which no image joins). A name beginning
// "0000" is no image of a page ("0000/0000000" is that of every lost or
// imageless page).
bool ServiceCommands::mayStoreImageAs(const QString &imageId) const
{
    QString file;
    if (imageId.startsWith(QLatin1String("0000")) || !imageFileName(imageId, file))
        return false;
    for (const QString &page : routerPages())
        if (studyFileOfRouterPage(page) == file)
            return false;
    bool carried = false;
    for (const QString &name : namesOfImageFile(file))
        for (const Store::Row &page : server.store().pagesWithImage(session.study, name)) {
            const PermRow *p = row(page.keys);
            const uint level = page.line.section(QLatin1Char('|'), 1, 1).toUInt();
            if (!p || !p->data.contains(2) || !p->changesAt(level))
                return false;
            carried = true;
        }
    return carried || mayStoreAhead(file);
}

// An image stored ahead of its page takes a name `sequence` gave this login
// in this study: a name of a prefix given to another login, or of one this
// week still has to give, would be stored where that user's page will name
// its own image, and leave it without names. A name of a week gone by that
// no login was given, or of no prefix at all, is nobody's.
bool ServiceCommands::mayStoreAhead(const QString &file) const
{
    const QString prefix = sequencePrefixOf(file);
    if (prefix.isEmpty())
        return true;
    QString owner;
    unsigned study = 0;
    if (server.store().prefixOwner(prefix, owner, study))
        return owner == session.login && study == session.study;
    return prefix.left(4) < Store::thisWeek();
}

// The images the login stored count while no page names them, as they
// stand at the ask, whether a page named them when they were stored or
// not: one a page names leaves the count and is watched by the store,
// which gives it back once no page names it (the page named another image,
// or went), so that it counts again. Only the images the login stored are
// read here, never the study's pages or images.
bool ServiceCommands::aheadBoundPassed(qint64 length) const
{
    QList<VxServer::AheadImage> &held = server.imagesAheadOf(session.login);
    Store &db = server.store();
    for (const auto &[study, file] : db.imagesNoLongerNamed(session.login)) {
        const auto same = [&](const VxServer::AheadImage &a) { return a.study == study && a.file == file; };
        if (std::none_of(held.cbegin(), held.cend(), same))
            held.append({ study, file, -1 });
    }
    qint64 bytes = length;
    qsizetype count = 0;
    for (auto it = held.begin(); it != held.end();) {
        const StudyFolder *st = server.study(it->study);
        const QString dir = st ? st->path() + QStringLiteral("/images/") : QString();
        if (!st || !imageStored(dir, it->file)) {
            it = held.erase(it);
            continue;
        }
        const QStringList names = namesOfImageFile(it->file);
        const bool named = std::any_of(names.cbegin(), names.cend(),
            [&](const QString &name) { return !db.pagesWithImage(st->number(), name).isEmpty(); });
        if (named && db.watchNamedImage(session.login, it->study, it->file, names)) {
            it = held.erase(it);
            continue;
        }
        // A page of the queue of new pages names it: that page is not
        // watched, and the image is asked again at every image.
        if (named || std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
                return FaxQueue::contains(st->path(), name);
            })) {
            ++it;
            continue;
        }
        if (it->bytes < 0)
            it->bytes = QFileInfo(dir + it->file + QLatin1Char('.') + StudyFolder::storedFormat(dir, it->file)).size();
        bytes += it->bytes;
        ++count;
        ++it;
    }
    return count >= VxServer::mostImagesAhead || bytes > VxServer::mostBytesAhead;
}

// Whether a page of the study, stored or new, carries the image file under
// any of its names.
bool ServiceCommands::carriesImageFile(const StudyFolder &study, const QString &file) const
{
    for (const QString &name : namesOfImageFile(file))
        if (!server.store().pagesWithImage(study.number(), name).isEmpty() || FaxQueue::contains(study.path(), name))
            return true;
    return false;
}

HttpReply ServiceCommands::putImage(const HttpRequest &req)
{
    QString file;
    QString ext;
    imageFileName(req.value(QStringLiteral("imageid")), file);
    imageFormat(req.value(QStringLiteral("format")), ext);
    if (imageStored(studyPath(QStringLiteral("images/")), file))
        return HttpReply::make(kind, 409, "An image with this id is already stored");
    if (!DurableFile::write(studyPath(QStringLiteral("images/%1.%2").arg(file, ext)), req.body))
        return HttpReply::make(kind, 500, "The image could not be stored");
    // Carried by a page now or not, it is the login's until a page names
    // it at an ask (aheadBoundPassed): a page saved before its image may
    // name another the next moment.
    server.imagesAheadOf(session.login).append({ session.study, file, qint64(req.body.size()) });
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::attachSecondary(const HttpRequest &req)
{
    QString file;
    QString ext;
    const QString imageId = req.value(QStringLiteral("imageid"));
    imageFileName(imageId, file);
    imageFormat(req.value(QStringLiteral("format")), ext);
    const RecordKeys k { session.study, req.value(QStringLiteral("id")).toULongLong(),
        req.value(QStringLiteral("visit")).toUInt(), req.value(QStringLiteral("plate")).toUInt() };
    Store &db = server.store();
    QStringList f = splitFields(db.record(k));
    const QString path = studyPath(QStringLiteral("images/%1.%2").arg(file, ext));
    if (imageStored(studyPath(QStringLiteral("images/")), file))
        return HttpReply::make(kind, 409, "An image with this id is already stored");
    // The secondary record is the page's record on the new image, a line
    // of its own: the session's stamps.
    f[0] = QStringLiteral("4");
    f[2] = imageId;
    Commands::restampRecord(session, f, QStringList());
    if (!DurableFile::write(path, req.body))
        return HttpReply::make(kind, 500, "The image could not be stored");
    bool ok = db.begin();
    ok = ok && db.putSecondary(k, imageId, joinFields(f)) && db.markAttached(k.study, imageId);
    if (!ok || !db.commit()) {
        db.rollback();
        QFile::remove(path);
        return HttpReply::make(kind, 500, "The secondary record could not be stored");
    }
    server.imagesAheadOf(session.login).append({ session.study, file, qint64(req.body.size()) });
    return HttpReply::make(kind);
}

// ---- server files -------------------------------------------------------------

QString ServiceCommands::fileFolder(const QString &type, unsigned study) const
{
    static const QHash<QString, QString> studyFolders
        = { { "sas", "files/sas" }, { "batchctl", "files/batchctl" }, { "batchlog", "files/batchlog" },
              { "drf", "files/drf" }, { "ec", "files/ec" }, { "lut", "lut" }, { "bkgd", "bkgd" } };
    if (type == QLatin1String("gec") || type == QLatin1String("glut"))
        return dataPath(QStringLiteral("files/") + type);
    const StudyFolder *st = server.study(study);
    if (!st || !studyFolders.contains(type))
        return QString();
    return st->path() + QLatin1Char('/') + studyFolders.value(type);
}

bool ServiceCommands::mayWriteType(const QString &type, const Permissions &perms) const
{
    if (type == QLatin1String("gec") || type == QLatin1String("glut"))
        return isAdmin(0);
    if (perms.readOnly())
        return false;
    if (type == QLatin1String("ec") || type == QLatin1String("lut") || type == QLatin1String("bkgd"))
        return perms.hasTool(setupTool);
    // Retrieval files are written by batch runs, and nothing else changes
    // them.
    if (type == QLatin1String("batchctl") || type == QLatin1String("batchlog") || type == QLatin1String("drf"))
        return hasBatchRight(perms);
    if (type == QLatin1String("sas"))
        return perms.hasTool(sasTool);
    return true;
}

bool ServiceCommands::mayReadType(const QString &type, const Permissions &perms)
{
    // Control files and run logs (and their list) are the batch tools' own.
    if (type == QLatin1String("batchctl") || type == QLatin1String("batchlog") || type == QLatin1String("batch"))
        return hasBatchRight(perms);
    return true;
}

HttpReply ServiceCommands::serverFileInfo(const HttpRequest &req)
{
    const QString name = req.value(QStringLiteral("name"));
    if (!StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "Bad file name");
    const QString file = writableTables().value(
        name, name == QLatin1String("editchecks") ? QStringLiteral("editchecks.src") : QString());
    const bool exists = !file.isEmpty() && QFileInfo(studyPath(file)).isFile();
    const bool mayRead = true;
    const bool mayWrite = !file.isEmpty() && session.perms.hasTool(setupTool) && !session.perms.readOnly()
        && !file.startsWith(QLatin1String("editchecks"));
    const bool checkRead = req.has(QStringLiteral("checkread")) || req.has(QStringLiteral("checkreadwrite"));
    const bool checkWrite = req.has(QStringLiteral("checkwrite")) || req.has(QStringLiteral("checkreadwrite"));
    if ((checkRead && !mayRead) || (checkWrite && !mayWrite))
        return HttpReply::make(kind, 403, "You do not have permission on this file");
    const QString body
        = QStringLiteral("%1|%2|%3|%4|\n").arg(name).arg(exists ? 1 : 0).arg(mayRead ? 1 : 0).arg(mayWrite ? 1 : 0);
    return HttpReply::make(kind, 200, "OK", body.toUtf8());
}

HttpReply ServiceCommands::config(const HttpRequest &req, bool put)
{
    const QString name = req.value(QStringLiteral("name"));
    if (!isAdmin(0))
        return HttpReply::make(kind, 403, "Only an administrator may read or change the server's configuration");
    if (!StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "Bad file name");
    const QString path = dataPath(QStringLiteral("config/") + name);
    if (put)
        return DurableFile::write(path, req.body) ? HttpReply::make(kind)
                                                  : HttpReply::make(kind, 500, "The file could not be stored");
    return HttpReply::stored(kind, path, "No such configuration file");
}

HttpReply ServiceCommands::putBroadcast(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    if (!isAdmin(0))
        return HttpReply::make(kind, 403, "Only an administrator may change the broadcasts");
    if (!StudyFolder::isSafeName(type))
        return HttpReply::make(kind, 404, "Bad broadcast type");
    if (!DurableFile::write(dataPath(QStringLiteral("broadcast/") + type + QStringLiteral(".html")), req.body))
        return HttpReply::make(kind, 500, "The broadcast could not be stored");
    return HttpReply::make(kind);
}

// A batch run log names the records the run checked, what its checks did
// there and the values they stored: a reader who holds every right of the
// study reads it as stored; any other reader gets what the server writes of
// it from its reading, judged as getrecord judges each page the log names
// (the governing row's sites, plates and levels, the stored page's level,
// its blinded fields and internal queries), or nothing when the log cannot
// be read as one.
RunLogReading ServiceCommands::readableRunLog(
    const QByteArray &log, const Permissions &perms, const StudyFolder &study, StoreSnapshot &store, QByteArray &out)
{
    if (readsEveryOutput(perms)) {
        out = log;
        return RunLogReading::AsStored;
    }
    RunLogJudge judge;
    judge.reader = [&](const RunLogKeys &k) { return perms.governing(k.pid, study.siteOf(k.pid), k.visit, k.plate); };
    judge.storedLevel = [&](const RunLogKeys &k) {
        const QString stored = store.record({ study.number(), k.pid, k.visit, k.plate });
        bool ok = false;
        const int level = stored.section(QLatin1Char('|'), 1, 1).toInt(&ok);
        return stored.isEmpty() ? -1 : ok && level >= 0 ? level : 8;
    };
    judge.seesLevel = [](const PermRow *row, int level) { return row->getLevels.contains(uint(level)); };
    judge.blinded = [&](const RunLogKeys &k, const PermRow *row, const QString &field) {
        if (row->blinded)
            return false;
        // The runner names a field by its alias; a log naming it by its
        // setup name is read so too, where no alias takes that name.
        int at = study.fieldAliased(k.plate, field);
        if (at == -1)
            at = study.fieldNamed(k.plate, field);
        if (field.isEmpty() || at != -1 || study.hidesValuesOf(k.plate, at))
            return study.hidesValuesOf(k.plate, at);
        // A field the record's plate does not place is the field wherever
        // the setup defines it; one no plate defines, a field nobody knows.
        const QList<unsigned> plates = platesNaming(study, field, k.plate, [&study](unsigned q, const QString &name) {
            const int named = study.fieldAliased(q, name);
            return named != -1 ? named : study.fieldNamed(q, name);
        });
        if (plates.isEmpty())
            return !perms.blindedEverywhere();
        return std::any_of(plates.cbegin(), plates.cend(), [&](unsigned q) {
            const int aliased = study.fieldAliased(q, field);
            const int there = aliased != -1 ? aliased : study.fieldNamed(q, field);
            return (there == -2 || study.hidesValuesOf(q, there))
                && !perms.seesBlindedOn(k.pid, study.siteOf(k.pid), k.visit, q);
        });
    };
    judge.blindedAt = [&](const RunLogKeys &k, const PermRow *row, int position, const QString &name) {
        if (row->blinded)
            return false;
        // The field at the place the message gives, when its setup name is
        // the one there; else one the message does not name.
        const int at = study.fieldNamed(k.plate, name) == position - 1 ? position - 1 : -1;
        return study.hidesValuesOf(k.plate, at);
    };
    judge.listsQuery = [&judge](const RunLogKeys &k, const PermRow *row, int usage, int status, const QString *field) {
        return listsQuery(*row, status, usage, !field || !judge.blinded(k, row, *field));
    };
    judge.readsEveryPage = perms.readsEveryPage();
    const RunLogReading reading = filterRunLog(log, judge, out);
    if (reading == RunLogReading::AsStored)
        out = log;
    return reading;
}

namespace {

enum class StoredRead { Whole, None, Changed, Failed };

// A stored file read whole, with the state of the file read (no file's
// when none is stored): Changed when it changed as it was read.
StoredRead readStored(const QString &path, QByteArray &out, FileState &state)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        state = FileState::of(path);
        return state.exists ? StoredRead::Failed : StoredRead::None;
    }
    state = FileState::ofOpen(f.handle());
    out = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return StoredRead::Failed;
    return out.size() == state.size && FileState::ofOpen(f.handle()) == state ? StoredRead::Whole : StoredRead::Changed;
}

HttpReply changedLog(const QByteArray &kind)
{
    return HttpReply::make(kind, 409, "The log changed while it was read: send it again");
}

} // namespace

// A run log holds what its runs met at every site, level and query: a
// batch run that keeps its history merges into the log as its user read
// it and stores the whole back, so a writer short of a right would drop
// every record it was never given. A stored log is written over, renamed
// or deleted only by a user who reads it as stored, judged as getfile
// judges it, but for the counts of its summary: they describe the run that
// wrote it alone, and every run writes its own. A name no log has yet is
// free to every writer.
//
// The judgement reads the whole log, seconds for one of many MB: a job of
// the pool does it in the login's turn, as getfile's filtering, from copies
// of the writer's rights and the study's tables and one snapshot of the
// store, the logs it reads counted in the login's share of replies. The
// change is made on the server's thread once the answer is back, so the
// connection's requests still go in order. Another session may change a
// log meanwhile: the change is made only while every log stands as it was
// judged (the same file, of the same size and times), else the request is
// 409 and nothing changes, so a log that came to hold records the writer
// may not read is never replaced unjudged. A log that cannot be read, or a
// store, refuses the change with its cause.
HttpReply ServiceCommands::replacingRunLogs(const QList<RunLogToReplace> &logs, std::function<HttpReply()> change)
{
    if (readsEveryOutput(session.perms))
        return change();
    qint64 largest = -1;
    for (const RunLogToReplace &log : logs) {
        const FileState state = FileState::of(log.path);
        if (state.exists)
            largest = qMax(largest, qint64(state.size));
    }
    if (largest < 0)
        return change();
    // The states of the logs as judged, in the order given.
    auto judged = std::make_shared<QList<FileState>>();
    return pooledReply(
        server.workers(), session.login, kind, largest,
        [kind = kind, logs, perms = session.perms, study = *current, storeFile = server.store().path(), judged]() {
            StoreSnapshot store(storeFile);
            for (const RunLogToReplace &log : logs) {
                QByteArray stored;
                FileState state;
                const StoredRead read = readStored(log.path, stored, state);
                if (read == StoredRead::Changed)
                    return changedLog(kind);
                if (read == StoredRead::Failed)
                    return HttpReply::make(
                        kind, 500, "The log could not be read: " + QFileInfo(log.path).fileName().toUtf8());
                judged->append(state);
                if (read == StoredRead::None)
                    continue;
                QByteArray shown;
                const RunLogReading reading = readableRunLog(stored, perms, study, store, shown);
                if (!store.failure().isEmpty())
                    return HttpReply::make(kind, 500, "The store could not be read: " + store.failure().toUtf8());
                if (reading != RunLogReading::AsStored && reading != RunLogReading::Recounted)
                    return log.refusal;
            }
            return HttpReply::make(kind);
        },
        [kind = kind, logs, judged, change = std::move(change)](HttpReply judgement) {
            if (judgement.status != 200)
                return judgement;
            for (qsizetype i = 0; i < logs.size(); ++i)
                if (FileState::of(logs[i].path) != judged->at(i))
                    return changedLog(kind);
            return change();
        });
}

HttpReply ServiceCommands::getFile(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    const QString name = req.value(QStringLiteral("name"));
    unsigned study = session.study;
    Permissions other;
    if (req.has(QStringLiteral("study"))) {
        quint64 n = 0;
        if (!req.number(QStringLiteral("study"), n) || n != unsigned(n) || !server.study(unsigned(n)))
            return HttpReply::make(kind, 404, "No such study");
        study = unsigned(n);
        StudyFolder *st = server.study(study);
        if (study != session.study && !other.load(st->permissionXml(session.login), session.login, study))
            return HttpReply::make(kind, 403, "You do not have permission on this study!");
    }
    if (!mayReadType(type, study == session.study ? session.perms : other))
        return HttpReply::make(kind, 403, "You do not have permission to read files of this type");
    if (!StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "Bad file name");
    QString path;
    const Permissions &perms = study == session.study ? session.perms : other;
    if (type == QLatin1String("sas") && req.has(QStringLiteral("zipped"))) {
        // The result of the job's last run, as the archive the server made:
        // the SAS jobs window's, as running the job is. It holds the study's
        // pages of every site whole, and no filter reads inside it: it goes
        // only to a user who reads them all so.
        if (!perms.hasTool(sasTool))
            return HttpReply::make(kind, 403, "You do not have permission to use SAS jobs");
        if (!perms.readsWholeStudy())
            return HttpReply::make(kind, 403, "The job's result holds pages you may not read");
        const StudyFolder *st = server.study(study);
        path = st->path() + QStringLiteral("/sasruns/") + name + QStringLiteral(".zip");
        if (!QFileInfo::exists(path) && QFileInfo::exists(st->path() + QStringLiteral("/files/sas/") + name)) {
            // A job without a kept archive gives an empty one.
            static const char emptyZip[22] = { 'P', 'K', 5, 6 };
            return HttpReply::make(kind, 200, "OK", QByteArray(emptyZip, sizeof emptyZip));
        }
    } else {
        const QString folder = fileFolder(type, study);
        if (folder.isEmpty())
            return HttpReply::make(kind, 404, "Unknown file type");
        path = folder + QLatin1Char('/') + name;
    }
    // A file that goes as stored is sent from disk as the client takes it:
    // a retrieval file or a run log too, to a reader of every right in the
    // study, whom no page or query of it is kept from.
    const bool retrieval = type == QLatin1String("drf");
    if ((!retrieval && type != QLatin1String("batchlog")) || readsEveryOutput(perms))
        return HttpReply::stored(kind, path, "No such file");
    // A retrieval file names pages a line each: written from its rows for a
    // reader short of a right (see filterOutputRows).
    if (retrieval)
        return filteredOutput(path, "No such file", perms, *server.study(study),
            [kind = kind](const QByteArray &stored, const Permissions &p, const StudyFolder &st, StoreSnapshot &store) {
                return HttpReply::make(
                    kind, 200, "OK", filterOutputRows(stored, RowsForm::Retrieval, outputJudge(p, st, store)));
            });
    return filteredOutput(path, "No such file", perms, *server.study(study),
        [kind = kind](const QByteArray &stored, const Permissions &p, const StudyFolder &st, StoreSnapshot &store) {
            QByteArray shown;
            if (readableRunLog(stored, p, st, store, shown) == RunLogReading::Refused) {
                const QString bound = xmlPastBounds(stored);
                return HttpReply::make(kind, 403,
                    "You do not have permission to read this run log: "
                        + (bound.isEmpty() ? QByteArray("it is not readable by record") : pastBoundsReason(bound)));
            }
            return HttpReply::make(kind, 200, "OK", shown);
        });
}

HttpReply ServiceCommands::enumerate(const HttpRequest &req)
{
    QString type = req.value(QStringLiteral("type"));
    unsigned study = session.study;
    Permissions other;
    if (req.has(QStringLiteral("study"))) {
        quint64 n = 0;
        if (!req.number(QStringLiteral("study"), n) || n != unsigned(n) || !server.study(unsigned(n)))
            return HttpReply::make(kind, 404, "No such study");
        study = unsigned(n);
        StudyFolder *st = server.study(study);
        if (study != session.study && !other.load(st->permissionXml(session.login), session.login, study))
            return HttpReply::make(kind, 403, "You do not have permission on this study!");
    }
    if (!mayReadType(type, study == session.study ? session.perms : other))
        return HttpReply::make(kind, 403, "You do not have permission to read files of this type");
    // The batch list names the control files ("C|name") and the run logs
    // ("L|control|log|last started|user") of the study.
    // The heads of the run logs (up to a MiB each) are read by a job of the
    // pool, in the login's turn, while the server's thread serves every
    // other connection.
    if (type == QLatin1String("batch"))
        return pooledReply(server.workers(), session.login, kind, runLogHeadBytes,
            [kind = kind, controls = fileFolder(QStringLiteral("batchctl"), study),
                logs = fileFolder(QStringLiteral("batchlog"), study)] {
                return HttpReply::make(kind, 200, "OK", batchListing(controls, logs));
            });
    const QString folder = fileFolder(type, study);
    if (folder.isEmpty())
        return HttpReply::make(kind, 404, "Unknown file type");
    if (type == QLatin1String("drf"))
        return HttpReply::make(kind, 200, "OK", drfListing(folder));
    QByteArray out;
    for (const QString &n : QDir(folder).entryList(QDir::Files, QDir::Name))
        out += n.toUtf8() + '\n';
    // A study without SAS jobs answers as the export tool's server does.
    if (out.isEmpty() && type == QLatin1String("sas"))
        return HttpReply::make(kind, 404, "No SAS jobs");
    return HttpReply::make(kind, 200, "OK", out);
}

QByteArray ServiceCommands::batchListing(const QString &controlFolder, const QString &logFolder)
{
    QByteArray out;
    for (const QString &n : QDir(controlFolder).entryList(QDir::Files, QDir::Name))
        out += "C|" + n.toUtf8() + '\n';
    for (const QString &n : QDir(logFolder).entryList(QDir::Files, QDir::Name)) {
        QFile f(logFolder + QLatin1Char('/') + n);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The head of the log: the current run's date and time, the control
        // file and the user. A file that is not a run log is left out. The
        // head stands before the records, in the first few KiB: the reading
        // ends at the first element of the root that is no part of it (a
        // record, the summary), and within the file's first MiB, so that a
        // listing never reads a log of many MB through. A head beyond what
        // the server reads of XML (XmlBounds) is left out as no run log's.
        static const QStringList headParts = { "HL", "STUDY", "CWD", "SRC", "USER", "OUTLOG", "OUTDRF" };
        BoundedXmlReader xr(f.read(runLogHeadBytes));
        QMap<QString, QString> head;
        bool isLog = false;
        bool current = false;
        QString element;
        int depth = 0;
        while (!xr.atEnd() && !xr.hasError() && head.size() < 8) {
            const QXmlStreamReader::TokenType t = xr.readNext();
            if (t == QXmlStreamReader::EndElement)
                --depth;
            if (t == QXmlStreamReader::StartElement) {
                element = xr.name().toString();
                if (++depth == 2 && !headParts.contains(element))
                    break;
                if (element == QLatin1String("BATCHLOG"))
                    isLog = true;
                else if (element == QLatin1String("HN"))
                    current = xr.attributes().value(QLatin1String("cur")) == QLatin1String("1");
            } else if (t == QXmlStreamReader::Characters && !xr.isWhitespace()) {
                static const QStringList stamp = { "YY", "MM", "DD", "HR", "MI", "SC" };
                if ((current && stamp.contains(element)) || element == QLatin1String("SRC")
                    || element == QLatin1String("USER"))
                    head.insert(element, xr.text().toString().simplified());
            }
        }
        if (!isLog || !head.contains(QStringLiteral("SRC")))
            continue;
        const QString started = QStringLiteral("%1/%2/%3 %4:%5:%6")
                                    .arg(head.value("YY"), head.value("MM"), head.value("DD"), head.value("HR"),
                                        head.value("MI"), head.value("SC"));
        out += QStringLiteral("L|%1|%2|%3|%4\n").arg(head.value("SRC"), n, started, head.value("USER")).toUtf8();
    }
    return out;
}

QByteArray ServiceCommands::drfListing(const QString &folder)
{
    // "name|creation|description" from each file's first line, when it is a
    // comment "#creation|description": read from the file's first 64 KiB
    // alone, never the whole of a file of many MB.
    QByteArray out;
    for (const QString &n : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(folder + QLatin1Char('/') + n);
        QString creation;
        QString description;
        if (f.open(QIODevice::ReadOnly)) {
            const QString first = textLines(f.read(retrievalHeadBytes)).value(0);
            if (first.startsWith(QLatin1Char('#'))) {
                creation = first.mid(1).section(QLatin1Char('|'), 0, 0).simplified();
                description = first.mid(1).section(QLatin1Char('|'), 1, 1).simplified();
            }
        }
        out += (n + QLatin1Char('|') + creation + QLatin1Char('|') + description).toUtf8() + '\n';
    }
    return out;
}

HttpReply ServiceCommands::putFile(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    const QString name = req.value(QStringLiteral("name"));
    const QString folder = fileFolder(type, session.study);
    if (folder.isEmpty())
        return HttpReply::make(kind, 404, "Unknown file type");
    if (!StudyFolder::isSafeName(name))
        return HttpReply::make(kind, 404, "Bad file name");
    if (!mayWriteType(type, session.perms))
        return HttpReply::make(kind, 403, "You do not have permission to change files of this type");
    const QString path = folder + QLatin1Char('/') + name;
    const auto store = [kind = kind, path, body = req.body]() {
        if (!DurableFile::write(path, body))
            return HttpReply::make(kind, 500, "The file could not be stored");
        return HttpReply::make(kind);
    };
    if (type != QLatin1String("batchlog"))
        return store();
    const HttpReply refused = HttpReply::make(
        kind, 403, "The stored log holds records you may not read: write the run to a log of its own");
    return replacingRunLogs({ { path, refused } }, store);
}

namespace {

// The files of a deletefile or renamefile list, each as a name and, for a
// rename, its new name.
using FileChanges = QList<QPair<QString, QString>>;

// Every name of the list checked, before any file is touched: a safe name,
// of a file stored, and a new name that no file has, the lines taken in
// order against the folder as the lines before them leave it (a file one
// line renames or deletes is gone for the next, a new name one line gives
// is taken). So a list that names one new name twice, or changes one file
// twice, is refused whole, and "b|c" then "a|b" renames both. False with
// the refusal of the first that fails.
bool plannedChanges(const QByteArray &kind, const QString &folder, const QStringList &lines, bool rename,
    FileChanges &work, HttpReply &refusal)
{
    QSet<QString> gone;
    QSet<QString> made;
    for (const QString &line : lines) {
        // A rename line is "old|new": a name holding "|" is no name, and is
        // never cut down to one.
        if (rename && line.count(QLatin1Char('|')) != 1) {
            refusal = HttpReply::make(kind, 404, "Bad file name");
            return false;
        }
        const QString from = rename ? line.section(QLatin1Char('|'), 0, 0) : line;
        const QString to = rename ? line.section(QLatin1Char('|'), 1, 1) : QString();
        const auto stored = [&](const QString &name) {
            return made.contains(name) || (!gone.contains(name) && QFileInfo::exists(folder + QLatin1Char('/') + name));
        };
        if (!StudyFolder::isSafeName(from) || (rename && !StudyFolder::isSafeName(to)))
            refusal = HttpReply::make(kind, 404, "Bad file name");
        else if (gone.contains(from) && !made.contains(from))
            refusal = HttpReply::make(kind, 409, "The list changes one file twice: " + from.toUtf8());
        else if (!made.contains(from) && !QFileInfo(folder + QLatin1Char('/') + from).isFile())
            refusal = HttpReply::make(kind, 404, "No such file: " + from.toUtf8());
        else if (rename && made.contains(to))
            refusal = HttpReply::make(kind, 409, "The list names one new name twice: " + to.toUtf8());
        else if (rename && stored(to))
            refusal = HttpReply::make(kind, 409, "A file of the new name exists: " + to.toUtf8());
        else {
            made.remove(from);
            gone.insert(from);
            if (rename) {
                made.insert(to);
                gone.remove(to);
            }
            work.append({ from, to });
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

HttpReply ServiceCommands::deleteOrRename(const HttpRequest &req, bool rename)
{
    const QString type = req.value(QStringLiteral("type"));
    const QString folder = fileFolder(type, session.study);
    if (folder.isEmpty())
        return HttpReply::make(kind, 404, "Unknown file type");
    if (!mayWriteType(type, session.perms))
        return HttpReply::make(kind, 403, "You do not have permission to change files of this type");
    const QStringList lines = textLines(req.body);
    if (lines.isEmpty())
        return HttpReply::make(kind, 500, "No file named");
    // The names are checked again as the files change: one may have gone,
    // or a new name been taken, while the logs were judged.
    const auto change = [kind = kind, folder, lines, rename]() {
        FileChanges work;
        HttpReply refusal;
        if (!plannedChanges(kind, folder, lines, rename, work, refusal))
            return refusal;
        for (const auto &w : work) {
            const bool ok = rename
                ? DurableFile::rename(folder + QLatin1Char('/') + w.first, folder + QLatin1Char('/') + w.second)
                : DurableFile::remove(folder + QLatin1Char('/') + w.first);
            if (!ok)
                return HttpReply::make(kind, 500, "The file could not be changed: " + w.first.toUtf8());
        }
        return HttpReply::make(kind);
    };
    if (type != QLatin1String("batchlog"))
        return change();
    FileChanges work;
    HttpReply refusal;
    if (!plannedChanges(kind, folder, lines, rename, work, refusal))
        return refusal;
    // Each log once, however often the list names it.
    QList<RunLogToReplace> logs;
    QSet<QString> named;
    for (const auto &w : work) {
        // A name an earlier line gave holds a log judged under its old name.
        if (named.contains(w.first) || !QFileInfo::exists(folder + QLatin1Char('/') + w.first))
            continue;
        named.insert(w.first);
        logs.append({ folder + QLatin1Char('/') + w.first,
            HttpReply::make(kind, 403,
                "The log " + w.first.toUtf8() + " holds records you may not read: it is "
                    + (rename ? "not renamed" : "not deleted")) });
    }
    return replacingRunLogs(logs, change);
}

// ---- incoming pages ---------------------------------------------------------------

HttpReply ServiceCommands::newRecords(const QString &cmd, const HttpRequest &req)
{
    // The pages that came in for the study and wait to be filed (FaxQueue),
    // as far as the user's list of them shows them: to a user who works the
    // Faxes tab, those of keys it may read, and a page read without a
    // patient id. The count counts the same pages, so it tells a user
    // without the tab of none.
    QList<FaxQueue::Page> pages;
    for (const FaxQueue::Page &p : FaxQueue::pages(current->path())) {
        const bool keyed = !p.pid.isEmpty();
        if (session.perms.hasFaxTab()
            && (keyed ? row({ session.study, p.pid.toULongLong(), p.visit.toUInt(), p.plate.toUInt() }) != nullptr
                      : !session.perms.isEmpty()))
            pages.append(p);
    }
    NamedLocks &locks = server.namedLocks();
    // The pages themselves, and the values recognition read from them, are
    // for those who work the Faxes tab; the count answers every user of the
    // study (none of the pages, to a user without the tab), and a release is
    // never refused.
    const QString op = req.value(QStringLiteral("operation"));
    const bool releases
        = cmd == QLatin1String("newrecordop") && (op == QLatin1String("unlock") || op == QLatin1String("unlockall"));
    if (cmd != QLatin1String("newrecordcount") && !releases && !session.perms.hasFaxTab())
        return HttpReply::make(kind, 403, "You do not have permission to work the new pages");
    // A page's line carries the values of its masked and hidden fields only
    // for a user who may see them, as a stored record does.
    auto lineOf = [&](const FaxQueue::Page &p) {
        QStringList f = FaxQueue::pageLine(p, session.study).split(QLatin1Char('|'));
        if (!Commands::seesBlindedOnNewPage(session, *current, p))
            for (int at = 7; at < f.size() - 1; ++at)
                if (current->isBlindedField(p.plate.toUInt(), at))
                    f[at].clear();
        return (f.join(QLatin1Char('|')) + QLatin1Char('\n')).toUtf8();
    };

    if (cmd == QLatin1String("newrecordcount")) {
        // Pages another user holds are in use; the rest are free.
        int locked = 0;
        for (const FaxQueue::Page &p : pages)
            if (!locks.heldByOther(session.id, FaxQueue::lockName(session.study, p.image)).isEmpty())
                ++locked;
        return HttpReply::make(kind, 200, "OK",
            QStringLiteral("unlocked %1\nlocked %2\n").arg(pages.size() - locked).arg(locked).toUtf8());
    }
    if (cmd == QLatin1String("newrecords")) {
        const QString last = req.value(QStringLiteral("last_raster"));
        const RangeText plates(req.value(QStringLiteral("plates")));
        const RangeText visits(req.value(QStringLiteral("visits")));
        bool ok = false;
        const int count = req.value(QStringLiteral("count")).toInt(&ok);
        if (!ok || count < 0)
            return HttpReply::make(kind, 500, "Bad count");
        const bool ascending = !req.has(QStringLiteral("descending"));
        const bool byFax = req.has(QStringLiteral("by_fax"));
        std::stable_sort(pages.begin(), pages.end(), [&](const FaxQueue::Page &a, const FaxQueue::Page &b) {
            const QString ka = byFax ? a.fax + a.image : a.image;
            const QString kb = byFax ? b.fax + b.image : b.image;
            return ascending ? ka < kb : ka > kb;
        });
        // Pages another user holds are left out; the set the client gets is
        // held for this session until it releases it. A manual listing only
        // shows the pages, held ones too: the user claims them one by one
        // (lockandfetch), and a page another user holds is refused there.
        const bool manual = req.value(QStringLiteral("manual")) == QLatin1String("1");
        // By fax the count is one of faxes: the set ends after all pages of
        // its last fax.
        QByteArray out;
        int n = 0;
        QString lastFax;
        for (const FaxQueue::Page &p : pages) {
            const bool after = last.isEmpty() || last == QLatin1String("0000/0000000")
                || (ascending ? p.image > last : p.image < last);
            if (!after || !(plates.isAll() || plates.contains(p.plate.toUInt()))
                || !(visits.isAll() || p.visit.isEmpty() || visits.contains(p.visit.toUInt())))
                continue;
            const bool nextUnit = !byFax || p.fax != lastFax;
            if (nextUnit && n >= count)
                break;
            if (!manual && !locks.take(session.id, session.login, FaxQueue::lockName(session.study, p.image)))
                continue;
            out += lineOf(p);
            if (nextUnit) {
                ++n;
                lastFax = p.fax;
            }
        }
        return HttpReply::make(kind, 200, "OK", out);
    }
    // newrecordop: the images named one a line (the first field of a line).
    static const QSet<QString> ops = { "lock", "unlock", "unlockall", "remove", "removewithimage", "lockandfetch" };
    if (!ops.contains(op))
        return HttpReply::make(kind, 500, "Unknown operation");
    if (op == QLatin1String("unlockall")) {
        locks.releasePrefix(session.id, FaxQueue::lockName(session.study, QString()));
        return HttpReply::make(kind);
    }
    QStringList named;
    for (const QString &line : textLines(req.body)) {
        const QString image = line.section(QLatin1Char('|'), 0, 0).trimmed();
        if (!image.isEmpty())
            named.append(image);
    }
    QHash<QString, FaxQueue::Page> byImage;
    for (const FaxQueue::Page &p : pages)
        byImage.insert(p.image, p);
    if (op == QLatin1String("unlock")) {
        for (const QString &r : named)
            locks.release(session.id, FaxQueue::lockName(session.study, r));
        return HttpReply::make(kind);
    }
    if (op == QLatin1String("lockandfetch")) {
        // Page by page: the pages granted answer with their lines, pages
        // gone from the queue or held by another user are left out.
        QByteArray out;
        for (const QString &r : named)
            if (byImage.contains(r) && locks.take(session.id, session.login, FaxQueue::lockName(session.study, r)))
                out += lineOf(byImage.value(r));
        return HttpReply::make(kind, 200, "OK", out);
    }
    for (const QString &r : named)
        if (!byImage.contains(r))
            return HttpReply::make(kind, 404, "No such incoming page: " + r.toUtf8());
    for (const QString &r : named) {
        const QString holder = locks.heldByOther(session.id, FaxQueue::lockName(session.study, r));
        if (!holder.isEmpty())
            return HttpReply::make(kind, 409, "Page locked by another user: " + holder.toUtf8());
    }
    if (op.startsWith(QLatin1String("remove"))) {
        if (session.perms.readOnly() || !session.perms.hasDataRight(1))
            return HttpReply::make(kind, 403, "You do not have permission to remove incoming pages");
        if (!FaxQueue::remove(current->path(), named))
            return HttpReply::make(kind, 500, "The pages could not be removed");
        for (const QString &r : named)
            locks.release(session.id, FaxQueue::lockName(session.study, r));
        return HttpReply::make(kind);
    }
    for (const QString &r : named)
        locks.take(session.id, session.login, FaxQueue::lockName(session.study, r));
    return HttpReply::make(kind, 200, "OK");
}
