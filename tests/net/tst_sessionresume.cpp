#include "OstTest.h"

#include "NetTestHelpers.h"
#include "ThrottleHop.h"

#include "net/EdcRequest.h"
#include "net/RequestPath.h"

#include <QSignalSpy>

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
                    visit, QByteArray(size, 'x'));
            },
            30000);
    }
    int heartbeat(int waitMs)
    {
        return answer([this](QObject *r) { return db.enqueue(r, RequestPath("heartbeat")); }, waitMs);
    }
};

} // namespace

// A session taken up again after the server refused an upload, through a
// hop that buffers as an ordinary one does: the session the ended
// connection held lasts until the hop has handed on what it took, and the
// new one takes its locks back once it is gone. A session that cannot be
// taken up again sends nothing the user queued behind it.
class SessionResumeTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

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
        fields[weightField] = weight;
        return fields.join(QLatin1Char('|')) + QStringLiteral("\r\n");
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(trustServer());
    }

    void cleanup()
    {
        server.clearFaults();
        QVERIFY(limits(defaultLimits));
    }

    // As monitor, a weight typed on a locked page, then a 9 MB document
    // attached through a 5 KiB/s hop that buffers: the server cuts the body
    // for its pace, the hop still hands on what it took, and the session of
    // the ended connection holds the page's lock until it has (some 20 s
    // for the 80 to 120 KB an ordinary hop takes). The session taken up
    // again waits for the lock, the save behind it, which then stores the
    // weight once, and the new session holds the page.
    void aRefusedUploadThroughAHopThatBuffers()
    {
        HopSession s;
        QVERIFY2(s.open(server.port(), 5120, 5120), "no session through the hop");
        EdcRequest page(&s.db);
        QVERIFY(page.lock(patient, visit, plate));
        QVERIFY(limits("bodywindow=2000"));
        QVERIFY(server.clearLog());

        QCOMPARE(s.attach(9 * 1024 * 1024), 408);
        {
            // The close is late: the ended connection's session still holds
            // the page.
            auto other = ost::studySession(server.port());
            QVERIFY(other);
            QCOMPARE(other->get("/DEdid?cmd=lock&" + pageKeys).status, 409);
        }

        QVERIFY2(page.putRecord(patient, plate, visit, recordWithWeight(QStringLiteral("083.4"))),
            qPrintable(QStringLiteral("the save after the refusal: %1 %2").arg(page.lastStatus).arg(page.message)));
        QCOMPARE(storedFields().value(weightField), QStringLiteral("083.4"));
        const QStringList log = requestLines(server);
        const QString save = QStringLiteral("POST /DEdid?cmd=putrecord&") + QString::fromLatin1(pageKeys);
        QCOMPARE(log.count(save), 1);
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

};

OST_TEST(SessionResumeTest)
#include "tst_sessionresume.moc"
