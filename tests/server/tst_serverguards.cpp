#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <sqlite3.h>
#include <zlib.h>

#include <csignal>

#include <sys/types.h>

using ost::VxReply;
using ost::VxServerProcess;

namespace {

// How long a test waits for a reply whose work grows with the machine's
// load (a body of hundreds of MiB inflated): as long as the suite's own
// limit of a class, never a pace of its own.
constexpr int replyWaitMs = 300 * 1000;

bool dataFileExists(const VxServerProcess &server, const QString &relative)
{
    return QFileInfo::exists(server.dataDir() + QLatin1Char('/') + relative);
}

// A body in qCompress form that inflates to that many zero bytes, made a
// mebibyte at a time; the length it claims is its own or the one given.
QByteArray zeroBomb(qint64 inflated, qint64 claimed = -1)
{
    z_stream z {};
    deflateInit(&z, 9);
    const QByteArray chunk(1024 * 1024, '\0');
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(claimed < 0 ? inflated : claimed), out.data());
    char buffer[64 * 1024];
    for (qint64 left = inflated; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const qint64 n = qMin<qint64>(left, chunk.size());
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
            z.avail_in = uInt(n);
            left -= n;
        }
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = deflate(&z, Z_FINISH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    deflateEnd(&z);
    return out;
}

} // namespace

// What the stand-in refuses as the real server would: rights on page
// images, SAS jobs and batch files, bodies too large once inflated, names
// that hold "|", and secrets written to disk.
class VxServerGuards : public VxServerTest
{
    Q_OBJECT

private slots:
    // A page image goes to those who may read a page that carries it, as
    // primary or secondary image; a new page not yet filed to those who
    // work the Faxes tab; backgrounds to every user of the study.
    void pageImagesFollowThePagesThatCarryThem()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(monitor && site);
        // Images on pages the site user can and cannot read: its own site's
        // vital signs page (level 1) and patient 1002's page at level 4.
        QCOMPARE(
            monitor->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0009101&format=png&id=1001&visit=1&plate=2", png())
                .status,
            200);
        QCOMPARE(
            monitor->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0009102&format=png&id=1002&visit=0&plate=1", png())
                .status,
            200);
        // An image stored that no page carries yet.
        QCOMPARE(monitor->post("/DEdid?cmd=putimage&imageid=2612%2F0007777&format=png", png()).status, 200);

