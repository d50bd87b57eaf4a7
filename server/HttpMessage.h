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

    // False when a decoded name or value holds CR, LF or NUL: such a
    // request could be read as another and is refused whole.
    bool parseTarget();
    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // The parameter as a plain decimal number: digits only, no blank, sign
    // or other character; false when absent, malformed or too large.
    bool number(const QString &key, quint64 &out) const;
    static bool isPlainNumber(const QString &text, quint64 *out = nullptr);
    // The target as the request log shows it: password values as "***".
    QByteArray loggedTarget() const;
};

struct HttpReply
{
    int status = 200;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;
    // The reply goes out only after this many milliseconds.
    int delayMs = 0;

    static HttpReply make(const QByteArray &kind, int status = 200, const QByteArray &reason = QByteArray(),
        const QByteArray &body = QByteArray());
    QByteArray serialize(bool keepAlive) const;
};
