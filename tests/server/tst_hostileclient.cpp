#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// A page image dark all over, so that a covered box shows.
QByteArray darkPng()
{
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "png");
    return bytes;
}

// This week as image names begin: the ISO week and its year, "yyww".
QString thisWeek()
{
    int year = 0;
    const int week = QDate::currentDate().weekNumber(&year);
    return QStringLiteral("%1%2").arg(year % 100, 2, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
}

} // namespace

// The router's queue is written by router users, and a page moved out of a
// study by those who change its pages; a router user who reads a page with
// its blinded fields covered never reads it whole through the router.
class VxServerRouterWrites : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void init()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }
    void cleanup() { server.stop(); }

    void onlyRouterUsersQueueTheirOwnPages_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        const QByteArray small = png();
        QTest::newRow("reviewer, a picture of its own")
            << "reviewer" << QByteArray("newrouterimage&info=2612.0777001%7Cscan%7C%7C%7C%7C&format=png") << small;
        QTest::newRow("site user, a picture of its own")
            << "siteuser" << QByteArray("newrouterimage&info=2612.0777001%7Cscan%7C%7C%7C%7C&format=png") << small;
        QTest::newRow("reviewer, a cut") << "reviewer"
                                         << QByteArray(
                                                "newrouterimage&info=2612.0003%7Ccut%20from%202612.0003002%7C%7C%7C%7C"
                                                "&format=png")
                                         << small;
        // The reviewer reads site 3's page, but changes no page to move it.
        QTest::newRow("reviewer, a study's page")
            << "reviewer" << QByteArray("newrouterimage&info=2612.0001002%7Cmoved%7C%7C%7C%7C&useserverimage")
            << QByteArray();
    }
    void onlyRouterUsersQueueTheirOwnPages()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        auto c = session(server, login);
        QVERIFY(c);
        const DataState before = dataState(server);
        const VxReply r = c->post("/DEdid?cmd=" + target, body);
        QCOMPARE(r.status, 403);
        QVERIFY(!r.reason.isEmpty());
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    // A page moved out of the study under a name of its own (an entered
    // page's) is queued under a name drawn from the week's numbers, which go
    // only to those `sequence` gives one: a user who deletes pages but may
    // neither make nor change them gets neither, and nothing is written or
    // taken; the site user who enters pages moves it.
    void weekNumbersGoOnlyToThoseWhoStoreImages()
    {
        QByteArray image;
        {
            auto monitor = session(server, QStringLiteral("monitor"));
            QVERIFY(monitor);
            image = ost::sequencePrefix(*monitor, false) + "001";
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=3",
                             "d|1|1|" + image + "|254|3|5|1001|Rash|1|06/11/2026|0|10:00||1|*|*|\r\n")
                         .status,
                200);
            QCOMPARE(monitor->post("/DEdid?cmd=putimage&imageid=" + image + "&format=png", png()).status, 200);
        }
        const QString perms = QStringLiteral("studies/254/perms/siteuser.xml");
        const QByteArray seedPerms = seedFile(perms);
        QVERIFY(putDataFile(server, perms, QByteArray(seedPerms).replace("<DATA>1,2</DATA>", "<DATA>3</DATA>")));
        const QByteArray move = "/DEdid?cmd=newrouterimage&info=" + image
            + "%7CMoved%20from%20study%20254%7C254%7C254%7C1001%7C5%7C3&useserverimage";
        {
            auto deleter = session(server, QStringLiteral("siteuser"));
            QVERIFY(deleter);
            const DataState before = dataState(server);
            QCOMPARE(deleter->get("/DEdid?cmd=sequence").status, 403);
            const VxReply refused = deleter->post(move, QByteArray());
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.reason, QByteArray("You do not have permission to store images"));
            QCOMPARE(changes(before, dataState(server)), QString());
        }
        QVERIFY(putDataFile(server, perms, seedPerms));
        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply moved = site->post(move, QByteArray());
        QCOMPARE(moved.status, 200);
        const QRegularExpression name(QStringLiteral("^%1\\.\\d{4}001$").arg(thisWeek()));
        QVERIFY2(name.match(QString::fromUtf8(moved.body.trimmed())).hasMatch(), moved.body.constData());
    }

    // A page the server names is a fax of this week: "yyww.nnnn" and its
    // page "001", twelve characters, a new name each time.
    void serverMadeNamesAreThisWeeksFaxes()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray small = png();
        const VxReply first = monitor->post("/DEdid?cmd=newrouterimage&info=254%201001%20page&format=png", small);
        const VxReply second = monitor->post("/DEdid?cmd=newrouterimage&info=254%201001%20page&format=png", small);
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        const QRegularExpression name(QStringLiteral("^%1\\.\\d{4}001$").arg(thisWeek()));
        for (const VxReply &r : { first, second }) {
            const QString made = QString::fromUtf8(r.body.trimmed());
            QVERIFY2(name.match(made).hasMatch(), qPrintable(made));
            QCOMPARE(dataFile(server, QStringLiteral("router/images/") + made + QStringLiteral(".png")), small);
            QVERIFY(dataFile(server, QStringLiteral("router/pages"))
                        .contains(QByteArray("\n" + made.toUtf8() + "|monitor|")));
        }
        QVERIFY(first.body != second.body);
    }

    void routerUsersMoveOnlyPagesTheyReadWhole()
    {
        const QByteArray dark = darkPng();
        QByteArray image;
        {
            // The page image of a site 1 vital signs page (the weight masked,
            // the systolic pressure hidden), under a name the server gave:
            // covered for a reader without the blinded right, where an
            // attached document would not be.
            auto monitor = session(server, QStringLiteral("monitor"));
            QVERIFY(monitor);
            image = ost::sequencePrefix(*monitor) + "001";
            QCOMPARE(image.size(), 12);
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=2",
                             "d|1|1|" + image + "|254|2|5|1001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                         .status,
                200);
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=putimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(image))
                                 + "&format=png",
                             dark)
                         .status,
                200);
        }
        QByteArray routerName = image;
        routerName[4] = '.';
        const QByteArray info = routerName + "%7CMoved%20from%20study%20254%7C254%7C254%7C1001%7C5%7C2";
        // The site user, without the right to blinded fields, works the
        // router too.
        server.stop();
        QVERIFY(onStore(server, "UPDATE users SET router=1 WHERE login='siteuser'"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto site = session(server, QStringLiteral("siteuser"));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(site && monitor);
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(image));
        const VxReply covered = site->get(get);
        QCOMPARE(covered.status, 200);
        QVERIFY(covered.body != dark);

        const DataState before = dataState(server);
        const VxReply refused = site->post("/DEdid?cmd=newrouterimage&info=" + info + "&useserverimage", QByteArray());
        QCOMPARE(refused.status, 403);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(site->get("/DEdid?cmd=getrouterimage&imgid=" + routerName + "&format=png").status, 404);

        // The monitor reads it whole and moves it as it is stored.
        const VxReply moved = monitor->post("/DEdid?cmd=newrouterimage&info=" + info + "&useserverimage", QByteArray());
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.body.trimmed(), routerName);
        QCOMPARE(monitor->get("/DEdid?cmd=getrouterimage&imgid=" + routerName + "&format=png").body, dark);
    }
};
OST_TEST(VxServerRouterWrites)

