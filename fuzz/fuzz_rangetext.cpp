// Range texts through the patient range lists and the numeric range lists:
// whatever reads must print, and what prints must read back the same.

#include "model/RangeList.h"
#include "util/RangeLists.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the text into a QByteArray so the C buffer can be freed here. A null result aborts, so an
// empty list must print as a string too.
QByteArray printed(const rl_node *list, int style)
{
    char *text = rl_tostring(list, style);
    if (!text)
        std::abort();
    const QByteArray copy(text);
    std::free(text);
    return copy;
}

template <typename List> void roundTrip(const QString &text)
{
    List list;
    unsigned int pos = 0;
    const bool ok = list.updateList(text, pos);
    // The position is checked before the result, so a failed read may not run past the end of the
    // text either.
    if (pos > unsigned(text.size()))
        std::abort();
    // Printed before the early return, so a list left by a failed read is printed too.
    const QString out = list.GetRangeString();
    if (!ok)
        return;
    List again;
    unsigned int pos2 = 0;
    if (!again.updateList(out, pos2) || again.GetRangeString() != out)
        std::abort();
    if (!list.isEmpty()) {
        if (!list.isInRange(list.getMin()) || !list.isInRange(list.getMax()))
            std::abort();
        if (!list.isIntersecting(&again))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The size cap keeps the int cast in range. The copy ends in a zero byte, which the C reader
    // needs; it stops at the first zero in the input, while the QString below takes the bytes
    // after it too.
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));

    rl_node *list = nullptr;
    const int status = rl_fromstring(&list, input.constData());
    const QByteArray styleOne = printed(list, 1);
    (void)printed(list, 0);
    // A list printed as "*" is not read back.
    if (status == 0 && styleOne != "*") {
        rl_node *again = nullptr;
        if (rl_fromstring(&again, styleOne.constData()) != 0 || printed(again, 1) != styleOne)
            std::abort();
        rl_free(again);
    }

    // A list intersected or united with itself must compare equal to the list.
    rl_node *both = rl_intersect(list, list, 1);
    rl_node *either = rl_union(list, list, 0);
    const unsigned long long before = rl_nvalues(list, 0);
    const unsigned long long merged = rl_nvalues(list, 1);
    if (merged > before || rl_compare(both, either) != 0 || rl_compare(list, either) != 0)
        std::abort();
    if (list && (!rl_contains(list, list->lo) || rl_max(list) < list->hi))
        std::abort();
    // Merged by value, the list is ascending, disjoint and not touching.
    for (const rl_node *n = list; n && n->next; n = n->next) {
        // The first test leaves hi below the next lo, so hi + 1 cannot overflow. 1-3 followed by
        // 4-6 aborts, since 3 + 1 is 4.
        if (n->hi >= n->next->lo || n->hi + 1 == n->next->lo)
            std::abort();
    }
    rl_free(both);
    rl_free(either);
    // The result is stored back in list, so the free below starts from the returned head.
    list = rl_addtofront(list, 1, 2);
    rl_free(list);

    const QString text = QString::fromUtf8(input);
    roundTrip<Q_UINT32RangeList>(text);
    roundTrip<Q_UINT64RangeList>(text);
    return 0;
}
