#include "OstTest.h"
#include "ServerFixture.h"
#include "VxServerTest.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <memory>
#include <vector>

using ost::VxHttpClient;
using ost::VxReply;

namespace {

// The longest a heartbeat or a record of another connection may wait while
// the long work goes on: far less than the work takes.
constexpr qint64 mostWaitMs = 1000;
// How long the long work may take at most before the test gives up on it.
constexpr int workLimitMs = 240000;

// A run log of the vitals batch: records of the second site, then as many
// of the first, each a stored weight as the runner logs one.
QByteArray twoSiteLog(int recordsEach)
{
    const auto record = [](quint64 pid) -> QByteArray {
        const QByteArray id = QByteArray::number(pid);
        return " <R>\n  <K i=\"" + id
            + "\" v=\"1\" p=\"2\"/>\n  <A s=\"2\" l=\"1\" im=\"0000/0000000\"/>\n  <V n=\"WEIGHT\">\n"
              "   <E w=\"fx\" n=\"check_weight_in_range()\">\n    <D fr=\"1\" c=\"1\">\n     <V n=\"WEIGHT\"/>\n"
              "     <O>72.0</O>\n     <N>72.5</N>\n    </D>\n   </E>\n  </V>\n </R>\n";
    };
    QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                     " <USER>monitor</USER>\n";
    log.reserve(qsizetype(recordsEach) * 2 * 290);
    for (int i = 0; i < recordsEach; ++i)
        log += record(2001 + quint64(i % 999));
    for (int i = 0; i < recordsEach; ++i)
        log += record(1001 + quint64(i % 999));
    return log + " <SUMMARY><NR ok=\"1\"/></SUMMARY>\n</BATCHLOG>\n";
}

// A run log of the initials batch over a page of the first site, each
// record a check's message: the site user reads it whole.
QByteArray siteOneLog(int records)
{
    QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BATCHLOG version=\"1.0\" n=\"initials\">\n"
                     " <USER>monitor</USER>\n";
    log.reserve(qsizetype(records) * 200);
    for (int i = 0; i < records; ++i)
        log += " <R>\n  <K i=\"1001\" v=\"0\" p=\"1\"/>\n  <V n=\"INITIALS\">\n"
               "   <E w=\"px\" n=\"check_initials()\">\n"
               "    <M fr=\"1\" t=\"w\">Initials checked against the screening log</M>\n   </E>\n  </V>\n </R>\n";
    return log + " <SUMMARY><NR ok=\"1\"/></SUMMARY>\n</BATCHLOG>\n";
}

// Letters a to h at random, as many as given: a text that takes zlib long
// to compress (a great many short matches to weigh).
QByteArray noteText(QRandomGenerator &random, int length)
{
    QByteArray out(length, Qt::Uninitialized);
    for (int i = 0; i < length; i += 10) {
        quint32 bits = random.generate();
        for (int j = i; j < qMin(length, i + 10); ++j, bits >>= 3)
            out[j] = char('a' + (bits & 7));
    }
    return out;
}

// A report of received pages laid out for reading, every row on one line,
// every other row of a patient of site 2; each page named, or given a note
// under the enrolment plate's initials, a field every reader may see.
QByteArray oneLineReport(int rows, bool notes = false)
{
    QByteArray out = "<html><body><h2>Received pages of plate 1</h2><table border=\"1\"><tr><th>Patient</th>"
                     "<th>Visit</th><th>"
        + QByteArray(notes ? "Initials" : "Page") + "</th></tr>";
    out.reserve(qsizetype(rows) * (notes ? 128 : 64));
    QRandomGenerator random(254);
    for (int i = 0; i < rows; ++i)
        out += "<tr><td>" + QByteArray::number((i % 2 ? 2001 : 1001) + (i / 2) % 998) + "</td><td>"
            + QByteArray::number(i % 7) + "</td><td>" + (notes ? noteText(random, 80) : QByteArray("Screening page"))
            + "</td></tr>";
    return out + "</table></body></html>\n";
}

// Lines of a SAS job's data step, each naming a data set no other does.
QByteArray jobLines(qsizetype size)
{
    QByteArray out;
    out.reserve(size + 128);
    QRandomGenerator random(254);
    while (out.size() < size)
        out += "data v" + noteText(random, 80) + ";\n";
    return out;
}

// A request of one login, sent on a connection of its own, and its reply.
struct LongAsk
{
    QString login;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    std::unique_ptr<VxHttpClient> connection;
    VxReply reply;
};

// Sends each ask on a connection of its own, then, until every one is
// answered, the monitor's heartbeat and a record on one more: the
// longest the monitor waited.
qint64 longestWaitMeanwhile(const ost::VxServerProcess &server, std::vector<LongAsk> &asks)
{
    auto other = session(server, QStringLiteral("monitor"));
    if (!other)
        return -1;
    for (LongAsk &a : asks) {
        a.connection = session(server, a.login);
        if (!a.connection)
            return -1;
    }
    for (LongAsk &a : asks)
        a.connection->send(a.method, a.target, a.body);
    qint64 longest = 0;
    QElapsedTimer all;
    all.start();
    const auto waiting
        = [&asks] { return std::any_of(asks.begin(), asks.end(), [](const LongAsk &a) { return !a.reply.received; }); };
    while (waiting() && all.elapsed() < workLimitMs) {
        for (const QByteArray &target :
            { QByteArray("/DEdid?cmd=heartbeat"), QByteArray("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2") }) {
            QElapsedTimer t;
            t.start();
            other->send("GET", target);
            const VxReply r = other->read(workLimitMs);
            if (!r.received || r.status != 200)
                return -1;
            longest = qMax(longest, t.elapsed());
        }
        for (LongAsk &a : asks)
            if (!a.reply.received)
                a.reply = a.connection->read(1);
    }
    return longest;
}

} // namespace

