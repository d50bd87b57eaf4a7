#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QFile>
#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// A vital signs page as faxed: the weight and the systolic pressure are
// written into their boxes.
QByteArray vitalsPage()
{
    return seedFile("studies/254/images/2612_0015002.png");
}

QByteArray percent(const QByteArray &text)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(text));
}

// The fields of the first line of the tag in a page's lines.
QList<QByteArray> fieldsOf(const QByteArray &lines, const QByteArray &tag)
{
    for (const QByteArray &line : lines.split('\n'))
        if (line.startsWith(tag))
            return line.mid(tag.size()).split('|');
    return {};
}

// The blinded values of the seed's vital signs page 1001/1/2, and its stamps.
const QByteArray weight = "72.5";
const QByteArray systolic = "128";
const QByteArray seedStamp = "monitor 26/11/02 10:00:00";

} // namespace

// A hostile client's writes on the stand-in, as each demo login: what a
// write path answers carries no value the reader may not see, a changed
// line's stamps are the server's, a key change is held to what a save of
// its line may write, image names are given only by the pages and sessions
// that may give them, and every refusal leaves the store and the files as
// they were.
class VxServerHostileWrites : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // The image review made a document attached by the site user the page's
    // primary image: the reply blanks the weight and the systolic pressure
    // as getrecord does, and the review's stamp is the server's.
    void imageReviewRepliesAsTheReaderReads()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray doc = ost::sequencePrefix(*site) + "001";
        QCOMPARE(site->post("/DEdid?cmd=attachsecondary&imageid=" + percent(doc) + "&format=pdf&" + keys,
                         seedFile("studies/254/files/sas/demog.sas"))
                     .status,
            200);
        const QByteArray review
            = "d|2|1|" + doc + "|254|2|1|1001|05/11/2026|||35|0|2|" + seedStamp + "|forged 01/01/01 00:00:00|\r\n";
        const VxReply r = site->post("/DEdid?cmd=putrecord&" + keys, review);
        QCOMPARE(r.status, 200);
        const QList<QByteArray> reply = fieldsOf(r.body, "d|");
        QCOMPARE(reply.value(2), doc);
        QCOMPARE(reply.value(8), QByteArray());
        QCOMPARE(reply.value(9), QByteArray());
        QVERIFY2(!r.body.contains(weight) && !r.body.contains(QByteArray("|" + systolic + "|")), r.body.constData());

        const QList<QByteArray> stored = fieldsOf(server->storedPage(keys), "d|");
        QCOMPARE(stored.value(2), doc);
        QCOMPARE(stored.value(8), weight);
        QCOMPARE(stored.value(13), seedStamp);
        QVERIFY2(stored.value(14).startsWith("siteuser "), stored.value(14).constData());
        // The old primary is kept as a secondary; the reply to getrecord as
        // the site user blanks it too.
        const QByteArray read = site->get("/DEdid?cmd=getrecord&" + keys).body;
        QVERIFY(read.contains("\ni|4|1|2645R0001002|"));
        QVERIFY2(!read.contains(weight), read.constData());
    }

    // An image name is the login's that `sequence` gave it. The site user's
    // images under the prefix the monitor is given next, in each form of
    // its names, are refused with nothing stored, so the monitor's document
    // import stores its image and files the page naming it. The site user
    // stores under its own prefix from a second session of its login too,
    // and what one login stores ahead of its pages is bounded: past it the
    // next image waits for a save that names one of them.
    void imageNamesAreTheLoginsTheyWereGiven()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        auto monitor = session(*server, QStringLiteral("monitor"));
        auto reviewer = session(*server, QStringLiteral("reviewer"));
        QVERIFY(site && monitor && reviewer);
        const QByteArray mine = ost::sequencePrefix(*site, false);
        QCOMPARE(mine.size(), 9);
        const QByteArray next = mine.left(5) + QByteArray::number(mine.mid(5).toInt() + 1).rightJustified(4, '0');
        const QByteArray planted = png();
        auto store = [](VxHttpClient &c, const QByteArray &name, const QByteArray &bytes) {
            return c.post("/DEdid?cmd=putimage&format=png&imageid=" + percent(name), bytes).status;
        };
        auto attach = [](VxHttpClient &c, const QByteArray &name, const QByteArray &bytes) {
            return c
                .post("/DEdid?cmd=attachsecondary&format=png&id=1001&visit=1&plate=2&imageid=" + percent(name), bytes)
                .status;
        };
        const DataState before = dataState(*server);
        for (const QByteArray &name : QList<QByteArray> { next + "001", QByteArray(next).replace(4, 1, "/") + "001",
                 QByteArray(next).replace(4, 1, "_") + "002" })
            QCOMPARE(store(*site, name, planted), 403);
        QCOMPARE(attach(*site, QByteArray(next).replace(4, 1, "/") + "003", planted), 403);
        QCOMPARE(changes(before, dataState(*server)), QString());

        // The monitor's document import under the prefix it is given.
        const QByteArray given = ost::sequencePrefix(*monitor);
        QCOMPARE(given, QByteArray(next).replace(4, 1, "/"));
        QCOMPARE(store(*monitor, given + "001", vitalsPage()), 200);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=3001&visit=4&plate=2",
                         "d|1|1|" + given + "001|254|2|4|3001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(monitor->get("/DEdid?cmd=getimage&imageid=" + percent(given + "001")).body, vitalsPage());
        QCOMPARE(attach(*monitor, given + "002", vitalsPage()), 200);
        QCOMPARE(reviewer->get("/DEdid?cmd=getimage&imageid=" + percent(given + "002")).body, vitalsPage());

        // The site user's own names, from another session of its login.
        auto again = session(*server, QStringLiteral("siteuser"));
        QVERIFY(again);
        QCOMPARE(store(*again, mine + "001", planted), 200);
        QCOMPARE(attach(*site, QByteArray(mine).replace(4, 1, "/") + "002", planted), 200);
        for (int i = 3; i < 66; ++i)
            QCOMPARE(store(*site, mine + QByteArray::number(i).rightJustified(3, '0'), planted), 200);
        const DataState full = dataState(*server);
        const VxReply refused
            = site->post("/DEdid?cmd=putimage&format=png&imageid=" + percent(mine + "066"), planted);
        QCOMPARE(refused.status, 403);
        QVERIFY2(refused.reason.contains("no page names yet"), refused.reason.constData());
        QCOMPARE(changes(full, dataState(*server)), QString());
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1006&visit=0&plate=1",
                         "d|1|1|" + mine + "001|254|1|0|1006|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(store(*site, mine + "066", planted), 200);
    }

    // A name claimed before its image is stored: the site user may give its
    // own page only a name of its session's sequence (or an image it may
    // read), and an image reached through its page is covered for every
    // page that carries it, another site's page among them.
    void imageNamesClaimedEarlyOpenNothing()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        auto monitor = session(*server, QStringLiteral("monitor"));
        auto reviewer = session(*server, QStringLiteral("reviewer"));
        QVERIFY(site && monitor && reviewer);
        auto own = [](const QByteArray &image) -> QByteArray {
            return "d|1|1|" + image + "|254|1|0|1006|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        };
        // A name nobody gave the session, for an image not stored: refused.
        const DataState before = pageState(*server);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1006&visit=0&plate=1", own("2653/4444001")).status, 403);
        QCOMPARE(changes(before, pageState(*server)), QString());

        const QByteArray name = ost::sequencePrefix(*site) + "001";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1006&visit=0&plate=1", own(name)).status, 200);
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + percent(name);
        QCOMPARE(
            monitor->post("/DEdid?cmd=putimage&imageid=" + percent(name) + "&format=png", vitalsPage()).status, 200);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=3001&visit=4&plate=2",
                         "d|1|1|" + name + "|254|2|4|3001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(site->get("/DEdid?cmd=getrecord&id=3001&visit=4&plate=2").status, 403);
        const VxReply seen = site->get(get);
        QCOMPARE(seen.status, 200);
        QVERIFY(seen.body != vitalsPage());
        // Covered as for the reviewer, who reads the site 3 page without the
        // blinded right.
        QCOMPARE(seen.body, reviewer->get(get).body);
        QCOMPARE(monitor->get(get).body, vitalsPage());
    }

    // A user who may not read an image is refused alike before and after
    // it is stored: the answer never tells when it arrives.
    void aRefusedImageNeverTellsWhenItArrives()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(site && monitor);
        const QByteArray name = ost::sequencePrefix(*monitor) + "001";
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=3001&visit=5&plate=2",
                         "d|1|1|" + name + "|254|2|5|3001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                     .status,
            200);
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + percent(name);
        const VxReply early = site->get(get);
        QCOMPARE(
            monitor->post("/DEdid?cmd=putimage&imageid=" + percent(name) + "&format=png", vitalsPage()).status, 200);
        const VxReply late = site->get(get);
        QCOMPARE(early.status, 403);
        QCOMPARE(late.status, 403);
        QCOMPARE(late.reason, early.reason);
        QVERIFY(late.body.isEmpty());
    }

    // changekeys is held to what a putrecord of its line may write: the
    // site user (levels 1 to 2) may not give a page level 7 or a status no
    // page has, nor forge its stamps; a refused one writes nothing.
    void keyChangesWriteOnlyWhatASaveMay_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        const QByteArray page = "|2645R0001001|254|1|0|1001|ABC|12/03/1970|2|1|09:30|";
        const QByteArray forged = "forged 01/01/01 00:00:00|nobody 01/01/01 00:00:00|\r\n";
        QTest::newRow("level 7") << "d|2|7" + page + "2|" + forged << 403;
        QTest::newRow("deleted status") << "d|7|1" + page + "7|" + forged << 403;
        QTest::newRow("hidden status") << "d|9|1" + page + "9|" + forged << 403;
        QTest::newRow("level 2, forged stamps") << "d|2|2" + page + "2|" + forged << 200;
    }
    void keyChangesWriteOnlyWhatASaveMay()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const DataState before = pageState(*server);
        const VxReply r = site->post("/DEdid?cmd=changekeys&id=1001&visit=0&plate=1&reason=x", line);
        QCOMPARE(r.status, status);
        if (status != 200) {
            QCOMPARE(changes(before, pageState(*server)), QString());
            return;
        }
        const QList<QByteArray> stored = fieldsOf(server->storedPage("id=1001&visit=0&plate=1"), "d|");
        QCOMPARE(stored.value(1), QByteArray("2"));
        QCOMPARE(stored.value(13), seedStamp);
        QVERIFY2(stored.value(14).startsWith("siteuser "), stored.value(14).constData());
        QCOMPARE(fieldsOf(r.body, "d|"), stored);
    }

    // QC report 118789, stored with its control number "0000118789", saved
    // at level 2: whatever width the line gives a key of the request's
    // number, the page keeps its keys as stored; another number or any
    // other text is refused and writes nothing.
    void aSavedLineKeepsItsKeysAsStored_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("status");
        const QByteArray stored = "254|501|1|0000118789";
        QTest::newRow("as stored") << stored << 200;
        QTest::newRow("plain number") << QByteArray("254|501|1|118789") << 200;
        QTest::newRow("padded visit") << QByteArray("254|501|01|00118789") << 200;
        QTest::newRow("signed number") << QByteArray("254|501|1|+118789") << 200;
        QTest::newRow("another number") << QByteArray("254|501|1|0000118790") << 500;
        QTest::newRow("not a number") << QByteArray("254|501|1|118789x") << 500;
    }
    void aSavedLineKeepsItsKeysAsStored()
    {
        QFETCH(QByteArray, keys);
        QFETCH(int, status);
        const QByteArray stored = "254|501|1|0000118789";
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray page = "id=118789&visit=1&plate=501";
        const DataState before = pageState(*server);
        const QByteArray line = "d|1|2|2612/0501001|" + keys + "|1|261105|1|*|*|\r\n";
        const VxReply r = monitor->post("/DEdid?cmd=putrecord&" + page, line);
        QCOMPARE(r.status, status);
        if (status != 200) {
            QCOMPARE(changes(before, pageState(*server)), QString());
            return;
        }
        const QByteArray read = server->storedPage(page);
        const QByteArray head = "d|1|2|2612/0501001|" + stored + "|1|261105|1|";
        QVERIFY2(read.startsWith(head), read.constData());
        QVERIFY2(r.body.startsWith(head), r.body.constData());
    }

    // A page moved to a plate of another length keeps its creation stamp.
    void aPageMovedToAnotherPlateKeepsItsCreation()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        // Changed once, so that its two stamps differ.
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1",
                         "d|1|1|2645R0001001|254|1|0|1001|ABD|12/03/1970|2|1|09:30|1|" + seedStamp + "|*|\r\n")
                     .status,
            200);
        const QByteArray line = "d|1|1|2645R0001001|254|3|5|1001|||||||1|*|*|\r\n";
        QCOMPARE(monitor->post("/DEdid?cmd=changekeys&id=1001&visit=0&plate=1&reason=x", line).status, 200);
        const QList<QByteArray> there = fieldsOf(server->storedPage("id=1001&visit=5&plate=3"), "d|");
        QCOMPARE(there.size(), 17); // sixteen fields and the closing bar
        QCOMPARE(there.value(14), seedStamp);
        QVERIFY2(there.value(15).startsWith("monitor ") && there.value(15) != seedStamp, there.value(15).constData());
    }

    // A secondary image moved to other keys takes the values its own line
    // holds for the fields the user may not see, not the ones the line sent
    // names; the reply blanks them; a level the user may not write is
    // refused with nothing written.
    void aMovedSecondaryKeepsItsBlindedValues()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray doc = ost::sequencePrefix(*site) + "001";
        QCOMPARE(site->post("/DEdid?cmd=attachsecondary&imageid=" + percent(doc) + "&format=pdf&id=1001&visit=1&plate=2",
                         seedFile("studies/254/files/sas/demog.sas"))
                     .status,
            200);
        const QByteArray target = "/DEdid?cmd=changekeys&id=1001&visit=1&plate=2&reason=x";
        auto line = [&doc](const char *level) -> QByteArray {
            return "d|3|" + QByteArray(level) + "|" + doc + "|254|2|6|1001|05/11/2026|99.9|199|35|0|3|*|*|\r\n";
        };
        const DataState before = pageState(*server);
        QCOMPARE(site->post(target, line("7")).status, 403);
        QCOMPARE(changes(before, pageState(*server)), QString());

        const VxReply moved = site->post(target, line("2"));
        QCOMPARE(moved.status, 200);
        QVERIFY2(!moved.body.contains(weight) && !moved.body.contains("99.9"), moved.body.constData());
        const QList<QByteArray> there = fieldsOf(server->storedPage("id=1001&visit=6&plate=2"), "d|");
        QCOMPARE(there.value(2), doc);
        QCOMPARE(there.value(8), weight);
        QCOMPARE(there.value(9), systolic);
        QVERIFY2(there.value(14).startsWith("siteuser "), there.value(14).constData());
        QVERIFY(!server->storedPage("id=1001&visit=1&plate=2").contains(doc));
    }

    // putimage and attachsecondary store an image only under a name that no
    // page carries or that every page carrying it lets the user change;
    // "0000/0000000", the name of every lost or imageless page, never.
    void imagesAreStoredOnlyUnderNamesTheUserMayWrite_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::newRow("another site's page")
            << QStringLiteral("siteuser") << QByteArray("putimage&imageid=2645R0001006&format=png")
            << QStringLiteral("2645R0001006.png") << 403;
        QTest::newRow("attached under its name")
            << QStringLiteral("siteuser")
            << QByteArray("attachsecondary&imageid=2645R0001006&format=png&id=1001&visit=1&plate=2")
            << QStringLiteral("2645R0001006.png") << 403;
        QTest::newRow("no image") << QStringLiteral("monitor")
                                  << QByteArray("putimage&imageid=0000%2F0000000&format=png")
                                  << QStringLiteral("0000_0000000.png") << 403;
        QTest::newRow("a page the monitor may change")
            << QStringLiteral("monitor") << QByteArray("putimage&imageid=2645R0001006&format=png")
            << QStringLiteral("2645R0001006.png") << 200;
    }
    void imagesAreStoredOnlyUnderNamesTheUserMayWrite()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(QString, file);
        QFETCH(int, status);
        auto c = session(*server, login);
        QVERIFY(c);
        const DataState before = pageState(*server);
        QCOMPARE(c->post("/DEdid?cmd=" + target, vitalsPage()).status, status);
        const QString path = server->dataDir() + QStringLiteral("/studies/254/images/") + file;
        QCOMPARE(QFile::exists(path), status == 200);
        if (status != 200)
            QCOMPARE(changes(before, pageState(*server)), QString());
    }

    // A changed line names who changed it, whatever stamps it carries: a
    // line already stored keeps its creation stamp, and its modification
    // stamp (both of a new line) is the session's.
    void changedLinesAreStampedByTheServer_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("created");
        QTest::addColumn<QByteArray>("storedCreation");
        const QByteArray forged = "forged 01/01/01 00:00:00|nobody 01/01/01 00:00:00|";
        QTest::newRow("stored record") << QStringLiteral("siteuser") << QByteArray("id=1001&visit=0&plate=1")
                                       << "d|1|1|2645R0001001|254|1|0|1001|ABD|12/03/1970|2|1|09:30|1|" + forged
                + "\r\n" << QByteArray("d|")
                                       << 13 << seedStamp;
        // A user without the import right: its new record is the session's
        // whatever stamps it carries.
        QTest::newRow("new record") << QStringLiteral("siteuser") << QByteArray("id=1001&visit=9&plate=2")
                                    << "d|1|1|0000/0000000|254|2|9|1001|10/11/2026|70|120|40|0|1|" + forged + "\r\n"
                                    << QByteArray("d|") << 13 << QByteArray();
        QTest::newRow("stored reason") << QStringLiteral("monitor") << QByteArray("id=1001&visit=1&plate=2")
                                       << "r|1|1|0000/0000000|254|2|1|1001|7|OTH|Measured three times|" + forged
                + "\r\n" << QByteArray("r|")
                                       << 10 << QByteArray("siteuser 26/11/05 11:00:00");
        QTest::newRow("new query") << QStringLiteral("monitor") << QByteArray("id=1001&visit=1&plate=2")
                                   << "q|1|1|0000/0000000|254|2|1|1001|8|1||||Systolic|128|4|1|Please check||" + forged
                + "forged 01/01/01 00:00:00|1|\r\n"
                                   << QByteArray("q|") << 18 << QByteArray();
    }
    void changedLinesAreStampedByTheServer()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, tag);
        QFETCH(int, created);
        QFETCH(QByteArray, storedCreation);
        auto c = session(*server, login);
        QVERIFY(c);
        QCOMPARE(c->post("/DEdid?cmd=putrecord&" + keys, body).status, 200);
        const QByteArray page = server->storedPage(keys);
        QList<QByteArray> line;
        for (const QByteArray &l : page.split('\n'))
            if (line.isEmpty() && l.startsWith(tag) && (tag != "q|" || l.contains("|Please check|")))
                line = l.mid(tag.size()).split('|');
        QVERIFY2(!line.isEmpty(), page.constData());
        const QByteArray by = login.toUtf8() + ' ';
        if (storedCreation.isEmpty())
            QVERIFY2(line.value(created).startsWith(by), line.value(created).constData());
        else
            QCOMPARE(line.value(created), storedCreation);
        QVERIFY2(line.value(created + 1).startsWith(by), line.value(created + 1).constData());
        if (tag == "q|")
            QVERIFY2(line.value(created + 2).startsWith(by), line.value(created + 2).constData());
        QVERIFY2(!page.contains("forged") && !page.contains("nobody"), page.constData());
    }

    // A photo attached to a page keeps its own pixels for a reader without
    // the blinded right; the page's own image is covered.
    void anAttachedPhotoKeepsItsPixels()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        auto reviewer = session(*server, QStringLiteral("reviewer"));
        QVERIFY(monitor && reviewer);
        const QByteArray photo = vitalsPage();
        const QByteArray name = percent(ost::sequencePrefix(*monitor) + "001");
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=attachsecondary&imageid=" + name + "&format=png&id=1001&visit=1&plate=2", photo)
                     .status,
            200);
        const VxReply shown = reviewer->get("/DEdid?cmd=getimage&imageid=" + name);
        QCOMPARE(shown.status, 200);
        QCOMPARE(shown.body, photo);
    }

    // A report whose "#" header names no plate still has the values of a
    // masked or hidden field blanked for a reader without the right, by the
    // field's name or its position; other fields stay.
    void aReportWithoutAPlateColumnBlanksBlindedFields()
    {
        QFile perms(server->dataDir() + QStringLiteral("/studies/254/perms/reviewer.xml"));
        QVERIFY(perms.open(QIODevice::ReadOnly));
        QByteArray xml = perms.readAll();
        perms.close();
        QVERIFY(xml.contains("<REPORTS></REPORTS>"));
        xml.replace("<REPORTS></REPORTS>", "<REPORTS>*</REPORTS>");
        QVERIFY(perms.open(QIODevice::WriteOnly | QIODevice::Truncate));
        perms.write(xml);
        perms.close();
        QFile report(server->dataDir() + QStringLiteral("/studies/254/reports/vxreport/VX_changes"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("# pid|visit|field|old|new\n"
                     "1001|1|WEIGHT|72.5|73.0\n"
                     "1001|1|10|128|130\n"
                     "1001|1|VISDATE|05/11/2026|06/11/2026\n");
        report.close();
        auto reviewer = session(*server, QStringLiteral("reviewer"));
        QVERIFY(reviewer);
        const VxReply r = reviewer->get("/DEdid?cmd=run&type=vxreport&name=VX_changes&param=");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body,
            QByteArray("# pid|visit|field|old|new\n"
                       "1001|1|WEIGHT||\n"
                       "1001|1|10||\n"
                       "1001|1|VISDATE|05/11/2026|06/11/2026\n"));
    }

    // A page lock is granted only to a user who may change something on the
    // page: the site user replies to queries, but not on a page at level 4,
    // which it may not see; such a refusal keeps no one else off it.
    void noLockOnAPageAtALevelNotSeen()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(site && monitor);
        QCOMPARE(site->get("/DEdid?cmd=lock&id=1002&visit=0&plate=1").status, 403);
        QCOMPARE(monitor->get("/DEdid?cmd=lock&id=1002&visit=0&plate=1").status, 200);
        // A page at a level it sees, it may lock.
        QCOMPARE(site->get("/DEdid?cmd=lock&id=1001&visit=0&plate=1").status, 200);
    }

    // A 200 MiB page body, one record line or query lines without end, is
    // refused, and the server holds it about once while it reads it.
    void aPageBodyCostsAboutItsSize()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer keeps freed memory, so the server's peak tells nothing here");
#endif
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const qint64 size = 200 * 1024 * 1024;
        const QByteArray target = "/DEdid?cmd=putrecord&id=1001&plate=1&visit=0";
        const QByteArray before = server->storedPage("id=1001&plate=1&visit=0");
        QByteArray line = "d|1|1|0000/0000000|254|1|0|1001|";
        line += QByteArray(size - line.size() - 3, 'x') + "|\r\n";
        const QByteArray query = "q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|Please check||*|*||1|\r\n";
        QByteArray queries;
        queries.reserve(size);
        while (queries.size() + query.size() <= size)
            queries += query;
        for (const QByteArray *body : { &line, &queries }) {
            const qint64 pid = server->processId();
            QVERIFY(resetPeak(pid));
            const qint64 start = peakKiB(pid, "VmRSS:");
            QVERIFY(start > 0);
            QCOMPARE(monitor->post(target, *body).status, 413);
            const qint64 grown = peakKiB(pid) - start;
            QVERIFY2(grown < size / 1024 * 3 / 2, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
        }
        QCOMPARE(server->storedPage("id=1001&plate=1&visit=0"), before);
    }
};

OST_TEST(VxServerHostileWrites)
#include "tst_hostilewrites.moc"
