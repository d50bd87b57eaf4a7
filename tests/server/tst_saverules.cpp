#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDateTime>

#include <algorithm>

#include <algorithm>

using ost::VxReply;
using ost::VxServerProcess;

namespace {

// The fields of the stored query on the field (its position on the wire)
// of a page, as the monitor reads it.
QList<QByteArray> storedQuery(const VxServerProcess &server, const QByteArray &keys, const QByteArray &field)
{
    for (const QByteArray &line : server.storedPage(keys).split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if (f.value(0) == "q" && f.value(8) == field)
            return f.mid(1);
    }
    return {};
}

// The server's stamp time now, as a stamp writes it.
QByteArray stampTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd HH:mm:ss")).toUtf8();
}

// The stored queries and reasons of the weight (masked, field 6 on the
// wire) and the systolic pressure (hidden, field 7) of 1001/1/2, as the
// monitor reads them.
QByteArrayList blindedMeta(const VxServerProcess &server)
{
    QByteArrayList out;
    for (const QByteArray &line : server.storedPage("id=1001&visit=1&plate=2").split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if ((f.value(0) == "q" || f.value(0) == "r") && (f.value(8) == "6" || f.value(8) == "7"))
            out.append(line);
    }
    return out;
}

// The page's lines as received with those of the extra lines' places (a
// query's field and problem, a reason's field) put in their place.
QByteArray withLines(const QByteArray &page, const QByteArrayList &extra)
{
    auto place = [](const QByteArray &line) {
        const QList<QByteArray> f = line.trimmed().split('|');
        return QByteArray(f.value(0) + '|' + f.value(8) + '|' + (f.value(0) == "q" ? f.value(15) : QByteArray()));
    };
    QByteArray out;
    for (const QByteArray &line : page.split('\n')) {
        const bool replaced
            = std::any_of(extra.cbegin(), extra.cend(), [&](const QByteArray &e) { return place(e) == place(line); });
        if (!line.isEmpty() && !replaced)
            out += line + "\r\n";
    }
    for (const QByteArray &e : extra)
        out += e + "\r\n";
    return out;
}

} // namespace

