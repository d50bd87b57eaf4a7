#include "OstTest.h"
#include "TestSupport.h"

#include <QProcess>

// The program itself starts, answers and ends: the smallest end-to-end proof
// that the binary links and runs on this machine.
class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void versionAnswersAndExits()
    {
        QProcess proc;
        proc.start(ost::buildDir() + QStringLiteral("/bin/ostrella"), { QStringLiteral("--version") });
        QVERIFY2(proc.waitForFinished(30000), "ostrella did not end");
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        QVERIFY(proc.readAllStandardOutput().startsWith("Ostrella "));
    }
};
OST_TEST(StartupTest)

#include "tst_startup.moc"
