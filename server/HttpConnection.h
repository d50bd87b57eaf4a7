#pragma once

#include "HttpMessage.h"
#include "ReplyShares.h"
#include "Session.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

class QFile;
class QSslSocket;
class VxServer;

// One client connection: reads HTTP/1.1 requests (keep-alive, bodies by
// Content-Length), hands them one at a time to the server and writes the
// replies strictly in request order. A request is read only once the one
// before it is answered, so a body is taken only when the session as it then
// stands may send one; the header is held to 64 KiB and 100 lines however
// its bytes arrive, and idle or half-sent requests are closed in time. A
// request whose header already decides its refusal is answered at once and
// its body passed over as it arrives, never held. While the replies a
// client has not read pass a few MiB, or one read from a stored file is
// still going out, its next requests wait unread. A reply goes to the
// socket a piece at a time as the client takes the ones before (a stored
// file read a piece at a time as it goes), and is let go once its last
// piece is handed on. The bodies it holds count in its login's share of
// replies and the server's total (ReplyShares), and a large reply it builds
// waits while either is full, for the share wait at most: then it is
// answered 503.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    // arrival: the connection's arrival number at the listener.
    HttpConnection(QSslSocket *socket, VxServer *server, quint64 id, quint64 arrival);
    ~HttpConnection() override;

    Session &session() { return state; }
    quint64 arrival() const { return arrivedAs; }
    // Closes the connection at once, its session ended: a connection that
    // has not signed in gives way to a newer one.
    void evict();
    bool isLoopbackPeer() const;
    QString peerHost() const;

private:
    void readMore();
    // Short before sign-in, the idle limit until the first request: a
    // connection that asks nothing holds a file of the server for seconds,
    // not minutes.
    int idleLimit() const;
    int headerLimit() const;
    // The bytes of replies not yet taken off the wire, and whether they hold
    // the connection's next requests back.
    qint64 unwritten() const;
    bool repliesWaiting() const;
    void repliesTaken();
    // 1 when a whole header is in the buffer (headerEnd set), 0 when more
    // bytes are needed, -1 when the request was refused.
    int scanHeader();
    bool parseHeader();
    void startBody();
    void bodyProgress(qint64 bytes);
    void armBodyLimit();
    // The body being read gives back what it took of the login's and the
    // server's budget (VxServer::admitBody).
    void releaseBody();
    bool bodyKeepsPace();
    void refuseSlowBody();
    void dispatch(const HttpRequest &req);
    void startWork(const HttpReply &reply, bool close);
    // Does the next slice of the pending reply's work, and sends the reply
    // once it is whole.
    void runWork();
    void finish(const HttpReply &reply, bool close);
    // What the build under way counts in its login's share: its body now,
    // then nothing once it ends.
    void chargeBuild(qint64 body);
    void endBuild();
    void shareWaitEnded();
    // Hands the socket the next pieces of the replies waiting, while it
    // holds little of them; closes the connection once a reply that ends it
    // is all handed on.
    void sendMore();
    void fail(int status, const QByteArray &reason);
    void timedOut();
    void end();

    QSslSocket *socket;
    VxServer *server;
    Session state;
    quint64 arrivedAs = 0;
    QByteArray buffer;
    // The header bytes checked so far, the lines they hold and where the
    // blank line that ends the header begins.
    qsizetype scanned = 0;
    int lines = 0;
    qsizetype headerEnd = -1;
    HttpRequest current;
    qint64 bodyLength = 0;
    // The bytes still to pass over of a body refused before it was read.
    qint64 discardLeft = 0;
    // The body passed over is one refused for its pace: only a stop ends it.
    bool passingSlowBody = false;
    bool inBody = false;
    bool requestStarted = false;
    bool busy = false;
    bool closing = false;
    bool ended = false;
    // A whole request header has arrived on the connection.
    bool asked = false;
    // The next requests wait until the client takes its replies.
    bool heldByReplies = false;
    QTimer limit;
    // The body being read: when it must next make progress, when its
    // window of the pace ends, and what arrived in that window.
    QDeadlineTimer progressDeadline;
    QDeadlineTimer windowEnd;
    qint64 windowBytes = 0;
    // What the body being read took of the budget, and of whose login.
    qint64 bodyHeld = 0;
    QString bodyLogin;
    // The reply whose work is under way, and whether the connection closes
    // after it.
    HttpReply pending;
    bool pendingClose = false;
    // The build under way: its place among the builds, the login whose
    // share it counts in, and what it counts there.
    quint64 buildSerial = 0;
    QString buildLogin;
    qint64 buildHeld = 0;
    // It waits for the login's replies, or the server's, to drain, for no
    // longer than the share wait.
    bool waitingForShare = false;
    ReplyShares::Grow waitsFor = ReplyShares::Grow::Yes;
    QTimer shareWait;
    // A reply's header or body not yet handed to the socket: bytes, or a
    // stored file with the bytes still to read from it; and what it counts
    // in whose share of replies.
    struct Outgoing
    {
        QByteArray bytes;
        std::shared_ptr<QFile> file;
        qint64 fileLeft = 0;
        qint64 held = 0;
        QString login;
    };
    // The replies not yet handed to the socket, in request order; what of
    // the first went already, the bytes left, and the files among them.
    std::deque<Outgoing> outgoing;
    qsizetype sentOfFirst = 0;
    qint64 outgoingBytes = 0;
    int filesSending = 0;
    bool closeWhenSent = false;
};
