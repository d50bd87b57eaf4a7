#include "ReportLayout.h"

#include "OutputText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <limits>

bool reportIsHtml(const QByteArray &report)
{
    for (const char *lead : { "<!DOC", "<!doc", "<html", "<HTML", "<table", "<TABLE", "<p", "<P" })
        if (report.startsWith(lead))
            return true;
    return false;
}

namespace {

// The columns of a table that name records: a patient's, its visit and
// plate, or a site's. A name given twice names no column: the server could
// not tell which of the two holds the key.
struct Columns
{
    int pid = -1, visit = -1, plate = -1, site = -1;
    bool any() const { return pid >= 0 || site >= 0; }
};

Columns columnsOf(const QStringList &names)
{
    Columns c;
    bool twice = false;
    const auto take = [&twice](int &column, int i) {
        twice = twice || column >= 0;
        column = i;
    };
    for (int i = 0; i < names.size(); ++i) {
        const KeyColumn key = keyColumnOf(names.at(i));
        if (key == KeyColumn::Pid)
            take(c.pid, i);
        else if (key == KeyColumn::Visit)
            take(c.visit, i);
        else if (key == KeyColumn::Plate)
            take(c.plate, i);
        else if (key == KeyColumn::Site)
            take(c.site, i);
    }
    return twice ? Columns() : c;
}

enum class RowKind { Unplaced, Keyed, Unreadable };

RowKind keysOf(const Columns &c, const QStringList &cells, qint64 sectionPlate, OutputRowKeys &k)
{
    constexpr quint64 mostUnsigned = std::numeric_limits<unsigned>::max();
    quint64 n = 0;
    if (c.pid < 0) {
        const int site = outputKeyOf(cells.value(c.site), mostUnsigned, n);
        if (site <= 0)
            return site < 0 ? RowKind::Unreadable : RowKind::Unplaced;
        k.kind = OutputRowKeys::Site;
        k.site = unsigned(n);
        return RowKind::Keyed;
    }
    const int pid = outputKeyOf(cells.value(c.pid), std::numeric_limits<quint64>::max(), n);
    if (pid <= 0)
        return pid < 0 ? RowKind::Unreadable : RowKind::Unplaced;
    k.kind = OutputRowKeys::Patient;
    k.pid = n;
    k.plate = sectionPlate;
    // A visit or plate cell without a number leaves the row to be judged by
    // what it does name.
    for (const auto &[at, into] : { std::pair<int, qint64 *>(c.visit, &k.visit), { c.plate, &k.plate } }) {
        if (at < 0)
            continue;
        const int key = outputKeyOf(cells.value(at), mostUnsigned, n);
        if (key < 0)
            return RowKind::Unreadable;
        if (key > 0)
            *into = qint64(n);
    }
    return RowKind::Keyed;
}

enum class RowFate { Written, Left, Unreadable };

// Judges a row of a table (of the columns named, placeable when its cells
// stand in them): its blanked cells come back empty. A row left out, or one
// that would be written with nothing in it, is Left.
RowFate judgeRow(const OutputJudge &judge, const Columns &columns, const QStringList &names, bool placeable,
    qint64 sectionPlate, QStringList &cells)
{
    OutputRowKeys k;
    const RowKind kind = placeable && columns.any() ? keysOf(columns, cells, sectionPlate, k) : RowKind::Unplaced;
    if (kind == RowKind::Unreadable)
        return RowFate::Unreadable;
    if (kind == RowKind::Keyed && !judge.readable(k))
        return RowFate::Left;
    bool any = false;
    for (int i = 0; i < cells.size(); ++i) {
        const bool keyColumn = i == columns.pid || i == columns.visit || i == columns.plate || i == columns.site;
        const QString name = names.value(i);
        const QString &cell = cells.at(i);
        bool shown = false;
        if (kind != RowKind::Keyed) {
            // A row that names no record (a continuation row, a total, one
            // the server cannot place) keeps only what is no record's value,
            // placeable or not alike, and never a number under a key column:
            // the row written, read again without the spans that left it
            // unplaceable, still names no record and keeps the same cells.
            shown = judge.freeOfValues(cell) && !(keyColumn && holdsNumber(cell))
                && (name.isEmpty() || judge.column(k, name) != ColumnSight::Hidden);
        } else if (keyColumn) {
            shown = true;
        } else if (!name.isEmpty()) {
            // A cell of a record goes where its column names a field the
            // reader may see there, or where the server knows its text to
            // be no value: a text the setup itself gives, a site's count
            // (plain digits). A date, a number or words under any other
            // column could be a value of a field the reader may not see.
            quint64 n = 0;
            const bool site = k.kind == OutputRowKeys::Site;
            switch (judge.column(k, name)) {
            case ColumnSight::Hidden:
                break;
            case ColumnSight::Shown:
                shown = !site || outputKeyOf(cell, ~quint64(0), n) >= 0;
                break;
            case ColumnSight::NoField:
                shown = (site && outputKeyOf(cell, ~quint64(0), n) > 0) || (judge.setupText && judge.setupText(cell));
                break;
            }
        }
        // A cell of no column named (under an empty heading, past the
        // header's cells) holds what the server cannot tell.
        if (!shown)
            cells[i].clear();
        any = any || !cells.at(i).isEmpty();
    }
    // A row that names no record, its numbers blanked, would read as a
    // table's header: left out.
    if (kind != RowKind::Keyed && columnsOf(cells).any())
        return RowFate::Left;
    return any ? RowFate::Written : RowFate::Left;
}

// A line's cells parted by a tab or two blanks or more.
QStringList wideCells(const QString &line)
{
    QStringList out;
    QString cell;
    qsizetype blanks = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t') || c.isSpace()) {
            ++blanks;
            if (c == QLatin1Char('\t'))
                blanks = 2;
            continue;
        }
        if (blanks >= 2 && !cell.isEmpty()) {
            out.append(cell);
            cell.clear();
        } else if (blanks == 1 && !cell.isEmpty()) {
            cell += QLatin1Char(' ');
        }
        blanks = 0;
        cell += c;
    }
    if (!cell.isEmpty())
        out.append(cell);
    return out;
}

