#pragma once

// Turns edit-check source text into the compiled stream that the client's
// token reader reads: the stand-in server serves a study's checks with it and
// the tests write their programs as source. Qt Core only, so that the server
// builds it without client code.

#include <QByteArray>
#include <QString>

class StreamEncoder
{
public:
    // Encodes source text; the stream starts with a file item naming
    // fileName and has one line item per source line break. Returns false on
    // a lexical error, with "file:line: text" in *error.
    static bool encode(
        const QByteArray &source, const QByteArray &fileName, QByteArray &stream, QString *error = nullptr);
    // The same, returning the stream (empty on an error).
    static QByteArray encode(const QByteArray &source, const QByteArray &fileName = "<source>");

    // Single items, for building streams by hand.
    static void appendNewLine(QByteArray &stream);
    static void appendLine(QByteArray &stream, quint32 line);
    static void appendFile(QByteArray &stream, const QByteArray &name);
    static void appendString(QByteArray &stream, const QByteArray &text);
    // 32-bit form when the value fits, else the 64-bit form.
    static void appendInt(QByteArray &stream, qint64 value);
    static void appendInt64(QByteArray &stream, qint64 value);
    static void appendCharConst(QByteArray &stream, unsigned char value);
    static void appendFloat(QByteArray &stream, const QByteArray &decimalText);
    static void appendIdent(QByteArray &stream, const QByteArray &name);
    static void appendOneChar(QByteArray &stream, char token);
    // A keyword, operator or punctuation by its source spelling; false when
    // the spelling is none of the stream table's.
    static bool appendKeyword(QByteArray &stream, const QByteArray &spelling);
    // The stream code of a source spelling, 0 when unknown.
    static int keywordCode(const QByteArray &spelling);
};
