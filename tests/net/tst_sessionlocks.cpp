#include "OstTest.h"
#include "SessionLockSteps.h"

#include "PatientLockTaker.h"

#include "net/LockHandle.h"
#include "net/VXeventLoop.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using namespace nettest;
using namespace locksteps;

// The record locks of one session are held once for the whole session:
// a second part that asks for a lock the session holds is one more holder,
// nothing goes to the server, and its unlock goes only when the last
// holder lets go. One part never gives back a lock another part still
// works under; another session stays out until the last holder lets go.
class SessionLocksTest : public SessionLockSteps
{
    Q_OBJECT

    static bool lockAt(EdcRequest &part, int level)
    {
        return level == 0 ? part.lock(patient)
            : level == 1  ? part.lock(patient, visit)
                          : part.lock(patient, visit, plate);
    }
    static bool unlockAt(EdcRequest &part, int level)
    {
        return level == 0 ? part.unlock(patient)
            : level == 1  ? part.unlock(patient, visit)
                          : part.unlock(patient, visit, plate);
    }

private slots:
    // The Data page's tree (or the Faxes tree, the List tab, a key dialog)
    // holds the lock in patient, visit or page-lock mode; a second part (an
    // import, a batch, Mark Lost, the trigger queue) takes it and lets it go
    // as each does, once or twice over. The second part's lock and unlock
    // never reach the server, another session stays out, and the first
    // holder's save of what was typed stores.
    void aSecondPartThatLetsGoLeavesTheLockHeld_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("lockQuery");
        QTest::addColumn<int>("times");
        QTest::newRow("patient") << 0 << QByteArray("id=1001") << 1;
        QTest::newRow("visit") << 1 << QByteArray("id=1001&visit=1") << 1;
        QTest::newRow("page") << 2 << QByteArray("id=1001&visit=1&plate=2") << 1;
        QTest::newRow("patient, twice over") << 0 << QByteArray("id=1001") << 2;
    }
    void aSecondPartThatLetsGoLeavesTheLockHeld()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, lockQuery);
        QFETCH(int, times);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto first = writerOf(s);
        QVERIFY(first);
        QVERIFY(lockAt(*first, level));
        PageCopy opened;
        QVERIFY(readsPage(*first, opened));
        QVERIFY(!anotherSessionGets(lockQuery));

        QVERIFY(server.clearLog());
        const auto second = partOf(s);
        for (int i = 0; i < times; ++i) {
            QVERIFY(lockAt(*second, level));
            QVERIFY(unlockAt(*second, level));
        }
        const QList<QByteArray> meanwhile = logLines(server);
        QVERIFY2(lastIndexWith(meanwhile, "cmd=lock&") < 0 && lastIndexWith(meanwhile, "cmd=unlock&") < 0,
            meanwhile.join('\n').constData());
        QVERIFY2(!anotherSessionGets(lockQuery), "another session took the lock the first part holds");

        const QByteArray typed = withField(server.storedPage(pageKeys), weightField, "081.0");
        QVERIFY2(first->putRecord(patient, plate, visit, QString::fromUtf8(typed), opened), qPrintable(first->message));
        QVERIFY(server.storedPage(pageKeys).contains("|081.0|"));
        // Only the last holder's unlock goes.
        QVERIFY(server.clearLog());
        QVERIFY(unlockAt(*first, level));
        QCOMPARE(lastIndexWith(logLines(server), QByteArray("cmd=unlock&" + lockQuery)), 0);
        QVERIFY(anotherSessionGets(lockQuery));
    }

    // The write gate takes a lost lock again as one more holder. The part
    // that held it before the loss claims it (as the Data page's tree, the
    // Faxes and List tabs and the key dialogs do) and holds it after the
    // write: the gate's give-back sends nothing, another session stays out,
    // and the holder's own unlock gives it back. A lock nobody claims goes
    // back behind the write.
    void theGatesRetakeStaysWithThePartThatHeldTheLock_data()
    {
        QTest::addColumn<bool>("claimed");
        QTest::newRow("held by its holder") << true;
        QTest::newRow("let go by its holder") << false;
    }
    void theGatesRetakeStaysWithThePartThatHeldTheLock()
    {
        QFETCH(bool, claimed);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto page = writerOf(s);
        QVERIFY(page);
        QVERIFY(page->lock(patient));
        PageCopy opened;
        QVERIFY(readsPage(*page, opened));
        QVERIFY(loseTheConnection(s, true));

        // A holder that let its lost lock go holds no handle: the gate takes
        // the page's own lock for the write alone.
        if (!claimed)
            QVERIFY(page->unlock(patient));
        QVERIFY(server.clearLog());
        const QByteArray typed = withField(server.storedPage(pageKeys), weightField, "081.0");
        QVERIFY2(page->putRecord(patient, plate, visit, QString::fromUtf8(typed), opened), qPrintable(page->message));
        const QList<QByteArray> log = logLines(server);
        const QString order = writesFollowReads(log, { pageKeys });
        QVERIFY2(order.isEmpty(), qPrintable(order));
        if (!claimed) {
            // The give-back goes behind the write.
            QTRY_VERIFY(lastIndexWith(logLines(server), "cmd=unlock&id=1001") >= 0);
            QVERIFY(anotherSessionGets("id=1001"));
            return;
        }
        QTest::qWait(200);
        QCOMPARE(lastIndexWith(logLines(server), "cmd=unlock&id=1001"), -1);
        QVERIFY(!anotherSessionGets("id=1001"));
        QVERIFY(page->unlock(patient));
        QVERIFY(anotherSessionGets("id=1001"));
    }
};

// How a hold ended, crossed with each kind of page write and with what
// another session did meanwhile. Every write sent follows a read of each
// page it writes under a hold still current at its send; where another
// session changed the page (a value, only its stamps, a query) the write
// is refused, nothing of it sent, and the store holds that session's page
// byte for byte; where nothing changed, the write goes. Each write kind is
// tested here at the connection alone, with no window's own check before
// it.
class LockHoldsTest : public SessionLockSteps
{
    Q_OBJECT

public:
    enum End { RefusedAtResume, TakenBackAtOnce, UnlockByAnotherHolder, GateGaveBack };
    enum Write { PutRecord, ChangeKeys, AttachSecondary, NewRouterImage };
    // Only the stamps: the record changed and changed back, its values as
    // the writer read them, the stamp of its last change not.
    enum Other { Changed, StampsOnly, AddedQuery, Nothing };
    Q_ENUM(End)
    Q_ENUM(Write)
    Q_ENUM(Other)

    // --- the steps the other tables of holds take too ---

    // The rows' names of the writes and of what another session did.
    static QList<std::pair<Write, const char *>> writeNames()
    {
        return { { PutRecord, "putrecord" }, { ChangeKeys, "changekeys" }, { AttachSecondary, "attachsecondary" },
            { NewRouterImage, "newrouterimage" } };
    }
    static QList<std::pair<Other, const char *>> otherNames()
    {
        return { { Changed, "record changed" }, { StampsOnly, "only the stamps changed" },
            { AddedQuery, "query added" }, { Nothing, "nothing done" } };
    }

    // What another session stores over the page as the server holds it,
    // save by save (none where it does nothing).
    static QList<QByteArray> anotherSessionsSaves(const QByteArray &stored, Other other)
    {
        switch (other) {
        case Changed:
            return { anotherSessionsPage(stored, true, false, rowName()) };
        case StampsOnly:
            return { anotherSessionsPage(stored, true, false, rowName()),
                anotherSessionsPage(stored, false, false, rowName()) };
        case AddedQuery:
            return { anotherSessionsPage(stored, false, true, rowName()) };
        case Nothing:
            break;
        }
        return {};
    }