QStringList narrowCells(const QString &line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The header of a text table: the line's cells, and whether they are
// parted by two blanks.
bool columnLine(const QString &line, QStringList &cells, bool &wide)
{
    const auto names = [&line](const char *word) { return line.contains(QLatin1String(word), Qt::CaseInsensitive); };
    if (!(names("patient") || names("pid") || names("site")) || holdsNumber(line))
        return false;
    cells = wideCells(line);
    wide = cells.size() > 1;
    if (!wide)
        cells = narrowCells(line);
    return columnsOf(cells).any();
}

// Reads lines of text: a text report's, or those of an HTML block; the
// lines to write come out in lines, or as UTF-8 lines in the sink given
// (each but the first after a line break). Aligned, a text table's columns are
// lined up with blanks (the text report's form), and a form feed is kept on
// the line written next; otherwise cells are parted by two blanks.
class LineReader
{
public:
    LineReader(const OutputJudge &judge, bool aligned, qint64 &sectionPlate, QByteArray *sink = nullptr)
        : judge(judge)
        , aligned(aligned)
        , sectionPlate(sectionPlate)
        , sink(sink)
    { }

    bool failed = false;
    QStringList lines;
    qsizetype written = 0;

    void line(const QString &text, bool formFeed = false);
    void endTable();
    // The end of the text: a form feed not yet written goes on a line of
    // its own.
    void finish()
    {
        endTable();
        if (pendingFormFeed)
            write(QString(), true);
        pendingFormFeed = false;
    }

private:
    struct Item
    {
        bool inColumns = false;
        bool formFeed = false;
        QStringList cells;
    };
    const OutputJudge &judge;
    const bool aligned;
    qint64 &sectionPlate;
    QByteArray *const sink;
    bool pendingFormFeed = false;
    bool inTable = false;
    bool wide = true;
    QStringList names;
    Columns columns;
    QList<Item> items;

    void write(const QString &text, bool formFeed)
    {
        const QString line = aligned && formFeed ? QLatin1Char('\f') + text : text;
        if (!sink) {
            lines.append(line);
        } else {
            if (written > 0)
                *sink += '\n';
            *sink += line.toUtf8();
        }
        ++written;
    }
    bool takeFormFeed()
    {
        const bool ff = pendingFormFeed;
        pendingFormFeed = false;
        return ff;
    }
};

void LineReader::line(const QString &text, bool formFeed)
{
    pendingFormFeed = pendingFormFeed || formFeed;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        endTable();
        write(QString(), takeFormFeed());
        return;
    }
    QStringList cells;
    bool wideHeader = true;
    if (columnLine(text, cells, wideHeader)) {
        endTable();
        inTable = true;
        wide = wideHeader;
        names = cells;
        columns = columnsOf(cells);
        items.append({ true, takeFormFeed(), cells });
        return;
    }
    if (inTable) {
        cells = wide ? wideCells(text) : narrowCells(text);
        const bool inColumns = cells.size() == names.size();
        const RowFate fate = judgeRow(
            judge, inColumns ? columns : Columns(), inColumns ? names : QStringList(), inColumns, sectionPlate, cells);
        if (fate == RowFate::Unreadable)
            failed = true;
        if (fate == RowFate::Written) {
            items.append({ inColumns, takeFormFeed(), cells });
        }
        return;
    }
    if (passesAsText(trimmed, sectionPlate))
        write(trimmed, takeFormFeed());
}

