/*
 * Splits and checks a request's target, masks password values for the log, inflates
 * length-prefixed zlib bodies under a limit, and builds replies with their header block.
 * parseTarget fills the params list that has, value and number read, so it must run before them. A
 * reply's body is either bytes in memory or an open file, and header takes its Content-Length from
 * whichever is set.
 */
#include "HttpMessage.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

namespace {

// Used by header only when the reply brings no reason of its own. An unlisted status gets
// "Status", so the phrase is not empty.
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

} // namespace

namespace {

// Whether the text is plain ASCII with no "%": it decodes to itself.
bool isPlainAscii(QByteArrayView text)
{
    for (const char c : text)
        if (c == '%' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Text with nothing to decode is copied as it is. A "+" stays a plus sign, since percent decoding
// touches only "%" sequences.
QByteArray decoded(QByteArrayView text)
{
    return isPlainAscii(text) ? text.toByteArray() : QByteArray::fromPercentEncoding(text.toByteArray());
}

// Whether a plain ASCII target may name a password field ("pass", "pwd" in
// any letter case): only then is it read a parameter at a time.
bool mayNameSecret(QByteArrayView target)
{
    for (qsizetype i = 0; i < target.size(); ++i) {
        const char c = target.at(i);
        if (c != 'p' && c != 'P')
            continue;
        // The size checks below keep each comparison inside the view, which need not end in a NUL.
        const QByteArrayView rest = target.sliced(i);
        if ((rest.size() >= 4 && qstrnicmp(rest.data(), "pass", 4) == 0)
            || (rest.size() >= 3 && qstrnicmp(rest.data(), "pwd", 3) == 0))
            return true;
    }
    return false;
}

} // namespace

// "/a?x=1&&y" gives the path "/a" and the parameters x = "1" and y = "". When it answers false,
// path is already set and params holds the pairs before the refused one.
bool HttpRequest::parseTarget()
{
    params.clear();
    const int q = target.indexOf('?');
    path = q < 0 ? target : target.left(q);
    if (q < 0)
        return true;
    const QByteArrayView query = QByteArrayView(target).sliced(q + 1);
    // After the last part, from becomes size + 1 and ends the loop. For "x=1&" there is one more
    // round at from = 4, whose empty part is dropped.
    for (qsizetype from = 0; from <= query.size();) {
        qsizetype end = query.indexOf('&', from);
        if (end < 0)
            end = query.size();
        const QByteArrayView part = query.sliced(from, end - from);
        from = end + 1;
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        // The split comes before decoding, so an encoded "&" or "=" stays inside its value:
        // "a=b%3Dc" gives a = "b=c".
        const QByteArray k = decoded(eq < 0 ? part : part.first(eq));
        const QByteArray v = decoded(eq < 0 ? QByteArrayView() : part.sliced(eq + 1));
        // Tested on the decoded bytes, because "%0D" shows no CR until then.
        for (const QByteArray &text : { k, v })
            if (text.contains('\r') || text.contains('\n') || text.contains('\0'))
                return false;
        params.append({ QString::fromUtf8(k), QString::fromUtf8(v) });
    }
    return true;
}

bool HttpRequest::isPlainNumber(const QString &text, quint64 *out, quint64 most)
{
    // The largest quint64, 18446744073709551615, has 20 digits. Leading zeros count towards that
    // length too.
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    // Twenty digits can still overflow: 99999999999999999999 gets this far and is refused through
    // ok.
    const quint64 n = text.toULongLong(&ok);
    ok = ok && n <= most;
    // On failure out keeps what it held.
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

// The first of several equal keys wins. An absent key and one with an empty value look the same
// here; has tells them apart.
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
    // A "%" or a non-ASCII byte forces the slow path even when no password name is seen, since the
    // name may be encoded, as in "p%61ss".
    if (q < 0 || (isPlainAscii(target) && !mayNameSecret(target)))
        return target;
    QList<QByteArray> parts = target.mid(q + 1).split('&');
    for (QByteArray &part : parts) {
        const int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        // Decoded for the test alone: the log keeps the name as sent, so "p%61ss=x" becomes
        // "p%61ss=***".
        if (isSecretName(QString::fromUtf8(QByteArray::fromPercentEncoding(part.left(eq)))))
            part = part.left(eq) + "=***";
    }
    return target.left(q + 1) + parts.join('&');
}

bool HttpRequest::isSecretName(const QString &name)
{
    return name.contains(QLatin1String("pass"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("pwd"), Qt::CaseInsensitive);
}

QByteArray HttpRequest::maskedText(const QByteArray &text)
{
    QString t = QString::fromUtf8(text);
    static const QRegularExpression field(QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_.-]*)[ \t]*[=:][ \t]*([^&\r\n]*))"));
    static const QRegularExpression element(QStringLiteral(R"(<([A-Za-z_][A-Za-z0-9_.-]*)(\s[^>]*)?>([^<]*)</\1\s*>)"));
    const QString mask = QStringLiteral("***");
    // A masked field may bring an element together (a "<" gone from its
    // value), so the passes go on until nothing is left to mask.
    for (int pass = 0; pass < 8; ++pass) {
        // A value that is already the mask does not count as a change; otherwise every text with a
        // masked field would run through all eight passes.
        bool changed = false;
        for (const auto *re : { &field, &element }) {
            QList<QRegularExpressionMatch> hits;
            for (auto it = re->globalMatch(t); it.hasNext();)
                hits.append(it.next());
            // The element pattern's second group is its optional attributes, so its text is the
            // third.
            const int value = re == &element ? 3 : 2;
            // Replaced from the end, so the positions of earlier matches hold.
            for (auto h = hits.crbegin(); h != hits.crend(); ++h)
                if (isSecretName(h->captured(1)) && h->capturedLength(value) > 0 && h->captured(value) != mask) {
                    t.replace(h->capturedStart(value), h->capturedLength(value), mask);
                    changed = true;
                }
        }
        if (!changed)
            break;
    }
    return t.toUtf8();
}

HttpRequest::Inflated HttpRequest::inflate(const QByteArray &compressed, qsizetype limit, QByteArray &out)
{
    out.clear();
    if (compressed.size() < 4)
        return Inflated::Unreadable;
    // Four zero bytes alone are the empty body's form.
    if (compressed.size() == 4)
        return compressed == QByteArray(4, '\0') ? Inflated::Whole : Inflated::Unreadable;
    // What is no zlib stream (method 8, header check) is unreadable whatever
    // length it claims; a stream that claims more than the limit is refused
    // before anything is inflated.
    const auto cmf = quint8(compressed.at(4));
    // The common start 78 9C passes the check: 0x789C is 30876, which is 996 times 31.
    const auto flg = compressed.size() > 5 ? quint8(compressed.at(5)) : 0;
    if (compressed.size() < 6 || (cmf & 0x0f) != 8 || (cmf * 256 + flg) % 31 != 0)
        return Inflated::Unreadable;
    const quint32 claimed = qFromBigEndian<quint32>(compressed.constData());
    if (qint64(claimed) > qint64(limit))
        return Inflated::TooLarge;
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return Inflated::Unreadable;
    // zlib's stream starts after the four length bytes. The const_cast only suits zlib's pointer
    // type; the input is read, not written.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    z.avail_in = uInt(compressed.size() - 4);
    // The claimed length only sizes the first buffer: the content decides,
    // and it is cut off at the limit.
    constexpr qsizetype step = 64 * 1024;
    // One byte beyond the limit is allowed for, so that content too long shows itself. With a
    // claim of 10 and a limit of 4096, the first buffer is min(65536, 4097) = 4097 bytes.
    out.resize(qMin<qsizetype>(qMax<qsizetype>(claimed, step), limit + 1));
    Inflated result = Inflated::Unreadable;
    for (;;) {
        if (qsizetype(z.total_out) == out.size()) {
            if (out.size() > limit) {
                result = Inflated::TooLarge;
                break;
            }
            // Grows by half or by 64 KiB, whichever is more: 64 KiB becomes 128 KiB, 256 KiB
            // becomes 384 KiB, unless the limit cuts it shorter.
            out.resize(qMin<qsizetype>(out.size() + qMax(step, out.size() / 2), limit + 1));
        }
        // Set anew each round, because the resize may have moved the buffer.
        z.next_out = reinterpret_cast<Bytef *>(out.data() + z.total_out);
        z.avail_out = uInt(out.size() - qsizetype(z.total_out));
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        // Content of exactly limit bytes still passes; the extra byte is what refuses it.
        if (qsizetype(z.total_out) > limit) {
            result = Inflated::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = Inflated::Whole;
            break;
        }
        // Z_BUF_ERROR with the buffer full only asks for more room. With room left it means the
        // input ended before the stream did, and the result stays Unreadable.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0))
            break;
    }
    const qsizetype produced = qsizetype(z.total_out);
    inflateEnd(&z);
    // No partial content is handed out: out is empty after any failure.
    if (result != Inflated::Whole) {
        out.clear();
        out.squeeze();
        return result;
    }
    out.resize(produced);
    return result;
}

HttpReply HttpReply::make(const QByteArray &kind, int status, const QByteArray &reason, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.reason = reason;
    // A kind with a "/" is taken as a full content type; any other gets the program's own prefix.
    r.contentType = kind.contains('/') ? kind : QByteArray("vessaro/") + kind;
    r.body = body;
    return r;
}

// On false the reply is left as it was. A file of exactly readAtOnce bytes is still read into
// memory.
bool HttpReply::setFileBody(const QString &path)
{
    auto f = std::make_shared<QFile>(path);
    if (!f->open(QIODevice::ReadOnly))
        return false;
    if (f->size() <= readAtOnce) {
        body = f->readAll();
        // An earlier file must go, or bodyLength would report its length instead of the new
        // body's.
        file.reset();
        return true;
    }
    body.clear();
    // Read before the move below, which leaves f empty.
    fileLength = f->size();
    file = std::move(f);
    return true;
}

HttpReply HttpReply::stored(const QByteArray &kind, const QString &path, const QByteArray &missing)
{
    HttpReply r = make(kind, 200, "OK");
    // A failed open discards r and builds a fresh 404, so nothing of the 200 reply remains.
    return r.setFileBody(path) ? r : make(kind, 404, missing);
}

QByteArray HttpReply::header(bool keepAlive) const
{
    QByteArray phrase = reason.isEmpty() ? defaultReason(status) : reason;
    // The reason phrase carries the server's text to the user; it must
    // never break the status line.
    for (char &c : phrase)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // Nor may a content type ever carry a header of its own.
    QByteArray type = contentType;
    // A space counts as well, so "text/plain; charset=utf-8" would be replaced whole.
    for (const char c : type)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) {
            type = "vessaro/error";
            break;
        }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n";
    if (!type.isEmpty())
        out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(bodyLength()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}