    // How a write was answered, as its caller is told. Not answered where
    // no reply came, or no sequence number was given for its document.
    struct Sent
    {
        bool answered = false;
        int status = 0;
        QString message;
    };

    // The write of the kind, from the copies its pages were read as: the
    // page stored with a new weight, its keys changed to the target's, a
    // document added to it, or a router image moved to it.
    static Sent sendWrite(Write write, DemoSession &s, EdcRequest &writer, const QByteArray &held, const PageCopy &page,
        const PageCopy &target)
    {
        switch (write) {
        case PutRecord:
            writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), page);
            return { true, writer.lastStatus, writer.message };
        case ChangeKeys:
            writer.changeKeys(patient, plate, visit,
                QString::fromUtf8(withField(held, 6, QByteArray::number(targetVisit)).trimmed()),
                QStringLiteral("Keys misread"), true, false,
                { WrittenPage { patient, visit, plate, page }, WrittenPage { patient, targetVisit, plate, target } });
            return { true, writer.lastStatus, writer.message };
        case AttachSecondary: {
            if (!writer.reqSequence())
                return { false, 0, writer.message };
            Collector reply;
            s.db->attachSecondary(&reply, writer.sequence.trimmed() + QStringLiteral("001"), QStringLiteral("pdf"),
                patient, plate, visit, QByteArray("%PDF-1.4 a page"), page);
            if (!reply.waitFor(1, OST_WAIT_MS))
                return { false, 0, QStringLiteral("no answer") };
            return { true, reply.got.first().status, reply.got.first().message };
        }
        case NewRouterImage: {
            Collector reply;
            s.db->addRouterImage(&reply, QStringLiteral("2645R0001002|Moved from study 254|254|1001|1|2"),
                WrittenPage { patient, visit, plate, page });
            if (!reply.waitFor(1, OST_WAIT_MS))
                return { false, 0, QStringLiteral("no answer") };
            return { true, reply.got.first().status, reply.got.first().message };
        }
        }
        return {};
    }

    // Whether the log shows a write of any kind sent.
    static bool sentAWrite(const QList<QByteArray> &log)
    {
        return lastIndexWith(log, "cmd=putrecord") >= 0 || lastIndexWith(log, "cmd=changekeys") >= 0
            || lastIndexWith(log, "cmd=attachsecondary") >= 0 || lastIndexWith(log, "cmd=newrouterimage") >= 0;
    }

    // The pages a write of the kind writes.
    static QList<QByteArray> pagesWritten(Write write)
    {
        return write == ChangeKeys ? QList<QByteArray> { pageKeys, targetKeys } : QList<QByteArray> { pageKeys };
    }

