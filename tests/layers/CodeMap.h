#pragma once

// The code map ARCHITECTURE.md kept short and true: a size cap on the whole
// text and on each paragraph, list item and table cell, every name or path
// it writes in backticks found in the tree, and every section of another
// Markdown file it sends the reader to found under that heading.

#include <QSet>
#include <QString>
#include <QStringList>

namespace codemap {

// The words and file paths of the project's code, build and test files.
struct Tree
{
    QSet<QString> words;
    QStringList files; // relative to the root, "/" separated
    // A path as the map writes it: from the root, from src/, or the end of a
    // file's path ("Study.h", "dataview/canvas").
    bool hasPath(const QString &path) const;
};

// Reads every source, header, grammar and CMake file below the folders
// given (relative to root), and the root's own files.
Tree readTree(const QString &root, const QStringList &folders);

// Each paragraph, list item and table cell as one line of text.
QStringList blocks(const QString &text);

// What breaks the rules, one line each: the size over maxBytes, a block
// over maxBlock characters (with its start), a name or path not in the tree.
QStringList check(const QByteArray &text, const Tree &tree, int maxBytes, int maxBlock);

// The sections the map names in other Markdown files, as it writes them:
// README.md under "Heading" (also "section", "heading", "'s section"),
// each as the file's path and the heading's text.
struct NamedHeading
{
    QString file;
    QString heading;
};
QList<NamedHeading> namedHeadings(const QString &text);

// The headings ("#" lines, their marks and spaces stripped) of a Markdown
// text.
QStringList headings(const QString &text);

// One line for each section named whose file (relative to root) is missing
// or has no such heading.
QStringList checkHeadings(const QByteArray &text, const QString &root);

} // namespace codemap
