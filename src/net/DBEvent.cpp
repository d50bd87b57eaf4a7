#include "net/DBEvent.h"

#include <QtEndian>

DBEvent::DBEvent(QObject *r, const QString &p)
    : QEvent(EventType)
    , receiver(r)
    , path(p)
{
    body.open(QIODevice::ReadWrite);
}

DBEvent::~DBEvent() = default;

QByteArray DBEvent::uncompressedBody() const
{
    QByteArray out;
    uncompressedBody(out);
    return out;
}

bool DBEvent::uncompressedBody(QByteArray &out) const
{
    const QByteArray &raw = body.data();
    out.clear();
    if (raw.isEmpty())
        return true;
    if (raw.size() < 4)
        return false;
    out = qUncompress(raw);
    // The first four bytes hold the inflated size: only a body that says
    // it is empty may inflate to nothing.
    return !(out.isEmpty() && qFromBigEndian<quint32>(raw.constData()) != 0);
}
