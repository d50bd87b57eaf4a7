#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDate>
#include <QFile>

#include <sqlite3.h>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// The first line of a page as the monitor reads it, with the tag.
QByteArray firstLine(const QByteArray &page, const QByteArray &tag)
{
    for (const QByteArray &line : page.split('\n'))
        if (line.startsWith(tag))
            return line;
    return QByteArray();
}

// The line with its last fields (the stamps) given anew.
QByteArray withStamps(const QByteArray &line, const QList<QByteArray> &stamps)
{
    QList<QByteArray> f = line.split('|');
    f.removeLast();
    for (int i = 0; i < stamps.size(); ++i)
        f[f.size() - stamps.size() + i] = stamps.at(i);
    return f.join('|') + '|';
}

QByteArray withField(const QByteArray &line, int at, const QByteArray &value)
{
    QList<QByteArray> f = line.split('|');
    f[at + 1] = value; // after the tag
    return f.join('|');
}

// The rows of a table of the running server's store.
qint64 storeRows(const VxServerProcess &server, const char *table)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(server.dataDir() + QStringLiteral("/store.sqlite"));
    qint64 n = -1;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

} // namespace

// Writes and locks follow what the user may change, searches what the user
// may see: a save without the right writes nothing, stamps are the
// server's, a blinded value matches no search of a user who may not see it,
// and a lock keeps others off a page only for a user who may change it.
class VxServerWriteRights : public VxServerTest
{
    Q_OBJECT

private slots:
    void stampsAreTheServersOwn()
    {
        const QByteArray keys = "id=2001&plate=1&visit=0";
        const QByteArray target = "/DEdid?cmd=putrecord&" + keys;
        const QByteArray before = server.storedPage(keys);
        const QByteArray stored = firstLine(before, "d|");
        QVERIFY(stored.endsWith("|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|"));
        const QByteArray forged = withStamps(stored, { "forged 01/01/01 00:00:00", "nobody 01/01/01 00:00:00" });

        // The reviewer may change no data: its stored values with forged
        // stamps change nothing, a changed value is refused; either way
        // the page stays as it was.
        auto reviewer = ost::studySession(server.port(), QStringLiteral("reviewer"), reviewerPassword);
        QVERIFY(reviewer);
        reviewer->post(target, forged + "\r\n");
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(reviewer->post(target, withField(forged, 7, "ZZZ") + "\r\n").status, 403);
        QCOMPARE(server.storedPage(keys), before);

        // Nor does a user who may change it forge them with an unchanged
        // line, of a record or of a query.
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        QCOMPARE(monitor->post(target, forged + "\r\n").status, 200);
        QCOMPARE(server.storedPage(keys), before);
        const QByteArray queryKeys = "id=1001&plate=2&visit=1";
        const QByteArray query = firstLine(server.storedPage(queryKeys), "q|");
        QVERIFY(query.contains("|Please confirm the weight|"));
        const QByteArray forgedQuery = withStamps(
            query, { "forged 01/01/01 00:00:00", "forged 01/01/01 00:00:00", "", query.split('|').value(22) });
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + queryKeys, forgedQuery + "\r\n").status, 200);
        QCOMPARE(firstLine(server.storedPage(queryKeys), "q|"), query);

        // A change is stamped with the session's login and the server's time.
        QCOMPARE(monitor->post(target, withStamps(withField(stored, 7, "GHJ"), { "*", "*" }) + "\r\n").status, 200);
        const QByteArray changed = firstLine(server.storedPage(keys), "d|");
        QVERIFY(changed.contains("|GHJ|"));
        const QByteArray today = QDate::currentDate().toString(QStringLiteral("yy/MM/dd")).toUtf8();
        const QByteArray stamp = "|monitor " + today + changed.mid(changed.lastIndexOf(' '));
        QVERIFY2(changed.endsWith(stamp), changed.constData());
    }

    // A new page filed over a stored one keeps the stored page's image as a
    // secondary only when that is a received page's image: the name of a
    // page entered on screen ("R" fifth) is no image.
    void aFiledPageKeepsOnlyAReceivedImage_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("over a page entered on screen")
            << QByteArray("id=1002&plate=1&visit=0")
            << QByteArray("d|1|4|2612/0015001|254|1|0|1002|DEF|01/01/1980|1|1|10:05|1|*|*|\r\n") << QByteArray();
        QTest::newRow("over a received page")
            << QByteArray("id=3001&plate=1&visit=0")
            << QByteArray("d|2|1|2612/0016001|254|1|0|3001|JKL|30/09/1990|2|1|11:20|1|*|*|\r\n")
            << QByteArray("i|4|1|2612/0001002|254|1|0|3001|JKL|");
    }
    void aFiledPageKeepsOnlyAReceivedImage()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, kept);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + keys, page).status, 200);
        const QByteArray stored = server.storedPage(keys);
        QVERIFY2(stored.startsWith(page.left(page.indexOf("|1|*|"))), stored.constData());
        const QByteArray secondary = firstLine(stored, "i|");
        QCOMPARE(kept.isEmpty() ? secondary : secondary.left(kept.size()), kept);
    }

    // A page at a level the user may not see (patient 1002's screening page
    // at level 4, for the site user who sees 0-3) takes no reason (nor
    // query) from it, whatever level the line itself names.
    void aPageNotSeenTakesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("reason") << QByteArray("r|1|4|0000/0000000|254|1|0|1002|5|OTH|Seen elsewhere|*|*|\r\n");
        QTest::newRow("reason at the user's level")
            << QByteArray("r|1|1|0000/0000000|254|1|0|1002|5|OTH|Seen elsewhere|*|*|\r\n");
    }
    void aPageNotSeenTakesNothing()
    {
        QFETCH(QByteArray, body);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        const QByteArray keys = "id=1002&plate=1&visit=0";
        const QByteArray before = server.storedPage(keys);
        QVERIFY(before.startsWith("d|1|4|"));
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + keys, body).status, 403);
        QCOMPARE(server.storedPage(keys), before);
    }

    // A page at a level the user may not see gives its keys alone, its last
    // field too: the monitor's adverse event page at level 5 comes to the
    // site user (levels 0 to 3) with status 9 and every field after the
    // keys blank up to the stamps; the monitor reads it whole.
    void aPageNotSeenGivesItsKeysAlone()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(monitor && site);
        const QByteArray keys = "id=1001&visit=24&plate=3";
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&" + keys,
                         "d|1|5|0000/0000000|254|3|24|1001|Rash|1|06/11/2026|0|10:00|GLU|7|*|*|\r\n")
                     .status,
            200);
        QVERIFY(firstLine(server.storedPage(keys), "d|").contains("|10:00|GLU|7|monitor "));
        const VxReply hidden = site->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(hidden.status, 200);
        QList<QByteArray> f = hidden.body.trimmed().split('|');
        QCOMPARE(f.size(), 18); // the tag, 16 fields and the closing bar
        QCOMPARE(f.mid(0, 8).join('|'), QByteArray("d|9|5|0000/0000000|254|3|24|1001"));
        for (int i = 8; i < 15; ++i)
            QVERIFY2(f.at(i).isEmpty(), hidden.body.constData());
        QVERIFY2(f.at(15).startsWith("monitor ") && f.at(16).startsWith("monitor "), hidden.body.constData());
    }

    // A new page in the place of a lost one goes in one step with the
    // marker's removal: refused, it leaves the lost page as it was.
    void aRefusedReplacementKeepsTheLostPage()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QByteArray keys = "id=1001&plate=2&visit=2";
        const QByteArray before = server.storedPage(keys);
        QVERIFY(before.contains("|Patient missed the visit|"));
        const QByteArray body = "d|7|1|0000/0000000|254|2|2|1001|1|Patient missed the visit|*|*|\r\n"
                                "d|1|1|0000/0000000|254|2|2|1001|12/11/2026|71|121|33|0|1|*|*|\r\n"
                                "q|1|1|0000/0000000|254|2|2|1001|6|\r\n";
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + keys, body).status, 500);
        QCOMPARE(server.storedPage(keys), before);
    }

    // Every criterion that reads values reads a blinded one as blank for a
    // user who may not see it: the query's reported weight (72.5) as much as
    // the record's.
    void searchesReadBlindedValuesAsBlank_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("found");
        const QByteArray qcs = "plates 2\r\nfields 6\r\npattern 72.5\r\ntype qcs\r\n";
        const QByteArray qcsWild = "plates 2\r\nfields 6\r\npattern 7?*\r\ntype qcs\r\n";
        const QByteArray data = "plates 2\r\npattern 72.5\r\ntype data\r\n";
        const QByteArray pids = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM><FIELDNUM>10011</FIELDNUM>"
                                "<OPCODE>2</OPCODE><VALUE>72.5</VALUE></REQUEST>";
        const QByteArray blankPids = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM>"
                                     "<FIELDNUM>10011</FIELDNUM><OPCODE>4</OPCODE><VALUE>7</VALUE></REQUEST>";
        QTest::newRow("monitor, query value")
            << "monitor" << QByteArray("taskbyfields") << qcs << QByteArray("1001|1|2|6|3|1|\n");
        QTest::newRow("reviewer, query value") << "reviewer" << QByteArray("taskbyfields") << qcs << QByteArray("404");
        QTest::newRow("site user, query value") << "siteuser" << QByteArray("taskbyfields") << qcs << QByteArray("404");
        QTest::newRow("reviewer, query value pattern")
            << "reviewer" << QByteArray("taskbyfields") << qcsWild << QByteArray("404");
        QTest::newRow("monitor, record value")
            << "monitor" << QByteArray("taskbyfields") << data << QByteArray("1001|1|2|2|1|\n");
        QTest::newRow("reviewer, record value")
            << "reviewer" << QByteArray("taskbyfields") << data << QByteArray("404");
        QTest::newRow("monitor, patients") << "monitor" << QByteArray("pidsbyfield") << pids << QByteArray("1001\n");
        QTest::newRow("reviewer, patients") << "reviewer" << QByteArray("pidsbyfield") << pids << QByteArray("\n");
        // Blank is below any value, for every patient alike.
        QTest::newRow("site user, above 7") << "siteuser" << QByteArray("pidsbyfield") << blankPids << QByteArray("\n");
    }
    void searchesReadBlindedValuesAsBlank()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, body);
        auto c = session(server, login);
        QVERIFY(c);
        const VxReply r = c->post("/DEdid?cmd=" + command, body);
        QTEST(r.status == 200 ? r.body : QByteArray::number(r.status), "found");
    }

    // A page lock is the right to change the page: a user who may change
    // nothing there is refused it, so a save of another user goes through.
    // Opening a patient or a visit to read it tells whether another user
    // holds it, but keeps nobody else out.
    void locksNeedTheRightToChange()
    {
        auto reviewer = ost::studySession(server.port(), QStringLiteral("reviewer"), reviewerPassword);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(reviewer && monitor && site);
        const QByteArray keys = "id=1001&plate=1&visit=0";
        const VxReply refused = reviewer->get("/DEdid?cmd=lock&" + keys);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.contentType, QByteArray("vessaro/lock"));
        const QByteArray page = firstLine(server.storedPage(keys), "d|");
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + keys, withField(page, 7, "ABD") + "\r\n").status, 200);

        QCOMPARE(reviewer->get("/DEdid?cmd=lock&id=1001").status, 200);
        QCOMPARE(reviewer->get("/DEdid?cmd=lock&id=1001&visit=0").status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=lock&id=1001").status, 200);
        const VxReply held = reviewer->get("/DEdid?cmd=lock&id=1001");
        QCOMPARE(held.status, 409);
        QVERIFY(held.reason.contains("monitor"));
        QCOMPARE(reviewer->get("/DEdid?cmd=unlock&id=1001").status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=unlock&id=1001").status, 200);

        // A user who may change the page still locks it, and holds it.
        QCOMPARE(site->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=lock&" + keys).status, 409);
        QCOMPARE(site->get("/DEdid?cmd=unlock&" + keys).status, 200);
    }
};
OST_TEST(VxServerWriteRights)

// Before sign-in nothing is stored for a refused request, and a changed
// password signs out the user's other sessions.
class VxServerSignInWrites : public VxServerTest
{
    Q_OBJECT

private slots:
    void resetRequestsAreBounded()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        const qint64 before = storeRows(server, "resets");
        QCOMPARE(before, 0);
        // Names longer than a login and requests that match no user.
        const QByteArray longName(60 * 1024, 'a');
        for (int i = 0; i < 5; ++i)
            QCOMPARE(c.get("/DEdid?cmd=resetpass&username=" + longName + "&email=a%40b.org").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=resetpass&username=siteuser&email=someone%40example.org").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=resetpass&username=nobody&email=sam.site%40example.org").status, 403);
        QCOMPARE(storeRows(server, "resets"), 0);
        // A request that matches is recorded, the newest few of a login kept.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(c.get("/DEdid?cmd=resetpass&username=siteuser&email=sam.site%40example.org").status, 200);
        QCOMPARE(storeRows(server, "resets"), 5);
    }

    void aNewPasswordEndsTheOtherSessions()
    {
        auto changer = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        auto other = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(changer && other && monitor);
        const QByteArray page = "/DEdid?cmd=getrecord&id=1001&plate=1&visit=0";
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1001&plate=1&visit=0").status, 200);
        QCOMPARE(changer->get("/DEdid?cmd=chpass&username=siteuser&password=Fresh254go").status, 200);

        QCOMPARE(changer->get(page).status, 200);
        QCOMPARE(other->get(page).status, 403);
        QCOMPARE(other->post("/DEdid?cmd=putrecord&id=1001&plate=1&visit=0", "d|1|\r\n").status, 403);
        // Its locks went with it; another user's sessions go on.
        QCOMPARE(monitor->get("/DEdid?cmd=lock&id=1001&plate=1&visit=0").status, 200);
        QCOMPARE(monitor->get(page).status, 200);
        VxHttpClient again(server.port());
        QVERIFY(again.open());
        QVERIFY(!again.signIn(QStringLiteral("siteuser"), sitePassword));
        QVERIFY(again.signIn(QStringLiteral("siteuser"), QStringLiteral("Fresh254go")));
    }
};
OST_TEST(VxServerSignInWrites)

