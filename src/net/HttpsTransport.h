#pragma once

#include "net/HttpReplyParser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSslError>
#include <QString>
#include <QTimer>

#include <functional>

class QSslSocket;

// What the transport reports of a reply header.
struct HttpReplyHeader
{
    int statusCode = 0;
    QString reasonPhrase;
    QString contentType;
};

// The HTTPS transport of one server connection: one keep-alive TLS
// connection to one host, requests served strictly one at a time in the order
// queued. For each request it reports, in order, requestStarted(id), the
// reply header (absent when the exchange fails first) and
// requestFinished(id, error); the socket's state is the connection's state.
class HttpsTransport : public QObject
{
    Q_OBJECT
public:
    enum Error { NoError, HostNotFound, ConnectionRefused, UnexpectedClose, UnknownError };
    // The connection's states as reported by stateChanged(); 0 is unconnected.
    enum State {
        Unconnected = 0,
        HostLookup = 1,
        Connecting = 2,
        Sending = 3,
        Reading = 4,
        Connected = 5,
        Closing = 6
    };

    explicit HttpsTransport(QObject *parent = nullptr);
    ~HttpsTransport() override;

    // Where a request goes in the queue: last, or ahead of every request
    // queued before it but behind those put ahead earlier, still waiting.
    enum Placement { Last, Ahead };

    // Queues the set-up of the connection to host and port (TLS); it
    // finishes without a reply header once the handshake is done.
    int setHost(const QString &host, quint16 port, Placement where = Last);
    // Queues a GET (no body) or a POST (body, possibly empty). The reply body
    // is written into `to` as it arrives.
    int get(const QString &path, QIODevice *to, Placement where = Last);
    int post(const QString &path, const QByteArray &body, QIODevice *to);
    // Queues a pause: the requests behind it wait `ms` more, and it
    // finishes without a reply header.
    int pause(int ms, Placement where = Last);

    // Ends the connection and forgets every request without reporting
    // anything more; the transport may then be deleted later.
    void shutdown();
    // Ends the connection at once, between requests: every request still
    // queued fails with the text, never sent.
    void endUnsent(const QString &text);
    // Every request queued behind those put ahead fails with the text,
    // never sent; the connection and the requests put ahead go on.
    void failQueuedBehind(const QString &text);
    // The same for the requests behind those put ahead whose path `pick`
    // takes; the others go on.
    void failQueuedWhere(const std::function<bool(const QString &path)> &pick, const QString &text);

    // Ignores the certificate problems of the handshake now running; only
    // meaningful from within sslErrors().
    void ignoreSslErrors();

    Error error() const { return lastError; }
    QString errorString() const { return lastErrorText; }
    // The last connection attempt found no server (host not found, refused).
    bool isUnreachable() const { return unreachable != NoError; }
    // The socket holds no connection, nor is one being made or closed.
    bool isUnconnected() const;
    int currentId() const { return current ? current->id : 0; }
    bool hasPendingRequests() const { return current || !queue.isEmpty(); }
    // The connection was ended here because the server answered a body
    // before it had taken the whole of it (a refusal): the rest would hold
    // every later request behind it, so it was not sent. The set-up of a
    // connection clears it.
    bool endedAfterRefusal() const { return refusedBody; }
    // What the link had taken of that body when the connection ended: its
    // bytes, the pace at which the link took them over the latter half of
    // the time the body went (bytes a second, 0 where it could not be told)
    // and how long the body had gone.
    struct Refusal
    {
        qint64 taken = 0;
        qint64 pace = 0;
        qint64 elapsedMs = 0;
    };
    Refusal refusal() const { return refused; }

    // The requests still queued (not yet started), for tests.
    struct Request
    {
        int id = 0;
        bool setup = false;
        bool post = false;
        int pauseMs = -1;
        QString path;
        QByteArray body;
        QPointer<QIODevice> to;
    };
    const QQueue<Request *> &queued() const { return queue; }

    // Every id of every transport in the process is distinct.
    static int nextId();

signals:
    void requestStarted(int id);
    void responseHeaderReceived(const HttpReplyHeader &header);
    void requestFinished(int id, bool error);
    // How much of a POST's body the server's link has taken so far: what
    // left this machine and was acknowledged, not what waits in its queues.
    void uploadProgress(int id, qint64 sent, qint64 total);
    // Every byte of the request has left for the link (the system holds what
    // the link has not yet taken), once a request: its answer is now the
    // server's to give.
    void requestSent(int id);
    void stateChanged(int state);
    void sslErrors(const QList<QSslError> &errors);

private:
    int add(Request *request, Placement where);
    void scheduleNext();
    void startNext();
    void sendCurrent();
    void finishCurrent(bool failed);
    void failCurrent(Error kind, const QString &text);
    void onReadyRead();
    void onEncrypted();
    void onSocketError();
    void onSocketState();
    void reportUnconnected();
    void processInput();
    void onBytesWritten();
    void reportProgress();
    void writeBody();
    // The bytes handed to the socket that have not yet gone to the link,
    // plain or encrypted.
    qint64 unwritten() const;
    // The bytes the system still holds for the link, sent or not, that the
    // other end has not acknowledged.
    qint64 unacknowledged() const;
    // How much of the current POST's body the link has acknowledged.
    qint64 bodyTaken() const;
    // Notes how much of the body the link has taken by now, and the pace it
    // took it at over the latter half of the body's time so far.
    void notePace(qint64 taken);
    qint64 latterPace(qint64 taken) const;

    QSslSocket *socket = nullptr;
    QString hostName;
    quint16 hostPort = 443;
    QQueue<Request *> queue;
    Request *current = nullptr;
    QTimer kick;
    QTimer unconnectedKick;
    // While a body goes, what the link acknowledges is read at this pace:
    // the system takes it in without telling the socket.
    QTimer progressPoll;
    QTimer pauseEnd;
    // The requests at the head of the queue that were put ahead.
    int aheadQueued = 0;
    bool refusedBody = false;
    Refusal refused;
    // Since the current body began, and what the link had taken of it at
    // moments of that time (the older ones thinned out as it grows).
    QElapsedTimer bodyClock;
    QList<QPair<qint64, qint64>> paceSamples;
    bool headerReported = false;
    bool sentReported = false;
    bool connecting = false;
    HttpReplyParser parser;
    QByteArray input;
    QByteArray bodyChunk;
    // How much of the current POST's body was handed to the connection.
    qint64 bodyWritten = 0;
    Error lastError = NoError;
    QString lastErrorText;
    // Why the last connection attempt never reached the server (host not
    // found, refused); the requests behind it fail for the same reason.
    Error unreachable = NoError;
    QString unreachableText;
    int reportedState = Unconnected;
};
