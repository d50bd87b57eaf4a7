#include "net/HttpsTransport.h"

#include <QLoggingCategory>
#include <QSslSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcTransport, "ostrella.net.transport", QtWarningMsg)

int HttpsTransport::nextId()
{
    // Process-wide and GUI-thread only, like every connection.
    static int last = 0;
    if (++last <= 0)
        last = 1;
    return last;
}

HttpsTransport::HttpsTransport(QObject *parent)
    : QObject(parent)
    , socket(new QSslSocket(this))
{
    connect(socket, &QSslSocket::readyRead, this, &HttpsTransport::onReadyRead);
    connect(socket, &QSslSocket::encrypted, this, &HttpsTransport::onEncrypted);
    connect(socket, &QSslSocket::errorOccurred, this, &HttpsTransport::onSocketError);
    connect(socket, &QSslSocket::stateChanged, this, &HttpsTransport::onSocketState);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpsTransport::onBytesWritten);
    // Direct, so the decision on the certificate is taken within the
    // handshake.
    connect(socket, &QSslSocket::sslErrors, this, &HttpsTransport::sslErrors);
    // Timers rather than posted calls: a wait that began inside the handling
    // of a posted event would not see calls posted before it until something
    // else is posted.
    kick.setSingleShot(true);
    kick.setInterval(0);
    connect(&kick, &QTimer::timeout, this, &HttpsTransport::startNext);
    unconnectedKick.setSingleShot(true);
    unconnectedKick.setInterval(0);
    connect(&unconnectedKick, &QTimer::timeout, this, &HttpsTransport::reportUnconnected);
    pauseEnd.setSingleShot(true);
    connect(&pauseEnd, &QTimer::timeout, this, [this] {
        if (current && current->pauseMs >= 0)
            finishCurrent(false);
    });
    progressPoll.setInterval(200);
    connect(&progressPoll, &QTimer::timeout, this, &HttpsTransport::reportProgress);
}

HttpsTransport::~HttpsTransport()
{
    shutdown();
}

void HttpsTransport::shutdown()
{
    // A transport being replaced reports nothing more.
    kick.stop();
    unconnectedKick.stop();
    progressPoll.stop();
    pauseEnd.stop();
    socket->disconnect(this);
    socket->abort();
    delete current;
    current = nullptr;
    qDeleteAll(queue);
    queue.clear();
    aheadQueued = 0;
    input.clear();
}

void HttpsTransport::endUnsent(const QString &text)
{
    kick.stop();
    progressPoll.stop();
    pauseEnd.stop();
    input.clear();
    // A request on the wire may have been carried out: it is told the
    // connection closed, as for any close.
    if (current)
        failCurrent(UnexpectedClose, tr("Connection closed"));
    QList<int> ids;
    for (const Request *r : std::as_const(queue))
        ids.append(r->id);
    qDeleteAll(queue);
    queue.clear();
    aheadQueued = 0;
    socket->abort();
    lastError = UnexpectedClose;
    lastErrorText = text;
    for (int id : std::as_const(ids)) {
        emit requestStarted(id);
        emit requestFinished(id, true);
    }
}

void HttpsTransport::failQueuedBehind(const QString &text)
{
    failQueuedWhere([](const QString &) { return true; }, text);
}

void HttpsTransport::failQueuedWhere(const std::function<bool(const QString &path)> &pick, const QString &text)
{
    QList<int> ids;
    for (qsizetype i = aheadQueued; i < queue.size();) {
        if (!pick(queue.at(i)->path)) {
            ++i;
            continue;
        }
        Request *r = queue.takeAt(i);
        ids.append(r->id);
        delete r;
    }
    if (ids.isEmpty())
        return;
    lastError = UnexpectedClose;
    lastErrorText = text;
    for (int id : std::as_const(ids)) {
        emit requestStarted(id);
        emit requestFinished(id, true);
    }
    // The request on the wire, if any, is still the one its reply answers.
    if (current)
        emit requestStarted(current->id);
}

int HttpsTransport::add(Request *request, Placement where)
{
    request->id = nextId();
    if (where == Ahead)
        queue.insert(aheadQueued++, request);
    else
        queue.enqueue(request);
    scheduleNext();
    return request->id;
}

