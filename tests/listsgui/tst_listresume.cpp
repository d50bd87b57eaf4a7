#include "HangGuard.h"
#include "KeyDialog.h"
#include "ListFixture.h"
#include "OstTest.h"
#include "UploadBehindLock.h"
#include "ValidateMode.h"

#include "entry/EDC.h"
#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/approve/ListApprove.h"
#include "widgets/ModalSeam.h"

#include "WhenModal.h"

#include <QAction>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

using namespace listtest;

namespace {

// The lines of the stand-in's request log, oldest first.
QStringList logLines(const QByteArray &log)
{
    return QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The List tab's QC report pages in validate mode across a connection set
// up again whose lock of the page the server refused: the next save takes
// the lock again and reads the page anew, and stores nothing over a page
// another session changed meanwhile.
class ListResumeTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session monitor;
    // A step that lost its road fails by name: a dialog no one answers at
    // once, anything else long before the suite's timeout.
    std::unique_ptr<ost::HangGuard> guard;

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
        monitor.db.attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
            QByteArray(64 << 20, 'x'), PageCopy());
        QTRY_VERIFY2_WITH_TIMEOUT(!lockLost.isEmpty(), "the session set up again was never refused the report", 60000);
        QCOMPARE(lockLost.first().first().toString(), DB::lockPath(quint64(report), 1, 501).path());
        QVERIFY(server.clearFaults());
        QVERIFY(monitor.db.connected);
    }

    // The tab in validate mode with the report's row open, then the
    // report's lock lost; false where either failed.
    bool openWithTheLockLost(ListForm &tab, long long report)
    {
        openInValidateMode(tab, report);
        loseTheLock(report);
        return !QTest::currentTestFailed();
    }

    // Takes the write's road on the tab's current row: Save Final; the
    // review panel's first query resolved and saved (true where the panel
    // saved it; queryShown where it showed one); or Fix Keys to study 25.
    static bool takeRoad(ListForm &tab, const QString &road, bool &queryShown)
    {
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool panelSaved = false;
        if (road == QLatin1String("save")) {
            tab.slotSaveFinal();
        } else if (road == QLatin1String("review")) {
            whenModal<ListApprove>([&panelSaved, &queryShown](ListApprove *d) {
                ApproveForm *page = d->getApproveForm();
                for (int field = 0; field < 40 && !page->shownQuery(); ++field)
                    page->slotSetCurrentField(field);
                if (!page->shownQuery())
                    return;
                for (QAction *a : page->queryEntries())
                    if (a->data().toInt() == 3) {
                        a->trigger();
                        break;
                    }
                queryShown = true;
                panelSaved = page->saveChange(false);
            });
            tab.slotReview();
        } else {
            answerKeyDialog(tab, toStudy25);
            tab.slotPageFixKey();
        }
        return panelSaved;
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

    void init()
    {
        ModalSeam::clear();
        guard = std::make_unique<ost::HangGuard>(
            qPrintable(QStringLiteral("ListResumeTest::%1").arg(ost::HangGuard::currentTest().c_str())), 120, 10);
    }

    void cleanup() { guard.reset(); }

    // Nobody changed the report while its lock was lost: the save takes the
    // lock again and stores the report at the save level.
    void anUnchangedReportSavesOnceItsLostLockIsTakenAgain()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        if (!openWithTheLockLost(tab, ReportB))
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
        if (!openWithTheLockLost(tab, ReportA))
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

    // Another session holds the report when the save takes its lost lock
    // again: nothing is stored, and the save says the lock could not be
    // taken again in the server's own words. Once the other session lets
    // go, the save stores the report.
    void aLostLockAnotherSessionHoldsIsToldInTheServersWords()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        if (!openWithTheLockLost(tab, ReportB))
            return;
        const QByteArray keys = "id=218796&visit=1&plate=501";
        const QByteArray before = server.storedPage(keys);
        std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        const ost::VxReply held = other->get("/DEdid?cmd=lock&" + keys);
        QCOMPARE(held.status, 200);
        const std::unique_ptr<ost::VxHttpClient> third = ost::studySession(server.port());
        QVERIFY(third);
        const ost::VxReply refused = third->get("/DEdid?cmd=lock&" + keys);
        QCOMPARE(refused.status, 409);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        tab.slotSaveIncomplete();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("could not be taken again"))
                && !ModalSeam::lastText().contains(QLatin1String("the server did not answer"))
                && ModalSeam::lastText().contains(QString::fromUtf8(refused.reason).toHtmlEscaped()),
            qPrintable(ModalSeam::lastText() + QStringLiteral(" / ") + QString::fromUtf8(refused.reason)));
        QCOMPARE(server.storedPage(keys), before);

        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        other.reset();
        ModalSeam::clear();
        tab.slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY2(server.storedPage(keys).startsWith("d|2|3|"), server.storedPage(keys).constData());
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
        if (!openWithTheLockLost(tab, ReportB))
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

    // A write of a report page after the connection was set up again: the
    // plate-501 save, the review panel's save and the move to another
    // study, the report's lock refused at the resume, taken back after the
    // server said another session of the login held it, or taken back at
    // once; another session storing the report while the lock was free, or
    // nobody. Each row runs on a store of its own.
    void aWriteAfterTheLossReadsTheReportAnew_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("changed");
        for (const char *road : { "save", "review", "move" })
            for (const char *loss : { "refused", "taken back after held", "taken back at once" })
                for (const bool changed : { true, false })
                    QTest::addRow("%s, %s, %s", road, loss, changed ? "changed" : "nothing")
                        << QString::fromLatin1(road) << QString::fromLatin1(loss) << changed;
    }

    void aWriteAfterTheLossReadsTheReportAnew()
    {
        QFETCH(QString, road);
        QFETCH(QString, loss);
        QFETCH(bool, changed);
        ost::VxServerProcess store;
        QString why;
        QVERIFY2(store.start(&why), qPrintable(why));
        Session me;
        QVERIFY(openDemo(store, me));
        const auto guard = qScopeGuard([] { ModalSeam::clear(); });

        // The review panel works on the report with an open query, the others
        // on the final one, whose fax image a move sends to the router.
        const long long report = road == QLatin1String("review") ? ReportB : ReportA;
        const QByteArray id = QByteArray::number(report);
        const QByteArray keys = "id=" + id + "&visit=1&plate=501";
        const QByteArray theirLine = road == QLatin1String("review")
            ? "d|2|1|2612/0501002|254|501|1|0000218796|2|261120|2|*|*|\r\n"
            : "d|1|1|2612/0501001|254|501|1|0000118789|1|261106|1|*|*|\r\n";
        EdcTask task(me.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(me.study.get(), 0, &task, QString());
        openInValidateMode(tab, report);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = store.storedPage(keys);
        QVERIFY(!before.isEmpty());

        // The loss: an upload the server refuses at once (the page it goes to
        // is another session's) ends the connection; the session set up again
        // asks for the report's lock back.
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(store.port(), nettest::siteUser, nettest::siteUserPassword);
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(store.port());
        QVERIFY(pageHolder && other);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        const QString lockPath = DB::lockPath(quint64(report), 1, 501).path();
        const QString pageLock = id + QStringLiteral(";visit=1;plate=501");
        // Refused: the server answers the session's lock of the report with
        // a failure. Taken back: the session set up again signs in slowly,
        // and meanwhile the other session may take the report; it lets it go
        // at once, or only once the session asked for it and was told
        // another session of the login holds it.
        if (loss == QLatin1String("refused"))
            QVERIFY(store.faultStatusWhere(
                QStringLiteral("lock"), QStringLiteral("id"), pageLock, 500, QStringLiteral("The store is busy")));
        else
            QVERIFY(store.faultStall(QStringLiteral("authorize"), 3000));
        auto faults = qScopeGuard([&store] { store.clearFaults(); });
        QVERIFY(store.clearLog());
        QSignalSpy lost(&me.db, &DB::lockLost);
        QSignalSpy takenBack(&me.db, &DB::lockTakenBack);
        Collector attach;
        me.db.attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
            QByteArray(64 << 20, 'x'), PageCopy());
        if (loss == QLatin1String("refused")) {
            QTRY_VERIFY2_WITH_TIMEOUT(!lost.isEmpty(), "the session set up again was never refused the report", 60000);
            QCOMPARE(lost.first().first().toString(), lockPath);
            // The report is free: another session stores it under the
            // patient's lock.
            if (changed) {
                QCOMPARE(other->get("/DEdid?cmd=lock&id=" + id).status, 200);
                QCOMPARE(other->post("/DEdid?cmd=putrecord&" + keys, theirLine).status, 200);
                QCOMPARE(other->get("/DEdid?cmd=unlock&id=" + id).status, 200);
            }
        } else {
            const bool held = loss == QLatin1String("taken back after held");
            QTRY_VERIFY2_WITH_TIMEOUT(store.requestLog().contains("cmd=authorize&username=monitor"),
                "the session was never set up again", 60000);
            if (changed || held)
                QCOMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 200);
            if (changed)
                QCOMPARE(other->post("/DEdid?cmd=putrecord&" + keys, theirLine).status, 200);
            if (held)
                QTRY_VERIFY2_WITH_TIMEOUT(store.requestLog().count(QByteArray("cmd=lock&" + keys)) >= 2,
                    "the session set up again never asked for the report's lock", 60000);
            if (changed || held)
                QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
            QTRY_VERIFY2_WITH_TIMEOUT(takenBack.contains(QVariantList { lockPath }),
                "the session set up again never took the report's lock back", 60000);
            QVERIFY(lost.isEmpty());
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(store.clearFaults());
        QVERIFY(me.db.connected);
        const QByteArray theirs = store.storedPage(keys);
        QCOMPARE(theirs == before, !changed);
        QVERIFY(store.clearLog());

        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool queryShown = false;
        const bool panelSaved = takeRoad(tab, road, queryShown);
        if (road == QLatin1String("review"))
            QVERIFY2(queryShown, "the review panel showed no query");
        const QStringList log = logLines(store.requestLog());
        const QString told = ModalSeam::lastText();
        const auto isWrite = [&](const QString &line) {
            return line.contains(QLatin1String("cmd=putrecord&") + QString::fromLatin1(keys))
                || line.contains(QLatin1String("cmd=newrouterimage"));
        };
        qsizetype firstWrite = -1;
        for (qsizetype i = 0; i < log.size() && firstWrite < 0; ++i)
            if (isWrite(log.at(i)))
                firstWrite = i;
        const QByteArray now = store.storedPage(keys);
        if (changed) {
            // Nothing is written over the other session's report, and the
            // tab says who changed it.
            QVERIFY2(firstWrite < 0, qPrintable(log.join(QLatin1Char('\n'))));
            QCOMPARE(now, theirs);
            // The save and the move say so as the tab's lost-lock errors do;
            // the panel in its own error box.
            QVERIFY2(
                told.startsWith(QLatin1String("The page was not saved: another session changed it (by monitor on ")),
                qPrintable(told));
            QCOMPARE(ModalSeam::lastTitle(),
                road == QLatin1String("review") ? QStringLiteral("Ostrella - Error")
                                                : QStringLiteral("Ostrella - Save Error"));
            if (road == QLatin1String("move"))
                QVERIFY2(told.contains(QLatin1String("Nothing was sent to the router")), qPrintable(told));
            QVERIFY(!panelSaved);
            return;
        }
        // The first write follows a read of the report anew, taken once the
        // lock was the session's own again.
        QVERIFY2(firstWrite >= 0, qPrintable(told + QLatin1Char('\n') + log.join(QLatin1Char('\n'))));
        qsizetype read = -1;
        qsizetype locked = -1;
        for (qsizetype i = 0; i < firstWrite; ++i) {
            if (log.at(i).contains(QLatin1String("cmd=lock&id=") + QString::fromLatin1(id)))
                locked = i;
            if (log.at(i).contains(QLatin1String("cmd=getrecord&") + QString::fromLatin1(keys)))
                read = i;
        }
        QVERIFY2(read > locked, qPrintable(log.join(QLatin1Char('\n'))));
        if (road == QLatin1String("save")) {
            QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(told));
            QVERIFY2(now.startsWith("d|1|3|"), now.constData());
        } else if (road == QLatin1String("review")) {
            QVERIFY2(panelSaved, qPrintable(told));
            QVERIFY2(now.contains("\nq|3|"), now.constData());
        } else {
            QVERIFY2(now.isEmpty(), now.constData());
            QVERIFY2(log.at(firstWrite).contains(QLatin1String("cmd=newrouterimage&info=2612.0501001")),
                qPrintable(log.at(firstWrite)));
            return;
        }
        // The report stays open in the tab: the lock the write took again
        // is the tab's after the write, and keeps another session out.
        const ost::VxReply asked = other->get("/DEdid?cmd=lock&" + keys);
        if (asked.status == 200)
            other->get("/DEdid?cmd=unlock&" + keys);
        QCOMPARE(asked.status, 409);
        QVERIFY(tab.recordTable()->dataSource()->isLocked(report, 1, 501));
    }

    // An ordinary page, of which the tab holds no lock, under a patient lock
    // the session holds (as the Data page does), that lock refused at the
    // resume: the tab knows no copy of the page its write could name, so
    // the plate save, the review panel's save and the move to another study
    // send nothing, the page stays as stored, and the tab shows the
    // connection's why.
    void anOrdinaryPageUnderALostLockIsNotWrittenUnread_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("plate");
        QTest::newRow("save") << QStringLiteral("save") << 1 << 2;
        QTest::newRow("review") << QStringLiteral("review") << 0 << 1;
        QTest::newRow("move") << QStringLiteral("move") << 1 << 2;
    }

    void anOrdinaryPageUnderALostLockIsNotWrittenUnread()
    {
        QFETCH(QString, road);
        QFETCH(int, visit);
        QFETCH(int, plate);
        ost::VxServerProcess store;
        QString why;
        QVERIFY2(store.start(&why), qPrintable(why));
        Session me;
        QVERIFY(openDemo(store, me));
        const auto guard = qScopeGuard([] { ModalSeam::clear(); });
        const QByteArray keys = QStringLiteral("id=1001&visit=%1&plate=%2").arg(visit).arg(plate).toLatin1();

        EdcTask task(me.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(me.study.get(), 0, &task, QString());
        openInValidateMode(tab, ReportA);
        if (QTest::currentTestFailed())
            return;
        tab.slotAboutToChange(tab.plateItem(plate));
        QVERIFY(tab.recordTable()->selectRecord(1001, visit, plate, 0, 0));
        QVERIFY(!tab.recordTable()->dataSource()->isLocked(1001, visit, plate));
        EdcRequest patient(&me.db);
        patient.setStudy(me.study.get());
        QVERIFY(patient.lock(1001));
        const QByteArray before = store.storedPage(keys);
        QVERIFY(!before.isEmpty());

        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(store.port(), nettest::siteUser, nettest::siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status, 200);
        QVERIFY(store.faultStatus(QStringLiteral("lock"), 500, QStringLiteral("The store is busy")));
        auto faults = qScopeGuard([&store] { store.clearFaults(); });
        QSignalSpy lost(&me.db, &DB::lockLost);
        Collector attach;
        me.db.attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1002, 2, 1,
            QByteArray(64 << 20, 'x'), PageCopy());
        const QString patientLock = DB::lockPath(1001).path();
        QTRY_VERIFY2_WITH_TIMEOUT(lost.contains(QVariantList { patientLock }),
            "the session set up again was never refused the patient", 60000);
        QVERIFY(store.clearFaults());
        QVERIFY(me.db.connected);
        QVERIFY(store.clearLog());

        bool queryShown = false;
        const bool panelSaved = takeRoad(tab, road, queryShown);
        if (road == QLatin1String("review"))
            QVERIFY2(queryShown, "the review panel showed no query");
        const QString log = QString::fromUtf8(store.requestLog());
        QVERIFY2(!log.contains(QLatin1String("cmd=putrecord")) && !log.contains(QLatin1String("cmd=newrouterimage")),
            qPrintable(log));
        QCOMPARE(store.storedPage(keys), before);
        QVERIFY(!panelSaved);
        const QString told = ModalSeam::lastText();
        QVERIFY2(told.startsWith(QLatin1String("The page was not saved: its lock, which the session lost, was taken "
                                               "again, but the page as it was opened is not known")),
            qPrintable(told));
        QCOMPARE(ModalSeam::lastTitle(),
            road == QLatin1String("review") ? QStringLiteral("Ostrella - Error")
                                            : QStringLiteral("Ostrella - Save Error"));
        if (road == QLatin1String("move"))
            QVERIFY2(told.contains(QLatin1String("Nothing was sent to the router")), qPrintable(told));
    }

    // The row's read of the report is queued while the list holds the
    // report's lock, behind a document the server refuses: the connection
    // ends with the read still waiting, and the session set up again takes
    // the lock back (a new hold) before the read goes. The read was asked
    // under the hold that ended, however late its reply comes (another
    // part's read queued meanwhile moves the session's clock on): the save
    // reads the report anew first, and stores.
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        EdcTask task(monitor.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(monitor.study.get(), 0, &task, QString());
        tab.slotAboutToChange(tab.plateItem(501));
        QVERIFY(tab.recordTable()->selectRecord(ReportB, 1, 501, 0, 0));
        answerLevelDialog(tab, 3);
        tab.slotChangeLevel();
        QCOMPARE(tab.workMode(), 3);
        // Another row first: the report's row is then locked anew.
        QVERIFY(tab.recordTable()->selectRecord(ReportA, 1, 501, 0, 0));
        QTRY_VERIFY(!tab.recordTable()->dataSource()->isLocked(ReportB, 1, 501));
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(server.port(), nettest::siteUser, nettest::siteUserPassword);
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        DB *db = &monitor.db;
        const QByteArray keys = "id=218796&visit=1&plate=501";
        UploadBehindLock upload(server, db, keys, 1001, 1, 2);
        QVERIFY(upload.arm());
        const bool selected = tab.recordTable()->selectRecord(ReportB, 1, 501, 0, 0);
        QVERIFY2(upload.tookTheLockBack(), server.requestLog().constData());
        QVERIFY(selected);
        QVERIFY(db->connected);
        QVERIFY(tab.recordTable()->dataSource()->isLocked(ReportB, 1, 501));
        tab.slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray wire = server.requestLog();
        const QByteArray resumed = wire.mid(wire.lastIndexOf("cmd=setstudy"));
        const QByteArray reads = resumed.left(resumed.indexOf(QByteArray("cmd=putrecord&" + keys)));
        QVERIFY2(resumed.contains(QByteArray("cmd=putrecord&" + keys))
                && reads.count(QByteArray("cmd=getrecord&" + keys)) == 2,
            wire.constData());
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|3|"), line.constData());
    }
};

OST_TEST(ListResumeTest)
#include "tst_listresume.moc"
