#pragma once

#include "HttpMessage.h"
#include "LockTable.h"
#include "NamedLocks.h"
#include "ReplyShares.h"
#include "Session.h"
#include "Store.h"
#include "StudyFolder.h"
#include "WorkerPool.h"

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class HttpConnection;
class TlsListener;

// The stand-in Vessaro server: HTTPS on loopback over a data folder made
// from the seed at first start.
class VxServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataDir;
        QString seedDir;
        QString certFile;
        QString keyFile;
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;
    };

    // Time limits of the wire and of sign-in. Tests shorten them through the
    // command line or the control path ("/control/limits").
    struct Limits
    {
        int handshakeMs = 10000;
        // A connection with no request under way (the client's heartbeat
        // comes every 45 seconds).
        int idleMs = 600000;
        // A request's header must be complete this long after its first
        // byte; a body must make progress this often.
        int requestMs = 30000;
        // And a body must average bodyMinRate bytes a second over each
        // window of this length: far below any real link, so only a body
        // that trickles without end is cut.
        int bodyWindowMs = 60000;
        int bodyMinRate = 8192;
        // The longest a connection may wait for its first request, and one
        // not signed in take for a header.
        int guestIdleMs = 10000;
        // The first delay of a login after five failed sign-ins in a row;
        // it doubles with each further failure, up to 64 times, and no
        // attempt waits longer than that (maxSignInDelays times this).
        int signInDelayMs = 1000;
        // The failures of a place of the table fade: once this long has
        // gone by since the last of them, the place holds none.
        int signInFadeMs = 15 * 60 * 1000;
        // The bodies being read hold at most this many KiB of one login (a
        // body as large as any command takes), and of the whole server.
        int loginBodyBudgetKiB = 256 * 1024;
        int bodyBudgetKiB = 1024 * 1024;
        // The KiB of replies a login's connections, and all connections,
        // hold unsent before their large builds wait (ReplyShares), the
        // body below which a build never waits, and how long a build waits
        // for room before it is answered 503.
        int loginReplyShareKiB = 16 * 1024;
        int replyShareKiB = 64 * 1024;
        int smallReplyKiB = 256;
        int shareWaitMs = 60000;
    };
    static constexpr int maxSignInDelays = 64;

    struct Outcome
    {
        HttpReply reply;
        bool drop = false;
        int stallMs = 0;
    };

    explicit VxServer(QObject *parent = nullptr);
    ~VxServer() override;

    bool start(const Options &options, const Limits &limits, QString &error);
    quint16 port() const;
    QByteArray controlToken() const { return token; }

    Outcome handle(HttpConnection &conn, const HttpRequest &req);
    // True when the request's line and headers alone decide its answer, a
    // refusal (a right the session lacks, a page another session holds):
    // the connection answers it at once and passes over the body unread.
    bool refusesBeforeBody(HttpConnection &conn, const HttpRequest &req, HttpReply &refusal);
    // A request whose body was cut for its pace goes into the request log
    // as any request does, with the answer it got.
    void logCutBody(const HttpRequest &req, int status, const QByteArray &reason);
    void sessionEnded(const Session &session);
    // A body about to be read takes its length of the login's budget and
    // of the server's until it is whole or its connection ends (released);
    // false, with the refusal, while either has no room for it: the
    // connection passes it over unread and serves on.
    bool admitBody(const QString &login, const HttpRequest &req, qint64 bytes, HttpReply &refusal);
    void releaseBody(const QString &login, qint64 bytes);
    // Connections that have not signed in (handshakes under way among them)
    // are held below the file limit: once as many are open as it allows,
    // the oldest gives way to each newer one, so that they never keep the
    // signed-in clients or a new client out. A connection says when its
    // session has signed in or out, and when it ends.
    void noteSignIn(HttpConnection &conn);
    void connectionEnded(HttpConnection &conn);
    // After a request (or its work done off the server's thread) has
    // changed the connection's session: its place among the guests and the
    // sessions signed in.
    void sessionChanged(HttpConnection &conn);
    // Signs out every other session of the login (its locks go with it),
    // as a change of its password does; the session keep stays.
    void endSessionsOf(const QString &login, quint64 keep);
    // The sessions signed in now, in the order they began.
    QList<const Session *> liveSessions() const;
    // The sessions of the login signed in now but the one given, and the
    // most one login may hold.
    int sessionsOf(const QString &login, quint64 besides) const;
    static constexpr int mostSessionsPerLogin = 16;
    // A login's sign-ins waiting at once (for their delay or their hash):
    // as many as the connections it may hold.
    static constexpr int mostSignInsWaiting = mostSessionsPerLogin;

    Store &store() { return db; }
    LockTable &locks() { return lockTable; }
    NamedLocks &namedLocks() { return nameLocks; }
    WorkerPool &workers() { return pool; }
    ReplyShares &replyShares() { return shares; }
    StudyFolder *study(unsigned number);
    QList<unsigned> studyNumbers() const;
    QString dataDir() const { return opts.dataDir; }
    QString passwordRules() const { return rules; }
    const Limits &limits() const { return wireLimits; }

    // Failed sign-ins of a login in a row: the milliseconds its next answer
    // must wait (0 while fewer than five failed), and the record of the
    // outcome of this attempt (known: a login of the store, whose own
    // failures a good sign-in takes back). Every name is counted alike,
    // known or made up, so its waits never tell which it is; only a login
    // whose user has signed in waits no more on what its place held before.
    int signInWait(const QString &login, bool known) const;
    void signInOutcome(const QString &login, bool known, bool good);
    // What of a login name its sign-ins are counted by.
    static QString signInKey(const QString &login);

    // The images a login stored (a client stores a page's image just
    // before the save that names it; a page may name it first) that no
    // page was seen to name since: at most mostImagesAhead of them that no
    // page names, of mostBytesAhead in all, are held at once.
    struct AheadImage
    {
        unsigned study = 0;
        QString file;
        qint64 bytes = 0;
    };
    static constexpr qsizetype mostImagesAhead = 64;
    static constexpr qint64 mostBytesAhead = 512 * 1024 * 1024;
    QList<AheadImage> &imagesAheadOf(const QString &login) { return imagesAhead[login]; }

    static QByteArray hashPassword(const QByteArray &password, const QByteArray &salt, int iterations);

