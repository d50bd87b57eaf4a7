#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One request as our HTTP/1.1 reader hands it on: the path split at "?",
// its parameters percent-decoded (an empty parameter, "&&", is dropped),
// and the body as it came.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray path;
    QList<QPair<QString, QString>> params;
    QByteArray body;
    bool close = false;

    void parseTarget();
    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // The target as the request log shows it: password values as "***".
    QByteArray loggedTarget() const;
};

struct HttpReply
{
    int status = 200;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;

    static HttpReply make(const QByteArray &kind, int status = 200, const QByteArray &reason = QByteArray(),
        const QByteArray &body = QByteArray());
    QByteArray serialize(bool keepAlive) const;
};
