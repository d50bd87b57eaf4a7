/*
 * Drives the real interactive handler with small check programs and compares the trace files, log
 * lines, dialogs and answers that come out. Page::run() wraps a body in an edit named t, compiles
 * it and interprets it, while Windows records what the handler asks the user interface to do.
 * Settings such as page kind, procedure type and trace are made on the handler, not in the
 * program, so they hold over several runs until a test changes them. Trace lines may reach their
 * file some time after run() returns, which is why the tests poll for them.
 */
#include "OstTest.h"

#include "EcPageFixture.h"
#include "TestSupport.h"

#include "login/EdcUserPerm.h"
#include "net/DB.h"
#include "util/OutputFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ectest;

namespace {

struct Windows : RecordingDialogs
{
    bool batchShown = false;
    // A null name stands for no batch window at all; an empty but non-null string would still
    // count as a window.
    QString batchName = QStringLiteral("nightly");
    // Keeps one entry per call in order, so a test can see the steps in between and not just the
    // last state.
    QList<bool> clearEnabled;
    void setLogClearEnabled(bool on) override { clearEnabled << on; }
    void showNotice(const QString &title, const QString &t) override
    {
        shown << QStringLiteral("notice:%1:%2").arg(title, t);
    }
    bool isBatchWindowShown() override { return batchShown; }
    QString currentBatchName(bool &hasWindow) override
    {
        hasWindow = !batchName.isNull();
        return batchName;
    }
};

// The real interactive handler on a visible data page of the study.
struct Page
{
    DB db;
    RuntimeStudy study;
    Windows windows;
    EdcEC *ec = nullptr;
    Page()
    {
        resetLanguage();
        db.connected = true;
        db.userName = QStringLiteral("monitor");
        study.study.db = &db;
        buildECschema(&study.study);
        ec = freshHandlers();
        ec->setStudy(&study.study);
        ec->setWindows(&windows);
        ec->setPageKind(EC_PAGE_DATA);
    }
    // The handler outlives this page. Ending the trace here, before the members are destroyed,
    // means that the handler still has a live windows object to call while it closes.
    ~Page() { ec->setTrace(0, QString(), false); }
    // The body lands on the program's second line, which is why traced lines carry "[    2]".
    // Gives -1 if the program does not compile, and then shown keeps its old entries; otherwise
    // shown is emptied after compiling, so it holds only what the run itself says.
    int run(const QByteArray &body)
    {
        QByteArray program = encode("number x;\nedit t() { " + body + " }");
        if (compile_edcec(program, nullptr) != 0)
            return -1;
        windows.shown.clear();
        return interp("t");
    }
};

// A file that ends in a newline gives one last empty entry. A file that cannot be opened yet reads
// as a single empty line, so polling tests can call this before the trace exists.
QStringList lines(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

} // namespace

// The interactive handler's trace, messages and questions.
class EcInteractiveTest : public QObject
{
    Q_OBJECT
private slots:
    void traceFileStartsWithItsHeader()
    {
        Page p;
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.txt");
        p.ec->setTrace(2, path, true);
        QCOMPARE(exec_data.trace, 2);
        QCOMPARE(p.run("vxdebug(\"hi \", 3);"), 0);
        static const QRegularExpression header("^======= New edit check trace \\(level 2\\) started at "
                                               "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d =======$");
        // The lines reach the file once the check hands control back.
        QTRY_VERIFY_WITH_TIMEOUT(lines(path).filter("hi 3").size() == 1, 5000);
        QStringList l = lines(path);
        QVERIFY2(header.match(l.value(0)).hasMatch(), qPrintable(l.value(0)));
        QVERIFY(l.filter("hi 3").size() == 1);
        // A trace that goes to a file leaves no copy of its lines in the log.
        QVERIFY(p.windows.shown.filter("log").isEmpty());
        // Appending starts with an empty line before the new header.
        p.ec->setTrace(1, path, false);
        static const QRegularExpression second("^======= New edit check trace \\(level 1\\).*");
        // The index is -1 until the new header is written. It has to be above 1 because the first
        // header takes index 0 and an empty line comes directly before the second.
        QTRY_VERIFY_WITH_TIMEOUT(lines(path).indexOf(second) > 1, 5000);
        l = lines(path);
        QCOMPARE(l.value(l.indexOf(second) - 1), QString());
        // A file that cannot be opened switches the trace off, and says why.
        p.windows.shown.clear();
        // The directory "missing" was never made, so opening fails, and the level goes to 0
        // instead of the 3 asked for.
        p.ec->setTrace(3, dir.filePath("missing/trace.txt"), true);
        QCOMPARE(exec_data.trace, 0);
        QCOMPARE(p.windows.shown,
            QStringList { QStringLiteral("notice:Ostrella - Trace Edit Check Execution:Unable to write to trace file "
                                         "'%1'.\nNo such file or directory")
                              .arg(dir.filePath("missing/trace.txt")) });
    }