        const struct
        {
            const char *image;
            int monitorStatus;
            int siteStatus;
        } cases[] = {
            { "2612%2F0001002", 200, 403 }, // site 3's primary image
            { "2612%2F0004001", 200, 403 }, // site 3's page with a secondary
            { "2612%2F0004002", 200, 403 }, // and that secondary image
            { "2612%2F0501001", 200, 403 }, // a plate the site user may not see
            { "2612%2F0009101", 200, 200 }, // a secondary image of site 1
            { "2612%2F0009102", 200, 403 }, // on a page at a level not seen
            { "2612%2F0015001", 200, 403 }, // a new page: the Faxes tab only
            { "2612%2F0009999", 403, 403 }, // no page carries it (and no image)
            { "2612%2F0007777", 403, 403 }, // stored, no page carries it: alike
            { "%24plt001", 200, 200 }, // a background
            { "%24plt002_v1", 200, 200 }, // a background by its suffix
        };
        for (const auto &c : cases) {
            const QByteArray target = QByteArray("/DEdid?cmd=getimage&imageid=") + c.image;
            const VxReply m = monitor->get(target);
            const VxReply s = site->get(target);
            QVERIFY2(m.status == c.monitorStatus, c.image);
            QVERIFY2(s.status == c.siteStatus, c.image);
            QVERIFY2(s.status == 200 || s.body.isEmpty(), c.image);
            // High resolution asks the same right.
            QVERIFY2(site->get(target + "&hdimage").status == c.siteStatus, c.image);
        }
        // The getrecord of the same page is refused alike.
        QCOMPARE(site->get("/DEdid?cmd=getrecord&id=3001&visit=0&plate=1").status, 403);
    }

    // A page's image is found by the page that names it now: a page saved
    // without its image (no received page's image kept as a secondary)
    // leaves it carried by no page.
    void imagesFollowThePagesThatNameThemNow()
    {
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        const QByteArray target = "/DEdid?cmd=putrecord&id=1001&visit=13&plate=1";
        auto page = [](const QByteArray &image) -> QByteArray {
            return "d|1|1|" + image + "|254|1|13|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        };
        // Two images stored under names of the session's sequence.
        const QByteArray prefix = ost::sequencePrefix(*site);
        const QByteArray first = prefix + "401", second = prefix + "402";
        auto get = [&](const QByteArray &image) {
            return site->get("/DEdid?cmd=getimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(image)))
                .status;
        };
        for (const QByteArray &image : { first, second })
            QCOMPARE(site->post("/DEdid?cmd=putimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(image))
                                 + "&format=png",
                             png())
                         .status,
                200);
        QCOMPARE(site->post(target, page(first)).status, 200);
        QCOMPARE(get(first), 200);
        // The same image saved again keeps it the page's.
        QCOMPARE(site->post(target, page(first)).status, 200);
        QCOMPARE(get(first), 200);
        // Saved with no image, the page carries none; then it carries the
        // other image alone.
        QCOMPARE(site->post(target, page("0000/0000000")).status, 200);
        QCOMPARE(get(first), 403);
        QCOMPARE(get(second), 403);
        QCOMPARE(site->post(target, page(second)).status, 200);
        QCOMPARE(get(second), 200);
        QCOMPARE(get(first), 403);
    }

    // The queue of new pages is read as its files stand at each request:
    // a page taken out of it by another hand is no longer a Faxes tab
    // user's to read, and is again once put back.
    void theQueueOfNewPagesIsReadAsItStands()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QByteArray target = "/DEdid?cmd=getimage&imageid=2612%2F0015001";
        QCOMPARE(monitor->get(target).status, 200);
        QFile removed(server.dataDir() + QStringLiteral("/studies/254/incoming.removed"));
        QVERIFY(!removed.exists());
        QVERIFY(removed.open(QIODevice::WriteOnly));
        removed.write("2612/0015001\n");
        removed.close();
        QCOMPARE(monitor->get(target).status, 403);
        QVERIFY(removed.remove());
        QCOMPARE(monitor->get(target).status, 200);
    }

    // A store laid out before records kept their image beside the line is
    // read as it was, and its pages' images keep their rights: the monitor
    // reads site 3's primary and secondary images, the site user may not
    // name them on its page.
    void anOlderStoreKeepsItsPagesImageRights()
    {
        VxServerProcess old;
        QString error;
        QVERIFY2(old.start(&error), qPrintable(error));
        const QByteArray keys = "id=3001&visit=0&plate=1";
        const QByteArray page = old.storedPage(keys);
        QVERIFY(page.contains("|2612/0001002|"));
        old.stop();
        QVERIFY(onStore(old,
            "DROP INDEX records_image; DROP INDEX secondary_image; ALTER TABLE records DROP COLUMN image;"));
        QByteArray columns;
        QVERIFY(onStore(old, "SELECT count(*) FROM pragma_table_info('records') WHERE name='image'", &columns));
        QCOMPARE(columns, QByteArray("0"));
        QVERIFY2(old.restart(&error), qPrintable(error));

        QCOMPARE(old.storedPage(keys), page);
        auto monitor = ost::studySession(old.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(old.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(monitor && site);
        QCOMPARE(monitor->get("/DEdid?cmd=getimage&imageid=2612%2F0001002").status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=getimage&imageid=2612%2F0004002").status, 200);
        for (const char *image : { "2612/0001002", "2612/0004002" })
            QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=14&plate=1",
                             "d|1|1|" + QByteArray(image) + "|254|1|14|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n")
                         .status,
                403);
        QVERIFY(old.storedPage("id=1001&visit=14&plate=1").isEmpty());
    }

    // A page names only an image it may carry: a save, a key change, an
    // image review or a page sent to the router that names an image of a
    // page the user may not read (site 3's, or a secondary of a page at a
    // level it may not see) is refused and leaves the pages, the router's
    // queue and the image's rights as they were. An image just stored, no
    // page carrying it yet, may be named.
    void pagesNameOnlyImagesTheUserMayRead_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("image");
        const QByteArray screening = "|254|1|%1|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        auto page = [&](const char *image, int visit) -> QByteArray {
            return "d|1|1|" + QByteArray(image) + QByteArray(screening).replace("%1", QByteArray::number(visit));
        };
        QTest::newRow("new page") << QByteArray("putrecord&id=1001&visit=6&plate=1") << page("2612/0004001", 6)
                                  << QByteArray("id=1001&visit=6&plate=1") << QByteArray("2612/0004001");
        QTest::newRow("stored page") << QByteArray("putrecord&id=1001&visit=0&plate=1") << page("2612/0004001", 0)
                                     << QByteArray("id=1001&visit=0&plate=1") << QByteArray("2612/0004001");
        QTest::newRow("key change") << QByteArray("changekeys&id=1001&visit=0&plate=1&reason=x")
                                    << page("2612/0004001", 7) << QByteArray("id=1001&visit=0&plate=1")
                                    << QByteArray("2612/0004001");
        QTest::newRow("image review") << QByteArray("putrecord&id=1001&visit=9&plate=1") << page("2612/0004001", 9)
                                      << QByteArray("id=1001&visit=9&plate=1") << QByteArray("2612/0004001");
        QTest::newRow("secondary of a page not seen")
            << QByteArray("changekeys&id=1002&visit=0&plate=1&reason=x") << page("2612/0009202", 8)
            << QByteArray("id=1001&visit=8&plate=1") << QByteArray("2612/0009202");
        QTest::newRow("page sent to the router")
            << QByteArray("newrouterimage&info=2612.0004001%7Csent%7C%7C%7C%7C&useserverimage") << QByteArray()
            << QByteArray("id=1001&visit=0&plate=1") << QByteArray("2612/0004001");
    }
    void pagesNameOnlyImagesTheUserMayRead()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, image);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(monitor && site);
        // A site 1 page filed from a received image, and a secondary image
        // on patient 1002's page at level 4.
        const QByteArray received = "id=1001&visit=9&plate=1";
        if (server.storedPage(received).isEmpty()) {
            const QByteArray name = ost::sequencePrefix(*monitor) + "201";
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=putimage&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(name))
                                 + "&format=png",
                             png())
                         .status,
                200);
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=putrecord&" + received,
                             "d|1|1|" + name + "|254|1|9|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n")
                         .status,
                200);
            QCOMPARE(monitor
                         ->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0009202&format=png&id=1002&visit=0&plate=1",
                             png())
                         .status,
                200);
        }
        const QByteArray getImage = "/DEdid?cmd=getimage&imageid=" + QUrl::toPercentEncoding(QString::fromUtf8(image));
        QCOMPARE(site->get(getImage).status, 403);
        const QByteArray before = server.storedPage(keys);
        const QByteArray queued = dataFile(server, QStringLiteral("router/pages"));

        QCOMPARE(site->post("/DEdid?cmd=" + target, body).status, 403);
        QCOMPARE(server.storedPage(keys), before);
        QVERIFY(!server.storedPage("id=1001&visit=6&plate=1").contains(image));
        QCOMPARE(dataFile(server, QStringLiteral("router/pages")), queued);
        QCOMPARE(site->get(getImage).status, 403);
    }

    // The saved lists answered are the selected study's; asked for another
    // study (one the site user has no role in), they are refused.
    void savedListsAreTheSelectedStudys()
    {
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        QCOMPARE(site->get("/DEdid?cmd=studyinfo&info=tasks").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=studyinfo&info=tasks&study=254").status, 200);
        const VxReply other = site->get("/DEdid?cmd=studyinfo&info=tasks&study=255");
        QCOMPARE(other.status, 403);
        QVERIFY(other.body.isEmpty());
    }

    // A batch log naming a file of the machine as an entity never brings the
    // file into the HTML; the attributes a run's log declares are read.
    void batchLogsReadNoFiles()
    {
        QFile secret(server.dataDir() + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET-MARKER\n");
        secret.close();
        const QByteArray log = "<?xml version=\"1.0\"?>\n<!DOCTYPE BATCHLOG [<!ENTITY x SYSTEM \"file://"
            + QFile::encodeName(secret.fileName()) + "\">]>\n<BATCHLOG n=\"b\"><STUDY>&x;</STUDY></BATCHLOG>\n";
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const VxReply r = monitor->post("/DEdid?cmd=getbatchhtml&xsl=batchlog.xsl", log);
        QVERIFY2(r.status == 400 && r.reason.contains("declares an entity"), r.reason.constData());
        QVERIFY(!qUncompress(r.body).contains("SECRET-MARKER"));
        // A run's log, its attributes declared, is still made HTML.
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=getbatchhtml&xsl=batchlog.xsl",
                         dataFile(server, QStringLiteral("studies/254/files/batchlog/nightly.log")))
                     .status,
            200);
    }

    // A stored image is never joined by another of its id: not in another
    // format (read in its place by a request without a format) nor as its
    // high-resolution form ("_hd", which the high-resolution view prefers).
    void storedImagesKeepTheirId_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file");
        QTest::newRow("other format") << QByteArray("putimage&imageid=2612%2F0015002&format=jpg") << 409
                                      << "2612_0015002.jpg";
        QTest::newRow("high resolution") << QByteArray("putimage&imageid=2612%2F0004001_hd&format=png") << 500
                                         << "2612_0004001_hd.png";
        QTest::newRow("secondary in another format")
            << QByteArray("attachsecondary&imageid=2612%2F0015002&format=jpg&id=1001&visit=0&plate=1") << 409
            << "2612_0015002.jpg";
        QTest::newRow("secondary in high resolution")
            << QByteArray("attachsecondary&imageid=2612%2F0015002_hd&format=png&id=1001&visit=0&plate=1") << 500
            << "2612_0015002_hd.png";
    }
    void storedImagesKeepTheirId()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, file);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        const QByteArray page = server.storedPage("id=1001&visit=0&plate=1");
        QTEST(site->post("/DEdid?cmd=" + target, png()).status, "status");
        QVERIFY(!dataFileExists(server, QStringLiteral("studies/254/images/") + file));
        QCOMPARE(server.storedPage("id=1001&visit=0&plate=1"), page);
    }

    // An image the client has just stored under a name of its session's
    // sequence may be named.
    void anImageJustStoredMayBeNamed()
    {
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        const QByteArray name = ost::sequencePrefix(*site) + "301";
        const QByteArray id = QUrl::toPercentEncoding(QString::fromLatin1(name));
        QCOMPARE(site->post("/DEdid?cmd=putimage&imageid=" + id + "&format=png", png()).status, 200);
        const QByteArray page = "d|1|1|" + name + "|254|1|11|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=11&plate=1", page).status, 200);
        QCOMPARE(site->get("/DEdid?cmd=getimage&imageid=" + id).status, 200);
    }

    // SAS jobs need the tool of the SAS jobs window to be stored, created,
    // changed, deleted and run; batch control files and logs the batch
    // right to be read and listed too; retrieval files the batch right to
    // be stored or removed.
    void filesFollowTheirTools_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("untouched");
        auto row = [](const char *name, const char *verb, const char *target, const QByteArray &body,
                       const char *untouched = "") {
            QTest::newRow(name) << QByteArray(verb) << QByteArray(target) << body << QString::fromLatin1(untouched);
        };
        const QByteArray none;
        row("sas store", "POST", "/DEdid?cmd=putfile&type=sas&name=demog.sas&compressed", qCompress("run;\n"),
            "studies/254/files/sas/demog.sas");
        row("sas create", "GET", "/DEdid?cmd=run&type=sas&name=new.sas&param=-r%20%2Ftmp&create", none);
        row("sas create all", "GET", "/DEdid?cmd=run&type=sas&name=new.sas&param=&createall", none);
        row("sas rename", "POST", "/DEdid?cmd=renamefile&type=sas", "demog.sas|other.sas\r\n",
            "studies/254/files/sas/demog.sas");
        row("sas delete", "POST", "/DEdid?cmd=deletefile&type=sas", "vitals.sas\r\n",
            "studies/254/files/sas/vitals.sas");
        row("sas run", "GET", "/DEdid?cmd=run&type=sas&name=demog.sas", none);
        row("batch control read", "GET", "/DEdid?cmd=getfile&type=batchctl&name=nightly.ctl&compress", none);
        row("batch log read", "GET", "/DEdid?cmd=getfile&type=batchlog&name=nightly.log&compress", none);
        row("batch list", "GET", "/DEdid?cmd=enumerate&type=batch", none);
        row("batch control list", "GET", "/DEdid?cmd=enumerate&type=batchctl", none);
        row("batch log list", "GET", "/DEdid?cmd=enumerate&type=batchlog", none);
        row("batch control read in the study named", "GET",
            "/DEdid?cmd=getfile&type=batchctl&name=nightly.ctl&study=254&compress", none);
        row("retrieval store", "POST", "/DEdid?cmd=putfile&type=drf&name=mine.drf&compressed", qCompress("1001|1|2|\n"),
            "studies/254/files/drf/mine.drf");
        row("retrieval delete", "POST", "/DEdid?cmd=deletefile&type=drf", "baseline.drf\r\n",
            "studies/254/files/drf/baseline.drf");
        row("retrieval rename", "POST", "/DEdid?cmd=renamefile&type=drf", "visit1.drf|v.drf\r\n",
            "studies/254/files/drf/visit1.drf");
    }

    void filesFollowTheirTools()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QString, untouched);
        const bool existed = untouched.isEmpty() || dataFileExists(server, untouched);
        const QByteArray before = untouched.isEmpty() ? QByteArray() : dataFile(server, untouched);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(site);
        const VxReply r = site->request(verb, target, body);
        QCOMPARE(r.status, 403);
        QVERIFY(!r.reason.isEmpty());
        QVERIFY(!dataFileExists(server, QStringLiteral("studies/254/files/sas/new.sas")));
        if (!untouched.isEmpty()) {
            QCOMPARE(dataFileExists(server, untouched), existed);
            QCOMPARE(dataFile(server, untouched), before);
        }
    }

    // The monitor holds every tool: the same files work for it, and the
    // retrieval files it reads are any study user's.
    void filesWorkWithTheirTools()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(monitor && site);
        QCOMPARE(monitor->get("/DEdid?cmd=getfile&type=batchctl&name=nightly.ctl&compress").status, 200);
        QVERIFY(monitor->get("/DEdid?cmd=enumerate&type=batch").body.startsWith("C|nightly.ctl\n"));
        QCOMPARE(monitor->get("/DEdid?cmd=run&type=sas&name=demog.sas").status, 200);
        QCOMPARE(
            monitor->post("/DEdid?cmd=putfile&type=drf&name=m.drf&compressed", qCompress("1001|1|2|\n")).status, 200);
        QCOMPARE(monitor->post("/DEdid?cmd=deletefile&type=drf", "m.drf\r\n").status, 200);
        QVERIFY(!dataFileExists(server, QStringLiteral("studies/254/files/drf/m.drf")));
        QCOMPARE(site->get("/DEdid?cmd=getfile&type=drf&name=visit1.drf&compress").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=enumerate&type=drf").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=getfile&type=sas&name=demog.sas&compress").status, 200);
    }

    // A name is never cut at a "|": a rename line is the old name, "|" and
    // the new name, and nothing else.
    void namesHoldingABarAreRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rename to a cut name")
            << QByteArray("/DEdid?cmd=renamefile&type=batchctl") << QByteArray("nightly.ctl|x|y\r\n");
        QTest::newRow("rename compressed") << QByteArray("/DEdid?cmd=renamefile&type=batchctl&compressed")
                                           << qCompress(QByteArray("nightly.ctl|x||\r\n"));
        QTest::newRow("rename without a new name")
            << QByteArray("/DEdid?cmd=renamefile&type=batchctl") << QByteArray("nightly.ctl\r\n");
        QTest::newRow("rename out of the folder")
            << QByteArray("/DEdid?cmd=renamefile&type=drf") << QByteArray("visit1.drf|..%2Fx\r\n");
        QTest::newRow("store") << QByteArray("/DEdid?cmd=putfile&type=batchctl&name=a%7Cb&compressed")
                               << qCompress(QByteArray("x"));
        QTest::newRow("delete") << QByteArray("/DEdid?cmd=deletefile&type=batchctl") << QByteArray("nightly.ctl|\r\n");
    }

    void namesHoldingABarAreRefused()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QStringList before = QDir(server.dataDir() + QStringLiteral("/studies/254/files/batchctl")).entryList();
        QCOMPARE(monitor->post(target, body).status, 404);
        QCOMPARE(QDir(server.dataDir() + QStringLiteral("/studies/254/files/batchctl")).entryList(), before);
        QVERIFY(dataFileExists(server, QStringLiteral("studies/254/files/drf/visit1.drf")));
    }

    // A rename or delete list is taken in order against the folder as the
    // lines before leave it, every line checked before any file changes:
    // a list that gives one new name twice, changes one file twice, or
    // names a file an earlier line took away, is refused whole; one whose
    // lines each find their file (b to c, then a to b) changes them all.
    void aListIsCheckedWholeBeforeAnyFileChanges_data()
    {
        QTest::addColumn<QByteArray>("cmd");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("after");
        const QByteArray before = "a.sas=a;b.sas=b;";
        QTest::newRow("one new name twice") << QByteArray("renamefile") << QByteArray("a.sas|c.sas\r\nb.sas|c.sas\r\n")
                                            << 409 << QByteArray("The list names one new name twice: c.sas") << before;
        QTest::newRow("one file renamed twice")
            << QByteArray("renamefile") << QByteArray("a.sas|c.sas\r\na.sas|d.sas\r\n") << 409
            << QByteArray("The list changes one file twice: a.sas") << before;
        QTest::newRow("a new name another line takes away, then given again")
            << QByteArray("renamefile") << QByteArray("a.sas|c.sas\r\nc.sas|d.sas\r\nb.sas|d.sas\r\n") << 409
            << QByteArray("The list names one new name twice: d.sas") << before;
        QTest::newRow("a new name that is an unchanged file")
            << QByteArray("renamefile") << QByteArray("a.sas|b.sas\r\nb.sas|c.sas\r\n") << 409
            << QByteArray("A file of the new name exists: b.sas") << before;
        QTest::newRow("a missing file after good lines")
            << QByteArray("renamefile") << QByteArray("a.sas|c.sas\r\nz.sas|d.sas\r\n") << 404
            << QByteArray("No such file: z.sas") << before;
        QTest::newRow("one file deleted twice") << QByteArray("deletefile") << QByteArray("a.sas\r\na.sas\r\n") << 409
                                                << QByteArray("The list changes one file twice: a.sas") << before;
        QTest::newRow("each line finds its file")
            << QByteArray("renamefile") << QByteArray("b.sas|c.sas\r\na.sas|b.sas\r\n") << 200 << QByteArray("OK")
            << QByteArray("b.sas=a;c.sas=b;");
        QTest::newRow("a file renamed on") << QByteArray("renamefile") << QByteArray("a.sas|c.sas\r\nc.sas|d.sas\r\n")
                                           << 200 << QByteArray("OK") << QByteArray("b.sas=b;d.sas=a;");
    }

    void aListIsCheckedWholeBeforeAnyFileChanges()
    {
        QFETCH(QByteArray, cmd);
        QFETCH(QByteArray, list);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, after);
        const QString folder = QStringLiteral("studies/254/files/sas/");
        QVERIFY(putDataFile(server, folder + QStringLiteral("a.sas"), "a"));
        QVERIFY(putDataFile(server, folder + QStringLiteral("b.sas"), "b"));
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const VxReply changed = monitor->post("/DEdid?cmd=" + cmd + "&type=sas", list);
        QByteArray left;
        for (const char *name : { "a.sas", "b.sas", "c.sas", "d.sas", "z.sas" })
            if (dataFileExists(server, folder + QLatin1String(name))) {
                left += QByteArray(name) + '=' + dataFile(server, folder + QLatin1String(name)) + ';';
                QVERIFY(QFile::remove(server.dataDir() + QLatin1Char('/') + folder + QLatin1String(name)));
            }
        QCOMPARE(changed.status, status);
        QCOMPARE(changed.reason, reason);
        QCOMPARE(left, after);
    }

    // A page sent to the router from the study's own image needs the study
    // to hold that image: nothing is queued otherwise.
    void routerPageOfAMissingImageQueuesNothing()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QByteArray pages = dataFile(server, QStringLiteral("router/pages"));
        const QStringList images = QDir(server.dataDir() + QStringLiteral("/router/images")).entryList();
        const VxReply missing
            = monitor->post("/DEdid?cmd=newrouterimage&info=2612.0999001%7Cmoved||||&useserverimage", QByteArray());
        QCOMPARE(missing.status, 404);
        QCOMPARE(dataFile(server, QStringLiteral("router/pages")), pages);
        QCOMPARE(QDir(server.dataDir() + QStringLiteral("/router/images")).entryList(), images);
        // An image the study holds is queued with its image.
        const VxReply held
            = monitor->post("/DEdid?cmd=newrouterimage&info=2612.0001002%7Cmoved||||&useserverimage", QByteArray());
        QCOMPARE(held.status, 200);
        QVERIFY(QFileInfo::exists(server.dataDir() + QStringLiteral("/router/images/")
            + QString::fromUtf8(held.body.trimmed()) + QStringLiteral(".png")));
    }

    // A compressed body is held to the body limit (256 MiB) as it inflates:
    // one that claims more is refused at once, one that claims less is cut
    // off at the limit; nothing is stored and the server never holds much
    // more than the limit.
    void inflatedBodiesAreHeldToTheLimit()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        // Each reply waited for whatever the server's pace: the rule counts
        // bytes, not time.
        const auto post = [&monitor](const QByteArray &target, const QByteArray &body) {
            monitor->send("POST", target, body);
            return monitor->read(replyWaitMs);
        };
        const qint64 limit = 256 * 1024 * 1024;
        const qint64 startKiB = peakKiB(server.processId());
        QVERIFY(startKiB > 0);
        const QByteArray honest = zeroBomb(limit + 128 * 1024 * 1024);
        QVERIFY(honest.size() < 1024 * 1024);
        const VxReply claimed = post("/DEdid?cmd=putfile&type=sas&name=big.sas&compressed", honest);
        QCOMPARE(claimed.status, 413);
        QVERIFY(!dataFileExists(server, QStringLiteral("studies/254/files/sas/big.sas")));
        // The claimed length alone refuses it: no memory is taken for it.
        QVERIFY(peakKiB(server.processId()) - startKiB < 64 * 1024);

        const VxReply lying
            = post("/DEdid?cmd=putfile&type=sas&name=big.sas&compressed", zeroBomb(limit + 128 * 1024 * 1024, 1024));
        QCOMPARE(lying.status, 413);
        QVERIFY(!dataFileExists(server, QStringLiteral("studies/254/files/sas/big.sas")));
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer holds freed memory back in its quarantine, so the
        // server's peak says nothing of what it kept in the sanitizer build.
        QVERIFY(peakKiB(server.processId()) - startKiB < (limit + 48 * 1024 * 1024) / 1024);
