#pragma once

#include <QList>
#include <QString>

// The run log's XML writer: writes into a text exactly what Qt's stream
// writer writes into one (the same escapes, the same indentation when
// formatting, no encoding in the declaration), with the calls the log makes,
// but straight into the text, without a conversion of every piece it adds.
class BatchXmlWriter
{
public:
    explicit BatchXmlWriter(QString *text)
        : out(text)
    { }

    void setAutoFormatting(bool on) { formatting = on; }
    void setAutoFormattingIndent(int spaces) { indentText = QString(qMax(spaces, 0), QLatin1Char(' ')); }

    void writeStartDocument();
    void writeDTD(const QString &dtd);
    void writeEndDocument();
    void writeStartElement(const QString &name);
    void writeEmptyElement(const QString &name);
    void writeEndElement();
    void writeAttribute(const QString &name, const QString &value);
    void writeCharacters(const QString &text);
    void writeTextElement(const QString &name, const QString &text);
    void writeCDATA(const QString &text);
    void writeComment(const QString &text);

    // A character XML cannot hold was left out.
    bool hasError() const { return encodingError; }

private:
    // Closes a pending start tag; answers whether anything was written
    // inside the element before (contents: whether this call writes some).
    bool finishStartElement(bool contents = true);
    void indent(qsizetype level);
    void writeEscaped(const QString &text, bool escapeWhitespace);

    QString *out;
    QList<QString> tags;
    QString indentText = QStringLiteral("    ");
    bool formatting = false;
    bool inStartElement = false;
    bool inEmptyElement = false;
    bool lastWasStartElement = false;
    bool wroteSomething = false;
    bool encodingError = false;
};
