#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "TestSupport.h"

#include "batch/BatchAction.h"
#include "batch/BatchEntries.h"
#include "batch/BatchHist.h"
#include "batch/BatchList.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "model/Study.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

using batchtest::readFile;
using batchtest::writeFile;

const QByteArray vitals1001 = "id=1001&visit=1&plate=2";
const QByteArray vitals1002 = "id=1002&visit=1&plate=2";
const QByteArray vitals2001 = "id=2001&visit=1&plate=2";

// The demo's checks, with the vital signs page's plate check moving the
// visit date on a day, changing the masked weight and the pain score (with
// a reason), storing a smoking code the field refuses, adding and answering
// queries, warning, and asking for missing-page queries on week 3 of the
// page's patient and on visit 4 of 2001 (of the second site); the check of
// the hidden blood pressure raises it by one and takes both queries back
// first, so that every run asks for them anew.
QByteArray checks()
{
    QByteArray source = readFile(QStringLiteral(OST_DEMO_SEED "/studies/254/editchecks.src"));
    const QByteArray plateHead = "edit check_visit_date()\n{\n    date born;\n";
    const QByteArray plateAdded = "    VISDATE = VISDATE + 1;\n"
                                  "    WEIGHT = 73.5;\n"
                                  "    PAIN = 36;\n"
                                  "    vxaddreason(PAIN, \"Pain scored again\", 1);\n"
                                  "    SMOKER = 9;\n"
                                  "    vxaddqc(SYSBP, 30, \"Pressure taken twice?\", 1, 1, \"\");\n"
                                  "    vxeditqc(WEIGHT, VXQCPROB, 3, VXQCREPLY, \"Scale checked again\");\n"
                                  "    vxaddmpqc(PID, 3, 2, \"Week 3 vital signs missing\", 1, 1, \"\");\n"
                                  "    vxaddmpqc(2001, 4, 2, \"Visit 4 of 2001 missing\", 1, 1, \"\");\n"
                                  "    vxwarning(\"The batch scored the pain again\");\n";
    const QByteArray fieldHead = "edit check_sysbp()\n{\n";
    const QByteArray fieldAdded = "    SYSBP = SYSBP + 1;\n    vxdelmpqc(PID, 3, 2);\n    vxdelmpqc(2001, 4, 2);\n";
    if (!source.contains(plateHead) || !source.contains(fieldHead))
        return QByteArray();
    source.replace(plateHead, QByteArray(plateHead + plateAdded));
    source.replace(fieldHead, QByteArray(fieldHead + fieldAdded));
    return source;
}

// A batch over the vital signs pages of visit 1 that writes data and
// queries and logs everything, its log on the study server with its
// history.
const QByteArray controlFile = "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n"
                               " <BATCH name=\"readback\">\n  <ACTION>\n"
                               "   <APPLY which=\"data qc\" when=\"changes\"/>\n"
                               "   <LOG which=\"data msg qc\" when=\"all\" file=\"readback.log\" share=\"no\" "
                               "mode=\"write\" history=\"yes\"/>\n"
                               "  </ACTION>\n  <CRITERIA>\n   <VISIT include=\"1\"/>\n   <PLATE include=\"2\"/>\n"
                               "   <EDIT>check_visit_date</EDIT>\n   <EDIT>check_sysbp</EDIT>\n"
                               "  </CRITERIA>\n </BATCH>\n</BATCHLIST>\n";

// The same checks run by a user who stores nothing, logging everything with
// its history: onto the monitor's log, and to a log of its own.
const QByteArray siteControlFile = "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n"
                                   " <BATCH name=\"onto\">\n  <ACTION>\n"
                                   "   <LOG which=\"data msg qc\" when=\"all\" file=\"readback.log\" share=\"no\" "
                                   "mode=\"write\" history=\"yes\"/>\n"
                                   "  </ACTION>\n  <CRITERIA>\n   <VISIT include=\"1\"/>\n   <PLATE include=\"2\"/>\n"
                                   "   <EDIT>check_visit_date</EDIT>\n   <EDIT>check_sysbp</EDIT>\n"
                                   "  </CRITERIA>\n </BATCH>\n"
                                   " <BATCH name=\"own\">\n  <ACTION>\n"
                                   "   <LOG which=\"data msg qc\" when=\"all\" file=\"siteown.log\" share=\"no\" "
                                   "mode=\"write\" history=\"yes\"/>\n"
                                   "  </ACTION>\n  <CRITERIA>\n   <VISIT include=\"1\"/>\n   <PLATE include=\"2\"/>\n"
                                   "   <EDIT>check_visit_date</EDIT>\n   <EDIT>check_sysbp</EDIT>\n"
                                   "  </CRITERIA>\n </BATCH>\n</BATCHLIST>\n";

