#include "ReportLayout.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <limits>

bool reportIsHtml(const QByteArray &report)
{
    for (const char *lead : { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P" })
        if (report.startsWith(lead))
            return true;
    return false;
}

namespace {

// The columns of a table that name records: a patient's ("Patient" or
// "pid"), its visit and plate, or a site's.
struct Columns
{
    int pid = -1, visit = -1, plate = -1, site = -1;
    bool any() const { return pid >= 0 || site >= 0; }
};

Columns columnsOf(const QStringList &names)
{
    Columns c;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names.at(i).trimmed().toLower();
        if (n == QLatin1String("patient") || n == QLatin1String("pid"))
            c.pid = i;
        else if (n == QLatin1String("visit"))
            c.visit = i;
        else if (n == QLatin1String("plate"))
            c.plate = i;
        else if (n == QLatin1String("site"))
            c.site = i;
    }
    return c;
}

// A key cell: 1 for plain decimal digits up to the most (n set), 0 for a
// text that holds no number at all, -1 for a number in any other form.
int keyOf(const QString &text, quint64 most, quint64 &n)
{
    const QString t = text.trimmed();
    bool plain = !t.isEmpty() && t.size() <= 20;
    for (const QChar ch : t)
        plain = plain && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (plain) {
        bool ok = false;
        n = t.toULongLong(&ok);
        return ok && n <= most ? 1 : -1;
    }
    for (const QChar ch : t)
        if (ch.isNumber())
            return -1;
    return 0;
}

enum class RowKind { Stays, Keyed, Unreadable };

RowKind keysOf(const Columns &c, const QStringList &cells, unsigned sectionPlate, LayoutRowKeys &k)
{
    constexpr quint64 mostUnsigned = std::numeric_limits<unsigned>::max();
    quint64 n = 0;
    if (c.pid < 0) {
        const int site = keyOf(cells.value(c.site), mostUnsigned, n);
        if (site <= 0)
            return site < 0 ? RowKind::Unreadable : RowKind::Stays;
        k.bySite = true;
        k.site = unsigned(n);
        return RowKind::Keyed;
    }
    const int pid = keyOf(cells.value(c.pid), std::numeric_limits<quint64>::max(), n);
    if (pid <= 0)
        return pid < 0 ? RowKind::Unreadable : RowKind::Stays;
    k.pid = n;
    k.plate = sectionPlate;
    // A visit or plate cell without a number leaves the row to be judged by
    // what it does name.
    if (c.visit >= 0) {
        const int visit = keyOf(cells.value(c.visit), mostUnsigned, n);
        if (visit < 0)
            return RowKind::Unreadable;
        if (visit > 0)
            k.visit = qint64(n);
    }
    if (c.plate >= 0) {
        const int plate = keyOf(cells.value(c.plate), mostUnsigned, n);
        if (plate < 0)
            return RowKind::Unreadable;
        if (plate > 0)
            k.plate = unsigned(n);
    }
    return RowKind::Keyed;
}

// The text an HTML report shows for a run of character data.
QString decodedEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);"));
    QString out;
    qsizetype at = 0;
    for (auto m = entity.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch e = m.next();
        out += text.mid(at, e.capturedStart() - at);
        at = e.capturedEnd();
        const QString name = e.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint code = name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
            if (code > 0 && code <= 0x10FFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            else
                out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        static const QList<QPair<QLatin1String, QChar>> named
            = { { QLatin1String("amp"), QLatin1Char('&') }, { QLatin1String("lt"), QLatin1Char('<') },
                  { QLatin1String("gt"), QLatin1Char('>') }, { QLatin1String("quot"), QLatin1Char('"') },
                  { QLatin1String("apos"), QLatin1Char('\'') }, { QLatin1String("nbsp"), QLatin1Char(' ') } };
        bool known = false;
        for (const auto &n : named)
            if (name.compare(n.first, Qt::CaseInsensitive) == 0) {
                out += n.second;
                known = true;
            }
        if (!known)
            out += e.captured(0);
    }
    return out + text.mid(at);
}

// Elements whose content is no markup: up to their end tag it is text
// (shown, or for style and title not), and a script is content the filter
// cannot read.
bool isRawText(const QByteArray &name)
{
    static const QList<QByteArray> raw
        = { "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript" };
    return raw.contains(name);
}

// Elements within a cell that keep its words together ("20<b>01</b>" shows
// 2001); any other tag there parts them, as a line break does.
bool isInline(const QByteArray &name)
{
    static const QList<QByteArray> inl = { "a", "abbr", "b", "big", "code", "em", "font", "i", "s", "small", "span",
        "strike", "strong", "sub", "sup", "tt", "u" };
    return inl.contains(name);
}

class LayoutReader
{
public:
    LayoutReader(const QByteArray &report, const std::function<bool(const LayoutRowKeys &)> &readable)
        : in(report)
        , html(reportIsHtml(report))
        , readable(readable)
    { }

    bool read(QByteArray &out);

private:
    const QByteArray &in;
    const bool html;
    const std::function<bool(const LayoutRowKeys &)> &readable;
    bool failed = false;
    QList<QPair<qsizetype, qsizetype>> cuts;
    unsigned sectionPlate = 0;

    // The line read: where it begins, its text (tags left out), whether it
    // holds a tag, and whether it is held: part of a table, of a tag or
    // comment over several lines, or of a raw-text element, so that it is
    // no row of a text table and never left out whole.
    qsizetype lineStart = 0;
    QString lineText;
    bool lineTag = false, lineHeld = false;
    Columns textColumns;

    // The HTML table read.
    bool inTable = false, inRow = false, inCell = false, headerRow = false;
    qsizetype rowFrom = 0;
    QStringList cells;
    QString cell;
    Columns htmlColumns;
    // The raw-text element open (its content read as text up to its end).
    QByteArray rawElement;

    void text(qsizetype from, qsizetype to);
    void endLine(qsizetype newline);
    qsizetype tag(qsizetype at);
    void startOrEnd(const QByteArray &name, bool end, qsizetype from, qsizetype to);
    void endRow(qsizetype to);
    void takeHeading(const QString &line);
    void cut(qsizetype from, qsizetype to) { cuts.append({ from, to }); }
};

void LayoutReader::takeHeading(const QString &line)
{
    static const QRegularExpression plateHeading(
        QStringLiteral("\\bplate\\s+(\\d+)\\b"), QRegularExpression::CaseInsensitiveOption);
    // The last heading on the line is the one nearest the rows below it.
    for (auto m = plateHeading.globalMatch(line); m.hasNext();)
        sectionPlate = m.next().captured(1).toUInt();
}

bool LayoutReader::read(QByteArray &out)
{
    const qsizetype n = in.size();
    qsizetype at = 0;
    while (at < n && !failed) {
        if (!rawElement.isEmpty()) {
            // Inside a raw-text element only its end tag is markup.
            const QByteArray end = "</" + rawElement;
            const auto endsName = [&](qsizetype i) {
                const char c = i < n ? in.at(i) : '\0';
                return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            };
            qsizetype close = at;
            while (close < n
                && !(in.at(close) == '<' && in.mid(close, end.size()).toLower() == end && endsName(close + end.size())))
                ++close;
            if (close >= n) {
                failed = true;
                break;
            }
            const bool shown = rawElement != "style" && rawElement != "title";
            for (qsizetype from = at; from < close;) {
                qsizetype nl = in.indexOf('\n', from);
                if (nl < 0 || nl >= close)
                    nl = close;
                if (shown)
                    text(from, nl);
                lineHeld = true;
                if (nl < close)
                    endLine(nl);
                from = nl + 1;
            }
            lineHeld = true;
            at = close;
            rawElement.clear();
        }
        const char c = in.at(at);
        if (c == '<') {
            const qsizetype end = tag(at);
            if (end > at) {
                at = end;
                continue;
            }
            if (failed)
                break;
        }
        if (c == '\n') {
            endLine(at);
            ++at;
            continue;
        }
        // A run of text up to the next line break or possible tag.
        qsizetype to = at + 1;
        while (to < n && in.at(to) != '\n' && in.at(to) != '<')
            ++to;
        text(at, to);
        at = to;
    }
    if (!failed)
        endLine(n);
    if (failed || inRow || inCell || !rawElement.isEmpty())
        return false;
    out.clear();
    out.reserve(in.size());
    qsizetype from = 0;
    for (const auto &c : std::as_const(cuts)) {
        out += in.mid(from, c.first - from);
        from = c.second;
    }
    out += in.mid(from);
    return true;
}

void LayoutReader::text(qsizetype from, qsizetype to)
{
    QString s = QString::fromUtf8(in.constData() + from, to - from);
    if (html)
        s = decodedEntities(s);
    if (inCell)
        cell += s;
    else if (inRow && !s.trimmed().isEmpty())
        failed = true;
    else if (!inTable)
        lineText += s;
}

void LayoutReader::endLine(qsizetype newline)
{
    if (inCell)
        cell += QLatin1Char(' ');
    // A text report is read as the client shows it, a "<" and all; an HTML
    // one by the text it shows, a line whose tags begin no text table.
    const QString shown = html ? lineText : QString::fromUtf8(in.constData() + lineStart, newline - lineStart);
    if (!lineHeld && shown.trimmed().isEmpty()) {
        if (!lineTag)
            textColumns = Columns();
    } else if (!lineHeld) {
        const QStringList words = shown.simplified().split(QLatin1Char(' '));
        const Columns named = columnsOf(words);
        if (!textColumns.any() && (named.pid == 0 || named.site == 0) && !(html && lineTag)) {
            textColumns = named;
        } else if (textColumns.any()) {
            LayoutRowKeys k;
            const RowKind kind = keysOf(textColumns, words, sectionPlate, k);
            if (kind == RowKind::Unreadable)
                failed = true;
            else if (kind == RowKind::Keyed && !readable(k))
                cut(lineStart, qMin(newline + 1, in.size()));
        } else {
            takeHeading(shown);
        }
    }
    lineStart = newline + 1;
    lineText.clear();
    lineTag = false;
    lineHeld = inTable;
}

// Reads the tag at the "<"; the index past it, or at itself when the "<"
// begins no tag (and is text).
qsizetype LayoutReader::tag(qsizetype at)
{
    // A text report shows its lines as written: a tag there is one only
    // within its line, so that no line left out changes how another reads.
    qsizetype n = in.size();
    if (!html && in.indexOf('\n', at) >= 0)
        n = in.indexOf('\n', at);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const char next = at + 1 < n ? in.at(at + 1) : '\0';
    qsizetype end = -1;
    QByteArray name;
    bool closing = false;
    if (in.mid(at, 4) == "<!--") {
        const qsizetype close = in.indexOf("-->", at + 4);
        end = close < 0 || close + 3 > n ? -1 : close + 3;
    } else if (next == '!' || next == '?') {
        const qsizetype close = in.indexOf('>', at + 2);
        end = close < 0 || close >= n ? -1 : close + 1;
    } else if (letter(next) || (next == '/' && at + 2 < n && letter(in.at(at + 2)))) {
        closing = next == '/';
        qsizetype i = at + (closing ? 2 : 1);
        while (i < n && (letter(in.at(i)) || (in.at(i) >= '0' && in.at(i) <= '9')))
            name += char(in.at(i++) | 0x20);
        // Up to the closing ">": a quote begins a value only after an
        // attribute's "=", and holds what stands up to its like.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
        bool afterEquals = false;
        while (i < n && end < 0) {
            const char c = in.at(i);
            if (c == '>') {
                end = i + 1;
            } else if (afterEquals && (c == '"' || c == '\'')) {
                const qsizetype close = in.indexOf(c, i + 1);
                if (close < 0 || close >= n)
                    break;
                i = close + 1;
                afterEquals = false;
            } else if (c == '=') {
                afterEquals = true;
                ++i;
            } else {
                afterEquals = afterEquals && blank(c);
                ++i;
            }
        }
    } else {
        return at;
    }
    if (end < 0) {
        // A tag left open: HTML the filter cannot read; in a text report
        // the "<" is only a character.
        failed = html;
        return at;
    }
    lineTag = true;
    if (!name.isEmpty())
        startOrEnd(name, closing, at, end);
    // Line breaks within the tag end lines held by it.
    for (qsizetype nl = in.indexOf('\n', at); nl >= 0 && nl < end && !failed; nl = in.indexOf('\n', nl + 1)) {
        lineHeld = true;
        endLine(nl);
        lineTag = true;
        lineHeld = true;
    }
    return failed ? at : end;
}

void LayoutReader::startOrEnd(const QByteArray &name, bool end, qsizetype from, qsizetype to)
{
    if (name == "table") {
        // A table within a table (or within a cell) is read by nobody here.
        if (!end && (inTable || inCell)) {
            failed = true;
        } else if (end && inRow) {
            failed = true;
        } else if (!end) {
            takeHeading(lineText);
            inTable = true;
            lineHeld = true;
            htmlColumns = Columns();
        } else if (inTable) {
            inTable = false;
            lineHeld = true;
            htmlColumns = Columns();
        }
    } else if (name == "tr") {
        if (!end && (!inTable || inRow))
            failed = true;
        else if (end && (!inRow || inCell))
            failed = true;
        else if (!end) {
            inRow = true;
            rowFrom = from;
            cells.clear();
            headerRow = false;
        } else {
            endRow(to);
        }
    } else if (name == "td" || name == "th") {
        if (!end && (!inRow || inCell))
            failed = true;
        else if (end && !inCell)
            failed = true;
        else if (!end) {
            inCell = true;
            cell.clear();
            headerRow = headerRow || name == "th";
        } else {
            cells.append(cell);
            inCell = false;
        }
    } else if (name == "thead" || name == "tbody" || name == "tfoot") {
        failed = inRow;
    } else if (html && !end && (name == "script" || name == "plaintext")) {
        failed = true;
    } else {
        if (html && !end && isRawText(name))
            rawElement = name;
        if (inCell && !isInline(name))
            cell += QLatin1Char(' ');
    }
}

void LayoutReader::endRow(qsizetype to)
{
    inRow = false;
    if (headerRow) {
        htmlColumns = columnsOf(cells);
        return;
    }
    if (!htmlColumns.any())
        return;
    LayoutRowKeys k;
    const RowKind kind = keysOf(htmlColumns, cells, sectionPlate, k);
    if (kind == RowKind::Unreadable) {
        failed = true;
        return;
    }
    if (kind != RowKind::Keyed || readable(k))
        return;
    // A row alone on its lines goes with them.
    qsizetype from = rowFrom;
    while (from > 0 && (in.at(from - 1) == ' ' || in.at(from - 1) == '\t'))
        --from;
    qsizetype end = to;
    while (end < in.size() && (in.at(end) == ' ' || in.at(end) == '\t' || in.at(end) == '\r'))
        ++end;
    if ((from == 0 || in.at(from - 1) == '\n') && (end == in.size() || in.at(end) == '\n'))
        cut(from, qMin(end + 1, in.size()));
    else
        cut(rowFrom, to);
}

} // namespace

bool filterReportLayout(
    const QByteArray &report, const std::function<bool(const LayoutRowKeys &)> &readable, QByteArray &out)
{
    LayoutReader reader(report, readable);
    return reader.read(out);
}
