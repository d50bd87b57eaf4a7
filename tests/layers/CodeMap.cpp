/*
 * Checks a Markdown text against the source tree it describes and returns one line of text for
 * each breach, so an empty list means it passed. readTree has to run first, because check looks up
 * the names and paths it finds in the Tree. checkHeadings needs no Tree: it opens the Markdown
 * files named in the text itself. Both routes depend on blocks, check to measure lengths and
 * namedHeadings to see a reference whole when it wraps over two lines.
 */
#include "CodeMap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace codemap {

namespace {

const QRegularExpression wordPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
const QRegularExpression itemStart(QStringLiteral("^(- |\\d+\\. )"));
const QRegularExpression fileSuffix(QStringLiteral("\\.(h|cpp|y|md|txt|cmake|sh|ui|inc)$"));

bool isCodeFile(const QString &name)
{
    return fileSuffix.match(name).hasMatch() || name == QLatin1String("run");
}

// Plain text scan, so words in comments and strings count as well as identifiers. A file that
// can't be opened adds nothing.
void readWords(const QString &fileName, QSet<QString> &words)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    for (auto it = wordPattern.globalMatch(text); it.hasNext();)
        words.insert(it.next().captured());
}

QString joined(const QStringList &lines)
{
    QStringList parts;
    for (const QString &l : lines)
        parts.append(l.trimmed());
    return parts.join(QLatin1Char(' '));
}

// A part the map cannot mean literally: a pattern or a placeholder.
bool isPattern(const QString &part)
{
    return part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('<')) || part.contains(QLatin1String("..."));
}

} // namespace

// Matches whole path components only. With tests/layers/CodeMap.h in the list, "tests/layers/",
// "layers" and "CodeMap.h" are found, but "Map.h" is not, because a slash must come before it.
bool Tree::hasPath(const QString &path) const
{
    QString p = path;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.startsWith(QLatin1String("./")))
        p = p.mid(2);
    for (const QString &f : files) {
        if (f == p || f.startsWith(p + QLatin1Char('/')) || f.endsWith(QLatin1Char('/') + p)
            || f.contains(QLatin1Char('/') + p + QLatin1Char('/')))
            return true;
    }
    return false;
}

