#include "XmlBounds.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A byte of a name as far as the pass is concerned: any byte but white
// space and those that may follow a name in a tag ("=", "/", ">", a quote,
// "<"). A name the reader ends sooner is one it then refuses, since after a
// name it takes nothing else; so the pass never reads a name as shorter
// than the reader does.
bool isNameByte(char c)
{
    static constexpr char ends[] = " \t\n\r=/><\"'";
    return std::memchr(ends, c, sizeof ends - 1) == nullptr;
}

// The encodings whose markup is ASCII, as the reader names them (case,
// "-" and "_" aside).
bool markupIsAscii(QByteArrayView encoding)
{
    QByteArray name;
    for (char c : encoding)
        if (c != '-' && c != '_')
            name += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    static const char *const known[]
        = { "utf8", "usascii", "ascii", "iso88591", "latin1", "iso885915", "windows1252", "cp1252" };
    for (const char *k : known)
        if (name == k)
            return true;
    return false;
}

// One pass over a document's bytes. It ends at the first bound passed, at
// the end of the document or of a construct left open (whose rest the
// reader reads as that construct, and then fails), or at the "<" of markup
// no document holds there (stopped: the reader is given the bytes up to
// it, and fails there).
class Pass
{
public:
    explicit Pass(QByteArrayView xml)
        : p(xml.data())
        , n(xml.size())
    { }

    QString run();
    // The bytes the reader may be given: all, or up to a stop's "<".
    qsizetype understood = 0;

private:
    bool at(qsizetype from, const char *text) const
    {
        const auto length = qsizetype(std::strlen(text));
        return from + length <= n && std::memcmp(p + from, text, size_t(length)) == 0;
    }
    // Where the text begins at or after from; -1 when it does not.
    qsizetype find(qsizetype from, const char *text) const
    {
        if (from >= n)
            return -1;
        const qsizetype found = QByteArrayView(p + from, n - from).indexOf(QByteArrayView(text));
        return found < 0 ? -1 : from + found;
    }
    qsizetype findByte(qsizetype from, char c) const
    {
        if (from >= n)
            return -1;
        const void *found = std::memchr(p + from, c, size_t(n - from));
        return found ? static_cast<const char *>(found) - p : -1;
    }
    qsizetype nameEnd(qsizetype from) const
    {
        while (from < n && isNameByte(p[from]))
            ++from;
        return from;
    }
    qsizetype spaces(qsizetype from) const
    {
        while (from < n && isSpace(p[from]))
            ++from;
        return from;
    }
    // The pass ends: at the document's end, or stopped at the "<" given.
    void toEnd() { understood = n; }
    void stopAt(qsizetype lt) { understood = lt; }

    bool declaration(QString &bound);
    // Each false when the pass ends; bound set when a bound is passed.
    bool startTag(QString &bound);
    bool endTag(QString &bound);
    bool documentType(QString &bound);
    bool markupDeclaration(qsizetype doctype, QString &bound);
    // Walks a declaration from j to its ">", past its quoted literals: each
    // literal goes to literal(text), each other byte but ">" and "<" to
    // other(j), which moves j on; either returns false when the pass ends.
    // A "<" outside a literal stops the pass at the document type's "<"; a
    // literal or declaration left open runs to the end. True at the ">",
    // with i past it.
    template <typename Literal, typename Other>
    bool declarationEnd(qsizetype j, qsizetype doctype, Literal literal, Other other)
    {
        while (j < n) {
            const char c = p[j];
            if (c == '"' || c == '\'') {
                const qsizetype close = findByte(j + 1, c);
                if (close < 0)
                    break;
                if (!literal(QByteArrayView(p + j + 1, close - j - 1)))
                    return false;
                j = close + 1;
            } else if (c == '>') {
                i = j + 1;
                return true;
            } else if (c == '<') {
                stopAt(doctype);
                return false;
            } else if (!other(j)) {
                return false;
            }
        }
        toEnd();
        return false;
    }

    const char *p;
    qsizetype n;
    qsizetype i = 0;
    int open = 0;
    int namespaces = 0;
    int declarations = 0;
    int declaredAttributes = 0;
};

