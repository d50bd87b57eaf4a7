/*
 * Tests the queue of pages that edit checks ask to have processed, from refusing a bad request to
 * writing the page on the server. BatchTriggerTest starts one server, session and runner for all
 * its tests, reaches the queue through the runner's BatchEdit, adds pages with addTrigData and
 * runs them with runTrigger or runTriggerQueue. It then looks at the error text, the stored page
 * and the page's lock. Faults, queue and APPLY setting are reset after each test, but written
 * pages stay in the store, so the order of the tests matters. The two smaller classes share
 * nothing with it: one tests the padding of key text, the other the vxtrigger handler.
 */
#include "BatchQcFixture.h"
#include "BatchServerFixture.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/BatchTrigger.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using batchtest::lockable;

struct Keys
{
    quint64 id;
    unsigned visit;
    unsigned plate;
    // Gives the keys as the server requests take them: vitals becomes "id=1001&visit=1&plate=2".
    // The same text serves for the stored page, the lock test and the lock and unlock commands.
    QByteArray query() const
    {
        return QStringLiteral("id=%1&visit=%2&plate=%3").arg(id).arg(visit).arg(plate).toUtf8();
    }
};

// The demo's pages: vital signs of 1001 at visit 1, its lost vital signs
// page at visit 2, its adverse event, and keys without a page.
const Keys vitals { 1001, 1, 2 };
// Lost only until the "data" row of lostPageByApply has run, which replaces it in the store; a
// test that needs a lost page must come before that.
const Keys lostVitals { 1001, 2, 2 };
const Keys headache { 1001, 1, 3 };
// Has no page until aNewPageIsWrittenAtTheStatusAndLevelAsked stores one. Qt Test runs the slots
// in the order they are declared, so tests that need the page absent must stand above that one.
const Keys noPage { 1001, 7, 2 };

} // namespace

