#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

const QString monitor = QStringLiteral("monitor");
const QString siteuser = QStringLiteral("siteuser");
const QString reviewer = QStringLiteral("reviewer");

// The weight, systolic pressure and visit date boxes of the vital signs page.
const QRect weight(380, 380, 70, 32), systolic(380, 450, 60, 32), visitDate(380, 310, 130, 32);

QRect doubled(const QRect &box)
{
    return QRect(box.topLeft() * 2, box.size() * 2);
}

// The vital signs page with its values written in, as a PNG of the size.
QByteArray vitalSignsPage(const QSize &size = QSize())
{
    const QByteArray page = seedFile(QStringLiteral("studies/254/images/2612_0015002.png"));
    if (!size.isValid())
        return page;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImage::fromData(page).scaled(size).save(&buffer, "png");
    return out;
}

// The monitor files the week 3 vital signs page of patient 1001 under an
// image of its own sequence; the image's name, empty when a step failed.
QByteArray fileVitalSigns(VxHttpClient &mon, const QByteArray &image)
{
    const QByteArray name = ost::sequencePrefix(mon) + "001";
    if (mon.post("/DEdid?cmd=putimage&imageid=" + name + "&format=png", image).status != 200)
        return QByteArray();
    if (mon.post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2",
               "d|1|1|" + name + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n")
            .status
        != 200)
        return QByteArray();
    return name;
}

// Rewrites a file of the running server's data folder.
bool editDataFile(const VxServerProcess &server, const QString &relative, const std::function<void(QByteArray &)> &edit)
{
    QByteArray bytes = dataFile(server, relative);
    edit(bytes);
    return putDataFile(server, relative, bytes);
}

// Rewrites the setup's plates (study 254's setup.json).
bool editPlates(const VxServerProcess &server, const std::function<void(QJsonObject &plate)> &edit)
{
    return putDataFile(server, QStringLiteral("studies/254/setup.json"), setupWithPlates(server, edit));
}

// Gives a placed field of the plate other boxes.
void setRects(QJsonObject &plate, int number, const QString &field, const QJsonArray &rects)
{
    editPlacedFields(plate, number, [&](QJsonObject &o) {
        if (o.value(QStringLiteral("name")).toString() == field)
            o[QStringLiteral("rects")] = rects;
    });
}

} // namespace

// Every rule of the blinded right fails closed where it lacks what it
// needs; each case beside the road that must still pass.
class VxServerFailClosed : public VxServerSeedTest
{
    Q_OBJECT

