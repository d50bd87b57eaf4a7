/*
 * Turns the bytes of a server's reply into a status, a few header values and body bytes by
 * stepping a state machine, st. feed() drives it: in the line-based states it asks takeLine() for
 * one whole line and hands that to the parser of the state, while body bytes go straight to the
 * caller. All progress lives in members, so a reply may be cut between feeds at any byte. A
 * parsing step that finds an error calls fail(), which ends the loop in feed(). After Done or
 * Failed nothing more is consumed until reset().
 */
#include "net/HttpReplyParser.h"

#include <cstring>

namespace {

QByteArray trimmed(const QByteArray &text)
{
    return text.trimmed();
}

bool parseHex(const QByteArray &text, quint64 &value)
{
    // Fifteen hex digits stay below 2^60, so neither the sum below nor a later cast to a signed
    // size can overflow. Leading zeros count towards the limit.
    if (text.isEmpty() || text.size() > 15)
        return false;
    quint64 v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // "1A" gives 1, then 1 * 16 + 10 = 26.
        v = v * 16 + quint64(d);
    }
    value = v;
    return true;
}

bool parseDecimal(const QByteArray &text, quint64 &value)
{
    // Eighteen digits stay below 10^18, which fits a signed 64-bit number too. Signs and inner
    // blanks are refused by the digit check.
    if (text.isEmpty() || text.size() > 18)
        return false;
    quint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    value = v;
    return true;
}

} // namespace

void HttpReplyParser::reset(bool headOnly)
{
    st = StatusLine;
    noBody = headOnly;
    status = 0;
    reason.clear();
    type.clear();
    connectionClose = false;
    chunked = false;
    haveLength = false;
    remaining = 0;
    headerBytes = 0;
    line.clear();
    error.clear();
}

// Callers of the parse functions may ignore their result, because the failure is kept in st.
void HttpReplyParser::fail(const QString &why)
{
    st = Failed;
    error = why;
}

// Collects one line (ended by LF, a CR before it dropped) across feeds.
bool HttpReplyParser::takeLine(const char *data, qsizetype size, qsizetype &used, QByteArray &out, bool &complete)
{
    // Returning true with complete still false means that the input ran out and more bytes are
    // needed; false means the parser has failed.
    complete = false;
    const char *start = data + used;
    const qsizetype left = size - used;
    const void *nl = left > 0 ? std::memchr(start, '\n', size_t(left)) : nullptr;
    const qsizetype take = nl ? (static_cast<const char *>(nl) - start) + 1 : left;
    // Checked before appending, so the kept part never outgrows the limit. The line ending counts
    // towards it.
    if (line.size() + take > maxLineLength) {
        fail(QStringLiteral("Reply line too long"));
        return false;
    }
    line.append(start, take);
    used += take;
    // Chunk size lines and trailers also come through here but are not counted as header.
    if (st == StatusLine || st == Headers) {
        headerBytes += take;
        if (headerBytes > maxHeaderSize) {
            fail(QStringLiteral("Reply header too large"));
            return false;
        }
    }
    if (!nl)
        return true;
    // The ending is removed from the joined line, not from the new bytes, so a CR that came at the
    // end of one feed and its LF in the next are still dropped together.
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    out = line;
    line.clear();
    complete = true;
    return true;
}

bool HttpReplyParser::parseStatusLine(const QByteArray &text)
{
    // "HTTP/1.1 200 OK": the reason phrase may hold blanks or be empty.
    if (!text.startsWith("HTTP/1.")) {
        fail(QStringLiteral("Not an HTTP reply"));
        return false;
    }
    const qsizetype sp = text.indexOf(' ');
    // At least three characters must follow the first blank. In "HTTP/1.1 200 OK" sp is 8, the
    // code is at 9 to 11 and the reason starts at 13.
    if (sp < 0 || text.size() < sp + 4) {
        fail(QStringLiteral("Bad reply status line"));
        return false;
    }
    const QByteArray code = text.mid(sp + 1, 3);
    int value = 0;
    for (char c : code) {
        if (c < '0' || c > '9') {
            fail(QStringLiteral("Bad reply status code"));
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 100) {
        fail(QStringLiteral("Bad reply status code"));
        return false;
    }
    if (text.size() > sp + 4 && text.at(sp + 4) != ' ') {
        fail(QStringLiteral("Bad reply status line"));
        return false;
    }
    status = value;
    // For a line that ends right after the code, mid() starts past the end and gives an empty
    // reason.
    reason = QString::fromUtf8(text.mid(sp + 5));
    // Only a default: the header lines come later, and a keep-alive among them clears it again.
    if (text.startsWith("HTTP/1.0"))
        connectionClose = true;
    return true;
}

bool HttpReplyParser::parseHeaderLine(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0) {
        fail(QStringLiteral("Bad reply header line"));
        return false;
    }
    const QByteArray name = trimmed(text.left(colon)).toLower();
    const QByteArray value = trimmed(text.mid(colon + 1));
    if (name == "content-type") {
        type = QString::fromUtf8(value);
    } else if (name == "content-length") {
        quint64 n = 0;
        // Until the header ends, remaining still holds the declared length, so a repeated header
        // is accepted with the same value and refused with another.
        if (!parseDecimal(value, n) || (haveLength && n != remaining)) {
            fail(QStringLiteral("Bad reply content length"));
            return false;
        }
        haveLength = true;
        remaining = n;
    } else if (name == "transfer-encoding") {
        // The whole value must match, so a list such as "gzip, chunked" is refused.
        if (value.toLower() == "chunked") {
            chunked = true;
        } else if (value.toLower() != "identity") {
            fail(QStringLiteral("Unsupported transfer coding"));
            return false;
        }
    } else if (name == "connection") {
        const QByteArray v = value.toLower();
        if (v.contains("close"))
            connectionClose = true;
        else if (v.contains("keep-alive"))
            connectionClose = false;
    }
    return true;
}

