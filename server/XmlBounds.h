#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QXmlStreamReader>

// The most of a document the server's readers of XML that comes from
// outside (a request's body, a stored file a user wrote) take on. The
// stream reader checks each attribute of an element against those before
// it, looks a prefix up through every namespace declared around it and
// adds to each element the attribute defaults its document type declares:
// work that grows with the square of a document's size when nothing bounds
// it (a root of 90,000 attributes takes seconds); and it hands on an
// entity's text at each reference to it. Within these bounds its work, and
// the text it hands on, grow with the document alone.
namespace XmlBounds {
// The attributes of one element.
constexpr int attributes = 64;
// The bytes of an element's or attribute's name.
constexpr int nameBytes = 256;
// The elements open at once.
constexpr int depth = 256;
// The namespace declarations of the document.
constexpr int namespaces = 16;
// The markup declarations of its document type, and the attributes those
// declare.
constexpr int declarations = 64;
} // namespace XmlBounds

// What the document holds beyond the bounds, in words ("an element carries
// more than 64 attributes"); empty when it stays within them. The document
// is read once, from its start to where it ends or stops being one the
// reader could read on: a linear pass over its bytes that knows the markup
// (tags and their quoted values, comments, character data sections,
// instructions, the document type) and nothing of its meaning. A document
// type that gives an attribute a default or declares an entity of any kind,
// or a document not written in UTF-8 or an encoding whose markup is ASCII,
// is beyond them too: the pass could not see what the reader would make of
// it.
QString xmlPastBounds(QByteArrayView xml);

// The reason of a reply that refuses a document past the bound given.
QByteArray pastBoundsReason(const QString &bound);

// A reader of XML from outside: it reads the document, a piece at a time
// from a buffer that shares its bytes, when it stays within the bounds and
// only as far as the pass over it understood it (the rest of a document cut
// short, or holding what no document holds, stays unread and the reading
// ends in an error); else it reads nothing and stands at an error that
// names the bound the document passes (pastBounds). Every reader of such a
// document goes through one.
class BoundedXmlReader : public QXmlStreamReader
{
public:
    explicit BoundedXmlReader(const QByteArray &xml);
    ~BoundedXmlReader();
    BoundedXmlReader(const BoundedXmlReader &) = delete;
    BoundedXmlReader &operator=(const BoundedXmlReader &) = delete;

    // The bound the document passes, as xmlPastBounds says it; empty when
    // it stays within them.
    const QString &pastBounds() const { return bound; }

private:
    QBuffer buffer;
    QString bound;
};
