#include "net/DBEvent.h"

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
    const QByteArray &raw = body.data();
    if (raw.size() < 4)
        return {};
    return qUncompress(raw);
}
