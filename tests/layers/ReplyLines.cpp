#include "ReplyLines.h"

#include "LayerOrder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace replylines {

using layers::sourceFiles;

QString Finding::text() const
{
    return QStringLiteral("%1:%2: makes a record line of its own (%3) in a file that reads a reply (line %4: %5)")
        .arg(file)
        .arg(line)
        .arg(makes)
        .arg(readLine)
        .arg(reads);
}

namespace {

// The text of a line outside its comment and its strings' contents, which
// name nothing the file does.
QString codeOf(const QString &line)
{
    QString out;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('"')) {
            inString = true;
            out += QLatin1String("\"\"");
            continue;
        }
        out += c;
    }
    return out;
}

// A match as a finding names it: without the bracket it ends with.
QString bare(const QString &match)
{
    QString text = match.simplified();
    while (text.endsWith(QLatin1Char('(')) || text.endsWith(QLatin1Char('{')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QList<Finding> check(const QString &srcRoot)
{
    // A reply's body: a DBEvent's bytes, its buffer as a stream's device,
    // a DBconn's text of the last reply.
    static const QRegularExpression reads(QStringLiteral(
        "\\b(bodyBytes|uncompressedBody|getReplyText)\\s*\\(|&\\s*\\w+\\s*->\\s*body\\b|\\w+\\s*->\\s*body\\s*\\.\\s*"
        "(open|data|buffer|readAll|readLine)\\s*\\("));
    // A local line of a text, or a record's fields made of one: its
    // fields' block, a list of them, or a record's fields set from a split.
    // A copy of a record already made (LocalLine::ofPage) reads no text.
    static const QRegularExpression makes(QStringLiteral("\\bLocalLine\\s*::\\s*of(File|Check)\\s*\\(|"
                                                         "\\bRecordFields\\s*::\\s*packed(PlainLine)?\\s*\\(|"
                                                         "\\bRecordFields\\s*(\\w+\\s*)?[({]|"
                                                         "(\\.|->)\\s*fields\\s*=[^=;]*\\bsplit\\s*\\("));
    static const QStringList reader { QStringLiteral("model/PageReply."), QStringLiteral("model/Record."),
        QStringLiteral("model/RecordFields.") };

    const QDir root(srcRoot);
    const QStringList files = sourceFiles(srcRoot);

    QList<Finding> found;
    for (const QString &path : files) {
        if (std::any_of(reader.begin(), reader.end(), [&](const QString &r) { return path.startsWith(r); }))
            continue;
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        int number = 0;
        int readAt = 0;
        QString readBy;
        QList<Finding> made;
        while (!in.atEnd()) {
            const QString code = codeOf(in.readLine());
            ++number;
            const QRegularExpressionMatch r = reads.match(code);
            if (r.hasMatch() && readAt == 0) {
                readAt = number;
                readBy = bare(r.captured(0));
            }
            const QRegularExpressionMatch m = makes.match(code);
            if (m.hasMatch())
                made.append({ path, number, bare(m.captured(0)), 0, QString() });
        }
        if (readAt == 0)
            continue;
        for (Finding &f : made) {
            f.readLine = readAt;
            f.reads = readBy;
            found.append(f);
        }
    }
    return found;
}

} // namespace replylines
