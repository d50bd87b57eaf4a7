#include "net/HttpsTransport.h"

#include <QLoggingCategory>
#include <QSslSocket>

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
    socket->disconnect(this);
    socket->abort();
    delete current;
    current = nullptr;
    qDeleteAll(queue);
    queue.clear();
    input.clear();
}

int HttpsTransport::add(Request *request)
{
    request->id = nextId();
    queue.enqueue(request);
    scheduleNext();
    return request->id;
}

int HttpsTransport::setHost(const QString &host, quint16 port)
{
    hostName = host;
    hostPort = port;
    auto *r = new Request;
    r->setup = true;
    return add(r);
}

int HttpsTransport::get(const QString &path, QIODevice *to)
{
    auto *r = new Request;
    r->path = path;
    r->to = to;
    return add(r);
}

int HttpsTransport::post(const QString &path, const QByteArray &body, QIODevice *to)
{
    auto *r = new Request;
    r->post = true;
    r->path = path;
    r->body = body;
    r->to = to;
    return add(r);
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
    headerReported = false;
    emit requestStarted(current->id);
    if (!current)
        return;
    if (current->setup) {
        if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()) {
            finishCurrent(false);
            return;
        }
        lastError = NoError;
        lastErrorText.clear();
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
    writeBody();
}

qint64 HttpsTransport::unwritten() const
{
    return socket->bytesToWrite() + socket->encryptedBytesToWrite();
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
    current = nullptr;
    connecting = false;
    if (!done)
        return;
    // A reply that came before its body was all sent (a refusal) leaves the
    // connection waiting for the rest: it goes before the next request.
    if (!failed && done->post && bodyWritten < done->body.size() && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(done->body.constData() + bodyWritten, done->body.size() - bodyWritten);
    bodyWritten = 0;
    const int id = done->id;
    delete done;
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
        const qint64 total = current->body.size();
        const qint64 waiting = unwritten();
        emit uploadProgress(id, qBound(qint64(0), bodyWritten - waiting, total), total);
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