Tree readTree(const QString &root, const QStringList &folders)
{
    Tree tree;
    const QDir base(root);
    for (const QString &name : base.entryList(QDir::Files | QDir::Hidden)) {
        tree.files.append(name);
        // The map's own words stay out, or every name it writes would be found in itself. Its path
        // is still listed.
        if (isCodeFile(name) && name != QLatin1String("ARCHITECTURE.md"))
            readWords(base.filePath(name), tree.words);
    }
    for (const QString &folder : folders) {
        QDirIterator it(base.filePath(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            tree.files.append(base.relativeFilePath(path));
            if (isCodeFile(it.fileName()))
                readWords(path, tree.words);
        }
    }
    return tree;
}

QStringList blocks(const QString &text)
{
    QStringList out;
    QStringList group;
    // Ends the current group, a run of lines without a blank one. Its first line alone decides
    // whether it is split as a table or as text.
    auto flush = [&]() {
        if (group.isEmpty())
            return;
        if (group.first().startsWith(QLatin1Char('|'))) {
            for (const QString &row : group) {
                QString r = row.trimmed();
                // "| a | b |" loses its outer bars before the split, which would otherwise give an
                // empty cell at each end.
                r.remove(0, 1);
                if (r.endsWith(QLatin1Char('|')))
                    r.chop(1);
                for (const QString &cell : r.split(QLatin1Char('|')))
                    out.append(cell.trimmed());
            }
        } else {
            QStringList item;
            for (const QString &line : group) {
                // Only a marker at the very start of a line opens a new item, so indented
                // sub-items count towards their parent's length.
                if (itemStart.match(line).hasMatch() && !item.isEmpty()) {
                    out.append(joined(item));
                    item.clear();
                }
                item.append(line);
            }
            out.append(joined(item));
        }
        group.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            flush();
        else
            group.append(line);
    }
    // The last group may have no blank line after it.
    flush();
    return out;
}

QStringList check(const QByteArray &text, const Tree &tree, int maxBytes, int maxBlock)
{
    QStringList found;
    if (text.size() > maxBytes)
        found.append(QStringLiteral("%1 bytes, more than %2").arg(text.size()).arg(maxBytes));
    const QString map = QString::fromUtf8(text);
    for (const QString &b : blocks(map)) {
        // The excerpt goes in last, so a "%1" inside it is not taken for a placeholder.
        if (b.size() > maxBlock)
            found.append(QStringLiteral("%1 characters, more than %2: %3...").arg(b.size()).arg(maxBlock).arg(b.left(60)));
    }
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    static const QRegularExpression namePieces(QStringLiteral("[.:()]+"));
    for (auto it = quoted.globalMatch(map); it.hasNext();) {
        for (const QString &part : it.next().captured(1).split(separators, Qt::SkipEmptyParts)) {
            if (isPattern(part))
                continue;
            // Must come before the split into pieces, which would turn "CodeMap.h" into "CodeMap"
            // and "h".
            if (part.contains(QLatin1Char('/')) || fileSuffix.match(part).hasMatch()) {
                if (!tree.hasPath(part))
                    found.append(QStringLiteral("no such path: ") + part);
                continue;
            }
            for (const QString &piece : part.split(namePieces, Qt::SkipEmptyParts)) {
                // The pattern is not anchored, so the comparison makes sure that it covers the
                // whole piece. "Tree::hasPath()" gives two names to look up, while "foo-bar"
                // matches only "foo" and is skipped, as is a number.
                if (wordPattern.match(piece).captured() == piece && !tree.words.contains(piece))
                    found.append(QStringLiteral("no such name: ") + piece);
            }
        }
    }
    return found;
}

QList<NamedHeading> namedHeadings(const QString &text)
{
    // A block joins its lines: a name and its heading may stand on two.
    static const QRegularExpression named(
        QStringLiteral("`?([A-Za-z0-9_./-]+\\.md)`?(?:'s)?\\s+(?:under|section|heading|in the section|under the "
                       "heading)\\s+\"([^\"]+)\""));
    QList<NamedHeading> out;
    for (const QString &b : blocks(text))
        for (auto it = named.globalMatch(b); it.hasNext();) {
            const auto m = it.next();
            out.append({ m.captured(1), m.captured(2) });
        }
    return out;
}

QStringList headings(const QString &text)
{
    // The lazy capture leaves closing marks to the tail: "## Layers ##" gives "Layers".
    static const QRegularExpression heading(QStringLiteral("^#+\\s+(.*?)[\\s#]*$"));
    QStringList out;
    bool fenced = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Inside a fence a "# " line is usually a shell comment, so it must not count as a
        // heading.
        if (line.startsWith(QLatin1String("```")))
            fenced = !fenced;
        const auto m = fenced ? QRegularExpressionMatch() : heading.match(line);
        if (m.hasMatch())
            out.append(m.captured(1));
    }
    return out;
}

QStringList checkHeadings(const QByteArray &text, const QString &root)
{
    QStringList found;
    const QDir base(root);
    for (const NamedHeading &n : namedHeadings(QString::fromUtf8(text))) {
        // The path must be complete from the root; unlike in hasPath, the end of a path is not
        // enough.
        QFile f(base.filePath(n.file));
        if (!f.open(QIODevice::ReadOnly)) {
            found.append(QStringLiteral("no such file: ") + n.file);
            continue;
        }
        // The heading must match exactly, including case.
        if (!headings(QString::fromUtf8(f.readAll())).contains(n.heading))
            found.append(QStringLiteral("no heading \"%1\" in %2").arg(n.heading, n.file));
    }
    return found;
}

} // namespace codemap
