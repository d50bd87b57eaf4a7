#include "OstTest.h"

#include "EcPageFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ectest;

// What the handler loads into the interpreter for a page and a field, and
// how it runs a procedure's calls.
class EcPageRuntimeTest : public QObject
{
    Q_OBJECT
private slots:
    void workRecordComesFromTheEditors()
    {
        PageBench b;
        b.at(11)->value = QStringLiteral("bye");
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        QCOMPARE(QByteArray(exec_data.data), QByteArray("1|1|0000/0000001|254|1|3|1001|42.5|1/2|2||bye|1|c|m|"));
        QCOMPARE(QByteArray(exec_data.orig), QByteArray(kPageRecord).chopped(1));
        QCOMPARE(exec_data.key, uint64_t(1001));
        QCOMPARE(exec_data.visit, 3);
        QCOMPARE(exec_data.plate, 1);
        QCOMPARE(exec_data.field, 7);
        QCOMPARE(exec_data.first_field, 5);
        QCOMPARE(exec_data.level, 1);
        QCOMPARE(QByteArray(exec_data.module), QByteArray("DEMO"));
        // A new record: no stored copy, status 0 at the head outside plate exit.
        b.record->isNew = true;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(1));
        QCOMPARE(QByteArray(exec_data.orig), QByteArray(""));
        QVERIFY(QByteArray(exec_data.data).startsWith("0|1|"));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(3));
        QVERIFY(QByteArray(exec_data.data).startsWith("3|"));
    }

    void fieldsOfAFaxPageGiveTheKeys()
    {
        PageBench b;
        b.page.kind = EC_PAGE_FAX;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.at(5)->value = QStringLiteral("9");
        b.at(6)->value = QStringLiteral("2002");
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        QCOMPARE(exec_data.visit, 9);
        QCOMPARE(exec_data.key, uint64_t(2002));
    }

    void plateExitLevel_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("saveStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("expected");
        // Record level 2, page sign level 4.
        QTest::newRow("changed final, edit") << true << 1 << 1 << 2 << 1 << 2;
        QTest::newRow("changed final, modify") << true << 1 << 1 << 2 << 2 << 4;
        QTest::newRow("changed final, pending record") << true << 2 << 3 << 2 << 1 << 4;
        QTest::newRow("changed pending, edit") << true << 3 << 1 << 2 << 1 << 2;
        QTest::newRow("changed pending, not pending") << true << 3 << 1 << 2 << 2 << 4;
        QTest::newRow("changed pending, pending level 0") << true << 3 << 3 << 0 << 2 << 0;
        QTest::newRow("changed pending, pending level 2") << true << 3 << 3 << 2 << 2 << 4;
        QTest::newRow("unchanged validate") << false << 1 << 1 << 2 << 3 << 4;
        QTest::newRow("unchanged validate pending level 0") << false << 3 << 1 << 0 << 3 << 0;
        QTest::newRow("unchanged edit") << false << 1 << 1 << 2 << 1 << 2;
    }
    void plateExitLevel()
    {
        QFETCH(bool, changed);
        QFETCH(int, saveStatus);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(int, work);
        QFETCH(int, expected);
        PageBench b;
        const QString line
            = QStringLiteral("%1|%2|0000/0000001|254|1|3|1001|42.5|1/2|2||hello|1|c|m").arg(status).arg(level);
        b.load(line.toUtf8().constData());
        Record copy(LocalLine::ofFile(line));
        if (!changed)
            b.record->setNewRecPtr(&copy);
        b.page.work = work;
        b.page.sign = 4;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.ec->setSaveStatus(saveStatus);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(3));
        QCOMPARE(QByteArray(exec_data.data).left(4), QStringLiteral("%1|%2|").arg(saveStatus).arg(expected).toUtf8());
        b.record->setNewRecPtr(nullptr);
    }

    void proceduresRunInTurn()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { vxmessage(\"a\"); }\n"
                          "edit stop() { vxmessage(\"stop\"); exit; }\n"
                          "edit VXopen_study() { vxmessage(\"open\"); }\n"));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        // The open procedures run only as such; a failing call does not stop the next.
        b.ec->execProc(QStringLiteral("a, VXopen_study, nosuch, a"), EC_ProcType(2));
        QCOMPARE(b.page.shown.filter(QRegularExpression("^log1:a")).size(), 2);
        QCOMPARE(b.page.shown.filter("dialog113").size(), 1);
        QCOMPARE(b.page.shown.filter("open").size(), 0);
        b.page.shown.clear();
        QCOMPARE(b.ec->execProc(QStringLiteral("stop, a, a"), EC_ProcType(2)), int(EX_STOP));
        QCOMPARE(b.page.shown, (QStringList { "log1:stop\n" }));
        // Plate entry only when the record allows it; field checks regardless.
        b.ec->setRecord(b.record, b.page.canvas(), false);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(0));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(0));
        QVERIFY(b.page.shown.isEmpty());
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(1));
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(1));
        QCOMPARE(b.page.shown.size(), 1);
        // A lost record loads nothing and runs nothing.
        b.load("0|1|0000/0000001|254|1|3|1001|42.5|1/2|2||hello|1|c|m|");
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        QCOMPARE(b.ec->execProc(QStringLiteral("a"), EC_ProcType(2)), 0);
        QVERIFY(b.page.shown.isEmpty());
    }

    // Each field's procedure text runs its own checks, whichever text ran
    // before it, the same text again included.
    void procedureTextsAlternate()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { vxmessage(\"a\"); }\n"
                          "edit b() { vxmessage(\"b\"); }\n"));
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        const QList<QPair<QString, QStringList>> runs {
            { QStringLiteral("a"), { "log1:a\n" } },
            { QStringLiteral("b, a"), { "log1:b\n", "log1:a\n" } },
            { QStringLiteral("b, a"), { "log1:b\n", "log1:a\n" } },
            { QStringLiteral("a"), { "log1:a\n" } },
            { QString(), {} },
            { QStringLiteral("b"), { "log1:b\n" } },
        };
        for (const auto &run : runs) {
            b.page.shown.clear();
            b.ec->execProc(run.first, EC_ProcType(2));
            QCOMPARE(b.page.shown, run.second);
        }
    }

    void queuedPagesAndBatchRunOnlyTheirChecks()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { vxmessage(\"a\"); NOTE = \"a\"; }\n"
                          "edit b() { vxmessage(\"b\"); NOTE = \"b\"; }\n"));
        TrigData entry(1001, 3, 1, 1, 1, QStringLiteral("b"), 0);
        b.page.trig = &entry;
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(3));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a,b(),a"), EC_ProcType(3));
        // A queued page keeps the log from popping up.
        QCOMPARE(b.page.shown,
            (QStringList { "log0:b\n", "resolve0:11,EC set value,3", "reason0:11,Set by edit check b(),0" }));
        b.page.trig = nullptr;
        b.page.kind = EC_PAGE_BATCH;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.ec->setBatchEditList({ QStringLiteral("a") });
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a,b"), EC_ProcType(2));
        QCOMPARE(QString::fromUtf8(exec_data.data).section(QLatin1Char('|'), 11, 11), QStringLiteral("a"));
        // A close request does not stop the batch page.
        b.ec->closestudy_handler("");
        QVERIFY(!b.ec->isEcCloseStudy());
    }

    void closeRequestStopsTheRun()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { vxclosestudy(\"bye\"); vxmessage(\"after\"); }\n"
                          "edit b() { vxmessage(\"b\"); }\n"));
        QSignalSpy closing(b.ec, &EdcEC::EcCloseStudy);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a,b"), EC_ProcType(2));
        QCOMPARE(b.page.shown, (QStringList { "notice:Ostrella - vxclosestudy:bye" }));
        QCOMPARE(closing.size(), 1);
        QVERIFY(b.ec->isEcCloseStudy());
        QVERIFY(!b.ec->isWindowActive());
        QCOMPARE(b.ec->execProc(QStringLiteral("b"), EC_ProcType(2)), 0);
        // The default text, and the session end.
        PageBench c;
        QSignalSpy logout(c.ec, &EdcEC::EcLogoutSession);
        c.ec->logout_handler("");
        QCOMPARE(c.page.shown,
            (QStringList {
                "notice:Ostrella - vxlogout:Your current session will be closed by edit check vxlogout()." }));
        QCOMPARE(logout.size(), 1);
        QCOMPARE(c.ec->view_handler(), QByteArray(""));
    }

    void movesAfterTheProcedure()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { vxmoveto(SEX); }\n"));
        EDC::setEcDirection(-1);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(2));
        QCOMPARE(b.page.shown, (QStringList { "move:9,-1" }));
        // After a mouse click into the field a field check does not move.
        EDC::setEcDirection(0);
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(2));
        QVERIFY(b.page.shown.isEmpty());
        // Nor does a plate-exit check.
        EDC::setEcDirection(1);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(3));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(3));
        QVERIFY(b.page.shown.isEmpty());
    }

    void traceLinesOfARecord()
    {
        PageBench b;
        QVERIFY(b.compile("edit a() { }\n"));
        b.ec->setTrace(1, QString(), false);
        b.ec->setFieldWidget(b.widget(6), EC_ProcType(1));
        b.page.shown.clear();
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(1));
        QCOMPARE(b.page.shown.value(0), QStringLiteral("log1:\n> ID=1001, visit=3, plate=1\n"));
        QVERIFY2(b.page.shown.value(1).startsWith("log1:> Field Enter 7 "), qPrintable(b.page.shown.value(1)));
        // The header comes once per record.
        b.page.shown.clear();
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.ec->execProc(QStringLiteral("a"), EC_ProcType(2));
        QVERIFY(b.page.shown.filter("ID=").isEmpty());
        QVERIFY(b.page.shown.value(0).startsWith("log1:> Field Exit 8 "));
    }

    void openProcedures()
    {
        PageBench b;
        QVERIFY(b.compile(
            "number x;\nedit VXopen_study() { vxmessage(vxview(), \"/\", vxmode(), \"/\", vxentrypoint()); }\n"
            "edit VXopen_patient_binder() { vxmessage(\"binder\"); "
            "x = vxtrigger(1001, 4, 1, 1, 1, \"ALL\", 0); }\n"));
        QTemporaryDir dir;
        b.ec->setTrace(1, dir.filePath("t.txt"), true);
        b.page.shown.clear();
        b.ec->execOpenStudy(true);
        QCOMPARE(b.page.shown, (QStringList { "log1:data/view/OPEN_STUDY\n" }));
        QCOMPARE(exec_data.data_len, 0);
        b.page.shown.clear();
        b.ec->execOpenBinder(1001, false);
        QCOMPARE(b.page.shown, (QStringList { "log1:binder\n" }));
        QCOMPARE(exec_data.key, uint64_t(1001));
        b.ec->setTrace(0, QString(), false);
        QFile f(dir.filePath("t.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("> VXopen_study:\n"));
        QVERIFY(text.contains("\n> VXopen_patient_binder ID=1001:\n"));
        // Not on the batch page.
        b.page.kind = EC_PAGE_BATCH;
        b.ec->setRecord(b.record, b.page.canvas(), true);
        b.page.shown.clear();
        QCOMPARE(b.ec->execOpenBinder(1001, true), 0);
        QVERIFY(b.page.shown.isEmpty());
    }
};
OST_TEST(EcPageRuntimeTest)

#include "tst_ecpage.moc"