    bool restart()
    {
        QString error;
        const bool ok = server->restart(&error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }

private slots:
    // A scan of twice the plate's size has its boxes covered at their doubled
    // places; once the plate has no background, the frame the boxes stand
    // in is unknown and the page goes white to a reader without the right.
    void aPlateWithoutItsBackgroundIsCoveredWhole()
    {
        const QByteArray scan = vitalSignsPage(QSize(1700, 2200));
        QByteArray name;
        {
            auto mon = session(*server, monitor);
            QVERIFY(mon);
            name = fileVitalSigns(*mon, scan);
            QVERIFY(!name.isEmpty());
        }
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + name;
        const QImage original = QImage::fromData(scan);
        QVERIFY(inked(original, doubled(weight)) > 0 && inked(original, doubled(visitDate)) > 0);
        {
            auto rev = session(*server, reviewer);
            QVERIFY(rev);
            const QImage shown = QImage::fromData(rev->get(get).body);
            QCOMPARE(shown.size(), original.size());
            QCOMPARE(inked(shown, doubled(weight)) + inked(shown, doubled(systolic)), 0);
            QCOMPARE(inked(shown, doubled(visitDate)), inked(original, doubled(visitDate)));
        }

        QVERIFY(QFile::remove(server->dataDir() + QStringLiteral("/studies/254/bkgd/plt002.png")));
        QVERIFY(restart());
        for (const QString &who : { reviewer, siteuser }) {
            auto c = session(*server, who);
            QVERIFY(c);
            const VxReply covered = c->get(get);
            QCOMPARE(covered.status, 200);
            const QImage shown = QImage::fromData(covered.body);
            QCOMPARE(shown.size(), original.size());
            QCOMPARE(inked(shown, shown.rect()), 0);
        }
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QCOMPARE(mon->get(get).body, scan);
    }

    // A blinded field that the setup places without a box, or with an empty
    // one, leaves nothing to say where its value stands: the page is covered
    // whole, not only where the other blinded field's box lies, and so it is
    // where no blinded field of the plate keeps a box.
    void aBlindedFieldWithoutABoxCoversThePageWhole_data()
    {
        QTest::addColumn<QJsonArray>("rects");
        QTest::addColumn<QStringList>("fields");
        const QStringList weight { QStringLiteral("WEIGHT") };
        QTest::newRow("no box") << QJsonArray() << weight;
        QTest::newRow("empty box") << QJsonArray { QJsonObject { { "x", 380 }, { "y", 380 }, { "w", 0 }, { "h", 0 } } }
                                   << weight;
        QTest::newRow("no blinded field with a box")
            << QJsonArray() << QStringList { QStringLiteral("WEIGHT"), QStringLiteral("SYSBP") };
    }
    void aBlindedFieldWithoutABoxCoversThePageWhole()
    {
        QFETCH(QJsonArray, rects);
        QFETCH(QStringList, fields);
        QVERIFY(editPlates(*server, [&](QJsonObject &plate) {
            for (const QString &field : fields)
                setRects(plate, 2, field, rects);
        }));
        QVERIFY(restart());
        auto mon = session(*server, monitor);
        auto rev = session(*server, reviewer);
        QVERIFY(mon && rev);
        const QByteArray page = vitalSignsPage();
        const QByteArray name = fileVitalSigns(*mon, page);
        QVERIFY(!name.isEmpty());
        const QByteArray get = "/DEdid?cmd=getimage&imageid=" + name;
        QCOMPARE(mon->get(get).body, page);
        const QImage shown = QImage::fromData(rev->get(get).body);
        QCOMPARE(shown.size(), QImage::fromData(page).size());
        QCOMPARE(inked(shown, shown.rect()), 0);
    }

    // A PDF named as a page's primary image cannot have its boxes covered:
    // a reader without the blinded right is refused it, while a PDF left a
    // secondary document of the page goes as stored, and the monitor reads
    // both.
    void aPrimaryImageThatCannotBeCoveredIsRefused()
    {
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QVERIFY(!fileVitalSigns(*mon, vitalSignsPage()).isEmpty());
        const QByteArray prefix = ost::sequencePrefix(*mon);
        const QByteArray scanned = prefix + "002", document = prefix + "003";
        const QByteArray pdf = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";
        const QByteArray attach = "/DEdid?cmd=attachsecondary&format=pdf&id=1001&visit=3&plate=2&imageid=";
        QCOMPARE(mon->post(attach + scanned, pdf).status, 200);
        QCOMPARE(mon->post(attach + document, pdf).status, 200);
        // Page > Review Images, Primary: the page now stands on the PDF.
        QCOMPARE(
            mon->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2",
                   "d|1|1|" + scanned + "|254|2|3|1001|19/11/2026|71.8|124|35|0|1|monitor 26/11/19 10:00:00|*|\r\n")
                .status,
            200);

        const DataState before = dataState(*server);
        for (const QString &who : { reviewer, siteuser }) {
            auto c = session(*server, who);
            QVERIFY(c);
            const VxReply refused = c->get("/DEdid?cmd=getimage&imageid=" + scanned);
            QCOMPARE(refused.status, 403);
            QVERIFY(refused.reason.contains("cannot be covered"));
            QVERIFY(!refused.body.contains("%PDF"));
            const VxReply attached = c->get("/DEdid?cmd=getimage&imageid=" + document);
            QCOMPARE(attached.status, 200);
            QCOMPARE(attached.contentType, QByteArray("image/pdf"));
            QCOMPARE(attached.body, pdf);
        }
        QCOMPARE(changes(before, dataState(*server)), QString());
        QCOMPARE(mon->get("/DEdid?cmd=getimage&imageid=" + scanned).body, pdf);
    }

