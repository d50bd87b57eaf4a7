/*
 * Reads, writes, sorts, merges, intersects and compares lists of closed number ranges.
 * rl_fromstring, rl_intersect and rl_union build fresh lists, while the sorts, rl_coalesce,
 * rl_compare and a merging rl_nvalues change the caller's own list. Sorting moves values between
 * nodes and merging deletes only later nodes, so a caller's pointer to the first node stays valid,
 * though one to a later node may not. The range tests expect lo not above hi, which rl_fromstring
 * ensures for what it reads.
 */
#include "util/RangeLists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr unsigned long long MaxValue = std::numeric_limits<unsigned long long>::max();

struct Contents
{
    unsigned int pos;
    unsigned long long lo;
    unsigned long long hi;
};

rl_node *newNode(unsigned long long lo, unsigned long long hi, unsigned int pos)
{
    return new rl_node { nullptr, pos, lo, hi };
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Sorting exchanges the contents of the nodes, never the links, so the first
// node stays the caller's first node.
template <typename Less> void sortContents(rl_node *list, Less less)
{
    std::vector<Contents> all;
    for (const rl_node *n = list; n; n = n->next)
        all.push_back({ n->pos, n->lo, n->hi });
    // Entries that compare equal keep their order because the sort is stable.
    std::stable_sort(all.begin(), all.end(), less);
    size_t i = 0;
    for (rl_node *n = list; n; n = n->next, ++i) {
        n->pos = all[i].pos;
        n->lo = all[i].lo;
        n->hi = all[i].hi;
    }
}

// Appends to a list under construction through its tail.
struct Builder
{
    rl_node *head = nullptr;
    rl_node *tail = nullptr;

    rl_node *append(unsigned long long lo, unsigned long long hi, unsigned int pos)
    {
        rl_node *n = newNode(lo, hi, pos);
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
        return n;
    }
};

} // namespace

// Walks the text once, with last holding the previous token and open the range that a dash may
// still extend. Blanks leave both alone, so "1 - 3" is one range and "1 2" is two.
int rl_fromstring(rl_node **list, const char *text)
{
    *list = nullptr;
    if (!text || !*text)
        return 0;
    if (std::strcmp(text, "*") == 0) {
        *list = newNode(0, RL_ALL_HI, 0);
        return 0;
    }

    enum Last { Start, Number, Dash, Comma };
    Builder built;
    rl_node *open = nullptr; // the range a dash extends
    Last last = Start;
    unsigned int pos = 0;
    int result = 0;
    for (const char *p = text; *p;) {
        const char c = *p;
        if (isSpace(c)) {
            ++p;
        } else if (c >= '0' && c <= '9') {
            unsigned long long value = 0;
            for (; *p >= '0' && *p <= '9'; ++p) {
                const unsigned digit = unsigned(*p - '0');
                // A number beyond 64 bits cannot be read.
                if (value > (MaxValue - digit) / 10) {
                    result = 1;
                    break;
                }
                value = value * 10 + digit;
            }
            if (result)
                break;
            if (last == Dash) {
                open->hi = value;
                // A reversed range is turned round: "12-10" is stored as 10-12.
                if (open->hi < open->lo)
                    std::swap(open->lo, open->hi);
                // Closing the range here makes a second dash an error, as in "1-3-5".
                open = nullptr;
            } else {
                open = built.append(value, value, pos++);
            }
            last = Number;
        } else if (c == '-' || c == '~') {
            if (!open || last == Dash) {
                result = 1;
                break;
            }
            last = Dash;
            ++p;
        } else if (c == ',') {
            if (last == Comma || last == Dash) {
                result = 1;
                break;
            }
            open = nullptr;
            last = Comma;
            ++p;
        } else {
            result = 1;
            break;
        }
    }
    // Text that ends on a dash or a comma is incomplete; "5-" gives 1 with 5 still in the list.
    if (last == Dash || last == Comma)
        result = 1;
    *list = built.head;
    return result;
}

