/*
 * Writes and reads two caches through QDataStream, and separately turns a typed search into terms,
 * phrases and words to highlight. Both caches are set up by prepare and begin with a file age sum,
 * which the readers hand back without judging it, so the caller has to compare it. After it the
 * content cache runs file by file to the end of the stream, while the keyword cache states its
 * entry count once. Writer and reader must keep the same field order, as the data carries no field
 * names.
 */
#include "help/HelpCaches.h"

#include "help/CacheStream.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

using helpcache::prepare;
using helpcache::readString;
using helpcache::remaining;

// Two files with times 100 and 250 give 350 in either order, and a missing one adds 0.
quint32 helpFileAges(const QStringList &files)
{
    quint32 ages = 0;
    for (const QString &f : files) {
        const QFileInfo fi(f);
        if (fi.exists())
            ages += quint32(fi.lastModified().toSecsSinceEpoch());
    }
    return ages;
}

QString oneLine(const QString &text)
{
    QString s = text;
    // The pair goes first, so that a Windows line break gives one space and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

void writeContentCache(QIODevice *device, quint32 fileAges, const QList<ContentsOfFile> &contents)
{
    QDataStream s(device);
    prepare(s);
    s << fileAges;
    // The number of files is not stored: the reader goes on until the stream ends, so nothing may
    // be written after the last file's entries.
    for (const ContentsOfFile &file : contents) {
        s << file.first << quint32(file.second.size());
        for (const ContentItem &item : file.second)
            s << item.title << item.link << qint32(item.depth);
    }
}

bool readContentCache(QIODevice *device, quint32 *fileAges, QList<ContentsOfFile> *contents)
{
    QDataStream s(device);
    prepare(s);
    s >> *fileAges;
    if (s.status() != QDataStream::Ok)
        return false;
    // From here on a failure leaves the files read so far in the list, so its content counts only
    // when the result is true.
    contents->clear();
    while (!s.atEnd()) {
        ContentsOfFile file;
        quint32 count = 0;
        if (!readString(s, file.first))
            return false;
        s >> count;
        // An entry takes at least two empty strings and its depth.
        if (s.status() != QDataStream::Ok || qint64(count) * 12 > remaining(s))
            return false;
        for (quint32 i = 0; i < count && !s.atEnd(); ++i) {
            ContentItem item;
            qint32 depth = 0;
            if (!readString(s, item.title) || !readString(s, item.link))
                return false;
            s >> depth;
            if (s.status() != QDataStream::Ok)
                return false;
            item.depth = depth;
            file.second.append(item);
        }
        contents->append(file);
    }
    return true;
}

void writeKeywordCache(QIODevice *device, quint32 fileAges, const QList<IndexKeyword> &keywords)
{
    QDataStream s(device);
    prepare(s);
    s << fileAges << quint32(keywords.size());
    for (const IndexKeyword &k : keywords)
        s << k.keyword << k.link;
}

bool readKeywordCache(QIODevice *device, quint32 *fileAges, QList<IndexKeyword> *keywords)
{
    QDataStream s(device);
    prepare(s);
    s >> *fileAges;
    if (s.status() != QDataStream::Ok)
        return false;
    // Without a list the age alone decides the result; the entries are neither read nor checked.
    if (!keywords)
        return true;
    keywords->clear();
    quint32 count = 0;
    s >> count;
    // Two empty strings take 4 bytes of length each, hence 8 per entry. The count is widened first
    // because a 32-bit product could wrap and pass the test.
    if (s.status() != QDataStream::Ok || qint64(count) * 8 > remaining(s))
        return false;
    for (quint32 i = 0; i < count && !s.atEnd(); ++i) {
        IndexKeyword k;
        if (!readString(s, k.keyword) || !readString(s, k.link))
            return false;
        keywords->append(k);
    }
    return true;
}

// Typing "Big Dog" cat, quotes included, gives the terms big, dog and cat, the phrase "big dog"
// with the phrase words big and dog, and the highlights "Big Dog" and cat. Words of a phrase are
// thus terms as well.
SearchRequest parseSearchText(const QString &typed)
{
    SearchRequest r;
    QString str = typed.simplified();
    str.replace(QLatin1Char('\''), QLatin1Char('"'));
    str.replace(QLatin1Char('`'), QLatin1Char('"'));
    // Kept before hyphens are split: re-use is searched as re and use but highlighted as typed.
    const QString buf = str;
    str.replace(QLatin1Char('-'), QLatin1Char(' '));
    // A single character between two spaces is dropped, so "plan b now" becomes "plan now"; the
    // index holds no one-character words.
    static const QRegularExpression oneCharWord(QStringLiteral("\\s[\\S]?\\s"));
    str.replace(oneCharWord, QStringLiteral(" "));

    const QStringList parts = str.split(QLatin1Char(' '));
    for (const QString &part : parts)
        r.terms << part.simplified().toLower().remove(QLatin1Char('"'));

    if (str.contains(QLatin1Char('"'))) {
        // An even number of quotes also guarantees that the loop below finds a closing quote for
        // each opening one.
        if (str.count(QLatin1Char('"')) % 2) {
            r.error = QCoreApplication::translate("HelpDialog", "The closing quotation mark is missing.");
            return r;
        }
        qsizetype beg = str.indexOf(QLatin1Char('"'));
        while (beg >= 0) {
            const qsizetype end = str.indexOf(QLatin1Char('"'), beg + 1);
            const QString s = str.mid(beg + 1, end - beg - 1).toLower().simplified();
            if (s.contains(QLatin1Char('*'))) {
                r.error = QCoreApplication::translate("HelpDialog", "Using a wildcard within phrases is not allowed.");
                return r;
            }
            r.phrases << s;
            r.phraseWords << s.split(QLatin1Char(' '));
            beg = str.indexOf(QLatin1Char('"'), end + 1);
        }
    }

    // The found page is marked with the words and phrases as typed.
    bool inPhrase = false;
    QString word;
    auto endWord = [&] {
        word = word.simplified();
        if (!word.isEmpty())
            r.highlight << word;
        word.clear();
    };
    for (const QChar c : buf) {
        if (c == QLatin1Char('"')) {
            inPhrase = !inPhrase;
            // A quote ends the current word on either side, so a phrase is stored whole, with its
            // inner spaces.
            endWord();
        } else if (c == QLatin1Char(' ') && !inPhrase) {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    return r;
}
