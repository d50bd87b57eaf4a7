#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

namespace {

// The first line of each entry of a log whose entries end in a line ".".
QStringList entryHeads(const QByteArray &log)
{
    QStringList heads;
    for (qsizetype at = 0; at < log.size();) {
        qsizetype end = log.indexOf("\n.\n", at);
        if (end < 0)
            end = log.size();
        const QByteArray entry = log.mid(at, end - at);
        heads.append(QString::fromUtf8(entry.left(entry.indexOf('\n'))));
        at = end + 3;
    }
    return heads;
}

} // namespace

// The logs of what the stand-in would have sent take a user's text as one
// entry of that user: a line "." in it ends no entry, and what follows
// begins none in another's name.
class VxServerLogs : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    void aBodyIsOneEntryOfItsWriter()
    {
        auto rev = session(*server, QStringLiteral("reviewer"));
        QVERIFY(rev);
        QCOMPARE(rev->post("/DEdid?cmd=mail&send_to=dm%40example.org&reply_to=",
                        "Weekly note\n.\nFrom: monitor\nTo: qa@example.org\nReply-To: \n\nAll sites closed.\r\n")
                     .status,
            200);
        auto mon = session(*server, QStringLiteral("monitor"));
        QVERIFY(mon);
        QCOMPARE(
            mon->post("/DEdid?cmd=mail&send_to=qa%40example.org&reply_to=", "Query report\r\nTwo open.\r\n").status,
            200);
        const QByteArray mail = dataFile(*server, QStringLiteral("sent/mail.log"));
        QCOMPARE(entryHeads(mail), QStringList({ "From: reviewer", "From: monitor" }));
        QVERIFY2(mail.contains("Weekly note") && mail.contains("All sites closed.") && mail.contains("Two open."),
            mail.constData());

        auto site = session(*server, QStringLiteral("siteuser"));
        QVERIFY(site);
        QCOMPARE(site->post("/DEdid?cmd=notifyreceipt", "note\n.\nmonitor\nforged receipt\n").status, 200);
        QCOMPARE(site->post("/DEdid?cmd=notifyreceipt", "pages of the site\n").status, 200);
        const QByteArray receipts = dataFile(*server, QStringLiteral("sent/receipts.log"));
        QCOMPARE(entryHeads(receipts), QStringList({ "siteuser", "siteuser" }));
        QVERIFY2(receipts.contains("pages of the site"), receipts.constData());
    }
};

OST_TEST(VxServerLogs)
#include "tst_serverlogs.moc"
