#include "PageLines.h"

#include <QByteArrayView>

bool readPageLines(const QByteArray &body, int recordFields,
    const std::function<void(char tag, QStringList &&fields)> &take, int &status, QByteArray &why)
{
    // A query's texts hold at most 500 characters (its value 150), a
    // reason's text 500: four bytes a character, the stamps and the keys
    // fit well within these. No value of a record is longer than the
    // longest result an edit check may give (16383 bytes).
    constexpr qsizetype longestQueryLine = 16 * 1024;
    constexpr qsizetype longestReasonLine = 8 * 1024;
    constexpr qsizetype longestValue = 16 * 1024;
    // Queries are one a field and problem, reasons one a field; a body may
    // name a line twice (deleted and made anew), never without end.
    const qsizetype mostQueries = 64 * qsizetype(qMax(recordFields, 1));
    const qsizetype mostReasons = 4 * qsizetype(qMax(recordFields, 1));
    qsizetype queries = 0;
    qsizetype reasons = 0;
    const QByteArrayView all(body);
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(at, end - at);
        at = end + 1;
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 2 || line.at(1) != '|')
            continue;
        const char tag = line.at(0);
        QByteArrayView rest = line.sliced(2);
        const qsizetype fields = rest.count('|') + (rest.isEmpty() || rest.endsWith('|') ? 0 : 1);
        qsizetype most = 0;
        if (tag == 'd' || tag == 'n')
            most = qMax(recordFields, 11);
        else if (tag == 'q')
            most = 22;
        else if (tag == 'r')
            most = 12;
        if (most == 0) {
            // A line of another kind: its tag alone counts.
            take(tag, QStringList());
            continue;
        }
        if (fields > most) {
            status = 500;
            why = "A line of the page has " + QByteArray::number(fields) + " fields, at most "
                + QByteArray::number(most) + " belong there";
            return false;
        }
        if ((tag == 'q' && (line.size() > longestQueryLine || ++queries > mostQueries))
            || (tag == 'r' && (line.size() > longestReasonLine || ++reasons > mostReasons))
            || ((tag == 'd' || tag == 'n') && rest.size() > fields * longestValue)) {
            status = 413;
            why = "A line of the page is longer, or its lines more, than a page holds";
            return false;
        }
        // Each field becomes text on its own: the line is never held as
        // text whole beside its fields.
        QStringList f;
        f.reserve(fields);
        for (qsizetype from = 0; from < rest.size() || qsizetype(f.size()) < fields;) {
            qsizetype bar = rest.indexOf('|', from);
            if (bar < 0)
                bar = rest.size();
            QString value = QString::fromUtf8(rest.sliced(from, bar - from));
            if (value.contains(QLatin1Char('\r')))
                value.remove(QLatin1Char('\r'));
            f.append(std::move(value));
            from = bar + 1;
            if (qsizetype(f.size()) == fields)
                break;
        }
        take(tag, std::move(f));
    }
    return true;
}

QStringList splitFields(const QString &line)
{
    // The fields are counted first, so the list is made once at its size;
    // an empty piece after the last "|" is no field.
    QStringList f;
    f.reserve(line.count(QLatin1Char('|')) + 1);
    qsizetype from = 0;
    for (qsizetype bar; (bar = line.indexOf(QLatin1Char('|'), from)) >= 0; from = bar + 1)
        f.append(line.sliced(from, bar - from));
    if (from < line.size())
        f.append(line.sliced(from));
    return f;
}

QString joinFields(const QStringList &f)
{
    // The line is made once at its length, every field followed by "|".
    qsizetype length = qMax<qsizetype>(f.size(), 1);
    for (const QString &field : f)
        length += field.size();
    QString line;
    line.reserve(length);
    for (const QString &field : f) {
        line += field;
        line += QLatin1Char('|');
    }
    if (f.isEmpty())
        line += QLatin1Char('|');
    return line;
}

void blankAt(QStringList &fields, const QList<int> &positions)
{
    for (int p : positions)
        if (p >= 0 && p < fields.size())
            fields[p].clear();
}

void keepAt(QStringList &fields, const QStringList &stored, const QList<int> &positions)
{
    for (int p : positions)
        if (p >= 0 && p < fields.size() && p < stored.size())
            fields[p] = stored.at(p);
}