// The work one request may take long over (a large output filtered for a
// reader short of a right, a large body compressed, a run log made HTML) is
// done off the server's own thread, and a listing reads only the heads of
// the files it lists: while it goes on, another connection's heartbeat and
// record come at once, where they waited for the whole work.
class VxServerLongOutputs : public VxServerTest
{
    Q_OBJECT

    QByteArray bigLog;
    QByteArray bigJob;

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        bigLog = twoSiteLog(120000);
        // The site user runs batches; the reviewer reads site 1 and runs
        // every report.
        QVERIFY(setPerm(server, "siteuser", "TOOLS", "9"));
        QVERIFY(setPerm(server, "reviewer", "SITES", "1"));
        QVERIFY(setPerm(server, "reviewer", "REPORTS", "*"));
        QVERIFY(putDataFile(server, QStringLiteral("studies/254/files/batchlog/big.log"), bigLog));
        QVERIFY(putDataFile(server, QStringLiteral("studies/254/reports/vxreport/VX_bigline"), oneLineReport(1000000)));
        QVERIFY(putDataFile(
            server, QStringLiteral("studies/254/reports/vxreport/VX_bignotes"), oneLineReport(600000, true)));
        bigJob = jobLines(48 * 1024 * 1024);
        QVERIFY(putDataFile(server, QStringLiteral("studies/254/files/sas/big.sas"), bigJob));
    }

    // The site user reads a run log of tens of MB, which the server writes
    // anew for it, while the reviewer runs a one-line report of as many,
    // which it writes from the rows of site 1.
    void othersAreServedWhileOutputsAreFiltered()
    {
        std::vector<LongAsk> asks(2);
        asks[0].login = QStringLiteral("siteuser");
        asks[0].method = "GET";
        asks[0].target = "/DEdid?cmd=getfile&type=batchlog&name=big.log";
        asks[1].login = QStringLiteral("reviewer");
        asks[1].method = "GET";
        asks[1].target = "/DEdid?cmd=run&type=vxreport&name=VX_bigline&param=";
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        const VxReply &log = asks[0].reply;
        const VxReply &report = asks[1].reply;
        QVERIFY2(log.received && report.received, "the log or the report did not come within the limit");
        QCOMPARE(log.status, 200);
        QCOMPARE(report.status, 200);
        // Each as its reader may read it: site 1 alone, the weight blank.
        QVERIFY(!log.body.contains("i=\"2001\"") && !log.body.contains("72.5"));
        QCOMPARE(log.body.count("<K i=\"1001\""), 120000 / 999 + 1);
        QVERIFY(!report.body.contains(">2001<") && report.body.contains(">1001<"));
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while the outputs were filtered").arg(longest)));
    }

    // A body asked "compress" of many MB: a stored file read whole for it,
    // and a report the server wrote anew for its reader.
    void othersAreServedWhileBodiesAreCompressed_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("a stored file") << QStringLiteral("monitor")
                                       << QByteArray("/DEdid?cmd=getfile&type=sas&name=big.sas&compress");
        QTest::newRow("a report written for its reader") << QStringLiteral(
            "reviewer") << QByteArray("/DEdid?cmd=run&type=vxreport&name=VX_bignotes&param=&compress");
    }
    void othersAreServedWhileBodiesAreCompressed()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        std::vector<LongAsk> asks(1);
        asks[0].login = login;
        asks[0].method = "GET";
        asks[0].target = target;
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        QVERIFY2(asks[0].reply.received, "the reply did not come within the limit");
        QCOMPARE(asks[0].reply.status, 200);
        const QByteArray body = qUncompress(asks[0].reply.body);
        if (login == QLatin1String("monitor"))
            QVERIFY(body == bigJob);
        else
            QVERIFY(body.size() > 30 * 1000 * 1000 && body.contains(">1001<") && !body.contains(">2001<"));
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while the body was compressed").arg(longest)));
    }

    // The monitor sends a run log of 29 MB to be made HTML: the log is read,
    // xsltproc runs and its HTML is compressed while another connection is
    // served.
    void othersAreServedWhileALogIsMadeHtml()
    {
        std::vector<LongAsk> asks(1);
        asks[0].login = QStringLiteral("monitor");
        asks[0].method = "POST";
        asks[0].target = "/DEdid?cmd=getbatchhtml";
        asks[0].body = twoSiteLog(50000);
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        QVERIFY2(asks[0].reply.received, "the HTML did not come within the limit");
        QCOMPARE(asks[0].reply.status, 200);
        const QByteArray html = qUncompress(asks[0].reply.body);
        QVERIFY(html.contains("<html") && html.contains("2001") && html.contains("1001"));
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while a log was made HTML").arg(longest)));
    }

    // The batch and retrieval lists give each file's head, read from its
    // start alone: a run log of 64 MiB whose head lacks the run's time (so
    // the head is never whole), and a retrieval file of 55 MB, are listed
    // while another connection is served.
    void othersAreServedWhileFilesAreListed()
    {
        const QString logFile = QStringLiteral("studies/254/files/batchlog/heavy.log");
        const QString drfFile = QStringLiteral("studies/254/files/drf/big.drf");
        QByteArray log = "<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\" n=\"vitals\">\n <SRC>vitals.ctl</SRC>\n"
                         " <USER>monitor</USER>\n <R>\n  <K i=\"1001\" v=\"1\" p=\"2\"/>\n  <M>";
        log.reserve(64 * 1024 * 1024 + 256);
        for (int i = 0; i < 16 * 1024 * 1024; ++i)
            log += "<b/>";
        QVERIFY(putDataFile(server, logFile, log + "</M>\n </R>\n</BATCHLOG>\n"));
        QByteArray drf = "#26/12/01 10:00|Vital signs\n";
        drf.reserve(56 * 1000 * 1000);
        for (int i = 0; i < 5000000; ++i)
            drf += QByteArray::number(1001 + i % 999) + "|1|1||\n";
        QVERIFY(putDataFile(server, drfFile, drf));
        std::vector<LongAsk> asks(2);
        asks[0].login = asks[1].login = QStringLiteral("monitor");
        asks[0].method = asks[1].method = "GET";
        asks[0].target = "/DEdid?cmd=enumerate&type=batch";
        asks[1].target = "/DEdid?cmd=enumerate&type=drf";
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QFile::remove(server.dataDir() + QLatin1Char('/') + logFile);
        QFile::remove(server.dataDir() + QLatin1Char('/') + drfFile);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        QVERIFY2(asks[0].reply.received && asks[1].reply.received, "a list did not come within the limit");
        QCOMPARE(asks[0].reply.status, 200);
        QCOMPARE(asks[1].reply.status, 200);
        QVERIFY2(asks[0].reply.body.contains("L|vitals.ctl|heavy.log|// ::|monitor\n"), asks[0].reply.body.constData());
        QVERIFY2(asks[1].reply.body.contains("big.drf|26/12/01 10:00|Vital signs\n"), asks[1].reply.body.constData());
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while files were listed").arg(longest)));
    }
};
OST_TEST(VxServerLongOutputs)

