// The Data tab's parts that lock, through the real main window against the
// stand-in server, each ending one way: the record tree (in patient and in
// page-lock mode), the Change Keys dialog and Mark Assessment Lost. Each
// holds its lock through a handle of its own, so however it ends its lock
// goes, and only its own: another session then gets every lock no other
// part holds, is refused every lock another part still holds, and no unlock
// of such a lock went.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SharedLocksSteps.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/KeyForm.h"
#include "dataview/RecordTree.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/LockHandle.h"
#include "qc/gui/ApproveForm.h"
#include "widgets/ModalSeam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace sharedlocks;

class DataTabHandlesTest : public FreshStoreRoadTest
{
    Q_OBJECT

    enum Part { TreePatient, TreePage, ChangeKeys, MarkLost };
    enum End { Finishes, Cancelled, NotSent, WriteRefused, StudyClosed };

    // An upload the server refuses at once ends the connection; the session
    // set up again is refused the lock of patient 1005 alone, and what was
    // queued behind the upload is not sent. Sent now, answered later.
    std::unique_ptr<ost::VxHttpClient> siteUser;
    QObject upload;
    void refuseTheNextResume(DB *db)
    {
        siteUser = attachsteps::siteUserHolding(server, "id=1002&visit=1&plate=3");
        QVERIFY(siteUser);
        // The session set up again waits at the study a moment: what the
        // part queues meanwhile is behind the resume.
        QVERIFY(server.faultStall(QStringLiteral("setstudy"), 1500));
        QVERIFY(server.faultStatusWhere(QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("1005"), 500,
            QStringLiteral("The store is busy")));
        attachsteps::sendRefusedUpload(db, &upload, 1002, 1, 3);
    }

    // Page > Change Keys of the open page to patient 1005, the question
    // answered Incomplete; `during` runs while the question shows, the new
    // keys' lock held. Cancelled: the question is cancelled and the dialog
    // closed.
    static void changeKeysTo1005(DataMenu *menu, bool cancel, const std::function<void()> &during)
    {
        bool asked = false;
        ModalSeam::setOnShown([&](const QString &dialog) {
            if (dialog != QLatin1String("SaveForm") || asked)
                return;
            asked = true;
            if (during)
                during();
        });
        whenModal<KeyForm>([cancel](KeyForm *dialog) {
            dialog->newPid->setText(QStringLiteral("1005"));
            attachsteps::okKeyChange(dialog, cancel ? 0 : int(SAVE_INCOMPLETE), 2);
        });
        menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
        ModalSeam::setOnShown({});
    }

private slots:
    void cleanup()
    {
        siteUser.reset();
        FreshStoreRoadTest::cleanup();
    }

