#pragma once

// UTF-8 texts as NUL-terminated 8-bit strings, counted and cut by characters
// rather than bytes, and the class and case of a code point, for the text
// values of the edit-check interpreter. A character is a byte that is not a
// continuation byte (0x80 to 0xBF) with the continuation bytes behind it, so
// no function here cuts a text inside a character.

// Number of continuation bytes that follow each lead byte: 0 for ASCII, 1 to
// 3 for multi-byte leads, -2 for a continuation byte, -1 for bytes that never
// occur in UTF-8 (0xC0, 0xC1, 0xF5 to 0xFF).
extern const short utf8_map[256];

// Character classes of charinfo.
enum {
    CI_UPPER = 1, // Lu, Lt; mapping: simple lower case
    CI_LOWER = 2, // Ll; mapping: simple upper case
    CI_PUNCT = 3, // P*
    CI_WHITE = 4, // Zs, Zl, Zp, tab, line feed, form feed, carriage return
    CI_NUMBER = 5, // N*; mapping: the other case, where there is one
    CI_SYMBOL = 6, // S*; mapping: the other case, where there is one
};

// Code point, class, mapping (0 for none), sorted by code point.
extern const unsigned int charinfo[][3];
extern const unsigned int charinfo_count;

// Orders two charinfo entries (or a code point key and an entry) by code
// point: -1, 0 or 1.
int ci_compare(const void *a, const void *b);

// 1 when every lead byte is followed by its continuation bytes, else 0.
int utf8_is_valid(const char *s);
int utf8_strlen(const char *s);
// Ends the string after limit characters (empty when limit <= 0).
void utf8_limitstr(char *s, int limit);
// Bytes of the first count characters.
int utf8_nchar2bytes(const char *s, int count);
// The characters first to first + count - 1 in a new string (malloc); the
// caller releases it with free().
char *utf8_substr(const char *s, int first, int count);
// The code points of the text, ended by 0, in a new array (malloc); the caller
// releases it with free(). A sequence cut short ends the array.
int *utf8_decode(const char *s);

unsigned int unicode_tolower(unsigned int c);
unsigned int unicode_toupper(unsigned int c);
int unicode_iswhite(unsigned int c);
int unicode_isalnum(unsigned int c);
int unicode_ispunct(unsigned int c);
