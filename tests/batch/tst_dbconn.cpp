/*
 * Feeds DBconn made-up replies without a server and checks the status it signals and the state it
 * keeps. A reply goes through deliver, which sends it as a DBEvent and hands back the status of
 * the RequestProcessed signal; some tests call the readers directly instead. Probe opens protected
 * members, so a test can set flags such as keysPending or lookupOnly before a delivery and look at
 * the result after it. A connection keeps its state between deliveries, so the order of steps
 * within a test matters.
 */
#include "OstTest.h"

#include "batch/DBconn.h"
#include "model/LutMap.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DBEvent.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

namespace {

// The connection with its reply members in reach.
struct Probe : DBconn
{
    using DBconn::buildRecord;
    using DBconn::collectQc;
    using DBconn::db;
    using DBconn::keysPending;
    using DBconn::lookupFound;
    using DBconn::lookupLine;
    using DBconn::lookupOnly;
    using DBconn::lutName;
    using DBconn::qcByCode;
    using DBconn::qcField;
    using DBconn::record;
    using DBconn::replyText;
    // Frees the record a reply left behind. A test that deletes it earlier has to null the
    // pointer, or it would be deleted twice.
    ~Probe() override { delete record; }
};

// A query line of field `value` (the number sent, the field's record index
// minus 2) and problem code `code`, prefix included.
QByteArray queryLine(int status, int value, int code)
{
    // The filler runs from 100 to 119, so a value read from the wrong position shows itself.
    // Positions count after the "q" prefix: queryLine(1, 10, 5) puts 1 at position 0, 10 at 7 and
    // 5 at 14.
    QStringList f;
    for (int i = 0; i < 20; ++i)
        f << QString::number(i + 100);
    f[0] = QString::number(status);
    f[7] = QString::number(value);
    f[14] = QString::number(code);
    return "q|" + f.join(QLatin1Char('|')).toUtf8() + "\n";
}

// Returns the status the connection signalled, which need not be the one sent, or -1 when it
// signalled nothing. The spy has to exist before the event goes out; sendEvent returns only after
// the event is handled, so the event can live on the stack.
int deliver(DBconn &conn, const QString &type, int status, const QString &message, const QByteArray &body,
    quint16 requestId = 1)
{
    QSignalSpy spy(&conn, &DBconn::RequestProcessed);
    DBEvent ev(&conn, QStringLiteral("test"));
    ev.contentType = type;
    ev.status = status;
    ev.message = message;
    ev.requestId = requestId;
    ev.body.write(body);
    QCoreApplication::sendEvent(&conn, &ev);
    return spy.isEmpty() ? -1 : spy.first().first().toInt();
}

} // namespace