    void everyWayOutLetsGoOfThePartsOwnLockAlone_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("end");
        const struct
        {
            const char *name;
            Part part;
        } parts[] = { { "tree, patient lock", TreePatient }, { "tree, page lock", TreePage },
            { "Change Keys", ChangeKeys }, { "Mark Lost", MarkLost } };
        const struct
        {
            const char *name;
            End end;
        } ends[] = { { "finishes", Finishes }, { "cancelled", Cancelled }, { "a resume refused a lock", NotSent },
            { "its write refused", WriteRefused }, { "the study closed", StudyClosed } };
        for (const auto &p : parts)
            for (const auto &e : ends) {
                // Mark Lost holds its lock only inside its save: nothing to
                // cancel or close under it.
                if (p.part == MarkLost && (e.end == Cancelled || e.end == StudyClosed))
                    continue;
                if (p.part == ChangeKeys && e.end == StudyClosed)
                    continue;
                QTest::addRow("%s, %s", p.name, e.name) << int(p.part) << int(e.end);
            }
    }

    // The Data page opens 1001's vital signs at baseline and Weight 81 is
    // typed. Besides the part, a second part of the session holds the
    // lock of patient 1005 (refused at the resume where the row stops the
    // part so); for the tree, it holds the tree's own lock too.
    void everyWayOutLetsGoOfThePartsOwnLockAlone()
    {
        QFETCH(int, part);
        QFETCH(int, end);
        const ost::HangGuard guard(120, 10);
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        RecordTree *tree = v.form->recordTree();
        const bool pageLock = part == TreePage || part == MarkLost;
        v.form->setLockMode(pageLock ? EDC_LOCK_PAGE : EDC_LOCK_PATIENT);
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QString treeLock = (pageLock ? DB::lockPath(1001, 1, 2) : DB::lockPath(1001)).path();
        const QByteArray before = server.storedPage(keys);
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("81")));
        QCOMPARE(v.db->handledLocks(), QStringList { treeLock });

        // The second part's handles, taken as a part takes its own lock.
        EdcRequest second(v.db);
        second.setStudy(v.w->study);
        LockHandle spare = second.takeLock(1005);
        QVERIFY(spare);
        const bool treePart = part == TreePatient || part == TreePage;
        LockHandle sameAsTree = treePart ? second.takeLock(1001, pageLock ? 1 : -1, pageLock ? 2 : -1) : LockHandle();
        QCOMPARE(v.db->lockHandles(treeLock), treePart ? 2 : 1);
        QVERIFY(server.clearLog());

        // The part, and how it ends. `own` is the part's lock, `kept` the
        // locks another part still holds after it.
        QString own;
        QStringList kept;
        const QString patient1005 = DB::lockPath(1005).path();
        if (end != NotSent && end != StudyClosed)
            kept << patient1005;
        switch (Part(part)) {
        case TreePatient:
        case TreePage: {
            own = treeLock;
            if (end != StudyClosed)
                kept << treeLock;
            if (end == WriteRefused)
                QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
            if (end == NotSent)
                refuseTheNextResume(v.db);
            if (end != Cancelled && end != StudyClosed) {
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
                for (int i = 0; i < 3; ++i)
                    ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
                v.form->slotSaveIncomplete();
                server.clearFaults();
            }
            if (end == NotSent) {
                // The save's write comes behind the resume, which took the
                // tree's lock back: the page is read anew under it, found as
                // it was, and stored.
                QTRY_VERIFY_WITH_TIMEOUT(!v.db->lostConnection && v.db->connected && !spare.isHeld(), 60000);
                const QByteArray log = server.requestLog();
                const qsizetype back = log.indexOf(QByteArray("GET " + treeLock.toLatin1() + '\n'));
                const qsizetype read = log.indexOf(QByteArray("cmd=getrecord&" + keys), back);
                const qsizetype written = log.indexOf(QByteArray("cmd=putrecord&" + keys));
                QVERIFY2(back >= 0 && read > back && written > read, log.constData());
            }
            if (end == Finishes || end == NotSent) {
                QVERIFY2(server.storedPage(keys).contains("|081.0|"), server.storedPage(keys).constData());
                tree->slotAboutToCollapse(treePatient(tree, 1, 1001));
            } else if (end == StudyClosed) {
                // Asked whether to save the typed value: cancelled.
                ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 4);
                v.w->slotCloseStudy();
                QTRY_VERIFY_WITH_TIMEOUT(!v.w->isVisible(), OST_WAIT_MS);
            } else {
                // Left without saving: the typed value goes with the page.
                QCOMPARE(server.storedPage(keys), before);
                v.form->discardOnExit();
            }
            if (end != StudyClosed)
                QVERIFY(!tree->isLockHeld());
            break;
        }
        case ChangeKeys: {
            own = patient1005;
            // The tree's patient lock is the other part's.
            if (end != Finishes)
                kept << treeLock;
            if (end == WriteRefused)
                QVERIFY(server.faultStatus(QStringLiteral("changekeys"), 500, QStringLiteral("The store is busy")));
            // The second part's lock of 1005 would be the new keys' too: it
            // goes first, so that the dialog's handle is the only one.
            spare.release();
            kept.removeAll(patient1005);
            QTRY_VERIFY(!unlocksOf(server.requestLog(), patient1005).isEmpty());
            QVERIFY(server.clearLog());
            int whileAsked = 0;
            changeKeysTo1005(v.menu, end == Cancelled, [&] {
                whileAsked = v.db->lockHandles(patient1005);
                // The resume is refused the new keys' lock, and the key
                // change, queued behind the upload, is not sent.
                if (end == NotSent)
                    refuseTheNextResume(v.db);
            });
            server.clearFaults();
            QCOMPARE(whileAsked, 1);
            if (end == NotSent) {
                // The key change, queued behind the resume, was not sent.
                QTRY_VERIFY_WITH_TIMEOUT(!v.db->lostConnection && v.db->connected, 60000);
                QVERIFY2(!server.requestLog().contains("cmd=changekeys"), server.requestLog().constData());
            }
            const QByteArray moved = server.storedPage("id=1005&visit=1&plate=2");
            if (end == Finishes) {
                QVERIFY2(moved.startsWith("d|2|"), moved.constData());
                // The moved page is open under the tree's lock of 1005.
                kept << patient1005;
                own = treeLock;
            } else {
                QVERIFY2(moved.isEmpty(), moved.constData());
                QCOMPARE(server.storedPage(keys), before);
            }
            break;
        }
        case MarkLost: {
            own = DB::lockPath(1001, 3).path();
            kept << treeLock;
            if (end == WriteRefused)
                QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
            if (end == NotSent)
                refuseTheNextResume(v.db);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            const QString summary = attachsteps::markLostFromTree(tree, 1001, 3);
            server.clearFaults();
            if (end == NotSent) {
                // Its lock, asked behind the resume, was not sent.
                QTRY_VERIFY_WITH_TIMEOUT(!v.db->lostConnection && v.db->connected, 60000);
                QVERIFY2(!server.requestLog().contains("cmd=lock&id=1001&visit=3"), server.requestLog().constData());
            }
            const QByteArray week3 = server.storedPage("id=1001&visit=3&plate=2");
            if (end == Finishes) {
                QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:")), qPrintable(summary));
                QVERIFY2(week3.startsWith("d|0|1|"), week3.constData());
            } else {
                QVERIFY2(week3.isEmpty(), week3.constData());
            }
            break;
        }
        }

        // What another part holds stays held, with no unlock of it sent;
        // the part's own lock is free.
        const QByteArray log = server.requestLog();
        for (const QString &path : std::as_const(kept)) {
            QVERIFY2(unlocksOf(log, path).isEmpty(), qPrintable(path + QStringLiteral("\n") + QString::fromUtf8(log)));
            QCOMPARE(ost::anotherSessionAsks(server.port(), path), 409);
        }
        if (!kept.contains(own) && end != StudyClosed)
            QTRY_COMPARE(ost::anotherSessionAsks(server.port(), own), 200);
        if (end == StudyClosed) {
            // The study's end let every lock of the session go.
            QTRY_COMPARE(ost::anotherSessionAsks(server.port(), treeLock), 200);
            QTRY_COMPARE(ost::anotherSessionAsks(server.port(), patient1005), 200);
            return;
        }
        // Live handles: those of the parts still holding, lost or not.
        QStringList handled = kept;
        if (spare && !handled.contains(patient1005))
            handled << patient1005;
        handled.sort();
        QStringList live = v.db->handledLocks();
        live.sort();
        QCOMPARE(live, handled);

        // Once the second part lets go too, every lock it shared with the
        // tree is free: the tree kept no handle of its own.
        if (treePart)
            QCOMPARE(v.db->lockHandles(treeLock), 1);
        spare.release();
        sameAsTree.release();
        if (treePart)
            for (const QString &path : std::as_const(kept))
                QTRY_COMPARE(ost::anotherSessionAsks(server.port(), path), 200);
    }

    // The review panel after a Batch Validate. The tree's lock on 1001 is
    // refused at a resume; Batch Validate of the open pages at their own
    // level takes 1001 and lets it go. The lock stays the session's, the
    // tree's handle still holding it: another session is refused it, and no
    // unlock goes. Where that session changed 1001/0/1's birth date while
    // the lock was free, before the batch, the page the batch left is read
    // again under the batch's lock, and the review panel's note is stored
    // with the other session's date, never with the one read before.
    void aNoteAfterABatchUnderALostLockReadsThePageAnew_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("another session changes the page before the batch") << true;
        QTest::newRow("another session is refused after the batch") << false;
    }

    void aNoteAfterABatchUnderALostLockReadsThePageAnew()
    {
        QFETCH(bool, changed);
        const ost::HangGuard guard(120, 10);
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        v.form->setLockMode(EDC_LOCK_PATIENT);
        const QByteArray keys = "id=1001&visit=0&plate=1";
        const QString patientLock = DB::lockPath(1001).path();
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(before.contains("|12/03/1970|"), before.constData());
        QVERIFY(openFromTree(v.form, 1, 1001, 0, 1));

        QCOMPARE(attachsteps::refusedLocksAtResume(server, v.db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { patientLock });
        ModalSeam::clear();
        QByteArray theirs;
        if (changed) {
            const QByteArray body = attachsteps::changedLine(before, "12/03/1970", "12/03/1971");
            QVERIFY(!body.isEmpty());
            QVERIFY(attachsteps::storedByAnotherSession(server, "1001", keys, body));
            theirs = server.storedPage(keys);
            QVERIFY2(theirs.contains("|12/03/1971|"), theirs.constData());
        }
        QVERIFY(server.clearLog());
        QVERIFY(attachsteps::validateOpenPages(*v.w, 1));
        // The batch let its own hold go; the tree's is the lock's still.
        QCOMPARE(v.db->handledLocks(), QStringList { patientLock });
        QCOMPARE(ost::anotherSessionAsks(server.port(), patientLock), 409);
        const QByteArray batchLog = server.requestLog();
        QVERIFY2(unlocksOf(batchLog, patientLock).isEmpty(), batchLog.constData());
        // The open page is read again under the lock the batch took, which
        // the tree's handle keeps the session's.
        const qsizetype locked = batchLog.indexOf(QByteArray("GET " + patientLock.toLatin1() + '\n'));
        QVERIFY2(locked >= 0 && batchLog.indexOf(QByteArray("cmd=getrecord&" + keys), locked) > locked,
            batchLog.constData());

        ModalSeam::clear();
        QVERIFY(server.clearLog());
        ApproveForm *panel = attachsteps::typeNote(v.form, v.menu, 7, QStringLiteral(", log checked"));
        QVERIFY2(panel, "the review panel did not take the note");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        panel->saveBtn->click();
        const QString why = ModalSeam::lastText();
        panel->close();
        QVERIFY2(!why.contains(QLatin1String("not saved")), qPrintable(why));
        const QByteArray now = server.storedPage(keys);
        // The note is stored over the page as the server holds it: the
        // other session's birth date where it changed it, never the one the
        // page was opened with written back.
        QVERIFY2(now.contains(", log checked|"), qPrintable(now + '\n' + why));
        QVERIFY2(now.contains(changed ? "|12/03/1971|" : "|12/03/1970|"), now.constData());
    }
};
OST_TEST(DataTabHandlesTest)

#include "tst_datatabhandles.moc"
