#include "DemoSession.h"
#include "NetTestHelpers.h"
#include "OstTest.h"
#include "SessionLockCheck.h"
#include "VxServerTest.h"

#include "net/EdcRequest.h"
#include "net/LockHandle.h"

using namespace nettest;

// The fixtures' check of the session's locks: it finds a lock the stand-in
// holds for the session that no live handle holds, and one a live handle
// counts held that the stand-in does not, each named with the session; and
// it finds nothing where the two agree.
class LockInvariantTest : public VxServerTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }

    void namesEachLockTheTwoSidesDoNotShare()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), monitor, monitorPassword));
        quint16 port = 0;
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port), QString());
        QVERIFY(port != 0);

        // A page lock held through a handle; a patient lock whose last
        // handle ended while the stand-in refused its unlock.
        LockHandle page = EdcRequest(s.db.get()).takeLock(1003, 1, 2);
        LockHandle patient = EdcRequest(s.db.get()).takeLock(1004);
        QVERIFY(page.isHeld() && patient.isHeld());
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port), QString());
        QVERIFY(server.faultStatus(QStringLiteral("unlock"), 500, QStringLiteral("Busy")));
        patient.release();
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port),
            QStringLiteral("the stand-in holds the lock of patient 1004 for the session (monitor, port %1), which no "
                           "live handle holds")
                .arg(port));
        QVERIFY(server.clearFaults());
        patient = EdcRequest(s.db.get()).takeLock(1004);
        patient.release();
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port), QString());

        // A grant answered for the stand-in, as another server would, that
        // it never took.
        QVERIFY(server.faultStatusWhere(
            QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("1005"), 200, QStringLiteral("OK")));
        LockHandle unheld = EdcRequest(s.db.get()).takeLock(1005, 2);
        QVERIFY(unheld.isHeld());
        QVERIFY(server.clearFaults());
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port),
            QStringLiteral("a live handle holds the lock of patient 1005, visit 2 and the session (monitor, port %1) "
                           "counts it held, but the stand-in does not hold it")
                .arg(port));
        unheld.release();
        page.release();
        QCOMPARE(ost::sessionLockFaults(server, s.db.get(), QStringLiteral("the session"), port), QString());
    }
};
OST_TEST(LockInvariantTest)

#include "tst_lockinvariant.moc"
