#include "BatchQcFixture.h"
#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "ShiftedLines.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Study.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using batchtest::lockable;
using batchtest::sysbpQuery;
using batchtest::writeFile;

const QByteArray vitals = "id=1001&visit=1&plate=2";
const QByteArray triggered = "id=1001&visit=9&plate=3";

// The demo's checks, with the vital signs page's plate check also asking
// for an adverse event page of the same patient.
QByteArray fixtureChecks()
{
    QByteArray source = ectest::demoFile("editchecks.src");
    const QByteArray added = "    fixture_n = vxtrigger(PID, 9, 3, 1, 1, \"\", 0);\n";
    const QByteArray head = "edit check_visit_date()\n{\n    date born;\n";
    const QByteArray changed = head + added;
    source.replace(head, changed);
    return QByteArray("number fixture_n;\n") + source;
}

// A batch over that one page, writing data and queries at level 1.
const QByteArray visitDatesCtl = "<?xml version=\"1.0\"?>\n"
                                 "<BATCHLIST version=\"1.0\">\n"
                                 " <BATCH name=\"visit_dates\">\n"
                                 "  <ACTION>\n"
                                 "   <APPLY which=\"data qc\" when=\"changes\" level=\"1\"/>\n"
                                 "   <LOG which=\"data msg qc\" when=\"all\" file=\"visit_dates.xml\" share=\"no\" "
                                 "mode=\"write\" history=\"no\"/>\n"
                                 "  </ACTION>\n"
                                 "  <CRITERIA>\n"
                                 "   <ID include=\"1001\"/>\n"
                                 "   <VISIT include=\"1\"/>\n"
                                 "   <PLATE include=\"2\"/>\n"
                                 "   <EDIT>check_visit_date</EDIT>\n"
                                 "  </CRITERIA>\n"
                                 " </BATCH>\n"
                                 "</BATCHLIST>\n";

} // namespace

// The demo's vitals batch as it ships (its criteria only a sort and the
// checks) over vxserver, and a plate check that queues another page.
class BatchVitalsTest : public QObject, batchtest::RunnerFixture
{
    Q_OBJECT

    bool read(BatchList &l, const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        return writeFile(path, text) && l.read(path, {}, dir.path(), false);
    }

    int run(BatchList &l, const QString &name, QByteArray *log)
    {
        return batchtest::runLogged(*runner, l, *session->study, name, log);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(batchtest::storePage(server.port(), vitals, batchtest::highPressureLine));

        const QString failed = batchtest::startRunner(server.port(), session, runner, ectest::encode(fixtureChecks()));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        list.setWriteLevels(batchtest::writeLevels(*session->study));
        QVERIFY(read(list, QStringLiteral("nightly.ctl"), ectest::demoFile("files/batchctl/nightly.ctl")));
    }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    void vitalsBatchAsShippedLogsItsQueries()
    {
        Batch *b = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(b && b->criteria && b->criteria->useCriteria);
        QVERIFY(b->criteria->patients.isEmpty() && b->criteria->plates.isEmpty() && b->criteria->visits.isEmpty());
        QByteArray log;
        // Every page that carries one of its checks, not a refusal.
        QVERIFY2(run(list, QStringLiteral("vitals"), &log) >= 1, qPrintable(runner->getErrMesg()));
        QVERIFY2(log.contains(sysbpQuery), log);
        QVERIFY2(log.contains("<K i=\"1001\" v=\"1\" p=\"2\"/>"), log);
        // Logging only: nothing is written.
        QVERIFY(!server.storedPage(vitals).contains(sysbpQuery));
        QVERIFY(lockable(server.port(), vitals));
    }

    void vitalsBatchAddsItsQueries()
    {
        Batch *b = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(b && b->action);
        b->action->apply = new BatchActionApply;
        b->action->apply->which = 4;
        QByteArray log;
        QVERIFY(run(list, QStringLiteral("vitals"), &log) >= 1);
        delete b->action->apply;
        b->action->apply = nullptr;
        QVERIFY2(log.contains(sysbpQuery), log);
        QCOMPARE(server.storedPage(vitals).count(sysbpQuery), 1);
        QVERIFY(lockable(server.port(), vitals));
    }

    // The vitals batch, writing its queries, over 1001's baseline vital
    // signs as the server sends them with the record line shifted (weight
    // 300, pressure 163): a line that does not fit its plate goes to no
    // check and nothing is written back, the log naming the page and the
    // store as it was; of the whole line the weight's query is written.
    void aPageWhoseLineDoesNotFitIsNotWrittenBack_data()
    {
        using ost::shifted::Record;
        QTest::addColumn<int>("record");
        QTest::newRow("record one field long") << int(Record::OneField);
        QTest::newRow("record one field short") << int(Record::OneShort);
        QTest::newRow("record field added after the visit date") << int(Record::AddedAfterDate);
        QTest::newRow("record visit date missing") << int(Record::DateMissing);
        QTest::newRow("record under plate 501's keys") << int(Record::OtherPlateKeys);
        // Last: it changes the store.
        QTest::newRow("whole") << int(Record::Whole);
    }

