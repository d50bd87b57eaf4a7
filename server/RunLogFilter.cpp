#include "RunLogFilter.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

bool filterRunLog(const QByteArray &log, const std::function<bool(const RunLogKeys &, const PermRow **)> &readable,
    const std::function<bool(const RunLogKeys &, const PermRow *, const QString &field)> &blinded, QByteArray &out)
{
    // The log is read as text so that the reader's offsets are places in
    // it: what is left out or blanked is cut from the text as written.
    const QString text = QString::fromUtf8(log);
    QXmlStreamReader xr(text);
    QList<QPair<qint64, qint64>> cuts;
    QStringList open;
    qint64 commentStart = -1;
    qint64 recordStart = -1;
    bool shown = false;
    const PermRow *reader = nullptr;
    RunLogKeys keys;
    int keyElements = 0;
    QString field;
    // The value open: where its text begins and its element's depth. An
    // element within a value (none is logged so) is part of it: it opens no
    // value and names no field.
    qint64 valueStart = -1;
    qsizetype valueDepth = 0;
    while (!xr.atEnd()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        // The reader's offset after a tag or comment is the place after its
        // last character (after text it has read on to the next "<"): a
        // tag begins at the last "<" before it, a comment at its "<!--".
        const qint64 tokenEnd = xr.characterOffset();
        const qint64 tokenStart = token == QXmlStreamReader::Comment
            ? text.lastIndexOf(QLatin1String("<!--"), tokenEnd - 1)
            : text.lastIndexOf(QLatin1Char('<'), tokenEnd - 1);
        if (token == QXmlStreamReader::DTD && !xr.entityDeclarations().isEmpty())
            return false;
        const QString name = xr.name().toString();
        if (token == QXmlStreamReader::Comment && open.size() == 1
            && xr.text().startsWith(QLatin1String("Begin record"))) {
            commentStart = tokenStart;
        } else if (token == QXmlStreamReader::StartElement) {
            const QString parent = open.value(open.size() - 1);
            open.append(name);
            if (valueStart >= 0) {
                // Within the value.
            } else if (name == QLatin1String("R") && open.size() == 2) {
                recordStart = commentStart >= 0 ? commentStart : tokenStart;
                // A record shows nothing until its keys say whose it is.
                shown = false;
                reader = nullptr;
                keys = RunLogKeys();
                keyElements = 0;
            } else if (name == QLatin1String("K") && parent == QLatin1String("R") && recordStart >= 0) {
                const QXmlStreamAttributes a = xr.attributes();
                bool pidOk = false, visitOk = false, plateOk = false;
                keys.pid = a.value(QLatin1String("i")).toULongLong(&pidOk);
                keys.visit = a.value(QLatin1String("v")).toUInt(&visitOk);
                keys.plate = a.value(QLatin1String("p")).toUInt(&plateOk);
                keys.known = pidOk && visitOk && plateOk;
                reader = nullptr;
                // A record of two keys is nobody's.
                shown = ++keyElements == 1 && readable(keys, &reader);
            } else if (name == QLatin1String("D")) {
                // A stored value names its field in the D's own V: until it
                // does, the field is not known.
                field.clear();
            } else if (name == QLatin1String("V") && parent != QLatin1String("R")) {
                field = xr.attributes().value(QLatin1String("n")).toString();
            } else if ((name == QLatin1String("O") || name == QLatin1String("N")) && parent == QLatin1String("D")) {
                valueStart = tokenEnd;
                valueDepth = open.size();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("R") && open.size() == 2 && recordStart >= 0) {
                if (!shown)
                    cuts.append({ recordStart, tokenEnd });
                recordStart = -1;
            } else if (valueStart >= 0 && open.size() == valueDepth) {
                // A value outside a record (none is logged so) is nobody's
                // to read; one of a record left out goes with it.
                const bool blank = recordStart < 0 || (shown && blinded(keys, reader, field));
                if (blank && tokenStart > valueStart)
                    cuts.append({ valueStart, tokenStart });
                valueStart = -1;
            }
            if (!open.isEmpty())
                open.removeLast();
        }
        if (token != QXmlStreamReader::Comment && !(token == QXmlStreamReader::Characters && xr.isWhitespace()))
            commentStart = -1;
    }
    if (xr.hasError())
        return false;
    if (cuts.isEmpty()) {
        out = log;
        return true;
    }
    // A value cut lies within its record, and a record cut stands alone:
    // the cuts go from the last, each one apart from the others.
    std::sort(cuts.begin(), cuts.end());
    QList<QPair<qint64, qint64>> apart;
    qint64 covered = -1;
    for (const auto &c : std::as_const(cuts)) {
        if (c.first < covered)
            continue;
        apart.append(c);
        covered = c.second;
    }
    QString kept = text;
    for (auto it = apart.crbegin(); it != apart.crend(); ++it)
        kept.remove(it->first, it->second - it->first);
    out = kept.toUtf8();
    return true;
}
