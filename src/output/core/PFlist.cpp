/*
 * Reads the text of a blinded-field list into heap-allocated specs that the list owns, and answers
 * whether one of them covers a plate. parse splits the text at semicolons and colons and hands
 * each side without a star to readNumbers. isPlateInList also serves parse itself, so the parts
 * already appended decide which plates a later part may still take.
 */
#include "output/core/PFlist.h"

#include "model/RangeList.h"

#include <algorithm>
#include <functional>

namespace {

// The numbers of a range text clamped to [low, high], each once, in the
// order written; false when the text cannot be read.
bool readNumbers(
    const QString &text, unsigned int low, unsigned int high, QList<int> &out, const std::function<bool(int)> &taken)
{
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(text, pos))
        return false;
    for (const Q_UINT32Range *r : std::as_const(list.ranges)) {
        // A range wholly outside the bounds ends with from above to and adds nothing: 600~700
        // within 1 to 501 gives from 600, to 501.
        const unsigned int from = std::max(r->low, low);
        const unsigned int to = std::min(r->high, high);
        for (unsigned int n = from; n <= to && from <= to; ++n) {
            const int v = int(n);
            if (!out.contains(v) && !taken(v))
                out.append(v);
        }
    }
    return true;
}

} // namespace

void PFlist::clear()
{
    qDeleteAll(*this);
    // Qualified because this method hides the base one; a plain clear() would call itself.
    QList<PFspec *>::clear();
}

bool PFlist::isPlateInList(int plate) const
{
    for (const PFspec *s : *this)
        if (s->plates.isEmpty() || s->plates.contains(plate))
            return true;
    return false;
}

bool PFlist::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList sides = part.split(QLatin1Char(':'));
        const QString plateText = sides.at(0).trimmed();
        const QString fieldText = sides.size() > 1 ? sides.at(1).trimmed() : QString();
        auto *spec = new PFspec;
        if (plateText.contains(QLatin1Char('*'))) {
            clear();
            if (fieldText.contains(QLatin1Char('*'))) {
                append(spec);
                return true;
            }
        } else {
            // Plates an earlier part covers are dropped, and the part fails only when none remain:
            // after "1~3:7", the part "3~4:8" keeps plate 4.
            const bool read
                = readNumbers(plateText, 1, 501, spec->plates, [this](int plate) { return isPlateInList(plate); });
            if (!read || spec->plates.isEmpty()) {
                delete spec;
                return false;
            }
        }
        if (!fieldText.contains(QLatin1Char('*'))) {
            const bool read = readNumbers(fieldText, 6, 2000, spec->fields, [](int) { return false; });
            if (!read || spec->fields.isEmpty()) {
                delete spec;
                return false;
            }
        }
        append(spec);
    }
    return !isEmpty();
}