    // A trace longer than any buffer, on a disk that fills at its first
    // write, its second, and so on: the trace file keeps its old bytes (an
    // append is cut back to them), nothing is left beside it, and the notice
    // says the disk's cause; with room the whole trace is written.
    void aTraceTheDiskCannotHoldKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("written anew") << true;
        QTest::newRow("appended to") << false;
    }

    void aTraceTheDiskCannotHoldKeepsTheOldFile()
    {
        QFETCH(bool, overwrite);
        Page p;
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.txt");
        const QByteArray old("the old trace\n");
        // Each round restores the old file and lets the n-th write fail. If the whole trace took
        // three writes, rounds 1 to 3 would test a failure and round 4 would run through and end
        // the loop.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 50, "the trace never ended");
            QVERIFY(ost::writeFileBytes(path, old));
            p.windows.shown.clear();
            OutputFile::failWriteForTests(n);
            p.ec->setTrace(2, path, overwrite);
            const int ran = p.run("x = 0; while (x < 4000) { vxdebug(\"line of the trace \", x); x = x + 1; }");
            p.ec->setTrace(0, QString(), false);
            // Counted after the trace is closed, so that writes made while closing are included,
            // and before the fault is switched off.
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            // A full disk does not make the check itself fail: it still returns 0.
            QCOMPARE(ran, 0);
            QCOMPARE(ost::filesIn(dir.path()), QStringList { QStringLiteral("trace.txt") });
            const QStringList notices = p.windows.shown.filter(QStringLiteral("notice:"));
            // Fewer than n writes took place, so nothing failed. The old text must lead the file
            // only when appending, and the last line is 3999 because x counts from 0 and stops at
            // 4000.
            if (!reached) {
                QCOMPARE(notices, QStringList());
                const QByteArray whole = ost::fileBytes(path);
                QCOMPARE(whole.startsWith(old), !overwrite);
                QVERIFY2(whole.endsWith("line of the trace 3999\nfinished 't'\n"), whole.right(300).constData());
                break;
            }
            // One notice for the whole trace, however many of the 4000 lines were lost.
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().contains(QStringLiteral("Unable to write to trace file '%1'.").arg(path))
                    && notices.first().contains(QStringLiteral("No space left on device")),
                qPrintable(notices.first()));
            QCOMPARE(ost::fileBytes(path), old);
        }
    }

    // A trace appended to over two hand-backs of the page's checks holds
    // every line after each, in order, with the line another run traced
    // into the same file between them; closed with nothing new, it keeps a
    // line the other run wrote after the last hand-back.
    void aTraceOverTwoHandBacksKeepsEveryLine()
    {
        Page p;
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.txt");
        QVERIFY(ost::writeFileBytes(path, "the old trace\n"));
        // Opens the file by itself in append mode, as a separate run would, and succeeds only if
        // every byte was taken.
        const auto otherRun = [&path](const QByteArray &line) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size();
        };
        p.ec->setTrace(1, path, false);
        QCOMPARE(p.run("vxdebug(\"first check \", 1);"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lines(path).filter("first check 1").size() == 1, 5000);
        // Entries 0 to 2 are the old line, the empty line and the header, so the checks' own lines
        // start at 3.
        QStringList l = lines(path);
        QCOMPARE(l.value(0), QStringLiteral("the old trace"));
        QCOMPARE(l.value(1), QString());
        QVERIFY2(l.value(2).startsWith("======= New edit check trace (level 1)"), qPrintable(l.value(2)));
        QCOMPARE(l.mid(3), (QStringList { "starting 't'", " [    2]:first check 1", "finished 't'", "" }));
        QVERIFY(otherRun("another run's line\n"));
        QCOMPARE(p.run("vxdebug(\"second check \", 2);"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lines(path).filter("second check 2").size() == 1, 5000);
        l = lines(path);
        QCOMPARE(l.mid(3),
            (QStringList { "starting 't'", " [    2]:first check 1", "finished 't'", "another run's line",
                "starting 't'", " [    2]:second check 2", "finished 't'", "" }));
        QVERIFY(otherRun("the other run's last line\n"));
        p.ec->setTrace(0, QString(), false);
        l = lines(path);
        QCOMPARE(l.mid(l.size() - 3), (QStringList { "finished 't'", "the other run's last line", "" }));
        // Old line, empty line and header make 3, each check adds 3 for 6 more, the other run adds
        // 2, and the empty entry after the last newline makes 12. A line written or lost on
        // closing would change the count.
        QCOMPARE(l.size(), 12);
        QCOMPARE(p.windows.shown.filter(QStringLiteral("notice:")), QStringList());
    }

    void theLogCanBeClearedOnlyWhileTheTraceRunsIntoIt()
    {
        Page p;
        QTemporaryDir dir;
        // An empty path sends the trace to the log window instead of a file.
        p.ec->setTrace(1, QString(), false);
        QCOMPARE(p.windows.clearEnabled, (QList<bool> { true }));
        p.ec->setTrace(1, dir.filePath("trace.txt"), true);
        // Moving from the log to a file makes two calls, first on and then off; the last one is
        // what the user is left with.
        QCOMPARE(p.windows.clearEnabled, (QList<bool> { true, true, false }));
        p.ec->setTrace(0, QString(), false);
        QCOMPARE(p.windows.clearEnabled.last(), false);
    }

    void aBatchRunShowsTraceLinesAndItsNameOnlyWithItsWindow()
    {
        Page p;
        p.ec->setPageKind(EC_PAGE_BATCH);
        p.ec->setTrace(5, QString(), false);
        QCOMPARE(p.run("vxdebug(\"hi\", 1);"), 0);
        // The digit after "log" tells whether the log window is brought up with the line. value(0)
        // gives an empty string if nothing matched, so a lost line fails the comparison.
        QVERIFY(p.windows.shown.filter("hi").value(0).startsWith("log0:"));
        p.windows.batchShown = true;
        QCOMPARE(p.run("vxdebug(\"hi\", 1);"), 0);
        QVERIFY(p.windows.shown.filter("hi").value(0).startsWith("log1:"));
        p.ec->setTrace(0, QString(), false);
        // vxtask names the batch being run.
        QCOMPARE(p.ec->task_handler(1, 1001, 0, 1), QByteArray("nightly"));
        p.windows.batchName = QString(); // no batch window: no task set either
        QCOMPARE(p.ec->task_handler(1, 1001, 0, 1), QByteArray(""));
    }

    void messagesGoWhereTheirKindSays()
    {
        Page p;
        QCOMPARE(p.run("vxmessage(\"m\"); vxerror(\"e\"); vxwarning(\"w\"); vxdisplay(\"<table>x\"); "
                       "vxdisplay(\" <table>\"); zazura(\"h\");"),
            0);
        // The help text is absent because no field-entry check is running. One space before
        // "<table>" is enough to turn display1 into display0.
        QCOMPARE(p.windows.shown,
            (QStringList { "log1:m\n", "dialog113:Ostrella - vxerror: t:e", "dialog112:Ostrella - vxwarning: t:w",
                "display1:<table>x", "display0: <table>" }));
        p.ec->setProcType(1); // help lines only in field-entry checks
        p.run("zazura(\"h\");");
        QCOMPARE(p.windows.shown, (QStringList { "help:EC_HELP:h" }));
        // A queued page shows no dialog and does not pop the log up.
        p.ec->setTriggerRunning(true);
        p.run("vxmessage(\"m\"); vxerror(\"e\");");
        QCOMPARE(p.windows.shown, (QStringList { "log0:m\n" }));
        p.ec->setTriggerRunning(false);
        // Not active: a hidden page hears nothing.
        p.windows.visible = false;
        p.run("vxmessage(\"m\");");
        QVERIFY(p.windows.shown.isEmpty());
    }

    void questionsAndTools()
    {
        Page p;
        p.windows.yes = false;
        // Answering no makes vxask() return 2, which the program itself then logs.
        QCOMPARE(p.run("vxmessage(vxask(\"Go?\", 1, \"\", \"\"));"), 0);
        QCOMPARE(p.windows.shown, (QStringList { "ask:Ostrella - vxask: t:Go?", "log1:2\n" }));
        p.ec->setPageKind(EC_PAGE_BATCH); // the default answer without a dialog
        // The recorder would still answer no here, so a result of 1 can only be the default passed
        // in.
        QCOMPARE(p.ec->ask_handler("q", 1, "", ""), 1);
        QCOMPARE(p.ec->tool_handler("OSTRELLA"), 1);
        QCOMPARE(p.ec->tool_handler("DEdavor"), 0);
        // Back to a data page, since the next check expects its error in a dialog.
        p.ec->setPageKind(EC_PAGE_DATA);
        // The empty address is caught before anything is sent, and the dialog is the only entry.
        p.run("x = vxmail(\"\", \"r\", \"s\", \"m\");");
        QCOMPARE(p.windows.shown,
            (QStringList { "dialog113:Ostrella - vxerror: t:Edit check vxmail() error:\nNo mail address specified." }));
    }

    void sessionQuestions()
    {
        Page p;
        p.study.study.number = 254;
        EdcUserPerm perm(&p.study.study, QStringLiteral("monitor"));
        QString error;
        QFile f(QStringLiteral(OST_DEMO_SEED "/studies/254/perms/monitor.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(perm.loadXml(f.readAll(), false, error, nullptr));
        p.ec->setUserPerm(&perm);
        QCOMPARE(p.run("vxmessage(vxview(), \"/\", vxwhoami(), \"/\", vxrole(1001, 1, 1));"), 0);
        QCOMPARE(p.windows.shown, (QStringList { "log1:data/monitor/Monitor\n" }));
        QCOMPARE(p.ec->perms_handler(1001, 1, 1), 1);
        p.ec->setPageKind(EC_PAGE_FAX);
        QCOMPARE(p.ec->view_handler(), QByteArray("fax"));
        p.ec->setPageKind(EC_PAGE_BATCH);
        QCOMPARE(p.ec->view_handler(), QByteArray("batch"));
        p.ec->setPageKind(EC_PAGE_DATA);
        // Range and type texts are checked before the server is asked.
        QCOMPARE(p.run("vxmessage(vxmetastatus(\"1-x\", \"*\", \"ALL\", \"qcs\", \"1\", \"2\", \"3\"));"), 0);
        QCOMPARE(p.windows.shown,
            (QStringList { "dialog113:Ostrella - vxerror: t:Edit check vxmetastatus() error:<br>- invalid patients "
                           "specified<br>- invalid type specified",
                "log1:-1\n" }));
        // A hidden page answers nothing.
        p.windows.visible = false;
        QCOMPARE(p.ec->view_handler(), QByteArray(""));
        QCOMPARE(p.ec->perms_handler(1001, 1, 1), 0);
        // perm is declared after the page and so destroyed before it; the handler must not keep
        // pointing at it.
        p.ec->setUserPerm(nullptr);
    }

    void triggerRequestsAreChecked()
    {
        Page p;
        exec_data.key = 1001;
        // The seventh item is 1001, the same ID as exec_data.key, against which the trigger
        // requests are compared.
        const QByteArray record = "1|1|0000/0000001|254|1|3|1001|42.5|1/2|2||hello|1|c|m";
        auto run = [&](const QByteArray &body) {
            p.run(body);
            return p.windows.shown;
        };
        // Gives each run its own copy of the record and the key. The old copy is released with
        // free(), so the new one has to come from ec_strdup() and cannot be the literal; on the
        // first call a null pointer would do no harm.
        auto load = [&] {
            std::free(exec_data.data);
            exec_data.data = ec_strdup(record.constData());
            exec_data.key = 1001;
        };
        // Outside a plate-exit check nothing is queued or said.
        load();
        p.ec->setProcType(2);
        // Same request as the next one, with the invalid action 6, yet the result is a plain 0
        // without a complaint: the procedure type is looked at before the arguments.
        QCOMPARE(run("vxmessage(vxtrigger(1001, 4, 2, 1, 2, \"ALL\", 6));"), (QStringList { "log1:0\n" }));
        p.ec->setProcType(3);
        load();
        QCOMPARE(run("x = vxtrigger(1001, 4, 2, 1, 2, \"ALL\", 6);"),
            (QStringList { "log1:vxtrigger: invalid trigger action 6\n" }));
        load();
        QCOMPARE(run("x = vxtrigger(1001, 4, 2, 1, 2, \"ALL\", -1);"),
            (QStringList { "log1:vxtrigger: invalid trigger action -1\n" }));
        // Past the action test the message log no longer pops up.
        load();
        // Action 0 passes where 6 and -1 did not, so the request gets as far as the patient test,
        // where 1002 differs from the current 1001.
        QCOMPARE(run("x = vxtrigger(1002, 4, 2, 1, 2, \"ALL\", 0);"),
            (QStringList { "log0:vxtrigger: patient ID 1002 is not equal to current ID 1001\n" }));
        // Page's destructor does not touch exec_data, so the record and key are reset here and do
        // not reach the next test.
        reset_exec_data();
    }
};
OST_TEST(EcInteractiveTest)

#include "tst_ecinteractive.moc"