bool HttpReplyParser::headerEnd()
{
    // The reset also starts a new header size count, and keeps the flag for a reply without a
    // body.
    if (status < 200) {
        // An interim reply: the real one follows.
        const bool headOnly = noBody;
        reset(headOnly);
        return true;
    }
    if (noBody || status == 204 || status == 304) {
        // Any declared length or chunked coding is ignored here, since no body bytes follow such a
        // reply.
        st = Done;
    } else if (chunked) {
        // Tested before the length, so chunked coding wins when both are given; the chunk sizes
        // then overwrite remaining.
        st = ChunkSize;
    } else if (haveLength) {
        // An empty body must be Done at once: feed() only runs while there are bytes, so Body
        // would wait for one that belongs to the next reply.
        st = remaining == 0 ? Done : Body;
    } else {
        st = UntilClose;
        connectionClose = true;
    }
    return true;
}

qsizetype HttpReplyParser::feed(const char *data, qsizetype size, QByteArray *body)
{
    qsizetype used = 0;
    QByteArray text;
    bool complete = false;
    while (used < size && st != Done && st != Failed) {
        switch (st) {
        case StatusLine:
            // An incomplete line has used up all the input, so this break leaves the switch and
            // the loop then ends.
            if (!takeLine(data, size, used, text, complete) || !complete)
                break;
            // Blank lines before the status line are tolerated.
            if (!text.isEmpty() && parseStatusLine(text))
                st = Headers;
            break;
        case Headers:
            if (!takeLine(data, size, used, text, complete) || !complete)
                break;
            if (text.isEmpty())
                headerEnd();
            else
                parseHeaderLine(text);
            break;
        case Body:
        case ChunkData: {
            const quint64 left = quint64(size - used);
            // Compared as unsigned 64-bit numbers; the smaller one never exceeds size, so the cast
            // back is exact.
            const qsizetype take = qsizetype(remaining < left ? remaining : left);
            if (body)
                body->append(data + used, take);
            used += take;
            remaining -= quint64(take);
            if (remaining == 0)
                st = st == Body ? Done : ChunkDataEnd;
            break;
        }
        case ChunkSize:
            if (!takeLine(data, size, used, text, complete) || !complete)
                break;
            {
                // Chunk extensions after ";" are ignored.
                const qsizetype semi = text.indexOf(';');
                const QByteArray hex = trimmed(semi >= 0 ? text.left(semi) : text);
                quint64 n = 0;
                if (!parseHex(hex, n)) {
                    fail(QStringLiteral("Bad chunk size"));
                    break;
                }
                remaining = n;
                // "5", five bytes, an empty line, "0" and an empty line pass through ChunkData,
                // ChunkDataEnd, ChunkSize and Trailers to Done.
                st = n == 0 ? Trailers : ChunkData;
            }
            break;
        case ChunkDataEnd:
            if (!takeLine(data, size, used, text, complete) || !complete)
                break;
            if (!text.isEmpty())
                fail(QStringLiteral("Bad chunk end"));
            else
                st = ChunkSize;
            break;
        case Trailers:
            if (!takeLine(data, size, used, text, complete) || !complete)
                break;
            // Trailer lines are read and dropped; the empty one ends the reply.
            if (text.isEmpty())
                st = Done;
            break;
        case UntilClose:
            if (body)
                body->append(data + used, size - used);
            // No byte count can end this state, only closed() does.
            used = size;
            break;
        case Done:
        case Failed:
            break;
        }
    }
    return used;
}

void HttpReplyParser::closed()
{
    // A close before the first byte of a reply fails too, as st is then still StatusLine. An
    // earlier error keeps its own text.
    if (st == UntilClose)
        st = Done;
    else if (st != Done && st != Failed)
        fail(QStringLiteral("Connection closed before the reply was complete"));
}
