/*
 * Counts, cuts and decodes UTF-8 strings, and looks up the class and case of code points. The
 * cutting functions all rest on utf8_nchar2bytes(), which turns a number of characters into a
 * number of bytes. The class and case functions rest on a binary search of charinfo, which must
 * stay sorted by code point. Nothing here changes shared data, and the two functions that allocate
 * return nullptr when memory runs out.
 */
#include "util/Utf8Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

const short utf8_map[256] = {
    // 0x00 - 0x7F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    // 0x80 - 0xBF: continuation bytes
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, //
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, //
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, //
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, //
    // 0xC0 - 0xDF: 0xC0 and 0xC1 could only start overlong forms
    -1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, //
    // 0xE0 - 0xEF
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, //
    // 0xF0 - 0xFF: above 0xF4 lies beyond U+10FFFF
    3, 3, 3, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
};

const unsigned int charinfo[][3] = {
#include "util/Utf8CharInfo.inc"
};
const unsigned int charinfo_count = sizeof charinfo / sizeof charinfo[0];

namespace {

bool isContinuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

const unsigned int *lookup(unsigned int c)
{
    // The key is a bare code point and an entry begins with its own, so ci_compare() can read the
    // first number of either.
    return static_cast<const unsigned int *>(
        std::bsearch(&c, charinfo, charinfo_count, sizeof charinfo[0], ci_compare));
}

unsigned int classOf(unsigned int c)
{
    const unsigned int *entry = lookup(c);
    // 0 is none of the CI_ classes, so a code point without an entry fails each class test.
    return entry ? entry[1] : 0;
}

} // namespace

int ci_compare(const void *a, const void *b)
{
    const unsigned int x = *static_cast<const unsigned int *>(a);
    const unsigned int y = *static_cast<const unsigned int *>(b);
    // Compared rather than subtracted: an unsigned difference would wrap.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int utf8_is_valid(const char *s)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        const int follow = utf8_map[*p++];
        // Refuses both a byte that never occurs (-1) and a continuation byte without a lead (-2).
        if (follow < 0)
            return 0;
        for (int i = 0; i < follow; ++i) {
            // The closing NUL is no continuation byte, so a sequence cut off by the end of the
            // text returns here before anything behind it is read.
            if (!isContinuation(*p++))
                return 0;
        }
    }
    return 1;
}

// Every byte but the continuation bytes (10xxxxxx), eight bytes at a time:
// the edit checks' length() runs in their tightest loops.
int utf8_strlen(const char *s)
{
    const size_t n = std::strlen(s);
    size_t continuation = 0;
    size_t i = 0;
    // One bit for each continuation byte, at its foot; their sum in the top byte.
    auto count = [](uint64_t w) {
        // Keeps bit 7 of each byte whose bit 6 is clear: of C3 A9, only A9 counts. The
        // multiplication adds the eight bits into the top byte, where a sum of at most 8 fits.
        return size_t(((((w & ~(w << 1)) & 0x8080808080808080ull) >> 7) * 0x0101010101010101ull) >> 56);
    };
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // memcpy allows the read at an address that is not aligned.
        std::memcpy(&w, s + i, 8);
        continuation += count(w);
    }
    if (i < n && n >= 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        // The last eight bytes, without those counted already.
        uint64_t w;
        std::memcpy(&w, s + n - 8, 8);
        // With n = 11 and i = 8 the word holds bytes 3 to 10, and a shift by 40 bits drops the
        // five counted before. As 1 to 7 bytes remain, the shift stays between 8 and 56.
        return int(n - continuation - count(w >> (8 * (8 - (n - i)))));
    }
    for (; i < n; ++i)
        continuation += isContinuation(static_cast<unsigned char>(s[i]));
    return int(n - continuation);
}

int utf8_nchar2bytes(const char *s, int count)
{
    if (count <= 0)
        return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    int chars = 0;
    int i = 0;
    for (; p[i]; ++i) {
        if (!isContinuation(p[i])) {
            // Stops at the lead byte of the next character, so the last one counted keeps its
            // continuation bytes: two characters of 61 C3 A9 62 take 3 bytes. A count beyond the
            // text gives its whole length.
            if (chars == count)
                break;
            ++chars;
        }
    }
    return i;
}

void utf8_limitstr(char *s, int limit)
{
    // The index is at most that of the old NUL, so the write stays within the string.
    s[utf8_nchar2bytes(s, limit)] = '\0';
}

char *utf8_substr(const char *s, int first, int count)
{
    // A negative first becomes 0 without shortening count: -2 and 3 give the first three
    // characters.
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    // A first beyond the end lands on the NUL and gives an empty string.
    const int start = utf8_nchar2bytes(s, first);
    const int len = utf8_nchar2bytes(s + start, count);
    char *out = static_cast<char *>(std::malloc(size_t(len) + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, s + start, size_t(len));
    out[len] = '\0';
    return out;
}

int *utf8_decode(const char *s)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    // utf8_strlen() counts the bytes that are not continuation bytes, and each slot filled below
    // starts at such a byte, so the array has room for them and the closing 0.
    int *out = static_cast<int *>(std::malloc((size_t(utf8_strlen(s)) + 1) * sizeof(int)));
    if (!out)
        return nullptr;
    int n = 0;
    while (*p) {
        const unsigned char b = *p;
        int follow;
        int cp;
        if (b < 0x80) {
            follow = 0;
            cp = b;
        } else if (b < 0xC0) {
            // A continuation byte that no lead byte claimed has no slot: skip it.
            ++p;
            continue;
        } else if (b < 0xE0) {
            follow = 1;
            cp = b & 0x1F;
        } else if (b < 0xF0) {
            follow = 2;
            cp = b & 0x0F;
        } else if (b < 0xF8) {
            follow = 3;
            cp = b & 0x07;
        } else {
            // Begins no sequence: the replacement character takes its slot.
            follow = 0;
            cp = 0xFFFD;
        }
        ++p;
        bool complete = true;
        for (int i = 0; i < follow; ++i, ++p) {
            if (!isContinuation(*p)) {
                complete = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (!complete)
            break;
        out[n++] = cp;
    }
    out[n] = 0;
    return out;
}

unsigned int unicode_tolower(unsigned int c)
{
    const unsigned int *entry = lookup(c);
    // The class is tested too, because numbers and symbols may carry a mapping whose direction is
    // not recorded; they come back unchanged, as does a letter with mapping 0.
    return (entry && entry[1] == CI_UPPER && entry[2]) ? entry[2] : c;
}

unsigned int unicode_toupper(unsigned int c)
{
    const unsigned int *entry = lookup(c);
    return (entry && entry[1] == CI_LOWER && entry[2]) ? entry[2] : c;
}

int unicode_iswhite(unsigned int c)
{
    return classOf(c) == CI_WHITE ? 1 : 0;
}

int unicode_isalnum(unsigned int c)
{
    const unsigned int k = classOf(c);
    return (k == CI_UPPER || k == CI_LOWER || k == CI_NUMBER) ? 1 : 0;
}

int unicode_ispunct(unsigned int c)
{
    const unsigned int k = classOf(c);
    return (k == CI_PUNCT || k == CI_SYMBOL) ? 1 : 0;
}
