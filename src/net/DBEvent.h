#pragma once

#include <QBuffer>
#include <QEvent>
#include <QPointer>
#include <QString>

// One server reply on its way from the connection to the object that asked
// for it. The connection creates it when the request is queued, fills it from
// the reply and posts it; the event system destroys it after the receiver's
// event() has run, so a receiver never keeps it beyond that call.
class DBEvent : public QEvent
{
public:
    // The first application-defined event type.
    static constexpr QEvent::Type EventType = QEvent::Type(1000);

    DBEvent(QObject *receiver, const QString &path);
    ~DBEvent() override;

    // Guarded: a receiver destroyed without cancelling gets nothing.
    QPointer<QObject> receiver;
    // The request path as sent (password values as "***"), or "Connecting"
    // for the host set-up.
    QString path;
    quint16 requestId = 0;
    QString contentType;
    int status = 200;
    QString message;
    QBuffer body;
    // The count of ended lock holds when the request was queued: a page
    // read by it holds only while no hold over the page ends after that
    // (SessionLocks).
    quint64 readAt = 0;

    // The reply body, uncompressed when the request asked for "&compress";
    // a body that cannot be uncompressed gives an empty array.
    QByteArray bodyBytes() const { return body.data(); }
    QByteArray uncompressedBody() const;
    // The same, telling an unreadable body from an empty one: false when a
    // compressed body does not inflate (an empty body is an empty answer).
    bool uncompressedBody(QByteArray &out) const;
};
