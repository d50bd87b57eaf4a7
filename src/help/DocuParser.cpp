#include "help/DocuParser.h"

#include "help/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

QString attribute(const QXmlStreamAttributes &attr, const char *name)
{
    return attr.value(QLatin1String(name)).toString();
}

// What the stream reader is told when a handler step refuses the document.
const char *const refusedByHandler = "error triggered by consumer";

} // namespace

DocuParser::~DocuParser()
{
    clearKeywords();
}

void DocuParser::clearKeywords()
{
    qDeleteAll(keywordList);
    keywordList.clear();
}

// The version is told by the declaration on the root element, read line by
// line before the document is parsed; a file without one is a contents file.
DocuParser *DocuParser::createParser(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;

    static const QRegularExpression declaration(QStringLiteral("vivudovozconfig +version=\"(\\d)\\.(\\d)\\.(\\d)\""),
        QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        const QByteArray line = file.readLine(1024);
        if (line.isEmpty())
            break;
        const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const int major = m.captured(1).toInt();
        const int minor = m.captured(2).toInt();
        if (major < 3 || (major == 3 && minor <= 1))
            return new DocuParser310;
        return new DocuParser320;
    }
    return new DocuParser310;
}

bool DocuParser::parse(QFile *file)
{
    if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
        return false;
    fname = QFileInfo(*file).absoluteFilePath();

    QXmlStreamReader xml(file);
    if (!startDocument())
        xml.raiseError(QLatin1String(refusedByHandler));
    while (!xml.hasError() && !xml.atEnd()) {
        bool ok = true;
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ok = startElement(xml.qualifiedName().toString(), xml.attributes());
            break;
        case QXmlStreamReader::EndElement:
            ok = endElement(xml.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            ok = characters(xml.text().toString());
            break;
        default:
            break;
        }
        if (!ok)
            xml.raiseError(QLatin1String(refusedByHandler));
    }
    if (xml.hasError()) {
        fatalError(xml.errorString(), xml.lineNumber(), xml.columnNumber());
        return false;
    }
    return true;
}

bool DocuParser::fatalError(const QString &message, qint64 line, qint64 column)
{
    errorProt += QStringLiteral("fatal parsing error: %1 in line %2, column %3\n").arg(message).arg(line).arg(column);
    return false;
}

QString DocuParser::absolutify(const QString &name, bool makeLink) const
{
    if (name.isEmpty())
        return name;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QFileInfo(fname).absolutePath() + QLatin1Char('/') + path;
    if (makeLink)
        path.prepend(QLatin1String("file:"));
    return path;
}

void DocuParser::beginDocument()
{
    depth = 0;
    errorProt.clear();
    contentRef.clear();
    indexRef.clear();
    contentList.clear();
    clearKeywords();
}

void DocuParser::enterSection(const QXmlStreamAttributes &attr)
{
    contentRef = absolutify(attribute(attr, "ref"));
    sectionTitle = attribute(attr, "title");
    ++depth;
    contentList.append(ContentItem(sectionTitle, contentRef, depth));
}

void DocuParser::enterKeyword(const QXmlStreamAttributes &attr)
{
    indexRef = absolutify(attribute(attr, "ref"));
}

void DocuParser::addKeyword(const QString &text)
{
    keywordList.append(new IndexItem(text, indexRef));
}

bool DocuParser::leaveSection()
{
    return --depth > 0;
}

// A keyword ends back in its section; a section in the one around it or, at
// the top, in the document's contents.
template <typename Parser> bool DocuParser::endSectionOrKeyword(typename Parser::States &state)
{
    if (state == Parser::StateSect) {
        state = leaveSection() ? Parser::StateSect : Parser::StateContent;
        return true;
    }
    if (state == Parser::StateKeyword) {
        state = Parser::StateSect;
        return true;
    }
    return false;
}

// --- contents files, format 3.1 ---------------------------------------------

bool DocuParser310::startDocument()
{
    state = StateInit;
    beginDocument();
    return true;
}

bool DocuParser310::startElement(const QString &qname, const QXmlStreamAttributes &attr)
{
    if (qname == QLatin1String("DCF") && state == StateInit) {
        state = StateContent;
        contentRef = absolutify(attribute(attr, "ref"), false);
        indexPage = contentRef;
        contentTitle = attribute(attr, "title");
        iconName = absolutify(attribute(attr, "icon"), false);
        contentList.append(ContentItem(contentTitle, QLatin1String("file:") + contentRef, 0));
    } else if (qname == QLatin1String("section") && (state == StateContent || state == StateSect)) {
        state = StateSect;
        enterSection(attr);
    } else if (qname == QLatin1String("keyword") && state == StateSect) {
        state = StateKeyword;
        enterKeyword(attr);
    } else {
        return false;
    }
    return true;
}