// What a save on the stand-in writes whoever sends it: a changed query
// reply says who replied and when.
class VxServerSaveRules : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // The site user replies to the start-date query of 1001/1/3 (field 7 on
    // the wire); the monitor rewords the severity query (field 6), which
    // the site user answered before. A changed reply takes the session's
    // login and the server's time, whatever stamp the client wrote; a
    // reply left as stored keeps its stamp.
    void aChangedReplyIsStampedByTheServer_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("replier"); // empty: the reply as stored
        QTest::addColumn<QByteArray>("text");
        auto startDate = [](const QByteArray &reply) -> QByteArray {
            return "q|2|1|0000/0000000|254|3|1|1001|7|1|2611001|1|" + reply
                + "|Start date|04/11/2026|31|1|Start date lies before the visit date||monitor 26/11/06 10:10:00|"
                  "monitor 26/11/10 08:00:00||1\r\n";
        };
        const QByteArray text = "Confirmed against the source";
        QTest::newRow("another's stamp") << "siteuser" << startDate("monitor 26/11/20 09:00:00 " + text)
                                         << QByteArray("siteuser") << text;
        QTest::newRow("the server's stamp asked")
            << "siteuser" << startDate("* " + text) << QByteArray("siteuser") << text;
        QTest::newRow("no stamp") << "siteuser" << startDate(text) << QByteArray("siteuser") << text;
        QTest::newRow("a stamp without text")
            << "siteuser" << startDate("monitor 26/11/20 09:00:00") << QByteArray() << QByteArray();
        QTest::newRow("the reply as stored, the query reworded")
            << "monitor"
            << QByteArray("q|5|1|0000/0000000|254|3|1|1001|6|1|||siteuser 26/11/07 10:00:00 Severity is mild|Severity|"
                          "1|3|2|Please give the severity grade||monitor 26/11/06 10:00:00|monitor 26/11/08 10:00:00|"
                          "monitor 26/11/08 10:00:00|1\r\n")
            << QByteArray() << QByteArray("siteuser 26/11/07 10:00:00 Severity is mild");
    }
    void aChangedReplyIsStampedByTheServer()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, replier);
        QFETCH(QByteArray, text);
        auto user = session(*server, login);
        QVERIFY(user);
        const QByteArray field = line.split('|').value(8);
        const QByteArray earliest = stampTime();
        QCOMPARE(user->post("/DEdid?cmd=putrecord&id=1001&visit=1&plate=3", line).status, 200);
        const QByteArray latest = stampTime();
        const QList<QByteArray> stored = storedQuery(*server, "id=1001&visit=1&plate=3", field);
        QVERIFY2(stored.size() >= 22, stored.join('|').constData());
        const QByteArray reply = stored.at(11);
        if (replier.isEmpty()) {
            QCOMPARE(reply, text);
            return;
        }
        const QList<QByteArray> words = reply.split(' ');
        QCOMPARE(words.value(0), replier);
        const QByteArray when = words.value(1) + ' ' + words.value(2);
        QVERIFY2(when >= earliest && when <= latest, reply.constData());
        QCOMPARE(words.mid(3).join(' '), text);
    }

    // The site user is never sent the queries and reasons of 1001/1/2's
    // masked weight and hidden pressure: its save of the page as received,
    // the pain score changed, stores the change and leaves them as stored,
    // and so does a body that forges one (a reply, a new query or reason,
    // a change, a deletion), as the blinded values are kept. The monitor's
    // save still changes them.
    void aSaveWithoutTheBlindedRightLeavesTheBlindedFieldsQueriesAndReasons_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArrayList>("extra");
        const QByteArray weightQuery
            = "q|1|1|0000/0000000|254|2|1|1001|6|1|||* Weighed again|Weight (kg)||3|1|"
              "Please confirm the weight|Scale was recalibrated|monitor 26/11/02 10:00:00|*||1";
        const QByteArray pressureReason
            = "r|3|1|0000/0000000|254|2|1|1001|7|OTH|Taken from the diary|siteuser 26/11/05 11:00:00|*|";
        QTest::newRow("the page as received") << "siteuser" << QByteArrayList();
        QTest::newRow("a forged reply to the weight's query") << "siteuser" << QByteArrayList({ weightQuery });
        QTest::newRow("a new query on the weight")
            << "siteuser"
            << QByteArrayList({ "q|1|1|0000/0000000|254|2|1|1001|6|1||||Weight (kg)||30|1|Weight looks high||*|*||1" });
        QTest::newRow("the weight's and the pressure's reasons reworded")
            << "siteuser" << QByteArrayList({ "r|1|1|0000/0000000|254|2|1|1001|6|OTH|Guessed|*|*|", pressureReason });
        QTest::newRow("the weight's query and reason deleted")
            << "siteuser"
            << QByteArrayList({ QByteArray(weightQuery).replace(0, 3, "q|7"),
                   "r|7|1|0000/0000000|254|2|1|1001|6|OTH|Weighed on the clinic scale|*|*|" });
        QTest::newRow("the monitor's own save") << "monitor" << QByteArrayList({ weightQuery, pressureReason });
    }
    void aSaveWithoutTheBlindedRightLeavesTheBlindedFieldsQueriesAndReasons()
    {
        QFETCH(QString, login);
        QFETCH(QByteArrayList, extra);
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        // A reason on the weight beside the demo's query on it and reason
        // on the pressure.
        const QByteArray page = monitor->get("/DEdid?cmd=getrecord&" + keys).body;
        const QByteArray reason = "r|1|1|0000/0000000|254|2|1|1001|6|OTH|Weighed on the clinic scale|*|*|\r\n";
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + keys, page.left(page.indexOf('\n') + 1) + reason).status, 200);
        const QByteArrayList before = blindedMeta(*server);
        QCOMPARE(before.size(), 3);

        auto user = session(*server, login);
        QVERIFY(user);
        const QByteArray received = user->get("/DEdid?cmd=getrecord&" + keys).body;
        QList<QByteArray> record = received.left(received.indexOf('\n')).split('|');
        QCOMPARE(record.value(11), QByteArray("35"));
        record[11] = "36";
        const QByteArray body = withLines(record.join('|') + received.mid(received.indexOf('\n')), extra);
        const VxReply saved = user->post("/DEdid?cmd=putrecord&" + keys, body);
        QVERIFY2(saved.status == 200, saved.reason.constData());

        const QByteArray stored = server->storedPage(keys);
        QCOMPARE(stored.left(stored.indexOf('\n')).split('|').value(11), QByteArray("36"));
        const QByteArrayList after = blindedMeta(*server);
        if (login == QLatin1String("siteuser")) {
            QCOMPARE(after, before);
            QVERIFY(!saved.body.contains("Weight (kg)") && !saved.body.contains("|OTH|"));
            return;
        }
        QVERIFY2(after.join('\n').contains(" Weighed again|Weight (kg)|"), after.join('\n').constData());
        QVERIFY2(after.join('\n').contains("Taken from the diary"), after.join('\n').constData());
    }

    // The reasons that explain a lost page's restore, or the new page that
    // takes its place, are saved as any reason: from a user without the
    // blinded right, one on the masked weight is left out (nothing stored
    // at the weight), the pain score's stored.
    void aLostPagesReasonsWithoutTheBlindedRightLeaveTheBlindedFields_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("restored") << QByteArray();
        QTest::newRow("replaced by a new page")
            << QByteArray("d|1|1|0000/0000000|254|2|2|1001|10/11/2026|||40|0|1|*|*|\r\n");
    }
    void aLostPagesReasonsWithoutTheBlindedRightLeaveTheBlindedFields()
    {
        QFETCH(QByteArray, page);
        QVERIFY(setPerm(*server, "siteuser", "DATA", "1,2,3,4"));
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray body = "d|7|1|0000/0000000|254|2|2|1001|1|Patient missed the visit|*|*|\r\n" + page
            + "r|1|1|0000/0000000|254|2|2|1001|6|OTH|Weight phoned in|*|*|\r\n"
              "r|1|1|0000/0000000|254|2|2|1001|9|OTH|Visit held by phone|*|*|\r\n";
        const VxReply saved = site->post("/DEdid?cmd=putrecord&id=1001&visit=2&plate=2", body);
        QVERIFY2(saved.status == 200, saved.reason.constData());
        // The store's reasons at the page's keys, by field (the wire's
        // plus 2): the pain score's alone.
        QByteArray fields;
        QVERIFY(onStore(*server,
            "SELECT group_concat(field) FROM reasons WHERE study=254 AND pid=1001 AND visit=2 AND plate=2", &fields));
        QCOMPARE(fields, QByteArray("11"));
    }

    // Session A holds the new page 2612/0015002 of the queue (the Faxes
    // page's lockandfetch): another session may not put it on a page, by a
    // save, a key change or the image review, and nothing is written; the
    // holder may.
    void aNewPageHeldByAnotherIsFiledOnlyByItsHolder_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("keys"); // where the holder's request puts the page
        QTest::newRow("a save") << QByteArray("putrecord&id=1001&visit=7&plate=2")
                                << QByteArray("d|1|1|2612/0015002|254|2|7|1001|12/12/2026|80.1|120|3|0|1|*|*|\r\n")
                                << QByteArray("id=1001&visit=7&plate=2");
        QTest::newRow("a key change") << QByteArray("changekeys&id=1001&visit=1&plate=2&reason=x&movemeta")
                                      << QByteArray(
                                             "d|2|1|2612/0015002|254|2|7|1001|05/11/2026|72.5|128|35|0|2|*|*|\r\n")
                                      << QByteArray("id=1001&visit=7&plate=2");
        QTest::newRow("the image review")
            << QByteArray("putrecord&id=3001&visit=1&plate=3")
            << QByteArray("d|1|1|2612/0015002|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|*|*|\r\n")
            << QByteArray("id=3001&visit=1&plate=3");
    }
    void aNewPageHeldByAnotherIsFiledOnlyByItsHolder()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, keys);
        auto holder = session(*server, QStringLiteral("monitor"));
        auto other = session(*server, QStringLiteral("monitor"));
        QVERIFY(holder && other);
        const VxReply held = holder->post("/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0015002\n");
        QCOMPARE(held.status, 200);
        QVERIFY2(held.body.contains("|2612/0015002|"), held.body.constData());
        const DataState before = pageState(*server);
        const VxReply refused = other->post("/DEdid?cmd=" + path, line);
        QCOMPARE(refused.status, 409);
        QVERIFY2(refused.reason.contains("monitor"), refused.reason.constData());
        QCOMPARE(changes(before, pageState(*server)), QString());
        QCOMPARE(holder->post("/DEdid?cmd=" + path, line).status, 200);
        QVERIFY(server->storedPage(keys).contains("|2612/0015002|"));
    }
};

OST_TEST(VxServerSaveRules)
#include "tst_saverules.moc"