// The records of the log (from "<R>" to "</R>"), in their order.
QList<QByteArray> records(const QByteArray &log)
{
    QList<QByteArray> out;
    for (qsizetype from = log.indexOf("<R>"); from >= 0; from = log.indexOf("<R>", from + 1)) {
        const qsizetype to = log.indexOf("</R>", from);
        if (to < 0)
            break;
        out.append(log.mid(from, to + 4 - from));
    }
    return out;
}

// The counts of a summary that the records of the log show (the entries
// of its checks by outcome, their messages), as the runner's own reader
// holds a summary; the records selected and the keys kept none.
BatchSum countedFrom(const QByteArray &log)
{
    BatchSum s;
    QXmlStreamReader xr(log);
    QStringList open;
    while (!xr.atEnd()) {
        const QXmlStreamReader::TokenType token = xr.readNext();
        if (token == QXmlStreamReader::EndElement)
            open.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xr.name().toString();
        const bool ofCheck = !open.isEmpty() && open.constLast() == QLatin1String("E");
        open.append(name);
        const int c = xr.attributes().value(QLatin1String("c")).toInt();
        if (!ofCheck)
            continue;
        if (name == QLatin1String("D"))
            ++(c == 1 ? s.ndOk : c == 2 ? s.ndTrunc : s.ndNotOk);
        else if (name == QLatin1String("Q"))
            ++(c != 0 ? s.nqOk : s.nqNotOk);
        else if (name == QLatin1String("EQ"))
            ++(c != 0 ? s.neqOk : s.neqNotOk);
        else if (name == QLatin1String("MQ"))
            ++(c != 0 ? s.nmqOk : s.nmqNotOk);
        else if (name == QLatin1String("MX"))
            ++(c != 0 ? s.nmxOk : s.nmxNotOk);
        else if (name == QLatin1String("M"))
            ++(xr.attributes().hasAttribute(QLatin1String("sv")) ? s.nsmOk : s.nmOk);
    }
    return s;
}

QList<int> countsOf(const BatchSum &s)
{
    return { s.nsmOk, s.nrOk, s.ndOk, s.ndNotOk, s.ndTrunc, s.nqOk, s.nqNotOk, s.neqOk, s.neqNotOk, s.nmqOk, s.nmqNotOk,
        s.nmxOk, s.nmxNotOk, s.nmOk, s.nodrf };
}

// A record of the first site as the site user reads it, as the tree the
// runner writes: the values of the masked weight and the hidden blood
// pressure blank, their queries and reasons left out (their being there
// tells of the value), the queries about 2001's page left out, and the
// messages that may quote their values: the check's own warning on a plate
// with such fields, the runner's message of the weight's stored value.
QByteArray asShown(const QByteArray &record)
{
    QString text = QString::fromUtf8(ost::runLogTree(record));
    text.replace(QRegularExpression(QStringLiteral(
                     "(<V n=\"(?:Weight|SystolicBP)\"/>\\s*)<O(?:/>|>[^<]*</O>)(\\s*)<N(?:/>|>[^<]*</N>)")),
        QStringLiteral("\\1<O/>\\2<N/>"));
    text.replace(
        QRegularExpression(QStringLiteral("\\s*<(Q|EQ|S) [^>]*>\\s*<V n=\"(?:Weight|SystolicBP)\"/>[\\s\\S]*?</\\1>")),
        QString());
    text.replace(QRegularExpression(QStringLiteral("\\s*<MQ [^>]*>\\s*<K i=\"2001\"[\\s\\S]*?</MQ>")), QString());
    text.replace(QRegularExpression(QStringLiteral("\\s*<MX [^>]*>\\s*<K i=\"2001\"[^>]*/>\\s*</MX>")), QString());
    text.replace(
        QRegularExpression(QStringLiteral("\\s*<M [^>]*>(?:The batch scored|<!\\[CDATA\\[Storing value '[^']*' to "
                                          "field (?:9 WEIGHT|10 SYSBP) )[\\s\\S]*?</M>")),
        QString());
    return ost::runLogTree(text.toUtf8());
}

} // namespace

