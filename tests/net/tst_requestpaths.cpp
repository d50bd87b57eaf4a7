/*
 * Checks how requests are spelled out for the server, from the encoding of a single value up to
 * the complete request a DB call queues. RequestPath builds a path from a command and its keys,
 * encodes the values and can hide passwords for display. The DB calls put such a path into the
 * transport's queue and an event with the masked path into pending, both under the same id. The
 * tests read these two places directly, so no server is needed.
 */
#include "OstTest.h"

#include "net/DB.h"
#include "net/RequestPath.h"

#include <functional>

// The path, verb and body each request operation hands to the transport,
// read from the transport's queue before anything is sent.
class RequestPathTest : public QObject
{
    Q_OBJECT
private slots:
    // Only unreserved characters pass unchanged; a value's own delimiters must not be able to end
    // it or start another key.
    void percentEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("unreserved") << "Az09-._~" << QByteArray("Az09-._~");
        // A blank becomes %20, not a plus sign, and a real plus sign is encoded as %2B, so the two
        // cannot be confused.
        QTest::newRow("delimiters") << "a&b=c%d+e#f g" << QByteArray("a%26b%3Dc%25d%2Be%23f%20g");
        QTest::newRow("slash and question") << "/?|" << QByteArray("%2F%3F%7C");
        // The text is encoded by its UTF-8 bytes, so one character can give several escapes: ö
        // gives two and the euro sign three.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Jörg€") << QByteArray("J%C3%B6rg%E2%82%AC");
        QTest::newRow("empty") << "" << QByteArray();
    }

    void percentEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(RequestPath::percentEncode(text), encoded);
        // Decoding the expected bytes must give back the text, which also guards the table itself
        // against a wrong entry.
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)), text);
    }

    void masking()
    {
        // The value is hidden up to the next ampersand, and the keys after it stay readable.
        QCOMPARE(RequestPath::masked("/DEdid?cmd=authorize&username=ann&password=s%26cret&prog=x"),
            QStringLiteral("/DEdid?cmd=authorize&username=ann&password=***&prog=x"));
        // An empty password is masked as well, so the shown path does not tell that it was empty.
        QCOMPARE(RequestPath::masked("/DEdid?cmd=chpass&username=ann&password="),
            QStringLiteral("/DEdid?cmd=chpass&username=ann&password=***"));
        // The command resetpass contains "pass", but as a value; only keys decide what is hidden.
        QCOMPARE(RequestPath::masked("/DEdid?cmd=resetpass&username=ann&email=a%40b"),
            QStringLiteral("/DEdid?cmd=resetpass&username=ann&email=a%40b"));
    }

    // A path that names no password is shown as built, without masked()
    // searching it; every other one still goes through masked().
    void secretKeys()
    {
        struct Row
        {
            const char *name;
            RequestPath path;
            // What mayHoldSecret() must answer. True means only that masked() has to look at the
            // path, not that it will change it.
            bool secret;
        };
        // Keys count when they contain "pass" in whatever case and place, as in oldPaSs1; "pas"
        // followed by "spa" does not. A value that looks like a password key is harmless because
        // its delimiters are encoded. The odd key a&b and the non-ASCII key are answered with true
        // although they do not contain "pass": a needless search costs little, while a wrong false
        // would show a password.
        const QList<Row> rows = {
            { "numbers", RequestPath("getrecord").num("id", 1001u).num("visit", 2u).num("plate", 3u), false },
            { "flag", RequestPath("run").text("name", "x").flag("compress"), false },
            { "value naming a password", RequestPath("find").text("text", "password=1&pass=2"), false },
            { "pas only", RequestPath("x").text("pas", "s").text("spa", "t"), false },
            { "password", RequestPath("authorize").text("username", "ann").text("password", "s&c"), true },
            { "upper case", RequestPath("x").text("NewPASSword", "s"), true },
            { "mixed case inside", RequestPath("x").snum("oldPaSs1", -1), true },
            { "pass as a number", RequestPath("x").num("pass", 7u), true },
            { "odd key", RequestPath("x").text("a&b", "s"), true },
            { "odd flag", RequestPath("x").flag("a=pass"), true },
            { "odd command", RequestPath("x&password=1"), true },
            { "non-ASCII key", RequestPath("x").text("\xc5\xbf", "s"), true },
        };
        for (const Row &row : rows) {
            QVERIFY2(row.path.mayHoldSecret() == row.secret, row.name);
            // Wherever masked() would change a path, the builder says it may.
            if (!row.path.mayHoldSecret())
                QVERIFY2(RequestPath::masked(row.path.path()) == row.path.path(), row.name);
        }
    }

    // Calls the operations one after another on the same DB and compares what each adds to the
    // queue. A new operation needs a row here; a changed path or body shows up under the row's
    // name.
    void everyOperation()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        QObject receiver;
        struct Row
        {
            const char *name;
            // Makes the call and returns its request id. The lambdas capture db and receiver by
            // reference, so both are declared before the rows.
            std::function<quint16()> call;
            // Stated separately from the body because a POST may have an empty one, as in
            // "putRecord empty".
            bool post;
            // Keys appear in a fixed order whatever the order of the arguments: getRecord and
            // putRecord take the plate before the visit, so 1001, 3, 12 gives visit=12&plate=3,
            // while lock, unlock and changeKeys take the visit first.
            QString path;
            // sendMail and changeKeys end their lines with CR LF themselves; putRecord sends its
            // text as given. For malformed UTF-8 the expected bytes come from decoding and
            // encoding again, so putRecordUtf8 must send what putRecord would send for the same
            // text.
            QByteArray body;
        };
        const QString odd = QStringLiteral("a&b=c d");
        // Watch the difference between a value left out and a value of zero. A validity of -1
        // drops the key but 0 is sent; lock with visit 0 sends visit=0, while lock without a visit
        // has no such key. A negative heartbeat is sent as 0. Flags appear as bare keys, and only
        // when set. In the metastatus XML an empty PIDS element is still written, but empty
        // visits, plates, problems, statuses and uses are left out.
        const QList<Row> rows = {
            { "resetPassword", [&] { return db.resetPassword(&receiver, "ann b", "ann+x@site.org"); }, false,
                "/DEdid?cmd=resetpass&username=ann%20b&email=ann%2Bx%40site.org", {} },
            { "changePassword no validity", [&] { return db.changePassword(&receiver, "ann", "p&=+% w", -1); }, false,
                "/DEdid?cmd=chpass&username=ann&password=p%26%3D%2B%25%20w", {} },
            { "changePassword validity 0", [&] { return db.changePassword(&receiver, "ann", "pw", 0); }, false,
                "/DEdid?cmd=chpass&username=ann&password=pw&validity=0", {} },
            { "login", [&] { return db.login(&receiver, "ann", "p&w", "Ostrella", 3, "2016.0.1"); }, false,
                "/DEdid?cmd=authorize&username=ann&password=p%26w&prog=Ostrella&protocol=2016.0.1&heartbeat=3", {} },
            { "login negative heartbeat", [&] { return db.login(&receiver, "ann", "pw", "Ostrella", -4, "2016.0.1"); },
                false, "/DEdid?cmd=authorize&username=ann&password=pw&prog=Ostrella&protocol=2016.0.1&heartbeat=0",
                {} },
            { "heartbeat",
                [&] {
                    // The id is taken from pending here: lastKey() is the largest id waiting,
                    // which has to be the request just made.
                    db.do_heartbeat();
                    return quint16(db.pending.lastKey());
                },
                false, "/DEdid?cmd=heartbeat", {} },
            { "getSeqs", [&] { return db.getSeqs(&receiver, 1001, 3); }, false, "/DEdid?cmd=getseqs&id=1001&plate=3",
                {} },
            { "unlock page", [&] { return db.unlock(&receiver, 1001, 12, 3); }, false,
                "/DEdid?cmd=unlock&id=1001&visit=12&plate=3", {} },
            { "unlock visit", [&] { return db.unlock(&receiver, 1001, 12); }, false,
                "/DEdid?cmd=unlock&id=1001&visit=12", {} },
            { "unlock patient", [&] { return db.unlock(&receiver, 1001); }, false, "/DEdid?cmd=unlock&id=1001", {} },
            { "lock page", [&] { return db.lock(&receiver, 1001, 12, 3); }, false,
                "/DEdid?cmd=lock&id=1001&visit=12&plate=3", {} },
            { "lock visit", [&] { return db.lock(&receiver, 1001, 0); }, false, "/DEdid?cmd=lock&id=1001&visit=0", {} },
            { "lock patient", [&] { return db.lock(&receiver, 0); }, false, "/DEdid?cmd=lock&id=0", {} },
            { "getRecord plate before visit", [&] { return db.getRecord(&receiver, 1001, 3, 12); }, false,
                "/DEdid?cmd=getrecord&id=1001&visit=12&plate=3", {} },
            { "getRecord 64-bit id", [&] { return db.getRecord(&receiver, 18446744073709551615ull, 0, 0); }, false,
                "/DEdid?cmd=getrecord&id=18446744073709551615&visit=0&plate=0", {} },
            { "getSequenceNumber", [&] { return db.getSequenceNumber(&receiver); }, false, "/DEdid?cmd=sequence", {} },
            { "runEditCheck", [&] { return db.runEditCheck(&receiver, "chk&1", "", false); }, false,
                "/DEdid?cmd=run&type=ec&name=chk%261&param=", {} },
            { "runEditCheck compressed", [&] { return db.runEditCheck(&receiver, "chk", "a b", true); }, false,
                "/DEdid?cmd=run&type=ec&name=chk&param=a%20b&compress", {} },
            { "sendMail", [&] { return db.sendMail(&receiver, "a@b.org,c@d.org", "me@x.org", "Subject", "Text"); },
                true, "/DEdid?cmd=mail&send_to=a%40b.org%2Cc%40d.org&reply_to=me%40x.org", "Subject\r\nText\r\n" },
            { "changeKeys no flags",
                [&] { return db.changeKeys(&receiver, 1001, 12, 3, "1002|12|3", odd, false, false, {}); }, true,
                "/DEdid?cmd=changekeys&id=1001&visit=12&plate=3&reason=a%26b%3Dc%20d", "1002|12|3\r\n" },
            { "changeKeys both flags", [&] { return db.changeKeys(&receiver, 1001, 12, 3, "k", "r", true, true, {}); },
                true, "/DEdid?cmd=changekeys&id=1001&visit=12&plate=3&reason=r&movemeta&becomesecondary", "k\r\n" },
            { "changeKeys second flag only", [&] { return db.changeKeys(&receiver, 1, 2, 3, "k", "r", false, true, {}); },
                true, "/DEdid?cmd=changekeys&id=1&visit=2&plate=3&reason=r&becomesecondary", "k\r\n" },
            { "getMetaStatus ids and type",
                [&] { return db.getMetaStatus(&receiver, "1001", "", "", "t", "", "", ""); }, true,
                "/DEdid?cmd=metastatus",
                "<REQUEST><HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>t</TYPE></REQUEST>" },
            { "getMetaStatus all", [&] { return db.getMetaStatus(&receiver, "", "1-3", "5", "x<y", "st", "pr", "us"); },
                true, "/DEdid?cmd=metastatus",
                "<REQUEST><HEADER>metastatus</HEADER><PIDS></PIDS><TYPE>x&lt;y</TYPE><VISITS>1-3</VISITS>"
                "<PLATES>5</PLATES><PROBLEMS>pr</PROBLEMS><STATUSES>st</STATUSES><USES>us</USES></REQUEST>" },
            { "putRecord", [&] { return db.putRecord(&receiver, 1001, 3, 12, "d|1|0|x|\r\n", PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1001&visit=12&plate=3", "d|1|0|x|\r\n" },
            { "putRecord empty", [&] { return db.putRecord(&receiver, 1, 2, 3, QString(), PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1&visit=3&plate=2", "" },
            // The lines' bytes as the text of putRecord would send them.
            { "putRecordUtf8", [&] { return db.putRecordUtf8(&receiver, 1001, 3, 12, "d|1|0|x|\r\nq|2|\r\n", PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1001&visit=12&plate=3", "d|1|0|x|\r\nq|2|\r\n" },
            { "putRecordUtf8 non-ASCII",
                [&] { return db.putRecordUtf8(&receiver, 1, 2, 3, "d|J\xc3\xb6rg\xe2\x82\xac|\r\n", PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1&visit=3&plate=2", "d|J\xc3\xb6rg\xe2\x82\xac|\r\n" },
            { "putRecordUtf8 malformed", [&] { return db.putRecordUtf8(&receiver, 1, 2, 3, "d|a\xff\xc3|\r\n", PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1&visit=3&plate=2", QString::fromUtf8("d|a\xff\xc3|\r\n").toUtf8() },
            { "putRecordUtf8 empty", [&] { return db.putRecordUtf8(&receiver, 1, 2, 3, QByteArray(), PageCopy()); }, true,
                "/DEdid?cmd=putrecord&id=1&visit=3&plate=2", "" },
            { "attachSecondary", [&] { return db.attachSecondary(&receiver, "0001/0002", "png", 1001, 3, 12, "PNG", PageCopy()); },
                true, "/DEdid?cmd=attachsecondary&imageid=0001%2F0002&format=png&id=1001&visit=12&plate=3", "PNG" },
            { "getKeysForPatient", [&] { return db.getKeysForPatient(&receiver, 4294967296ull); }, false,
                "/DEdid?cmd=reclist&id=4294967296", {} },
        };
        for (const Row &row : rows) {
            // Requests of earlier rows stay queued, so a row is judged by growth: its call must
            // add exactly one request, at the end.
            const int before = int(db.http->queued().size());
            const quint16 id = row.call();
            const auto &queue = db.http->queued();
            QVERIFY2(queue.size() == before + 1, row.name);
            const HttpsTransport::Request *r = queue.last();
            // The id the caller gets back is 16 bits wide, so the queued id is narrowed before the
            // two are compared.
            QVERIFY2(quint16(r->id) == id, row.name);
            QVERIFY2(r->post == row.post, row.name);
            QVERIFY2(r->path == row.path, qPrintable(QString::fromLatin1(row.name) + ": " + r->path));
            QVERIFY2(r->body == row.body, qPrintable(QString::fromLatin1(row.name) + ": " + r->body));
            // The event keeps the path as sent, password values hidden.
            QVERIFY2(db.pending.value(r->id)->path == RequestPath::masked(row.path), row.name);
            // The passwords p&w and p&=+% w both start with p%26 once encoded. This looks for them
            // without the help of masked(), so it would still fail if masked() returned its input
            // and the comparison above held for that reason.
            QVERIFY2(!db.pending.value(r->id)->path.contains(QLatin1String("p%26")), row.name);
        }
        // Drops the queued requests while the receiver still exists; it is declared after db and
        // so is destroyed before it.
        db.cancel_requests();
    }

    // The checks follow login() directly, with no reply in between, so they show what the call
    // itself changes in the DB, not what a granted login does.
    void loginSideEffects()
    {
        DB db;
        db.setServer(nullptr, QStringLiteral("localhost:1"));
        // Set first so that the last check can tell whether login() clears it.
        db.lostConnection = true;
        QCOMPARE(db.heartbeatInterval, 0);
        db.login(nullptr, "ann", "pw", "Ostrella", 3, "2016.0.1");
        QCOMPARE(db.userName, QStringLiteral("ann"));
        // The argument 3 gives 45000, which is 15000 times the argument; the interval was 0 before
        // the call.
        QCOMPARE(db.heartbeatInterval, 45000);
        QVERIFY(!db.lostConnection);
    }
};

OST_TEST(RequestPathTest)
#include "tst_requestpaths.moc"
