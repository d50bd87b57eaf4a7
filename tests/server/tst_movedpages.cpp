#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

using ost::VxReply;

namespace {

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
// its new keys.
class VxServerMovedPages : public VxServerSeedTest
{
    Q_OBJECT

private slots:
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
