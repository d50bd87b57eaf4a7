#pragma once

// What the help window's navigation pane keeps in its cache folder, and the
// text steps of its full-text search: the content cache (each contents
// file's entries), the keyword cache (every keyword and its page), the age
// stamp both carry, and a typed search turned into terms and phrases.

#include "help/DocuParser.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;

// One keyword and the page it leads to; ordered by the keywords lower-cased.
struct IndexKeyword
{
    IndexKeyword() = default;
    IndexKeyword(const QString &kw, const QString &l)
        : keyword(kw)
        , link(l)
    { }
    bool operator<(const IndexKeyword &other) const { return keyword.toLower() < other.keyword.toLower(); }
    QString keyword;
    QString link;
};

using ContentsOfFile = QPair<QString, QList<ContentItem>>;

// The sum of the last-modified times (seconds since 1970, wrapping) of the
// files that exist.
quint32 helpFileAges(const QStringList &files);

// A title or link is stored on one line: its line breaks become spaces.
QString oneLine(const QString &text);

void writeContentCache(QIODevice *device, quint32 fileAges, const QList<ContentsOfFile> &contents);
// False when the file is damaged (a count or a string runs past its data);
// a record list that simply ends after an entry is whole.
bool readContentCache(QIODevice *device, quint32 *fileAges, QList<ContentsOfFile> *contents);

void writeKeywordCache(QIODevice *device, quint32 fileAges, const QList<IndexKeyword> &keywords);
// Reads the file ages, then (keywords not null) the entries; false when
// damaged.
bool readKeywordCache(QIODevice *device, quint32 *fileAges, QList<IndexKeyword> *keywords);

// A typed full-text search, as the index is asked it and as the found page
// is marked. error is the message of a search that is refused.
struct SearchRequest
{
    QStringList terms;
    QStringList phrases;
    QStringList phraseWords;
    QStringList highlight;
    QString error;
};
SearchRequest parseSearchText(const QString &typed);
