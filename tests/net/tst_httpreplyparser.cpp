/*
 * Feeds raw HTTP reply bytes to an HttpReplyParser and checks what it reports: done or failed,
 * status, reason, content type, body and the bytes it did not take. The replies_data() table
 * drives replies(), which calls feed() until the parser is done, has failed or runs out of input,
 * then closed() where the row asks for it. The body goes to a QByteArray the caller passes in.
 * limits() covers input without an end, and reuse() reads two replies with one parser, with
 * reset() between them.
 */
#include "OstTest.h"

#include "net/HttpReplyParser.h"

class HttpReplyParserTest : public QObject
{
    Q_OBJECT
private slots:
    // A row with done false must end in hasFailed(), not in a parser that still waits for more.
    // Its body and left columns are not compared. A status of 0 leaves the status code unchecked,
    // for replies that fail in their status line.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("left");

        // The body's fifth and last byte is a carriage return: body bytes are counted, not read as
        // line ends.
        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: vessaro/record\r\n"
                                              "Content-Length: 5\r\n\r\nd|1|\r")
                                << false << true << 200 << "OK"
                                << "vessaro/record" << QByteArray("d|1|\r") << 0;
        QTest::newRow("reason with blanks, no body") << QByteArray(
            "HTTP/1.1 409 Record locked by jane\r\nContent-Type: vessaro/lock\r\nContent-Length: 0\r\n\r\n")
                                                     << false << true << 409 << "Record locked by jane"
                                                     << "vessaro/lock" << QByteArray() << 0;
        // The status line ends right after the code, without even a blank, and this still counts
        // as a reply.
        QTest::newRow("empty reason") << QByteArray("HTTP/1.1 500\r\nContent-Length: 0\r\n\r\n") << false << true << 500
                                      << ""
                                      << "" << QByteArray() << 0;
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nab") << false << true
                                         << 200 << "OK"
                                         << "" << QByteArray("ab") << 0;
        // Chunk sizes are hexadecimal: 3 bytes, then A for 10, give a body of 13. The extension
        // after the semicolon is ignored, and the trailer must be consumed too, or left would not
        // be 0.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\nA\r\n0123456789\r\n"
                          "0\r\nX-Trailer: 1\r\n\r\n")
            << false << true << 200 << "OK"
            << "" << QByteArray("abc0123456789") << 0;
        // Without a length or chunking only the end of the connection ends the body, so this reply
        // is done only after closed().
        QTest::newRow("until close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n\x89PNG") << true
                                     << true << 200 << "OK"
                                     << "image/png" << QByteArray("\x89PNG") << 0;
        QTest::newRow("interim reply skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx") << false << true
            << 200 << "OK"
            << "" << QByteArray("x") << 0;
        // The parser must stop at its own reply's last byte: the second status line, 15 characters
        // and its line end, stays with the caller as 17 unread bytes.
        QTest::newRow("next reply left over")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxHTTP/1.1 200 OK\r\n") << false << true << 200
            << "OK"
            << "" << QByteArray("x") << 17;
        // The same close that completes the reply without a length is a failure here, as 3 of the
        // 10 announced bytes have come.
        QTest::newRow("closed inside length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true << false << 200 << "OK"
            << "" << QByteArray("abc") << 0;
        QTest::newRow("not http") << QByteArray("SMTP ready\r\n") << false << false << 0 << ""
                                  << "" << QByteArray() << 0;
        QTest::newRow("bad status code") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << false << 0 << ""
                                         << "" << QByteArray() << 0;
        QTest::newRow("bad chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << false << false << 200 << "OK"
                                        << "" << QByteArray() << 0;
        // Eighteen hexadecimal digits need 72 bits, so the size overflows a 64-bit integer and
        // must be refused instead of wrapping round.
        QTest::newRow("huge chunk size") << QByteArray(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n")
                                         << false << false << 200 << "OK"
                                         << "" << QByteArray() << 0;
        // The status line was read before the header went wrong, so status and reason are still
        // reported for a failed reply.
        QTest::newRow("conflicting lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << false << false
            << 200 << "OK"
            << "" << QByteArray() << 0;
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << false << 200 << "OK"
                                         << "" << QByteArray() << 0;
        QTest::newRow("header without colon")
            << QByteArray("HTTP/1.1 200 OK\r\nnonsense\r\n\r\n") << false << false << 200 << "OK"
            << "" << QByteArray() << 0;
    }

    void replies()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, closeAtEnd);
        QFETCH(bool, done);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(QString, type);
        QFETCH(QByteArray, body);
        QFETCH(int, left);

        // Whole, and one byte at a time: a reply split anywhere reads the same.
        for (int step : { int(raw.size()), 1 }) {
            HttpReplyParser p;
            QByteArray got;
            qsizetype used = 0;
            // Checking isDone() before feeding again keeps the one-byte pass from handing the next
            // reply's bytes to a finished parser.
            while (used < raw.size() && !p.isDone() && !p.hasFailed()) {
                const qsizetype n = qMin<qsizetype>(step, raw.size() - used);
                const qsizetype took = p.feed(raw.constData() + used, n, &got);
                used += took;
                // Taking less than offered means the parser stopped inside this piece; what it
                // left is counted below.
                if (took < n)
                    break;
            }
            if (closeAtEnd)
                p.closed();
            QCOMPARE(p.isDone(), done);
            // Done and failed exclude each other, and after its input a row must have reached one
            // of them.
            QCOMPARE(p.hasFailed(), !done);
            if (status)
                QCOMPARE(p.statusCode(), status);
            QCOMPARE(p.reasonPhrase(), reason);
            QCOMPARE(p.contentType(), type);
            if (done)
                QCOMPARE(got, body);
            if (done)
                QCOMPARE(int(raw.size() - used), left);
        }
    }

    void limits()
    {
        // An endless header line or header stops the parser instead of
        // growing without bound.
        HttpReplyParser p;
        // No line end follows, so the parser has to give up on the length alone. No body is
        // expected, hence the null body pointer below.
        const QByteArray longLine = "HTTP/1.1 200 " + QByteArray(HttpReplyParser::maxLineLength + 10, 'a');
        p.feed(longLine.constData(), longLine.size(), nullptr);
        QVERIFY(p.hasFailed());

        HttpReplyParser q;
        // Here the lines are complete but the blank line that ends a header never comes. The loop
        // stops just past maxHeaderSize, so it is the total that is too large.
        QByteArray many = "HTTP/1.1 200 OK\r\n";
        while (many.size() <= HttpReplyParser::maxHeaderSize)
            many += "X-Filler: 0123456789012345678901234567890123456789\r\n";
        q.feed(many.constData(), many.size(), nullptr);
        QVERIFY(q.hasFailed());
    }

    void reuse()
    {
        // One parser serves the replies of a keep-alive connection in turn.
        HttpReplyParser p;
        QByteArray body;
        const QByteArray first = "HTTP/1.1 404 Not found\r\nContent-Length: 0\r\n\r\n";
        p.feed(first.constData(), first.size(), &body);
        QVERIFY(p.isDone());
        QCOMPARE(p.statusCode(), 404);
        // Clears the finished 404 so that the next feed() starts at a new status line. The first
        // reply had no body, so the shared body array holds just the second one's bytes at the
        // end.
        p.reset();
        const QByteArray second = "HTTP/1.1 200 OK\r\nContent-Type: vessaro/seqs\r\nConnection: close\r\n"
                                  "Content-Length: 2\r\n\r\n3\n";
        p.feed(second.constData(), second.size(), &body);
        QVERIFY(p.isDone());
        QCOMPARE(p.contentType(), QStringLiteral("vessaro/seqs"));
        QVERIFY(p.closeAfter());
        QCOMPARE(body, QByteArray("3\n"));
    }
};

OST_TEST(HttpReplyParserTest)
#include "tst_httpreplyparser.moc"