void LineReader::endTable()
{
    if (!inTable)
        return;
    inTable = false;
    // Lined up as the header's columns, so long as that keeps the table
    // within twice its cells parted by two blanks; a blank cell shows as
    // "-". The choice is made from the cells written alone, never from how
    // the report spaced them, so the table written is read back to the same
    // cells and written again the same way.
    QList<qsizetype> widths(names.size(), 0);
    qsizetype linesInColumns = 0;
    qsizetype tableText = 0;
    for (const Item &item : std::as_const(items)) {
        for (const QString &cell : item.cells)
            tableText += qMax<qsizetype>(1, cell.size()) + 2;
        if (!item.inColumns)
            continue;
        ++linesInColumns;
        for (int i = 0; i < item.cells.size(); ++i)
            widths[i] = qMax(widths.at(i), qMax<qsizetype>(1, item.cells.at(i).size()));
    }
    qsizetype lineWidth = 0;
    for (const qsizetype w : std::as_const(widths))
        lineWidth += w + 2;
    const bool lineUp = aligned && wide && linesInColumns * lineWidth <= 2 * tableText + 256;
    for (const Item &item : std::as_const(items)) {
        QString out;
        for (int i = 0; i < item.cells.size(); ++i) {
            const QString cell = item.cells.at(i).isEmpty() ? QStringLiteral("-") : item.cells.at(i);
            if (i > 0)
                out += wide ? QLatin1String("  ") : QLatin1String(" ");
            out += cell;
            if (lineUp && item.inColumns && i + 1 < item.cells.size())
                out += QString(widths.at(i) - cell.size(), QLatin1Char(' '));
        }
        write(out, item.formFeed);
    }
    items.clear();
}

// The HTML elements the server reads. Inline ones keep a cell's words
// together ("20<b>01</b>" shows 2001); blocks part lines, as <br> does.
bool isOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

bool isInline(const QByteArray &name)
{
    return isOneOf(name,
        { "a", "abbr", "acronym", "b", "bdi", "bdo", "big", "cite", "code", "del", "dfn", "em", "font", "i", "ins",
            "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "time",
            "tt", "u", "var" });
}

// Elements that stand for nothing the server writes, or hold no content.
bool isIgnored(const QByteArray &name)
{
    return isOneOf(name,
        { "html", "head", "body", "meta", "link", "base", "basefont", "img", "wbr", "col", "colgroup", "area", "embed",
            "input", "keygen", "param", "source", "track", "frame" });
}

bool isBlock(const QByteArray &name)
{
    return isOneOf(name,
        { "p", "div", "center", "blockquote", "address", "li", "dt", "dd", "ul", "ol", "dl", "menu", "dir", "section",
            "article", "main", "header", "footer", "nav", "aside", "figure", "figcaption", "fieldset", "legend",
            "hgroup", "form" });
}