#endif

        // A body at the limit or under it is read whole, and one that is not
        // zlib stays unreadable.
        const VxReply small = post("/DEdid?cmd=putfile&type=sas&name=small.sas&compressed", zeroBomb(4096));
        QCOMPARE(small.status, 200);
        QCOMPARE(dataFile(server, QStringLiteral("studies/254/files/sas/small.sas")), QByteArray(4096, '\0'));
        QCOMPARE(
            post("/DEdid?cmd=putfile&type=sas&name=small.sas&compressed", QByteArray("\0\0\0\4junk", 8)).status, 500);
        QCOMPARE(post("/DEdid?cmd=putfile&type=sas&name=empty.sas&compressed", qCompress(QByteArray())).status, 200);
        QCOMPARE(post("/DEdid?cmd=putfile&type=sas&name=empty.sas&compressed", QByteArray(4, '\0')).status, 200);
        // The connection stays in use after a refusal.
        monitor->send("GET", "/DEdid?cmd=heartbeat");
        QCOMPARE(monitor->read(replyWaitMs).status, 200);
    }

    // Administration changes are recorded with their passwords masked, and
    // a user's record and role record not at all: no secret reaches a file.
    void noPasswordReachesAFile()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QByteArray secret = "Tr0ub4dor!3";
        const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(secret));
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=saveuser&username=ann&password=" + encoded + "&newPassword=" + encoded
                             + "&userpwd=" + encoded,
                         "ann|Ann Other|ann@example.org|" + secret + "|\r\n")
                     .status,
            200);
        QCOMPARE(monitor->post("/DEdid?cmd=saveuserrole&passwd=" + encoded, "ann|2|" + secret + "|\r\n").status, 200);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=saverole",
                         "name=Reader&password=" + secret + "\r\nPassword: " + secret + "\r\n<PASSWORD>" + secret
                             + "</PASSWORD>\r\n<NAME>Reader</NAME>\r\n")
                     .status,
            200);
        const QByteArray log = dataFile(server, QStringLiteral("admin/changes.log"));
        QVERIFY(log.contains("saveuser&username=ann&password=***&newPassword=***&userpwd=***"));
        QVERIFY(log.contains("saveuserrole&passwd=***"));
        QVERIFY(log.contains("name=Reader&password=***\r\nPassword: ***\r\n<PASSWORD>***</PASSWORD>\r\n<NAME>Reader"));
        // No file of the data folder holds the password, in any form.
        for (QDirIterator it(server.dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(secret) && !bytes.contains(encoded), qPrintable(f.fileName()));
        }
        // The request log shows the same parameters masked.
        const QByteArray requests = server.requestLog();
        QVERIFY(requests.contains("userpwd=***"));
        QVERIFY(!requests.contains(encoded));
    }
};
OST_TEST(VxServerGuards)

