#pragma once

#include <QByteArray>
#include <QString>

// Reads one HTTP/1.1 reply at a time from the bytes the server sends: the
// status line, the header lines, then the body by Content-Length, chunked
// transfer coding or (without either) until the server closes the
// connection. It owns no socket, so the transport and the tests feed it the
// same way.
class HttpReplyParser
{
public:
    enum State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, UntilClose, Done, Failed };

    // Longest status or header line, and largest header, accepted.
    static constexpr qsizetype maxLineLength = 16 * 1024;
    static constexpr qsizetype maxHeaderSize = 64 * 1024;

    HttpReplyParser() = default;

    // Makes the parser ready for the next reply. A reply to a request that
    // carries no body by definition (HEAD) is flagged here.
    void reset(bool noBody = false);

    // Takes bytes from the front of data and returns how many it used. Body
    // bytes are appended to body (when not null). It stops at the end of a
    // reply (Done), so bytes that follow belong to the next one, and at the
    // first error (Failed). Interim replies (1xx) are skipped.
    qsizetype feed(const char *data, qsizetype size, QByteArray *body);

    // The server closed the connection: a body read until the close is
    // complete; any other unfinished reply fails.
    void closed();

    State state() const { return st; }
    bool headerDone() const { return st != StatusLine && st != Headers && st != Failed; }
    bool isDone() const { return st == Done; }
    bool hasFailed() const { return st == Failed; }

    int statusCode() const { return status; }
    QString reasonPhrase() const { return reason; }
    QString contentType() const { return type; }
    // The server asked to close the connection after this reply.
    bool closeAfter() const { return connectionClose; }
    QString errorString() const { return error; }

private:
    bool takeLine(const char *data, qsizetype size, qsizetype &used, QByteArray &out, bool &complete);
    bool parseStatusLine(const QByteArray &line);
    bool parseHeaderLine(const QByteArray &line);
    bool headerEnd();
    void fail(const QString &why);

    State st = StatusLine;
    bool noBody = false;
    int status = 0;
    QString reason;
    QString type;
    bool connectionClose = false;
    bool chunked = false;
    bool haveLength = false;
    quint64 remaining = 0;
    qsizetype headerBytes = 0;
    QByteArray line;
    QString error;
};