int headingLevel(const QByteArray &name)
{
    return name.size() == 2 && name.at(0) == 'h' && name.at(1) >= '1' && name.at(1) <= '6' ? name.at(1) - '0' : 0;
}

// Elements whose content is no markup, up to their end tag.
bool isRawText(const QByteArray &name)
{
    return isOneOf(
        name, { "script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript" });
}

// Appends the text to the document written, escaped.
void appendEscaped(QByteArray &out, const QString &text)
{
    qsizetype from = 0;
    const auto flush = [&](qsizetype to) {
        if (to > from)
            out += QStringView(text).mid(from, to - from).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *entity = nullptr;
        switch (text.at(i).unicode()) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            continue;
        }
        flush(i);
        out += entity;
        from = i + 1;
    }
    flush(text.size());
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

class HtmlReader
{
public:
    HtmlReader(const QByteArray &report, const OutputJudge &judge)
        : in(report)
        , judge(judge)
        , lines(judge, false, sectionPlate)
    { }

    bool read(QByteArray &out);

private:
    const QByteArray &in;
    const OutputJudge &judge;
    qint64 sectionPlate = -1;
    bool failed = false;
    QString title;
    QByteArray body;

    // The element whose content is left out, and how deep in it the
    // reader is.
    QByteArray skipped;
    int skipDepth = 0;

    // The block of text read: a paragraph, a heading (its level) or a <pre>.
    enum class Block { None, Paragraph, Heading, Pre };
    Block block = Block::None;
    int level = 0;
    QString lineText;
    LineReader lines;

    // The table read.
    bool inTable = false, inRow = false, inCell = false, inCaption = false;
    bool rowSpanned = false, spansRows = false, tableSpanned = false;
    // The row's cells, and which of them are <th> cells.
    QStringList row;
    QList<bool> rowTh;
    QString cell;
    bool cellTh = false;
    QString caption;
    QStringList names;
    Columns columns;
    QByteArray tableOut;

    qsizetype markup(qsizetype at);
    qsizetype rawText(const QByteArray &name, qsizetype from);
    void startTag(const QByteArray &name, qsizetype from, qsizetype to, bool selfClosing);
    void endTag(const QByteArray &name);
    void text(const QString &s);
    void openBlock(Block kind, int headingLevel = 0);
    void closeBlock();
    void flushLine();
    void openRow()
    {
        inRow = true;
        row.clear();
        rowTh.clear();
        rowSpanned = false;
        spansRows = false;
    }
    void closeCell();
    void closeRow();
    void closeTable();
};

// Where the tag that begins at the "<" ends (past its ">"), its name set;
// -1 when it is left open.
qsizetype tagEnd(const QByteArray &in, qsizetype at, QByteArray &name, bool &selfClosing)
{
    const qsizetype n = in.size();
    qsizetype i = at + (in.at(at + 1) == '/' ? 2 : 1);
    while (i < n && (isLetter(in.at(i)) || (in.at(i) >= '0' && in.at(i) <= '9')))
        name += char(in.at(i++) | 0x20);
    // A quote begins a value only after an attribute's "=", and holds what
    // stands up to its like.
    bool afterEquals = false;
    for (; i < n; ++i) {
        const char c = in.at(i);
        if (c == '>') {
            selfClosing = in.at(i - 1) == '/';
            return i + 1;
        }
        if (afterEquals && (c == '"' || c == '\'')) {
            i = in.indexOf(c, i + 1);
            if (i < 0)
                return -1;
            afterEquals = false;
        } else if (c == '=') {
            afterEquals = true;
        } else {
            afterEquals = afterEquals && isBlank(c);
        }
    }
    return -1;
}

