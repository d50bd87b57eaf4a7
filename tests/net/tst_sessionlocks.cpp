#include "OstTest.h"
#include "VxServerTest.h"

#include "DemoSession.h"
#include "NetTestHelpers.h"

#include "model/Study.h"
#include "net/EdcRequest.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace nettest;

namespace {

// Patient 1001's vital signs page, the page a key change moves it to, and
// its baseline page: all under the patient's lock.
constexpr quint64 patient = 1001;
constexpr unsigned visit = 1;
constexpr unsigned plate = 2;
constexpr unsigned targetVisit = 3;
const QByteArray pageKeys = "id=1001&visit=1&plate=2";
const QByteArray targetKeys = "id=1001&visit=3&plate=2";
const QByteArray baselineKeys = "id=1001&visit=0&plate=1";
constexpr int weightField = 9;

// The record line of a page as stored, with one field set; empty where the
// page holds none.
QByteArray withField(const QByteArray &stored, int field, const QByteArray &value)
{
    QList<QByteArray> fields = stored.left(stored.indexOf('\n')).trimmed().split('|');
    if (fields.size() <= field)
        return QByteArray();
    fields[field] = value;
    return fields.join('|') + "\r\n";
}

// Every line the server holds of a page, its images aside, as its holder
// stores them back.
QByteArray pageLines(const QByteArray &stored)
{
    QByteArray out;
    for (const QByteArray &line : stored.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("i|"))
            out += line.trimmed() + "\r\n";
    return out;
}

QList<QByteArray> logLines(ost::VxServerProcess &server)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : server.requestLog().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

qsizetype lastIndexWith(const QList<QByteArray> &lines, const QByteArray &part)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(part))
            return i;
    return -1;
}

// Where every write in the log follows, since `from`, a read of each page
// it writes after the last grant of the patient's lock before it: empty,
// else what broke the rule.
QString writesFollowReads(const QList<QByteArray> &lines, const QList<QByteArray> &pages)
{
    qsizetype lockedAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.contains("cmd=lock&id=1001") || line.contains("cmd=authorize"))
            lockedAt = i;
        const bool write = line.contains("cmd=putrecord") || line.contains("cmd=changekeys")
            || line.contains("cmd=attachsecondary") || line.contains("cmd=newrouterimage");
        if (!write)
            continue;
        for (const QByteArray &page : pages) {
            bool read = false;
            for (qsizetype j = lockedAt + 1; j < i && !read; ++j)
                read = lines.at(j).contains(QByteArray("cmd=getrecord&" + page));
            if (!read)
                return QStringLiteral("%1 went with no read of %2 under the hold it was sent in")
                    .arg(QString::fromLatin1(line), QString::fromLatin1(page));
        }
    }
    return QString();
}

} // namespace