QString Pass::run()
{
    // UTF-16 and UTF-32 (with a byte order mark, or a first "<" of two or
    // four bytes) are no ASCII.
    if (n >= 2 && ((uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF) || (uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE)))
        return QStringLiteral("the document is not written in UTF-8");
    for (qsizetype k = 0; k < qMin<qsizetype>(n, 4); ++k)
        if (p[k] == '\0')
            return QStringLiteral("the document is not written in UTF-8");
    if (at(0, "\xEF\xBB\xBF"))
        i = 3;
    QString bound;
    if (!declaration(bound))
        return bound;
    while (true) {
        const qsizetype lt = findByte(i, '<');
        if (lt < 0) {
            toEnd();
            return QString();
        }
        i = lt;
        bool goesOn = true;
        if (at(i, "<!--") || at(i, "<![CDATA[") || at(i, "<?")) {
            const bool comment = at(i, "<!--");
            const bool section = !comment && at(i, "<![CDATA[");
            const char *close = comment ? "-->" : section ? "]]>" : "?>";
            const qsizetype end = find(i + (comment ? 4 : section ? 9 : 2), close);
            if (end < 0) {
                toEnd();
                return QString();
            }
            i = end + qsizetype(std::strlen(close));
        } else if (at(i, "<!DOCTYPE")) {
            goesOn = documentType(bound);
        } else if (at(i, "</")) {
            goesOn = endTag(bound);
        } else if (at(i, "<!")) {
            stopAt(i);
            goesOn = false;
        } else {
            goesOn = startTag(bound);
        }
        if (!goesOn)
            return bound;
    }
}

// The declaration that may open the document: its encoding one whose markup
// is ASCII.
bool Pass::declaration(QString &bound)
{
    if (!at(i, "<?xml") || i + 5 >= n || !isSpace(p[i + 5]))
        return true;
    const qsizetype end = find(i, "?>");
    if (end < 0) {
        toEnd();
        return false;
    }
    const QByteArrayView text(p + i, end - i);
    const qsizetype name = text.indexOf(QByteArrayView("encoding"));
    if (name >= 0) {
        qsizetype k = name + 8;
        while (k < text.size() && isSpace(text.at(k)))
            ++k;
        if (k < text.size() && text.at(k) == '=') {
            ++k;
            while (k < text.size() && isSpace(text.at(k)))
                ++k;
            if (k < text.size() && (text.at(k) == '"' || text.at(k) == '\'')) {
                const qsizetype close = text.indexOf(text.at(k), k + 1);
                const QByteArrayView encoding = close < 0 ? text.sliced(k + 1) : text.sliced(k + 1, close - k - 1);
                if (!markupIsAscii(encoding)) {
                    bound = QStringLiteral("the document is not written in UTF-8");
                    return false;
                }
            }
        }
    }
    i = end + 2;
    return true;
}

bool Pass::startTag(QString &bound)
{
    const qsizetype tag = i;
    qsizetype j = nameEnd(tag + 1);
    if (j == tag + 1) {
        stopAt(tag);
        return false;
    }
    if (j - tag - 1 > XmlBounds::nameBytes) {
        bound = QStringLiteral("a name is longer than %1 bytes").arg(XmlBounds::nameBytes);
        return false;
    }
    int attributes = 0;
    while (true) {
        j = spaces(j);
        if (j >= n) {
            toEnd();
            return false;
        }
        if (p[j] == '>' || p[j] == '/') {
            const bool empty = p[j] == '/';
            if (empty && (j + 1 >= n || p[j + 1] != '>')) {
                if (j + 1 >= n)
                    toEnd();
                else
                    stopAt(tag);
                return false;
            }
            if (open + 1 > XmlBounds::depth) {
                bound = QStringLiteral("elements are nested more than %1 deep").arg(XmlBounds::depth);
                return false;
            }
            if (!empty)
                ++open;
            i = j + (empty ? 2 : 1);
            return true;
        }
        const qsizetype name = j;
        j = nameEnd(j);
        if (j == name) {
            stopAt(tag);
            return false;
        }
        if (j - name > XmlBounds::nameBytes) {
            bound = QStringLiteral("a name is longer than %1 bytes").arg(XmlBounds::nameBytes);
            return false;
        }
        if (++attributes > XmlBounds::attributes) {
            bound = QStringLiteral("an element carries more than %1 attributes").arg(XmlBounds::attributes);
            return false;
        }
        const QByteArrayView attribute(p + name, j - name);
        if ((attribute == QByteArrayView("xmlns") || attribute.startsWith(QByteArrayView("xmlns:")))
            && ++namespaces > XmlBounds::namespaces) {
            bound = QStringLiteral("the document declares more than %1 namespaces").arg(XmlBounds::namespaces);
            return false;
        }
        j = spaces(j);
        if (j < n && p[j] == '=')
            j = spaces(j + 1);
        if (j >= n) {
            toEnd();
            return false;
        }
        if (p[j] != '"' && p[j] != '\'') {
            stopAt(tag);
            return false;
        }
        const qsizetype close = findByte(j + 1, p[j]);
        if (close < 0) {
            toEnd();
            return false;
        }
        j = close + 1;
    }
}

