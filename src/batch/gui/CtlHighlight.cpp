#include "batch/gui/CtlHighlight.h"

namespace {

// The next double quote at or after from that is not escaped by a backslash.
int nextQuote(const QString &text, int from)
{
    int at = text.indexOf(QLatin1Char('"'), from);
    while (at > 0 && text.at(at - 1) == QLatin1Char('\\'))
        at = text.indexOf(QLatin1Char('"'), at + 1);
    return at;
}

} // namespace

CtlHighlight::CtlHighlight(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    keywordFormat.setForeground(Qt::darkMagenta);
    attributeFormat.setForeground(QColor(153, 0, 51));
    commentFormat.setForeground(Qt::darkGreen);
    valueFormat.setForeground(QColor(0, 41, 153));

    const auto add = [this](const QString &pattern, const QTextCharFormat &format) {
        highlightingRules.append({ QRegularExpression(pattern), format });
    };
    for (const char *mark : { "<", "</", "<\\?xml", "\\?>", "/>", ">" })
        add(QString::fromLatin1(mark), keywordFormat);
    for (const char *element :
        { "BATCHLIST", "CONTROL", "MOVETO", "REASON", "BATCH", "TITLE", "DESC", "ACTION", "APPLY", "LOG", "CRITERIA",
            "ID", "PLATE", "VISIT", "CREATE", "MODIFY", "LEVEL", "STATUS", "EDIT", "ODRF", "IDRF" })
        add(QStringLiteral("\\b%1\\b").arg(QLatin1String(element)), keywordFormat);
    add(QStringLiteral("\""), keywordFormat);
    for (const char *attribute : { "number", "name", "which", "when", "level", "file", "share", "history", "sort",
             "include", "mode", "version", "encoding" })
        add(QStringLiteral("\\b%1\\b=").arg(QLatin1String(attribute)), attributeFormat);
    add(QStringLiteral("<!--"), commentFormat);
    add(QStringLiteral("-->"), commentFormat);
}

void CtlHighlight::highlightBlock(const QString &text)
{
    for (const HighlightingRule &rule : std::as_const(highlightingRules)) {
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
    setCurrentBlockState(0);

    // Comments are coloured line by line; a line that only ends one is
    // coloured from its start.
    const int cs = text.indexOf(QLatin1String("<!--"));
    int ce = text.indexOf(QLatin1String("-->"));
    if (cs >= 0 && ce == -1)
        ce = int(text.length());
    const int start = (ce > 0 && cs == -1) ? 0 : cs;
    const bool comment = start >= 0 && ce > start;

    // A value left open on the line before goes on from this line's start.
    // Otherwise the line's first quote opens a value, backslash or not: only
    // quotes inside a value can be escaped.
    int q = previousBlockState() == 1 ? 0 : int(text.indexOf(QLatin1Char('"')));
    if (comment && q > start && q < ce)
        q = -1;
    while (q >= 0) {
        const int e = nextQuote(text, q + 1);
        int end = e;
        if (e == -1) {
            setCurrentBlockState(1);
            end = int(text.length());
        }
        if (end - (q + 1) > 0)
            setFormat(q + 1, end - (q + 1), valueFormat);
        q = e == -1 ? -1 : nextQuote(text, e + 1);
    }

    if (comment)
        setFormat(start, ce - start, commentFormat);
}
