#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerProcess.h"

#include <QFile>
#include <QUrl>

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
        // A key of the record is a plain decimal number of 32 bits, or left
        // empty: the page would be filed at another visit than it names.
        QTest::newRow("record's visit past 32 bits") << QByteArray(
            "/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C254%7C2%7C4294967297&format=png")
                                                     << 400;
        QTest::newRow("record's plate signed")
            << QByteArray("/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C254%7C%2B2%7C1&format=png")
            << 400;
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

    // Filing stores a page image in the study: a read-only study takes
    // none, even from a router user with the right to create pages there,
    // and the page stays queued with nothing written; the same user files
    // it into a study it may write.
    void filingIntoAReadOnlyStudyIsRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("record") << QByteArray(
            "/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C255%7C1%7C1&format=png");
        QTest::newRow("list") << QByteArray("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=255&plate=1");
    }

    void filingIntoAReadOnlyStudyIsRefused()
    {
        QFETCH(QByteArray, target);
        QFile perms(server.dataDir() + QStringLiteral("/studies/255/perms/monitor.xml"));
        QVERIFY(perms.open(QIODevice::ReadOnly));
        QByteArray xml = perms.readAll();
        perms.close();
        QVERIFY(xml.contains("<STUDYMODE>RO</STUDYMODE>") && xml.contains("<DATA></DATA>"));
        xml.replace("<DATA></DATA>", "<DATA>1</DATA>")
            .replace("<WRITELEVELS></WRITELEVELS>", "<WRITELEVELS>1</WRITELEVELS>");
        QVERIFY(perms.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(perms.write(xml) == xml.size());
        perms.close();
        QCOMPARE(first->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);

        const DataState before = dataState(server);
        const VxReply refused = first->request(target.contains("record") ? "POST" : "GET", target, png(1 << 20));
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.reason, QByteArray("The study is read-only"));
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body), QByteArray("2612.0003001,2612.0003002"));

        QCOMPARE(first->get("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=254&plate=1").status, 200);
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body), QByteArray("2612.0003002"));
        QVERIFY(dataFile(QStringLiteral("studies/254/incoming")).contains("2612/0003001|||1|"));
    }

    // Two router users never work on one fax: under another session's lock
    // a page of the fax is not deleted, nor is an action logged for it, nor
    // for a page the queue does not list (one deleted among them), and no
    // refusal is logged; the holder deletes its page, or logs its action.
    void routerWorkHoldsToTheFaxLock_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("logged"); // what actions.log tells of the holder's
        QTest::newRow("delete") << QByteArray("deleterouterimage&imgid=") << QByteArray("|delete|2612.0003002\n");
        QTest::newRow("action") << QByteArray("logrouteraction&action=printed&imgid=")
                                << QByteArray("|action|2612.0003002|printed\n");
    }
    void routerWorkHoldsToTheFaxLock()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, logged);
        QCOMPARE(second->get("/DEdid?cmd=lockrouterfax&faxid=2612.0003").status, 200);
        QCOMPARE(second->get("/DEdid?cmd=deleterouterimage&imgid=2612.0003001").status, 200);
        const QList<std::pair<QByteArray, int>> refused
            = { { "2612.0003002", 409 }, { "2612.0009001", 404 }, { "2612.0003001", 404 }, { "", 404 } };
        for (const auto &[page, status] : refused) {
            const DataState before = dataState(server);
            QCOMPARE(first->get("/DEdid?cmd=" + command + page).status, status);
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(page + ": " + changed));
        }
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body), QByteArray("2612.0003002"));
        QCOMPARE(second->get("/DEdid?cmd=" + command + "2612.0003002").status, 200);
        QVERIFY(dataFile(QStringLiteral("router/actions.log")).endsWith(logged));
        // An action leaves the page in the queue; a deletion takes it out.
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body),
            command.startsWith("delete") ? QByteArray() : QByteArray("2612.0003002"));
    }

    // A page sent from the study to the router and filed back lands in the
    // study's new pages with the router's image, from the Data page (its
    // record deleted) as from the Faxes page (the new page removed). While
    // a page of the study still carries the image, the router keeps the
    // page and nothing is written.
    void aPageFiledBackIsNeverLost_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("takeOut");
        QTest::addColumn<QByteArray>("takeOutBody");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("filed");
        const QByteArray record = "d|7|1|2612/0004001|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|monitor 26/11/15 "
                                  "09:00:00|monitor 26/11/15 09:00:00|\r\n";
        QTest::newRow("from the Data page")
            << QByteArray("2612.0004001") << QByteArray("2612.0004001%7Cmoved%7C%7C%7C%7C")
            << QByteArray("/DEdid?cmd=putrecord&id=3001&visit=1&plate=3") << record << QByteArray("plate=3&visit=1")
            << true;
        QTest::newRow("from the Faxes page")
            << QByteArray("2612.0015002") << QByteArray("2612.0015002%7CMoved%20from%20study%20254%7C254%7C%7C1%7C2")
            << QByteArray("/DEdid?cmd=newrecordop&operation=removewithimage") << QByteArray("2612/0015002\n")
            << QByteArray("plate=2&visit=1") << true;
        QTest::newRow("its page still stored")
            << QByteArray("2612.0004001") << QByteArray("2612.0004001%7Cmoved%7C%7C%7C%7C") << QByteArray()
            << QByteArray() << QByteArray("plate=3&visit=1") << false;
        QTest::newRow("its new page still queued")
            << QByteArray("2612.0015002") << QByteArray("2612.0015002%7Cmoved%7C%7C%7C%7C") << QByteArray()
            << QByteArray() << QByteArray("plate=2&visit=1") << false;
    }

    void aPageFiledBackIsNeverLost()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, takeOut);
        QFETCH(QByteArray, takeOutBody);
        QFETCH(QByteArray, keys);
        QFETCH(bool, filed);
        auto monitor = ::session(server, QStringLiteral("monitor"));
        QVERIFY(monitor);
        const VxReply moved = monitor->post("/DEdid?cmd=newrouterimage&info=" + info + "&useserverimage", {});
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.body.trimmed(), page);
        if (!takeOut.isEmpty())
            QCOMPARE(monitor->post(takeOut, takeOutBody).status, 200);
        // The router may change the page before it files it.
        QCOMPARE(monitor->get("/DEdid?cmd=lockrouterfax&faxid=" + page.left(9)).status, 200);
        const QByteArray cut = png(300);
        QCOMPARE(
            monitor->post("/DEdid?cmd=newrouterimage&info=" + page + "%7Ccut%20in%20two%7C%7C%7C%7C&format=png", cut)
                .status,
            200);

        const QByteArray raster = QByteArray(page).replace(4, 1, "/");
        const QString file = QStringLiteral("studies/254/images/") + QString::fromLatin1(page).replace(4, 1, '_')
            + QStringLiteral(".png");
        const DataState before = dataState(server);
        const VxReply identified
            = monitor->get("/DEdid?cmd=identifyrouterimage&faxlist=" + page + "&study=254&" + keys);
        const QByteArray listed = names(monitor->get("/DEdid?cmd=getrouterids&genid=0").body);
        const QByteArray fetched = monitor->post("/DEdid?cmd=newrecordop&operation=lockandfetch", raster + "\n").body;
        if (!filed) {
            QCOMPARE(identified.status, 409);
            QVERIFY(listed.contains(page));
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
            QVERIFY(dataFile(file) != cut);
            return;
        }
        QCOMPARE(identified.status, 200);
        QVERIFY(!listed.contains(page));
        QVERIFY2(
            fetched.startsWith(QByteArray("0|0|" + raster + "|254|" + keys.mid(6, 1) + "|1||")), fetched.constData());
        QCOMPARE(dataFile(file), cut);
    }

    // Two router pages filed as one image file ("2612.0003001" and a cut's
    // "2612_0003001") are not filed together: the second would replace the
    // first one's image. Nothing is written and both stay queued.
    void twoPagesOfOneImageFileAreNotFiledTogether()
    {
        QCOMPARE(first->get("/DEdid?cmd=lockrouterfax&faxid=2612_0003").status, 200);
        const VxReply cut = first->post(
            "/DEdid?cmd=newrouterimage&info=2612_0003%7Ccut%20from%202612.0003002%7C%7C%7C%7C&format=png", png(300));
        QCOMPARE(cut.body.trimmed(), QByteArray("2612_0003001"));
        const DataState before = dataState(server);
        QCOMPARE(
            first->get("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001%7C2612_0003001&study=254&plate=1").status,
            409);
        const QString changed = changes(before, dataState(server));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(names(first->get("/DEdid?cmd=getrouterids&genid=0").body),
            QByteArray("2612.0003001,2612.0003002,2612_0003001"));
    }

    // An image is stored only under a name that no page carries under any
    // name of its file: not that of a page waiting in the router, nor
    // another's page spelled with "_" for its "/"; a name of the session's
    // own sequence still is. The router's page then files whole.
    void anImageIsNeverStoredUnderAnotherNameOfItsFile()
    {
        auto site = ::session(server, QStringLiteral("siteuser"));
        auto monitor = ::session(server, QStringLiteral("monitor"));
        QVERIFY(site && monitor);
        // A page of site 3, which the site user may not change, named before
        // its image is stored.
        QByteArray monitors = ost::sequencePrefix(*monitor) + "001";
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=3001&visit=5&plate=2",
                         "d|1|1|" + monitors + "|254|2|5|3001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                     .status,
            200);
        const QByteArray own = ost::sequencePrefix(*site) + "001";
        const QList<std::pair<QByteArray, int>> cases
            = { { "2612_0003001", 403 }, { monitors.replace(4, 1, "_"), 403 }, { own, 200 } };
        for (const auto &[name, status] : cases) {
            const DataState before = dataState(server);
            const QByteArray target = "/DEdid?cmd=putimage&format=png&imageid=" + QUrl::toPercentEncoding(name);
            QCOMPARE(site->post(target, "\x89PNG another picture").status, status);
            const QString changed = changes(before, dataState(server));
            QVERIFY2(changed.isEmpty() == (status != 200), qPrintable(name + ": " + changed));
        }
        QCOMPARE(monitor->get("/DEdid?cmd=identifyrouterimage&faxlist=2612.0003001&study=254&plate=1").status, 200);
        QCOMPARE(dataFile(QStringLiteral("studies/254/images/2612_0003001.png")), png(1 << 20));
        QVERIFY(dataFile(QStringLiteral("studies/254/incoming")).contains("2612/0003001|||1|2612.0003|"));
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
