#pragma once

#include <QString>
#include <QStringView>

// One field of a "|" line never holds a raw "|" or a line break: a "|" that
// reaches a writer becomes "?", a line break the two characters "\n", and
// readers turn "\n" back into a line feed.
//
// So that a typed backslash followed by "n" is not read back as a line
// break, a writer doubles every backslash of a run that stands before an
// "n" or a line break, and a reader halves such a run: an odd run before
// "n" ends in a line break, an even one in the letter. Any other backslash
// travels as it is, so a text without a backslash before an "n" is written
// byte for byte as before and reads the same.
namespace WireText {

// True when the text needs changing before it may go into a "|" line.
inline bool needsEscape(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'|' || u == u'\n' || u == u'\r' || u == u'\\')
            return true;
    }
    return false;
}

// The text as it may travel inside one field; unescape() gives it back,
// with "?" for each "|" and a line feed for each CR, LF or CR LF.
QString escape(const QString &text);

// A field read from a line, the inverse of escape().
QString unescape(QStringView text);

// unescape() of UTF-8 bytes.
QString unescapeUtf8(const char *data, qsizetype size);

// Appends text, escaped, as UTF-8 to out.
void appendEscapedUtf8(QByteArray &out, QStringView text);

// A text that keeps its line breaks written as "\n" already (the reported
// value of a query) with "|" made "?" and any line break still in it
// written as "\n"; its backslashes stay as they are, and a reader takes the
// field as it stands.
QString flatten(const QString &text);

// Splits a line at every "|", keeping empty parts.
QStringList splitFields(const QString &line);
// The same parts as views into the line, which must outlive them: a reader
// that takes most parts as numbers copies only the texts it keeps.
QList<QStringView> splitFieldViews(QStringView line);

} // namespace WireText
