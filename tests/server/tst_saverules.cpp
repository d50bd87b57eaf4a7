#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDateTime>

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
