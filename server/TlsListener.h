#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;

// Accepts TCP connections and runs each one's TLS handshake under a time
// limit of its own. A connection is handed on only once encrypted; one whose
// handshake fails, stalls or outlasts the limit is closed and forgotten, so
// no number of broken handshakes can stop the server accepting. When very
// many handshakes are under way at once, the oldest gives way to the newest.
class TlsListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit TlsListener(const QSslConfiguration &configuration, QObject *parent = nullptr);

    void setHandshakeLimit(int milliseconds) { limitMs = milliseconds; }
    int handshaking() const { return int(pending.size()); }

signals:
    // The receiver takes the socket over (it is a child of the listener
    // until then).
    void encrypted(QSslSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void drop(QSslSocket *socket);

    QSslConfiguration conf;
    int limitMs = 10000;
    QList<QSslSocket *> pending;
};
