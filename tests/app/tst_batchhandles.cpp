// The batch runs of the Data page hold their locks through handles of their
// own, through the real main window against the stand-in server, while the
// Data page holds patient 1001: Batch Validate of the open pages (1001's)
// and of a task set of 1002's pages, and Batch Sign of a task set of 1002's
// page. Each run ends as it may: it finishes, the server refuses its write,
// or a resume cut it (its first request held while an upload is refused, the
// session set up again refused 1001 and taking back the run's lock). After
// it another session gets the run's lock at once, the Data page's lock is
// still its own (no unlock of it went), and the page's ordinary save stores
// what was typed.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SharedLocksSteps.h"
#include "SignedDemo.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchSign.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/gui/BatchForm.h"
#include "widgets/ModalSeam.h"

#include <QAbstractButton>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sharedlocks;

class BatchHandlesTest : public FreshStoreRoadTest
{
    Q_OBJECT

    enum Run { ValidateOpen, ValidateTask, SignTask };
    enum End { Finishes, WriteRefused, ResumeStops };

private slots:
    void theRunsLockGoesWithItsEnd_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("end");
        const struct
        {
            const char *name;
            Run run;
        } runs[] = { { "Batch Validate of the open pages", ValidateOpen },
            { "Batch Validate of a task set", ValidateTask }, { "Batch Sign of a task set", SignTask } };
        const struct
        {
            const char *name;
            End end;
        } ends[] = { { "finishes", Finishes }, { "its write refused", WriteRefused },
            { "stopped by a resume", ResumeStops } };
        for (const auto &r : runs)
            for (const auto &e : ends)
                QTest::addRow("%s, %s", r.name, e.name) << int(r.run) << int(e.end);
    }

    void theRunsLockGoesWithItsEnd()
    {
        QFETCH(int, run);
        QFETCH(int, end);
        const ost::HangGuard guard(120, 10);
        if (run == SignTask) {
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));

        // The pages the run writes, and the lock it holds for them.
        const quint64 pid = run == ValidateOpen ? 1001 : 1002;
        const QByteArray runPage = run == SignTask ? "id=1002&visit=3&plate=2"
            : run == ValidateTask                  ? "id=1002&visit=1&plate=2"
                                                   : "id=1001&visit=1&plate=2";
        const QString runLock = (run == SignTask ? DB::lockPath(1002, 3, 2) : DB::lockPath(pid)).path();
        const QString pageLock = DB::lockPath(1001).path();
        // 1002's page: final to sign, incomplete to validate, at level 1.
        if (run == SignTask)
            QVERIFY(putVitals(v.w->study, vitals(1002, 3, 1, 1)));
        else
            attachsteps::chooseModeLevel(v.menu, EDC_WORK_EDIT, 1);
        if (run == ValidateTask)
            QVERIFY(attachsteps::storedByAnotherSession(server, "1002", runPage,
                "d|2|1|0000/0000000|254|2|1|1002|05/11/2026|70.0|120|35|0|2|monitor 26/11/02 10:00:00|monitor "
                "26/11/02 10:00:00|\r\n"));
        if (run != ValidateOpen) {
            const QString drf = home.filePath(QStringLiteral("task.drf"));
            QFile file(drf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#monitor 26/11/02|Batch\n#Id|Visit|Plate|Image|Optional Text\n"
                + (run == SignTask ? QByteArray("1002|3|2||\n") : QByteArray("1002|1|2||\n")));
            file.close();
            QVERIFY(attachsteps::chooseTaskFile(*v.w, v.form, drf));
        }
        const QByteArray before = server.storedPage(runPage);
        QVERIFY2(!before.isEmpty(), runPage.constData());

        // The Data page holds 1001 with its baseline vital signs open.
        const QByteArray keys = "id=1001&visit=1&plate=2";
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
        QCOMPARE(ost::anotherSessionAsks(server.port(), pageLock), 409);

        QStringList shown;
        ModalSeam::clear();
        ModalSeam::setOnShown(
            [&](const QString &dialog) { shown << dialog + QLatin1String(": ") + ModalSeam::lastText(); });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QSignalSpy lost(v.db, &DB::lockLost);
        QSignalSpy tookBack(v.db, &DB::lockTakenBack);
        std::unique_ptr<ost::VxHttpClient> siteUser;
        QObject upload;
        int step = 0;
        QTimer poll;
        if (end == WriteRefused)
            QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        if (end == ResumeStops) {
            // The run's first request is held while an upload is refused;
            // the session set up again is refused 1001.
            siteUser = attachsteps::siteUserHolding(server, "id=1005&visit=1&plate=3");
            QVERIFY(siteUser);
            QVERIFY(server.faultStall(QStringLiteral("getrecord"), 3000));
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, this, [&] {
                if (step != 0 || !server.requestLog().contains(QByteArray("cmd=getrecord&" + runPage)))
                    return;
                step = 1;
                server.clearFaults();
                server.faultStatusWhere(QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("1001"), 500,
                    QStringLiteral("The store is busy"));
                attachsteps::sendRefusedUpload(v.db, &upload, 1005, 1, 3);
            });
            poll.start();
        }
        QVERIFY(server.clearLog());
        QVERIFY(run == SignTask ? attachsteps::signOpenPages(*v.w, 3, true)
                                : attachsteps::validateOpenPages(*v.w, 3, run == ValidateTask));
        poll.stop();
        if (end == ResumeStops) {
            QVERIFY2(step == 1, "the run's first request was never asked");
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return std::any_of(lost.cbegin(), lost.cend(),
                        [&](const QList<QVariant> &l) { return l.first().toString() == pageLock; });
                },
                OST_WAIT_MS));
            server.clearFaults();
        }
        server.clearFaults();
        const QString said = shown.join(QLatin1Char('\n'));

        // What the run did, as the store holds it.
        const QByteArray after = server.storedPage(runPage);
        if (end == Finishes) {
            QVERIFY2(after.left(after.indexOf('\n')).split('|').value(2) == "3",
                qPrintable(said + QString::fromLatin1(after)));
        } else {
            QCOMPARE(after, before);
            if (end == ResumeStops)
                QVERIFY2(said.contains(QLatin1String("stopped at record")), qPrintable(said));
        }

        // The run's lock went with its end: another session gets it at
        // once (where it is not the Data page's own).
        if (run != ValidateOpen)
            QVERIFY2(QTest::qWaitFor([&] { return ost::anotherSessionAsks(server.port(), runLock) == 200; }, 10000),
                qPrintable(runLock + QLatin1Char('\n') + QString::fromUtf8(server.requestLog())));
        QVERIFY(QTest::qWaitFor([&] { return v.db->lockHandles(runLock) == (run == ValidateOpen ? 1 : 0); }, 10000));
        // The Data page's lock is its own still: no unlock of it went, and
        // where the server holds it for the session another is refused it.
        QVERIFY2(unlocksOf(server.requestLog(), pageLock).isEmpty(), server.requestLog().constData());
        QCOMPARE(v.db->handledLocks(), QStringList { pageLock });
        if (end != ResumeStops)
            QCOMPARE(ost::anotherSessionAsks(server.port(), pageLock), 409);

        // The page's ordinary save stores what is typed on it.
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("83")));
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (run == SignTask)
            attachsteps::answerPassword();
        v.form->slotSaveIncomplete();
        const QByteArray saved = server.storedPage(keys);
        QVERIFY2(saved.contains("|083.0|"), saved.constData());
        QCOMPARE(ost::anotherSessionAsks(server.port(), pageLock), 409);
        if (run != ValidateOpen)
            QCOMPARE(ost::anotherSessionAsks(server.port(), runLock), 200);
    }
};
OST_TEST(BatchHandlesTest)

#include "tst_batchhandles.moc"