int HttpsTransport::setHost(const QString &host, quint16 port, Placement where)
{
    hostName = host;
    hostPort = port;
    auto *r = new Request;
    r->setup = true;
    return add(r, where);
}

int HttpsTransport::get(const QString &path, QIODevice *to, Placement where)
{
    auto *r = new Request;
    r->path = path;
    r->to = to;
    return add(r, where);
}

int HttpsTransport::post(const QString &path, const QByteArray &body, QIODevice *to)
{
    auto *r = new Request;
    r->post = true;
    r->path = path;
    r->body = body;
    r->to = to;
    return add(r, Last);
}

int HttpsTransport::pause(int ms, Placement where)
{
    auto *r = new Request;
    r->pauseMs = qMax(0, ms);
    return add(r, where);
}

bool HttpsTransport::isUnconnected() const
{
    return socket->state() == QAbstractSocket::UnconnectedState;
}

void HttpsTransport::ignoreSslErrors()
{
    socket->ignoreSslErrors();
}

void HttpsTransport::scheduleNext()
{
    // Requests start from the event loop, never within the call that
    // queued them.
    if (current || queue.isEmpty() || kick.isActive())
        return;
    kick.start();
}

void HttpsTransport::startNext()
{
    if (current || queue.isEmpty())
        return;
    // A connection that is gone is reported lost before the requests behind
    // it fail.
    if (!queue.head()->setup && socket->state() == QAbstractSocket::UnconnectedState && reportedState != Unconnected)
        reportUnconnected();
    if (current || queue.isEmpty())
        return;
    current = queue.dequeue();
    if (aheadQueued > 0)
        --aheadQueued;
    headerReported = false;
    emit requestStarted(current->id);
    if (!current)
        return;
    if (current->pauseMs >= 0) {
        pauseEnd.start(current->pauseMs);
        return;
    }
    if (current->setup) {
        if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()) {
            finishCurrent(false);
            return;
        }
        lastError = NoError;
        lastErrorText.clear();
        refusedBody = false;
        unreachable = NoError;
        unreachableText.clear();
        connecting = true;
        socket->connectToHostEncrypted(hostName, hostPort);
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState || !socket->isEncrypted()) {
        // Behind an attempt that found no server the caller is told why, as
        // the attempt's own receiver was, not that a connection closed.
        if (unreachable != NoError)
            failCurrent(unreachable, unreachableText);
        else
            failCurrent(UnexpectedClose, tr("No connection to the server"));
        return;
    }
    sendCurrent();
}

void HttpsTransport::sendCurrent()
{
    QByteArray head;
    head.reserve(256 + current->path.size());
    head += current->post ? "POST " : "GET ";
    head += current->path.toLatin1();
    head += " HTTP/1.1\r\nHost: ";
    head += hostName.contains(QLatin1Char(':')) ? "[" + hostName.toLatin1() + "]" : hostName.toLatin1();
    if (hostPort != 443)
        head += ":" + QByteArray::number(hostPort);
    head += "\r\nConnection: keep-alive\r\n";
    if (current->post) {
        head += "Content-Type: application/octet-stream\r\nContent-Length: ";
        head += QByteArray::number(current->body.size());
        head += "\r\n";
    }
    head += "\r\n";
    parser.reset();
    input.clear();
    bodyWritten = 0;
    sentReported = false;
    socket->write(head);
    bodyClock.start();
    paceSamples.clear();
    writeBody();
    if (current->post && !current->body.isEmpty()) {
        notePace(0);
        progressPoll.start();
    }
}

qint64 HttpsTransport::unwritten() const
{
    return socket->bytesToWrite() + socket->encryptedBytesToWrite();
}

