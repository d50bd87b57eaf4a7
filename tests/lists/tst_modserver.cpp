#include "ListFixture.h"
#include "ModFixture.h"
#include "OstTest.h"

#include "model/QcRecord.h"

using namespace listtest;
using namespace modtest;

// The module listing's requests against the stand-in server's demo study.
class ModServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session monitor;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
    }

    void aModuleIsExportedPlateByPlateAndReloadedRecordByRecord()
    {
        Prompts prompts;
        prompts.install();
        ModListing listing(monitor.study.get(), ConMed);
        ModData *d = listing.data;
        ReqModData &request = listing.request;
        server.clearLog();
        QVERIFY(d->reqModRecords());
        QVERIFY(QString::fromUtf8(server.requestLog())
                    .contains(QLatin1String("cmd=exportplate&plate=12&all_status=&compress")));
        // The lost page of visit 2 is not listed.
        QCOMPARE(rows(request.getExpModData()),
            QStringList({ "3002|1|12|1|Aspirin|100", "3002|1|12|2|Metformin|500", "3003|1|12|1|Ibuprofen|400",
                "3003|1|12|2||" }));
        // The second dose carries two live queries.
        QCOMPARE(d->getModRecord(1)->getQcList(11).size(), 2);

        // Moving to a row loads its record; to the other instance of the
        // same page sends nothing.
        server.clearLog();
        QVERIFY(d->setCurrentCell(0, 10));
        QVERIFY(server.requestLog().contains("cmd=getrecord&id=3002&visit=1&plate=12"));
        server.clearLog();
        QVERIFY(d->setCurrentCell(1, 10));
        QCOMPARE(d->currentRow(), 1);
        QVERIFY(!server.requestLog().contains("getrecord"));
        QCOMPARE(d->numRows(), 4);

        // The lost page, asked for by its keys, comes in blanked.
        QCOMPARE(d->selectModRecord(3002, 2, 12, ConMed, 2), 5);
        QCOMPARE(d->currentRow(), 5);
        QCOMPARE(d->numRows(), 6);
        QCOMPARE(d->selectModRecord(4242, 1, 12, ConMed, 1), -1);
        QCOMPARE(d->numRows(), 6);
        QCOMPARE(d->getModRecord(5)->getField(10), QString());
        QCOMPARE(d->getModRecord(5)->getField(6), QStringLiteral("3002"));

        QVERIFY(d->requestProgram(QStringLiteral("med_review")));
        QCOMPARE(d->progKeyCount(), 2);
        QVERIFY(d->findProgKey(3002, 1, 12));
        QVERIFY(server.requestLog().contains("cmd=run&type=ec&name=med_review&param="));

        QVERIFY(request.reqExpHistory(3002, 1, 12));
        QVERIFY(!request.historyText.isEmpty());
        QVERIFY(server.requestLog().contains("type=vxreport&name=VX_ATmods&param="));

        QCOMPARE(d->requestContext(QStringLiteral("2612/0001002")).left(36),
            QStringLiteral("<b>Fax Name:</b> 2612/0001002<br><b>"));
        QVERIFY(prompts.errors.isEmpty());
    }
};
OST_TEST(ModServerTest)

#include "tst_modserver.moc"
