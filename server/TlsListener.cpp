#include "TlsListener.h"

#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace {
// Far more than a test or a demo opens at once; it bounds what stalled
// handshakes may hold.
constexpr int maxHandshakes = 512;
// Connections taken in one turn of the event loop: the connections already
// open are served between such turns, however fast new ones arrive.
constexpr int acceptsPerTurn = 16;
// The pause before accepting again after a failed accept (the process has
// no file left).
constexpr int acceptPauseMs = 100;
} // namespace

TlsListener::TlsListener(const QSslConfiguration &configuration, QObject *parent)
    : QTcpServer(parent)
    , conf(configuration)
{
    // QTcpServer goes on accepting while connections arrive, serving
    // nothing else; it stops once this many wait to be taken, and the next
    // turn of the event loop takes them.
    setMaxPendingConnections(acceptsPerTurn);
    connect(this, &QTcpServer::acceptError, this, &TlsListener::acceptFailed);
}

void TlsListener::incomingConnection(qintptr handle)
{
    auto *s = new QSslSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    addPendingConnection(s);
    if (!startScheduled) {
        startScheduled = true;
        QTimer::singleShot(0, this, &TlsListener::startPending);
    }
}

void TlsListener::startPending()
{
    startScheduled = false;
    while (hasPendingConnections())
        startHandshake(static_cast<QSslSocket *>(nextPendingConnection()));
    // Taking the connections waiting starts accepting again.
    if (paused)
        pauseAccepting();
}

void TlsListener::startHandshake(QSslSocket *s)
{
    emit arriving();
    s->setSslConfiguration(conf);
    if (pending.size() >= maxHandshakes)
        drop(pending.first().socket);
    pending.append({ s, ++arrivals });

    auto *timer = new QTimer(s);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, s] { drop(s); });
    connect(s, &QSslSocket::encrypted, this, [this, s, timer] {
        quint64 arrival = 0;
        for (qsizetype i = 0; i < pending.size(); ++i)
            if (pending.at(i).socket == s) {
                arrival = pending.takeAt(i).arrival;
                break;
            }
        delete timer;
        s->disconnect(this);
        emit encrypted(s, arrival);
    });
    connect(s, &QSslSocket::errorOccurred, this, [this, s] { drop(s); });
    connect(s, &QSslSocket::disconnected, this, [this, s] { drop(s); });
    s->startServerEncryption();
    timer->start(limitMs);
}

void TlsListener::dropOldestHandshake()
{
    if (!pending.isEmpty())
        drop(pending.first().socket);
}

void TlsListener::drop(QSslSocket *s)
{
    const auto it = std::find_if(pending.begin(), pending.end(), [s](const Handshake &h) { return h.socket == s; });
    if (it == pending.end())
        return;
    pending.erase(it);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

// On a failed accept (out of files or sockets above all) QTcpServer stops
// accepting for good; a moment later some have closed, and it accepts again.
void TlsListener::acceptFailed()
{
    if (paused)
        return;
    paused = true;
    QTimer::singleShot(acceptPauseMs, this, [this] {
        paused = false;
        resumeAccepting();
    });
}
