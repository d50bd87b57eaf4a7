// The stand-in server's readers of request bodies: a compressed body
// inflated under a small limit, and a body with its passwords masked.
// Inflating never gives more than the limit, and what it gives whole is what
// qUncompress reads; masking leaves nothing to mask a second time.

#include "FuzzCheck.h"

#include "HttpMessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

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
    return 0;
}
