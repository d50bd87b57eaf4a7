#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QFile>
#include <QImage>

using ost::VxReply;

namespace {

// The boxes of weight, systolic pressure and (never covered) the visit date
// on the vital signs page, as the setup places them.
const QRect weight(380, 380, 70, 32), systolic(380, 450, 60, 32), visitDate(380, 310, 130, 32);

// The lines of a reply with the tag.
QList<QByteArray> tagged(const QByteArray &body, const QByteArray &tag)
{
    QList<QByteArray> out;
    for (const QByteArray &line : body.split('\n'))
        if (line.startsWith(tag))
            out.append(line);
    return out;
}

// The keys a line names (its fields 3 to 6 after the tag): "254|2|9|1001".
QByteArray keysOf(const QByteArray &line)
{
    return line.split('|').mid(4, 4).join('|');
}

} // namespace

// A page moved to other keys takes what it carries with it, each line under
// its new keys, and keeps its blinded values covered wherever it goes: a
// page that joins a page of another plate as its secondary image keeps its
// own plate, whose masked and hidden values and boxes stay blank and white
// for a reader without the right there, while the monitor reads it whole.
class VxServerMovedPages : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // The monitor's vital signs page, on a page image with its values
    // written in, joins the enrolment page 1001/0/1 as its secondary.
    void aSecondaryOfAnotherPlateKeepsItsBlindedValuesCovered()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const QByteArray name = ost::sequencePrefix(*monitor) + "001";
        const QString images = server->dataDir() + QStringLiteral("/studies/254/images/");
        const QString file = QString::fromLatin1(name).replace(QLatin1Char('/'), QLatin1Char('_')) + ".png";
        QVERIFY(QFile::copy(images + QStringLiteral("2612_0015002.png"), images + file));
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2",
                         "d|1|1|" + name + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n")
                     .status,
            200);
        const VxReply moved = monitor->post("/DEdid?cmd=changekeys&id=1001&visit=3&plate=2&becomesecondary=1"
                                            "&movemeta=1&reason=filed%20twice",
            "d|1|1|" + name + "|254|1|0|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n");
        QCOMPARE(moved.status, 200);
        QVERIFY2(moved.body.contains("|71.8|124|"), moved.body.constData());

        const QByteArray keys = "id=1001&visit=0&plate=1";
        const QByteArray whole = monitor->get("/DEdid?cmd=getrecord&" + keys).body;
        QVERIFY2(whole.contains(QByteArray("\ni|4|1|" + name + "|254|2|0|1001|19/11/2026|71.8|124|35|")), whole.constData());
        const VxReply asStored = monitor->get("/DEdid?cmd=getimage&imageid=" + name);
        QFile stored(images + file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(asStored.body, stored.readAll());
        const QImage original = QImage::fromData(asStored.body);
        QVERIFY(inked(original, weight) > 0 && inked(original, systolic) > 0);

        // Made the enrolment page's primary image, the image would be
        // covered by that plate's boxes alone: the review may not.
        const DataState before = pageState(*server);
        const VxReply primary = monitor->post("/DEdid?cmd=putrecord&" + keys,
            "d|1|1|" + name + "|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n");
        QCOMPARE(primary.status, 403);
        QCOMPARE(changes(before, pageState(*server)), QString());

        for (const QString &login : { QStringLiteral("reviewer"), QStringLiteral("siteuser") }) {
            auto reader = session(*server, login);
            QVERIFY(reader);
            const VxReply page = reader->get("/DEdid?cmd=getrecord&" + keys);
            QCOMPARE(page.status, 200);
            const QList<QByteArray> secondary = tagged(page.body, "i|");
            QCOMPARE(secondary.size(), 1);
            QVERIFY2(secondary.at(0).contains("|1001|19/11/2026|||35|"), page.body.constData());
            QVERIFY2(!page.body.contains("71.8") && !page.body.contains("|124|"), page.body.constData());
            const QImage shown = QImage::fromData(reader->get("/DEdid?cmd=getimage&imageid=" + name).body);
            QCOMPARE(shown.size(), original.size());
            QCOMPARE(inked(shown, weight), 0);
            QCOMPARE(inked(shown, systolic), 0);
            QCOMPARE(inked(shown, visitDate), inked(original, visitDate));
        }
    }

    // 1001/1/2 moves to visit 9 with its query, its reason and (3001/1/3)
    // its secondary image: every line names the new keys, in the page as
    // read and in the study's query and reason listings, as the searches
    // report them.
    void linesMovedWithTheirPageNameItsNewKeys()
    {
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=changekeys&id=1001&visit=1&plate=2&movemeta&reason=x",
                         "d|2|1|2645R0001002|254|2|9|1001|05/11/2026|72.5|128|35|0|2|*|*|\r\n")
                     .status,
            200);
        const QByteArray page = monitor->get("/DEdid?cmd=getrecord&id=1001&visit=9&plate=2").body;
        const QList<QByteArray> queries = tagged(page, "q|");
        const QList<QByteArray> reasons = tagged(page, "r|");
        QCOMPARE(queries.size(), 1);
        QCOMPARE(reasons.size(), 1);
        QCOMPARE(keysOf(queries.at(0)), QByteArray("254|2|9|1001"));
        QCOMPARE(keysOf(reasons.at(0)), QByteArray("254|2|9|1001"));
        for (const QByteArray &listing : { QByteArray("qcs"), QByteArray("reasons") }) {
            const QByteArray lines = monitor->get("/DEdid?cmd=" + listing + "&site=1").body;
            QVERIFY2(lines.contains("|254|2|9|1001|") && !lines.contains("|254|2|1|1001|"), lines.constData());
        }

        QCOMPARE(monitor
                     ->post("/DEdid?cmd=changekeys&id=3001&visit=1&plate=3&movemeta&reason=x",
                         "d|1|1|2612/0004001|254|3|4|3001|Nausea|2|12/11/2026|0|08:40||1|*|*|\r\n")
                     .status,
            200);
        const QList<QByteArray> secondary
            = tagged(monitor->get("/DEdid?cmd=getrecord&id=3001&visit=4&plate=3").body, "i|");
        QCOMPARE(secondary.size(), 1);
        QVERIFY(secondary.at(0).startsWith("i|4|1|2612/0004002|"));
        QCOMPARE(keysOf(secondary.at(0)), QByteArray("254|3|4|3001"));
    }
};

OST_TEST(VxServerMovedPages)
#include "tst_movedpages.moc"
