/*
 * Checks what a runner does around a run: accepting or refusing a study, and opening and closing
 * the trace file. Ready builds a study with chosen permissions and edit checks and resets the
 * global handlers; a test then makes a runner and calls fromStudy, which has to succeed before the
 * trace is set up. When it refuses, its error text is also what a later runBatch reports.
 */
#include "OstTest.h"

#include "../editcheck/EcRuntimeFixture.h"

#include "batch/BatchCriteria.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "login/EdcUserPerm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ectest;

namespace {

// The runtime study with the user's roles as the server gives them and
// the edit checks compiled from `source`.
struct Ready
{
    // The runner is given a pointer to this study, so a Ready must outlive its runner. Tests
    // declare it first, as locals are destroyed in reverse order.
    RuntimeStudy rs;

    Ready(const QString &tabs, const QString &tools, const QByteArray &source)
    {
        resetLanguage();
        // Both handlers are globals that an earlier test may have left behind. They are set to
        // null after the delete, so that no stale pointer is used or deleted again.
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = nullptr;
        batch_handler = nullptr;
        // The schema comes before compiling, because checks refer to the study's fields by name,
        // such as AGE.
        buildECschema(&rs.study);
        // An empty source stays an empty program, which gives the study without edit checks.
        QByteArray program = source.isEmpty() ? QByteArray() : encode(source);
        compile_edcec(program, nullptr);
        rs.study.editChecks = source;
        rs.study.number = 254;
        // The old permission object is deleted before its pointer is overwritten, or it would
        // leak.
        delete rs.study.userPerm;
        rs.study.userPerm = new EdcUserPerm(&rs.study, QStringLiteral("jo"));
        // Only tabs and tools vary between rows; the other rights are fixed. Tabs 1-28 with tools
        // 9 give an OSTTABS element of 1-28 followed by a TOOLS element of 9. With no tools, that
        // element is left out altogether.
        QString xml = QStringLiteral(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS>"
            "<OSTTABS>%1</OSTTABS>%2</PERMREC></VESSARO>")
                          .arg(tabs, tools.isEmpty() ? QString() : QStringLiteral("<TOOLS>%1</TOOLS>").arg(tools));
        QString error;
        rs.study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
    }
};

} // namespace