bool DocuParser310::endElement(const QString &)
{
    if (!endSectionOrKeyword<DocuParser310>(state) && state == StateContent)
        state = StateInit;
    return true;
}

bool DocuParser310::characters(const QString &ch)
{
    const QString str = ch.simplified();
    if (str.isEmpty())
        return true;
    if (state != StateKeyword)
        return false;
    addKeyword(str);
    return true;
}

void DocuParser310::addTo(Profile *p)
{
    p->addDCFTitle(fname, contentTitle);
    p->addDCFIcon(contentTitle, iconName);
    p->addDCFIndexPage(contentTitle, indexPage);
}

// --- help profile files, format 3.2 and later --------------------------------

DocuParser320::DocuParser320()
    : prof(new Profile)
{ }

DocuParser320::~DocuParser320()
{
    delete prof;
}

Profile *DocuParser320::takeProfile()
{
    Profile *p = prof;
    prof = nullptr;
    return p;
}

bool DocuParser320::startDocument()
{
    state = StateInit;
    beginDocument();
    if (prof)
        prof->addDCF(fname);
    return true;
}

bool DocuParser320::startElement(const QString &qname, const QXmlStreamAttributes &attr)
{
    const QString lower = qname.toLower();

    switch (state) {
    case StateInit:
        if (lower == QLatin1String("vivudovozconfig"))
            state = StateDocRoot;
        break;
    case StateDocRoot:
        if (lower == QLatin1String("dcf")) {
            state = StateContent;
            contentRef = absolutify(attribute(attr, "ref"));
            indexPage = contentRef;
            contentTitle = attribute(attr, "title");
            iconName = absolutify(attribute(attr, "icon"));
            contentList.append(ContentItem(contentTitle, contentRef, depth));
        } else if (lower == QLatin1String("profile")) {
            state = StateProfile;
        }
        break;
    case StateProfile:
        if (lower == QLatin1String("property")) {
            state = StateProperty;
            propertyName = attribute(attr, "name");
            propertyValue.clear();
        }
        break;
    case StateSect:
        if (lower == QLatin1String("keyword")) {
            state = StateKeyword;
            enterKeyword(attr);
            break;
        }
        [[fallthrough]];
    case StateContent:
        if (lower == QLatin1String("section")) {
            state = StateSect;
            enterSection(attr);
        }
        break;
    default:
        break;
    }
    return true;
}

bool DocuParser320::endElement(const QString &)
{
    if (endSectionOrKeyword<DocuParser320>(state))
        return true;
    switch (state) {
    case StateInit:
        break;
    case StateDocRoot:
        state = StateInit;
        break;
    case StateProfile:
        state = StateDocRoot;
        break;
    case StateProperty:
        state = StateProfile;
        if (propertyName.isEmpty() || propertyValue.isEmpty())
            return false;
        {
            static const char *const pathProperties[] = { "startpage", "abouturl", "applicationicon", "vivudovozdocs" };
            for (const char *name : pathProperties)
                if (propertyName == QLatin1String(name))
                    propertyValue = absolutify(propertyValue);
        }
        if (prof)
            prof->addProperty(propertyName, propertyValue);
        break;
    case StateContent:
        if (prof && !iconName.isEmpty())
            prof->addDCFIcon(contentTitle, iconName);
        if (contentRef.isEmpty())
            return false;
        if (prof) {
            prof->addDCFIndexPage(contentTitle, indexPage);
            prof->addDCFTitle(fname, contentTitle);
        }
        state = StateDocRoot;
        break;
    default:
        break;
    }
    return true;
}

bool DocuParser320::characters(const QString &ch)
{
    const QString str = ch.simplified();
    if (str.isEmpty())
        return true;
    switch (state) {
    case StateProperty:
        propertyValue = ch;
        return true;
    case StateKeyword:
        addKeyword(str);
        return true;
    default:
        return false;
    }
}

void DocuParser320::addTo(Profile *p)
{
    if (!prof)
        return;
    for (auto it = prof->dcfTitles.cbegin(); it != prof->dcfTitles.cend(); ++it)
        p->addDCFTitle(it.value(), it.key());
    for (auto it = prof->icons.cbegin(); it != prof->icons.cend(); ++it)
        p->addDCFIcon(it.key(), it.value());
    for (auto it = prof->indexPages.cbegin(); it != prof->indexPages.cend(); ++it)
        p->addDCFIndexPage(it.key(), it.value());
}
