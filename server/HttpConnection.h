#pragma once

#include "HttpMessage.h"
#include "Session.h"

#include <QObject>
#include <QQueue>

class QSslSocket;
class VxServer;

// One client connection: reads HTTP/1.1 requests (keep-alive, bodies by
// Content-Length), hands them one at a time to the server and writes the
// replies strictly in request order.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QSslSocket *socket, VxServer *server, quint64 id);
    ~HttpConnection() override;

    Session &session() { return state; }
    bool isLoopbackPeer() const;

private:
    void readMore();
    bool parseOne();
    void processNext();
    void finish(const HttpReply &reply, bool close);
    void fail(int status, const QByteArray &reason);
    void end();

    QSslSocket *socket;
    VxServer *server;
    Session state;
    QByteArray buffer;
    QQueue<HttpRequest> pending;
    bool busy = false;
    bool closing = false;
    bool ended = false;
    // A request that cannot be read ends the connection once the replies
    // to the requests before it are out.
    bool broken = false;
    HttpReply brokenReply;
};
