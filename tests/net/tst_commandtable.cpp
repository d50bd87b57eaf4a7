/*
 * Checks DB and DBhandler without any server: requests are queued for localhost:1 and compared, as
 * method, path and body, with the rows of two tables, while replies are played to the broker as
 * DBEvent objects made in the test. Each comparison reads the queue straight after the call that
 * filled it. A test that needs a connection makes its own DB, so no queue carries over from one
 * test to the next. The wait cursor does belong to the whole application, so a broker with open
 * requests has to be reset, answered or deleted before its test ends.
 */
#include "OstTest.h"

#include "BrokerTable.h"
#include "CommandTable.h"

#include "net/DB.h"
#include "net/DBhandler.h"
#include "net/RequestPath.h"

#include <QCoreApplication>
#include <QGuiApplication>

// What each study, list, search, file, router and administration command
// and each code of the request broker hands to the transport, read from the
// transport's queue before anything is sent.
class CommandTableTest : public QObject
{
    Q_OBJECT

    static QString describe(const char *name, const HttpsTransport::Request *r)
    {
        // The body is shown in hex so that packed bytes stay readable in a failure message: a body
        // of "3" prints as [33].
        return QString::fromLatin1(name) + QLatin1String(": ")
            + (r->post ? QLatin1String("POST ") : QLatin1String("GET ")) + r->path + QLatin1String(" [")
            + QString::fromLatin1(r->body.toHex()) + QLatin1Char(']');
    }