// The batch connection's reply dispatch fed with made-up replies, its
// record reader, the query readers and the not-connected refusals.
class DBconnTest : public QObject
{
    Q_OBJECT

private slots:
    void untypedFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        // Of the 409 replies only the one with the lock text is reworded; another 409 and the 403
        // pass the server's message on, while 600 and 601 replace whatever message came.
        QTest::newRow("409 lock") << 409 << "could not acquire lock on record"
                                  << "Record in use by another user.";
        QTest::newRow("409 other") << 409 << "Held by monitor"
                                   << "Held by monitor";
        QTest::newRow("403") << 403 << "No permission"
                             << "No permission";
        QTest::newRow("600") << 600 << "x"
                             << "Server Unreachable! - Check server and/or your network connection!";
        QTest::newRow("601") << 601 << "x"
                             << "Unable to connect to Vessaro server! - Check if Vessaro EDC Service is running!";
        // Not signed in, with a request id: the text before stays.
        QTest::newRow("502 kept") << 502 << "Bad gateway"
                                  << "before";
    }

    void untypedFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        DBconn conn;
        // A known text beforehand shows whether the reply wrote a message at all, which the 502
        // row depends on.
        conn.setErrMesg(QStringLiteral("before"));
        QCOMPARE(deliver(conn, QString(), status, message, QByteArray()), status);
        QCOMPARE(conn.getErrMesg(), expected);
    }

    void typedReplies()
    {
        DBconn conn;
        // A refused lock of any status is a record in use.
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/lock"), 500, QStringLiteral("odd"), QByteArray()), 409);
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Record in use by another user."));
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/lock"), 200, QString(), QByteArray()), 200);

        // The lines are joined by commas in the order sent, without sorting.
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/seqs"), 200, QString(), "3\n1\n2\n"), 200);
        QCOMPARE(conn.getReplyText(), QStringLiteral("3,1,2"));
        // The value is the second line, kept as text so that its leading zeros survive.
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/sequence"), 200, QString(), "ignored\n0042\n"), 200);
        QCOMPARE(conn.getReplyText(), QStringLiteral("0042"));
        // Here too the second line is the one taken: the empty line before it and the line after
        // it leave no trace.
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/metastatus"), 200, QString(), "\n2|1|0\n9|9\n"), 200);
        QCOMPARE(conn.getReplyText(), QStringLiteral("2|1|0"));

        QCOMPARE(
            deliver(conn, QStringLiteral("vessaro/recordsaved"), 404, QStringLiteral("No such record"), QByteArray()),
            404);
        QCOMPARE(conn.getErrMesg(), QStringLiteral("No such record"));

        // A reply kind nobody waits for is left alone.
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/unknown"), 200, QString(), QByteArray()), -1);
    }

    void keysOnlyWhilePending()
    {
        Probe conn;
        const QByteArray reply = "1|0|1|a\n2|0|1\n";
        // Without keysPending the rows are dropped, so a list that nobody asked for cannot fill
        // the batch.
        deliver(conn, QStringLiteral("vessaro/taskbyfields"), 200, QString(), reply);
        QVERIFY(conn.getBatchKeyList()->isEmpty());
        conn.keysPending = true;
        QCOMPARE(deliver(conn, QStringLiteral("vessaro/taskbyfields"), 200, QString(), reply), 200);
        // The same reply now gives both keys; the extra text at the end of the first row does not
        // cost it its place.
        QCOMPARE(conn.getBatchKeyList()->size(), 2);
        QCOMPARE(*conn.getBatchPidList(), QList<qint64>({ 1, 2 }));
    }

    void recordReader()
    {
        Probe conn;
        conn.collectQc = true;
        // Record index 12 is the number 10 in a query line (10 + 2). The query sent with 11
        // belongs to index 13, so it goes on the record but not into qcByCode.
        conn.qcField = 12;
        // Queries before the data line are not the record's, but count.
        QByteArray reply = queryLine(1, 10, 5) + "d|1|2|0|254|7|1001|\n" + queryLine(0, 10, 22) + queryLine(1, 11, 3)
            + queryLine(2, 10, 5) + "r|1|2|3\ni|ignored\n";
        deliver(conn, QStringLiteral("vessaro/record"), 200, QString(), reply);
        QVERIFY(conn.record);
        QCOMPARE(conn.record->getField(5), QStringLiteral("1001"));
        // Four queries were sent, but the one ahead of the data line has no record to go on, which
        // leaves three.
        QCOMPARE(conn.record->getQcList().size(), 3);
        QList<RSN_record *> reasons;
        QCOMPARE(conn.record->getAllRSNs(reasons), 1);
        QVERIFY(!conn.record->getLOST(true));
        // Codes 5 and 22 remain: code 5 came twice for the field and counts once, and code 3 sits
        // on the other field.
        QCOMPARE(conn.qcByCode.keys().size(), 2);
        // The later line of code 5 replaced the first.
        QCOMPARE(conn.qcByCode.value(5).section(QLatin1Char('|'), 0, 0), QStringLiteral("2"));

        // Values come in code order, 5 before 22. Code 5 gives the status 2 of its later line, and
        // code 22, sent with status 0, is reported as 6.
        QCOMPARE(conn.getQcAttrValues(0), QStringLiteral("2|6"));
        QCOMPARE(conn.getQcAttrValues(14), QStringLiteral("5|22"));
        // A position past the 20 fields, or a negative one, gives an empty string.
        QCOMPARE(conn.getQcAttrValues(40), QString());
        QCOMPARE(conn.getQcAttrValues(-1), QString());
        // With true the query of code 22 comes back, with false that of code 5.
        QCOMPARE(conn.getQcRecordString(true, 0).section(QLatin1Char('|'), 14, 14), QStringLiteral("22"));
        QCOMPARE(conn.getQcRecordString(false, 0).section(QLatin1Char('|'), 14, 14), QStringLiteral("5"));
        QCOMPARE(conn.getQcRecordString(false, 7), QString());
        // Once code 22 is gone, asking with true gives nothing, although code 5 is still there.
        conn.qcByCode.remove(22);
        QCOMPARE(conn.getQcRecordString(true, 0), QString());

        // A lost page carries its marker.
        delete conn.record;
        conn.record = nullptr;
        // The first field, 0, is what makes this a lost page; the line above with 1 there carried
        // no marker.
        QByteArray lost = "d|0|2|0|254|7|1001|\n";
        QTextStream in(&lost);
        conn.buildRecord(in);
        QVERIFY(conn.record && conn.record->getLOST(true));

        // The reply is UTF-8 whatever its first bytes look like: a UTF-16
        // byte-order mark leads a line that is no record's, in both readers.
        const QByteArray wide = QByteArray("\xff\xfe"
                                           "d|1|2|\nd|1|3|7|\n");
        // Runs both overloads of buildRecord, the one reading a stream and the one reading bytes,
        // on the same reply. The stream case matters because QTextStream by default looks for a
        // UTF-16 mark and would switch its decoding.
        for (const bool fromStream : { true, false }) {
            delete conn.record;
            conn.record = nullptr;
            if (fromStream) {
                QByteArray bytes = wide;
                QTextStream text(&bytes);
                conn.buildRecord(text);
            } else {
                conn.buildRecord(wide);
            }
            QVERIFY(conn.record);
            // Field 1 tells the two lines apart: 2 would mean that the marked line was taken, 3
            // that it was passed over and the next one read.
            QCOMPARE(conn.record->getField(1), QStringLiteral("3"));
        }
    }

    // A look-up keeps a plain data line's text without making a record of
    // it: the text, and whether there is a page, are those the record gives.
    void lookupText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Whether the text is kept without a record.
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << QByteArray("d|1|2|0|254|7|1001|\n") << true;
        QTest::newRow("CRLF, queries and reasons after") << QByteArray("d|1|2|0|254|7|1001|\r\n") + queryLine(1, 10, 5)
                + "r|1|2|3\r\n" << true;
        QTest::newRow("empty fields") << QByteArray("d|1||3||\n") << true;
        QTest::newRow("text after the last bar") << QByteArray("d|1|2|x\n") << true;
        QTest::newRow("no bar") << QByteArray("d|12\n") << false;
        QTest::newRow("no line end") << QByteArray("d|1|2|3|") << false;
        // From here come lines whose text may not be kept as sent, such as those with a backslash,
        // a carriage return inside or bytes beyond ASCII: the look-up has to go through a record
        // for them.
        QTest::newRow("escaped") << QByteArray("d|1|a\\pb\\\\|\n") << false;
        QTest::newRow("CR inside") << QByteArray("d|1|a\rb|\n") << false;
        QTest::newRow("non-ASCII") << QByteArray("d|1|J\xc3\xb6rg|\n") << false;
        QTest::newRow("lost") << QByteArray("d|0|0|0000/0000000|254|3|1|1101|gone|\n") << false;
        QTest::newRow("lost keys") << QByteArray("d|0|1|0000/0000000|254|3|1|1101|\n") << false;
        QTest::newRow("hidden") << QByteArray("d|9|1|0000/0000000|254|3|1|1101|\n") << true;
        QTest::newRow("hidden alone") << QByteArray("d|9|\n") << true;
        // A first field that merely begins with 9 is not the hidden status, so a test of the first
        // character alone would be wrong.
        QTest::newRow("nine and more") << QByteArray("d|91|1|\n") << true;
        QTest::newRow("leading bar") << QByteArray("d||1|\n") << false;
        QTest::newRow("bare d") << QByteArray("d|\nd\n") << false;
        QTest::newRow("no data line") << queryLine(1, 10, 5) << false;
        // The last data line decides. Text kept from an earlier plain line has to give way when a
        // later one needs a record, and a record made earlier has to go when a later line is
        // plain.
        QTest::newRow("plain, then escaped") << QByteArray("d|1|2|\nd|1|a\\pb|\n") << false;
        QTest::newRow("escaped, then plain") << QByteArray("d|1|a\\pb|\nd|3|4|\n") << true;
        QTest::newRow("plain, then one without a line end") << QByteArray("d|1|2|\nd|5|J\xc3\xb6|") << false;
        QTest::newRow("plain, then non-ASCII") << QByteArray("d|1|2|\nd|5|J\xc3\xb6|\n") << false;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                       "d|1|2|\n")
                                         << true;
    }

    void lookupText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, kept);
        Probe read;
        deliver(read, QStringLiteral("vessaro/record"), 200, QString(), reply);
        // The same reply goes to two connections: the full read is the reference, and the look-up
        // must agree with it.
        Probe looked;
        looked.lookupOnly = true;
        deliver(looked, QStringLiteral("vessaro/record"), 200, QString(), reply);
        // A look-up can find its page in two ways, as kept text or as a record, and either counts.
        QCOMPARE(looked.lookupFound || looked.record, read.record != nullptr);
        // Without a page there is no text to compare, so the kept column is not checked for such
        // rows.
        if (!read.record)
            return;
        const QString text = looked.lookupFound ? looked.lookupLine : looked.record->getRecordString();
        QCOMPARE(text, read.record->getRecordString());
        // The bar is part of the test so that "91|1|" does not pass for hidden; the answer drawn
        // from the text must match field 0 of the record.
        const bool hidden = text == QLatin1String("9") || text.startsWith(QLatin1String("9|"));
        QCOMPARE(hidden, read.record->getField(0) == QLatin1String("9"));
        QCOMPARE(looked.lookupFound, kept);
        if (looked.lookupFound)
            QVERIFY(!looked.record);
    }

    void lookupTables()
    {
        // Declared ahead of the connection, which holds its address, so that it is destroyed after
        // it.
        Study study;
        Probe conn;
        conn.fromStudy(&study);
        conn.lutName = QStringLiteral("SITES");
        QString none;
        QTextStream empty(&none);
        conn.buildLut(empty);
        // An empty table is still entered in the study, yet lutExists says no: being entered and
        // existing are two different answers.
        QVERIFY(study.lutMap.getLutData(QStringLiteral("SITES")));
        QVERIFY(!conn.lutExists(QStringLiteral("SITES")));
        // Rows fetched later do not make a first empty table exist.
        QString rows = QStringLiteral("A|Alpha\nB|Beta\n");
        QTextStream full(&rows);
        conn.buildLut(full);
        QVERIFY(!conn.lutExists(QStringLiteral("SITES")));
        conn.lutName = QStringLiteral("OTHER");
        // The first stream has read to its end, so the same rows need a new one.
        QTextStream again(&rows);
        conn.buildLut(again);
        // The same rows under a fresh name do exist, so it is the earlier empty fill, not the
        // rows, that keeps SITES absent.
        QVERIFY(conn.lutExists(QStringLiteral("OTHER")));
        conn.close();
        conn.closeStudy();
    }

    void notConnected()
    {
        Study study;
        DBconn conn;
        // Refused before any study is set, and the calls below are refused as well with a study
        // that has no connection.
        QVERIFY(!conn.takeLock(1, 0, 1));
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Not connected"));
        QVERIFY(conn.fromStudy(&study));
        // Clears the message of the refused lock, so that the next comparison proves the record
        // request set its own.
        conn.setErrMesg(QString());
        QVERIFY(!conn.reqGetRecord(1, 0, 1, false));
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Not connected"));
        QCOMPARE(conn.reqSequence(), QString());
        QVERIFY(!conn.reqKeysByBatch(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            { QStringLiteral("x") }, QString()));
        QVERIFY(conn.getBatchKeyList()->isEmpty());
        QVERIFY(!conn.isKeyExist(1, 1, 0));
        // A borrowed study outlives the connection.
        conn.close();
        conn.closeStudy();
        // The study lives on the stack, so closing must let go of it without deleting it; reading
        // its number afterwards shows that it is still usable.
        QCOMPARE(study.getNumber(), 0u);
    }

    void simpleDecode()
    {
        // The login window's encoding: a filler, then the text, compressed.
        const QByteArray packed = qCompress(QStringLiteral("Xs\u00e9cret").toUtf8());
        // qCompress puts four bytes of length in front of the data. They are cut off here, so the
        // decoder has to manage without them.
        const QString encoded = QString::fromLatin1(packed.mid(4).toBase64());
        // The leading X is dropped after unpacking, and the accented letter shows that the bytes
        // are read as UTF-8.
        QCOMPARE(DBconn::simpleDecode(encoded), QStringLiteral("s\u00e9cret"));
        QCOMPARE(DBconn::simpleDecode(QString()), QString());
    }
};

OST_TEST(DBconnTest)
#include "tst_dbconn.moc"
