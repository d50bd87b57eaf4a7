#include "CompressedBodies.h"

namespace {

// Smaller bodies cost less to compress than to look up and keep.
constexpr qsizetype smallestKept = 256 * 1024;
// What the kept bodies may hold at most, plain and packed together.
constexpr qsizetype mostHeld = 128 * 1024 * 1024;

} // namespace

QByteArray CompressedBodies::compress(const QByteArray &plain)
{
    if (plain.size() < smallestKept)
        return qCompress(plain);
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).plain == plain) {
            kept.move(i, 0);
            return kept.first().packed;
        }
    const QByteArray packed = qCompress(plain);
    const qsizetype size = plain.size() + packed.size();
    if (size > mostHeld)
        return packed;
    while (!kept.isEmpty() && held + size > mostHeld) {
        held -= kept.last().plain.size() + kept.last().packed.size();
        kept.removeLast();
    }
    kept.prepend({ plain, packed });
    held += size;
    return packed;
}
