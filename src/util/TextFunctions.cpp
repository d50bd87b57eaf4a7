/*
 * Cleans, tests, splits and orders short texts for display, for report commands and for CSV lines.
 * The functions keep no state between calls, so they can be called in any order. The two checks,
 * checkPara() and checkProg(), first rewrite the caller's text through toSimpleString() and then
 * judge the rewritten form, so the caller holds the one-line text even after a refusal.
 * protectCSV() writes a field that parseCSV() reads back.
 */
#include "util/TextFunctions.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QCoreApplication", text);
}

bool isNameChar(char c)
{
    // ASCII only: the bytes of a multi-byte UTF-8 character lie outside these ranges whether char
    // is signed or not, so they separate names.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}

} // namespace

QString toSimpleString(QString text)
{
    for (QChar &ch : text) {
        const ushort c = ch.unicode();
        // Bell, line feed, vertical tab, form feed and carriage return. Each becomes one blank, so
        // the length stays the same and CR LF gives two blanks.
        if (c == 7 || (c >= 10 && c <= 13))
            ch = QLatin1Char(' ');
    }
    return text;
}

QString toHtmlString(QString text)
{
    // The ampersand goes first, or the entities made below would be escaped again ("<" would end
    // as "&amp;lt;"). The line feed goes last, or the brackets of its <br> would be escaped.
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    text.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
    text.replace(QLatin1String("\""), QLatin1String("&quot;"));
    text.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return text;
}

QString toHtmlAsWritten(const QString &text)
{
    // Escaping comes before the line breaks are put in, so that <br> stays a tag.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">")
        + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) + QStringLiteral("</span>");
}

