#include "OstTest.h"
#include "ReplyLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QStringList texts(const QList<replylines::Finding> &found)
{
    QStringList out;
    for (const replylines::Finding &f : found)
        out.append(f.text());
    return out;
}

} // namespace

// A reply's lines become records through the one page reader alone: no
// file that reads a reply's body makes a local line or a record's fields of
// a text.
class ReplyLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void theSourceTreeKeepsReplyLinesToTheReader()
    {
        const QStringList found = texts(replylines::check(QStringLiteral(OST_SRC_DIR)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Each way of reading a reply, crossed with each way of making a line
    // of a text, is named with its file and both lines; a copy of a record
    // already made, a local reader that reads no reply, the words in a
    // comment or a string, and the reader itself pass.
    void aFixtureTreeShowsEachFinding()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        QVERIFY(writeFile(root + "/net/Bytes.cpp",
            "void a(DBEvent *ev)\n{\n    const QByteArray b = ev->bodyBytes();\n"
            "    Record r(LocalLine::ofFile(QString::fromUtf8(b)));\n}\n"));
        QVERIFY(writeFile(root + "/net/Inflated.cpp",
            "void a(DBEvent *ev, QByteArray &out)\n{\n    ev->uncompressedBody(out);\n"
            "    Record r(LocalLine::ofCheck(out));\n    Record c(LocalLine::ofPage(r));\n}\n"));
        QVERIFY(writeFile(root + "/lists/Stream.cpp",
            "void a(DBEvent *reply)\n{\n    reply->body.open(QIODevice::ReadOnly);\n"
            "    QTextStream in(&reply->body);\n    r->fields = RecordFields::packed(t, n);\n}\n"));
        QVERIFY(writeFile(root + "/batch/Conn.cpp",
            "void a(DBconn *c)\n{\n    Record r(LocalLine::ofFile(c->getReplyText()));\n"
            "    RecordFields f { c->getReplyText() };\n    r.fields = c->getReplyText().split('|');\n}\n"));
        QVERIFY(writeFile(root + "/fax/Quiet.cpp",
            "void a(DBEvent *ev)\n{\n    QByteArray b = ev->bodyBytes();\n"
            "    // not LocalLine::ofFile(b)\n    log(\"LocalLine::ofFile(\");\n"
            "    Record c(LocalLine::ofPage(*kept));\n}\n"));
        QVERIFY(writeFile(
            root + "/import/Local.cpp", "void a(const QString &row)\n{\n    Record r(LocalLine::ofFile(row));\n}\n"));
        QVERIFY(writeFile(root + "/model/PageReply.cpp",
            "void a(QByteArrayView b)\n{\n    QByteArray x = ev->bodyBytes();\n    Record "
            "r(LocalLine::ofFile(b));\n}\n"));

        QCOMPARE(texts(replylines::check(root)),
            QStringList({
                "batch/Conn.cpp:3: makes a record line of its own (LocalLine::ofFile) in a file that reads a reply "
                "(line 3: getReplyText)",
                "batch/Conn.cpp:4: makes a record line of its own (RecordFields f) in a file that reads a reply "
                "(line 3: getReplyText)",
                "batch/Conn.cpp:5: makes a record line of its own (.fields = c->getReplyText().split) in a file "
                "that reads a reply (line 3: getReplyText)",
                "lists/Stream.cpp:5: makes a record line of its own (RecordFields::packed) in a file that reads a "
                "reply (line 3: reply->body.open)",
                "net/Bytes.cpp:4: makes a record line of its own (LocalLine::ofFile) in a file that reads a reply "
                "(line 3: bodyBytes)",
                "net/Inflated.cpp:4: makes a record line of its own (LocalLine::ofCheck) in a file that reads a "
                "reply (line 3: uncompressedBody)",
            }));
    }
};

OST_TEST(ReplyLinesTest)
#include "tst_replylines.moc"
