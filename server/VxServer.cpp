#include "VxServer.h"

#include "Commands.h"
#include "HttpConnection.h"
#include "PageLines.h"
#include "RecordScan.h"
#include "ServiceCommands.h"
#include "TlsListener.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <algorithm>
#include <limits>

#include <sys/resource.h>

namespace {

// The request log of the control path keeps at most this much; the oldest
// entries go first.
constexpr qsizetype maxLogBytes = 2 * 1024 * 1024;
constexpr qsizetype maxLogEntries = 20000;
// The places of the table of failed sign-ins (24 bytes each).
constexpr qsizetype failurePlaces = 65536;
constexpr qsizetype maxLoginKey = 256;

// Files the process keeps beyond its connections: the store, its log,
// the logs and queues written, images read and stored.
constexpr qint64 filesReserved = 64;
constexpr int mostGuests = 1024;

// Half of the files left beyond the reserve, so that signed-in clients
// always find as many again.
int guestRoom()
{
    rlimit files {};
    qint64 soft = std::numeric_limits<int>::max();
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        soft = qint64(files.rlim_cur);
    return int(qBound<qint64>(8, (soft - filesReserved) / 2, qint64(mostGuests)));
}

// Present while the seed is being copied and imported: a start that finds
// it knows that the last one died part way and seeds again.
const QString seedingMarker = QStringLiteral("/.seeding");

bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!src.exists() || !QDir().mkpath(to))
        return false;
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &fi : entries) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            if (!copyTree(fi.filePath(), target))
                return false;
        } else if (!QFile::copy(fi.filePath(), target)) {
            return false;
        } else {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
    }
    return true;
}

QByteArray replyKindOf(const QString &cmd, const HttpRequest &req)
{
    return ServiceCommands::handles(cmd, req) ? ServiceCommands::replyKind(cmd, req) : Commands::replyKind(cmd);
}

} // namespace

VxServer::VxServer(QObject *parent)
    : QObject(parent)
    , signInFailures(failurePlaces)
    , failureSeed(size_t(QRandomGenerator::system()->generate64()))
{ }

VxServer::~VxServer() = default;

QByteArray VxServer::hashPassword(const QByteArray &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, 32);
}