    // A received page whose plate was not read, is 0 or is none of the
    // setup's (to a user whose plates take in every number) has fields
    // nobody knows: to a Faxes tab user without the
    // blinded right its values after the keys go blank, in the list and page
    // by page, and its image white, while the monitor reads them as stored.
    // So it is to a user with the right on the role of the page's site (2)
    // but not on that of site 1: only the right on every role sees fields
    // nobody knows.
    void aNewPageOfAnUnknownPlateIsBlinded_data()
    {
        QTest::addColumn<QByteArray>("plate");
        QTest::addColumn<bool>("rightAtOneSite");
        QTest::newRow("not read") << QByteArray() << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("not in the setup") << QByteArray("4") << false;
        QTest::newRow("out of range") << QByteArray("999") << false;
        QTest::newRow("0, the right at one site") << QByteArray("0") << true;
        QTest::newRow("not in the setup, the right at one site") << QByteArray("4") << true;
    }
    void aNewPageOfAnUnknownPlateIsBlinded()
    {
        QFETCH(QByteArray, plate);
        QFETCH(bool, rightAtOneSite);
        QVERIFY(editDataFile(*server, QStringLiteral("studies/254/incoming"), [&](QByteArray &queue) {
            queue.replace("2612/0016001|2001|1|2|", QByteArray("2612/0016001|2001|1|" + plate + "|"));
        }));
        const QList<QPair<QByteArray, QByteArray>> common = { { "OSTTABS", "1,2,3,4,6,7,8,10" }, { "PLATES", "*" } };
        if (rightAtOneSite)
            QVERIFY(putPerms(*server, "siteuser",
                permsOf("siteuser",
                    common + QList<QPair<QByteArray, QByteArray>> { { "SITES", "2" }, { "BLINDEDVAR", "1" } },
                    common + QList<QPair<QByteArray, QByteArray>> { { "SITES", "1" } })));
        else
            QVERIFY(putPerms(*server, "siteuser",
                permsOf("siteuser", common + QList<QPair<QByteArray, QByteArray>> { { "SITES", "1,2" } })));
        const QByteArray list = "/DEdid?cmd=newrecords&last_raster=0000/0000000&plates=%2A&visits=%2A&"
                                "count=20&ascending&by_record&manual=1&readonly=";
        const QByteArray image = "/DEdid?cmd=getimage&imageid=2612/0016001";
        const QByteArray stored = seedFile(QStringLiteral("studies/254/images/2612_0016001.png"));
        const QByteArray blank = "0|0|2612/0016001|254|" + plate + "|1|2001||||||\n";

        auto site = session(*server, siteuser);
        QVERIFY(site);
        const VxReply listed = site->get(list);
        QCOMPARE(listed.status, 200);
        QVERIFY2(listed.body.contains(blank), listed.body.constData());
        QVERIFY(!listed.body.contains("68.0"));
        const VxReply shown = site->get(image);
        QCOMPARE(shown.status, 200);
        const QImage page = QImage::fromData(shown.body);
        QCOMPARE(page.size(), QImage::fromData(stored).size());
        QCOMPARE(inked(page, page.rect()), 0);
        QCOMPARE(site->post("/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0016001\n").body, blank);

        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QVERIFY(mon->get(list).body.contains("|2001|10/12/2026|68.0|118|2|0|\n"));
        QCOMPARE(mon->get(image).body, stored);
    }

