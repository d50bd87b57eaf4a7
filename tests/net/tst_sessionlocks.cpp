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

// The record locks of one session are held once for the whole session:
// a second part that asks for a lock the session holds is one more holder,
// nothing goes to the server, and its unlock goes only when the last
// holder lets go. One part never gives back a lock another part still
// works under; another session stays out until the last holder lets go.
class SessionLocksTest : public VxServerTest
{
    Q_OBJECT

    // The page put back as it stood when the guard goes.
    auto keepsPagesAsTheyAre()
    {
        QHash<QByteArray, QByteArray> before;
        for (const QByteArray &keys : { pageKeys, targetKeys, baselineKeys })
            before.insert(keys, server.storedPage(keys));
        return qScopeGuard([this, before] {
            auto writer = ost::studySession(server.port());
            if (!writer)
                return;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QByteArray line = it.value().left(it.value().indexOf('\n') + 1);
                if (!line.isEmpty())
                    writer->post("/DEdid?cmd=putrecord&" + it.key(), line);
                else if (!server.storedPage(it.key()).isEmpty())
                    writer->post("/DEdid?cmd=putrecord&" + it.key(), withField(server.storedPage(it.key()), 0, "7"));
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
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }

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

private:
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
        holder = ost::studySession(server.port(), siteUser, siteUserPassword);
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

    std::unique_ptr<ost::VxHttpClient> holder;
};

OST_TEST(SessionLocksTest)

#include "tst_sessionlocks.moc"
