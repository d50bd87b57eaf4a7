#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

using ost::VxReply;

namespace {

// A plate 1 page of patient 1001 at visit 5, made by the monitor, beside
// the seed's 1001/0/1 (ABC, born 12/03/1970, with the monitor's internal
// query on the initials).
const QByteArray visit5 = "id=1001&visit=5&plate=1";
const QByteArray page1 = "id=1001&visit=0&plate=1";
const QByteArray internalQuery = "Initials differ from the screening log";

// The line of the page at visit 5, its keys as given.
QByteArray visit5Line(const QByteArray &plate, const QByteArray &visit, const QByteArray &pid)
{
    return "d|1|1|0000/0000000|254|" + plate + "|" + visit + "|" + pid + "|XYZ|01/01/1980|1|1|10:00|1|*|*|\r\n";
}

QByteArray changeKeys(const QByteArray &from)
{
    return "/DEdid?cmd=changekeys&" + from + "&reason=probe";
}

} // namespace

// The keys a key change moves a page to are those its line gives in plain
// decimal digits, as a request's keys are: any other text (a letter, a
// sign, a blank, another script's digits, a number past its range) would be
// read as other keys than it gives, and is refused before anything is
// written. The client's own lines, their keys padded with zeros to the
// field's width, move the page.
class VxServerKeyTexts : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    void init()
    {
        VxServerSeedTest::init();
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&" + visit5, visit5Line("1", "5", "1001")).status, 200);
    }

    void aKeyChangeTakesPlainDecimalKeysOnly_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Read as visit 0, the page would replace 1001/0/1; as patient 0, or
        // 1002, 3001 with the odd text stored.
        QTest::newRow("letter before the visit") << visit5Line("1", "x5", "1001");
        QTest::newRow("letter after the patient") << visit5Line("1", "5", "1002x");
        QTest::newRow("full-width digits") << visit5Line("1", "5", "\xef\xbc\x93\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91");
        QTest::newRow("visit past 32 bits") << visit5Line("1", "4294967297", "1001");
        QTest::newRow("patient past 64 bits") << visit5Line("1", "5", "18446744073709551617");
        QTest::newRow("signed patient") << visit5Line("1", "5", "+3001");
        QTest::newRow("blank before the patient") << visit5Line("1", "5", " 1002");
        QTest::newRow("signed plate") << visit5Line("+1", "7", "1001");
        QTest::newRow("empty visit") << visit5Line("1", "", "1001");
    }
    void aKeyChangeTakesPlainDecimalKeysOnly()
    {
        QFETCH(QByteArray, line);
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const DataState before = pageState(*server);
        const VxReply r = monitor->post(changeKeys(visit5), line);
        QCOMPARE(r.status, 400);
        QCOMPARE(changes(before, pageState(*server)), QString());
        QVERIFY(server->storedPage(visit5).contains("|XYZ|"));
        const QByteArray seed = server->storedPage(page1);
        QVERIFY2(seed.contains("|ABC|12/03/1970|") && seed.contains(internalQuery), seed.constData());
    }

    // The client pads a key to its field's width ("07", the control number
    // "0000118789" of a QC report): the page moves to the number the digits
    // give, its line as the client wrote it.
    void aKeyChangeTakesTheClientsPaddedKeys_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("head"); // the stored line's beginning
        QTest::newRow("padded visit") << visit5 << visit5Line("1", "07", "1001")
                                      << QByteArray("id=1001&visit=7&plate=1")
                                      << QByteArray("d|1|1|0000/0000000|254|1|07|1001|XYZ|");
        QTest::newRow("padded keys onto a stored page") << visit5 << visit5Line("01", "00", "0001001") << page1
                                                        << QByteArray("d|1|1|0000/0000000|254|01|00|0001001|XYZ|");
        QTest::newRow("control number of another report")
            << QByteArray("id=118789&visit=1&plate=501")
            << QByteArray("d|1|1|2612/0501001|254|501|1|0000118790|1|261105|1|*|*|\r\n")
            << QByteArray("id=118790&visit=1&plate=501") << QByteArray("d|1|1|2612/0501001|254|501|1|0000118790|1|");
    }
    void aKeyChangeTakesTheClientsPaddedKeys()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, head);
        auto monitor = session(*server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply r = monitor->post(changeKeys(from), line);
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body.startsWith(head), r.body.constData());
        const QByteArray there = server->storedPage(to);
        QVERIFY2(there.startsWith(head), there.constData());
        QVERIFY(server->storedPage(from).isEmpty());
    }
};

OST_TEST(VxServerKeyTexts)
#include "tst_keytexts.moc"