    // A page whose plate the setup no longer defines (renumbered by a new
    // setup) has fields nobody knows: a reader without the blinded right
    // gets its keys with every value blank, and none of its queries and
    // reasons; the monitor reads it as stored.
    void aPageOfAPlateTheSetupDropsIsBlinded()
    {
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        const QByteArray get = "/DEdid?cmd=getrecord&id=1001&visit=1&plate=2";
        const QByteArray stored = mon->get(get).body;
        QVERIFY2(stored.contains("|05/11/2026|72.5|128|") && stored.contains("|Weight (kg)|72.5|"), stored.constData());
        QJsonObject doc = QJsonDocument::fromJson(dataFile(*server, QStringLiteral("studies/254/setup.json"))).object();
        QJsonObject study = doc.value(QStringLiteral("study")).toObject();
        QJsonArray plates = study.value(QStringLiteral("plates")).toArray();
        for (int i = 0; i < plates.size(); ++i) {
            QJsonObject plate = plates.at(i).toObject();
            if (plate.value(QStringLiteral("number")).toInt() == 2)
                plate[QStringLiteral("number")] = 7;
            plates[i] = plate;
        }
        study[QStringLiteral("plates")] = plates;
        doc[QStringLiteral("study")] = study;
        QCOMPARE(mon->post("/DEdid?cmd=putstudyinfo&info=setup", QJsonDocument(doc).toJson()).status, 200);

        auto rev = session(*server, reviewer);
        QVERIFY(rev);
        const VxReply read = rev->get(get);
        QCOMPARE(read.status, 200);
        QVERIFY2(read.body.startsWith("d|2|1|2645R0001002|254|2|1|1001||||||2|monitor 26/11/02 10:00:00|"),
            read.body.constData());
        // Its query and reason are of fields nobody knows: none goes.
        QVERIFY2(!read.body.contains("Please confirm the weight") && !read.body.contains("Measured twice"),
            read.body.constData());
        QVERIFY(!read.body.contains("72.5") && !read.body.contains("128"));
        QCOMPARE(mon->get(get).body, stored);

        // Nor is such a page moved to a plate where its values would show,
        // but by a user with the right.
        QVERIFY(setPerm(*server, "siteuser", "DATA", "1,2,3"));
        QVERIFY(setPerm(*server, "siteuser", "PLATES", "*"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        const QByteArray move = "/DEdid?cmd=changekeys&id=1001&visit=1&plate=2&reason=x&movemeta";
        const QByteArray line = "d|2|1|2645R0001002|254|1|1|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        const DataState before = dataState(*server);
        const VxReply refused = site->post(move, line);
        QCOMPARE(refused.status, 403);
        QVERIFY2(refused.reason.contains("blinded"), refused.reason.constData());
        QCOMPARE(changes(before, dataState(*server)), QString());
        QCOMPARE(mon->post(move, line).status, 200);
    }

    // A batch run log goes to a holder of the batch right as far as its
    // rights reach, as the server writes it: the records of another site
    // left out, the old and new values a check stored into a masked or
    // hidden field blank, the rest as the runner writes it. A log declaring
    // entities is refused to it; the monitor, who reads every record and
    // blinded field, reads both as stored.
    void aRunLogGoesAsFarAsTheReadersRights()
    {
        const QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                               " <USER>monitor</USER>\n"
                               " <!--Begin record (1001,1,2) at 2:0:0.0-->\n"
                               " <R>\n"
                               "  <K i=\"1001\" v=\"1\" p=\"2\"/>\n"
                               "  <V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\">"
                               "<D fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><O>72.0</O><N>72.5</N></D>"
                               "<D fr=\"1\" c=\"1\"><V n=\"VISDATE\"/><O>05/11/2026</O><N>06/11/2026</N></D>"
                               "</E></V>\n"
                               " </R>\n"
                               " <!--Begin record (2001,1,2) at 2:0:0.0-->\n"
                               " <R>\n"
                               "  <K i=\"2001\" v=\"1\" p=\"2\"/>\n"
                               "  <V n=\"SMOKER\"><E w=\"fx\" n=\"fix\">"
                               "<D fr=\"1\" c=\"1\"><V n=\"SMOKER\"/><O>1</O><N>2</N></D></E></V>\n"
                               " </R>\n"
                               " <SUMMARY><NR ok=\"2\"/></SUMMARY>\n"
                               "</BATCHLOG>\n";
        const QByteArray shown = "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                                 " <USER>monitor</USER>\n"
                                 " <!--Begin record (1001,1,2) at 2:0:0.0-->\n"
                                 " <R>\n"
                                 "  <K i=\"1001\" v=\"1\" p=\"2\"/>\n"
                                 "  <V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\">"
                                 "<D fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><O></O><N></N></D>"
                                 "<D fr=\"1\" c=\"1\"><V n=\"VISDATE\"/><O>05/11/2026</O><N>06/11/2026</N></D>"
                                 "</E></V>\n"
                                 " </R>\n"
                                 " <SUMMARY><NR/></SUMMARY>\n"
                                 "</BATCHLOG>\n";
        const QByteArray entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE BATCHLOG [\n<!ENTITY w \"72.5\">\n]>\n"
                                    "<BATCHLOG><R><K i=\"2001\" v=\"1\" p=\"2\"/>"
                                    "<D><V n=\"WEIGHT\"/><N>&w;</N></D></R></BATCHLOG>\n";
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QCOMPARE(mon->post("/DEdid?cmd=putfile&type=batchlog&name=vitals.log&compressed", qCompress(log)).status, 200);
        QCOMPARE(mon->post("/DEdid?cmd=putfile&type=batchlog&name=declared.log&compressed", qCompress(entities)).status,
            200);
        // Site entry with the batch tool, without the blinded right.
        QVERIFY(setPerm(*server, "siteuser", "TOOLS", "9"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=vitals.log");
        QCOMPARE(read.status, 200);
        QCOMPARE(ost::runLogTree(read.body), ost::runLogTree(shown));
        const DataState before = dataState(*server);
        const VxReply refused = site->get("/DEdid?cmd=getfile&type=batchlog&name=declared.log");
        QCOMPARE(refused.status, 403);
        QVERIFY(!refused.body.contains("72.5"));
        QCOMPARE(changes(before, dataState(*server)), QString());

        QCOMPARE(mon->get("/DEdid?cmd=getfile&type=batchlog&name=vitals.log").body, log);
        QCOMPARE(mon->get("/DEdid?cmd=getfile&type=batchlog&name=declared.log").body, entities);
    }

    // A value of a masked field that holds elements of its own (no run
    // writes one so) goes blank whole to the holder of the batch right: an
    // element within it is none the runner writes there, so a field it names
    // or a value it holds neither ends the value nor gives it or the next
    // value another field. The monitor reads the log as stored.
    void aRunLogValueThatHoldsElementsGoesBlankWhole()
    {
        const QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                               " <R>\n"
                               "  <K i=\"1001\" v=\"1\" p=\"2\"/>\n"
                               "  <V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\">"
                               "<D fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><O>72.0<X><V n=\"VISDATE\"/></X>71.9</O>"
                               "<N>72.5<D><V n=\"VISDATE\"/><O>05/11/2026</O></D>72.6</N></D>"
                               "</E></V>\n"
                               " </R>\n"
                               "</BATCHLOG>\n";
        const QByteArray shown = "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                                 " <R>\n"
                                 "  <K i=\"1001\" v=\"1\" p=\"2\"/>\n"
                                 "  <V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\">"
                                 "<D fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><O></O><N></N></D>"
                                 "</E></V>\n"
                                 " </R>\n"
                                 "</BATCHLOG>\n";
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QCOMPARE(mon->post("/DEdid?cmd=putfile&type=batchlog&name=nested.log&compressed", qCompress(log)).status, 200);
        QVERIFY(setPerm(*server, "siteuser", "TOOLS", "9"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=nested.log");
        QCOMPARE(read.status, 200);
        QCOMPARE(ost::runLogTree(read.body), ost::runLogTree(shown));
        QCOMPARE(mon->get("/DEdid?cmd=getfile&type=batchlog&name=nested.log").body, log);
    }

    // An adverse event page (a plate without masked or hidden fields) joins
    // the enrolment page as its secondary; then a new setup renumbers its
    // plate. Its line and image now stand for fields nobody knows: blank and
    // white to the reviewer, and the image review makes it the enrolment
    // page's primary image for nobody, while the monitor still reads both.
    void aSecondaryOfAPlateTheSetupDropsIsBlinded()
    {
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        const QByteArray name = ost::sequencePrefix(*mon) + "001";
        const QByteArray page = vitalSignsPage();
        QCOMPARE(mon->post("/DEdid?cmd=putimage&imageid=" + name + "&format=png", page).status, 200);
        QCOMPARE(mon->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=3",
                        "d|1|1|" + name + "|254|3|5|1001|Rash|2|05/11/2026|0|10:00|GLU|1|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(mon->post("/DEdid?cmd=changekeys&id=1001&visit=5&plate=3&becomesecondary=1&movemeta=1&reason=x",
                        "d|1|1|" + name + "|254|1|0|1001|Rash|2|05/11/2026|0|10:00|1|*|*|\r\n")
                     .status,
            200);
        QVERIFY(editPlates(*server, [](QJsonObject &plate) {
            if (plate.value(QStringLiteral("number")).toInt() == 3)
                plate[QStringLiteral("number")] = 13;
        }));
        QVERIFY(restart());

        const QByteArray keys = "id=1001&visit=0&plate=1";
        auto rev = session(*server, reviewer);
        QVERIFY(rev);
        const VxReply read = rev->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(read.status, 200);
        QVERIFY2(read.body.contains(QByteArray("\ni|4|1|" + name + "|254|3|0|1001||||||1|")), read.body.constData());
        QVERIFY(!read.body.contains("Rash"));
        const QImage shown = QImage::fromData(rev->get("/DEdid?cmd=getimage&imageid=" + name).body);
        QCOMPARE(shown.size(), QImage::fromData(page).size());
        QCOMPARE(inked(shown, shown.rect()), 0);

        mon = session(*server, monitor);
        QVERIFY(mon);
        const DataState before = pageState(*server);
        const VxReply primary = mon->post(
            "/DEdid?cmd=putrecord&" + keys, "d|1|1|" + name + "|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n");
        QCOMPARE(primary.status, 403);
        QCOMPARE(changes(before, pageState(*server)), QString());
        QVERIFY(mon->get("/DEdid?cmd=getrecord&" + keys).body.contains("|1001|Rash|2|05/11/2026|0|10:00|1|"));
        QCOMPARE(mon->get("/DEdid?cmd=getimage&imageid=" + name).body, page);
    }
};

OST_TEST(VxServerFailClosed)
#include "tst_failclosed.moc"