    // Packed bodies are compared after unpacking, so the tables hold plain text and do not depend
    // on the exact compressed bytes. A body that does not unpack is no match, even where the
    // wanted text is empty.
    static bool bodyMatches(const HttpsTransport::Request *r, const QByteArray &want, bool packed)
    {
        if (!packed)
            return r->body == want;
        QByteArray plain;
        return commandtable::unpack(r->body, plain) && plain == want;
    }

private slots:
    void everyCommand()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        QObject receiver;
        // The calls in the rows take no arguments: they act on the db and receiver given here, so
        // both have to outlive the list.
        const QList<commandtable::Row> rows = commandtable::rows(db, &receiver);
        for (const commandtable::Row &row : rows) {
            // Counted anew for each row, since the requests of the earlier rows are still in the
            // queue.
            const int before = int(db.http->queued().size());
            const quint16 id = row.call();
            const auto &queue = db.http->queued();
            QVERIFY2(queue.size() == before + 1, row.name);
            const HttpsTransport::Request *r = queue.last();
            QVERIFY2(quint16(r->id) == id, row.name);
            QVERIFY2(r->post == row.post, qPrintable(describe(row.name, r)));
            QVERIFY2(r->path == row.path, qPrintable(describe(row.name, r)));
            QVERIFY2(bodyMatches(r, row.body, row.packed), qPrintable(describe(row.name, r)));
            // Neither path nor body tells who gets the reply; that is kept in db.pending under the
            // request's id.
            QVERIFY2(db.pending.value(r->id)->receiver == &receiver, row.name);
        }
        db.cancel_requests();
    }

    void compressedEmptyBody()
    {
        // The compressed form of zero bytes still carries its length.
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        db.putBroadcast(this, QStringLiteral("login_html"), QByteArray());
        const QByteArray sent = db.http->queued().last()->body;
        QVERIFY(sent.size() >= 4);
        // qCompress puts the plain length in front as four bytes, high byte first. For no data
        // these are four zeros, so the body sent is not itself empty.
        QCOMPARE(sent.left(4), QByteArray(4, '\0'));
        QCOMPARE(qUncompress(qCompress(QByteArray("x"))), QByteArray("x"));
        db.cancel_requests();
    }

    // One number is looked up in two separate lists: 3 is "remove" for a record and "setRO" for a
    // study. For 9 and -1 the lists differ: the first answers "error", the second falls back to
    // "restrict", which is also its name for 0 and 1.
    void operationNames_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("newRecord");
        QTest::addColumn<QString>("restrict");
        QTest::newRow("0") << 0 << "lock"
                           << "restrict";
        QTest::newRow("1") << 1 << "unlock"
                           << "restrict";
        QTest::newRow("2") << 2 << "unlockall"
                           << "getstatus";
        QTest::newRow("3") << 3 << "remove"
                           << "setRO";
        QTest::newRow("4") << 4 << "removewithimage"
                           << "setRW";
        QTest::newRow("5") << 5 << "lockandfetch"
                           << "getreadmode";
        QTest::newRow("9") << 9 << "error"
                           << "restrict";
        QTest::newRow("-1") << -1 << "error"
                            << "restrict";
    }

    void operationNames()
    {
        QFETCH(int, value);
        QFETCH(QString, newRecord);
        QFETCH(QString, restrict);
        QCOMPARE(DB::newRecordOp(value), newRecord);
        QCOMPARE(DB::restrictStudyOp(value), restrict);
    }

    void brokerCodes()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        // The broker refuses to send while this flag is false, as brokerRefuses checks, so it is
        // set by hand.
        db.connected = true;
        DBhandler broker(&db, nullptr);
        for (const brokertable::Row &row : brokertable::rows()) {
            const QByteArray name = "code " + QByteArray::number(row.code) + " " + row.first.toUtf8();
            const int before = int(db.http->queued().size());
            QVERIFY2(broker.sendRequest(DB_REQ(row.code), row.first, row.second, row.bytes), name);
            const auto &queue = db.http->queued();
            // Exactly one request for each code.
            QVERIFY2(queue.size() == before + 1, name);
            const HttpsTransport::Request *r = queue.last();
            QVERIFY2(r->post == row.post, qPrintable(describe(name, r)));
            QVERIFY2(r->path == row.path, qPrintable(describe(name, r)));
            QVERIFY2(bodyMatches(r, row.body, row.packed), qPrintable(describe(name, r)));
            QVERIFY2(db.pending.value(r->id)->receiver == &broker, name);
            // A reply brings back the id and not the code, so the broker has to remember which
            // code each id was sent for.
            QVERIFY2(broker.codes().value(quint16(r->id)) == DB_REQ(row.code), name);
            QVERIFY2(broker.pending().last() == quint16(r->id), name);
        }
        // Ends the wait and gives the cursor back; later tests check that none is set.
        broker.reset();
        db.cancel_requests();
    }

    void brokerRefuses()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        DBhandler broker(&db, nullptr);
        // Taken after setServer, so that a difference at the end can come from the broker alone.
        const qsizetype queued = db.http->queued().size();
        // Connection down: nothing sent, nothing recorded, no wait cursor.
        QVERIFY(!broker.sendRequest(DB_REQ(1)));
        QVERIFY(!broker.waiting());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Waiting without a connection ends at once.
        QCOMPARE(broker.execEventLoop(), 602);
        // With the connection marked as up, the refusals below can come only from the codes.
        db.connected = true;
        // Codes that are not the broker's.
        for (int code : { 0, 4, 7, 8, 11, 38, 39, 40, 56, 97, 100, 157, 162, 167, 999 }) {
            // All arguments are filled in, so a refusal cannot be put down to an empty one.
            QVERIFY2(!broker.sendRequest(DB_REQ(code), QStringLiteral("1"), QStringLiteral("2"), "3"),
                qPrintable(QString::number(code)));
        }
        QCOMPARE(db.http->queued().size(), queued);
        QVERIFY(broker.codes().isEmpty());
        QVERIFY(!broker.waiting());
        QVERIFY(!QGuiApplication::overrideCursor());
        db.cancel_requests();
    }

    void brokerReplies()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        db.connected = true;
        DBhandler broker(&db, nullptr);
        QList<QPair<int, int>> success;
        QList<QPair<int, int>> error;
        QList<QString> order;
        QList<int> processed;
        // The status is copied out during the signal, because the event lives on the stack of the
        // reply lambda and is gone afterwards.
        connect(&broker, &DBhandler::ResponseSuccess, this, [&](DB_REQ code, DBEvent *e) {
            success.append({ int(code), e->status });
            order.append(QStringLiteral("success"));
        });
        connect(&broker, &DBhandler::ResponseError, this, [&](DB_REQ code, DBEvent *e) {
            error.append({ int(code), e->status });
            order.append(QStringLiteral("error"));
        });
        connect(&broker, &DBhandler::RequestProcessed, this, [&](int status) {
            processed.append(status);
            order.append(QStringLiteral("processed"));
        });

        QVERIFY(broker.sendRequest(DB_REQ(57), QStringLiteral("0")));
        QVERIFY(QGuiApplication::overrideCursor());
        QVERIFY(broker.sendRequest(DB_REQ(61), QStringLiteral("F1")));
        QCOMPARE(broker.pending().size(), 2);
        const quint16 first = broker.pending().at(0);
        const quint16 second = broker.pending().at(1);

        // Plays the transport's part. sendEvent calls the broker directly and returns whether the
        // event was handled, so false means that the id is not one the broker waits for. It takes
        // no ownership, so the event can be a local.
        const auto reply = [&](quint16 id, int status) {
            DBEvent e(&broker, QString());
            e.requestId = id;
            e.status = status;
            return QCoreApplication::sendEvent(&broker, &e);
        };
        // A reply to a request the broker never sent is ignored.
        QVERIFY(!reply(quint16(first + second + 1), 200));
        QVERIFY(order.isEmpty());

        // The later request answered first: its error with its code, and
        // the wait goes on.
        QVERIFY(reply(second, 409));
        QCOMPARE(error, (QList<QPair<int, int>> { { 61, 409 } }));
        QVERIFY(processed.isEmpty());
        QVERIFY(broker.waiting());
        QVERIFY(QGuiApplication::overrideCursor());

        // The last one: processed first, then its own signal; cursor back.
        QVERIFY(reply(first, 200));
        QCOMPARE(success, (QList<QPair<int, int>> { { 57, 200 } }));
        // This signal speaks for the whole wait and not for each reply: the 409 is absent, and the
        // status is that of the reply that came last.
        QCOMPARE(processed, QList<int> { 200 });
        // A slot on RequestProcessed therefore runs before the last reply's own signal has been
        // given.
        QCOMPARE(order, (QList<QString> { "error", "processed", "success" }));
        QVERIFY(!broker.waiting());
        QVERIFY(!QGuiApplication::overrideCursor());

        // After a reset the reply of an earlier request gives nothing and
        // nothing can be sent.
        QVERIFY(broker.sendRequest(DB_REQ(62), QStringLiteral("F1")));
        const quint16 dropped = broker.pending().last();
        broker.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
        // Drops the three entries from above, so that the next check sees the late reply alone.
        order.clear();
        QVERIFY(!reply(dropped, 200));
        QVERIFY(order.isEmpty());
        QVERIFY(!broker.sendRequest(DB_REQ(62), QStringLiteral("F1")));
        // db.connected is still true, so the refusal above comes from the reset; setDB makes
        // sending possible again.
        broker.setDB(&db);
        QVERIFY(broker.sendRequest(DB_REQ(62), QStringLiteral("F1")));
        broker.reset();
        db.cancel_requests();
    }

    void brokerDestroyedDropsReplies()
    {
        DB db;
        db.setServer(this, QStringLiteral("localhost:1"));
        db.connected = true;
        auto *broker = new DBhandler(&db, nullptr);
        QVERIFY(broker->sendRequest(DB_REQ(1)));
        const quint16 id = broker->pending().last();
        delete broker;
        QVERIFY(db.pending.value(id) != nullptr);
        // The request stays in db.pending after its sender is gone, with a null receiver, so its
        // reply has no deleted object to go to.
        QVERIFY(db.pending.value(id)->receiver.isNull());
        // Deleting the broker with a request still open must give the cursor back too.
        QVERIFY(!QGuiApplication::overrideCursor());
        db.cancel_requests();
    }
};

OST_TEST(CommandTableTest)
#include "tst_commandtable.moc"
