// A page's copy holds for a write only within the hold it was read under:
// the hold current when its read was sent, and only where that hold is
// still current when the reply comes; a writer that names no copy of its
// own names its own last read of the page. Each is tested at the connection
// alone, against vxserver, its log and the store read back.

#include "HeldByAnotherSession.h"
#include "OstTest.h"
#include "SessionLockSteps.h"

#include <QSignalSpy>
#include <QTimer>

using namespace nettest;
using namespace locksteps;

class CopyHoldsTest : public SessionLockSteps
{
    Q_OBJECT

public:
    enum End { StillHeld, LetGoByItsLastHolder, RefusedAtResume };
    Q_ENUM(End)
    // What guarded the copy a refused write was made from.
    enum Guard { NoLock, LetGoAndTakenAgain, LostAtTheResume, TakenBackAfterAnotherHeldIt };
    Q_ENUM(Guard)

private:
    // Another session of the study stores the page with the weight changed,
    // under the patient's lock (free once the server has seen an ended
    // connection close); what the server then holds of the page, empty where
    // a step failed.
    QByteArray anotherSessionChangesThePage()
    {
        auto other = ost::studySession(server.port());
        if (!other
            || !QTest::qWaitFor([&] { return other->get("/DEdid?cmd=lock&id=1001").status == 200; }, OST_WAIT_MS))
            return QByteArray();
        const QByteArray theirs = anotherSessionsPage(server.storedPage(pageKeys), true, false, rowName());
        const bool stored = other->post("/DEdid?cmd=putrecord&" + pageKeys, theirs).status == 200;
        other->get("/DEdid?cmd=unlock&id=1001");
        return stored ? server.storedPage(pageKeys) : QByteArray();
    }

    // The write from the copy, with the log of what it sent: where another
    // session changed the page (`held`, as the server holds it), refused
    // with its cause, nothing sent and that page kept byte for byte; else
    // stored.
    void checkTheWrite(EdcRequest &writer, bool changed, const QByteArray &held, const QList<QByteArray> &log)
    {
        const QString shown = shownLog(log);
        if (changed) {
            QVERIFY2(writer.lastStatus == DB::pageWriteRefused,
                qPrintable(QString::number(writer.lastStatus) + QLatin1Char('\n') + shown));
            QVERIFY2(writer.message.contains(QLatin1String("another session changed it")), qPrintable(writer.message));
            QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shown));
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(writer.lastStatus == 200, qPrintable(writer.message + QLatin1Char('\n') + shown));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
    }

