#include "DemoSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "batch/BatchList.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "model/Study.h"
#include "util/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// The files an unattended batch run writes where the user named them (its
// log, output retrieval file, HTML page and edit-check trace), on a disk
// that fills at the run's first write to disk, its second, and so on: each
// file is whole or keeps its old bytes, and the run names each one it could
// not write with the disk's cause. With room the same run writes them all.
class BatchFileWritesTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    QTemporaryDir dir;

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The run as the command line starts it, the trace asked for first.
    bool run(QString *said)
    {
        buildECschema(session.study.get());
        if (compile_edcec(session.study->editChecks, nullptr) != 0)
            return false;
        DEdavor d(true);
        if (!d.setTrace(1, file("keys.trace"), true) || !d.fromStudy(session.study.get()))
            return false;
        d.controlList()->setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
        const bool ran
            = d.setBatchOpt(file("keys.ctl"), QStringLiteral("keys"), QString(), file("keys.html")) && d.runBatchList();
        d.closeTrace();
        *said = d.getErrMesg() + QLatin1Char('\n') + d.takeUnwritten().join(QLatin1Char('\n'));
        return ran;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        EDC::setBatchEditMode(true);
        QVERIFY(ost::writeFileBytes(file("keys.ctl"), ost::keepingControl()));
    }

    void cleanupTestCase() { EDC::setBatchEditMode(false); }

    void eachFileOfARunIsWholeOrOld()
    {
        QString said;
        QVERIFY2(run(&said), qPrintable(said));
        const QByteArray keys = ost::fileBytes(file("keys.drf"));
        QVERIFY2(keys.contains("|    1|    2|"), keys);
        QList<ost::RunFile> files = ost::keepingRunFiles(dir.path(), keys);
        files << ost::RunFile { file("keys.html"), "the old page\n",
            [](const QByteArray &b) { return b.contains("<td>1001</td>") && b.trimmed().endsWith("</html>"); },
            QStringLiteral("Unable to save HTML output to '%1'.").arg(file("keys.html")) };
        files << ost::batchTraceFile(file("keys.trace"), "the old trace\n");
        const QStringList names = ost::filesIn(dir.path());
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the run never ended");
            for (const ost::RunFile &f : files)
                QVERIFY(ost::writeFileBytes(f.path, f.old));
            OutputFile::failWriteForTests(n);
            const bool ran = run(&said);
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            bool cut = false;
            const QString problem = ost::cutRunProblem(files, said, QStringLiteral("No space left on device"), &cut);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("write %1 failing: ").arg(n) + problem));
            QCOMPARE(ost::filesIn(dir.path()), names);
            QCOMPARE(cut, reached);
            QCOMPARE(ran, !reached);
            if (!reached)
                break;
        }
    }

    // A run with none of its files there yet, on a disk that takes nothing:
    // no file is left, not even an empty one, and each is named with the
    // cause. With room each is made; the log and retrieval file that are
    // not shared are the owner's alone, whatever the process lets others.
    void aRunOnAFullDiskMakesNoFile()
    {
        const QStringList made { QStringLiteral("keys.drf"), QStringLiteral("keys.html"), QStringLiteral("keys.trace"),
            QStringLiteral("keys.xml") };
        for (const QString &name : made)
            QFile::remove(dir.filePath(name));
        const mode_t mask = ::umask(022);
        const auto back = qScopeGuard([mask] { ::umask(mask); });
        QString said;
        OutputFile::failWriteForTests(1);
        const bool ran = run(&said);
        OutputFile::failWriteForTests(0);
        QVERIFY(!ran);
        QCOMPARE(ost::filesIn(dir.path()), QStringList { QStringLiteral("keys.ctl") });
        for (const QString &name : made)
            QVERIFY2(said.contains(QStringLiteral("'%1'").arg(dir.filePath(name))), qPrintable(said));

        QVERIFY2(run(&said), qPrintable(said));
        QCOMPARE(ost::filesIn(dir.path()), QStringList { QStringLiteral("keys.ctl") } + made);
        for (const char *name : { "keys.xml", "keys.drf" })
            QCOMPARE(QFile::permissions(file(name)) & ~(QFile::ReadUser | QFile::WriteUser),
                QFile::ReadOwner | QFile::WriteOwner);
    }
};

OST_TEST(BatchFileWritesTest)
#include "tst_batchfilewrites.moc"
