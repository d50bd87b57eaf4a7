// The stand-in server's bound on the XML it reads from outside: one pass
// over the document's bytes before the stream reader sees it. Whatever the
// bytes: what the reader then takes on stays within the bounds (an
// element's attributes, the defaults added to them among them, its name's
// length, the elements open at once, the namespaces declared), and the
// text it hands on (of the tokens and the attributes' values) is no longer
// than the document, each character standing in it (no entity's text at
// each reference); a document the pass refuses is read as none; and a
// document within them that the stream reader reads whole and well-formed
// by itself is read the same, token for token, through the bound, so that
// the pass never cuts a good document short.

#include "FuzzCheck.h"

#include "XmlBounds.h"

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

// The tokens of a reading, a line each; false when it ends in an error.
// Through the bound, the text handed on is counted against the document's
// size.
bool tokens(QXmlStreamReader &xr, QStringList &out, bool bounded, qsizetype size)
{
    int depth = 0;
    int namespaces = 0;
    qsizetype handedOn = 0;
    while (!xr.atEnd()) {
        const QXmlStreamReader::TokenType t = xr.readNext();
        if (t == QXmlStreamReader::Invalid)
            break;
        handedOn += xr.text().size();
        for (const QXmlStreamAttribute &a : xr.attributes())
            handedOn += a.value().size();
        if (bounded)
            ostfuzz::check(handedOn <= size);
        QString line = xr.tokenString();
        line += QLatin1Char(' ');
        line += xr.qualifiedName();
        line += QLatin1Char(' ');
        line += xr.text();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            namespaces += int(xr.namespaceDeclarations().size());
            if (bounded) {
                ostfuzz::check(xr.attributes().size() <= XmlBounds::attributes);
                ostfuzz::check(xr.qualifiedName().size() <= XmlBounds::nameBytes);
                ostfuzz::check(depth <= XmlBounds::depth);
                ostfuzz::check(namespaces <= XmlBounds::namespaces);
            }
            for (const QXmlStreamAttribute &a : xr.attributes()) {
                if (bounded)
                    ostfuzz::check(a.qualifiedName().size() <= XmlBounds::nameBytes);
                line += QLatin1Char(' ');
                line += a.qualifiedName();
                line += QLatin1Char('=');
                line += a.value();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
        out.append(line);
    }
    return !xr.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    BoundedXmlReader bounded(xml);
    ostfuzz::check(bounded.pastBounds() == xmlPastBounds(xml));
    QStringList read;
    const bool whole = tokens(bounded, read, true, xml.size());
    if (!bounded.pastBounds().isEmpty()) {
        ostfuzz::check(!whole && read.isEmpty());
        return 0;
    }
    QXmlStreamReader plain(xml);
    QStringList plainRead;
    if (tokens(plain, plainRead, false, xml.size()))
        ostfuzz::check(whole && read == plainRead);
    return 0;
}