// The queue of pages that checks ask for: what it refuses and why, the
// status and level a page gets, lost pages by the APPLY setting, and every
// lock given back when it empties.
class BatchTriggerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Members are destroyed in reverse order, so the runner goes before the session and the
    // session before the server.
    std::unique_ptr<DemoSession> session;
    std::unique_ptr<DEdavor> runner;
    // Both pointers are borrowed from the runner in initTestCase() and are not deleted here.
    BatchTrigger *queue = nullptr;
    BatchEdit *edit = nullptr;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // Needs the port of a server already started. It fills session and runner and returns an
        // empty text on success. On failure QVERIFY2 leaves the method with edit and queue still
        // null, and Qt Test then runs none of the test functions that use them.
        const QString failed = batchtest::startRunner(server.port(), session, runner);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        edit = runner->batchEdit();
        queue = edit->batchTrigger();
    }

    // Runs after every test function and every data row, also after a failed check. Faults go
    // first, so that the server answers normally while the queue is emptied. Several tests leave
    // their page queued and rely on this call to drop it and give its lock back; without it the
    // next add of the same keys would be refused as a duplicate.
    void cleanup()
    {
        server.clearFaults();
        edit->setBatchApply(0);
        edit->runTriggerQueue(false);
    }

    void cleanupTestCase() { batchtest::stopRunner(runner); }

    // Commas and blanks both separate names, and empty parts vanish: "a,b  c,,d" gives four names.
    // ALL has its special meaning only when it stands alone; in "ALL, b" it is an ordinary name
    // and allChecks stays false.
    void checkNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("none") << "  " << false << QStringList();
        QTest::newRow("ALL") << "ALL" << true << QStringList();
        QTest::newRow("all, any case") << " aLl " << true << QStringList();
        QTest::newRow("commas and blanks") << "a,b  c,,d" << false << QStringList { "a", "b", "c", "d" };
        QTest::newRow("ALL among others") << "ALL, b" << false << QStringList { "ALL", "b" };
    }

    void checkNames()
    {
        QFETCH(QString, names);
        // The names are split as the object is built, so this test needs neither the queue nor a
        // lock.
        const TriggerData t(1001, 1, 2, 1, 1, names, 0);
        QFETCH(bool, all);
        QFETCH(QStringList, list);
        QCOMPARE(t.allChecks, all);
        QCOMPARE(t.ecNames, list);
    }

    // Each row spoils one value of an otherwise valid request, so the message shows which check
    // refused it. Plate 501 and plate 77, which the study does not define, are refused in the same
    // words.
    void refusals_data()
    {
        QTest::addColumn<quint64>("id");
        QTest::addColumn<uint>("visit");
        QTest::addColumn<uint>("plate");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::newRow("plate 501") << quint64(1001) << 1u << 501u << 1 << 1 << "Invalid plate number 501.";
        QTest::newRow("undefined plate") << quint64(1001) << 1u << 77u << 1 << 1 << "Invalid plate number 77.";
        QTest::newRow("visit") << quint64(1001) << 65536u << 2u << 1 << 1 << "Invalid visit number 65536.";
        QTest::newRow("status") << quint64(1001) << 1u << 2u << 4 << 1 << "Invalid status 4.";
        QTest::newRow("level") << quint64(1001) << 1u << 2u << 1 << 8 << "Invalid level 8.";
    }

    void refusals()
    {
        QFETCH(quint64, id);
        QFETCH(uint, visit);
        QFETCH(uint, plate);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(QString, message);
        // A refusal is a false result with its reason in the queue's own getErrMesg(); failures
        // while a page runs are read from the runner instead.
        QVERIFY(!queue->addTrigData(id, visit, plate, status, level, QString(), 0));
        QCOMPARE(queue->getErrMesg(), message);
        QCOMPARE(queue->count(), 0);
    }

    void aPageIsQueuedOnceAndHeldUntilTheQueueEmpties()
    {
        QVERIFY2(queue->addTrigData(vitals.id, vitals.visit, vitals.plate, 1, 1, QStringLiteral("ALL"), 3),
            qPrintable(queue->getErrMesg()));
        // Duplicates are judged by the keys alone: status 2 and level 2 differ from the first
        // request, yet it is refused. The first entry is untouched, as its action 3 shows below.
        QVERIFY(!queue->addTrigData(vitals.id, vitals.visit, vitals.plate, 2, 2, QString(), 0));
        QCOMPARE(queue->getErrMesg(), QStringLiteral("Record [1001,1,2] already exists in vxtrigger queue."));
        QCOMPARE(queue->count(), 1);
        QVERIFY(queue->getTrigData(0)->lock);
        QCOMPARE(queue->getTrigData(0)->action, 3);
        QVERIFY(!batchtest::lockableNow(server.port(), vitals.query()));
        // A record that failed runs nothing, and still gives the page back.
        QVERIFY(edit->runTriggerQueue(false));
        QCOMPARE(queue->count(), 0);
        QVERIFY(lockable(server.port(), vitals.query()));
    }

    void aPageHeldElsewhereIsInUse()
    {
        // A second session on the same server, so that its lock stands in the way of the one the
        // queue asks for.
        auto holder = ost::studySession(server.port());
        QVERIFY(holder);
        QCOMPARE(holder->get("/DEdid?cmd=lock&" + headache.query()).status, 200);
        QVERIFY(!queue->addTrigData(headache.id, headache.visit, headache.plate, 1, 1, QString(), 0));
        QCOMPARE(queue->getErrMesg(), QStringLiteral("Record [1001,1,3] in use."));
        QCOMPARE(queue->count(), 0);
        // The page never entered the queue, so cleanup() cannot release this lock; the session
        // that took it has to.
        QCOMPARE(holder->get("/DEdid?cmd=unlock&" + headache.query()).status, 200);
    }

    void aFailedReadGivesThePageBack()
    {
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Store unreadable")));
        QVERIFY(!queue->addTrigData(vitals.id, vitals.visit, vitals.plate, 1, 1, QString(), 0));
        QCOMPARE(queue->getErrMesg(), QStringLiteral("Store unreadable"));
        server.clearFaults();
        // The entry was refused, so emptying the queue would not free the page: addTrigData has to
        // unlock it itself when the read fails.
        QVERIFY(lockable(server.port(), vitals.query()));
    }

    // The last three columns are what the entry must hold. A 0 for status or level means that none
    // is asked.
    void statusAndLevelDefaults_data()
    {
        QTest::addColumn<quint64>("id");
        QTest::addColumn<uint>("visit");
        QTest::addColumn<uint>("plate");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("queuedStatus");
        QTest::addColumn<int>("queuedLevel");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new page") << noPage.id << noPage.visit << noPage.plate << 2 << 3 << 2 << 3 << true;
        // An existing page keeps its own status and level where none is asked.
        QTest::newRow("existing, nothing asked")
            << vitals.id << vitals.visit << vitals.plate << 0 << 0 << 2 << 1 << false;
        // Status and level are filled in separately: the page is stored with status 2 and level 1,
        // so asking 0 and 4 gives 2 and 4.
        QTest::newRow("existing, level asked")
            << vitals.id << vitals.visit << vitals.plate << 0 << 4 << 2 << 4 << false;
        // Not new yet: the entry still holds the stored lost record, and it is running the entry
        // that turns it into a new page.
        QTest::newRow("lost page") << lostVitals.id << lostVitals.visit << lostVitals.plate << 2 << 1 << 2 << 1
                                   << false;
    }

    void statusAndLevelDefaults()
    {
        QFETCH(quint64, id);
        QFETCH(uint, visit);
        QFETCH(uint, plate);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(int, queuedStatus);
        QFETCH(int, queuedLevel);
        QFETCH(bool, isNew);
        // The page is added but not run, so the store does not change and the rows do not disturb
        // each other.
        QVERIFY2(queue->addTrigData(id, visit, plate, status, level, QString(), 0), qPrintable(queue->getErrMesg()));
        TriggerData *t = queue->getTrigData(id, visit, plate);
        QVERIFY(t && t->record);
        QCOMPARE(t->status, queuedStatus);
        QCOMPARE(t->level, queuedLevel);
        QCOMPARE(t->record->isNew, isNew);
    }

    void aLostPageCarriesTheReplacementReason()
    {
        QVERIFY2(queue->addTrigData(lostVitals.id, lostVitals.visit, lostVitals.plate, 2, 2, QString(), 0),
            qPrintable(queue->getErrMesg()));
        Record *r = queue->getTrigData(0)->record;
        // Queueing attaches the reason while the record is still lost. Here it exists in memory
        // only; the "data" row of lostPageByApply looks for the same text in the store.
        QVERIFY(r->isLost(false));
        RSN_record *why = r->getRSN(6, true);
        QVERIFY(why);
        QCOMPARE(why->text, QStringLiteral("Lost record replaced by vxtrigger"));
        QCOMPARE(why->status, 3);
        QVERIFY(why->changed);
    }

    // Without the data bit a lost page keeps its marker on the server and is
    // replaced in memory only: the marker is never removed with the new
    // page left unwritten.
    void lostPageByApply_data()
    {
        QTest::addColumn<int>("apply");
        QTest::addColumn<bool>("written");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("qc") << 4 << false;
        // Must stay the last row: it replaces the stored page, and the other rows need the lost
        // marker to be there.
        QTest::newRow("data") << 1 << true;
    }

    void lostPageByApply()
    {
        QFETCH(int, apply);
        QFETCH(bool, written);
        // Kept for a byte by byte comparison. The check on the next line makes sure that the page
        // is still lost before the row starts.
        const QByteArray before = server.storedPage(lostVitals.query());
        QVERIFY2(before.contains("Patient missed the visit"), before);
        edit->setBatchApply(apply);
        QVERIFY(queue->addTrigData(lostVitals.id, lostVitals.visit, lostVitals.plate, 1, 1, QString(), 0));
        TriggerData *t = queue->getTrigData(0);
        // Runs this one entry and leaves it in the queue, so that the record can still be
        // examined; runTriggerQueue would empty the queue.
        QVERIFY2(edit->runTrigger(t), qPrintable(runner->getErrMesg()));
        // The entry holds the new page now, at the status and level asked.
        QVERIFY(t->record && t->record->isNew && !t->record->isLost(false));
        QCOMPARE(t->record->getStatus(), 1);
        // Empties the queue and frees the lock without running the entry again; whatever was to be
        // written has been written by runTrigger.
        edit->runTriggerQueue(false);
        QVERIFY(lockable(server.port(), lostVitals.query()));
        const QByteArray after = server.storedPage(lostVitals.query());
        if (!written) {
            QCOMPARE(after, before);
            return;
        }
        QVERIFY2(!after.contains("Patient missed the visit"), after);
        // A stored line starts with d, status, level and image name. So this is status 1 at level
        // 1, and the next check wants an image name that does not begin with 0000/.
        QVERIFY2(after.startsWith("d|1|1|"), after);
        QVERIFY2(!after.startsWith("d|1|1|0000/"), after);
        QVERIFY2(after.contains("Lost record replaced by vxtrigger"), after);
    }

    void aNewPageWithoutLevelIsPendingAtLevel0()
    {
        // Status 1 without a level asks for a pending page at level 0, which
        // the monitor may not create (its write levels are 1 to 7).
        QVERIFY(!queue->addTrigData(noPage.id, noPage.visit, noPage.plate, 1, 0, QString(), 0));
        QCOMPARE(queue->getErrMesg(), QStringLiteral("No permission to create record [1001,7,2]."));
        QVERIFY(lockable(server.port(), noPage.query()));
        // The same request with level 1 is accepted, which shows that the level alone caused the
        // refusal. It is left for cleanup() to drop, so the page remains unwritten for the next
        // test.
        QVERIFY(queue->addTrigData(noPage.id, noPage.visit, noPage.plate, 1, 1, QString(), 0));
    }

    void aNewPageIsWrittenAtTheStatusAndLevelAsked()
    {
        // Without the data bit the run would change the page in memory only and the store would
        // stay empty.
        edit->setBatchApply(1);
        QVERIFY(queue->addTrigData(noPage.id, noPage.visit, noPage.plate, 2, 1, QString(), 0));
        // No check named: the page is written with the status and level
        // asked, under a new image name.
        QVERIFY2(edit->runTriggerQueue(true), qPrintable(runner->getErrMesg()));
        QCOMPARE(queue->count(), 0);
        const QByteArray page = server.storedPage(noPage.query());
        QVERIFY2(page.startsWith("d|2|1|"), page);
        QVERIFY2(!page.startsWith("d|2|1|0000/"), page);
        // The line holds plate before visit, the reverse of Keys: plate 2, visit 7, patient 1001.
        QVERIFY2(page.contains("|254|2|7|1001|"), page);
        QVERIFY(lockable(server.port(), noPage.query()));
    }

    void noImageNameRunsNoFurtherPage()
    {
        edit->setBatchApply(1);
        // Visits of their own, so that both pages are new and no other test has stored them.
        const Keys first { 1001, 10, 2 };
        const Keys second { 1001, 11, 2 };
        QVERIFY(queue->addTrigData(first.id, first.visit, first.plate, 2, 1, QString(), 0));
        QVERIFY(queue->addTrigData(second.id, second.visit, second.plate, 2, 1, QString(), 0));
        // The study has no sequence prefix yet and the server gives none.
        session->study->setSeqPrefix(QString());
        QVERIFY(server.faultStatus(QStringLiteral("sequence"), 500, QStringLiteral("No sequence")));
        // Declared before the batch and the log, so the directory is removed after both are gone.
        QTemporaryDir dir;
        Batch batch(1);
        batch.name = QStringLiteral("t");
        auto *action = new BatchAction;
        action->log = new BatchActionLog;
        action->log->which = 7;
        action->log->when = 1;
        action->log->folder = dir.path();
        action->log->file = dir.filePath(QStringLiteral("t.xml"));
        action->log->shortName = QStringLiteral("t.xml");
        batch.setAction(action);
        BatchLog log;
        log.setQcProbMap(&session->study->qcProbMap);
        log.setBatch(&batch);
        log.setInput(dir.path(), QStringLiteral("t.ctl"));
        QVERIFY(log.logStart(254, QStringLiteral("monitor"), QString()));
        edit->setBatchLog(&log);
        QVERIFY(!edit->runTriggerQueue(true));
        // The log is a local of this method, while edit lives on and runs its queue again in
        // cleanup(), so the pointer is taken back here.
        edit->setBatchLog(nullptr);
        log.logSummary();
        log.logEnd();
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Unable to get a new image name for record [1001,10,2]."));
        server.clearFaults();
        // Neither page is dropped silently: each is in the log with why.
        QFile f(dir.filePath(QStringLiteral("t.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains("<K i=\"1001\" v=\"10\" p=\"2\"/>"), text);
        QVERIFY2(text.contains("<K i=\"1001\" v=\"11\" p=\"2\"/>"), text);
        // Both entries carry the message that names visit 10: the run stops at the first page, and
        // the second, which was never tried, is logged with the first one's reason.
        QCOMPARE(text.count("Unable to get a new image name for record [1001,10,2]."), 2);
        QVERIFY(server.storedPage(first.query()).isEmpty());
        QVERIFY(server.storedPage(second.query()).isEmpty());
        // Stopping early must still free both locks, also that of the page that did not run.
        QVERIFY(lockable(server.port(), first.query()));
        QVERIFY(lockable(server.port(), second.query()));
    }

    void aFailedWriteIsLoggedNotDropped()
    {
        edit->setBatchApply(1);
        const Keys other { 1001, 8, 2 };
        QVERIFY(queue->addTrigData(other.id, other.visit, other.plate, 2, 1, QString(), 0));
        // Set after the page is queued, so that the add succeeds and the write is what fails. The
        // server's text then becomes the runner's message.
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 403, QStringLiteral("Refused by the store")));
        QVERIFY(!edit->runTriggerQueue(true));
        QCOMPARE(runner->getErrMesg(), QStringLiteral("Refused by the store"));
        server.clearFaults();
        QVERIFY(server.storedPage(other.query()).isEmpty());
        QVERIFY(lockable(server.port(), other.query()));
    }
};