bool VxServer::start(const Options &options, const Limits &limits, QString &error)
{
    opts = options;
    wireLimits = limits;
    shareReplies();
    if (!prepareData(error))
        return false;

    QFile certFile(opts.certFile);
    QFile keyFile(opts.keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate or key (%1, %2)").arg(opts.certFile, opts.keyFile);
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        error = QStringLiteral("the certificate or key is not readable PEM");
        return false;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificateChain(chain);
    conf.setPrivateKey(key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);

    maxGuests = guestRoom();
    server = std::make_unique<TlsListener>(conf);
    server->setHandshakeLimit(wireLimits.handshakeMs);
    connect(server.get(), &TlsListener::arriving, this, &VxServer::makeRoomForGuest);
    connect(server.get(), &TlsListener::encrypted, this,
        [this](QSslSocket *s, quint64 arrival) { new HttpConnection(s, this, nextSession++, arrival); });
    if (!server->listen(opts.address, opts.port)) {
        error = server->errorString();
        return false;
    }
    token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return true;
}

quint16 VxServer::port() const
{
    return server ? server->serverPort() : 0;
}

StudyFolder *VxServer::study(unsigned number)
{
    auto it = studies.find(number);
    return it == studies.end() ? nullptr : &it.value();
}

QList<unsigned> VxServer::studyNumbers() const
{
    QList<unsigned> out = studies.keys();
    std::sort(out.begin(), out.end());
    return out;
}

bool VxServer::prepareData(QString &error)
{
    QDir data(opts.dataDir);
    const QString marker = opts.dataDir + seedingMarker;
    // A folder that holds the marker was empty when seeding began: what is
    // in it now is a part of the seed, which goes before seeding again.
    const bool interrupted = QFileInfo::exists(marker);
    if (interrupted && !data.removeRecursively()) {
        error = QStringLiteral("cannot clear the partly seeded %1").arg(opts.dataDir);
        return false;
    }
    const bool fresh
        = interrupted || !data.exists() || data.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (fresh) {
        QFile m(marker);
        if (!QDir().mkpath(opts.dataDir) || !m.open(QIODevice::WriteOnly) || !m.flush()) {
            error = QStringLiteral("cannot write into %1").arg(opts.dataDir);
            return false;
        }
        m.close();
        if (!copyTree(opts.seedDir, opts.dataDir)) {
            error = QStringLiteral("cannot copy the seed %1 into %2").arg(opts.seedDir, opts.dataDir);
            return false;
        }
    }
    // Temporary files of writes that a crash cut short.
    QDirIterator leftovers(
        opts.dataDir, { QStringLiteral(".vxsave-*") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (leftovers.hasNext())
        QFile::remove(leftovers.next());

    const QString dbPath = opts.dataDir + QStringLiteral("/store.sqlite");
    const bool newStore = !QFileInfo::exists(dbPath);
    if (!db.open(dbPath, error))
        return false;

    QDir studiesDir(opts.dataDir + QStringLiteral("/studies"));
    const QStringList names = studiesDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        bool ok = false;
        const unsigned number = n.toUInt(&ok);
        if (!ok || number == 0)
            continue;
        studies[number].open(studiesDir.filePath(n), number);
    }
    QFile rulesFile(opts.dataDir + QStringLiteral("/password.rules"));
    rules = rulesFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(rulesFile.readAll()).trimmed()
                                                : QStringLiteral("8,1,90,3,5,5,,0");
    if (newStore && !importSeed(error))
        return false;
    if (fresh && !QFile::remove(marker)) {
        error = QStringLiteral("cannot finish seeding %1").arg(opts.dataDir);
        return false;
    }
    return true;
}

bool VxServer::importSeed(QString &error)
{
    QFile usersFile(opts.dataDir + QStringLiteral("/users.json"));
    if (!usersFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the data folder has no users.json");
        return false;
    }
    db.begin();
    const QJsonArray users = QJsonDocument::fromJson(usersFile.readAll()).object().value("users").toArray();
    for (const QJsonValue &v : users) {
        const QJsonObject o = v.toObject();
        UserRecord u;
        u.login = o.value("login").toString();
        u.fullName = o.value("fullName").toString();
        u.email = o.value("email").toString();
        u.salt = QByteArray::fromHex(o.value("salt").toString().toLatin1());
        u.hash = QByteArray::fromHex(o.value("hash").toString().toLatin1());
        u.iterations = o.value("iterations").toInt();
        const int days = o.value("passwordValidDays").toInt(365);
        u.expiry = QDate::currentDate().addDays(days);
        u.router = o.value("router").toBool();
        u.sysAdmin = o.value("sysAdmin").toBool();
        u.studyAdmins = o.value("studyAdmins").toString();
        if (!u.login.isEmpty() && !u.hash.isEmpty())
            db.putUser(u);
    }

    // Seed records: a "d|" line names the page that the "q|", "r|" and
    // "i|" lines after it belong to; a second "d|" line of status 0 for the
    // same page is its lost marker. Lines of an undefined plate, and query
    // and reason lines with too few fields, are skipped.
    for (auto it = studies.begin(); it != studies.end(); ++it) {
        StudyFolder &st = it.value();
        QFile f(st.path() + QStringLiteral("/records.txt"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        RecordKeys current;
        bool haveCurrent = false;
        // A line at a time: a trial's records are never held whole.
        while (!f.atEnd()) {
            QByteArray raw = f.readLine();
            if (raw.endsWith('\n'))
                raw.chop(1);
            if (raw.endsWith('\r'))
                raw.chop(1);
            const QString line = QString::fromUtf8(raw);
            if (line.size() < 3 || line.at(1) != QLatin1Char('|'))
                continue;
            const QChar tag = line.at(0);
            QStringList f = splitFields(line.mid(2));
            if (f.size() < 7)
                continue;
            RecordKeys k { st.number(), f.at(6).toULongLong(), f.at(5).toUInt(), f.at(4).toUInt() };
            if (!st.hasPlate(k.plate))
                continue;
            f[3] = QString::number(st.number());
            const QString stored = f.join(QLatin1Char('|')) + QLatin1Char('|');
            if (tag == QLatin1Char('d')) {
                const bool marker = haveCurrent && current.pid == k.pid && current.visit == k.visit
                    && current.plate == k.plate && f.at(0) == QLatin1String("0");
                if (marker) {
                    db.putLostMarker(k, stored);
                } else {
                    db.putRecord(k, stored);
                    current = k;
                    haveCurrent = true;
                }
            } else if (tag == QLatin1Char('q') && f.size() >= 22) {
                db.putQuery(k, f.at(7).toInt() + 2, f.at(14).toInt(), stored);
            } else if (tag == QLatin1Char('r') && f.size() >= 12) {
                db.putReason(k, f.at(7).toInt() + 2, stored);
            } else if (tag == QLatin1Char('i') && f.size() > 2) {
                db.putSecondary(k, f.at(2), stored);
            }
        }
    }
    if (!db.commit()) {
        error = QStringLiteral("cannot write the seed into the store");
        return false;
    }
    return true;
}

VxServer::Outcome VxServer::handle(HttpConnection &conn, const HttpRequest &req)
{
    Outcome out;
    if (req.path.startsWith("/control/")) {
        out.reply = control(conn, req);
        return out;
    }
    logRequest(QString::fromUtf8(req.method + ' ' + req.loggedTarget()));
    // A search's criteria carry no secret: the log keeps them, line ends
    // shown, so a test can read what the client asked for (their first
    // 64 KiB, however long a body comes).
    // A page save's record line, as the client sent it: what the store
    // makes of its keys and stamps does not show what the client asked.
    if (req.value(QStringLiteral("cmd")) == QLatin1String("putrecord")) {
        const qsizetype end = req.body.indexOf('\n');
        logRequest(QStringLiteral("  record ")
            + QString::fromUtf8(req.body.left(qMin<qsizetype>(end < 0 ? req.body.size() : end, 64 * 1024)))
                  .remove(QLatin1Char('\r')));
    }
    if (req.value(QStringLiteral("cmd")) == QLatin1String("taskbyfields"))
        logRequest(QStringLiteral("  body ")
            + QString::fromUtf8(req.body.left(64 * 1024))
                  .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                  .replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    if (req.path != "/DEdid") {
        out.reply = HttpReply::make("error", 404, "Unknown path");
        return out;
    }
    const QString cmd = req.value(QStringLiteral("cmd"));
    // A study information table, or one type of server file, can be
    // faulted alone: "studyinfo:visitmap", "getfile:batchlog".
    QString faultKey = cmd;
    QByteArray faultKind = Commands::replyKind(cmd);
    const bool info = cmd == QLatin1String("studyinfo");
    const QString part = req.value(info ? QStringLiteral("info") : QStringLiteral("type"));
    if (!part.isEmpty() && faults.contains(cmd + QLatin1Char(':') + part)) {
        faultKey = cmd + QLatin1Char(':') + part;
        if (info)
            faultKind = part.toUtf8();
    }
    const auto fault = faults.constFind(faultKey);
    if (fault != faults.constEnd() && faultMatches(*fault, req)) {
        if (fault->drop) {
            out.drop = true;
            return out;
        }
        out.stallMs = fault->stallMs;
        if (fault->answers) {
            const bool packed = req.has(QStringLiteral("compress"));
            out.reply
                = HttpReply::make(replyKindOf(cmd, req), 200, "OK", packed ? qCompress(fault->body) : fault->body);
            return out;
        }
        if (fault->status != 0) {
            QByteArray kind = faultKind;
            if (faultKey == cmd || !info)
                kind = replyKindOf(cmd, req);
            out.reply = HttpReply::make(kind, fault->status, fault->reason);
            return out;
        }
    }
    Commands commands(*this, conn.session());
    out.reply = commands.run(req);
    sessionChanged(conn);
    return out;
}

bool VxServer::faultMatches(const Fault &fault, const HttpRequest &req)
{
    for (const auto &[name, value] : fault.match) {
        const QString sent = req.value(name);
        quint64 a = 0;
        quint64 b = 0;
        const bool numbers = HttpRequest::isPlainNumber(sent.trimmed(), &a) && HttpRequest::isPlainNumber(value, &b);
        if (numbers ? a != b : sent != value)
            return false;
    }
    return true;
}

bool VxServer::refusesBeforeBody(HttpConnection &conn, const HttpRequest &req, HttpReply &refusal)
{
    if (req.path != "/DEdid")
        return false;
    // A command a test has faulted answers as the fault says, once read.
    const QString cmd = req.value(QStringLiteral("cmd"));
    for (auto it = faults.constBegin(); it != faults.constEnd(); ++it)
        if (it.key() == cmd || it.key().startsWith(cmd + QLatin1Char(':')))
            return false;
    Commands commands(*this, conn.session());
    if (!commands.refusesBeforeBody(req, refusal))
        return false;
    logRequest(QString::fromUtf8(req.method + ' ' + req.loggedTarget()));
    return true;
}

// Uploads under way are bounded by what they will hold, per login and in
// all: a login that opens many and holds them short of their end takes its
// share of the server's memory, not all of it, and the others' uploads are
// read meanwhile.
bool VxServer::admitBody(const QString &login, const HttpRequest &req, qint64 bytes, HttpReply &refusal)
{
    const qint64 mine = bodiesOfLogin.value(login);
    QByteArray why;
    if (mine + bytes > qint64(wireLimits.loginBodyBudgetKiB) * 1024)
        why = "The uploads of this login under way fill its share of the server: send it again once they are in";
    else if (bodiesInFlight + bytes > qint64(wireLimits.bodyBudgetKiB) * 1024)
        why = "The server is reading as many uploads as it holds: send it again shortly";
    if (!why.isEmpty()) {
        refusal = HttpReply::make(replyKindOf(req.value(QStringLiteral("cmd")), req), 503, why);
        logRequest(QString::fromUtf8(req.method + ' ' + req.loggedTarget()));
        return false;
    }
    bodiesOfLogin[login] = mine + bytes;
    bodiesInFlight += bytes;
    return true;
}

void VxServer::releaseBody(const QString &login, qint64 bytes)
{
    bodiesInFlight -= bytes;
    const auto it = bodiesOfLogin.find(login);
    if (it != bodiesOfLogin.end() && (*it -= bytes) <= 0)
        bodiesOfLogin.erase(it);
}

void VxServer::logCutBody(const HttpRequest &req, int status, const QByteArray &reason)
{
    logRequest(QString::fromUtf8(req.method + ' ' + req.loggedTarget()));
    logRequest(QStringLiteral("  cut %1 ").arg(status) + QString::fromUtf8(reason));
}

void VxServer::logRequest(const QString &line)
{
    requestLog.append(line);
    requestLogBytes += line.size() + 1;
    while (!requestLog.isEmpty() && (requestLogBytes > maxLogBytes || requestLog.size() > maxLogEntries))
        requestLogBytes -= requestLog.takeFirst().size() + 1;
}

QString VxServer::signInKey(const QString &login)
{
    return login.left(maxLoginKey);
}

qsizetype VxServer::failurePlace(const QString &key) const
{
    return qsizetype(qHash(key, failureSeed) % signInFailures.size());
}

VxServer::KnownFailures *VxServer::knownFailuresOf(qsizetype place, const QString &key)
{
    const auto it = loginFailures.find(place);
    if (it == loginFailures.end())
        return nullptr;
    for (KnownFailures &k : *it)
        if (k.key == key)
            return &k;
    return nullptr;
}

const VxServer::KnownFailures *VxServer::knownFailuresOf(qsizetype place, const QString &key) const
{
    return const_cast<VxServer *>(this)->knownFailuresOf(place, key);
}

// Five failures in a row and each further attempt waits, twice as long as
// the one before; the waits queue up, so attempts made side by side on
// many connections are answered no faster. No attempt waits longer than
// the longest single delay: failures without end, another's among them,
// never keep the user out for longer than that.
void VxServer::SignInFailures::fail(qint64 now, const Limits &limits)
{
    if (faded(now, limits)) {
        const quint32 next = round + 1;
        *this = SignInFailures();
        round = next;
    }
    last = now;
    if (count < std::numeric_limits<quint32>::max())
        ++count;
    if (count < 5)
        return;
    const qint64 delay = qint64(limits.signInDelayMs) << qMin(count - 5, 6u);
    const qint64 longest = qint64(limits.signInDelayMs) * maxSignInDelays;
    notBefore = qMin(qMax(now, notBefore) + delay, now + longest);
}

int VxServer::SignInFailures::wait(qint64 now, const Limits &limits) const
{
    if (faded(now, limits))
        return 0;
    return int(qBound(qint64(0), notBefore - now, qint64(std::numeric_limits<int>::max())));
}

int VxServer::signInWait(const QString &login, bool known) const
{
    const QString key = signInKey(login);
    const qsizetype place = failurePlace(key);
    const qint64 now = QDeadlineTimer::current().deadline();
    if (known)
        if (const KnownFailures *k = knownFailuresOf(place, key); k && k->signedIn)
            return k->view.wait(now, wireLimits);
    return signInFailures[std::size_t(place)].wait(now, wireLimits);
}

// Every failure goes into its place, and into the count of each login of
// the place that has signed in since; a login's own go on its own record
// as well. A good sign-in takes the login's own failures of this round out
// of the place, and starts its count anew: the failures of other names
// stay in the place for them until they fade.
void VxServer::signInOutcome(const QString &login, bool known, bool good)
{
    const QString key = signInKey(login);
    const qsizetype place = failurePlace(key);
    SignInFailures &f = signInFailures[std::size_t(place)];
    const qint64 now = QDeadlineTimer::current().deadline();
    KnownFailures *mine = known ? knownFailuresOf(place, key) : nullptr;
    if (known && !mine) {
        QList<KnownFailures> &here = loginFailures[place];
        here.append(KnownFailures());
        mine = &here.last();
        mine->key = key;
    }
    if (good) {
        if (!mine)
            return;
        if (mine->own > 0 && mine->ownRound == f.round && !f.faded(now, wireLimits)) {
            f.count -= qMin(f.count, mine->own);
            if (f.count == 0) {
                const quint32 round = f.round;
                f = SignInFailures();
                f.round = round;
            }
        }
        mine->own = 0;
        mine->view = SignInFailures();
        mine->signedIn = true;
        return;
    }
    f.fail(now, wireLimits);
    if (mine) {
        if (mine->ownRound != f.round)
            mine->own = 0;
        mine->ownRound = f.round;
        if (mine->own < std::numeric_limits<quint32>::max())
            ++mine->own;
    }
    if (const auto it = loginFailures.find(place); it != loginFailures.end())
        for (KnownFailures &k : *it)
            if (k.signedIn)
                k.view.fail(now, wireLimits);
}

HttpReply VxServer::control(HttpConnection &conn, const HttpRequest &req)
{
    const QByteArray given = req.value(QStringLiteral("token")).toUtf8();
    if (!conn.isLoopbackPeer() || token.isEmpty() || given.size() != token.size()
        || QCryptographicHash::hash(given, QCryptographicHash::Sha256)
            != QCryptographicHash::hash(token, QCryptographicHash::Sha256))
        return HttpReply::make("text/plain", 403, "Bad control token");
    const QByteArray op = req.path.mid(9);
    if (op == "log")
        return HttpReply::make("text/plain", 200, "OK", requestLog.join(QLatin1Char('\n')).toUtf8());
    if (op == "clearlog") {
        requestLog.clear();
        requestLogBytes = 0;
        return HttpReply::make("text/plain");
    }
    if (op == "limits") {
        // Each given limit in milliseconds (the body rate in bytes a
        // second); new connections and requests use them.
        const auto take = [&req](const char *key, int &limit) {
            quint64 ms = 0;
            if (req.number(QLatin1String(key), ms))
                limit = int(qBound<quint64>(1, ms, 3600000));
        };
        take("handshake", wireLimits.handshakeMs);
        take("idle", wireLimits.idleMs);
        take("request", wireLimits.requestMs);
        take("guestidle", wireLimits.guestIdleMs);
        take("bodywindow", wireLimits.bodyWindowMs);
        take("bodyrate", wireLimits.bodyMinRate);
        take("signindelay", wireLimits.signInDelayMs);
        take("signinfade", wireLimits.signInFadeMs);
        take("loginbodybudget", wireLimits.loginBodyBudgetKiB);
        take("bodybudget", wireLimits.bodyBudgetKiB);
        take("loginreplyshare", wireLimits.loginReplyShareKiB);
        take("replyshare", wireLimits.replyShareKiB);
        take("smallreply", wireLimits.smallReplyKiB);
        take("sharewait", wireLimits.shareWaitMs);
        server->setHandshakeLimit(wireLimits.handshakeMs);
        shareReplies();
        return HttpReply::make("text/plain");
    }
    if (op == "signinplaces") {
        // A table of failed sign-ins of so many places, empty, for tests
        // that need names to share a place.
        quint64 places = 0;
        if (!req.number(QStringLiteral("count"), places) || places < 1 || places > quint64(failurePlaces))
            return HttpReply::make("text/plain", 400, "count must be 1 to 65536");
        signInFailures.assign(std::size_t(places), SignInFailures());
        loginFailures.clear();
        return HttpReply::make("text/plain");
    }
    if (op == "fault") {
        const QString cmd = req.value(QStringLiteral("cmd"));
        if (cmd.isEmpty())
            return HttpReply::make("text/plain", 400, "cmd is required");
        Fault f;
        f.status = req.value(QStringLiteral("status")).toInt();
        f.reason = req.value(QStringLiteral("reason")).toUtf8();
        f.stallMs = qBound(0, req.value(QStringLiteral("stall")).toInt(), 600000);
        f.drop = req.has(QStringLiteral("drop"));
        f.answers = req.has(QStringLiteral("body"));
        // In base64: a target's values hold no line breaks.
        f.body = QByteArray::fromBase64(req.value(QStringLiteral("body")).toLatin1());
        // "name=value;name=value"
        for (const QString &pair : req.value(QStringLiteral("match")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.match.append({ pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1) });
        faults.insert(cmd, f);
        return HttpReply::make("text/plain");
    }
    if (op == "clear") {
        faults.clear();
        return HttpReply::make("text/plain");
    }
    if (op == "replies") {
        // What the replies hold unsent, the most they held since the last
        // ask, and the builds under way and waiting for room.
        const qint64 peak = shares.takePeak();
        return HttpReply::make("text/plain", 200, "OK",
            QStringLiteral("held %1\npeak %2\nbuilds %3\nwaiting %4\n")
                .arg(shares.held())
                .arg(peak)
                .arg(shares.builds())
                .arg(shares.waitingBuilds())
                .toUtf8());
    }
    if (op == "locks") {
        // The locks of the session signed in on the connection from the
        // client's port: a test compares them with what its client holds.
        // Only that session's locks go, and its login; a connection not
        // signed in shows nothing.
        quint64 port = 0;
        const auto ports = std::count_if(
            req.params.cbegin(), req.params.cend(), [](const auto &p) { return p.first == QLatin1String("port"); });
        if (ports != 1 || !req.number(QStringLiteral("port"), port) || port < 1 || port > 65535)
            return HttpReply::make("text/plain", 400, "port must be one number from 1 to 65535");
        QByteArray body;
        for (const Session *s : std::as_const(live)) {
            if (s->peerPort != port)
                continue;
            body += "session " + s->login.toUtf8() + '\n';
            for (const LockTable::Lock &l : lockTable.heldBy(s->id)) {
                body += "record " + QByteArray::number(l.pid);
                if (l.visit >= 0)
                    body += ' ' + QByteArray::number(l.visit);
                if (l.plate >= 0)
                    body += ' ' + QByteArray::number(l.plate);
                body += '\n';
            }
            for (const QString &name : nameLocks.heldBy(s->id, QStringLiteral("list:")))
                body += "list " + name.toUtf8() + '\n';
        }
        if (body.isEmpty())
            return HttpReply::make("text/plain", 404, "No session is signed in on that connection");
        return HttpReply::make("text/plain", 200, "OK", body);
    }
    if (op == "scanned")
        return HttpReply::make("text/plain", 200, "OK", QByteArray::number(RecordScan::takeRowsRead()));
    return HttpReply::make("text/plain", 404, "Unknown control operation");
}

void VxServer::shareReplies()
{
    ReplyShares::Limits l;
    l.loginShare = qint64(wireLimits.loginReplyShareKiB) * 1024;
    l.total = qint64(wireLimits.replyShareKiB) * 1024;
    l.smallBody = qint64(wireLimits.smallReplyKiB) * 1024;
    shares.setLimits(l);
}

QList<const Session *> VxServer::liveSessions() const
{
    QList<const Session *> out;
    for (const Session *s : live)
        out.append(s);
    return out;
}

int VxServer::sessionsOf(const QString &login, quint64 besides) const
{
    int n = 0;
    for (const Session *s : live)
        n += s->id != besides && s->login == login ? 1 : 0;
    return n;
}

void VxServer::endSessionsOf(const QString &login, quint64 keep)
{
    QList<Session *> others;
    for (Session *s : std::as_const(live))
        if (s->id != keep && s->login == login)
            others.append(s);
    for (Session *s : others) {
        sessionEnded(*s);
        s->end();
    }
}

void VxServer::sessionChanged(HttpConnection &conn)
{
    noteSignIn(conn);
    if (conn.session().signedIn) {
        if (conn.session().host.isEmpty())
            conn.session().host = conn.peerHost();
        live.insert(conn.session().id, &conn.session());
    }
}

void VxServer::noteSignIn(HttpConnection &conn)
{
    if (conn.session().signedIn)
        guests.remove(conn.arrival());
    else
        guests.insert(conn.arrival(), &conn);
}

void VxServer::connectionEnded(HttpConnection &conn)
{
    guests.remove(conn.arrival());
}

// Called as a connection is accepted, before it counts: the oldest of the
// connections not signed in goes while they fill their share.
void VxServer::makeRoomForGuest()
{
    while (!guests.isEmpty() || server->handshaking() > 0) {
        if (server->handshaking() + guests.size() < maxGuests)
            return;
        const quint64 handshake = server->oldestHandshake();
        if (guests.isEmpty() || (handshake != 0 && handshake < guests.firstKey())) {
            server->dropOldestHandshake();
        } else {
            HttpConnection *oldest = guests.first();
            guests.erase(guests.begin());
            oldest->evict();
        }
    }
}

void VxServer::sessionEnded(const Session &session)
{
    live.remove(session.id);
    lockTable.releaseAll(session.id);
    nameLocks.releaseAll(session.id);
}
