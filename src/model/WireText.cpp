/*
 * Converts texts to and from the form they take inside one "|" field. Writers use escape or
 * appendEscapedUtf8 and readers use unescape or unescapeUtf8, after the line has been split. Both
 * directions measure whole runs of backslashes with runEnd, and the doubling in one must match the
 * halving in the other.
 */
#include "model/WireText.h"

#include <QByteArray>
#include <QStringList>

#include <cstring>

namespace WireText {

namespace {

// The end of the run of backslashes that starts at `from`.
qsizetype runEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text.at(end) == u'\\')
        ++end;
    return end;
}

} // namespace

QString escape(const QString &text)
{
    if (!needsEscape(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'|') {
            out += u'?';
        } else if (c == u'\r') {
            out += QLatin1String("\\n");
            // CR LF is one line break, so its second half is skipped.
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c == u'\\') {
            // A run before an "n" or a line break is doubled, so that the
            // reader does not take its last backslash for a line break.
            const qsizetype end = runEnd(text, i);
            // At the end of the text next is a null character, so a closing run is copied as it
            // is.
            const QChar next = end < n ? text.at(end) : QChar();
            const qsizetype run = end - i;
            const bool doubled = next == u'n' || next == u'\n' || next == u'\r';
            out += QString(doubled ? 2 * run : run, u'\\');
            // The loop's own step then lands on the character after the run, which its own branch
            // writes. A backslash before a line feed thus becomes two plus "\n", three before the
            // "n", and unescape reads them as one backslash and a line feed.
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// A run not followed by "n" is copied at full length, matching what escape leaves undoubled.
QString unescape(QStringView text)
{
    qsizetype at = text.indexOf(u'\\');
    if (at < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (at >= 0) {
        out += text.mid(from, at - from);
        const qsizetype end = runEnd(text, at);
        const qsizetype run = end - at;
        if (end < n && text.at(end) == u'n') {
            // Halved: an odd run ends in a line break, an even one in the
            // letter itself.
            out += QString(run / 2, u'\\');
            out += (run % 2) ? u'\n' : u'n';
            from = end + 1;
        } else {
            out += text.mid(at, run);
            from = end;
        }
        at = text.indexOf(u'\\', from);
    }
    out += text.mid(from);
    return out;
}

QString unescapeUtf8(const char *data, qsizetype size)
{
    // Answered before data is touched.
    if (size == 0)
        return QString(QLatin1String(""));
    // Searching the raw bytes works because a backslash byte never occurs inside a multi-byte
    // UTF-8 character.
    const void *bs = std::memchr(data, '\\', size_t(size));
    if (!bs)
        return QString::fromUtf8(data, size);
    return unescape(QString::fromUtf8(data, size));
}

void appendEscapedUtf8(QByteArray &out, QStringView text)
{
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only finds out whether the whole text is plain ASCII with nothing to escape; otherwise the
    // text is converted from its start below.
    for (; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x80 || u == u'|' || u == u'\n' || u == u'\r' || u == u'\\')
            break;
    }
    if (i == n) {
        // The usual case: plain ASCII, copied byte by byte.
        const qsizetype start = out.size();
        out.resize(start + n);
        char *dst = out.data() + start;
        for (qsizetype k = 0; k < n; ++k)
            dst[k] = char(p[k].unicode());
        return;
    }
    if (needsEscape(text))
        out += escape(text.toString()).toUtf8();
    else
        out += text.toUtf8();
}

QString flatten(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('|'), QLatin1Char('?'));
    // CR LF has to go before the single characters, or it would be written as two breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return out;
}

QStringList splitFields(const QString &line)
{
    return line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

// An empty part keeps its place, so field numbers stay fixed: "a||b" gives three parts.
QList<QStringView> splitFieldViews(QStringView line)
{
    return line.split(u'|', Qt::KeepEmptyParts);
}

} // namespace WireText