// The steps the tables of the session's locks share: the demo store put
// back after each row, another session's look at a lock, and the end of
// the connection after a refused upload.
class SessionLockSteps : public VxServerTest
{
    Q_OBJECT

protected:
    // The pages put back as they stood when the guard goes (a page that
    // held nothing is deleted again).
    auto keepsPagesAsTheyAre()
    {
        QHash<QByteArray, QByteArray> before;
        for (const QByteArray &keys : { pageKeys, targetKeys, baselineKeys })
            before.insert(keys, server.storedPage(keys));
        return qScopeGuard([this, before] {
            server.clearFaults();
            auto writer = ost::studySession(server.port());
            if (!writer)
                return;
            // The row's own session may still hold the patient until the
            // server has seen its connection close.
            const auto put = [&writer](const QByteArray &keys, const QByteArray &body) {
                return QTest::qWaitFor(
                    [&] { return writer->post("/DEdid?cmd=putrecord&" + keys, body).status == 200; }, OST_WAIT_MS);
            };
            // A page a key change moved goes back to its keys, with its image.
            const QByteArray page = before.value(pageKeys);
            if (server.storedPage(pageKeys).isEmpty() && !server.storedPage(targetKeys).isEmpty()
                && before.value(targetKeys).isEmpty())
                writer->post("/DEdid?cmd=changekeys&" + targetKeys + "&reason=Put%20back&movemeta",
                    page.left(page.indexOf('\n') + 1));
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QByteArray lines = pageLines(it.value());
                const QByteArray now = server.storedPage(it.key());
                if (lines.isEmpty() && now.isEmpty())
                    continue;
                if (!put(it.key(), lines.isEmpty() ? withField(now, 1, "7") : lines))
                    qWarning("page %s could not be put back", it.key().constData());
            }
        });
    }

    // Whether another session of the study gets the lock at the path; it
    // gives it back at once where it does.
    bool anotherSessionGets(const QByteArray &lockQuery)
    {
        auto other = ost::studySession(server.port());
        if (!other)
            return false;
        const bool got = other->get("/DEdid?cmd=lock&" + lockQuery).status == 200;
        if (got)
            other->get("/DEdid?cmd=unlock&" + lockQuery);
        return got;
    }

    // A document for another patient's page, which another session holds:
    // the server refuses it before reading it, and the connection ends. The
    // session set up again is refused patient 1001's lock, or takes it
    // back. False, with the test's log saying why, where a step failed.
    bool loseTheConnection(DemoSession &s, bool refuseTheLock)
    {
        if (refuseTheLock
            && !server.faultStatusWhere(
                QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("1001"), 409, QStringLiteral("Busy")))
            return false;
        QSignalSpy takenBack(s.db.get(), &DB::lockTakenBack);
        QSignalSpy lost(s.db.get(), &DB::lockLost);
        auto holder = ost::studySession(server.port(), siteUser, siteUserPassword);
        if (!holder || holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status != 200)
            return false;
        Collector refused;
        s.db->attachSecondary(&refused, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1002, plate, visit,
            QByteArray(64 * 1024 * 1024, 'x'), PageCopy());
        const bool resumed
            = QTest::qWaitFor([&] { return refuseTheLock ? !lost.isEmpty() : !takenBack.isEmpty(); }, OST_WAIT_MS);
        holder.reset();
        server.clearFaults();
        if (!resumed)
            qWarning("the session was not set up again");
        return resumed;
    }

    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }
};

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
    void initTestCase() { SessionLockSteps::initTestCase(); }
    void cleanup() { server.clearFaults(); }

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
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        EdcRequest first(s.db.get());
        first.setStudy(s.study.get());
        QVERIFY(lockAt(first, level));
        int pageLevel = 0;
        QVERIFY(first.getDbRecord(patient, plate, visit, pageLevel));
        const PageCopy opened = first.pageCopy;
        QVERIFY(!anotherSessionGets(lockQuery));

        QVERIFY(server.clearLog());
        EdcRequest second(s.db.get());
        second.setStudy(s.study.get());
        for (int i = 0; i < times; ++i) {
            QVERIFY(lockAt(second, level));
            QVERIFY(unlockAt(second, level));
        }
        const QList<QByteArray> meanwhile = logLines(server);
        QVERIFY2(lastIndexWith(meanwhile, "cmd=lock&") < 0 && lastIndexWith(meanwhile, "cmd=unlock&") < 0,
            meanwhile.join('\n').constData());
        QVERIFY2(!anotherSessionGets(lockQuery), "another session took the lock the first part holds");

        const QByteArray typed = withField(server.storedPage(pageKeys), weightField, "081.0");
        QVERIFY2(first.putRecord(patient, plate, visit, QString::fromUtf8(typed), opened), qPrintable(first.message));
        QVERIFY(server.storedPage(pageKeys).contains("|081.0|"));
        // Only the last holder's unlock goes.
        QVERIFY(server.clearLog());
        QVERIFY(unlockAt(first, level));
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
        QTest::newRow("claimed by its holder") << true;
        QTest::newRow("claimed by nobody") << false;
    }
    void theGatesRetakeStaysWithThePartThatHeldTheLock()
    {
        QFETCH(bool, claimed);
        const auto restore = keepsPagesAsTheyAre();
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        EdcRequest page(s.db.get());
        page.setStudy(s.study.get());
        QVERIFY(page.lock(patient));
        int pageLevel = 0;
        QVERIFY(page.getDbRecord(patient, plate, visit, pageLevel));
        const PageCopy opened = page.pageCopy;
        QVERIFY(loseTheConnection(s, true));

        QObject holder;
        if (claimed)
            QObject::connect(
                s.db.get(), &DB::lockTakenAgain, &holder, [&s](const QString &path) { s.db->claimLock(path); });
        QVERIFY(server.clearLog());
        const QByteArray typed = withField(server.storedPage(pageKeys), weightField, "081.0");
        QVERIFY2(page.putRecord(patient, plate, visit, QString::fromUtf8(typed), opened), qPrintable(page.message));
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
        QVERIFY(page.unlock(patient));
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
    // Another session cannot change only a line's stamps: the server keeps
    // the stored ones on a line that differs in nothing else.
    enum Other { Changed, AddedQuery, Nothing };
    Q_ENUM(End)
    Q_ENUM(Write)
    Q_ENUM(Other)

private slots:
    void initTestCase() { SessionLockSteps::initTestCase(); }
    void cleanup() { server.clearFaults(); }

    void aWriteGoesOnlyUnderAHoldItsReadsStillHold_data()
    {
        QTest::addColumn<End>("end");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Other>("other");
        const QList<std::pair<End, const char *>> ends
            = { { RefusedAtResume, "refused at the resume" }, { TakenBackAtOnce, "taken back at once" },
                  { UnlockByAnotherHolder, "let go by its other holder" }, { GateGaveBack, "given back by the gate" } };
        const QList<std::pair<Write, const char *>> writes = { { PutRecord, "putrecord" }, { ChangeKeys, "changekeys" },
            { AttachSecondary, "attachsecondary" }, { NewRouterImage, "newrouterimage" } };
        const QList<std::pair<Other, const char *>> others
            = { { Changed, "record changed" }, { AddedQuery, "query added" }, { Nothing, "nothing done" } };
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
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        EdcRequest writer(s.db.get());
        writer.setStudy(s.study.get());
        EdcRequest part(s.db.get());
        part.setStudy(s.study.get());
        // The writer's pages read under the patient's lock: its own, or
        // another part's that lets it go.
        QVERIFY(end == UnlockByAnotherHolder ? part.lock(patient) : writer.lock(patient));
        int level = 0;
        QVERIFY2(writer.getDbRecord(patient, plate, visit, level), qPrintable(writer.message));
        const PageCopy page = writer.pageCopy;
        writer.getDbRecord(patient, plate, targetVisit, level);
        const PageCopy target = writer.pageCopy;
        QVERIFY(target.isRead());
        QVERIFY(writer.getDbRecord(patient, 1, 0, level));
        const PageCopy baseline = writer.pageCopy;

        switch (end) {
        case RefusedAtResume:
        case TakenBackAtOnce:
            QVERIFY(loseTheConnection(s, end == RefusedAtResume));
            break;
        case UnlockByAnotherHolder:
            QVERIFY(part.unlock(patient));
            QVERIFY(anotherSessionGets("id=1001"));
            break;
        case GateGaveBack: {
            QVERIFY(loseTheConnection(s, true));
            // Another page of the patient written first: the gate takes the
            // lock again, reads the page, writes it and gives the lock back.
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
            const QByteArray stored = server.storedPage(pageKeys);
            const QByteArray notes = pageLines(stored).mid(pageLines(stored).indexOf('\n') + 1);
            QList<QByteArray> record = stored.left(stored.indexOf('\n')).trimmed().split('|');
            QVERIFY(record.size() > weightField + 3);
            if (other == Changed)
                record[weightField] = "071.0";
            // The last change's stamp, the field before the line's end, is
            // the server's to write.
            record[record.size() - 2] = "*";
            QByteArray body = record.join('|') + "\r\n" + notes;
            // A query of its own for each row: a row's query put back as
            // the page was leaves the page as it is.
            if (other == AddedQuery)
                body += "q|2|1|0000/0000000|254|2|1|1001|5|1||||Visit date|05/11/2026|3|1|Please confirm the date ("
                    + QByteArray(QTest::currentDataTag()).toPercentEncoding() + ")||*|*||1|\r\n";
            QCOMPARE(o->post("/DEdid?cmd=putrecord&" + pageKeys, body).status, 200);
        }
        const QByteArray held = server.storedPage(pageKeys);
        QVERIFY(server.clearLog());

        int status = 0;
        switch (write) {
        case PutRecord:
            writer.putRecord(patient, plate, visit, QString::fromUtf8(withField(held, weightField, "083.4")), page);
            status = writer.lastStatus;
            break;
        case ChangeKeys:
            writer.changeKeys(patient, plate, visit,
                QString::fromUtf8(withField(held, 6, QByteArray::number(targetVisit)).trimmed()),
                QStringLiteral("Keys misread"), true, false,
                { WrittenPage { patient, visit, plate, page }, WrittenPage { patient, targetVisit, plate, target } });
            status = writer.lastStatus;
            break;
        case AttachSecondary: {
            QVERIFY(writer.reqSequence());
            Collector reply;
            s.db->attachSecondary(&reply, writer.sequence.trimmed() + QStringLiteral("001"), QStringLiteral("pdf"),
                patient, plate, visit, QByteArray("%PDF-1.4 a page"), page);
            QVERIFY(reply.waitFor(1, OST_WAIT_MS));
            status = reply.got.first().status;
            break;
        }
        case NewRouterImage: {
            Collector reply;
            s.db->addRouterImage(&reply, QStringLiteral("2645R0001002|Moved from study 254|254|1001|1|2"),
                WrittenPage { patient, visit, plate, page });
            QVERIFY(reply.waitFor(1, OST_WAIT_MS));
            status = reply.got.first().status;
            break;
        }
        }
        const QList<QByteArray> log = logLines(server);
        const QString order = writesFollowReads(
            log, write == ChangeKeys ? QList<QByteArray> { pageKeys, targetKeys } : QList<QByteArray> { pageKeys });
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + QString::fromLatin1(log.join('\n'))));
        const bool sent = lastIndexWith(log, "cmd=putrecord") >= 0 || lastIndexWith(log, "cmd=changekeys") >= 0
            || lastIndexWith(log, "cmd=attachsecondary") >= 0 || lastIndexWith(log, "cmd=newrouterimage") >= 0;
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
};

OST_TEST(SessionLocksTest)
OST_TEST(LockHoldsTest)

#include "tst_sessionlocks.moc"
