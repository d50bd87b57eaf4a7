#include "HttpConnection.h"

#include "ReplyShares.h"
#include "VxServer.h"

#include <QFile>
#include <QSslSocket>

#include <utility>

namespace {
constexpr qsizetype maxHeader = 64 * 1024;
constexpr int maxHeaderLines = 100;
constexpr qint64 maxBody = maxRequestBody;
constexpr qint64 maxBodyUnsigned = maxRequestBodyUnsigned;
// Replies a client has not taken off the wire beyond this stop the
// connection's next requests being read: a client that pipelines requests
// and reads nothing holds no more of the server than that.
constexpr qint64 maxUnwritten = 4 * 1024 * 1024;
// A reply goes to the socket in pieces of this size, while the socket holds
// less than socketRoom of it: a reply of many MiB is never copied whole.
constexpr qsizetype piece = 256 * 1024;
constexpr qint64 socketRoom = 512 * 1024;
// The builds of replies in the order they began, across the connections.
quint64 buildsBegun = 0;
} // namespace

HttpConnection::HttpConnection(QSslSocket *s, VxServer *srv, quint64 id, quint64 arrival)
    : QObject(srv)
    , socket(s)
    , server(srv)
    , arrivedAs(arrival)
{
    state.id = id;
    state.arrival = arrival;
    state.peerPort = s->peerPort();
    server->noteSignIn(*this);
    socket->setParent(this);
    // What the socket holds for us beyond this waits in the network, not
    // in memory, until the requests before it are answered.
    socket->setReadBufferSize(maxHeader + 4);
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, &HttpConnection::timedOut);
    shareWait.setSingleShot(true);
    connect(&shareWait, &QTimer::timeout, this, &HttpConnection::shareWaitEnded);
    connect(socket, &QSslSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QSslSocket::disconnected, this, &HttpConnection::end);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::repliesTaken);
    readMore();
}

HttpConnection::~HttpConnection() = default;

QString HttpConnection::peerHost() const
{
    return socket->peerAddress().toString();
}

bool HttpConnection::isLoopbackPeer() const
{
    return socket->peerAddress().isLoopback();
}

void HttpConnection::readMore()
{
    while (!busy && !closing) {
        if (!inBody && discardLeft == 0 && repliesWaiting()) {
            heldByReplies = true;
            break;
        }
        if (!inBody) {
            if (buffer.size() < maxHeader + 4)
                buffer += socket->read(maxHeader + 4 - buffer.size());
            if (!buffer.isEmpty() && !requestStarted) {
                requestStarted = true;
                limit.start(headerLimit());
            }
            const int scan = scanHeader();
            if (scan < 0 || (scan == 0) || !parseHeader())
                break;
            asked = true;
            const bool mayPost = state.signedIn && !state.passwordExpired;
            if (bodyLength > (mayPost ? maxBody : maxBodyUnsigned)) {
                fail(413, mayPost ? "Body too large" : "Sign in before sending a body");
                break;
            }
            inBody = true;
            startBody();
            HttpReply refusal;
            if (bodyLength > 0
                && (server->refusesBeforeBody(*this, current, refusal)
                    || !server->admitBody(state.login, current, bodyLength, refusal))) {
                discardLeft = bodyLength;
                const bool close = current.close;
                current = HttpRequest();
                finish(refusal, close);
                if (closing)
                    break;
            } else if (bodyLength > 0) {
                bodyHeld = bodyLength;
                bodyLogin = state.login;
            }
        }
        if (discardLeft > 0) {
            // The refused body's bytes go as they come; the next request
            // begins after them.
            const qint64 dropped = qMin<qint64>(buffer.size(), discardLeft);
            buffer.remove(0, qsizetype(dropped));
            discardLeft -= dropped;
            while (discardLeft > 0) {
                const QByteArray chunk = socket->read(qMin<qint64>(discardLeft, maxHeader));
                if (chunk.isEmpty())
                    break;
                discardLeft -= chunk.size();
                bodyProgress(chunk.size());
            }
            if (discardLeft > 0)
                break;
            inBody = false;
            requestStarted = false;
            passingSlowBody = false;
            continue;
        }
        if (buffer.size() < bodyLength) {
            // Room for the whole body once, so that it is never copied as
            // it grows.
            if (buffer.capacity() < bodyLength)
                buffer.reserve(qsizetype(bodyLength));
            const qsizetype before = buffer.size();
            // The bytes that have come are read straight into that room: a
            // read of the whole rest would make a block of the rest's size
            // for each few kilobytes that come, and copy them once more.
            const qsizetype ready = qsizetype(qMin<qint64>(bodyLength - before, socket->bytesAvailable()));
            if (ready > 0) {
                buffer.resize(before + ready);
                const qint64 got = socket->read(buffer.data() + before, ready);
                buffer.resize(before + qsizetype(qMax<qint64>(got, 0)));
            }
            if (buffer.size() > before)
                bodyProgress(buffer.size() - before);
            if (buffer.size() < bodyLength)
                break;
        }
        // The body is handed on, not copied: a body costs its size once.
        if (buffer.size() == bodyLength) {
            current.body = std::move(buffer);
            buffer = QByteArray();
        } else {
            current.body = buffer.left(bodyLength);
            buffer.remove(0, bodyLength);
        }
        inBody = false;
        requestStarted = false;
        releaseBody();
        const HttpRequest req = current;
        current = HttpRequest();
        dispatch(req);
    }
    if (!busy && !closing && !requestStarted)
        limit.start(idleLimit());
}

