/*
 * Decides what a piece of output text gives away and cleans text for display, keeping no state
 * beyond its arguments. holdsNumber() is the base test: outputKeyOf() and passesAsText() both end
 * on it, so a number in a form they don't read is refused rather than passed. The two cleaners at
 * the end copy what remains one character at a time, decodedHtmlText() with the help of the local
 * functions above it.
 */
#include "OutputText.h"

#include <QRegularExpression>

KeyColumn keyColumnOf(const QString &name)
{
    // simplified() folds inner spacing as well as trimming, so " Patient   ID " compares as
    // "patient id".
    const QString n = name.simplified().toLower();
    if (n == QLatin1String("pid") || n == QLatin1String("patient") || n == QLatin1String("patient id"))
        return KeyColumn::Pid;
    if (n == QLatin1String("visit"))
        return KeyColumn::Visit;
    if (n == QLatin1String("plate"))
        return KeyColumn::Plate;
    if (n == QLatin1String("site"))
        return KeyColumn::Site;
    return KeyColumn::None;
}

bool holdsNumber(const QString &text)
{
    for (const QChar c : text)
        if (c.isNumber())
            return true;
    return false;
}

// n is written as soon as the digits parse, so it counts only on a return of 1: with most at 100,
// "42" gives 1, "101" gives -1 though n is 101, "+7" gives -1, and "n/a" or an empty cell gives 0.
int outputKeyOf(const QString &text, quint64 most, quint64 &n)
{
    const QString t = text.trimmed();
    // The largest quint64 has 20 digits; a longer run, even one of leading zeros, ends as -1.
    bool plain = !t.isEmpty() && t.size() <= 20;
    for (const QChar ch : t)
        plain = plain && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (plain) {
        bool ok = false;
        n = t.toULongLong(&ok);
        return ok && n <= most ? 1 : -1;
    }
    return holdsNumber(t) ? -1 : 0;
}

bool passesAsText(const QString &text, qint64 &sectionPlate)
{
    if (!holdsNumber(text))
        return true;
    static const QRegularExpression plateHeading(
        QStringLiteral("\\bplate\\s+([0-9]+)\\b"), QRegularExpression::CaseInsensitiveOption);
    QString rest;
    qsizetype at = 0;
    for (auto m = plateHeading.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch h = m.next();
        bool ok = false;
        const uint plate = h.captured(1).toUInt(&ok);
        // Set before the rest is judged, so a refused text moves the section too; a number too big
        // for uint leaves -1.
        sectionPlate = ok ? qint64(plate) : -1;
        rest += QStringView(text).mid(at, h.capturedStart() - at);
        at = h.capturedEnd();
    }
    rest += QStringView(text).mid(at);
    // Only what lies outside the headings is tested: "Plate 12 and Plate 15" leaves " and " and
    // passes with sectionPlate 15, while "Plate 12 page 3" leaves " page 3" and fails.
    return !holdsNumber(rest);
}

namespace {

bool isControl(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
}

// The character a named entity stands for; 0 for a name not read.
char32_t named(QStringView name)
{
    static const struct
    {
        const char *name;
        char32_t code;
    } names[] = { { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }, { "nbsp", ' ' } };
    for (const auto &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.code;
    return 0;
}

} // namespace

QString decodedHtmlText(const char *data, qsizetype size)
{
    const QString text = QString::fromUtf8(data, size);
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // "&name;", "&#digits;" or "&#xhex;", read up to 10 characters.
            qsizetype semi = i + 1;
            while (semi < n && semi - i <= 10 && text.at(semi) != QLatin1Char(';'))
                ++semi;
            if (semi < n && semi > i + 1 && semi - i <= 10) {
                const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
                char32_t code = 0;
                bool entity = false;
                if (name.startsWith(QLatin1Char('#'))) {
                    const bool hex
                        = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
                    bool ok = false;
                    const uint v = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                    entity = ok;
                    // Zero, surrogates and values past the Unicode range become U+FFFD, so
                    // fromUcs4() gets a valid code point.
                    code = ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF) ? v : 0xFFFD;
                } else {
                    code = named(name);
                    entity = code != 0;
                }
                if (entity) {
                    if (!isControl(code))
                        out += QString::fromUcs4(&code, 1);
                    // Going on behind the ";" keeps a decoded character from being read again as
                    // the start of another entity. It also makes a control character's entity
                    // vanish whole.
                    i = semi;
                    continue;
                }
            }
        }
        if (!isControl(c.unicode()))
            out += c;
    }
    return out;
}

QString withoutControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Line breaks go too, unlike in decodedHtmlText(), so two lines are joined without a gap.
    for (const QChar c : text)
        if (c.unicode() >= 0x20 ? c.unicode() != 0x7f : c == QLatin1Char('\t'))
            out += c;
    return out;
}