// A log the batch runner writes and stores on the study server, read back
// by the users it was written for: a holder of the batch right without the
// blinded right gets its own site's records with the blinded values blank,
// a reader of every record with that right gets it whole.
class BatchLogReadTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<DemoSession> session;

    QString studyFile(const QString &relative) const
    {
        return server.dataDir() + QStringLiteral("/studies/254/") + relative;
    }

    // The unattended runner of the study's server control file, as the
    // command line starts it.
    std::unique_ptr<DEdavor> driver() { return batchtest::unattendedRunner(*session->study); }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QByteArray source = checks();
        QVERIFY(!source.isEmpty());
        QVERIFY(writeFile(studyFile(QStringLiteral("editchecks.src")), source));
        QVERIFY(writeFile(studyFile(QStringLiteral("files/batchctl/readback.ctl")), controlFile));
        // A second page of the first site and one of the second.
        QVERIFY(batchtest::storePage(
            server.port(), vitals1002, "d|2|1|0000/0000000|254|2|1|1002|06/11/2026|81.0|131|20|0|2|*|*|\r\n"));
        QVERIFY(batchtest::storePage(
            server.port(), vitals2001, "d|2|1|0000/0000000|254|2|1|2001|07/11/2026|64.0|118|10|0|2|*|*|\r\n"));
        session = std::make_unique<DemoSession>();
        QVERIFY(session->openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EDC::setBatchEditMode(true);
        // The site user holds the batch tool, and still no blinded right.
        const QString perms = studyFile(QStringLiteral("perms/siteuser.xml"));
        QByteArray xml = readFile(perms);
        QVERIFY(xml.contains("<TOOLS></TOOLS>") && xml.contains("<BLINDEDVAR>0</BLINDEDVAR>"));
        xml.replace("<TOOLS></TOOLS>", "<TOOLS>9</TOOLS>");
        QVERIFY(writeFile(perms, xml));
    }

    void cleanupTestCase() { EDC::setBatchEditMode(false); }

    void theRunnersLogIsReadByRecord()
    {
        // Two runs: the second keeps the first's records as its history. In
        // the second, 1002's page is held by another session.
        auto holder = ost::studySession(server.port());
        QVERIFY(holder);
        for (int run = 0; run < 2; ++run) {
            if (run == 1)
                QCOMPARE(holder->get("/DEdid?cmd=lock&" + vitals1002).status, 200);
            auto d = driver();
            QVERIFY(d);
            QVERIFY(d->setBatchOpt(QStringLiteral("readback.ctl"), QStringLiteral("readback"), QString(), QString()));
            QVERIFY2(d->runBatchList(), qPrintable(d->getErrMesg()));
            if (run == 1)
                QCOMPARE(holder->get("/DEdid?cmd=unlock&" + vitals1002).status, 200);
        }
        // The checks did what the log says: values, reason and queries
        // stored, week 3's query taken back.
        const QByteArray page = server.storedPage(vitals1001);
        QVERIFY2(page.contains("|07/11/2026|073.5|130|36|"), page);
        QVERIFY(page.contains("Pain scored again") && page.contains("Scale checked again"));
        QVERIFY(server.storedPage("id=2001&visit=4&plate=2").contains("Visit 4 of 2001 missing"));

        const QByteArray log = readFile(studyFile(QStringLiteral("files/batchlog/readback.log")));
        // Every kind of entry the runner writes is there, in this run's
        // records and those kept from the first.
        for (const char *mark : { "<HN fd=\"1\">", "<HN fd=\"2\" cur=\"1\">", "<!--DEdavor_Log_History_Start-->",
                 "<!--Begin record (1001,1,2)", "<A s=", "<V n=\"VisitDate\"/>", "<O>06/11/2026</O>",
                 "<N>07/11/2026</N>", "<V n=\"Weight\"/>", "<O>81.0</O>", "<V n=\"SystolicBP\"/>", "<O>129</O>",
                 "<S fr=", "<T>Pain scored again</T>", "<Q fr=", "<QR>Pressure taken twice?</QR>",
                 "<EQ fr=", "<QRPLY>Scale checked again</QRPLY>", "<MQ fr=", "<K i=\"2001\" v=\"4\" p=\"2\">",
                 "<MX fr=", "<K i=\"2001\" v=\"4\" p=\"2\"/>", "<K i=\"2001\" v=\"1\" p=\"2\"/>",
                 " t=\"w\">The batch scored the pain again</M>", "<![CDATA[Ignoring attempt to store invalid value '9'",
                 "<M fr=\"2\" sv=\"e\" t=\"s\"><![CDATA[This record is locked by another user.]]></M>", "<SUMMARY>",
                 "<NODRF ok=" })
            QVERIFY2(log.contains(mark), qPrintable(QString::fromUtf8(mark) + QLatin1Char('\n') + log));

        // The monitor reads every record and blinded field: the log whole.
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        const ost::VxReply whole = monitor->get("/DEdid?cmd=getfile&type=batchlog&name=readback.log");
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, log);

        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(site);
        const ost::VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=readback.log");
        QCOMPARE(read.status, 200);
        const QByteArray shown = read.body;
        // The second site's record and the missing-page query about its page
        // are left out, whichever run wrote them.
        QVERIFY2(!shown.contains("i=\"2001\""), shown);
        QVERIFY(!shown.contains("Visit 4 of 2001 missing"));
        QVERIFY(!shown.contains("Begin record (2001,"));
        // The first site's records stand as written, but for the masked
        // weight's old and new values, the blinded fields' queries, the
        // query about 2001's page and the messages that may quote what the
        // site user may not see.
        const QList<QByteArray> written = records(log);
        QList<QByteArray> expected;
        for (const QByteArray &r : written) {
            if (!r.contains("<K i=\"2001\" v=\"1\" p=\"2\"/>"))
                expected.append(asShown(r));
        }
        QVERIFY(!expected.isEmpty() && expected.size() < written.size());
        QList<QByteArray> shownRecords;
        for (const QByteArray &r : records(shown))
            shownRecords.append(ost::runLogTree(r));
        QCOMPARE(shownRecords, expected);
        // The visit date is no blinded field: its values stand.
        QVERIFY2(shown.contains("<O>06/11/2026</O>") && shown.contains("<N>07/11/2026</N>"), shown);
        QVERIFY(!shown.contains("<O>81.0</O>") && !shown.contains("<O>129</O>"));
        QVERIFY2(shown.contains("This record is locked by another user."), shown);
        QVERIFY2(shown.contains("Ignoring attempt to store invalid value '9' to field 12 SMOKER"), shown);
        QVERIFY(!shown.contains("The batch scored the pain again") && !shown.contains("'73.5'"));
        QVERIFY(!shown.contains("Pressure taken twice?") && !shown.contains("Scale checked again"));
        QVERIFY(shown.contains("Pain scored again"));
        QVERIFY(shown.contains("<SUMMARY>"));
        // The runner's own reader of an earlier log reads the reply as it
        // reads the stored log, the version that decides its queries kept.
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && writeFile(dir.filePath(QStringLiteral("shown.log")), shown)
            && writeFile(dir.filePath(QStringLiteral("stored.log")), log));
        BatchHist fromReply, fromStore;
        QVERIFY2(fromReply.read(dir.filePath(QStringLiteral("shown.log"))), qPrintable(fromReply.errorText));
        QVERIFY(fromStore.read(dir.filePath(QStringLiteral("stored.log"))));
        QCOMPARE(fromReply.multipleQcActive, fromStore.multipleQcActive);
        QVERIFY(!fromReply.records.isEmpty() && fromReply.records.size() < fromStore.records.size());
        // Its summary counts what its records show, as that reader reads
        // it: the second site's values, queries and messages, which the
        // stored records hold, are not; the records selected and the keys
        // kept go without their counts. The run's time and what it applied
        // stand.
        QVERIFY2(shown.contains("<NR/>") && shown.contains("<NODRF/>"), shown);
        QCOMPARE(countsOf(fromReply.sum), countsOf(countedFrom(shown)));
        const BatchSum storedRecords = countedFrom(log);
        QVERIFY(fromStore.sum.nrOk > 0 && storedRecords.ndOk > fromReply.sum.ndOk);
        QVERIFY(storedRecords.nmqOk > fromReply.sum.nmqOk && storedRecords.nmxOk > fromReply.sum.nmxOk);
        QCOMPARE(fromReply.sum.ndApply, fromStore.sum.ndApply);
        QCOMPARE(fromReply.sum.nsec, fromStore.sum.nsec);
    }

    // The site user's history-keeping run onto the monitor's log (which
    // holds the second site's record and values it may not see) merges
    // into the log as it read it: the server refuses to store that, and
    // the run says its log was not saved, with the server's cause; the
    // stored log stays as the monitor's runs left it. A run of the same
    // checks to a log of its own then stores what the runner wrote, and the
    // site user reads it back by record.
    void aRunOntoALogTheUserMayNotReadWholeIsNotSaved()
    {
        const QString monitorLog = studyFile(QStringLiteral("files/batchlog/readback.log"));
        const QByteArray before = readFile(monitorLog);
        QVERIFY2(before.contains("<K i=\"2001\" v=\"1\" p=\"2\"/>"), "the monitor's runs come first");
        QVERIFY(writeFile(studyFile(QStringLiteral("files/batchctl/siteback.ctl")), siteControlFile));
        DemoSession siteSession;
        QVERIFY(siteSession.openStudy(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));

        auto onto = batchtest::unattendedRunner(*siteSession.study);
        QVERIFY(onto);
        QVERIFY(onto->setBatchOpt(QStringLiteral("siteback.ctl"), QStringLiteral("onto"), QString(), QString()));
        QVERIFY(!onto->runBatchList());
        const QString why = onto->getErrMesg();
        QVERIFY2(why.contains(QLatin1String("Unable to save batch log 'readback.log' to study server: The stored log "
                                            "holds records you may not read: write the run to a log of its own")),
            qPrintable(why));
        // The run itself went on: its log in memory holds its merge.
        const BatchActionLog *merged = onto->controlList()->getBatch(QStringLiteral("onto"))->action->log;
        QVERIFY(merged->logText.text().contains(QLatin1String("<HN fd=\"3\" cur=\"1\">")));
        QCOMPARE(readFile(monitorLog), before);
        // One unattended runner at a time holds the study's checks.
        onto.reset();

        auto own = batchtest::unattendedRunner(*siteSession.study);
        QVERIFY(own);
        QVERIFY(own->setBatchOpt(QStringLiteral("siteback.ctl"), QStringLiteral("own"), QString(), QString()));
        QVERIFY2(own->runBatchList(), qPrintable(own->getErrMesg()));
        const QByteArray written
            = own->controlList()->getBatch(QStringLiteral("own"))->action->log->logText.text().toUtf8();
        const QByteArray saved = readFile(studyFile(QStringLiteral("files/batchlog/siteown.log")));
        QCOMPARE(saved, written);
        QVERIFY2(saved.contains("<!--Begin record (1001,1,2)") && saved.contains("<!--Begin record (1002,1,2)"), saved);
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(site);
        const ost::VxReply read = site->get("/DEdid?cmd=getfile&type=batchlog&name=siteown.log");
        QCOMPARE(read.status, 200);
        QList<QByteArray> expected;
        for (const QByteArray &r : records(saved))
            expected.append(asShown(r));
        QList<QByteArray> shownRecords;
        for (const QByteArray &r : records(read.body))
            shownRecords.append(ost::runLogTree(r));
        QCOMPARE(shownRecords, expected);
        QCOMPARE(readFile(monitorLog), before);

        // The site user's client shows the monitor's log as the server
        // writes it for that user: the study's stylesheet makes it HTML with
        // the counts it gives, and none of the counts it leaves out.
        BatchActionLog view;
        const ost::VxReply theirs = site->get("/DEdid?cmd=getfile&type=batchlog&name=readback.log");
        QCOMPARE(theirs.status, 200);
        view.logText = QString::fromUtf8(theirs.body);
        QVERIFY2(own->xml2html(&view), qPrintable(own->getErrMesg()));
        const BatchSum counts = countedFrom(theirs.body);
        QVERIFY2(view.htmlText.contains(QStringLiteral("queries written: %1").arg(counts.nqOk))
                && view.htmlText.contains(QStringLiteral("data changes written: %1").arg(counts.ndOk)),
            qPrintable(view.htmlText));
        QVERIFY(
            !view.htmlText.contains(QLatin1String("Records:")) && !view.htmlText.contains(QLatin1String("keys kept")));
    }
};

OST_TEST(BatchLogReadTest)
#include "tst_batchlogread.moc"