private slots:
    // The writer reads the page under the lock another part of the session
    // holds. While the read's reply is held at the server (its page read as
    // it stood), that part lets the lock go: the hold the read was sent
    // under ends before the reply comes, and the server is free to give the
    // patient to another session, which changes the page or not. The writer
    // then locks the patient again (a new hold, nothing lost) and writes
    // from that copy: it is no read of the new hold, so the page is read
    // anew first, and the write is refused where the page changed.
    void aReadWhoseHoldEndsBeforeItsReplyHoldsNoLaterHold_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("another session changed the page") << true;
        QTest::newRow("nothing changed") << false;
    }
    void aReadWhoseHoldEndsBeforeItsReplyHoldsNoLaterHold()
    {
        QFETCH(bool, changed);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        const auto holder = partOf(s);
        QVERIFY(holder->lock(patient));

        // Once the server has the read, the holder lets go; the read's
        // reply has not been handled by then.
        QVERIFY(server.faultStall(QStringLiteral("getrecord"), 800));
        QVERIFY(server.clearLog());
        QSignalSpy answered(&writer, &EdcRequest::RequestProcessed);
        bool letGo = false;
        bool beforeTheReply = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (letGo || !server.requestLog().contains(QByteArray("cmd=getrecord&" + pageKeys)))
                return;
            letGo = true;
            beforeTheReply = answered.isEmpty();
            holder->unlock(patient);
        });
        poll.start();
        PageCopy copy;
        QVERIFY(readsPage(writer, copy));
        poll.stop();
        server.clearFaults();
        QVERIFY2(letGo && beforeTheReply, "the hold did not end while the read's reply was held");
        QVERIFY(anotherSessionGets("id=1001"));

        const QByteArray held = changed ? anotherSessionChangesThePage() : server.storedPage(pageKeys);
        QVERIFY(!held.isEmpty());
        QVERIFY(writer.lock(patient));
        QVERIFY(server.clearLog());
        writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), copy);
        const QList<QByteArray> log = logLines(server);
        checkTheWrite(writer, changed, held, log);
        if (QTest::currentTestFailed())
            return;
        if (!changed) {
            const QString order = writesFollowReads(log, { pageKeys });
            QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shownLog(log)));
        }
        QVERIFY(writer.unlock(patient));
    }

    // A write from a copy that no current hold covers is read anew by the
    // gate, and refused where another session changed the page or where
    // the page cannot be read again. Its words name a loss only where a
    // lock that guarded the copy was lost: lost now (refused at the
    // resume), or taken back after another session held it. Where the copy
    // was read under no lock (the gate takes the page's own lock), or under
    // a hold the session itself ended and then took the lock again, nothing
    // was lost, and the words say only that the page changed after it was
    // read. Each refusal sends nothing and leaves the store as it stood;
    // an ordinary save from the page read now then stores.
    void aRefusalNamesALossOnlyWhereALockWasLost_data()
    {
        QTest::addColumn<Guard>("guard");
        QTest::addColumn<bool>("unreadable");
        const QList<std::pair<Guard, const char *>> guards = { { NoLock, "read with no lock" },
            { LetGoAndTakenAgain, "let go and taken again" }, { LostAtTheResume, "refused at the resume" },
            { TakenBackAfterAnotherHeldIt, "taken back after another session held it" } };
        for (const auto &g : guards)
            for (const bool unreadable : { false, true })
                QTest::addRow(
                    "%s, %s", g.second, unreadable ? "the page not read again" : "another session changed the page")
                    << g.first << unreadable;
    }
    void aRefusalNamesALossOnlyWhereALockWasLost()
    {
        QFETCH(Guard, guard);
        QFETCH(bool, unreadable);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        LockHandle handle;
        if (guard != NoLock) {
            handle = writer.takeLock(patient);
            QVERIFY(handle);
        }
        PageCopy copy;
        QVERIFY(readsPage(writer, copy));
        switch (guard) {
        case NoLock:
            break;
        case LetGoAndTakenAgain:
            handle.release();
            QTRY_VERIFY(anotherSessionGets("id=1001"));
            break;
        case LostAtTheResume:
            QVERIFY(loseTheConnection(s, true));
            break;
        case TakenBackAfterAnotherHeldIt: {
            HeldByAnotherSession held(server, s.db.get());
            QVERIFY(held.begin("id=1002&visit=1&plate=3", 1002, 1, 3, "1001", { DB::lockPath(patient).path() }));
            QVERIFY(held.letGo(pageKeys,
                unreadable ? QByteArray() : anotherSessionsPage(server.storedPage(pageKeys), true, false, rowName())));
            QVERIFY(handle.isHeld());
            break;
        }
        }
        if (!unreadable && guard != TakenBackAfterAnotherHeldIt)
            QVERIFY(!anotherSessionChangesThePage().isEmpty());
        if (guard == LetGoAndTakenAgain) {
            handle = writer.takeLock(patient);
            QVERIFY(handle);
        }
        const QByteArray held = server.storedPage(pageKeys);
        QVERIFY(unreadable || held.contains("|071.0|"));

        if (unreadable)
            QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("The store is busy")));
        QVERIFY(server.clearLog());
        writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), copy);
        server.clearFaults();
        const QList<QByteArray> log = logLines(server);
        QVERIFY2(writer.lastStatus == DB::pageWriteRefused,
            qPrintable(QString::number(writer.lastStatus) + QLatin1Char('\n') + shownLog(log)));
        QVERIFY2(lastIndexWith(log, QByteArray("cmd=getrecord&" + pageKeys)) >= 0, qPrintable(shownLog(log)));
        QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shownLog(log)));
        QCOMPARE(server.storedPage(pageKeys), held);
        const QString &why = writer.message;
        const bool lost = guard == LostAtTheResume || guard == TakenBackAfterAnotherHeldIt;
        if (unreadable) {
            QVERIFY2(why.contains(QLatin1String("could not be read again"))
                    && why.contains(QLatin1String("The store is busy")),
                qPrintable(why));
            QVERIFY2(why.contains(QLatin1String("its lock, which the session lost, was taken again")) == lost,
                qPrintable(why));
        } else {
            QVERIFY2(why.contains(QLatin1String("another session changed it (by monitor on ")), qPrintable(why));
            QVERIFY2(why.contains(QLatin1String("while the session had lost its lock")) == lost, qPrintable(why));
            QVERIFY2(why.contains(QLatin1String("after this page was read")) != lost, qPrintable(why));
        }
        if (!lost)
            QVERIFY2(!why.contains(QLatin1String("lost")), qPrintable(why));

        // The page read now saves as ever.
        PageCopy now;
        QVERIFY(readsPage(writer, now));
        QVERIFY2(writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "085.0")), now),
            qPrintable(writer.message));
        QVERIFY(server.storedPage(pageKeys).contains("|085.0|"));
        handle.release();
        QTRY_VERIFY(anotherSessionGets("id=1001"));
        QVERIFY(s.db->handledLocks().isEmpty());
    }

    // A writer that keeps no copy of its own (Batch Validate, Batch Sign,
    // the page-exit checks) names its own last read of the page, the key
    // check or the whole page, made under its lock. Where that hold ended
    // (the writer let the lock go, the unlock sent; or the session set up
    // again was refused it) and another session changed the page, the
    // writer locks the patient again and writes: the copy is of the ended
    // hold, so the page is read anew and the write refused. Where nothing
    // changed, it is stored; where the hold never ended, it goes straight
    // after the writer's own read, nothing read again.
    void aWriterNamesItsOwnReadOfThePage_data()
    {
        QTest::addColumn<bool>("keyCheck");
        QTest::addColumn<End>("end");
        QTest::addColumn<bool>("changed");
        for (const bool keyCheck : { true, false }) {
            const char *read = keyCheck ? "key check" : "whole page";
            QTest::addRow("%s, hold still current, nothing changed", read) << keyCheck << StillHeld << false;
            for (const End end : { LetGoByItsLastHolder, RefusedAtResume })
                for (const bool changed : { true, false })
                    QTest::addRow("%s, %s, %s", read,
                        end == LetGoByItsLastHolder ? "let go by its last holder" : "refused at the resume",
                        changed ? "another session changed the page" : "nothing changed")
                        << keyCheck << end << changed;
        }
    }
    void aWriterNamesItsOwnReadOfThePage()
    {
        QFETCH(bool, keyCheck);
        QFETCH(End, end);
        QFETCH(bool, changed);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        QVERIFY(writer.lock(patient));
        if (keyCheck) {
            QVERIFY(writer.isKeyExist(patient, plate, visit));
        } else {
            PageCopy opened;
            QVERIFY(readsPage(writer, opened));
        }

        switch (end) {
        case StillHeld:
            break;
        case LetGoByItsLastHolder:
            QVERIFY(server.clearLog());
            QVERIFY(writer.unlock(patient));
            QVERIFY(lastIndexWith(logLines(server), "cmd=unlock&id=1001") >= 0);
            break;
        case RefusedAtResume:
            QVERIFY(loseTheConnection(s, true));
            break;
        }
        const QByteArray held = changed ? anotherSessionChangesThePage() : server.storedPage(pageKeys);
        QVERIFY(!held.isEmpty());
        if (end != StillHeld)
            QVERIFY(writer.lock(patient));

        QVERIFY(server.clearLog());
        writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")),
            writer.copyForWrite(patient, plate, visit));
        const QList<QByteArray> log = logLines(server);
        checkTheWrite(writer, changed, held, log);
        if (QTest::currentTestFailed())
            return;
        if (end == StillHeld) {
            // Nothing ended: nothing is added to the save.
            QVERIFY2(lastIndexWith(log, "cmd=getrecord") < 0 && lastIndexWith(log, "cmd=lock") < 0,
                qPrintable(shownLog(log)));
        } else if (!changed) {
            QVERIFY2(lastIndexWith(log, QByteArray("cmd=getrecord&" + pageKeys)) >= 0, qPrintable(shownLog(log)));
        }
        QVERIFY(writer.unlock(patient));
    }
};

OST_TEST(CopyHoldsTest)

#include "tst_copyholds.moc"