// A connection that has asked nothing waits seconds for its first request;
// once it has asked, it waits as long as any: the login window fetches its
// page and then waits on its user.
int HttpConnection::idleLimit() const
{
    const VxServer::Limits &l = server->limits();
    return state.signedIn || asked ? l.idleMs : qMin(l.idleMs, l.guestIdleMs);
}

int HttpConnection::headerLimit() const
{
    const VxServer::Limits &l = server->limits();
    return state.signedIn ? l.requestMs : qMin(l.requestMs, l.guestIdleMs);
}

qint64 HttpConnection::unwritten() const
{
    return socket->bytesToWrite() + socket->encryptedBytesToWrite() + outgoingBytes;
}

// A stored file going out holds the next requests too: a connection keeps
// one file open at most, however many it asks for.
bool HttpConnection::repliesWaiting() const
{
    return unwritten() > maxUnwritten || filesSending > 0;
}

// The client takes its replies: its next requests are read once the
// replies waiting are below the bound. A reply still going out on a slow
// link is no sign of an idle client: the idle limit counts from here.
void HttpConnection::repliesTaken()
{
    sendMore();
    if (closing)
        return;
    if (heldByReplies && !repliesWaiting()) {
        heldByReplies = false;
        readMore();
        return;
    }
    if ((!busy || waitingForShare) && !requestStarted)
        limit.start(idleLimit());
}

// A body is held to a pace that real links clear by far, never to a time
// for its whole: a slow link takes as long as it needs. What arrived with
// the header counts toward the first window.
void HttpConnection::startBody()
{
    windowBytes = qMin<qint64>(buffer.size(), bodyLength);
    windowEnd.setRemainingTime(server->limits().bodyWindowMs);
    progressDeadline.setRemainingTime(server->limits().requestMs);
    armBodyLimit();
}

void HttpConnection::releaseBody()
{
    if (bodyHeld == 0)
        return;
    server->releaseBody(bodyLogin, bodyHeld);
    bodyHeld = 0;
    bodyLogin.clear();
}

void HttpConnection::bodyProgress(qint64 bytes)
{
    windowBytes += bytes;
    progressDeadline.setRemainingTime(server->limits().requestMs);
    armBodyLimit();
}

void HttpConnection::armBodyLimit()
{
    const qint64 next = passingSlowBody ? progressDeadline.remainingTime()
                                        : qMin(progressDeadline.remainingTime(), windowEnd.remainingTime());
    limit.start(int(qBound(qint64(0), next, qint64(server->limits().requestMs))));
}

// A body that stops for the request limit, or averages less than the floor
// over a window, never ends as far as the server can wait: it would keep
// its session's locks for good.
bool HttpConnection::bodyKeepsPace()
{
    if (progressDeadline.hasExpired())
        return false;
    if (passingSlowBody)
        return true;
    if (windowEnd.hasExpired()) {
        const VxServer::Limits &l = server->limits();
        if (windowBytes * 1000 < qint64(l.bodyMinRate) * l.bodyWindowMs)
            return false;
        windowBytes = 0;
        windowEnd.setRemainingTime(l.bodyWindowMs);
    }
    return true;
}

