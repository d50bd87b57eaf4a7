#include "net/DB.h"

#include "model/Record.h"
#include "net/CertificateText.h"
#include "net/NetPrompts.h"
#include "net/RequestPath.h"
#include "util/ClientModes.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWindow>
#include <QXmlStreamWriter>

Q_LOGGING_CATEGORY(lcNet, "ostrella.net", QtWarningMsg)

namespace {

QGuiApplication *guiApp()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

DB::DB()
{
    connect(&heartbeat, &QTimer::timeout, this, &DB::do_heartbeat);
}

DB::~DB()
{
    delete http;
    http = nullptr;
    qDeleteAll(pending);
    pending.clear();
}

void DB::splitServer(const QString &server, QString &hostName, quint16 &port)
{
    hostName = server.trimmed();
    port = 443;
    const qsizetype colon = hostName.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    // "[::1]:8443" for an IPv6 address with a port; a bare IPv6 address has
    // more than one colon and no port.
    const QString name = hostName.left(colon);
    const QString digits = hostName.mid(colon + 1);
    if (name.contains(QLatin1Char(':')) && !(name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))))
        return;
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    if (!ok || value == 0 || value > 65535 || digits.size() > 5)
        return;
    for (QChar c : digits) {
        if (!c.isDigit())
            return;
    }
    hostName = name;
    if (hostName.startsWith(QLatin1Char('[')))
        hostName = hostName.mid(1, hostName.size() - 2);
    port = quint16(value);
}

