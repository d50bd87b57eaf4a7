#include "ListFixture.h"
#include "OstTest.h"
#include "ValidateMode.h"

#include "entry/EDC.h"
#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Record.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace listtest;

// The List tab's QC report pages in validate mode across a connection set
// up again whose lock of the page the server refused: the next save takes
// the lock again and reads the page anew, and stores nothing over a page
// another session changed meanwhile.
class ListResumeTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session monitor;

    // The tab in validate mode at level 3 with the report's row open, its
    // page locked for the list.
    void openInValidateMode(ListForm &tab, long long report)
    {
        tab.slotAboutToChange(tab.plateItem(501));
        QVERIFY(tab.recordTable()->selectRecord(report, 1, 501, 0, 0));
        answerLevelDialog(tab, 3);
        tab.slotChangeLevel();
        QCOMPARE(tab.workMode(), 3);
        QVERIFY(tab.recordTable()->selectRecord(report, 1, 501, 0, 0));
        QVERIFY(tab.recordTable()->dataSource()->isLocked(report, 1, 501));
    }

    // An upload the server refuses at once (the page it goes to is another
    // session's) ends the monitor's connection, and the session set up
    // again is refused the report's lock.
    void loseTheLock(long long report)
    {
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(server.port(), nettest::siteUser, nettest::siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QVERIFY(server.faultStatus(QStringLiteral("lock"), 500, QStringLiteral("The store is busy")));
        auto faults = qScopeGuard([this] { server.clearFaults(); });
        QSignalSpy lockLost(&monitor.db, &DB::lockLost);
        Collector attach;
        monitor.db.attachSecondary(
            &attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1, QByteArray(64 << 20, 'x'),
            PageCopy());
        QTRY_VERIFY2_WITH_TIMEOUT(!lockLost.isEmpty(), "the session set up again was never refused the report", 60000);
        QCOMPARE(lockLost.first().first().toString(), DB::lockPath(quint64(report), 1, 501).path());
        QVERIFY(server.clearFaults());
        QVERIFY(monitor.db.connected);
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
    }

    void cleanupTestCase() { EDC::setPasswordPrompt(nullptr); }

    void init() { ModalSeam::clear(); }

    // Nobody changed the report while its lock was lost: the save takes the
    // lock again and stores the report at the save level.
    void anUnchangedReportSavesOnceItsLostLockIsTakenAgain()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        openInValidateMode(tab, ReportB);
        loseTheLock(ReportB);
        if (QTest::currentTestFailed())
            return;
        tab.slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray line = server.storedPage("id=218796&visit=1&plate=501");
        QVERIFY2(line.startsWith("d|2|3|"), line.constData());
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&id=218796&visit=1&plate=501").status, 409);
    }

    // Another session stores the report while the list's lock is lost: the
    // save takes the lock again, finds the report changed and stores
    // nothing, saying who changed it; the row then shows the report as the
    // server holds it, and saving it again validates that.
    void aReportChangedWhileItsLockWasLostIsNotSavedOver()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        openInValidateMode(tab, ReportA);
        loseTheLock(ReportA);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=118789&visit=1&plate=501";
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(
            other->post("/DEdid?cmd=putrecord&" + keys, "d|2|1|2612/0501001|254|501|1|0000118789|1|261106|2|*|*|\r\n")
                .status,
            200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.startsWith("d|2|1|") && theirs.contains("|261106|2|monitor "), theirs.constData());

        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotSaveFinal();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().startsWith(
                     QLatin1String("The page was not saved: another session changed it (by monitor on ")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage(keys), theirs);
        const Record *shown = tab.recordTable()->dataSource()->getCurrentRecord();
        QVERIFY(shown);
        QCOMPARE(shown->getField(8u), QStringLiteral("261106"));

        ModalSeam::clear();
        tab.slotSaveFinal();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|1|3|") && line.contains("|261106|"), line.constData());
    }

    // The report's lock taken back, the report cannot be read again (the
    // server answers its read 500): a change another session may have made
    // cannot be ruled out, so the save stores nothing and says the page
    // could not be read again, in the server's words. Once it reads again,
    // the save stores the report.
    void aReportThatCannotBeReadAgainIsNotSavedOver()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        openInValidateMode(tab, ReportB);
        loseTheLock(ReportB);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=218796&visit=1&plate=501";
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(!before.startsWith("d|1|"), before.constData());
        QVERIFY(server.faultStatusWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("218796"),
            500, QStringLiteral("The store is busy")));
        auto faults = qScopeGuard([this] { server.clearFaults(); });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotSaveFinal();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("could not be read again"))
                && ModalSeam::lastText().contains(QLatin1String("The store is busy")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(server.clearFaults());
        QCOMPARE(server.storedPage(keys), before);

        ModalSeam::clear();
        tab.slotSaveFinal();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|1|3|"), line.constData());
    }
};

OST_TEST(ListResumeTest)
#include "tst_listresume.moc"