int HttpConnection::scanHeader()
{
    // Blank lines between requests are passed over.
    while (scanned == 0 && buffer.startsWith("\r\n"))
        buffer.remove(0, 2);
    for (; scanned < buffer.size(); ++scanned) {
        const char c = buffer.at(scanned);
        const char before = scanned > 0 ? buffer.at(scanned - 1) : '\0';
        if (c == '\0') {
            fail(400, "NUL in the request header");
            return -1;
        }
        if (before == '\r' && c != '\n') {
            fail(400, "CR without LF in the request header");
            return -1;
        }
        if (c == '\n') {
            if (before != '\r') {
                fail(400, "Header lines must end in CR LF");
                return -1;
            }
            if (scanned >= 3 && buffer.at(scanned - 2) == '\n') {
                headerEnd = scanned - 3;
                ++scanned;
                return 1;
            }
            if (++lines > maxHeaderLines) {
                fail(431, "Too many header lines");
                return -1;
            }
        }
        if (scanned >= maxHeader) {
            fail(431, "Header too large");
            return -1;
        }
    }
    return 0;
}

bool HttpConnection::parseHeader()
{
    QList<QByteArray> headerLines = buffer.left(headerEnd).split('\n');
    buffer.remove(0, headerEnd + 4);
    scanned = 0;
    lines = 0;
    for (QByteArray &l : headerLines)
        if (l.endsWith('\r'))
            l.chop(1);
    const QList<QByteArray> first = headerLines.value(0).split(' ');
    if (first.size() != 3 || !first.at(1).startsWith('/') || (first.at(2) != "HTTP/1.1" && first.at(2) != "HTTP/1.0")) {
        fail(400, "Bad request line");
        return false;
    }
    if (first.at(0) != "GET" && first.at(0) != "POST") {
        fail(400, "Only GET and POST are served");
        return false;
    }
    current = HttpRequest();
    current.method = first.at(0);
    current.target = first.at(1);
    bodyLength = 0;
    bool haveLength = false;
    for (int i = 1; i < headerLines.size(); ++i) {
        const QByteArray &line = headerLines.at(i);
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        if (colon <= 0 || name.contains(' ') || name.contains('\t')) {
            fail(400, "Bad header line");
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            quint64 n = 0;
            if (haveLength) {
                fail(400, "Two Content-Length headers");
                return false;
            }
            if (!HttpRequest::isPlainNumber(QString::fromLatin1(value), &n)) {
                fail(400, "Bad Content-Length");
                return false;
            }
            if (n > quint64(maxBody)) {
                fail(413, "Body too large");
                return false;
            }
            haveLength = true;
            bodyLength = qint64(n);
            current.contentLength = bodyLength;
        } else if (name == "connection" && value.toLower() == "close") {
            current.close = true;
        } else if (name == "transfer-encoding" && value.toLower() != "identity") {
            fail(400, "Only Content-Length bodies are read");
            return false;
        }
    }
    if (!current.parseTarget()) {
        fail(400, "CR, LF or NUL in a parameter");
        return false;
    }
    return true;
}

void HttpConnection::dispatch(const HttpRequest &req)
{
    const VxServer::Outcome out = server->handle(*this, req);
    if (out.drop) {
        closing = true;
        limit.stop();
        socket->abort();
        end();
        return;
    }
    if (out.stallMs > 0) {
        busy = true;
        limit.stop();
        QTimer::singleShot(out.stallMs, this, [this, reply = out.reply, close = req.close] {
            if (reply.work) {
                startWork(reply, close);
                return;
            }
            busy = false;
            finish(reply, close);
            readMore();
        });
        return;
    }
    if (out.reply.work) {
        startWork(out.reply, req.close);
        return;
    }
    finish(out.reply, req.close);
}

// The next request waits until this one is answered; the other connections
// are served between the work's slices.
void HttpConnection::startWork(const HttpReply &reply, bool close)
{
    busy = true;
    limit.stop();
    pending = reply;
    pendingClose = close;
    buildSerial = ++buildsBegun;
    buildLogin = state.login;
    buildHeld = 0;
    server->replyShares().buildBegins(buildLogin, buildSerial);
    QTimer::singleShot(0, this, &HttpConnection::runWork);
}

