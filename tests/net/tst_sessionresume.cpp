#include "OstTest.h"
#include "VxServerTest.h"

#include "DemoSession.h"
#include "NetTestHelpers.h"
#include "ThrottleHop.h"

#include "model/Study.h"
#include "net/EdcRequest.h"
#include "net/NetPrompts.h"
#include "net/RequestPath.h"
#include "net/VXeventLoop.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using namespace nettest;

namespace {

// The vital signs page of patient 1001's baseline visit.
constexpr quint64 patient = 1001;
constexpr unsigned visit = 1;
constexpr unsigned plate = 2;
const QByteArray pageKeys = "id=1001&visit=1&plate=2";
// The weight's place in the page's record line.
constexpr int weightField = 9;

// The server's pace limits as it runs by default.
const QByteArray defaultLimits = "request=30000&bodywindow=60000&bodyrate=8192";

// The monitor's connection through a hop, signed in with the study open,
// and the watch on its loss.
struct HopSession
{
    ThrottleHop hop;
    DB db;
    Collector c;
    std::unique_ptr<QSignalSpy> lost;

    bool open(quint16 serverPort, int upBytesPerSecond, int downBytesPerSecond)
    {
        if (!hop.start(serverPort, upBytesPerSecond, downBytesPerSecond))
            return false;
        lost = std::make_unique<QSignalSpy>(&db, &DB::disconnected);
        return signInAt(db, c, QStringLiteral("localhost:") + QString::number(hop.port()), monitor, monitorPassword);
    }

    // The status the server answers a request with, 0 when none came.
    int answer(const std::function<quint16(QObject *)> &ask, int waitMs)
    {
        Collector reply;
        ask(&reply);
        const bool came = reply.waitFor(1, waitMs);
        db.cancel_request(&reply);
        return came ? reply.got.first().status : 0;
    }
    // An attach of `size` bytes to the page.
    int attach(int size)
    {
        return answer(
            [this, size](QObject *r) {
                return db.attachSecondary(r, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), patient, plate,
                    visit, QByteArray(size, 'x'), PageCopy());
            },
            OST_WAIT_MS);
    }
    // The same, with `queue` run once as the link has taken the first of
    // its bytes; `queued` says whether it ran.
    int attachQueuing(int size, const std::function<void()> &queue, bool &queued)
    {
        queued = false;
        const QMetaObject::Connection during
            = QObject::connect(&db, &DB::uploadProgress, [&](quint16, qint64 sent, qint64) {
                  if (sent > 0 && !queued) {
                      queued = true;
                      queue();
                  }
              });
        const int status = attach(size);
        QObject::disconnect(during);
        return status;
    }
    int heartbeat(int waitMs)
    {
        return answer([this](QObject *r) { return db.enqueue(r, RequestPath("heartbeat")); }, waitMs);
    }
};

// The wait dialog of every wait loop made meanwhile: keeps each message it
// is shown with, and goes at once as if answered "&OK".
struct WaitTexts : VXwaitDialog
{
    static inline QStringList shown;
    QString last;

    void setMesg(const QString &, const QString &message, const QString &, bool) override { last = message; }
    void setButtonLabel(const QString &, const QString &) override { }
    void setDefaultButton(int) override { }
    bool isVisible() const override { return false; }
    void exec() override { shown << last; }
    void close() override { }

    WaitTexts()
    {
        shown.clear();
        NetPrompts::setWaitDialogFactory([] { return new WaitTexts(true); });
    }
    explicit WaitTexts(bool) { }
};

// What the connection writes to its debug log meanwhile.
// Other messages go on to the handler before.
struct NetLog
{
    static inline QStringList *into = nullptr;
    static inline QtMessageHandler before = nullptr;
    QStringList lines;

    NetLog()
    {
        into = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("ostrella.net*.debug=true"));
        before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (into && context.category && QByteArrayView(context.category).startsWith("ostrella.net"))
                into->append(text);
            else if (before)
                before(type, context, text);
        });
    }
    ~NetLog()
    {
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules(QString());
        into = nullptr;
        before = nullptr;
    }
};

} // namespace

// A session taken up again after the server refused an upload, through a
// hop that buffers as an ordinary one does: the session the ended
// connection held lasts until the hop has handed on what it took, and the
// new one takes its locks back once it is gone. A session that cannot be
// taken up again sends nothing the user queued behind it.
class SessionResumeTest : public VxServerTest
{
    Q_OBJECT

    // The status the server answers a request of the connection with, 0
    // when none came.
    static int answerOn(DB &db, const std::function<quint16(QObject *)> &ask)
    {
        Collector reply;
        ask(&reply);
        const bool came = reply.waitFor(1, OST_WAIT_MS);
        db.cancel_request(&reply);
        return came ? reply.got.first().status : 0;
    }

    bool limits(const QByteArray &query)
    {
        ost::VxHttpClient c(server.port());
        return c.open() && c.get("/control/limits?" + query + "&token=" + server.token()).status == 200;
    }

    QStringList storedFields()
    {
        const QByteArray page = server.storedPage(pageKeys);
        return QString::fromUtf8(page.left(page.indexOf('\n'))).split(QLatin1Char('|'));
    }

