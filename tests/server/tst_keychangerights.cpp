#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QUrl>

using ost::VxReply;
using ost::VxServerProcess;

namespace {

// The monitor's internal query on the Initials of 1001/0/1, the monitor's
// query on the weight of 1001/1/2 and the site user's reason on its
// systolic pressure, as the seed holds them.
const QByteArray internalQuery = "Initials differ from the screening log";
const QByteArray weightQuery = "Please confirm the weight";
const QByteArray systolicReason = "Measured twice, value confirmed";

// Two adverse event pages the monitor makes: one without an image, one
// under a document's name.
const QByteArray blankPage = "id=1001&visit=5&plate=3";
const QByteArray documentPage = "id=1001&visit=6&plate=3";

// A plate 1 line of 1001/0/1 at other keys, and a plate 2 line.
QByteArray plate1Line(int visit)
{
    return "d|1|1|2645R0001001|254|1|" + QByteArray::number(visit) + "|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
}

QByteArray plate2Line(const QByteArray &image, int visit, const QByteArray &values)
{
    return "d|2|1|" + image + "|254|2|" + QByteArray::number(visit) + "|1001|" + values + "|0|2|*|*|\r\n";
}

QByteArray changeKeys(const QByteArray &from, const QByteArray &flags = QByteArray())
{
    return "/DEdid?cmd=changekeys&" + from + "&reason=x" + flags;
}

// The site user's rights with the right to delete pages as well (data
// rights 1 to 3), and no right to delete queries or reasons.
QByteArray siteUserWhoDeletesPages()
{
    return seedFile(QStringLiteral("studies/254/perms/siteuser.xml")).replace("<DATA>1,2</DATA>", "<DATA>1,2,3</DATA>");
}

// The site user's rights, and the right to delete pages, queries and
// reasons.
QByteArray siteUserWhoDeletes()
{
    return siteUserWhoDeletesPages()
        .replace("<QC>5</QC>", "<QC>3,5</QC>")
        .replace("<REASON>1</REASON>", "<REASON>1,3</REASON>");
}

} // namespace

// A key change on the stand-in destroys nothing the user may not change:
// the queries and reasons it drops (the page's own without "movemeta", the
// page's it takes the place of) are held to the rights a save needs to
// delete them, an internal query hidden from the user is never dropped, and
// a page whose masked and hidden values the user may not see is never
// written over. Each refusal leaves the store as it was; beside each, the
// user's own client road (the queries moving with the page, the page joining
// the one there as its secondary) and the monitor's still go through.
class VxServerKeyChanges : public VxServerSeedTest
{
    Q_OBJECT

    // Posts the key change as the login; when refused, nothing is written.
    VxReply post(const QString &login, const QByteArray &path, const QByteArray &line)
    {
        auto user = session(*server, login);
        if (!user)
            return VxReply();
        const DataState before = pageState(*server);
        const VxReply r = user->post(path, line);
        if (r.status != 200) {
            const QString changed = changes(before, pageState(*server));
            if (!changed.isEmpty())
                qWarning("a refused key change wrote %s", qPrintable(changed));
            return changed.isEmpty() ? r : VxReply();
        }
        return r;
    }

private slots:
    // A key change takes a page from its keys as a deletion does: the site
    // user may delete pages here (but no queries or reasons).
    void init()
    {
        VxServerSeedTest::init();
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/perms/siteuser.xml"), siteUserWhoDeletesPages()));
    }

