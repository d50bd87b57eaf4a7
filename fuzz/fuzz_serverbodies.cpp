// The stand-in server's readers of request bodies: a compressed body
// inflated under a small limit, and a body with its passwords masked.
// Inflating never gives more than the limit, and what it gives whole is what
// qUncompress reads; masking leaves nothing to mask a second time. The input
// read as a request target gives the parameters and the logged target that
// decoding each part, and masking each password name, give.

#include "FuzzCheck.h"

#include "HttpMessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// The target's parameters, each part of the query decoded on its own.
bool plainParams(const QByteArray &target, QList<QPair<QString, QString>> &out)
{
    const int q = target.indexOf('?');
    if (q < 0)
        return true;
    for (const QByteArray &part : target.mid(q + 1).split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray k = QByteArray::fromPercentEncoding(eq < 0 ? part : part.left(eq));
        const QByteArray v = QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : part.mid(eq + 1));
        for (const QByteArray &text : { k, v })
            if (text.contains('\r') || text.contains('\n') || text.contains('\0'))
                return false;
        out.append({ QString::fromUtf8(k), QString::fromUtf8(v) });
    }
    return true;
}

// The target with the value of every password-like parameter as "***".
QByteArray plainLogged(const QByteArray &target)
{
    const int q = target.indexOf('?');
    if (q < 0)
        return target;
    QList<QByteArray> parts = target.mid(q + 1).split('&');
    for (QByteArray &part : parts) {
        const int eq = part.indexOf('=');
        if (eq >= 0 && HttpRequest::isSecretName(QString::fromUtf8(QByteArray::fromPercentEncoding(part.left(eq)))))
            part = part.left(eq) + "=***";
    }
    return target.left(q + 1) + parts.join('&');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr qsizetype limit = 64 * 1024;
    QByteArray out;
    const HttpRequest::Inflated result = HttpRequest::inflate(input, limit, out);
    ostfuzz::check(out.size() <= limit);
    if (result != HttpRequest::Inflated::Whole)
        ostfuzz::check(out.isEmpty());
    else if (!out.isEmpty())
        ostfuzz::check(qUncompress(input) == out);

    const QByteArray masked = HttpRequest::maskedText(input);
    ostfuzz::check(HttpRequest::maskedText(masked) == masked);

    HttpRequest request;
    request.target = input;
    QList<QPair<QString, QString>> params;
    const bool plain = plainParams(input, params);
    ostfuzz::check(request.parseTarget() == plain);
    if (plain)
        ostfuzz::check(request.params == params);
    ostfuzz::check(request.loggedTarget() == plainLogged(input));
    return 0;
}