bool isHtmlText(const QString &text)
{
    // The mark must open the text: a leading blank gives false. Short marks also take longer tags,
    // as "<b" does "<body" and "<br>".
    static const char *const starts[]
        = { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<b", "<B", "<h", "<H", "<p", "<P" };
    for (const char *start : starts) {
        if (text.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

bool isFaxImage(const QString &name)
{
    // The size test comes first and keeps at(4) within the text.
    return name.size() == 12 && !name.startsWith(QLatin1String("0000")) && name.at(4) == QLatin1Char('/');
}

bool isValidRaster(const QString &name)
{
    // \z, unlike $, does not match before a final line feed. "2401/0001002" and "2401R00AB002"
    // both fit.
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{4}[/R][0-9A-Z]{4}[0-9]{3}\\z"));
    return form.match(name).hasMatch();
}

bool checkPara(QString &parameters, QString &message)
{
    parameters = toSimpleString(parameters);
    QString copy = parameters;
    // Escaped backslashes are dropped from the copy, so a backslash still there escapes the
    // character behind it. In a\\"b the quote therefore counts as a real one.
    copy.replace(QLatin1String("\\\\"), QString());
    bool inQuotes = false;
    QChar previous = QLatin1Char('"');
    for (const QChar ch : copy) {
        const bool escaped = previous == QLatin1Char('\\');
        if (ch == QLatin1Char('"') && !escaped) {
            // $ and ` are refused inside quotes too unless escaped, while the characters of the
            // next branch need the quotes: a backslash alone does not let them pass.
            inQuotes = !inQuotes;
        } else if ((ch == QLatin1Char('$') || ch == QLatin1Char('`')) && !escaped) {
            message = tr("This character must be escaped: ") + ch;
            return false;
        } else if (!inQuotes && QStringLiteral("|;&*<>").contains(ch)) {
            message = tr("String containing this character must be in double quotes: ") + ch;
            return false;
        }
        previous = ch;
    }
    if (inQuotes) {
        message = tr("Unmatched \"");
        return false;
    }
    return true;
}

bool checkPara(QString &parameters)
{
    QString message;
    return checkPara(parameters, message);
}

bool checkProg(QString &program)
{
    // Line breaks are blanks by now, and a blank is refused below.
    program = toSimpleString(program);
    static const QRegularExpression special(QStringLiteral("[/ |`$;&*<>]"));
    return !program.contains(special);
}

QStringList getEcList(const QString &text)
{
    const QByteArray bytes = text.toUtf8().left(2047);
    const int n = int(bytes.size());
    QStringList list;
    int i = 0;
    while (i < n) {
        // This stops at a name character or at the end, so each pass of the outer loop moves on,
        // and item can be empty only at the end.
        while (i < n && !isNameChar(bytes.at(i)))
            ++i;
        QByteArray item;
        while (i < n && isNameChar(bytes.at(i)))
            item.append(bytes.at(i++));
        // Only a parenthesis directly behind the name belongs to it. "range(1,5) note" gives
        // "range(1,5)" and "note".
        if (i < n && bytes.at(i) == '(') {
            item.append(bytes.at(i++));
            bool inQuotes = false;
            int backslashes = 0;
            while (i < n) {
                const char c = bytes.at(i++);
                item.append(c);
                // A quote is escaped only behind an odd run of backslashes. A ")" inside quotes
                // does not end the call, and a call left open runs to the end of the text.
                if (c == '"' && backslashes % 2 == 0)
                    inQuotes = !inQuotes;
                else if (c == ')' && !inQuotes)
                    break;
                backslashes = c == '\\' ? backslashes + 1 : 0;
            }
        }
        if (!item.isEmpty())
            list.append(QString::fromLatin1(item));
    }
    return list;
}

QStringList parseCSV(const QString &line)
{
    // The line a,"b,""c""",d gives the three fields a, then b,"c" and then d.
    QStringList fields;
    QString current;
    bool inQuotes = false;
    const int n = int(line.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = line.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one; the second is skipped so that it
                // does not close the field.
                if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                    current += ch;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char(',')) {
            fields.append(current);
            current.clear();
        } else if (ch == QLatin1Char('"') && (i == 0 || line.at(i - 1) != QLatin1Char('"'))) {
            inQuotes = true;
        } else {
            current += ch;
        }
    }
    // An empty last field is not reported: "a," gives one field, while "a,,b" gives three.
    if (!current.isEmpty())
        fields.append(current);
    return fields;
}

QString protectCSV(const QString &value)
{
    // front() and back() below need a text that is not empty.
    if (value.isEmpty())
        return value;
    // Inner quotes are doubled and the whole is quoted: say "x" becomes "say ""x""".
    if (value.contains(QLatin1Char('"'))) {
        QString quoted = value;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    if (value.front().isSpace() || value.back().isSpace() || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char(',')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool sortStyleNames(const QString &a, const QString &b)
{
    const bool aSimple = a.startsWith(QLatin1String("simple"), Qt::CaseInsensitive);
    const bool bSimple = b.startsWith(QLatin1String("simple"), Qt::CaseInsensitive);
    if (aSimple && bSimple)
        return a.mid(5).toLower() < b.mid(5).toLower();
    // With one simple name among the two, that one sorts first.
    if (aSimple != bSimple)
        return aSimple;
    return a.toLower() < b.toLower();
}

bool sortNumDashStrAsULongLong(const QString &a, const QString &b)
{
    // Compares the number before the first dash, so "9-b" comes before "10-a". A part that does
    // not read as a number counts as 0.
    return a.section(QLatin1Char('-'), 0, 0).toULongLong() < b.section(QLatin1Char('-'), 0, 0).toULongLong();
}

bool sortNumDashStrAsULong(const QString &a, const QString &b)
{
    return a.section(QLatin1Char('-'), 0, 0).toUInt() < b.section(QLatin1Char('-'), 0, 0).toUInt();
}

QString generate_password(int length)
{
    static const char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjklmnpqrstuvwxyz!@#$*^~";
    QString password;
    while (password.size() < length)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->generate() & 0x3E]);
    return password;
}

QString leftWhole(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    if (count >= text.size())
        return text;
    // at(count) exists because count is below the size here. With "a" and one surrogate pair
    // (three units), a count of 2 falls to 1 and gives "a".
    if (text.at(count - 1).isHighSurrogate() && text.at(count).isLowSurrogate())
        --count;
    return text.left(count);
}

bool sameNumber(const QString &a, const QString &b, bool whole)
{
    bool x = false;
    bool y = false;
    // Whole numbers avoid double, which cannot tell 9007199254740993 from 9007199254740992.
    const bool same = whole ? a.trimmed().toLongLong(&x) == b.trimmed().toLongLong(&y)
                            : a.trimmed().toDouble(&x) == b.trimmed().toDouble(&y);
    // A failed conversion yields 0, so without x and y "abc" would equal "0".
    return same && x && y;
}