private slots:
    void aWriteGoesOnlyUnderAHoldItsReadsStillHold_data()
    {
        QTest::addColumn<End>("end");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Other>("other");
        const QList<std::pair<End, const char *>> ends
            = { { RefusedAtResume, "refused at the resume" }, { TakenBackAtOnce, "taken back at once" },
                  { UnlockByAnotherHolder, "let go by its other holder" }, { GateGaveBack, "given back by the gate" } };
        const auto writes = writeNames();
        const auto others = otherNames();
        for (const auto &e : ends)
            for (const auto &w : writes)
                for (const auto &o : others) {
                    // A lock taken back at once leaves no gap another
                    // session could write in.
                    if (e.first == TakenBackAtOnce && o.first != Nothing)
                        continue;
                    QTest::addRow("%s, %s, %s", e.second, w.second, o.second) << e.first << w.first << o.first;
                }
    }
    void aWriteGoesOnlyUnderAHoldItsReadsStillHold()
    {
        QFETCH(End, end);
        QFETCH(Write, write);
        QFETCH(Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        const auto part = partOf(s);
        // The writer's pages read under the patient's lock: its own, or
        // another part's that lets it go.
        QVERIFY(end == UnlockByAnotherHolder ? part->lock(patient) : writer.lock(patient));
        PageCopy page;
        PageCopy target;
        QVERIFY(readsBothPages(writer, page, target));
        int level = 0;
        QVERIFY(writer.getDbRecord(patient, 1, 0, level));
        const PageCopy baseline = writer.pageCopy;

        switch (end) {
        case RefusedAtResume:
        case TakenBackAtOnce:
            QVERIFY(loseTheConnection(s, end == RefusedAtResume));
            break;
        case UnlockByAnotherHolder:
            QVERIFY(part->unlock(patient));
            QVERIFY(anotherSessionGets("id=1001"));
            break;
        case GateGaveBack: {
            QVERIFY(loseTheConnection(s, true));
            // The writer lets its lost lock go (nothing goes to the server),
            // and writes another page of the patient: the gate takes that
            // page's lock, reads the page, writes it and gives the lock back.
            QVERIFY(writer.unlock(patient));
            const QByteArray line = server.storedPage(baselineKeys);
            QVERIFY2(writer.putRecord(patient, 1, 0, QString::fromUtf8(pageLines(line)), baseline),
                qPrintable(writer.message));
            QTRY_VERIFY(anotherSessionGets("id=1001"));
            break;
        }
        }

        if (other != Nothing) {
            auto o = ost::studySession(server.port());
            QVERIFY(o);
            // The server stamps a change to the second: the change back
            // goes in a second after the one the writer read.
            if (other == StampsOnly)
                QTest::qWait(1100);
            for (const QByteArray &body : anotherSessionsSaves(server.storedPage(pageKeys), other))
                QCOMPARE(o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status, 200);
        }
        const QByteArray held = server.storedPage(pageKeys);
        QVERIFY(server.clearLog());

        const Sent answer = sendWrite(write, s, writer, held, page, target);
        QVERIFY2(answer.answered, qPrintable(answer.message));
        const int status = answer.status;
        const QList<QByteArray> log = logLines(server);
        const QString order = writesFollowReads(log, pagesWritten(write));
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + QString::fromLatin1(log.join('\n'))));
        const bool sent = sentAWrite(log);
        if (other != Nothing) {
            QCOMPARE(status, int(DB::pageWriteRefused));
            QVERIFY2(!sent, log.join('\n').constData());
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(sent, log.join('\n').constData());
        QVERIFY2(status != DB::pageWriteRefused, qPrintable(writer.message));
        if (write == PutRecord) {
            QCOMPARE(status, 200);
            QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        } else if (write == ChangeKeys) {
            QCOMPARE(status, 200);
            QVERIFY(server.storedPage(targetKeys).startsWith("d|2|"));
        }
    }

    // The lock the resume was refused is held by another session when the
    // write comes: the gate cannot take it again, and nothing is read or
    // sent without it. The refusal names the lock and gives the server's
    // words. Once the other session lets go, the same write takes the lock
    // again, reads the page under it and is stored.
    void aWriteWhoseLockCannotBeTakenAgainIsRefusedWithTheServersWords_data()
    {
        QTest::addColumn<Write>("write");
        QTest::newRow("putrecord") << PutRecord;
        QTest::newRow("changekeys") << ChangeKeys;
        QTest::newRow("attachsecondary") << AttachSecondary;
        QTest::newRow("newrouterimage") << NewRouterImage;
    }
    void aWriteWhoseLockCannotBeTakenAgainIsRefusedWithTheServersWords()
    {
        QFETCH(Write, write);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        QVERIFY(writer.lock(patient));
        PageCopy page;
        PageCopy target;
        QVERIFY(readsBothPages(writer, page, target));
        QVERIFY(loseTheConnection(s, true));
        const QByteArray held = server.storedPage(pageKeys);

        auto other = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(other && other->get("/DEdid?cmd=lock&id=1001").status == 200);
        // What the server says to a session that asks for the lock now.
        auto third = ost::studySession(server.port());
        QVERIFY(third);
        const ost::VxReply busy = third->get("/DEdid?cmd=lock&id=1001");
        QVERIFY(busy.status != 200 && !busy.reason.isEmpty());
        third.reset();

        const auto send = [&] {
            const Sent answer = sendWrite(write, s, writer, held, page, target);
            return std::pair<int, QString> { answer.status, answer.message };
        };

        QVERIFY(server.clearLog());
        const auto [status, why] = send();
        QList<QByteArray> log = logLines(server);
        QCOMPARE(status, int(DB::pageWriteRefused));
        QVERIFY2(why.contains(QLatin1String("the lock of patient 1001"))
                && why.contains(QLatin1String("could not be taken again"))
                && why.contains(QString::fromUtf8(busy.reason).toHtmlEscaped()),
            qPrintable(why + QLatin1Char('\n') + QString::fromUtf8(busy.reason)));
        QVERIFY2(!sentAWrite(log), qPrintable(shownLog(log)));
        QVERIFY2(lastIndexWith(log, "cmd=getrecord&id=1001") < 0, qPrintable(shownLog(log)));
        QCOMPARE(server.storedPage(pageKeys), held);

        // The legitimate write, once the lock is free.
        QCOMPARE(other->get("/DEdid?cmd=unlock&id=1001").status, 200);
        other.reset();
        QVERIFY(server.clearLog());
        const auto [again, said] = send();
        log = logLines(server);
        // The stand-in knows no router image to add: the write went, and
        // was answered by the server, not the gate.
        QVERIFY2(write == NewRouterImage ? again != DB::pageWriteRefused : again == 200,
            qPrintable(QString::number(again) + QLatin1Char(' ') + said));
        QVERIFY2(sentAWrite(log), qPrintable(shownLog(log)));
        const QString order = writesFollowReads(log, pagesWritten(write));
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shownLog(log)));
        if (write == PutRecord)
            QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        else if (write == ChangeKeys)
            QVERIFY(server.storedPage(targetKeys).startsWith("d|2|"));
    }

    // The session's own save, made under the lock before the resume was
    // refused it, is no other session's change: a second save made from the
    // copy the first was made from is stored once the gate reads the page
    // anew and finds it as this session left it, though another part of the
    // session let go of another patient's lock meanwhile (the session holds
    // nothing over the page then, but its loss is not let go). Where another
    // session stored over that save, the second save is refused.
    void theSessionsOwnSaveBeforeALossIsNoOtherSessionsChange_data()
    {
        QTest::addColumn<bool>("otherLockLetGo");
        QTest::addColumn<Other>("other");
        for (const bool letGo : { true, false })
            for (const Other other : { Changed, Nothing })
                QTest::addRow("%s, %s", letGo ? "another patient's lock let go" : "nothing let go",
                    other == Changed ? "record changed" : "nothing done")
                    << letGo << other;
    }
    void theSessionsOwnSaveBeforeALossIsNoOtherSessionsChange()
    {
        QFETCH(bool, otherLockLetGo);
        QFETCH(Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        QVERIFY(writer.lock(patient));
        PageCopy opened;
        QVERIFY(readsPage(writer, opened));
        const QByteArray before = server.storedPage(pageKeys);
        QVERIFY2(
            writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(before, weightField, "082.0")), opened),
            qPrintable(writer.message));
        QVERIFY(loseTheConnection(s, true));
        if (otherLockLetGo) {
            const auto part = partOf(s);
            QVERIFY(part->lock(1003));
            QVERIFY(part->unlock(1003));
        }
        const QByteArray ours = server.storedPage(pageKeys);
        QVERIFY(ours.contains("|082.0|"));
        if (other == Changed) {
            auto o = ost::studySession(server.port());
            QVERIFY(o);
            for (const QByteArray &body : anotherSessionsSaves(ours, other))
                QCOMPARE(o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status, 200);
        }
        const QByteArray held = server.storedPage(pageKeys);

        QVERIFY(server.clearLog());
        writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), opened);
        const QList<QByteArray> log = logLines(server);
        if (other == Changed) {
            QCOMPARE(writer.lastStatus, int(DB::pageWriteRefused));
            QVERIFY2(writer.message.contains(QLatin1String("another session changed it")), qPrintable(writer.message));
            QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shownLog(log)));
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(writer.lastStatus == 200, qPrintable(writer.message + QLatin1Char('\n') + shownLog(log)));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        const QString order = writesFollowReads(log, { pageKeys });
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shownLog(log)));
    }

    // A loss that comes while the gate's read anew waits: the read is
    // queued behind an upload the server refuses, so it goes only after the
    // session set up again took the patient's lock back. During that resume
    // another session of the login holds the patient, and stores the page
    // or not. The read was asked under a hold that has since ended: where
    // the page changed, the write is refused and says so, and the store
    // holds the other session's page; where nothing changed, the page is
    // read once more and the write stored.
    void aLossWhileTheGateReadsThePageAnewIsNotForgotten_data()
    {
        QTest::addColumn<Other>("other");
        QTest::newRow("record changed") << Changed;
        QTest::newRow("query added") << AddedQuery;
        QTest::newRow("nothing done") << Nothing;
    }
    void aLossWhileTheGateReadsThePageAnewIsNotForgotten()
    {
        QFETCH(Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        QVERIFY(writer.lock(patient));
        PageCopy page;
        QVERIFY(readsPage(writer, page));
        // The first loss takes the lock back at once: the gate has no lock
        // to take, and reads the page anew at once.
        QVERIFY(loseTheConnection(s, false));
        const QByteArray before = server.storedPage(pageKeys);
        const QByteArray theirs = other == Nothing
            ? QByteArray()
            : anotherSessionsPage(before, other == Changed, other == AddedQuery, rowName());
        QVERIFY(other == Nothing || !theirs.isEmpty());

        // The second: the site user holds the page the upload goes to, and
        // the monitor's other session waits for the patient this session
        // lets go when its connection ends. The resume is held at its study
        // a moment, so the other session takes the patient first.
        const auto holder = holderOfTheUploadsPage();
        QVERIFY(holder);
        ost::PatientLockTaker taker(server.port(), "1001");
        QVERIFY(QTest::qWaitFor([&] { return taker.asking(); }, OST_WAIT_MS) && taker.state() >= 0);
        QSignalSpy waits(s.db.get(), &DB::waitReasonChanged);
        QSignalSpy tookBack(s.db.get(), &DB::lockTakenBack);
        QSignalSpy lost(s.db.get(), &DB::lockLost);
        const QString words = DB::lockWords(DB::lockPath(patient).path());
        QVERIFY(server.faultStall(QStringLiteral("setstudy"), 400));
        QVERIFY(server.clearLog());
        Collector refusedUpload;
        sendRefusedUpload(*s.db, &refusedUpload);
        // Once the resume waits for the lock the other session holds, that
        // session stores or not, and lets the patient go.
        bool letGo = false;
        bool done = false;
        QByteArray held;
        QVERIFY(tookBack.isEmpty());
        const auto [status, log, shown] = sentDuringTheResume(
            [&] {
                writer.putRecord(
                    patient, plate, visit, QString::fromUtf8(withField(before, weightField, "083.4")), page);
                return writer.lastStatus;
            },
            [&] {
                if (letGo || taker.state() != 1)
                    return;
                const bool waiting = std::any_of(waits.cbegin(), waits.cend(),
                    [&](const QList<QVariant> &l) { return l.first().toString().contains(words); });
                if (!waiting)
                    return;
                letGo = true;
                server.clearFaults();
                done = theirs.isEmpty() ? taker.released() : taker.storedAndReleased(pageKeys, theirs);
                held = server.storedPage(pageKeys);
            },
            { theirs });

        // The loss came after the read was asked, and the other session
        // held the patient while the resume waited for it.
        QVERIFY2(letGo && done, qPrintable(shown));
        QCOMPARE(tookBack.size(), 1);
        QVERIFY(lost.isEmpty());
        const qsizetype resumed = lastIndexWith(log, "cmd=setstudy");
        QVERIFY2(resumed >= 0, qPrintable(shown));
        // The read asked before the loss went only after the session was
        // set up again.
        QCOMPARE(countWith(log, QByteArray("cmd=getrecord&" + pageKeys)),
            countWith(log, QByteArray("cmd=getrecord&" + pageKeys), resumed));
        const QString order = writesFollowReads(log, { pageKeys });
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shown));
        if (other != Nothing) {
            QVERIFY2(status == DB::pageWriteRefused, qPrintable(QString::number(status) + QLatin1Char('\n') + shown));
            QVERIFY2(writer.message.contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(writer.message));
            QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shown));
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(status == 200, qPrintable(writer.message + QLatin1Char('\n') + shown));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        // The read asked before the loss is no read under the hold the
        // write goes in, though it went after the lock was taken back: the
        // page was read once more.
        QVERIFY2(countWith(log, QByteArray("cmd=getrecord&" + pageKeys), resumed) >= 2, qPrintable(shown));
    }

    // A key change of page A (1001/1/2) to B (1001/3/2), each under a page
    // lock of its own: the resume took A back and was refused B. While the
    // gate takes B's lock again, the connection ends once more; another
    // session stores A in the gap before the session is set up again, or
    // does nothing. The read of A made before that loss is no read under
    // the hold A was taken back with the second time: A is read again, and
    // the key change goes only where A is as the writer read it.
    void aLossWhileTheGateWaitsForASecondPagesLockIsNotForgotten_data()
    {
        QTest::addColumn<Other>("other");
        QTest::newRow("record changed") << Changed;
        QTest::newRow("only the stamps changed") << StampsOnly;
        QTest::newRow("query added") << AddedQuery;
        QTest::newRow("nothing done") << Nothing;
    }
    void aLossWhileTheGateWaitsForASecondPagesLockIsNotForgotten()
    {
        QFETCH(Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        QVERIFY(writer.lock(patient, visit, plate));
        QVERIFY(writer.lock(patient, targetVisit, plate));
        PageCopy page;
        PageCopy target;
        QVERIFY(readsBothPages(writer, page, target));
        const QString lockOfB = DB::lockPath(patient, int(targetVisit), int(plate)).path();
        {
            QSignalSpy lost(s.db.get(), &DB::lockLost);
            QVERIFY(loseTheConnection(s, true, QStringLiteral("visit"), QString::number(targetVisit)));
            QCOMPARE(lost.size(), 1);
            QCOMPARE(lost.first().first().toString(), lockOfB);
        }
        const QByteArray before = server.storedPage(pageKeys);
        const QList<QByteArray> theirs = anotherSessionsSaves(before, other);

        // B's lock is answered late; meanwhile an upload to a page the site
        // user holds is refused and ends the connection, and the session
        // set up again is held at its study, the patient free in that gap.
        const auto holder = holderOfTheUploadsPage();
        QVERIFY(holder);
        QVERIFY(server.faultStall(QStringLiteral("lock"), 1500));
        QVERIFY(server.clearLog());
        QSignalSpy tookBack(s.db.get(), &DB::lockTakenBack);
        Collector refusedUpload;
        int step = 0;
        const auto [status, log, shown] = sentDuringTheResume(
            [&] {
                writer.changeKeys(patient, plate, visit,
                    QString::fromUtf8(withField(before, 6, QByteArray::number(targetVisit)).trimmed()),
                    QStringLiteral("Keys misread"), true, false,
                    { WrittenPage { patient, visit, plate, page },
                        WrittenPage { patient, targetVisit, plate, target } });
                return writer.lastStatus;
            },
            [&] {
                if (step == 0 && server.requestLog().contains(QByteArray("cmd=lock&" + targetKeys))) {
                    step = 1;
                    server.clearFaults();
                    server.faultStall(QStringLiteral("setstudy"), 3000);
                    sendRefusedUpload(*s.db, &refusedUpload);
                } else if (step == 1 && server.requestLog().contains("cmd=setstudy")) {
                    step = 2;
                    server.clearFaults();
                    if (theirs.isEmpty())
                        return;
                    // The ended session's locks are free once the server
                    // saw its connection close.
                    auto o = ost::studySession(server.port());
                    for (int tries = 0; o && tries < 40 && step == 2; ++tries) {
                        if (o->get("/DEdid?cmd=lock&id=1001").status == 200) {
                            if (std::all_of(theirs.cbegin(), theirs.cend(), [&](const QByteArray &body) {
                                    return o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status == 200;
                                }))
                                step = 3;
                            o->get("/DEdid?cmd=unlock&id=1001");
                        } else {
                            QThread::msleep(50);
                        }
                    }
                }
            },
            theirs);

        // The connection ended while B's lock was asked, and the other
        // session stored A before A was taken back.
        QVERIFY2(step == (other == Nothing ? 2 : 3), qPrintable(QStringLiteral("step %1\n").arg(step) + shown));
        QVERIFY2(tookBack.size() >= 1, qPrintable(shown));
        const qsizetype resumed = lastIndexWith(log, "cmd=setstudy");
        const qsizetype changed = lastIndexWith(log, "cmd=changekeys");
        if (other != Nothing) {
            QCOMPARE(status, int(DB::pageWriteRefused));
            QVERIFY2(writer.message.contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(writer.message + QLatin1Char('\n') + shown));
            QVERIFY2(changed < 0, qPrintable(shown));
            const QByteArray now = server.storedPage(pageKeys);
            QVERIFY2(now.contains(other == Changed ? "|071.0|"
                             : other == StampsOnly ? before.left(before.indexOf('|', before.indexOf("|128|") + 1))
                                                   : "Please confirm the date"),
                now.constData());
            QVERIFY(now != before);
            QVERIFY(server.storedPage(targetKeys).isEmpty());
            return;
        }
        QVERIFY2(status == 200, qPrintable(writer.message + QLatin1Char('\n') + shown));
        QVERIFY(server.storedPage(targetKeys).startsWith("d|2|"));
        // Each page read after the session was set up again, under the
        // holds the change went in.
        for (const QByteArray &keys : { pageKeys, targetKeys }) {
            bool read = false;
            for (qsizetype i = resumed + 1; i < changed && !read; ++i)
                read = log.at(i).contains(QByteArray("cmd=getrecord&" + keys));
            QVERIFY2(read, qPrintable(QString::fromLatin1(keys) + QLatin1Char('\n') + shown));
        }
    }
};

