/*
 * Finds keyword lines in the text of a job and takes values from them, and checks job names and
 * run folders. valueAt() does the cutting for both findKeyword(), which also reports where the
 * value stands, and lineValue(), which returns just the text. readJobFile() uses the latter while
 * it collects the whole job.
 */
#include "views/core/SasJobText.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QTextStream>

namespace SasJobText {

namespace {

// The line feed is left out on purpose of the scan in valueAt(), which would otherwise run on into
// the next line when a value is empty.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
        || c == QLatin1Char('\f');
}

Found valueAt(const QString &text, int lineStart, const QString &keyword)
{
    Found f;
    f.found = true;
    f.lineStart = lineStart;
    int v = lineStart + int(keyword.size());
    while (v < text.size() && isBlank(text.at(v)))
        ++v;
    int end = text.indexOf(QLatin1Char('\n'), v);
    if (end < 0)
        end = int(text.size());
    f.valueStart = v;
    f.valueEnd = end;
    // The value runs to the line feed: a folder whose name ends in a blank
    // is that folder, not another.
    f.value = text.mid(v, end - v);
    return f;
}

} // namespace

Found findKeyword(const QString &text, const QString &keyword)
{
    const QString needle = QLatin1Char('\n') + keyword;
    // Searching with the line feed in front finds the keyword only at the start of a line; adding
    // 1 steps over that line feed.
    const int after = int(text.indexOf(needle));
    if (after >= 0)
        return valueAt(text, after + 1, keyword);
    if (text.startsWith(keyword))
        return valueAt(text, 0, keyword);
    return Found();
}

QString lineValue(const QString &line, const QString &keyword)
{
    if (!line.startsWith(keyword))
        return QString();
    return valueAt(line, 0, keyword).value;
}

JobFile readJobFile(QTextStream &in, const QString &defaultRunDir)
{
    in.setEncoding(QStringConverter::Utf8);
    JobFile job;
    job.runDir = defaultRunDir;
    const QString vxnum = QStringLiteral("VXNUM ");
    const QString sasdir = QStringLiteral("SASDIR ");
    const QString rundir = QStringLiteral("RUNDIR ");
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        // The keywords end in a blank that trimming removes from a line without a value, so a bare
        // "RUNDIR" does not match and the default folder stays.
        if (line.startsWith(vxnum))
            job.studyNumber = lineValue(line, vxnum);
        else if (line.startsWith(sasdir))
            job.sasDir = lineValue(line, sasdir);
        else if (line.startsWith(rundir))
            job.runDir = lineValue(line, rundir);
        job.text += line;
        job.text += QLatin1Char('\n');
    }
    return job;
}

bool isSafeJobName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

bool isSafeRunDir(const QString &folder)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Only a whole part counts: "a/../b" is refused, "a..b" is accepted.
    const QStringList parts = folder.split(separators);
    return !parts.contains(QLatin1String(".."));
}

} // namespace SasJobText
