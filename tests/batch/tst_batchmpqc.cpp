#include "BatchQcFixture.h"
#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using batchtest::lockable;
using batchtest::writeFile;

// The vital signs page the batches run over (level 1, with a weight query
// of problem 3), and a week 3 page of the same patient that was never sent.
const QByteArray vitals = "id=1001&visit=1&plate=2";
const QByteArray week3 = "id=1001&visit=3&plate=2";

// The demo's checks, with the vital signs page's plate check adding a query,
// answering the weight query, and asking for missing-page queries on this
// page and on week 3; the blood pressure check takes week 3's back.
QByteArray fixtureChecks()
{
    QByteArray source = ectest::demoFile("editchecks.src");
    const QByteArray plateHead = "edit check_visit_date()\n{\n    date born;\n";
    const QByteArray plateAdded
        = "    fixture_a = vxaddqc(SYSBP, 30, \"Pressure taken twice?\", 1, 1, \"\");\n"
          "    fixture_e = vxeditqc(WEIGHT, VXQCPROB, 3, VXQCREPLY, \"Scale | checked again\");\n"
          "    fixture_m = vxaddmpqc(PID, 1, 2, \"This page is missing\", 1, 1, \"\");\n"
          "    fixture_o = vxaddmpqc(PID, 3, 2, \"Week 3 vital signs missing\", 1, 1, \"\");\n";
    const QByteArray fieldHead = "edit check_sysbp()\n{\n";
    const QByteArray fieldAdded = "    fixture_d = vxdelmpqc(PID, 3, 2);\n";
    source.replace(plateHead, QByteArray(plateHead + plateAdded));
    source.replace(fieldHead, QByteArray(fieldHead + fieldAdded));
    return QByteArray("number fixture_a;\nnumber fixture_e;\nnumber fixture_m;\nnumber fixture_o;\nnumber fixture_d;\n")
        + source;
}

QByteArray batch(const QByteArray &name, const QByteArray &apply, const QByteArray &check)
{
    return " <BATCH name=\"" + name + "\">\n  <ACTION>\n" + apply + "   <LOG which=\"data msg qc\" when=\"all\" file=\""
        + name
        + ".xml\" share=\"no\" mode=\"write\" history=\"no\"/>\n"
          "  </ACTION>\n  <CRITERIA>\n   <ID include=\"1001\"/>\n   <VISIT include=\"1\"/>\n"
          "   <PLATE include=\"2\"/>\n   <EDIT>"
        + check + "</EDIT>\n  </CRITERIA>\n </BATCH>\n";
}

// Logging only, then queries written, then the missing-page query taken back.
QByteArray controlFile()
{
    const QByteArray qc = "   <APPLY which=\"qc\" when=\"changes\"/>\n";
    return "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n" + batch("logged", QByteArray(), "check_visit_date")
        + batch("applied", qc, "check_visit_date") + batch("taken_back", qc, "check_sysbp") + "</BATCHLIST>\n";
}

} // namespace

