/*
 * Builds a word index over help pages, stores it in two files and answers searches from it.
 * makeIndex fills dict page by page, using a page's place in docList as its number, so docList
 * must keep its order while dict is in use. query narrows the pages with dict and opens page files
 * just to check phrases, for which miniDict holds the word positions of one page at a time.
 * Indexing and phrase checks share walkWords and so cut words alike. dict and miniDict own the
 * entries they point to.
 */
#include "help/Index.h"

#include "help/CacheStream.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace {

// The longest word the index keeps, and the 16-bit limits of its files.
constexpr int maxWordLength = 63;
constexpr int maxCount = 32767;
// Page numbers start at 0, so the highest one, 32767, still fits a qint16.
constexpr int maxPages = maxCount + 1;

// Walks a text by the word rules: "&" or "<" ends a word and starts markup,
// which ends at the next ";" or ">"; outside markup a word is a run of
// letters, digits and "_", lower-cased, of which words of 2 to 63
// characters count. A run longer than 63 gives its first 63 and starts
// again after the character that did not fit.
template <typename Found> void walkWords(QStringView text, Found &&found)
{
    // The callback gets a view into this buffer, which the next word overwrites; a caller that
    // keeps a word has to copy it.
    QChar buf[maxWordLength + 1];
    int i = 0;
    bool markup = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('&') || c == QLatin1Char('<')) {
            // The word before the markup is reported first, so "help<b>" still gives "help".
            markup = true;
            if (i > 1)
                found(QStringView(buf, i));
            i = 0;
            continue;
        }
        if (markup) {
            if (c == QLatin1Char(';') || c == QLatin1Char('>'))
                markup = false;
            continue;
        }
        if ((c.isLetterOrNumber() || c == QLatin1Char('_')) && i < maxWordLength) {
            buf[i++] = c.toLower();
            continue;
        }
        if (i > 1)
            found(QStringView(buf, i));
        i = 0;
    }
    if (i > 1)
        found(QStringView(buf, i));
}

// Works on a Latin-1 view of raw bytes as well as on decoded UTF-16 text, so most pages need no
// decoding to find their character set. A tag without ">" is searched to the end of the text.
template <typename View> QString charsetIn(View text)
{
    const qsizetype start = text.indexOf(QLatin1String("<meta"), 0, Qt::CaseInsensitive);
    if (start > 0) {
        const qsizetype end = text.indexOf(QLatin1Char('>'), start);
        const QString meta = (end < 0 ? text.mid(start + 5) : text.mid(start + 5, end - start)).toString().toLower();
        // The name may be quoted and ends at the tag's ">", so that
        // charset="big5" and charset=koi8-r> both name their set.
        static const QRegularExpression charset(QStringLiteral("charset=\"?([^\"\\s>]+)"));
        const QRegularExpressionMatch m = charset.match(meta);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QStringLiteral("utf-8");
}

QString decode(const QByteArray &bytes, const QString &charset)
{
    QStringDecoder decoder(charset.toLatin1().constData());
    // A name Qt has no decoder for falls back to UTF-8, so the page is still indexed.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Pages other than the indexed ones are read in the default encoding.
QString readText(QFile &file)
{
    return decode(file.readAll(), QStringLiteral("utf-8"));
}

// The path comes without the link's "#" anchor. A link that is not a "file:" link gives an empty
// path, which then fails to open.
QString localFile(const QString &link)
{
    return QUrl(link).toLocalFile();
}

using helpcache::prepare;
using helpcache::readString;

} // namespace

Index::Index(const QString &dp, const QString &)
    : docPath(dp)
{
    connectLastWindow();
}

// The flag keeps makeIndex from replacing the given list with a folder scan.
Index::Index(const QStringList &dl, const QString &)
    : docList(dl)
    , alreadyHaveDocList(true)
{
    connectLastWindow();
}

Index::~Index()
{
    qDeleteAll(dict);
    clearPositions();
}

// Indexing stops when the last window closes; without a QGuiApplication
// (tools, tests) there are no windows to wait for.
void Index::connectLastWindow()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, &Index::setLastWinClosed);
}

