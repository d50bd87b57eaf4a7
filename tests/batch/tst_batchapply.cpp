#include "BatchQcFixture.h"
#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "model/Study.h"

#include <QXmlStreamReader>

namespace {

using batchtest::lockable;
using batchtest::storePage;
using batchtest::sysbpQuery;
using batchtest::weightQuery;

// The reason a changed value of a page at level 1 gets.
const QByteArray painReason = "Set by edit check check_sysbp()";

// The demo's checks, the systolic check also storing a pain score: so a
// batch over the vital signs makes queries, a data change and its reason on
// every page.
QByteArray applyChecks()
{
    QByteArray source = ectest::demoFile("editchecks.src");
    const QByteArray query = "        vxaddqc(SYSBP, 30, \"" + sysbpQuery + "\", 1, 1, \"\");\n}";
    const QByteArray more = "    {\n"
                            "        vxaddqc(SYSBP, 30, \""
        + sysbpQuery
        + "\", 1, 1, \"\");\n"
          "        PAIN = 40;\n"
          "    }\n}";
    source.replace(query, more);
    return source;
}

// The vital signs of a patient: a weight in pounds and a systolic pressure
// out of range, pain 35.
QByteArray vitalsLine(int patient)
{
    return "d|2|1|0000/0000000|254|2|1|" + QByteArray::number(patient) + "|05/11/2026|300.0|300|35|0|2|*|*|\r\n";
}

QByteArray keysOf(int patient)
{
    return "id=" + QByteArray::number(patient) + "&visit=1&plate=2";
}

// What the log marks done, entry by entry, and what its summary counts.
struct LogCounts
{
    int queriesDone = 0;
    int dataDone = 0;
    int reasonsDone = 0;
    int nqOk = -1;
    int nqApply = -1;
    int ndOk = -1;
    int ndApply = -1;
};

LogCounts countLog(const QByteArray &xml)
{
    LogCounts n;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        const bool done = a.value(QLatin1String("c")) == QLatin1String("1");
        if (r.name() == QLatin1String("Q"))
            n.queriesDone += done;
        else if (r.name() == QLatin1String("D"))
            n.dataDone += done;
        else if (r.name() == QLatin1String("S"))
            n.reasonsDone += done;
        else if (r.name() == QLatin1String("NQ")) {
            n.nqOk = a.value(QLatin1String("ok")).toInt();
            n.nqApply = a.value(QLatin1String("apply")).toInt();
        } else if (r.name() == QLatin1String("ND")) {
            n.ndOk = a.value(QLatin1String("ok")).toInt();
            n.ndApply = a.value(QLatin1String("apply")).toInt();
        }
    }
    return n;
}

// What vxserver holds for the pages: the batch's queries and reasons (not
// deleted), and the pages whose pain score the batch changed.
struct Held
{
    int queries = 0;
    int reasons = 0;
    int changedPages = 0;
};

Held held(const ost::VxServerProcess &server, const QList<int> &patients)
{
    Held h;
    for (int p : patients) {
        const QList<QByteArray> lines = server.storedPage(keysOf(p)).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.trimmed().split('|');
            if (line.startsWith("q|") && f.value(1) != "7" && (line.contains(weightQuery) || line.contains(sysbpQuery)))
                ++h.queries;
            else if (line.startsWith("r|") && line.contains(painReason))
                ++h.reasons;
            else if (line.startsWith("d|") && f.value(11) == "40")
                ++h.changedPages;
        }
    }
    return h;
}

} // namespace

