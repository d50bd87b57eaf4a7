/*
 * Reads and writes single values of a jansson tree and converts between JSON types and Qt types.
 * The keyed getters look the key up, or take null for a null object, and leave the type check and
 * default to the reader of a found value. The setters hand each new value over to the object, so
 * callers have nothing to release.
 */
#include "setup/SetupJson.h"

#include <cstring>

namespace setupjson {

bool boolOf(const json_t *value)
{
    return value && json_is_true(value);
}

QString stringOf(const json_t *value)
{
    if (!value || !json_is_string(value))
        return QString();
    return QString::fromUtf8(json_string_value(value), qsizetype(json_string_length(value)));
}

long long numberOf(const json_t *value, long long fallback)
{
    if (!value || !json_is_integer(value))
        return fallback;
    return json_integer_value(value);
}

bool getBoolValue(const json_t *object, const char *key)
{
    return boolOf(object ? json_object_get(object, key) : nullptr);
}

QString getStringValue(const json_t *object, const char *key)
{
    return stringOf(object ? json_object_get(object, key) : nullptr);
}

QString getStringValue(const json_t *object, const char *key, int limit)
{
    return cutText(getStringValue(object, key), limit);
}

long long getNumberValue(const json_t *object, const char *key, long long fallback)
{
    return numberOf(object ? json_object_get(object, key) : nullptr, fallback);
}

bool hasNumber(const json_t *object, const char *key)
{
    const json_t *v = object ? json_object_get(object, key) : nullptr;
    return v && json_is_integer(v);
}

void setStringValue(json_t *object, const char *key, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Passing the length keeps text with an embedded NUL whole.
    json_object_set_new_nocheck(object, key, json_stringn_nocheck(utf8.constData(), size_t(utf8.size())));
}

void setStringValue(json_t *object, const char *key, const char *text)
{
    json_object_set_new_nocheck(object, key, json_string(text ? text : ""));
}

void setNumberValue(json_t *object, const char *key, long long value)
{
    json_object_set_new_nocheck(object, key, json_integer(json_int_t(value)));
}

void setBoolValue(json_t *object, const char *key, bool flag)
{
    json_object_set_new_nocheck(object, key, flag ? json_true() : json_false());
}

QString cutText(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int keep = limit;
    // With a limit of 3, two letters followed by a surrogate pair are cut to 2 units, because unit
    // 3 is the first half of the pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

unsigned int readBitmap(const json_t *object, const char *key)
{
    return bitmapOf(object ? json_object_get(object, key) : nullptr);
}

unsigned int bitmapOf(const json_t *value)
{
    if (!value || !json_is_string(value))
        return 0;
    const char *digits = json_string_value(value);
    const size_t length = json_string_length(value);
    if (length == 0)
        return 0;
    unsigned int word = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = digits[i];
        // One stray character makes the whole word 0, not just its own bit; "101" reads as 5.
        if (c != '0' && c != '1')
            return 0;
        // Digits beyond the 32 bits of the word fall off the top.
        word = (word << 1) | unsigned(c - '0');
    }
    return word;
}

QString bitmapText(unsigned int word)
{
    char digits[33];
    // Bit 31 goes to index 0 and bit 0 to index 31, the order bitmapOf() reads back.
    for (int bit = 31; bit >= 0; --bit)
        digits[31 - bit] = (word >> bit) & 1u ? '1' : '0';
    digits[32] = '\0';
    return QString::fromLatin1(digits, 32);
}

int labelIndex(const QString &text, const char *const *table, int count)
{
    // The match is exact, including case, and the first of equal labels wins.
    for (int i = 0; i < count; ++i)
        if (text == QLatin1String(table[i]))
            return i;
    return -1;
}

QStringList &recoveryErrors()
{
    // One list for the whole process, built on the first call and returned by reference, so
    // messages pile up until a caller clears it.
    static QStringList messages;
    return messages;
}

} // namespace setupjson
