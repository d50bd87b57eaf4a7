#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

using ost::VxReply;

namespace {

const QString monitor = QStringLiteral("monitor");
const QString siteuser = QStringLiteral("siteuser");

// A run log of the vitals batch holding the records given, in the form the
// batch runner writes.
QByteArray runLog(const QByteArray &records)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE BATCHLOG [\n<!ATTLIST D fr IDREF #IMPLIED>\n]>\n"
           "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
           " <USER>monitor</USER>\n"
        + records + " <SUMMARY><NR ok=\"1\"/></SUMMARY>\n</BATCHLOG>\n";
}

// A stored value of the field, as a check of the field logs it.
QByteArray stored(const QByteArray &field, const QByteArray &inside)
{
    return "<V n=\"" + field + "\"><E w=\"fx\" n=\"fix\"><D fr=\"1\" c=\"1\">" + inside + "</D></E></V>";
}

} // namespace

// A batch run log is read as the tree the batch runner writes before a
// holder of the batch right without the blinded right reads any of it: a
// record's keys are known before its values are judged, a value's field is
// its own D's, and a log holding what the reader cannot place goes only to
// a reader of every record and blinded field.
class VxServerRunLogTree : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    void aRecordIsJudgedByItsKeysWhereverTheyStand()
    {
        const QByteArray weight = stored("WEIGHT", "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>");
        const QByteArray visit = stored("VISDATE", "<V n=\"VISDATE\"/><O>05/11/2026</O><N>06/11/2026</N>");
        // Keys after the values, and a missing-page query about a page of
        // the other site in a record of this one.
        const QByteArray log = runLog(" <R>\n  " + weight + visit
            + "\n  <K i=\"1001\" v=\"1\" p=\"2\"/>\n </R>\n"
              " <R>\n  <K i=\"1001\" v=\"2\" p=\"2\"/>\n"
              "  <V n=\"SYSBP\"><E w=\"fx\" n=\"pages\">"
              "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
              "<K i=\"2001\" v=\"1\" p=\"2\"><QR>Page of 2001 missing</QR><NT/></K></MQ>"
              "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
              "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>"
              "</E></V>\n </R>\n");
        const QByteArray shown = runLog(" <R>\n  " + stored("WEIGHT", "<V n=\"WEIGHT\"/><O></O><N></N>") + visit
            + "\n  <K i=\"1001\" v=\"1\" p=\"2\"/>\n </R>\n"
              " <R>\n  <K i=\"1001\" v=\"2\" p=\"2\"/>\n"
              "  <V n=\"SYSBP\"><E w=\"fx\" n=\"pages\">"
              "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
              "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>"
              "</E></V>\n </R>\n");
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QCOMPARE(mon->post("/DEdid?cmd=putfile&type=batchlog&name=late.log&compressed", qCompress(log)).status, 200);
        QVERIFY(setPerm(*server, "siteuser", "TOOLS", "9"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=late.log");
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, shown);
        QCOMPARE(mon->get("/DEdid?cmd=getfile&type=batchlog&name=late.log").body, log);
    }

    // Each log holds a record of the other site or a blinded value where
    // the runner writes none: the site user gets none of it, the monitor
    // all of it.
    void whatTheReaderCannotPlaceRefusesTheLog()
    {
        const QByteArray keys1001 = "<K i=\"1001\" v=\"1\" p=\"2\"/>";
        const struct
        {
            const char *name;
            QByteArray records;
        } cases[] = {
            { "a value before its record's keys, its D in the record",
                " <R><D><V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N></D>" + keys1001 + "</R>\n" },
            { "a D whose inner element names another field",
                " <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><E><V n=\"VISDATE\"/></E><O>63.5</O><N>73.5</N>")
                    + "</R>\n" },
            { "a D of two fields",
                " <R>" + keys1001 + stored("VISDATE", "<V n=\"VISDATE\"/><O>05/11/2026</O><V n=\"WEIGHT\"/><N>73.5</N>")
                    + "</R>\n" },
            { "a D naming no field", " <R>" + keys1001 + stored("WEIGHT", "<O>70.2</O><N>73.5</N>") + "</R>\n" },
            { "a record below the root's child",
                " <RUN><R><K i=\"2001\" v=\"1\" p=\"2\"/><Q><QR>Weight 73.5 at visit 1?</QR></Q></R></RUN>\n" },
            { "a record within a record's entry",
                " <R>" + keys1001
                    + "<V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\"><R><K i=\"2001\" v=\"1\" p=\"2\"/>"
                      "<M t=\"m\">Weight 73.5</M></R></E></V></R>\n" },
            { "a record within a value",
                " <R>" + keys1001
                    + stored("VISDATE",
                        "<V n=\"VISDATE\"/><O><R><K i=\"2001\" v=\"1\" p=\"2\"/><M t=\"m\">Weight 73.5</M></R></O>")
                    + "</R>\n" },
            { "a value outside a record", " <D><V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N></D>\n" },
            { "a record without keys",
                " <R><A s=\"2\" l=\"1\" im=\"\"/>" + stored("WEIGHT", "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>")
                    + "</R>\n" },
            { "an element the format does not name", " <R>" + keys1001 + "<X>Weight 73.5</X></R>\n" },
            { "text between a record's elements", " <R>" + keys1001 + "Weight 73.5</R>\n" },
            { "a record in a namespace",
                " <x:R xmlns:x=\"urn:x\"><K i=\"2001\" v=\"1\" p=\"2\"/><M t=\"m\">Weight 73.5</M></x:R>\n" },
        };
        auto mon = session(*server, monitor);
        QVERIFY(mon);
        QVERIFY(setPerm(*server, "siteuser", "TOOLS", "9"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        int n = 0;
        for (const auto &c : cases) {
            const QByteArray log = runLog(c.records);
            const QByteArray name = "odd" + QByteArray::number(++n) + ".log";
            QVERIFY2(mon->post("/DEdid?cmd=putfile&type=batchlog&name=" + name + "&compressed", qCompress(log)).status
                    == 200,
                c.name);
            const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=" + name);
            QVERIFY2(read.status == 403,
                qPrintable(
                    QStringLiteral("%1: %2 %3")
                        .arg(QLatin1String(c.name), QString::number(read.status), QString::fromUtf8(read.body))));
            QVERIFY2(!read.body.contains("73.5"), c.name);
            QVERIFY2(mon->get("/DEdid?cmd=getfile&type=batchlog&name=" + name).body == log, c.name);
        }
        // The same record as the runner writes it goes with its value blank.
        const QByteArray log
            = runLog(" <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>") + "</R>\n");
        QCOMPARE(mon->post("/DEdid?cmd=putfile&type=batchlog&name=plain.log&compressed", qCompress(log)).status, 200);
        const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=plain.log");
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, runLog(" <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><O></O><N></N>") + "</R>\n"));
    }

    // The demo's nightly log, as the batch runner writes it with its
    // history (stylesheet, DTD, comments, header, queries), of site 1 only:
    // the site user reads it as stored.
    void theRunnersLogOfTheReadersSiteGoesWhole()
    {
        const QByteArray log = dataFile(*server, QStringLiteral("studies/254/files/batchlog/nightly.log"));
        QVERIFY(log.contains("<!--DEdavor_Log_History_Start-->") && log.contains("<Q "));
        QVERIFY(setPerm(*server, "siteuser", "TOOLS", "9"));
        auto site = session(*server, siteuser);
        QVERIFY(site);
        const VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=nightly.log");
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, log);
    }
};

OST_TEST(VxServerRunLogTree)
#include "tst_runlogtree.moc"