    // The page's record line with a new weight, as the page's save sends it.
    QString recordWithWeight(const QString &weight)
    {
        QStringList fields = storedFields();
        if (fields.size() <= weightField)
            return QString();
        fields[weightField] = weight;
        return fields.join(QLatin1Char('|')) + QStringLiteral("\r\n");
    }

    // The page's record line put back as it is now, when the guard goes.
    auto keepsPageAsItIs()
    {
        const QByteArray before = server.storedPage(pageKeys);
        return qScopeGuard([this, before] {
            auto writer = ost::studySession(server.port());
            if (writer)
                writer->post("/DEdid?cmd=putrecord&" + pageKeys, before.left(before.indexOf('\n') + 1));
        });
    }

    // The page locked and read by the writer, as a window opens it: false
    // where a step failed; `opened` is the copy the read gave.
    static bool openedUnderItsLock(EdcRequest &page, PageCopy &opened)
    {
        int level = 0;
        if (!page.lock(patient, visit, plate) || !page.getDbRecord(patient, plate, visit, level))
            return false;
        opened = page.pageCopy;
        return true;
    }

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }

    void cleanup()
    {
        server.clearFaults();
        QVERIFY(limits(defaultLimits));
    }

    // Every lock command the client sends names, in its refusal, the login
    // holding what it asked for, each in its own words: the connection
    // reads it out of each.
    void theHolderOfEveryLock()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        auto holder = ost::studySession(server.port());
        QVERIFY(holder);
        struct Lock
        {
            const char *name;
            QString command;
            std::function<quint16(DB &, QObject *)> ask;
            QByteArray held;
        };
        const QList<Lock> locks = {
            { "page", "lock", [](DB &d, QObject *r) { return d.lock(r, patient, visit, plate); }, "lock&" + pageKeys },
            { "visit", "lock", [](DB &d, QObject *r) { return d.lock(r, 1002, 0); }, "lock&id=1002&visit=0" },
            { "patient", "lock", [](DB &d, QObject *r) { return d.lock(r, 1003); }, "lock&id=1003" },
            { "study tasks", "lockstudytasks", [](DB &d, QObject *r) { return d.lockStudyTasks(r, 254); },
                "lockstudytasks&study=254" },
            { "study fax tasks", "lockstudyfaxtasks", [](DB &d, QObject *r) { return d.lockStudyFaxTasks(r, 254); },
                "lockstudyfaxtasks&study=254" },
            { "study view lists", "lockstudyviewlists", [](DB &d, QObject *r) { return d.lockStudyViewLists(r, 254); },
                "lockstudyviewlists&study=254" },
            { "study report lists", "lockstudyreportlists",
                [](DB &d, QObject *r) { return d.lockStudyReportLists(r, 254); }, "lockstudyreportlists&study=254" },
            { "study data", "lockstudydata", [](DB &d, QObject *r) { return d.lockStudyData(r, 1); },
                "lockstudydata&type=1" },
            { "server data", "lockdata", [](DB &d, QObject *r) { return d.lockData(r, 1); }, "lockdata&type=1" },
            { "router fax", "lockrouterfax",
                [](DB &d, QObject *r) { return d.lockRouterFax(r, QStringLiteral("2612.0003")); },
                "lockrouterfax&faxid=2612.0003" },
            { "role", "lockrole", [](DB &d, QObject *r) { return d.lockRole(r, 1); }, "lockrole&role=1" },
            { "study", "lockstudy", [](DB &d, QObject *r) { return d.lockStudy(r, 254); }, "lockstudy&study=254" },
            { "user", "lockuser", [](DB &d, QObject *r) { return d.lockUser(r, siteUser); },
                "lockuser&username=siteuser" },
        };
        for (const Lock &l : locks) {
            QVERIFY2(holder->get("/DEdid?cmd=" + l.held).status == 200, l.name);
            const int before = int(c.got.size());
            l.ask(db, &c);
            QVERIFY2(c.waitFor(before + 1), l.name);
            const Collector::Reply &refused = c.got.last();
            QVERIFY2(refused.status == 409, qPrintable(QStringLiteral("%1: %2").arg(l.name).arg(refused.status)));
            QVERIFY2(DB::lockHolder(l.command, refused.message) == monitor,
                qPrintable(QStringLiteral("%1: \"%2\"").arg(l.name, refused.message)));
        }
        // No holder is read from another refusal or another command's text.
        QCOMPARE(DB::lockHolder(QStringLiteral("lockstudytasks"), QStringLiteral("Locked by another user: monitor")),
            QString());
        QCOMPARE(
            DB::lockHolder(QStringLiteral("getrecord"), QStringLiteral("Locked by another user: monitor")), QString());
    }

    // As monitor, a weight typed on a locked page, then a 9 MB document
    // attached through a 5 KiB/s hop that buffers: the server cuts the body
    // for its pace, the hop still hands on what it took, and the session of
    // the ended connection holds the page's lock until it has (some 20 s
    // for the 80 to 120 KB an ordinary hop takes). The session taken up
    // again waits for the lock, with a heartbeat queued during the upload
    // behind it: the heartbeat is answered after the new sign-in, the save
    // then stores the weight once, and the new session holds the page.
    void aRefusedUploadThroughAHopThatBuffers()
    {
        HopSession s;
        QVERIFY2(s.open(server.port(), 5120, 5120), "no session through the hop");
        const WaitTexts dialogs;
        const auto noDialogs = qScopeGuard([] {
            NetPrompts::setWaitDialogFactory({});
            VXeventLoop::setTimeDivisor(1);
        });
        // The save after the lock was taken back names the page as it was
        // read before; the connection reads it anew through the same reader
        // (a study of the connection's, not loaded here: the copies compare
        // the page's keys, stamps and notes).
        Study study(&s.db);
        study.setNumberName(254, QStringLiteral("Demo"));
        s.db.readPagesFor(&study);
        // The wait dialog of a request shows after 60 ms.
        VXeventLoop::setTimeDivisor(1000);
        EdcRequest page(&s.db);
        page.setStudy(&study);
        QVERIFY(page.lock(patient, visit, plate));
        int level = 0;
        QVERIFY(page.getDbRecord(patient, plate, visit, level));
        const PageCopy opened = page.pageCopy;
        QVERIFY(limits("bodywindow=2000"));
        QVERIFY(server.clearLog());

        Collector beat;
        bool beatQueued = false;
        QCOMPARE(s.attachQueuing(
                     9 * 1024 * 1024, [&] { s.db.enqueue(&beat, RequestPath("heartbeat")); }, beatQueued),
            408);
        QVERIFY2(beatQueued, "no heartbeat was queued during the upload");
        {
            // The close is late: the ended connection's session still holds
            // the page.
            auto other = ost::studySession(server.port());
            QVERIFY(other);
            QCOMPARE(other->get("/DEdid?cmd=lock&" + pageKeys).status, 409);
        }

        // The save waits behind the session set up anew, which waits for
        // the ended one to let go of the page: its wait dialog says so below
        // the time waited.
        QVERIFY2(QTest::qWaitFor([&s] { return !s.db.waitReason().isEmpty(); }, OST_WAIT_MS),
            "the session set up anew never waited for the page's lock");
        const QString record = recordWithWeight(QStringLiteral("083.4"));
        QVERIFY2(page.putRecord(patient, plate, visit, record, opened),
            qPrintable(QStringLiteral("the save after the refusal: %1 %2").arg(page.lastStatus).arg(page.message)));
        VXeventLoop::setTimeDivisor(1);
        // It names the lock and who the server holds it for, on a connection
        // that is up again: nothing in it is lost.
        const QStringList why = WaitTexts::shown.filter(
            QStringLiteral("still holds the lock of patient 1001, visit 1, plate 2 for &quot;monitor&quot;"));
        QVERIFY2(!why.isEmpty() && why.first().startsWith(QLatin1String("Waiting for server to complete.<br>Elapsed"))
                && !why.first().contains(QLatin1String("lost")),
            qPrintable(WaitTexts::shown.join(QLatin1Char('\n'))));
        QVERIFY(s.db.waitReason().isEmpty());
        QVERIFY2(beat.waitFor(1, OST_WAIT_MS), "the heartbeat queued during the upload");
        QCOMPARE(beat.got.first().status, 200);
        QCOMPARE(storedFields().value(weightField), QStringLiteral("083.4"));
        const QStringList log = requestLines(server);
        const QString save = QStringLiteral("POST /DEdid?cmd=putrecord&") + QString::fromLatin1(pageKeys);
        QCOMPARE(log.count(save), 1);
        // The client's sign-in after the refusal: the only one of its
        // program since the log was cleared.
        const qsizetype resumed = std::find_if(log.cbegin(), log.cend(), [](const QString &line) {
            return line.startsWith(QLatin1String("GET /DEdid?cmd=authorize"))
                && line.contains(QLatin1String("prog=Ostrella&"));
        }) - log.cbegin();
        QVERIFY2(resumed < log.size() && log.indexOf(QStringLiteral("GET /DEdid?cmd=heartbeat")) > resumed,
            qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(s.lost->isEmpty());
        QVERIFY(s.db.connected);

        // The page is the new session's: another session takes it only once
        // this one gives it back.
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&" + pageKeys).status, 409);
        QVERIFY(page.unlock(patient, visit, plate));
        QCOMPARE(other->get("/DEdid?cmd=lock&" + pageKeys).status, 200);
    }

    // A study-wide lock the user holds is taken back across a late close as
    // a page's is, known by the login its refusal names in its own words.
    // The hop goes at 20 KiB/s and the server asks 1 MiB/s of a body over a
    // second: the hop hands on what it took for some seconds after the
    // refusal.
    void aStudyWideLockHeldAcrossALateClose_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("tasks") << QStringLiteral("lockstudytasks") << QByteArray("lockstudytasks&study=254");
        QTest::newRow("view lists") << QStringLiteral("lockstudyviewlists")
                                    << QByteArray("lockstudyviewlists&study=254");
        QTest::newRow("data") << QStringLiteral("lockstudydata") << QByteArray("lockstudydata&type=1");
    }
    void aStudyWideLockHeldAcrossALateClose()
    {
        QFETCH(QString, lock);
        QFETCH(QByteArray, path);
        HopSession s;
        QVERIFY2(s.open(server.port(), 20 * 1024, 1024 * 1024), "no session through the hop");
        // The lock taken and given back as the define dialogs and the data
        // lock's callers do.
        DB &db = s.db;
        const auto lockOrUnlock = [&db, &lock](bool take) {
            return [&db, &lock, take](QObject *r) {
                if (lock == QLatin1String("lockstudytasks"))
                    return take ? db.lockStudyTasks(r, 254) : db.unlockStudyTasks(r);
                if (lock == QLatin1String("lockstudyviewlists"))
                    return take ? db.lockStudyViewLists(r, 254) : db.unlockStudyViewLists(r);
                return take ? db.lockStudyData(r, 1) : db.unlockStudyData(r, 1);
            };
        };
        QCOMPARE(s.answer(lockOrUnlock(true), OST_WAIT_MS), 200);
        QVERIFY(limits("bodywindow=1000&bodyrate=1048576"));

        QCOMPARE(s.attach(2 * 1024 * 1024), 408);
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        // The ended connection's session still holds the lock.
        QCOMPARE(other->get("/DEdid?cmd=" + path).status, 409);

        QCOMPARE(s.heartbeat(60000), 200);
        QVERIFY(s.lost->isEmpty());
        QVERIFY(s.db.connected);
        // The new session holds it: another takes it once it is given back.
        QCOMPARE(other->get("/DEdid?cmd=" + path).status, 409);
        QCOMPARE(s.answer(lockOrUnlock(false), OST_WAIT_MS), 200);
        QCOMPARE(other->get("/DEdid?cmd=" + path).status, 200);
    }

    // A session set up again whose sign-in the server refuses is no session:
    // the new connection ends before anything queued behind it goes, the
    // save the user queued during the upload fails as not sent, the store
    // keeps the page as it was, and the connection is lost. One whose study
    // tasks' lock the server refuses goes on without it: the save queued
    // behind fails as not sent all the same, saying which lock and what the
    // server said, the windows are told so, and the next save stores the
    // page. The connection's log says which step failed, the sign-in's
    // password as "***".
    void aFailedResumeSendsNothingQueuedBehindIt_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("sessionGone");
        QTest::newRow("sign-in") << QStringLiteral("authorize") << true;
        QTest::newRow("study tasks lock") << QStringLiteral("lockstudytasks") << false;
    }
    void aFailedResumeSendsNothingQueuedBehindIt()
    {
        QFETCH(QString, refused);
        QFETCH(bool, sessionGone);
        HopSession s;
        QVERIFY2(s.open(server.port(), 20 * 1024, 1024 * 1024), "no session through the hop");
        QCOMPARE(s.answer([&s](QObject *r) { return s.db.lockStudyTasks(r, 254); }, OST_WAIT_MS), 200);
        // The page as stored, read before the step is refused.
        const QString weight = storedFields().value(weightField);
        QVERIFY(!weight.isEmpty() && weight != QLatin1String("084.6"));
        const QString record = recordWithWeight(QStringLiteral("084.6"));
        QVERIFY(server.faultStatus(refused, 500, QStringLiteral("The store is busy")));
        const NetLog log;
        QSignalSpy told(&s.db, &DB::resumeRefused);
        QVERIFY(limits("bodywindow=1000&bodyrate=1048576"));
        QVERIFY(server.clearLog());

        Collector save;
        bool saveQueued = false;
        QCOMPARE(
            s.attachQueuing(
                2 * 1024 * 1024, [&] { s.db.putRecord(&save, patient, plate, visit, record, PageCopy()); }, saveQueued),
            408);
        QVERIFY2(saveQueued, "no save was queued during the upload");
        QVERIFY2(save.waitFor(1, 60000), "the save queued behind the session was not told");
        QCOMPARE(save.got.first().status, 602);
        const QString notSent = save.got.first().message;
        QVERIFY2(notSent.startsWith(QLatin1String("Not sent")), qPrintable(notSent));
        if (sessionGone) {
            QTRY_VERIFY2(!s.lost->isEmpty(), "the connection lost when its session failed to set up");
            QVERIFY2(!s.db.http->hasPendingRequests(), "requests queued behind the failed session are still to go");
            QCOMPARE(s.lost->count(), 1);
            QVERIFY(!s.db.connected);
            QVERIFY(told.isEmpty());
        } else {
            QVERIFY2(notSent.contains(QLatin1String("the lock of the study tasks of study 254"))
                    && notSent.contains(QLatin1String("\"The store is busy\"")),
                qPrintable(notSent));
            QTRY_VERIFY2(!told.isEmpty(), "the windows were not told the lock was refused");
            const QString text = told.first().first().toString();
            QVERIFY2(text.startsWith(QLatin1String("The lock of the study tasks of study 254 could not be taken back"))
                    && text.contains(QLatin1String("\"The store is busy\"")),
                qPrintable(text));
            QVERIFY(s.lost->isEmpty());
            QVERIFY(s.db.connected);
        }
        QVERIFY(server.clearFaults());
        QCOMPARE(storedFields().value(weightField), weight);
        const QStringList requests = requestLines(server);
        QVERIFY2(
            requests.filter(QStringLiteral("cmd=putrecord")).isEmpty(), qPrintable(requests.join(QLatin1Char('\n'))));

        const QString said = log.lines.join(QLatin1Char('\n'));
        const QStringList failed = log.lines.filter(QStringLiteral("could not be set up again"));
        QVERIFY2(failed.size() == 1 && failed.first().contains(QStringLiteral("cmd=") + refused), qPrintable(said));
        if (refused == QLatin1String("authorize"))
            QVERIFY2(failed.first().contains(QLatin1String("password=***")), qPrintable(said));
        QVERIFY2(!said.contains(QLatin1String("Monitor254")), qPrintable(said));
        if (sessionGone)
            return;
        // The session goes on: the save sent again stores the weight.
        Collector again;
        s.db.putRecord(&again, patient, plate, visit, record, PageCopy());
        QVERIFY2(again.waitFor(1, OST_WAIT_MS), "the save after the refusal was not answered");
        QCOMPARE(again.got.first().status, 200);
        QCOMPARE(storedFields().value(weightField), QStringLiteral("084.6"));
    }

    // A write names the page as it was read, and the connection reads the
    // page anew before it where the lock covering it was not the session's
    // without a gap since: taken back at once when the session is set up
    // again, or refused then and taken again by the gate, for the page that
    // holds it still. Another session's change meanwhile is kept and the
    // write says who made it; an unchanged page takes the write after one
    // read anew, and so does the next write made from the same copy.
    void aWriteUnderALockLostSinceItsReadReadsThePageAnew_data()
    {
        QTest::addColumn<bool>("refusedAtResume");
        QTest::addColumn<bool>("otherChanges");
        // A lock taken back at once leaves no gap another session could
        // write in here: its change meanwhile is the Data page's road.
        QTest::newRow("taken back, unchanged") << false << false;
        QTest::newRow("refused, changed meanwhile") << true << true;
        QTest::newRow("refused, unchanged") << true << false;
    }

    void aWriteUnderALockLostSinceItsReadReadsThePageAnew()
    {
        QFETCH(bool, refusedAtResume);
        QFETCH(bool, otherChanges);
        const auto restore = keepsPageAsItIs();
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        EdcRequest page(s.db.get());
        page.setStudy(s.study.get());
        PageCopy opened;
        QVERIFY(openedUnderItsLock(page, opened));
        QVERIFY(!s.db->mustReadAnew(patient, visit, plate));
        const QString ours = recordWithWeight(QStringLiteral("083.4"));

        if (refusedAtResume)
            QVERIFY(server.faultStatusWhere(
                QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("1001"), 409, QStringLiteral("Busy")));
        QSignalSpy takenBack(s.db.get(), &DB::lockTakenBack);
        QSignalSpy lost(s.db.get(), &DB::lockLost);
        // A document for another patient's page, which another session
        // holds: refused before it is read, and the connection ends.
        auto holder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(holder);
        QCOMPARE(holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status, 200);
        QCOMPARE(answerOn(*s.db, [&](QObject *r) { return sendRefusedUpload(*s.db, r); }), 409);
        QTRY_VERIFY2(refusedAtResume ? !lost.isEmpty() : !takenBack.isEmpty(), "the session was not set up again");
        QVERIFY(server.clearFaults());
        // A lock taken back is held again, though the copy's hold ended.
        QVERIFY2(s.db->mustReadAnew(patient, visit, plate) == refusedAtResume, "the lock's loss was not counted");

        if (otherChanges) {
            auto other = ost::studySession(server.port());
            QVERIFY(other);
            QCOMPARE(other->post("/DEdid?cmd=putrecord&" + pageKeys, recordWithWeight(QStringLiteral("071.0")).toUtf8())
                         .status,
                200);
        }
        const QByteArray held = server.storedPage(pageKeys);
        if (refusedAtResume) {
            // Asked ahead of the write (as a move asks before its images
            // go), the lock taken again is the page's again, which holds it
            // still through the loss: it stays the session's.
            QString why;
            QCOMPARE(s.db->mayWrite({ WrittenPage { patient, visit, plate, opened } }, why), !otherChanges);
            auto other = ost::studySession(server.port());
            QVERIFY(other);
            QVERIFY(other->get("/DEdid?cmd=lock&" + pageKeys).status != 200);
        }
        QVERIFY(server.clearLog());
        const bool saved = page.putRecord(patient, plate, visit, ours, opened);
        const QStringList log = requestLines(server);
        const QString read = QStringLiteral("GET /DEdid?cmd=getrecord&") + QString::fromLatin1(pageKeys);
        const QString write = QStringLiteral("POST /DEdid?cmd=putrecord&") + QString::fromLatin1(pageKeys);
        const QString relock = QStringLiteral("GET /DEdid?cmd=lock&") + QString::fromLatin1(pageKeys);
        QVERIFY2(log.contains(read), qPrintable(log.join(QLatin1Char('\n'))));
        // Held again since mayWrite: the write reads the page anew under it.
        QVERIFY2(log.indexOf(relock) < 0, qPrintable(log.join(QLatin1Char('\n'))));
        if (otherChanges) {
            QVERIFY(!saved);
            QCOMPARE(page.lastStatus, DB::pageWriteRefused);
            QVERIFY2(page.message.contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(page.message));
            QVERIFY2(!log.contains(write), qPrintable(log.join(QLatin1Char('\n'))));
            QCOMPARE(server.storedPage(pageKeys), held);
            // Asked again, it still stores nothing.
            QVERIFY(!page.putRecord(patient, plate, visit, ours, opened));
            QCOMPARE(server.storedPage(pageKeys), held);
            return;
        }
        QVERIFY2(saved, qPrintable(page.message));
        QVERIFY2(log.indexOf(read) < log.indexOf(write), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(storedFields().value(weightField), QStringLiteral("083.4"));
        // The copy was read under a hold that ended: found unchanged once, it
        // is not made good again. The next write made from it reads the page
        // anew too, under the lock the page holds, and is stored: what the
        // server holds is this session's own save.
        const QString next = recordWithWeight(QStringLiteral("083.5"));
        QVERIFY(server.clearLog());
        QVERIFY2(page.putRecord(patient, plate, visit, next, opened), qPrintable(page.message));
        const QStringList again = requestLines(server);
        QVERIFY2(again.contains(read) && again.indexOf(read) < again.indexOf(write) && again.indexOf(relock) < 0,
            qPrintable(again.join(QLatin1Char('\n'))));
        QCOMPARE(storedFields().value(weightField), QStringLiteral("083.5"));
    }

    // A save queued while an upload goes was let go under the lock the
    // session held then. The upload is refused, the connection ends, and the
    // session set up again takes every lock back: the lock was free between,
    // so the save queued across the resume is not sent, and says so; the
    // page keeps what the server held. Saved again, it reads the page anew
    // before it goes, and stores.
    void aSaveQueuedBeforeTheConnectionEndedIsNotSentAfterIt()
    {
        const QByteArray before = server.storedPage(pageKeys);
        const auto restore = keepsPageAsItIs();
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        EdcRequest page(s.db.get());
        page.setStudy(s.study.get());
        PageCopy opened;
        QVERIFY(openedUnderItsLock(page, opened));
        const QString ours = recordWithWeight(QStringLiteral("083.4"));
        QSignalSpy takenBack(s.db.get(), &DB::lockTakenBack);
        QSignalSpy lost(s.db.get(), &DB::lockLost);
        auto holder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(holder);
        QCOMPARE(holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status, 200);
        QVERIFY(server.clearLog());

        Collector save;
        bool queued = false;
        const QMetaObject::Connection during
            = connect(s.db.get(), &DB::uploadProgress, this, [&](quint16, qint64 sent, qint64) {
                  if (sent > 0 && !queued) {
                      queued = true;
                      s.db->putRecord(&save, patient, plate, visit, ours, opened);
                  }
              });
        QCOMPARE(answerOn(*s.db, [&](QObject *r) { return sendRefusedUpload(*s.db, r); }), 409);
        disconnect(during);
        QVERIFY2(queued, "no save was queued during the upload");
        QVERIFY2(save.waitFor(1, OST_WAIT_MS), "the save queued across the resume was not told");
        const QString notSent = save.got.first().message;
        QVERIFY2(save.got.first().status != 200 && notSent.startsWith(QLatin1String("Not sent"))
                && notSent.contains(QLatin1String("read anew")),
            qPrintable(notSent));
        QVERIFY(!takenBack.isEmpty());
        QVERIFY(lost.isEmpty());
        QCOMPARE(server.storedPage(pageKeys), before);
        const QStringList log = requestLines(server);
        QVERIFY2(log.filter(QStringLiteral("cmd=putrecord")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));

        // Saved again: read anew, then stored.
        QVERIFY(server.clearLog());
        QVERIFY2(page.putRecord(patient, plate, visit, ours, opened), qPrintable(page.message));
        const QStringList again = requestLines(server);
        const QString read = QStringLiteral("GET /DEdid?cmd=getrecord&") + QString::fromLatin1(pageKeys);
        const QString write = QStringLiteral("POST /DEdid?cmd=putrecord&") + QString::fromLatin1(pageKeys);
        QVERIFY2(again.indexOf(read) >= 0 && again.indexOf(read) < again.indexOf(write),
            qPrintable(again.join(QLatin1Char('\n'))));
        QCOMPARE(storedFields().value(weightField), QStringLiteral("083.4"));
    }

    // A lock the server refuses to the session set up anew costs that lock
    // alone: here, on a direct link where the ended session is gone at once,
    // the study view lists are taken back before the study tasks are
    // refused, and stay the session's on the same connection; the tasks are
    // free for another session.
    void aRefusedLockCostsThatLockAlone()
    {
        DB db;
        Collector c;
        QSignalSpy lost(&db, &DB::disconnected);
        QSignalSpy told(&db, &DB::resumeRefused);
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        const auto answer = [&db](const std::function<quint16(QObject *)> &ask) { return answerOn(db, ask); };
        QCOMPARE(answer([&db](QObject *r) { return db.lockStudyViewLists(r, 254); }), 200);
        QCOMPARE(answer([&db](QObject *r) { return db.lockStudyTasks(r, 254); }), 200);
        auto pageHolder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&" + pageKeys).status, 200);
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        QVERIFY(server.faultStatus(QStringLiteral("lockstudytasks"), 500, QStringLiteral("The store is busy")));
        QVERIFY(server.clearLog());

        // Refused at once, long before the link could take it all.
        QCOMPARE(answer([&db](QObject *r) { return sendRefusedUpload(db, r, patient, plate, visit); }), 409);
        QTRY_VERIFY2(!told.isEmpty(), "the refused lock was not told");
        QVERIFY2(told.first().first().toString().startsWith(QLatin1String("The lock of the study tasks of study 254")),
            qPrintable(told.first().first().toString()));
        const QStringList log = requestLines(server);
        const qsizetype tookLists = log.indexOf(QStringLiteral("GET /DEdid?cmd=lockstudyviewlists&study=254"));
        QVERIFY2(tookLists >= 0 && log.indexOf(QStringLiteral("GET /DEdid?cmd=lockstudytasks&study=254")) > tookLists,
            qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(answer([&db](QObject *r) { return db.enqueue(r, RequestPath("heartbeat")); }), 200);
        QVERIFY(lost.isEmpty());
        QVERIFY(db.connected);
        QVERIFY(server.clearFaults());
        QCOMPARE(other->get("/DEdid?cmd=lockstudyviewlists&study=254").status, 409);
        QCOMPARE(other->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(answer([&db](QObject *r) { return db.unlockStudyViewLists(r); }), 200);
        QCOMPARE(other->get("/DEdid?cmd=lockstudyviewlists&study=254").status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlockstudyviewlists").status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlockstudytasks").status, 200);
    }

    // A lock refused at one resume is no longer the session's: the link
    // lost a second time, the session set up again asks back the locks it
    // still holds (the view lists) and not the one refused before (the
    // study tasks), which it would otherwise take silently once free.
    void aLockRefusedAtOneResumeIsNotAskedAtTheNext()
    {
        DB db;
        Collector c;
        QSignalSpy told(&db, &DB::resumeRefused);
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        const auto answer = [&db](const std::function<quint16(QObject *)> &ask) { return answerOn(db, ask); };
        // Refused at once, long before the link could take it all: the
        // page is the site user's.
        const auto refusedUpload
            = [&] { return answer([&db](QObject *r) { return sendRefusedUpload(db, r, patient, plate, visit); }); };
        QCOMPARE(answer([&db](QObject *r) { return db.lockStudyViewLists(r, 254); }), 200);
        QCOMPARE(answer([&db](QObject *r) { return db.lockStudyTasks(r, 254); }), 200);
        auto pageHolder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&" + pageKeys).status, 200);
        QVERIFY(server.faultStatus(QStringLiteral("lockstudytasks"), 500, QStringLiteral("The store is busy")));
        QCOMPARE(refusedUpload(), 409);
        QTRY_VERIFY2(!told.isEmpty(), "the refused lock was not told");
        QCOMPARE(answer([&db](QObject *r) { return db.enqueue(r, RequestPath("heartbeat")); }), 200);

        QVERIFY(server.clearFaults());
        QVERIFY(server.clearLog());
        QCOMPARE(refusedUpload(), 409);
        QCOMPARE(answer([&db](QObject *r) { return db.enqueue(r, RequestPath("heartbeat")); }), 200);
        const QStringList log = requestLines(server);
        const qsizetype signedIn = std::find_if(log.cbegin(), log.cend(), [](const QString &line) {
            return line.startsWith(QLatin1String("GET /DEdid?cmd=authorize"));
        }) - log.cbegin();
        QVERIFY2(signedIn < log.size()
                && log.indexOf(QStringLiteral("GET /DEdid?cmd=lockstudyviewlists&study=254")) > signedIn,
            qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY2(log.filter(QStringLiteral("cmd=lockstudytasks")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(told.size(), 1);
        QVERIFY(db.connected);
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlockstudytasks").status, 200);
        QCOMPARE(answer([&db](QObject *r) { return db.unlockStudyViewLists(r); }), 200);
    }

    // An early refusal of a body (the page locked by another session) ends
    // the connection as a 408 does: the server passes over the rest of the
    // body as it comes, so the next request sent on it would be read as
    // body. The next heartbeat is answered on a session taken up again,
    // before the rest of the body could have gone through the hop at its
    // pace (minutes): it is waited for no longer than that, nor than the
    // suite's waiting checks wait.
    void anEarlyRefusalLeavesTheNextRequestItsOwn()
    {
        constexpr int pace = 5120;
        constexpr qint64 size = 1024 * 1024;
        qint64 taken = 0;
        HopSession s;
        QVERIFY2(s.open(server.port(), pace, pace), "no session through the hop");
        auto other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&" + pageKeys).status, 200);
        QObject::connect(
            &s.db, &DB::uploadProgress, [&taken](quint16, qint64 sent, qint64) { taken = qMax(taken, sent); });
        QCOMPARE(s.attach(int(size)), 409);
        const qint64 restMs = (size - taken) * 1000 / pace;
        QVERIFY2(restMs > 0, "the hop took the whole body before the refusal");
        QCOMPARE(s.heartbeat(int(qMin<qint64>(restMs, OST_WAIT_MS))), 200);
        QVERIFY(s.lost->isEmpty());
        QVERIFY(s.db.connected);
    }
};

OST_TEST(SessionResumeTest)

// Two clients of one login: what the one holds keeps the other's session,
// set up again after a refusal, from taking its locks back, and the
// server's refusal names the same login as for the ended session. The
// session set up anew asks again no longer than the ended one could last,
// nor than a body window and a request limit, and then goes on without the
// lock, saying so.
class SameLoginResumeTest : public VxServerTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }

    // The monitor's client holds the study tasks, and its attach to a page
    // another session holds is refused at once through a hop that buffers:
    // the ended session keeps the tasks while the hop hands on what it
    // took. Meanwhile the monitor's second client takes them as soon as
    // they are free, between two of the first client's asks. The first
    // client asks on till its bound, then gives the lock up: the heartbeat
    // queued behind fails as not sent, naming another session of the same
    // login, and the connection stays; the second client keeps the tasks.
    void anotherClientOfTheLoginHoldsTheLock()
    {
        constexpr int pace = 5120;
        HopSession s;
        QVERIFY2(s.open(server.port(), pace, pace), "no session through the hop");
        const QByteArray tasks = "/DEdid?cmd=lockstudytasks&study=254";
        QCOMPARE(s.answer([&s](QObject *r) { return s.db.lockStudyTasks(r, 254); }, OST_WAIT_MS), 200);
        auto pageHolder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&" + pageKeys).status, 200);
        auto second = ost::studySession(server.port());
        QVERIFY(second);
        QCOMPARE(second->get(tasks).status, 409);

        QSignalSpy told(&s.db, &DB::resumeRefused);
        QSignalSpy back(&s.db, &DB::lockTakenBack);
        QCOMPARE(s.attach(1024 * 1024), 409);
        Collector beat;
        s.db.enqueue(&beat, RequestPath("heartbeat"));
        // The first client has been refused the tasks by the ended session
        // and waits to ask again: nothing of it is on its way.
        QTRY_VERIFY2(
            s.db.http &&
                [&] {
                    const auto &queued = s.db.http->queued();
                    return std::any_of(queued.cbegin(), queued.cend(), [](const HttpsTransport::Request *r) {
                        return r->path.contains(QLatin1String("lockstudytasks"));
                    });
                }(),
            "the session set up anew never waited for the tasks");
        // Until the test goes back to its events the first client sends
        // nothing: the second takes the tasks once the ended session is
        // gone, before the first asks again.
        QDeadlineTimer free(OST_WAIT_MS);
        int status = 0;
        while ((status = second->get(tasks).status) == 409 && !free.hasExpired())
            QThread::msleep(50);
        QCOMPARE(status, 200);

        const qint64 boundMs = DB::endedSessionWaitMs(s.db.http->refusal());
        QVERIFY2(boundMs <= 90000, QByteArray::number(boundMs).constData());
        QVERIFY2(beat.waitFor(1, int(boundMs) + OST_WAIT_MS), "the heartbeat behind the session was never told");
        QCOMPARE(beat.got.first().status, 602);
        const QString message = beat.got.first().message;
        QVERIFY2(message.startsWith(QLatin1String("Not sent: the lock of the study tasks of study 254"))
                && message.contains(QLatin1String("\"Study tasks already locked by monitor\""))
                && message.contains(QLatin1String("Another session of the login \"monitor\"")),
            qPrintable(message));
        // The server answered: the connection and its session go on, and
        // the windows are told in the same words.
        QTRY_COMPARE(told.size(), 1);
        QVERIFY2(told.first().first().toString().contains(QLatin1String("Another session of the login \"monitor\"")),
            qPrintable(told.first().first().toString()));
        // Asked again and again, the tasks were never back: no window was
        // told they were.
        QVERIFY(back.isEmpty());
        QVERIFY(s.lost->isEmpty());
        QVERIFY(s.db.connected);
        QVERIFY(s.db.waitReason().isEmpty());
        QCOMPARE(s.heartbeat(OST_WAIT_MS), 200);
        // The second client's tasks are its own; given back, the first
        // client takes them.
        QCOMPARE(second->get("/DEdid?cmd=unlockstudytasks").status, 200);
        QCOMPARE(s.answer([&s](QObject *r) { return s.db.lockStudyTasks(r, 254); }, OST_WAIT_MS), 200);
        QCOMPARE(second->get(tasks).status, 409);
    }

    // A step the session set up anew asks again shows by its masked path
    // among the requests under way, as every step does: a lock whose path
    // carries a password parameter (here the study tasks, refused by the
    // ended session while the hop hands on what it took) shows "***".
    void aRetriedStepShowsNoPassword()
    {
        HopSession s;
        QVERIFY2(s.open(server.port(), 5120, 5120), "no session through the hop");
        const RequestPath tasks
            = RequestPath("lockstudytasks").num("study", 254u).text("password", QStringLiteral("Hidden254!"));
        QCOMPARE(s.answer([&](QObject *r) { return s.db.enqueue(r, tasks); }, OST_WAIT_MS), 200);
        auto pageHolder = ost::studySession(server.port(), siteUser, siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&" + pageKeys).status, 200);

        QCOMPARE(s.attach(1024 * 1024), 409);
        QTRY_VERIFY2_WITH_TIMEOUT(
            !s.db.waitReason().isEmpty(), "the session set up anew never asked for the tasks again", 30000);
        QStringList shown;
        for (const DBEvent *e : std::as_const(s.db.pending))
            shown << e->path;
        const QString all = shown.join(QLatin1Char('\n'));
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                     [](const QString &path) {
                         return path.contains(QLatin1String("cmd=lockstudytasks"))
                             && path.contains(QLatin1String("password=***"));
                     }),
            qPrintable(all));
        QVERIFY2(!all.contains(QLatin1String("Hidden254")), qPrintable(all));
    }
};

OST_TEST(SameLoginResumeTest)
#include "tst_sessionresume.moc"
