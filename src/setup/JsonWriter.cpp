/*
 * Builds JSON text by appending to one byte buffer, steered by a stack of open levels that counts
 * the entries written in each. Whoever writes an entry also writes the comma and line break in
 * front of it: key() in an object, beforeValue() in an array. Calls must nest properly, since
 * key(), endObject() and endArray() need a level that is still open.
 */
#include "setup/JsonWriter.h"

#include <cstring>

namespace setupjson {

JsonWriter::JsonWriter(bool indented)
    : indent(indented)
{
    levels.reserve(16);
}

void JsonWriter::newline()
{
    if (!indent)
        return;
    out += '\n';
    // Two spaces per open level: with two levels open the next entry starts after four.
    out.append(qsizetype(2 * levels.size()), ' ');
}

void JsonWriter::beforeValue()
{
    // key() has already counted this entry and written its comma, so counting again here would put
    // a comma between key and value.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (levels.isEmpty())
        return;
    Level &level = levels.last();
    if (level.count++ > 0)
        out += ',';
    newline();
}

void JsonWriter::beginObject()
{
    beforeValue();
    out += '{';
    levels.append({ true, 0 });
}

void JsonWriter::endObject()
{
    // Read before the level is popped. An empty object stays {} on one line even when indenting.
    const bool any = levels.last().count > 0;
    levels.removeLast();
    if (any)
        newline();
    out += '}';
}

void JsonWriter::beginArray()
{
    beforeValue();
    out += '[';
    levels.append({ false, 0 });
}

void JsonWriter::endArray()
{
    const bool any = levels.last().count > 0;
    levels.removeLast();
    if (any)
        newline();
    out += ']';
}

void JsonWriter::key(const char *name)
{
    Level &level = levels.last();
    if (level.count++ > 0)
        out += ',';
    newline();
    escaped(name, qsizetype(std::strlen(name)));
    out += indent ? ": " : ":";
    afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    const QByteArray utf8 = text.toUtf8();
    escaped(utf8.constData(), utf8.size());
}

void JsonWriter::value(const char *text)
{
    beforeValue();
    const char *t = text ? text : "";
    escaped(t, qsizetype(std::strlen(t)));
}

void JsonWriter::value(long long number)
{
    beforeValue();
    // The longest number takes 19 digits and a sign, so 24 bytes suffice.
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    // Negating as unsigned also works for the smallest long long, which has no positive
    // counterpart.
    unsigned long long magnitude = number < 0 ? 0ull - static_cast<unsigned long long>(number) : number;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--p = '-';
    out.append(p, end - p);
}

void JsonWriter::boolean(bool flag)
{
    beforeValue();
    out += flag ? "true" : "false";
}

void JsonWriter::escaped(const char *utf8, qsizetype length)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Bytes of multi-byte UTF-8 characters are 0x80 or above and pass through unchanged.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8 + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            const char code[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 15] };
            out.append(code, 6);
        }
        }
    }
    out.append(utf8 + plainFrom, length - plainFrom);
    out += '"';
}

} // namespace setupjson
