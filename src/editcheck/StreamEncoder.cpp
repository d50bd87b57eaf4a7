/*
 * Scans edit-check source once from left to right and appends one stream item per token: a code
 * byte from StreamCodes.h, then the payload that code calls for. The append methods hold the byte
 * layout and encode() the lexical rules. Words and operators are looked up in one spelling table,
 * built once and then only read; what it lacks becomes an identifier or a bare character item. A
 * failed encode leaves an empty stream, never a partial one.
 */
#include "editcheck/StreamEncoder.h"

#include "editcheck/StreamCodes.h"

#include <QHash>

#include <cstring>
#include <limits>

namespace {

// Filled from kCodes on the first call and kept from then on. If two entries shared a source
// spelling the later one would win, so spellings there must stay unique.
const QHash<QByteArray, int> &spellingCodes()
{
    static const QHash<QByteArray, int> table = [] {
        QHash<QByteArray, int> t;
        for (const ecstream::CodeEntry &e : ecstream::kCodes)
            t.insert(QByteArray(e.source), e.code);
        return t;
    }();
    return table;
}

// ASCII only, whatever the locale: a byte of 0x80 or more is never part of a word, and encode()
// refuses it outside strings, character constants and comments.
bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes the low bytes of v, highest first: 300 in 4 bytes becomes 00 00 01 2c.
void appendBigEndian(QByteArray &s, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        s.append(char((v >> (8 * i)) & 0xff));
}

// One escape of a string or character constant; -1 when the source ends.
int unescape(const QByteArray &src, qsizetype &i)
{
    if (i >= src.size())
        return -1;
    char c = src[i++];
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    case '0':
        return 0;
    default:
        // Covers the backslash and both quotes too. The cast keeps byte 0xff at 255, apart from
        // the -1 that marks the end of the source.
        return static_cast<unsigned char>(c);
    }
}

} // namespace

void StreamEncoder::appendNewLine(QByteArray &stream)
{
    stream.append(char(ecstream::NewLine));
}

void StreamEncoder::appendLine(QByteArray &stream, quint32 line)
{
    stream.append(char(ecstream::SetLine));
    appendBigEndian(stream, line, 4);
}

void StreamEncoder::appendFile(QByteArray &stream, const QByteArray &name)
{
    stream.append(char(ecstream::FileName));
    stream.append(name);
    stream.append('\0');
}

// The NUL marks the end of the item, so text must hold none itself; encode() refuses such a string
// before it gets here.
void StreamEncoder::appendString(QByteArray &stream, const QByteArray &text)
{
    stream.append(char(ecstream::StringLit));
    stream.append(text);
    stream.append('\0');
}

void StreamEncoder::appendInt(QByteArray &stream, qint64 value)
{
    // 2147483647 still takes the short form, 2147483648 the long one; -1 is written as ff ff ff
    // ff.
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        stream.append(char(ecstream::IntLit32));
        appendBigEndian(stream, quint32(qint32(value)), 4);
    } else {
        appendInt64(stream, value);
    }
}

void StreamEncoder::appendInt64(QByteArray &stream, qint64 value)
{
    stream.append(char(ecstream::IntLit64));
    appendBigEndian(stream, quint64(value), 8);
}

void StreamEncoder::appendCharConst(QByteArray &stream, unsigned char value)
{
    stream.append(char(ecstream::CharConst));
    stream.append(char(value));
}

void StreamEncoder::appendFloat(QByteArray &stream, const QByteArray &decimalText)
{
    stream.append(char(ecstream::FloatLit));
    stream.append(decimalText);
    stream.append('\0');
}

void StreamEncoder::appendIdent(QByteArray &stream, const QByteArray &name)
{
    stream.append(char(ecstream::Ident));
    stream.append(name);
    stream.append('\0');
}

void StreamEncoder::appendOneChar(QByteArray &stream, char token)
{
    stream.append(char(ecstream::OneChar));
    stream.append(token);
}

int StreamEncoder::keywordCode(const QByteArray &spelling)
{
    return spellingCodes().value(spelling, 0);
}

// Appends nothing when it returns false, so the caller can fall back to another kind of item, as
// encode() does for words and single characters.
bool StreamEncoder::appendKeyword(QByteArray &stream, const QByteArray &spelling)
{
    int code = keywordCode(spelling);
    if (!code)
        return false;
    stream.append(char(code));
    return true;
}

QByteArray StreamEncoder::encode(const QByteArray &source, const QByteArray &fileName)
{
    QByteArray out;
    // An empty result can only mean an error, since a good stream holds at least the file item.
    if (!encode(source, fileName, out))
        return QByteArray();
    return out;
}