// The query built-ins in batches over vxserver: the page's own queries go
// with the page, a missing-page query of another page is written at once
// and taken back, and a batch that applies nothing only logs.
class BatchMissingPageQueryTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    int run(const QString &name, QByteArray *log)
    {
        return batchtest::runLogged(*runner, list, *session->study, name, log);
    }

    // The stored page's query line on the field (its "q|" number) with the problem.
    QByteArray storedQuery(const QByteArray &keys, int field, int problem)
    {
        for (const QByteArray &line : server.storedPage(keys).split('\n')) {
            const QList<QByteArray> f = line.trimmed().split('|');
            if (f.size() > 22 && f.at(0) == "q" && f.at(8).toInt() == field && f.at(15).toInt() == problem)
                return line.trimmed();
        }
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        const QString failed = batchtest::startRunner(server.port(), session, runner, ectest::encode(fixtureChecks()));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        list.setWriteLevels(batchtest::writeLevels(*session->study));
        const QString path = dir.filePath(QStringLiteral("mpqc.ctl"));
        QVERIFY(writeFile(path, controlFile()));
        QVERIFY2(list.read(path, {}, dir.path(), false), qPrintable(list.errorText));
        // The seed: a weight query without a reply, nothing at week 3.
        QVERIFY(storedQuery(vitals, 6, 3).contains("|Please confirm the weight|"));
        QVERIFY(server.storedPage(week3).isEmpty());
    }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    void cleanup() { server.clearFaults(); }

    void aBatchThatAppliesNothingOnlyLogs()
    {
        QByteArray log;
        QCOMPARE(run(QStringLiteral("logged"), &log), 1);
        // The page's new query and the answered one, with the answer cleaned.
        QVERIFY2(log.contains("<QR>Pressure taken twice?</QR>"), log);
        QVERIFY2(log.contains("Scale ? checked again"), log);
        // The page is at level 1: no missing-page query on it.
        QVERIFY2(!log.contains("This page is missing"), log);
        // Week 3's is logged, as not done: nothing is sent.
        QVERIFY2(log.contains("<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"1\" c=\"0\""), log);
        QVERIFY2(log.contains("<K i=\"1001\" v=\"3\" p=\"2\">"), log);
        QVERIFY2(log.contains("Week 3 vital signs missing"), log);
        QVERIFY2(log.contains("<NMQ apply=\"0\" ok=\"0\" notok=\"1\"/>"), log);
        QVERIFY2(!log.contains(" c=\"1\""), log);
        QVERIFY(storedQuery(vitals, 7, 30).isEmpty());
        QVERIFY(!storedQuery(vitals, 6, 3).contains("checked again"));
        QVERIFY(storedQuery(week3, 4, 23).isEmpty());
        QVERIFY(lockable(server.port(), vitals));
    }

    void aRefusedMissingPageQueryIsLoggedAsNotDone()
    {
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 403, QStringLiteral("No permission on this page")));
        QByteArray log;
        run(QStringLiteral("applied"), &log);
        QVERIFY2(log.contains("No permission on this page"), log);
        const int at = log.indexOf("<MQ ");
        QVERIFY2(at >= 0, log);
        QVERIFY2(log.mid(at, log.indexOf('>', at) - at).contains("c=\"0\""), log);
        QVERIFY(storedQuery(week3, 4, 23).isEmpty());
        QVERIFY(lockable(server.port(), vitals));
    }

    void queriesAreStoredAndTheMissingPageQueryTakenBack()
    {
        QByteArray log;
        QCOMPARE(run(QStringLiteral("applied"), &log), 1);
        // With the page: the new query, and the answer on the weight query.
        const QByteArray added = storedQuery(vitals, 7, 30);
        QVERIFY2(added.contains("|Pressure taken twice?|"), server.storedPage(vitals));
        QVERIFY2(added.startsWith("q|1|"), added);
        const QByteArray answered = storedQuery(vitals, 6, 3);
        QVERIFY2(answered.contains("Scale ? checked again"), answered);
        QVERIFY2(answered.contains("|Please confirm the weight|"), answered);
        QVERIFY(storedQuery(vitals, 4, 23).isEmpty());
        // Week 3's sent at once: new, problem 23, on the patient id field.
        const QByteArray missing = storedQuery(week3, 4, 23);
        QVERIFY2(missing.startsWith("q|1|"), server.storedPage(week3));
        QVERIFY2(missing.contains("|Week 3 vital signs missing|"), missing);
        const int at = log.indexOf("<MQ ");
        QVERIFY2(at >= 0 && log.mid(at, log.indexOf('>', at) - at).contains("c=\"1\""), log);
        QVERIFY(lockable(server.port(), vitals));

        // A second ask finds it there and adds nothing.
        QCOMPARE(run(QStringLiteral("applied"), &log), 1);
        QVERIFY2(!log.contains("<MQ "), log);

        QCOMPARE(run(QStringLiteral("taken_back"), &log), 1);
        const int mx = log.indexOf("<MX fr=\"1\" c=\"1\">");
        QVERIFY2(mx >= 0 && log.indexOf("<K i=\"1001\" v=\"3\" p=\"2\"/>", mx) > mx, log);
        QVERIFY2(storedQuery(week3, 4, 23).isEmpty(), server.storedPage(week3));
        // Nothing left to take back.
        QCOMPARE(run(QStringLiteral("taken_back"), &log), 1);
        QVERIFY2(!log.contains("<MX "), log);
        QVERIFY(lockable(server.port(), vitals));
    }
};

OST_TEST(BatchMissingPageQueryTest)
#include "tst_batchmpqc.moc"