private:
    bool prepareData(QString &error);
    // The reply shares take their bounds from the limits.
    void shareReplies();
    void makeRoomForGuest();
    bool importSeed(QString &error);
    HttpReply control(HttpConnection &conn, const HttpRequest &req);
    struct Fault;
    static bool faultMatches(const Fault &fault, const HttpRequest &req);
    void logRequest(const QString &line);

    struct Fault
    {
        int status = 0;
        QByteArray reason;
        int stallMs = 0;
        bool drop = false;
        // A reply a test hands the client as another server would send it:
        // status 200 with this body in place of the command's own reply.
        bool answers = false;
        QByteArray body;
        // The request parameters a faulted request must carry (name and
        // value, numbers compared as numbers); others run as ever.
        QList<QPair<QString, QString>> match;
    };

    // Failures in a row, and when the next attempt may be answered; all of
    // them go once the fade has gone by since the last. round tells the
    // runs of failures of a place apart, one after each fade.
    struct SignInFailures
    {
        qint64 last = 0; // monotonic milliseconds
        qint64 notBefore = 0;
        quint32 count = 0;
        quint32 round = 0;

        bool faded(qint64 now, const Limits &limits) const { return count == 0 || now - last >= limits.signInFadeMs; }
        void fail(qint64 now, const Limits &limits);
        int wait(qint64 now, const Limits &limits) const;
    };
    // A login of the store as its failures are counted: its own in the
    // current round of its place, which a good sign-in takes out of the
    // place, and, from its last good sign-in on (signedIn), every failure
    // of its place since (view), which its waits come from. So what other
    // names failed before it signed in puts no wait on it, while what
    // fails after counts for it as for them.
    struct KnownFailures
    {
        QString key;
        SignInFailures view;
        bool signedIn = false;
        quint32 ownRound = 0;
        quint32 own = 0;
    };
    // The place of a name's failures in signInFailures.
    qsizetype failurePlace(const QString &key) const;
    KnownFailures *knownFailuresOf(qsizetype place, const QString &key);
    const KnownFailures *knownFailuresOf(qsizetype place, const QString &key) const;

    Options opts;
    Limits wireLimits;
    std::unique_ptr<TlsListener> server;
    Store db;
    LockTable lockTable;
    NamedLocks nameLocks;
    WorkerPool pool;
    ReplyShares shares;
    QHash<unsigned, StudyFolder> studies;
    QHash<QString, Fault> faults;
    QStringList requestLog;
    qsizetype requestLogBytes = 0;
    // The failed sign-ins of every name tried, in a table that never grows:
    // each name has one place, chosen by a hash keyed by the process, and
    // the names that share a place share its failures. So a name's
    // failures are never fewer than its own, whatever else fails, and the
    // table holds as much for a million made-up names as for one.
    std::vector<SignInFailures> signInFailures;
    size_t failureSeed = 0;
    // The store's logins whose sign-ins were counted, by their place: few,
    // however many made-up names fail.
    QHash<qsizetype, QList<KnownFailures>> loginFailures;
    QHash<QString, QList<AheadImage>> imagesAhead;
    // The bytes the bodies being read will hold, by login and in all.
    QHash<QString, qint64> bodiesOfLogin;
    qint64 bodiesInFlight = 0;
    QByteArray token;
    QString rules;
    quint64 nextSession = 1;
    QMap<quint64, Session *> live;
    // The connections not signed in, by arrival number.
    QMap<quint64, HttpConnection *> guests;
    int maxGuests = 0;
};