// Two parts hold patient 1001 through handles of their own (as the Data
// page's tree and an import do), one lock on the server. The connection
// ends after a refused upload, and the handles end at one point or another
// of it: at the refusal, before the take-back is answered; after a refused
// resume; after the gate took the lock again for the first part's write.
// While a handle lives no unlock goes, another session is refused the lock,
// and the first part's write reads the page anew under the hold current at
// its send; once every handle has ended the lock is the server's to give,
// an unlock following a take-back at once.
class LockHandlesTest : public SessionLockSteps
{
    Q_OBJECT

public:
    enum Road {
        SecondEndsAtTheRefusal,
        EveryHandleEndsAtTheRefusal,
        SecondEndsAfterTheGatesRetake,
        EveryHandleEndsAfterARefusedResume
    };
    Q_ENUM(Road)

private:
    const QString lockOf1001 = DB::lockPath(patient).path();

    bool unlockSentSince(qsizetype from) { return countWith(logLines(server), "cmd=unlock&id=1001", from) > 0; }

private slots:
    void handlesOfOneLockAcrossALoss_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("second handle ends at the refusal, lock taken back") << SecondEndsAtTheRefusal;
        QTest::newRow("every handle ends at the refusal, lock taken back") << EveryHandleEndsAtTheRefusal;
        QTest::newRow("second handle ends after the gate took the refused lock again") << SecondEndsAfterTheGatesRetake;
        QTest::newRow("every handle ends after a refused resume") << EveryHandleEndsAfterARefusedResume;
    }
    void handlesOfOneLockAcrossALoss()
    {
        QFETCH(Road, road);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto first = writerOf(s);
        QVERIFY(first);
        const auto second = partOf(s);
        QVERIFY(server.clearLog());
        LockHandle firstHandle = first->takeLock(patient);
        LockHandle secondHandle = second->takeLock(patient);
        QVERIFY2(firstHandle && secondHandle, qPrintable(first->message + second->message));
        QCOMPARE(countWith(logLines(server), "cmd=lock&id=1001"), 1);
        QCOMPARE(s.db->lockHandles(lockOf1001), 2);
        PageCopy opened;
        QVERIFY(readsPage(*first, opened));

        const bool everyHandle = road == EveryHandleEndsAtTheRefusal || road == EveryHandleEndsAfterARefusedResume;
        const auto endHandles = [&] {
            secondHandle.release();
            if (everyHandle)
                firstHandle.release();
        };
        QVERIFY(server.clearLog());
        if (road == SecondEndsAtTheRefusal || road == EveryHandleEndsAtTheRefusal) {
            QVERIFY(takenBackAfter(s, endHandles));
        } else {
            QVERIFY(loseTheConnection(s, true));
            if (road == EveryHandleEndsAfterARefusedResume)
                endHandles();
        }

        if (everyHandle) {
            QCOMPARE(s.db->lockHandles(lockOf1001), 0);
            if (road == EveryHandleEndsAtTheRefusal) {
                // The take-back is followed at once by its unlock.
                QTRY_VERIFY(unlockSentSince(0));
                const QList<QByteArray> log = logLines(server);
                const qsizetype back = lastIndexWith(log, "cmd=lock&id=1001");
                const qsizetype unlock = lastIndexWith(log, "cmd=unlock&id=1001");
                QVERIFY2(back >= 0 && unlock == back + 1, qPrintable(shownLog(log)));
            } else {
                QTest::qWait(200);
                QVERIFY2(!unlockSentSince(0), qPrintable(shownLog(logLines(server))));
            }
            QVERIFY(!s.db->holdsLock(lockOf1001));
            QVERIFY(s.db->handledLocks().isEmpty());
            QVERIFY2(anotherSessionGets("id=1001"), "the lock nobody holds was kept");
            return;
        }

        // The first part writes from its copy, read under the hold that
        // ended: the page is read anew first (where refused, under the lock
        // the gate takes again).
        if (road == SecondEndsAfterTheGatesRetake)
            QVERIFY(!firstHandle.isHeld());
        const qsizetype from = logLines(server).size();
        const QByteArray typed = withField(server.storedPage(pageKeys), weightField, "083.4");
        QVERIFY2(first->putRecord(patient, plate, visit, QString::fromUtf8(typed), opened), qPrintable(first->message));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        if (road == SecondEndsAfterTheGatesRetake)
            secondHandle.release();
        QTest::qWait(200);
        const QList<QByteArray> log = logLines(server);
        const QString order = writesFollowReads(log.mid(from), { pageKeys });
        QVERIFY2(order.isEmpty() && countWith(log, QByteArray("cmd=getrecord&" + pageKeys), from) > 0,
            qPrintable(order + QLatin1Char('\n') + shownLog(log)));
        QVERIFY2(!unlockSentSince(0), qPrintable(shownLog(log)));
        QCOMPARE(s.db->lockHandles(lockOf1001), 1);
        QVERIFY(firstHandle.isHeld());
        QVERIFY2(!anotherSessionGets("id=1001"), "another session took the lock the first part holds");

        // The last handle's end lets it go.
        firstHandle.release();
        QTRY_VERIFY(unlockSentSince(0));
        QVERIFY(anotherSessionGets("id=1001"));
        QVERIFY(s.db->handledLocks().isEmpty());
    }

    // A part asks for the lock and gives up waiting before the server
    // answers; the grant comes later. Where no other handle holds the lock
    // it is let go at once, and another session gets it; where another
    // part holds the lock, lost at a refused resume, the grant is that
    // part's lock again: it stays until that part lets go.
    void aLockAskGivenUpIsLetGoWhenItsGrantComes_data()
    {
        QTest::addColumn<bool>("anotherHandle");
        QTest::newRow("no other handle") << false;
        QTest::newRow("another part's handle of the lost lock") << true;
    }
    void aLockAskGivenUpIsLetGoWhenItsGrantComes()
    {
        QFETCH(bool, anotherHandle);
        DemoSession s;
        const auto first = writerOf(s);
        QVERIFY(first);
        LockHandle held;
        if (anotherHandle) {
            held = first->takeLock(patient);
            QVERIFY(held);
            QVERIFY(loseTheConnection(s, true));
            QVERIFY(!held.isHeld());
        }
        const auto asker = partOf(s);
        QVERIFY(server.faultStall(QStringLiteral("lock"), 800));
        QVERIFY(server.clearLog());
        QTimer::singleShot(50, asker->loop, [&] { asker->loop->slotQuit(0); });
        const LockHandle given = asker->takeLock(patient);
        QVERIFY(!given);
        QTRY_VERIFY(anotherHandle ? held.isHeld() : unlockSentSince(0));
        server.clearFaults();
        QTest::qWait(200);
        const QList<QByteArray> log = logLines(server);
        QCOMPARE(s.db->lockHandles(lockOf1001), anotherHandle ? 1 : 0);
        if (!anotherHandle) {
            QVERIFY2(lastIndexWith(log, "cmd=unlock&id=1001") > lastIndexWith(log, "cmd=lock&id=1001"),
                qPrintable(shownLog(log)));
            QVERIFY(anotherSessionGets("id=1001"));
            return;
        }
        QVERIFY2(!unlockSentSince(0), qPrintable(shownLog(log)));
        QVERIFY(!anotherSessionGets("id=1001"));
        held.release();
        QTRY_VERIFY(unlockSentSince(0));
        QVERIFY(anotherSessionGets("id=1001"));
    }

    // A session's requests come to outnumber what the id a caller is given
    // holds (65,535): what is answered after that is followed as before. A
    // lock taken then is counted held while its handle holds it and taken
    // back when the connection ends; a save under it is known as the
    // session's own, so that after a refused take-back a save from the same
    // copy, the page read anew, stores; and the lock goes back to the
    // server when the handle ends.
    void whatIsAnsweredPastTheSessionsSixtyFiveThousandthRequestIsFollowed()
    {
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writer = writerOf(s);
        QVERIFY(writer);
        {
            // Another part asking for a lock the session holds, and letting
            // it go, is answered here: the ids go by with no round trip.
            const LockHandle held = writer->takeLock(1003);
            QVERIFY(held);
            constexpr int asks = 0x8000;
            Collector last;
            for (int i = 0; i < asks; ++i) {
                s.db->lock(nullptr, 1003);
                s.db->unlock(i + 1 < asks ? nullptr : &last, 1003);
            }
            QVERIFY(last.waitFor(1, OST_WAIT_MS));
        }
        LockHandle handle = writer->takeLock(patient);
        QVERIFY(handle);
        QVERIFY2(s.db->holdsLock(lockOf1001), "the session does not count the lock it was granted as held");
        QVERIFY(loseTheConnection(s, false));
        QVERIFY(s.db->holdsLock(lockOf1001));
        QVERIFY(!anotherSessionGets("id=1001"));
        PageCopy opened;
        QVERIFY(readsPage(*writer, opened));
        QVERIFY2(writer->putRecord(patient, plate, visit,
                     QString::fromUtf8(withField(server.storedPage(pageKeys), weightField, "084.2")), opened),
            qPrintable(writer->message));
        QVERIFY(server.storedPage(pageKeys).contains("|084.2|"));

        QVERIFY(loseTheConnection(s, true));
        QVERIFY2(writer->putRecord(patient, plate, visit,
                     QString::fromUtf8(withField(server.storedPage(pageKeys), weightField, "085.6")), opened),
            qPrintable(writer->message));
        QVERIFY(server.storedPage(pageKeys).contains("|085.6|"));
        handle.release();
        QTRY_VERIFY(anotherSessionGets("id=1001"));
    }

    // A write the gate refuses (another session changed the page while the
    // lock was lost) ends only the gate's own handle of the lock it took
    // again. Where the part still holds its handle the lock stays the
    // part's: another session is refused it, and the part's write from a
    // read made now stores. Where the part had let go, the gate's handle
    // was the last: the lock goes back to the server.
    void aRefusedWriteEndsOnlyTheGatesHandle_data()
    {
        QTest::addColumn<bool>("partHolds");
        QTest::newRow("the part holds its handle") << true;
        QTest::newRow("the part let go") << false;
    }
    void aRefusedWriteEndsOnlyTheGatesHandle()
    {
        QFETCH(bool, partHolds);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writer = writerOf(s);
        QVERIFY(writer);
        LockHandle handle = writer->takeLock(patient);
        QVERIFY(handle);
        PageCopy opened;
        QVERIFY(readsPage(*writer, opened));
        QVERIFY(loseTheConnection(s, true));
        if (!partHolds)
            handle.release();
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        const QByteArray theirs = anotherSessionsPage(server.storedPage(pageKeys), true, false, rowName());
        QCOMPARE(other->post("/DEdid?cmd=putrecord&" + pageKeys, theirs).status, 200);
        const QByteArray held = server.storedPage(pageKeys);

        QVERIFY(server.clearLog());
        const QByteArray typed = withField(held, weightField, "083.4");
        QVERIFY(!writer->putRecord(patient, plate, visit, QString::fromUtf8(typed), opened));
        QCOMPARE(writer->lastStatus, int(DB::pageWriteRefused));
        QTest::qWait(200);
        QList<QByteArray> log = logLines(server);
        QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shownLog(log)));
        QCOMPARE(server.storedPage(pageKeys), held);
        if (!partHolds) {
            // The gate took the page's own lock, and gave it back.
            QVERIFY2(lastIndexWith(log, QByteArray("cmd=unlock&" + pageKeys))
                    > lastIndexWith(log, QByteArray("cmd=lock&" + pageKeys)),
                qPrintable(shownLog(log)));
            QVERIFY(s.db->handledLocks().isEmpty());
            QVERIFY(anotherSessionGets(pageKeys));
            QVERIFY(anotherSessionGets("id=1001"));
            return;
        }
        QVERIFY2(lastIndexWith(log, "cmd=unlock") < 0, qPrintable(shownLog(log)));
        QVERIFY(handle.isHeld());
        QCOMPARE(s.db->lockHandles(lockOf1001), 1);
        QVERIFY(!anotherSessionGets("id=1001"));
        // Read now, under the lock held again: the write goes unread.
        PageCopy now;
        QVERIFY(readsPage(*writer, now));
        QVERIFY(server.clearLog());
        QVERIFY2(writer->putRecord(patient, plate, visit, QString::fromUtf8(typed), now), qPrintable(writer->message));
        log = logLines(server);
        QVERIFY2(
            lastIndexWith(log, "cmd=getrecord") < 0 && lastIndexWith(log, "cmd=lock") < 0, qPrintable(shownLog(log)));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
        handle.release();
        QTRY_VERIFY(unlockSentSince(0));
        QVERIFY(anotherSessionGets("id=1001"));
    }
};

