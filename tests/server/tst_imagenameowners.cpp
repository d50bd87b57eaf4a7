#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

using ost::VxReply;

namespace {

const QString monitor = QStringLiteral("monitor");
const QString siteuser = QStringLiteral("siteuser");

} // namespace

// Rules of image names where only a login beside the owner tells the rule
// from a looser one.
class VxServerImageNameOwners : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // A page may name an image not stored yet only under a prefix the
    // sequence gave its own login: the site user saving a page with a name
    // of the monitor's prefix is refused and leaves the page as it was,
    // while the monitor's own page of that name is stored.
    void onlyThePrefixsOwnerNamesAnImageAheadOfIt()
    {
        auto mon = session(*server, monitor);
        auto site = session(*server, siteuser);
        QVERIFY(mon && site);
        const QByteArray name = ost::sequencePrefix(*mon, false) + "001";
        QCOMPARE(name.size(), 12);
        const QByteArray keys = "id=1001&visit=4&plate=2";
        const QByteArray line = "d|1|1|" + name + "|254|2|4|1001|26/11/2026|71.8|124|35|0|1|*|*|\r\n";
        const DataState before = dataState(*server);
        const VxReply refused = site->post("/DEdid?cmd=putrecord&" + keys, line);
        QCOMPARE(refused.status, 403);
        QCOMPARE(changes(before, dataState(*server)), QString());
        QCOMPARE(mon->post("/DEdid?cmd=putrecord&" + keys, line).status, 200);
        const QByteArray read = mon->get("/DEdid?cmd=getrecord&" + keys).body;
        QVERIFY2(read.startsWith(QByteArray("d|1|1|" + name + "|254|2|4|1001|26/11/2026|")), read.constData());
    }
};

OST_TEST(VxServerImageNameOwners)
#include "tst_imagenameowners.moc"
