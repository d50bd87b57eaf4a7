#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

class QFile;
class Profile;

// One entry of a documentation's table of contents: depth 0 for the
// documentation as a whole, 1 for its top-level sections, one more for each
// deeper level. The link is a "file:" link with an optional "#" anchor.
struct ContentItem
{
    ContentItem() = default;
    ContentItem(const QString &t, const QString &l, int d)
        : title(t)
        , link(l)
        , depth(d)
    { }
    QString title;
    QString link;
    int depth = 0;
};

// One keyword of the keyword index and the page it leads to.
struct IndexItem
{
    IndexItem(const QString &k, const QString &l)
        : keyword(k)
        , link(l)
    { }
    QString keyword;
    QString link;
};

// The reader of help profile files (root "vivudovozconfig", format 3.2 and
// later) and contents files (root "DCF", format 3.1). createParser looks at
// a file and makes the reader of its version; parse reads it into contents
// entries, keywords and, for a profile file, a Profile. The handler steps
// (startDocument, startElement, endElement, characters, fatalError) are
// driven by a stream reader; a step that answers false ends the reading.
class DocuParser
{
public:
    virtual ~DocuParser();

    static DocuParser *createParser(const QString &fileName);

    virtual bool parse(QFile *file);
    virtual int parserVersion() const = 0;
    virtual void addTo(Profile *profile) = 0;

    QString errorProtocol() const { return errorProt; }
    QList<ContentItem> getContentItems() const { return contentList; }
    QList<IndexItem *> getIndexItems() const { return keywordList; }

    QString absolutify(const QString &name, bool makeLink = true) const;

protected:
    DocuParser() = default;

    virtual bool startDocument() = 0;
    virtual bool startElement(const QString &qname, const QXmlStreamAttributes &attr) = 0;
    virtual bool endElement(const QString &qname) = 0;
    virtual bool characters(const QString &ch) = 0;
    virtual bool fatalError(const QString &message, qint64 line, qint64 column);

    void clearKeywords();

    // The steps both formats take alike: a fresh start of the reading, a
    // <section> one level deeper in the contents, a <keyword> and its text,
    // and the end of a section (false once the top level is reached again).
    void beginDocument();
    void enterSection(const QXmlStreamAttributes &attr);
    void enterKeyword(const QXmlStreamAttributes &attr);
    void addKeyword(const QString &text);
    bool leaveSection();
    // The end of a <section> or <keyword> in either format's states; false
    // when the state is neither.
    template <typename Parser> bool endSectionOrKeyword(typename Parser::States &state);

    int depth = 0;

    QString contentRef;
    QString indexRef;
    QString errorProt;
    QString indexPage;
    QString contentTitle;
    QString sectionTitle;
    QString iconName;
    QList<ContentItem> contentList;
    QList<IndexItem *> keywordList;
    QString fname;
};

// Contents files of format 3.1.
class DocuParser310 : public DocuParser
{
public:
    enum States { StateInit, StateContent, StateSect, StateKeyword };

    int parserVersion() const override { return 0; }
    void addTo(Profile *p) override;

protected:
    bool startDocument() override;
    bool startElement(const QString &qname, const QXmlStreamAttributes &attr) override;
    bool endElement(const QString &qname) override;
    bool characters(const QString &ch) override;

private:
    States state = StateInit;
};

// Help profile files of format 3.2 and later.
class DocuParser320 : public DocuParser
{
public:
    enum States { StateInit, StateDocRoot, StateProfile, StateProperty, StateContent, StateSect, StateKeyword };

    DocuParser320();
    ~DocuParser320() override;

    int parserVersion() const override { return 1; }
    void addTo(Profile *p) override;

    // The profile read; whoever takes it owns it (the reader no longer does).
    Profile *profile() const { return prof; }
    Profile *takeProfile();

protected:
    bool startDocument() override;
    bool startElement(const QString &qname, const QXmlStreamAttributes &attr) override;
    bool endElement(const QString &qname) override;
    bool characters(const QString &ch) override;

private:
    States state = StateInit;
    QString propertyValue;
    QString propertyName;
    Profile *prof = nullptr;
};