// For 5 and 1-3, style 0 gives "5 5|1 3|" and style 1 gives "5, 1-3". An empty list or another
// style gives an empty string; null comes back only when malloc fails.
char *rl_tostring(const rl_node *list, int style)
{
    std::string text;
    if (list && style == 1 && list->lo == 0 && list->hi == RL_ALL_HI) {
        text = "*";
    } else if (style == 0 || style == 1) {
        char buf[64];
        for (const rl_node *n = list; n; n = n->next) {
            if (style == 0) {
                std::snprintf(buf, sizeof buf, "%llu %llu|", n->lo, n->hi);
            } else {
                if (n != list)
                    text += ", ";
                if (n->lo == n->hi)
                    std::snprintf(buf, sizeof buf, "%llu", n->lo);
                else
                    std::snprintf(buf, sizeof buf, "%llu-%llu", n->lo, n->hi);
            }
            text += buf;
        }
    }
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Without merge, a value covered by two ranges counts twice: 1-3 and 3-5 give 6, or 5 after
// merging. A total beyond 64 bits is returned as the largest value.
unsigned long long rl_nvalues(rl_node *list, int merge)
{
    if (merge)
        rl_coalesce(list, 0);
    unsigned long long count = 0;
    for (const rl_node *n = list; n; n = n->next) {
        const unsigned long long span = n->hi - n->lo;
        // Only the range of every 64-bit value would not fit.
        if (span == MaxValue || count > MaxValue - span - 1)
            return MaxValue;
        count += span + 1;
    }
    return count;
}

void rl_sortbyvalue(rl_node *list)
{
    sortContents(list, [](const Contents &a, const Contents &b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; });
}

void rl_sortbypos(rl_node *list)
{
    sortContents(
        list, [](const Contents &a, const Contents &b) { return a.pos != b.pos ? a.pos < b.pos : a.lo < b.lo; });
}

// After a join r stays in place and is tested against its new neighbour, so a chain collapses in
// one pass: 1-3, 4-6, 6-9 becomes 1-9. Only neighbours in the sorted order are compared.
void rl_coalesce(rl_node *list, int bypos)
{
    if (bypos)
        rl_sortbypos(list);
    else
        rl_sortbyvalue(list);
    for (rl_node *r = list; r && r->next;) {
        rl_node *s = r->next;
        const bool overlap = s->lo <= r->hi && r->lo <= s->hi;
        // Without the test against MaxValue, hi + 1 would wrap to 0 and seem to touch a range
        // starting there.
        const bool touchAfter = r->hi != MaxValue && r->hi + 1 == s->lo;
        const bool touchBefore = !bypos && s->hi != MaxValue && s->hi + 1 == r->lo;
        if (overlap || touchAfter || touchBefore) {
            r->lo = std::min(r->lo, s->lo);
            r->hi = std::max(r->hi, s->hi);
            // The joined range takes the earlier position, which rl_union relies on to restore the
            // given order.
            r->pos = std::min(r->pos, s->pos);
            r->next = s->next;
            delete s;
        } else {
            r = s;
        }
    }
}

// Tests each pair of ranges: 1-10 with 5-20 gives 5-10, carrying the position from a.
rl_node *rl_intersect(const rl_node *a, const rl_node *b, int bypos)
{
    Builder built;
    for (const rl_node *rb = b; rb; rb = rb->next) {
        for (const rl_node *ra = a; ra; ra = ra->next) {
            if (ra->lo <= rb->hi && rb->lo <= ra->hi)
                built.append(std::max(ra->lo, rb->lo), std::min(ra->hi, rb->hi), ra->pos);
        }
    }
    rl_coalesce(built.head, bypos);
    return built.head;
}

rl_node *rl_union(const rl_node *a, const rl_node *b, int bypos)
{
    Builder built;
    unsigned int pos = 0;
    for (const rl_node *n = a; n; n = n->next)
        built.append(n->lo, n->hi, pos++);
    for (const rl_node *n = b; n; n = n->next)
        built.append(n->lo, n->hi, pos++);
    // Merging by value first brings touching ranges together wherever they were given: 10-12 with
    // 1-3 and 13 becomes 1-3 and 10-13, and by position 10-13 then leads.
    rl_coalesce(built.head, 0);
    if (bypos)
        rl_sortbypos(built.head);
    return built.head;
}

// The merge lets differently cut lists compare equal, as 1-3 with 4-6 against 1-6. A list that is
// the beginning of the other one is smaller.
int rl_compare(rl_node *a, rl_node *b)
{
    rl_coalesce(a, 0);
    rl_coalesce(b, 0);
    for (; a && b; a = a->next, b = b->next) {
        if (a->lo != b->lo)
            return a->lo < b->lo ? -1 : 1;
        if (a->hi != b->hi)
            return a->hi < b->hi ? -1 : 1;
    }
    if (a)
        return 1;
    if (b)
        return -1;
    return 0;
}

// Gives 0 for the empty list, the same as for a list that holds only 0.
unsigned long long rl_max(const rl_node *list)
{
    unsigned long long high = 0;
    for (const rl_node *n = list; n; n = n->next)
        high = std::max(high, n->hi);
    return high;
}

int rl_contains(const rl_node *list, unsigned long long value)
{
    for (const rl_node *n = list; n; n = n->next) {
        if (n->lo <= value && value <= n->hi)
            return 1;
    }
    return 0;
}

rl_node *rl_addtofront(rl_node *list, unsigned long long lo, unsigned long long hi)
{
    // The new node takes a position one above the old first, so sorting by position puts it behind
    // that node.
    rl_node *n = newNode(lo, hi, list ? list->pos + 1 : 1);
    n->next = list;
    return n;
}

rl_node *rl_free(rl_node *list)
{
    while (list) {
        rl_node *next = list->next;
        delete list;
        list = next;
    }
    return nullptr;
}
