#include "HttpConnection.h"

#include "VxServer.h"

#include <QSslSocket>
#include <QTimer>

namespace {
constexpr qsizetype maxHeader = 64 * 1024;
constexpr qsizetype maxBody = 256 * 1024 * 1024;
} // namespace

HttpConnection::HttpConnection(QSslSocket *s, VxServer *srv, quint64 id)
    : QObject(srv)
    , socket(s)
    , server(srv)
{
    state.id = id;
    socket->setParent(this);
    connect(socket, &QSslSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QSslSocket::disconnected, this, &HttpConnection::end);
    readMore();
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::isLoopbackPeer() const
{
    return socket->peerAddress().isLoopback();
}

void HttpConnection::readMore()
{
    if (closing || broken)
        return;
    buffer += socket->readAll();
    while (parseOne()) { }
    processNext();
}

bool HttpConnection::parseOne()
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > maxHeader)
            fail(413, "Header too large");
        return false;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first.at(1).startsWith('/') || !first.at(2).startsWith("HTTP/1.")) {
        fail(400, "Bad request line");
        return false;
    }
    HttpRequest req;
    req.method = first.at(0);
    req.target = first.at(1);
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > maxBody) {
                fail(413, "Bad Content-Length");
                return false;
            }
        } else if (name == "connection" && value.toLower() == "close") {
            req.close = true;
        } else if (name == "transfer-encoding" && value.toLower() != "identity") {
            fail(400, "Only Content-Length bodies are read");
            return false;
        }
    }
    if (buffer.size() < end + 4 + length)
        return false;
    req.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    req.parseTarget();
    pending.enqueue(req);
    return true;
}

void HttpConnection::processNext()
{
    while (!busy && !closing && !pending.isEmpty()) {
        const HttpRequest req = pending.dequeue();
        const VxServer::Outcome out = server->handle(*this, req);
        if (out.drop) {
            closing = true;
            socket->abort();
            end();
            return;
        }
        if (out.stallMs > 0) {
            busy = true;
            QTimer::singleShot(out.stallMs, this, [this, out, close = req.close] {
                busy = false;
                finish(out.reply, close);
                processNext();
            });
            return;
        }
        finish(out.reply, req.close);
    }
    if (!busy && !closing && broken && pending.isEmpty())
        finish(brokenReply, true);
}

void HttpConnection::finish(const HttpReply &reply, bool close)
{
    if (closing)
        return;
    socket->write(reply.serialize(!close));
    if (close) {
        closing = true;
        socket->disconnectFromHost();
    }
}

// The session ends with its connection: its locks go with it.
void HttpConnection::end()
{
    if (ended)
        return;
    ended = true;
    server->sessionEnded(state);
    deleteLater();
}

void HttpConnection::fail(int status, const QByteArray &reason)
{
    broken = true;
    brokenReply.status = status;
    brokenReply.reason = reason;
    buffer.clear();
}