// Whether a cell's tag spans more than its own column or row: a colspan or
// rowspan of any value but 1. rowSpan says which.
bool spans(const QByteArray &tag, bool &rowSpan)
{
    const QByteArray t = tag.toLower();
    bool any = false;
    for (const char *attr : { "colspan", "rowspan" }) {
        for (qsizetype at = t.indexOf(attr); at >= 0; at = t.indexOf(attr, at + 1)) {
            qsizetype i = at + qsizetype(std::strlen(attr));
            while (i < t.size() && isBlank(t.at(i)))
                ++i;
            if (i >= t.size() || t.at(i) != '=')
                continue;
            ++i;
            while (i < t.size() && isBlank(t.at(i)))
                ++i;
            const char quote = i < t.size() && (t.at(i) == '"' || t.at(i) == '\'') ? t.at(i) : 0;
            if (quote)
                ++i;
            qsizetype end = i;
            while (end < t.size() && (quote ? t.at(end) != quote : !isBlank(t.at(end)) && t.at(end) != '>'))
                ++end;
            const QByteArray value = t.mid(i, end - i).trimmed();
            if (!value.isEmpty() && value != "1") {
                any = true;
                rowSpan = rowSpan || attr[0] == 'r';
            }
        }
    }
    return any;
}

bool HtmlReader::read(QByteArray &out)
{
    const qsizetype n = in.size();
    qsizetype at = 0;
    while (at < n && !failed) {
        qsizetype lt = in.indexOf('<', at);
        if (lt < 0)
            lt = n;
        if (lt > at && skipDepth == 0)
            text(decodedHtmlText(in.constData() + at, lt - at));
        if (lt >= n)
            break;
        at = markup(lt);
        if (at < 0)
            failed = true;
    }
    closeTable();
    closeBlock();
    failed = failed || lines.failed;
    if (failed)
        return false;
    out = "<!DOCTYPE html>\n<html><head>";
    if (!title.isEmpty()) {
        out += "<title>";
        appendEscaped(out, title);
        out += "</title>";
    }
    out.reserve(out.size() + body.size() + 32);
    out += "</head><body>\n";
    out += body;
    out += "</body></html>\n";
    return true;
}

// Reads the markup at the "<": the index past it (past its "<" alone when
// it begins no markup, which is then text), -1 when it is left open.
qsizetype HtmlReader::markup(qsizetype at)
{
    const qsizetype n = in.size();
    const char next = at + 1 < n ? in.at(at + 1) : '\0';
    if (in.mid(at, 4) == "<!--") {
        const qsizetype close = in.indexOf("-->", at + 4);
        return close < 0 ? -1 : close + 3;
    }
    if (next == '!' || next == '?') {
        const qsizetype close = in.indexOf('>', at + 2);
        return close < 0 ? -1 : close + 1;
    }
    const bool closing = next == '/';
    if (!isLetter(next) && !(closing && at + 2 < n && isLetter(in.at(at + 2)))) {
        if (skipDepth == 0)
            text(QStringLiteral("<"));
        return at + 1;
    }
    QByteArray name;
    bool selfClosing = false;
    const qsizetype end = tagEnd(in, at, name, selfClosing);
    if (end < 0)
        return -1;
    if (closing) {
        endTag(name);
        return end;
    }
    if (name == "plaintext") {
        // The rest of the document is text no markup ends: left out.
        return n;
    }
    if (isRawText(name) && !selfClosing)
        return rawText(name, end);
    startTag(name, at, end, selfClosing);
    return end;
}

// The content of a raw-text element from the index given, up to its end
// tag: a title is kept, the rest left out. The index past the end tag, -1
// when there is none.
qsizetype HtmlReader::rawText(const QByteArray &name, qsizetype from)
{
    const qsizetype n = in.size();
    for (qsizetype close = in.indexOf("</", from); close >= 0; close = in.indexOf("</", close + 2)) {
        const qsizetype after = close + 2 + name.size();
        if (after > n || qstrnicmp(in.constData() + close + 2, name.constData(), name.size()) != 0)
            continue;
        if (after < n && !isBlank(in.at(after)) && in.at(after) != '/' && in.at(after) != '>')
            continue;
        const qsizetype gt = in.indexOf('>', after);
        if (gt < 0)
            return -1;
        if (name == "title" && skipDepth == 0 && !inTable) {
            const QString t = decodedHtmlText(in.constData() + from, close - from).simplified();
            if (passesAsText(t, sectionPlate))
                title = t;
        }
        return gt + 1;
    }
    return -1;
}

