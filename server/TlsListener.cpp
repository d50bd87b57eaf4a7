#include "TlsListener.h"

#include <QSslSocket>
#include <QTimer>

namespace {
// Far more than a test or a demo opens at once; it bounds what stalled
// handshakes may hold.
constexpr int maxHandshakes = 512;
} // namespace

TlsListener::TlsListener(const QSslConfiguration &configuration, QObject *parent)
    : QTcpServer(parent)
    , conf(configuration)
{ }

void TlsListener::incomingConnection(qintptr handle)
{
    auto *s = new QSslSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        delete s;
        return;
    }
    s->setSslConfiguration(conf);
    if (pending.size() >= maxHandshakes)
        drop(pending.first());
    pending.append(s);

    auto *timer = new QTimer(s);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, s] { drop(s); });
    connect(s, &QSslSocket::encrypted, this, [this, s, timer] {
        pending.removeOne(s);
        delete timer;
        s->disconnect(this);
        emit encrypted(s);
    });
    connect(s, &QSslSocket::errorOccurred, this, [this, s] { drop(s); });
    connect(s, &QSslSocket::disconnected, this, [this, s] { drop(s); });
    s->startServerEncryption();
    timer->start(limitMs);
}

void TlsListener::drop(QSslSocket *s)
{
    if (!pending.removeOne(s))
        return;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}