// A write over a stored run log (putfile, renamefile, deletefile) is made
// once its writer is judged to read each log it changes as stored, and the
// judgement of a log of tens of MB is done off the server's own thread:
// another connection is served meanwhile, where it waited for the whole
// judgement. The change is made only over the logs as they were judged.
class VxServerLongLogWrites : public VxServerTest
{
    Q_OBJECT

    const QString folder = QStringLiteral("studies/254/files/batchlog/");
    // Both sites' weights, and the first site's initials checks.
    QByteArray bothLog;
    QByteArray ownLog;
    // What a run of the site user stores.
    QByteArray newLog;

    QByteArray stored(const char *name) const { return dataFile(server, folder + QLatin1String(name)); }
    bool exists(const char *name) const
    {
        return QFile::exists(server.dataDir() + QLatin1Char('/') + folder + QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(setPerm(server, "siteuser", "TOOLS", "9"));
        bothLog = twoSiteLog(120000);
        ownLog = siteOneLog(300000);
        newLog = siteOneLog(1);
    }
    void init()
    {
        QVERIFY(putDataFile(server, folder + QStringLiteral("both.log"), bothLog));
        QVERIFY(putDataFile(server, folder + QStringLiteral("own.log"), ownLog));
        QFile::remove(server.dataDir() + QLatin1Char('/') + folder + QStringLiteral("moved.log"));
    }

    // The site user's writes over the log of both sites are refused, each
    // log left as stored; its writes over its own site's log, and the
    // monitor's over both sites', are made.
    void othersAreServedWhileStoredLogsAreJudged_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray put = "/DEdid?cmd=putfile&type=batchlog&name=";
        const QString site = QStringLiteral("siteuser");
        QTest::newRow("the site user's putfile over both sites' log") << site << put + "both.log" << newLog << 403;
        QTest::newRow("the site user's deletefile of its own site's log and both sites'")
            << site << QByteArray("/DEdid?cmd=deletefile&type=batchlog") << QByteArray("own.log\r\nboth.log\r\n")
            << 403;
        QTest::newRow("the site user's putfile over its own site's log") << site << put + "own.log" << newLog << 200;
        QTest::newRow("the site user's renamefile of its own site's log")
            << site << QByteArray("/DEdid?cmd=renamefile&type=batchlog") << QByteArray("own.log|moved.log\r\n") << 200;
        QTest::newRow("the monitor's putfile over both sites' log")
            << QStringLiteral("monitor") << put + "both.log" << newLog << 200;
    }
    void othersAreServedWhileStoredLogsAreJudged()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        std::vector<LongAsk> asks;
        asks.push_back({ login, "POST", target, body, nullptr, VxReply() });
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        const VxReply &reply = asks[0].reply;
        QVERIFY2(reply.received, "the write was not answered within the limit");
        QVERIFY2(reply.status == status, qPrintable(QStringLiteral("%1 %2").arg(reply.status).arg(reply.reason)));
        const bool putOwn = target.endsWith("own.log");
        const bool renamed = target.contains("renamefile");
        const bool putBoth = status == 200 && target.endsWith("both.log");
        QVERIFY2(stored("both.log") == (putBoth ? newLog : bothLog), "both sites' log");
        if (status == 200 && renamed)
            QVERIFY2(!exists("own.log") && stored("moved.log") == ownLog, "the renamed log");
        else
            QVERIFY2(stored("own.log") == (status == 200 && putOwn ? newLog : ownLog) && !exists("moved.log"),
                "the site's own log");
        QVERIFY2(longest < mostWaitMs,
            qPrintable(
                QStringLiteral("another connection waited %1 ms while the stored logs were judged").arg(longest)));
    }

    // While the site user's write over its own site's log is judged, the
    // monitor stores a log of both sites in its place: the site user's write
    // is refused as the log changed, and sent again it is judged anew, over
    // the log that now stands, and refused for it.
    void aLogChangedWhileItIsJudgedIsNotWrittenOver()
    {
        auto site = session(server, QStringLiteral("siteuser"));
        auto mon = session(server, QStringLiteral("monitor"));
        QVERIFY(site && mon);
        const QByteArray target = "/DEdid?cmd=putfile&type=batchlog&name=own.log";
        QVERIFY(server.clearLog());
        site->send("POST", target, newLog);
        // The write is under way once the server has logged it and answered
        // a heartbeat after it; its judgement takes far longer than this.
        QElapsedTimer wait;
        wait.start();
        while (!server.requestLog().contains(QByteArray("POST " + target))) {
            if (wait.elapsed() > workLimitMs)
                QFAIL("the server did not take the site user's putfile");
            QTest::qWait(5);
        }
        QCOMPARE(mon->get("/DEdid?cmd=heartbeat").status, 200);
        const QByteArray theirs = twoSiteLog(10);
        QCOMPARE(mon->post(target, theirs).status, 200);
        const VxReply changed = site->read(workLimitMs);
        QVERIFY2(changed.received, "the site user's putfile was not answered within the limit");
        QVERIFY2(changed.status == 409 && changed.reason == "The log changed while it was read: send it again",
            qPrintable(QStringLiteral("%1 %2").arg(changed.status).arg(changed.reason)));
        QVERIFY(stored("own.log") == theirs);
        const VxReply again = site->post(target, newLog);
        QVERIFY2(again.status == 403 && again.reason.contains("write the run to a log of its own"),
            qPrintable(QStringLiteral("%1 %2").arg(again.status).arg(again.reason)));
        QVERIFY(stored("own.log") == theirs);
        // The client goes on: a log of a new name is stored.
        QCOMPARE(site->post("/DEdid?cmd=putfile&type=batchlog&name=mine.log", newLog).status, 200);
        QVERIFY(stored("mine.log") == newLog);
    }
};
OST_TEST(VxServerLongLogWrites)