void HtmlReader::startTag(const QByteArray &name, qsizetype from, qsizetype to, bool selfClosing)
{
    if (skipDepth > 0) {
        if (name == skipped && !selfClosing)
            ++skipDepth;
        return;
    }
    const bool tableWord = isOneOf(name, { "table", "tr", "td", "th", "caption", "thead", "tbody", "tfoot" });
    if (name == "table" && inTable) {
        // A table within a table is read by nobody here: left out whole.
        skipped = name;
        skipDepth = 1;
        return;
    }
    if (inTable && tableWord) {
        if (name == "caption") {
            closeCell();
            closeRow();
            inCaption = true;
        } else if (name == "tr" || name == "thead" || name == "tbody" || name == "tfoot") {
            closeCell();
            closeRow();
            inCaption = false;
            if (name == "tr")
                openRow();
        } else if (name == "td" || name == "th") {
            inCaption = false;
            if (!inRow)
                openRow();
            closeCell();
            bool rowSpan = false;
            const bool spanned = spans(in.mid(from, to - from), rowSpan);
            rowSpanned = rowSpanned || spanned;
            spansRows = spansRows || rowSpan;
            inCell = true;
            cell.clear();
            cellTh = name == "th";
        }
        return;
    }
    if (name == "table") {
        closeBlock();
        inTable = true;
        names.clear();
        columns = Columns();
        caption.clear();
        tableOut.clear();
        tableSpanned = false;
        return;
    }
    if (tableWord || isIgnored(name) || isInline(name))
        return;
    const int heading = headingLevel(name);
    const bool known
        = heading > 0 || isBlock(name) || name == "br" || name == "hr" || name == "pre" || name == "listing";
    if (!known) {
        // An element the server does not know: what it holds is left out.
        if (!selfClosing) {
            skipped = name;
            skipDepth = 1;
        }
        return;
    }
    if (inTable) {
        if (inCell)
            cell += QLatin1Char(' ');
        else if (inCaption)
            caption += QLatin1Char(' ');
        return;
    }
    if (name == "br") {
        if (block == Block::None)
            openBlock(Block::Paragraph);
        flushLine();
    } else if (name == "hr") {
        closeBlock();
        body += "<hr>\n";
    } else if (heading > 0) {
        openBlock(Block::Heading, heading);
    } else if (name == "pre" || name == "listing") {
        openBlock(Block::Pre);
    } else {
        closeBlock();
    }
}

void HtmlReader::endTag(const QByteArray &name)
{
    if (skipDepth > 0) {
        if (name == skipped)
            --skipDepth;
        return;
    }
    if (inTable) {
        if (name == "td" || name == "th") {
            closeCell();
        } else if (name == "tr" || name == "thead" || name == "tbody" || name == "tfoot") {
            closeCell();
            closeRow();
        } else if (name == "caption") {
            inCaption = false;
        } else if (name == "table") {
            closeTable();
        } else if (!isInline(name) && (inCell || inCaption)) {
            (inCell ? cell : caption) += QLatin1Char(' ');
        }
        return;
    }
    if (headingLevel(name) > 0 || isBlock(name) || name == "pre" || name == "listing")
        closeBlock();
}

void HtmlReader::text(const QString &s)
{
    if (inTable) {
        if (inCell)
            cell += s;
        else if (inCaption)
            caption += s;
        return;
    }
    if (block == Block::None) {
        if (s.trimmed().isEmpty())
            return;
        openBlock(Block::Paragraph);
    }
    if (block != Block::Pre) {
        for (const QChar c : s)
            lineText += c == QLatin1Char('\n') || c == QLatin1Char('\r') ? QChar(QLatin1Char(' ')) : c;
        return;
    }
    qsizetype from = 0;
    for (qsizetype nl = s.indexOf(QLatin1Char('\n')); nl >= 0; nl = s.indexOf(QLatin1Char('\n'), from)) {
        lineText += QStringView(s).mid(from, nl - from);
        flushLine();
        from = nl + 1;
    }
    lineText += QStringView(s).mid(from);
}

void HtmlReader::openBlock(Block kind, int headingLevel)
{
    closeBlock();
    block = kind;
    level = headingLevel;
}

void HtmlReader::flushLine()
{
    lineText.remove(QLatin1Char('\r'));
    lines.line(lineText);
    lineText.clear();
}