// A search's work is bounded: a criterion longer than any search needs is
// refused, each is read once, and the other clients are served while a
// search goes through every record. Bodies are held to what their command
// carries, refused as their length is read.
class VxServerSearchBounds : public VxServerTest
{
    Q_OBJECT

private slots:
    void criteriaBeyondTheirLimitAreRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray text(1024, 'a');
        // Patients the study does not have, a mebibyte of them less a byte.
        const QByteArray range = QByteArray("9999,").repeated(1024 * 1024 / 5);
        QTest::newRow("pattern at its limit") << QByteArray("taskbyfields") << "pattern " + text + "\r\ntype data\r\n"
                                              << 404;
        QTest::newRow("pattern past it") << QByteArray("taskbyfields") << "pattern " + text + "a\r\ntype data\r\n"
                                         << 413;
        QTest::newRow("query text past it") << QByteArray("taskbyfields") << "qcquerytext " + text + "a\r\ntype qcs\r\n"
                                            << 413;
        QTest::newRow("patients at their limit") << QByteArray("taskbyfields") << "pids " + range + "\r\ntype data\r\n"
                                                 << 404;
        QTest::newRow("patients past it")
            << QByteArray("taskbyfields") << "pids " + range + "9999,9999\r\ntype data\r\n"
            << 413;
        QTest::newRow("status counts, sites past it")
            << QByteArray("status") << "centers " + range + "1,1\r\npids \r\nvisits \r\nplates \r\n"
            << 413;
    }
    void criteriaBeyondTheirLimitAreRefused()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, body);
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply r = monitor->post("/DEdid?cmd=" + command, body);
        QTEST(r.status, "status");
        if (r.status == 413)
            QVERIFY2(r.reason.contains("criterion"), r.reason.constData());
        QCOMPARE(monitor->get("/DEdid?cmd=heartbeat").status, 200);
    }

    // Only the header decides: the answer comes before a byte of the body,
    // nothing is written, and the connection serves on once the body has
    // passed.
    void refusedBeforeTheirBodies_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("mail") << "monitor" << QByteArray("mail&send_to=dm%40example.org&reply_to=") << mib + 1 << 413;
        QTest::newRow("receipt") << "monitor" << QByteArray("notifyreceipt") << qint64(64 * 1024 + 1) << 413;
        QTest::newRow("role record") << "monitor" << QByteArray("saverole") << mib + 1 << 413;
        QTest::newRow("patient search") << "monitor" << QByteArray("pidsbyfield") << mib + 1 << 413;
        QTest::newRow("count search") << "monitor" << QByteArray("metastatus") << mib + 1 << 413;
        QTest::newRow("role by a site user") << "siteuser" << QByteArray("saverole") << qint64(100) << 403;
        QTest::newRow("user by a site user") << "siteuser" << QByteArray("saveuser") << qint64(100) << 403;
        QTest::newRow("router page by the reviewer")
            << "reviewer" << QByteArray("newrouterimage&info=2612.0777001%7Cscan%7C%7C%7C%7C&format=png") << 8 * mib
            << 403;
    }
    void refusedBeforeTheirBodies()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(qint64, length);
        auto c = session(server, login);
        QVERIFY(c);
        const DataState before = dataState(server);
        c->sendRaw("POST /DEdid?cmd=" + target
            + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n");
        const VxReply early = c->read(5000);
        QVERIFY(early.received);
        QTEST(early.status, "status");
        c->sendRaw(QByteArray(length, 'x'));
        QCOMPARE(c->get("/DEdid?cmd=heartbeat").status, 200);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    // A body that inflates past its command's limit is refused alike, and a
    // body within it is recorded as before.
    void inflatedBodiesAreHeldToTheirCommandsLimit()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const DataState before = dataState(server);
        const QByteArray mail = "/DEdid?cmd=mail&send_to=dm%40example.org&reply_to=";
        QCOMPARE(monitor->post(mail + "&compressed", qCompress(QByteArray(2 * 1024 * 1024, 'm'))).status, 413);
        QCOMPARE(
            monitor->post("/DEdid?cmd=saverole&compressed", qCompress(QByteArray(2 * 1024 * 1024, 'r'))).status, 413);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(monitor->post(mail, "Weekly review\r\nAll pages seen.\r\n").status, 200);
        QVERIFY(dataFile(server, QStringLiteral("sent/mail.log")).contains("All pages seen."));
    }

    // A search's answer, made a slice at a time, is compressed whole when
    // the request asks for it, and a stall set on the command holds it back.
    void aSlicedSearchAnswersAsAsked()
    {
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray search = "pattern *ead*\r\ntype data\r\n";
        const VxReply r = monitor->post("/DEdid?cmd=taskbyfields&compress", search);
        QCOMPARE(r.status, 200);
        QCOMPARE(qUncompress(r.body), QByteArray("1001|1|3|3|1|\n"));
        QVERIFY(server.faultStall(QStringLiteral("taskbyfields"), 1500));
        monitor->send("POST", "/DEdid?cmd=taskbyfields", search);
        QVERIFY(!monitor->read(500).received);
        const VxReply held = monitor->read(10000);
        QVERIFY(server.clearFaults());
        QCOMPARE(held.body, QByteArray("1001|1|3|3|1|\n"));
    }

    // A search through 150,000 records holds no other client: another
    // session's heartbeat is answered while the search goes on.
    void anotherClientIsServedWhileASearchRuns()
    {
        server.stop();
        QVERIFY(onStore(server,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
            "INSERT INTO records(study, pid, visit, plate, line, image) SELECT 254, 500000 + i, 1, 2, "
            "'2|1|0000/0000000|254|2|1|' || (500000 + i) || '|05/11/2026|72.5|128|35|0|2|"
            "monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00|', '0000/0000000' FROM n"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto searcher = session(server, QStringLiteral("monitor"));
        auto other = session(server, QStringLiteral("siteuser"));
        QVERIFY(searcher && other);
        searcher->send("POST", "/DEdid?cmd=taskbyfields", "pattern *9*8*7*6*5*4*3*2*1*0*x\r\ntype data\r\n");
        QCOMPARE(other->get("/DEdid?cmd=heartbeat").status, 200);
        QVERIFY(!searcher->read(5).received);
        const VxReply found = searcher->read(120000);
        QVERIFY(found.received);
        QCOMPARE(found.status, 404);
    }
};
OST_TEST(VxServerSearchBounds)

// Failed sign-ins slow a login down only so far: whatever fails before it,
// the right password waits no longer than the longest delay, 64 times the
// first.
class VxServerSignInCap : public VxServerTest
{
    Q_OBJECT

    // Thirty wrong passwords side by side, then the right one at once: how
    // long the right one took, or -1 when a reply was not as it should be.
    // The right one's connection opens first, as the login window opens its
    // connection for its page before its user signs in (one opened after
    // the thirty stands behind them, and gives way).
    qint64 signInAfterThirtyFailures()
    {
        VxHttpClient good(server.port());
        if (!good.open())
            return -1;
        std::vector<std::unique_ptr<VxHttpClient>> side;
        for (int i = 0; i < 30; ++i) {
            side.push_back(std::make_unique<VxHttpClient>(server.port()));
            if (!side.back()->open())
                return -1;
        }
        for (auto &c : side)
            c->send("GET", "/DEdid?cmd=authorize&username=monitor&password=wrong&prog=Ost");
        QElapsedTimer t;
        t.start();
        good.send("GET", "/DEdid?cmd=authorize&username=monitor&password=Monitor254%21&prog=Ost");
        const VxReply signedIn = good.read(60000);
        const qint64 took = t.elapsed();
        if (!signedIn.received || signedIn.status != 200)
            return -1;
        // A wrong one is refused after its hash, or, past the 16 of the
        // login waiting at once, gives way at once.
        for (auto &c : side)
            if (const int status = c->read(60000).status; status != 403 && status != 503)
                return -1;
        return took;
    }

private slots:
    void theRightPasswordWaitsNoLongerThanTheLongestDelay()
    {
        // The same sign-ins without delays first: what the server takes to
        // answer them on this machine, a sanitizer build's checks included.
        QVERIFY(setLimits(server, "signindelay=0"));
        const qint64 undelayed = signInAfterThirtyFailures();
        QVERIFY(undelayed >= 0);
        // Unbounded, the waits would follow one another for 27 s before the
        // right password; bounded, it waits at most the longest delay.
        QVERIFY(setLimits(server, "signindelay=20"));
        const qint64 took = signInAfterThirtyFailures();
        QVERIFY(took >= 0);
        QVERIFY2(took < undelayed + 64 * 20 + 1500,
            qPrintable(QStringLiteral("%1 ms, %2 ms without delays").arg(took).arg(undelayed)));
    }
};
OST_TEST(VxServerSignInCap)

// The image name prefix of "sequence" is the week and four digits: no
// name is given twice in a week, and once the week's are all given the
// request is refused, for the router's names as well. Names go to those who
// store images, each login its share of the week's.
class VxServerSequence : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void init()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }
    void cleanup() { server.stop(); }

    void namesAreNeverGivenTwice_data()
    {
        QTest::addColumn<QByteArray>("counters");
        QTest::addColumn<QList<int>>("statuses");
        int year = 0;
        const int week = QDate::currentDate().weekNumber(&year);
        const QByteArray now = QByteArray::number(year * 100 + week);
        // Counted before the week was kept: this week may have had every
        // number from the first on (1001), so two are left.
        QTest::newRow("an older store") << QByteArray("INSERT OR REPLACE INTO counters VALUES('sequence', 10998);")
                                        << QList<int>({ 200, 200, 500 });
        QTest::newRow("the week's last number")
            << QByteArray("INSERT OR REPLACE INTO counters VALUES('sequence', 25000);"
                          "INSERT OR REPLACE INTO counters VALUES('sequence-week', "
                   + now
                   + ");"
                     "INSERT OR REPLACE INTO counters VALUES('sequence-weekstart', 15002);")
            << QList<int>({ 200, 500 });
        QTest::newRow("a new week") << QByteArray(
            "INSERT OR REPLACE INTO counters VALUES('sequence', 25000);"
            "INSERT OR REPLACE INTO counters VALUES('sequence-week', 200001);"
            "INSERT OR REPLACE INTO counters VALUES('sequence-weekstart', 15002);")
                                    << QList<int>({ 200, 200, 200 });
    }
    void namesAreNeverGivenTwice()
    {
        QFETCH(QByteArray, counters);
        QFETCH(QList<int>, statuses);
        server.stop();
        QVERIFY(onStore(server, counters));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto c = session(server, QStringLiteral("siteuser"));
        QVERIFY(c);
        QStringList names;
        for (int expected : statuses) {
            const VxReply r = c->get("/DEdid?cmd=sequence");
            QCOMPARE(r.status, expected);
            if (r.status != 200)
                continue;
            const QString name = QString::fromUtf8(r.body.trimmed());
            QVERIFY2(QRegularExpression(QStringLiteral("^%1R\\d{4}$").arg(thisWeek())).match(name).hasMatch(),
                qPrintable(name));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.append(name);
        }
        if (QTest::currentDataTag() == QByteArrayLiteral("an older store"))
            QCOMPARE(
                names, QStringList({ thisWeek() + QStringLiteral("R0999"), thisWeek() + QStringLiteral("R1000") }));
        // The router names its pages from the same numbers.
        if (statuses.last() == 500) {
            auto monitor = session(server, QStringLiteral("monitor"));
            QVERIFY(monitor);
            const DataState before = dataState(server);
            QCOMPARE(monitor->post("/DEdid?cmd=newrouterimage&info=254%201001%20page&format=png", png()).status, 500);
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
        }
    }

    // A name is for an image the session stores: it goes to a user with a
    // data right in a study that is not read-only, or the router right,
    // and the reviewer, who changes nothing, is refused with nothing taken.
    void namesGoToThoseWhoStoreImages_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::newRow("reviewer") << "reviewer" << 403;
        QTest::newRow("site user") << "siteuser" << 200;
        QTest::newRow("monitor") << "monitor" << 200;
    }
    void namesGoToThoseWhoStoreImages()
    {
        QFETCH(QString, login);
        QFETCH(int, status);
        auto c = session(server, login);
        QVERIFY(c);
        const DataState before = dataState(server);
        const VxReply r = c->get("/DEdid?cmd=sequence");
        QCOMPARE(r.status, status);
        if (status != 200) {
            QCOMPARE(r.reason, QByteArray("You do not have permission to store images"));
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
        }
    }

    // One login takes no more than its share of the week's names, however
    // many sessions it signs in: the next is refused with its reason,
    // nothing taken, for a prefix and a page the router names alike, and
    // the other users go on getting names.
    void aLoginTakesNoMoreThanItsShare()
    {
        auto first = session(server, QStringLiteral("monitor"));
        auto second = session(server, QStringLiteral("monitor"));
        QVERIFY(first && second);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE((i % 2 ? first : second)->get("/DEdid?cmd=sequence").status, 200);
        const DataState before = dataState(server);
        auto again = session(server, QStringLiteral("monitor"));
        QVERIFY(again);
        const VxReply refused = again->get("/DEdid?cmd=sequence");
        QCOMPARE(refused.status, 403);
        QVERIFY2(refused.reason.contains("share of this week's image names"), refused.reason.constData());
        QCOMPARE(again->post("/DEdid?cmd=newrouterimage&info=254%201001%20page&format=png", png()).status, 403);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));

        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply other = site->get("/DEdid?cmd=sequence");
        QCOMPARE(other.status, 200);
        QVERIFY(other.body.trimmed().startsWith(QByteArray(thisWeek().toUtf8() + "R")));
    }

    // A store that counted before the week was kept, with more than a
    // week's numbers given: this week is refused, and the week is kept
    // all the same, so that the names start again in the next one.
    void anOlderStoreFullThisWeekGivesNamesNextWeek()
    {
        server.stop();
        QVERIFY(onStore(server, "INSERT OR REPLACE INTO counters VALUES('sequence', 20000);"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto c = session(server, QStringLiteral("siteuser"));
        QVERIFY(c);
        QCOMPARE(c->get("/DEdid?cmd=sequence").status, 500);
        c.reset();
        server.stop();
        // The next week: only a week the refusal kept can be moved on.
        QVERIFY(onStore(server, "UPDATE counters SET value=200001 WHERE name='sequence-week';"));
        QVERIFY2(server.restart(&error), qPrintable(error));
        c = session(server, QStringLiteral("siteuser"));
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=sequence");
        QCOMPARE(r.status, 200);
        QCOMPARE(QString::fromUtf8(r.body.trimmed()), thisWeek() + QStringLiteral("R0001"));
    }
};
OST_TEST(VxServerSequence)

// What one user may read of another's work: a fax's receipt goes to those
// who read its pages, a group's receipt is written only by one who reads
// them; the study's views and report lists to the roles they name (whole to
// those who define them); the study's data is locked only by one who
// changes it; a refused key change says the same whatever the blinded
// fields hold; and a request that never ends is cut off.
class VxServerReadRights : public VxServerTest
{
    Q_OBJECT

private slots:
    void receiptsGoToThoseWhoReadTheFaxsPages()
    {
        auto site = session(server, QStringLiteral("siteuser"));
        auto reviewer = session(server, QStringLiteral("reviewer"));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(site && reviewer && monitor);
        // Fax 2612/0001 brought site 3's screening page.
        const QByteArray site3 = "/DEdid?cmd=getincomingreceipt&faxid=2612%2F0001";
        const VxReply refused = site->get(site3);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.body.isEmpty());
        QCOMPARE(reviewer->get(site3).status, 200);
        QCOMPARE(monitor->get(site3).status, 200);

        // A group whose pages the site user does not read has no receipt of
        // its making; once it has stored a page of the group, it has.
        const QByteArray receipt = "2612/0098|\"Ostrella Import PDF:siteuser\"|*|1|28";
        const DataState before = dataState(server);
        QCOMPARE(site->post("/DEdid?cmd=notifyreceipt", receipt).status, 403);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(
            site->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0098001&format=png&id=1001&visit=0&plate=1", png())
                .status,
            200);
        QCOMPARE(site->post("/DEdid?cmd=notifyreceipt", receipt).status, 200);
        const VxReply own = site->get("/DEdid?cmd=getincomingreceipt&faxid=2612%2F0098");
        QCOMPARE(own.status, 200);
        QVERIFY(own.body.startsWith("\"Ostrella Import PDF:siteuser\"|"));
    }

    void listDefinitionsGoToTheirRoles_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArrayList>("shown");
        QTest::addColumn<QByteArrayList>("kept");
        QTest::newRow("site user, report lists")
            << "siteuser" << QByteArray("reportlists") << QByteArrayList({ "# last modified", "\nSite 1 overview|" })
            << QByteArrayList({ "Weekly review" });
        QTest::newRow("site user, views")
            << "siteuser" << QByteArray("viewlists") << QByteArrayList({ "\nVitals|", "\nOpen queries|" })
            << QByteArrayList({ "Adverse events" });
        QTest::newRow("reviewer, views") << "reviewer" << QByteArray("viewlists")
                                         << QByteArrayList({ "# last modified" })
                                         << QByteArrayList({ "Vitals", "Adverse events", "Open queries" });
    }
    void listDefinitionsGoToTheirRoles()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, info);
        QFETCH(QByteArrayList, shown);
        QFETCH(QByteArrayList, kept);
        auto c = session(server, login);
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(c && monitor);
        const VxReply r = c->get("/DEdid?cmd=studyinfo&info=" + info);
        QCOMPARE(r.status, 200);
        for (const QByteArray &text : shown)
            QVERIFY2(r.body.contains(text), r.body.constData());
        for (const QByteArray &text : kept)
            QVERIFY2(!r.body.contains(text), r.body.constData());
        // Those who define the lists read them whole, to save them back.
        QCOMPARE(monitor->get("/DEdid?cmd=studyinfo&info=" + info).body,
            dataFile(server, QStringLiteral("studies/254/lists/") + QString::fromUtf8(info)));
    }

    void studyDataIsLockedByThoseWhoChangeIt()
    {
        auto reviewer = session(server, QStringLiteral("reviewer"));
        auto site = session(server, QStringLiteral("siteuser"));
        auto monitor = session(server, QStringLiteral("monitor"));
        QVERIFY(reviewer && site && monitor);
        QCOMPARE(reviewer->get("/DEdid?cmd=lockstudydata&type=3").status, 403);
        QCOMPARE(monitor->get("/DEdid?cmd=lockstudydata&type=3").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=lockstudydata&type=3").status, 409);
        QCOMPARE(reviewer->get("/DEdid?cmd=unlockstudydata&type=3").status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=unlockstudydata&type=3").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=lockstudydata&type=3").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=unlockstudydata&type=3").status, 200);
    }

    // The site user may not see the vital signs page's weight and systolic
    // pressure: a move of such a page to another plate is refused alike
    // whether they hold values (visit 1) or not (visit 6).
    void aRefusedKeyChangeTellsNothingOfBlindedValues()
    {
        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2",
                         "d|1|1|0000/0000000|254|2|6|1001|05/12/2026|||36|0|1|*|*|\r\n")
                     .status,
            200);
        const DataState before = dataState(server);
        const VxReply filled = site->post("/DEdid?cmd=changekeys&id=1001&visit=1&plate=2&reason=x",
            "d|2|1|2645R0001002|254|1|1|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n");
        const VxReply empty = site->post("/DEdid?cmd=changekeys&id=1001&visit=6&plate=2&reason=x",
            "d|1|1|0000/0000000|254|1|6|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n");
        QCOMPARE(filled.status, 403);
        QCOMPARE(empty.status, filled.status);
        QCOMPARE(empty.reason, filled.reason);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    // A body that trickles in, a byte at a time within the request limit,
    // is still cut once it falls below the floor over a window: its request
    // is answered 408 and the connection's session ends, its page lock with
    // it.
    void aRequestThatNeverEndsIsCutOff()
    {
        QVERIFY(setLimits(server, "request=1000&bodywindow=2000"));
        auto holder = session(server, QStringLiteral("monitor"));
        auto other = session(server, QStringLiteral("monitor"));
        QVERIFY(holder && other);
        const QByteArray lock = "/DEdid?cmd=lock&id=1001&visit=1&plate=2";
        QCOMPARE(holder->get(lock).status, 200);
        holder->sendRaw("POST /DEdid?cmd=putrecord&id=1001&visit=1&plate=2 HTTP/1.1\r\nHost: localhost\r\n"
                        "Content-Length: 200\r\n\r\n");
        QCOMPARE(other->get(lock).status, 409);
        QElapsedTimer t;
        t.start();
        VxReply cut;
        while (!cut.received && t.elapsed() < 8000) {
            holder->sendRaw("d");
            cut = holder->read(250);
        }
        QVERIFY(setLimits(server, "request=30000&bodywindow=60000"));
        QVERIFY(cut.received);
        QCOMPARE(cut.status, 408);
        QTRY_COMPARE(other->get(lock).status, 200);
    }
};
OST_TEST(VxServerReadRights)

#include "tst_hostileclient.moc"
