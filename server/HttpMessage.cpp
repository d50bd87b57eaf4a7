#include "HttpMessage.h"

namespace {

QByteArray defaultReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("newpassword"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("oldpassword"), Qt::CaseInsensitive) == 0;
}

} // namespace

void HttpRequest::parseTarget()
{
    params.clear();
    const int q = target.indexOf('?');
    path = q < 0 ? target : target.left(q);
    if (q < 0)
        return;
    const QList<QByteArray> parts = target.mid(q + 1).split('&');
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray k = eq < 0 ? part : part.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        params.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(v)) });
    }
}

bool HttpRequest::has(const QString &key) const
{
    for (const auto &p : params)
        if (p.first == key)
            return true;
    return false;
}

QString HttpRequest::value(const QString &key) const
{
    for (const auto &p : params)
        if (p.first == key)
            return p.second;
    return QString();
}

QByteArray HttpRequest::loggedTarget() const
{
    const int q = target.indexOf('?');
    if (q < 0)
        return target;
    QList<QByteArray> parts = target.mid(q + 1).split('&');
    for (QByteArray &part : parts) {
        const int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        if (isPasswordKey(QString::fromUtf8(QByteArray::fromPercentEncoding(part.left(eq)))))
            part = part.left(eq) + "=***";
    }
    return target.left(q + 1) + parts.join('&');
}

HttpReply HttpReply::make(const QByteArray &kind, int status, const QByteArray &reason, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.reason = reason;
    r.contentType = kind.contains('/') ? kind : QByteArray("vessaro/") + kind;
    r.body = body;
    return r;
}

QByteArray HttpReply::serialize(bool keepAlive) const
{
    QByteArray phrase = reason.isEmpty() ? defaultReason(status) : reason;
    // The reason phrase carries the server's text to the user; it must
    // never break the status line.
    for (char &c : phrase)
        if (c == '\r' || c == '\n')
            c = ' ';
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}