void HtmlReader::closeBlock()
{
    if (block == Block::None)
        return;
    flushLine();
    lines.finish();
    QStringList written = lines.lines;
    lines.lines.clear();
    while (!written.isEmpty() && written.first().isEmpty())
        written.removeFirst();
    while (!written.isEmpty() && written.last().isEmpty())
        written.removeLast();
    if (!written.isEmpty()) {
        const QByteArray tag = block == Block::Pre ? QByteArray("pre")
            : block == Block::Heading              ? "h" + QByteArray::number(level)
                                                   : QByteArray("p");
        body += '<' + tag + '>';
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (i > 0)
                body += block == Block::Pre ? "\n" : "<br>\n";
            appendEscaped(body, written.at(i));
        }
        body += "</" + tag + ">\n";
    }
    block = Block::None;
}

void HtmlReader::closeCell()
{
    if (!inCell)
        return;
    row.append(cell.simplified());
    rowTh.append(cellTh);
    cell.clear();
    inCell = false;
}

void HtmlReader::closeRow()
{
    if (!inRow)
        return;
    inRow = false;
    QStringList cells;
    cells.swap(row);
    const bool placeable = !rowSpanned && !tableSpanned;
    tableSpanned = tableSpanned || spansRows;
    bool headerRow = placeable && !cells.isEmpty() && columnsOf(cells).any();
    for (const QString &c : std::as_const(cells))
        headerRow = headerRow && !holdsNumber(c);
    if (headerRow) {
        names = cells;
        columns = columnsOf(cells);
        tableOut += "<tr>";
        for (const QString &c : std::as_const(cells)) {
            tableOut += "<th>";
            appendEscaped(tableOut, c);
            tableOut += "</th>";
        }
        tableOut += "</tr>\n";
        return;
    }
    const RowFate fate = judgeRow(judge, columns, names, placeable, sectionPlate, cells);
    if (fate == RowFate::Unreadable)
        failed = true;
    if (fate != RowFate::Written)
        return;
    tableOut += "<tr>";
    for (int i = 0; i < cells.size(); ++i) {
        const bool th = rowTh.at(i);
        tableOut += th ? "<th>" : "<td>";
        appendEscaped(tableOut, cells.at(i));
        tableOut += th ? "</th>" : "</td>";
    }
    tableOut += "</tr>\n";
}

void HtmlReader::closeTable()
{
    if (!inTable)
        return;
    closeCell();
    closeRow();
    inTable = false;
    inCaption = false;
    const QString shownCaption = caption.simplified();
    // A caption is a heading of the rows below it.
    const bool captionShown = !shownCaption.isEmpty() && passesAsText(shownCaption, sectionPlate);
    if (tableOut.isEmpty() && !captionShown)
        return;
    body += "<table border=\"1\" cellpadding=\"4\">\n";
    if (captionShown) {
        body += "<caption>";
        appendEscaped(body, shownCaption);
        body += "</caption>\n";
    }
    body += tableOut + "</table>\n";
    tableOut.clear();
}

// A text report, line by line.
bool readTextReport(const QByteArray &report, const OutputJudge &judge, QByteArray &out)
{
    qint64 sectionPlate = -1;
    out.clear();
    LineReader lines(judge, true, sectionPlate, &out);
    const bool endsWithNewline = report.endsWith('\n');
    qsizetype from = 0;
    const qsizetype n = report.size();
    while (from < n) {
        qsizetype nl = report.indexOf('\n', from);
        if (nl < 0)
            nl = n;
        QString text = QString::fromUtf8(report.constData() + from, nl - from);
        const bool formFeed = text.contains(QLatin1Char('\f'));
        text = withoutControls(text);
        lines.line(text, formFeed);
        if (lines.failed)
            return false;
        from = nl + 1;
    }
    lines.finish();
    if (lines.failed)
        return false;
    if (endsWithNewline && lines.written > 0)
        out += '\n';
    // Never taken by the client for HTML.
    if (reportIsHtml(out))
        out.prepend('\n');
    return true;
}

} // namespace

bool filterReportLayout(const QByteArray &report, const OutputJudge &judge, QByteArray &out)
{
    if (!reportIsHtml(report))
        return readTextReport(report, judge, out);
    HtmlReader reader(report, judge);
    return reader.read(out);
}