// Just sets the flag; makeIndex looks at it before each page and gives up with -1.
void Index::setLastWinClosed()
{
    lastWindowClosed = true;
}

void Index::clearPositions()
{
    qDeleteAll(miniDict);
    miniDict.clear();
}

const Index::Entry *Index::entry(const QString &word) const
{
    return dict.value(word);
}

QStringList Index::words(const QString &text)
{
    QStringList lst;
    walkWords(text, [&lst](QStringView w) { lst.append(w.toString()); });
    return lst;
}

QString Index::charsetOf(const QByteArray &page)
{
    // With a UTF-16 byte order mark the text has to be decoded before "<meta" can be found, as
    // each letter takes two bytes there. The decoder takes the byte order from the mark.
    if (page.startsWith("\xFF\xFE") || page.startsWith("\xFE\xFF")) {
        const QString text = QStringDecoder(QStringDecoder::Utf16).decode(page);
        return charsetIn(QStringView(text));
    }
    const qsizetype bom = page.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return charsetIn(QLatin1String(page.constData() + bom, page.size() - bom));
}

QString Index::getCharsetForDocument(QFile *file)
{
    const QString charset = charsetOf(file->readAll());
    file->seek(0);
    return charset;
}

// Lists the pages directly in docPath, without subfolders. The links are built as "file:" links
// because localFile expects that form.
void Index::setupDocumentList()
{
    docList.clear();
    const QDir d(docPath);
    const QStringList lst = d.entryList(QStringList() << QStringLiteral("*.html"));
    for (const QString &name : lst)
        docList.append(QLatin1String("file:") + docPath + QLatin1Char('/') + name);
}

// Returns 0 when done, 1 when there are no pages and -1 when the last window closed. A stopped run
// leaves the words of the pages read so far in dict.
int Index::makeIndex()
{
    if (!alreadyHaveDocList)
        setupDocumentList();
    if (docList.isEmpty())
        return 1;
    // One signal per step: 250 pages give a step of 2 and 125 signals, 50 pages a step of 1 and 50
    // signals. The value sent counts signals and is not a percentage.
    const int steps = docList.size() / 100 ? int(docList.size() / 100) : 1;
    int prog = 0;
    for (int i = 0; i < docList.size(); ++i) {
        if (lastWindowClosed)
            return -1;
        if (i >= maxPages) {
            qWarning(
                "Index: %d pages are past the index's limit of %d and are left out", int(docList.size() - i), maxPages);
            break;
        }
        parseDocument(localFile(docList.at(i)), i);
        if (i % steps == 0) {
            ++prog;
            emit indexingProgress(prog);
        }
    }
    return 0;
}

void Index::insertInDict(const QString &str, int docNum)
{
    if (str == QLatin1String("amp") || str == QLatin1String("nbsp"))
        return;
    Entry *e = dict.value(str);
    if (!e) {
        dict.insert(str, new Entry(docNum));
        return;
    }
    // Looking at the last document is enough because makeIndex handles one page after the other;
    // words of two pages must not come in mixed order, or a page would be listed twice.
    Document &last = e->documents.last();
    if (last.docNumber != docNum)
        e->documents.append(Document(qint16(docNum), 1));
    else if (last.frequency < maxCount)
        ++last.frequency;
}

void Index::parseDocument(const QString &filename, int docNum)
{
    QFile file(filename);
    // An unreadable page is skipped but keeps its number, so the numbers of the pages after it
    // still match docList.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("can not open file %s", qPrintable(filename));
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString text = decode(bytes, charsetOf(bytes));
    walkWords(text, [this, docNum](QStringView w) { insertInDict(w.toString(), docNum); });
}

// Written in word order, so the same pages give the same file.
void Index::writeDict()
{
    QFile f(dictFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDataStream s(&f);
    prepare(s);
    QStringList keys = dict.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys)) {
        const QVector<Document> &docs = dict.value(key)->documents;
        // The count is written twice; readDict compares the two and takes a difference as damage.
        // Each page then follows as two 16-bit numbers.
        s << key << qint32(docs.size()) << qint32(docs.size());
        for (const Document &d : docs)
            s << d.docNumber << d.frequency;
    }
    f.close();
    // The page list is written along with the dictionary, since the page numbers mean nothing
    // without it. If the dictionary file cannot be opened, neither file is written.
    writeDocumentList();
}