// Readying a runner for a study, with the refusals that stop a run before
// any record, and the trace file of its edit checks.
class BatchReadyTest : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("tools");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");

        const QByteArray checks = "edit a() { }";
        // The Batch Edits tab is tab 29; the batch tool is tool 9.
        QTest::newRow("batch tab") << "1-31"
                                   << "" << false << checks << "";
        // Either right is enough: the tabs stop short of 29, and tool 9 makes up for it.
        QTest::newRow("batch tool") << "1-28"
                                    << "9" << false << checks << "";
        // Tab 29 and tool 9 are both left out while their neighbours are granted, so a range read
        // one too wide would show.
        QTest::newRow("no batch right") << "1-28,30-31"
                                        << "1-8" << false << checks
                                        << "You do not have permission to run this program.";
        QTest::newRow("read-only") << "1-31"
                                   << "" << true << checks << "Study '254' is in Read-Only mode.";
        QTest::newRow("no checks") << "1-31"
                                   << "" << false << QByteArray() << "Study without edit check defined.";
        QTest::newRow("compile errors") << "1-31"
                                        << "" << false << QByteArray("edit a() { AGE = ; }")
                                        << "Edit checks compiled with 1 errors";
    }

    void refusals()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, tools);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        Ready r(tabs, tools, source);
        // Set before fromStudy, which refuses a read-only study.
        r.rs.study.studyReadOnly = readOnly;
        DEdavor runner(false);
        // An empty message stands for an accepted study, so it gives both the expected return
        // value and the branch below.
        QCOMPARE(runner.fromStudy(&r.rs.study), message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(runner.getErrMesg(), QString());
            QVERIFY(runner.batchEdit());
            // The runner works with the global handler, not with one of its own.
            QCOMPARE(runner.batchHandler(), batch_handler);
            return;
        }
        QVERIFY2(runner.getErrMesg().startsWith(message), qPrintable(runner.getErrMesg()));
        // A run asked of a runner that was refused stops before any record,
        // with the refusal's text.
        QTemporaryDir dir;
        Batch b(1);
        b.name = QStringLiteral("b");
        auto *criteria = new BatchCriteria;
        criteria->plates = QStringLiteral("1");
        b.setCriteria(criteria);
        BatchLog log;
        // A failure is -1, which keeps it apart from 0, the result of a run that matches no
        // record.
        QCOMPARE(runner.runBatch(&b, nullptr, &log, false), -1);
        QVERIFY2(runner.getErrMesg().startsWith(message), qPrintable(runner.getErrMesg()));
        QVERIFY(runner.getBatchKeyList()->isEmpty());
    }

    void noStudy()
    {
        DEdavor runner(false);
        QVERIFY(!runner.fromStudy(nullptr));
        // Compiling needs a study as well, so it fails after the refused null.
        QVERIFY(!runner.compile(false));
        QCOMPARE(runner.getErrMesg(), QStringLiteral("Study has not yet open."));
    }

    // The column kept is what trace.txt must hold at the end. Level 0 and an empty name mean that
    // no trace is wanted: setTrace returns false but sets no error.
    void traceFile_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("kept");
        // Why a file that cannot be opened could not.
        QTest::addColumn<QString>("cause");

        QTest::newRow("overwrite") << 1 << "trace.txt" << true << true << QByteArray() << QString();
        QTest::newRow("append") << 9 << "trace.txt" << false << true << QByteArray("earlier\n") << QString();
        QTest::newRow("level 0") << 0 << "trace.txt" << true << false << QByteArray("earlier\n") << QString();
        QTest::newRow("no name") << 1 << "" << true << false << QByteArray("earlier\n") << QString();
        QTest::newRow("missing folder") << 1 << "missing/trace.txt" << true << false << QByteArray("earlier\n")
                                        << QStringLiteral("No such file or directory");
        QTest::newRow("a folder") << 1 << "." << true << false << QByteArray("earlier\n")
                                  << QStringLiteral("Is a directory");
    }

    void traceFile()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(bool, overwrite);
        QFETCH(bool, on);
        QFETCH(QByteArray, kept);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // Written in every row, even where the trace is asked for elsewhere, so that a file
        // touched by mistake shows.
        const QString earlier = dir.filePath(QStringLiteral("trace.txt"));
        {
            // The block closes the file, which flushes the line before setTrace opens the same
            // path.
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\n");
        }
        Ready r(QStringLiteral("1-31"), QString(), "edit a() { }");
        DEdavor runner(false);
        QVERIFY(runner.fromStudy(&r.rs.study));
        // An empty name is passed on as it is; filePath would turn it into the folder's own path
        // and so into another row's case.
        const QString path = name.isEmpty() ? name : QDir(dir.path()).filePath(name);
        QCOMPARE(runner.setTrace(level, path, overwrite), on);
        // The handler traces only when the file is open.
        QCOMPARE(runner.batchHandler()->traceLevel() > 0, on);
        // Only a wanted trace that did not open is an error: level 0 gives false,
        // missing/trace.txt at level 1 gives true.
        const bool unwritable = level > 0 && !name.isEmpty() && !on;
        QCOMPARE(runner.getErrMesg(),
            unwritable ? QStringLiteral("Unable to write to trace file '%1'.\n%2").arg(path, cause) : QString());
        // Closing comes before the file is read back. It is called even when no trace was opened,
        // and the level must be 0 either way.
        runner.closeTrace();
        QCOMPARE(runner.batchHandler()->traceLevel(), 0);
        QCOMPARE(runner.takeUnwritten(), QStringList());
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After an overwrite the file exists but is empty: opening cleared it and no check has
        // run.
        QCOMPARE(f.readAll(), kept);
    }

    void emptyTraceRemovedWhenStandAlone()
    {
        // The unattended client leaves no empty trace file behind; the
        // interactive one keeps the file the user named.
        for (const bool standalone : { true, false }) {
            // A new folder for each pass, so the file found at the end cannot come from the pass
            // before.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("trace.txt"));
            Ready r(QStringLiteral("1-31"), QString(), "edit a() { }");
            DEdavor runner(standalone);
            QVERIFY(runner.fromStudy(&r.rs.study));
            QVERIFY(runner.setTrace(1, path, true));
            runner.closeTrace();
            QCOMPARE(QFile::exists(path), !standalone);
        }
    }
};

OST_TEST(BatchReadyTest)
#include "tst_batchready.moc"
