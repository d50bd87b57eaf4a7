/*
 * Checks the tree's own requests and a RecordTree's behaviour against one server process that the
 * tests share. Most tests open a TreeSession, drive the tree through the slots a user's clicks
 * would reach, and then compare item states, emitted signals or the server's request log. Three
 * tests feed literal reply text straight to the tree's parsers, so line formats the demo study
 * lacks can be covered. Locks are proved from outside: a second session asks for the same key and
 * is refused or granted. Counts in the request log need clearLog() just before the step they
 * measure.
 */
#include "OstTest.h"
#include "TreeFixture.h"

#include "media/gui/MediaManager.h"
#include "media/gui/MediaStack.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "widgets/AskForm.h"
#include "widgets/ModalSeam.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Counts plain substrings. "cmd=lock" does not match an unlock request, since "cmd=" must stand
// directly before "lock", but a key ending in "plate=1" would also match "plate=10".
int countOf(const QByteArray &log, const QByteArray &needle)
{
    return int(log.count(needle));
}

} // namespace

// The record tree against vxserver and the demo study: the levels from the
// patient and record lists, the page fetch, locks per level with a second
// session, and the lock's release.
class RecordTreeServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    // Qt Test runs this once, before the first test, so a lock or a stored page that one test
    // leaves on the server is still there for the next.
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    // Runs after each test function and each data row, also when a check failed and returned
    // early, so an armed fault cannot reach the next test.
    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }

    void serverAnswersTheTreeRequests()
    {
        ost::VxHttpClient c(server.port());
        QVERIFY(c.openStudy());
        ost::VxReply r = c.get("/DEdid?cmd=ptlist&site=1");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/patientlist"));
        QVERIFY(r.body.contains("1001|"));
        r = c.get("/DEdid?cmd=reclist&id=1001");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/recordlist"));
        // Fields are patient, visit, plate, status and level: status 2 at level 1 here, which the
        // tree later shows as NodeIncomplete.
        QVERIFY(r.body.contains("1001|1|2|2|1|"));
        r = c.get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/record"));
        // After the "d" come the status and the level, so this must agree with the 2 and 1 that
        // the record list gave for the same page.
        QVERIFY(r.body.startsWith("d|2|1|"));
        // Nothing to list or read: 404.
        QCOMPARE(c.get("/DEdid?cmd=ptlist&site=2500").status, 404);
        QCOMPARE(c.get("/DEdid?cmd=reclist&id=1999").status, 404);
        QCOMPARE(c.get("/DEdid?cmd=getrecord&id=1999&visit=1&plate=2").status, 404);
        // Locks by level, and another session's 409.
        ost::VxHttpClient other(server.port());
        QVERIFY(other.openStudy());
        // The same patient at three depths: the whole patient, one visit, one page. The fields
        // present in the request choose the level of the lock.
        const QList<QByteArray> keys = { "&id=1002", "&id=1002&visit=1", "&id=1002&visit=1&plate=2" };
        for (const QByteArray &k : keys) {
            r = c.get("/DEdid?cmd=lock" + k);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.contentType, QByteArray("vessaro/lock"));
            QCOMPARE(other.get("/DEdid?cmd=lock" + k).status, 409);
            QCOMPARE(c.get("/DEdid?cmd=unlock" + k).status, 200);
            // The other session's grant is what proves the unlock worked; a 200 for the unlock
            // alone would not show that the key is free.
            QCOMPARE(other.get("/DEdid?cmd=lock" + k).status, 200);
            // Given back at once, so that each key in the loop starts with no lock left on patient
            // 1002.
            QCOMPARE(other.get("/DEdid?cmd=unlock" + k).status, 200);
        }
    }

    void siteLevelAndPatientList()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        // Sites in key order, labelled number and name.
        QCOMPARE(t.topLevelItemCount(), 4);
        QCOMPARE(RecordTree::siteKey(t.topLevelItem(2)), 3);
        // The demo's error-monitor site comes last, marked as such.
        QCOMPARE(RecordTree::siteKey(t.topLevelItem(3)), 99);
        QVERIFY(t.topLevelItem(3)->text(0).contains(QLatin1String("(Error Monitor)")));
        QCOMPARE(t.topLevelItem(0)->text(0), QStringLiteral("Site 1 - Northfield Clinic"));
        // Opening the site loads its patient list and makes it the working site; the patient
        // lookups below depend on that.
        RecordTreeItem *site = s.openSite(1);
        QVERIFY(site);
        QCOMPARE(t.workingSite(), 1);
        QVERIFY(t.findPatient(site, 1001));
        QCOMPARE(RecordTree::getNodeStatus(t.findPatient(site, 1001)), int(NodePending));
        QCOMPARE(RecordTree::getNodeStatus(t.findPatient(site, 1002)), int(NodeFinal));
        // 1500 lies in the site's range of 1000-1999 but is not in the server's list, which makes
        // it new; 1002 is listed, so it is not.
        QVERIFY(t.isNewPatient(site, 1500));
        QVERIFY(!t.isNewPatient(site, 1002));
    }

    // A site whose range is 1000-1999 lists 1001 and 1005: the ids after the
    // highest listed are offered, "pidCount" of them but never more than ten.
    void potentialPatients_data()
    {
        QTest::addColumn<int>("pidCount");
        QTest::addColumn<int>("offered");
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("twenty") << 20 << 10;
        QTest::newRow("none") << 0 << 0;
    }
    void potentialPatients()
    {
        QFETCH(int, pidCount);
        QFETCH(int, offered);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        // Must be set before buildIDsForCenter() runs, which takes from it how many unused ids to
        // add.
        s.study->pidCount = pidCount;
        RecordTreeItem *site = s.site(1);
        // Out of order on purpose: the items must come out sorted by id. The -7 line must leave no
        // item, and 7 is a status the list does not define.
        QByteArray body("1001|1|\n1005|3|\n-7|1|\n1003|7|\n");
        // The stream reads from body through its pointer, so body has to outlive it.
        QTextStream in(&body);
        s.tree->buildIDsForCenter(in, site);
        QList<qint64> ids;
        for (int i = 0; i < site->childCount(); ++i)
            ids << RecordTree::patientKey(site->child(i));
        // The three valid ids in ascending order. Offered ids follow from 1006, so a pidCount of
        // 20 ends at 1015, after ten of them.
        QList<qint64> want = { 1001, 1003, 1005 };
        for (int k = 0; k < offered; ++k)
            want << 1006 + k;
        QCOMPARE(ids, want);
        QCOMPARE(RecordTree::getNodeStatus(s.tree->findPatient(site, 1005)), int(NodePending));
        // A status outside the list reads as no data.
        QCOMPARE(RecordTree::getNodeStatus(s.tree->findPatient(site, 1003)), int(NodeNone));
        if (offered)
            QCOMPARE(RecordTree::getNodeStatus(s.tree->findPatient(site, 1006)), int(NodeNone));
    }

    // A record-list line of a plate the study does not define is skipped;
    // the lines after it still make their pages. A line of another patient
    // is no page of this one.
    void recordListSkipsUndefinedPlates()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        // The patient item may not exist before a list has been read, so it is made by hand when
        // the lookup finds nothing.
        RecordTreeItem *patient = t.findPatient(s.site(1), 1002);
        if (!patient)
            patient = t.newPatientItem(s.site(1), 1002);
        // The undefined plate 77 comes first, so a parser that gave up there would lose page 1-2
        // on the next line. The four lines after that all name visit 1, plate 3, and any one of
        // them, if accepted, could give that page a status.
        QByteArray body(
            "1002|0|77|1|1|x|\n1002|1|2|3|1||\n1002|1|3|9|1||\n1002|1|3|5|1||\n1002|1|3|1\n1003|1|3|2|1||\n");
        QTextStream in(&body);
        t.buildKeysForPatient(in, patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        QCOMPARE(RecordTree::getNodeStatus(page), int(NodePending));
        QCOMPARE(page->levelText, QStringLiteral("1"));
        // Hidden (9) and status-5 lines, a four-field line and another
        // patient's line change nothing.
        QCOMPARE(RecordTree::getNodeStatus(s.page(patient, 1, 3)), int(NodeNone));
    }

    // The record reply's lines, built into the page item's record.
    void recordReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("startStatus");
        QTest::addColumn<int>("recordStatus");
        QTest::addColumn<int>("nodeStatus");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("secondaries");
        QTest::addColumn<QString>("level");
        // Status 1 and level 2 lead the line, which is where the expected recordStatus and level
        // of the rows using it come from.
        const QByteArray d = "d|1|2|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|s|s|\n";
        const QByteArray q = "q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|text|note|s|s||2|\n";
        // The page already holds one query and the reply brings one. The expected count of 1 shows
        // that the reply's queries replace the held ones instead of adding to them.
        QTest::newRow("final with query") << (d + q) << 0 << 1 << int(NodeFinal) << 1 << 0 << "2";
        // With no "d" line there is no data, but a query shows that the page is expected: the
        // record gets status 8 and the node becomes missing, with no level.
        QTest::newRow("queries only: missing") << q << 0 << 8 << int(NodeMissing) << 1 << 0 << "";
        // This row and the next differ only in the start status. An empty reply for a page that
        // had data resets it and drops its query; for a page that had none, the held query stays.
        QTest::newRow("empty after data") << QByteArray() << int(NodeFinal) << 3 << int(NodeNone) << 0 << 0 << "";
        QTest::newRow("empty stays empty") << QByteArray() << 0 << 3 << int(NodeNone) << 1 << 0 << "";
        // Status 0 in the "d" line marks a lost page. The reason text takes the place of the data
        // fields, and the level is still read from the third field.
        QTest::newRow("lost drops queries")
            << QByteArray("d|0|1|0000/0000000|254|1|0|1001|1|Patient missed the visit|s|s|\n") << 0 << 0
            << int(NodeLost) << 0 << 0 << "1";
        const QByteArray i = "i|4|2|2612/0001002|254|1|0|1001|x|\n";
        // Three equal "i" lines, one before the data and two after it, must give a single
        // secondary image. The held query goes too, since the reply carries none.
        QTest::newRow("secondary images once, after d") << (i + d + i + i) << 0 << 1 << int(NodeFinal) << 0 << 1 << "2";
        // The second junk line starts with a character outside Latin-1, so the line type has to be
        // compared as a full character and not as one byte.
        QTest::newRow("odd first characters skipped")
            << (d + QByteArray("x|junk|\n") + QString::fromUtf8("\xe2\x82\xac|junk|\n").toUtf8()) << 0 << 1
            << int(NodeFinal) << 0 << 0 << "2";
    }
    void recordReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, startStatus);
        QFETCH(int, recordStatus);
        QFETCH(int, nodeStatus);
        QFETCH(int, queries);
        QFETCH(int, secondaries);
        QFETCH(QString, level);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *visit = t.newVisitItem(1, 1001, 0);
        RecordTreeItem *page = t.newPlateItem(visit, 1, 0, 0);
        QVERIFY(page);
        Record *held = t.newRecord(1001, 1, 0, 3, 0);
        // A record with a query beforehand: a lost reply must drop it.
        held->addQC(new QC_record(QStringLiteral("1|1|0000/0000000|254|1|0|1001|5|1||||I|A|3|1|t|n|s|s||2|")));
        // The record is attached before the start status is set, so the status the row asks for is
        // the one buildRecord() finds.
        page->setRecord(held);
        RecordTree::setNodeStatus(page, NodeStatus(startStatus));
        QTextStream in(&reply);
        t.buildRecord(in, page);
        // Read back from the page and not taken from held, so the checks apply to whatever record
        // the page ends up with.
        Record *r = page->getRecord();
        QVERIFY(r);
        QCOMPARE(r->getStatus(), recordStatus);
        QCOMPARE(RecordTree::getNodeStatus(page), nodeStatus);
        QCOMPARE(int(r->getQcList().size()), queries);
        QCOMPARE(int(r->getSecondaryList().size()), secondaries);
        QCOMPARE(page->levelText, level);
        if (recordStatus == 0)
            QVERIFY(r->getLOST(true));
    }

    void opensAPageUnderThePatientLockAndFetchesIt()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        // Set before the patient is opened, because opening it is the step that takes the patient
        // lock in this mode.
        t.setLockMode(EDC_LOCK_PATIENT);
        QSignalSpy picked(&t, &RecordTree::PlateSelected);
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        QVERIFY(t.isLockHeld());
        QCOMPARE(t.lockedNodeItem(), patient);
        // Visits from the map in its order, with the used cyclic visit's
        // next occurrence after it.
        QStringList visits;
        // Hidden visits are left out, so the list holds what a user would see, in display order.
        for (int i = 0; i < patient->childCount(); ++i)
            if (!t.isItemHidden(patient->child(i)))
                visits << QString::number(RecordTree::numberKey(patient->child(i)));
        QCOMPARE(visits.mid(0, 3), (QStringList { "0", "1", "2" }));
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        QCOMPARE(RecordTree::getNodeStatus(page), int(NodeIncomplete));
        // Opening the patient may already have emitted the signal; clearing the spy ties the check
        // below to the page change alone.
        picked.clear();
        t.slotAboutToChange(page);
        QCOMPARE(t.workingPlate(), page);
        QVERIFY(!picked.isEmpty());
        QCOMPARE(picked.last().at(1).toBool(), false);
        QVERIFY(page->getRecord());
        QCOMPARE(page->getRecord()->getField(7), QStringLiteral("05/11/2026"));
        QCOMPARE(int(page->getRecord()->getQcList().size()), 1);
        // Walking on opens the next page of the visit, then the next visit.
        QVERIFY(t.nextPlate(TRAV_ALL));
        // From plate 2 the walk goes to plate 3 of the same visit.
        QCOMPARE(RecordTree::numberKey(t.workingPlate()), 3);
        // Closing the patient gives the lock back.
        t.slotAboutToCollapse(patient);
        QVERIFY(!t.isLockHeld());
        ost::VxHttpClient other(server.port());
        QVERIFY(other.openStudy());
        // The unlock goes on the tree's connection without a wait for it.
        QTRY_COMPARE(other.get("/DEdid?cmd=lock&id=1001").status, 200);
        QCOMPARE(other.get("/DEdid?cmd=unlock&id=1001").status, 200);
    }

    // After an attachment the open page's record (the same object) takes the
    // server's new page image, and the page is announced as imported.
    void attachedDocumentReachesTheOpenPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        t.setLockMode(EDC_LOCK_PATIENT);
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        t.slotAboutToChange(page);
        QCOMPARE(t.workingPlate(), page);
        // Kept to compare addresses later: the attachment must update this object in place, since
        // others may hold the pointer.
        Record *working = page->getRecord();
        QVERIFY(working && working->getSecondaryList().isEmpty());

        // The attach dialog's upload, on the tree's own session and lock.
        QTemporaryDir dir;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("letter.png"))));
        // Declared before the stack that points to it, so it is destroyed after the stack.
        MediaManager manager;
        MediaStack stack(&manager);
        stack.setStudy(s.study.get());
        stack.setRecord(working, 1);
        QVERIFY(stack.addMediaFile(QStringLiteral("letter"), dir.filePath(QStringLiteral("letter.png"))));
        bool newPage = true;
        QVERIFY2(stack.reqPutRecord(newPage), qPrintable(stack.errorMesg));
        QVERIFY(newPage);
        const QString image = stack.receiptId + QStringLiteral("001");

        // The spies start after the upload, so they count only what slotDocAttached() emits.
        QSignalSpy imported(&t, &RecordTree::CurrentPageImported);
        QSignalSpy keys(&t, &RecordTree::KeyListChanged);
        t.slotDocAttached(false);
        QCOMPARE(page->getRecord(), working);
        QCOMPARE(working->getImageName(), image);
        // A data field from before the attachment is still there: taking the new image must not
        // cost the page its values.
        QCOMPARE(working->getField(7), QStringLiteral("05/11/2026"));
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.first().first().toBool(), false);
        QCOMPARE(keys.size(), 1);
    }

    // Each level's lock against a second session: refused, view only, held.
    void lockMatrix_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("state");
        // The numbers are cast to EDC_Lock: 1 locks the patient, 2 the visit and 3 the page. With
        // two answers each, this makes six rows.
        for (int mode : { 1, 2, 3 }) {
            QTest::addRow("level %d, No", mode) << mode << 0 << int(LOCK_STATE_REFUSED);
            QTest::addRow("level %d, Yes", mode) << mode << 1 << int(LOCK_STATE_VIEW_ONLY);
        }
    }
    void lockMatrix()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(int, state);
        TreeSession a, b;
        QVERIFY(a.open(server.port()));
        QVERIFY(b.open(server.port()));
        RecordTreeItem *pa = a.openPatient(1, 1002);
        RecordTreeItem *pb = b.openPatient(1, 1002);
        QVERIFY(pa && pb);
        // Set only once the patients are open, so that the lock under test is the one lockOf()
        // asks for and not one taken by opening.
        a.tree->setLockMode(EDC_Lock(mode));
        b.tree->setLockMode(EDC_Lock(mode));
        // Finds the item to lock at the tested level. Each session has a tree of its own, so an
        // item must be looked up in the tree that will lock it. The visit is reached as the parent
        // of page 0-1.
        const auto unitOf = [&](TreeSession &s, RecordTreeItem *p) -> QTreeWidgetItem * {
            RecordTreeItem *page = s.page(p, 0, 1);
            return mode == 1 ? static_cast<QTreeWidgetItem *>(p) : mode == 2 ? page->parent() : page;
        };
        const auto lockOf = [&](TreeSession &s, QTreeWidgetItem *unit) {
            return mode == 1 ? s.tree->__lockPatient(unit)
                : mode == 2  ? s.tree->__lockVisit(unit)
                             : s.tree->__lockPlate(unit);
        };
        QCOMPARE(int(lockOf(a, unitOf(a, pa))), int(LOCK_STATE_OK));
        QSignalSpy emptied(b.tree.get(), &RecordTree::PlateSelected);
        // The answer has to be queued before the lock attempt, because the refusal asks its
        // question inside that call.
        AskForm::setNextAnswer(answer);
        QCOMPARE(int(lockOf(b, unitOf(b, pb))), state);
        QCOMPARE(b.tree->isLockHeld(), false);
        // Pages and visits empty the data page on refusal; patients do not.
        QCOMPARE(emptied.size(), mode == 1 ? 0 : 1);
        if (mode == 3 && state == LOCK_STATE_VIEW_ONLY)
            QCOMPARE(b.tree->workingPlate(), unitOf(b, pb));
        // A second visit or patient attempt in view mode asks nothing.
        if (state == LOCK_STATE_VIEW_ONLY && mode != 3) {
            server.clearLog();
            QCOMPARE(int(lockOf(b, unitOf(b, pb))), int(LOCK_STATE_VIEW_ONLY));
            QCOMPARE(countOf(server.requestLog(), "cmd=lock"), 0);
        }
        // Once released, the other session gets it.
        a.tree->unlock();
        // A third session is used because the second may already be in view mode, where it would
        // not ask the server again.
        TreeSession c;
        QVERIFY(c.open(server.port()));
        RecordTreeItem *pc = c.openPatient(1, 1002);
        c.tree->setLockMode(EDC_Lock(mode));
        QCOMPARE(int(lockOf(c, unitOf(c, pc))), int(LOCK_STATE_OK));
        c.tree->unlock();
        // unlock() also resets the lock mode to 0, so a tree that is to lock again needs
        // setLockMode() first.
        QCOMPARE(int(c.tree->getLockMode()), 0);
    }

    // A release the server refuses leaves no held state behind: the tree's
    // handle ends whatever the server answers, and the next page takes a
    // fresh lock on the wire.
    void failedReleaseThenFreshLock()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = s.openPatient(1, 1002);
        QVERIFY(patient);
        // Set after the patient is open, so that the page's lock is the only one taken.
        t.setLockMode(EDC_LOCK_PAGE);
        RecordTreeItem *first = s.page(patient, 0, 1);
        QVERIFY(first);
        t.slotAboutToChange(first);
        QCOMPARE(t.lockedPlateItem(), first);
        QVERIFY(server.faultStatus(QStringLiteral("unlock"), 500, QStringLiteral("no")));
        server.clearLog();
        t.unlock();
        QVERIFY(!t.isLockHeld());
        QCOMPARE(t.lockedPlateItem(), nullptr);
        // The database layer keeps its own list of locks, and it has to forget this one as well as
        // the tree.
        QVERIFY(s.study->getDB()->handledLocks().isEmpty());
        // Polled, because unlock() returns before its request has reached the server's log.
        QTRY_COMPARE(countOf(server.requestLog(), "cmd=unlock&id=1002&visit=0&plate=1"), 1);
        QCOMPARE(int(t.getLockMode()), 0);
        server.clearFaults();
        server.clearLog();
        t.setLockMode(EDC_LOCK_PAGE);
        RecordTreeItem *next = s.page(patient, 1, 2);
        QCOMPARE(int(t.__lockPlate(next)), int(LOCK_STATE_OK));
        // Exactly one request on the wire shows that the grant came from the server and not from
        // state left by the failed release.
        QCOMPARE(countOf(server.requestLog(), "cmd=lock&id=1002&visit=1&plate=2"), 1);
    }

    void destroyingTheTreeReleasesItsLock()
    {
        auto s = std::make_unique<TreeSession>();
        QVERIFY(s->open(server.port()));
        s->tree->setLockMode(EDC_LOCK_PATIENT);
        QVERIFY(s->openPatient(2, 2001));
        QVERIFY(s->tree->isLockHeld());
        // Only the tree goes; the session and its study live on, so the connection that carries
        // the unlock is still there.
        s->tree.reset();
        ost::VxHttpClient other(server.port());
        QVERIFY(other.openStudy());
        // QTRY_COMPARE evaluates its expression more than once, so the lock is requested until it
        // is granted and then once more for the final comparison. The session that holds it must
        // therefore get 200 again.
        QTRY_COMPARE(other.get("/DEdid?cmd=lock&id=2001").status, 200);
        QCOMPARE(other.get("/DEdid?cmd=unlock&id=2001").status, 200);
    }

    void showChangeSendsNoPatientList()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *site = s.openSite(1);
        QVERIFY(site);
        // Cleared after the site was opened, since that step fetches the patient list itself.
        server.clearLog();
        QVERIFY(s.tree->showPatient(EDC_DataShowPotential));
        QCOMPARE(countOf(server.requestLog(), "cmd=ptlist"), 0);
        QVERIFY(s.tree->isItemExpanded(site));
        // Patient 1001 has data and disappears when only potential patients are shown, while 1004,
        // an id without data, stays visible.
        QVERIFY(s.tree->isItemHidden(s.tree->findPatient(site, 1001)));
        QVERIFY(!s.tree->isItemHidden(s.tree->findPatient(site, 1004)));
        QVERIFY(s.tree->showPatient(EDC_DataShowAllPatient));
        QVERIFY(!s.tree->isItemHidden(s.tree->findPatient(site, 1001)));
        // The log was not cleared in between, so this zero covers both changes of the filter.
        QCOMPARE(countOf(server.requestLog(), "cmd=ptlist"), 0);
    }
};

OST_TEST(RecordTreeServerTest)
#include "tst_recordtreeserver.moc"
