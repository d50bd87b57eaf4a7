#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// The record lines ("d|", "i|") the server holds at the keys.
QByteArray recordOf(VxHttpClient &c, const char *keys)
{
    QByteArray out;
    for (const QByteArray &l : c.get(QByteArray("/DEdid?cmd=getrecord&") + keys).body.split('\n'))
        if (l.startsWith("d|") || l.startsWith("i|"))
            out += l.split('|').mid(0, 4).join('|') + '\n'; // tag, status, level, image
    return out;
}

// A deletion line of plate 3 (16 fields): status 7, the image, the keys.
QByteArray deletion(const char *image, const char *pid)
{
    QList<QByteArray> f { "7", "1", image, "254", "3", "1", pid };
    while (f.size() < 14)
        f.append(QByteArray());
    f << "*"
      << "*";
    return "d|" + f.join('|') + "|\r\n";
}

} // namespace

// The image review's lines on the stand-in: a secondary image made primary
// files the old primary as a secondary; a status 7 line naming a secondary
// deletes only that image; a secondary image moved to other keys makes a
// pending record there or, with "becomesecondary", joins the record there;
// the fax task list is taken only from the holder of its lock.
class VxReviewCommands : public QObject
{
    Q_OBJECT
    // Each case starts from the seed: they change the same record.
    std::unique_ptr<VxServerProcess> running;

private slots:
    void init()
    {
        running = std::make_unique<VxServerProcess>();
        QString error;
        QVERIFY2(running->start(&error), qPrintable(error));
    }

    void secondaryMadePrimaryThenDeleted()
    {
        auto c = ost::studySession(running->port());
        QVERIFY(c);
        const char *keys = "id=3001&plate=3&visit=1";
        QCOMPARE(recordOf(*c, keys), QByteArray("d|1|1|2612/0004001\ni|4|1|2612/0004002\n"));
        const QByteArray swap
            = "d|1|1|2612/0004002|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|monitor 26/11/15 09:00:00|*|\r\n";
        VxReply r = c->post(QByteArray("/DEdid?cmd=putrecord&") + keys, swap);
        QCOMPARE(r.status, 200);
        QCOMPARE(recordOf(*c, keys), QByteArray("d|1|1|2612/0004002\ni|4|1|2612/0004001\n"));
        // The data of the page stay as they were.
        QVERIFY(c->get(QByteArray("/DEdid?cmd=getrecord&") + keys).body.contains("|Nausea|"));

        const QByteArray removal = deletion("2612/0004001", "3001");
        QCOMPARE(c->post(QByteArray("/DEdid?cmd=putrecord&") + keys, removal).status, 200);
        QCOMPARE(recordOf(*c, keys), QByteArray("d|1|1|2612/0004002\n"));
    }

    // The only image deleted: a new name, of the session's sequence, takes
    // its place in one body.
    void onlyImageReplacedAndDeleted()
    {
        auto c = ost::studySession(running->port());
        QVERIFY(c);
        const char *keys = "id=3001&plate=3&visit=1";
        const QByteArray name = ost::sequencePrefix(*c, false) + "001";
        QCOMPARE(name.size(), 12);
        const QByteArray body = "d|1|1|" + name
            + "|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|monitor 26/11/15 09:00:00|*|\r\n"
            + deletion("2612/0004001", "3001") + deletion("2612/0004002", "3001");
        QCOMPARE(c->post(QByteArray("/DEdid?cmd=putrecord&") + keys, body).status, 200);
        QCOMPARE(recordOf(*c, keys), "d|1|1|" + name + "\n");
    }

    void secondaryMovedToOtherKeys()
    {
        auto c = ost::studySession(running->port());
        QVERIFY(c);
        const QByteArray line = "d|3|0|2612/0004002|254|3|1|3002|||||||3|*|*|\r\n";
        VxReply r = c->post("/DEdid?cmd=changekeys&id=3001&visit=1&plate=3&reason=Keys%20changed", line);
        QCOMPARE(r.status, 200);
        QCOMPARE(recordOf(*c, "id=3001&plate=3&visit=1"), QByteArray("d|1|1|2612/0004001\n"));
        QCOMPARE(recordOf(*c, "id=3002&plate=3&visit=1"), QByteArray("d|3|0|2612/0004002\n"));

        // Onto a record that exists: the image joins it as a secondary.
        const QByteArray join = "d|2|1|2612/0004001|254|3|1|3002|||||||2|*|*|\r\n";
        QCOMPARE(c->post("/DEdid?cmd=changekeys&id=3001&visit=1&plate=3&reason=x&becomesecondary", join).status, 200);
        QVERIFY(recordOf(*c, "id=3002&plate=3&visit=1").contains("i|4|1|2612/0004001\n"));
    }

    // A review whose write fails part way leaves the store and the audit
    // log as they were: the deletion of its first line is not told. The
    // store refuses to delete a page, as a failing disk would.
    void aFailedReviewLogsNoDeletion()
    {
        running->stop();
        QVERIFY(onStore(*running,
            "CREATE TRIGGER no_page_deleted BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(running->restart());
        auto c = ost::studySession(running->port());
        QVERIFY(c);
        const QByteArray path = "/DEdid?cmd=putrecord&id=3001&visit=1&plate=3";
        const DataState before = pageState(*running);
        QCOMPARE(c->post(path, deletion("2612/0004002", "3001") + deletion("2612/0004001", "3001")).status, 500);
        QCOMPARE(changes(before, pageState(*running)), QString());

        QCOMPARE(c->post(path, deletion("2612/0004002", "3001")).status, 200);
        QVERIFY(dataFile(*running, QStringLiteral("studies/254/audit.log")).contains("deleteimage|monitor "));
        QCOMPARE(recordOf(*c, "id=3001&plate=3&visit=1"), QByteArray("d|1|1|2612/0004001\n"));
    }

    void faxTasksOnlyFromTheLockHolder()
    {
        auto first = ost::studySession(running->port());
        auto second = ost::studySession(running->port());
        QVERIFY(first && second);
        QCOMPARE(first->post("/DEdid?cmd=putstudyinfo&info=faxtasks", "F|\n").status, 409);
        QCOMPARE(first->get("/DEdid?cmd=lockstudyfaxtasks&study=254").status, 200);
        VxReply held = second->get("/DEdid?cmd=lockstudyfaxtasks&study=254");
        QCOMPARE(held.status, 409);
        QVERIFY(held.reason.contains("Study fax tasks already locked by monitor"));
        QCOMPARE(second->post("/DEdid?cmd=putstudyinfo&info=faxtasks", "S|\n").status, 409);
        QCOMPARE(first->post("/DEdid?cmd=putstudyinfo&info=faxtasks", "F|\n").status, 200);
        QCOMPARE(first->get("/DEdid?cmd=unlockstudyfaxtasks").status, 200);
        QCOMPARE(second->get("/DEdid?cmd=studyinfo&info=faxtasks").body, QByteArray("F|\n"));
    }
};

OST_TEST(VxReviewCommands)
#include "tst_reviewcommands.moc"
