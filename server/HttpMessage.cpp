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
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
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

bool HttpRequest::parseTarget()
{
    params.clear();
    const int q = target.indexOf('?');
    path = q < 0 ? target : target.left(q);
    if (q < 0)
        return true;
    const QList<QByteArray> parts = target.mid(q + 1).split('&');
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray k = QByteArray::fromPercentEncoding(eq < 0 ? part : part.left(eq));
        const QByteArray v = QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : part.mid(eq + 1));
        for (const QByteArray &text : { k, v })
            if (text.contains('\r') || text.contains('\n') || text.contains('\0'))
                return false;
        params.append({ QString::fromUtf8(k), QString::fromUtf8(v) });
    }
    return true;
}

bool HttpRequest::isPlainNumber(const QString &text, quint64 *out)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const quint64 n = text.toULongLong(&ok);
    if (ok && out)
        *out = n;
    return ok;
}

bool HttpRequest::number(const QString &key, quint64 &out) const
{
    return has(key) && isPlainNumber(value(key), &out);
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
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // Nor may a content type ever carry a header of its own.
    QByteArray type = contentType;
    for (const char c : type)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) {
            type = "vessaro/error";
            break;
        }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n";
    if (!type.isEmpty())
        out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}