// One batch over the vital signs of three patients for each APPLY choice
// the Batch Edits page offers: what the log calls done, what its summary
// counts and what its HTML calls saved are what vxserver then holds.
class BatchApplyTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    int nextPatient = 3001;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QString failed = batchtest::startRunner(server.port(), session, runner, ectest::encode(applyChecks()));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(runner->setBatchOpt(QStringLiteral("apply.ctl"), QString(), QStringLiteral("batchlog.xsl"), QString()));
    }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    void theLogSaysWhatTheServerHolds_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("queries");
        QTest::addColumn<bool>("data");
        // The boxes "data & qc", "qc only" and "msg", alone and together.
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("data & qc") << 1 << true << true;
        QTest::newRow("qc only") << 4 << true << false;
        QTest::newRow("msg") << 2 << false << false;
        QTest::newRow("data & qc, qc only") << 5 << true << true;
        QTest::newRow("data & qc, msg") << 3 << true << true;
        QTest::newRow("qc only, msg") << 6 << true << false;
        QTest::newRow("all three") << 7 << true << true;
    }

    void theLogSaysWhatTheServerHolds()
    {
        QFETCH(int, which);
        QFETCH(bool, queries);
        QFETCH(bool, data);
        // Three patients of their own for each run.
        const QList<int> patients { nextPatient, nextPatient + 1, nextPatient + 2 };
        nextPatient += 10;
        for (int p : patients)
            QVERIFY(storePage(server.port(), keysOf(p), vitalsLine(p)));

        auto *b = new Batch(1);
        b->name = QStringLiteral("apply%1").arg(which);
        b->setAction(new BatchAction);
        b->action->apply = new BatchActionApply;
        b->action->apply->which = which;
        b->action->log = new BatchActionLog;
        b->action->log->which = 1 | 2 | 4;
        b->action->log->file = dir.filePath(b->name + QStringLiteral(".xml"));
        b->setCriteria(new BatchCriteria);
        QVERIFY(b->criteria->setPatients(
            QStringLiteral("%1,%2,%3").arg(patients.at(0)).arg(patients.at(1)).arg(patients.at(2))));
        QVERIFY(b->criteria->setPlates(QStringLiteral("2")));
        QVERIFY(b->criteria->setVisits(QStringLiteral("1")));
        QVERIFY(b->criteria->setEdits(QStringLiteral("check_weight,check_sysbp")));
        list.clear();
        QVERIFY(list.addBatch(b));

        QByteArray xml;
        QCOMPARE(batchtest::runLogged(*runner, list, *session->study, b->name, &xml), 3);
        const LogCounts logged = countLog(xml);
        const Held h = held(server, patients);

        // Not vacuous: each page gets two queries, a pain score and a
        // reason from the checks, and the log names every one.
        QCOMPARE(xml.count("<Q "), 6);
        QCOMPARE(xml.count("<D "), 3);
        QCOMPARE(xml.count("<S "), 3);
        QCOMPARE(h.queries, queries ? 6 : 0);
        QCOMPARE(h.changedPages, data ? 3 : 0);
        QCOMPARE(h.reasons, data ? 3 : 0);

        QCOMPARE(logged.queriesDone, h.queries);
        QCOMPARE(logged.nqOk, h.queries);
        QCOMPARE(logged.nqApply, queries ? 1 : 0);
        QCOMPARE(logged.dataDone, h.changedPages);
        QCOMPARE(logged.ndOk, h.changedPages);
        QCOMPARE(logged.ndApply, data ? 1 : 0);
        QCOMPARE(logged.reasonsDone, h.reasons);

        // The study's stylesheet calls saved what the log calls done, and
        // counts queries written only for a run that applies them.
        BatchActionLog html;
        html.logText = QString::fromUtf8(xml);
        QVERIFY2(runner->xml2html(&html), qPrintable(html.htmlText));
        QCOMPARE(int(html.htmlText.count(QLatin1String("(saved)"))), h.queries + h.changedPages);
        QCOMPARE(html.htmlText.contains(QStringLiteral("queries written: %1").arg(h.queries)), queries);
        QCOMPARE(html.htmlText.contains(QLatin1String("queries not applied")), !queries);
        QCOMPARE(html.htmlText.contains(QStringLiteral("data changes written: %1").arg(h.changedPages)), data);

        for (int p : patients)
            QVERIFY(lockable(server.port(), keysOf(p)));
    }

    // A log that keeps its history, first written by a run that only logs
    // and then by one that applies the queries: each query keeps the run
    // that first logged it, and reads as done, as the server holds it.
    void aHistoryLogSaysWhatTheServerHolds()
    {
        const QList<int> patients { nextPatient, nextPatient + 1 };
        nextPatient += 10;
        for (int p : patients)
            QVERIFY(storePage(server.port(), keysOf(p), vitalsLine(p)));
        const QString file = dir.filePath(QStringLiteral("nightly.xml"));
        QByteArray xml;
        for (const auto &[name, which] : { std::pair { QStringLiteral("vitals"), 0 }, { QStringLiteral("qc"), 4 } }) {
            auto *b = new Batch(1);
            b->name = name;
            b->setAction(new BatchAction);
            b->action->apply = new BatchActionApply;
            b->action->apply->which = which;
            b->action->log = new BatchActionLog;
            b->action->log->which = 1 | 2 | 4;
            b->action->log->history = true;
            b->action->log->file = file;
            b->setCriteria(new BatchCriteria);
            QVERIFY(b->criteria->setPatients(QStringLiteral("%1,%2").arg(patients.at(0)).arg(patients.at(1))));
            QVERIFY(b->criteria->setPlates(QStringLiteral("2")));
            QVERIFY(b->criteria->setVisits(QStringLiteral("1")));
            QVERIFY(b->criteria->setEdits(QStringLiteral("check_weight,check_sysbp")));
            list.clear();
            QVERIFY(list.addBatch(b));
            QCOMPARE(batchtest::runLogged(*runner, list, *session->study, name, &xml), 2);
        }
        const Held h = held(server, patients);
        QCOMPARE(h.queries, 4);
        QCOMPARE(h.changedPages, 0);

        const LogCounts logged = countLog(xml);
        QCOMPARE(xml.count("<Q "), 4);
        QCOMPARE(xml.count("<Q fr=\"1\" "), 4);
        QCOMPARE(logged.queriesDone, h.queries);
        QCOMPARE(logged.nqOk, h.queries);
        // The data change was logged, not applied, in both runs.
        QCOMPARE(xml.count("<D "), 2);
        QCOMPARE(logged.dataDone, 0);

        BatchActionLog html;
        html.logText = QString::fromUtf8(xml);
        QVERIFY2(runner->xml2html(&html), qPrintable(html.htmlText));
        QVERIFY(html.htmlText.contains(QStringLiteral("queries written: %1").arg(h.queries)));
        QCOMPARE(int(html.htmlText.count(QLatin1String("(saved)"))), h.queries);
    }
};

OST_TEST(BatchApplyTest)
#include "tst_batchapply.moc"