void Index::writeDocumentList()
{
    QFile f(docListFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDataStream s(&f);
    prepare(s);
    s << qint32(docList.size());
    for (const QString &doc : std::as_const(docList))
        s << doc;
}

bool Index::readDict()
{
    QFile f(dictFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;

    // The old entries go once the file is open, so a dictionary in memory does not survive a
    // damaged file.
    qDeleteAll(dict);
    dict.clear();
    QDataStream s(&f);
    prepare(s);
    bool damaged = false;
    while (!s.atEnd()) {
        QString key;
        qint32 numOfDocs = 0;
        qint32 vectorSize = 0;
        if (!readString(s, key)) {
            damaged = true;
            break;
        }
        s >> numOfDocs >> vectorSize;
        // Each page takes 4 bytes, so a count of 1000 needs 4000 bytes left in the file; testing
        // this before the vector is made keeps a damaged count from asking for huge memory. A
        // repeated word is refused because inserting it would replace, and leak, the entry already
        // there.
        if (s.status() != QDataStream::Ok || numOfDocs != vectorSize || numOfDocs <= 0
            || qint64(numOfDocs) * 4 > f.size() - f.pos() || dict.contains(key)) {
            damaged = true;
            break;
        }
        QVector<Document> docs(numOfDocs);
        for (Document &d : docs)
            s >> d.docNumber >> d.frequency;
        if (s.status() != QDataStream::Ok) {
            damaged = true;
            break;
        }
        dict.insert(key, new Entry(docs));
    }
    f.close();

    // A page list that cannot be opened counts as success here, and the page numbers are then
    // checked against the list already in memory.
    if (!damaged && !readDocumentList())
        damaged = true;
    if (!damaged) {
        // Every page a word names must be in the document list.
        for (const Entry *e : std::as_const(dict))
            for (const Document &d : e->documents)
                if (d.docNumber < 0 || d.docNumber >= docList.size())
                    damaged = true;
    }
    // Pages and words are dropped together, so that no half-read state is left. An index made from
    // a given list then has no pages, and needs setDocList before makeIndex can build it again.
    if (damaged) {
        qWarning("Index: the full-text cache %s is damaged and is not used", qPrintable(dictFile));
        qDeleteAll(dict);
        dict.clear();
        docList.clear();
        return false;
    }
    return true;
}

// A document list that cannot be opened leaves the list as it was; a
// truncated one is refused.
bool Index::readDocumentList()
{
    QFile f(docListFile);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    docList.clear();
    QDataStream s(&f);
    prepare(s);
    qint32 numOfDocs = 0;
    s >> numOfDocs;
    // Each string takes at least its 4-byte length, which bounds a believable count.
    if (s.status() != QDataStream::Ok || numOfDocs < 0 || qint64(numOfDocs) * 4 > f.size() - f.pos())
        return false;
    for (qint32 i = 0; i < numOfDocs; ++i) {
        QString doc;
        if (!readString(s, doc))
            return false;
        docList.append(doc);
    }
    return true;
}

// A page must hold all the terms. With "cat" on pages 1 (3 times) and 4 (2 times) and "dog" on
// pages 1 (5 times), 2 (once) and 4 (once), pages 1 and 4 remain with the counts 8 and 3, and page
// 1 comes first.
QStringList Index::query(const QStringList &terms, const QStringList &phrases, const QStringList &phraseWords)
{
    QList<Term> termList;
    for (const QString &term : terms) {
        if (term.contains(QLatin1Char('*'))) {
            // The words matching a pattern are merged into one term. If none match, its page list
            // is empty and so is the result.
            const QVector<Document> wcts = setupDummyTerm(getWildcardTerms(term));
            termList.append(Term(QStringLiteral("dummy"), int(wcts.size()), wcts));
        } else if (const Entry *e = dict.value(term)) {
            termList.append(Term(term, int(e->documents.size()), e->documents));
        } else {
            return QStringList();
        }
    }
    if (termList.isEmpty())
        return QStringList();
    // The term on the fewest pages comes first, so the list to be narrowed starts as short as
    // possible.
    std::stable_sort(termList.begin(), termList.end());

    QVector<Document> minDocs = termList.takeFirst().documents;
    for (const Term &t : std::as_const(termList)) {
        for (auto it = minDocs.begin(); it != minDocs.end();) {
            // Documents compare equal by page number alone, so this finds the same page whatever
            // its count.
            const qsizetype at = t.documents.indexOf(*it);
            if (at < 0) {
                it = minDocs.erase(it);
                continue;
            }
            it->frequency = qint16(qMin(maxCount, it->frequency + t.documents.at(at).frequency));
            ++it;
        }
    }
    // Now the order is by summed count, highest first; the stable sort leaves pages with equal
    // counts in the order they had.
    std::stable_sort(minDocs.begin(), minDocs.end());

    QStringList results;
    for (const Document &doc : std::as_const(minDocs)) {
        // setDocList may have put in a shorter list since the dictionary was made, so the number
        // is checked before use.
        if (doc.docNumber < 0 || doc.docNumber >= docList.size())
            continue;
        const QString &page = docList.at(doc.docNumber);
        // The phrase check reads the page file, so it runs last, on pages that already hold the
        // terms.
        if (phrases.isEmpty() || searchForPattern(phrases, phraseWords, page))
            results.append(page);
    }
    return results;
}

// Titles are cached by local path, so links to different anchors of a page share one. A page that
// cannot be opened gives its path, which is not cached, so the next call tries again.
QString Index::getDocumentTitle(const QString &fullFileName)
{
    const QString fileName = localFile(fullFileName);
    const auto cached = documentTitleCache.constFind(fileName);
    if (cached != documentTitleCache.constEnd())
        return cached.value();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot open file %s", qPrintable(fileName));
        return fileName;
    }
    const QString text = readText(file);

    QString title = tr("Untitled");
    const qsizetype open = text.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    const qsizetype end = text.indexOf(QLatin1String("</title>"), 0, Qt::CaseInsensitive);
    // 7 is the length of "<title>". An empty or missing title leaves "Untitled".
    const qsizetype start = open + 7;
    if (open >= 0 && end > start) {
        title = text.mid(start, end - start);
        // QTextDocument needs a QGuiApplication for its fonts; without one the title keeps its
        // markup.
        if (Qt::mightBeRichText(title) && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QTextDocument doc;
            doc.setHtml(title);
            title = doc.toPlainText();
        }
    }
    documentTitleCache.insert(fileName, title);
    return title;
}

// A leading star is added before the loop, which skips empty pieces. A run of stars therefore
// counts as one: "a**b" gives a, "*" and b, and "*ab" gives "*" and ab.
QStringList Index::split(const QString &str)
{
    QStringList lst;
    qsizetype j = 0;
    qsizetype i = str.indexOf(QLatin1Char('*'), j);

    if (str.startsWith(QLatin1Char('*')))
        lst << QStringLiteral("*");

    while (i != -1) {
        if (i > j) {
            lst << str.mid(j, i - j);
            lst << QStringLiteral("*");
        }
        j = i + 1;
        i = str.indexOf(QLatin1Char('*'), j);
    }

    if (j < str.size())
        lst << str.mid(j);
    return lst;
}

// Tries the pattern on each word of the dictionary, so the cost grows with the number of words.
// The matches come in the hash's order, which is not sorted.
QStringList Index::getWildcardTerms(const QString &term)
{
    QStringList lst;
    const QStringList terms = split(term);
    if (terms.isEmpty())
        return lst;
    const QString &lastPiece = terms.last();

    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        const QString &text = it.key();
        qsizetype index = 0;
        bool found = false;
        for (qsizetype k = 0; k < terms.size(); ++k) {
            const QString &piece = terms.at(k);
            // A star takes up no characters itself; the next piece is simply searched from the
            // current position on. Setting found lets a pattern that ends in a star match.
            if (piece == QLatin1String("*")) {
                found = true;
                continue;
            }
            if (k == 0 && (text.isEmpty() || piece.at(0) != text.at(0))) {
                found = false;
                break;
            }
            index = text.indexOf(piece, index);
            // The last piece has to end the word, so its last occurrence is tried when the first
            // one found does not fit. For "m*in" and "maintain", "in" is found at 2, then at 6,
            // which is 8 - 2, and the word matches; in "mainly" it stays at 2 instead of 4 and the
            // word is refused.
            if (piece == lastPiece && index != text.size() - 1) {
                index = text.lastIndexOf(piece);
                if (index != text.size() - piece.size()) {
                    found = false;
                    break;
                }
            }
            // Also needed after the test above: for the piece "cart" and the word "art",
            // lastIndexOf gives -1 and 3 - 4 is -1 too, so that test lets it through.
            if (index == -1) {
                found = false;
                break;
            }
            found = true;
            index += piece.size();
        }
        if (found)
            lst << text;
    }
    return lst;
}