namespace {

// An element's attributes, as many as given, each of one letter's value:
// the stream reader checks each against those before it.
QByteArray manyAttributes(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 11);
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"1\"";
    return out;
}

// A run log of the vitals batch as the runner writes it, its head naming
// its control file and user, with records of the first site, each of many
// attributes in all.
QByteArray ordinaryLog(int records)
{
    QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE BATCHLOG [\n<!ATTLIST HN fd ID #IMPLIED>\n<!ATTLIST M fr IDREF #IMPLIED>\n]>\n"
                     "<BATCHLOG version=\"1.0\" n=\"vitals\">\n <SRC>vitals.ctl</SRC>\n <USER>monitor</USER>\n";
    for (int i = 0; i < records; ++i)
        log += " <R>\n  <K i=\"" + QByteArray::number(1001 + i % 999)
            + "\" v=\"1\" p=\"2\"/>\n  <A s=\"2\" l=\"1\" im=\"0000/0000000\"/>\n"
              "  <V n=\"VISDATE\"><E w=\"fx\" n=\"check_date()\"><M fr=\"1\" t=\"w\">Date checked</M></E></V>\n </R>\n";
    return log + " <SUMMARY><NR ok=\"1\"/></SUMMARY>\n</BATCHLOG>\n";
}

// A document type that declares an entity of 4,000 characters, and as many
// references to it as given: the stream reader hands on the entity's text
// at each.
QByteArray entityType(const char *root)
{
    return "<!DOCTYPE " + QByteArray(root) + " [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
}
QByteArray entityReferences(int count)
{
    return QByteArray("&e;").repeated(count);
}

} // namespace