void HttpConnection::chargeBuild(qint64 body)
{
    server->replyShares().charge(buildLogin, 0, body - buildHeld);
    buildHeld = body;
}

void HttpConnection::endBuild()
{
    if (buildSerial == 0)
        return;
    chargeBuild(0);
    server->replyShares().buildEnds(buildLogin, std::exchange(buildSerial, 0));
    waitingForShare = false;
    shareWait.stop();
}

// A build that has waited for room as long as a build may is given up and
// answered: a login whose unread replies fill its share, or logins whose
// replies fill the server's, hold the next large reply for no longer than
// that, however long their connections stay.
void HttpConnection::shareWaitEnded()
{
    if (closing || ended || !waitingForShare)
        return;
    HttpReply refusal
        = HttpReply::make(pending.contentType.isEmpty() ? QByteArray("text/plain") : pending.contentType, 503,
            waitsFor == ReplyShares::Grow::LoginFull
                ? "The replies this login has not read fill its share: read them, or close the connections that asked "
                  "them, and ask again"
                : "The replies other logins have not read fill the server: ask again later");
    endBuild();
    pending = HttpReply();
    busy = false;
    finish(refusal, pendingClose);
    readMore();
}

void HttpConnection::runWork()
{
    if (closing || ended || !pending.work)
        return;
    // The work stays alive through its own step, whatever the step makes
    // of the reply.
    const std::shared_ptr<ReplyWork> work = pending.work;
    // A large body waits where it stands while the login's replies fill
    // their share; the connection meanwhile is idle as one that asks
    // nothing, so a client that takes none of its replies is closed in time.
    const ReplyShares::Grow grow
        = server->replyShares().mayGrow(buildLogin, buildSerial, work->bodySoFar(), this, [this] { runWork(); });
    if (grow != ReplyShares::Grow::Yes) {
        waitsFor = grow;
        if (!waitingForShare) {
            waitingForShare = true;
            work->pauses();
            limit.start(idleLimit());
            shareWait.start(server->limits().shareWaitMs);
        }
        return;
    }
    if (std::exchange(waitingForShare, false)) {
        limit.stop();
        shareWait.stop();
    }
    work->endStepAt(server->replyShares().stepEndsAt(work->bodySoFar()));
    if (!work->step(pending)) {
        chargeBuild(work->bodySoFar());
        if (!work->resumes(this, [this] { runWork(); }))
            QTimer::singleShot(0, this, &HttpConnection::runWork);
        return;
    }
    pending.work.reset();
    // A body asked "compress" is compressed once it is whole: a large one by
    // a job of the pool, the build's last step.
    if (pending.compressWhenDone) {
        compressReply(server->workers(), buildLogin, pending);
        if (pending.work) {
            QTimer::singleShot(0, this, &HttpConnection::runWork);
            return;
        }
    }
    endBuild();
    // Work done off the server's thread may have signed the session in.
    server->sessionChanged(*this);
    const HttpReply reply = std::move(pending);
    pending = HttpReply();
    busy = false;
    finish(reply, pendingClose);
    readMore();
}

void HttpConnection::finish(const HttpReply &reply, bool close)
{
    if (closing)
        return;
    // The body is shared, not copied: it is held here until it is sent, and
    // counts in the login's share meanwhile.
    Outgoing head;
    head.bytes = reply.header(!close);
    outgoingBytes += head.bytes.size();
    outgoing.push_back(std::move(head));
    if (reply.file) {
        Outgoing body;
        body.file = reply.file;
        body.fileLeft = reply.fileLength;
        outgoingBytes += body.fileLeft;
        ++filesSending;
        outgoing.push_back(std::move(body));
    } else if (!reply.body.isEmpty()) {
        Outgoing body;
        body.bytes = reply.body;
        body.held = reply.body.size();
        body.login = state.login;
        server->replyShares().charge(body.login, body.held, 0);
        outgoingBytes += body.held;
        outgoing.push_back(std::move(body));
    }
    if (close) {
        closing = true;
        limit.stop();
        closeWhenSent = true;
    }
    sendMore();
}

