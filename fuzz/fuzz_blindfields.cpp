// The blinded-field list on any text: whatever it reads stays
// within the plates and fields that may be blinded, names every plate in
// one part only, and a success always holds a part.

#include "output/core/PFlist.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    PFlist list;
    const bool ok = list.parse(text);
    if (ok && list.isEmpty())
        std::abort();
    QSet<int> plates;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const PFspec *s = list.at(i);
        // A part covering every plate stands alone: it drops the parts
        // before it, and every plate of a later one is taken already.
        if (s->plates.isEmpty() && list.size() != 1)
            std::abort();
        for (int p : s->plates) {
            if (p < 1 || p > 501 || plates.contains(p))
                std::abort();
            plates.insert(p);
        }
        QSet<int> fields;
        for (int f : s->fields) {
            if (f < 6 || f > 2000 || fields.contains(f))
                std::abort();
            fields.insert(f);
        }
        if (!list.isPlateInList(s->plates.isEmpty() ? 1 : s->plates.first()))
            std::abort();
    }
    return 0;
}
