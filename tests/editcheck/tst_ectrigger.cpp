#include "OstTest.h"

#include "../net/NetTestHelpers.h"
#include "EcPageFixture.h"
#include "HeldByAnotherSession.h"
#include "MisfitReply.h"
#include "UploadBehindLock.h"
#include "VxServerProcess.h"

#include "editcheck/EcTrigger.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "net/EdcRequest.h"
#include "net/HttpsTransport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

using namespace ectest;

// The trigger queue against the stand-in server with the demo study.
class EcTriggerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Study study;
    DB db;
    Collector c;
    std::unique_ptr<EdcUserPerm> perm;

    QStringList log()
    {
        QStringList l;
        // The requests alone, without the lines that show a body.
        for (const QString &line : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("  ")))
                l << line.section(QLatin1Char('&'), 0, 0); // the command alone
        return l;
    }

    // The log cleared once the unlocks the session queued went out (a
    // queue's lock goes with its entry's handle, its unlock sent as the
    // connection gets to it).
    bool clearLogSettled()
    {
        return QTest::qWaitFor([this] { return !db.http || !db.http->hasPendingRequests(); }, OST_WAIT_MS)
            && server.clearLog();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(nettest::trustServer());
        QVERIFY(nettest::signIn(db, c, server, nettest::monitor, nettest::monitorPassword));
        buildDemoStudy(study);
        study.number = 254;
        perm = std::make_unique<EdcUserPerm>(&study, nettest::monitor);
        QString error;
        QVERIFY(perm->loadXml(c.got.at(2).body, false, error, nullptr));
    }

    void namesOfTheChecksToRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "   " << false << QStringList();
        QTest::newRow("all") << " all " << true << QStringList();
        QTest::newRow("separators") << " a, b  c,,d " << false << QStringList { "a", "b", "c", "d" };
    }

    void namesOfTheChecksToRun()
    {
        QFETCH(QString, text);
        QFETCH(bool, all);
        QFETCH(QStringList, names);
        TrigData t(1, 2, 3, 0, 0, text, 0);
        QCOMPARE(t.allChecks, all);
        QCOMPARE(t.ecNames, names);
    }

    void refusals_data()
    {
        QTest::addColumn<uint>("visit");
        QTest::addColumn<uint>("plate");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("error");
        QTest::newRow("plate 501") << 0u << 501u << 0 << 0 << "Invalid plate number 501.";
        QTest::newRow("unknown plate") << 0u << 77u << 0 << 0 << "Invalid plate number 77.";
        QTest::newRow("visit") << 65536u << 1u << 0 << 0 << "Invalid visit number 65536.";
        QTest::newRow("status") << 0u << 1u << 4 << 0 << "Invalid status 4.";
        QTest::newRow("level") << 0u << 1u << 1 << 8 << "Invalid level 8.";
    }

    void refusals()
    {
        QFETCH(uint, visit);
        QFETCH(uint, plate);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(QString, error);
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY(clearLogSettled());
        QVERIFY(!trig.addTrigData(1001, visit, plate, status, level, "ALL", 0, true, false));
        QCOMPARE(trig.errorText, error);
        QCOMPARE(trig.count(), 0);
        QVERIFY(log().isEmpty()); // refused before asking the server
    }

    void lockFetchSaveUnlockOnTheWire()
    {
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY(clearLogSettled());
        QVERIFY2(trig.addTrigData(1001, 0, 1, -1, 0, "a b", 0, true, false), qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t && t->lock && t->record);
        QCOMPARE(t->status, 1); // the record's own status and level
        QCOMPARE(t->level, 1);
        QVERIFY(!trig.getTrigData(1) && !trig.getTrigData(-1));
        // The same page again is refused, whatever the action.
        QVERIFY(!trig.addTrigData(1001, 0, 1, 1, 1, "", 3, true, false));
        QCOMPARE(trig.errorText, QStringLiteral("Record [1001,0,1] already exists in vxtrigger queue."));
        const QString body = QStringLiteral("d|") + t->record->getRecordString() + QStringLiteral("|\r\n");
        QVERIFY2(trig.saveTrigData(t, body), qPrintable(trig.errorText));
        trig.clear();
        QCOMPARE(trig.count(), 0);
        QTRY_COMPARE(log(),
            (QStringList { "GET /DEdid?cmd=lock", "GET /DEdid?cmd=getrecord", "POST /DEdid?cmd=putrecord",
                "GET /DEdid?cmd=unlock" }));
    }

    void aMissingPageIsQueuedAsANewRecord()
    {
        EcTrigger trig(&study, &db, perm.get());
        // Without a status and level the page would be created pending at
        // level 0, which this user may not write.
        QVERIFY(!trig.addTrigData(1001, 9, 1, 0, 0, "ALL", 1, false, false));
        QCOMPARE(trig.errorText, QStringLiteral("No permission to create record [1001,9,1]."));
        QVERIFY2(trig.addTrigData(1001, 9, 1, 2, 3, "ALL", 1, false, false), qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t->record && t->record->isNew);
        QCOMPARE(t->status, 2);
        QCOMPARE(t->level, 3);
        QCOMPARE(t->record->getField(6), QStringLiteral("1001"));
        QCOMPARE(t->record->getField(5), QStringLiteral("9"));
        QCOMPARE(t->record->count(), int(study.getPlate(1)->getFieldList(false).size()) + 8);
        QVERIFY(!t->lock);
    }

    void aLostPageIsReplacedWithAReason()
    {
        // Queued unlocked, as the Data page's patient lock covers the page.
        const LockHandle patient = EdcRequest(&db).takeLock(1001);
        QVERIFY(patient);
        EcTrigger trig(&study, &db, perm.get());
        // Without a status and level the page would be created pending at
        // level 0, which this user may not write.
        QVERIFY(!trig.addTrigData(1001, 2, 2, 0, 0, "ALL", 0, false, false));
        QCOMPARE(trig.errorText, QStringLiteral("No permission to create record [1001,2,2]."));
        QVERIFY2(trig.addTrigData(1001, 2, 2, 2, 3, "ALL", 0, false, false), qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t->record && t->record->isLost(false));
        QCOMPARE(t->status, 2);
        QCOMPARE(t->level, 3);
        RSN_record *why = t->record->getRSN(6, false);
        QVERIFY(why);
        QCOMPARE(why->text, QStringLiteral("Lost record replaced by vxtrigger"));
        QCOMPARE(why->status, 3);
        QVERIFY(why->changed);
        QVERIFY(clearLogSettled());
        QVERIFY2(trig.deleteLostRecord(t, true), qPrintable(trig.errorText));
        QCOMPARE(log(), (QStringList { "POST /DEdid?cmd=putrecord" }));
        QVERIFY(t->record->isNew && !t->record->isLost(false));
        QVERIFY(!trig.deleteLostRecord(t, true)); // no longer lost
    }

    void aQueuedCurrentPageIsFetchedAgain()
    {
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY(trig.addTrigData(1001, 0, 1, -1, 0, "ALL", 0, false, true));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t->reload);
        QCOMPARE(t->status, -1); // the check's own values while reloading is due
        QVERIFY(clearLogSettled());
        trig.reloadTrigRecord(t);
        QVERIFY(!t->reload);
        QCOMPARE(t->status, 1);
        QCOMPARE(t->level, 1);
        QCOMPARE(log(), (QStringList { "GET /DEdid?cmd=getrecord" }));
        trig.reloadTrigRecord(t); // nothing more to do
        QCOMPARE(log().size(), 1);
    }

    void otherPagesAreReadFromTheServer()
    {
        FakePage page;
        study.db = &db;
        EdcEC ec;
        ec.setStudy(&study);
        ec.setWindows(&page);
        ec.setUserPerm(perm.get());
        ec.setRecord(nullptr, page.canvas(), true);
        QByteArray line;
        QCOMPARE(ec.getrecord_handler(1001, 0, 1, line), 1);
        QVERIFY2(line.startsWith("1|1|2645R0001001|254|1|0|1001|ABC|"), line.constData());
        QCOMPARE(ec.getrecord_handler(1001, 77, 1, line), 0);
        QVERIFY(line.isEmpty());
        QCOMPARE(ec.getrecord_handler(1001, 0, 0, line), 0);
        // The page's queries, and a missing-page query where there is none.
        QCOMPARE(ec.qcinfo2_handler(1001, 0, 1, 7, 14), QByteArray("3"));
        QCOMPARE(ec.qcinfo2_handler(1001, 0, 1, 7, 0), QByteArray("1"));
        QCOMPARE(ec.getQCrecord_handler(1001, 0, 1, 7, line, false, 0), 1);
        QVERIFY(line.contains("|Initials differ from the screening log|"));
        QCOMPARE(ec.anympqc_handler(1001, 0, 1), 0);
        // A missing-page query is not added to a page the server has.
        QCOMPARE(ec.mpqc_handler(1001, 0, 1, "q", 1, 1, "n"), 0);
        ec.setRecord(nullptr, nullptr, true);
        study.db = nullptr;
    }

    void aPlateExitCheckQueuesAPageAndDeclaresItNeeded()
    {
        FakePage page;
        study.db = &db;
        EdcEC ec;
        ec.setStudy(&study);
        ec.setWindows(&page);
        ec.setUserPerm(perm.get());
        ec.setPageChecksOn(true);
        EcTrigger trig(&study, &db, perm.get());
        ec.setEcTrigger(&trig);
        for (Field *f : study.getPlate(1)->getFieldList(false)) {
            auto *ff = new FakeField;
            ff->field = f;
            page.fields << ff;
        }
        Record record(
            LocalLine::ofFile(QStringLiteral("1|1|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|a|b|")));
        ec.setRecord(&record, page.canvas(), true);
        ec.setFieldWidget(FakePage::handle(page.fields.last()), EC_PROC_PAGE_EXIT);
        // The data page holds the patient's lock, which covers the page.
        LockHandle patient = EdcRequest(&db).takeLock(1001);
        QVERIFY(patient);
        QVERIFY(clearLogSettled());
        QCOMPARE(ec.trigger_handler(1001, 1, 2, 1, 1, "ALL", 1), 1);
        QCOMPARE(trig.count(), 1);
        QVERIFY(!trig.getTrigData(0)->lock);
        QCOMPARE(log(), (QStringList { "GET /DEdid?cmd=getrecord" }));
        // The page is declared, waiting for the trigger to be carried out.
        EcNeed *needs = ec.getEcNeed();
        QCOMPARE(needs->exitList.size(), 1);
        QCOMPARE(needs->exitList.first()->type, VXNEED_PLAIN);
        QVERIFY(!needs->getNeedData(1, 2, true));
        needs->commitTrigAction(1, 2);
        QCOMPARE(needs->getNeedData(1, 2, true), needs->exitList.first());
        // A refusal is reported in the message log, without popping it up.
        page.shown.clear();
        QCOMPARE(ec.trigger_handler(1001, 1, 501, 1, 1, "ALL", 1), 0);
        QCOMPARE(page.shown, (QStringList { "log0:vxtrigger: Invalid plate number 501.\n" }));
        // Where no lock of the session covers the page (the data page's
        // lock is of its own page, or was lost), the queue locks the page
        // before its read, and lets it go with the queue.
        patient.release();
        QVERIFY(clearLogSettled());
        QCOMPARE(ec.trigger_handler(1001, 1, 3, 1, 1, "ALL", 1), 1);
        QCOMPARE(trig.count(), 2);
        QVERIFY(trig.getTrigData(1)->lock);
        QCOMPARE(log(), (QStringList { "GET /DEdid?cmd=lock", "GET /DEdid?cmd=getrecord" }));
        trig.clear();
        QTRY_COMPARE(
            log(), (QStringList { "GET /DEdid?cmd=lock", "GET /DEdid?cmd=getrecord", "GET /DEdid?cmd=unlock" }));
        ec.setRecord(nullptr, nullptr, true);
        study.db = nullptr;
    }

    // A page whose reply holds a line of another page is not queued: the
    // refusal names that line, and the lock the queue took for it is given
    // back at once.
    void aReplyOfAnotherPageQueuesNothingAndLetsTheLockGo()
    {
        const QByteArray stored = server.storedPage("id=1001&visit=1&plate=3");
        QVERIFY(stored.contains("|Headache|"));
        QByteArray served = stored;
        served.replace("|254|3|1|1001|Headache|", "|254|3|2|1001|Rash|");
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), served, QStringLiteral("id=1001;visit=1;plate=3")));
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY(clearLogSettled());
        QVERIFY(!trig.addTrigData(1001, 1, 3, 2, 1, "", 0, true, false));
        server.clearFaults();
        QCOMPARE(trig.errorText,
            QStringLiteral("Record [1001,1,3] was not read: the server sent a record line of page [1001,2,3] for "
                           "page [1001,1,3]."));
        QCOMPARE(trig.count(), 0);
        QTRY_COMPARE(
            log(), (QStringList { "GET /DEdid?cmd=lock", "GET /DEdid?cmd=getrecord", "GET /DEdid?cmd=unlock" }));
        QCOMPARE(server.storedPage("id=1001&visit=1&plate=3"), stored);
    }

    void clearingReleasesEveryLock()
    {
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY2(trig.addTrigData(1001, 0, 1, 1, 1, "ALL", 0, true, false), qPrintable(trig.errorText));
        QVERIFY2(trig.addTrigData(1001, 1, 2, 1, 1, "ALL", 0, true, false), qPrintable(trig.errorText));
        QVERIFY2(trig.addTrigData(1001, 1, 3, 3, 1, "ALL", 0, true, false), qPrintable(trig.errorText));
        QVERIFY(clearLogSettled());
        trig.clear();
        QCOMPARE(trig.count(), 0);
        QTRY_COMPARE(
            log(), (QStringList { "GET /DEdid?cmd=unlock", "GET /DEdid?cmd=unlock", "GET /DEdid?cmd=unlock" }));
    }

    // Each entry's lock goes with the way the queue ends: cleared after its
    // page stored, cleared after the server refused the page's write, or
    // the queue's own end without a clear. After it another session gets
    // the page's lock, and the session holds no handle. Where another part
    // of the session holds the page's lock already, the queue's is one more
    // handle, nothing is sent for it, and the lock stays that part's.
    void eachEntrysLockGoesWithTheQueuesEnd_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("heldByAnotherPart");
        const char *ends[] = { "stored, then cleared", "write refused, then cleared", "the queue ends" };
        for (int end = 0; end < 3; ++end) {
            QTest::addRow("%s", ends[end]) << end << false;
            QTest::addRow("%s, the lock another part's too", ends[end]) << end << true;
        }
    }

    void eachEntrysLockGoesWithTheQueuesEnd()
    {
        QFETCH(int, end);
        QFETCH(bool, heldByAnotherPart);
        const QString lockPath = DB::lockPath(1001, 0, 1).path();
        const auto anotherSessionAsks = [&] {
            const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
            if (!other)
                return -1;
            const int status = other->get(lockPath.toLatin1()).status;
            if (status == 200)
                other->get("/DEdid?cmd=unlock&id=1001&visit=0&plate=1");
            return status;
        };
        LockHandle part = heldByAnotherPart ? EdcRequest(&db).takeLock(1001, 0, 1) : LockHandle();
        QCOMPARE(bool(part), heldByAnotherPart);
        const QByteArray before = server.storedPage("id=1001&visit=0&plate=1");
        QVERIFY(clearLogSettled());
        {
            EcTrigger trig(&study, &db, perm.get());
            QVERIFY2(trig.addTrigData(1001, 0, 1, -1, 0, "ALL", 0, true, false), qPrintable(trig.errorText));
            TrigData *t = trig.getTrigData(0);
            QVERIFY(t && t->lock);
            QCOMPARE(db.lockHandles(lockPath), heldByAnotherPart ? 2 : 1);
            const QStringList asked = heldByAnotherPart
                ? QStringList { "GET /DEdid?cmd=getrecord" }
                : QStringList { "GET /DEdid?cmd=lock", "GET /DEdid?cmd=getrecord" };
            QCOMPARE(log(), asked);
            QCOMPARE(anotherSessionAsks(), 409);
            if (end < 2) {
                if (end == 1)
                    QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
                const QString body = QStringLiteral("d|") + t->record->getRecordString() + QStringLiteral("|\r\n");
                QCOMPARE(trig.saveTrigData(t, body), end == 0);
                server.clearFaults();
                trig.clear();
            }
        }
        if (end != 0)
            QCOMPARE(server.storedPage("id=1001&visit=0&plate=1"), before);
        if (heldByAnotherPart) {
            // The other part's lock stays: no unlock of it went.
            QVERIFY2(!log().contains("GET /DEdid?cmd=unlock"), qPrintable(log().join(QLatin1Char('\n'))));
            QCOMPARE(db.handledLocks(), QStringList { lockPath });
            QCOMPARE(anotherSessionAsks(), 409);
            part.release();
        }
        QTRY_VERIFY(db.handledLocks().isEmpty() && log().contains("GET /DEdid?cmd=unlock"));
        QTRY_COMPARE(anotherSessionAsks(), 200);
    }

    void oneEntryIsUnlockedOnceAndDumped()
    {
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY2(trig.addTrigData(1001, 0, 1, 1, 1, "a, b", 0, true, false), qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        // The empty record for the keys of the entry just added.
        std::unique_ptr<Record> fresh(trig.newRecord());
        QVERIFY(fresh && fresh->isNew);
        QCOMPARE(fresh->getField(6), QStringLiteral("1001"));
        QCOMPARE(fresh->getField(4), QStringLiteral("1"));
        QVERIFY(clearLogSettled());
        t->lock.release();
        QVERIFY(!t->lock);
        t->lock.release(); // no lock held any more
        trig.clear();
        QTRY_COMPARE(log(), (QStringList { "GET /DEdid?cmd=unlock" }));
        QVERIFY(trig.addTrigData(1001, 0, 1, 1, 1, "a, b", 0, false, false));
        QTest::ignoreMessage(QtDebugMsg, "\n++ Record 1:");
        QTest::ignoreMessage(QtDebugMsg, "     ecs='a; b'");
        trig.dump();
    }

    // An entry's read of its page is queued while the entry holds the
    // page's lock, behind a document the server refuses: the connection
    // ends with the read still waiting, and the session set up again takes
    // the lock back (a new hold) before the read goes. The read was asked
    // under the hold that ended, however late its reply comes (another
    // part's read queued meanwhile moves the session's clock on): the
    // entry's write reads the page anew first, and stores.
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        const std::unique_ptr<ost::VxHttpClient> holder
            = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(holder && holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=3").status == 200);
        // The study reads pages anew for the connection, as the opened
        // study does.
        Study pages(&db);
        buildDemoStudy(pages);
        pages.number = 254;
        db.readPagesFor(&pages);
        const auto noPages = qScopeGuard([this] { db.readPagesFor(nullptr); });
        EcTrigger trig(&study, &db, perm.get());
        QVERIFY(clearLogSettled());
        UploadBehindLock upload(server, &db, "id=1001&visit=0&plate=1", 1002, 1, 3);
        QVERIFY(upload.arm());
        const bool added = trig.addTrigData(1001, 0, 1, -1, 0, "a b", 0, true, false);
        QVERIFY(upload.tookTheLockBack());
        QVERIFY2(added, qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t && t->lock && t->record);
        const QString body = QStringLiteral("d|") + t->record->getRecordString() + QStringLiteral("|\r\n");
        QVERIFY2(trig.saveTrigData(t, body), qPrintable(trig.errorText));
        trig.clear();
        // After the take-back: the entry's own read and the read anew,
        // then the write.
        const QByteArray wire = server.requestLog();
        const QByteArray resumed = wire.mid(wire.lastIndexOf("cmd=setstudy"));
        const QByteArray reads = resumed.left(resumed.indexOf("cmd=putrecord&id=1001&visit=0&plate=1"));
        QVERIFY2(resumed.contains("cmd=putrecord&id=1001&visit=0&plate=1")
                && reads.count("cmd=getrecord&id=1001&visit=0&plate=1") == 2,
            wire.constData());
        QVERIFY2(server.storedPage("id=1001&visit=0&plate=1").startsWith("d|"), wire.constData());
        QTRY_VERIFY(db.handledLocks().isEmpty());
    }

    // The current page queued to be read again before its entry runs (the
    // plate-exit check of the page the Data page holds under the patient's
    // lock): between the entry's first read and its read again the page is
    // stored by the Data page's own save, or by another session while the
    // session had lost the patient's lock, which the session then took back.
    // The entry's write is made from the read again and names it: it stores
    // its change over the other one, without a read anew, and the store
    // holds both.
    void aPageReadAgainIsWrittenFromThatRead_data()
    {
        QTest::addColumn<bool>("anotherSession");
        QTest::newRow("stored by the Data page's own save") << false;
        QTest::newRow("stored by another session while the lock was lost") << true;
    }

    void aPageReadAgainIsWrittenFromThatRead()
    {
        QFETCH(bool, anotherSession);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const auto storedFields = [&] {
            const QByteArray stored = server.storedPage(keys);
            return ost::misfit::fieldsOf(stored.left(stored.indexOf('\n')).trimmed());
        };
        // The masked weight and the hidden systolic pressure.
        constexpr int weight = 8;
        constexpr int systolic = 9;
        QList<QByteArray> before = storedFields();
        QVERIFY(before.size() > systolic && before.at(weight) != "73.5");
        const QByteArray theirs = anotherSession ? "131" : "140";
        QList<QByteArray> changed = before;
        changed[systolic] = theirs;
        const QByteArray changedBody = ost::misfit::lineOf('d', changed).chopped(1) + "\r\n";

        Study pages(&db);
        buildDemoStudy(pages);
        pages.number = 254;
        db.readPagesFor(&pages);
        const auto noPages = qScopeGuard([this] { db.readPagesFor(nullptr); });
        const QString patientPath = DB::lockPath(1001).path();
        LockHandle patient = EdcRequest(&db).takeLock(1001);
        QVERIFY(patient);
        // The Data page's read of the page it shows.
        EdcRequest dataPage(&db);
        dataPage.setStudy(&study);
        int level = 0;
        QVERIFY(dataPage.getDbRecord(1001, 2, 1, level) && dataPage.record);
        const PageCopy shown = dataPage.pageCopy;

        EcTrigger trig(&study, &db, perm.get());
        QVERIFY2(trig.addTrigData(1001, 1, 2, -1, 0, "ALL", 0, false, true), qPrintable(trig.errorText));
        TrigData *t = trig.getTrigData(0);
        QVERIFY(t && t->reload && !t->lock);
        if (anotherSession) {
            HeldByAnotherSession held(server, &db);
            QVERIFY(held.begin("id=1002&visit=1&plate=3", 1002, 1, 3, "1001", { patientPath }));
            QVERIFY(held.letGo(keys, changedBody));
        } else {
            QVERIFY2(
                dataPage.putRecord(1001, 2, 1, QString::fromUtf8(changedBody), shown), qPrintable(dataPage.message));
        }
        QCOMPARE(storedFields().value(systolic), theirs);

        QVERIFY(clearLogSettled());
        trig.reloadTrigRecord(t);
        QVERIFY(t->record && !t->reload);
        QCOMPARE(t->record->getField(systolic), QString::fromLatin1(theirs));
        // The queue's own change, on the page as read again.
        t->record->setField(weight, QStringLiteral("73.5"));
        const QString body = QStringLiteral("d|") + t->record->getRecordString() + QStringLiteral("|\r\n");
        QVERIFY2(trig.saveTrigData(t, body), qPrintable(trig.errorText));
        QCOMPARE(log(), (QStringList { "GET /DEdid?cmd=getrecord", "POST /DEdid?cmd=putrecord" }));
        QList<QByteArray> both = changed;
        both[weight] = "73.5";
        const QList<QByteArray> after = storedFields();
        QCOMPARE(after.mid(0, systolic + 1), both.mid(0, systolic + 1));

        // The page as it was, for the tests after this one.
        trig.clear();
        QVERIFY2(dataPage.getDbRecord(1001, 2, 1, level), qPrintable(dataPage.message));
        QVERIFY2(dataPage.putRecord(1001, 2, 1, QString::fromUtf8(ost::misfit::lineOf('d', before).chopped(1)) + "\r\n",
                     dataPage.pageCopy),
            qPrintable(dataPage.message));
        patient.release();
        QTRY_VERIFY(db.handledLocks().isEmpty());
    }
};
OST_TEST(EcTriggerTest)

#include "tst_ectrigger.moc"
