#include "FaxFixture.h"

#include "entry/EDC.h"
#include "entry/gui/VXlineWidget.h"

#include <QSignalSpy>

// The Faxes page across a connection set up again whose page lock the
// server refused: the page stays open with what was typed, and its lock is
// taken again before it is saved.
class FaxResumeTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }

    // A raw entry page keyed 2001/1/2 and locked, a weight typed. An upload
    // the server refuses at once (the page it goes to is another session's)
    // ends the connection; the session set up again is refused the page's
    // lock. While another session holds it the save is refused in the
    // server's words and stores nothing; once it is free the save takes the
    // lock and stores the page, which is then this session's again.
    void aLockLostAtResumeIsTakenAgainBeforeTheSave()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 1, weight, other);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=2001&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s.view->save(FaxView::SAVE_INCOMPLETE));
        QVERIFY2(s.view->lastSaveError().contains(QLatin1String("Locked by another user: monitor")),
            qPrintable(s.view->lastSaveError()));
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));

        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s.view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s.view->lastSaveError()));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|") && line.contains("|083.4|"), line.constData());
        QCOMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 409);
        s.tree->unlockAll();
        QCOMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        s.view->hide();
    }

    // The same page, its lock lost: another session takes the keys, stores
    // a page under them and lets them go. The save takes the lock again,
    // reads the keys anew and finds the other session's page there: it
    // stores nothing over it, says who stored it, keeps what was typed, and
    // at each save again until the keys are checked anew, which the user
    // may ask for at once.
    void aPageStoredWhileTheLockWasLostIsNotSavedOver()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 3, weight, other);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=2001&visit=3&plate=2";
        QCOMPARE(other
                     ->post("/DEdid?cmd=putrecord&" + keys,
                         "d|2|1|0000/0000000|254|2|3|2001|01/12/2026|070.0|140|77|1|2|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.contains("|070.0|140|77|1|2|monitor "), theirs.constData());

        QSignalSpy reopen(s.view.get(), &FaxView::ReopenPageAsStored);
        for (const int answer : { 0, 1 }) {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer);
            QVERIFY(!s.view->save(FaxView::SAVE_INCOMPLETE));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
            const QString told = ModalSeam::lastText();
            QVERIFY2(told.startsWith(QLatin1String("The page was not saved: another session changed it (by "
                                                   "monitor on "))
                    && told.contains(QLatin1String("Check the page's keys again")),
                qPrintable(told));
            QVERIFY2(s.view->lastSaveError().contains(QLatin1String("another session changed it")),
                qPrintable(s.view->lastSaveError()));
            QCOMPARE(server.storedPage(keys), theirs);
            QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));
            QCOMPARE(reopen.count(), answer);
        }
        s.tree->unlockAll();
        s.view->hide();
    }

private:
    // A raw entry page keyed 2001/<visit>/2 and locked, a weight typed; then
    // an upload the server refuses at once (the page it goes to is another
    // session's) ends the connection, and the session set up again is
    // refused the page's lock, which another session then takes.
    void typedAndLockLost(FaxSession &s, int visit, FieldWidget *&weight, std::unique_ptr<ost::VxHttpClient> &other)
    {
        QVERIFY(s.open(server.port()));
        s.tree->buildRawList({ QStringLiteral("0|0|raw data||2|%1|2001|").arg(visit) });
        QCOMPARE(s.tree->faxCount(), 1);
        s.tree->slotAboutToChange(s.tree->faxItem(0));
        QVERIFY(s.view->verifyAndLockNewKeys());
        QVERIFY(s.tree->isLocked(2001, visit, 2));
        s.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.view.get()));
        weight = fieldOf(s.view->getDataWidget(), QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);
        QTest::mouseClick(weight->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), weight);
        QTest::keyClicks(weight->line_widget, QStringLiteral("083.4"));
        QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));

        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QVERIFY(server.faultStatus(QStringLiteral("lock"), 500, QStringLiteral("The store is busy")));
        QSignalSpy lockLost(s.db.get(), &DB::lockLost);
        QSignalSpy told(s.db.get(), &DB::resumeRefused);
        QSignalSpy lost(s.db.get(), &DB::disconnected);
        SignInSink attach;
        s.db->attachSecondary(
            &attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1, QByteArray(64 << 20, 'x'));
        QTRY_VERIFY2_WITH_TIMEOUT(!told.isEmpty(), "the session set up again was never refused the page", 60000);
        QCOMPARE(lockLost.count(), 1);
        QCOMPARE(lockLost.first().first().toString(), DB::lockPath(2001, visit, 2).path());
        QVERIFY(server.clearFaults());
        QVERIFY(lost.isEmpty());

        other = ost::studySession(server.port());
        QVERIFY(other);
        QTRY_VERIFY2(
            other->get(QByteArray("/DEdid?cmd=lock&id=2001&visit=") + QByteArray::number(visit) + "&plate=2").status
                == 200,
            "the other session never took the page");
    }
};
OST_TEST(FaxResumeTest)

#include "tst_faxresume.moc"
