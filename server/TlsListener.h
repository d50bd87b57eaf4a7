#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;

// Accepts TCP connections and runs each one's TLS handshake under a time
// limit of its own. A connection is handed on only once encrypted; one whose
// handshake fails, stalls or outlasts the limit is closed and forgotten, so
// no number of broken handshakes can stop the server accepting. Connections
// are taken a few at a time, the other connections served between, so a
// flood of them never holds up the clients already signed in; when the
// process runs out of files the listener pauses a moment and accepts again.
class TlsListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit TlsListener(const QSslConfiguration &configuration, QObject *parent = nullptr);

    void setHandshakeLimit(int milliseconds) { limitMs = milliseconds; }
    int handshaking() const { return int(pending.size()); }
    // The arrival number of the oldest handshake under way (arrivals count
    // up from 1), 0 when none is; and its closing.
    quint64 oldestHandshake() const { return pending.isEmpty() ? 0 : pending.first().arrival; }
    void dropOldestHandshake();

signals:
    // A connection was accepted, before its handshake begins: the receiver
    // may make room for it.
    void arriving();
    // The receiver takes the socket over (it is a child of the listener
    // until then); arrival is the connection's arrival number.
    void encrypted(QSslSocket *socket, quint64 arrival);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void startPending();
    void startHandshake(QSslSocket *socket);
    void drop(QSslSocket *socket);
    void acceptFailed();

    struct Handshake
    {
        QSslSocket *socket = nullptr;
        quint64 arrival = 0;
    };

    QSslConfiguration conf;
    int limitMs = 10000;
    QList<Handshake> pending;
    quint64 arrivals = 0;
    bool startScheduled = false;
    bool paused = false;
};