// A body that can only be refused is answered before it is read and never
// held; one that is read is measured a line at a time.
class VxServerBodyCosts : public VxServerTest
{
    Q_OBJECT

private slots:
    // The header alone: the answer comes with no byte of the body sent, and
    // the connection, its session signed in, serves on once the body has
    // passed.
    void refusalsComeBeforeTheBody_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("SAS job without its tool")
            << "siteuser" << QByteArray("/DEdid?cmd=putfile&type=sas&name=big.sas&compressed") << 403;
        QTest::newRow("page of another site")
            << "siteuser" << QByteArray("/DEdid?cmd=putrecord&id=2001&visit=0&plate=1") << 403;
        QTest::newRow("image without a data right")
            << "reviewer" << QByteArray("/DEdid?cmd=putimage&imageid=2612%2F0009901&format=png") << 403;
        QTest::newRow("setup without the setup tool")
            << "reviewer" << QByteArray("/DEdid?cmd=putstudyinfo&info=setup&compressed") << 403;
    }
    void refusalsComeBeforeTheBody()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        auto c = session(server, login);
        QVERIFY(c);
        const qint64 length = 8 * 1024 * 1024;
        c->sendRaw("POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + QByteArray::number(length)
            + "\r\n\r\n");
        const VxReply early = c->read(5000);
        QVERIFY(early.received);
        QTEST(early.status, "status");
        c->sendRaw(QByteArray(length, 'x'));
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&plate=1&visit=0").status, 200);
        QVERIFY(!QFile::exists(server.dataDir() + QStringLiteral("/studies/254/files/sas/big.sas")));
    }

    // A page body is measured a line at a time: a record line longer than
    // its values can be, and more query lines than a page carries, are
    // refused and write nothing. (What such bodies cost the server in
    // memory, bench_bodycost measures.)
    void pageLinesBeyondAPageAreRefused()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QByteArray keys = "id=1001&plate=1&visit=0";
        const QByteArray before = server.storedPage(keys);
        const QByteArray target = "/DEdid?cmd=putrecord&" + keys;
        QByteArray line = "d|1|1|0000/0000000|254|1|0|1001|ABC|01/01/1970|1|1|09:30|1|*|";
        line += QByteArray(16 * 1024 * 15, 'x') + "|\r\n";
        QCOMPARE(monitor->post(target, line).status, 413);
        const QByteArray query = "q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|Please check||*|*||1|\r\n";
        QByteArray queries;
        for (int i = 0; i < 64 * 15 + 1; ++i)
            queries += query;
        QCOMPARE(monitor->post(target, queries).status, 413);
        QCOMPARE(server.storedPage(keys), before);
        // As many as a page carries are read (here all one query, the one
        // stored on the initials).
        QCOMPARE(monitor->post(target, queries.left(query.size() * 64 * 15)).status, 200);
        const QByteArray after = server.storedPage(keys);
        QCOMPARE(after.count("q|"), before.count("q|"));
        QVERIFY(firstLine(after, "q|").contains("|Please check|"));
        QCOMPARE(firstLine(after, "d|"), firstLine(before, "d|"));
    }
};
OST_TEST(VxServerBodyCosts)

#include "tst_serverrights.moc"
