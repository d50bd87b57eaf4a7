#include "OstTest.h"
#include "VxServerProcess.h"

#include <QFile>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

// The router's queue as two router sessions see it: page names of twelve
// characters, fax locks with whose they are, cuts that queue the fax's next
// page or replace a page, identification into a study and the plate
// information that says whether the visit is in the barcode.
class RouterQueueTest : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    std::unique_ptr<VxHttpClient> first;
    std::unique_ptr<VxHttpClient> second;

    std::unique_ptr<VxHttpClient> session(const QString &login, const QString &password)
    {
        auto c = std::make_unique<VxHttpClient>(server.port());
        if (!c->open() || !c->signIn(login, password))
            return nullptr;
        return c;
    }

    static QList<QByteArray> lines(const QByteArray &body)
    {
        QList<QByteArray> out = body.split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    static QByteArray names(const QByteArray &body)
    {
        QList<QByteArray> out;
        const QList<QByteArray> all = lines(body);
        for (int i = 2; i < all.size(); ++i)
            out.append(all.at(i).split('|').value(0));
        return out.join(',');
    }

    QByteArray dataFile(const QString &relative) const
    {
        QFile f(server.dataDir() + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray png(int rows)
    {
        QFile f(QStringLiteral(OST_SERVER_SEED "/router/images/2612.0003001.png"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().left(rows) : QByteArray();
    }

private slots:
    void init()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        first = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        second = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(first && second);
    }

    void cleanup()
    {
        first.reset();
        second.reset();
        server.stop();
    }

    void listsTheDemoFaxWithItsReceipt()
    {
        const VxReply list = first->get("/DEdid?cmd=getrouterids&genid=0");
        QCOMPARE(list.status, 200);
        QCOMPARE(lines(list.body).value(1), QByteArray("2"));
        QCOMPARE(names(list.body), QByteArray("2612.0003001,2612.0003002"));
        const VxReply receipt = first->get("/DEdid?cmd=getincomingreceipt&faxid=2612%2F0003");
        QCOMPARE(receipt.status, 200);
        QCOMPARE(receipt.body.split('|').size(), 4); // sender|received|pages|
        QCOMPARE(receipt.body.split('|').value(2), QByteArray("2"));
        QVERIFY(first->get("/DEdid?cmd=getrouterimage&imgid=2612.0003002&format=png").body.startsWith("\x89PNG"));
    }

    void locksSayWhoseTheyAre()
    {
        const VxReply none = first->get("/DEdid?cmd=getrouterlocks&genid=0");
        QCOMPARE(none.status, 200);
        QCOMPARE(lines(none.body).value(1), QByteArray("0"));
        QCOMPARE(first->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
        QCOMPARE(second->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 409);

        const VxReply mine = first->get("/DEdid?cmd=getrouterlocks&genid=0");
        const VxReply theirs = second->get("/DEdid?cmd=getrouterlocks&genid=0");
        QCOMPARE(lines(mine.body).mid(1), QList<QByteArray>({ "1", "2612.0003|1" }));
        QCOMPARE(lines(theirs.body).mid(1), QList<QByteArray>({ "1", "2612.0003|0" }));
        QVERIFY(lines(mine.body).value(0) != lines(none.body).value(0));
        QVERIFY(lines(mine.body).value(0) != "0");

        // A session that ends gives its faxes back.
        first.reset();
        QTRY_COMPARE(lines(second->get("/DEdid?cmd=getrouterlocks&genid=0").body).value(1), QByteArray("0"));
        QCOMPARE(second->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
    }

    void aCutQueuesTheFaxsNextPageAndReplacesThePage()
    {
        QCOMPARE(first->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
        const QByteArray before = lines(first->get("/DEdid?cmd=getrouterids&genid=0").body).value(0);
        const QByteArray lower = png(1 << 20);
        const VxReply cut = first->post(
            "/DEdid?cmd=newrouterimage&info=2612.0003%7Ccut%20from%202612.0003002%7C%7C%7C%7C&format=png", lower);
        QCOMPARE(cut.status, 200);
        QCOMPARE(cut.body.trimmed(), QByteArray("2612.0003003"));
        QCOMPARE(dataFile(QStringLiteral("router/images/2612.0003003.png")), lower);

        const QByteArray upper = "\x89PNG upper part";
        QCOMPARE(
            first->post("/DEdid?cmd=newrouterimage&info=2612.0003002%7Ccut%20in%20two%7C%7C%7C%7C&format=png", upper)
                .status,
            200);
        QCOMPARE(dataFile(QStringLiteral("router/images/2612.0003002.png")), upper);

        const VxReply list = first->get("/DEdid?cmd=getrouterids&genid=0");
        QCOMPARE(names(list.body), QByteArray("2612.0003001,2612.0003002,2612.0003003"));
        QVERIFY(lines(list.body).value(0) != before);

        // Another session may not cut a fax it does not hold, nor a page
        // the queue does not have.
        QCOMPARE(
            second
                ->post("/DEdid?cmd=newrouterimage&info=2612.0003%7Ccut%20from%202612.0003001%7C%7C%7C%7C&format=png",
                    lower)
                .status,
            409);
        QCOMPARE(
            first->post("/DEdid?cmd=newrouterimage&info=2612.0009001%7Ccut%20in%20two%7C%7C%7C%7C&format=png", upper)
                .status,
            404);
    }

    void identifyFilesThePagesIntoTheStudy_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("incoming");
        QTest::newRow("one page with its record")
            << QByteArray("POST")
            << QByteArray("/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C254%7C2%7C1&format=png")
            << QByteArray("2612.0003002") << QByteArray("2612/0003001||1|2|2612.0003|26/12/03 08:15:00|\n");
        QTest::newRow("a list of pages, no visit")
            << QByteArray("GET")
            << QByteArray("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001%7C2612.0003002&study=254&plate=2")
            << QByteArray("") << QByteArray("2612/0003002|||2|2612.0003|26/12/03 08:15:00|\n");
    }

    void identifyFilesThePagesIntoTheStudy()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, incoming);
        QCOMPARE(first->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
        const VxReply r = first->request(verb, target, verb == "POST" ? png(1 << 20) : QByteArray());
        QCOMPARE(r.status, 200);
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body), left);
        QVERIFY(dataFile(QStringLiteral("studies/254/incoming")).contains(incoming));
        QVERIFY(!dataFile(QStringLiteral("studies/254/images/2612_0003001.png")).isEmpty());
    }

    void identifyIsRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        // The monitor may only read reports in study 255: no create right.
        QTest::newRow("no create right, record")
            << QByteArray("/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C255%7C1&format=png") << 403;
        QTest::newRow("no create right, list")
            << QByteArray("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=255&plate=1") << 403;
        QTest::newRow("raster name without its slash")
            << QByteArray("/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612.0003001%7C254%7C1&format=png") << 404;
        QTest::newRow("no such page") << QByteArray(
            "/DEdid?cmd=identifyrouterimage&faxlist=2612.0009001&study=254&plate=1")
                                      << 404;
        QTest::newRow("no such plate") << QByteArray(
            "/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=254&plate=9")
                                       << 404;
        QTest::newRow("fax held by the other session")
            << QByteArray("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=254&plate=1") << 409;
    }

    void identifyIsRefused()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QCOMPARE(second->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
        QCOMPARE(first->request(target.contains("record") ? "POST" : "GET", target, png(1 << 20)).status, status);
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body), QByteArray("2612.0003001,2612.0003002"));
    }

    void plateInformationTellsABarcodedVisit()
    {
        // No demo plate codes its visit in the barcode.
        const VxReply r = first->get("/DEdid?cmd=getplateinfo&study=254&plate=2");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body.split('|').value(1), QByteArray("0"));
        QCOMPARE(first->get("/DEdid?cmd=getplateinfo&study=254&plate=9").status, 404);
    }
};

OST_TEST(RouterQueueTest)
#include "tst_routerqueue.moc"