// Two parts of one session hold the patient's lock, and each has its own
// copy of the page. One part writes the page; the other's next write from
// the copy it read before reads the page anew, and is refused where the
// first part changed it (the store keeps the first part's page byte for
// byte). A write of another page, or a copy read after the first part's
// write, adds nothing to the save.
class OwnWritesTest : public SessionLockSteps
{
    Q_OBJECT

public:
    enum First { ChangedThePage, WroteAnotherPage, ChangedThePageBeforeTheRead };
    Q_ENUM(First)
    // What came between a part's save and its next save from the same copy.
    enum Between { GateGaveBack, PartLetGo, SignedInAgain, SignedInAsAnother };
    Q_ENUM(Between)

private:
    // The session's connection signed in again as the user, as the login
    // window does, and the demo study set for it again.
    static bool signsInAgain(DemoSession &s, const QString &user, const QString &password)
    {
        Collector signedIn;
        s.db->login(&signedIn, user, password, QStringLiteral("Ostrella"), 0, QStringLiteral("2016.0.1"));
        s.db->selectStudy(&signedIn, 254, false);
        if (!signedIn.waitFor(2, OST_WAIT_MS) || signedIn.got.at(0).status != 200 || signedIn.got.at(1).status != 200) {
            qWarning("the session was not signed in again as %s", qPrintable(user));
            return false;
        }
        return true;
    }

private slots:
    void aWriteByOnePartMakesTheOthersCopyOneToReadAnew_data()
    {
        QTest::addColumn<First>("first");
        QTest::newRow("the first part changed the page") << ChangedThePage;
        QTest::newRow("the first part wrote another page") << WroteAnotherPage;
        QTest::newRow("the second part read after the first part's write") << ChangedThePageBeforeTheRead;
    }
    void aWriteByOnePartMakesTheOthersCopyOneToReadAnew()
    {
        QFETCH(First, first);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto one = writerOf(s);
        QVERIFY(one);
        const auto two = partOf(s);
        const LockHandle a = one->takeLock(patient);
        const LockHandle b = two->takeLock(patient);
        QVERIFY(a && b);
        PageCopy mine;
        PageCopy theirs;
        QVERIFY(readsPage(*one, mine));
        if (first != ChangedThePageBeforeTheRead)
            QVERIFY(readsPage(*two, theirs));
        const QByteArray before = server.storedPage(pageKeys);
        if (first == WroteAnotherPage) {
            int level = 0;
            QVERIFY(one->getDbRecord(patient, 1, 0, level));
            QVERIFY2(one->putRecord(
                         patient, 1, 0, QString::fromUtf8(pageLines(server.storedPage(baselineKeys))), one->pageCopy),
                qPrintable(one->message));
        } else {
            QVERIFY2(
                one->putRecord(patient, plate, visit, QString::fromUtf8(withField(before, weightField, "081.0")), mine),
                qPrintable(one->message));
        }
        if (first == ChangedThePageBeforeTheRead)
            QVERIFY(readsPage(*two, theirs));
        const QByteArray held = server.storedPage(pageKeys);

        QVERIFY(server.clearLog());
        two->putRecord(patient, plate, visit,
            QString::fromUtf8(withField(first == ChangedThePageBeforeTheRead ? held : before, weightField, "083.4")),
            theirs);
        const QList<QByteArray> log = logLines(server);
        if (first == ChangedThePage) {
            QCOMPARE(two->lastStatus, int(DB::pageWriteRefused));
            QVERIFY2(lastIndexWith(log, QByteArray("cmd=getrecord&" + pageKeys)) >= 0, qPrintable(shownLog(log)));
            QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shownLog(log)));
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(two->lastStatus == 200, qPrintable(two->message + QLatin1Char('\n') + shownLog(log)));
        QVERIFY2(lastIndexWith(log, "cmd=getrecord") < 0, qPrintable(shownLog(log)));
        QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
    }

    // A part saves the page and saves it again from the copy its first save
    // was made from, no lock over the page held between: the lock that
    // covered the first save (the gate's own page lock, or the part's
    // patient lock) was given back. The gate reads the page anew and finds
    // it as this session stored it: the second save is stored. Where
    // another session stored over it meanwhile (its record, or only its
    // stamps: the values as this session left them), or the connection was
    // signed in as another user meanwhile (and as the first again), the save
    // is refused, nothing of it sent, and an ordinary save from the page
    // read now is stored. A sign-in again as the same user keeps the
    // session's own save.
    void theSessionsOwnSaveOutlivesTheLockThatCoveredIt_data()
    {
        QTest::addColumn<Between>("between");
        QTest::addColumn<LockHoldsTest::Other>("other");
        QTest::newRow("the gate's lock, nothing done") << GateGaveBack << LockHoldsTest::Nothing;
        QTest::newRow("the gate's lock, record changed") << GateGaveBack << LockHoldsTest::Changed;
        QTest::newRow("the gate's lock, only the stamps changed") << GateGaveBack << LockHoldsTest::StampsOnly;
        QTest::newRow("the part's lock, nothing done") << PartLetGo << LockHoldsTest::Nothing;
        QTest::newRow("the part's lock, record changed") << PartLetGo << LockHoldsTest::Changed;
        QTest::newRow("signed in again, nothing done") << SignedInAgain << LockHoldsTest::Nothing;
        QTest::newRow("signed in as another user and back, nothing done")
            << SignedInAsAnother << LockHoldsTest::Nothing;
    }
    void theSessionsOwnSaveOutlivesTheLockThatCoveredIt()
    {
        QFETCH(Between, between);
        QFETCH(LockHoldsTest::Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writer = writerOf(s);
        QVERIFY(writer);
        LockHandle handle;
        if (between == PartLetGo) {
            handle = writer->takeLock(patient);
            QVERIFY(handle);
        }
        PageCopy opened;
        QVERIFY(readsPage(*writer, opened));
        const QByteArray before = server.storedPage(pageKeys);
        QVERIFY2(writer->putRecord(
                     patient, plate, visit, QString::fromUtf8(withField(before, weightField, "081.0")), opened),
            qPrintable(writer->message));
        const QByteArray ours = server.storedPage(pageKeys);
        QVERIFY(ours.contains("|081.0|"));
        handle.release();
        QTRY_VERIFY(anotherSessionGets("id=1001"));
        if (between == SignedInAgain)
            QVERIFY(signsInAgain(s, monitor, monitorPassword));
        // The site user is shown a page of its own: the monitor signs in
        // again behind it, and writes as the session's first user did.
        else if (between == SignedInAsAnother)
            QVERIFY(signsInAgain(s, siteUser, siteUserPassword) && signsInAgain(s, monitor, monitorPassword));
        if (other != LockHoldsTest::Nothing) {
            auto o = ost::studySession(server.port());
            QVERIFY(o);
            if (other == LockHoldsTest::StampsOnly)
                QTest::qWait(1100);
            for (const QByteArray &body : LockHoldsTest::anotherSessionsSaves(ours, other))
                QCOMPARE(o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status, 200);
        }
        const QByteArray held = server.storedPage(pageKeys);
        QVERIFY(held.contains(other == LockHoldsTest::Changed ? "|071.0|" : "|081.0|"));

        QVERIFY(server.clearLog());
        writer->putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), opened);
        const QList<QByteArray> log = logLines(server);
        if (other == LockHoldsTest::Nothing && between != SignedInAsAnother) {
            QVERIFY2(writer->lastStatus == 200, qPrintable(writer->message + QLatin1Char('\n') + shownLog(log)));
            QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
            const QString order = writesFollowReads(log, { pageKeys });
            QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shownLog(log)));
            return;
        }
        QCOMPARE(writer->lastStatus, int(DB::pageWriteRefused));
        QVERIFY2(writer->message.contains(QLatin1String("another session changed it")), qPrintable(writer->message));
        QVERIFY2(lastIndexWith(log, "cmd=putrecord") < 0, qPrintable(shownLog(log)));
        QCOMPARE(server.storedPage(pageKeys), held);
        PageCopy now;
        QVERIFY(readsPage(*writer, now));
        QVERIFY2(
            writer->putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "085.0")), now),
            qPrintable(writer->message));
        QVERIFY(server.storedPage(pageKeys).contains("|085.0|"));
    }

    // A key change of page A to B, A under a lock the session holds, B
    // under none: the gate takes B's own lock and reads B anew. While that
    // read is on its way another part of the session stores a page at B.
    // The gate's last check finds B's read older than that write: B is read
    // once more, and the key change, which would go over what the other
    // part stored, is not sent. The other part's write, checked while the
    // gate waits, ends none of the gate's handles.
    void theGatesLastCheckCoversEveryPage()
    {
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writer = writerOf(s);
        QVERIFY(writer);
        const LockHandle handle = writer->takeLock(patient, int(visit), int(plate));
        QVERIFY(handle);
        PageCopy page;
        PageCopy target;
        QVERIFY(readsBothPages(*writer, page, target));
        QVERIFY(server.storedPage(targetKeys).isEmpty());
        const QByteArray before = server.storedPage(pageKeys);
        const QByteArray atB = withField(before, 6, QByteArray::number(targetVisit));

        QVERIFY(server.faultStall(QStringLiteral("getrecord"), 600));
        QVERIFY(server.clearLog());
        Collector stored;
        bool written = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (written || !server.requestLog().contains(QByteArray("cmd=getrecord&" + targetKeys)))
                return;
            written = true;
            PageCopy none;
            none.setReadAt(s.db->readEpoch());
            // A page of its own, no image behind it.
            s.db->putRecord(
                &stored, patient, plate, targetVisit, QString::fromUtf8(withField(atB, 3, "0000/0000000")), none);
        });
        poll.start();
        writer->changeKeys(patient, plate, visit, QString::fromUtf8(atB.trimmed()), QStringLiteral("Keys misread"),
            true, false,
            { WrittenPage { patient, visit, plate, page }, WrittenPage { patient, targetVisit, plate, target } });
        poll.stop();
        server.clearFaults();
        QVERIFY(stored.waitFor(1, OST_WAIT_MS));
        const QList<QByteArray> log = logLines(server);
        QVERIFY2(written && stored.got.first().status == 200,
            qPrintable(QString::number(stored.got.first().status) + QLatin1Char(' ') + stored.got.first().message
                + QLatin1Char('\n') + shownLog(log)));
        QCOMPARE(writer->lastStatus, int(DB::pageWriteRefused));
        QVERIFY2(lastIndexWith(log, "cmd=changekeys") < 0, qPrintable(shownLog(log)));
        QVERIFY2(countWith(log, QByteArray("cmd=getrecord&" + targetKeys)) >= 2, qPrintable(shownLog(log)));
        // The other part's write, sent while the gate waited, let go none of
        // the gate's own handles: B's lock was taken once, and given back
        // behind the refusal.
        QTRY_VERIFY(lastIndexWith(logLines(server), QByteArray("cmd=unlock&" + targetKeys)) >= 0);
        QVERIFY2(countWith(logLines(server), QByteArray("cmd=lock&" + targetKeys)) == 1, qPrintable(shownLog(log)));
        QCOMPARE(server.storedPage(pageKeys), before);
        QVERIFY(server.storedPage(targetKeys).startsWith("d|"));
    }
};