void HttpConnection::sendMore()
{
    if (ended)
        return;
    while (!outgoing.empty() && socket->bytesToWrite() + socket->encryptedBytesToWrite() < socketRoom) {
        Outgoing &first = outgoing.front();
        bool done = false;
        if (first.file) {
            const QByteArray chunk = first.file->read(qMin<qint64>(piece, first.fileLeft));
            // A file that gives less than its reply's length said (cut short
            // in place) cannot end its reply: the connection ends with it.
            if (chunk.isEmpty() || socket->write(chunk) != chunk.size()) {
                closing = true;
                socket->abort();
                end();
                return;
            }
            first.fileLeft -= chunk.size();
            outgoingBytes -= chunk.size();
            done = first.fileLeft == 0;
        } else {
            const qint64 wrote = socket->write(
                first.bytes.constData() + sentOfFirst, qMin<qsizetype>(piece, first.bytes.size() - sentOfFirst));
            if (wrote <= 0)
                break;
            sentOfFirst += qsizetype(wrote);
            outgoingBytes -= wrote;
            done = sentOfFirst == first.bytes.size();
        }
        if (done) {
            if (first.file)
                --filesSending;
            server->replyShares().charge(first.login, -first.held, 0);
            outgoing.pop_front();
            sentOfFirst = 0;
        }
    }
    if (outgoing.empty() && closeWhenSent) {
        closeWhenSent = false;
        socket->disconnectFromHost();
    }
}

// A half-sent request gets its answer; an idle connection simply closes.
void HttpConnection::timedOut()
{
    if (closing)
        return;
    if (waitingForShare) {
        // A build that waits for its login's share, on a connection whose
        // client has taken none of its replies for the idle limit: the
        // client reads nothing, and what it holds goes. One that has taken
        // them all waits on for its answer.
        if (unwritten() > 0) {
            closing = true;
            socket->abort();
            end();
        } else {
            limit.start(idleLimit());
        }
        return;
    }
    if (busy)
        return;
    if (inBody && bodyKeepsPace()) {
        armBodyLimit();
        return;
    }
    if (inBody && discardLeft == 0 && !progressDeadline.hasExpired()) {
        refuseSlowBody();
        return;
    }
    if (passingSlowBody) {
        // The rest of a body refused for its pace stopped: its answer went
        // already, the connection just closes.
        closing = true;
        limit.stop();
        socket->disconnectFromHost();
        return;
    }
    if (requestStarted) {
        if (inBody && discardLeft == 0)
            server->logCutBody(current, 408, "The request took too long");
        fail(408, "The request took too long");
        return;
    }
    closing = true;
    // Replies the client has not read for the idle limit (it reads nothing)
    // would keep the connection closing for good.
    if (unwritten() > 0) {
        socket->abort();
        end();
        return;
    }
    socket->disconnectFromHost();
}

// A body that still comes, but below the floor, is answered at once and
// the rest of it passed over as it arrives, held only to making progress:
// the client is told why while its session and its locks stay.
void HttpConnection::refuseSlowBody()
{
    discardLeft = bodyLength - buffer.size();
    buffer.clear();
    const bool close = current.close;
    HttpReply r;
    r.status = 408;
    r.reason = "The request took too long";
    server->logCutBody(current, r.status, r.reason);
    current = HttpRequest();
    passingSlowBody = true;
    finish(r, close);
    if (!closing)
        armBodyLimit();
}

void HttpConnection::evict()
{
    if (ended)
        return;
    closing = true;
    socket->abort();
    end();
}

// The session ends with its connection: its locks go with it.
void HttpConnection::end()
{
    if (ended)
        return;
    ended = true;
    limit.stop();
    releaseBody();
    endBuild();
    // What was not sent goes with the connection.
    for (const Outgoing &o : outgoing)
        server->replyShares().charge(o.login, -o.held, 0);
    outgoing.clear();
    outgoingBytes = 0;
    filesSending = 0;
    server->connectionEnded(*this);
    server->sessionEnded(state);
    deleteLater();
}

void HttpConnection::fail(int status, const QByteArray &reason)
{
    HttpReply r;
    r.status = status;
    r.reason = reason;
    buffer.clear();
    releaseBody();
    finish(r, true);
}
