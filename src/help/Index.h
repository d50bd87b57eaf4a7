#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QFile;

// One page that holds a word, and how often the word occurs in it. The
// page number is the page's place in the index's document list.
struct Document
{
    Document(qint16 d = -1, qint16 f = 0)
        : docNumber(d)
        , frequency(f)
    { }
    bool operator==(const Document &doc) const { return docNumber == doc.docNumber; }
    // The more frequent first.
    bool operator<(const Document &doc) const { return frequency > doc.frequency; }
    qint16 docNumber;
    qint16 frequency;
};

// One query term with the pages that hold it; the rarer term sorts first.
struct Term
{
    Term() = default;
    Term(const QString &t, int f, const QVector<Document> &l)
        : term(t)
        , frequency(f)
        , documents(l)
    { }
    bool operator<(const Term &i2) const { return frequency < i2.frequency; }
    QString term;
    int frequency = -1;
    QVector<Document> documents;
};

// The full-text index of the help pages: for every word of 2 to 63
// letters, digits and "_" (lower case; markup and entities skipped), the
// pages that hold it and how often. It is built once (makeIndex), kept in
// two cache files (writeDict, readDict) and answers queries of words, "*"
// patterns and phrases. Page numbers and counts are 16-bit in the files:
// a count stops at 32767 and pages past the 32768th are left out.
class Index : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        explicit Entry(int d) { documents.append(Document(qint16(d), 1)); }
        explicit Entry(const QVector<Document> &l)
            : documents(l)
        { }
        QVector<Document> documents;
    };
    struct PosEntry
    {
        explicit PosEntry(int p) { positions.append(uint(p)); }
        QList<uint> positions;
    };

    Index(const QString &dp, const QString &hp);
    Index(const QStringList &dl, const QString &hp);
    ~Index() override;

    void writeDict();
    // Reads both cache files. A dictionary file that cannot be opened
    // changes nothing; a truncated or damaged one (or a document list that
    // does not fit it) reads as no dictionary. True when a dictionary was read.
    bool readDict();
    int makeIndex();
    QStringList query(const QStringList &terms, const QStringList &phrases, const QStringList &phraseWords);
    QString getDocumentTitle(const QString &fullFileName);
    void setDictionaryFile(const QString &f) { dictFile = f; }
    void setDocListFile(const QString &f) { docListFile = f; }
    void setDocList(const QStringList &lst) { docList = lst; }
    QStringList documentList() const { return docList; }
    bool dictionaryEmpty() const { return dict.isEmpty(); }
    // The pages of a word, or null when it is not in the dictionary.
    const Entry *entry(const QString &word) const;

    // The words of a text by the index's word rules, in order.
    static QStringList words(const QString &text);
    // The character set a page names in its first meta tag, else "utf-8".
    static QString charsetOf(const QByteArray &page);
    // A "*" pattern cut into its pieces: ab*c gives ab, "*" and c.
    static QStringList split(const QString &str);

signals:
    void indexingProgress(int);

private slots:
    void setLastWinClosed();

private:
    void connectLastWindow();
    void setupDocumentList();
    void parseDocument(const QString &filename, int docNum);
    void insertInDict(const QString &str, int docNum);
    QString getCharsetForDocument(QFile *file);
    QStringList getWildcardTerms(const QString &term);
    QVector<Document> setupDummyTerm(const QStringList &terms);
    bool searchForPattern(const QStringList &patterns, const QStringList &words, const QString &fileName);
    void buildMiniDict(const QString &str);
    void writeDocumentList();
    bool readDocumentList();
    void clearPositions();

    QStringList docList;
    QHash<QString, Entry *> dict;
    QHash<QString, PosEntry *> miniDict;
    uint wordNum = 0;
    QString docPath;
    QString dictFile;
    QString docListFile;
    bool alreadyHaveDocList = false;
    bool lastWindowClosed = false;
    QHash<QString, QString> documentTitleCache;
};