// Joins the pages of several words, each page once. Pages 1, 2, 3 and pages 3, 4 give 1, 2, 3, 4;
// the count of page 3 is taken from the longer list and not summed.
QVector<Document> Index::setupDummyTerm(const QStringList &terms)
{
    QList<Term> termList;
    for (const QString &term : terms)
        if (const Entry *e = dict.value(term))
            termList.append(Term(term, int(e->documents.size()), e->documents));
    QVector<Document> maxList;
    if (termList.isEmpty())
        return maxList;
    std::stable_sort(termList.begin(), termList.end());

    // Starting with the word on the most pages leaves the fewest to append.
    maxList = termList.last().documents;
    for (const Term &t : std::as_const(termList))
        for (const Document &doc : t.documents)
            if (!maxList.contains(doc))
                maxList.append(doc);
    return maxList;
}

void Index::buildMiniDict(const QString &str)
{
    if (PosEntry *e = miniDict.value(str))
        e->positions.append(wordNum);
    // Words outside the phrases advance the position too, otherwise words with others between them
    // would look adjacent.
    ++wordNum;
}

bool Index::searchForPattern(const QStringList &patterns, const QStringList &words, const QString &fileName)
{
    QFile file(localFile(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot open file %s", qPrintable(localFile(fileName)));
        return false;
    }

    // Positions belong to one page, so those of the page checked before must go first.
    clearPositions();
    // Seeding the phrase words tells buildMiniDict which words to record. The contains test keeps
    // a word used twice from replacing, and leaking, its entry.
    for (const QString &word : words)
        if (!miniDict.contains(word))
            miniDict.insert(word, new PosEntry(0));
    // The seeded entries hold the placeholder position 0. Real positions start at 3, so none of
    // them can be the neighbour of a placeholder.
    wordNum = 3;

    const QString text = readText(file);
    walkWords(text, [this](QStringView w) { buildMiniDict(w.toString()); });

    for (const QString &pattern : patterns) {
        const QStringList wordLst = pattern.split(QLatin1Char(' '));
        const PosEntry *first = miniDict.value(wordLst.at(0));
        // a holds the places where the phrase matches up to the current word. In "open the help
        // window" the words stand at 3 to 6; for "help window", a starts as 0 and 5, the positions
        // of "window" are 0 and 6, and 6 is kept because it follows 5.
        QList<uint> a = first ? first->positions : QList<uint>();
        for (qsizetype j = 1; j < wordLst.size() && !a.isEmpty(); ++j) {
            const PosEntry *next = miniDict.value(wordLst.at(j));
            const QList<uint> b = next ? next->positions : QList<uint>();
            QList<uint> kept;
            for (const uint p : std::as_const(a))
                if (b.contains(p + 1))
                    kept.append(p + 1);
            a = kept;
        }
        // One phrase without a match rules the page out, whatever the others give.
        if (a.isEmpty())
            return false;
    }
    return true;
}
