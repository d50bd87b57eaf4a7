// The server's administration commands: users, roles, studies and the fax
// services.

#include "net/DB.h"
#include "net/DBRequestParts.h"

using dbrequest::localLine;

// Builds the request path and hands it to enqueue, whose number goes back to the caller, as the
// other commands here do. At most one deletion flag goes out: for study 7 with both bools true the
// path carries the study and "deletedata" only, and with both false it carries the study alone.
quint16 DB::deleteStudy(QObject *receiver, unsigned study, bool deleteData, bool deleteDataAndSetup)
{
    // The two kinds exclude each other; deleting the data alone wins.
    RequestPath p("deletestudy");
    p.num("study", study);
    if (deleteData)
        p.flag("deletedata");
    else if (deleteDataAndSetup)
        p.flag("deletedatasetup");
    return enqueue(receiver, p);
}

quint16 DB::getStudyDB(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("getstudydb").num("study", study));
}

quint16 DB::getOutboundDB(QObject *receiver)
{
    return enqueue(receiver, RequestPath("getoutbounddb"));
}

quint16 DB::getOutboundStatus(QObject *receiver)
{
    return enqueue(receiver, RequestPath("getoutboundstatus"));
}

quint16 DB::getInboundDB(QObject *receiver)
{
    return enqueue(receiver, RequestPath("getinbounddb"));
}

quint16 DB::getInboundStatus(QObject *receiver)
{
    return enqueue(receiver, RequestPath("getinboundstatus"));
}

quint16 DB::stopOutbound(QObject *receiver)
{
    return enqueue(receiver, RequestPath("stopout"));
}

quint16 DB::startOutbound(QObject *receiver)
{
    return enqueue(receiver, RequestPath("startout"));
}

// The key is the only thing that tells the server what to disable. It is written even when empty,
// since text() does not drop empty values.
quint16 DB::disableInbound(QObject *receiver, const QString &key)
{
    return enqueue(receiver, RequestPath("disablein").text("key", key));
}

quint16 DB::enableInbound(QObject *receiver, const QString &key)
{
    return enqueue(receiver, RequestPath("enablein").text("key", key));
}

// Turns the operation number of restrictStudy() into the word the server reads. The words go out
// exactly as spelled here, capitals included.
QString DB::restrictStudyOp(int operation)
{
    switch (operation) {
    case 2:
        return QStringLiteral("getstatus");
    case 3:
        return QStringLiteral("setRO");
    case 4:
        return QStringLiteral("setRW");
    case 5:
        return QStringLiteral("getreadmode");
    // 0, 1, negative numbers and everything from 6 up end here, so a new operation needs a case of
    // its own or it goes out as "restrict".
    default:
        return QStringLiteral("restrict");
    }
}

quint16 DB::restrictStudy(QObject *receiver, unsigned study, int operation, const QByteArray &message)
{
    // The message is text up to its first zero byte.
    const qsizetype end = message.indexOf('\0');
    // The cut comes before the decoding, so bytes after the zero never reach the text. For "abc",
    // a zero and "def", end is 3 and "abc" is sent; without a zero byte end is -1 and the whole
    // array is used; a leading zero gives an empty text.
    const QString text = QString::fromUtf8(end < 0 ? message : message.left(end));
    // "msg" goes with each operation, also with those that only ask, such as 2 ("getstatus"), and
    // also when the text is empty.
    return enqueue(receiver,
        RequestPath("restrictstudy").num("study", study).text("op", restrictStudyOp(operation)).text("msg", text));
}

// The study is not named here, only the key; enableStudy() sends both.
quint16 DB::disableStudy(QObject *receiver, const QString &key)
{
    return enqueue(receiver, RequestPath("disablestudy").text("key", key));
}

quint16 DB::enableStudy(QObject *receiver, unsigned study, const QString &key)
{
    return enqueue(receiver, RequestPath("enablestudy").num("study", study).text("key", key));
}

quint16 DB::getStudyUsers(QObject *receiver)
{
    return enqueue(receiver, RequestPath("studyusers"));
}

quint16 DB::listRolePerms(QObject *receiver, unsigned role)
{
    return enqueue(receiver, RequestPath("listroleperms").num("role", role));
}

quint16 DB::listUserRoles(QObject *receiver, const QString &user)
{
    return enqueue(receiver, RequestPath("listuserroles").text("username", user));
}

quint16 DB::getRoleUsers(QObject *receiver, unsigned role)
{
    return enqueue(receiver, RequestPath("listroleusers").num("role", role));
}

quint16 DB::getRoleInfo(QObject *receiver, unsigned role)
{
    return enqueue(receiver, RequestPath("getrole").num("role", role));
}

// The returned number belongs to the queued request and is not a role. The answer reaches the
// receiver later, in a DBEvent.
quint16 DB::nextRole(QObject *receiver)
{
    return enqueue(receiver, RequestPath("nextrole"));
}

quint16 DB::listRoles(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("listroles").num("study", study));
}

quint16 DB::getUserInfo(QObject *receiver, const QString &user)
{
    return enqueue(receiver, RequestPath("getuser").text("username", user));
}

// No role is named, so a caller cannot choose here which lock ends; the same holds for
// unlockStudy() and unlockUser().
quint16 DB::unlockRole(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockrole"));
}

quint16 DB::lockRole(QObject *receiver, unsigned role)
{
    return enqueue(receiver, RequestPath("lockrole").num("role", role));
}

quint16 DB::unlockStudy(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockstudy"));
}

// Goes straight to enqueue and not through askLock(), so the session's count of lock holders does
// not cover it: two parts of the program that lock the same study send two requests.
quint16 DB::lockStudy(QObject *receiver, unsigned study)
{
    return enqueue(receiver, RequestPath("lockstudy").num("study", study));
}

quint16 DB::unlockUser(QObject *receiver)
{
    return enqueue(receiver, RequestPath("unlockuser"));
}

quint16 DB::lockUser(QObject *receiver, const QString &user)
{
    return enqueue(receiver, RequestPath("lockuser").text("username", user));
}

quint16 DB::listUsers(QObject *receiver)
{
    return enqueue(receiver, RequestPath("listusers"));
}

// The body goes out as given, with no "compressed" flag, so the caller must pass it plain and
// complete. The three put commands for the study, outbound and inbound data below work the same
// way.
quint16 DB::addStudy(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, RequestPath("addstudy"), body);
}

quint16 DB::putStudyDB(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, RequestPath("putstudydb"), body);
}

quint16 DB::putOutboundDB(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, RequestPath("putoutbounddb"), body);
}

quint16 DB::putInboundDB(QObject *receiver, const QByteArray &body)
{
    return enqueue(receiver, RequestPath("putinbounddb"), body);
}

// The path names neither role nor permission; the record, turned into the body by localLine(), is
// all the server gets to tell what to save.
quint16 DB::putRolePermInfo(QObject *receiver, const QString &record)
{
    return enqueue(receiver, RequestPath("saveroleperm"), localLine(record));
}

quint16 DB::putUserRoleInfo(QObject *receiver, const QString &record)
{
    return enqueue(receiver, RequestPath("saveuserrole"), localLine(record));
}

quint16 DB::putRoleInfo(QObject *receiver, const QString &record)
{
    return enqueue(receiver, RequestPath("saverole"), localLine(record));
}

// Unlike getUserInfo(), this puts no "username" in the path, so the user has to be named in the
// record itself.
quint16 DB::putUserInfo(QObject *receiver, const QString &record)
{
    return enqueue(receiver, RequestPath("saveuser"), localLine(record));
}