// No document a user plants holds the server's thread: the stream reader
// checks an element's attributes against each other in the square of their
// number (a root of 90,000 took 9 to 14 s, every other connection waiting
// as long), so every reading of XML from outside goes through one bound
// (attributes of an element, names, depth, namespaces, the document type's
// declarations, an entity whose text the reader hands on at each reference),
// and what passes it is refused at once or left out, while what stays within
// it is read as before.
class VxServerXmlBounds : public VxServerTest
{
    Q_OBJECT

    const QByteArray plantedLog = "<?xml version=\"1.0\"?>\n<BATCHLOG" + manyAttributes(90000)
        + ">\n <SRC>planted.ctl</SRC>\n <USER>monitor</USER>\n</BATCHLOG>\n";
    // Its head's user an entity's text 30,000 times: 120 million
    // characters.
    const QByteArray entityLog = "<?xml version=\"1.0\"?>\n" + entityType("BATCHLOG")
        + "\n<BATCHLOG>\n <SRC>planted.ctl</SRC>\n <USER>" + entityReferences(30000) + "</USER>\n</BATCHLOG>\n";

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        // The site user holds the batch right, without the blinded one.
        QVERIFY(setPerm(server, "siteuser", "TOOLS", "9"));
    }

    // The monitor stores a run log whose root carries 90,000 attributes, or
    // whose head refers to an entity 30,000 times, beside an ordinary one
    // (its document type declaring attributes, as a run's does); the batch
    // list leaves the planted log out at once and lists the other, and the
    // site user's read of the planted log is refused, saying why.
    void aPlantedLogIsLeftOutOfTheListing_data()
    {
        QTest::addColumn<QByteArray>("planted");
        QTest::addColumn<QString>("bound");
        QTest::newRow("a root of 90,000 attributes") << plantedLog << QStringLiteral("more than 64 attributes");
        QTest::newRow("an entity referred to 30,000 times")
            << entityLog << QStringLiteral("the document type declares an entity");
    }
    void aPlantedLogIsLeftOutOfTheListing()
    {
        QFETCH(QByteArray, planted);
        QFETCH(QString, bound);
        auto mon = session(server, QStringLiteral("monitor"));
        QVERIFY(mon);
        const QByteArray put = "/DEdid?cmd=putfile&type=batchlog&compressed&name=";
        QCOMPARE(mon->post(put + "planted.log", qCompress(planted)).status, 200);
        QCOMPARE(mon->post(put + "ordinary.log", qCompress(ordinaryLog(4000))).status, 200);
        std::vector<LongAsk> asks(2);
        asks[0].login = QStringLiteral("monitor");
        asks[1].login = QStringLiteral("siteuser");
        asks[0].method = asks[1].method = "GET";
        asks[0].target = "/DEdid?cmd=enumerate&type=batch";
        asks[1].target = "/DEdid?cmd=getfile&type=batchlog&name=planted.log";
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        const VxReply &listing = asks[0].reply;
        const VxReply &read = asks[1].reply;
        QVERIFY2(listing.received && read.received, "the list or the read did not come within the limit");
        QCOMPARE(listing.status, 200);
        QVERIFY2(
            listing.body.contains("L|vitals.ctl|ordinary.log|// ::|monitor\n") && !listing.body.contains("planted"),
            listing.body.constData());
        QVERIFY2(read.status == 403 && read.reason.contains(bound.toUtf8()), read.reason.constData());
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while the logs were listed").arg(longest)));
        // The ordinary log reads as ever: the site user's of its records.
        const VxReply ordinary
            = session(server, QStringLiteral("siteuser"))->get("/DEdid?cmd=getfile&type=batchlog&name=ordinary.log");
        QCOMPARE(ordinary.status, 200);
        QVERIFY(ordinary.body.contains("<K i=\"1001\" v=\"1\" p=\"2\"/>"));
    }

    // A search's body, or a log to be made HTML, of nearly 1 MB whose root
    // carries 90,000 attributes, or a search whose value refers to an entity
    // 30,000 times, is refused at once (400, naming the bound), while
    // another connection is served; a large body of the client's own form
    // is answered as ever.
    void aPlantedBodyIsRefused_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("planted");
        QTest::addColumn<QByteArray>("ordinary");
        QTest::addColumn<QString>("bound");
        const QString manyBound = QStringLiteral("more than 64 attributes");
        const QByteArray attributes = manyAttributes(90000);
        // Patients of no page, 700 KB of them, and the one with queries.
        const QByteArray pids = QByteArray("9999,").repeated(140000) + "1001";
        QTest::newRow("count search") << QStringLiteral("siteuser") << QByteArray("metastatus")
                                      << "<REQUEST" + attributes
                + "><HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>qc</TYPE></REQUEST>"
                                      << "<REQUEST><HEADER>metastatus</HEADER><PIDS>" + pids
                + "</PIDS><TYPE>qc</TYPE></REQUEST>"
                                      << manyBound;
        QTest::newRow("patient search")
            << QStringLiteral("siteuser") << QByteArray("pidsbyfield")
            << "<REQUEST" + attributes
                + "><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM><FIELDNUM>10012</FIELDNUM>"
                  "<OPCODE>4</OPCODE><VALUE>100</VALUE></REQUEST>"
            << QByteArray("<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM><FIELDNUM>10012</FIELDNUM>"
                          "<OPCODE>4</OPCODE><VALUE>100</VALUE><VISITS>")
                + QByteArray("9999,").repeated(140000) + "1</VISITS></REQUEST>"
            << manyBound;
        // The ordinary search asks for the same value of 4,000 characters.
        const QByteArray weight
            = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM><FIELDNUM>10009</FIELDNUM>"
              "<OPCODE>0</OPCODE><VALUE>";
        QTest::newRow("patient search by an entity's text")
            << QStringLiteral("monitor") << QByteArray("pidsbyfield")
            << entityType("REQUEST") + weight + entityReferences(30000) + "</VALUE></REQUEST>"
            << weight + QByteArray(4000, 'x') + "</VALUE></REQUEST>" << QStringLiteral("declares an entity");
        QTest::newRow("log made HTML") << QStringLiteral("monitor") << QByteArray("getbatchhtml") << plantedLog
                                       << ordinaryLog(2000) << manyBound;
    }
    void aPlantedBodyIsRefused()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, planted);
        QFETCH(QByteArray, ordinary);
        QFETCH(QString, bound);
        std::vector<LongAsk> asks(1);
        asks[0].login = login;
        asks[0].method = "POST";
        asks[0].target = "/DEdid?cmd=" + command;
        asks[0].body = planted;
        const qint64 longest = longestWaitMeanwhile(server, asks);
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        const VxReply &refused = asks[0].reply;
        QVERIFY2(refused.received, "the refusal did not come within the limit");
        QVERIFY2(refused.status == 400 && refused.reason.contains(bound.toUtf8()),
            qPrintable(QStringLiteral("%1 %2").arg(refused.status).arg(QString::fromUtf8(refused.reason))));
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while the body was read").arg(longest)));

        auto user = session(server, login);
        QVERIFY(user);
        const VxReply answered = user->post("/DEdid?cmd=" + command, ordinary);
        QCOMPARE(answered.status, 200);
        if (command == "metastatus") {
            const QByteArray one = "<REQUEST><HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>qc</TYPE></REQUEST>";
            QCOMPARE(answered.body, user->post("/DEdid?cmd=metastatus", one).body);
        } else if (command == "getbatchhtml") {
            QVERIFY(qUncompress(answered.body).contains("<html"));
        }
    }

    // A count search's body at each bound is read and answered as the
    // plain one is; one past it is refused, naming the bound; a "<" where
    // the document type holds none ends the reading there, so that what
    // follows is never read (nor judged) and the body is no search.
    void aBodyAtEachBoundIsReadAndOnePastIsRefused_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        const QByteArray n256(256, 'N');
        const QByteArray n257(257, 'N');
        const auto nested = [](int levels) -> QByteArray {
            return QByteArray("<d>").repeated(levels - 2) + "<d/>" + QByteArray("</d>").repeated(levels - 2);
        };
        const auto namespaces = [](int count) -> QByteArray {
            QByteArray out;
            for (int i = 0; i < count; ++i)
                out += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
            return out;
        };
        const auto declarations = [](int count) -> QByteArray {
            QByteArray out = "<!DOCTYPE REQUEST [";
            for (int i = 0; i < count; ++i)
                out += "<!ELEMENT e" + QByteArray::number(i) + " ANY>";
            return out + "]>";
        };
        const auto declaredAttributes = [](int count) -> QByteArray {
            QByteArray out = "<!DOCTYPE REQUEST [<!ATTLIST REQUEST";
            for (int i = 0; i < count; ++i)
                out += " a" + QByteArray::number(i) + " CDATA #IMPLIED";
            return out + ">]>";
        };
        const QByteArray none;
        const QByteArray read = "OK";
        const QByteArray attributesPast = "an element carries more than 64 attributes";
        const QByteArray namePast = "a name is longer than 256 bytes";
        const QByteArray unread = "Bad meta-status request";
        QTest::newRow("64 attributes") << none << manyAttributes(64) << none << 200 << read;
        QTest::newRow("65 attributes") << none << manyAttributes(65) << none << 400 << attributesPast;
        QTest::newRow("an element name of 256 bytes") << none << none << QByteArray("<" + n256 + "/>") << 200 << read;
        QTest::newRow("an element name of 257 bytes")
            << none << none << QByteArray("<" + n257 + "/>") << 400 << namePast;
        QTest::newRow("an attribute name of 256 bytes")
            << none << QByteArray(" " + n256 + "=\"1\"") << none << 200 << read;
        QTest::newRow("an attribute name of 257 bytes")
            << none << QByteArray(" " + n257 + "=\"1\"") << none << 400 << namePast;
        QTest::newRow("an end tag's name of 256 bytes")
            << none << none << QByteArray("<" + n256 + ">1</" + n256 + ">") << 200 << read;
        QTest::newRow("an end tag's name of 257 bytes")
            << none << none << QByteArray("<" + n256 + ">1</" + n257 + ">") << 400 << namePast;
        QTest::newRow("256 elements open") << none << none << nested(256) << 200 << read;
        QTest::newRow("257 elements open")
            << none << none << nested(257) << 400 << QByteArray("elements are nested more than 256 deep");
        QTest::newRow("16 namespaces") << none << namespaces(16) << none << 200 << read;
        QTest::newRow("17 namespaces") << none << namespaces(17) << none << 400
                                       << QByteArray("the document declares more than 16 namespaces");
        QTest::newRow("64 declarations") << declarations(64) << none << none << 200 << read;
        QTest::newRow("65 declarations") << declarations(65) << none << none << 400
                                         << QByteArray("the document type holds more than 64 declarations");
        QTest::newRow("64 declared attributes") << declaredAttributes(64) << none << none << 200 << read;
        QTest::newRow("65 declared attributes") << declaredAttributes(65) << none << none << 400
                                                << QByteArray("the document type declares more than 64 attributes");
        QTest::newRow("the predefined entities and character references")
            << none << QByteArray(" a=\"&amp;&lt;&#x41;\"")
            << QByteArray("<NOTE>&gt;&quot;&apos;&#233;&#x1F600;</NOTE>") << 200 << read;
        QTest::newRow("an entity declared")
            << QByteArray("<!DOCTYPE REQUEST [<!ENTITY p \"1\">]>") << none << QByteArray("<NOTE>&p;</NOTE>") << 400
            << QByteArray("the document type declares an entity");
        // Each "<" before a root of 65 attributes: read on, the pass would
        // name that bound.
        QTest::newRow("a \"<\" in the document type")
            << QByteArray("<!DOCTYPE REQUEST <x>]>") << manyAttributes(65) << none << 500 << unread;
        QTest::newRow("a \"<\" in its subset")
            << QByteArray("<!DOCTYPE REQUEST [<x>]>") << manyAttributes(65) << none << 500 << unread;
        QTest::newRow("a \"<\" in a declaration")
            << QByteArray("<!DOCTYPE REQUEST [<!ELEMENT x <y>]>") << manyAttributes(65) << none << 500 << unread;
    }
    void aBodyAtEachBoundIsReadAndOnePastIsRefused()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, attributes);
        QFETCH(QByteArray, inside);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        const QByteArray search = "<HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>qc</TYPE>";
        auto site = session(server, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply plain = site->post("/DEdid?cmd=metastatus", "<REQUEST>" + search + "</REQUEST>");
        QCOMPARE(plain.status, 200);
        const VxReply r = site->post(
            "/DEdid?cmd=metastatus", type + "<REQUEST" + attributes + ">" + search + inside + "</REQUEST>");
        QVERIFY2(r.status == status && r.reason.contains(reason),
            qPrintable(QStringLiteral("%1 %2").arg(r.status).arg(QString::fromUtf8(r.reason))));
        if (status == 200)
            QCOMPARE(r.body, plain.body);
    }

    // The batch list reads the head of each run log, its first MiB at most,
    // off the server's thread: while the site user lists a hundred logs,
    // each a MiB of head (seconds of reading in all), the monitor's
    // heartbeat and record are answered at once.
    void theHeadsOfManyLogsAreReadOffTheServersThread()
    {
        const QString folder = server.dataDir() + QStringLiteral("/studies/254/files/batchlog/");
        QByteArray log = "<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\" n=\"vitals\">\n <SRC>vitals.ctl</SRC>\n"
                         " <USER>monitor</USER>\n <HL>";
        while (log.size() < 1024 * 1024)
            log += "<b/>";
        log += "</HL>\n</BATCHLOG>\n";
        constexpr int logs = 100;
        const auto name = [](int i) { return QStringLiteral("head%1.log").arg(i, 3, 10, QLatin1Char('0')); };
        const auto removeLogs = qScopeGuard([&] {
            for (int i = 0; i < logs; ++i)
                QFile::remove(folder + name(i));
        });
        for (int i = 0; i < logs; ++i) {
            QFile f(folder + name(i));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(log) == log.size());
        }
        std::vector<LongAsk> asks(1);
        asks[0].login = QStringLiteral("siteuser");
        asks[0].method = "GET";
        asks[0].target = "/DEdid?cmd=enumerate&type=batch";
        QElapsedTimer listing;
        listing.start();
        const qint64 longest = longestWaitMeanwhile(server, asks);
        const qint64 took = listing.elapsed();
        QVERIFY2(longest >= 0, "the monitor's heartbeat or record was not answered, or a session failed");
        QVERIFY2(asks[0].reply.received, "the list did not come within the limit");
        QCOMPARE(asks[0].reply.status, 200);
        for (int i = 0; i < logs; ++i)
            QVERIFY2(asks[0].reply.body.contains(QByteArray("L|vitals.ctl|" + name(i).toUtf8() + "|// ::|monitor\n")),
                qPrintable(name(i)));
        QVERIFY2(longest < mostWaitMs,
            qPrintable(QStringLiteral("another connection waited %1 ms while %2 logs were listed in %3 ms")
                           .arg(longest)
                           .arg(logs)
                           .arg(took)));
    }
};
OST_TEST(VxServerXmlBounds)

#include "tst_longoutputs.moc"
