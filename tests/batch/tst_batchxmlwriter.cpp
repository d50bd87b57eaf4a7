/*
 * Drives QXmlStreamWriter and BatchXmlWriter through the same random call sequences and requires
 * equal text and equal error state after each document. Choices are drawn once, outside the
 * lambdas handed to both writers, so the two get identical names and texts. One fixed-seed
 * generator runs through the whole loop: a failing document recurs on the next run, but only when
 * the documents before it have made their draws.
 */
#include "OstTest.h"

#include "batch/BatchXmlWriter.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>

namespace {

// A short text of characters that the writers treat each their own way:
// escaped, kept, left out, or closing a character data section.
QString randomText(QRandomGenerator &g)
{
    // Neighbouring pieces can join into something new: 0xD800 then 0xDC00 makes a valid surrogate
    // pair, while either alone is a lone one, and "]]" then ">" makes a section end.
    static const QList<QString> pieces = { "a", "Z", " ", "<", ">", "&", "\"", "'", "\t", "\n", "\r", "\r\n",
        QString(QChar(0x01)), QString(QChar(0x0B)), QString(QChar(0x0C)), QString(QChar(0x1F)),
        QString::fromUtf8("\xc3\xa9"), QString(QChar(0xFFFE)), QString(QChar(0xFFFF)), QString(QChar(0xD800)),
        QString(QChar(0xDC00)), QString::fromUtf8("\xf0\x9f\x98\x80"), "]]>", "]]", "-", "0", "" };
    QString out;
    const int n = int(g.bounded(6));
    for (int i = 0; i < n; ++i)
        out += pieces.at(int(g.bounded(qsizetype(pieces.size()))));
    return out;
}

QString randomName(QRandomGenerator &g)
{
    static const QList<QString> names = { "R", "K", "V", "E", "D", "BATCHLOG", "HN", "a" };
    return names.at(int(g.bounded(qsizetype(names.size()))));
}

// The same calls on both writers, made at random in the orders the log
// makes them (attributes only right after a start tag, comments without
// "--").
template <class Both> void randomDocument(QRandomGenerator &g, Both &&both)
{
    // Counts the elements still open, so that an end tag is written only when there is one to
    // close.
    int depth = 0;
    bool inTag = false;
    if (g.bounded(2))
        both([&](auto &w) { w.writeStartDocument(); });
    if (g.bounded(2)) {
        const QString dtd = QStringLiteral("<!DOCTYPE x>");
        both([&](auto &w) { w.writeDTD(dtd); });
    }
    const int steps = int(g.bounded(40));
    for (int s = 0; s < steps; ++s) {
        const QString name = randomName(g);
        const QString text = randomText(g);
        // Draws 0 to 8, so the default takes both 7 and 8: ends are twice as likely as starts,
        // which keeps the nesting shallow.
        switch (g.bounded(9)) {
        case 0:
            both([&](auto &w) { w.writeStartElement(name); });
            ++depth;
            inTag = true;
            continue;
        case 1:
            both([&](auto &w) { w.writeEmptyElement(name); });
            // Attributes may follow an empty element too, but it has no end tag to write, so depth
            // stays as it is.
            inTag = true;
            continue;
        case 2:
            if (inTag)
                both([&](auto &w) { w.writeAttribute(name, text); });
            continue;
        case 3:
            both([&](auto &w) { w.writeCharacters(text); });
            break;
        case 4:
            both([&](auto &w) { w.writeTextElement(name, text); });
            break;
        case 5:
            both([&](auto &w) { w.writeCDATA(text); });
            break;
        case 6: {
            QString comment = text;
            comment.remove(QLatin1Char('-'));
            both([&](auto &w) { w.writeComment(comment); });
            break;
        }
        default:
            if (depth > 0) {
                both([&](auto &w) { w.writeEndElement(); });
                --depth;
            }
            break;
        }
        inTag = false;
    }
    // One document in three is left without its end call, so text with elements still open is
    // compared as well.
    if (g.bounded(3))
        both([&](auto &w) { w.writeEndDocument(); });
}

} // namespace

// The log's writer against Qt's, call for call, on many documents made at
// random: the very same text, formatted or not, in every indent.
class BatchXmlWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void sameTextAsQt()
    {
        QRandomGenerator g(20261228);
        for (int doc = 0; doc < 4000; ++doc) {
            const bool formatting = doc % 3 != 0;
            // Gives 4, 0, 1, 2 in turn: document 7 has 7 % 4 = 3 and so indent 2.
            const int indent = doc % 4 == 0 ? 4 : doc % 4 - 1;
            QString theirs;
            QString ours;
            QXmlStreamWriter qt(&theirs);
            BatchXmlWriter mine(&ours);
            qt.setAutoFormatting(formatting);
            mine.setAutoFormatting(formatting);
            // Every fifth document sets no indent, which compares the two writers' defaults.
            if (doc % 5 != 0) {
                qt.setAutoFormattingIndent(indent);
                mine.setAutoFormattingIndent(indent);
            }
            randomDocument(g, [&](auto &&call) {
                call(qt);
                call(mine);
            });
            QVERIFY2(
                ours == theirs, qPrintable(QStringLiteral("document %1:\n%2\n---\n%3").arg(doc).arg(theirs, ours)));
            QCOMPARE(mine.hasError(), qt.hasError());
        }
    }
};

OST_TEST(BatchXmlWriterTest)
#include "tst_batchxmlwriter.moc"