bool Pass::endTag(QString &bound)
{
    const qsizetype tag = i;
    const qsizetype name = nameEnd(tag + 2);
    if (name - tag - 2 > XmlBounds::nameBytes) {
        bound = QStringLiteral("a name is longer than %1 bytes").arg(XmlBounds::nameBytes);
        return false;
    }
    const qsizetype j = spaces(name);
    if (j >= n) {
        toEnd();
        return false;
    }
    if (name == tag + 2 || p[j] != '>' || open == 0) {
        stopAt(tag);
        return false;
    }
    --open;
    i = j + 1;
    return true;
}

// The document type: its name, outside identifier and internal subset. Any
// markup it holds that no document type holds stops the pass at its "<".
bool Pass::documentType(QString &bound)
{
    const qsizetype doctype = i;
    const auto literal = [](QByteArrayView) { return true; };
    return declarationEnd(doctype + 9, doctype, literal, [&](qsizetype &j) {
        if (p[j] != '[') {
            ++j;
            return true;
        }
        j = spaces(j + 1);
        while (j < n && p[j] != ']') {
            i = j;
            if (at(j, "<!--") || at(j, "<?")) {
                const bool comment = at(j, "<!--");
                const qsizetype end = find(j + (comment ? 4 : 2), comment ? "-->" : "?>");
                if (end < 0) {
                    toEnd();
                    return false;
                }
                i = end + (comment ? 3 : 2);
            } else if (p[j] == '%') {
                bound = QStringLiteral("the document type refers to a parameter entity");
                return false;
            } else if (!at(j, "<!")) {
                stopAt(doctype);
                return false;
            } else if (!markupDeclaration(doctype, bound)) {
                return false;
            }
            j = spaces(i);
        }
        // Past the subset's "]", on to the type's ">".
        ++j;
        return true;
    });
}

// One markup declaration of the internal subset, at i: ELEMENT, ATTLIST
// or NOTATION, counted. An attribute list declares attributes (each with
// its #REQUIRED, #IMPLIED or #FIXED) but no defaults. No entity: the reader
// hands on an entity's text at each reference to it, so that a few KiB of
// text referred to from a MiB of body made GB of text on the server's
// thread; no client sends one, and without one each character the reader
// hands on stands in the document.
bool Pass::markupDeclaration(qsizetype doctype, QString &bound)
{
    const qsizetype keyword = i + 2;
    const qsizetype j = nameEnd(keyword);
    const QByteArrayView word(p + keyword, j - keyword);
    const bool attributeList = word == QByteArrayView("ATTLIST");
    if (word.startsWith(QByteArrayView("ENTITY"))) {
        bound = QStringLiteral("the document type declares an entity");
        return false;
    }
    if (++declarations > XmlBounds::declarations) {
        bound = QStringLiteral("the document type holds more than %1 declarations").arg(XmlBounds::declarations);
        return false;
    }
    const auto literal = [&](QByteArrayView) {
        if (attributeList) {
            bound = QStringLiteral("the document type gives an attribute a default value");
            return false;
        }
        return true;
    };
    return declarationEnd(j, doctype, literal, [&](qsizetype &k) {
        const char c = p[k];
        if (c == '%') {
            bound = QStringLiteral("the document type declares a parameter entity");
            return false;
        }
        if (c == '#' && attributeList && ++declaredAttributes > XmlBounds::declarations) {
            bound = QStringLiteral("the document type declares more than %1 attributes").arg(XmlBounds::declarations);
            return false;
        }
        ++k;
        return true;
    });
}

QString scanned(QByteArrayView xml, qsizetype &understood)
{
    Pass pass(xml);
    const QString bound = pass.run();
    understood = pass.understood;
    return bound;
}

} // namespace

QString xmlPastBounds(QByteArrayView xml)
{
    qsizetype understood = 0;
    return scanned(xml, understood);
}

QByteArray pastBoundsReason(const QString &bound)
{
    return "The XML goes past what the server reads: " + bound.toUtf8();
}

BoundedXmlReader::BoundedXmlReader(const QByteArray &xml)
{
    qsizetype understood = 0;
    bound = scanned(xml, understood);
    if (!bound.isEmpty()) {
        raiseError(bound);
        return;
    }
    // A pass stopped at a "<" gives the reader the bytes up to it and that
    // "<": the reader reads what the pass read, and then fails there.
    buffer.setData(understood >= xml.size() ? xml : xml.left(understood + 1));
    buffer.open(QIODevice::ReadOnly);
    setDevice(&buffer);
}

BoundedXmlReader::~BoundedXmlReader()
{
    setDevice(nullptr);
}
