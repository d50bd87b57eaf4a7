#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDir>
#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

QByteArray nameOf(const QByteArray &prefix, int i)
{
    return prefix + QByteArray::number(i).rightJustified(3, '0');
}

// Stores the image by the command given (and its keys): a page image, or
// a secondary one.
VxReply storeImage(VxHttpClient &c, const QByteArray &name, const QByteArray &command = "putimage")
{
    return c.post(
        "/DEdid?cmd=" + command + "&format=png&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(name)), png());
}

// Stores the image, and says whether the bound refused it: a refusal other
// than the bound's 403, or one that stored anything, fails the test.
bool refusedByTheBound(
    const ost::VxServerProcess &server, VxHttpClient &c, const QByteArray &name, const QByteArray &command = "putimage")
{
    const DataState before = dataState(server);
    const VxReply r = storeImage(c, name, command);
    if (r.status == 200)
        return false;
    [&] {
        QCOMPARE(r.status, 403);
        QVERIFY2(r.reason.contains("no page names yet"), r.reason.constData());
        QCOMPARE(changes(before, dataState(server)), QString());
    }();
    return true;
}

// Saves patient 1001's plate 1 page at the visit, naming the image.
int savePage(VxHttpClient &c, int visit, const QByteArray &image)
{
    const QByteArray v = QByteArray::number(visit);
    return c
        .post("/DEdid?cmd=putrecord&id=1001&visit=" + v + "&plate=1",
            "d|1|1|" + image + "|254|1|" + v + "|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n")
        .status;
}

} // namespace

// What one login stores ahead of its pages is bounded by the images no page
// names at the time of the ask (64 of them): an image a page named counts
// again once no page names it, and an image a page carries, wherever it is
// moved, never counts, so an import of any length goes through.
class VxServerImagesAhead : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // Each round stores an image and saves the same page naming it: the
    // page names the last image alone, and those it named before add up
    // until the bound refuses the next with nothing stored. A page that
    // names one of them again lets the next image in.
    void anImageCountsAgainOnceNoPageNamesIt()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray prefix = ost::sequencePrefix(*monitor, false);
        QCOMPARE(prefix.size(), 9);
        QList<int> refused;
        // Names of an entered page ("2653R1001001"): a page that names
        // another keeps no former image of this form as a secondary.
        for (int i = 1; i <= 70; ++i) {
            if (refusedByTheBound(*server, *monitor, nameOf(prefix, i)))
                refused.append(i);
            else
                QCOMPARE(savePage(*monitor, 41, nameOf(prefix, i)), 200);
            if (QTest::currentTestFailed())
                return;
        }
        // Round 66 finds images 1 to 64 named by no page, 65 on the page.
        QCOMPARE(refused, QList<int>({ 66, 67, 68, 69, 70 }));
        QCOMPARE(savePage(*monitor, 42, nameOf(prefix, 1)), 200);
        QCOMPARE(storeImage(*monitor, nameOf(prefix, 66)).status, 200);
        QCOMPARE(storeImage(*monitor, nameOf(prefix, 67)).status, 403);
    }

    // The other order: the page names the image first, then the image is
    // stored under the name the page now carries. Each round leaves the
    // image before it carried by no page, and those add up to the same
    // bound: the 65th is refused with nothing stored, and 64 images at most
    // are left that no page names. A page that names one of them again lets
    // the next image in.
    void anImageStoredAfterItsPageCountsOnceThePageNamesAnother()
    {
        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const QByteArray prefix = ost::sequencePrefix(*site, false);
        QCOMPARE(prefix.size(), 9);
        QList<int> refused;
        for (int i = 1; i <= 70; ++i) {
            QCOMPARE(savePage(*site, 41, nameOf(prefix, i)), 200);
            if (refusedByTheBound(*server, *site, nameOf(prefix, i)))
                refused.append(i);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(refused, QList<int>({ 65, 66, 67, 68, 69, 70 }));
        const QStringList stored = QDir(server->dataDir() + QStringLiteral("/studies/254/images"))
                                       .entryList({ QString::fromLatin1(prefix) + QStringLiteral("*") });
        QCOMPARE(stored.size(), 64);
        QCOMPARE(savePage(*site, 42, nameOf(prefix, 1)), 200);
        QCOMPARE(savePage(*site, 41, nameOf(prefix, 71)), 200);
        QCOMPARE(storeImage(*site, nameOf(prefix, 71)).status, 200);
        QCOMPARE(savePage(*site, 41, nameOf(prefix, 72)), 200);
        QCOMPARE(storeImage(*site, nameOf(prefix, 72)).status, 403);
    }

    // A secondary image is stored with the line that names it, and the
    // image review may delete that line and leave the image: attaching and
    // deleting again and again meets the same bound.
    void anAttachedImageCountsOnceItsLineIsDeleted()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray prefix = ost::sequencePrefix(*monitor);
        QCOMPARE(prefix.size(), 9);
        const QByteArray keys = "id=1001&visit=0&plate=1";
        QList<int> refused;
        for (int i = 1; i <= 66; ++i) {
            const QByteArray name = nameOf(prefix, i);
            const bool bounded = refusedByTheBound(*server, *monitor, name, "attachsecondary&" + keys);
            if (QTest::currentTestFailed())
                return;
            if (bounded) {
                refused.append(i);
                continue;
            }
            const QByteArray deletion = "d|7|1|" + name + "|254|1|0|1001|||||||*|*|\r\n";
            QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + keys, deletion).status, 200);
            QVERIFY(!monitor->get("/DEdid?cmd=getrecord&" + keys).body.contains(name));
        }
        QCOMPARE(refused, QList<int>({ 65, 66 }));
    }

    void imagesThePagesCarryAreNeverCounted_data()
    {
        QTest::addColumn<bool>("pageFirst");
        QTest::newRow("image, then its page") << false;
        QTest::newRow("page, then its image") << true;
    }
    // A long import: every page is saved with its own image, in either
    // order, and some are moved to other keys, their images with them; no
    // image is counted.
    void imagesThePagesCarryAreNeverCounted()
    {
        QFETCH(bool, pageFirst);
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray prefix = ost::sequencePrefix(*monitor);
        QCOMPARE(prefix.size(), 9);
        for (int i = 1; i <= 150; ++i) {
            if (pageFirst)
                QCOMPARE(savePage(*monitor, 100 + i, nameOf(prefix, i)), 200);
            QCOMPARE(storeImage(*monitor, nameOf(prefix, i)).status, 200);
            if (!pageFirst)
                QCOMPARE(savePage(*monitor, 100 + i, nameOf(prefix, i)), 200);
            if (i % 3)
                continue;
            const QByteArray from = "id=1001&visit=" + QByteArray::number(100 + i) + "&plate=1";
            const QByteArray to = QByteArray::number(400 + i);
            QCOMPARE(
                monitor
                    ->post("/DEdid?cmd=changekeys&" + from + "&reason=moved",
                        "d|1|1|" + nameOf(prefix, i) + "|254|1|" + to + "|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n")
                    .status,
                200);
        }
        QVERIFY(server->storedPage("id=1001&visit=550&plate=1").contains(nameOf(prefix, 150)));
    }
};

OST_TEST(VxServerImagesAhead)
#include "tst_imagesahead.moc"
