/*
 * Builds XML piece by piece at the end of a caller's string. A start tag stays open after it is
 * written so that attributes can follow; the next call that writes other content closes it through
 * finishStartElement. The stack of open names gives both the indentation depth and the names for
 * the end tags, while a flag for text just written keeps added line breaks out of mixed content.
 */
#include "batch/BatchXmlWriter.h"

void BatchXmlWriter::writeStartDocument()
{
    finishStartElement(false);
    *out += QLatin1String("<?xml version=\"1.0\"?>");
}

void BatchXmlWriter::writeDTD(const QString &dtd)
{
    // Counts as contents, so a start element that follows adds no second line break to the one
    // written here.
    finishStartElement();
    if (formatting)
        *out += QLatin1Char('\n');
    *out += dtd;
    if (formatting)
        *out += QLatin1Char('\n');
}

void BatchXmlWriter::writeEndDocument()
{
    while (!tags.isEmpty())
        writeEndElement();
    *out += QLatin1Char('\n');
}

bool BatchXmlWriter::finishStartElement(bool contents)
{
    // Callers indent only when this answers false: whitespace added next to text would become part
    // of that text.
    const bool hadSomethingWritten = wroteSomething;
    wroteSomething = contents;
    if (!inStartElement)
        return hadSomethingWritten;
    if (inEmptyElement) {
        *out += QLatin1String("/>");
        // An empty element gets no end tag, so its name leaves the stack here. Callers must
        // therefore read tags.size() after this call, not before.
        tags.removeLast();
        lastWasStartElement = false;
    } else {
        *out += QLatin1Char('>');
    }
    inStartElement = inEmptyElement = false;
    return hadSomethingWritten;
}

void BatchXmlWriter::indent(qsizetype level)
{
    *out += QLatin1Char('\n');
    for (qsizetype i = level; i > 0; --i)
        *out += indentText;
}

void BatchXmlWriter::writeStartElement(const QString &name)
{
    if (!finishStartElement(false) && formatting)
        indent(tags.size());
    tags.append(name);
    *out += QLatin1Char('<');
    *out += name;
    inStartElement = lastWasStartElement = true;
}

void BatchXmlWriter::writeEmptyElement(const QString &name)
{
    writeStartElement(name);
    inEmptyElement = true;
}

void BatchXmlWriter::writeEndElement()
{
    if (tags.isEmpty())
        return;
    // An element with nothing in it closes as an empty one.
    if (inStartElement && !inEmptyElement) {
        *out += QLatin1String("/>");
        lastWasStartElement = inStartElement = false;
        tags.removeLast();
        return;
    }
    // Text keeps the end tag on its line, as in <a>text</a>; after a child element the end tag
    // goes on its own line, at the depth of its start tag.
    if (!finishStartElement(false) && !lastWasStartElement && formatting)
        indent(tags.size() - 1);
    // The call above may have closed a pending empty element that was the only name left.
    if (tags.isEmpty())
        return;
    lastWasStartElement = false;
    *out += QLatin1String("</");
    *out += tags.last();
    *out += QLatin1Char('>');
    tags.removeLast();
}

// Valid only while the start tag is still open, so it must come before any text, child or comment
// of the element.
void BatchXmlWriter::writeAttribute(const QString &name, const QString &value)
{
    *out += QLatin1Char(' ');
    *out += name;
    *out += QLatin1String("=\"");
    writeEscaped(value, true);
    *out += QLatin1Char('"');
}

void BatchXmlWriter::writeCharacters(const QString &text)
{
    finishStartElement();
    writeEscaped(text, false);
}

void BatchXmlWriter::writeTextElement(const QString &name, const QString &text)
{
    writeStartElement(name);
    writeCharacters(text);
    writeEndElement();
}

void BatchXmlWriter::writeCDATA(const QString &text)
{
    finishStartElement();
    *out += QLatin1String("<![CDATA[");
    // The end mark cannot stand inside a section, so it is split over two: "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>".
    if (text.contains(QLatin1String("]]>")))
        *out += QString(text).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    else
        *out += text;
    *out += QLatin1String("]]>");
}

void BatchXmlWriter::writeComment(const QString &text)
{
    if (!finishStartElement(false) && formatting)
        indent(tags.size());
    *out += QLatin1String("<!--");
    *out += text;
    *out += QLatin1String("-->");
    inStartElement = lastWasStartElement = false;
}

void BatchXmlWriter::writeEscaped(const QString &text, bool escapeWhitespace)
{
    const QChar *c = text.constData();
    const qsizetype n = text.size();
    // The usual text needs no escape: it goes in whole.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == u'"' || u >= 0xFFFE)
            break;
    }
    if (i == n) {
        *out += text;
        return;
    }
    out->append(c, i);
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        switch (u) {
        case u'<':
            *out += QLatin1String("&lt;");
            break;
        case u'>':
            *out += QLatin1String("&gt;");
            break;
        case u'&':
            *out += QLatin1String("&amp;");
            break;
        case u'"':
            *out += QLatin1String("&quot;");
            break;
        case u'\t':
            // An XML parser turns a raw tab or line break in an attribute value into a space; as a
            // reference it survives. In element text it stays as it is.
            if (escapeWhitespace)
                *out += QLatin1String("&#9;");
            else
                *out += c[i];
            break;
        case u'\n':
            if (escapeWhitespace)
                *out += QLatin1String("&#10;");
            else
                *out += c[i];
            break;
        case u'\r':
            if (escapeWhitespace)
                *out += QLatin1String("&#13;");
            else
                *out += c[i];
            break;
        default:
            // Other control characters, U+FFFE and U+FFFF are dropped and remembered for
            // hasError(). Surrogate halves pass, so pairs stay whole.
            if (u > 0x1f && u < 0xFFFE)
                *out += c[i];
            else
                encodingError = true;
            break;
        }
    }
}