// Keys written at the length of their fields.
class BatchTriggerKeyTest : public QObject
{
    Q_OBJECT

private slots:
    // The length comes from the format or, with an empty format, from the store length. Shorter
    // values are padded with zeros on the left: "1001" at length 5 becomes "01001", and "7" under
    // "nnn" becomes "007".
    void keyText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("dropDashes");
        QTest::addColumn<QString>("text");
        QTest::newRow("short, store length") << "1001"
                                             << "" << 5 << false << "01001";
        QTest::newRow("short, format") << "7"
                                       << "nnn" << 0 << false << "007";
        // Seven digits for a length of five: two leading zeros go, and "01001" is left.
        QTest::newRow("long, leading zeros dropped") << "0001001"
                                                     << "nnnnn" << 0 << false << "01001";
        // There is no leading zero to drop, so the value stays longer than its field; digits that
        // count are not cut off.
        QTest::newRow("long, kept without zeros") << "1234567"
                                                  << "nnnnn" << 0 << false << "1234567";
        // The format has 11 characters, 10 without its dash, so the six digits get four zeros.
        QTest::newRow("report page id, dashes dropped") << "118789"
                                                        << "nn-nnnnnnnn" << 0 << true << "0000118789";
        // The same value and format with the dash counted: length 11, so five zeros.
        QTest::newRow("dashes counted") << "118789"
                                        << "nn-nnnnnnnn" << 0 << false << "00000118789";
        QTest::newRow("no length") << "42"
                                   << "" << 0 << false << "42";
    }

    void keyText()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(int, store);
        QFETCH(bool, dropDashes);
        QFETCH(QString, text);
        Study study;
        // The study owns the field.
        Field *f = new Field(&study, QStringLiteral("PID"), true);
        f->setPropertyValue(Field::PROP_FORMAT, format);
        f->setPropertyValue(Field::PROP_STORE_LEN, store);
        QCOMPARE(batchKeyText(value, f, dropDashes), text);
        // Without a field there is no length to go by, and the value comes back unchanged whatever
        // dropDashes says.
        QCOMPARE(batchKeyText(value, nullptr, dropDashes), value);
    }
};