    void aPageWhoseLineDoesNotFitIsNotWrittenBack()
    {
        QFETCH(int, record);
        const auto shape = ost::shifted::Record(record);
        const QByteArray weightQuery = "A weight above 250 kg: was it entered in pounds?";
        const QByteArray before = server.storedPage(vitals);
        QVERIFY(!before.contains(weightQuery));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), ost::shifted::reply(shape, ost::shifted::Notes::Whole),
            QStringLiteral("id=1001;visit=1;plate=2")));
        Batch *b = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(b && b->action);
        b->action->apply = new BatchActionApply;
        b->action->apply->which = 4;
        QVERIFY(server.clearLog());
        QByteArray log;
        run(list, QStringLiteral("vitals"), &log);
        delete b->action->apply;
        b->action->apply = nullptr;
        QVERIFY(server.clearFaults());
        const QByteArray sent = server.requestLog();
        const QByteArray after = server.storedPage(vitals);
        if (shape == ost::shifted::Record::Whole) {
            QVERIFY2(log.contains(weightQuery), log);
            QCOMPARE(after.count(weightQuery), 1);
        } else {
            QVERIFY2(!sent.contains("cmd=putrecord&id=1001&visit=1&plate=2"), sent);
            QCOMPARE(after, before);
            QVERIFY2(log.contains("does not fit the plate"), log);
        }
        QVERIFY(lockable(server.port(), vitals));
    }

    // The page a plate check queues, read as the server sends another
    // page's line for it (1001's adverse event at visit 8, at plate 3's own
    // width): it is refused as no page of its keys, and nothing of the other
    // page is written under them or under its own.
    void aQueuedPageReadAsAnotherPagesLineIsNotWritten()
    {
        BatchList l;
        l.setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
        QVERIFY2(read(l, QStringLiteral("visit_dates.ctl"), visitDatesCtl), qPrintable(l.errorText));
        const QByteArray other = "id=1001&visit=8&plate=3";
        QVERIFY(server.storedPage(triggered).isEmpty() && server.storedPage(other).isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            "d|1|1|2645R0001003|254|3|8|1001|Rash|2|01/11/2026|0|10:00|x|1|siteuser 26/11/06 09:00:00|"
            "siteuser 26/11/06 09:30:00|\n",
            QStringLiteral("id=1001;visit=9;plate=3")));
        QVERIFY(server.clearLog());
        QByteArray log;
        run(l, QStringLiteral("visit_dates"), &log);
        QVERIFY(server.clearFaults());
        const QByteArray sent = server.requestLog();
        for (const QByteArray &line : sent.split('\n'))
            QVERIFY2(!(line.contains("cmd=putrecord") && line.contains("plate=3")), line);
        QVERIFY(server.storedPage(triggered).isEmpty() && server.storedPage(other).isEmpty());
        QVERIFY2(log.contains("Record [1001,9,3] does not match plate definition."), log);
        QVERIFY(lockable(server.port(), triggered));
    }

    void aPlateCheckWritesTheQueuedPage()
    {
        BatchList l;
        l.setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
        QVERIFY2(read(l, QStringLiteral("visit_dates.ctl"), visitDatesCtl), qPrintable(l.errorText));
        QVERIFY(server.storedPage(triggered).isEmpty());
        QByteArray log;
        QCOMPARE(run(l, QStringLiteral("visit_dates"), &log), 1);
        // The adverse event page the check asked for: new, final, level 1,
        // under an image name of its own.
        const QByteArray page = server.storedPage(triggered);
        QVERIFY2(page.startsWith("d|1|1|"), page);
        QVERIFY2(!page.startsWith("d|1|1|0000/"), page);
        QVERIFY2(log.contains("<K i=\"1001\" v=\"9\" p=\"3\"/>"), log);
        QVERIFY(lockable(server.port(), vitals));
        QVERIFY(lockable(server.port(), triggered));
        // A second run finds the page there and queues it again.
        QCOMPARE(run(l, QStringLiteral("visit_dates"), &log), 1);
        QVERIFY(server.storedPage(triggered).startsWith("d|1|1|"));
        QVERIFY(lockable(server.port(), triggered));
    }
};

// A check's missing-page query on the page being processed is written with
// the page, like any query a check makes; one the page already had is left
// alone.
class BatchPageQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void missingPageQueryGoesWithThePage()
    {
        batchqc::Ops o(QStringLiteral("1,2,3,4,5"), QStringLiteral("1,2,3,4"),
            "number n;\nedit mp() { n = vxaddmpqc(1001, 1, 1, \"Second page missing\", 1, 1, \"\"); }");
        QVERIFY(o.edit && o.age);
        EDC::setBatchEditMode(true);
        o.runner->batchHandler()->setStudy(&o.rs.study);
        // AGE's own plate check, not its module's.
        o.age->field->setInherited(Field::PROP_PAGE_END_PROC, false);
        o.age->field->setPageEndProc(QStringLiteral("mp()"));
        // A pending page at level 0, with an earlier page-level query.
        o.record.setField(0, 3);
        o.record.setField(1, 0);
        auto *old = new QC_record(7);
        old->setKeys(1001, 1, 1);
        old->problem = 21;
        old->status = 1;
        old->query = QStringLiteral("Earlier page query");
        old->created = old->modified = QStringLiteral("mo 26/04/01 09:00:00");
        o.record.addQC(old);
        o.edit->setBatchApply(4);
        // This runner has no connection: the save fails, and the body is
        // what it would have sent.
        QVERIFY(!o.edit->execRecord(&o.record));
        EDC::setBatchEditMode(false);
        const QByteArray body = o.edit->lastBody();
        QVERIFY2(body.contains("Second page missing"), body);
        QVERIFY2(body.contains("|23|1|Second page missing|"), body);
        QVERIFY2(!body.contains("Earlier page query"), body);
    }
};

OST_TEST(BatchVitalsTest)
OST_TEST(BatchPageQueryTest)
#include "tst_batchvitals.moc"