qint64 HttpsTransport::unacknowledged() const
{
    const qintptr fd = socket->socketDescriptor();
    int queued = 0;
    if (fd < 0 || ::ioctl(int(fd), SIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

// The plain bytes handed on less those still waiting here or in the
// system's queue: the encrypted bytes waiting there stand for about as many
// plain ones, a little more, so the count is never ahead of the link.
qint64 HttpsTransport::bodyTaken() const
{
    if (!current || !current->post)
        return 0;
    return qBound(qint64(0), bodyWritten - unwritten() - unacknowledged(), qint64(current->body.size()));
}

void HttpsTransport::reportProgress()
{
    if (!current || !current->post || current->body.isEmpty()) {
        progressPoll.stop();
        return;
    }
    const qint64 total = current->body.size();
    const qint64 taken = bodyTaken();
    notePace(taken);
    if (taken >= total)
        progressPoll.stop();
    emit uploadProgress(current->id, taken, total);
}

void HttpsTransport::notePace(qint64 taken)
{
    constexpr qint64 spacingMs = 200;
    constexpr qsizetype most = 256;
    const qint64 now = bodyClock.elapsed();
    if (!paceSamples.isEmpty() && now - paceSamples.constLast().first < spacingMs)
        return;
    paceSamples.append({ now, taken });
    if (paceSamples.size() <= most)
        return;
    // Every other one goes: the samples still span the whole time.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < paceSamples.size(); i += 2)
        paceSamples[kept++] = paceSamples.at(i);
    paceSamples.resize(kept);
}

// A link behind a hop takes the first bytes of a body at once, into the
// hop's buffers, and then only as fast as the hop passes them on: the
// latter half of the body's time shows that pace.
qint64 HttpsTransport::latterPace(qint64 taken) const
{
    const qint64 now = bodyClock.elapsed();
    for (const auto &[at, then] : paceSamples) {
        if (at < now / 2)
            continue;
        const qint64 span = now - at;
        return span < 200 ? 0 : qMax(qint64(0), taken - then) * 1000 / span;
    }
    return 0;
}

// A body goes to the connection a piece at a time, as the connection takes
// the pieces before: how far a large upload has gone can be told.
void HttpsTransport::writeBody()
{
    constexpr qint64 piece = 64 * 1024;
    if (!current || !current->post)
        return;
    const qint64 total = current->body.size();
    while (bodyWritten < total && unwritten() < piece) {
        const qint64 n = qMin(piece, total - bodyWritten);
        socket->write(current->body.constData() + bodyWritten, n);
        bodyWritten += n;
    }
}

void HttpsTransport::finishCurrent(bool failed)
{
    Request *done = current;
    progressPoll.stop();
    if (!done) {
        connecting = false;
        return;
    }
    const qint64 total = done->body.size();
    const qint64 taken = bodyTaken();
    bool spent = false;
    if (!failed && done->post && socket->state() == QAbstractSocket::ConnectedState) {
        // An answer that came before the link had taken the whole body is a
        // refusal: the rest, sent, would hold every later request behind it
        // for as long as it takes, on a slow link for minutes. The server
        // still waits for it or has closed, so the connection is of no more
        // use: it ends here, the rest unsent. A 408 or 413 says the same of a
        // body taken by something between.
        const int status = parser.statusCode();
        spent = taken < total || status == 408 || status == 413;
    }
    current = nullptr;
    connecting = false;
    bodyWritten = 0;
    const int id = done->id;
    delete done;
    if (spent) {
        qCDebug(lcTransport) << "body refused before it was all sent: the connection ends";
        refusedBody = true;
        refused = { taken, latterPace(taken), bodyClock.elapsed() };
        input.clear();
        // What the system still queues for the link goes too: closed plainly
        // it would still be sent, the server's session kept until its end.
        const qintptr fd = socket->socketDescriptor();
        const linger reset { 1, 0 };
        if (fd >= 0)
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        socket->abort();
    } else if (!failed && total > 0) {
        emit uploadProgress(id, total, total);
    }
    emit requestFinished(id, failed);
    scheduleNext();
}

void HttpsTransport::failCurrent(Error kind, const QString &text)
{
    lastError = kind;
    lastErrorText = text;
    if (current && current->setup && (kind == HostNotFound || kind == ConnectionRefused)) {
        unreachable = kind;
        unreachableText = text;
    }
    finishCurrent(true);
}

void HttpsTransport::onEncrypted()
{
    if (current && current->setup)
        finishCurrent(false);
}

void HttpsTransport::onBytesWritten()
{
    if (!current || current->setup)
        return;
    const int id = current->id;
    if (current->post && !current->body.isEmpty()) {
        reportProgress();
        // A receiver of the progress may have ended the request.
        if (!current || current->id != id)
            return;
        writeBody();
    }
    if (sentReported || unwritten() > 0 || (current->post && bodyWritten < current->body.size()))
        return;
    sentReported = true;
    emit requestSent(id);
}

void HttpsTransport::onReadyRead()
{
    input += socket->readAll();
    processInput();
}

void HttpsTransport::processInput()
{
    while (!input.isEmpty()) {
        if (!current || current->setup) {
            // Bytes that answer no request cannot be matched to anything.
            qCDebug(lcTransport) << "dropping" << input.size() << "unrequested bytes";
            input.clear();
            return;
        }
        bodyChunk.clear();
        const qsizetype used = parser.feed(input.constData(), input.size(), &bodyChunk);
        input.remove(0, used);
        if (parser.headerDone() && !headerReported) {
            headerReported = true;
            HttpReplyHeader header;
            header.statusCode = parser.statusCode();
            header.reasonPhrase = parser.reasonPhrase();
            header.contentType = parser.contentType();
            emit responseHeaderReceived(header);
            if (!current)
                return;
        }
        if (!bodyChunk.isEmpty() && current->to)
            current->to->write(bodyChunk);
        if (parser.hasFailed()) {
            // The stream is out of step with the requests: the connection
            // cannot be trusted any more.
            const QString why = parser.errorString();
            input.clear();
            failCurrent(UnknownError, why);
            socket->abort();
            return;
        }
        if (!parser.isDone())
            return;
        finishCurrent(false);
    }
}

void HttpsTransport::onSocketError()
{
    const QAbstractSocket::SocketError e = socket->error();
    Error kind = UnknownError;
    switch (e) {
    case QAbstractSocket::HostNotFoundError:
        kind = HostNotFound;
        break;
    case QAbstractSocket::ConnectionRefusedError:
        kind = ConnectionRefused;
        break;
    case QAbstractSocket::RemoteHostClosedError:
        kind = UnexpectedClose;
        break;
    default:
        break;
    }
    qCDebug(lcTransport) << "socket error" << e << socket->errorString();
    if (!current) {
        lastError = kind;
        lastErrorText = socket->errorString();
        return;
    }
    if (kind == UnexpectedClose && !current->setup) {
        // Read what came with the close before judging the reply.
        input += socket->readAll();
        processInput();
        if (!current)
            return;
        parser.closed();
        if (parser.isDone()) {
            finishCurrent(false);
            return;
        }
    }
    failCurrent(kind, socket->errorString());
}

void HttpsTransport::onSocketState()
{
    int state = Unconnected;
    switch (socket->state()) {
    case QAbstractSocket::UnconnectedState:
        state = Unconnected;
        break;
    case QAbstractSocket::HostLookupState:
        state = HostLookup;
        break;
    case QAbstractSocket::ConnectingState:
        state = Connecting;
        break;
    case QAbstractSocket::ConnectedState:
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ListeningState:
        state = Connected;
        break;
    case QAbstractSocket::ClosingState:
        state = Closing;
        break;
    }
    if (state == Unconnected) {
        // The socket may report its error after its state: let the error
        // end the request first, then report the lost connection.
        unconnectedKick.start();
        return;
    }
    if (state != reportedState) {
        reportedState = state;
        emit stateChanged(state);
    }
}

void HttpsTransport::reportUnconnected()
{
    if (socket->state() != QAbstractSocket::UnconnectedState || reportedState == Unconnected)
        return;
    if (current) {
        if (!current->setup) {
            parser.closed();
            if (parser.isDone()) {
                finishCurrent(false);
            } else {
                failCurrent(UnexpectedClose, tr("Connection closed"));
            }
        } else {
            failCurrent(lastError != NoError ? lastError : UnexpectedClose,
                lastErrorText.isEmpty() ? tr("Connection closed") : lastErrorText);
        }
    }
    reportedState = Unconnected;
    emit stateChanged(Unconnected);
}