// What the vxtrigger built-in refuses before anything is queued.
class BatchTriggerBuiltinTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row has one bad value, a patient other than the record's 1001 or an action out of
    // range, so the logged message tells which of the two was refused.
    void badRequestsQueueNothing_data()
    {
        QTest::addColumn<quint64>("id");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("another patient") << quint64(1002) << 0
                                         << "vxtrigger: patient ID 1002 is not equal to current ID 1001";
        QTest::newRow("action 6") << quint64(1001) << 6 << "vxtrigger: invalid trigger action 6";
    }

    void badRequestsQueueNothing()
    {
        batchqc::Builtins b;
        QVERIFY(b.h);
        // Sets the processing step to page exit, so that the step is not what refuses the request
        // and the patient or action is.
        b.h->setFieldData(b.age, EC_PROC_PAGE_EXIT);
        QFETCH(quint64, id);
        QFETCH(int, action);
        QFETCH(QString, message);
        // The handler answers 0 for a refusal; the reason goes to the log that finish() returns.
        QCOMPARE(b.h->trigger_handler(id, 2, 1, 1, 1, "", action), 0);
        QCOMPARE(b.edit->batchTrigger()->count(), 0);
        const QByteArray log = b.finish();
        QVERIFY2(log.contains(message.toUtf8()), log);
    }

    void onlyPlateExitChecksQueue()
    {
        batchqc::Builtins b;
        QVERIFY(b.h);
        // The patient is the current one and the action is 0, so neither refusal tested above
        // applies. What keeps the queue empty is the step, page entry in place of page exit.
        b.h->setFieldData(b.age, EC_PROC_PAGE_ENTRY);
        QCOMPARE(b.h->trigger_handler(1001, 2, 1, 1, 1, "", 0), 0);
        QCOMPARE(b.edit->batchTrigger()->count(), 0);
    }
};

OST_TEST(BatchTriggerTest)
OST_TEST(BatchTriggerKeyTest)
OST_TEST(BatchTriggerBuiltinTest)
#include "tst_batchtrigger.moc"
