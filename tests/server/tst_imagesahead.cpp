#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

QByteArray nameOf(const QByteArray &prefix, int i)
{
    return prefix + QByteArray::number(i).rightJustified(3, '0');
}

VxReply storeImage(VxHttpClient &c, const QByteArray &name)
{
    return c.post(
        "/DEdid?cmd=putimage&format=png&imageid=" + QUrl::toPercentEncoding(QString::fromLatin1(name)), png());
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
            const DataState before = dataState(*server);
            const VxReply r = storeImage(*monitor, nameOf(prefix, i));
            if (r.status == 200) {
                QCOMPARE(savePage(*monitor, 41, nameOf(prefix, i)), 200);
                continue;
            }
            QCOMPARE(r.status, 403);
            QVERIFY2(r.reason.contains("no page names yet"), r.reason.constData());
            QCOMPARE(changes(before, dataState(*server)), QString());
            refused.append(i);
        }
        // Round 66 finds images 1 to 64 named by no page, 65 on the page.
        QCOMPARE(refused, QList<int>({ 66, 67, 68, 69, 70 }));
        QCOMPARE(savePage(*monitor, 42, nameOf(prefix, 1)), 200);
        QCOMPARE(storeImage(*monitor, nameOf(prefix, 66)).status, 200);
        QCOMPARE(storeImage(*monitor, nameOf(prefix, 67)).status, 403);
    }

    // A long import: every page is saved with its own image and some are
    // moved to other keys, their images with them; no image is counted.
    void imagesThePagesCarryAreNeverCounted()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray prefix = ost::sequencePrefix(*monitor);
        QCOMPARE(prefix.size(), 9);
        for (int i = 1; i <= 150; ++i) {
            QCOMPARE(storeImage(*monitor, nameOf(prefix, i)).status, 200);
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