// An acknowledged save is on disk before the reply goes out: the store's
// log and each flat file with the folder entry that names it. The server
// runs with a probe that notes every sync it makes.
class VxServerDurability : public QObject
{
    Q_OBJECT
    QTemporaryDir notes;
    VxServerProcess server;

    QString logPath() const { return notes.filePath(QStringLiteral("syncs")); }
    QStringList syncs()
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.close();
        QFile::resize(logPath(), 0);
        return lines;
    }
    static bool synced(const QStringList &lines, const QString &path)
    {
        for (const QString &l : lines)
            if (l.section(QLatin1Char(' '), 1) == path)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(notes.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OST_SYNC_PROBE));
        env.insert(QStringLiteral("VX_SYNC_LOG"), logPath());
#ifdef __SANITIZE_ADDRESS__
        // In the sanitizer build the probe is preloaded ahead of the
        // sanitizer's runtime, which its start-up check would refuse.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
#endif
        server.setEnvironment(env);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(QFileInfo::exists(logPath()), "the sync probe was not loaded");
    }

    void savedRecordsAreOnDiskBeforeTheReply()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QString wal = QDir(server.dataDir()).canonicalPath() + QStringLiteral("/store.sqlite-wal");
        for (int visit = 3; visit <= 5; ++visit) {
            syncs();
            const QByteArray line
                = QStringLiteral("d|1|1|0000/0000000|254|2|%1|1001|10/11/2026|80.%1|120|40|0|1|*|*|\r\n")
                      .arg(visit)
                      .toUtf8();
            const QByteArray target = "/DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit) + "&plate=2";
            QCOMPARE(monitor->post(target, line).status, 200);
            const QStringList done = syncs();
            QVERIFY2(synced(done, wal), qPrintable(done.join(QLatin1Char(';'))));
        }
    }

    void storedFilesAndTheirFoldersAreOnDiskBeforeTheReply()
    {
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
        const QString root = QDir(server.dataDir()).canonicalPath();
        const QString batch = root + QStringLiteral("/studies/254/files/batchctl");
        syncs();
        QCOMPARE(
            monitor->post("/DEdid?cmd=putfile&type=batchctl&name=n2.ctl&compressed", qCompress("x\n")).status, 200);
        QVERIFY(synced(syncs(), batch));
        QCOMPARE(monitor->post("/DEdid?cmd=renamefile&type=batchctl", "n2.ctl|n3.ctl\r\n").status, 200);
        QVERIFY(synced(syncs(), batch));
        QCOMPARE(monitor->post("/DEdid?cmd=deletefile&type=batchctl", "n3.ctl\r\n").status, 200);
        QVERIFY(synced(syncs(), batch));
        // A study list and an appended log are flat files too.
        QCOMPARE(monitor->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(monitor->post("/DEdid?cmd=putstudyinfo&info=tasks", "T1|first|\n").status, 200);
        QVERIFY(synced(syncs(), root + QStringLiteral("/studies/254/lists")));
        QCOMPARE(monitor->post("/DEdid?cmd=mail&send_to=dm%40example.org&reply_to=", "S\r\nT\r\n").status, 200);
        QVERIFY(synced(syncs(), root + QStringLiteral("/sent/mail.log")));
    }

    // The store's log has its working length before the first save, so
    // saves write over it and never make it longer; its tail of zeros is
    // never read as a commit. A crash leaves the saved pages whole: the
    // server started again over the log finds them all, and the newest
    // value of each.
    void savesWriteOverTheLogAndOutliveACrash()
    {
        const QString wal = server.dataDir() + QStringLiteral("/store.sqlite-wal");
        const qint64 length = QFileInfo(wal).size();
        QVERIFY2(length > 100 * 4096, qPrintable(QString::number(length)));
        {
            auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
            QVERIFY(monitor);
            for (int i = 0; i < 60; ++i) {
                const int visit = 20 + i % 12;
                const QByteArray line
                    = QStringLiteral("d|1|1|0000/0000000|254|2|%1|1001|10/11/2026|%2|120|40|0|1|*|*|\r\n")
                          .arg(visit)
                          .arg(60 + i)
                          .toUtf8();
                const QByteArray target
                    = "/DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit) + "&plate=2";
                QCOMPARE(monitor->post(target, line).status, 200);
            }
            QCOMPARE(QFileInfo(wal).size(), length);
        }
        QVERIFY(::kill(pid_t(server.processId()), SIGKILL) == 0);
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        for (int visit = 20; visit < 32; ++visit) {
            const QByteArray page = server.storedPage("id=1001&visit=" + QByteArray::number(visit) + "&plate=2");
            const int newest = 60 + 48 + (visit - 20);
            const QByteArray value = "|10/11/2026|" + QByteArray::number(newest) + "|120|";
            QVERIFY2(page.contains(value), page.constData());
        }
    }
};
OST_TEST(VxServerDurability)

#include "tst_serverguards.moc"
