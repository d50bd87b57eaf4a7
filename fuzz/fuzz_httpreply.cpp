// Feeds arbitrary bytes to the transport's reply parser, as one stream of
// keep-alive replies cut at points the input chooses.

#include "net/HttpReplyParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size, so replies split anywhere.
    const qsizetype step = qsizetype(data[0] % 17) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype total = qsizetype(size - 1);

    HttpReplyParser parser;
    QByteArray body;
    qsizetype at = 0;
    int replies = 0;
    while (at < total) {
        const qsizetype n = qMin(step, total - at);
        const qsizetype used = parser.feed(bytes + at, n, &body);
        if (used < 0 || used > n)
            std::abort();
        at += used;
        if (parser.hasFailed())
            break;
        if (parser.isDone()) {
            if (parser.statusCode() < 200 || parser.statusCode() > 999)
                std::abort();
            parser.reset();
            body.clear();
            ++replies;
            continue;
        }
        if (used == 0)
            std::abort(); // no progress without an end or an error
    }
    parser.closed();
    (void)replies;
    return 0;
}