// A read made while no lock covers the page holds under no hold: whatever
// came before it (the ways a hold ends, below) or after it (the gate
// taking the lock again for another write), the write made from it reads
// the page anew under a hold current at its send. Another session changes
// the page after the read (its record, only its stamps, a query), or does
// nothing: where it changed the page the write is refused, nothing of it
// sent, and the store holds that session's page byte for byte; where
// nothing changed, the write goes. After each row the lock is held exactly
// while a handle holds it.
class ReadsUnderNoHoldTest : public SessionLockSteps
{
    Q_OBJECT

public:
    enum End {
        RefusedAtResume,
        GateTookItAgain,
        GateGaveBack,
        AnotherPartsUnlockAfterRefusal,
        AnotherPartsUnlockBeforeTheTakeBack
    };
    Q_ENUM(End)
    using Write = LockHoldsTest::Write;
    using Other = LockHoldsTest::Other;

private:
    // Another page of the patient written through the gate, from a read
    // made now: the gate takes the lock that covers it again.
    static bool writesTheBaseline(ost::VxServerProcess &server, EdcRequest &writer)
    {
        int level = 0;
        if (!writer.getDbRecord(patient, 1, 0, level))
            return false;
        const QByteArray lines = pageLines(server.storedPage(baselineKeys));
        if (!writer.putRecord(patient, 1, 0, QString::fromUtf8(lines), writer.pageCopy)) {
            qWarning("the baseline page was not written: %s", qPrintable(writer.message));
            return false;
        }
        return true;
    }

private slots:
    void aReadUnderNoHoldNeverLetsAWriteGoUnread_data()
    {
        QTest::addColumn<End>("end");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Other>("other");
        const QList<std::pair<End, const char *>> ends = { { RefusedAtResume, "refused at the resume" },
            { GateTookItAgain, "taken again by the gate after the read" },
            { GateGaveBack, "let go, the gate's retake given back" },
            { AnotherPartsUnlockAfterRefusal, "another part's unlock after a refused resume" },
            { AnotherPartsUnlockBeforeTheTakeBack, "another part's unlock before the take-back" } };
        const auto writes = LockHoldsTest::writeNames();
        const auto others = LockHoldsTest::otherNames();
        for (const auto &e : ends)
            for (const auto &w : writes)
                for (const auto &o : others) {
                    // The stamps and the query are a record's change to
                    // the compare alike: asked of the page's own write.
                    if (w.first != LockHoldsTest::PutRecord && o.first != LockHoldsTest::Changed
                        && o.first != LockHoldsTest::Nothing)
                        continue;
                    QTest::addRow("%s, %s, %s", e.second, w.second, o.second) << e.first << w.first << o.first;
                }
    }
    void aReadUnderNoHoldNeverLetsAWriteGoUnread()
    {
        QFETCH(End, end);
        QFETCH(Write, write);
        QFETCH(Other, other);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        const auto writerPart = writerOf(s);
        QVERIFY(writerPart);
        EdcRequest &writer = *writerPart;
        const auto part = partOf(s);
        const bool writersOwn = end == RefusedAtResume || end == GateTookItAgain || end == GateGaveBack;
        LockHandle handle = (writersOwn ? writer : *part).takeLock(patient);
        QVERIFY(handle);
        switch (end) {
        case RefusedAtResume:
        case GateTookItAgain:
            QVERIFY(loseTheConnection(s, true));
            break;
        case GateGaveBack:
            QVERIFY(loseTheConnection(s, true));
            handle.release();
            QVERIFY(writesTheBaseline(server, writer));
            QTRY_VERIFY(!s.db->holdsLockOver(patient, 0, 1));
            break;
        case AnotherPartsUnlockAfterRefusal:
            QVERIFY(loseTheConnection(s, true));
            handle.release();
            break;
        case AnotherPartsUnlockBeforeTheTakeBack:
            QVERIFY(takenBackAfter(s, [&] { handle.release(); }));
            QTRY_VERIFY(!s.db->holdsLockOver(patient, visit, plate));
            break;
        }
        // Read while no lock covers the page.
        QVERIFY(!s.db->holdsLockOver(patient, visit, plate));
        PageCopy page;
        PageCopy target;
        QVERIFY(readsBothPages(writer, page, target));

        if (other != LockHoldsTest::Nothing) {
            auto o = ost::studySession(server.port());
            QVERIFY(o);
            if (other == LockHoldsTest::StampsOnly)
                QTest::qWait(1100);
            for (const QByteArray &body : LockHoldsTest::anotherSessionsSaves(server.storedPage(pageKeys), other))
                QCOMPARE(o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status, 200);
        }
        if (end == GateTookItAgain) {
            QVERIFY(writesTheBaseline(server, writer));
            QVERIFY(handle.isHeld());
        }
        const QByteArray held = server.storedPage(pageKeys);
        QVERIFY(server.clearLog());

        const LockHoldsTest::Sent answer = LockHoldsTest::sendWrite(write, s, writer, held, page, target);
        QVERIFY2(answer.answered, qPrintable(answer.message));
        const QList<QByteArray> log = logLines(server);
        const QString order = writesFollowReads(log, LockHoldsTest::pagesWritten(write));
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + shownLog(log)));
        const bool sent = LockHoldsTest::sentAWrite(log);
        if (other != LockHoldsTest::Nothing) {
            QCOMPARE(answer.status, int(DB::pageWriteRefused));
            QVERIFY2(!sent, qPrintable(shownLog(log)));
            QCOMPARE(server.storedPage(pageKeys), held);
        } else {
            QVERIFY2(sent, qPrintable(shownLog(log)));
            QVERIFY2(answer.status != DB::pageWriteRefused, qPrintable(answer.message));
            if (write == LockHoldsTest::PutRecord)
                QVERIFY(server.storedPage(pageKeys).contains("|083.4|"));
            else if (write == LockHoldsTest::ChangeKeys)
                QVERIFY(server.storedPage(targetKeys).startsWith("d|2|"));
        }
        // The lock is held while a handle holds it, and no longer.
        QTest::qWait(100);
        QCOMPARE(s.db->handledLocks().size(), handle ? 1 : 0);
        QVERIFY(anotherSessionGets("id=1001") != bool(handle));
        handle.release();
        QTRY_VERIFY(s.db->handledLocks().isEmpty() && !s.db->holdsLockOver(patient, visit, plate));
        QVERIFY(QTest::qWaitFor([&] { return anotherSessionGets("id=1001"); }, OST_WAIT_MS));
    }
};

OST_TEST(SessionLocksTest)
OST_TEST(LockHoldsTest)
OST_TEST(LockHandlesTest)
OST_TEST(OwnWritesTest)
OST_TEST(ReadsUnderNoHoldTest)

#include "tst_sessionlocks.moc"