int DB::addCertificateAuthorities(const QString &dir)
{
    QFile file(dir + QLatin1String("/CA.pem"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QSslCertificate> certs = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certs.isEmpty())
        return 0;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    return int(certs.size());
}

int DB::track(DBEvent *event, int id)
{
    event->requestId = quint16(id);
    event->readAt = locks.stamp();
    pending.insert(id, event);
    lastTracked = id;
    return id;
}

void DB::failWithoutTransport(DBEvent *event)
{
    // Without a server there is no connection: the request finishes with
    // 602 from the event loop, like any failed exchange.
    const int id = HttpsTransport::nextId();
    track(event, id);
    // A timer, not a posted call, so a wait that began inside the handling
    // of a posted event still sees it.
    QTimer::singleShot(1, this, [this, id] {
        DBEvent *e = pending.take(id);
        if (!e)
            return;
        if (e->receiver && !lostConnection) {
            e->status = 602;
            e->message = tr("No connection to the server");
            QCoreApplication::postEvent(e->receiver, e);
        } else {
            delete e;
        }
    });
}

quint16 DB::setServer(QObject *receiver, const QString &server)
{
    if (http) {
        // Later, not now: the call may come from within one of the old
        // transport's own reports (the certificate question runs a loop).
        http->disconnect(this);
        http->shutdown();
        http->deleteLater();
        http = nullptr;
        // The old transport answers none of them any more.
        qDeleteAll(pending);
        pending.clear();
    } else if (!authoritiesLoaded) {
        authoritiesLoaded = true;
        addCertificateAuthorities(QCoreApplication::applicationDirPath());
    }
    linkUp = false;
    // A new server holds nothing of the session before.
    followed.clear();
    newPasswords.clear();
    resumeSteps.clear();
    setWaitReason(QString());
    studyPath.clear();
    // The gate's handles go with the old server's locks; the clock goes on,
    // so that no copy of before reads as one of a hold of the new server.
    for (LockHandle &handle : gateHandles)
        handle.forget();
    gateHandles.clear();
    locks.reset();
    savesSent.clear();
    pageWritten.clear();
    savesSignedInAs.clear();
    queuePagesHeld = false;
    http = new HttpsTransport(this);
    connect(http, &HttpsTransport::requestStarted, this, &DB::requestStarted);
    connect(http, &HttpsTransport::responseHeaderReceived, this, &DB::responseHeaderReceived);
    connect(http, &HttpsTransport::requestFinished, this, &DB::requestFinished);
    connect(http, &HttpsTransport::stateChanged, this, &DB::stateChanged);
    connect(http, &HttpsTransport::uploadProgress, this,
        [this](int id, qint64 sent, qint64 total) { emit uploadProgress(quint16(id), sent, total); });
    connect(http, &HttpsTransport::requestSent, this, [this](int id) { emit requestSent(quint16(id)); });
    connect(http, &HttpsTransport::sslErrors, this, &DB::sslErrors);

    auto *event = new DBEvent(receiver, QStringLiteral("Connecting"));
    host = server;
    QString name;
    quint16 port = 443;
    splitServer(server, name, port);
    return quint16(track(event, http->setHost(name, port)));
}

bool DB::isUnreachable() const
{
    return http && http->isUnreachable();
}

// The server closes a connection that waits too long before its sign-in:
// the login window's while its user types, the password reset's while its
// form is filled in. Nothing of a session goes with it, so the request
// that comes next sets the connection up again rather than being lost over
// the closed socket, whether or not the close has been reported yet. A
// signed-in connection that closes stays lost: its session is gone.
void DB::reopenIfClosed()
{
    if (connected || !linkUp || !http->isUnconnected())
        return;
    QString name;
    quint16 port = 443;
    splitServer(host, name, port);
    track(new DBEvent(nullptr, QStringLiteral("Connecting")), http->setHost(name, port));
}

quint16 DB::enqueue(QObject *receiver, const QString &path)
{
    return sendGet(receiver, path, RequestPath::masked(path));
}

quint16 DB::enqueue(QObject *receiver, const QString &path, const QByteArray &body)
{
    return sendPost(receiver, path, RequestPath::masked(path), body);
}

quint16 DB::enqueue(QObject *receiver, const RequestPath &path)
{
    const QString text = path.path();
    return sendGet(receiver, text, path.mayHoldSecret() ? RequestPath::masked(text) : text);
}

quint16 DB::enqueue(QObject *receiver, const RequestPath &path, const QByteArray &body)
{
    const QString text = path.path();
    return sendPost(receiver, text, path.mayHoldSecret() ? RequestPath::masked(text) : text, body);
}

quint16 DB::sendGet(QObject *receiver, const QString &path, const QString &shown)
{
    auto *event = new DBEvent(receiver, shown);
    qCDebug(lcNet) << "GET" << event->path;
    if (!http) {
        failWithoutTransport(event);
        return event->requestId;
    }
    reopenIfClosed();
    const int id = track(event, http->get(path, &event->body));
    followSession(id, path);
    return quint16(id);
}

quint16 DB::sendPost(QObject *receiver, const QString &path, const QString &shown, const QByteArray &body)
{
    auto *event = new DBEvent(receiver, shown);
    qCDebug(lcNet) << "POST" << event->path << body.size() << "bytes";
    if (!http) {
        failWithoutTransport(event);
        return event->requestId;
    }
    reopenIfClosed();
    const int id = track(event, http->post(path, body, &event->body));
    followSession(id, path);
    return quint16(id);
}

void DB::cancel_request(unsigned short id)
{
    for (DBEvent *e : std::as_const(pending)) {
        if (e->requestId == id && e->receiver) {
            e->receiver = nullptr;
            return;
        }
    }
}

void DB::cancel_request(QObject *receiver)
{
    if (!receiver)
        return;
    for (DBEvent *e : std::as_const(pending)) {
        if (e->receiver == receiver)
            e->receiver = nullptr;
    }
}

void DB::cancel_requests()
{
    for (DBEvent *e : std::as_const(pending))
        e->receiver = nullptr;
}

namespace {

// "lock" of "/DEdid?cmd=lock&id=1".
QString commandOf(const QString &path)
{
    const qsizetype at = path.indexOf(QLatin1String("cmd="));
    if (at < 0)
        return QString();
    const qsizetype end = path.indexOf(QLatin1Char('&'), at);
    return path.mid(at + 4, end < 0 ? -1 : end - at - 4);
}

// The server's limits on a request's body, as it is set up by default: a
// body whose bytes stop for the request limit is ended, and one that
// averages less than the floor over a window is cut. The rest of a body
// refused before it was read is passed over under the same floor; the
// rest of one cut for its pace as long as its bytes keep coming.
constexpr qint64 serverRequestLimitMs = 30000;
constexpr qint64 serverBodyWindowMs = 60000;
constexpr qint64 serverBodyFloor = 8192; // bytes a second

} // namespace

QString DB::lockHolder(const QString &command, const QString &message)
{
    // What the server says before the holder's login, by lock command.
    static const QHash<QString, QString> before = {
        { QStringLiteral("lock"), QStringLiteral("Locked by another user: ") },
        { QStringLiteral("lockuser"), QStringLiteral("Locked by another user: ") },
        { QStringLiteral("lockrole"), QStringLiteral("Locked by another user: ") },
        { QStringLiteral("lockstudy"), QStringLiteral("Locked by another user: ") },
        { QStringLiteral("lockrouterfax"), QStringLiteral("Fax locked by another user: ") },
        { QStringLiteral("lockstudytasks"), QStringLiteral("Study tasks already locked by ") },
        { QStringLiteral("lockstudyfaxtasks"), QStringLiteral("Study fax tasks already locked by ") },
        { QStringLiteral("lockstudyviewlists"), QStringLiteral("Study view lists already locked by ") },
        { QStringLiteral("lockstudyreportlists"), QStringLiteral("Study report lists already locked by ") },
        { QStringLiteral("lockstudydata"), QStringLiteral("Data already locked by ") },
        { QStringLiteral("lockdata"), QStringLiteral("Data already locked by ") },
    };
    const QString words = before.value(command);
    if (words.isEmpty() || !message.startsWith(words))
        return QString();
    return message.mid(words.size());
}

QString DB::causeOfLoss(const DB *db, const QString &replyWords)
{
    if (!replyWords.isEmpty())
        return replyWords;
    return db && !db->lossCause.isEmpty() ? db->lossCause : tr("Not connected");
}

QString DB::lockWords(const QString &lockPath)
{
    const qsizetype at = lockPath.indexOf(QLatin1Char('?'));
    const QUrlQuery query(at < 0 ? QString() : lockPath.mid(at + 1));
    const auto value
        = [&query](const char *key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    const QString cmd = commandOf(lockPath);
    if (cmd == QLatin1String("lock")) {
        QString what = tr("patient %1").arg(value("id"));
        if (query.hasQueryItem(QStringLiteral("visit")))
            what += tr(", visit %1").arg(value("visit"));
        if (query.hasQueryItem(QStringLiteral("plate")))
            what += tr(", plate %1").arg(value("plate"));
        return tr("the lock of %1").arg(what);
    }
    // What each other lock command locks, and the parameter naming which.
    struct Kind
    {
        const char *command;
        const char *words;
        const char *key;
    };
    static const Kind kinds[] = {
        { "lockstudytasks", QT_TR_NOOP("the lock of the study tasks of study %1"), "study" },
        { "lockstudyfaxtasks", QT_TR_NOOP("the lock of the study fax tasks of study %1"), "study" },
        { "lockstudyviewlists", QT_TR_NOOP("the lock of the study view lists of study %1"), "study" },
        { "lockstudyreportlists", QT_TR_NOOP("the lock of the study report lists of study %1"), "study" },
        { "lockstudydata", QT_TR_NOOP("the lock of the study's data of type %1"), "type" },
        { "lockdata", QT_TR_NOOP("the lock of the server's data of type %1"), "type" },
        { "lockrouterfax", QT_TR_NOOP("the lock of fax %1"), "faxid" },
        { "lockrole", QT_TR_NOOP("the lock of role %1"), "role" },
        { "lockstudy", QT_TR_NOOP("the lock of study %1"), "study" },
        { "lockuser", QT_TR_NOOP("the lock of user %1"), "username" },
    };
    for (const Kind &k : kinds)
        if (cmd == QLatin1String(k.command))
            return tr(k.words).arg(value(k.key));
    return tr("the lock \"%1\"").arg(cmd);
}

// What the link took of the body, a hop between may still be handing on to
// the server, at the pace the link took it and never counted faster than
// the server's floor; a body passed over slower than that is ended as its
// window ends. Once its bytes stop the server ends the request after its
// request limit, where the hop has not closed the connection before.
qint64 DB::endedSessionLastsMs(const HttpsTransport::Refusal &refusal)
{
    const qint64 pace = refusal.pace > 0 ? qMin(refusal.pace, serverBodyFloor) : serverBodyFloor;
    const qint64 handingOn = qMax(qint64(0), refusal.taken) * 1000 / pace;
    return qMax(handingOn, serverBodyWindowMs - refusal.elapsedMs) + serverRequestLimitMs;
}

// A hop hands on within a window, even at the floor's pace, what an
// ordinary one holds (some 100 KB): a session that lasts longer than that
// window and the request limit after it is kept by a hop holding far more,
// or is not the ended one at all.
qint64 DB::endedSessionWaitMs(const HttpsTransport::Refusal &refusal)
{
    return qMin(endedSessionLastsMs(refusal), serverBodyWindowMs + serverRequestLimitMs);
}

void DB::requestStarted(int id)
{
    currentId = id;
    heartbeat.stop();
}

void DB::responseHeaderReceived(const HttpReplyHeader &header)
{
    DBEvent *e = pending.value(currentId, nullptr);
    if (!e)
        return;
    e->contentType = header.contentType;
    e->status = header.statusCode;
    e->message = header.reasonPhrase;
}

void DB::requestFinished(int id, bool error)
{
    DBEvent *e = pending.take(id);
    const bool ok = !error && e && e->status == 200;
    if (resumeSteps.contains(id)) {
        const QString step = resumeSteps.take(id);
        // The session of the connection ended still holds the lock until
        // the server has seen it close, which a hop that buffers puts off
        // until it has handed on what it holds: the lock is asked again for
        // as long as the server may keep that session (bounded: see
        // endedSessionWaitMs), the requests behind it held meanwhile.
        constexpr int retryMs = 250;
        const QString holder = !error && e && e->status == 409 ? lockHolder(commandOf(step), e->message) : QString();
        const bool heldByOurLogin = !holder.isEmpty() && holder == signIn.user;
        const bool askedAgain = heldByOurLogin && !resumeUntil.hasExpired() && http;
        if (askedAgain) {
            // The connection is up again: what is waited for is the lock,
            // on the server, which cannot say whose session of the login
            // holds it.
            setWaitReason(tr("The connection to the server was set up again. The server still holds %1 for \"%2\" "
                             "(the session of the connection that ended, or another window or program signed in as "
                             "\"%2\"); the work goes on once the server lets it go.")
                              .arg(lockWords(step), holder));
            resumeSteps.insert(
                track(new DBEvent(nullptr, QStringLiteral("Pause")), http->pause(retryMs, HttpsTransport::Ahead)),
                QString());
            resumeSteps.insert(
                track(new DBEvent(nullptr, RequestPath::masked(step)), http->get(step, nullptr, HttpsTransport::Ahead)),
                step);
        } else if (!ok) {
            // The step is the path as sent: a sign-in's password is in it.
            qCDebug(lcNet) << "the session could not be set up again:" << RequestPath::masked(step)
                           << (e ? e->status : 0) << (e ? e->message : QString());
            // A server that answers a lock with a refusal is there: the
            // session goes on without that lock. One that does not answer,
            // or refuses the sign-in or the study, leaves no session.
            if (!error && e && commandOf(step).startsWith(QLatin1String("lock"))) {
                const QString serverText = e->message;
                delete e;
                refuseResumedLock(step, serverText, heldByOurLogin);
                if (resumeSteps.isEmpty())
                    setWaitReason(QString());
                return;
            }
            const QString cause
                = !error && e ? tr("the server refused \"%1\": %2").arg(commandOf(step), e->message) : QString();
            delete e;
            abandonResume(cause);
            return;
        }
        delete e;
        if (resumeSteps.isEmpty())
            setWaitReason(QString());
        if (heartbeatInterval != 0 && !lostConnection)
            heartbeat.start(heartbeatInterval);
        // A lock asked again is not back yet: its holder may still be
        // changing what it guards.
        if (!askedAgain && commandOf(step).startsWith(QLatin1String("lock"))) {
            // Every handle of it ended while it was being taken back: it goes
            // again at once.
            const bool nobodys = locks.takenBack(step);
            emit lockTakenBack(step);
            if (nobodys)
                sendUnlockOf(step);
            if (resumeSteps.isEmpty())
                failWritesQueuedAcrossResume();
        }
        return;
    }
    if (!savesSent.isEmpty())
        noteWritten(id, error ? nullptr : e);
    const QString step = followed.take(id);
    const QString newPassword = newPasswords.take(id);
    if (ok && !step.isEmpty()) {
        if (!newPassword.isNull())
            signIn.password = newPassword;
        sessionStepDone(step);
    }
    // A lock refused, or not answered: no handle comes of the ask.
    else if (!step.isEmpty() && commandOf(step) == QLatin1String("lock"))
        locks.askFailed(step);
    if (e && e->receiver) {
        if (error) {
            e->message = http ? http->errorString() : tr("No connection to the server");
            switch (http ? http->error() : HttpsTransport::UnexpectedClose) {
            case HttpsTransport::HostNotFound:
                e->status = 600;
                break;
            case HttpsTransport::ConnectionRefused:
                e->status = 601;
                break;
            case HttpsTransport::UnexpectedClose:
                e->status = 602;
                break;
            default:
                e->status = 500;
                break;
            }
        }
        qCDebug(lcNet) << "reply" << e->status << e->contentType << e->path;
        if (!lostConnection)
            QCoreApplication::postEvent(e->receiver, e);
        else
            delete e;
    } else {
        delete e;
    }
    if (heartbeatInterval != 0)
        heartbeat.start(heartbeatInterval);
    else
        heartbeat.stop();
}

void DB::stateChanged(int state)
{
    if (state == HttpsTransport::Connected)
        linkUp = true;
    if (state != HttpsTransport::Unconnected)
        return;
    // An attempt that never reached the server loses nothing: each request
    // fails with the attempt's own status (host not found, refused), and a
    // sign-in queued behind it is told so rather than dropped.
    if (!linkUp)
        return;
    // Before a sign-in the close loses nothing: what was under way has
    // failed with its own status, and the next request connects anew.
    if (!connected)
        return;
    linkUp = false;
    if (http->endedAfterRefusal() && resumeSession())
        return;
    loseConnection();
}

void DB::loseConnection()
{
    if (!connected)
        return;
    linkUp = false;
    qCDebug(lcNet) << "connection lost";
    connected = false;
    lostConnection = true;
    lossCause = http ? http->errorString() : QString();
    emit disconnected();
}

void DB::setWaitReason(const QString &reason)
{
    if (reason == resumeWaitReason)
        return;
    resumeWaitReason = reason;
    emit waitReasonChanged(reason);
}

void DB::abandonResume(const QString &cause)
{
    resumeSteps.clear();
    setWaitReason(QString());
    QString text = tr("Not sent: the connection to the server ended, and its session could not be set up again");
    if (!cause.isEmpty())
        text += QStringLiteral(": ") + cause;
    if (http)
        http->endUnsent(text);
    loseConnection();
}

void DB::failWritesQueuedAcrossResume()
{
    // A write of a page waiting behind the connection that ended was let go
    // under a lock the session held then; sent now, it would go over
    // whatever another session stored while the lock was free. It is not
    // sent: asked again, it reads the page anew.
    if (!http)
        return;
    http->failQueuedWhere(
        [](const QString &path) {
            const QString cmd = commandOf(path);
            return cmd == QLatin1String("putrecord") || cmd == QLatin1String("changekeys")
                || cmd == QLatin1String("attachsecondary") || cmd == QLatin1String("newrouterimage");
        },
        tr("Not sent: the connection to the server ended before it went, and the page's lock was free until the "
           "session was set up again. Save again: the page is read anew first"));
}

void DB::refuseResumedLock(const QString &step, const QString &serverText, bool heldByOurLogin)
{
    locks.refused(step);
    QString cause = tr("%1 could not be taken back after the connection to the server was set up again; the server "
                       "says: \"%2\"")
                        .arg(lockWords(step), serverText);
    // Asked for as long as the ended session could last, the lock is
    // another session's of the same login.
    if (heldByOurLogin)
        cause += tr(". Another session of the login \"%1\" (another window or program signed in as \"%1\") holds it")
                     .arg(signIn.user);
    if (http)
        http->failQueuedBehind(tr("Not sent: ") + cause);
    emit lockLost(step);
    QString text = cause + tr(".");
    text[0] = text.at(0).toUpper();
    emit resumeRefused(text
        + tr(" What was waiting to be sent was not sent. An open page keeps what was typed: save it again once the "
             "lock is free."));
}

void DB::followSession(int id, const QString &path)
{
    const QString cmd = commandOf(path);
    if (cmd == QLatin1String("authorize") || cmd == QLatin1String("setstudy") || cmd == QLatin1String("releasestudy")
        || cmd == QLatin1String("chpass") || cmd == QLatin1String("newrecords") || cmd == QLatin1String("newrecordop")
        || cmd.startsWith(QLatin1String("lock")) || cmd.startsWith(QLatin1String("unlock")))
        followed.insert(id, path);
}

// A step the server answered 200: what the session now holds.
void DB::sessionStepDone(const QString &path)
{
    const QString cmd = commandOf(path);
    if (cmd == QLatin1String("authorize") || cmd == QLatin1String("releasestudy")) {
        // A sign-in releases every lock of the session, as a release does.
        if (cmd == QLatin1String("releasestudy"))
            studyPath.clear();
        locks.clear();
        // The study's pages are none of the session's once it is let go, and
        // what one user stored is no save of another who signs in after.
        if (cmd == QLatin1String("releasestudy")) {
            pageWritten.clear();
        } else {
            const QString user = QUrlQuery(path.mid(path.indexOf(QLatin1Char('?')) + 1))
                                     .queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
            if (user != savesSignedInAs)
                pageWritten.clear();
            savesSignedInAs = user;
        }
        queuePagesHeld = false;
    } else if (cmd == QLatin1String("setstudy")) {
        studyPath = path;
    } else if (cmd == QLatin1String("newrecords")) {
        if (!path.contains(QLatin1String("&manual=1")))
            queuePagesHeld = true;
    } else if (cmd == QLatin1String("newrecordop")) {
        if (path.contains(QLatin1String("operation=lock")))
            queuePagesHeld = true;
        else if (path.contains(QLatin1String("operation=unlockall")))
            queuePagesHeld = false;
    } else if (cmd.startsWith(QLatin1String("unlock"))) {
        locks.givenBack(path);
    } else if (cmd.startsWith(QLatin1String("lock"))) {
        // A grant its asker gave up waiting for is nobody's.
        if (locks.granted(path))
            sendUnlockOf(path);
    }
}

QString DB::signInPath() const
{
    return RequestPath("authorize")
        .text("username", signIn.user)
        .text("password", signIn.password)
        .text("prog", signIn.program)
        .text("protocol", signIn.protocol)
        .snum("heartbeat", signIn.heartbeat)
        .path();
}

bool DB::resumeSession()
{
    if (!http || signIn.user.isEmpty() || queuePagesHeld)
        return false;
    qCDebug(lcNet) << "connection ended after a refused body: the session is set up anew";
    QString name;
    quint16 port = 443;
    splitServer(host, name, port);
    resumeUntil = QDeadlineTimer(endedSessionWaitMs(http->refusal()));
    const auto ahead
        = [this](DBEvent *event, int id, const QString &step) { resumeSteps.insert(track(event, id), step); };
    ahead(new DBEvent(nullptr, QStringLiteral("Connecting")), http->setHost(name, port, HttpsTransport::Ahead),
        QString());
    // Every lock the session held is free from the end of its connection
    // until the session set up anew has it back: each hold ends, and what
    // it guarded is read anew before its next write.
    QStringList steps { signInPath() };
    if (!studyPath.isEmpty())
        steps << studyPath;
    steps << locks.endAll();
    for (const QString &step : std::as_const(steps)) {
        auto *event = new DBEvent(nullptr, RequestPath::masked(step));
        ahead(event, http->get(step, &event->body, HttpsTransport::Ahead), step);
    }
    return true;
}

void DB::sslErrors(const QList<QSslError> &errors)
{
    if (!http)
        return;
    if (!certificateCheck) {
        http->ignoreSslErrors();
        return;
    }
    if (isCmdClient() || isDEdavorClient() || isVXpdfpkgClient()) {
        // Unattended: only a server on this machine goes unchecked.
        QString name;
        quint16 port = 443;
        splitServer(host, name, port);
        if (name == QLatin1String("localhost"))
            http->ignoreSslErrors();
        else
            emit serverValidationFailed();
        return;
    }
    const QString message = CertificateText::question(host, errors);
    QString title;
    QGuiApplication *app = guiApp();
    if (app && QGuiApplication::focusWindow())
        title = QGuiApplication::focusWindow()->title();
    if (title.isEmpty())
        title = tr("Unknown Server");
    bool cursorRemoved = false;
    if (app && QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor) {
        QGuiApplication::restoreOverrideCursor();
        cursorRemoved = true;
    }
    QPointer<HttpsTransport> asked = http;
    emit certificateAsked();
    const bool go = NetPrompts::askCertificate(title, message);
    emit certificateAnswered();
    if (cursorRemoved)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (go) {
        if (asked)
            asked->ignoreSslErrors();
    } else {
        emit serverValidationFailed();
    }
}

void DB::setStudyAdmins(const QString &ranges)
{
    unsigned int position = 0;
    studyAdmins.updateList(ranges, position);
}

void DB::setServerTime(const QString &time)
{
    setServerTime(time, QDateTime::currentDateTime());
}

void DB::setServerTime(const QString &time, const QDateTime &localNow)
{
    if (!localNow.isValid() || localNow.date().year() <= 2007) {
        clockOk = false;
        timeDiff = 0;
        return;
    }
    clockOk = true;
    const QDateTime server = QDateTime::fromString(time, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!server.isValid()) {
        timeDiff = 0;
        return;
    }
    // The server's time comes in whole seconds and is read a moment after it
    // was taken: a difference of one second either way is that rounding and
    // the reply's trip, not two clocks apart. Kept, it would move every
    // stored stamp the windows show by a second.
    QDateTime local = localNow;
    local.setTime(QTime(localNow.time().hour(), localNow.time().minute(), localNow.time().second()));
    timeDiff = int(server.secsTo(local));
    if (timeDiff >= -1 && timeDiff <= 1)
        timeDiff = 0;
    const int hours = timeDiff / 3600;
    if (hours < -48 || hours > 48)
        clockOk = false;
}

QString DB::getSigTime(const QString &pattern) const
{
    QString p = pattern;
    p.replace(QLatin1Char('H'), QLatin1Char('h'));
    p.replace(QLatin1Char('M'), QLatin1Char('m'));
    p.replace(QLatin1Char('S'), QLatin1Char('s'));
    return QDateTime::currentDateTime().addSecs(-timeDiff).time().toString(p);
}

QString DB::getSigDate(const QString &pattern) const
{
    QString p = pattern;
    p.replace(QLatin1Char('D'), QLatin1Char('d'));
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    p.replace(QLatin1Char('Y'), QLatin1Char('y'));
    return QDateTime::currentDateTime().addSecs(-timeDiff).date().toString(p);
}

QString DB::getSigName(int n) const
{
    if (n < 0 || n >= userFullName.size())
        return userFullName;
    return userFullName.left(n);
}

// Sign-in, password and heartbeat.

quint16 DB::login(QObject *receiver, const QString &user, const QString &password, const QString &program,
    int heartbeatValue, const QString &protocol)
{
    userName = user;
    heartbeatInterval = defaultHeartbeatInterval;
    lostConnection = false;
    signIn = SignIn { user, password, program, heartbeatValue < 0 ? 0 : heartbeatValue, protocol };
    return enqueue(receiver, signInPath());
}

quint16 DB::changePassword(QObject *receiver, const QString &user, const QString &password, int validity)
{
    RequestPath p("chpass");
    p.text("username", user).text("password", password);
    if (validity >= 0)
        p.snum("validity", validity);
    const quint16 id = enqueue(receiver, p);
    // The signed-in user's new password is the one a new connection signs
    // in with, once the server took it.
    if (user == signIn.user)
        newPasswords.insert(lastTracked, password);
    return id;
}

quint16 DB::resetPassword(QObject *receiver, const QString &user, const QString &email)
{
    return enqueue(receiver, RequestPath("resetpass").text("username", user).text("email", email));
}

void DB::do_heartbeat()
{
    enqueue(nullptr, RequestPath("heartbeat"));
}

// Records, locks and sequence numbers.

quint16 DB::getSeqs(QObject *receiver, quint64 id, unsigned plate)
{
    return enqueue(receiver, RequestPath("getseqs").num("id", id).num("plate", plate));
}

quint16 DB::getRecord(QObject *receiver, quint64 id, unsigned plate, unsigned visit)
{
    return enqueue(receiver, RequestPath("getrecord").num("id", id).num("visit", visit).num("plate", plate));
}

quint16 DB::getSequenceNumber(QObject *receiver)
{
    return enqueue(receiver, RequestPath("sequence"));
}

quint16 DB::runEditCheck(QObject *receiver, const QString &name, const QString &parameters, bool compress)
{
    RequestPath p("run");
    // "type=ec" is a fixed part of the command.
    p.text("type", QStringLiteral("ec")).text("name", name).text("param", parameters).flag("compress", compress);
    return enqueue(receiver, p);
}

quint16 DB::sendMail(
    QObject *receiver, const QString &sendTo, const QString &replyTo, const QString &first, const QString &second)
{
    const QByteArray body = first.toUtf8() + "\r\n" + second.toUtf8() + "\r\n";
    return enqueue(receiver, RequestPath("mail").text("send_to", sendTo).text("reply_to", replyTo), body);
}

QByteArray DB::metaStatusBody(const QString &patientIds, const QString &visits, const QString &plates,
    const QString &type, const QString &statuses, const QString &problems, const QString &uses)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("REQUEST"));
    w.writeTextElement(QStringLiteral("HEADER"), QStringLiteral("metastatus"));
    w.writeTextElement(QStringLiteral("PIDS"), patientIds);
    w.writeTextElement(QStringLiteral("TYPE"), type);
    const auto optional = [&w](const char *name, const QString &text) {
        if (!text.isEmpty())
            w.writeTextElement(QLatin1String(name), text);
    };
    optional("VISITS", visits);
    optional("PLATES", plates);
    optional("PROBLEMS", problems);
    optional("STATUSES", statuses);
    optional("USES", uses);
    w.writeEndElement();
    return out;
}

quint16 DB::getMetaStatus(QObject *receiver, const QString &patientIds, const QString &visits, const QString &plates,
    const QString &type, const QString &statuses, const QString &problems, const QString &uses)
{
    return enqueue(receiver, RequestPath("metastatus"),
        metaStatusBody(patientIds, visits, plates, type, statuses, problems, uses));
}

quint16 DB::getKeysForPatient(QObject *receiver, quint64 id)
{
    return enqueue(receiver, RequestPath("reclist").num("id", id));
}