    // The right to change keys is the client's: to change the page and
    // delete pages where it stands, make or change them where it goes. The
    // site user of the seed, who may not delete pages, may not move its
    // own page; given the right, it may, and a save under the same keys
    // needs none.
    void movesOnlyPagesTheUserMayDelete()
    {
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/perms/siteuser.xml"),
            seedFile(QStringLiteral("studies/254/perms/siteuser.xml"))));
        auto seedSite = session(*server, QStringLiteral("siteuser"));
        QVERIFY(seedSite);
        const QByteArray line = "d|1|1|0000/0000000|254|3|5|1001|Rash|1|06/11/2026|0|10:00||1|*|*|\r\n";
        QCOMPARE(seedSite->post("/DEdid?cmd=putrecord&" + blankPage, line).status, 200);
        const QByteArray moved = QByteArray(line).replace("|3|5|1001|", "|3|7|1001|");
        const VxReply refused = post(QStringLiteral("siteuser"), changeKeys(blankPage, "&movemeta"), moved);
        QCOMPARE(refused.status, 403);
        QVERIFY(server->storedPage(blankPage).contains("|Rash|"));
        QCOMPARE(post(QStringLiteral("siteuser"), changeKeys(blankPage), line).status, 200);

        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/perms/siteuser.xml"), siteUserWhoDeletesPages()));
        QCOMPARE(post(QStringLiteral("siteuser"), changeKeys(blankPage, "&movemeta"), moved).status, 200);
        QVERIFY(server->storedPage(blankPage).isEmpty());
        QVERIFY(server->storedPage("id=1001&visit=7&plate=3").contains("|Rash|"));
    }

    // 1001/0/1 holds the monitor's internal query; 1001/1/2 the monitor's
    // query and the site user's reason, and the blinded weight and systolic
    // pressure. The site user may neither delete queries nor reasons nor see
    // internal queries and blinded values.
    void dropsOnlyQueriesAndReasonsTheUserMayDelete_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("keys"); // where the moved page lands
        QTest::addColumn<QByteArray>("holds");
        QTest::addColumn<QByteArray>("lacks");
        const QByteArray page1 = "id=1001&visit=0&plate=1";
        const QByteArray onto = "id=1001&visit=1&plate=2";
        const QByteArray onto2 = "d|1|1|2645R0001001|254|2|1|1001||||||1|*|*|\r\n";
        QTest::newRow("site user onto a blinded page with another's query and reason")
            << "siteuser" << changeKeys(page1) << onto2 << 403 << onto << weightQuery << QByteArray();
        QTest::newRow("site user dropping the internal query")
            << "siteuser" << changeKeys(page1) << plate1Line(9) << 403 << page1 << internalQuery << QByteArray();
        QTest::newRow("site user moving the internal query with the page")
            << "siteuser" << changeKeys(page1, "&movemeta") << plate1Line(9) << 200
            << QByteArray("id=1001&visit=9&plate=1") << internalQuery << QByteArray();
        QTest::newRow("monitor dropping its query")
            << "monitor" << changeKeys(page1) << plate1Line(9) << 200 << QByteArray("id=1001&visit=9&plate=1")
            << QByteArray("|ABC|") << internalQuery;
        QTest::newRow("monitor onto the blinded page")
            << "monitor" << changeKeys(page1) << onto2 << 200 << onto << QByteArray("2645R0001001")
            << weightQuery + "|" + systolicReason;
    }
    void dropsOnlyQueriesAndReasonsTheUserMayDelete()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, holds);
        QFETCH(QByteArray, lacks);
        const VxReply r = post(login, path, line);
        QCOMPARE(r.status, status);
        const QByteArray there = server->storedPage(keys);
        QVERIFY2(there.contains(holds), there.constData());
        for (const QByteArray &gone : lacks.split('|'))
            QVERIFY2(gone.isEmpty() || !there.contains(gone), there.constData());
        if (status == 403)
            QVERIFY(server->storedPage("id=1001&visit=1&plate=2").contains(systolicReason));
    }

    // A user who may delete queries and reasons deletes those it sees, never
    // an internal query hidden from it.
    void neverDropsAnInternalQueryHiddenFromTheUser()
    {
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/perms/siteuser.xml"), siteUserWhoDeletes()));
        QCOMPARE(post(QStringLiteral("siteuser"), changeKeys("id=1001&visit=0&plate=1"), plate1Line(9)).status, 403);
        QVERIFY(server->storedPage("id=1001&visit=0&plate=1").contains(internalQuery));

        const VxReply dropped = post(QStringLiteral("siteuser"), changeKeys("id=1001&visit=1&plate=2"),
            plate2Line("2645R0001002", 9, "05/11/2026|||35"));
        QCOMPARE(dropped.status, 200);
        const QByteArray there = server->storedPage("id=1001&visit=9&plate=2");
        QVERIFY2(there.contains("|72.5|128|") && !there.contains("q|") && !there.contains("r|"), there.constData());
    }

    // The page at the new keys holds the blinded values of the monitor's
    // page and nothing else: the site user's page may not take its place,
    // nor a secondary image the site user files there; the page may join it
    // as its secondary, and the monitor's page may take its place.
    void writesOverNoBlindedValueTheUserMayNotSee()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(monitor && site);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2",
                         plate2Line("0000/0000000", 8, "10/11/2026|64|120|40"))
                     .status,
            200);
        const QByteArray doc = ost::sequencePrefix(*site) + "001";
        QCOMPARE(site->post("/DEdid?cmd=attachsecondary&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(doc))
                                 + "&format=pdf&id=1001&visit=1&plate=2",
                         seedFile("studies/254/files/sas/demog.sas"))
                     .status,
            200);
        const QByteArray from = "id=1001&visit=1&plate=2";
        const QByteArray moved = plate2Line("2645R0001002", 8, "05/11/2026|||35");
        const QByteArray image = plate2Line(doc, 8, "05/11/2026|||35");
        VxReply r = post(QStringLiteral("siteuser"), changeKeys(from, "&movemeta"), moved);
        QCOMPARE(r.status, 403);
        QVERIFY2(r.reason.contains("blinded"), r.reason.constData());
        QCOMPARE(post(QStringLiteral("siteuser"), changeKeys(from), image).status, 403);
        QVERIFY(server->storedPage("id=1001&visit=8&plate=2").contains("|64|120|"));

        QCOMPARE(post(QStringLiteral("siteuser"), changeKeys(from, "&becomesecondary"), image).status, 200);
        QVERIFY(server->storedPage("id=1001&visit=8&plate=2").contains(QByteArray("i|4|1|" + doc + "|")));
        QCOMPARE(post(QStringLiteral("monitor"), changeKeys(from, "&movemeta"),
                     plate2Line("2645R0001002", 8, "05/11/2026|72.5|128|35"))
                     .status,
            200);
        const QByteArray there = server->storedPage("id=1001&visit=8&plate=2");
        QVERIFY2(there.contains(weightQuery) && there.contains(systolicReason) && !there.contains("|64|120|"),
            there.constData());
    }

    // On a plate without blinded fields: the site user's new page may not
    // take the place of 1001/1/3, which holds the monitor's queries and
    // reasons, but it may join it as its secondary.
    void takesThePlaceOfNoPageWithQueriesTheUserMayNotDelete()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray line = "d|1|1|0000/0000000|254|3|5|1001|Rash|1|06/11/2026|0|10:00||1|*|*|\r\n";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=3", line).status, 200);
        QByteArray moved = line;
        moved.replace("|3|5|1001|", "|3|1|1001|");
        const VxReply r = post(QStringLiteral("siteuser"), changeKeys("id=1001&visit=5&plate=3", "&movemeta"), moved);
        QCOMPARE(r.status, 403);
        QVERIFY2(r.reason.contains("queries and reasons"), r.reason.constData());
        QCOMPARE(
            post(QStringLiteral("siteuser"), changeKeys("id=1001&visit=5&plate=3", "&becomesecondary"), moved).status,
            200);
        const QByteArray there = server->storedPage("id=1001&visit=1&plate=3");
        QVERIFY2(there.contains("|Headache|") && there.contains("Please give the severity")
                && there.contains("Lab test done at the local hospital"),
            there.constData());
    }

    // 1001/2/2 was a lost page: its marker removed, it holds a reason on the
    // systolic pressure and no record. The page moved there with its
    // queries and reasons would put the site user's reason in its place:
    // refused to the site user, who may not delete reasons; the monitor's
    // move replaces it.
    void replacesNoReasonAtKeysWithoutAPageTheUserMayNotDelete()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray found = "Page found in the site file";
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=1001&visit=2&plate=2",
                         "d|7|1|0000/0000000|254|2|2|1001|1|Patient missed the visit|*|*|\r\n"
                         "r|1|1|0000/0000000|254|2|2|1001|7|OTH|"
                             + found + "|*|*|\r\n")
                     .status,
            200);
        // The reasons at 1001/2/2, as the store holds them: no page there
        // shows them.
        auto reasonsThere = [&] {
            QByteArray lines;
            onStore(*server,
                "SELECT group_concat(line, '\n') FROM reasons WHERE study=254 AND pid=1001 AND visit=2 AND plate=2",
                &lines);
            return lines;
        };
        QVERIFY2(reasonsThere().contains(found) && server->storedPage("id=1001&visit=2&plate=2").isEmpty(),
            reasonsThere().constData());

        const QByteArray path = changeKeys("id=1001&visit=1&plate=2", "&movemeta");
        QCOMPARE(post(QStringLiteral("siteuser"), path, plate2Line("2645R0001002", 2, "05/11/2026|||35")).status, 403);
        QVERIFY(reasonsThere().contains(found));
        QCOMPARE(
            post(QStringLiteral("monitor"), path, plate2Line("2645R0001002", 2, "05/11/2026|72.5|128|35")).status, 200);
        QVERIFY2(
            reasonsThere().contains(systolicReason) && !reasonsThere().contains(found), reasonsThere().constData());
    }

    // A page deleted takes its queries and reasons with it, so it is held
    // to the rights a key change needs to drop them: the site user, who may
    // delete pages but not queries, may not delete 1001/0/1 with the
    // monitor's internal query, by a save nor by the image review's
    // deletion of its primary image. The monitor deletes it, and the site
    // user a page of its own without queries.
    void deletesNoPageWithQueriesTheUserMayNotDelete()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray keys = "id=1001&visit=0&plate=1";
        const QByteArray document = ost::sequencePrefix(*site) + "001";
        QCOMPARE(site->post("/DEdid?cmd=attachsecondary&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(document))
                                + "&format=pdf&" + keys,
                         seedFile("studies/254/files/sas/demog.sas"))
                     .status,
            200);
        const QByteArray primary = "d|7|1|2645R0001001|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        QByteArray secondary = primary;
        secondary.replace("2645R0001001", document);
        const QByteArray save = "/DEdid?cmd=putrecord&" + keys;
        for (const QByteArray &body : { primary, QByteArray(secondary + primary) }) {
            const DataState before = pageState(*server);
            const VxReply r = site->post(save, body);
            QCOMPARE(r.status, 403);
            QVERIFY2(r.reason.contains("queries and reasons"), r.reason.constData());
            QCOMPARE(changes(before, pageState(*server)), QString());
        }
        QVERIFY(server->storedPage(keys).contains(internalQuery));

        const QByteArray own = "d|1|1|0000/0000000|254|3|5|1001|Rash|1|06/11/2026|0|10:00||1|*|*|\r\n";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + blankPage, own).status, 200);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + blankPage, QByteArray(own).replace("d|1|1|", "d|7|1|")).status,
            200);
        QVERIFY(server->storedPage(blankPage).isEmpty());
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QCOMPARE(monitor->post(save, QByteArray(secondary + primary)).status, 200);
        QVERIFY(server->storedPage(keys).isEmpty());
    }

    // A page that a key change, or the image review's move of a secondary
    // image, puts another in the place of keeps its image as a secondary
    // only when it has one, by one rule on both roads: a received page's;
    // an entered page's "R" name and "0000/0000000" name no image.
    void keepsOnlyAReceivedImageOfThePageReplaced_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("image"); // the image moved
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("replaced"); // the image of the page there
        QTest::addColumn<bool>("kept");
        const QByteArray fax = "id=3001&visit=1&plate=3"; // 2612/0004001, and 2612/0004002 as its secondary
        const QByteArray entered = "id=1001&visit=1&plate=3"; // 2645R0001003
        const QByteArray blank = blankPage;
        const QByteArray document = documentPage;
        QTest::newRow("review onto an entered page")
            << fax << QByteArray("2612/0004002") << entered << QByteArray("2645R0001003") << false;
        QTest::newRow("review onto a page without image")
            << fax << QByteArray("2612/0004002") << blank << QByteArray("0000/0000000") << false;
        QTest::newRow("review onto a document's page")
            << fax << QByteArray("2612/0004002") << document << QByteArray("document") << true;
        QTest::newRow("key change onto an entered page")
            << fax << QByteArray("2612/0004001") << entered << QByteArray("2645R0001003") << false;
        QTest::newRow("key change onto a received page")
            << blank << QByteArray("0000/0000000") << fax << QByteArray("2612/0004001") << true;
    }
    void keepsOnlyAReceivedImageOfThePageReplaced()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, replaced);
        QFETCH(bool, kept);
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray name = ost::sequencePrefix(*monitor) + "001";
        auto plate3 = [](const QByteArray &picture, const QByteArray &keys) -> QByteArray {
            const QList<QByteArray> k = keys.split('&');
            return "d|1|1|" + picture + "|254|3|" + k.at(1).mid(6) + "|" + k.at(0).mid(3)
                + "|Rash|1|06/11/2026|0|10:00||1|*|*|\r\n";
        };
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + blankPage, plate3("0000/0000000", blankPage)).status, 200);
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + documentPage, plate3(name, documentPage)).status, 200);
        if (replaced == "document")
            replaced = name;
        QCOMPARE(monitor->post(changeKeys(from, "&movemeta"), plate3(image, to)).status, 200);
        const QByteArray there = server->storedPage(to);
        QVERIFY2(there.startsWith(QByteArray("d|1|1|" + image + "|")), there.constData());
        QCOMPARE(there.contains(QByteArray("\ni|4|1|" + replaced + "|")), kept);
    }
};

OST_TEST(VxServerKeyChanges)
#include "tst_keychangerights.moc"
