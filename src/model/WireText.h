#pragma once

#include <QString>
#include <QStringView>

// One field of a "|" line never holds a raw "|" or a line break: a "|" that
// reaches a writer becomes "?", a line break the two characters "\n", and
// readers turn "\n" back into a line feed.
namespace WireText {

// True when the text needs changing before it may go into a "|" line.
inline bool needsEscape(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'|' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// The text as it may travel inside one field.
QString escape(const QString &text);

// A field read from a line, with every "\n" turned back into a line feed.
QString unescape(QStringView text);

// unescape() of UTF-8 bytes.
QString unescapeUtf8(const char *data, qsizetype size);

// Appends text, escaped, as UTF-8 to out.
void appendEscapedUtf8(QByteArray &out, QStringView text);

// Splits a line at every "|", keeping empty parts.
QStringList splitFields(const QString &line);

} // namespace WireText