// Each turn of the main loop starts at a token, blank or comment and must move i forward or
// return. src and out must be separate objects, because out is cleared before src is read.
bool StreamEncoder::encode(const QByteArray &src, const QByteArray &fileName, QByteArray &out, QString *error)
{
    out.clear();
    appendFile(out, fileName);
    quint32 line = 1;
    auto fail = [&](const QString &text) {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(QString::fromUtf8(fileName)).arg(line).arg(text);
        out.clear();
        return false;
    };
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        char c = src[i];
        if (c == '\n') {
            appendNewLine(out);
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // The line break is left for the next turn, which emits its NewLine item.
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i += 2;
            bool closed = false;
            while (i < n) {
                if (src[i] == '*' && i + 1 < n && src[i + 1] == '/') {
                    i += 2;
                    closed = true;
                    break;
                }
                if (src[i] == '\n') {
                    appendNewLine(out);
                    ++line;
                }
                ++i;
            }
            if (!closed)
                return fail(QStringLiteral("unterminated comment"));
            continue;
        }
        if (c == '"') {
            QByteArray text;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = src[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\n')
                    return fail(QStringLiteral("line break in string"));
                if (d == '\\') {
                    int e = unescape(src, i);
                    if (e < 0)
                        break;
                    if (e == 0)
                        return fail(QStringLiteral("NUL in string"));
                    text.append(char(e));
                } else {
                    text.append(d);
                }
            }
            if (!closed)
                return fail(QStringLiteral("unterminated string"));
            appendString(out, text);
            continue;
        }
        if (c == '\'') {
            ++i;
            // Stays -1 for '', a line break or the end of the source. '\0' is allowed here, unlike
            // in strings, because the payload is one fixed byte.
            int value = -1;
            if (i < n && src[i] == '\\') {
                ++i;
                value = unescape(src, i);
            } else if (i < n && src[i] != '\'' && src[i] != '\n') {
                value = static_cast<unsigned char>(src[i++]);
            }
            if (value < 0 || i >= n || src[i] != '\'')
                return fail(QStringLiteral("bad character constant"));
            ++i;
            appendCharConst(out, static_cast<unsigned char>(value));
            continue;
        }
        // A sign is not part of the number: -5 becomes the '-' code and then 5. 010 is decimal
        // ten, while 1. and 2e3 are floats and keep their source text.
        if (isDigit(c)) {
            qsizetype start = i;
            while (i < n && isDigit(src[i]))
                ++i;
            bool isFloat = false;
            if (i < n && src[i] == '.') {
                isFloat = true;
                ++i;
                while (i < n && isDigit(src[i]))
                    ++i;
            }
            if (i < n && (src[i] == 'e' || src[i] == 'E')) {
                // Looks ahead, as an exponent counts only with a digit in it. For 12e+ the scan
                // stops before the e, and the letter test below refuses the number.
                qsizetype k = i + 1;
                if (k < n && (src[k] == '+' || src[k] == '-'))
                    ++k;
                if (k < n && isDigit(src[k])) {
                    isFloat = true;
                    i = k;
                    while (i < n && isDigit(src[i]))
                        ++i;
                }
            }
            if (i < n && isIdentStart(src[i]))
                return fail(QStringLiteral("bad number"));
            QByteArray text = src.mid(start, i - start);
            if (isFloat) {
                appendFloat(out, text);
            } else {
                bool ok = false;
                qint64 v = text.toLongLong(&ok);
                if (!ok)
                    return fail(QStringLiteral("integer too large"));
                appendInt(out, v);
            }
            continue;
        }
        if (isIdentStart(c)) {
            qsizetype start = i;
            while (i < n && isIdentChar(src[i]))
                ++i;
            QByteArray word = src.mid(start, i - start);
            // The whole word is looked up, case included: if gives its keyword code, while iffy
            // and IF become identifiers.
            if (!appendKeyword(out, word))
                appendIdent(out, word);
            continue;
        }
        if (c == '@') {
            // No form is the start of another, so their order does not matter; a new form that
            // breaks this must come after the longer one. Each is in kCodes, so appendKeyword()
            // finds it.
            static const char *const forms[] = { "@VISIT", "@PLATE", "@PID", "@(T", "@T", "@[" };
            bool found = false;
            for (const char *f : forms) {
                qsizetype len = qsizetype(std::strlen(f));
                if (src.mid(i, len) == f) {
                    appendKeyword(out, QByteArray(f));
                    i += len;
                    found = true;
                    break;
                }
            }
            if (!found)
                return fail(QStringLiteral("unknown '@' form"));
            continue;
        }
        if (i + 1 < n) {
            // Tried before single characters, else <= would come out as < and then =.
            QByteArray two = src.mid(i, 2);
            if (two == "<=" || two == ">=" || two == "!=" || two == "==" || two == "&&" || two == "||") {
                appendKeyword(out, two);
                i += 2;
                continue;
            }
        }
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return fail(QStringLiteral("stray byte 0x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')));
        // An opening parenthesis has its own code; a semicolon has none and goes out as OneChar
        // plus the byte.
        if (!appendKeyword(out, QByteArray(1, c)))
            appendOneChar(out, c);
        ++i;
    }
    return true;
}
